/*
 * Shows a model's static text as a QLabel and passes left-button presses and releases to the
 * model. For text larger than 64 pixels it paints from cached images instead of letting Qt fill
 * glyph outlines on every paint. paintEvent compares the current Look with the stored one and
 * empties the cache when anything changed. Each new text is drawn once into a transparent image,
 * cropped by Inked to the pixels it touched, and kept with its offset. Once the cache reaches 8
 * MiB, texts not yet cached are drawn directly.
 */
#include "labelwidget.h"

#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "platform/ui/statictext.h"
#include "transparentimage.h"

namespace platform::qt {

namespace {

// Above this size Qt's raster engine keeps no glyph images and fills each glyph's outline.
constexpr int kLargeTextPixels = 64;
// Every beat number of the main window's panel fits; past it (the numbers of a full-screen
// panel after its first twenty or so) texts are drawn as they come.
constexpr qsizetype kMaxDrawnBytes = 8 * 1024 * 1024;

// The smallest rectangle holding every pixel the text touched.
QRect Inked(const QImage& image)
{
    // Edges start inverted, with top past the last row and bottom at -1, so the first inked pixel
    // sets each one; if nothing was inked, bottom stays -1 and an empty rectangle is returned.
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

LabelWidget::LabelWidget(StaticText& model, QWidget* parent) : QLabel(parent), m_model(&model)
{
    setTextFormat(Qt::PlainText);
}

void LabelWidget::mousePressEvent(QMouseEvent* event)
{
    // Only the left button goes to the model, and only while it is attached; any other press gets
    // QLabel's own handling.
    if (!m_model || event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    m_model->UserMouseDown(at.x(), at.y());
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_model || event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    m_model->UserMouseUp(at.x(), at.y());
}

void LabelWidget::enterEvent(QEnterEvent* event)
{
    const bool link = m_model && m_model->Underline() && m_model->MouseDown;
    setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QLabel::enterEvent(event);
}

// As QLabel lays out a plain text without frame, margin, indent or shortcut.
int LabelWidget::TextFlags() const
{
    const Qt::LayoutDirection direction =
        text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    int flags = QStyle::visualAlignment(direction, alignment()) | Qt::TextExpandTabs;
    if (wordWrap()) flags |= Qt::TextWordWrap;
    flags |= direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft;
    return flags;
}

void LabelWidget::DrawText(QPainter& painter, const QRect& area) const
{
    style()->drawItemText(&painter, area, TextFlags(), palette(), isEnabled(), text(),
                          foregroundRole());
}

LabelWidget::Look LabelWidget::CurrentLook() const
{
    return {font(),
            palette().color(foregroundRole()).rgba(),
            TextFlags(),
            size(),
            devicePixelRatio(),
            isEnabled()};
}

LabelWidget::Drawn LabelWidget::Draw() const
{
    QImage image = TransparentImage(size(), devicePixelRatio());
    {
        QPainter painter(&image);
        painter.setFont(font());
        DrawText(painter, rect());
    }
    const QRect inked = Inked(image);
    QImage kept = image.copy(inked);
    kept.setDevicePixelRatio(devicePixelRatio());
    return {inked.topLeft(), kept};
}

void LabelWidget::paintEvent(QPaintEvent* event)
{
    // A font sized in points reports a pixelSize of -1, so the resolved size is asked of QFontInfo
    // instead.
    const int pixels = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
    if (pixels <= kLargeTextPixels || text().isEmpty()) return QLabel::paintEvent(event);

    const Look look = CurrentLook();
    if (look != m_look) {
        m_look = look;
        m_drawn.clear();
        m_drawnBytes = 0;
    }
    QPainter painter(this);
    auto it = m_drawn.find(text());
    if (it == m_drawn.end()) {
        // Past the byte cap a new text is painted directly and the cache is left as it is.
        if (m_drawnBytes >= kMaxDrawnBytes) return DrawText(painter, rect());
        it = m_drawn.insert(text(), Draw());
        m_drawnBytes += it->image.sizeInBytes();
    }
    // The stored offset is in device pixels, so dividing by the ratio gives logical coordinates; a
    // text that inked nothing leaves a null image and paints nothing.
    if (!it->image.isNull()) painter.drawImage(QPointF(it->at) / devicePixelRatio(), it->image);
}

}  // namespace platform::qt
