#pragma once

#include <memory>
#include <string>

#include "metronome/window1.h"
#include "settings/xmlpreferences.h"
#include "support/brevolatest.h"

namespace brevola::test {

// The program started headless with the main window at hand. Open() starts it on whatever
// settings the test wrote; a test that leaves it to SetUp gets the defaults, the stored volume
// already applied (setvol has fired) and no plays recorded.
class MainWindowTest : public BrevolaTest {
protected:
    void Open()
    {
        ASSERT_EQ(Start(), 0);
        w = instance::Window1();
    }

    void OpenAndSettle()
    {
        Open();
        Advance(w->setvol->Period());
        ForgetPlays();
    }

    // Moves the tempo slider to v so that its change event runs, even when it was at v.
    void SetTempoSlider(int v)
    {
        w->Slider1->SetValue(v == 240 ? 1 : 240);
        w->Slider1->SetValue(v);
    }

    void SetTraditional(bool on) { SetPrefBoolean("traditional_bpm", on); }

    std::shared_ptr<Window1> w;
};

}  // namespace brevola::test
