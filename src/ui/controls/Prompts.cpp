/*
 * Shows message boxes and the Open and Save file dialogs, and names the default printer.
 * chooseFile either runs a real QFileDialog or, once a test has installed a hook through
 * answerFileDialogsWith, takes the hook's answer without any window. Both paths end in
 * finalChoice, which turns a save name into the path actually written and asks before replacing an
 * existing file. defaultPrinterName reports no printer while the hook is set.
 */
#include "ui/controls/Prompts.h"

#include "shell/SavePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinterInfo>

namespace Prompts {

namespace {

// Shared by chooseFile, answerFileDialogsWith and defaultPrinterName; an empty function means the
// real dialogs are in use.
std::function<QString(const FileRequest &)> &fileAnswer()
{
    static std::function<QString(const FileRequest &)> answer;
    return answer;
}

// Asked about the name the file is really written to, after its extension
// was added: the dialog's own question would be about the name as typed.
bool mayReplace(QWidget *parent, const QString &path)
{
    const QFileInfo file(path);
    // A dangling symbolic link does not exist by itself, yet saving would still go through it, so
    // the user is asked about it as well.
    if (!file.exists() && !file.isSymLink())
        return true;
    // No is the default, so pressing Enter does not overwrite the file.
    return ask(parent, QCoreApplication::translate("Prompts", "Replace File?"),
               QCoreApplication::translate("Prompts", "\"%1\" already exists.\n\nDo you want to replace it?")
                   .arg(QDir::toNativeSeparators(path)),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

QString finalChoice(QWidget *parent, const FileRequest &request, const QString &chosen)
{
    // Open choices and cancelled dialogs pass through unchanged.
    if (request.mode == FileRequest::Mode::Open || chosen.isEmpty())
        return chosen;
    const QString path = FinalSavePath(chosen, QLatin1Char('.') + request.defaultSuffix);
    // Declining to replace gives an empty path, the same as cancelling.
    return mayReplace(parent, path) ? path : QString();
}

} // namespace

void tell(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                const QString &details)
{
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    if (!details.isEmpty())
        box.setDetailedText(details);
    // exec blocks until the box closes and returns the pressed button as an int.
    return QMessageBox::StandardButton(box.exec());
}

QString chooseFile(QWidget *parent, const FileRequest &request)
{
    // A test's answer still goes through finalChoice, so the replace question and the final path
    // behave as they do for a real dialog.
    if (fileAnswer())
        return finalChoice(parent, request, fileAnswer()(request));

    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    if (request.mode == FileRequest::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
        // The dialog's own overwrite question is turned off, because mayReplace asks about the
        // final path instead.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Cancelling, or accepting with no file selected, gives an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return finalChoice(parent, request, dialog.selectedFiles().constFirst());
}

void answerFileDialogsWith(std::function<QString(const FileRequest &)> answer)
{
    fileAnswer() = std::move(answer);
}

QString defaultPrinterName()
{
    // While a test answers the dialogs, no printer is named, so prints go to a PDF file instead.
    if (fileAnswer())
        return QString();
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    return printer.isNull() ? QString() : printer.printerName();
}

} // namespace Prompts
