#include "progressbarwidget.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace platform::qt {

namespace {

constexpr qreal kCornerRadius = 2.0;

}  // namespace

ProgressBarWidget::ProgressBarWidget(QWidget* parent) : QWidget(parent) {}

void ProgressBarWidget::SetProgress(int value, int maximum)
{
    maximum = std::max(1, maximum);
    value = std::clamp(value, 0, maximum);
    if (value == m_value && maximum == m_maximum) return;
    m_value = value;
    m_maximum = maximum;
    update();
}

void ProgressBarWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    // Pens of width 1 run through the pixel centres.
    const QRectF trough = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(colors.color(QPalette::Window).darker(140));
    painter.setBrush(colors.color(QPalette::Base));
    painter.drawRoundedRect(trough, kCornerRadius, kCornerRadius);
    if (height() > 2) {
        // A faint shadow under the trough's top edge.
        painter.setPen(QColor(0, 0, 0, 18));
        painter.drawLine(QPointF(1.5, 1.5), QPointF(width() - 1.5, 1.5));
    }

    // Whole pixels, so the fill's edge is crisp; at least three so a first step shows.
    const qint64 filled = static_cast<qint64>(width()) * m_value / m_maximum;
    if (filled == 0) return;
    const int fillWidth = std::min(width(), std::max(3, static_cast<int>(filled)));
    const QColor highlight = colors.color(QPalette::Highlight);
    QRectF fill(0.5, 0.5, fillWidth - 1.0, height() - 1.0);
    if (fillWidth < width()) {
        // The trough's shadow along the fill's edge.
        painter.setPen(QColor(0, 0, 0, 35));
        painter.drawLine(QPointF(fillWidth + 0.5, 1.5), QPointF(fillWidth + 0.5, height() - 1.5));
    }
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, highlight.lighter(120));
    shade.setColorAt(1, highlight);
    painter.setPen(highlight.darker(140));
    painter.setBrush(shade);
    painter.drawRoundedRect(fill, kCornerRadius, kCornerRadius);
    // A lighter rim inside the fill's outline.
    painter.setPen(QColor(255, 255, 255, 50));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(fill.adjusted(1, 1, -1, -1), kCornerRadius / 2, kCornerRadius / 2);
}

}  // namespace platform::qt
