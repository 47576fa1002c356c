// A chain of image warps played from tests/data/player/warp-chain.script:
// a 2D image fills the 64 x 36 frame with a checkerboard of four colours
// (12-pixel checks), then "Transform Image" (turned by 0.3, scaled by
// 0.8), "Twirl Image Warp" (radial scale 1), "Mirror" (its line at the
// left edge, mirroring all) and "Four Point Warp" (a slightly skewed quadrilateral) bend
// it in turn. The frame
// is checked against the CPU chain of the same remaps over the plain
// frame (the checkerboard through a twirl that turns nothing), at every
// pixel whose samples fall inside single checks through every stage (the
// sample is then exact, whatever the filtering); no warning is logged.
#include "PlayerTestSupport.h"

#include "support/ControlPointWarpReference.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kChainW = 64, kChainH = 36;

// One stage of the CPU chain: a colour per pixel where it is exact.
struct ChainStage {
    std::vector<std::optional<Rgb>> pixels = std::vector<std::optional<Rgb>>(size_t(kChainW * kChainH));

    const std::optional<Rgb>& At(int x, int y) const { return pixels[size_t(y * kChainW + x)]; }
};

int ChainAddress(int i, int size, bool wrap)
{
    return wrap ? ((i % size) + size) % size : std::clamp(i, 0, size - 1);
}

// The stage read bilinearly at (u, v): its colour when every texel the
// filter may touch there (a twentieth of a pixel either way) is exact and
// of one colour; none otherwise.
std::optional<Rgb> ChainSample(const ChainStage& stage, float u, float v, bool wrap)
{
    std::optional<Rgb> colour;
    for (const float dx : {-0.05f, 0.05f})
        for (const float dy : {-0.05f, 0.05f}) {
            const int x0 = int(std::floor(u * kChainW - 0.5f + dx)), y0 = int(std::floor(v * kChainH - 0.5f + dy));
            for (int k = 0; k < 4; ++k) {
                const std::optional<Rgb>& texel = stage.At(ChainAddress(x0 + (k & 1), kChainW, wrap),
                                                           ChainAddress(y0 + (k >> 1), kChainH, wrap));
                if (!texel || (colour && !RgbNear(*texel, *colour, 1))) return std::nullopt;
                colour = texel;
            }
        }
    return colour;
}

// The next stage: every pixel centre reads where lookup says (none: left
// out).
ChainStage ChainRemap(const ChainStage& in,
                      const std::function<std::optional<std::array<float, 2>>(float, float)>& lookup, bool wrap)
{
    ChainStage out;
    for (int y = 0; y < kChainH; ++y)
        for (int x = 0; x < kChainW; ++x) {
            const std::optional<std::array<float, 2>> at = lookup((x + 0.5f) / kChainW, (y + 0.5f) / kChainH);
            if (at) out.pixels[size_t(y * kChainW + x)] = ChainSample(in, (*at)[0], (*at)[1], wrap);
        }
    return out;
}

