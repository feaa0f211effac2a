/*
 * Tests the recovery record. A RecoveryWriter starts a record either from the project file or from
 * the document's bytes and then appends recorded changes to a journal. The reader functions
 * UnclaimedRecords, RecordAt and ReadRecord list records and rebuild a document from them. init
 * points XDG_STATE_HOME at a temporary folder and writes Beete.tlx into a fresh program folder, so
 * every test starts with no records. The helpers change a live ProjectDocument and return the
 * RecordedChange that describes the change, so each test can compare the recovered document with
 * the live one. Tests also damage journal, snapshot and lock files on disk and check what listing
 * and reading then offer.
 */
#include "TestSupport.h"
#include "document/ProjectDocument.h"
#include "document/RecordedChange.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/RecoveryWriter.h"

#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Three tasks with non-ASCII descriptions, the third one done, and a NextTaskID of 4, so new tasks
// get ids from 4 up.
const QByteArray Beete = R"(<?xml version="1.0"?>
<TaskmereProject NextTaskID="4" ProjectName="Beete">
	<Task Description="Möhren säen" Details="" Done="0" TaskID="1" />
	<Task Description="Лук" Details="" Done="0" TaskID="2" />
	<Task Description="大根" Details="" Done="1" TaskID="3" />
</TaskmereProject>
)";

// Changes made to the document as the project window makes them, each
// recorded as the window records it.
RecordedChange tick(ProjectDocument &document, qint32 taskId)
{
    const qint32 ids[] = {taskId};
    // The old value is read before the flip; 1 - done turns 0 into 1 and 1 into 0, so two ticks
    // restore the task.
    const int done = document.ReadTask(taskId)->done;
    (void)document.SetTaskDone(taskId, 1 - done);
    RecordedChange change;
    // The copy is taken after the flip, so the change carries the task's new state.
    change.rewriteTasks(document.CopyTasks(ids));
    return change;
}

RecordedChange add(ProjectDocument &document, const QString &description, const QString &details = QString())
{
    // The new task's id goes into a one-element array, which is the form CopyTasks takes its ids
    // in.
    const qint32 ids[] = {document.AppendTask({description, details, 0}).taskId};
    RecordedChange change;
    change.placeTasks(document.CopyTasks(ids));
    // The root is copied after the append, so replaying the change also reaches the root the
    // document now has.
    change.setRoot(document.CopyRoot());
    return change;
}

// The ids are taken by value so they can be moved into the change once TakeTasks has used them.
RecordedChange remove(ProjectDocument &document, std::vector<qint32> ids)
{
    (void)document.TakeTasks(ids);
    RecordedChange change;
    change.removeTasks(std::move(ids));
    return change;
}

} // namespace

// The recovery record's files without a window: what a crash can leave of
// them, and what a reader makes of damage.
class TestRecoveryRecord : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void changeCutShortIsDropped_data();
    void changeCutShortIsDropped();
    void fileChangedBeforeTheSnapshotAsksForOne();
    void largeJournalIsFoldedIntoASnapshot();
    void snapshotKeepsTheFileTheChangesStartedFrom_data();
    void snapshotKeepsTheFileTheChangesStartedFrom();
    void damagedChangeIsNeverDecoded();
    void arrangementIsCheckedBeforeItMovesTasks_data();
    void arrangementIsCheckedBeforeItMovesTasks();
    void undoneAddReplayedKeepsNextTaskID();
    void lockNobodyHoldsNeverHidesTheRecord_data();
    void lockNobodyHoldsNeverHidesTheRecord();
    void listedRecordIsClaimedUntilTheListGoes();
    void recordHoldingNothingUnsavedIsRemoved_data();
    void recordHoldingNothingUnsavedIsRemoved();
    void notedSaveMarksTheRecordSaved_data();
    void notedSaveMarksTheRecordSaved();

private:
    // A record of three changes to Beete and the document after each.
    QList<QByteArray> writeThreeChanges();
    QString lockPath() const;

    // Serves as XDG_STATE_HOME, so every record, journal, snapshot and lock lands under this
    // folder.
    QTemporaryDir m_state;
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    QString m_path;
};

