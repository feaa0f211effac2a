/*
 * Builds the find bar from a caption, a line edit and a count label, and turns keys typed in the
 * box into the bar's signals. The bar filters its own box's key presses; only unmodified Down,
 * Return, Enter and Esc are taken, and every other key reaches the box as usual.
 */
#include "ui/project/FindBar.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

FindBar::FindBar(QWidget *parent)
    : QWidget(parent)
    , m_box(new QLineEdit(this))
    , m_count(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(tr("F&ind:"), this);
    caption->setBuddy(m_box);
    m_box->setAccessibleName(tr("Find"));
    m_box->setPlaceholderText(tr("Description or notes"));
    m_box->setClearButtonEnabled(true);
    // Qt's clear button has no name of its own; a screen reader needs one.
    if (auto *clearButton = m_box->findChild<QToolButton *>())
        clearButton->setAccessibleName(tr("Clear Find Text"));
    m_box->installEventFilter(this);
    layout->addWidget(caption);
    layout->addWidget(m_box, 1);
    layout->addWidget(m_count);
    connect(m_box, &QLineEdit::textChanged, this, &FindBar::textChanged);
}

QString FindBar::text() const
{
    return m_box->text();
}

void FindBar::clear()
{
    m_box->clear();
}

void FindBar::focusBox()
{
    m_box->setFocus(Qt::OtherFocusReason);
    m_box->selectAll();
}

void FindBar::setCount(int shown, int total)
{
    const QString text = tr("%1 of %2 tasks").arg(shown).arg(total);
    // An unchanged count, such as setCount(3, 10) twice in a row, changes no text and raises no
    // screen reader event.
    if (text == m_count->text())
        return;
    m_count->setText(text);
    // The box carries the count too, so moving into it reads it out.
    m_box->setAccessibleDescription(text);
    QAccessibleEvent changed(m_count, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QString FindBar::countText() const
{
    return m_count->text();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked off so that keypad Enter and the keypad's Down arrow count as
        // plain keys, while Shift+Enter or Ctrl+Down go on to the box.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QWidget::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit goToMatches();
            // Returning true keeps the box from acting on the key as well.
            return true;
        case Qt::Key_Escape:
            emit closeRequested();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
