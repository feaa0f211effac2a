// Find's folding and matching, and the moves of tasks in the document,
// without any window.

#include "document/FindFolding.h"
#include "document/FoldedTasks.h"
#include "document/ProjectDocument.h"
#include "document/TaskArrangement.h"
#include "document/TaskTransfer.h"

#include <QTest>

namespace {

// Five tasks whose ids are out of order (3, 1, 7, 12, 9), one with its attributes in another order
// and an attribute the program does not know, with texts in accented Latin, Cyrillic and Japanese
// and a ligature in the notes of task 9. The places that the find tests report are indexes into
// this order.
const QByteArray Project = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Küche" NextTaskID="20">
	<Task Description="Café au lait" Details="" Done="0" TaskID="3" />
	<Task Description="Straße kehren" Details="" Done="1" TaskID="1" />
	<Task Description="Семена купить" Details="в магазине" Done="0" TaskID="7" />
	<Task TaskID="12" Farbe="grün" Description="種をまく" Details="" Done="1" />
	<Task Description="Zaun" Details="ﬁne Farbe" Done="0" TaskID="9" />
</TaskmereProject>
)";

using Ids = QList<qint32>;
using Rows = QList<int>;

// Collects the ids in the order that VisitTaskRows gives them, which the tests take as document
// order, so that a place p in a result stands for ids[p].
Ids idsOf(const ProjectDocument &document)
{
    Ids ids;
    document.VisitTaskRows([&](const TaskRow &task) { ids.append(task.taskId); });
    return ids;
}

// The order of `count` rows after the arrangement, as the rows' old numbers.
Rows applied(const TaskArrangement &arrangement, int count)
{
    Rows order;
    for (int row = 0; row < count; ++row)
        order.append(row);
    const Rows before = order;
    // Entry i moves the row at from[i] to places[i]; reading from the copy before keeps an earlier
    // write from feeding a later one. For example, places {0, 1} with from {1, 0} turns 0,1,2 into
    // 1,0,2, and rows not named keep their own number.
    for (std::size_t i = 0; i < arrangement.places.size(); ++i)
        order[arrangement.places[i]] = before[arrangement.from[i]];
    return order;
}

} // namespace

class TestTaskOrder : public QObject
{
    Q_OBJECT

private slots:
    void foldIgnoresCaseAndAccents_data();
    void foldIgnoresCaseAndAccents();
    void foldedTasksMatchDescriptionsAndNotes_data();
    void foldedTasksMatchDescriptionsAndNotes();
    void findNarrowsAsTheUserTypes();
    void movesAmongShownRows_data();
    void movesAmongShownRows();
    void arrangingKeepsTheTreeAndTheIds();
    void arrangingMovesTheTreeAsTheIndex();
    void pastedLinesBecomeTasks_data();
    void pastedLinesBecomeTasks();
    void copiedTasksComeBackExactly();
};

// Each row pairs a text with its folded form: lower case, accents gone, both ß and ẞ become "ss",
// the ﬁ ligature splits, Ё becomes е, and Japanese passes unchanged.
void TestTaskOrder::foldIgnoresCaseAndAccents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("accents") << "Café Crème" << "cafe creme";
    QTest::newRow("sharp s") << "Straße" << "strasse";
    QTest::newRow("capital sharp s") << "STRAẞE" << "strasse";
    QTest::newRow("ligature") << "ﬁne" << "fine";
    QTest::newRow("cyrillic") << "СЕМЕНА Ёлка" << "семена елка";
    // The capital sigma at the end folds to σ and not to the final form ς.
    QTest::newRow("greek") << "ΆΝΘΟΣ" << "ανθοσ";
    QTest::newRow("japanese unchanged") << "種をまく" << "種をまく";
    QTest::newRow("plain") << "Plain ASCII 42" << "plain ascii 42";
}

void TestTaskOrder::foldIgnoresCaseAndAccents()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(FindFolding::fold(text), folded);
    // The string starts empty, so the comparison sees only what appendFolded adds; the UTF-8 path
    // must agree with the QString path.
    std::string utf8;
    FindFolding::appendFolded(utf8, text.toStdString());
    QCOMPARE(QString::fromStdString(utf8), folded);
}

