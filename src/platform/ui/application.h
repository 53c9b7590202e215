#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class MenuBar;
class MenuItem;
class Window;

// The application object: one per process, registered with Register. Its menu commands are
// bound by item name and reach it whichever window is in front. Event loop thread only.
class Application {
public:
    Application() = default;
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Raised once, on the event loop, when it starts.
    virtual void Event_Open() {}

    std::shared_ptr<platform::MenuBar> MenuBar() const { return m_menuBar; }
    void SetMenuBar(std::shared_ptr<platform::MenuBar> bar);

    // Binds the menu item of this name to a handler that says whether it handled the command.
    void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);

    // What choosing the item does: the quit item closes the open windows, oldest first
    // (each runs its Event_Close), then quits; any other item runs the handler bound to its
    // name. Returns whether the command was handled.
    bool InvokeMenuItem(const std::string& itemName);

    // Input entry points of the backend; false when nothing handled the command or a modal
    // box is open.
    bool UserChooseMenuItem(const std::string& itemName);
    // Ctrl+key in the window in front: the first item of its menu bar with "Cmd+key"; a
    // window without a menu bar answers no shortcut.
    bool UserShortcut(Window& front, const std::string& key);
    // The quit command from outside the windows (a signal that asks the program to end): what
    // the quit item does. False while a modal box is open.
    bool UserQuit();

    static void Register(std::shared_ptr<Application> app);
    static std::shared_ptr<Application> Current();

    // Runs the event loop (raising Event_Open first) and gives the exit code of Quit.
    static int Run();
    // Whether the application's Open handler is running now.
    static bool Opening();
    // Ends the event loop with this exit code; later calls change nothing.
    static void Quit(int code = 0);
    // The code of the first Quit, if any.
    static std::optional<int> QuitCode();
    // Forgets the registered application and any Quit (for tests).
    static void Reset();

private:
    bool Invoke(const std::string& itemName, const MenuItem* item);
    // Closes the open windows, oldest first (each runs its Event_Close), then quits.
    static void CloseAllAndQuit();

    std::shared_ptr<platform::MenuBar> m_menuBar;
    std::map<std::string, std::function<bool()>> m_handlers;
};

}  // namespace platform
