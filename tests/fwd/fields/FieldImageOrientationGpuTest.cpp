// One picture read by every image reader of the fields: the image emitter
// (into the colour), the image affector (into the velocity) and the
// reaction-diffusion affector's parameter image (seeding B). A picture that
// is white in its first row and black in its second must light the same
// rows of the field whichever node reads it.
#include "fwd/FwdTestSupport.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/fields/FieldImageAffectorNode.h"
#include "fwd/fields/FieldImageEmitterNode.h"
#include "fwd/fields/FieldImageStepAffectorNodes.h"
#include "fwd/images/ImagePlaneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace TessTest {
namespace {

namespace Gpu = Tessarine::Platform::Gpu;
using Tessarine::Core::Ref;

constexpr int kOrientationSize = 32;
constexpr int kOrientationColumn = 5;

class FieldImageOrientationGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float black[4] = {0, 0, 0, 0};
        BeginFrame({0}, black);
        m_context->m_deltaTime = 0.04f;
        // Row 0 white, row 1 black, both opaque.
        const uint32_t texels[2] = {0xFFFFFFFFu, 0xFF000000u};
        m_picture = Ref<D3D11::Texture>(new D3D11::Texture());
        ASSERT_TRUE(m_picture->Create(1, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels, 4, Gpu::FORMAT_R8G8B8A8_UNORM,
                                      false, Gpu::FORMAT_UNKNOWN));
    }
    void TearDown() override
    {
        m_picture = Ref<D3D11::Texture>();
        FwdGpuFixture::TearDown();
    }

    D3D11::RenderTarget* Borrow(Gpu::Format format, float fill)
    {
        D3D11::RenderTarget* target =
            m_device->GetRenderTargetCache()->GetRenderTarget(kOrientationSize, kOrientationSize, format, 1);
        if (target) target->Clear(fill, fill, fill, fill);
        return target;
    }
    void GiveBack(D3D11::RenderTarget* target)
    {
        if (target) m_device->GetRenderTargetCache()->UnlockRenderTarget(target);
    }
    // One channel down a column of a target, by row (row 0 at the top).
    std::vector<float> Column(D3D11::RenderTarget* target, size_t channels, size_t channel, bool halves)
    {
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        std::vector<float> column;
        for (int r = 0; r < kOrientationSize; ++r) {
            const size_t texel = size_t(r * kOrientationSize + kOrientationColumn);
            if (halves) {
                column.push_back(HalfFloatTexels(bytes, channels)[texel][channel]);
            } else {
                float value = 0.0f;
                std::memcpy(&value, bytes.data() + (texel * channels + channel) * 4, 4);
                column.push_back(value);
            }
        }
        return column;
    }

    std::vector<float> ThroughEmitter()
    {
        Tessarine::Fwd::FieldImageEmitterNode emitter;
        emitter.m_fallbackTexture = m_picture.Get();
        emitter.m_blendMode = 0;
        D3D11::RenderTarget* colour = Borrow(Gpu::FORMAT_R16G16B16A16_FLOAT, 0.0f);
        if (!colour) return {};
        emitter.Emit2D(m_context.get(), &colour, nullptr);
        std::vector<float> column = Column(colour, 4, 0, true);
        GiveBack(colour);
        return column;
    }
    std::vector<float> ThroughImageAffector()
    {
        Tessarine::Fwd::FieldImageAffectorNode affector;
        affector.m_defaultTexture = m_picture.Get();
        affector.m_blendMode = 0;
        affector.m_amount.SetValue(1.0f);
        D3D11::RenderTarget* velocity = Borrow(Gpu::FORMAT_R16G16_FLOAT, 0.0f);
        if (!velocity) return {};
        affector.Apply2D(m_context.get(), nullptr, &velocity, 0);
        std::vector<float> column = Column(velocity, 2, 0, true);
        GiveBack(velocity);
        return column;
    }
    std::vector<float> ThroughReactionDiffusion()
    {
        Tessarine::Fwd::ImagePlaneNode plane;
        plane.SetOwnTexture(m_picture.Get());
        plane.SetEndTime(1000);
        Tessarine::Fwd::FieldReactionDiffusionAffectorNode affector;
        affector.m_iterations = 1;
        affector.m_parameterImage.AddLink(&plane);
        affector.m_parameterImage.Resolve();
        D3D11::RenderTarget* colour = Borrow(Gpu::FORMAT_R16G16B16A16_FLOAT, 0.0f);
        D3D11::RenderTarget* velocity = nullptr;
        if (!colour) return {};
        affector.Apply2D(m_context.get(), &colour, &velocity, 0);
        // From an empty state one pass seeds B with 0.006 times the picture.
        std::vector<float> column;
        if (affector.m_reactionState) column = Column(affector.m_reactionState, 2, 1, false);
        for (float& b : column) b /= 0.006f;
        affector.ReleaseFrameResources();
        affector.m_parameterImage.RemoveLink(&plane);
        GiveBack(colour);
        return column;
    }

    Ref<D3D11::Texture> m_picture;
};

TEST_F(FieldImageOrientationGpuTest, EveryReaderPutsThePicturesFirstRowOnTheSameCells)
{
    struct Reader {
        const char* name;
        std::function<std::vector<float>()> read;
    };
    const Reader readers[] = {
        {"image emitter", [this] { return ThroughEmitter(); }},
        {"image affector", [this] { return ThroughImageAffector(); }},
        {"reaction-diffusion parameter image", [this] { return ThroughReactionDiffusion(); }},
    };
    // Each row's brightness from the picture sampled linearly between its
    // two row centres (v = 0.25 white, 0.75 black), the first row along the
    // field's bottom: v = 1 - (r + 0.5)/H.
    std::vector<float> expected;
    for (int r = 0; r < kOrientationSize; ++r) {
        const float v = 1.0f - (float(r) + 0.5f) / kOrientationSize;
        expected.push_back(1.0f - std::clamp((v - 0.25f) / 0.5f, 0.0f, 1.0f));
    }
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        const std::vector<float> column = reader.read();
        ASSERT_EQ(column.size(), size_t(kOrientationSize));
        for (int r = 0; r < kOrientationSize; ++r) EXPECT_NEAR(column[size_t(r)], expected[size_t(r)], 0.02f) << r;
        EXPECT_LT(column.front(), 0.05f) << "the top row shows the picture's second (black) row";
        EXPECT_GT(column.back(), 0.95f) << "the bottom row shows the picture's first (white) row";
    }
}

} // namespace
} // namespace TessTest
