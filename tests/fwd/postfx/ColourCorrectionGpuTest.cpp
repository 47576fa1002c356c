// "Colour Correction": 8-bit ramps through the effect against ffmpeg's
// lutrgb (curves, levels and gamma written as expressions) followed by
// colorchannelmixer (the colour matrix, its offsets through the alpha
// terms); the edge cases of the effect on float images as one table; the
// colour matrix's parts.
#include "PostEffectTestSupport.h"

#include "fwd/postfx/ColourCorrectionNode.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace TessTest;

namespace {

using Fwd::ColourCorrectionNode;

// The defaults are neutral, so a case sets just what it changes. With low 0, mid 0.5 and high 1
// both halves of the curve give x back, and the levels, gamma, scales and matrix values leave the
// colour alone.
struct CcSettings {
    float inBlack = 0, inWhite = 1, outBlack = 0, outWhite = 1, gamma = 1;
    float lows[3] = {0, 0, 0}, mids[3] = {0.5f, 0.5f, 0.5f}, his[3] = {1, 1, 1}, scales[3] = {1, 1, 1};
    float brightness = 1, contrast = 1, saturation = 1, hue = 0;
};

// Writes the whole of the settings into the node, defaults included. CcLutExpression and
// BuildColourMatrix are fed from the same struct, so the effect and ffmpeg always work from equal
// numbers.
void CcApply(ColourCorrectionNode& node, const CcSettings& s)
{
    node.m_inBlack.SetValue(s.inBlack);
    node.m_inWhite.SetValue(s.inWhite);
    node.m_outBlack.SetValue(s.outBlack);
    node.m_outWhite.SetValue(s.outWhite);
    node.m_gamma.SetValue(s.gamma);
    // Index 0, 1, 2 must stay red, green, blue here: the same index picks the channel in
    // CcLutExpression, whose results go to r, g and b of lutrgb.
    Tessarine::Scenegraph::Envelope* lows[] = {&node.m_redLow, &node.m_greenLow, &node.m_blueLow};
    Tessarine::Scenegraph::Envelope* mids[] = {&node.m_redMid, &node.m_greenMid, &node.m_blueMid};
    Tessarine::Scenegraph::Envelope* his[] = {&node.m_redHi, &node.m_greenHi, &node.m_blueHi};
    Tessarine::Scenegraph::Envelope* scales[] = {&node.m_redAll, &node.m_greenAll, &node.m_blueAll};
    for (int c = 0; c < 3; ++c) {
        lows[c]->SetValue(s.lows[c]);
        mids[c]->SetValue(s.mids[c]);
        his[c]->SetValue(s.his[c]);
        scales[c]->SetValue(s.scales[c]);
    }
    node.m_brightness.SetValue(s.brightness);
    node.m_contrast.SetValue(s.contrast);
    node.m_saturation.SetValue(s.saturation);
    node.m_hue.SetValue(s.hue);
}

std::string CcNumber(float v)
{
    // Fixed notation with six decimals, so 0.3333333 becomes 0.333333. The rounding is worth about
    // 0.0001 of an 8-bit step, far below the tolerance of the comparison.
    char text[32];
    std::snprintf(text, sizeof(text), "%.6f", double(v));
    return text;
}

// ffmpeg's expression of the curve, levels and gamma of channel c on
// val (0-255).
std::string CcLutExpression(const CcSettings& s, int c)
{
    const std::string L = CcNumber(s.lows[c]), M = CcNumber(s.mids[c]), H = CcNumber(s.his[c]);
    const std::string x = "(val/255)";
    // Lower half of the curve, from L at 0 to M at 0.5. With L = 0.1 and M = 0.6, x = 0.25 gives
    // 0.1 + 0.5 * 0.5 = 0.35. Commas are escaped because a bare one separates filters in an ffmpeg
    // graph.
    const std::string low = "(" + L + "+clip(2*" + x + "\\,0\\,1)*(" + M + "-" + L + "))";
    // Upper half, from M at 0.5 to H at 1. It has no upper clip, in line with the float cases
    // below where 1.5 continues along the slope; val / 255 itself never exceeds 1.
    const std::string high = "(" + M + "+max(2*(" + x + "-0.5)\\,0)*(" + H + "-" + M + "))";
    // At x = 0.5 both halves give M, so it does not matter which side takes the boundary. The
    // outer max removes a negative curve before the scale is applied.
    const std::string curve = "max(if(gt(" + x + "\\,0.5)\\," + high + "\\," + low + ")\\,0)";
    // The scale acts before "In Black" is subtracted. The clamp at 0 has to come before the gamma,
    // since pow of a negative base with a fractional exponent is not a number. inWhite equal to
    // inBlack would divide by zero, so that case is tested only in the float table.
    const std::string levels = "max((" + curve + "*" + CcNumber(s.scales[c]) + "-" + CcNumber(s.inBlack) + ")/("
                               + CcNumber(s.inWhite - s.inBlack) + ")\\,0)";
    // The gamma is the exponent itself, not its reciprocal: 0.5 with gamma 2 becomes 0.25, so
    // values above 1 darken.
    const std::string gamma = "pow(" + levels + "\\," + CcNumber(s.gamma) + ")";
    return "255*(" + gamma + "*" + CcNumber(s.outWhite - s.outBlack) + "+" + CcNumber(s.outBlack) + ")";
}

// Builds "rr=..:rg=..:rb=..:ra=..:gr=.." and so on, output letter first, input letter second. An
// offset of 0.25 in row 3 becomes ra=0.25, which adds 0.25 * 255 = 63.75 to red as long as alpha
// is 255.
std::string CcMixer(const Tessarine::Core::Matrix44& m)
{
    // Output channel j = sum over input i of m[i][j]; alpha (opaque) carries row 3.
    const char* out = "rgb";
    const char* in = "rgba";
    std::string text;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            text += std::string(text.empty() ? "" : ":") + out[j] + in[i] + "=" + CcNumber(m.m[i][j]);
    return text;
}

TEST(ColourCorrectionMatrix, IsBrightnessThenContrastThenSaturationThenHue)
{
    // Saturation 0: every column the luminance weights.
    const Tessarine::Core::Matrix44 grey = ColourCorrectionNode::BuildColourMatrix(1, 1, 0, 0);
    // The three weights add up to 1, so a grey input keeps its value when the saturation is 0.
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(grey.m[0][j], 0.3086f, 1e-6f);
        EXPECT_NEAR(grey.m[1][j], 0.6094f, 1e-6f);
        EXPECT_NEAR(grey.m[2][j], 0.0820f, 1e-6f);
    }
    // Brightness 2 then contrast 0.5: x -> (2x - 0.5) * 0.5 + 0.5.
    const Tessarine::Core::Matrix44 bc = ColourCorrectionNode::BuildColourMatrix(2, 0.5f, 1, 0);
    EXPECT_NEAR(bc.m[0][0], 1.0f, 1e-6f);
    // The offset tells the order apart: contrast first and brightness second would give (0.5x +
    // 0.25) * 2 = x + 0.5, with the same diagonal of 1 but an offset of 0.5.
    EXPECT_NEAR(bc.m[3][0], 0.25f, 1e-6f);
    // Hue: a third of a turn carries red onto green about the grey axis.
    const Tessarine::Core::Matrix44 third = ColourCorrectionNode::BuildColourMatrix(1, 1, 1, float(2 * M_PI / 3));
    // Row 0 says where input red goes. The 1 in column 1 also fixes the direction of the turn: the
    // opposite sense would put it in column 2.
    EXPECT_NEAR(third.m[0][0], 0.0f, 1e-5f);
    EXPECT_NEAR(third.m[0][1], 1.0f, 1e-5f);
    EXPECT_NEAR(third.m[0][2], 0.0f, 1e-5f);
}

