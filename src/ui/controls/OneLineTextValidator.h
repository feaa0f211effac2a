#pragma once

#include <QValidator>

// Keeps the text of a one-line box made of whole characters: the box's
// length limit can cut a pasted text between the two halves of a character
// (inside an emoji), and the half left over is dropped. Where the box asks
// for it, line breaks in what reaches it become spaces, since one line
// cannot show them.
class OneLineTextValidator final : public QValidator
{
    Q_OBJECT

public:
    enum class LineBreaks { Keep, AsSpaces };

    explicit OneLineTextValidator(LineBreaks lineBreaks, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

private:
    LineBreaks m_lineBreaks;
};
