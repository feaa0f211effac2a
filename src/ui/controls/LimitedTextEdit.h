#pragma once

#include <QPlainTextEdit>
#include <limits>

// A several-line text box with a length limit, as a one-line box has one:
// typing stops at the limit and a paste or a drop is cut to fit. A line break
// counts as two characters, since the program stores it as CR LF. Only what
// each change adds is looked at, so a very long text costs nothing per key.
class LimitedTextEdit final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LimitedTextEdit(QWidget *parent = nullptr);

    int maxLength() const { return m_maxLength; }
    // A text already longer than a new limit stays whole.
    void setMaxLength(int length) { m_maxLength = length; }

    // Shows a text whole even when it is longer than the limit (a value from a
    // file edited by hand): the limit rises to the text's length instead.
    void setTextRaisingLimit(const QString &text);

    // The text with every line break as CR LF and every other character as is.
    QString crLfText() const;
    // The length of crLfText(), found without reading the text.
    int crLfLength() const;

private:
    void adjustWhatWasAdded(int position, int charsAdded);

    int m_maxLength = std::numeric_limits<int>::max();
    bool m_adjusting = false;
};
