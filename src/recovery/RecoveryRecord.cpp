#include "recovery/RecoveryRecord.h"

#include "document/AtomicSave.h"
#include "document/FileProblem.h"
#include "document/ProjectDocument.h"
#include "document/SideBySide.h"
#include "recovery/RecordFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const QByteArray SnapshotMagic = "Taskmere recovery snapshot 1\n";
const QByteArray JournalMagic = "Taskmere recovery journal 1 ";
constexpr qint64 MaxHeaderBytes = 64 * 1024;
constexpr int DigestBytes = 4;
constexpr int EntryHeadBytes = 4 + DigestBytes;

const QString SnapshotSuffix = QStringLiteral(".snapshot");
const QString JournalSuffix = QStringLiteral(".journal");
const QString LockSuffix = QStringLiteral(".lock");

constexpr QFile::Permissions UserOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
// A decline that keeps finding its name taken meets another program declining too.
constexpr int DeclineAttempts = 16;

// CRC-32, as zip and PNG check their content: it finds any burst of damage
// up to 32 bits and all but one in four billion others, and is quick enough
// to check a large snapshot in a fraction of its load.
quint32 crcOf(QByteArrayView bytes, quint32 crc = 0)
{
    // zlib answers its starting value, not `crc`, for no bytes at all.
    if (bytes.isEmpty())
        return crc;
    return quint32(::crc32_z(crc, reinterpret_cast<const Bytef *>(bytes.data()), std::size_t(bytes.size())));
}

QByteArray digestOf(QByteArrayView bytes)
{
    QByteArray digest(DigestBytes, '\0');
    qToLittleEndian<quint32>(crcOf(bytes), digest.data());
    return digest;
}

// The header of a snapshot: its fields, the digest that covers them and
// the document, and where the document starts.
struct ParsedSnapshot
{
    QJsonObject header;
    QByteArrayView headerLine;
    QByteArray digest;
    qint64 documentStart = 0;
    QString problem;
};

ParsedSnapshot parseHeader(QByteArrayView start)
{
    ParsedSnapshot parsed;
    if (!start.startsWith(SnapshotMagic)) {
        parsed.problem = QStringLiteral("it is not a Taskmere recovery record");
        return parsed;
    }
    const qsizetype lineEnd = start.indexOf('\n', SnapshotMagic.size());
    const qsizetype digestEnd = lineEnd < 0 ? -1 : start.indexOf('\n', lineEnd + 1);
    if (digestEnd < 0) {
        parsed.problem = QStringLiteral("its header is cut short");
        return parsed;
    }
    parsed.headerLine = start.sliced(SnapshotMagic.size(), lineEnd - SnapshotMagic.size());
    parsed.digest = start.sliced(lineEnd + 1, digestEnd - lineEnd - 1).toByteArray();
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(parsed.headerLine.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        parsed.problem = QStringLiteral("its header is damaged");
        return parsed;
    }
    parsed.header = json.object();
    parsed.documentStart = digestEnd + 1;
    return parsed;
}

// The check of the header and what follows it, the saved project and its base.
QByteArray snapshotDigest(QByteArrayView headerLine, QByteArrayView document, QByteArrayView base = {})
{
    return QByteArray::number(crcOf(base, crcOf(document, crcOf(headerLine))), 16).rightJustified(8, '0');
}

// The first free name for `name` in `folder`: name, then "name (2)" and on.
QString freeNameIn(const QString &folder, const QString &name)
{
    const QFileInfo file(name);
    const QString base = file.completeBaseName();
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    QString candidate = folder + QLatin1Char('/') + name;
    for (int n = 2; RecordEntryExists(candidate); ++n)
        candidate = folder + QLatin1Char('/') + QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return candidate;
}

// Where the record is kept, or why no record can be kept.
struct RecordPlace
{
    QString folder;
    QString problem;
};

RecordPlace placeBelow(const char *variable, const QByteArray &named, const QString &below)
{
    const QString folder = QFile::decodeName(named);
    // A name Qt cannot give back byte for byte would make a folder of another
    // name, where no record would ever be found again.
    if (QFile::encodeName(folder) != named)
        return {QString(), QStringLiteral("Taskmere keeps no recovery record of unsaved changes: the folder %1 names "
                                          "(\"%2\") is not valid UTF-8, so Taskmere cannot name it exactly.")
                               .arg(QLatin1String(variable), folder)};
    return {QDir::cleanPath(folder + below), QString()};
}