void TestRecoveryRecord::init()
{
    // This is set before any writer or reader runs; cleanup then removes the Taskmere folder below
    // it, so no record survives into the next test.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    m_program = std::make_unique<TestSupport::ProgramFolder>();
    m_path = m_program->project(QStringLiteral("Beete.tlx"));
    QVERIFY(TestSupport::writeFile(m_path, Beete));
}

void TestRecoveryRecord::cleanup()
{
    // The program folder and its project file go first, then the records left in the state folder.
    m_program.reset();
    QDir(m_state.path() + QStringLiteral("/Taskmere")).removeRecursively();
}

// Returns four states: the loaded file, then the document after each of the three changes. A
// reader that replays n changes should therefore match element n. If the load fails the list is
// empty, which the callers' size checks catch.
QList<QByteArray> TestRecoveryRecord::writeThreeChanges()
{
    ProjectDocument document;
    if (!document.LoadFromFile(m_path))
        return {};
    QList<QByteArray> states{document.ToBytes()};
    RecoveryWriter writer;
    // The first change goes in with the file's stamp, so the record can start from the file as it
    // is on disk.
    writer.startFromFile(m_path, StampOf(m_path), tick(document, 2));
    states << document.ToBytes();
    writer.record(add(document, QStringLiteral("Kürbis 🎃")));
    states << document.ToBytes();
    writer.record(remove(document, {1, 3}));
    states << document.ToBytes();
    // Waits so every change is on disk before the caller reads or damages the files.
    writer.waitUntilWritten();
    return states;
}

QString TestRecoveryRecord::lockPath() const
{
    // The lock sits beside the other record files, at the record's base path with ".lock"
    // appended.
    return RecordBasePath(CanonicalProjectPath(m_path), 0) + QStringLiteral(".lock");
}

void TestRecoveryRecord::changeCutShortIsDropped_data()
{
    // "cut" is the number of bytes chopped from the journal's end; -1 keeps only the heading.
    // "changes" is how many changes should survive.
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("changes");
    QTest::newRow("whole") << 0 << 3;
    QTest::newRow("last change's last byte") << 1 << 2;
    // The last change is 8 bytes of head plus 17 bytes of body, 25 bytes in all. Chopping 23 bytes
    // leaves its first 2, which fall inside its length.
    QTest::newRow("inside the last change's length") << 17 + 6 << 2;
    QTest::newRow("journal heading only") << -1 << 0;
}

void TestRecoveryRecord::changeCutShortIsDropped()
{
    QFETCH(int, cut);
    QFETCH(int, changes);
    const QList<QByteArray> states = writeThreeChanges();
    QCOMPARE(states.size(), 4);
    const QList<RecoveryRecord> records = UnclaimedRecords(m_path);
    QCOMPARE(records.size(), 1);
    const RecoveryRecord &record = records.constFirst();
    QByteArray journal = TestSupport::readFile(record.journalPath);
    // The last change (two ids removed) takes 17 bytes after its head of 8.
    journal.chop(cut >= 0 ? cut : journal.size() - JournalHeading(record.recordId).size());
    QVERIFY(TestSupport::writeFile(record.journalPath, journal));

    ProjectDocument recovered;
    // A journal that ends partway through a change still reads as a success; the torn change is
    // simply not counted.
    const RecoveredProject read = ReadRecord(record, recovered);
    QVERIFY2(read.result, qPrintable(read.result.message()));
    QCOMPARE(read.changes, changes);
    QCOMPARE(recovered.ToBytes(), states.at(changes));
    // An empty problem string means the task index built by the replay is consistent.
    QCOMPARE(recovered.TaskIndexProblem(), QString());
}

