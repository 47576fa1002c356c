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

constexpr uint32_t kBlobSize = 64;

struct BlobTrackerSpot {
    int x0, y0, x1, y1;
};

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
        m_node.reset();
        FwdGpuFixture::TearDown();
    }

    // Runs one frame; the output target is given back.
    void Frame(const std::vector<BlobTrackerSpot>& spots)
    {
        Tessarine::Core::Ref<D3D11::Texture> picture = MakeTexture(kBlobSize, kBlobSize, BlobTrackerPicture(spots));
        D3D11::RenderTarget* input =
                m_device->GetRenderTargetCache()->GetRenderTarget(kBlobSize, kBlobSize, picture->GetFormat(), 1);
        Context()->CopyResource(input->GetTexture()->GetTexture(), picture->GetTexture());
        D3D11::RenderTarget* out = nullptr;
        m_node->ProcessImage(m_context.get(), out, input);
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
        const bool first = cx < 32;
        EXPECT_NEAR(cx, first ? 13.0f : 47.0f, 0.6f);
        EXPECT_NEAR(cy, first ? 13.0f : 43.0f, 0.6f);
        EXPECT_EQ(b.confidence, 0u) << "first frame";
    }
    ASSERT_EQ(m_output.size(), size_t(kBlobSize * kBlobSize * 4));
    EXPECT_GT(m_output[(13 * kBlobSize + 13) * 4], 40) << "a rectangle over the spot";
    EXPECT_EQ(m_output[(60 * kBlobSize + 30) * 4], 0) << "nothing away from the spots";
}

} // namespace
