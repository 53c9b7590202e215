#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headlessbackend.h"

namespace brevola::test {

// A test of the program as a whole, headless and in virtual time: a private settings folder
// (XDG_CONFIG_HOME) and the headless backend with its offline audio engine, which records
// every play. Start() runs the start-up as main() does. Everything is torn down afterwards: the
// windows and the application, the menu bar, the cached beat sounds and the settings store.
class BrevolaTest : public ::testing::Test {
protected:
    BrevolaTest();
    ~BrevolaTest() override;

    // _Main without the Qt backend: start-up, then the application's Open. Returns the code
    // of a Quit during start, else 0.
    int Start();

    // Moves virtual time on, firing the timers that fall due.
    void Advance(double ms) { ui.Advance(ms); }

    // The settings file the program reads and writes.
    std::filesystem::path SettingsFile() const;
    // Writes the settings file through the settings store, as a previous run would have left
    // it: set() calls the setters (SetPrefInteger("bpm_setting", 90)). Before Start.
    void WriteSettings(const std::function<void()>& set) const;

    // The plays recorded so far, sounds and notes, with their virtual time.
    const std::vector<platform::headless::HeadlessBackend::AudioRecord>& Plays() const
    {
        return ui.AudioEvents();
    }
    // File names of the sounds played so far, in order.
    std::vector<std::string> SoundsPlayed() const;
    void ForgetPlays() { ui.ClearAudioEvents(); }

    std::filesystem::path TempDir() const { return m_temp; }

private:
    std::filesystem::path m_temp;
    std::string m_oldConfig;
    bool m_hadConfig = false;

protected:
    // Declared last: made after the settings folder, gone before it.
    platform::headless::HeadlessBackend ui;
};

}  // namespace brevola::test
