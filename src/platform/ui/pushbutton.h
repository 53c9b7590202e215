#pragma once

#include <functional>
#include <string>

#include "textcontrol.h"

namespace platform {

class PushButton : public TextControl {
public:
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v) { Assign(m_caption, v, Property::Caption); }
    bool Default() const { return m_default; }
    void SetDefault(bool v) { Assign(m_default, v, Property::Default); }
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool v) { Assign(m_cancel, v, Property::Cancel); }

    // Raises Action as a click does.
    void Push();
    // Input entry point: a user click. Returns false when it did not reach the control
    // (hidden, disabled, or a modal box is open).
    bool UserClick();

    std::function<void()> Action;

private:
    std::string m_caption;
    bool m_default = false;
    bool m_cancel = false;
};

}  // namespace platform
