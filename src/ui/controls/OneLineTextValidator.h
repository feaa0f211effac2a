#pragma once

#include <QValidator>

// Keeps the text of a one-line box made of whole characters: the box's
// length limit can cut a pasted text between the two halves of a character
// (inside an emoji), and the half left over is dropped.
class OneLineTextValidator final : public QValidator
{
    Q_OBJECT

public:
    explicit OneLineTextValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
};
