#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headlessbackend.h"
#include "tools/ptimer.h"

namespace {

class PtimerTest : public ::testing::Test {
protected:
    platform::headless::HeadlessBackend backend;
    std::shared_ptr<brevola::ptimer> window = brevola::instance::ptimer();
};

TEST_F(PtimerTest, CreatedHiddenStoppedAtZero)
{
    EXPECT_FALSE(window->Visible());
    EXPECT_EQ(window->Width(), 250);
    EXPECT_EQ(window->Height(), 117);
    EXPECT_EQ(window->Title(), "Practice Timer");
    EXPECT_EQ(window->ssbutton->Caption(), "Start");
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 00");
    EXPECT_EQ(window->SecondsElapsed, 0);
    EXPECT_FALSE(window->sectimer->Running());
    EXPECT_EQ(brevola::instance::ptimer(), window);
}

}  // namespace
