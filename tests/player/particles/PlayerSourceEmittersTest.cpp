// "SDF Emitter", "Field Emitter" and "Video Feature Emitter" in played
// documents: below a "Particle Root" (deterministic), each emitter places
// its particles and a "Point Renderer" draws each as one white pixel over
// the magenta background; the root's camera looks 10 units down Z (zoom
// 3.2) into the player's 16:9 frame of a 128-wide request. ImageMagick
// draws the pictures; the frames are read back as pixels.
//
// - SDF: a loaded box (the cube of Debian's assimp test models, half-size
//   1.5, not drawn) is filled: every dot lies within the box's outline, and
//   dots spread over it. A volume side of 20 (not a power of two) fills it
//   too, and so does one of 100000, taken as 64 with a record.
// - Field: a hard disc of density (radius 0.5 of a 2D field whose cube is
//   scaled by 2) gives births only along the disc's edge, where the
//   density changes: the dots form a ring of radius 1 with an empty middle.
// - Video feature: the two inner crossings of a 48 x 32 checkerboard of
//   16-pixel squares are the corners every birth lands on, at (16.5, 16.5)
//   and (32.5, 16.5) of the picture, in the plane x = 2 px / 32 - 1,
//   y = 1 - 2 py / 32, found by the emitter or by a linked "Find Features"
//   node; a flat picture gives no dot.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kSourceWidth = 128, kSourceHeight = 72;

void SourceProject(float x, float y, float z, float& px, float& py)
{
    const float aspect = float(kSourceWidth) / float(kSourceHeight);
    const float depth = 10.0f + z;
    px = (x * 3.2f / (depth * aspect) + 1.0f) * 0.5f * float(kSourceWidth);
    py = (1.0f - y * 3.2f / depth) * 0.5f * float(kSourceHeight);
}

class PlayerSourceEmittersPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document,
                     std::vector<std::pair<std::string, std::string>> files, int frame)
    {
        files.insert(files.begin(), {"Tessarine.script", document});
        return PlayFilesToFrame(m_folder, name, files, frame, m_output,
                                " +width " + std::to_string(kSourceWidth) + " +height " + std::to_string(kSourceWidth));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerSourceEmittersPeerGpuTest, SDFEmitterFillsTheBox)
{
    float left = 0, top = 0, right = 0, bottom = 0;
    // The outline: the near face's corners project furthest out; a voxel
    // of the volume (3.35 / 16) around the box for the surface's band.
    const float half = 1.5f + 0.21f;
    SourceProject(-half, half, -half, left, top);
    SourceProject(half, -half, -half, right, bottom);
    // 100000 is out of range: 64 is used, with a record; its rows are
    // longer, so the walk reaches the box's inside later.
    for (const char* side : {"16", "20", "100000"}) {
        SCOPED_TRACE(side);
        const int frame = std::string(side) == "100000" ? 12 : 6;
        const std::string png =
                Play(std::string("sdf-") + side, ReplaceAll(ReadPlayerData("sdf-emitter-box.script"), "@SIDE@", side),
                     {{"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}}, frame);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("SDF Width 100000 is outside 16-256: 64 is used") != std::string::npos,
                  std::string(side) == "100000")
                << m_output;
        const auto lit = CoveredPixels(png);
        ASSERT_GT(lit.size(), 30u) << m_output;
        double column = 0;
        for (const auto& [x, y] : lit) {
            column += x;
            EXPECT_GE(float(x) + 1.0f, left);
            EXPECT_LE(float(x), right + 1.0f);
            EXPECT_GE(float(y) + 1.0f, top);
            EXPECT_LE(float(y), bottom + 1.0f);
        }
        EXPECT_NEAR(column / double(lit.size()), kSourceWidth / 2.0, 4.0) << "spread over the whole box";
    }
}

TEST_F(PlayerSourceEmittersPeerGpuTest, FieldEmitterTracesTheEdgeOfADisc)
{
    const std::string png = Play("field", ReadPlayerData("field-emitter-disc.script"), {}, 8);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const auto lit = CoveredPixels(png);
    ASSERT_GT(lit.size(), 30u) << m_output;
    float cx = 0, cy = 0;
    SourceProject(0, 0, 0, cx, cy);
    float nearest = 1e9f, furthest = 0.0f;
    for (const auto& [x, y] : lit) {
        const float r = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
        nearest = std::min(nearest, r);
        furthest = std::max(furthest, r);
    }
    // The disc's edge lies 1 unit from the centre; the steep texels lie
    // within three texels (0.1875 units) of it.
    float unit = 0, unused = 0;
    SourceProject(1.0f, 0.0f, 0.0f, unit, unused);
    unit -= cx;
    EXPECT_GT(nearest, 0.75f * unit) << "a ring with an empty middle";
    EXPECT_LT(furthest, 1.25f * unit) << "no birth beyond the edge";
}

TEST_F(PlayerSourceEmittersPeerGpuTest, VideoFeatureEmitterBirthsLandOnTheCrossings)
{
    const std::string board = MagickPicture(m_folder, "board",
                                            "-size 48x32 xc:black -fill white -draw \"rectangle 16,0 31,15\" "
                                            "-draw \"rectangle 0,16 15,31\" -draw \"rectangle 32,16 47,31\"");
    const std::string flat = MagickPicture(m_folder, "flat", "-size 48x32 xc:gray50");
    ASSERT_FALSE(board.empty());
    float spots[2][2];
    for (int s = 0; s < 2; ++s)
        SourceProject(2.0f * (16.5f + 16.0f * s) / 32.0f - 1.0f, 1.0f - 2.0f * 16.5f / 32.0f, 0.0f, spots[s][0],
                      spots[s][1]);
    // The emitter finds the corners of its "Image" itself, or takes those
    // of a linked "Find Features" node reading the picture from disk (the
    // emitter's own minimum distance of 30 would keep one of the two).
    const struct {
        const char* name;
        const char* document;
        const std::string& picture;
        bool dots;
    } cases[] = {
            {"own", "video-feature-emitter.script", board, true},
            {"linked", "video-feature-emitter-linked.script", board, true},
            {"flat", "video-feature-emitter.script", flat, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = ReplaceAll(ReadPlayerData(c.document), "@PICTURE@",
                                                m_folder.Disk(c.picture == board ? "board.png" : "flat.png"));
        const std::string png = Play(c.name, document, {{"images/picture.png", c.picture}}, 6);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        const auto lit = CoveredPixels(png);
        EXPECT_EQ(!lit.empty(), c.dots) << "no corner, no dot";
        int reached[2] = {0, 0};
        for (const auto& [x, y] : lit) {
            float best = 1e9f;
            int which = 0;
            for (int s = 0; s < 2; ++s) {
                const float d = std::hypot(float(x) + 0.5f - spots[s][0], float(y) + 0.5f - spots[s][1]);
                if (d < best) best = d, which = s;
            }
            EXPECT_LT(best, 1.5f) << x << "," << y;
            ++reached[which];
        }
        if (c.dots) {
            EXPECT_GT(reached[0], 0);
            EXPECT_GT(reached[1], 0);
        }
    }
}

} // namespace
