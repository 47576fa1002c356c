// Painting a field onto object surfaces, on a deferred frame: a quad drawn
// with object index 35 takes the colour of a 3D ramp (or of a 2D field
// projected along the box's z axis) where it lies inside the node's box,
// against the CPU lookup; the background and objects outside the mask keep
// their colour. Indices 3 and 35 have bits of their own in the mask. The
// node registers no job when hardly visible, and a disabled "Field Source"
// leaves the textures the parent field handed over.
#include "FluidTestSupport.h"
#include "SceneTestNodes.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FieldRenderAsShadingNode.h"
#include "fwd/render/RenderPass.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace TessTest;
using FluidGrid::Grid;
using Tessarine::Fwd::FieldRenderAsShadingNode;

namespace {

class FieldRenderAsShadingGpuTest : public SceneFrameFixture {
protected:
    void SetUp() override
    {
        SceneFrameFixture::SetUp();
        m_context->m_deltaTime = 1.0f / 30.0f;
        // The node's box: -2..2 on every axis, so that the quad (z = 1) is inside.
        m_shading.m_worldMatrix.SetIdentity();
        m_shading.m_worldMatrix.SetScale(2.0f, 2.0f, 2.0f);
        m_shading.m_blendMode = 0; // solid: the field's colour replaces the surface's
        m_other.m_data = &m_data;
        m_other.SetEndTime(100000);
    }
    void TearDown() override
    {
        Fwd::FluidPass::ReturnVolume(m_volume);
        Fwd::FluidPass::ReturnTarget(m_flat);
        SceneFrameFixture::TearDown();
    }

    // A 4 x 4 x 4 field whose red runs with u and blue against it, green with w.
    void MakeVolume()
    {
        Grid ramp(4, 4, 4);
        ramp.ForEach([&](int x, int, int z) { ramp.At(x, 0, z) = {(x + 0.5f) / 4, 0.25f, 1 - (x + 0.5f) / 4, 1}; });
        ramp.ForEach([&](int x, int y, int z) { ramp.At(x, y, z) = ramp.At(x, 0, z); });
        m_volume = Fwd::FluidPass::BorrowVolume(4, 4, 4, Gpu::FORMAT_R32G32B32A32_FLOAT);
        ASSERT_NE(m_volume, nullptr);
        const uint32_t row = 4 * 16;
        Context()->UpdateSubresource(m_volume->GetTexture(), 0, nullptr, ramp.cells.data(), row, row * 4);
    }

    // One deferred frame: the quad with index 35, optionally a second
    // object with index 3 off screen, and the shading node.
    std::vector<Rgba> Frame(const std::function<void()>& handField)
    {
        const float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        BeginFrame({-5, 1}, background);
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
        m_context->m_objectIndex = 35;
        m_context->m_currentNode = &m_node;
        m_node.Render(m_context.get(), m_manager);
        m_context->m_objectIndex = 3;
        m_context->m_world.SetTranslation(10.0f, 0.0f, 0.0f);
        m_context->UpdateWorldMatrices();
        m_context->m_currentNode = &m_other;
        m_other.Render(m_context.get(), m_manager);
        m_context->m_currentNode = nullptr;
        m_context->m_objectIndex = 0;
        m_shading.Render(m_context.get(), m_manager);
        if (handField) handField();
        m_target->Clear(0, 0, 0, 1);
        RunFrame();
        return ReadPixels();
    }

