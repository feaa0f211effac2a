// libFuzzer target: every input is the content of a project file that the
// user opens. The whole check of a load runs on it, from the encoding to the
// rules of the tree. A file it accepts must keep the format's rules and read
// back unchanged after a save; a file it refuses must leave an empty document
// and a reason.
#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Ends the run as a crash, which libFuzzer reports with the input.
[[noreturn]] void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "fuzz_load: %s\n%s\n", what, qPrintable(detail));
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
    ProjectDocument document;
    const Result loaded = document.LoadFromBytes(QByteArrayView(data, qsizetype(size)));
    if (!loaded) {
        if (loaded.message().isEmpty())
            fail("a refusal gives no reason");
        if (document.ChildCount() != 0 || document.NextTaskID())
            fail("a refused file left a half-filled document");
        return 0;
    }
    checkRules(document);

    // What the program would save must open again as the same project.
    const QByteArray saved = document.ToBytes();
    ProjectDocument again;
    if (const Result reloaded = again.LoadFromBytes(saved); !reloaded)
        fail("a saved project does not open again", reloaded.message());
    if (again.ToBytes() != saved)
        fail("a saved project reads back differently");
    return 0;
}
