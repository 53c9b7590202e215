#pragma once

#include <QColor>
#include <QWidget>

namespace platform::qt {

// A Rectangle: a fill with a border whose top and left edges take one colour and whose
// bottom and right edges take another.
class RectangleWidget : public QWidget {
public:
    explicit RectangleWidget(QWidget* parent);
    void SetLook(QColor fill, int borderWidth, QColor topLeft, QColor bottomRight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    int m_borderWidth = 1;
    QColor m_topLeft;
    QColor m_bottomRight;
};

}  // namespace platform::qt
