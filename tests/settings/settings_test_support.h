/*
 * Shared helpers for the settings-store tests: the exact message texts the store shows, the text
 * around the root element of each file dialect, whole-file read and write helpers, and a fixture.
 * SettingsFixture clears the static XMLPreferences::prefs and prefFile before and after each test.
 * It points XDG_CONFIG_HOME at a config folder inside a fresh temporary folder and routes every
 * message box into m_messages. Tests then compare messages as strings, and build expected file
 * contents by joining a head, a body and a tail.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/dictionary.h"
#include "platform/core/msgbox.h"
#include "platform/core/variant.h"
#include "settings/xmlpreferences.h"

namespace platform {
// Shows a value's kind and text in test failures.
inline void PrintTo(const Variant& value, std::ostream* out)
{
    *out << "kind " << int(value.Type()) << " \"" << value.StringValue() << '"';
}
}  // namespace platform

namespace brevola::test {

// The settings store's messages, as the user reads them.
inline const std::string kMessage1 =
    "Error Creating Preferences File!!!\n\nThe FolderItem was NIL! <InitPrefFile>";
inline const std::string kMessage2 =
    "Error Parsing the Preference File!!\n\nThe FolderItem used may not be the correct type of "
    "file!";
inline const std::string kMessage3 =
    "Error Creating Preferences File!!!\n\nYou must call InitPrefFile to initialize the "
    "preferences first!";
// Differs from kMessage3 only by the parentheses after InitPrefFile; tests compare whole strings,
// so the two cannot stand in for each other.
inline const std::string kMessage4 =
    "Error Creating Preferences File!!!\n\nYou must call InitPrefFile() to initialize the "
    "preferences first!";
// Builds the type-mismatch message for one key, e.g. Message5("volume") ends in "Key: volume".
inline std::string Message5(const std::string& key)
{
    return "Preferences Error!\n\nThis Key does not match the assigned Type!\nKey: " + key;
}

// The text before the root element in each dialect.
inline const std::string kXmldictHead =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE xmldict PUBLIC \"-//Quillory//DTD XMLDICT 1.1//EN\" "
    "\"http://www.quillory.com/DTDs/XMLDictionary-1.1.dtd\">\n"
    "<xmldict version=\"1.1\">";
// Begins with a newline because every body entry begins with newline and tab, so the closing tag
// lands on its own line.
inline const std::string kXmldictTail = "\n</xmldict>\n";
inline const std::string kPlistHead =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>";
inline const std::string kPlistTail = "\n</dict>\n</plist>\n";

inline std::shared_ptr<platform::Dictionary> OneEntry(const platform::Variant& key,
                                                      const platform::Variant& value)
{
    auto dictionary = std::make_shared<platform::Dictionary>();
    dictionary->SetValue(key, value);
    return dictionary;
}

// Binary mode returns the bytes unchanged; if the file cannot be opened the stream yields nothing
// and the result is an empty string.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream creates or truncates the file and closes it at the end of the
    // statement, so the text is on disk before the next line.
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder per test, with the user's configuration folder inside it and
// every message box recorded instead of shown. Each test starts, as the
// program does, with the settings store uninitialised.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared first so a store bound by an earlier test in the same process does not leak into
        // this one.
        XMLPreferences::prefs.reset();
        XMLPreferences::prefFile.reset();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brevola-settings-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in pattern's own buffer, so pattern then names the created
        // folder; a null result ends the test here.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_config = m_root / "config";
        std::filesystem::create_directory(m_config);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        // The lambda captures this, so TearDown must clear the sink before the fixture is
        // destroyed.
        platform::SetMsgBoxSink([this](const std::string& text) { m_messages.push_back(text); });
    }
    void TearDown() override
    {
        XMLPreferences::prefs.reset();
        XMLPreferences::prefFile.reset();
        platform::SetMsgBoxSink(nullptr);
        // Removes the folder tree and everything the test wrote into it.
        std::filesystem::remove_all(m_root);
    }

    std::filesystem::path m_root;
    std::filesystem::path m_config;
    // Message texts in the order the store showed them.
    std::vector<std::string> m_messages;
};

}  // namespace brevola::test
