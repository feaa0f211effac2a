#include "ui/controls/Prompts.h"

#include <QFileDialog>
#include <QFileInfo>

namespace Prompts {

namespace {

std::function<QString(const FileRequest &)> &fileAnswer()
{
    static std::function<QString(const FileRequest &)> answer;
    return answer;
}

// Names without an extension get the program's own, also when a dialog
// does not add it (another extension is kept as the user typed it).
QString withDefaultSuffix(const QString &path, const QString &suffix)
{
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + suffix;
}

} // namespace

void tell(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

QString chooseFile(QWidget *parent, const FileRequest &request)
{
    // Only a name being saved gets the extension; an opened file is taken as chosen.
    const QString suffix = request.mode == FileRequest::Mode::Save ? request.defaultSuffix : QString();
    if (fileAnswer())
        return withDefaultSuffix(fileAnswer()(request), suffix);

    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    if (request.mode == FileRequest::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        // Qt's own dialog asks before an existing file is replaced.
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return withDefaultSuffix(dialog.selectedFiles().constFirst(), suffix);
}

void answerFileDialogsWith(std::function<QString(const FileRequest &)> answer)
{
    fileAnswer() = std::move(answer);
}

} // namespace Prompts
