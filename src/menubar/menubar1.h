#pragma once

#include <memory>

#include "platform/ui/menuitem.h"

namespace brevola {

// The one menu bar, File, Edit and View, shared by the application and every window but the
// about window, so its one check mark ("Show All at Startup") is one state everywhere.
class MenuBar1 : public platform::MenuBar {
public:
    // Builds the whole tree.
    MenuBar1();

    virtual void Untitled0();
    virtual void Untitled1();
    virtual void Untitled2();
};

namespace instance {
// The one menu bar, built on the first call.
std::shared_ptr<brevola::MenuBar1> MenuBar1();
// Drops the instance so the next call builds a fresh one (for tests).
void ResetMenuBar1();
}  // namespace instance

}  // namespace brevola
