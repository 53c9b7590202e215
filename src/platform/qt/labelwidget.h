#pragma once

#include <QLabel>

namespace platform {
class StaticText;
}

namespace platform::qt {

// A StaticText: a label that reports presses and releases to the model. A label whose press
// opens something (underlined, with a MouseDown handler) shows the pointing hand.
class LabelWidget : public QLabel {
public:
    LabelWidget(StaticText& model, QWidget* parent);
    // The model is going away: report nothing more.
    void Detach() { m_model = nullptr; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    StaticText* m_model;
};

}  // namespace platform::qt
