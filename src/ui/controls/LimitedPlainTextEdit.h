#pragma once

#include <QPlainTextEdit>

// A plain-text box with a length limit as the project file counts it: a
// line break counts two, since it is stored as CR LF. What is typed,
// pasted or dropped is cut to fit, at whole characters. A paste or a drop
// is cut before it goes in: laying out a long line costs seconds, however
// little of it would stay.
class LimitedPlainTextEdit final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LimitedPlainTextEdit(int maxLength, QWidget *parent = nullptr);

protected:
    void insertFromMimeData(const QMimeData *source) override;

private:
    void keepWithinLimit(int position, int charsAdded);

    int m_maxLength;
};
