// A "Kinect2 Skeleton" played without a sensor: the project enables the
// Kinect 2, the program starts its manager, which warns once that the
// Kinect 2 is not available, the node says so once too, and the rig the skeleton
// binds by name (a null "Hips" two units right of the origin, with a box
// named after a joint under it) keeps its own transforms: the box's left
// edge stands on the view's centre line.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerKinect2SkeletonGpuTest, TheRigStaysStillWithoutASensor)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string frame = PlayToFrame(folder, "kinect2", ReadPlayerData("input/kinect2-skeleton.script"), 20, output);
    ASSERT_FALSE(frame.empty()) << output;
    // The program started the process's Kinect 2 manager, which found no
    // runtime and said so once, at warning level; the skeleton node said
    // so once too.
    const std::string source = "System\\Kinect2Manager(";
    const size_t disabled = output.find(source);
    ASSERT_NE(disabled, std::string::npos) << output;
    const std::string notice =
            ": WARNING: Kinect 2: not available on Linux (no Kinect 2 runtime); the project's Kinect 2 cameras "
            "deliver nothing\n";
    EXPECT_EQ(output.compare(output.find(": ", disabled), notice.size(), notice), 0) << output;
    EXPECT_EQ(output.find(source, disabled + source.size()), std::string::npos) << "said more than once\n" << output;
    const std::string node = "Kinect2 Skeleton: not available on Linux";
    EXPECT_NE(output.find(node), std::string::npos) << output;
    EXPECT_EQ(output.find(node, output.find(node) + 1), std::string::npos) << output;
    const FrameBounds box = TrimBounds(frame);
    ASSERT_GT(box.width, 2) << "no box in the frame";
    EXPECT_NEAR(box.x, 32, 1) << "the rig moved";
    EXPECT_GT(box.width, 20);
    EXPECT_NE(PngPixel(frame, box.x + box.width / 2, box.y + box.height / 2), PngPixel(frame, 0, 0));
}

} // namespace
