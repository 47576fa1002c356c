// A "Gameplay Light Baker" played from what a bake saved: its room as
// ".dob" level geometry (written here from an OBJ quad), its probes as a
// ".probe" file and its light map as a ".dds" image made by ImageMagick.
// The baked room draws below the baker in its loaded light map and
// "Visualise Results" shows each probe as a sphere in the light of its
// coefficients; a probe file of another magic and a "Lightmap Width" of
// 5000 are recorded and the document plays on. A baker beside a quad shows
// the light map it bakes over part of the frame and its progress on the
// gameplay renderer beside it. A played bake of a wall under a lamp records
// its stages and draws the baked wall in the light it baked.
#include "PlayerTestSupport.h"
#include "core/system/Stream.h"
#include "fwd/lights/GameplayLightProbes.h"
#include "resource/RecordingHandler.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

class PlayerGameplayLightBakerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The room: one quad facing the camera, saved as the engine's object file.
        m_folder.Write("room.obj", "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n");
        RecordingHandler* handler = new RecordingHandler();
        Object* object = handler->LoadObject(m_folder.Engine("room.obj"));
        ASSERT_NE(object, nullptr);
        Core::MemStream stream;
        ASSERT_TRUE(object->WriteDOB(stream));
        m_dob.assign(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
        object->Release();
        handler->Release();

        // Three probes beside and above the room: one without light, one
        // of a constant orange term and a blue term growing towards -x, one
        // out of sight.
        Tessarine::Fwd::GameplayLightProbeList probes;
        probes.m_probes.resize(3);
        probes.m_probes[0].m_position[0] = -2.5f;
        probes.m_probes[1].m_position[0] = 2.5f;
        const float orange[3] = {2.0f, 1.0f, 0.5f};
        for (int c = 0; c < 3; ++c) probes.m_probes[1].m_coefficients[0][c] = orange[c];
        probes.m_probes[1].m_coefficients[3][2] = 1.0f;
        probes.m_probes[2].m_position[1] = 100.0f;
        probes.m_probes[2].m_coefficients[0][0] = 1.0f;
        const std::vector<uint8_t> block = probes.SaveProbes();
        m_probes.assign(reinterpret_cast<const char*>(block.data()), block.size());

        // The light map holds LogLuv texels: (61, 199, 125, 90) is a grey
        // light of 0.5.
        const std::string dds = m_folder.Disk("room.dds");
        RunCommand("convert -size 16x16 xc:'rgba(61,199,125,0.35294)' -define dds:compression=none "
                   "-define dds:mipmaps=0 DDS:" +
                   ShellQuote(dds));
        m_dds = ReadFile(dds);
        ASSERT_GT(m_dds.size(), 128u) << "ImageMagick made no DDS file";
    }

    std::string Play(const std::string& name, const char* width, const std::string& probes)
    {
        const std::string document = ReplaceAll(ReadPlayerData("lights/gameplay-baker.script"), "@WIDTH@", width);
        return PlayFilesToFrame(m_folder, name,
                                {{"Tessarine.script", document}, {"room.dob", m_dob}, {"room.probe", probes},
                                 {"room.dds", m_dds}},
                                2, m_output);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_dob, m_probes, m_dds, m_output;
};

TEST_F(PlayerGameplayLightBakerGpuTest, TheSavedRoomPlaysAndBadValuesAreRecorded)
{
    {
        SCOPED_TRACE("saved data");
        const std::string png = Play("baked-room", "64", m_probes);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("holds no probes"), std::string::npos) << m_output;
        // The room's white quad covers the middle in the loaded light; the
        // background shows at the edge.
        ExpectRgbNear(PixelRgb(png, 1, 1), {255, 0, 255}, 3, "background");
        ExpectRgbNear(PixelRgb(png, 32, 18), {128, 128, 128}, 8, "the baked room in its light map");

        // The probe at x -2.5 has no light; the one at x 2.5 shows its
        // constant term, 0.282095 x (2, 1, 0.5), in red and green, while its
        // blue term (basis -0.488603 x, weighed 0.325735 / 0.488603) lifts
        // blue on the sphere's -x side and takes it away on the other.
        ExpectRgbNear(PixelRgb(png, 14, 18), {0, 0, 0}, 3, "the probe without light");
        std::vector<Rgb> sphere;
        for (int x = 38; x < 64; ++x)
            if (const Rgb c = PixelRgb(png, x, 18); !RgbNear(c, {255, 0, 255}, 3)) sphere.push_back(c);
        ASSERT_GT(sphere.size(), 6u) << "the lit probe's sphere is missing";
        for (const Rgb& c : sphere) {
            EXPECT_NEAR(c.r, 144, 3);
            EXPECT_NEAR(c.g, 72, 3);
        }
        EXPECT_GT(sphere.front().b, 90) << "the -x side";
        EXPECT_LT(sphere.back().b, 10) << "the +x side";
        EXPECT_NEAR(sphere[sphere.size() / 2].b, 36, 20) << "the middle";
    }
    {
        SCOPED_TRACE("bad values");
        std::string wrong = m_probes;
        const int32_t magic = 999;
        std::memcpy(wrong.data(), &magic, 4);
        const std::string png = Play("bad-values", "5000", wrong);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_NE(m_output.find("\"Lightmap Width\" 5000 is not within 0..4096; clamped to 4096"), std::string::npos)
                << m_output;
        EXPECT_NE(m_output.find("room.probe holds no probes; the probes stay"), std::string::npos) << m_output;
        const Rgb room = PixelRgb(png, 32, 18);
        EXPECT_FALSE(room.r > 250 && room.g < 5 && room.b > 250) << "the baked room is missing\n" << m_output;
    }
}

