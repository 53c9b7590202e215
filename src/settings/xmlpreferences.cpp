#include "settings/xmlpreferences.h"

#include <optional>

#include "platform/core/msgbox.h"
#include "platform/core/specialfolder.h"
#include "platform/core/text.h"
#include "settings/xmldictionary.h"

namespace brevola {

namespace XMLPreferences {
std::shared_ptr<platform::Dictionary> prefs;
std::shared_ptr<platform::FolderItem> prefFile;
}  // namespace XMLPreferences

using platform::EndOfLine;
using platform::Variant;
using XMLPreferences::prefFile;
using XMLPreferences::prefs;

namespace {

void ShowMessage(const std::string& heading, const std::string& explanation)
{
    platform::MsgBox(heading + EndOfLine() + EndOfLine() + explanation);
}

std::shared_ptr<platform::FolderItem> SettingsFolder()
{
    const auto applicationData = platform::SpecialFolder::ApplicationData();
    return applicationData ? applicationData->Child("Brevola") : nullptr;
}

// The stored value when a getter may return it; nothing otherwise, after the
// message that says why.
Variant Stored(const std::string& key, const Variant& defaultValue, bool& usable)
{
    usable = false;
    if (NotInitialized() || !prefs->HasKey(key) || !RightType(key, defaultValue)) return {};
    usable = true;
    return prefs->Value(key);
}

void Store(const std::string& key, const Variant& value)
{
    if (NotInitialized() || !RightType(key, value)) return;
    prefs->SetValue(key, value);
}

// The bound file as it was found at start when it could not be read: its bytes are all that is
// left of the user's settings, so they are kept before the first write over them.
std::optional<platform::FileSnapshot> g_unreadableFile;

// Keeps the unreadable file as "<name>.unreadable" beside it, replacing an older copy; false
// when it could not be kept. Only while the file is still the one found unreadable: once
// another run of the program has kept it and saved over it, that run's copy stays.
bool KeepUnreadableFile()
{
    if (!g_unreadableFile) return true;
    const platform::FileSnapshot now = prefFile->Snapshot();
    if (!now.SameAs(*g_unreadableFile)) return true;
    if (!now.read) return false;
    const auto folder = prefFile->Parent();
    const auto copy = folder ? folder->Child(prefFile->Name() + ".unreadable") : nullptr;
    // A new copy is no easier to read than the file it copies.
    return copy && copy->Replace(now.bytes, now.mode);
}

}  // namespace

void InitPrefFile(const std::string& fileName)
{
    if (fileName.empty()) return;
    if (const auto folder = SettingsFolder(); folder && !folder->Exists()) folder->CreateAsFolder();

    // Looked up afresh on purpose: the file is named from the folder as it now stands.
    const auto folder = SettingsFolder();
    const auto file = folder ? folder->Child(fileName) : nullptr;
    if (!file) {
        ShowMessage("Error Creating Preferences File!!!", "The FolderItem was NIL! <InitPrefFile>");
        // With no folder for settings anywhere the run keeps them in memory, so the user hears
        // of it now and at the save, not at every change.
        if (!folder && !prefs) prefs = std::make_shared<platform::Dictionary>();
        return;
    }
    prefs = std::make_shared<platform::Dictionary>();
    prefFile = file;
    g_unreadableFile.reset();
    if (!file->Exists()) return;
    platform::FileSnapshot found = file->Snapshot();
    if (found.read && XMLDictionary::LoadXML(prefs, found.bytes)) return;
    g_unreadableFile = std::move(found);
    ShowMessage("Error Parsing the Preference File!!",
                "The FolderItem used may not be the correct type of file!");
}

void WritePrefFile()
{
    if (NotInitialized()) return;
    // A file that cannot be copied is not written over: the user keeps it.
    if (prefFile && KeepUnreadableFile() && XMLDictionary::SaveXML(prefs, *prefFile, false))
        g_unreadableFile.reset();
    else
        ShowMessage("Error Creating Preferences File!!!",
                    "You must call InitPrefFile to initialize the preferences first!");
    if (!prefFile) return;
    prefFile->SetMacType("TEXT");
    prefFile->SetMacCreator("ttxt");
}

std::string GetPrefString(const std::string& key, const std::string& defaultValue)
{
    bool usable;
    const Variant value = Stored(key, defaultValue, usable);
    return usable ? value.StringValue() : defaultValue;
}

std::int32_t GetPrefInteger(const std::string& key, std::int32_t defaultValue)
{
    bool usable;
    const Variant value = Stored(key, defaultValue, usable);
    return usable ? value.Int32Value() : defaultValue;
}

bool GetPrefBoolean(const std::string& key, bool defaultValue)
{
    bool usable;
    const Variant value = Stored(key, defaultValue, usable);
    return usable ? value.BooleanValue() : defaultValue;
}

std::shared_ptr<platform::Date> GetPrefDate(const std::string& key,
                                            const std::shared_ptr<platform::Date>& defaultValue)
{
    bool usable;
    const Variant value = Stored(key, defaultValue, usable);
    return usable ? value.DateValue() : defaultValue;
}

void SetPrefString(const std::string& key, const std::string& value) { Store(key, value); }
void SetPrefInteger(const std::string& key, std::int32_t value) { Store(key, value); }
void SetPrefBoolean(const std::string& key, bool value) { Store(key, value); }
void SetPrefDate(const std::string& key, const std::shared_ptr<platform::Date>& value)
{
    Store(key, value);
}

bool RightType(const std::string& key, const Variant& value)
{
    if (!prefs->HasKey(key)) return true;
    if (platform::VarType(prefs->Value(key)) == platform::VarType(value)) return true;
    ShowMessage("Preferences Error!",
                "This Key does not match the assigned Type!" + EndOfLine() + "Key: " + key);
    return false;
}

bool NotInitialized()
{
    // Settings without a file are those of a run that has no folder for them.
    if (prefs) return false;
    ErrorInitMsg();
    return true;
}

void ErrorInitMsg()
{
    ShowMessage("Error Creating Preferences File!!!",
                "You must call InitPrefFile() to initialize the preferences first!");
}

}  // namespace brevola
