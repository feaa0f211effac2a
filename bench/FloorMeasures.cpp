/*
 * Times pugixml and the bare system calls on bytes already in memory, as floors for the program's
 * own open and save. Each timed region holds just the step its function's name gives, and any
 * error ends the benchmark through fail.
 */
#include "FloorMeasures.h"

#include "BenchFailure.h"
#include "Timing.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace FloorMeasures {

namespace {

// Collects the serialised text in memory, so serialiseMs times formatting without any file.
class StringWriter final : public pugi::xml_writer
{
public:
    void write(const void *data, size_t size) override { text.append(static_cast<const char *>(data), size); }
    std::string text;
};

[[noreturn]] void fail(const char *what, const QString &path)
{
    FailBench(QStringLiteral("%1 failed for %2").arg(QLatin1String(what), path));
}

// Removes the path first and then creates it afresh; an open that fails ends the benchmark.
int createFile(const QString &path)
{
    QFile::remove(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("open", path);
    return fd;
}

// Loops because write() may take fewer bytes than asked; a return of zero or less ends the
// benchmark.
void writeAll(int fd, const QByteArray &bytes, const QString &path)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            fail("write", path);
        done += n;
    }
}

} // namespace

double parseMs(const QByteArray &bytes)
{
    pugi::xml_document tree;
    pugi::xml_parse_result parsed;
    // Only load_buffer is timed; the tree is built before the timer starts and freed after it
    // stops.
    const double ms = Timing::timeMs([&] {
        parsed = tree.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
    });
    if (!parsed)
        fail("pugixml parse", QString::fromUtf8(parsed.description()));
    return ms;
}

double serialiseMs(const pugi::xml_document &tree)
{
    StringWriter writer;
    return Timing::timeMs([&] { tree.save(writer, "\t", pugi::format_default, pugi::encoding_utf8); });
}

double plainWriteMs(const QString &path, const QByteArray &bytes)
{
    return Timing::timeMs([&] {
        const int fd = createFile(path);
        writeAll(fd, bytes, path);
        ::close(fd);
    });
}

double fileSyncMs(const QString &path, const QByteArray &bytes)
{
    const int fd = createFile(path);
    writeAll(fd, bytes, path);
    // The write above is untimed, so only the fsync of its dirty data is measured.
    const double ms = Timing::timeMs([&] { ::fsync(fd); });
    ::close(fd);
    return ms;
}

SaveFileSample saveFileMs(const QString &path, const QByteArray &bytes)
{
    SaveFileSample sample{};
    sample.commitMs = Timing::timeMs([&] {
        QSaveFile file(path);
        // With the fallback off, QSaveFile fails instead of writing straight into the target, so
        // the timing is always of the temporary-file-and-rename path.
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            fail("QSaveFile", path);
    });
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    sample.folderSyncMs = Timing::timeMs([&] {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // If the folder cannot be opened, the sample records only the cost of the failed open.
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    });
    return sample;
}

void settleDisk()
{
    ::sync();
}

} // namespace FloorMeasures
