#include "metronome/fswindow.h"

#include "metronome/layout.h"
#include "metronome/menubar1.h"

namespace brevola {

namespace {
constexpr platform::Color kBlack{0x000000};
constexpr platform::Color kWhite{0xFFFFFF};
constexpr Locks kAllEdges{true, true, true, true};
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
    Rectangle1 = std::make_shared<platform::Rectangle>();
    AddControl("Rectangle1", Rectangle1);
    Place(*Rectangle1, {13, 14, 429, 347}, kAllEdges);
    Rectangle1->SetFillColor(kBlack);
    Rectangle1->SetBorderWidth(1);
    Rectangle1->SetTopLeftColor(kBlack);
    Rectangle1->SetBottomRightColor(kBlack);
    Rectangle1->SetTabIndex(0);

    StaticText1 = std::make_shared<platform::StaticText>();
    AddControl("StaticText1", StaticText1);
    StaticText1->SetTextUnit(0);
    StaticText1->SetTextSize(350);
    Place(*StaticText1, {13, 14, 429, 347}, kAllEdges);
    StaticText1->SetParent(Rectangle1.get());
    StaticText1->SetText("0");
    StaticText1->SetTextColor(kWhite);
    StaticText1->SetBold(true);
    StaticText1->SetItalic(false);
    StaticText1->SetUnderline(false);
    StaticText1->SetTextFont("System");
    StaticText1->SetTextAlign(1);
    StaticText1->SetMultiline(false);
    StaticText1->SetTabIndex(0);

    ProgressBar1 = std::make_shared<platform::ProgressBar>();
    AddControl("ProgressBar1", ProgressBar1);
    Place(*ProgressBar1, {13, 366, 429, 14}, {true, false, true, true});
    ProgressBar1->SetMaximum(4);
    ProgressBar1->SetValue(0);
    ProgressBar1->SetTabIndex(1);
}

namespace instance {
std::shared_ptr<brevola::fswindow> fswindow() { return platform::Accessor<brevola::fswindow>(); }
}  // namespace instance

}  // namespace brevola
