#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// The one-line find box of the project window with its "N of M tasks"
// count. Typing reports the text at every key; Down or Enter asks to go to
// the list's first match; Esc asks to close.
class FindBar final : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QWidget *parent = nullptr);

    QString text() const;
    void clear();
    // Puts the focus in the box with its text selected, ready to be typed over.
    void focusBox();
    // Shows "shown of total tasks" and tells screen readers when it changes.
    void setCount(int shown, int total);
    QString countText() const;

signals:
    void textChanged(const QString &text);
    void goToMatches();
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_box;
    QLabel *m_count;
};
