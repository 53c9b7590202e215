#pragma once

#include <string>

#include "rectcontrol.h"

namespace platform {

// The text style shared by the controls that show text. TextUnit 0 is the default unit
// (points), 1 pixels; the Qt backend draws 1 point as 1 pixel.
class TextControl : public RectControl {
public:
    const std::string& TextFont() const { return m_textFont; }
    void SetTextFont(const std::string& v) { Assign(m_textFont, v, Property::TextFont); }
    // 0 means the platform's default size.
    int TextSize() const { return m_textSize; }
    void SetTextSize(int v) { Assign(m_textSize, v, Property::TextSize); }
    int TextUnit() const { return m_textUnit; }
    void SetTextUnit(int v) { Assign(m_textUnit, v, Property::TextUnit); }
    bool Bold() const { return m_bold; }
    void SetBold(bool v) { Assign(m_bold, v, Property::Bold); }
    bool Italic() const { return m_italic; }
    void SetItalic(bool v) { Assign(m_italic, v, Property::Italic); }
    bool Underline() const { return m_underline; }
    void SetUnderline(bool v) { Assign(m_underline, v, Property::Underline); }

private:
    std::string m_textFont = "System";
    int m_textSize = 0;
    int m_textUnit = 0;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
};

}  // namespace platform
