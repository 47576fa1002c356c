// "Apply Colour LUT": 8-bit ramps through 17^3 and 33^3 grades and a 1D
// table against ffmpeg's lut3d (tetrahedral) and lut1d (nearest) reading
// the same ".cube" files; the working-space power table and its round trip
// on the GPU; a node without a usable table leaves the image.
#include "PostEffectTestSupport.h"

#include "core/system/Ref.h"
#include "fwd/postfx/ColourLUTPostProcess.h"
#include "fwd/shading/CubeLUTFile.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace TessTest;

namespace {

using Fwd::ColourLUTPostProcess;
using ColourLutGrade = std::function<void(float r, float g, float b, float out[3])>;

// A ".cube" text: 3D entries red fastest, or 1D entries.
std::string ColourLutCubeText(int dimensions, int size, const ColourLutGrade& grade)
{
    // The text holds a title, a size line and size or size^3 rows. The size has to be at least 2,
    // because every coordinate is divided by size - 1.
    std::string text = "TITLE \"test grade\"\n";
    text += std::string(dimensions == 3 ? "LUT_3D_SIZE " : "LUT_1D_SIZE ") + std::to_string(size) + "\n";
    const int count = dimensions == 3 ? size * size * size : size;
    char line[96];
    for (int i = 0; i < count; ++i) {
        // The index unrolls with red fastest, then green, then blue: for size 17, entry 18 is red
        // 1/16, green 1/16, blue 0. A 1D table passes the same value to all three arguments.
        const float r = float(i % size) / float(size - 1);
        const float g = dimensions == 3 ? float((i / size) % size) / float(size - 1) : r;
        const float b = dimensions == 3 ? float(i / (size * size)) / float(size - 1) : r;
        float out[3];
        grade(r, g, b, out);
        std::snprintf(line, sizeof(line), "%.6f %.6f %.6f\n", double(out[0]), double(out[1]), double(out[2]));
        text += line;
    }
    return text;
}

// An opaque RGBA8 image whose channels run at different rates, so neighbouring texels land in
// different cells of the table.
std::vector<uint8_t> ColourLutRamp(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> ramp(w * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &ramp[(y * w + x) * 4];
            // At a width of 64 this covers 0 to 255 without wrapping: x gives the multiples of 4
            // up to 252 and y % 4 fills in the rest, so four rows hold each red value once.
            p[0] = uint8_t(x * 4 + y % 4);
            p[1] = uint8_t((x * 4 + y * 16) % 256);
            p[2] = uint8_t(255 - (x * 3 + y * 11) % 256);
            p[3] = 255;
        }
    return ramp;
}

class ColourLUTGpuPeerTest : public PostEffectGpuFixture {};

TEST_F(ColourLUTGpuPeerTest, GradesMatchFfmpegLut3dAndLut1dWithinOneStep)
{
    // Red and green take in other channels and blue depends on red, so a table read with swapped
    // axes gives other colours. For inputs in 0..1 the results stay in 0..1 (blue runs from 0.2 to
    // 0.9), so clamping to bytes hides nothing.
    const ColourLutGrade grade3D = [](float r, float g, float b, float out[3]) {
        out[0] = 0.9f * std::pow(r, 0.8f) + 0.1f * g * b;
        out[1] = 0.95f * std::pow(g, 1.2f) + 0.05f * r;
        out[2] = 0.2f + 0.7f * b * (0.5f + 0.5f * r);
    };
    // Only the first argument is read. The three curves differ, so a swapped output channel shows
    // as well.
    const ColourLutGrade grade1D = [](float v, float, float, float out[3]) {
        out[0] = 0.1f + 0.8f * std::pow(v, 1.5f);
        out[1] = v * v * (3.0f - 2.0f * v);
        out[2] = 1.0f - 0.8f * v;
    };
    // Nearest lookup is close enough for the 1D table: with 1024 entries it is off by at most half
    // an entry, and the steepest curve has slope 1.5, so the output moves by 0.75/1023, about a
    // fifth of a byte step.
    struct Case {
        const char* name;
        int dimensions, size;
        // A printf format whose single %s takes the path of the table.
        const char* filter;
    } cases[] = {
            {"17^3 tetrahedral", 3, 17, "lut3d=file=%s:interp=tetrahedral"},
            {"33^3 tetrahedral", 3, 33, "lut3d=file=%s:interp=tetrahedral"},
            {"1D of 1024", 1, 1024, "lut1d=file=%s:interp=nearest"},
    };
    constexpr uint32_t kW = 64, kH = 32;
    const std::vector<uint8_t> ramp = ColourLutRamp(kW, kH);
    TempFolder folder;
    {
        // The block closes the stream, so the whole image is on disk before ffmpeg opens it.
        std::ofstream raw(folder.Disk("in.rgba"), std::ios::binary);
        raw.write(reinterpret_cast<const char*>(ramp.data()), std::streamsize(ramp.size()));
    }
    for (const Case& c : cases) {
        // The size alone tells the files apart, so two cases of equal size would share one.
        const std::string cube = folder.Disk(std::string("grade") + std::to_string(c.size) + ".cube");
        {
            std::ofstream file(cube);
            file << ColourLutCubeText(c.dimensions, c.size, c.dimensions == 3 ? grade3D : grade1D);
        }
        char filter[512];
        std::snprintf(filter, sizeof(filter), c.filter, cube.c_str());
        const std::string out = folder.Disk("out.rgba");
        // Raw video has no header, so pixel format and size are given for the input. The -y lets
        // each case overwrite the out.rgba of the one before, and the exit code is checked so that
        // an old result is not compared.
        ASSERT_EQ(RunCommand("ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(kW) + "x"
                             + std::to_string(kH) + " -i " + folder.Disk("in.rgba") + " -vf " + filter
                             + " -f rawvideo -pix_fmt rgba " + out),
                  0)
                << c.name;
        std::ifstream in(out, std::ios::binary);
        const std::vector<uint8_t> peer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(peer.size(), ramp.size()) << c.name;

        Tessarine::Core::Ref<Fwd::CubeLUTFile> table(new Fwd::CubeLUTFile());
        ASSERT_TRUE(table->Load(cube)) << c.name;
        // The file must yield the texture of its own kind and leave the other one null.
        ASSERT_EQ(c.dimensions == 3, table->GetTexture3D() != nullptr) << c.name;
        ASSERT_EQ(c.dimensions == 1, table->GetTexture1D() != nullptr) << c.name;
        ColourLUTPostProcess node;
        ASSERT_NE(node.GetOwnEffect(), nullptr);
        // The table is declared before the node and is therefore destroyed after it.
        node.m_lutFile = table.Get();
        const std::vector<uint8_t> gpu = RunBytes(node, ramp, kW, kH);
        ASSERT_EQ(gpu.size(), ramp.size()) << c.name;
        // The strict comparison below keeps the first byte with the largest difference; at % 4
        // tells its channel.
        int worst = 0;
        size_t at = 0;
        for (size_t k = 0; k < gpu.size(); ++k)
            if (std::abs(int(gpu[k]) - int(peer[k])) > worst) {
                worst = std::abs(int(gpu[k]) - int(peer[k]));
                at = k;
            }
        // Both sides round to bytes, and two nearly equal values can fall on either side of a
        // rounding boundary, so one step is allowed.
        EXPECT_LE(worst, 1) << c.name << " at byte " << at << " (input " << int(ramp[at]) << "): ours "
                            << int(gpu[at]) << ", ffmpeg " << int(peer[at]);
    }
}

TEST(ColourLUTWorkingSpace, PowerFollowsTheTableAndWhatTheLayerHolds)
{
    // The power takes the layer's values into the table's space. It is 1 when both agree, 1/2.2
    // for linear values entering a gamma table and 2.2 for display values entering a linear one.
    const struct {
        int32_t space;
        bool layerLinear;
        float power;
    } cases[] = {
            {ColourLUTPostProcess::kLinearWorkingSpace, true, 1.0f},
            {ColourLUTPostProcess::kGammaWorkingSpace, true, 0.4545454f},
            {ColourLUTPostProcess::kLinearWorkingSpace, false, 2.2f},
            {ColourLUTPostProcess::kGammaWorkingSpace, false, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ColourLUTPostProcess::ColourSpacePower(c.space, c.layerLinear), c.power)
                << c.space << " " << c.layerLinear;
}

class ColourLUTGpuTest : public PostEffectGpuFixture {};

TEST_F(ColourLUTGpuTest, WorkingSpaceRoundTripsAndTheNodeSkipsWithoutATable)
{
    // An identity 2^3 table: only its corners, interpolated.
    TempFolder folder;
    const std::string cube = folder.Disk("identity.cube");
    {
        std::ofstream file(cube);
        // Interpolating between the eight corners of an identity gives the input back, so an error
        // in the result comes from the power and its inverse and not from a coarse table.
        file << ColourLutCubeText(3, 2, [](float r, float g, float b, float out[3]) {
            out[0] = r;
            out[1] = g;
            out[2] = b;
        });
    }
    Tessarine::Core::Ref<Fwd::CubeLUTFile> table(new Fwd::CubeLUTFile());
    ASSERT_TRUE(table->Load(cube));
    // The 1.6 lies above the table's range and must come back as 1, while the alphas below 1 must
    // pass through.
    const std::vector<PostTexel> image = {{0.04f, 0.5f, 0.9f, 0.7f}, {1.6f, 0.2f, 0.0f, 1.0f},
                                          {0.3f, 0.3f, 0.3f, 0.2f},  {0.75f, 0.1f, 0.6f, 1.0f}};
    m_context->m_renderManager = m_manager;
    struct Case {
        const char* name;
        int32_t space;
        bool layerLinear;
    } cases[] = {
            {"gamma table on display values", ColourLUTPostProcess::kGammaWorkingSpace, false},
            {"gamma table on a linear layer", ColourLUTPostProcess::kGammaWorkingSpace, true},
            {"linear table on display values", ColourLUTPostProcess::kLinearWorkingSpace, false},
    };
    for (const Case& c : cases) {
        // Both fields describe the same layer and are set together, so the node never sees them
        // disagree.
        m_manager->m_linearToGammaPending = c.layerLinear;
        m_manager->m_linearColour = c.layerLinear ? 1 : 0;
        ColourLUTPostProcess node;
        node.m_lutFile = table.Get();
        node.m_workingColourSpace = c.space;
        const std::vector<PostTexel> out = RunFloat(node, image, 2, 2);
        ASSERT_EQ(out.size(), image.size()) << c.name;
        // The identity through the power and back: the input clamped to 1.
        for (size_t i = 0; i < image.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(out[i][k], std::min(image[i][k], 1.0f), 2e-4f) << c.name << " texel " << i << " " << k;
    }
    // The manager serves the rest of the test too, so its flags go back to a plain display layer.
    m_manager->m_linearToGammaPending = false;
    m_manager->m_linearColour = 0;
    // No table, and an empty table: the buffer is left as it is.
    ColourLUTPostProcess none;
    // Starting from true shows that the run itself reports the skipped node.
    bool replaced = true;
    RunFloat(none, image, 2, 2, &replaced);
    EXPECT_FALSE(replaced);
    Tessarine::Core::Ref<Fwd::CubeLUTFile> empty(new Fwd::CubeLUTFile());
    // Upload succeeds although nothing was loaded, so its result does not say whether there is a
    // table to grade with.
    EXPECT_TRUE(empty->Upload());
    none.m_lutFile = empty.Get();
    RunFloat(none, image, 2, 2, &replaced);
    EXPECT_FALSE(replaced);
}

} // namespace
