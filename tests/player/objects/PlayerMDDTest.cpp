// A point cache played through the real program: the project archive
// carries a square OBJ model, an MDD file written the way LightWave writes
// it and a document whose MDD deformer node hangs below the object node.
// The cache holds the square left of the centre until 0.2 s and right of it
// from 0.3 s: the frame's covered pixels, read by ImageMagick, sit left at
// the third frame and right at the sixteenth (frames are 1/30 s apart when
// testing). A cache that is shorter than its counts, or whose counts
// overflow, is refused with a log line and the square stays at rest in the
// middle.
//
// A chunk animation plays through the same document: Blender's MDD add-on
// writes the cache of two cubes that part while they turn, the engine's own
// chunk builder makes the ".mddchk" of it, and the frames drawn from the two
// files cover the same pixels.
#include "PlayerTestSupport.h"

#include "core/system/Ref.h"
#include "resource/MDDFile.h"
#include "resource/ObjectLayer.h"

#include "support/Command.h"
#include "support/MddBytes.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kMddSize = 64; // asked for; the player keeps its 16:9 frame

const char* const kQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n";

// The square's four corners moved to x + dx, in the OBJ's point order.
std::vector<float> Square(float dx)
{
    return {-0.5f + dx, -0.5f, 0.0f, 0.5f + dx, -0.5f, 0.0f, 0.5f + dx, 0.5f, 0.0f, -0.5f + dx, 0.5f, 0.0f};
}

std::string LeftThenRight()
{
    std::vector<float> values;
    for (float dx : {-1.5f, -1.5f, 1.5f, 1.5f}) {
        const std::vector<float> square = Square(dx);
        values.insert(values.end(), square.begin(), square.end());
    }
    return MddBytes(4, 4, {0.0f, 0.2f, 0.3f, 10.0f}, values);
}

// Covered pixels (not the magenta background) left and right of the
// frame's middle column.
struct MddCoverage {
    int left = 0;
    int right = 0;
};

class PlayerMDDPeerGpuTest : public ::testing::Test {
protected:
    // The frame's path, "" when the program failed or wrote none.
    std::string Play(const std::string& name, const std::string& mdd, int frame)
    {
        return PlayFiles(name,
                         {{"Tessarine.script", ReadPlayerData("mdd-object.script")}, {"quad.obj", kQuad}, {"quad.mdd", mdd}},
                         frame);
    }

    std::string PlayFiles(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                          int frame)
    {
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", files);
        const std::string out = "out-" + name;
        m_output =
                ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +nosetup 1 +document "
                            + ShellQuote(archive) + " +automatedtesting " + std::to_string(frame) + " "
                            + ShellQuote(m_folder.Disk(out)) + " +width " + std::to_string(kMddSize) + " +height "
                            + std::to_string(kMddSize) + " 2>&1; echo \"exit=$?\"");
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png")) return "";
        return m_folder.Disk(out + "/" + name + ".png");
    }

    static MddCoverage Covered(const std::string& png)
    {
        MddCoverage coverage;
        for (const auto& [x, y] : CoveredPixels(png)) (x < kMddSize / 2 ? coverage.left : coverage.right) += 1;
        return coverage;
    }

    // Covered pixels per column.
    static std::vector<int> Columns(const std::string& png)
    {
        std::vector<int> columns(kMddSize, 0);
        for (const auto& [x, y] : CoveredPixels(png))
            if (x >= 0 && x < kMddSize) ++columns[size_t(x)];
        return columns;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerMDDPeerGpuTest, TheSquareMovesAsTheCacheSays)
{
    // The player frames 64 x 36 pixels: at 10.5 units with zoom 3.2 a unit
    // square spans about 6 x 6 of them.
    const std::string early = Play("early", LeftThenRight(), 2);
    ASSERT_FALSE(early.empty()) << m_output;
    EXPECT_EQ(m_output.find("Mismatched vertex count"), std::string::npos) << m_output;
    const MddCoverage left = Covered(early);
    EXPECT_GT(left.left, 20) << m_output;
    EXPECT_EQ(left.right, 0);

    const std::string late = Play("late", LeftThenRight(), 15);
    ASSERT_FALSE(late.empty()) << m_output;
    const MddCoverage right = Covered(late);
    EXPECT_EQ(right.left, 0);
    EXPECT_GT(right.right, 20);
    EXPECT_NEAR(right.right, left.left, 8) << "the same square, moved";
}

