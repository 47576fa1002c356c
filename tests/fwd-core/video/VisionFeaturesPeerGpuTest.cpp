// Feature points on the GPU: Shi-Tomasi corners of a checkerboard against
// OpenCV's goodFeaturesToTrack, a flat image without corners, the
// minimum-distance reduction and the thresholded edge points.
#include "FwdTestSupport.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

using FeaturePoint = std::array<float, 2>;

// The arguments are width, height and the path of a raw file with one byte per pixel. Each corner
// is printed as one "x y" line, and goodFeaturesToTrack's None for an image without corners
// becomes no output at all.
const char* const kFeaturesOpenCvScript = R"(
import sys, numpy as np, cv2
w, h, src = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
img = np.fromfile(src, dtype=np.uint8).reshape(h, w)
c = cv2.goodFeaturesToTrack(img, 1000, 0.01, 5)
for x, y in ([] if c is None else c.reshape(-1, 2)):
    print(x, y)
)";

// A grey checkerboard of squares of `cell` pixels.
std::vector<uint8_t> FeaturesCheckerboard(int size, int cell)
{
    std::vector<uint8_t> grey(size_t(size) * size);
    // The square at the top left is black. With a cell of 16, pixel (16, 0) gives (1 + 0) % 2 = 1
    // and is white, while (16, 16) gives 2 % 2 = 0 and is black.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) grey[size_t(y) * size + x] = ((x / cell + y / cell) % 2) ? 255 : 0;
    return grey;
}

class VisionFeaturesPeerGpuTest : public FwdGpuFixture {
protected:
    // The lent buffers go back first, since the cache is reached through the device, and textures
    // and filters are released before the base class tears down.
    void TearDown() override
    {
        D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
        for (D3D11::StructuredBuffer* buffer : m_buffers) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
        m_buffers.clear();
        m_textures.clear();
        m_utils.reset();
        FwdGpuFixture::TearDown();
    }
    // The grey value is repeated in red, green and blue with full alpha. The returned pointer is
    // owned by m_textures, so it stays valid until TearDown.
    D3D11::Texture* Grey(int size, const std::vector<uint8_t>& grey)
    {
        std::vector<uint8_t> rgba;
        for (uint8_t v : grey) rgba.insert(rgba.end(), {v, v, v, 255});
        m_textures.push_back(MakeTexture(uint32_t(size), uint32_t(size), rgba));
        return m_textures.back();
    }
    // The points of a buffer (elements with x, y >= 0), and whether every
    // other element is untouched (all bits set).
    std::vector<FeaturePoint> Points(D3D11::StructuredBuffer* buffer, bool* restUntouched = nullptr)
    {
        // Points takes over the duty to give the buffer back, so each result should be passed here
        // once only: a second call would unlock it twice. The buffer must not be null.
        m_buffers.push_back(buffer);
        // The words are read as integers because all bits set is a not-a-number value as a float,
        // which would not even compare equal to itself.
        const std::vector<uint32_t> words = TessTest::ReadBuffer<uint32_t>(m_device->GetDevice(), Context(), buffer->GetBuffer());
        std::vector<FeaturePoint> points;
        bool untouched = true;
        for (size_t i = 0; i + 1 < words.size(); i += 2) {
            FeaturePoint p;
            std::memcpy(p.data(), &words[i], 8);
            // An untouched element fails both comparisons and is checked bit by bit in the other
            // branch. An element with a negative coordinate lands there too and clears the flag.
            if (p[0] >= 0.0f && p[1] >= 0.0f) points.push_back(p);
            else untouched = untouched && words[i] == 0xFFFFFFFFu && words[i + 1] == 0xFFFFFFFFu;
        }
        if (restUntouched) *restUntouched = untouched;
        return points;
    }
    uint32_t Count(D3D11::StructuredBuffer* points)
    {
        D3D11::StructuredBuffer* count = m_utils->CountPoints(points, m_context.get());
        // A missing result becomes a number that no real point count here equals, so the caller's
        // comparison fails instead of a null pointer being read.
        if (!count) return 0xFFFFFFFFu;
        m_buffers.push_back(count);
        return TessTest::ReadBuffer<uint32_t>(m_device->GetDevice(), Context(), count->GetBuffer()).at(0);
    }
    std::vector<FeaturePoint> Peer(int size, const std::vector<uint8_t>& grey)
    {
        m_folder.Write("peer.py", kFeaturesOpenCvScript);
        // Building the string from a range keeps the zero bytes of black pixels, which a C string
        // would cut off.
        m_folder.Write("in.raw", std::string(grey.begin(), grey.end()));
        std::istringstream lines(ShellOutput("/usr/bin/python3 " + ShellQuote(m_folder.Disk("peer.py")) + " "
                                             + std::to_string(size) + " " + std::to_string(size) + " "
                                             + ShellQuote(m_folder.Disk("in.raw"))));
        std::vector<FeaturePoint> points;
        FeaturePoint p;
        while (lines >> p[0] >> p[1]) points.push_back(p);
        return points;
    }
    // Measures from p to q shifted by the offset on both axes: our (16.5, 16.5) and a peer's (16,
    // 16) with offset 0.5 are 0 apart. With no other points the result stays 1e9, which fails the
    // tests' limits.
    static float Nearest(const FeaturePoint& p, const std::vector<FeaturePoint>& others, float offset)
    {
        float best = 1e9f;
        for (const FeaturePoint& q : others) best = std::min(best, std::hypot(p[0] - q[0] - offset, p[1] - q[1] - offset));
        return best;
    }

