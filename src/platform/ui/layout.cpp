/*
 * Sets whole groups of properties at once: a control's bounds and edge locks, a plain text style,
 * and fixed starting values for labels, push buttons, bevel buttons and windows. Callers pass only
 * what varies, such as text, captions, tab order and sizes. On a bevel button every setter goes
 * through Assign, so only values that differ from the current ones reach the backend.
 */
#include "layout.h"

#include "platform/core/color.h"

namespace platform {

void Place(RectControl& control, Bounds bounds, Locks locks)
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

void SetPlainStyle(TextControl& control)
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

void SetUpLabel(StaticText& label, const std::string& text, int textAlign, int tabIndex)
{
    label.SetText(text);
    label.SetTextAlign(textAlign);
    label.SetTextColor(kBlack);
    label.SetMultiline(false);
    label.SetTabIndex(tabIndex);
}

void SetUpPushButton(PushButton& button, const std::string& caption, bool isDefault, int tabIndex)
{
    button.SetCaption(caption);
    button.SetDefault(isDefault);
    button.SetCancel(false);
    button.SetTabStop(true);
    button.SetTabIndex(tabIndex);
}

void SetUpBevelButton(BevelButton& button, const std::string& caption, int buttonType)
{
    button.SetCaption(caption);
    button.SetButtonType(buttonType);
    // Setting Value from code raises no Action on a bevel button.
    button.SetValue(false);
    button.SetTextColor(kBlack);
    button.SetHasBackColor(false);
    button.SetBevel(0);
    // 3 and 1 equal the bevel button's field defaults, so on a fresh button these two calls report
    // nothing.
    button.SetCaptionAlign(3);
    button.SetCaptionPlacement(1);
    button.SetCaptionDelta(0);
    button.SetIconAlign(0);
    button.SetIconDX(0);
    button.SetIconDY(0);
    button.SetHasMenu(0);
    button.SetMenuValue(0);
    button.SetAcceptFocus(false);
}

void ApplyLayout(Window& window, const WindowLayout& layout)
{
    // Every window gets size limits from 64 to 32000 in each direction; only size, title,
    // visibility and resizing come from the layout.
    window.SetPlacement(0);
    window.SetWidth(layout.width);
    window.SetHeight(layout.height);
    window.SetMinWidth(64);
    window.SetMinHeight(64);
    window.SetMaxWidth(32000);
    window.SetMaxHeight(32000);
    window.SetFrame(0);
    window.SetComposite(false);
    window.SetHasBackColor(false);
    window.SetBackColor(kWhite);
    window.SetTitle(layout.title);
    window.SetVisible(layout.visible);
    window.SetFullScreen(false);
    window.SetMenuBarVisible(true);
    window.SetCloseButton(true);
    window.SetResizeable(layout.resizeable);
    window.SetLiveResize(layout.liveResize);
    window.SetMaximizeButton(false);
    window.SetMinimizeButton(true);
    window.SetMacProcID(0);
}

}  // namespace platform
