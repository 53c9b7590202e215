#pragma once

#include <QImage>
#include <QWidget>

namespace platform::qt {

// A ProgressBar: a plain trough filled from the left in the palette's highlight colour.
// Drawn by hand rather than by QProgressBar, which repaints at once on every new value (a
// paint and a flush of its own each beat, apart from the beat's other changes) and whose
// style starts pooled threads to draw it. A change here only schedules a paint, so one
// beat's changes reach the screen in one pass.
class ProgressBarWidget : public QWidget {
public:
    explicit ProgressBarWidget(QWidget* parent);
    // Value is drawn out of maximum (at least 1), a value outside 0..maximum at its bound.
    void SetProgress(int value, int maximum);
    int Value() const { return m_value; }
    int Maximum() const { return m_maximum; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the bar's drawing depends on besides its value.
    struct Look {
        QSize size;
        qreal pixelRatio = 1;
        QRgb window = 0;
        QRgb base = 0;
        QRgb highlight = 0;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;
    void DrawParts();

    int m_value = 0;
    int m_maximum = 1;
    // The empty trough, and the fill at full width on nothing, drawn once per look: a beat
    // copies the share it needs rather than drawing rounded outlines again.
    Look m_look;
    QImage m_trough;
    QImage m_fill;
};

}  // namespace platform::qt
