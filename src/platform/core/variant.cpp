/*
 * Implements the tagged value: a std::variant of numbers, money, flags, colours, text and shared
 * object or array pointers, where each conversion picks a rule per held alternative through an
 * Overload of lambdas. Integer, Boolean and colour conversions fall back to DoubleValue and narrow
 * with saturation; text is read with Val and written with Format, so the two use one syntax.
 * Copying builds a complete copy of the held value before it becomes the new Storage. Dates are
 * told apart by dynamic_cast on the held Object, which gives them their own Kind and text.
 */
#include "platform/core/variant.h"

#include <cmath>
#include <functional>

#include "platform/core/date.h"
#include "platform/core/text.h"

namespace platform {

namespace {
// Merges several lambdas into one callable so std::visit chooses by held type; the deduction guide
// below lets Overload{...} be written without template arguments.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

Variant::Variant(const Variant& other)
    : m_value(std::visit(
          [](const auto& value) {
              // The in_place_type tag builds exactly the alternative held, so an int32 cannot turn
              // into another integer alternative by conversion.
              return Storage(std::in_place_type<std::decay_t<decltype(value)>>, value);
          },
          other.m_value))
{}

Variant& Variant::operator=(const Variant& other)
{
    // Self-assignment also works, because other is fully copied before m_value changes.
    Variant copy(other);
    m_value = std::move(copy.m_value);
    return *this;
}

Variant::Variant(std::shared_ptr<Object> v)
{
    // A null pointer leaves the monostate, so it reads as Nil rather than as an object.
    if (v) m_value = std::move(v);
}

Variant::Variant(std::shared_ptr<Array> v)
{
    if (v) m_value = std::move(v);
}

Variant::Kind Variant::Type() const
{
    return std::visit(Overload{
                          [](std::monostate) { return Kind::Nil; },
                          [](std::int32_t) { return Kind::Int32; },
                          [](std::int64_t) { return Kind::Int64; },
                          [](float) { return Kind::Single; },
                          [](double) { return Kind::Double; },
                          [](Currency) { return Kind::Currency; },
                          [](bool) { return Kind::Boolean; },
                          [](Color) { return Kind::Colour; },
                          [](const std::string&) { return Kind::Text; },
                          [](const std::shared_ptr<Object>& o) {
                              return dynamic_cast<const Date*>(o.get()) ? Kind::Date : Kind::Object;
                          },
                          [](const std::shared_ptr<Array>&) { return Kind::Array; },
                      },
                      m_value);
}

// Nil, objects and arrays fall to the generic branch and give 0.0; Color gives its packed integer;
// text is read with Val, so " 2.5x" gives 2.5.
double Variant::DoubleValue() const
{
    return std::visit(Overload{
                          [](std::int32_t v) { return double(v); },
                          [](std::int64_t v) { return double(v); },
                          [](float v) { return double(v); },
                          [](double v) { return v; },
                          [](Currency v) { return double(v.tenThousandths) / 10000.0; },
                          [](bool v) { return v ? 1.0 : 0.0; },
                          [](Color v) { return double(v.value); },
                          [](const std::string& v) { return Val(v); },
                          [](const auto&) { return 0.0; },
                      },
                      m_value);
}

std::int32_t Variant::Int32Value() const
{
    // Everything except an Int32 goes through a double, so an Int64 of 2^40 saturates at INT32_MAX
    // and "7.9" gives 7.
    if (const auto* v = std::get_if<std::int32_t>(&m_value)) return *v;
    return ToInt32(DoubleValue());
}

std::int64_t Variant::Int64Value() const
{
    // Both integer kinds skip the double, which would lose digits of an int64 beyond 2^53. The
    // bounds are ±2^63, and the cast is reached only strictly inside them.
    if (const auto* v = std::get_if<std::int64_t>(&m_value)) return *v;
    if (const auto* v = std::get_if<std::int32_t>(&m_value)) return *v;
    const double d = DoubleValue();
    if (std::isnan(d)) return 0;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    if (d >= 9223372036854775808.0) return INT64_MAX;
    return std::int64_t(d);
}

bool Variant::BooleanValue() const
{
    if (const auto* v = std::get_if<bool>(&m_value)) return *v;
    // Only "True" and "true" count as true text; "1" or "yes" give false, because text is not read
    // as a number here.
    if (const auto* v = std::get_if<std::string>(&m_value)) return *v == "True" || *v == "true";
    return DoubleValue() != 0.0;
}

std::string Variant::StringValue() const
{
    // Floats get up to 7 decimals and doubles up to 15, always at least one, so 2.0 writes "2.0"
    // unlike an integer's "2"; Currency writes 2 to 4 decimals, so 5000 ten-thousandths give
    // "0.50"; a Color of 255 gives "&hFF".
    return std::visit(
        Overload{
            [](std::monostate) { return std::string(); },
            [](std::int32_t v) { return Str(v); },
            [](std::int64_t v) { return Str(v); },
            [](float v) { return Format(v, "-#.0######"); },
            [](double v) { return Format(v, "-#.0##############"); },
            [](Currency v) { return Format(double(v.tenThousandths) / 10000.0, "-0.00##"); },
            [](bool v) { return std::string(v ? "True" : "False"); },
            [](Color v) { return "&h" + Hex(v.value); },
            [](const std::string& v) { return v; },
            [](const std::shared_ptr<Object>& o) {
                const auto* date = dynamic_cast<const Date*>(o.get());
                return date ? date->ToText() : std::string();
            },
            [](const std::shared_ptr<Array>&) { return std::string(); },
        },
        m_value);
}

Color Variant::ColorValue() const
{
    if (const auto* v = std::get_if<Color>(&m_value)) return *v;
    // Other kinds go through Int64Value and keep the low 24 bits, so 0x1FF0000 becomes 0xFF0000.
    return Color{std::uint32_t(Int64Value()) & 0xFFFFFF};
}

std::shared_ptr<Object> Variant::ObjectValue() const
{
    if (const auto* v = std::get_if<std::shared_ptr<Object>>(&m_value)) return *v;
    return nullptr;
}

std::shared_ptr<Date> Variant::DateValue() const { return As<Date>(); }

std::size_t Variant::Hash() const
{
    // The alternative index is mixed in, so an Int32 5 and an Int64 5 hash apart, as == also tells
    // them apart. Pointers hash by address, so identity decides here as in ==.
    const std::size_t kind = std::hash<int>()(int(m_value.index()));
    const std::size_t value =
        std::visit(Overload{
                       [](std::monostate) { return std::size_t(0); },
                       [](Currency v) { return std::hash<std::int64_t>()(v.tenThousandths); },
                       [](Color v) { return std::hash<std::uint32_t>()(v.value); },
                       [](const auto& v) { return std::hash<std::decay_t<decltype(v)>>()(v); },
                   },
                   m_value);
    return kind * 31 + value;
}

}  // namespace platform
