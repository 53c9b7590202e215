#include "backend.h"

#include "modalscope.h"
#include "platform/core/msgbox.h"

namespace platform {

namespace {
Backend* g_backend = nullptr;
}

Backend* CurrentBackend() { return g_backend; }

void SetBackend(Backend* backend)
{
    g_backend = backend;
    // Message boxes of the whole program go through the backend, behind the modal gate.
    SetMsgBoxSink(backend ? std::function<void(const std::string&)>(ShowModalMessage) : nullptr);
}

}  // namespace platform
