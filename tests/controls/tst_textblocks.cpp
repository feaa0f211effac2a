/*
 * Tests cutIntoTextBlocks, which passes each block of a value to a callback along with whether
 * that block continues a line cut at the end of the block before. Line breaks of every kind come
 * out as QChar::LineSeparator, short lines share a block, and no block may be longer than
 * TextBlockChars characters.
 */
#include "ui/controls/TextBlocks.h"

#include <QTest>

// How a value is cut into the blocks a text box holds. A block that
// continues the line before it is written here with a leading "+".
class TestTextBlocks : public QObject
{
    Q_OBJECT

private slots:
    void valueIsCutIntoBlocks_data();
    void valueIsCutIntoBlocks();
};

void TestTextBlocks::valueIsCutIntoBlocks_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("blocks");
    const QString br(QChar::LineSeparator);
    const QString x(1500, QLatin1Char('x'));
    const QString y(1500, u'ü');
    const QString longLine = x + ' ' + y + QStringLiteral(" zz");
    const QString seedling = QStringLiteral("\U0001F331");

    // An empty value still gives one empty block.
    QTest::newRow("empty") << QString() << QStringList{QString()};
    QTest::newRow("short lines share a block") << QStringLiteral("Sow\r\nwater\r\n\r\nrest")
                                               << QStringList{QStringLiteral("Sow") + br + "water" + br + br + "rest"};
    QTest::newRow("lone CR and LF are breaks") << QStringLiteral("a\rb\nc") << QStringList{"a" + br + "b" + br + "c"};
    QTest::newRow("break at the end") << QStringLiteral("Gärten\r\n") << QStringList{"Gärten" + br};
    const QString line(900, u'é');
    // Two 900-character lines and the break between them make 1801 characters; adding the third
    // line would pass the limit, so it starts a new block.
    QTest::newRow("a full block starts the next")
        << line + "\r\n" + line + "\r\n" + line << QStringList{line + br + line, line};
    QTest::newRow("long line cut after a space") << longLine << QStringList{x + ' ', '+' + y + " zz"};
    // The seedling is a surrogate pair, two QChars; the cut falls before it and never between
    // them.
    QTest::newRow("cut never splits a pair")
        << QString(1999, QLatin1Char('a')) + seedling + "bb"
        << QStringList{QString(1999, QLatin1Char('a')), '+' + seedling + "bb"};
    QTest::newRow("long line after short ones") << "short\r\n" + longLine << QStringList{"short", x + ' ', '+' + y + " zz"};
    QTest::newRow("line after a cut line joins its end")
        << longLine + "\r\nend" << QStringList{x + ' ', '+' + y + " zz" + br + "end"};
}

void TestTextBlocks::valueIsCutIntoBlocks()
{
    QFETCH(QString, value);
    QFETCH(QStringList, blocks);

    QStringList cut;
    cutIntoTextBlocks(value, [&](const QString &text, bool continuesLine) {
        QVERIFY(text.size() <= TextBlockChars);
        cut.append(continuesLine ? '+' + text : text);
    });
    QCOMPARE(cut, blocks);
}

QTEST_GUILESS_MAIN(TestTextBlocks)
#include "tst_textblocks.moc"
