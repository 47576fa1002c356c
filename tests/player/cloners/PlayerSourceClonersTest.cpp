// The cloners that take their clones from a source, in played documents.
// "Clone To Mesh" puts a small red box on each of the eight points of
// Debian's assimp test box (scaled to corners at +-1, itself not shown);
// "First Clone" 4 keeps the points of its +x half; over a quad's texture
// space (the quad drawn in texture space first) 4 x 4 clones lie on a grid
// over the quad. "Clone To Spline" spreads
// four red boxes over a spline between two nulls at y = 1 (the first at the
// spline's start, none at its end) and "Clone To Transform Array" puts a
// green box on each of two nulls at y = -1, in one document. "Clone To
// Particles" follows a particle of a system whose emitter stands still.
// Bad counts (NaN, negative, 1e9) and a cloner without children: a record,
// no crash, the frame written. The root's perspective camera looks down Z
// from -distance with zoom 3.2.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr float kSourceClonerZoom = 3.2f;
const Rgb kSourceClonerBackground{51, 102, 204};
const char* const kSourceClonerMarkerLink = "<ChildLink guid=\"3c1d7e20-6a4b-4f0e-9d21-5b7a9c0e1f04\" subNodeId=\"\"/>";

class PlayerSourceClonersPeerGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const std::string& document, int frame = 3,
                     const std::vector<std::pair<std::string, std::string>>& files = {})
    {
        std::vector<std::pair<std::string, std::string>> all = {{"Tessarine.script", document}};
        all.insert(all.end(), files.begin(), files.end());
        const std::string png = PlayFilesToFrame(m_folder, name, all, frame, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("unable to create effect"), std::string::npos) << m_output;
        return ReadPlayedFrame(png);
    }

    // Where a point lands in the frame, in pixels, for a camera at z =
    // -distance.
    static void Project(const PlayedFrame& f, float distance, float x, float y, float z, float& px, float& py)
    {
        const float aspect = float(f.width) / float(f.height), d = distance + z;
        px = (x * kSourceClonerZoom / (d * aspect) + 1.0f) * 0.5f * float(f.width);
        py = (1.0f - y * kSourceClonerZoom / d) * 0.5f * float(f.height);
    }

    // Whether a pixel of the colour lies within the radius of the point.
    static bool ColourNear(const PlayedFrame& f, float px, float py, const Rgb& colour, float radius = 1.5f)
    {
        for (const FramePixel& p : f.pixels)
            if (RgbNear(p.colour, colour, 40) && std::hypot(float(p.x) + 0.5f - px, float(p.y) + 0.5f - py) <= radius)
                return true;
        return false;
    }

    static int CountColour(const PlayedFrame& f, const Rgb& colour)
    {
        int n = 0;
        for (const FramePixel& p : f.pixels) n += RgbNear(p.colour, colour, 40) ? 1 : 0;
        return n;
    }

    // The mesh document: box.obj's points (mode 0, the source not shown) or
    // a quad's texture space (mode 4, 4 x 4 clones, the quad shown).
    std::string MeshDocument(const std::string& num, const std::string& first, bool child = true, int mode = 0) const
    {
        std::string document = ReadPlayerData("cloners/clone-to-mesh.script");
        document = ReplaceAll(document, "@MODE@", std::to_string(mode));
        document = ReplaceAll(document, "@OBJECT@", mode == 4 ? "quad.obj" : "box.obj");
        document = ReplaceAll(document, "@VISIBLE@", mode == 4 ? "1" : "0");
        document = ReplaceAll(document, "@SCALE@", mode == 4 ? "0.4" : "1");
        document = ReplaceAll(document, "@NUM@", num);
        document = ReplaceAll(document, "@FIRST@", first);
        return ReplaceAll(document, "@CHILD@", child ? kSourceClonerMarkerLink : "");
    }

    std::vector<std::pair<std::string, std::string>> BoxFile() const
    {
        return {{"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}};
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerSourceClonersPeerGpuTest, CloneToMeshPutsACloneOnEveryPointOfTheBox)
{
    ASSERT_FALSE(ReadFile("/usr/share/assimp/models/OBJ/box.obj").empty()) << "assimp-testmodels is needed";
    const Rgb red{255, 0, 0};
    const PlayedFrame all = Play("mesh-all", MeshDocument("100", "0"), 3, BoxFile());
    const PlayedFrame half = Play("mesh-half", MeshDocument("100", "4"), 3, BoxFile());
    ASSERT_GT(all.width, 0);
    ASSERT_GT(half.width, 0);
    for (int corner = 0; corner < 8; ++corner) {
        const float x = corner & 1 ? 1.0f : -1.0f, y = corner & 2 ? 1.0f : -1.0f, z = corner & 4 ? 1.0f : -1.0f;
        float px, py;
        Project(all, 5.0f, x, y, z, px, py);
        EXPECT_TRUE(ColourNear(all, px, py, red)) << "a clone at corner " << x << ", " << y << ", " << z;
        // Points 4 to 7 of the file are its +x half.
        EXPECT_EQ(ColourNear(half, px, py, red), x > 0) << "First Clone 4, corner " << x << ", " << y << ", " << z;
    }
    // The source itself is not shown: the middle is background.
    EXPECT_TRUE(RgbNear(all.At(all.width / 2, all.height / 2), kSourceClonerBackground, 3)) << m_output;
    EXPECT_EQ(m_output.find("numCloneableChildren"), std::string::npos) << m_output;
}

TEST_F(PlayerSourceClonersPeerGpuTest, CloneToMeshOverTextureSpaceLaysAGridOnTheQuad)
{
    // A quad from -0.5 to 0.5 (-1 to 1 under the source's scale of 2) whose
    // texture space runs from corner to corner: clones at u and v of 0,
    // 0.25, 0.5 and 0.75.
    const std::string quad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\n"
                             "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n";
    const PlayedFrame f = Play("mesh-uv", MeshDocument("100", "0", true, 4), 3, {{"quad.obj", quad}});
    ASSERT_GT(f.width, 0);
    const Rgb red{255, 0, 0};
    float px, py;
    Project(f, 5.0f, 0, 0, 0, px, py);
    const int row = int(py);
    // Along the middle row: a clone on each column but the quad's far edge
    // (u = 1 is not a grid point).
    for (float x : {-1.0f, -0.5f, 0.0f, 0.5f}) {
        Project(f, 5.0f, x, 0, 0, px, py);
        EXPECT_TRUE(ColourNear(f, px, float(row) + 0.5f, red, 1.5f)) << "a clone at x " << x << m_output;
    }
    Project(f, 5.0f, 1, 0, 0, px, py);
    EXPECT_FALSE(ColourNear(f, px, float(row) + 0.5f, red, 1.0f)) << "none on the far edge";
    // Sixteen clones: four rows of four.
    int rows = 0;
    bool inRow = false;
    Project(f, 5.0f, -0.5f, 0, 0, px, py);
    for (int y = 0; y < f.height; ++y) {
        const bool covered = RgbNear(f.At(int(px), y), red, 40);
        rows += covered && !inRow ? 1 : 0;
        inRow = covered;
    }
    EXPECT_EQ(rows, 4);
}

TEST_F(PlayerSourceClonersPeerGpuTest, CloneToSplineAndTransformArrayFollowTheirSources)
{
    std::string document = ReadPlayerData("cloners/clone-to-spline-and-array.script");
    document = ReplaceAll(ReplaceAll(document, "@SPLINE_NUM@", "4"), "@ARRAY_NUM@", "100");
    const PlayedFrame f = Play("spline-array", document);
    ASSERT_GT(f.width, 0);
    const Rgb red{255, 0, 0}, green{0, 255, 0};
    float px, py;
    // Four clones at t = 0, 0.25, 0.5, 0.75: one on the spline's start,
    // none on its end.
    Project(f, 10.0f, -2, 1, 0, px, py);
    EXPECT_TRUE(ColourNear(f, px, py, red)) << "a clone at the spline's start";
    Project(f, 10.0f, 2, 1, 0, px, py);
    EXPECT_FALSE(ColourNear(f, px, py, red)) << "no clone at the spline's end";
    // Boxes apart along the spline's row, one in the middle (t = 0.5 of a
    // symmetric spline).
    Project(f, 10.0f, 0, 1, 0, px, py);
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < f.width; ++x) {
        const bool covered = RgbNear(f.At(x, int(py)), red, 40);
        runs += covered && !inRun ? 1 : 0;
        inRun = covered;
    }
    EXPECT_GE(runs, 3) << "clones apart along the spline";
    EXPECT_TRUE(ColourNear(f, px, py, red)) << "a clone in the middle";
    // The transform array's two entries, each with a clone.
    for (float x : {-1.0f, 1.0f}) {
        Project(f, 10.0f, x, -1, 0, px, py);
        EXPECT_TRUE(ColourNear(f, px, py, green)) << "a clone on the entry at x " << x;
    }
    Project(f, 10.0f, 0, -1, 0, px, py);
    EXPECT_FALSE(ColourNear(f, px, py, green, 1.0f)) << "nothing between the entries";
}

TEST_F(PlayerSourceClonersPeerGpuTest, CloneToParticlesFollowsALiveParticle)
{
    for (const char* x : {"1", "-1.5"}) {
        SCOPED_TRACE(x);
        std::string document = ReadPlayerData("cloners/clone-to-particles.script");
        document = ReplaceAll(ReplaceAll(document, "@EMITTER_X@", x), "@NUM@", "1");
        const PlayedFrame f = Play(std::string("particles") + x, document, 10);
        ASSERT_GT(f.width, 0);
        float px, py;
        Project(f, 10.0f, std::stof(x), 0.5f, 0, px, py);
        EXPECT_TRUE(ColourNear(f, px, py, Rgb{255, 128, 0}, 2.0f)) << m_output;
        EXPECT_LT(CountColour(f, Rgb{255, 128, 0}), 200) << "one box";
    }
}

TEST_F(PlayerSourceClonersPeerGpuTest, BadCountsAndNoChildrenAreRecordedAndTheFrameIsWritten)
{
    const Rgb red{255, 0, 0};
    struct Case {
        const char* m_name;
        const char* m_num;
        bool m_child;
        const char* m_record;
        bool m_clones;
    };
    const Case cases[] = {
        {"nan", "nan", true, "is not a count", false},
        {"negative", "-5", true, "is not a count", false},
        {"huge", "1e9", true, "is above 262144", true},
        {"no-children", "100", false, "numCloneableChildren", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        const PlayedFrame f = Play(std::string("bad-") + c.m_name, MeshDocument(c.m_num, "0", c.m_child), 3, BoxFile());
        ASSERT_GT(f.width, 0) << m_output;
        EXPECT_NE(m_output.find(c.m_record), std::string::npos) << m_output;
        EXPECT_EQ(CountColour(f, red) > 0, c.m_clones);
    }
    std::string document = ReadPlayerData("cloners/clone-to-spline-and-array.script");
    document = ReplaceAll(ReplaceAll(document, "@SPLINE_NUM@", "nan"), "@ARRAY_NUM@", "-1");
    const PlayedFrame f = Play("bad-spline-array", document);
    ASSERT_GT(f.width, 0) << m_output;
    EXPECT_EQ(CountColour(f, Rgb{0, 255, 0}) + CountColour(f, red), 0) << "no clones for counts that are none";
    EXPECT_NE(m_output.find("is not a count"), std::string::npos) << m_output;
}

} // namespace
