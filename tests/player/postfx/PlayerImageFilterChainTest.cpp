// Image post effects chained in a played document: a box over a blue
// background goes through "Threshold" (below 0.48 of the mean level kept
// as a mask), "Dilate" (two passes of the 3 x 3 square), "Edge Detect"
// (Sobel 3 x 3, multiplied into the image) and "Capture Image File" into
// the test's folder. The frame equals the same chain worked out on the CPU
// from the plain frame (the filters out of their time range), the captured
// PNG, read back by ImageMagick, equals the frame, and nothing is logged as
// a warning.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

struct ChainImage {
    int width = 0, height = 0;
    std::vector<float> rgb; // rows top first, 0 to 1

    float& At(int x, int y, int c) { return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)]; }
    float Clamped(int x, int y, int c) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)];
    }
};

// An image file's colour as ImageMagick reads it.
ChainImage ChainReadImage(const std::string& path)
{
    ChainImage image;
    std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(path)).c_str(), "%d %d", &image.width,
                &image.height);
    const std::string raw = ShellOutput("convert " + ShellQuote(path) + " -depth 8 rgb:-");
    if (image.width <= 0 || raw.size() != size_t(image.width) * size_t(image.height) * 3) return ChainImage{};
    for (unsigned char byte : raw) image.rgb.push_back(float(byte) / 255.0f);
    return image;
}

// What each stage leaves in the layer's 8-bit image.
float ChainQuantise(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; }

ChainImage ChainReference(const ChainImage& plain)
{
    constexpr float kLevel = 0.48f, kEdgeThreshold = 0.05f, kEdgeScale = 10.0f;
    ChainImage image = plain;
    // Threshold, mode "Below", mask output, no falloff: 1 at or below the level.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float level =
                std::max((plain.Clamped(x, y, 0) + plain.Clamped(x, y, 1) + plain.Clamped(x, y, 2)) / 3.0f, 0.0001f);
            for (int c = 0; c < 3; ++c) image.At(x, y, c) = level - kLevel > 0.0f ? 0.0f : 1.0f;
        }
    // Dilate twice: the largest value of the 3 x 3 square.
    for (int pass = 0; pass < 2; ++pass) {
        const ChainImage source = image;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    float m = 0.0f;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) m = std::max(m, source.Clamped(x + dx, y + dy, c));
                    image.At(x, y, c) = m;
                }
    }
    // Sobel 3 x 3, the largest channel magnitude, multiplied into the image.
    const ChainImage source = image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float e = 0.0f;
            for (int c = 0; c < 3; ++c) {
                float gx = 0.0f, gy = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const float v = source.Clamped(x + dx, y + dy, c);
                        if (dx != 0) gx += float(dx) * float(2 - std::abs(dy)) * v;
                        if (dy != 0) gy -= float(dy) * float(2 - std::abs(dx)) * v;
                    }
                e = std::max(e, std::sqrt(gx * gx + gy * gy));
            }
            const float edge = std::clamp(std::max(e - kEdgeThreshold, 0.0f) * kEdgeScale, 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c) image.At(x, y, c) = ChainQuantise(source.Clamped(x, y, c) * edge);
        }
    return image;
}

// Pixels whose channels differ by more than the tolerance (in 1/255).
int ChainDiffering(const ChainImage& a, const ChainImage& b, int tolerance)
{
    if (a.rgb.size() != b.rgb.size()) return -1;
    int differing = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs |= std::abs(std::lround(a.rgb[i + c] * 255.0f) - std::lround(b.rgb[i + c] * 255.0f)) > tolerance;
        differing += differs;
    }
    return differing;
}

TEST(PlayerImageFilterChainPeerGpuTest, TheChainMatchesTheCpuChainAndTheCaptureMatchesTheFrame)
{
    NoDisplay noDisplay;
    TempFolder folder;
    folder.MakeFolder("captures");
    // The filters' time range: after the frames played, or all of them.
    auto play = [&](const char* name, const char* filterStart, const char* filterEnd) {
        std::string document = ReplaceAll(ReadPlayerData("image-filter-chain.script"), "@FILTER_START@", filterStart);
        document = ReplaceAll(document, "@FILTER_END@", filterEnd);
        document = ReplaceAll(document, "@CAPTURE_FOLDER@", folder.Engine("captures"));
        std::string output;
        const std::string png = PlayToFrame(folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        return png;
    };
    const std::string plainPng = play("plain", "2000", "3000");
    ASSERT_FALSE(plainPng.empty());
    // Outside its time range the capture, like its siblings, does nothing.
    EXPECT_FALSE(std::filesystem::exists(folder.Disk("captures/chain.png")));
    const std::string chainPng = play("chain", "0", "1000");
    ASSERT_FALSE(chainPng.empty());

    const ChainImage plain = ChainReadImage(plainPng), frame = ChainReadImage(chainPng);
    ASSERT_GT(plain.width, 0);
    const ChainImage expected = ChainReference(plain);
    EXPECT_EQ(ChainDiffering(frame, expected, 1), 0);
    // The outline is there: some white, most of the frame black.
    int white = 0;
    for (size_t i = 0; i < expected.rgb.size(); i += 3) white += expected.rgb[i] == 1.0f;
    EXPECT_GT(white, 20);
    EXPECT_LT(white, plain.width * plain.height / 4);

    const ChainImage captured = ChainReadImage(folder.Disk("captures/chain.png"));
    ASSERT_EQ(captured.width, frame.width);
    EXPECT_EQ(ChainDiffering(captured, frame, 0), 0);
}

} // namespace
