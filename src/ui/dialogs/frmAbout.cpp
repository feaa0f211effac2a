#include "ui/dialogs/frmAbout.h"

#include "ui/controls/UsersGuide.h"
#include "ui/controls/WindowLook.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel *centredLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    label->setAccessibleName(text);
    return label;
}

} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    applyFixedDialogLook(*this, tr("About Taskmere"), 4980, 1680);

    auto *image = new QLabel(this);
    // Drawn from the vector icon at the screen's pixel ratio, so it stays sharp.
    image->setPixmap(vectorProgramIcon().pixmap(QSize(32, 32), devicePixelRatio()));
    image->setAlignment(Qt::AlignCenter);
    image->setAccessibleName(tr("Taskmere icon"));
    placeControl(image, "Image1", 240, 270, 480, 480);

    auto *status = centredLabel(tr("Taskmere " TASKMERE_VERSION), verdanaFont(12, true), this);
    placeControl(status, "lblStatus", 1080, 240, 3615, 375);
    // Orca reads a dialog's lines of three words or more when it opens, so
    // the version line is named in three.
    status->setAccessibleName(tr("Taskmere version " TASKMERE_VERSION));
    auto *maker = centredLabel(tr("© 2026 The Taskmere developers"), verdanaFont(9.75), this);
    placeControl(maker, "Label1", 1080, 540, 3615, 255);

    // The only control that takes the focus, so Enter presses it from the start.
    auto *close = new QPushButton(tr("&Close"), this);
    close->setAccessibleName(tr("Close"));
    close->setDefault(true);
    placeControl(close, "cmdClose", 3480, 1080, 1215, 375);
    // Esc rejects the dialog by itself, which makes Close the cancel button too.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    addUsersGuideKey(*this);
}
