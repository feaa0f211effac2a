#pragma once

#include <QObject>
#include <QTimer>

// Answers every modal message box shown while it lives with Yes: either by a
// timer that looks for one every millisecond (as the tests answer boxes), or
// as soon as the box is shown, so the box itself costs as little as it can.
class YesAnswerer final : public QObject
{
public:
    enum class Mode { PollEveryMs, AtOnce };

    explicit YesAnswerer(Mode mode);
    ~YesAnswerer() override;

    int answered() const { return m_answered; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answerActiveBox();

    Mode m_mode;
    QTimer m_poll;
    int m_answered = 0;
};
