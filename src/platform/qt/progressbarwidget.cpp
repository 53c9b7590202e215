#include "progressbarwidget.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "transparentimage.h"

namespace platform::qt {

namespace {

constexpr qreal kCornerRadius = 2.0;
// Columns at the fill's right end that its rounded outline shapes.
constexpr int kEndColumns = 3;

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

ProgressBarWidget::Look ProgressBarWidget::CurrentLook() const
{
    const QPalette& colors = palette();
    return {size(), devicePixelRatio(), colors.color(QPalette::Window).rgba(),
            colors.color(QPalette::Base).rgba(), colors.color(QPalette::Highlight).rgba()};
}

void ProgressBarWidget::DrawParts()
{
    const QPalette& colors = palette();
    // Pens of width 1 run through the pixel centres.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    m_trough = TransparentImage(size(), devicePixelRatio());
    QPainter trough(&m_trough);
    trough.setRenderHint(QPainter::Antialiasing);
    trough.setPen(colors.color(QPalette::Window).darker(140));
    trough.setBrush(colors.color(QPalette::Base));
    trough.drawRoundedRect(outline, kCornerRadius, kCornerRadius);
    if (height() > 2) {
        // A faint shadow under the top edge.
        trough.setPen(QColor(0, 0, 0, 18));
        trough.drawLine(QPointF(1.5, 1.5), QPointF(width() - 1.5, 1.5));
    }

    m_fill = TransparentImage(size(), devicePixelRatio());
    QPainter fill(&m_fill);
    fill.setRenderHint(QPainter::Antialiasing);
    const QColor highlight = colors.color(QPalette::Highlight);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, highlight.lighter(120));
    shade.setColorAt(1, highlight);
    fill.setPen(highlight.darker(140));
    fill.setBrush(shade);
    fill.drawRoundedRect(outline, kCornerRadius, kCornerRadius);
    // A lighter rim inside the outline.
    fill.setPen(QColor(255, 255, 255, 50));
    fill.setBrush(Qt::NoBrush);
    fill.drawRoundedRect(outline.adjusted(1, 1, -1, -1), kCornerRadius / 2, kCornerRadius / 2);
}

void ProgressBarWidget::paintEvent(QPaintEvent*)
{
    const Look look = CurrentLook();
    if (look != m_look) {
        m_look = look;
        DrawParts();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_trough);

    // Whole pixels, so the fill's edge is crisp; at least three so a first step shows.
    const qint64 share = static_cast<qint64>(width()) * m_value / m_maximum;
    if (share == 0) return;
    const int filled = std::min(width(), std::max(kEndColumns, static_cast<int>(share)));
    if (filled < width()) {
        // The trough's shadow along the fill's edge.
        painter.fillRect(filled, 1, 1, height() - 2, QColor(0, 0, 0, 35));
    }
    // The fill's body from its left, and its rounded right end moved to where it stops.
    const qreal ratio = devicePixelRatio();
    const int body = std::max(0, filled - kEndColumns);
    const int end = filled - body;
    painter.drawImage(QRectF(0, 0, body, height()), m_fill,
                      QRectF(0, 0, body * ratio, height() * ratio));
    painter.drawImage(QRectF(body, 0, end, height()), m_fill,
                      QRectF((width() - end) * ratio, 0, end * ratio, height() * ratio));
}

}  // namespace platform::qt
