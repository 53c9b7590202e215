#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"

namespace platform {

class Date;
class Variant;

// A fixed-point money amount, in ten-thousandths.
struct Currency {
    std::int64_t tenThousandths = 0;
    friend bool operator==(Currency, Currency) = default;
};

using Array = std::vector<Variant>;

// A value that carries its kind. Objects (dictionaries, collections, byte
// blocks, dates, files) and arrays are held by shared pointer, so two variants
// holding one object compare equal by identity, never by contents.
class Variant {
public:
    // Kind codes, as the settings writer tells values apart. A date has a code
    // of its own; every other object shares Object.
    enum class Kind {
        Nil,
        Int32,
        Int64,
        Single,
        Double,
        Currency,
        Date,
        Text,
        Object,
        Boolean,
        Colour,
        Array
    };

    Variant() = default;
    // std::variant's own copy can crash when copying the value throws (libstdc++
    // 12 then destroys an alternative that was never made): the value is copied
    // first, and only a whole copy becomes a variant. Assignment copies, then
    // moves, so a throw leaves the target as it was.
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);
    Variant(Variant&&) noexcept = default;
    Variant& operator=(Variant&&) noexcept = default;
    ~Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int v) : m_value(std::int32_t(v)) {}
    Variant(std::int64_t v) : m_value(v) {}
    Variant(float v) : m_value(v) {}
    Variant(double v) : m_value(v) {}
    Variant(Currency v) : m_value(v) {}
    Variant(bool v) : m_value(v) {}
    Variant(Color v) : m_value(v) {}
    Variant(std::string v) : m_value(std::move(v)) {}
    Variant(const char* v) : m_value(std::string(v)) {}
    Variant(std::shared_ptr<Array> v);
    // A null pointer gives nothing, as a nil object reference does.
    template <class T>
    requires std::derived_from<T, Object> Variant(std::shared_ptr<T> v)
        : Variant(std::static_pointer_cast<Object>(std::move(v)))
    {}
    Variant(std::shared_ptr<Object> v);

    Kind Type() const;
    bool IsNil() const { return Type() == Kind::Nil; }

    // Conversions between kinds; a value that has no such form gives 0, false
    // or the empty text. Numbers convert to Int32 toward zero, saturating.
    std::int32_t Int32Value() const;
    std::int64_t Int64Value() const;
    double DoubleValue() const;
    bool BooleanValue() const;
    std::string StringValue() const;
    Color ColorValue() const;
    std::shared_ptr<Object> ObjectValue() const;
    std::shared_ptr<Date> DateValue() const;

    // The held object as class T, or nullptr when it is none or of another class.
    template <class T>
    std::shared_ptr<T> As() const
    {
        return std::dynamic_pointer_cast<T>(ObjectValue());
    }

    // Equal kinds and equal values; objects and arrays by identity; text with
    // regard to case.
    friend bool operator==(const Variant& a, const Variant& b) { return a.m_value == b.m_value; }
    std::size_t Hash() const;

private:
    using Storage =
        std::variant<std::monostate, std::int32_t, std::int64_t, float, double, Currency, bool,
                     Color, std::string, std::shared_ptr<Object>, std::shared_ptr<Array>>;
    Storage m_value;
};

// The kind code of a value.
inline Variant::Kind VarType(const Variant& v) { return v.Type(); }

}  // namespace platform

template <>
struct std::hash<platform::Variant> {
    std::size_t operator()(const platform::Variant& v) const { return v.Hash(); }
};
