#pragma once

#include <functional>
#include <string>

namespace platform {

// Shows a modal message box and returns when the user has dismissed it. The
// backend installs the sink that shows it; with no sink the text goes to stderr.
void MsgBox(const std::string& text);

// Installs the sink that shows message boxes (an empty function removes it).
// Called on the event loop's thread, like MsgBox itself.
void SetMsgBoxSink(std::function<void(const std::string&)> sink);

}  // namespace platform