void TestTaskOrder::foldedTasksMatchDescriptionsAndNotes_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<Ids>("found");
    // Needles go through FindFolding::fold before the search, so "CAFE" and "МАГАЗИН" match
    // lower-case, accented texts.
    QTest::newRow("accent") << "CAFE" << Ids{3};
    QTest::newRow("sharp s") << "strasse" << Ids{1};
    QTest::newRow("notes") << "МАГАЗИН" << Ids{7};
    QTest::newRow("ligature in notes") << "fine" << Ids{9};
    QTest::newRow("not across description and notes") << "zaunfine" << Ids{};
    QTest::newRow("japanese") << "をま" << Ids{12};
    // Latin "a" finds tasks 3, 1 and 9 but not task 7, whose "а" is the Cyrillic letter and folds
    // to a different character.
    QTest::newRow("latin a, not cyrillic а") << "a" << Ids{3, 1, 9};
    QTest::newRow("not across two tasks") << "магазине種" << Ids{};
    // The empty needle is held by every task, and the result lists them in document order.
    QTest::newRow("empty, in every task") << "" << Ids{3, 1, 7, 12, 9};
}

void TestTaskOrder::foldedTasksMatchDescriptionsAndNotes()
{
    QFETCH(QString, needle);
    QFETCH(Ids, found);
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(Project));
    const FoldedTasks folded(document);
    QCOMPARE(folded.Count(), std::size_t(5));
    const std::string foldedNeedle = FindFolding::fold(needle).toStdString();
    Ids matches;
    const Ids ids = idsOf(document);
    // Holding gives places in document order, turned into ids through idsOf.
    for (const quint32 place : folded.Holding(foldedNeedle))
        matches.append(ids[place]);
    QCOMPARE(matches, found);
    // Folded(place, id) is true only while that place still holds the task with that id; every
    // place is checked here.
    for (qsizetype place = 0; place < ids.size(); ++place)
        QVERIFY(folded.Folded(std::size_t(place), ids[place]));
    // A place that holds another task than when folded is told apart.
    QVERIFY(!folded.Folded(0, 12345));
    // A place past the last task is also told apart.
    QVERIFY(!folded.Folded(99, ids[0]));
}

void TestTaskOrder::findNarrowsAsTheUserTypes()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(Project));
    // The object is not const and answers every needle in turn, so each answer must equal a fresh
    // search, whatever was asked before it.
    FoldedTasks folded(document);
    // Typed on, taken back with Backspace, typed over, and typed anew in
    // another script: each answer is that of a whole search.
    const QStringList typed{"a", "au", "aun", "au", "a", "ra", "r", "e", "ен", "е", "ка", "в м", "fine", "fin", "種を",
                            "z", "9", " ", "-", "ß", "l", "x"};
    // The answer a plain search of each task's folded texts gives.
    std::vector<std::pair<std::string, std::string>> texts;
    // The raw UTF-8 texts are folded through QString to build the reference that the brute-force
    // search below uses.
    document.VisitTaskTexts([&](qint32, const char *description, const char *details) {
        texts.emplace_back(FindFolding::fold(QString::fromUtf8(description)).toStdString(),
                           FindFolding::fold(QString::fromUtf8(details)).toStdString());
    });
    for (const QString &needle : typed) {
        const std::string foldedNeedle = FindFolding::fold(needle).toStdString();
        FoldedTasks::Places expected;
        for (std::size_t place = 0; place < texts.size(); ++place) {
            const auto &[description, details] = texts[place];
            // A match lies within the description or within the notes, never across the two, as
            // the row "not across description and notes" expects.
            if (description.find(foldedNeedle) != std::string::npos || details.find(foldedNeedle) != std::string::npos)
                expected.push_back(quint32(place));
        }
        QVERIFY2(folded.Holding(foldedNeedle) == expected, qPrintable(needle));
        QVERIFY2(folded.Find(foldedNeedle) == expected, qPrintable(needle));
    }
}