// "Transform Image": the image scaled, turned and moved about its centre
// (texture units); the output looks up the inverse, clamped.
std::optional<std::array<float, 2>> ChainTransform(float u, float v)
{
    const float angle = 0.3f, scale = 0.8f, c = std::cos(angle), s = std::sin(angle);
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float x = (dx * c - dy * s) / scale + 0.5f, y = (dx * s + dy * c) / scale + 0.5f;
    return std::array<float, 2>{std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

// "Twirl Image Warp", radial scale 1: the angle from +v towards +u grows
// by the distance from the centre.
std::optional<std::array<float, 2>> ChainTwirl(float u, float v)
{
    const float px = 2 * u - 1, py = 2 * v - 1, rho = std::sqrt(px * px + py * py);
    const float phi = std::atan2(px, py) + rho;
    return std::array<float, 2>{rho * std::sin(phi) * 0.5f + 0.5f, rho * std::cos(phi) * 0.5f + 0.5f};
}

// "Mirror" with its default line at the left edge: the whole image lies
// on its positive side and shows the picture mirrored (read wrapping).
std::optional<std::array<float, 2>> ChainMirror(float u, float v)
{
    return std::array<float, 2>{1.0f - u, v};
}

// "Four Point Warp": the corners P0 .. P3 (output space, y up) of the
// quadrilateral the image is drawn on as two affine triangles; outside,
// the cleared target (black); pixels on its outline are left out.
constexpr float kChainCorners[4][2] = {{0.05f, 0.08f}, {0.95f, 0.02f}, {0.1f, 0.92f}, {0.9f, 0.98f}};

std::optional<Rgb> ChainFourPoint(const ChainStage& in, float u, float v)
{
    static const ControlPointReference::Mesh mesh = ControlPointReference::FourPointMesh(kChainCorners);
    int covered = 0;
    for (const float dx : {-0.6f, 0.6f})
        for (const float dy : {-0.6f, 0.6f})
            covered += ControlPointReference::MeshCoordinate(mesh, u + dx / kChainW, 1 - v - dy / kChainH) ? 1 : 0;
    const std::optional<std::array<float, 2>> centre = ControlPointReference::MeshCoordinate(mesh, u, 1 - v);
    if (covered == 0 && !centre) return Rgb{0, 0, 0};
    if (covered < 4 || !centre) return std::nullopt;
    return ChainSample(in, (*centre)[0], (*centre)[1], false);
}

class PlayerWarpChainPeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checks of 12 pixels in four colours.
        const std::string path = m_folder.Disk("checkerboard.png");
        RunCommand("convert -size 12x12 'xc:rgb(230,40,40)' 'xc:rgb(40,200,60)' +append \\( -size 12x12 "
                   "'xc:rgb(40,60,220)' 'xc:rgb(240,220,40)' +append \\) -append -write mpr:t +delete -size 64x36 "
                   "tile:mpr:t PNG24:" +
                   ShellQuote(path));
        m_checkerboard = ReadFile(path);
    }

    std::vector<FramePixel> Play(const std::string& name, const std::string& document)
    {
        const std::string png =
                PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"images/checkerboard.png", m_checkerboard}},
                                 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        std::vector<FramePixel> pixels = png.empty() ? std::vector<FramePixel>{} : ReadFramePixels(png);
        EXPECT_EQ(pixels.size(), size_t(kChainW * kChainH)) << name;
        return pixels;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_checkerboard;
    std::string m_output;
};

TEST_F(PlayerWarpChainPeerGpuTest, TheFrameMatchesTheCpuChainOfRemaps)
{
    ASSERT_GT(m_checkerboard.size(), 8u) << "ImageMagick made no picture";
    // The plain frame: the chain's document with the twirl alone, turning nothing.
    const std::string chain = ReadPlayerData("warp-chain.script");
    std::string plainDocument = chain;
    for (const char* link : {"402", "404", "405"})
        plainDocument = Replace(plainDocument,
                                std::string("<ChildLink guid=\"6c8d0e2f-3a4b-4c5d-9e6f-8091a2b3c") + link + "\" subNodeId=\"\"/>",
                                "");
    plainDocument = Replace(plainDocument, "name=\"Radial Scale\" propertyType=\"1\" numChannels=\"1\" value=\"1\"",
                            "name=\"Radial Scale\" propertyType=\"1\" numChannels=\"1\" value=\"0\"");
    const std::vector<FramePixel> plain = Play("plain", plainDocument);
    const std::vector<FramePixel> warped = Play("chain", chain);
    ASSERT_EQ(plain.size(), size_t(kChainW * kChainH));
    ASSERT_EQ(warped.size(), plain.size());

    ChainStage stage;
    for (const FramePixel& p : plain) stage.pixels[size_t(p.y * kChainW + p.x)] = p.colour;
    stage = ChainRemap(stage, ChainTransform, false);
    stage = ChainRemap(stage, ChainTwirl, false);
    stage = ChainRemap(stage, ChainMirror, true);
    int compared = 0, wrong = 0, changed = 0;
    for (const FramePixel& p : warped) {
        const std::optional<Rgb> expected = ChainFourPoint(stage, (p.x + 0.5f) / kChainW, (p.y + 0.5f) / kChainH);
        if (!expected) continue;
        ++compared;
        changed += !RgbNear(*expected, plain[size_t(p.y * kChainW + p.x)].colour, 3);
        if (!RgbNear(p.colour, *expected, 3) && ++wrong <= 5)
            ADD_FAILURE() << p.x << "," << p.y << ": " << p.colour << " expected " << *expected;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(compared, 400) << "pixels compared";
    EXPECT_GT(changed, 300) << "pixels the chain moved";
}

} // namespace
