#include "recovery/RecoveryRecord.h"

#include "document/AtomicSave.h"
#include "document/FileProblem.h"
#include "document/ProjectDocument.h"
#include "document/SideBySide.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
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

constexpr QFile::Permissions UserOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions UserOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

// CRC-32, as zip and PNG check their content: it finds any burst of damage
// up to 32 bits and all but one in four billion others, and is quick enough
// to check a large snapshot in a fraction of its load.
quint32 crcOf(QByteArrayView bytes, quint32 crc = 0)
{
    return quint32(::crc32_z(crc, reinterpret_cast<const Bytef *>(bytes.data()), std::size_t(bytes.size())));
}

QByteArray digestOf(QByteArrayView bytes)
{
    QByteArray digest(DigestBytes, '\0');
    qToLittleEndian<quint32>(crcOf(bytes), digest.data());
    return digest;
}

QJsonObject stampToJson(const FileStamp &stamp)
{
    // As texts: nanoseconds and file ids do not fit a JSON number exactly.
    const auto text = [](auto value) { return QString::number(value); };
    return {{QStringLiteral("exists"), stamp.exists},
            {QStringLiteral("isFile"), stamp.isFile},
            {QStringLiteral("size"), text(stamp.size)},
            {QStringLiteral("modifiedNs"), text(stamp.modifiedNs)},
            {QStringLiteral("changedNs"), text(stamp.changedNs)},
            {QStringLiteral("device"), text(stamp.device)},
            {QStringLiteral("fileId"), text(stamp.fileId)}};
}

FileStamp stampFromJson(const QJsonObject &json)
{
    FileStamp stamp;
    stamp.exists = json.value(QStringLiteral("exists")).toBool();
    stamp.isFile = json.value(QStringLiteral("isFile")).toBool();
    stamp.size = json.value(QStringLiteral("size")).toString().toLongLong();
    stamp.modifiedNs = json.value(QStringLiteral("modifiedNs")).toString().toLongLong();
    stamp.changedNs = json.value(QStringLiteral("changedNs")).toString().toLongLong();
    stamp.device = json.value(QStringLiteral("device")).toString().toULongLong();
    stamp.fileId = json.value(QStringLiteral("fileId")).toString().toULongLong();
    return stamp;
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

QByteArray snapshotDigest(QByteArrayView headerLine, QByteArrayView document)
{
    return QByteArray::number(crcOf(document, crcOf(headerLine)), 16).rightJustified(8, '0');
}

QByteArray readStart(const QString &path, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
        return QByteArray();
    }
    return file.read(MaxHeaderBytes);
}

bool lockedByRunningProgram(const QString &lockPath)
{
    QLockFile lock(lockPath);
    // A lock is stale only when its program is gone, however old it is.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return true;
    lock.unlock();
    return false;
}

// The first free name for `name` in `folder`: name, then "name (2)" and on.
QString freeNameIn(const QString &folder, const QString &name)
{
    const QFileInfo file(name);
    const QString base = file.completeBaseName();
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    QString candidate = folder + QLatin1Char('/') + name;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = folder + QLatin1Char('/') + QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return candidate;
}

} // namespace

QString RecoveryFolder()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG base directory rules ignore a relative path.
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(stateHome + QStringLiteral("/Taskmere/recovery"));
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
    if (QFileInfo(folder).isDir())
        return Result::success();
    // Taskmere's own folders are the user's alone; the state folder above
    // them is made as the desktop makes it.
    const QString parent = QFileInfo(folder).absolutePath();
    const bool parentIsOurs = parent.startsWith(QFileInfo(RecoveryFolder()).absolutePath());
    if (Result madeParent = parentIsOurs ? MakePrivateFolder(parent) : Result::success(); !madeParent)
        return madeParent;
    if (!parentIsOurs)
        QDir().mkpath(parent);
    if (QDir().mkdir(folder, UserOnlyFolder) || QFileInfo(folder).isDir())
        return Result::success();
    const QString reason = QFileInfo::exists(folder)     ? QStringLiteral("A file of that name is in the way")
                           : !QFileInfo(parent).isDir()  ? QStringLiteral("Its parent folder cannot be made")
                           : !QFileInfo(parent).isWritable() ? QStringLiteral("Permission denied")
                                                             : QStringLiteral("The folder cannot be made");
    return Result::failure(FileProblem(QStringLiteral("make the folder"), folder, reason));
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
    const ParsedSnapshot parsed = parseHeader(readStart(record.snapshotPath, record.problem));
    if (record.problem.isEmpty())
        record.problem = parsed.problem;
    const QJsonObject &header = parsed.header;
    record.projectPath = header.value(QStringLiteral("projectPath")).toString();
    record.canonicalPath = header.value(QStringLiteral("canonicalPath")).toString();
    record.baseStamp = stampFromJson(header.value(QStringLiteral("baseStamp")).toObject());
    record.recordId = header.value(QStringLiteral("recordId")).toString().toLatin1();
    if (record.problem.isEmpty() && (record.projectPath.isEmpty() || record.recordId.isEmpty()))
        record.problem = QStringLiteral("its header names no project");
    const QFileInfo journal(record.journalPath);
    record.changedAt = (journal.exists() ? journal : QFileInfo(record.snapshotPath)).lastModified();
    return record;
}

