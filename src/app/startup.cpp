#include "app/startup.h"

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "app/app.h"
#include "metronome/menubar1.h"
#include "platform/ui/backend.h"

namespace brevola {

namespace {

void ReportUnhandled(const std::string& what)
{
    if (auto* backend = platform::CurrentBackend())
        backend->ReportException(what);
    else
        std::cerr << "brevola: unhandled exception: " << what << "\n";
}

// The exception that ended the event loop through EndRunWith, rethrown once the loop is over.
std::exception_ptr g_runFailure;

}  // namespace

int _Main()
{
    try {
        _Startup();
        const int code = platform::Application::Run();
        if (g_runFailure) std::rethrow_exception(std::exchange(g_runFailure, nullptr));
        return code;
    } catch (const std::exception& e) {
        ReportUnhandled(e.what());
    } catch (...) {
        ReportUnhandled("unknown exception");
    }
    return 1;
}

void EndRunWith(std::exception_ptr failure)
{
    if (!g_runFailure) g_runFailure = std::move(failure);
    platform::Application::Quit(1);
}

void _Startup()
{
    _InitFileTypes();
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
}

void _InitFileTypes() {}

void _NewAppInstance()
{
    auto app = std::make_shared<App>();
    app->SetMenuBar(instance::MenuBar1());
    platform::Application::Register(app);
}

void _ApplicationAddMenuHandlers()
{
    // The platform holds the application until the process ends, so the handlers keep a plain
    // pointer rather than a reference count of their own owner.
    App* app = instance::App().get();
    app->AddMenuHandler("AboutItem", [app] { return app->_AboutItem_Action(); });
    app->AddMenuHandler("showtuning", [app] { return app->_showtuning_Action(); });
    app->AddMenuHandler("vfullscreen", [app] { return app->_vfullscreen_Action(); });
    app->AddMenuHandler("vptimer", [app] { return app->_vptimer_Action(); });
    app->AddMenuHandler("ViewShowAllatStartup",
                        [app] { return app->_ViewShowAllatStartup_Action(); });
}

}  // namespace brevola
