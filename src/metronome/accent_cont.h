#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ui.h"

namespace brevola {

// The accent buttons of the main window: one toggle per beat, eight to a row.
class accent_cont : public platform::ContainerControl {
public:
    // One accent button; Index k stands for beat k + 1.
    class bb : public platform::BevelButton {
    public:
        bb();
        explicit bb(int index);
    };

    void Layout() override;
    void CreateControls() override;
    void bb_Action(bb& button);
    void Event_Open() override;

    // The control array, by Index.
    std::vector<std::shared_ptr<class bb>> bb;

private:
    void _CreateControls0();
};

}  // namespace brevola
