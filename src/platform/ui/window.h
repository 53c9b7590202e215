#pragma once

#include <memory>
#include <string>

#include "controlowner.h"
#include "platform/core/color.h"

namespace platform {

class MenuBar;

// A window of the program. The platform builds it in one order (Build): the properties take
// their initial values in the constructor; Layout (menu bar first, then the layout values);
// CreateControls (each control added under its name, given its values, then its bindings);
// the controls' Open handlers (containers built and opened first); Event_Open. Left, Top,
// Width and Height are those of the content area, in screen pixels. Changing Width or Height
// moves and stretches the controls by their lock edges. Event loop thread only.
class Window : public ControlOwner {
public:
    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual void Layout() {}
    virtual void CreateControls() {}
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    // The key's text (" ", "n"); returns whether the key was consumed.
    virtual bool Event_KeyDown(const std::string& /*key*/) { return false; }

    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& v) { Assign(m_title, v, Property::Title); }
    int Left() const { return m_left; }
    void SetLeft(int v) { Assign(m_left, v, Property::Left); }
    int Top() const { return m_top; }
    void SetTop(int v) { Assign(m_top, v, Property::Top); }
    int Width() const { return m_width; }
    void SetWidth(int v);
    int Height() const { return m_height; }
    void SetHeight(int v);
    int MinWidth() const { return m_minWidth; }
    void SetMinWidth(int v) { Assign(m_minWidth, v, Property::MinWidth); }
    int MinHeight() const { return m_minHeight; }
    void SetMinHeight(int v) { Assign(m_minHeight, v, Property::MinHeight); }
    int MaxWidth() const { return m_maxWidth; }
    void SetMaxWidth(int v) { Assign(m_maxWidth, v, Property::MaxWidth); }
    int MaxHeight() const { return m_maxHeight; }
    void SetMaxHeight(int v) { Assign(m_maxHeight, v, Property::MaxHeight); }
    // 0 a document window.
    int Frame() const { return m_frame; }
    void SetFrame(int v) { Assign(m_frame, v, Property::Frame); }
    // 0 the platform's default placement.
    int Placement() const { return m_placement; }
    void SetPlacement(int v) { Assign(m_placement, v, Property::Placement); }
    bool Resizeable() const { return m_resizeable; }
    void SetResizeable(bool v) { Assign(m_resizeable, v, Property::Resizeable); }
    bool LiveResize() const { return m_liveResize; }
    void SetLiveResize(bool v) { Assign(m_liveResize, v, Property::LiveResize); }
    bool CloseButton() const { return m_closeButton; }
    void SetCloseButton(bool v) { Assign(m_closeButton, v, Property::CloseButton); }
    bool MinimizeButton() const { return m_minimizeButton; }
    void SetMinimizeButton(bool v) { Assign(m_minimizeButton, v, Property::MinimizeButton); }
    bool MaximizeButton() const { return m_maximizeButton; }
    void SetMaximizeButton(bool v) { Assign(m_maximizeButton, v, Property::MaximizeButton); }
    bool FullScreen() const { return m_fullScreen; }
    void SetFullScreen(bool v) { Assign(m_fullScreen, v, Property::FullScreen); }
    bool MenuBarVisible() const { return m_menuBarVisible; }
    void SetMenuBarVisible(bool v) { Assign(m_menuBarVisible, v, Property::MenuBarVisible); }
    bool Composite() const { return m_composite; }
    void SetComposite(bool v) { Assign(m_composite, v, Property::Composite); }
    bool HasBackColor() const { return m_hasBackColor; }
    void SetHasBackColor(bool v) { Assign(m_hasBackColor, v, Property::HasBackColor); }
    platform::Color BackColor() const { return m_backColor; }
    void SetBackColor(platform::Color v) { Assign(m_backColor, v, Property::BackColor); }
    int MacProcID() const { return m_macProcID; }
    void SetMacProcID(int v) { Assign(m_macProcID, v, Property::MacProcID); }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { Assign(m_visible, v, Property::Visible); }

    // The bar whose shortcuts the window answers; nullptr for none.
    std::shared_ptr<platform::MenuBar> MenuBar() const { return m_menuBar; }
    void SetMenuBar(std::shared_ptr<platform::MenuBar> bar);

    // Makes the window visible; one already on screen keeps its place in the stacking order and
    // the focus stays where it is (a minimised one is restored).
    void Show();
    // Runs Event_Close, takes the window out of the registry and stops its timers. Closing
    // a closed window does nothing.
    void Close();

    // Built by the accessor: Layout, CreateControls, controls' Open, Event_Open; the window
    // is registered before this. Runs once.
    void Build();
    // Finished opening (Event_Open returned) and not closed: its timers may run.
    bool IsOpen() const { return m_opened && !m_closed; }
    bool IsClosed() const { return m_closed; }

    // Input entry points of the backend. Each returns false when the event did not reach the
    // system's code (a modal box is open, or the window is closed); UserKeyDown returns
    // whether Event_KeyDown consumed the key.
    bool UserKeyDown(const std::string& key);
    bool UserClose();
    // Where the user or the window manager put the window, taken in as one change: the size
    // clamped to the minimum and maximum, the controls following their lock edges once. The
    // backend reported it, so it is not told of it again (that would send it back as a request).
    bool UserPlace(int left, int top, int width, int height);
    bool UserResize(int width, int height) { return UserPlace(m_left, m_top, width, height); }
    bool UserMove(int left, int top) { return UserPlace(left, top, m_width, m_height); }

    platform::Window* ContainingWindow() override { return this; }

private:
    template <class T>
    void Assign(T& field, const T& value, Property property)
    {
        if (field == value) return;
        field = value;
        Changed(property);
    }
    void Changed(Property property);
    // The controls follow their lock edges.
    void Stretch(int dw, int dh);

    std::string m_title;
    int m_left = 0;
    int m_top = 0;
    int m_width = 300;
    int m_height = 300;
    int m_minWidth = 64;
    int m_minHeight = 64;
    int m_maxWidth = 32000;
    int m_maxHeight = 32000;
    int m_frame = 0;
    int m_placement = 0;
    bool m_resizeable = true;
    bool m_liveResize = true;
    bool m_closeButton = true;
    bool m_minimizeButton = true;
    bool m_maximizeButton = true;
    bool m_fullScreen = false;
    bool m_menuBarVisible = true;
    bool m_composite = false;
    bool m_hasBackColor = false;
    platform::Color m_backColor{0xFFFFFF};
    int m_macProcID = 0;
    bool m_visible = true;
    std::shared_ptr<platform::MenuBar> m_menuBar;

    bool m_built = false;
    bool m_opened = false;
    bool m_closed = false;
};

}  // namespace platform
