/*
 * Lays out the progress line in twips converted to pixels and keeps what screen readers are told
 * in step with it. The label sizes itself to its text, the grey bar takes the width left beside
 * it, and the green fill covers the percentage of the bar. A single-shot timer holds a notice over
 * the line until it runs out or the progress text changes. A lasting note is appended to the line.
 * An accessibility factory makes the grey rectangle report itself as a progress bar.
 */
#include "ui/project/ProgressPanel.h"

#include "ui/controls/FilledRectangle.h"
#include "ui/controls/Twips.h"
#include "ui/controls/WindowLook.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace {

// All six places are in twips and are turned into pixels at each layout.
constexpr int LabelLeft = 120;
constexpr int LabelTop = 180;
constexpr int LabelHeight = 240;
constexpr int BarTop = 150;
constexpr int BarHeight = 315;
constexpr int BarGap = 180;

// Screen readers hear the grey bar as a progress bar with the share done.
class AccessibleProgressBar final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit AccessibleProgressBar(QWidget *bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return panel()->percentage(); }
    // The value is read-only, so a screen reader cannot set the fill.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    // The factory only builds this interface for a bar whose parent is a ProgressPanel, so the
    // cast holds.
    const ProgressPanel *panel() const { return static_cast<const ProgressPanel *>(widget()->parentWidget()); }
};

QAccessibleInterface *progressBarInterface(const QString &className, QObject *object)
{
    // Only the grey bar is answered, known by its object name and a ProgressPanel parent; every
    // other widget gets nullptr, so Qt's own interfaces serve it.
    if (className == QLatin1String("FilledRectangle") && object->objectName() == QLatin1String("shpProgressBack")
        && qobject_cast<ProgressPanel *>(object->parent()))
        return new AccessibleProgressBar(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

ProgressPanel::ProgressPanel(QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_back(new FilledRectangle(QColor(192, 192, 192), this)),
      m_fill(new FilledRectangle(QColor(204, 238, 204), this))
{
    // The static is set once per process, so the factory is installed once however many panels are
    // built; the comma expression only gives the static a value.
    static const bool accessibleBarInstalled = (QAccessible::installFactory(progressBarInterface), true);
    Q_UNUSED(accessibleBarInstalled);
    // The label is read by its own text, the progress line.
    m_label->setFont(verdanaFont(9.75));
    m_back->setObjectName(QStringLiteral("shpProgressBack"));
    m_back->setAccessibleName(tr("Progress bar"));
    m_fill->setAccessibleName(tr("Tasks done"));
    // Raised so that the fill is drawn over the grey bar it shares a place with.
    m_fill->raise();
    m_noticeTime.setSingleShot(true);
    // When the notice's time runs out, the progress line comes back with its current note.
    connect(&m_noticeTime, &QTimer::timeout, this, [this] { showLine(lineWithNote()); });
}

void ProgressPanel::setText(const QString &text)
{
    const bool changed = text != m_text;
    m_text = text;
    m_back->setAccessibleDescription(text);
    // A layout pass leaves a notice in place; a change of progress ends it.
    if (changed || !m_noticeTime.isActive()) {
        m_noticeTime.stop();
        showLine(lineWithNote());
    }
}

void ProgressPanel::setNote(const QString &note)
{
    if (note == m_note)
        return;
    m_note = note;
    // While a notice is showing, a new note waits for the timeout to show it.
    if (!m_noticeTime.isActive())
        showLine(lineWithNote());
}

QString ProgressPanel::lineWithNote() const
{
    // For example, the text "Home Progress (1/8 - 13%)" with the note "done tasks hidden" shows
    // both, joined by a dash.
    return m_note.isEmpty() ? m_text : tr("%1 — %2").arg(m_text, m_note);
}

QString ProgressPanel::text() const
{
    return m_text;
}

void ProgressPanel::showNotice(const QString &notice, std::chrono::milliseconds duration)
{
    showLine(notice);
    // Starting the timer again lets a second notice replace the first, with its own full duration.
    m_noticeTime.start(duration);
}

QString ProgressPanel::shownText() const
{
    return m_label->text();
}

void ProgressPanel::showLine(const QString &line)
{
    m_label->setText(line);
    placeBar();
}

void ProgressPanel::setFill(double percentage)
{
    const double previous = m_percentage;
    // An out-of-range value is clamped, so 130 fills the whole bar and -5 empties it.
    m_percentage = std::clamp(percentage, 0.0, 100.0);
    if (m_percentage != previous && QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(m_back, m_percentage);
        QAccessible::updateAccessibility(&changed);
    }
    // A bar 200 pixels wide at 12.5% gives a fill 25 pixels wide.
    const int width = int(std::lround(m_back->width() * m_percentage / 100.0));
    // Nothing to fill when the label leaves no room for the bar.
    // isHidden, not isVisible: a project is loaded before its window is first shown.
    m_fill->setVisible(width > 0 && !m_back->isHidden());
    // The geometry is set even while the fill is hidden, so it is already right when the fill is
    // shown.
    m_fill->setGeometry(m_back->x(), m_back->y(), width, m_back->height());
}

QRect ProgressPanel::barGeometry() const
{
    return !m_back->isHidden() ? m_back->geometry() : QRect();
}

QRect ProgressPanel::fillGeometry() const
{
    return !m_fill->isHidden() ? m_fill->geometry() : QRect();
}

void ProgressPanel::resizeEvent(QResizeEvent *)
{
    placeBar();
}

void ProgressPanel::placeBar()
{
    const double tpp = Twips::perPixel(this);
    const int labelLeft = Twips::toPixels(LabelLeft, tpp);
    m_label->adjustSize();
    // The label is centred on a band 240 twips high that starts 180 twips down; at 15 twips per
    // pixel, a label 20 pixels high gets a top of 12 - (20 - 16) / 2 = 10.
    m_label->setGeometry(labelLeft, Twips::toPixels(LabelTop, tpp) - (m_label->height() - Twips::toPixels(LabelHeight, tpp)) / 2,
                         m_label->width(), m_label->height());
    const int barLeft = labelLeft + m_label->width() + Twips::toPixels(BarGap, tpp);
    const int barWidth = width() - barLeft - Twips::toPixels(BarGap, tpp);
    // A bar with no room is hidden and kept at zero width, never a negative one.
    m_back->setVisible(barWidth > 0);
    m_back->setGeometry(barLeft, Twips::toPixels(BarTop, tpp), std::max(0, barWidth), Twips::toPixels(BarHeight, tpp));
    // The fill is fitted again to the bar's new width and place.
    setFill(m_percentage);
}
