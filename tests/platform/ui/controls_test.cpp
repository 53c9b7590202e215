#include <gtest/gtest.h>

#include "platform/headless/headlessbackend.h"
#include "platform/ui/ui.h"

namespace {

TEST(SliderTest, ClampsAndRaisesOnlyOnChange)
{
    platform::Slider slider;
    slider.SetMinimum(1);
    slider.SetMaximum(240);
    int raised = 0;
    slider.ValueChanged = [&] { ++raised; };
    slider.SetValue(300);
    EXPECT_EQ(slider.Value(), 240);
    EXPECT_EQ(raised, 1);
    slider.SetValue(240);
    EXPECT_EQ(raised, 1);
}

}  // namespace
