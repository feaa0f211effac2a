/*
 * Opens the task dialog over a generated project with notes and a description many megabytes long.
 * It then times the dialog's first show, the processor time it uses over a second of waiting, and
 * one typed key in each box. measure builds both texts with notes and checks that the dialog has
 * its two boxes and shows them read-only, failing the benchmark otherwise.
 */
#include "HugeValueMeasures.h"

#include "BenchFailure.h"
#include "LoadedWindow.h"
#include "Timing.h"

#include "ui/dialogs/frmTask.h"
#include "ui/project/frmProject.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <sys/resource.h>

namespace HugeValueMeasures {

namespace {

// User plus system processor time of this process so far, in milliseconds, as reported by
// getrusage.
double processorMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000.0
        + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000.0;
}

// Text with words, accents and line breaks, as real notes look.
QString notes(int length, int lineLength)
{
    const QString words = QStringLiteral("Sow beans für Gärten, water the naïve café roses ");
    QString text;
    text.reserve(length);
    // For length 250 and lineLength 100: 100 characters and CRLF make 102, then 204, then room
    // min(100, 46) = 46 reaches 250 and no CRLF fits. A lineLength equal to length gives a single
    // line with no break.
    while (text.size() < length) {
        const qsizetype room = std::min<qsizetype>(lineLength, length - text.size());
        QString line = words.repeated(int(room / words.size()) + 1).left(room);
        text += line;
        if (text.size() + 2 <= length)
            text += QStringLiteral("\r\n");
    }
    return text;
}

double typedMs(QWidget &box)
{
    // repaint paints at once, so the timing includes drawing the key's effect as well as handling
    // it.
    return Timing::timeMs([&] {
        QTest::keyClick(&box, Qt::Key_X);
        box.repaint();
    });
}

} // namespace

Sample measure(const QString &path, int detailsBytes, int lineLength, int descriptionBytes)
{
    LoadedWindow loaded(path);
    const QString details = notes(detailsBytes, lineLength);
    const QString description = notes(descriptionBytes, descriptionBytes);
    Sample sample;
    frmTask dialog(loaded.window());
    sample.openMs = Timing::timeMs([&] {
        dialog.ShowTask(description, details, 0);
        dialog.show();
        dialog.repaint();
    });
    auto *detailsBox = dialog.findChild<QPlainTextEdit *>(QStringLiteral("txtDetails"));
    auto *descriptionBox = dialog.findChild<QLineEdit *>(QStringLiteral("txtDescription"));
    if (!detailsBox || !descriptionBox)
        FailBench(QStringLiteral("the task dialog lacks its text boxes"));
    // Values this long are kept as they are, in boxes that show their start.
    if (!detailsBox->isReadOnly() || !descriptionBox->isReadOnly())
        FailBench(QStringLiteral("the task dialog offers a huge value for editing"));
    // Handles the events left over from showing, so they are not charged to the idle second.
    QApplication::processEvents();

    const double idleFrom = processorMs();
    const double idleMs = Timing::timeMs([] { QTest::qWait(1000); });
    // Processor milliseconds per wall second: 5 ms used while the wait took 1000 ms gives 5.
    sample.idleCpuMsPerS = (processorMs() - idleFrom) / (idleMs / 1000.0);

    detailsBox->setFocus();
    detailsBox->moveCursor(QTextCursor::End);
    sample.detailsKeyMs = typedMs(*detailsBox);
    descriptionBox->setFocus();
    descriptionBox->end(false);
    sample.descriptionKeyMs = typedMs(*descriptionBox);
    dialog.reject();
    return sample;
}

} // namespace HugeValueMeasures