    TempFolder m_folder;
    // Held by pointer so that TearDown can destroy it before the base class's own TearDown runs.
    std::unique_ptr<Fwd::VisionProcessingUtils> m_utils = std::make_unique<Fwd::VisionProcessingUtils>();
    std::vector<Ref<D3D11::Texture>> m_textures;
    // Lent by the cache and not owned here; TearDown unlocks each entry.
    std::vector<D3D11::StructuredBuffer*> m_buffers;
};

TEST_F(VisionFeaturesPeerGpuTest, CheckerboardCornersMatchOpenCvWithinOnePixel)
{
    constexpr int kBoardSide = 64;
    const std::vector<uint8_t> grey = FeaturesCheckerboard(kBoardSide, 16);
    const std::vector<FeaturePoint> peer = Peer(kBoardSide, grey);
    // 64 / 16 makes four squares a side and so three inner lines each way, 3 x 3 = 9 crossings. An
    // empty list from a failed script stops here too.
    ASSERT_EQ(peer.size(), 9u); // the inner crossings
    // The crossings are 16 pixels apart, so the distance of 5 cannot remove one in favour of
    // another.
    D3D11::StructuredBuffer* corners =
            m_utils->ExtractCorners(Grey(kBoardSide, grey), m_context.get(), 5.0f, 0.001f, nullptr, 0, 0.0f);
    ASSERT_NE(corners, nullptr);
    bool restUntouched = false;
    const std::vector<FeaturePoint> ours = Points(corners, &restUntouched);
    EXPECT_TRUE(restUntouched);
    EXPECT_EQ(Count(corners), uint32_t(ours.size()));
    // Equal counts plus the search in both directions below rule out a missing corner hidden by a
    // duplicate, as well as a stray one.
    ASSERT_EQ(ours.size(), peer.size());
    // Our pixel centres sit at +0.5, OpenCV's at whole pixels.
    for (const FeaturePoint& p : peer) EXPECT_LE(Nearest(p, ours, -0.5f), 1.0f) << p[0] << ", " << p[1];
    for (const FeaturePoint& p : ours) {
        EXPECT_LE(Nearest(p, peer, 0.5f), 1.0f) << p[0] << ", " << p[1];
        // Without jitter a corner is an exact pixel centre.
        EXPECT_EQ(p[0] - std::floor(p[0]), 0.5f);
    }
}

TEST_F(VisionFeaturesPeerGpuTest, FlatImageHasNoCornersAndTheDistanceKeepsPointsApart)
{
    constexpr int kBoardSide = 64;
    bool restUntouched = false;
    D3D11::StructuredBuffer* flat = m_utils->ExtractCorners(Grey(kBoardSide, std::vector<uint8_t>(kBoardSide * kBoardSide, 128)),
                                                            m_context.get(), 5.0f, 0.001f, nullptr, 0, 0.0f);
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(Points(flat, &restUntouched).empty());
    EXPECT_TRUE(restUntouched);
    EXPECT_EQ(Count(flat), 0u);

    // Crossings 8 pixels apart: a distance of 20 keeps only points at
    // least 20 apart, a distance of 0 keeps them all.
    D3D11::Texture* fine = Grey(kBoardSide, FeaturesCheckerboard(kBoardSide, 8));
    const std::vector<FeaturePoint> all = Points(m_utils->ExtractCorners(fine, m_context.get(), 0.0f, 0.001f, nullptr, 0, 0.0f));
    // 64 / 8 makes eight squares a side and seven inner lines each way, 7 x 7 = 49 crossings.
    EXPECT_EQ(all.size(), 49u);
    const std::vector<FeaturePoint> apart = Points(m_utils->ExtractCorners(fine, m_context.get(), 20.0f, 0.001f, nullptr, 0, 0.0f));
    EXPECT_GT(apart.size(), 1u);
    // Neighbouring crossings are closer than 20, so some must go. On this grid an offset of (16,
    // 8) is about 17.9 and too near, while (16, 16) is about 22.6 and allowed.
    EXPECT_LT(apart.size(), all.size());
    // Starting at i + 1 visits each pair once and never compares a point with itself, whose
    // distance of 0 would fail.
    for (size_t i = 0; i < apart.size(); ++i)
        for (size_t j = i + 1; j < apart.size(); ++j)
            EXPECT_GE(std::hypot(apart[i][0] - apart[j][0], apart[i][1] - apart[j][1]), 20.0f);
}

TEST_F(VisionFeaturesPeerGpuTest, GoodCornersKeepContrastyEdgePointsByTheirOwnScores)
{
    constexpr int kBoardSide = 32;
    D3D11::Texture* board = Grey(kBoardSide, FeaturesCheckerboard(kBoardSide, 8));
    // Strong edges everywhere along the board: points, all with a high
    // contrast score; a score threshold above any contrast keeps none.
    const std::vector<FeaturePoint> kept =
            Points(m_utils->FindGoodCorners(board, nullptr, m_context.get(), 1.0f, 0.1f, 0.0f));
    EXPECT_FALSE(kept.empty());
    // This call differs from the one above in the score threshold alone, 30 instead of 1, so an
    // empty result can only come from that.
    const std::vector<FeaturePoint> none =
            Points(m_utils->FindGoodCorners(board, nullptr, m_context.get(), 30.0f, 0.1f, 0.0f));
    EXPECT_TRUE(none.empty());
}

} // namespace
