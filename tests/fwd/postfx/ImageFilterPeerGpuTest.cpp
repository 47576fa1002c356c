// The image post effects against OpenCV (Debian's python3-opencv): the
// blur's smoothing against sepFilter2D with (1, 4, 6, 4, 1) / 16 and zero
// borders, two passes of Dilate and Erode in each neighbourhood against
// dilate and erode with the same element, Edge Detect's Sobel 3 x 3
// against Sobel (replicated border, largest channel magnitude), and the
// transform against warpAffine in its three wrap modes (2/255).
#include "ImagePostProcessReference.h"
#include "PostEffectTestSupport.h"

#include "fwd/postfx/EdgeDetectPostProcessingNode.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

// The two sides differ, so a mix-up of width and height between the script's arguments and the
// node runs cannot pass as a match.
constexpr uint32_t kFilterPeerW = 24, kFilterPeerH = 16;

// A file that cannot be opened gives an empty vector and no error, so the tests compare sizes
// before they index into the result.
std::vector<uint8_t> FilterPeerRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<float> FilterPeerFloats(const std::string& path)
{
    const std::vector<uint8_t> bytes = FilterPeerRead(path);
    // The division drops an incomplete float at the end. The bytes are copied because a byte
    // buffer may not be read through a float pointer, and the test for empty keeps memcpy away
    // from the null pointer an empty vector may return.
    std::vector<float> values(bytes.size() / 4);
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

// GoogleTest builds a new fixture for each test, so each one gets its own folder, writes the two
// pictures and runs the script once. The test then runs a node on the same picture and compares
// the output with the ".out" file the script left under a matching name.
class ImageFilterPeerGpuTest : public PostEffectGpuFixture {
protected:
    void SetUp() override
    {
        PostEffectGpuFixture::SetUp();
        // The same picture is kept twice: as float texels for RunFloat, and as bytes for RunBytes
        // and for the file the script reads.
        m_input = ImagePostReference::BytePattern(int(kFilterPeerW), int(kFilterPeerH), 21);
        m_bytes = m_input.Bytes();
        // A smooth picture for the transform: OpenCV places its samples to
        // 1/32 pixel, close enough only where neighbours differ little.
        m_smooth = MakeVisionImage(int(kFilterPeerW), int(kFilterPeerH), [](int x, int y) {
                       // The third channel stays within 0.1 to 0.9 and so never clips. Along x it
                       // changes by at most 0.4 x 0.5 = 0.2 per pixel, or 51 byte levels, so a
                       // shift of 1/32 pixel moves it by about 1.6, inside the 2 levels the
                       // transform test allows.
                       return VisionTexel{float(x) / kFilterPeerW, float(y) / kFilterPeerH,
                                          0.5f + 0.4f * std::sin(0.5f * float(x) - 0.3f * float(y)), 1.0f};
                   }).Bytes();
        // Each ofstream is a temporary that ends with its statement, which flushes and closes the
        // file before the script starts.
        for (const auto& [name, bytes] : {std::pair{"input.rgba", &m_bytes}, std::pair{"smooth.rgba", &m_smooth}})
            std::ofstream(m_folder.Disk(name), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        // Error output is folded into the captured text, so a Python failure shows up in the
        // message of the assertion below.
        const std::string output =
                ShellOutput("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/image_filter_peer.py "
                            + ShellQuote(m_folder.Disk()) + " " + std::to_string(kFilterPeerW) + " "
                            + std::to_string(kFilterPeerH) + " 2>&1");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // to read missing results.
        ASSERT_TRUE(m_folder.Exists("mask-constant.out")) << output;
    }
    std::string Out(const std::string& name) const { return m_folder.Disk(name + ".out"); }

    VisionImage m_input;
    std::vector<uint8_t> m_bytes, m_smooth;
    TempFolder m_folder;
};

TEST_F(ImageFilterPeerGpuTest, BlurAndSobelEdgesMatchOpenCV)
{
    Fwd::BlurPostProcessNode blur;
    const std::vector<PostTexel> smoothed = RunFloat(blur, m_input.texels, kFilterPeerW, kFilterPeerH);
    const std::vector<float> smooth = FilterPeerFloats(Out("smooth"));
    ASSERT_EQ(smooth.size(), smoothed.size() * 4);
    // Counts single channel values: i / 4 is the texel and i % 4 the channel, so i = 6 is channel
    // 2 of texel 1, and i = 7 is its alpha, which is passed over.
    int wrong = 0;
    // The composite keeps the input's alpha: colour only.
    for (size_t i = 0; i < smooth.size(); ++i)
        wrong += i % 4 != 3 && std::fabs(smoothed[i / 4][i % 4] - smooth[i]) > 1.0f / 255.0f;
    EXPECT_EQ(wrong, 0) << "smoothing";

    Fwd::EdgeDetectPostProcessingNode edges;
    edges.m_mode = Fwd::EdgeDetectPostProcessingNode::kModeSobel;
    edges.m_blendModeColour = edges.m_blendModeAlpha = 0; // the edge alone
    edges.m_blendChannels = 15;
    edges.m_threshold.SetValue(0.0f);
    // A Sobel 3 x 3 over values in 0..1 has components within -4..4, so its magnitude stays below
    // 5.7. Times 0.15 that is below 0.86, and clipping at 1 cannot hide a difference.
    edges.m_scale.SetValue(0.15f);
    const std::vector<PostTexel> sobel = RunFloat(edges, m_input.texels, kFilterPeerW, kFilterPeerH);
    const std::vector<float> expected = FilterPeerFloats(Out("sobel"));
    // The script's file has one float per pixel here, not four, so the sizes match without a
    // factor.
    ASSERT_EQ(expected.size(), sobel.size());
    wrong = 0;
    int strong = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        // The one expected magnitude has to appear in all four channels, alpha included.
        for (int c = 0; c < 4; ++c) wrong += std::fabs(sobel[i][size_t(c)] - expected[i]) > 1.0f / 255.0f;
        strong += expected[i] > 0.3f;
    }
    EXPECT_EQ(wrong, 0) << "sobel";
    // Two blank pictures would agree as well; at least one edge above 0.3 shows that there was
    // something to compare.
    EXPECT_GT(strong, 0);
}

TEST_F(ImageFilterPeerGpuTest, TwoPassesOfDilateAndErodeMatchOpenCVInEveryNeighbourhood)
{
    // The position in this list is the node's mode number and the name is part of the result's
    // file name, so the order must follow the modes.
    const char* const shapes[] = {"square", "row", "column", "diagonal", "cross"};
    for (int32_t mode = 0; mode < 5; ++mode)
        for (const bool dilate : {true, false}) {
            Fwd::DilatePostProcessNode dilateNode;
            Fwd::ErodePostProcessNode erodeNode;
            // Both nodes derive from the morphology base, and the cast gives the two branches of
            // the conditional one type, so mode and iterations are set in one place.
            Fwd::MorphologyPostProcessNode& node =
                    dilate ? static_cast<Fwd::MorphologyPostProcessNode&>(dilateNode) : erodeNode;
            node.m_mode = mode;
            node.m_iterations.SetValue(2.0f);
            const std::string name = std::string(dilate ? "dilate-" : "erode-") + shapes[mode];
            const std::vector<uint8_t> ours = RunBytes(node, m_bytes, kFilterPeerW, kFilterPeerH);
            const std::vector<uint8_t> theirs = FilterPeerRead(Out(name));
            ASSERT_EQ(ours.size(), theirs.size()) << name;
            int differing = 0;
            // No tolerance is needed: a dilation or erosion picks the largest or smallest of the
            // bytes present and does not round.
            for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != theirs[i];
            EXPECT_EQ(differing, 0) << name;
        }
}

TEST_F(ImageFilterPeerGpuTest, TransformMatchesWarpAffineInEachWrapMode)
{
    const char* const borders[] = {"replicate", "wrap", "constant"};
    for (int32_t wrap = 0; wrap < 3; ++wrap) {
        Fwd::TransformPostEffectNode node;
        // The script is given only the folder and the picture's size, so its own transform has to
        // be kept in step with these figures by hand.
        node.m_positionX.SetValue(0.3f);
        node.m_positionY.SetValue(-0.2f);
        node.m_rotation.SetValue(0.3f);
        node.m_scaleX.SetValue(0.7f);
        node.m_scaleY.SetValue(0.6f);
        node.m_wrapX = node.m_wrapY = wrap;
        const std::vector<uint8_t> ours = RunBytes(node, m_smooth, kFilterPeerW, kFilterPeerH);
        const std::vector<uint8_t> theirs = FilterPeerRead(Out(std::string("transform-") + borders[wrap]));
        // One byte per pixel, where zero takes the pixel out of the comparison; hence the factor
        // of 4 in the size check below.
        const std::vector<uint8_t> mask = FilterPeerRead(Out(std::string("mask-") + borders[wrap]));
        ASSERT_EQ(ours.size(), theirs.size()) << borders[wrap];
        ASSERT_EQ(mask.size() * 4, ours.size()) << borders[wrap];
        int differing = 0, compared = 0;
        for (size_t p = 0; p < mask.size(); ++p) {
            if (!mask[p]) continue;
            ++compared;
            for (size_t c = 0; c < 4; ++c) differing += std::abs(int(ours[p * 4 + c]) - int(theirs[p * 4 + c])) > 2;
        }
        EXPECT_EQ(differing, 0) << borders[wrap];
        // Keeps the mask from emptying the test: of 24 x 16 = 384 pixels, more than 288 must have
        // been compared.
        EXPECT_GT(compared, int(mask.size()) * 3 / 4) << borders[wrap];
    }
}

} // namespace
