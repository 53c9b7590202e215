#pragma once

#include <QImage>
#include <QSize>

namespace platform::qt {

// An image to draw a widget's part into once, at the widget's pixel ratio, clear to begin with.
inline QImage TransparentImage(QSize size, qreal pixelRatio)
{
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace platform::qt
