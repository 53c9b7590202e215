/*
 * Counts open modal boxes in one counter, so nested scopes keep the gate closed until the
 * outermost one ends.
 */
#include "modalscope.h"

#include <iostream>

#include "backend.h"

namespace platform {

namespace {
int g_depth = 0;
}

ModalScope::ModalScope() { ++g_depth; }

ModalScope::~ModalScope() { --g_depth; }

bool ModalScope::Active() { return g_depth > 0; }

void ShowModalMessage(const std::string& text)
{
    ModalScope modal;
    if (auto* backend = CurrentBackend())
        backend->MsgBox(text);
    else
        std::cerr << text << '\n';
}

}  // namespace platform
