#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/date.h"
#include "platform/core/dictionary.h"
#include "platform/core/folderitem.h"
#include "platform/core/variant.h"

// The settings store: typed settings in memory, bound to one XML file in the
// folder "Brevola" of the user's application-data folder. Problems are shown
// in a message box, after which getters give their defaults and refused
// setters change nothing. Call on the event loop's thread.
namespace brevola {

namespace XMLPreferences {
// The settings in memory and the file they belong to; the store is
// initialised when both are set, or when only the settings are: no folder for
// them could be found, and they live in memory for the run.
extern std::shared_ptr<platform::Dictionary> prefs;
extern std::shared_ptr<platform::FolderItem> prefFile;
}  // namespace XMLPreferences

// Binds the store to the file of that name and loads it when it exists.
void InitPrefFile(const std::string& fileName);
// Writes every setting to the file; setters change memory only.
void WritePrefFile();

std::string GetPrefString(const std::string& key, const std::string& defaultValue);
std::int32_t GetPrefInteger(const std::string& key, std::int32_t defaultValue);
bool GetPrefBoolean(const std::string& key, bool defaultValue);
std::shared_ptr<platform::Date> GetPrefDate(const std::string& key,
                                            const std::shared_ptr<platform::Date>& defaultValue);

void SetPrefString(const std::string& key, const std::string& value);
void SetPrefInteger(const std::string& key, std::int32_t value);
void SetPrefBoolean(const std::string& key, bool value);
// Stores the caller's date object itself.
void SetPrefDate(const std::string& key, const std::shared_ptr<platform::Date>& value);

// True unless a value of another kind is stored under the key (then it shows why).
bool RightType(const std::string& key, const platform::Variant& value);
// True, after showing why, when the store has not been initialised.
bool NotInitialized();
void ErrorInitMsg();

}  // namespace brevola
