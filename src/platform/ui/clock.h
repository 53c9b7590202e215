#pragma once

#include <string>

namespace platform {

// A microsecond clock; only differences between readings mean anything.
double Microseconds();

// Opens the address in the user's web browser.
void ShowURL(const std::string& url);

}  // namespace platform
