/*
 * Keeps the message sink in a function-local static, created on first use. MsgBox passes each text
 * to the sink when one is set, and otherwise prints the text to stderr followed by a newline.
 */
#include "platform/core/msgbox.h"

#include <cstdio>

namespace platform {

namespace {
std::function<void(const std::string&)>& Sink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}
}  // namespace

void MsgBox(const std::string& text)
{
    if (Sink()) {
        Sink()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void SetMsgBoxSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

}  // namespace platform
