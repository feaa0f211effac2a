#pragma once

#include <QDialog>

// The About window: the product's name, its version and its makers. It holds
// no data and changes nothing; Close, Enter, Esc and the close box close it.
class frmAbout final : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent);
};
