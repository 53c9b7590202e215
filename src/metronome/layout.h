#pragma once

#include "platform/ui/rectcontrol.h"

namespace brevola {

struct Bounds {
    int left, top, width, height;
};

// Lock edges, in the order left, top, right, bottom.
struct Locks {
    bool left, top, right, bottom;
};

// Applies a control's place in its owner and the edges it keeps its distance to.
inline void Place(platform::RectControl& control, Bounds bounds, Locks locks)
{
    control.SetLeft(bounds.left);
    control.SetTop(bounds.top);
    control.SetWidth(bounds.width);
    control.SetHeight(bounds.height);
    control.SetLockLeft(locks.left);
    control.SetLockTop(locks.top);
    control.SetLockRight(locks.right);
    control.SetLockBottom(locks.bottom);
}

}  // namespace brevola