QList<RecoveryRecord> UnclaimedRecords(const QString &projectPath)
{
    const QDir folder(RecoveryFolder());
    QString pattern = QStringLiteral("*") + SnapshotSuffix;
    if (!projectPath.isEmpty()) {
        const QString base = QFileInfo(RecordBasePath(CanonicalProjectPath(projectPath), 0)).fileName();
        pattern = base.left(base.lastIndexOf(QLatin1Char('-'))) + QStringLiteral("-*") + SnapshotSuffix;
    }
    QList<RecoveryRecord> records;
    for (const QString &name : folder.entryList({pattern}, QDir::Files)) {
        const QString base = folder.filePath(name.chopped(SnapshotSuffix.size()));
        if (lockedByRunningProgram(base + LockSuffix))
            continue;
        records.append(RecordAt(base));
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
    QFile snapshot(record.snapshotPath);
    if (!snapshot.open(QIODevice::ReadOnly))
        return damaged(snapshot.errorString());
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
    const QByteArrayView content = bytes.sliced(parsed.documentStart);
    // The check of a large snapshot takes about as long as loading it, so
    // the two go side by side; a snapshot that fails its check is dropped.
    Result loaded = Result::success();
    QByteArray snapshotCheck;
    RunSideBySide([&] { loaded = document.LoadFromBytes(content); },
                  [&] { snapshotCheck = snapshotDigest(parsed.headerLine, content); }, content.size() >= SideBySideFromBytes);
    if (content.size() != parsed.header.value(QStringLiteral("length")).toString().toLongLong()
        || snapshotCheck != parsed.digest)
        return damaged(QStringLiteral("its saved project is incomplete or changed"));
    if (!loaded)
        return damaged(loaded.message());

    QFile journal(record.journalPath);
    // No journal yet: the snapshot holds every change.
    if (!journal.open(QIODevice::ReadOnly))
        return recovered;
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
            if (!QFileInfo::exists(path))
                continue;
            const QString target = freeNameIn(folder, QFileInfo(path).fileName());
            if (QFile::rename(path, target) && path == record.snapshotPath)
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
    // Kept once more only: what an earlier decline kept goes now.
    QDir declined(folder);
    for (const QString &name : declined.entryList(QDir::Files | QDir::Hidden))
        declined.remove(name);
    keptAs = freeNameIn(folder, QFileInfo(record.projectPath).fileName());
    if (Result saved = document.SaveToFile(keptAs, WriteMode::CreateNew); !saved)
        return saved;
    QFile::setPermissions(keptAs, UserOnlyFile);
    RemoveRecordFiles(record);
    return Result::success();
}

void RemoveRecordFiles(const RecoveryRecord &record)
{
    // The journal first: a snapshot alone is still a whole record.
    QFile::remove(record.journalPath);
    QFile::remove(record.snapshotPath);
    SyncFolder(QFileInfo(record.snapshotPath).absolutePath());
}

Result WriteSnapshot(const QString &path, const SnapshotHeader &header, QByteArrayView document)
{
    const QJsonObject json{{QStringLiteral("projectPath"), header.projectPath},
                           {QStringLiteral("canonicalPath"), header.canonicalPath},
                           {QStringLiteral("baseStamp"), stampToJson(header.baseStamp)},
                           {QStringLiteral("recordId"), QString::fromLatin1(header.recordId)},
                           {QStringLiteral("length"), QString::number(document.size())}};
    const QByteArray headerLine = QJsonDocument(json).toJson(QJsonDocument::Compact);
    QSaveFile file(path);
    const auto failure = [&] { return Result::failure(FileProblem(QStringLiteral("write"), path, file.errorString())); };
    if (!file.open(QIODevice::WriteOnly))
        return failure();
    file.setPermissions(UserOnlyFile);
    if (file.write(SnapshotMagic) != SnapshotMagic.size()
        || file.write(headerLine + '\n' + snapshotDigest(headerLine, document) + '\n') < 0
        || file.write(document.data(), document.size()) != document.size())
        return failure();
    // QSaveFile syncs the content before its rename, not the folder entry.
    if (!file.commit())
        return failure();
    SyncFolder(QFileInfo(path).absolutePath());
    return Result::success();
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
