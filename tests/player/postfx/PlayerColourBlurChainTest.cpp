// The colour and blur chain played from a document: coloured bars over a
// dark ground with a bright 8 x 4 spot (a 64 x 36 picture from the archive,
// drawn pixel for pixel by a 2D image over the 64 x 36 frame), tinted ("Tint",
// "Multiply"), graded ("Apply Colour LUT" with a ".cube" from the archive),
// smeared along x ("Directional Blur", 0.05 long) and glowing ("Glow" above
// 0.85 per channel, intensity 20, no softness: only the first half-size
// level reaches the image). The bar interiors are compared with ffmpeg's
// lut3d applied to the CPU-tinted colours of the frame played without the
// effects; the profile across a bar edge and the halo round the spot with a
// CPU model of the blur and the glow run on the frame played with the
// colour half alone.
#include "PlayerTestSupport.h"

#include "fwd/postfx/GlowPostProcess.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const char* const kChainTintLink = "<ChildLink guid=\"5c0b1a2d-3e4f-4a5b-8c6d-7e8f9a0b1c23\" subNodeId=\"\"/>";
const char* const kChainGradeLink = "<ChildLink guid=\"5c0b1a2d-3e4f-4a5b-8c6d-7e8f9a0b1c24\" subNodeId=\"\"/>";
const char* const kChainSmearLink = "<ChildLink guid=\"5c0b1a2d-3e4f-4a5b-8c6d-7e8f9a0b1c25\" subNodeId=\"\"/>";
const char* const kChainGlowLink = "<ChildLink guid=\"5c0b1a2d-3e4f-4a5b-8c6d-7e8f9a0b1c26\" subNodeId=\"\"/>";
constexpr float kChainTint[3] = {0.9f, 0.8f, 1.0f};
constexpr float kChainBlurLength = 0.05f, kChainThreshold = 0.85f, kChainIntensity = 20.0f;

// A frame as floats 0..1 (r, g, b), rows top first.
struct ChainImage {
    int width = 0, height = 0;
    std::vector<std::array<float, 3>> texels;
    std::array<float, 3>& at(int x, int y) { return texels[size_t(y * width + x)]; }
    std::array<float, 3> clamped(int x, int y) const
    {
        return texels[size_t(std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1))];
    }
};

ChainImage ChainFrame(const std::string& png)
{
    const PlayedFrame frame = ReadPlayedFrame(png);
    ChainImage image;
    image.width = frame.width;
    image.height = frame.height;
    image.texels.assign(size_t(image.width * image.height), {0, 0, 0});
    for (const FramePixel& p : frame.pixels)
        image.at(p.x, p.y) = {float(p.colour.r) / 255.0f, float(p.colour.g) / 255.0f, float(p.colour.b) / 255.0f};
    return image;
}

// Directional blur along +x: the mean of 50 bilinear taps 0.02 of the length
// apart (in texture units), transparent black beyond the frame.
ChainImage ChainSmear(const ChainImage& in, float length)
{
    ChainImage out = in;
    const double step = double(length) * 0.02 * in.width;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int k = 0; k < 50; ++k) {
                    const double t = x + k * step;
                    const int x0 = int(std::floor(t));
                    const double f = t - x0;
                    auto load = [&](int xi) { return xi < 0 || xi >= in.width ? 0.0 : double(in.texels[size_t(y * in.width + xi)][c]); };
                    sum += load(x0) * (1 - f) + load(x0 + 1) * f;
                }
                out.at(x, y)[c] = float(sum * 0.02);
            }
    return out;
}

// The glow with no softness: the first half-size level (2 x 2 means less
// the threshold per channel), blurred by seven taps along x then y (clamped
// loads), read bilinearly at each pixel, times the intensity, added.
ChainImage ChainGlow(const ChainImage& in, float threshold, float intensity)
{
    ChainImage level;
    level.width = in.width / 2;
    level.height = in.height / 2;
    level.texels.resize(size_t(level.width * level.height));
    for (int y = 0; y < level.height; ++y)
        for (int x = 0; x < level.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const float mean = 0.25f * (in.clamped(2 * x, 2 * y)[c] + in.clamped(2 * x + 1, 2 * y)[c] +
                                            in.clamped(2 * x, 2 * y + 1)[c] + in.clamped(2 * x + 1, 2 * y + 1)[c]);
                level.at(x, y)[c] = std::max(mean - threshold, 0.0f);
            }
    float weights[Tessarine::Fwd::GlowPostProcess::kBlurTaps][4];
    const float noShift[3] = {0, 0, 0};
    Tessarine::Fwd::GlowPostProcess::ComputeBlurWeights(1.0f, noShift, weights);
    for (int pass = 0; pass < 2; ++pass) {
        const ChainImage from = level;
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    float sum = 0;
                    for (int d = -3; d <= 3; ++d)
                        sum += weights[3 - std::abs(d)][c] * (pass == 0 ? from.clamped(x + d, y) : from.clamped(x, y + d))[c];
                    level.at(x, y)[c] = sum;
                }
    }
    ChainImage out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const float tx = (float(x) + 0.5f) * 0.5f - 0.5f, ty = (float(y) + 0.5f) * 0.5f - 0.5f;
            const int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
            const float fx = tx - float(x0), fy = ty - float(y0);
            for (int c = 0; c < 3; ++c) {
                const float g = (level.clamped(x0, y0)[c] * (1 - fx) + level.clamped(x0 + 1, y0)[c] * fx) * (1 - fy) +
                                (level.clamped(x0, y0 + 1)[c] * (1 - fx) + level.clamped(x0 + 1, y0 + 1)[c] * fx) * fy;
                out.at(x, y)[c] += intensity * g;
            }
        }
    return out;
}

