// The vision filters against OpenCV (Debian's python3-opencv) where it
// computes the same thing: erosion and dilation with the 3 x 3 rectangle
// and cross, black beyond the border (exact on 8-bit images), and the 3 x 3
// median of a grey image away from the border (where OpenCV repeats the
// edge and the filter reads black).
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The raw image files have no header, so both sizes also go to the Python script on its command
// line. A change here reaches both sides.
constexpr uint32_t kPeerWidth = 24, kPeerHeight = 16;

// A linear congruential generator fills the pixels, so one seed gives the same image on every run.
// The unsigned state wraps modulo 2^32 by definition, and the top byte is taken because the low
// bits of such a generator repeat after short periods.
std::vector<uint8_t> VisionPeerPattern(uint32_t seed, bool grey)
{
    std::vector<uint8_t> bytes(kPeerWidth * kPeerHeight * 4);
    uint32_t state = seed;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            state = state * 1664525u + 1013904223u;
            bytes[i + c] = uint8_t(state >> 24);
        }
        // Grey pixels keep their first byte and drop the next three, so the generator still
        // advances four steps per pixel in both modes.
        if (grey) bytes[i + 1] = bytes[i + 2] = bytes[i], bytes[i + 3] = 255;
    }
    return bytes;
}

// A file that cannot be opened gives an empty vector, which the callers' size assertions catch
// before they index into it.
std::vector<uint8_t> VisionPeerRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void VisionPeerWrite(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // script can read the complete file.
    std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class VisionFiltersPeerGpuTest : public FwdGpuFixture {
protected:
    // Copies a filter's result to memory and hands the target back to the cache. The unlock comes
    // after the read, since an unlocked target may be lent out again. A null target gives no bytes
    // and so fails the size check in the caller.
    std::vector<uint8_t> Bytes(D3D11::RenderTarget* target)
    {
        std::vector<uint8_t> bytes;
        if (!target) return bytes;
        bytes = ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        m_device->GetRenderTargetCache()->UnlockRenderTarget(target);
        return bytes;
    }

    Fwd::VisionProcessingUtils m_utils;
    TempFolder m_folder;
};

TEST_F(VisionFiltersPeerGpuTest, MorphologyAndTheMedianMatchOpenCV)
{
    const std::vector<uint8_t> colour = VisionPeerPattern(5, false), grey = VisionPeerPattern(9, true);
    VisionPeerWrite(m_folder.Disk("input.rgba"), colour);
    VisionPeerWrite(m_folder.Disk("grey.rgba"), grey);
    // Standard error is merged into the output so that the assertion below can print a Python
    // failure.
    const std::string command = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/vision_filters_peer.py "
                                + ShellQuote(m_folder.Disk()) + " " + std::to_string(kPeerWidth) + " "
                                + std::to_string(kPeerHeight) + " 2>&1";
    const std::string output = ShellOutput(command);
    // Without this stop, a script that failed to run would show up later as a mere size mismatch.
    ASSERT_TRUE(m_folder.Exists("median.out")) << output;

    Tessarine::Core::Ref<D3D11::Texture> colourTexture = MakeTexture(kPeerWidth, kPeerHeight, colour);
    Tessarine::Core::Ref<D3D11::Texture> greyTexture = MakeTexture(kPeerWidth, kPeerHeight, grey);
    ASSERT_TRUE(colourTexture && greyTexture);
    Fwd::RenderContext* context = m_context.get();
    // All four filters run while this array is initialised, and their targets stay locked until
    // the loop reads them, so no result can reuse another's target. The last argument selects the
    // shape: 0 the rectangle, 4 the cross.
    struct Case {
        const char* name;
        D3D11::RenderTarget* result;
    } cases[] = {
            {"erode-rect", m_utils.Erode(colourTexture, context, nullptr, 1.0f, 0)},
            {"erode-cross", m_utils.Erode(colourTexture, context, nullptr, 1.0f, 4)},
            {"dilate-rect", m_utils.Dilate(colourTexture, context, nullptr, 1.0f, 0)},
            {"dilate-cross", m_utils.Dilate(colourTexture, context, nullptr, 1.0f, 4)},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> ours = Bytes(c.result),
                                   theirs = VisionPeerRead(m_folder.Disk(std::string(c.name) + ".out"));
        ASSERT_EQ(ours.size(), theirs.size()) << c.name;
        size_t differing = 0;
        // Each comparison adds 0 or 1, so this counts differing bytes over all four channels,
        // alpha included.
        for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != theirs[i];
        EXPECT_EQ(differing, 0u) << c.name;
    }

    // The median: one channel from OpenCV, red of ours, inside the border; exact.
    const std::vector<uint8_t> median = Bytes(m_utils.MedianFilter3x3(1.0f, greyTexture, context));
    const std::vector<uint8_t> expected = VisionPeerRead(m_folder.Disk("median.out"));
    // Our result has four bytes per pixel (24 x 16 x 4 = 1536), the script's median one (384).
    // Both sizes must hold before the loop indexes them.
    ASSERT_EQ(median.size(), size_t(kPeerWidth * kPeerHeight * 4));
    ASSERT_EQ(expected.size(), size_t(kPeerWidth * kPeerHeight));
    size_t differing = 0;
    // Visits the 22 x 14 inner pixels. Pixel (1, 1) is index 25, so it compares our byte 100 with
    // the script's byte 25.
    for (uint32_t y = 1; y + 1 < kPeerHeight; ++y)
        for (uint32_t x = 1; x + 1 < kPeerWidth; ++x)
            differing += median[(y * kPeerWidth + x) * 4] != expected[y * kPeerWidth + x];
    EXPECT_EQ(differing, 0u);
}

} // namespace