RecordPlace recordPlace()
{
    // The XDG base directory rules ignore a relative path.
    if (const QByteArray stateHome = qgetenv("XDG_STATE_HOME"); stateHome.startsWith('/'))
        return placeBelow("XDG_STATE_HOME", stateHome, QStringLiteral("/Taskmere/recovery"));
    // Without a home the state folder would be at the root of the disk.
    if (const QByteArray home = qgetenv("HOME"); home.startsWith('/') && QDir::cleanPath(QFile::decodeName(home)) != QDir::rootPath())
        return placeBelow("HOME", home, QStringLiteral("/.local/state/Taskmere/recovery"));
    return {QString(), QStringLiteral("Taskmere keeps no recovery record of unsaved changes: neither XDG_STATE_HOME nor "
                                      "HOME names a folder for it.")};
}

// Why a folder of Taskmere's own is no place for unsaved changes, as OpenSSH
// refuses a ~/.ssh that others could change; nothing when it is fine.
QString unsafeFolder(const struct stat &status)
{
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("A file of that name is in the way");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("The folder belongs to another user, so unsaved changes kept there would not be safe");
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("Other users can write to the folder (its permissions are %1), so unsaved changes kept "
                              "there would not be safe. Make it yours alone, for example with chmod 700")
            .arg(QString::number(status.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')));
    return QString();
}

// Checks each folder from the root down to `folder`, Taskmere's own for
// safety, and with `make` makes those missing, the user's alone, as the XDG
// rules ask; without it, a folder missing ends the walk.
Result walkFolders(const QString &folder, bool make)
{
    const RecordPlace place = recordPlace();
    if (!place.problem.isEmpty())
        return Result::failure(place.problem);
    const QString own = QFileInfo(place.folder).absolutePath();
    QStringList chain;
    for (QString at = QDir::cleanPath(folder); at != QDir::rootPath(); at = QFileInfo(at).absolutePath())
        chain.prepend(at);
    for (const QString &at : std::as_const(chain)) {
        const QByteArray name = QFile::encodeName(at);
        struct stat status {};
        if (::stat(name.constData(), &status) != 0) {
            if (!make)
                return Result::success();
            if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
                return Result::failure(FileProblem(QStringLiteral("make the folder"), at, qt_error_string(errno)));
            continue;
        }
        const bool ours = at == own || at.startsWith(own + QLatin1Char('/'));
        if (const QString problem = ours ? unsafeFolder(status) : QString(); !problem.isEmpty())
            return Result::failure(FileProblem(QStringLiteral("keep a recovery record in"), at, problem));
        if (!S_ISDIR(status.st_mode))
            return Result::failure(
                FileProblem(QStringLiteral("make the folder"), at, QStringLiteral("A file of that name is in the way")));
    }
    return Result::success();
}

// Whether the desktop's Trash in the user's data folder is there, made as
// the Trash rules ask when it is missing. Qt 6.4 finding no Trash at all
// moves the file into the current folder instead, so it is never asked then.
bool trashIsThere()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || QDir::isRelativePath(data))
        return false;
    const QString trash = data + QStringLiteral("/Trash");
    return QDir().mkdir(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(trash).isDir();
}

// The entry moved to a name of its own in `folder`: a link or pipe moves as
// it is, never read or followed.
QString moveInto(const QString &folder, const QString &path)
{
    const QString target = freeNameIn(folder, QFileInfo(path).fileName());
    return ::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0 ? target : QString();
}

} // namespace

QString RecoveryFolder()
{
    return recordPlace().folder;
}

QString DeclinedFolder()
{
    return RecoveryFolder() + QStringLiteral("/declined");
}

QString DamagedFolder()
{
    return RecoveryFolder() + QStringLiteral("/damaged");
}

Result MakePrivateFolder(const QString &folder)
{
    return walkFolders(folder, true);
}

