// "Clone To Volume" and "Clone To Procedurals" in a played document. A
// turned green box on the left is the volume cloner's source: its surface
// is voxelised into an 8 x 8 x 8 grid over its padded box and small red
// boxes are cloned onto the occupied cells, so red appears on and around
// the green box and nowhere else; with no voxels nothing red is drawn. The procedural cloner
// beside it has no procedural shape below it, so no cell lies in its band and
// it draws nothing of its yellow child. A 3D field that a box is voxelised
// into is a source too: red clones fill the field's dense cells about the
// box, and none without the link.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

class PlayerVolumeClonerPeerGpuTest : public ::testing::Test {
protected:
    struct VolumeCover {
        int red = 0, redRight = 0, green = 0, yellow = 0;
        double redX = 0, redY = 0, greenX = 0, greenY = 0; // sums, then means
    };

    VolumeCover Play(const std::string& name, const std::string& voxels, std::string& output)
    {
        const std::string document = ReplaceAll(ReadPlayerData("cloners/clone-to-volume.script"), "@VOXELS@", voxels);
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        VolumeCover c;
        for (const FramePixel& p : ReadPlayedFrame(png).pixels) {
            const Rgb& k = p.colour;
            if (k.r > 60 && k.r > 2 * k.g && k.r > 2 * k.b) {
                ++c.red;
                if (p.x >= 44) ++c.redRight;
                c.redX += p.x;
                c.redY += p.y;
            } else if (k.g > 40 && k.g > 2 * k.r && k.g > k.b) {
                ++c.green;
                c.greenX += p.x;
                c.greenY += p.y;
            } else if (k.r > 80 && k.g > 80 && k.b < k.r / 2) {
                ++c.yellow;
            }
        }
        if (c.red) c.redX /= c.red, c.redY /= c.red;
        if (c.green) c.greenX /= c.green, c.greenY /= c.green;
        return c;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerVolumeClonerPeerGpuTest, ClonesFillTheSourceSurfaceAndTheProceduralClonerDrawsNothing)
{
    std::string output, emptyOutput;
    const VolumeCover filled = Play("volume", "8", output);
    const VolumeCover empty = Play("no-voxels", "0", emptyOutput);
    EXPECT_EQ(output.find("procedural meshing is not available"), std::string::npos) << output;
    EXPECT_GT(filled.green, 30) << "the source box is drawn";
    EXPECT_GT(filled.red, 100) << "clones on the voxelised surface";
    EXPECT_EQ(filled.redRight, 0) << "no clone far from the source";
    // The clones lie about the source: their centre is the box's.
    EXPECT_NEAR(filled.redX, empty.greenX, 3.0);
    EXPECT_NEAR(filled.redY, empty.greenY, 3.0);
    EXPECT_EQ(filled.yellow, 0) << "the procedural cloner's child is not drawn";

    EXPECT_GT(empty.green, 30);
    EXPECT_EQ(empty.red, 0) << "no voxels, no clones";
}

TEST_F(PlayerVolumeClonerPeerGpuTest, AFieldSourcesDensityIsFilledWithClones)
{
    const std::string document = ReadPlayerData("cloners/clone-to-volume-field.script");
    const std::string linked =
        Replace(document, "@SOURCE@",
                "<InputLink guid=\"f1e1fc00-0000-4000-8000-000000000002\" inputName=\"Source Object\"/>");
    const auto redPixels = [this](const std::string& name, const std::string& text, int& left, int& right) {
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, text, 5, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        left = right = 0;
        for (const FramePixel& p : ReadPlayedFrame(png).pixels)
            if (p.colour.r > 60 && p.colour.r > 2 * p.colour.g && p.colour.r > 2 * p.colour.b) ++(p.x < 32 ? left : right);
    };
    int left = 0, right = 0;
    redPixels("field", linked, left, right);
    EXPECT_GT(left, 30) << "clones in the field's dense cells about the box";
    EXPECT_EQ(right, 0) << "none beside the field";
    redPixels("field-unlinked", Replace(document, "@SOURCE@", ""), left, right);
    EXPECT_EQ(left + right, 0);
}

} // namespace
