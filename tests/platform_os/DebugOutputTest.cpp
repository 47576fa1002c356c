/*
 * Captures standard error around one OutputDebugString call and expects the text unchanged, with
 * nothing added.
 */
#include "platform/os/DebugOutput.h"

#include <gtest/gtest.h>

namespace {

TEST(DebugOutputTest, WritesToStandardErrorUnlessRedirected)
{
    testing::internal::CaptureStderr();
    Tessarine::Platform::OutputDebugString("line one\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "line one\n");
}

} // namespace
