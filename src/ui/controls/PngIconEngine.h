#pragma once

#include <QIconEngine>
#include <QPixmap>

#include <map>
#include <vector>

// An icon drawn from PNG files pre-rendered at several sizes, each read the
// first time a pixmap near its size is asked for, and without loading any
// image plugin (see readPng). Every mode draws the same pixmaps: the icons it
// serves are window icons, never shown disabled or selected.
class PngIconEngine final : public QIconEngine
{
public:
    // pathPattern holds "%1" where the size in pixels goes, e.g.
    // ":/icons/taskmere-%1.png"; sizes in ascending order.
    PngIconEngine(const QString &pathPattern, std::vector<int> sizes);

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    // The smallest pre-rendered size that covers the request, else the largest.
    int sourceSize(const QSize &requested) const;
    const QPixmap &sourcePixmap(int pixels);

    QString m_pathPattern;
    std::vector<int> m_sizes;
    std::map<int, QPixmap> m_read;
};
