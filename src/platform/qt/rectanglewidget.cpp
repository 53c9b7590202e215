/*
 * Paints a one-colour rectangle with an optional bevelled border: top and left edges in one
 * colour, bottom and right in another. SetLook stores the look and schedules a repaint.
 */
#include "rectanglewidget.h"

#include <QPainter>
#include <algorithm>

namespace platform::qt {

RectangleWidget::RectangleWidget(QWidget* parent) : QWidget(parent) {}

void RectangleWidget::SetLook(QColor fill, int borderWidth, QColor topLeft, QColor bottomRight)
{
    m_fill = fill;
    m_borderWidth = std::max(0, borderWidth);
    m_topLeft = topLeft;
    m_bottomRight = bottomRight;
    update();
}

void RectangleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // The border is capped at half the smaller side, so opposite edges never cross; e.g. width 10,
    // height 5, border 4 gives b = 2.
    const int b = std::min({m_borderWidth, w / 2, h / 2});
    painter.fillRect(rect(), m_fill);
    if (b == 0) return;
    painter.fillRect(0, 0, w, b, m_topLeft);
    painter.fillRect(0, 0, b, h, m_topLeft);
    // Drawn after the top-left edges, so the top-right and bottom-left corners take the
    // bottom-right colour.
    painter.fillRect(0, h - b, w, b, m_bottomRight);
    painter.fillRect(w - b, 0, b, h, m_bottomRight);
}

}  // namespace platform::qt