    FieldRenderAsShadingNode m_shading;
    MeshNode m_other;
    D3D11::VolumeTexture* m_volume = nullptr;
    D3D11::RenderTarget* m_flat = nullptr;
};

// The pixel's centre in world space: the camera is orthographic over -1..1.
float PixelWorldX(int x) { return (x + 0.5f) / 64.0f * 2.0f - 1.0f; }

TEST_F(FieldRenderAsShadingGpuTest, TheFieldColourLandsOnTheChosenObjectsInsideTheBox)
{
    MakeVolume();
    struct Case {
        const char* name;
        std::vector<Tessarine::Scenegraph::BaseNode*> links;
        bool shaded;
    };
    for (const Case& c : {Case{"no links: every object", {}, true}, Case{"the quad linked", {&m_node}, true},
                          Case{"index 3 does not stand for 35", {&m_other}, false}}) {
        SCOPED_TRACE(c.name);
        m_shading.m_affectedObjects.ClearLinks();
        for (auto* node : c.links) m_shading.m_affectedObjects.AddLink(node);
        const std::vector<Rgba> pixels =
                Frame([&] { m_shading.SetField3D(m_context.get(), m_manager, m_volume, nullptr, 0); });
        ASSERT_EQ(pixels.size(), 64u * 64u);
        // Inside the quad (x, y in -0.5..0.5): u = x / 4 + 0.5 of the ramp.
        for (int x : {20, 28, 32, 40}) {
            const Rgba& p = pixels[size_t(32 * 64 + x)];
            if (c.shaded) {
                const float u = PixelWorldX(x) / 4.0f + 0.5f;
                EXPECT_NEAR(p.r, 255.0f * u, 3.0f) << x;
                EXPECT_NEAR(p.g, 64.0f, 3.0f) << x;
                EXPECT_NEAR(p.b, 255.0f * (1.0f - u), 3.0f) << x;
            } else {
                // The quad's own (unlit) material colour.
                EXPECT_NEAR(p.r, 255, 3) << x;
                EXPECT_NEAR(p.g, 128, 3) << x;
                EXPECT_NEAR(p.b, 0, 3) << x;
            }
        }
        // The background is never shaded, even in the solid mode.
        const Rgba& corner = pixels[size_t(2 * 64 + 2)];
        EXPECT_EQ(corner.r + corner.g + corner.b, 0);
    }
}

TEST_F(FieldRenderAsShadingGpuTest, A2DFieldIsProjectedAlongTheBoxZ)
{
    // Rows: red at the top (+y), green at the bottom.
    Grid flat(2, 2, 1);
    flat.At(0, 0) = flat.At(1, 0) = {1, 0, 0, 1};
    flat.At(0, 1) = flat.At(1, 1) = {0, 1, 0, 1};
    m_flat = Fwd::FluidPass::BorrowTarget(2, 2, Gpu::FORMAT_R32G32B32A32_FLOAT);
    ASSERT_NE(m_flat, nullptr);
    Context()->UpdateSubresource(m_flat->GetTexture()->GetTexture(), 0, nullptr, flat.cells.data(), 32, 0);
    // A box only 0.1 deep: the quad at z = 1 is far outside it along z.
    m_shading.m_worldMatrix.SetScale(0.5f, 0.5f, 0.1f);
    const std::vector<Rgba> pixels = Frame([&] {
        m_shading.SetField2D(m_context.get(), m_manager, m_flat->GetTexture(), nullptr, 0);
    });
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // World y 0.375 (row 20) is local 0.75: near the top row, red.
    const Rgba& top = pixels[size_t(20 * 64 + 32)];
    const Rgba& bottom = pixels[size_t(44 * 64 + 32)];
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.g, 60);
    EXPECT_GT(bottom.g, 200);
    EXPECT_LT(bottom.r, 60);
}

TEST_F(FieldRenderAsShadingGpuTest, JobsBlendStatesAndLinkedFields)
{
    // Blend modes index the manager's eleven states; others take the last.
    for (const auto& [mode, index] : {std::pair{0, 0}, {1, 1}, {10, 10}, {11, 10}, {-1, 10}})
        EXPECT_EQ(FieldRenderAsShadingNode::BlendStateIndex(mode), index) << mode;

    const float background[4] = {0, 0, 0, 1};
    BeginFrame({-5, 1}, background);
    Fwd::RenderPass* gbuffer = m_manager->GetRenderPass(-5);
    ASSERT_NE(gbuffer, nullptr);
    m_shading.m_visible.SetValue(0.01f);
    m_shading.Render(m_context.get(), m_manager);
    EXPECT_EQ(m_shading.GetRenderJob()->GetUsageCount(), 0u);
    m_shading.m_visible.SetValue(0.02f);
    m_shading.Render(m_context.get(), m_manager);
    EXPECT_GT(m_shading.GetRenderJob()->GetUsageCount(), 0u);

    // A linked field that is switched off leaves the parent's volume; one
    // that is on replaces it with its output.
    MakeVolume();
    Tessarine::Fwd::FieldNode source;
    source.SetEndTime(100000);
    D3D11::VolumeTexture* output = Fwd::FluidPass::BorrowVolume(2, 2, 2, Gpu::FORMAT_R16G16B16A16_FLOAT);
    source.m_outputVolume = output;
    m_shading.m_fieldSource.AddLink(&source);
    m_shading.SetField3D(m_context.get(), m_manager, m_volume, nullptr, 0);
    source.m_enabled = false;
    m_shading.TakeLinkedField(m_context.get());
    EXPECT_EQ(m_shading.m_colourVolume, m_volume);
    source.m_enabled = true;
    m_shading.TakeLinkedField(m_context.get());
    EXPECT_EQ(m_shading.m_colourVolume, output);
    EXPECT_FALSE(m_shading.m_is2D);
    m_shading.m_fieldSource.ClearLinks();
}

} // namespace
