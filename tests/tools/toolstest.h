#pragma once

#include "settings/xmlpreferences.h"
#include "support/brevolatest.h"

namespace brevola::test {

// A tool window on its own: the program's headless fixture with the settings store opened on
// its file, as the application's Open does before any window exists.
class ToolsTest : public BrevolaTest {
protected:
    ToolsTest() { InitPrefFile("bv-settings.xml"); }
};

}  // namespace brevola::test