// Six rows; shown lists the visible ones, chosen names rows of all six, and order gives, for each
// slot after the move, the old row now in it.
void TestTaskOrder::movesAmongShownRows_data()
{
    QTest::addColumn<Rows>("shown");
    QTest::addColumn<Rows>("chosen");
    QTest::addColumn<QString>("move");
    QTest::addColumn<Rows>("order");
    const Rows all{0, 1, 2, 3, 4, 5};
    QTest::newRow("up at the top") << all << Rows{0, 1} << "up" << all;
    // Up lifts the block {1, 2} above row 0 and row 4 above row 3, which gives {1, 2, 0, 4, 3, 5}.
    QTest::newRow("up, block and single") << all << Rows{1, 2, 4} << "up" << Rows{1, 2, 0, 4, 3, 5};
    QTest::newRow("down at the bottom") << all << Rows{5} << "down" << all;
    // Down with rows 0 and 3 swaps each with the row below it: 0 with 1 and 3 with 4.
    QTest::newRow("down, two apart") << all << Rows{0, 3} << "down" << Rows{1, 0, 2, 4, 3, 5};
    QTest::newRow("top") << all << Rows{2, 5} << "top" << Rows{2, 5, 0, 1, 3, 4};
    QTest::newRow("bottom") << all << Rows{0, 3} << "bottom" << Rows{1, 2, 4, 5, 0, 3};
    // "before 3" places rows 0 and 5 just ahead of row 3, giving {1, 2, 0, 5, 3, 4}.
    QTest::newRow("drop in the middle") << all << Rows{0, 5} << "before 3" << Rows{1, 2, 0, 5, 3, 4};
    // Hidden rows 1 and 4 keep their places.
    const Rows someShown{0, 2, 3, 5};
    QTest::newRow("up past a hidden row") << someShown << Rows{3} << "up" << Rows{0, 1, 3, 2, 4, 5};
    // The shown slots 0, 2, 3 and 5 receive 5, 0, 2 and 3, while the hidden slots 1 and 4 keep
    // rows 1 and 4, which gives {5, 1, 0, 2, 4, 3}.
    QTest::newRow("top, hidden rows stay") << someShown << Rows{5} << "top" << Rows{5, 1, 0, 2, 4, 3};
    QTest::newRow("nothing chosen") << all << Rows{} << "top" << all;
    QTest::newRow("down, block and single") << all << Rows{1, 2, 4} << "down" << Rows{0, 3, 1, 2, 5, 4};
    QTest::newRow("drop onto its own place") << all << Rows{2, 3} << "before 2" << all;
    // Rows 2 and 3 are shown indexes 1 and 2; moving down past shown row 5 fills slots 0, 2, 3 and
    // 5 with 0, 5, 2 and 3.
    QTest::newRow("down past a hidden row") << someShown << Rows{2, 3} << "down" << Rows{0, 1, 5, 2, 4, 3};
    QTest::newRow("bottom, hidden rows stay") << someShown << Rows{0} << "bottom" << Rows{2, 1, 3, 5, 4, 0};
}

void TestTaskOrder::movesAmongShownRows()
{
    QFETCH(Rows, shown);
    QFETCH(Rows, chosen);
    QFETCH(QString, move);
    QFETCH(Rows, order);
    const std::vector<int> chosenRows(chosen.begin(), chosen.end());
    // The moves count shown rows; the list maps them back to all rows.
    std::vector<int> chosenShown;
    // The moves work on indexes among the shown rows; every chosen row in the data is shown, so
    // indexOf finds it.
    for (const int row : chosen)
        chosenShown.push_back(int(shown.indexOf(row)));
    const int count = int(shown.size());
    TaskArrangement arrangement;
    // Top is before index 0, bottom is before count, and "before N" reads N as a shown index,
    // which equals the row number while all rows are shown.
    if (move == QLatin1String("up"))
        arrangement = TaskMoves::up(count, chosenShown);
    else if (move == QLatin1String("down"))
        arrangement = TaskMoves::down(count, chosenShown);
    else if (move == QLatin1String("top"))
        arrangement = TaskMoves::before(count, chosenShown, 0);
    else if (move == QLatin1String("bottom"))
        arrangement = TaskMoves::before(count, chosenShown, count);
    else
        arrangement = TaskMoves::before(count, chosenShown, move.section(QLatin1Char(' '), 1).toInt());
    // Turns shown indexes into rows of all six, so hidden rows never appear in the arrangement and
    // keep their slots.
    arrangement.mapPlaces([&](qint32 index) { return shown[index]; });
    QCOMPARE(applied(arrangement, 6), order);
    // The places an arrangement names come out in ascending order.
    QVERIFY(std::is_sorted(arrangement.places.begin(), arrangement.places.end()));
    // Taken back, every row is where it was; the chosen rows are found anew.
    Rows back = applied(arrangement, 6);
    const Rows moved = back;
    // Applying the inverse after the arrangement must give every row its first slot back.
    const TaskArrangement inverse = arrangement.inverse();
    for (std::size_t i = 0; i < inverse.places.size(); ++i)
        back[inverse.places[i]] = moved[inverse.from[i]];
    QCOMPARE(back, (Rows{0, 1, 2, 3, 4, 5}));
    Rows chosenAfter;
    // placesAfter gives the slots where the chosen rows ended up; the rows read there are sorted
    // before the comparison, so only the set is checked.
    for (const int row : arrangement.placesAfter(chosenRows))
        chosenAfter.append(order[row]);
    std::sort(chosenAfter.begin(), chosenAfter.end());
    QCOMPARE(chosenAfter, chosen);
}

