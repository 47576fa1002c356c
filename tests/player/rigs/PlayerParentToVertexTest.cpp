// "Parent To Vertex" in a played document: a square OBJ model below the
// root's perspective camera (10 units back, zoom 3.2, the model 0.5 deep)
// carries an MDD deformer that holds the square 1.5 left of the centre
// until 0.2 s and 1.5 right of it from 0.3 s, and a parent-to-vertex node
// whose child is a small orange box. The model itself is hidden ("Visible"
// 0: it still deforms), so the frame's only covered pixels, read by
// ImageMagick, are the box's: their centre must lie where the chosen point
// of the deformed square projects. A vertex index past the model's last
// point takes the last; without "Low Latency" the read-back trails the GPU
// by three reads, so the box lags behind the moving square. Linked to the
// object through its "Source" input instead, the node places the box by the
// object's world matrix.
#include "PlayerTestSupport.h"

#include "support/MddBytes.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kWidth = 128, kHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kZoom = 3.2f, kDistance = 10.5f;

const char* const kQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n";

std::string LeftThenRight()
{
    std::vector<float> values;
    for (float dx : {-1.5f, -1.5f, 1.5f, 1.5f})
        for (float p : {-0.5f + dx, -0.5f, 0.0f, 0.5f + dx, -0.5f, 0.0f, 0.5f + dx, 0.5f, 0.0f, -0.5f + dx, 0.5f, 0.0f})
            values.push_back(p);
    return MddBytes(4, 4, {0.0f, 0.2f, 0.3f, 10.0f}, values);
}

// Where a point of the model's plane lands in the frame, in pixels.
void Project(float x, float y, float& px, float& py)
{
    const float aspect = float(kWidth) / float(kHeight);
    px = (x * kZoom / (kDistance * aspect) + 1.0f) * 0.5f * float(kWidth);
    py = (1.0f - y * kZoom / kDistance) * 0.5f * float(kHeight);
}

struct Coverage {
    int count = 0;
    float x = 0, y = 0; // centre of the covered pixels
};

Coverage Covered(const std::string& png)
{
    Coverage c;
    for (const auto& [x, y] : CoveredPixels(png)) {
        ++c.count;
        c.x += float(x) + 0.5f;
        c.y += float(y) + 0.5f;
    }
    if (c.count) {
        c.x /= float(c.count);
        c.y /= float(c.count);
    }
    return c;
}

class PlayerParentToVertexPeerGpuTest : public ::testing::Test {
protected:
    // The parent-to-vertex node below the object, or (linked) below the
    // root with the object linked to its "Source".
    std::string Play(const std::string& name, const std::string& vertex, bool lowLatency, int frame,
                     bool linked = false)
    {
        std::string document = ReadPlayerData(linked ? "parent-to-vertex-linked.script" : "parent-to-vertex.script");
        document = ReplaceAll(document, "@VERTEX@", vertex);
        document = ReplaceAll(document, "@LOWLATENCY@", lowLatency ? "1" : "0");
        const std::string archive = ZipPlayerProject(
            m_folder, name + ".zip", {{"Tessarine.script", document}, {"quad.obj", kQuad}, {"quad.mdd", LeftThenRight()}});
        const std::string out = "out-" + name;
        m_output =
                ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +nosetup 1 +document "
                            + ShellQuote(archive) + " +automatedtesting " + std::to_string(frame) + " "
                            + ShellQuote(m_folder.Disk(out)) + " +width " + std::to_string(kWidth) + " +height "
                            + std::to_string(kWidth) + " 2>&1; echo \"exit=$?\"");
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png")) return "";
        return m_folder.Disk(out + "/" + name + ".png");
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParentToVertexPeerGpuTest, TheBoxFollowsTheDeformedPoint)
{
    struct Case {
        const char* name;
        const char* vertex;
        bool lowLatency;
        int frame;
        float x, y; // where the box's centre lies in the model's plane
    };
    const Case cases[] = {
        {"left", "2", true, 2, -1.0f, 0.5f},        // point 2 of the square moved left
        {"right", "2", true, 15, 2.0f, 0.5f},       // and moved right
        {"fraction", "2.7", true, 15, 2.0f, 0.5f},  // 2.7 selects point 2
        {"past-end", "99", true, 15, 1.0f, 0.5f},   // the last point, 3
        {"negative", "-1", true, 15, 1.0f, -0.5f},  // point 0
        {"arrived", "2", true, 9, 2.0f, 0.5f},      // the frame the square arrives right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.vertex, c.lowLatency, c.frame);
        ASSERT_FALSE(png.empty()) << m_output;
        const Coverage box = Covered(png);
        ASSERT_GT(box.count, 4) << m_output;
        ASSERT_LT(box.count, 200) << "only the box is drawn";
        float px = 0, py = 0;
        Project(c.x, c.y, px, py);
        EXPECT_NEAR(box.x, px, 1.5f);
        EXPECT_NEAR(box.y, py, 1.5f);
    }
}

TEST_F(PlayerParentToVertexPeerGpuTest, ASourceLinkedObjectPlacesTheBoxByTheObjectsWorldMatrix)
{
    // Below the root, the point read is placed by the object's own world
    // matrix (its depth of 0.5 included), so the box lands where it does
    // below the object.
    for (const auto& [frame, x] : {std::pair{2, -1.0f}, std::pair{15, 2.0f}}) {
        SCOPED_TRACE(frame);
        const std::string png = Play("linked-" + std::to_string(frame), "2", true, frame, true);
        ASSERT_FALSE(png.empty()) << m_output;
        const Coverage box = Covered(png);
        ASSERT_GT(box.count, 4) << m_output;
        float px = 0, py = 0;
        Project(x, 0.5f, px, py);
        EXPECT_NEAR(box.x, px, 1.5f);
        EXPECT_NEAR(box.y, py, 1.5f);
    }
}

TEST_F(PlayerParentToVertexPeerGpuTest, WithoutLowLatencyTheBoxTrailsTheMotion)
{
    // At 0.3 s the square has just arrived right; the read-back of three
    // reads ago still sees it on its way.
    const std::string png = Play("trailing", "2", false, 9);
    ASSERT_FALSE(png.empty()) << m_output;
    const Coverage box = Covered(png);
    ASSERT_GT(box.count, 4) << m_output;
    float arrived = 0, left = 0, y = 0;
    Project(2.0f, 0.5f, arrived, y);
    Project(-1.0f, 0.5f, left, y);
    EXPECT_LT(box.x, arrived - 4.0f);
    EXPECT_GT(box.x, left - 1.5f);
    EXPECT_NEAR(box.y, y, 1.5f);
}

} // namespace
