#pragma once

#include <QColor>
#include <QWidget>

// An opaque filled rectangle with a thin border in the window-text colour.
class FilledRectangle final : public QWidget
{
    Q_OBJECT

public:
    FilledRectangle(const QColor &fill, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
};
