#pragma once

#include <QPlainTextEdit>
#include <limits>
#include <vector>

// A plain-text box with a length limit, as a one-line box has one: typing
// stops at the limit and a paste or a drop is cut to fit, at whole
// characters. A line break counts as two characters, since the program
// stores it as CR LF. The box holds its text in blocks of bounded size
// (TextBlocks.h) and keeps each block's share of the stored length, so that
// a value of many megabytes opens at once and a key press costs the same
// as in a short one.
class LimitedTextEdit final : public QPlainTextEdit
{
    Q_OBJECT

public:
    // One: the box shows a single line; a line break pasted or dropped into
    // it becomes a space, and Enter is left to the dialog.
    enum class Lines { One, Several };

    explicit LimitedTextEdit(Lines lines, QWidget *parent = nullptr);

    int maxLength() const { return m_maxLength; }
    // A text already longer than a new limit stays whole.
    void setMaxLength(int length) { m_maxLength = length; }

    // Shows a stored value (line breaks CR LF) whole, even when it is longer
    // than the limit (a value from a file edited by hand): the limit rises to
    // the value's length instead.
    void setTextRaisingLimit(const QString &value);

    // The text with every line break as CR LF and every other character as is.
    QString crLfText() const;
    // The length of crLfText(), kept up to date without reading the text.
    int crLfLength() const { return m_length; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    QString textBetween(int from, int to, const QString &lineBreak) const;
    void recount(int position, int charsAdded);
    void cutToLimit(int position, int charsAdded);

    Lines m_lines;
    int m_maxLength = std::numeric_limits<int>::max();
    // Set while the box changes its own text; it counts those changes itself.
    bool m_adjusting = false;
    // The stored length of each block, its line break before it included.
    std::vector<int> m_blockLengths{0};
    int m_length = 0;
};