class ColourCorrectionPeerGpuTest : public PostEffectGpuFixture {};

TEST_F(ColourCorrectionPeerGpuTest, EightBitRampsMatchFfmpegsLutrgbThenColorchannelmixer)
{
    constexpr uint32_t kW = 64, kH = 16;
    std::vector<uint8_t> ramp(kW * kH * 4);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            uint8_t* p = &ramp[(y * kW + x) * 4];
            // Red runs through all 256 values, up to 63 * 4 + 3 = 255, without wrapping. Green and
            // blue shift by other amounts per row, so the matrix meets many different mixtures of
            // the three.
            p[0] = uint8_t(x * 4 + y % 4);
            p[1] = uint8_t((x * 4 + y * 16) % 256);
            p[2] = uint8_t(255 - (x * 4 + y * 7) % 256);
            // The alpha must stay 255, because the mixer takes the matrix offsets from it.
            p[3] = 255;
        }
    struct Case {
        const char* name;
        CcSettings s;
    } cases[] = {
            {"defaults", {}},
            {"levels and gamma",
             [] {
                 // Traced for 0.5: (0.5 - 0.1) / 0.8 = 0.5, to the power 1.8 about 0.287, times
                 // 0.9 plus 0.05 about 0.308, which is near 79 of 255.
                 CcSettings s;
                 s.inBlack = 0.1f;
                 s.inWhite = 0.9f;
                 s.outBlack = 0.05f;
                 s.outWhite = 0.95f;
                 s.gamma = 1.8f;
                 return s;
             }()},
            {"curves and scales",
             [] {
                 // The three channels get different curves, and only green a scale, so swapped
                 // channels would show up as a difference.
                 CcSettings s;
                 s.lows[0] = 0.1f;
                 s.mids[1] = 0.3f;
                 s.his[2] = 0.8f;
                 s.mids[0] = 0.6f;
                 s.scales[1] = 0.8f;
                 s.his[0] = 0.9f;
                 return s;
             }()},
            {"grey",
             [] {
                 CcSettings s;
                 s.saturation = 0;
                 return s;
             }()},
            {"hue, contrast and brightness",
             [] {
                 CcSettings s;
                 s.hue = 1.0f;
                 s.contrast = 0.7f;
                 s.brightness = 1.1f;
                 s.saturation = 0.6f;
                 return s;
             }()},
            {"inverted range",
             [] {
                 // The range is -0.6, so the output falls as the input rises: 0.2 gives 1, 0.5
                 // gives 0.5, and above 0.8 it clamps to 0. Inputs below 0.2 overshoot 1. The
                 // matrix stays neutral here because ffmpeg clips to 8 bits between its two
                 // filters, while the effect can carry values above 1 onwards.
                 CcSettings s;
                 s.inBlack = 0.8f;
                 s.inWhite = 0.2f;
                 s.gamma = 0.7f;
                 return s;
             }()},
    };
    TempFolder folder;
    {
        // The inner scope closes the stream, so the data is on disk before ffmpeg opens the file.
        // Binary mode keeps bytes of value 10 from being expanded on Windows.
        std::ofstream raw(folder.Disk("in.rgba"), std::ios::binary);
        raw.write(reinterpret_cast<const char*>(ramp.data()), std::streamsize(ramp.size()));
    }
    // One ffmpeg run grades every case: the ramp split into one chain each.
    const size_t count = std::size(cases);
    std::string graph = "[0]split=" + std::to_string(count);
    for (size_t i = 0; i < count; ++i) graph += "[in" + std::to_string(i) + "]";
    std::string outputs;
    for (size_t i = 0; i < count; ++i) {
        const CcSettings& s = cases[i].s;
        // The matrix comes from the node's own function, so this test grades how the shader
        // applies it. Its entries are checked separately in ColourCorrectionMatrix.
        const Tessarine::Core::Matrix44 m =
                ColourCorrectionNode::BuildColourMatrix(s.brightness, s.contrast, s.saturation, s.hue);
        graph += ";[in" + std::to_string(i) + "]lutrgb=r='" + CcLutExpression(s, 0) + "':g='" + CcLutExpression(s, 1)
                 + "':b='" + CcLutExpression(s, 2) + "',colorchannelmixer=" + CcMixer(m) + "[out" + std::to_string(i)
                 + "]";
        // ffmpeg applies output options to the next file name only, so the format is repeated for
        // each output.
        outputs += " -map \"[out" + std::to_string(i) + "]\" -f rawvideo -pix_fmt rgba "
                   + folder.Disk("out" + std::to_string(i) + ".rgba");
    }
    // Raw video has no header, which is why the format and size stand before -i. A failed run ends
    // the test here and prints the graph.
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(kW) + "x"
                         + std::to_string(kH) + " -i " + folder.Disk("in.rgba") + " -filter_complex \"" + graph + "\""
                         + outputs),
              0)
            << graph;
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        ColourCorrectionNode node;
        ASSERT_NE(node.GetOwnEffect(), nullptr);
        CcApply(node, c.s);
        const std::vector<uint8_t> gpu = RunBytes(node, ramp, kW, kH);
        ASSERT_EQ(gpu.size(), ramp.size()) << c.name;
        std::ifstream in(folder.Disk("out" + std::to_string(i) + ".rgba"), std::ios::binary);
        const std::vector<uint8_t> peer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(peer.size(), ramp.size()) << c.name;
        // wrongAt keeps the first byte with the largest difference; wrongAt % 4 is its channel and
        // wrongAt / 4 its pixel.
        int worst = 0, wrongAt = 0;
        for (size_t k = 0; k < peer.size(); ++k) {
            const int d = std::abs(int(gpu[k]) - int(peer[k]));
            if (d > worst) {
                worst = d;
                wrongAt = int(k);
            }
        }
        // Two steps are allowed because ffmpeg stores whole 8-bit values after lutrgb and again
        // after the mixer.
        EXPECT_LE(worst, 2) << c.name << " at byte " << wrongAt << " (input " << int(ramp[size_t(wrongAt)])
                            << "): ours " << int(gpu[size_t(wrongAt)]) << ", ffmpeg " << int(peer[size_t(wrongAt)]);
    }
}

