/*
 * Paints a bevelled button face through the widget's style and draws its own caption centred
 * across it in a set colour. Each setter stores its value and schedules a repaint, and the face
 * shows sunken while it is held down or while it is on.
 */
#include "bevelbuttonwidget.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace platform::qt {

BevelButtonWidget::BevelButtonWidget(QWidget* parent) : QAbstractButton(parent) {}

void BevelButtonWidget::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void BevelButtonWidget::SetOn(bool on)
{
    if (on == m_on) return;
    m_on = on;
    update();
}

void BevelButtonWidget::SetTextColor(QColor color)
{
    m_textColor = color;
    update();
}

QSize BevelButtonWidget::sizeHint() const
{
    // Room for the caption plus 4 pixels across and 2 down each side: a 40x12 caption asks for
    // 48x16.
    return fontMetrics().size(Qt::TextSingleLine, m_caption) + QSize(8, 4);
}

void BevelButtonWidget::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.features = QStyleOptionButton::None;
    option.state |= (isDown() || m_on) ? QStyle::State_Sunken : QStyle::State_Raised;
    if (m_on) option.state |= QStyle::State_On;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    painter.setPen(isEnabled() ? m_textColor
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
}

}  // namespace platform::qt
