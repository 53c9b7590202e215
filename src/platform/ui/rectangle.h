#pragma once

#include <cstdint>

#include "rectcontrol.h"

namespace platform {

class Rectangle : public RectControl {
public:
    std::uint32_t FillColor() const { return m_fillColor; }
    void SetFillColor(std::uint32_t v) { Assign(m_fillColor, v, Property::FillColor); }
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int v) { Assign(m_borderWidth, v, Property::BorderWidth); }
    std::uint32_t TopLeftColor() const { return m_topLeftColor; }
    void SetTopLeftColor(std::uint32_t v) { Assign(m_topLeftColor, v, Property::TopLeftColor); }
    std::uint32_t BottomRightColor() const { return m_bottomRightColor; }
    void SetBottomRightColor(std::uint32_t v)
    {
        Assign(m_bottomRightColor, v, Property::BottomRightColor);
    }

private:
    std::uint32_t m_fillColor = 0xFFFFFF;
    int m_borderWidth = 1;
    std::uint32_t m_topLeftColor = 0x000000;
    std::uint32_t m_bottomRightColor = 0x000000;
};

}  // namespace platform
