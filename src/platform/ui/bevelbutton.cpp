/*
 * A click goes through DeliverInput, and a toggle flips Value before Action runs.
 */
#include "bevelbutton.h"

#include "dispatch.h"

namespace platform {

bool BevelButton::UserClick()
{
    if (!Reachable()) return false;
    return detail::DeliverInput([this] {
        if (m_buttonType == 1) SetValue(!m_value);
        if (Action) Action();
    });
}

}  // namespace platform
