/*
 * Draws an icon from PNG files pre-rendered at the sizes given, reading each file through readPng
 * only when a pixmap near its size is first asked for. pixmap picks the smallest pre-rendered size
 * that covers the request, loads it through the m_read cache, and scales it only when the sizes
 * differ. paint asks pixmap for device pixels, so high-density screens get sharper sources.
 */
#include "ui/controls/PngIconEngine.h"

#include "ui/controls/PngReader.h"

#include <QPainter>

#include <algorithm>

PngIconEngine::PngIconEngine(const QString &pathPattern, std::vector<int> sizes)
    : m_pathPattern(pathPattern), m_sizes(std::move(sizes))
{
}

QPixmap PngIconEngine::pixmap(const QSize &size, QIcon::Mode, QIcon::State)
{
    // An empty request, or an engine with no sizes, gives a null pixmap.
    if (size.isEmpty() || m_sizes.empty())
        return {};
    const QPixmap &source = sourcePixmap(sourceSize(size));
    // A null pixmap from a file that failed to read is handed back as it is, never scaled.
    if (source.isNull() || source.size() == size)
        return source;
    // The source is scaled to fit within the request, keeping its shape: a 40x20 request drawn
    // from the 48 pixel source gives 20x20.
    return source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void PngIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // A 16x16 rect at a ratio of 2 asks for a 32x32 pixmap; marking it with the ratio then draws
    // it over 16x16 logical pixels.
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), drawn);
}

QList<QSize> PngIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const int pixels : m_sizes)
        sizes.append(QSize(pixels, pixels));
    return sizes;
}

// The copy takes the cache of pixmaps already read along with it.
QIconEngine *PngIconEngine::clone() const
{
    return new PngIconEngine(*this);
}

QString PngIconEngine::key() const
{
    return QStringLiteral("PngIconEngine");
}

int PngIconEngine::sourceSize(const QSize &requested) const
{
    const int wanted = std::max(requested.width(), requested.height());
    // m_sizes must be ascending for the binary search: with sizes 16 to 96, a request of 40 gets
    // 48, and 200 gets 96.
    const auto covering = std::lower_bound(m_sizes.begin(), m_sizes.end(), wanted);
    return covering != m_sizes.end() ? *covering : m_sizes.back();
}

// A failed read is cached as a null pixmap, so it is not tried again. The reference stays valid
// because std::map never moves its entries on insertion.
const QPixmap &PngIconEngine::sourcePixmap(int pixels)
{
    auto read = m_read.find(pixels);
    if (read == m_read.end())
        read = m_read.emplace(pixels, QPixmap::fromImage(readPng(m_pathPattern.arg(pixels)))).first;
    return read->second;
}