TEST_F(PlayerGameplayLightBakerGpuTest, ABakerBesideAQuadShowsItsLightMapAndProgress)
{
    // The quad, the lamp and a gameplay renderer are the baker's siblings:
    // the baker takes the quad and the lamp as the scene to bake. The lamp
    // is a spot light, which the bake does not take, so the light map it
    // visualises decodes to 0 everywhere and shows 0.3 over clip x -0.5 to
    // 0.165 and y -0.5 to 0.682 (pixels 16 to 37 and 6 to 26). "Baking.."
    // is written in white along the top.
    const std::string floor = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 4 3 2 1\n";
    const std::string document = ReplaceAll(ReadPlayerData("lights/gameplay-baker-bake.script"), "@ACTIVE@", "1");
    const std::string png =
        PlayFilesToFrame(m_folder, "baking", {{"Tessarine.script", document}, {"floor.obj", floor}}, 4, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    ExpectRgbNear(PixelRgb(png, 1, 34), {255, 0, 255}, 3, "background");
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{17, 25}, {26, 16}, {36, 12}})
        ExpectRgbNear(PixelRgb(png, x, y), {77, 77, 77}, 3, "the light map's preview");
    ExpectRgbNear(PixelRgb(png, 14, 16), {255, 0, 255}, 3, "left of the preview");
    ExpectRgbNear(PixelRgb(png, 39, 16), {255, 0, 255}, 3, "right of the preview");
    // Over the magenta background only text brings green.
    int text = 0;
    for (const FramePixel& p : ReadFramePixelsFromFile(png))
        if (p.y < 6 && p.colour.g > 100) ++text;
    EXPECT_GT(text, 40) << "the progress text is missing";
}

TEST_F(PlayerGameplayLightBakerGpuTest, APlayedBakeDrawsTheBakedWallInItsLampsLight)
{
    // A white 2 x 2 wall facing the camera and a lamp of colour 0.5 one unit
    // in front of its centre, both the baker's siblings. The bake's lights
    // have no distance falloff, so the light baked at a point u from the
    // centre along the middle row is 0.5 / sqrt(1 + u^2); once the bake has
    // built the baked wall, only it draws, in that light.
    const std::string wall = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 4 3 2 1\n";
    const std::string png = PlayFilesToFrame(
            m_folder, "bake-run",
            {{"Tessarine.script", ReadPlayerData("lights/gameplay-baker-run.script")}, {"floor.obj", wall}}, 4,
            m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    for (const char* stage : {"triangle octree of 2 triangles from 1 objects", "bake sets laid out in a 32 x 32 light map",
                              "baked level geometry of 1 layers, 4 vertices, 2 triangles", "refinement iteration 1"})
        EXPECT_NE(m_output.find(stage), std::string::npos) << stage << "\n" << m_output;

    const std::vector<FramePixel> pixels = ReadFramePixelsFromFile(png);
    int height = 0;
    for (const FramePixel& p : pixels) height = std::max(height, p.y + 1);
    std::vector<Rgb> row(64);
    for (const FramePixel& p : pixels)
        if (p.y == height / 2 && p.x >= 0 && p.x < 64) row[size_t(p.x)] = p.colour;
    int left = 64, right = -1;
    for (int x = 0; x < 64; ++x)
        if (!RgbNear(row[size_t(x)], {255, 0, 255}, 3)) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GT(right - left, 8) << "the wall is missing\n" << m_output;
    const float centre = 0.5f * float(left + right + 1), half = 0.5f * float(right - left + 1);
    for (int x = left + 1; x < right; ++x) {
        const float u = (float(x) + 0.5f - centre) / half;
        const int expected = int(std::lround(255.0 * 0.5 / std::sqrt(1.0 + double(u) * u)));
        ExpectRgbNear(row[size_t(x)], {expected, expected, expected}, 12, "pixel " + std::to_string(x));
    }
}

} // namespace