void TestRecoveryRecord::fileChangedBeforeTheSnapshotAsksForOne()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromFile(m_path));
    const FileStamp loaded = StampOf(m_path);
    // The wait lets the rewrite get a stamp different from the one taken at load.
    QTest::qWait(20);
    QVERIFY(TestSupport::writeFile(m_path, QByteArray(Beete).replace("Лук", "Чеснок")));
    RecoveryWriter writer;
    QSignalSpy asked(&writer, &RecoveryWriter::fileChangedBeforeSnapshot);
    // The stamp from load no longer matches the file, so the writer cannot take the file as its
    // snapshot and signals instead.
    writer.startFromFile(m_path, loaded, tick(document, 1));
    writer.waitUntilWritten();
    // QTRY_COMPARE keeps polling, because the signal may arrive after waitUntilWritten returns.
    QTRY_COMPARE(asked.size(), 1);
    // Until the request is answered, no record is offered for the project.
    QCOMPARE(UnclaimedRecords(m_path).size(), 0);
    // The snapshot then comes from the document itself.
    writer.startFromDocument(m_path, loaded, document.ToBytes());
    writer.waitUntilWritten();
    ProjectDocument recovered;
    // The base path is passed through QFileInfo before RecordAt reads the record back.
    QVERIFY(ReadRecord(RecordAt(QFileInfo(RecordBasePath(CanonicalProjectPath(m_path), 0)).filePath()), recovered).result);
    QCOMPARE(recovered.ToBytes(), document.ToBytes());
}

void TestRecoveryRecord::largeJournalIsFoldedIntoASnapshot()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromFile(m_path));
    RecoveryWriter writer;
    writer.startFromFile(m_path, StampOf(m_path), tick(document, 1));
    // Adding and removing a task with long notes, over and over: the journal
    // grows, the project does not.
    const QString notes(20000, QChar(0x00E4));
    for (int i = 0; i < 300; ++i) {
        writer.record(add(document, QStringLiteral("Notiz %1").arg(i), notes));
        // The task just added is the last child, and its TaskID is the one removed.
        writer.record(remove(document, {document.ChildAt(document.ChildCount() - 1).AttributeValue("TaskID").toInt()}));
    }
    writer.waitUntilWritten();
    const QString base = RecordBasePath(CanonicalProjectPath(m_path), 0);
    // The loop records 600 changes after the tick. The 8 MiB bound and the check below of fewer
    // than 600 replayed changes both show that earlier changes were folded into a snapshot.
    QVERIFY(QFileInfo(base + QStringLiteral(".journal")).size() < 8 * 1024 * 1024);
    ProjectDocument recovered;
    const RecoveredProject read = ReadRecord(RecordAt(base), recovered);
    QVERIFY(read.result);
    QVERIFY(read.changes < 600);
    QCOMPARE(recovered.ToBytes(), document.ToBytes());
    // The file the changes started from outlives the fold.
    QCOMPARE(read.base, Beete);
}

void TestRecoveryRecord::snapshotKeepsTheFileTheChangesStartedFrom_data()
{
    QTest::addColumn<bool>("fromFile");
    // "fromFile" picks startFromFile over startFromDocument.
    QTest::addColumn<bool>("fileChanged"); // after the changes were made, before the snapshot
    QTest::newRow("from the file") << true << false;
    QTest::newRow("from the document") << false << false;
    QTest::newRow("from the document, file changed") << false << true;
}

