// The blob tracker run frame by frame on small pictures: the blobs found,
// their published locations, identities kept across frames and tracks
// coasting through a dropout.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoBlobTrackerNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

// Side of the square picture in pixels. The tracker's boxes and motions are fractions of it, so
// the tests multiply by it to compare in pixels.
constexpr uint32_t kBlobSize = 128;

struct BlobTrackerSpot {
    int x0, y0, x1, y1;
};

// Opaque black with white spots. Both corners of a spot are inclusive and nothing clips them, so
// they must lie in 0 to 127.
std::vector<uint8_t> BlobTrackerPicture(const std::vector<BlobTrackerSpot>& spots)
{
    std::vector<uint8_t> rgba(kBlobSize * kBlobSize * 4, 0);
    for (uint32_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    for (const BlobTrackerSpot& s : spots)
        for (int y = s.y0; y <= s.y1; ++y)
            for (int x = s.x0; x <= s.x1; ++x)
                for (int c = 0; c < 3; ++c) rgba[(size_t(y) * kBlobSize + size_t(x)) * 4 + size_t(c)] = 255;
    return rgba;
}

// One element of the node's blob list, read back byte for byte: ten floats and two 32-bit
// integers, 48 bytes, so order and sizes must stay those of the GPU records. The box has its x
// edges at 0 and 2 and its y edges at 1 and 3.
struct BlobTrackerRecord {
    float box[4];
    float motion[4];
    float state[2];
    uint32_t confidence, identity;
};

class VideoBlobTrackerGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        // As a member the node would otherwise live until the fixture object is destroyed, after
        // the base tear-down has run.
        m_node.reset();
        FwdGpuFixture::TearDown();
    }

    // Runs one frame; the output target is given back.
    void Frame(const std::vector<BlobTrackerSpot>& spots)
    {
        Tessarine::Core::Ref<D3D11::Texture> picture = MakeTexture(kBlobSize, kBlobSize, BlobTrackerPicture(spots));
        D3D11::RenderTarget* input =
                m_device->GetRenderTargetCache()->GetRenderTarget(kBlobSize, kBlobSize, picture->GetFormat(), 1);
        // A whole-resource copy needs equal sizes and formats, so the target was asked for in the
        // picture's own format.
        Context()->CopyResource(input->GetTexture()->GetTexture(), picture->GetTexture());
        D3D11::RenderTarget* out = nullptr;
        m_node->ProcessImage(m_context.get(), out, input);
        // Read while the target is still lent, since the cache may hand it out again once
        // unlocked. A null output leaves m_output empty.
        m_output = out ? ReadTexture(m_device->GetDevice(), Context(), out->GetTexture()->GetTexture())
                       : std::vector<uint8_t>{};
        if (out) m_device->GetRenderTargetCache()->UnlockRenderTarget(out);
        m_device->GetRenderTargetCache()->UnlockRenderTarget(input);
    }
    std::vector<BlobTrackerRecord> Blobs()
    {
        std::vector<BlobTrackerRecord> blobs;
        if (!m_node->GetBlobList() || !m_node->GetBlobCount()) return blobs;
        const std::vector<uint32_t> count =
                TessTest::ReadBuffer<uint32_t>(m_device->GetDevice(), Context(), m_node->GetBlobCount()->GetBuffer());
        const std::vector<BlobTrackerRecord> all = TessTest::ReadBuffer<BlobTrackerRecord>(
                m_device->GetDevice(), Context(), m_node->GetBlobList()->GetBuffer());
        // The list buffer can be longer than the number of blobs in it, so only the first count[0]
        // records are kept, and never more than were read.
        blobs.assign(all.begin(), all.begin() + std::min<size_t>(count[0], all.size()));
        return blobs;
    }

    std::unique_ptr<Fwd::VideoBlobTrackerNode> m_node = std::make_unique<Fwd::VideoBlobTrackerNode>();
    std::vector<uint8_t> m_output;
};

