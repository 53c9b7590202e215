#pragma once

#include <functional>

#include "rectcontrol.h"

namespace platform {

// A value set from code or by the user is clamped into Minimum..Maximum; ValueChanged comes
// only when the kept value changes. A range change that pushes the value out of range clamps
// it and so raises ValueChanged too.
class Slider : public RectControl {
public:
    int Minimum() const { return m_minimum; }
    void SetMinimum(int v);
    int Maximum() const { return m_maximum; }
    void SetMaximum(int v);
    int Value() const { return m_value; }
    void SetValue(int v);
    int LineStep() const { return m_lineStep; }
    void SetLineStep(int v) { Assign(m_lineStep, v, Property::LineStep); }
    int PageStep() const { return m_pageStep; }
    void SetPageStep(int v) { Assign(m_pageStep, v, Property::PageStep); }
    bool LiveScroll() const { return m_liveScroll; }
    void SetLiveScroll(bool v) { Assign(m_liveScroll, v, Property::LiveScroll); }
    int TickStyle() const { return m_tickStyle; }
    void SetTickStyle(int v) { Assign(m_tickStyle, v, Property::TickStyle); }

    // Input entry point: the user moved the thumb to v. False when it did not reach the
    // control.
    bool UserSetValue(int v);

    std::function<void()> ValueChanged;

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
    int m_lineStep = 1;
    int m_pageStep = 20;
    bool m_liveScroll = false;
    int m_tickStyle = 0;
};

}  // namespace platform
