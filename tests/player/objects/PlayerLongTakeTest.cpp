// assimp-testmodels' RotatingCube.3DS with its rotation track's last key
// moved to frame 2,147,483,647, the damage a few flipped bits do: its take
// then spans billions of frames (2,147,483,648 with the last key's), and
// the bake, bounded only by the number of matrices it may keep, baked
// millions of frames for most of a minute and most of a gigabyte. The take now keeps its first frames, says so
// naming the file, the take and the frames kept, and plays as the intact
// cube does at its start.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace TessTest;

namespace {

uint32_t LongTakeWord(const std::string& bytes, size_t at, size_t size)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, size);
    return value;
}

// The cube with the frame of its rotation track's last key set to the
// largest frame a key can name; "" when the track is not as expected.
std::string WithLastRotationKeyAtTheEnd(std::string bytes)
{
    // The track chunk (0xB021): its header, then flags, two words and the
    // key count; each key a frame, its flags (0: no spline values) and an
    // angle and axis.
    const size_t chunk = bytes.find(std::string("\x21\xb0", 2));
    if (chunk == std::string::npos || chunk + 20 > bytes.size()) return "";
    const uint32_t keys = LongTakeWord(bytes, chunk + 16, 4);
    const size_t first = chunk + 20, size = 22;
    if (keys < 3 || first + keys * size > bytes.size()) return "";
    for (uint32_t k = 0; k < keys; ++k)
        if (LongTakeWord(bytes, first + k * size + 4, 2) != 0) return "";
    const uint32_t end = 0x7fffffff;
    std::memcpy(&bytes[first + (keys - 1) * size], &end, 4);
    return bytes;
}

} // namespace

TEST(PlayerLongTakeGpuTest, ATakeOfBillionsOfFramesKeepsItsFirstFramesAndPlays)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string cube = ReadFile("/usr/share/assimp/models/3DS/RotatingCube.3DS");
    ASSERT_FALSE(cube.empty()) << "assimp-testmodels is needed";
    const std::string damaged = WithLastRotationKeyAtTheEnd(cube);
    ASSERT_FALSE(damaged.empty());
    const std::string document = ReplaceAll(ReplaceAll(ReadPlayerData("objects/fbx-one-scene.script"), "@MODEL@",
                                                       "cube.3ds"),
                                            "@SCALE@", "0.02");
    std::string intactOutput, damagedOutput;
    const std::string intact = PlayFilesToFrame(
            folder, "intact", {{"Tessarine.script", document}, {"scenes/cube.3ds", cube}}, 2, intactOutput);
    const std::string played = PlayFilesToFrame(
            folder, "damaged", {{"Tessarine.script", document}, {"scenes/cube.3ds", damaged}}, 2, damagedOutput);
    ASSERT_FALSE(intact.empty()) << intactOutput;
    ASSERT_FALSE(played.empty()) << damagedOutput;
    EXPECT_NE(damagedOutput.find("scenes\\cube.3ds: Take \"Take 001\": its span of 2147483648 frames is longer than "
                                 "a take may bake; only its first 131072 frames are kept"),
              std::string::npos)
            << damagedOutput;
    EXPECT_EQ(damagedOutput.find("exceed the limit"), std::string::npos) << damagedOutput;
    EXPECT_EQ(intactOutput.find("longer than a take may bake"), std::string::npos) << intactOutput;
    EXPECT_GT(CoveredPixels(intact).size(), 50u) << intactOutput;
    EXPECT_EQ(DifferingPixels(ReadFramePixels(intact), ReadFramePixels(played)), 0);
}
