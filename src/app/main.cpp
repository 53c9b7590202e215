#include "app/startup.h"
#include "menubar/menubar1.h"
#include "metronome/sounds.h"
#include "platform/audio/engine.h"
#include "platform/qt/qtbackend.h"
#include "platform/qt/quitsignalnotifier.h"
#include "platform/ui/application.h"
#include "platform/ui/windowregistry.h"
#include "settings/xmlpreferences.h"

// Wires the process: the audio engine (the sound server, looked for again whenever it goes; a
// silent null device only when libpulse cannot be set up), the Qt backend and the signals that
// end the program as its quit command does, then the program's own start-up and event loop.
int main(int argc, char** argv)
{
    platform::audio::Engine engine(platform::audio::OpenOutputDevice());
    platform::audio::Engine::SetCurrent(&engine);
    int status = 0;
    {
        platform::qt::QtBackend::PreferX11();
        platform::qt::QtBackend backend(argc, argv);
        const platform::qt::QuitSignalNotifier quitSignals;
        status = brevola::_Main();

        // The module-level objects go in a fixed order, while the backend still hears of
        // the controls that go with the windows.
        brevola::ResetBeatSounds();
        platform::WindowRegistry::Clear();
        platform::Application::Reset();
        brevola::instance::ResetMenuBar1();
        brevola::XMLPreferences::prefFile.reset();
        brevola::XMLPreferences::prefs.reset();
    }
    platform::audio::Engine::SetCurrent(nullptr);
    return status;
}
