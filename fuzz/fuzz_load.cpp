// libFuzzer target: every input is a project file that the user opens. The
// whole load path runs on it, from reading the file to validating the tree.
// A file it accepts must keep the format's rules and read back unchanged
// after a save; a file it refuses must leave an empty document and a reason.
#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// Scratch files in memory where the system offers it, so the file system is
// no bottleneck.
QString scratchPath(const char *name)
{
    const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QStringLiteral("%1/taskmere-fuzz-%2-%3.tlx").arg(folder).arg(::getpid()).arg(QLatin1String(name));
}

void writeWhole(const QString &path, const char *data, size_t size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror("scratch file");
        std::abort();
    }
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            std::perror("scratch file");
            std::abort();
        }
        done += size_t(n);
    }
    ::close(fd);
}

// The two scratch files, removed when the fuzzer ends or fails.
struct ScratchFiles
{
    QString input = scratchPath("input");
    QString resaved = scratchPath("resaved");
    ~ScratchFiles()
    {
        QFile::remove(input);
        QFile::remove(resaved);
    }
};

const ScratchFiles &scratch()
{
    static const ScratchFiles files;
    return files;
}

// Ends the run as a crash, which libFuzzer reports with the input.
[[noreturn]] void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "fuzz_load: %s\n%s\n", what, qPrintable(detail));
    QFile::remove(scratch().input);
    QFile::remove(scratch().resaved);
    std::abort();
}

void checkRules(ProjectDocument &document)
{
    const std::optional<qint32> next = document.NextTaskID();
    if (!next)
        fail("a loaded project has no valid NextTaskID");
    for (int i = 0; i < document.ChildCount(); ++i) {
        TaskElement task = document.ChildAt(i);
        const std::optional<qint32> id = ParseTaskId(task.RawAttributeValue(ProjectFormat::TaskID));
        if (!id || *id >= *next)
            fail("a loaded task has no id below NextTaskID");
        if (!(document.FindTask(*id) == task))
            fail("a loaded task is not found by its id");
        if (!ParseWholeNumber(task.RawAttributeValue(ProjectFormat::Done), std::numeric_limits<qint16>::min(),
                              std::numeric_limits<qint16>::max()))
            fail("a loaded task has no whole-number Done mark");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QString &input = scratch().input;
    const QString &resaved = scratch().resaved;
    writeWhole(input, reinterpret_cast<const char *>(data), size);

    ProjectDocument document;
    const Result loaded = document.LoadFromFile(input);
    if (!loaded) {
        if (!loaded.message().contains(QDir::toNativeSeparators(input)))
            fail("a refusal does not name the file", loaded.message());
        if (document.ChildCount() != 0 || document.NextTaskID())
            fail("a refused file left a half-filled document");
        return 0;
    }
    checkRules(document);

    // What the program would save must open again as the same project.
    const QByteArray saved = document.ToBytes();
    writeWhole(resaved, saved.constData(), size_t(saved.size()));
    ProjectDocument again;
    if (const Result reloaded = again.LoadFromFile(resaved); !reloaded)
        fail("a saved project does not open again", reloaded.message());
    if (again.ToBytes() != saved)
        fail("a saved project reads back differently");
    return 0;
}
