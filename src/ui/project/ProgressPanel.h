#pragma once

#include <QTimer>
#include <QWidget>

#include <chrono>

class QLabel;
class FilledRectangle;

// The progress line of the project window: a label that sizes itself to its
// text and, beside it, a grey bar with a green fill for the share done.
class ProgressPanel final : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressPanel(QWidget *parent = nullptr);

    // Sets the label and places the bar 180 twips right of the label's end,
    // ending 180 twips short of the panel's right edge.
    void setText(const QString &text);
    QString text() const;
    // Shows a notice in place of the progress line for a while, or until
    // the progress changes; text() stays the progress line.
    void showNotice(const QString &notice, std::chrono::milliseconds duration = std::chrono::seconds(6));
    // A lasting note after the progress line, such as that done tasks are
    // hidden; empty for none. text() stays the progress line.
    void setNote(const QString &note);
    QString shownText() const;
    // Width of the green fill as a percentage (0 to 100) of the grey bar.
    void setFill(double percentage);
    double percentage() const { return m_percentage; }

    QRect barGeometry() const;
    QRect fillGeometry() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBar();
    void showLine(const QString &line);
    // The progress line with its note, if any.
    QString lineWithNote() const;

    QLabel *m_label;
    FilledRectangle *m_back;
    FilledRectangle *m_fill;
    double m_percentage = 0;
    QString m_text;
    QString m_note;
    QTimer m_noticeTime;
};
