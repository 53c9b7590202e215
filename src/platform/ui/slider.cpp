/*
 * Clamps slider values into range and routes the user's moves through the input gate.
 */
#include "slider.h"

#include <algorithm>

#include "dispatch.h"

namespace platform {

void Slider::SetMinimum(int v)
{
    Assign(m_minimum, v, Property::Minimum);
    SetValue(m_value);
}

void Slider::SetMaximum(int v)
{
    Assign(m_maximum, v, Property::Maximum);
    SetValue(m_value);
}

// Example: with range 0..100, a value of 150 keeps 100; with minimum 50 and maximum 10, min gives
// 10 and max then gives 50.
void Slider::SetValue(int v)
{
    // An inverted range (maximum below minimum) keeps to the minimum.
    const int kept = std::max(m_minimum, std::min(v, m_maximum));
    if (kept == m_value) return;
    m_value = kept;
    Changed(Property::Value);
    if (ValueChanged) ValueChanged();
}

bool Slider::UserSetValue(int v)
{
    if (!Reachable()) return false;
    return detail::DeliverInput([this, v] { SetValue(v); });
}

}  // namespace platform
