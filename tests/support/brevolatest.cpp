/*
 * Sets up and tears down the whole-program fixture. Each test gets its own empty temp folder, and
 * XDG_CONFIG_HOME points at its config subfolder for the test's lifetime; the old value, or its
 * absence, is put back afterwards. Teardown also resets module-level state: the menu bar, the beat
 * sounds and the settings store.
 */
#include "support/brevolatest.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "app/startup.h"
#include "menubar/menubar1.h"
#include "metronome/sounds.h"
#include "settings/xmlpreferences.h"

namespace brevola::test {

namespace {

// Names the folder by process id and test name, so parallel runs and tests stay apart. '/' is
// replaced because parameterized test names contain it. Leftovers from an earlier run are removed
// first.
std::filesystem::path PrivateFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    auto path = std::filesystem::temp_directory_path() /
                ("brevola-test-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

void ForgetSettings()
{
    XMLPreferences::prefs.reset();
    XMLPreferences::prefFile.reset();
}

}  // namespace

BrevolaTest::BrevolaTest() : m_temp(PrivateFolder())
{
    // Records whether the variable was set at all, so teardown can unset it rather than set it to
    // an empty value.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        m_hadConfig = true;
        m_oldConfig = old;
    }
    std::filesystem::create_directories(m_temp / "config");
    ::setenv("XDG_CONFIG_HOME", (m_temp / "config").c_str(), 1);
}

// The settings store is reset before the folder is removed, so nothing left in memory refers to
// the deleted files.
BrevolaTest::~BrevolaTest()
{
    // The backend's destructor (after this body) empties the registry and forgets the
    // application; what lives at module level is reset here.
    instance::ResetMenuBar1();
    ResetBeatSounds();
    ForgetSettings();
    if (m_hadConfig)
        ::setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(m_temp, ignored);
}

int BrevolaTest::Start() { return _Main(); }

std::filesystem::path BrevolaTest::SettingsFile() const
{
    return m_temp / "config" / "Brevola" / "bv-settings.xml";
}

// Forgetting the store after writing means Start reads the settings back from disk, as a fresh run
// would.
void BrevolaTest::WriteSettings(const std::function<void()>& set) const
{
    InitPrefFile("bv-settings.xml");
    set();
    WritePrefFile();
    ForgetSettings();
}

// Keeps only events of kind Sound, in the order recorded, and drops notes.
std::vector<std::string> BrevolaTest::SoundsPlayed() const
{
    std::vector<std::string> names;
    for (const auto& play : ui.AudioEvents())
        if (play.event.kind == platform::audio::AudioEvent::Kind::Sound)
            names.push_back(play.event.name);
    return names;
}

}  // namespace brevola::test
