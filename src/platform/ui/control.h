#pragma once

#include <functional>
#include <memory>
#include <string>

#include "firingjournal.h"
#include "property.h"

namespace platform {

class ControlOwner;
class Window;

// A control of a window or container: a name, an Index within its control array and an Open
// event raised when its owner opens. Event loop thread only.
class Control : public std::enable_shared_from_this<Control> {
public:
    Control();
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return m_name; }
    // Position in the control array of this name; set before adding to choose the first index.
    int Index() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

    // The window or container that holds the control; nullptr before it is added.
    ControlOwner* Owner() const { return m_owner; }
    // The window the control lies in, through any containers; nullptr when not in one.
    platform::Window* OwnerWindow() const;

    // Creation order among all controls of the process; backends break ties with it.
    long long Serial() const { return m_serial; }

    std::function<void()> Open;

protected:
    // Tells the backend, once the control has been announced to it.
    void Changed(Property property);
    template <class T>
    void Assign(T& field, const T& value, Property property)
    {
        if (field == value) return;
        if (FiringJournal::Active())
            KeepForTakeBack([&field, old = field] { field = old; }, property);
        field = value;
        Changed(property);
    }
    // A timer firing that may be taken back assigns a property: `restore` puts the old value
    // back, as long as the control lives.
    void KeepForTakeBack(std::function<void()> restore, Property property);

    // The control's open step: raises Open. A container first opens its own controls.
    virtual void RaiseOpen();
    // The control's owning window finished or ended opening: timers start or stop here.
    virtual void WindowStateChanged() {}

private:
    friend class ControlOwner;

    long long m_serial;
    std::string m_name;
    int m_index = 0;
    ControlOwner* m_owner = nullptr;
    bool m_announced = false;
    bool m_opened = false;
};

}  // namespace platform