void TestTaskOrder::arrangingKeepsTheTreeAndTheIds()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(Project));
    const QByteArray original = document.ToBytes();
    // Moves slots 3 and 4 (ids 12 and 9) to the top, giving {12, 9, 3, 1, 7}; an empty
    // TaskIndexProblem text is taken as the index agreeing with the tasks.
    const TaskArrangement toTop = TaskMoves::before(5, std::vector<int>{3, 4}, 0);
    document.ArrangeTasks(toTop);
    QCOMPARE(idsOf(document), (Ids{12, 9, 3, 1, 7}));
    QCOMPARE(document.TaskIndexProblem(), QString());
    // Found by id although the ids no longer ascend.
    QCOMPARE(document.ReadTask(7)->description, QStringLiteral("Семена купить"));
    const QByteArray moved = document.ToBytes();
    // The moved task keeps its own attribute order and its unknown attribute, and is now written
    // ahead of task 3.
    QVERIFY(moved.indexOf("TaskID=\"12\" Farbe=\"grün\"") < moved.indexOf("TaskID=\"3\""));
    document.ArrangeTasks(toTop.inverse());
    // The inverse restores the file byte for byte.
    QCOMPARE(document.ToBytes(), original);
    QCOMPARE(document.TaskIndexProblem(), QString());
    // A place outside the tasks changes nothing.
    document.ArrangeTasks({{0, 9}, {9, 0}});
    QCOMPARE(document.ToBytes(), original);
}

using Contents = QList<QStringList>;

void TestTaskOrder::arrangingMovesTheTreeAsTheIndex()
{
    // Every kind of move over 40 tasks, some rows hidden: the tree follows
    // the index whichever end its walk starts from, and undo restores it.
    QByteArray xml = "<TaskmereProject NextTaskID=\"41\">";
    for (int id = 1; id <= 40; ++id)
        xml += QStringLiteral("<Task Description=\"Aufgabe %1 ü\" Details=\"\" Done=\"0\" TaskID=\"%1\"/>").arg(id).toUtf8();
    xml += "</TaskmereProject>";
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(xml));
    const QByteArray original = document.ToBytes();
    // The sets cover the first row, the last row, a block, rows spread over the list, and a mix of
    // blocks and single rows.
    const std::vector<std::vector<int>> chosenSets{{0}, {39}, {5, 6, 7}, {0, 13, 26, 39}, {2, 3, 10, 30, 31, 35}};
    // Rows 0, 3, …, 39: fourteen shown rows.
    const std::vector<int> everyThird = [] {
        std::vector<int> shown;
        for (int row = 0; row < 40; row += 3)
            shown.push_back(row);
        return shown;
    }();
    for (const bool filtered : {false, true}) {
        // In the filtered pass the chosen numbers are shown indexes, and those past count are
        // dropped, so set {2, 3, 10, 30, 31, 35} keeps 2, 3 and 10.
        const int count = filtered ? int(everyThird.size()) : 40;
        for (const std::vector<int> &chosenRows : chosenSets) {
            std::vector<int> chosen;
            for (const int row : chosenRows) {
                if (row < count)
                    chosen.push_back(row);
            }
            for (int move = 0; move < 5; ++move) {
                // Five moves in turn: up, down, top, bottom and before the middle index.
                TaskArrangement arrangement = move == 0   ? TaskMoves::up(count, chosen)
                                              : move == 1 ? TaskMoves::down(count, chosen)
                                              : move == 2 ? TaskMoves::before(count, chosen, 0)
                                              : move == 3 ? TaskMoves::before(count, chosen, count)
                                                          : TaskMoves::before(count, chosen, count / 2);
                if (filtered)
                    arrangement.mapPlaces([&](qint32 index) { return everyThird[std::size_t(index)]; });
                // A move that changes nothing, such as up for row 0, leaves an empty arrangement
                // and is skipped.
                if (arrangement.isEmpty())
                    continue;
                const Ids before = idsOf(document);
                document.ArrangeTasks(arrangement);
                QCOMPARE(document.TaskIndexProblem(), QString());
                Ids expected = before;
                for (std::size_t i = 0; i < arrangement.places.size(); ++i)
                    expected[arrangement.places[i]] = before[arrangement.from[i]];
                QCOMPARE(idsOf(document), expected);
                // Undoing each move returns the document to the original bytes, so every case
                // starts from the same file and the moves never pile up.
                document.ArrangeTasks(arrangement.inverse());
                QCOMPARE(document.TaskIndexProblem(), QString());
                QCOMPARE(document.ToBytes(), original);
            }
        }
    }
}

