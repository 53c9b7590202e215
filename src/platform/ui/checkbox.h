#pragma once

#include <functional>
#include <string>

#include "textcontrol.h"

namespace platform {

// Every change of Value, by the user or by code, raises Action. State 0 unticked, 1 ticked,
// 2 mixed (Value false).
class CheckBox : public TextControl {
public:
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v) { Assign(m_caption, v, Property::Caption); }
    bool Value() const { return m_state == 1; }
    void SetValue(bool v) { SetState(v ? 1 : 0); }
    int State() const { return m_state; }
    void SetState(int state);

    // Input entry point: a click flips the tick. False when it did not reach the control.
    bool UserClick();

    std::function<void()> Action;

private:
    std::string m_caption;
    int m_state = 0;
};

}  // namespace platform
