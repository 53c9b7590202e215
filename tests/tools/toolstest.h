#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "metronome/menubar1.h"
#include "platform/headless/headlessbackend.h"
#include "settings/xmlpreferences.h"

namespace brevola::test {

// A headless event loop in virtual time, and a settings store opened, as at start-up, on a
// settings file in a private configuration folder.
class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brevola-tools-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
        XMLPreferences::prefs.reset();
        XMLPreferences::prefFile.reset();
        InitPrefFile("bv-settings.xml");
    }
    void TearDown() override
    {
        instance::ResetMenuBar1();
        XMLPreferences::prefs.reset();
        XMLPreferences::prefFile.reset();
        std::filesystem::remove_all(m_root);
    }

    std::filesystem::path SettingsFile() const { return m_root / "Brevola" / "bv-settings.xml"; }

    platform::headless::HeadlessBackend backend;

private:
    std::filesystem::path m_root;
};

}  // namespace brevola::test
