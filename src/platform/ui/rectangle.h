/*
 * A rectangle control with a fill colour, a border width and two border colours, one for the top
 * and left edges and one for the bottom and right. Each setter passes its own Property to Assign,
 * so one backend switch can tell which changed. The border is 1 wide by default.
 */
#pragma once

#include "platform/core/color.h"
#include "rectcontrol.h"

namespace platform {

class Rectangle : public RectControl {
public:
    platform::Color FillColor() const { return m_fillColor; }
    void SetFillColor(platform::Color v) { Assign(m_fillColor, v, Property::FillColor); }
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int v) { Assign(m_borderWidth, v, Property::BorderWidth); }
    platform::Color TopLeftColor() const { return m_topLeftColor; }
    void SetTopLeftColor(platform::Color v) { Assign(m_topLeftColor, v, Property::TopLeftColor); }
    platform::Color BottomRightColor() const { return m_bottomRightColor; }
    void SetBottomRightColor(platform::Color v)
    {
        Assign(m_bottomRightColor, v, Property::BottomRightColor);
    }

private:
    platform::Color m_fillColor{0xFFFFFF};
    int m_borderWidth = 1;
    platform::Color m_topLeftColor{0x000000};
    platform::Color m_bottomRightColor{0x000000};
};

}  // namespace platform
