#include "shell/ProjectSocket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace ProjectSocket {

namespace {

const QByteArray RequestStart = QByteArrayLiteral("bring forward ");

// 80 bits of the hash: a path under /run/user/UID stays far below the 108
// bytes of a socket's address, and the request names the project in full.
constexpr qsizetype NameLength = 20;

} // namespace

QString folder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString sockets = runtime + QStringLiteral("/Taskmere");
    QDir().mkdir(sockets, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(sockets).isDir() ? sockets : QString();
}

QString name(const QString &folder, const QString &canonicalPath)
{
    const QByteArray hash = QCryptographicHash::hash(canonicalPath.toUtf8(), QCryptographicHash::Sha256).toHex();
    return folder + QLatin1Char('/') + QString::fromLatin1(hash.left(NameLength));
}

QByteArray request(const QString &canonicalPath)
{
    return RequestStart + canonicalPath.toUtf8().toPercentEncoding() + '\n';
}

std::optional<QString> requestedProject(const QByteArray &line)
{
    if (!line.startsWith(RequestStart) || !line.endsWith('\n'))
        return std::nullopt;
    const QByteArray encoded = line.sliced(RequestStart.size(), line.size() - RequestStart.size() - 1);
    // Percent-encoding leaves nothing but printable ASCII, and no space.
    const auto printable = [](char c) { return c > ' ' && c < '\x7f'; };
    if (encoded.isEmpty() || !std::all_of(encoded.begin(), encoded.end(), printable))
        return std::nullopt;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
}

} // namespace ProjectSocket
