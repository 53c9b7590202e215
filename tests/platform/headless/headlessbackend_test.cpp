#include <gtest/gtest.h>

#include "platform/headless/headlessbackend.h"
#include "platform/ui/ui.h"

namespace {

TEST(HeadlessBackendTest, ClockStartsAtFixedValueAndAdvances)
{
    platform::headless::HeadlessBackend backend;
    EXPECT_EQ(platform::Microseconds(), platform::headless::HeadlessBackend::kStartMicroseconds);
    backend.Advance(5);
    EXPECT_EQ(platform::Microseconds(), platform::headless::HeadlessBackend::kStartMicroseconds + 5000);
}

}  // namespace
