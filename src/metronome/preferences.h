#pragma once

// The settings store as the metronome uses it. Until the store joins the build, every getter
// answers its default and every setter and the write do nothing.
#if __has_include("settings/xmlpreferences.h")
#include "settings/xmlpreferences.h"
#else
#include <cstdint>
#include <string>

namespace brevola {
inline void InitPrefFile(const std::string&) {}
inline void WritePrefFile() {}
inline std::string GetPrefString(const std::string&, const std::string& defaultValue) { return defaultValue; }
inline std::int32_t GetPrefInteger(const std::string&, std::int32_t defaultValue) { return defaultValue; }
inline bool GetPrefBoolean(const std::string&, bool defaultValue) { return defaultValue; }
inline void SetPrefString(const std::string&, const std::string&) {}
inline void SetPrefInteger(const std::string&, std::int32_t) {}
inline void SetPrefBoolean(const std::string&, bool) {}
}  // namespace brevola
#endif