// A save after a recovery merges against the file the changes were made
// to: the snapshot keeps it while it is known, checked with the rest.
void TestRecoveryRecord::snapshotKeepsTheFileTheChangesStartedFrom()
{
    QFETCH(bool, fromFile);
    QFETCH(bool, fileChanged);
    ProjectDocument document;
    QVERIFY(document.LoadFromFile(m_path));
    const FileStamp stamp = StampOf(m_path);
    // The change is made before the file may be rewritten, so the record describes an edit to the
    // original Beete.
    const RecordedChange first = tick(document, 3);
    if (fileChanged)
        QVERIFY(TestSupport::writeFile(m_path, QByteArray(Beete).replace("Лук", "Лук репчатый")));
    {
        RecoveryWriter writer;
        if (fromFile)
            writer.startFromFile(m_path, stamp, first);
        else
            writer.startFromDocument(m_path, stamp, document.ToBytes());
        writer.waitUntilWritten();
    }
    const QString base = RecordBasePath(CanonicalProjectPath(m_path), 0);
    ProjectDocument recovered;
    const RecoveredProject read = ReadRecord(RecordAt(base), recovered);
    QVERIFY(read.result);
    QCOMPARE(recovered.ToBytes(), document.ToBytes());
    // Once the file on disk differs from the stamp, the snapshot keeps no base and read.base is
    // empty.
    QCOMPARE(read.base, fileChanged ? QByteArray() : Beete);

    // The file it keeps is checked as the project is.
    const QString snapshot = base + QStringLiteral(".snapshot");
    QByteArray bytes = TestSupport::readFile(snapshot);
    // Flipping one bit near the snapshot's end must make the whole read fail, because the kept
    // file is checked together with the project.
    bytes[bytes.size() - 2] = char(bytes[bytes.size() - 2] ^ 0x01);
    QVERIFY(TestSupport::writeFile(snapshot, bytes));
    QVERIFY(!ReadRecord(RecordAt(base), recovered).result);
}

void TestRecoveryRecord::damagedChangeIsNeverDecoded()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromFile(m_path));
    RecordedChange change = add(document, QStringLiteral("Sellerie"));
    // One change now holds an add step followed by the steps of a remove, so the encoding covers
    // several kinds of step.
    for (RecordedChange::Step &step : remove(document, {1, 2}).steps)
        change.steps.push_back(std::move(step));
    const QByteArray bytes = EncodeChange(change);
    QVERIFY(DecodeChange(bytes));
    // Every shorter prefix, and every byte changed, is refused or decodes to
    // something that applies without reading past its text.
    for (qsizetype size = 0; size < bytes.size(); ++size)
        QVERIFY2(!DecodeChange(QByteArrayView(bytes).first(size)), qPrintable(QString::number(size)));
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        QByteArray damaged = bytes;
        // XOR with 0x5A changes every bit pattern of that byte. The result of ApplyChange is
        // ignored, because the loop only needs each decode and apply to finish.
        damaged[at] = char(damaged[at] ^ 0x5A);
        ProjectDocument target;
        QVERIFY(target.LoadFromBytes(Beete));
        if (const std::optional<RecordedChange> decoded = DecodeChange(damaged))
            (void)ApplyChange(target, *decoded);
    }
}

void TestRecoveryRecord::arrangementIsCheckedBeforeItMovesTasks_data()
{
    // "places" are target positions and "from" are source positions, paired by index.
    QTest::addColumn<std::vector<qint32>>("places");
    QTest::addColumn<std::vector<qint32>>("from");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<bool>("applies");
    // Place 0 takes the task at 2, place 1 the task at 0, and place 2 the task at 1, which moves
    // task 3 to the top.
    QTest::newRow("last to first") << std::vector<qint32>{0, 1, 2} << std::vector<qint32>{2, 0, 1} << true << true;
    QTest::newRow("place repeated") << std::vector<qint32>{0, 0, 2} << std::vector<qint32>{2, 0, 0} << false << false;
    QTest::newRow("a task taken twice") << std::vector<qint32>{0, 1, 2} << std::vector<qint32>{2, 2, 1} << false << false;
    QTest::newRow("places not ascending") << std::vector<qint32>{1, 0} << std::vector<qint32>{0, 1} << false << false;
    QTest::newRow("counts differ") << std::vector<qint32>{0, 1} << std::vector<qint32>{1} << false << false;
    QTest::newRow("negative place") << std::vector<qint32>{-1, 0} << std::vector<qint32>{0, -1} << false << false;
    // These values are well formed, so they decode, but Beete has only positions 0 to 2, so
    // position 3 is refused when the change is applied.
    QTest::newRow("beyond the tasks") << std::vector<qint32>{1, 3} << std::vector<qint32>{3, 1} << true << false;
}