TEST_F(PlayerMDDPeerGpuTest, BrokenCachesAreRefusedAndTheModelStaysAtRest)
{
    const std::string whole = LeftThenRight();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated", whole.substr(0, whole.size() - 4)},
        // 65536 x 65536 points x 12 bytes wraps a 32-bit size to nothing.
        {"oversized", MddBytes(65536, 65536, std::vector<float>(4, 0.0f), {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.bytes, 15);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_NE(m_output.find("unable to load MDD file: quad.mdd"), std::string::npos) << m_output;
        const MddCoverage rest = Covered(png);
        // Centred: half on each side.
        EXPECT_GT(rest.left, 10);
        EXPECT_NEAR(rest.left, rest.right, 6);
    }
}

// An OBJ's points and polygons as the layer the chunk builder reads.
class ObjLayer : public Tessarine::TessarineResource::ObjectLayer {
public:
    explicit ObjLayer(const std::string& obj) : ObjectLayer(nullptr)
    {
        auto data = std::make_unique<Tessarine::TessarineResource::LayerPolygonData>();
        std::istringstream lines(obj);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            if (tag == "v") {
                float p[3] = {};
                in >> p[0] >> p[1] >> p[2];
                m_pointSkin.emplace_back();
                m_pointSkin.back().SetDefaults();
                std::memcpy(m_pointSkin.back().m_position, p, 12);
            } else if (tag == "f") {
                const uint32_t first = uint32_t(data->m_pointIndices.size());
                int32_t index = 0;
                while (in >> index) data->m_pointIndices.push_back(index - 1);
                data->m_polygons.push_back({int32_t(data->m_pointIndices.size() - first), nullptr, first});
            }
        }
        m_numPoints = int32_t(m_pointSkin.size());
        SetPolygonData(std::move(data));
    }
    void Draw(void*, void*, void*) override {}
};

TEST_F(PlayerMDDPeerGpuTest, AChunkAnimationMovesThePiecesAsItsCacheDoes)
{
    ASSERT_EQ(RunCommand("blender -b --factory-startup --python "
                         + ShellQuote(TessTest::TestDataDir() + "/blender/two_pieces_mdd.py") + " -- "
                         + ShellQuote(m_folder.Disk("two.mdd")) + " " + ShellQuote(m_folder.Disk("two.obj"))
                         + " > /dev/null 2>&1"),
              0);
    const std::string obj = m_folder.Read("two.obj"), mdd = m_folder.Read("two.mdd");
    Tessarine::Core::Ref<Tessarine::TessarineResource::MDDFile> cache(new Tessarine::TessarineResource::MDDFile());
    ASSERT_TRUE(cache->Load(m_folder.Disk("two.mdd")));
    ObjLayer layer(obj);
    ASSERT_EQ(layer.m_numPoints, 16);
    Tessarine::Core::Ref<Tessarine::TessarineResource::MDDChunkAnimation> chunks(
            new Tessarine::TessarineResource::MDDChunkAnimation());
    cache->BuildChunkAnimation(*chunks, layer);
    ASSERT_EQ(chunks->m_numChunks, 2) << "one chunk a cube";
    ASSERT_TRUE(chunks->Save(m_folder.Disk("two.mddchk")));
    const std::string chk = m_folder.Read("two.mddchk");

    const std::string script = ReadPlayerData("mdd-object.script");
    auto play = [&](const std::string& name, bool chunked, int frame) {
        const std::string png = PlayFiles(
                name,
                {{"Tessarine.script", Replace(Replace(script, "quad.obj", "two.obj"), "quad.mdd",
                                              chunked ? "two.mddchk" : "two.mdd")},
                 {"two.obj", obj},
                 {chunked ? "two.mddchk" : "two.mdd", chunked ? chk : mdd}},
                frame);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("Mismatched vertex count"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("unable to load"), std::string::npos) << m_output;
        return png.empty() ? std::vector<int>(kMddSize, 0) : Columns(png);
    };
    // The covered columns' spread about the middle.
    auto spread = [](const std::vector<int>& columns) {
        double sum = 0, weight = 0;
        for (int x = 0; x < kMddSize; ++x) {
            sum += std::fabs(x + 0.5 - kMddSize / 2.0) * columns[size_t(x)];
            weight += columns[size_t(x)];
        }
        return weight > 0 ? sum / weight : 0.0;
    };
    std::vector<double> spreads;
    for (int frame : {0, 5, 15}) {
        SCOPED_TRACE(frame);
        const std::vector<int> plain = play("plain" + std::to_string(frame), false, frame);
        const std::vector<int> chunked = play("chunked" + std::to_string(frame), true, frame);
        int covered = 0, differ = 0;
        for (int x = 0; x < kMddSize; ++x) {
            covered += plain[size_t(x)];
            differ += std::abs(plain[size_t(x)] - chunked[size_t(x)]);
        }
        EXPECT_GT(covered, 40);
        EXPECT_LE(differ, covered / 10 + 2) << "the chunked pieces cover the plain cache's pixels";
        spreads.push_back(spread(plain));
        EXPECT_NEAR(spread(chunked), spreads.back(), 0.5);
    }
    // The pieces part: at rest about six pixels from the middle, at the end
    // about fourteen.
    EXPECT_GT(spreads[1], spreads[0] + 1.0);
    EXPECT_GT(spreads[2], spreads[0] + 5.0);
}

} // namespace
