#include "layoutvalues.h"

namespace brevola {

void ApplyToolWindowValues(platform::Window& window, int width, int height,
                           const std::string& title, bool visible)
{
    window.SetWidth(width);
    window.SetHeight(height);
    window.SetTitle(title);
    window.SetVisible(visible);
    window.SetFrame(0);
    window.SetPlacement(0);
    window.SetCloseButton(true);
    window.SetMinimizeButton(true);
    window.SetMaximizeButton(false);
    window.SetResizeable(false);
    window.SetLiveResize(true);
    window.SetMinWidth(64);
    window.SetMinHeight(64);
    window.SetMaxWidth(32000);
    window.SetMaxHeight(32000);
    window.SetMenuBarVisible(true);
    window.SetComposite(false);
    window.SetFullScreen(false);
    window.SetHasBackColor(false);
    window.SetBackColor(platform::Color{0xFFFFFF});
    window.SetMacProcID(0);
}

void SetBounds(platform::RectControl& control, int left, int top, int width, int height)
{
    control.SetLeft(left);
    control.SetTop(top);
    control.SetWidth(width);
    control.SetHeight(height);
    control.SetLockLeft(true);
    control.SetLockTop(true);
    control.SetLockRight(false);
    control.SetLockBottom(false);
}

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
                                               int left, int top, int width, int height,
                                               int tabIndex, const std::string& text)
{
    auto label = std::make_shared<platform::StaticText>();
    window.AddControl(name, label);
    label->SetTextUnit(0);
    SetBounds(*label, left, top, width, height);
    label->SetTabIndex(tabIndex);
    label->SetText(text);
    label->SetTextAlign(0);
    label->SetTextColor(platform::Color{0x000000});
    label->SetMultiline(false);
    SetPlainStyle(*label);
    return label;
}

}  // namespace brevola
