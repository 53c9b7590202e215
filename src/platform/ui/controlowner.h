#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control.h"

namespace platform {

class Window;

// Holds controls in creation order (a later one lies above an earlier one) and finds them by
// name and index. Base of Window and ContainerControl. Event loop thread only.
class ControlOwner {
public:
    virtual ~ControlOwner() = default;

    // Adds the control under this name. A name already present makes it join that control
    // array with the next free Index; otherwise it keeps the Index it has (0 by default).
    // A container is built (Layout, CreateControls) as it is added. A control added after
    // its owner opened is opened at once.
    void AddControl(const std::string& name, std::shared_ptr<Control> control);
    // Makes a control of type C from these arguments and adds it under this name.
    template <class C, class... Args>
    std::shared_ptr<C> Add(const std::string& name, Args&&... args)
    {
        auto control = std::make_shared<C>(std::forward<Args>(args)...);
        AddControl(name, control);
        return control;
    }

    // The control of this name and index, or nullptr.
    std::shared_ptr<Control> FindControl(const std::string& name, int index = 0) const;
    template <class C>
    std::shared_ptr<C> Find(const std::string& name, int index = 0) const
    {
        return std::dynamic_pointer_cast<C>(FindControl(name, index));
    }

    const std::vector<std::shared_ptr<Control>>& Controls() const { return m_controls; }

    // The window this owner is or lies in; nullptr for a container not yet in a window.
    virtual platform::Window* ContainingWindow() = 0;

protected:
    // Opens the controls in creation order (those added meanwhile too), then marks the
    // owner open.
    void OpenControls();
    // Announces every control to the backend (after the owner itself was announced).
    void AnnounceControls();
    bool Announced() const { return m_announced; }
    // Tells every control, through containers, that the owning window's state changed.
    void NotifyWindowStateChanged();

private:
    friend class Control;
    void Announce(Control& control);

    std::vector<std::shared_ptr<Control>> m_controls;
    bool m_controlsOpened = false;
    bool m_announced = false;
};

}  // namespace platform
