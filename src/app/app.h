#pragma once

#include <memory>

#include "platform/ui/application.h"

namespace brevola {

// The application object: opens the settings and the windows when the application opens,
// and carries out the five menu commands that are the program's own. Each command returns
// true: it was handled. Event loop thread only.
class App : public platform::Application {
public:
    void Event_Open() override;
    virtual bool _AboutItem_Action();
    virtual bool _showtuning_Action();
    virtual bool _vfullscreen_Action();
    virtual bool _vptimer_Action();
    virtual bool _ViewShowAllatStartup_Action();

private:
    void OpenSettingsAndWindows();
};

namespace instance {
// The registered application object; nullptr before start-up registers it.
std::shared_ptr<brevola::App> App();
}  // namespace instance

}  // namespace brevola
