#include "app/app.h"

#include "app/startup.h"
#include "menubar/menubar1.h"
#include "metronome/fswindow.h"
#include "metronome/window1.h"
#include "settings/xmlpreferences.h"
#include "tools/aboutwindow.h"
#include "tools/ptimer.h"
#include "tools/tuningwindow.h"

namespace brevola {

namespace {

std::shared_ptr<platform::MenuItem> ShowAllItem()
{
    return instance::MenuBar1()->Child("VantoMenu")->Child("ViewShowAllatStartup");
}

}  // namespace

// The loop would go on after a failed Open with no window to close it by: the run ends
// instead, and _Main reports why.
void App::Event_Open()
{
    try {
        OpenSettingsAndWindows();
    } catch (...) {
        EndRunWith(std::current_exception());
    }
}

// The settings store opens before the main window, whose opening reads it. With
// show_all_windows the tool windows are placed around the main window: each shown first,
// then moved, top before left, every value read at the moment it is assigned.
void App::OpenSettingsAndWindows()
{
    InitPrefFile("bv-settings.xml");
    instance::Window1()->Show();
    if (!GetPrefBoolean("show_all_windows", false)) return;

    ShowAllItem()->SetChecked(true);

    instance::ptimer()->Show();
    instance::ptimer()->SetTop(instance::Window1()->Top());
    instance::ptimer()->SetLeft(instance::Window1()->Left() + instance::Window1()->Width());

    instance::tuningWindow()->Show();
    instance::tuningWindow()->SetTop(instance::Window1()->Top() + instance::Window1()->Height());
    instance::tuningWindow()->SetLeft(instance::Window1()->Left());

    instance::fswindow()->Show();
    instance::fswindow()->SetTop(instance::ptimer()->Top() + instance::ptimer()->Height());
    instance::fswindow()->SetLeft(instance::ptimer()->Left());
}

bool App::_AboutItem_Action()
{
    instance::aboutWindow()->Show();
    return true;
}

bool App::_showtuning_Action()
{
    instance::tuningWindow()->Show();
    return true;
}

bool App::_vfullscreen_Action()
{
    instance::fswindow()->Show();
    return true;
}

bool App::_vptimer_Action()
{
    instance::ptimer()->Show();
    return true;
}

// The check mark, not the stored setting, decides the new state; the file is written only
// when the main window closes.
bool App::_ViewShowAllatStartup_Action()
{
    if (ShowAllItem()->Checked()) {
        ShowAllItem()->SetChecked(false);
        SetPrefBoolean("show_all_windows", false);
    } else {
        ShowAllItem()->SetChecked(true);
        SetPrefBoolean("show_all_windows", true);
    }
    return true;
}

namespace instance {
std::shared_ptr<brevola::App> App()
{
    return std::dynamic_pointer_cast<brevola::App>(platform::Application::Current());
}
}  // namespace instance

}  // namespace brevola
