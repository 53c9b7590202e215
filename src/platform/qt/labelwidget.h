#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLabel>

namespace platform {
class StaticText;
}

namespace platform::qt {

// A StaticText: a label that reports presses and releases to the model. A label whose press
// opens something (underlined, with a MouseDown handler) shows the pointing hand.
// Large text is drawn from images made once per text: Qt draws glyphs of that size as
// outlines on every paint, which for the beat number was the largest cost of a beat.
class LabelWidget : public QLabel {
public:
    LabelWidget(StaticText& model, QWidget* parent);
    // The model is going away: report nothing more.
    void Detach() { m_model = nullptr; }
    // How many texts are held drawn (for tests).
    qsizetype HeldTexts() const { return m_drawn.size(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything besides the text that decides how a text is drawn.
    struct Look {
        QFont font;
        QRgb color = 0;
        int flags = 0;
        QSize size;
        qreal pixelRatio = 1;
        bool enabled = true;
        bool operator==(const Look&) const = default;
    };
    struct Drawn {
        QPoint at;  // in device pixels
        QImage image;
    };
    Look CurrentLook() const;
    int TextFlags() const;
    void DrawText(QPainter& painter, const QRect& area) const;
    Drawn Draw() const;

    StaticText* m_model;
    Look m_look;
    QHash<QString, Drawn> m_drawn;
    qsizetype m_drawnBytes = 0;
};

}  // namespace platform::qt