void TestTaskOrder::pastedLinesBecomeTasks_data()
{
    QTest::addColumn<QString>("text");
    // Per task: description, notes, done.
    QTest::addColumn<Contents>("tasks");
    const QString longLine = QStringLiteral("Ein sehr langer Satz über das Umgraben der Beete im Frühling");
    // Both CRLF and LF end lines, and blank lines give no task.
    QTest::newRow("plain lines") << "Äpfel\r\n\r\nBirnen\n" << Contents{{"Äpfel", "", "0"}, {"Birnen", "", "0"}};
    // The markers "- [ ]", "- [x]" and "* [X]" set done. Indented lines under a task become its
    // notes, joined by CRLF, with two spaces of indent taken off and the rest kept ("deep\r\n
    // deeper").
    QTest::newRow("checklist with notes")
        << "- [ ] Buy seeds\n- [x] Dig beds\n  deep\n    deeper\n* [X] Семена\n"
        << Contents{{"Buy seeds", "", "0"}, {"Dig beds", "deep\r\n  deeper", "1"}, {"Семена", "", "1"}};
    // The markers "1.", "2)" and "+" are removed from the description.
    QTest::newRow("numbered and bullets") << "1. 種\n2) Zaun\n+ Tor" << Contents{{"種", "", "0"}, {"Zaun", "", "0"}, {"Tor", "", "0"}};
    // An indented first line has no task above it, so it becomes a task, trimmed.
    QTest::newRow("indented first line is a task") << "   allein\n" << Contents{{"allein", "", "0"}};
    // The description is the first 50 characters, trimmed; the notes keep the whole line, then the
    // tab-indented note without its tab, joined by CRLF.
    QTest::newRow("long line keeps its whole text")
        << longLine + QStringLiteral("\n\tNotiz")
        << Contents{{longLine.left(50).trimmed(), longLine + QStringLiteral("\r\nNotiz"), "0"}};
    QTest::newRow("only blank lines") << " \n\t\n" << Contents{};
}

void TestTaskOrder::pastedLinesBecomeTasks()
{
    QFETCH(QString, text);
    QFETCH(Contents, tasks);
    Contents parsed;
    for (const TaskContent &task : TaskTransfer::parseLines(text))
        parsed.append({task.description, task.details, QString::number(task.done)});
    QCOMPARE(parsed, tasks);
}

void TestTaskOrder::copiedTasksComeBackExactly()
{
    const std::vector<TaskContent> tasks{
        {QStringLiteral("Buy seeds"), QString(), 0},
        {QStringLiteral("Dig \"beds\" & <rows>"), QStringLiteral("Leiter\r\nKörbe\r\n\r\n  eingerückt"), 1},
        {QStringLiteral("漢字のメモ 🍂"), QStringLiteral("\t"), 0},
    };
    // In the checklist each task opens with its mark, and every line of its notes follows indented
    // by two spaces, with CRLF written as LF. An empty note line becomes two spaces, an existing
    // indent or tab is kept after them, and quotes, ampersand and angle brackets stay unescaped.
    QCOMPARE(TaskTransfer::checklist(tasks),
             QStringLiteral("- [ ] Buy seeds\n- [x] Dig \"beds\" & <rows>\n  Leiter\n  Körbe\n  \n    eingerückt\n"
                            "- [ ] 漢字のメモ 🍂\n  \t\n"));
    // pack and unpack carry CRLF, leading spaces, a lone tab and characters outside the BMP back
    // unchanged.
    const std::optional<std::vector<TaskContent>> back = TaskTransfer::unpack(TaskTransfer::pack(tasks));
    QVERIFY(back);
    QCOMPARE(back->size(), tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        QCOMPARE(back->at(i).description, tasks[i].description);
        QCOMPARE(back->at(i).details, tasks[i].details);
        QCOMPARE(back->at(i).done, tasks[i].done);
    }
    // unpack gives no value for another root element or for text that is not well-formed XML.
    QVERIFY(!TaskTransfer::unpack("<Other/>"));
    QVERIFY(!TaskTransfer::unpack("not xml <"));
}

QTEST_GUILESS_MAIN(TestTaskOrder)
#include "tst_taskorder.moc"