QString RecordBasePath(const QString &canonicalPath, int slot)
{
    const QByteArray key = QCryptographicHash::hash(canonicalPath.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return RecoveryFolder() + QLatin1Char('/') + QString::fromLatin1(key) + QLatin1Char('-') + QString::number(slot);
}

RecoveryRecord RecordAt(const QString &basePath)
{
    RecoveryRecord record;
    record.snapshotPath = basePath + SnapshotSuffix;
    record.journalPath = basePath + JournalSuffix;
    record.lockPath = basePath + LockSuffix;
    QFile snapshot;
    QByteArray start;
    if (Result opened = OpenRecordFile(snapshot, record.snapshotPath, RecordOpen::Read); !opened) {
        record.problem = QStringLiteral("its snapshot %1").arg(opened.message());
    } else {
        start = snapshot.read(MaxHeaderBytes);
        record.changedAt = snapshot.fileTime(QFileDevice::FileModificationTime);
    }
    const ParsedSnapshot parsed = parseHeader(start);
    if (record.problem.isEmpty())
        record.problem = parsed.problem;
    const QJsonObject &header = parsed.header;
    record.projectPath = header.value(QStringLiteral("projectPath")).toString();
    record.canonicalPath = header.value(QStringLiteral("canonicalPath")).toString();
    record.baseStamp = StampFromJson(header.value(QStringLiteral("baseStamp")).toObject());
    record.recordId = header.value(QStringLiteral("recordId")).toString().toLatin1();
    // Records of earlier versions say nothing of it: they may hold changes.
    record.holdsChanges = header.value(QStringLiteral("holdsChanges")).toBool(true);
    if (record.problem.isEmpty() && (record.projectPath.isEmpty() || record.recordId.isEmpty()))
        record.problem = QStringLiteral("its header names no project");
    if (!RecordEntryExists(record.journalPath))
        return record;
    QFile journal;
    if (Result opened = OpenRecordFile(journal, record.journalPath, RecordOpen::Read); !opened) {
        if (record.problem.isEmpty())
            record.problem = QStringLiteral("its journal %1").arg(opened.message());
        return record;
    }
    record.changedAt = journal.fileTime(QFileDevice::FileModificationTime);
    const QByteArray heading = JournalHeading(record.recordId);
    const QByteArray firstHead = journal.read(heading.size() + EntryHeadBytes);
    if (!record.holdsChanges && firstHead.size() == heading.size() + EntryHeadBytes && firstHead.startsWith(heading)) {
        const quint32 length = qFromLittleEndian<quint32>(firstHead.constData() + heading.size());
        record.holdsChanges = firstHead.size() + qint64(length) <= journal.size();
    }
    return record;
}

QList<RecoveryRecord> UnclaimedRecords(const QString &projectPath)
{
    // A folder that is not the user's alone may hold records others planted.
    if (!walkFolders(RecoveryFolder(), false))
        return {};
    const QDir folder(RecoveryFolder());
    QString pattern = QStringLiteral("*") + SnapshotSuffix;
    if (!projectPath.isEmpty()) {
        const QString base = QFileInfo(RecordBasePath(CanonicalProjectPath(projectPath), 0)).fileName();
        pattern = base.left(base.lastIndexOf(QLatin1Char('-'))) + QStringLiteral("-*") + SnapshotSuffix;
    }
    QList<RecoveryRecord> records;
    // System entries too: a pipe or a dangling link planted as a snapshot is set aside.
    for (const QString &name : folder.entryList({pattern}, QDir::Files | QDir::System)) {
        const QString base = folder.filePath(name.chopped(SnapshotSuffix.size()));
        RecordLock::Attempt lock = RecordLock::take(base + LockSuffix);
        if (lock.busy)
            continue;
        // Without its lock (the folder cannot be written) a record is still offered.
        RecoveryRecord record = RecordAt(base);
        record.claim = std::move(lock.lock);
        if (record.claim && record.problem.isEmpty() && (!record.holdsChanges || record.claim->saveWasMade())) {
            RemoveRecordFiles(record);
            continue;
        }
        records.append(record);
    }
    std::sort(records.begin(), records.end(),
              [](const RecoveryRecord &a, const RecoveryRecord &b) { return a.changedAt > b.changedAt; });
    return records;
}

RecoveredProject ReadRecord(const RecoveryRecord &record, ProjectDocument &document)
{
    RecoveredProject recovered;
    const auto damaged = [&](const QString &why) {
        recovered.result = Result::failure(why);
        return recovered;
    };
    QFile snapshot;
    if (Result opened = OpenRecordFile(snapshot, record.snapshotPath, RecordOpen::Read); !opened)
        return damaged(QStringLiteral("its snapshot %1").arg(opened.message()));
    // Mapped rather than read: the document is copied once, into the load.
    QByteArray read;
    QByteArrayView bytes;
    if (const qint64 size = snapshot.size(); size > 0) {
        if (const uchar *mapped = snapshot.map(0, size))
            bytes = QByteArrayView(mapped, size);
    }
    if (bytes.isEmpty()) {
        read = snapshot.readAll();
        bytes = read;
    }
    const ParsedSnapshot parsed = parseHeader(bytes);
    if (!parsed.problem.isEmpty())
        return damaged(parsed.problem);
    // The saved project, then the file it started from unless that is the same.
    const QByteArrayView content = bytes.sliced(parsed.documentStart);
    const qint64 savedLength = parsed.header.value(QStringLiteral("length")).toString().toLongLong();
    const qint64 baseLength = parsed.header.value(QStringLiteral("baseLength")).toString().toLongLong();
    if (savedLength < 0 || baseLength < 0 || content.size() != savedLength + baseLength)
        return damaged(QStringLiteral("its saved project is incomplete or changed"));
    const QByteArrayView saved = content.first(savedLength);
    // The check of a large snapshot takes about as long as loading it, so
    // the two go side by side; a snapshot that fails its check is dropped.
    Result loaded = Result::success();
    QByteArray snapshotCheck;
    RunSideBySide([&] { loaded = document.LoadFromBytes(saved); },
                  [&] { snapshotCheck = snapshotDigest(parsed.headerLine, content); }, content.size() >= SideBySideFromBytes);
    if (snapshotCheck != parsed.digest)
        return damaged(QStringLiteral("its saved project is incomplete or changed"));
    if (!loaded)
        return damaged(loaded.message());
    if (parsed.header.value(QStringLiteral("baseIsSnapshot")).toBool())
        recovered.base = saved.toByteArray();
    else
        recovered.base = content.sliced(savedLength).toByteArray();

    // No journal yet: the snapshot holds every change.
    if (!RecordEntryExists(record.journalPath))
        return recovered;
    QFile journal;
    if (Result opened = OpenRecordFile(journal, record.journalPath, RecordOpen::Read); !opened)
        return damaged(QStringLiteral("its journal %1").arg(opened.message()));
    const QByteArray changes = journal.readAll();
    const QByteArray heading = JournalHeading(record.recordId);
    // A journal of an earlier snapshot, left by a crash while a later one
    // was being written: the snapshot holds its changes already.
    if (!changes.startsWith(heading))
        return recovered;
    qint64 at = heading.size();
    recovered.journalGoodBytes = at;
    while (at + EntryHeadBytes <= changes.size()) {
        const quint32 length = qFromLittleEndian<quint32>(changes.constData() + at);
        // A change cut short at the end is one a crash interrupted.
        if (at + EntryHeadBytes + qint64(length) > changes.size())
            break;
        const QByteArrayView digest(changes.constData() + at + 4, DigestBytes);
        const QByteArrayView payload(changes.constData() + at + EntryHeadBytes, length);
        if (digestOf(payload) != digest)
            return damaged(QStringLiteral("change %1 of its journal is damaged").arg(recovered.changes + 1));
        const std::optional<RecordedChange> change = DecodeChange(payload);
        if (!change)
            return damaged(QStringLiteral("change %1 of its journal cannot be read").arg(recovered.changes + 1));
        if (Result applied = ApplyChange(document, *change); !applied)
            return damaged(applied.message());
        ++recovered.changes;
        at += EntryHeadBytes + length;
        recovered.journalGoodBytes = at;
    }
    return recovered;
}

QString SetAsideDamaged(const RecoveryRecord &record, const QString &problem)
{
    const QString folder = DamagedFolder();
    const QString project = record.projectPath.isEmpty() ? QStringLiteral("a project")
                                                         : QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(record.projectPath));
    QString placedAt;
    if (MakePrivateFolder(folder)) {
        for (const QString &path : {record.snapshotPath, record.journalPath}) {
            if (!RecordEntryExists(path))
                continue;
            if (const QString target = moveInto(folder, path); path == record.snapshotPath)
                placedAt = target;
        }
    }
    // Never in the way of the program again, even if it could not be moved.
    RemoveRecordFiles(record);
    QString message = QStringLiteral("The recovery record of unsaved changes to %1 is damaged and cannot be used: %2.")
                          .arg(project, problem.endsWith(QLatin1Char('.')) ? problem.chopped(1) : problem);
    if (!placedAt.isEmpty())
        message += QStringLiteral("\n\nIt was set aside as \"%1\".").arg(QDir::toNativeSeparators(placedAt));
    return message;
}

