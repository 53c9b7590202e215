#pragma once

#include <functional>
#include <string>

#include "platform/core/color.h"
#include "textcontrol.h"

namespace platform {

// A label. A press reaches MouseDown; only when that returns true does the release reach
// MouseUp.
class StaticText : public TextControl {
public:
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& v) { Assign(m_text, v, Property::Text); }
    platform::Color TextColor() const { return m_textColor; }
    void SetTextColor(platform::Color v) { Assign(m_textColor, v, Property::TextColor); }
    // 0 left, 1 centred, 2 right.
    int TextAlign() const { return m_textAlign; }
    void SetTextAlign(int v) { Assign(m_textAlign, v, Property::TextAlign); }
    bool Multiline() const { return m_multiline; }
    void SetMultiline(bool v) { Assign(m_multiline, v, Property::Multiline); }

    // Input entry points, x and y relative to the control. UserMouseDown returns whether the
    // press was handled (so a release will follow to MouseUp); UserMouseUp whether it reached
    // MouseUp.
    bool UserMouseDown(int x, int y);
    bool UserMouseUp(int x, int y);

    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseUp;

private:
    std::string m_text;
    platform::Color m_textColor{0x000000};
    int m_textAlign = 0;
    bool m_multiline = false;
    bool m_pressHandled = false;
};

}  // namespace platform
