/*
 * Checks withCrLfBreaks, crLfLength and fittingLength against two tables. The first pairs a text
 * with its stored form and ties the three functions together. crLfLength gives the stored size for
 * both the original and the stored text. A room of exactly that size lets fittingLength keep the
 * whole text. The second table gives a room and the start of the text that is expected to fit in
 * it.
 */
#include "document/CrLfText.h"

#include <QTest>

// How the task dialog measures and cuts its texts: a line break counts two,
// as the file stores it as CR LF, and no cut falls inside a character.
class TestCrLfText : public QObject
{
    Q_OBJECT

private slots:
    void lineBreaksBecomeCrLf_data();
    void lineBreaksBecomeCrLf();
    void fittingStartEndsAtAWholeCharacter_data();
    void fittingStartEndsAtAWholeCharacter();
};

void TestCrLfText::lineBreaksBecomeCrLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString() << QString();
    // A no-break space and a tab are not line breaks and stay as they are.
    QTest::newRow("no break") << QStringLiteral("Gießen, \u00a0\tdüngen") << QStringLiteral("Gießen, \u00a0\tdüngen");
    QTest::newRow("CR LF kept") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
    // A CR with nothing after it still becomes a full CR LF.
    QTest::newRow("lone CR at the end") << QStringLiteral("a\r") << QStringLiteral("a\r\n");
    // LF then CR is not a CR LF pair, so each is a break of its own: "a\n\rb" becomes six
    // characters.
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringLiteral("a\r\n\r\nb");
    // The lone LF becomes one CR LF and the CR LF after it is kept, giving two breaks.
    QTest::newRow("LF CR LF") << QStringLiteral("\n\r\n") << QStringLiteral("\r\n\r\n");
    QTest::newRow("box breaks") << QStringLiteral("Строка\u2029два\u2028три") << QStringLiteral("Строка\r\nдва\r\nтри");
    QTest::newRow("two paragraph separators") << QStringLiteral("\u2029\u2029") << QStringLiteral("\r\n\r\n");
    // The test expects U+FDD0 and U+FDD1 to be stored as breaks like the separators above.
    QTest::newRow("frame marks") << QStringLiteral("x\uFDD0y\uFDD1") << QStringLiteral("x\r\ny\r\n");
    // A combining accent, a surrogate pair and right-to-left letters pass through untouched.
    QTest::newRow("emoji and marks kept") << QStringLiteral("e\u0301\U0001F331\u05E9\u05DC\u05D5\u05DD")
                                          << QStringLiteral("e\u0301\U0001F331\u05E9\u05DC\u05D5\u05DD");
}

void TestCrLfText::lineBreaksBecomeCrLf()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(withCrLfBreaks(text), stored);
    QCOMPARE(crLfLength(text), stored.size());
    // Already stored text measures its own size: for "a\nb" both calls give 4, the size of
    // "a\r\nb".
    QCOMPARE(crLfLength(stored), stored.size());
    // fittingLength counts in the original text's units: with room for the whole stored form it
    // returns 3 for "a\nb", not 4.
    QCOMPARE(fittingLength(text, stored.size()), text.size());
}

void TestCrLfText::fittingStartEndsAtAWholeCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("start");
    const QString seedling = QStringLiteral("\U0001F331");
    QTest::newRow("no room") << QStringLiteral("abc") << 0 << QString();
    // A negative room is treated like no room at all.
    QTest::newRow("less than nothing") << QStringLiteral("abc") << -3 << QString();
    QTest::newRow("room to spare") << QStringLiteral("abc") << 10 << QStringLiteral("abc");
    QTest::newRow("plain cut") << QStringLiteral("Äpfel") << 3 << QStringLiteral("Äpf");
    // "ab" uses 2 of the 3, and the one unit left cannot hold the emoji's two UTF-16 units.
    QTest::newRow("emoji not split") << "ab" + seedling << 3 << QStringLiteral("ab");
    QTest::newRow("emoji fits") << "ab" + seedling + "c" << 4 << "ab" + seedling;
    // The pair counts 2 and only 1 is left after "ab", so the cut falls before CR rather than
    // between CR and LF.
    QTest::newRow("CR LF not split") << QStringLiteral("ab\r\ncd") << 3 << QStringLiteral("ab");
    QTest::newRow("CR LF fits") << QStringLiteral("ab\r\ncd") << 4 << QStringLiteral("ab\r\n");
    // A lone LF is measured as the CR LF it will be stored as, so it also needs 2.
    QTest::newRow("lone LF counts two") << QStringLiteral("ab\ncd") << 3 << QStringLiteral("ab");
    // 2 for "ab", 2 for the separator and 1 for "c" make exactly 5.
    QTest::newRow("paragraph separator counts two") << QStringLiteral("ab\u2029cd") << 5 << QStringLiteral("ab\u2029c");
    // Each "e" with its accent is two units; room 3 holds one pair and one unit, so the second
    // pair is left out whole.
    QTest::newRow("accent stays with its letter") << QStringLiteral("e\u0301e\u0301") << 3 << QStringLiteral("e\u0301");
    // A flag is two regional indicators of two units each: "a" plus 4 needs 5.
    QTest::newRow("flag not split") << QStringLiteral("a\U0001F1E9\U0001F1EA") << 4 << QStringLiteral("a");
    QTest::newRow("flag fits") << QStringLiteral("a\U0001F1E9\U0001F1EAb") << 5 << QStringLiteral("a\U0001F1E9\U0001F1EA");
}

void TestCrLfText::fittingStartEndsAtAWholeCharacter()
{
    QFETCH(QString, text);
    QFETCH(int, room);
    QFETCH(QString, start);
    // The result is a length in the text's own units, so left() gives the expected start directly.
    QCOMPARE(text.left(fittingLength(text, room)), start);
}

QTEST_GUILESS_MAIN(TestCrLfText)
#include "tst_crlftext.moc"