void TestRecoveryRecord::arrangementIsCheckedBeforeItMovesTasks()
{
    QFETCH(std::vector<qint32>, places);
    QFETCH(std::vector<qint32>, from);
    QFETCH(bool, decodes);
    QFETCH(bool, applies);
    RecordedChange change;
    change.arrangeTasks({places, from});
    // Going through encode and decode means the refusals tested here come from the decoder, not
    // from the builder.
    const std::optional<RecordedChange> decoded = DecodeChange(EncodeChange(change));
    QCOMPARE(decoded.has_value(), decodes);
    if (!decoded)
        return;
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(Beete));
    // A refused apply must leave the document's order as it was; the order check below runs only
    // when the apply succeeded.
    QCOMPARE(bool(ApplyChange(document, *decoded)), applies);
    // The last task moved to the top.
    if (applies)
        QVERIFY(document.ToBytes().indexOf("TaskID=\"3\"") < document.ToBytes().indexOf("TaskID=\"1\""));
}

// Ids stay given out: an add and its undo, replayed, leave NextTaskID where
// the window's own undo leaves it.
void TestRecoveryRecord::undoneAddReplayedKeepsNextTaskID()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(Beete));
    ProjectDocument replayed;
    QVERIFY(replayed.LoadFromBytes(Beete));
    std::vector<RecordedChange> undos;
    for (const QString &description : {QStringLiteral("Sellerie"), QStringLiteral("Кабачок")}) {
        // The root is copied before the add, so the undo can put it back the way the window's undo
        // does.
        const SavedRoot rootBefore = document.CopyRoot();
        const RecordedChange added = add(document, description);
        QVERIFY(ApplyChange(replayed, added));
        RecordedChange undo;
        undo.removeTasks(added.steps.front().tasks.TaskIds());
        undo.setRoot(rootBefore);
        // Each undo is inserted at the front, so the undos are applied newest first.
        undos.insert(undos.begin(), std::move(undo));
    }
    for (const RecordedChange &undo : undos) {
        (void)document.TakeTasks(undo.steps.front().taskIds);
        document.PutBackRoot(undo.steps.back().root);
        QVERIFY(ApplyChange(replayed, undo));
    }
    // Beete starts at NextTaskID 4 and the two adds raise it to 6. Putting back the earlier roots
    // still leaves it at 6, so the ids already given out are not handed out again.
    QCOMPARE(document.NextTaskID(), 6);
    QCOMPARE(replayed.ToBytes(), document.ToBytes());
}

void TestRecoveryRecord::lockNobodyHoldsNeverHidesTheRecord_data()
{
    // Each row names a kind of file that replaces the lock before listing.
    QTest::addColumn<QString>("lock");
    QTest::newRow("empty") << "empty";
    QTest::newRow("damaged") << "damaged";
    QTest::newRow("naming this running program") << "this program";
    QTest::newRow("unreadable") << "unreadable";
    QTest::newRow("link elsewhere") << "link";
    QTest::newRow("pipe") << "pipe";
}

