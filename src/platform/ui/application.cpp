/*
 * Keeps the registered application and the quit code in file-level globals, and routes menu
 * commands to that application. Chosen items and shortcuts pass through DeliverInput to Invoke,
 * where a handler bound to the item's name wins. With no handler, only a quit item acts: it closes
 * every registered window and then quits. Run raises Event_Open under Deliver with the Opening
 * flag set, then runs the backend's loop or, with no backend, returns the recorded code.
 */
#include "application.h"

#include "backend.h"
#include "dispatch.h"
#include "menuitem.h"
#include "window.h"
#include "windowregistry.h"

namespace platform {

namespace {
std::shared_ptr<Application> g_app;
std::optional<int> g_quitCode;
bool g_opening = false;
}  // namespace

void Application::SetMenuBar(std::shared_ptr<platform::MenuBar> bar) { m_menuBar = std::move(bar); }

void Application::AddMenuHandler(const std::string& itemName, std::function<bool()> handler)
{
    m_handlers[itemName] = std::move(handler);
}

bool Application::InvokeMenuItem(const std::string& itemName)
{
    const auto item = m_menuBar ? m_menuBar->FindItem(itemName) : nullptr;
    return Invoke(itemName, item.get());
}

bool Application::Invoke(const std::string& itemName, const MenuItem* item)
{
    // An empty bound function counts as unbound, and a bound handler overrides even the quit item.
    if (auto it = m_handlers.find(itemName); it != m_handlers.end() && it->second)
        return it->second();
    if (dynamic_cast<const QuitMenuItem*>(item) == nullptr) return false;
    CloseAllAndQuit();
    return true;
}

void Application::CloseAllAndQuit()
{
    // Oldest first, so the main window's Close handler runs before the tool windows go.
    for (const auto& window : WindowRegistry::Windows()) window->Close();
    Quit(0);
}

bool Application::UserQuit()
{
    return detail::Deliver([] { CloseAllAndQuit(); });
}

bool Application::UserChooseMenuItem(const std::string& itemName)
{
    bool handled = false;
    detail::DeliverInput([&] { handled = InvokeMenuItem(itemName); });
    return handled;
}

bool Application::UserShortcut(Window& front, const std::string& key)
{
    const auto bar = front.MenuBar();
    if (!bar) return false;
    const auto item = bar->ItemForShortcut(key);
    if (!item) return false;
    bool handled = false;
    detail::DeliverInput([&] { handled = Invoke(item->Name(), item.get()); });
    return handled;
}

void Application::Register(std::shared_ptr<Application> app) { g_app = std::move(app); }

std::shared_ptr<Application> Application::Current() { return g_app; }

int Application::Run()
{
    const auto start = [] {
        // Copying g_app keeps the object alive through Event_Open even if Reset runs meanwhile.
        if (auto app = g_app) {
            struct Opening {
                Opening() { g_opening = true; }
                ~Opening() { g_opening = false; }
            } opening;
            detail::Deliver([&] { app->Event_Open(); });
        }
    };
    if (auto* backend = CurrentBackend()) return backend->Run(start);
    start();
    // No loop runs here, so this is the code of a Quit made during Event_Open, or 0.
    return g_quitCode.value_or(0);
}

void Application::Quit(int code)
{
    // Quit(1) followed by Quit(3) leaves the code at 1 and tells the backend only once.
    if (g_quitCode) return;
    g_quitCode = code;
    if (auto* backend = CurrentBackend()) backend->Quit(code);
}

std::optional<int> Application::QuitCode() { return g_quitCode; }

bool Application::Opening() { return g_opening; }

void Application::Reset()
{
    g_app.reset();
    g_quitCode.reset();
}

}  // namespace platform
