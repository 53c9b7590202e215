#include "labelwidget.h"

#include <QMouseEvent>

#include "platform/ui/statictext.h"

namespace platform::qt {

LabelWidget::LabelWidget(StaticText& model, QWidget* parent) : QLabel(parent), m_model(&model)
{
    setTextFormat(Qt::PlainText);
}

void LabelWidget::mousePressEvent(QMouseEvent* event)
{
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

}  // namespace platform::qt
