#include "metronome/fswindow.h"

#include <tuple>

#include "menubar/menubar1.h"
#include "metronome/beatpanel.h"

namespace brevola {

namespace {
constexpr platform::Locks kAllEdges{true, true, true, true};
}  // namespace

void fswindow::Layout()
{
    SetMenuBar(instance::MenuBar1());
    ApplyLayout(*this, {455, 400, "Brevola (resizeable)", false, true, true});
}

void fswindow::CreateControls() { _CreateControls0(); }

// Panel and number stretch with the window on all four edges; the bar keeps its height and
// its distance to the bottom.
void fswindow::_CreateControls0()
{
    std::tie(Rectangle1, StaticText1) = AddBeatPanel(*this, {13, 14, 429, 347}, kAllEdges, 350);
    Rectangle1->SetTabIndex(0);
    StaticText1->SetMultiline(false);

    ProgressBar1 = AddCycleBar(*this, {13, 366, 429, 14}, {true, false, true, true});
    ProgressBar1->SetTabIndex(1);
}

namespace instance {
std::shared_ptr<brevola::fswindow> fswindow() { return platform::Accessor<brevola::fswindow>(); }
}  // namespace instance

}  // namespace brevola
