#pragma once

#include <cstdint>

namespace platform {

// A 24-bit RGB colour: red in bits 16 to 23, green in 8 to 15, blue in 0 to 7.
struct Color {
    std::uint32_t value = 0;

    static constexpr Color RGB(int red, int green, int blue)
    {
        return Color{(std::uint32_t(red & 0xFF) << 16) | (std::uint32_t(green & 0xFF) << 8) |
                     std::uint32_t(blue & 0xFF)};
    }
    constexpr int Red() const { return int((value >> 16) & 0xFF); }
    constexpr int Green() const { return int((value >> 8) & 0xFF); }
    constexpr int Blue() const { return int(value & 0xFF); }
    friend constexpr bool operator==(Color, Color) = default;
};

inline constexpr Color kBlack{0x000000};
inline constexpr Color kWhite{0xFFFFFF};

}  // namespace platform
