#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How one copy of the program asks another to bring the window of a project
// forward: each open project has a local socket, named after its real path,
// in a folder only the user can reach, so other users cannot connect. The
// asker sends one request line and the window's copy answers with one line.
namespace ProjectSocket {

// "Taskmere" in the user's runtime folder ($XDG_RUNTIME_DIR, which Qt makes
// sure is the user's alone), made readable by the user alone when missing;
// empty when there is no such folder.
QString folder();

// The socket of a project in that folder: a hash of its real path, so that
// the socket's whole path stays within the few bytes a socket may have.
QString name(const QString &folder, const QString &canonicalPath);

// "bring forward PATH\n", the path percent-encoded so that any name fits on
// one line of plain ASCII.
QByteArray request(const QString &canonicalPath);
// The project a request line names; nothing for any other line.
std::optional<QString> requestedProject(const QByteArray &line);

// The answer once the window is in front.
inline constexpr char BroughtForward[] = "brought forward\n";

// A request is a path of at most a few kilobytes, percent-encoded: whoever
// sends more without ending the line is not the program.
inline constexpr qint64 MaxRequestBytes = 64 * 1024;

} // namespace ProjectSocket
