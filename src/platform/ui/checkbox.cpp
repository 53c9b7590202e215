/*
 * Stores the tick as a three-way State, and both clicks and code set it through SetState.
 */
#include "checkbox.h"

#include "dispatch.h"

namespace platform {

void CheckBox::SetState(int state)
{
    const bool wasTicked = Value();
    Assign(m_state, state, Property::State);
    // Going from 2 to 0 keeps Value false, so neither a Value change nor Action is raised.
    if (Value() != wasTicked) {
        Changed(Property::Value);
        if (Action) Action();
    }
}

bool CheckBox::UserClick()
{
    if (!Reachable()) return false;
    return detail::DeliverInput([this] { SetValue(!Value()); });
}

}  // namespace platform
