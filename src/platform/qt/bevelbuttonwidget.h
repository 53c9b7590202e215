#pragma once

#include <QAbstractButton>
#include <QColor>

namespace platform::qt {

// A BevelButton: a bevelled panel with its caption centred over the whole face, so that a
// caption fits even a button 14 pixels high. A toggle shows pressed while its value is on;
// the model keeps the value, the widget only draws it.
class BevelButtonWidget : public QAbstractButton {
public:
    explicit BevelButtonWidget(QWidget* parent);
    // Kept apart from QAbstractButton's text, which would turn "&" into a mnemonic.
    void SetCaption(const QString& caption);
    void SetOn(bool on);
    void SetTextColor(QColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    bool m_on = false;
    QColor m_textColor;
};

}  // namespace platform::qt