// A crash can leave any lock behind, and other programs can put anything in
// its place: the record is still offered, and nothing the lock leads to changes.
void TestRecoveryRecord::lockNobodyHoldsNeverHidesTheRecord()
{
    QFETCH(QString, lock);
    const QList<QByteArray> states = writeThreeChanges();
    const QString path = lockPath();
    // The non-ASCII name also tests the link case with such a path; the file must still hold its
    // text at the end.
    const QString elsewhere = m_state.filePath(QStringLiteral("elsewhere — 他所.txt"));
    QVERIFY(TestSupport::writeFile(elsewhere, "not a lock"));
    // The lock left by the writer is removed first, so each row's file takes its place.
    QFile::remove(path);
    if (lock == QLatin1String("empty"))
        QVERIFY(TestSupport::writeFile(path, QByteArray()));
    else if (lock == QLatin1String("damaged"))
        QVERIFY(TestSupport::writeFile(path, QByteArray("\x00\xff\nTaskmere recovery lock 1\nsaved {", 32)));
    else if (lock == QLatin1String("this program"))
        QVERIFY(TestSupport::writeFile(path, QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                                                 + QCoreApplication::applicationName().toUtf8() + '\n'
                                                 + QSysInfo::machineHostName().toUtf8() + '\n'));
    else if (lock == QLatin1String("unreadable"))
        QVERIFY(TestSupport::writeFile(path, "1\n") && QFile::setPermissions(path, {}));
    else if (lock == QLatin1String("link"))
        QVERIFY(QFile::link(elsewhere, path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    const QList<RecoveryRecord> records = UnclaimedRecords(m_path);
    QCOMPARE(records.size(), 1);
    ProjectDocument recovered;
    QVERIFY(ReadRecord(records.constFirst(), recovered).result);
    QCOMPARE(recovered.ToBytes(), states.constLast());
    // The link's target is unchanged, so whatever the lock pointed to was not written through.
    QCOMPARE(TestSupport::readFile(elsewhere), QByteArray("not a lock"));
    const QFileInfo taken(path);
    QVERIFY(taken.isFile() && !taken.isSymLink());
    // Listing leaves a regular file of its own. The mask keeps Qt's user, group and other bits and
    // drops the owner bits, so only user read and write may remain.
    QCOMPARE(taken.permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
}

// The program that lists a record holds it while it asks about it: another
// program, or another window, cannot take it too.
void TestRecoveryRecord::listedRecordIsClaimedUntilTheListGoes()
{
    writeThreeChanges();
    {
        const QList<RecoveryRecord> asked = UnclaimedRecords(m_path);
        QCOMPARE(asked.size(), 1);
        // The listed record carries a held claim for as long as the list lives.
        QVERIFY(asked.constFirst().claim);
        // UnclaimedRecords with no path lists the records of every project, and this listing
        // already counts the claimed record as taken.
        QCOMPARE(UnclaimedRecords().size(), 0);
        const RecordLock::Attempt other = RecordLock::take(asked.constFirst().lockPath);
        // A second take finds the lock busy and gets no lock.
        QVERIFY(other.busy && !other.lock);
    }
    // The list went out of scope and released its claim, so the record is offered again.
    QCOMPARE(UnclaimedRecords().size(), 1);
    // A program that keeps the record holds it the same way.
    RecordLock::Attempt held = RecordLock::take(lockPath());
    QVERIFY(held.lock);
    QCOMPARE(UnclaimedRecords(m_path).size(), 0);
    // Resetting the held lock releases it; the listing below offers the record again.
    held.lock.reset();
    QCOMPARE(UnclaimedRecords(m_path).size(), 1);
}

void TestRecoveryRecord::recordHoldingNothingUnsavedIsRemoved_data()
{
    // "journal" is "none" (journal removed), "heading" (heading only), "cut" (last byte dropped)
    // or "whole" (left as written).
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("offered");
    QTest::newRow("file's snapshot, no journal") << true << "none" << false;
    QTest::newRow("file's snapshot, journal heading only") << true << "heading" << false;
    QTest::newRow("file's snapshot, first change cut short") << true << "cut" << false;
    QTest::newRow("file's snapshot, one whole change") << true << "whole" << true;
    // A snapshot of the document itself holds changes, journal or none.
    QTest::newRow("document's snapshot, no journal") << false << "none" << true;
}

// A crash just after a record began from the project file, before its first
// change reached the journal, leaves nothing that is not in the file.
void TestRecoveryRecord::recordHoldingNothingUnsavedIsRemoved()
{
    QFETCH(bool, fromFile);
    QFETCH(QString, journal);
    QFETCH(bool, offered);
    ProjectDocument document;
    QVERIFY(document.LoadFromFile(m_path));
    {
        RecoveryWriter writer;
        const FileStamp stamp = StampOf(m_path);
        RecordedChange change = tick(document, 3);
        if (fromFile)
            writer.startFromFile(m_path, stamp, std::move(change));
        else
            writer.startFromDocument(m_path, stamp, document.ToBytes());
    }
    // The writer has been destroyed, and its record files are read back from the base path.
    const RecoveryRecord record = RecordAt(RecordBasePath(CanonicalProjectPath(m_path), 0));
    const QByteArray heading = JournalHeading(record.recordId);
    const QByteArray bytes = TestSupport::readFile(record.journalPath);
    // Every row starts from a journal that begins with its heading.
    QVERIFY(bytes.startsWith(heading));
    if (journal == QLatin1String("none"))
        QVERIFY(QFile::remove(record.journalPath));
    else if (journal != QLatin1String("whole"))
        QVERIFY(TestSupport::writeFile(record.journalPath,
                                       bytes.left(journal == QLatin1String("heading") ? heading.size() : bytes.size() - 1)));

    QCOMPARE(UnclaimedRecords(m_path).size(), offered ? 1 : 0);
    // A record that is not offered is removed as well, so its snapshot no longer exists.
    QCOMPARE(QFileInfo::exists(record.snapshotPath), offered);
}

void TestRecoveryRecord::notedSaveMarksTheRecordSaved_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<bool>("offered");
    // "offered" says whether the record is still listed after the save attempt.
    QTest::newRow("saved") << "saved" << false;
    QTest::newRow("saved under another name") << "other name" << false;
    QTest::newRow("killed before the file was in place") << "not in place" << true;
    QTest::newRow("save failed") << "failed" << true;
    QTest::newRow("saved, then replaced by another program") << "replaced" << true;
}

// The window notes a save in the record's lock before the file is put in
// place; a crash before the record is removed then leaves a record whose
// changes are all in the file, which is never offered.
void TestRecoveryRecord::notedSaveMarksTheRecordSaved()
{
    QFETCH(QString, save);
    QFETCH(bool, offered);
    // Only the "other name" row saves to a second file; every other row saves over Beete.tlx.
    const QString target = save == QLatin1String("other name") ? m_program->project(QStringLiteral("Beete — Kopie.tlx")) : m_path;
    ProjectDocument document;
    QVERIFY(document.LoadFromFile(m_path));
    {
        RecoveryWriter writer;
        writer.startFromFile(m_path, StampOf(m_path), tick(document, 1));
        writer.record(add(document, QStringLiteral("Rüben 🥕")));
        // SaveToFile calls this lambda before it puts the file in place. Waiting makes the note
        // reach the lock first, which is what lets a crash between the two be told apart.
        const auto note = [&writer](const QString &savedTo, const FileStamp &stamp) {
            writer.noteSave(savedTo, stamp);
            writer.waitUntilWritten();
        };
        if (save == QLatin1String("not in place")) {
            const QString unplaced = m_program->project(QStringLiteral(".unplaced"));
            QVERIFY(TestSupport::writeFile(unplaced, document.ToBytes()));
            // The note carries the stamp of a file written elsewhere, while Beete.tlx still holds
            // the old content, so the note does not match the project file.
            note(m_path, StampOf(unplaced));
        } else {
            QVERIFY(document.SaveToFile(target, WriteMode::Replace, note));
            if (save == QLatin1String("failed"))
                writer.forgetSave();
        }
        // Killed here: the record is left as it is.
    }
    if (save == QLatin1String("replaced")) {
        // The wait lets the replacement's stamp differ from the stamp noted at the save, even
        // though its bytes are the same.
        QTest::qWait(20);
        QVERIFY(TestSupport::writeFile(m_path + QStringLiteral(".new"), document.ToBytes()));
        QVERIFY(QFile::remove(m_path) && QFile::rename(m_path + QStringLiteral(".new"), m_path));
    }
    QCOMPARE(UnclaimedRecords(m_path).size(), offered ? 1 : 0);
    QCOMPARE(QFileInfo::exists(RecordBasePath(CanonicalProjectPath(m_path), 0) + QStringLiteral(".snapshot")), offered);
    // Whenever the record is not offered, its snapshot and its lock are gone too.
    QCOMPARE(QFileInfo::exists(lockPath()), offered);
}

// The tests use no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestRecoveryRecord)
#include "tst_recoveryrecord.moc"
