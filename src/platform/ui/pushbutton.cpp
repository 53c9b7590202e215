/*
 * Turns a click, from code or from the user, into the Action callback.
 */
#include "pushbutton.h"

#include "dispatch.h"

namespace platform {

void PushButton::Push()
{
    if (Action) Action();
}

bool PushButton::UserClick()
{
    if (!Reachable()) return false;
    return detail::DeliverInput([this] { Push(); });
}

}  // namespace platform
