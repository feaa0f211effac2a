#pragma once

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

// What the file's bytes cost without the program around them: pugixml alone
// and the plain system calls. The program's own paths are judged against these.
namespace FloorMeasures {

// pugixml parsing bytes that are already in memory.
double parseMs(const QByteArray &bytes);
// pugixml serialising a parsed tree into memory, as the program formats it.
double serialiseMs(const pugi::xml_document &tree);

// write() of the bytes into a new file and close, without any sync.
double plainWriteMs(const QString &path, const QByteArray &bytes);
// fsync of a file just written with the bytes: the data sync a plain write leaves out.
double fileSyncMs(const QString &path, const QByteArray &bytes);

struct SaveFileSample
{
    double commitMs;     // QSaveFile open, write and commit (commit syncs the data)
    double folderSyncMs; // the folder's fsync that makes the rename durable
};
// The program's atomic write of the bytes, its two parts timed apart.
SaveFileSample saveFileMs(const QString &path, const QByteArray &bytes);

// Writes dirty pages out first, so one run's writing does not slow the next.
void settleDisk();

} // namespace FloorMeasures
