/*
 * Prepares a test process for fault cases in a fixed order. First it moves into a private mount
 * namespace with a 64 KiB tmpfs under a fresh private temporary folder. Then it drops every
 * capability and checks whether a read-only file now refuses this process. Each step writes its
 * result, or the errno text of what failed, into one function-local static State, which state()
 * hands out read-only. fillDisk later fills a file system so that only a chosen number of bytes
 * stay free.
 */
#include "Sandbox.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Sandbox {

namespace {

State &mutableState()
{
    static State s;
    return s;
}

QString lastError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Succeeds only when the whole text went out in one write call.
bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// A user namespace gives an unprivileged user the right to mount; root can
// also make a bare mount namespace when user namespaces are switched off.
bool enterMountNamespace(QString *why)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        // The kernel requires setgroups to be denied before an unprivileged process may write its
        // gid_map.
        writeProcFile("/proc/self/setgroups", "deny");
        // Maps user and group 0 inside the namespace to the caller's effective ids, one id wide.
        if (writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            && writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return true;
        *why = lastError("mapping the user into a new user namespace");
        return false;
    }
    *why = lastError("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
    // Root may still get a bare mount namespace; if that fails too, both error texts are joined
    // into `why`.
    if (uid == 0 && ::unshare(CLONE_NEWNS) == 0)
        return true;
    if (uid == 0)
        *why += QLatin1String("; ") + lastError("unshare(CLONE_NEWNS)");
    return false;
}

// The private /tmp vanishes with the process, and with it the small disk's
// mount point and whatever a failed test left behind.
void mountSmallDisk(State &s)
{
    QString why;
    if (!enterMountNamespace(&why)) {
        s.whyNoSmallDisk = why;
        return;
    }
    // Recursively private, so the tmpfs mounts below never appear outside this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        s.whyNoSmallDisk = lastError("making mounts private");
        return;
    }
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    if (::mount("tmpfs", temp.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        s.whyNoSmallDisk = lastError("mounting a private temporary folder");
        return;
    }
    const QByteArray disk = temp + "/small-disk";
    if (::mkdir(disk.constData(), 0755) != 0
        || ::mount("tmpfs", disk.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
        s.whyNoSmallDisk = lastError("mounting a 64 KiB tmpfs");
        return;
    }
    // Set only after every mount succeeded, so an empty smallDisk always comes with a reason.
    s.smallDisk = QFile::decodeName(disk);
    // The suite's own folders vanish under the private /tmp when its build
    // lives there: they are made again, empty, where the suite looks.
    for (const char *variable : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = QFile::decodeName(qgetenv(variable));
        if (!folder.isEmpty() && !QFileInfo::exists(folder) && QDir().mkpath(folder))
            ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

// Without capabilities even user 0 meets the permission bits like anyone.
void dropCapabilities()
{
    // All-zero data clears the effective, permitted and inheritable sets; the call's result is not
    // checked here, but the probe that follows shows whether it worked.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    ::syscall(SYS_capset, &header, data);
}

void checkPermissionsHold(State &s)
{
    const QByteArray probe = QFile::encodeName(QDir::tempPath()) + "/permission-probe-" + QByteArray::number(::getpid());
    // O_EXCL with a name holding the pid keeps the probe from reusing an existing file; creating
    // it returns a writable descriptor despite mode 0444, so only the second open tests the bits.
    const int fd = ::open(probe.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0444);
    if (fd < 0) {
        s.whyPermissionsDoNotHold = lastError("creating a probe file");
        return;
    }
    ::close(fd);
    const int again = ::open(probe.constData(), O_WRONLY | O_CLOEXEC);
    // Both a fresh open for writing and access() must refuse.
    s.permissionsHold = again < 0 && ::access(probe.constData(), W_OK) != 0;
    if (again >= 0)
        ::close(again);
    if (!s.permissionsHold)
        s.whyPermissionsDoNotHold = QStringLiteral("a read-only file stays writable for this process");
    ::unlink(probe.constData());
}

} // namespace

void enter()
{
    State &s = mutableState();
    // Mounting needs the capabilities that dropCapabilities removes, so it has to come first.
    mountSmallDisk(s);
    dropCapabilities();
    checkPermissionsHold(s);
}

const State &state()
{
    return mutableState();
}

bool fillDisk(const QString &filler, qint64 room)
{
    const int fd = ::open(QFile::encodeName(filler).constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    qint64 filled = 0;
    // Writes whole 4096-byte blocks until one fails, then single bytes until the last free byte is
    // used.
    for (const qsizetype size : {block.size(), qsizetype(1)}) {
        for (ssize_t n; (n = ::write(fd, block.constData(), size_t(size))) > 0;)
            filled += n;
    }
    // Counts as full only if the last write failed for lack of space. For example, with 61440
    // bytes written and room 100, the file is cut to 61340 bytes.
    const bool full = errno == ENOSPC && ::ftruncate(fd, std::max<qint64>(0, filled - room)) == 0;
    ::close(fd);
    return full;
}

} // namespace Sandbox
