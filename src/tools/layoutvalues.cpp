#include "layoutvalues.h"

namespace brevola {

void SetPlainStyle(platform::TextControl& control)
{
    control.SetTextFont("System");
    control.SetTextSize(0);
    control.SetBold(false);
    control.SetItalic(false);
    control.SetUnderline(false);
    control.SetTabStop(true);
    control.SetEnabled(true);
    control.SetVisible(true);
    control.SetAutoDeactivate(true);
}

std::shared_ptr<platform::StaticText> AddLabel(platform::Window& window, const std::string& name,
                                               Bounds bounds, int tabIndex, const std::string& text)
{
    auto label = std::make_shared<platform::StaticText>();
    window.AddControl(name, label);
    label->SetTextUnit(0);
    Place(*label, bounds, kTopLeft);
    label->SetTabIndex(tabIndex);
    label->SetText(text);
    label->SetTextAlign(0);
    label->SetTextColor(platform::Color{0x000000});
    label->SetMultiline(false);
    SetPlainStyle(*label);
    return label;
}

}  // namespace brevola