Result KeepDeclined(const RecoveryRecord &record, const ProjectDocument &document, QString &keptAs)
{
    const QString folder = DeclinedFolder();
    if (Result made = MakePrivateFolder(folder); !made)
        return made;
    // Never over an earlier decline, even one another program makes now.
    Result saved = Result::failure(QString());
    for (int attempt = 0; attempt < DeclineAttempts && !saved; ++attempt) {
        keptAs = freeNameIn(folder, QFileInfo(record.projectPath).fileName());
        saved = document.SaveToFile(keptAs, WriteMode::CreateNew);
        if (!saved && !RecordEntryExists(keptAs))
            return saved;
    }
    if (!saved)
        return saved;
    QFile::setPermissions(keptAs, UserOnlyFile);
    // Where the desktop has no Trash, the file stays in the declined folder.
    if (QString trashed; trashIsThere() && QFile::moveToTrash(keptAs, &trashed))
        keptAs = trashed;
    RemoveRecordFiles(record);
    return Result::success();
}

void RemoveRecordFiles(const RecoveryRecord &record)
{
    // A journal left alone by a crash here belongs to no snapshot, and the
    // next record in its place replaces it.
    ::unlink(QFile::encodeName(record.snapshotPath).constData());
    ::unlink(QFile::encodeName(record.journalPath).constData());
    SyncFolder(QFileInfo(record.snapshotPath).absolutePath());
    if (record.claim)
        record.claim->removeFile();
}