Rgb ChainRgb(const std::array<float, 3>& t)
{
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Rgb{byte(t[0]), byte(t[1]), byte(t[2])};
}

class PlayerColourBlurChainPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document)
    {
        const std::vector<std::pair<std::string, std::string>> files = {
                {"Tessarine.script", document},
                {"images/bars.png", ReadPlayerData("colour-chain/bars.png")},
                {"luts/grade.cube", ReadPlayerData("colour-chain/grade.cube")},
        };
        const std::string png = PlayFilesToFrame(m_folder, name, files, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("WARN"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("rror"), std::string::npos) << m_output;
        return png;
    }

    // ffmpeg's lut3d (tetrahedral) over the colours, 8 bits a channel.
    std::vector<Rgb> PeerGrade(const std::vector<Rgb>& colours)
    {
        std::string bytes;
        for (const Rgb& c : colours) bytes += {char(c.r), char(c.g), char(c.b)};
        {
            std::ofstream out(m_folder.Disk("colours.rgb"), std::ios::binary);
            out << bytes;
            std::ofstream cube(m_folder.Disk("grade.cube"), std::ios::binary);
            cube << ReadPlayerData("colour-chain/grade.cube");
        }
        EXPECT_EQ(RunCommand("ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(colours.size()) +
                             "x1 -i " + m_folder.Disk("colours.rgb") + " -vf lut3d=file=" + m_folder.Disk("grade.cube") +
                             ":interp=tetrahedral -f rawvideo -pix_fmt rgb24 " + m_folder.Disk("graded.rgb")),
                  0);
        std::ifstream in(m_folder.Disk("graded.rgb"), std::ios::binary);
        const std::string graded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<Rgb> out;
        for (size_t i = 0; i + 2 < graded.size(); i += 3)
            out.push_back(Rgb{uint8_t(graded[i]), uint8_t(graded[i + 1]), uint8_t(graded[i + 2])});
        return out;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerColourBlurChainPeerGpuTest, TintGradeSmearAndGlowFollowTheirReferences)
{
    const std::string document = ReadPlayerData("colour-blur-chain.script");
    for (const char* link : {kChainTintLink, kChainGradeLink, kChainSmearLink, kChainGlowLink})
        ASSERT_NE(document.find(link), std::string::npos) << link;
    const std::string colourHalf = Replace(Replace(document, kChainSmearLink, ""), kChainGlowLink, "");
    const std::string plain = Play("plain", Replace(Replace(colourHalf, kChainTintLink, ""), kChainGradeLink, ""));
    const std::string graded = Play("graded", colourHalf);
    const std::string chain = Play("chain", document);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(graded.empty());
    ASSERT_FALSE(chain.empty());

    // Bar interiors, one pixel into each bar (the 3.2-pixel smear stays in
    // the bar, nothing there passes the glow's threshold): ffmpeg's grade of
    // the tinted colours.
    const int columns[] = {1, 17, 33, 49};
    const Rgb bars[] = {{200, 60, 40}, {40, 180, 90}, {50, 80, 220}, {230, 200, 60}};
    std::vector<Rgb> tinted;
    for (int i = 0; i < 4; ++i) {
        const Rgb base = PixelRgb(plain, columns[i], 8);
        ExpectRgbNear(base, bars[i], 2, "bar " + std::to_string(i) + " as drawn");
        tinted.push_back(Rgb{int(std::lround(base.r * kChainTint[0])), int(std::lround(base.g * kChainTint[1])),
                             int(std::lround(base.b * kChainTint[2]))});
    }
    const std::vector<Rgb> expected = PeerGrade(tinted);
    ASSERT_EQ(expected.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        ExpectRgbNear(PixelRgb(graded, columns[i], 8), expected[i], 2, "bar " + std::to_string(i) + " graded");
        ExpectRgbNear(PixelRgb(chain, columns[i], 8), expected[i], 2, "bar " + std::to_string(i) + " in the chain");
    }

    // The CPU model of the blur half on the graded frame.
    const ChainImage colour = ChainFrame(graded);
    ASSERT_EQ(colour.width, 64);
    ASSERT_EQ(colour.height, 36);
    const ChainImage smeared = ChainSmear(colour, kChainBlurLength);
    const ChainImage glowing = ChainGlow(smeared, kChainThreshold, kChainIntensity);
    const ChainImage played = ChainFrame(chain);
    // The profile across the edge between the first two bars.
    for (int x = 10; x <= 20; ++x)
        ExpectRgbNear(ChainRgb(played.clamped(x, 8)), ChainRgb(glowing.clamped(x, 8)), 3,
                      "edge profile at column " + std::to_string(x));
    // The halo round the spot: red above the ground by the CPU figure.
    const Rgb ground = ChainRgb(colour.clamped(4, 32));
    int haloPixels = 0;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{30, 23}, {31, 24}, {29, 25}, {35, 27}, {33, 30}, {31, 31}, {30, 32}}) {
        const Rgb cpu = ChainRgb(glowing.clamped(x, y));
        const Rgb gpu = ChainRgb(played.clamped(x, y));
        ExpectRgbNear(gpu, cpu, 3, "halo at " + std::to_string(x) + "," + std::to_string(y));
        if (cpu.r > ground.r + 10) {
            ++haloPixels;
            EXPECT_NEAR(gpu.r - ground.r, cpu.r - ground.r, 3) << x << "," << y;
        }
    }
    EXPECT_GE(haloPixels, 6) << "the halo is visible round the spot";
    ExpectRgbNear(ChainRgb(played.clamped(4, 33)), ground, 2, "the far ground does not glow");
}

} // namespace
