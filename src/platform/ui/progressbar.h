#pragma once

#include "rectcontrol.h"

namespace platform {

// Shows Value out of Maximum; a value past the maximum is kept as given and drawn full.
class ProgressBar : public RectControl {
public:
    int Value() const { return m_value; }
    void SetValue(int v) { Assign(m_value, v, Property::Value); }
    int Maximum() const { return m_maximum; }
    void SetMaximum(int v) { Assign(m_maximum, v, Property::Maximum); }

private:
    int m_value = 0;
    int m_maximum = 100;
};

}  // namespace platform