Result WriteSnapshot(const QString &path, const SnapshotHeader &header, QByteArrayView document, QByteArrayView base)
{
    const bool baseIsSnapshot = !base.isEmpty() && base == document;
    const QByteArrayView tail = baseIsSnapshot ? QByteArrayView() : base;
    QJsonObject json{{QStringLiteral("projectPath"), header.projectPath},
                     {QStringLiteral("canonicalPath"), header.canonicalPath},
                     {QStringLiteral("baseStamp"), StampToJson(header.baseStamp)},
                     {QStringLiteral("recordId"), QString::fromLatin1(header.recordId)},
                     {QStringLiteral("holdsChanges"), header.holdsChanges},
                     {QStringLiteral("length"), QString::number(document.size())}};
    if (baseIsSnapshot)
        json.insert(QStringLiteral("baseIsSnapshot"), true);
    else if (!tail.isEmpty())
        json.insert(QStringLiteral("baseLength"), QString::number(tail.size()));
    const QByteArray headerLine = QJsonDocument(json).toJson(QJsonDocument::Compact);
    return WriteRecordFile(path, SnapshotMagic + headerLine + '\n' + snapshotDigest(headerLine, document, tail) + '\n',
                           document, tail);
}

QByteArray JournalHeading(const QByteArray &recordId)
{
    return JournalMagic + recordId + '\n';
}

QByteArray JournalEntry(const RecordedChange &change)
{
    const QByteArray payload = EncodeChange(change);
    QByteArray entry(4, '\0');
    qToLittleEndian<quint32>(quint32(payload.size()), entry.data());
    return entry + digestOf(payload) + payload;
}