class ColourCorrectionGpuTest : public PostEffectGpuFixture {};

// Inputs are float texels, so values below 0, above 1 and with partial alpha reach the shader
// unrounded. With contrast 0 the matrix offset 0.5 is multiplied by alpha 0.5, which gives the
// expected 0.25.
TEST_F(ColourCorrectionGpuTest, EdgeCasesOfTheCorrection)
{
    const float pi = float(M_PI);
    struct Case {
        const char* name;
        std::function<void(ColourCorrectionNode&)> set;
        PostTexel input, expected;
        // False for a case in which the effect must not run and the buffer must not be replaced.
        bool applies = true;
    } cases[] = {
            {"defaults keep the colour", [](ColourCorrectionNode&) {}, {0.2f, 0.7f, 0.95f, 1}, {0.2f, 0.7f, 0.95f, 1}},
            {"defaults clamp below 0", [](ColourCorrectionNode&) {}, {-0.3f, 0.0f, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}},
            {"active 0.05 skips",
             [](ColourCorrectionNode& n) {
                 // Saturation 0 would turn the colour grey if the effect ran, so an unchanged
                 // colour shows that it was skipped.
                 n.m_active.SetValue(0.05f);
                 n.m_saturation.SetValue(0);
             },
             {0.2f, 0.7f, 0.95f, 1},
             {0.2f, 0.7f, 0.95f, 1},
             false},
            {"active 0.1 runs",
             [](ColourCorrectionNode& n) {
                 // 0.1 already runs the effect at full strength: red becomes the complete 0.3086,
                 // so the value is a switch and not a mixing weight.
                 n.m_active.SetValue(0.1f);
                 n.m_saturation.SetValue(0);
             },
             {1, 0, 0, 1},
             {0.3086f, 0.3086f, 0.3086f, 1}},
            {"saturation 0 gives the weighted luminance",
             [](ColourCorrectionNode& n) { n.m_saturation.SetValue(0); },
             {0.2f, 0.7f, 0.9f, 1},
             {0.5621f, 0.5621f, 0.5621f, 1}},
            {"hue pi keeps grey",
             [pi](ColourCorrectionNode& n) { n.m_hue.SetValue(pi); },
             {0.4f, 0.4f, 0.4f, 1},
             {0.4f, 0.4f, 0.4f, 1}},
            // Half a turn about the grey axis: (1, 0, 0) -> (2/3 - 1/3, 2/3, 2/3) - ... = (-1/3, 2/3, 2/3), clamped.
            {"hue pi turns red half way round",
             [pi](ColourCorrectionNode& n) { n.m_hue.SetValue(pi); },
             {1, 0, 0, 1},
             {0, 2.0f / 3, 2.0f / 3, 1}},
            {"contrast 0 scales the half-grey offset by alpha",
             [](ColourCorrectionNode& n) { n.m_contrast.SetValue(0); },
             {0.9f, 0.1f, 0.3f, 0.5f},
             {0.25f, 0.25f, 0.25f, 0.5f}},
            {"1.5 passes the open upper segment",
             [](ColourCorrectionNode&) {},
             {1.5f, 0.5f, 0.25f, 1},
             {1.5f, 0.5f, 0.25f, 1}},
            {"his 2 stretches 1.5 to 3.5",
             [](ColourCorrectionNode& n) { n.m_redHi.SetValue(2); },
             {1.5f, 0.5f, 0.25f, 1},
             {3.5f, 0.5f, 0.25f, 1}},
            {"gamma 2 darkens",
             [](ColourCorrectionNode& n) { n.m_gamma.SetValue(2); },
             {0.5f, 0.25f, 1, 1},
             {0.25f, 0.0625f, 1, 1}},
            {"levels",
             [](ColourCorrectionNode& n) {
                 // 0.4 gives (0.4 - 0.2) / 0.4 = 0.5, then 0.1 + 0.5 * 0.9 = 0.55. 0.1 clamps to 0
                 // and lands on "Out Black"; 0.8 gives 1.5 and so 1.45, with no upper clamp.
                 n.m_inBlack.SetValue(0.2f);
                 n.m_inWhite.SetValue(0.6f);
                 n.m_outBlack.SetValue(0.1f);
             },
             {0.1f, 0.4f, 0.8f, 1},
             {0.1f, 0.55f, 1.45f, 1}},
            // An empty input range is a step at "In Black", not a division by zero.
            {"in white equal to in black steps",
             [](ColourCorrectionNode& n) {
                 // The input equal to "In Black" stays on the dark side: 0.5 gives 0, and 0.75
                 // gives 1.
                 n.m_inBlack.SetValue(0.5f);
                 n.m_inWhite.SetValue(0.5f);
             },
             {0.25f, 0.5f, 0.75f, 1},
             {0, 0, 1, 1}},
            {"a step at 0 with out levels",
             [](ColourCorrectionNode& n) {
                 n.m_inBlack.SetValue(0);
                 n.m_inWhite.SetValue(0);
                 n.m_outBlack.SetValue(0.2f);
                 n.m_outWhite.SetValue(0.6f);
             },
             {0, 0.01f, 1, 1},
             {0.2f, 0.6f, 0.6f, 1}},
            {"blend amount 0.5 mixes",
             [](ColourCorrectionNode& n) {
                 // Red is (1 + 0.3086) / 2 = 0.6543 and green 0.3086 / 2 = 0.1543. The blend
                 // amount reaches alpha too, which drops from 1 to 0.5.
                 n.m_saturation.SetValue(0);
                 n.m_blendAmount.SetValue(0.5f);
             },
             {1, 0, 0, 1},
             {0.6543f, 0.1543f, 0.1543f, 0.5f}},
    };
    for (const Case& c : cases) {
        ColourCorrectionNode node;
        c.set(node);
        bool replaced = false;
        // Both texels hold the same input, so reading the first one is enough.
        const std::vector<PostTexel> out = RunFloat(node, {c.input, c.input}, 2, 1, &replaced);
        ASSERT_EQ(out.size(), 2u) << c.name;
        EXPECT_EQ(replaced, c.applies) << c.name;
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(std::isfinite(out[0][size_t(k)])) << c.name;
            EXPECT_NEAR(out[0][size_t(k)], c.expected[size_t(k)], 2e-4f) << c.name << " channel " << k;
        }
    }
}

} // namespace