TEST_F(VideoBlobTrackerGpuTest, TwoSpotsAreFoundPublishedAndKeepTheirIdentities)
{
    m_node->m_threshold.Evaluate(0.0f);
    Frame({{10, 10, 15, 15}, {44, 40, 49, 45}});
    std::vector<BlobTrackerRecord> blobs = Blobs();
    ASSERT_EQ(blobs.size(), 2u);
    for (const BlobTrackerRecord& b : blobs) {
        const float cx = (b.box[0] + b.box[2]) * 0.5f * kBlobSize, cy = (b.box[1] + b.box[3]) * 0.5f * kBlobSize;
        // The order of the records is not assumed: the centre's x tells which spot a record
        // belongs to.
        const bool first = cx < 32;
        // Pixels 10 to 15 cover the span from 10 to 16, so the centre is 13; likewise 44 to 49
        // gives 47, and 40 to 45 gives 43.
        EXPECT_NEAR(cx, first ? 13.0f : 47.0f, 0.6f);
        EXPECT_NEAR(cy, first ? 13.0f : 43.0f, 0.6f);
        EXPECT_EQ(b.identity, 0u) << "first frame";
        EXPECT_EQ(b.confidence, 0u) << "first frame";
    }
    ASSERT_EQ(m_output.size(), size_t(kBlobSize * kBlobSize * 4));
    EXPECT_GT(m_output[(13 * kBlobSize + 13) * 4], 40) << "a rectangle over the spot";
    EXPECT_EQ(m_output[(60 * kBlobSize + 30) * 4], 0) << "nothing away from the spots";
}

TEST_F(VideoBlobTrackerGpuTest, TracksGainConfidenceCoastThroughADropoutAndEnd)
{
    m_node->m_threshold.Evaluate(0.0f);
    const std::vector<BlobTrackerSpot> both = {{10, 10, 15, 15}, {74, 74, 79, 79}}, one = {{10, 10, 15, 15}};
    // A new track starts at confidence 0 and gains one on each matched frame, so four frames give
    // 3.
    for (int frame = 0; frame < 4; ++frame) Frame(both);
    std::vector<BlobTrackerRecord> blobs = Blobs();
    ASSERT_EQ(blobs.size(), 2u);
    for (const BlobTrackerRecord& b : blobs) EXPECT_EQ(b.confidence, 3u);
    // The second spot goes: its track coasts at one less confidence, then
    // twice more, then ends; the first spot's track reaches 5 and stays.
    const uint32_t expected[][2] = {{4, 2}, {5, 1}, {5, 0}};
    for (const auto& [kept, coasting] : expected) {
        Frame(one);
        blobs = Blobs();
        // A coasting value of 0 stands for a track that has left the list, so on the third pass
        // one record remains and the 0 is not compared.
        ASSERT_EQ(blobs.size(), coasting ? 2u : 1u);
        for (const BlobTrackerRecord& b : blobs) {
            const bool first = b.box[0] * kBlobSize < 40;
            EXPECT_EQ(b.confidence, first ? kept : coasting);
        }
    }
    // Published: one location (x, y in device coordinates, y up), the rest -1.
    const std::vector<float> locations = TessTest::ReadBuffer<float>(m_device->GetDevice(), Context(),
                                                                     m_node->GetLocationBuffer()->GetBuffer());
    ASSERT_GE(locations.size(), 8u);
    // Pixel 13 of 128 maps to 13 / 128 * 2 - 1, about -0.797; y is the same with its sign turned.
    // The tolerance of 0.02 is a little over one pixel.
    EXPECT_NEAR(locations[0], 13.0f / 64.0f - 1.0f, 0.02f);
    EXPECT_NEAR(locations[1], 1.0f - 13.0f / 64.0f, 0.02f);
    EXPECT_EQ(locations[4], -1.0f);
}

TEST_F(VideoBlobTrackerGpuTest, APreviousBlobWhoseBestCandidateIsTakenMatchesItsNextCandidate)
{
    // A (x 13) and B (x 43); then C (x 39) is the mutual best of B, so A
    // takes its next candidate D (x 103) below the weight threshold and
    // moves with it instead of ending.
    m_node->m_threshold.Evaluate(0.0f);
    Frame({{10, 10, 15, 15}, {40, 10, 45, 15}});
    ASSERT_EQ(Blobs().size(), 2u);
    // The centres are 26 (A to C), 90 (A to D), 4 (B to C) and 60 (B to D) pixels apart, so A and
    // B both prefer C and B is the nearer.
    Frame({{36, 10, 41, 15}, {100, 10, 105, 15}});
    const std::vector<BlobTrackerRecord> blobs = Blobs();
    ASSERT_EQ(blobs.size(), 2u);
    for (const BlobTrackerRecord& b : blobs) {
        // A track started on this frame would have 0, so 1 shows that both records continue a
        // previous blob.
        EXPECT_EQ(b.confidence, 1u);
        const float moved = b.motion[0] * kBlobSize;
        if (b.box[0] * kBlobSize > 64)
            EXPECT_NEAR(moved, 90.0f, 1.0f) << "A followed to D";
        else
            EXPECT_NEAR(moved, -4.0f, 1.0f) << "B followed to C";
    }
}

} // namespace
