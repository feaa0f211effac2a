#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Message boxes, file dialogs and the choice of printer. The boxes and
// dialogs are real modal windows; file choosers can be answered by tests
// through one hook, which also keeps their prints away from any printer.
namespace Prompts {

// A box with one OK button.
void tell(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon);

// A question box; gives the button the user pressed (Escape or the close box
// give Cancel where offered, else No). Details, when given, are shown by the
// box's "Show Details..." button.
QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                const QString &details = QString());

struct FileRequest
{
    enum class Mode { Open, Save };
    Mode mode;
    QString title;
    QString folder;
    QString fileName;      // offered in the folder; empty for none
    QString filter;        // e.g. "Taskmere Projects (*.tlx)"
    QString defaultSuffix; // added to a saved name that does not end in it
};

// The full path the user chose, or an empty text when the dialog was cancelled.
// A name to save under ends in the request's extension, stands for a file
// whose name differs only in case, and was confirmed when a file is there.
QString chooseFile(QWidget *parent, const FileRequest &request);

// Tests answer file dialogs through this hook; an empty function restores the real dialogs.
void answerFileDialogsWith(std::function<QString(const FileRequest &)> answer);

// The printer a print goes to: the system's default printer, or an empty
// name when there is none and the print goes to a PDF file the user chooses.
// While file dialogs are answered by a test there is never a printer.
QString defaultPrinterName();

} // namespace Prompts
