#pragma once

namespace platform {

// Names a property whose change the model reports to the backend. One list for windows,
// controls and menu items, so a backend can handle them in one switch.
enum class Property {
    // Window
    Title, Left, Top, Width, Height, MinWidth, MinHeight, MaxWidth, MaxHeight, Frame,
    Placement, Resizeable, LiveResize, CloseButton, MinimizeButton, MaximizeButton,
    FullScreen, MenuBarVisible, Composite, HasBackColor, BackColor, MacProcID, Visible,
    MenuBar,
    // RectControl (Left, Top, Width, Height, Visible shared with Window)
    LockLeft, LockTop, LockRight, LockBottom, Enabled, TabIndex, TabStop, AcceptFocus,
    AutoDeactivate, TabPanelIndex, HelpTag, Parent,
    // Text of controls
    Caption, Text, TextColor, TextFont, TextSize, TextUnit, Bold, Italic, Underline,
    TextAlign, Multiline,
    // Values
    Value, Minimum, Maximum, LineStep, PageStep, LiveScroll, TickStyle, State,
    // Buttons
    ButtonType, Default, Cancel, Bevel, CaptionAlign, CaptionPlacement, CaptionDelta,
    IconAlign, IconDX, IconDY, HasMenu, MenuValue,
    // Rectangle
    FillColor, BorderWidth, TopLeftColor, BottomRightColor,
    // ContainerControl
    EraseBackground, AcceptTabs, UseFocusRing,
    // Timer
    Mode, Period,
    // NotePlayer
    Instrument,
    // MenuItem
    Name, KeyboardShortcut, AutoEnable, Checked, Items,
};

}  // namespace platform
