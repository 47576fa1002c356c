// "3D Object Outline" over a played deferred frame: the box of Debian's
// assimp test models (each face's corners with the face's normal, one
// material) turned by 45 degrees shows two faces that meet at a crease,
// with no step in object, material or depth there. Its "Normal Weight" is
// 0 in the first frame and 1 from the fifth, both frames of one run: the
// crease carries no line at weight 0, and at weight 1 the last column of
// the left face takes (1 - cos 90) - "Normal Threshold" 0.2 = 0.8 of the
// red line. Everything else on the middle row stays as it was.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kCreaseRow = 18, kCreaseUnweightedFrame = 1, kCreaseWeightedFrame = 5;

class PlayerOutlineCreasePeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerOutlineCreasePeerGpuTest, TheCreaseOfOneObjectIsOutlinedByItsNormalsAlone)
{
    const std::string png = PlayFilesToFrame(
            m_folder, "crease",
            {{"Tessarine.script", ReadPlayerData("postfx3d/outline-crease.script")},
             {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}},
            kCreaseWeightedFrame, m_output, " +automatedtestingalso " + std::to_string(kCreaseUnweightedFrame));
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const std::string plainPng =
            m_folder.Disk("out-crease/crease-" + std::to_string(kCreaseUnweightedFrame) + ".png");
    const PlayedFrame plain = ReadPlayedFrame(plainPng), weighted = ReadPlayedFrame(png);
    ASSERT_EQ(plain.width, weighted.width);
    ASSERT_GT(plain.height, kCreaseRow);

    // The box's span of the middle row; its first and last columns carry
    // the silhouette's line.
    int first = -1, last = -1;
    for (int x = 0; x < plain.width; ++x)
        if (!RgbNear(plain.At(x, kCreaseRow), {255, 0, 255}, 2)) {
            if (first < 0) first = x;
            last = x;
        }
    ASSERT_GT(last - first, 16) << "the box covers too little of the row";
    // The crease: where the unweighted frame's colour jumps most.
    auto jump = [&](int x) {
        const Rgb a = plain.At(x, kCreaseRow), b = plain.At(x + 1, kCreaseRow);
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    int crease = first + 2;
    for (int x = first + 2; x < last - 2; ++x)
        if (jump(x) > jump(crease)) crease = x;
    ASSERT_GT(crease, first + 3);
    ASSERT_LT(crease, last - 4);
    ASSERT_GT(jump(crease), 20) << "the two faces turn differently to the sun";

    const Rgb face = plain.At(crease, kCreaseRow);
    ExpectRgbNear(face, plain.At(crease - 1, kCreaseRow), 2, "weight 0: the crease keeps the face's colour");
    const Rgb lined{int(face.r + 0.8 * (255 - face.r) + 0.5), int(face.g * 0.2 + 0.5), int(face.b * 0.2 + 0.5)};
    ExpectRgbNear(weighted.At(crease, kCreaseRow), lined, 2, "weight 1: 0.8 of the line on the crease");
    for (int x = first + 1; x < last; ++x)
        if (x != crease)
            ExpectRgbNear(weighted.At(x, kCreaseRow), plain.At(x, kCreaseRow), 1,
                          "column " + std::to_string(x) + " off the crease");
}

} // namespace
