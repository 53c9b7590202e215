/*
 * Declares a bevel button whose setters all go through Assign. A setter given the current value
 * does nothing. A new value is reported to the backend once the button is announced, and while a
 * firing journal records, the old value is kept so it can be taken back. Only UserClick raises
 * Action; setting Value from code reports the property and nothing more.
 */
#pragma once

#include <functional>
#include <string>

#include "platform/core/color.h"
#include "textcontrol.h"

namespace platform {

// ButtonType 0 is a push button, 1 a toggle: a user click on a toggle flips Value, then
// raises Action. Setting Value from code raises nothing.
class BevelButton : public TextControl {
public:
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v) { Assign(m_caption, v, Property::Caption); }
    platform::Color TextColor() const { return m_textColor; }
    void SetTextColor(platform::Color v) { Assign(m_textColor, v, Property::TextColor); }
    int ButtonType() const { return m_buttonType; }
    void SetButtonType(int v) { Assign(m_buttonType, v, Property::ButtonType); }
    bool Value() const { return m_value; }
    // Unlike a check box, setting Value here raises no Action.
    void SetValue(bool v) { Assign(m_value, v, Property::Value); }

    bool HasBackColor() const { return m_hasBackColor; }
    void SetHasBackColor(bool v) { Assign(m_hasBackColor, v, Property::HasBackColor); }
    platform::Color BackColor() const { return m_backColor; }
    void SetBackColor(platform::Color v) { Assign(m_backColor, v, Property::BackColor); }
    int Bevel() const { return m_bevel; }
    void SetBevel(int v) { Assign(m_bevel, v, Property::Bevel); }
    int CaptionAlign() const { return m_captionAlign; }
    void SetCaptionAlign(int v) { Assign(m_captionAlign, v, Property::CaptionAlign); }
    int CaptionPlacement() const { return m_captionPlacement; }
    void SetCaptionPlacement(int v) { Assign(m_captionPlacement, v, Property::CaptionPlacement); }
    int CaptionDelta() const { return m_captionDelta; }
    void SetCaptionDelta(int v) { Assign(m_captionDelta, v, Property::CaptionDelta); }
    int IconAlign() const { return m_iconAlign; }
    void SetIconAlign(int v) { Assign(m_iconAlign, v, Property::IconAlign); }
    int IconDX() const { return m_iconDX; }
    void SetIconDX(int v) { Assign(m_iconDX, v, Property::IconDX); }
    int IconDY() const { return m_iconDY; }
    void SetIconDY(int v) { Assign(m_iconDY, v, Property::IconDY); }
    // HasMenu is stored as the int it is given, not as a bool.
    int HasMenu() const { return m_hasMenu; }
    void SetHasMenu(int v) { Assign(m_hasMenu, v, Property::HasMenu); }
    int MenuValue() const { return m_menuValue; }
    void SetMenuValue(int v) { Assign(m_menuValue, v, Property::MenuValue); }

    // Input entry point: a user click (a toggle flips Value first). False when it did not
    // reach the control.
    bool UserClick();

    // Runs after every user click that reaches the button, push or toggle, after any flip of
    // Value; it may be empty.
    std::function<void()> Action;

private:
    std::string m_caption;
    platform::Color m_textColor{0x000000};
    // UserClick tests only for 1, so any value other than 1 behaves as a push button.
    int m_buttonType = 0;
    bool m_value = false;
    bool m_hasBackColor = false;
    platform::Color m_backColor{0xFFFFFF};
    int m_bevel = 0;
    // These defaults, 3 and 1, equal what SetUpBevelButton writes, so on a fresh button those two
    // setters find the field unchanged and report nothing.
    int m_captionAlign = 3;
    int m_captionPlacement = 1;
    int m_captionDelta = 0;
    int m_iconAlign = 0;
    int m_iconDX = 0;
    int m_iconDY = 0;
    int m_hasMenu = 0;
    int m_menuValue = 0;
};

}  // namespace platform
