// Per-clone texture coordinates: the cloner's UV deltas in the render
// context turn into a scale and an offset of each clone's coordinates, by
// the clone's column and row (index mod and div the stride) or, from a
// stride of 2^24 on, by its index on both axes. Four clones of a textured
// square sample a 2 x 2 texture (red, green / blue, white) at their
// lower-right corner, which each delta moves to another texel.

#include "FwdTestSupport.h"

#include "fwd/familybase/CloneInstanceContext.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/Node.h"

using namespace TessTest;

namespace {

class CloneUVDeltaGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // A square of half-width 0.2 at z = 1, uv (0, 0) at its upper left.
        m_quad.geometry.m_positions =
            m_quad.Make({-0.2f, 0.2f, 1, 1, 0.2f, 0.2f, 1, 1, -0.2f, -0.2f, 1, 1, 0.2f, -0.2f, 1, 1});
        m_quad.geometry.m_uvs = m_quad.Make({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0});
        m_quad.geometry.m_indices = m_quad.MakeIndices({0, 1, 2, 2, 1, 3});
        m_quad.geometry.m_vertexCount = 4;
        m_quad.geometry.m_indexCount = 6;
        m_texture = MakeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
        ASSERT_NE(m_texture, nullptr);
        m_material.m_filter = 0;
        m_material.m_addressU = m_material.m_addressV = 1;
        m_material.m_textures[Fwd::MaterialShadingState::kColourTexture] = m_texture.Get();
        m_data.m_geometry = &m_quad.geometry;
        m_data.m_material = &m_material;
    }
    void TearDown() override
    {
        m_buffers.clear();
        m_quad.buffers.clear();
        m_texture.Reset();
        FwdGpuFixture::TearDown();
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t size, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_buffers.emplace_back(buffer);
        return buffer;
    }

    // Four clones in a row at x = -0.6, -0.2, 0.2, 0.6, drawn with the
    // deltas; the colour of each clone's lower-right quarter.
    std::vector<Rgba> Draw(const float scaleDelta[2], const float offsetDelta[2], uint32_t stride)
    {
        std::vector<float> transforms, inverses;
        for (int k = 0; k < 4; ++k) {
            const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.6f + 0.4f * float(k), 0, 0, float(k)};
            const float i[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            transforms.insert(transforms.end(), t, t + 16);
            inverses.insert(inverses.end(), i, i + 16);
        }
        const uint32_t count[4] = {4, 0, 0, 0};
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_context->m_currentNode = &m_node;
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
        Fwd::CloneInstanceContext& c = m_context->m_cloneInstances;
        c.m_transformBuffer = Buffer(4, 64, transforms.data());
        c.m_inverseTransposeBuffer = Buffer(4, 64, inverses.data());
        c.m_argumentBuffer = Buffer(4, 4, count);
        auto& settings = m_context->m_drawSettings;
        std::copy(scaleDelta, scaleDelta + 2, settings.m_cloneUVScaleDelta);
        std::copy(offsetDelta, offsetDelta + 2, settings.m_cloneUVOffsetDelta);
        settings.m_cloneUVDeltaStride = stride;
        m_context->m_materialState = m_material;
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data), nullptr);
        m_context->m_cloneInstances.Reset();
        RunFrame();
        const std::vector<Rgba> pixels = ReadPixels();
        std::vector<Rgba> corners;
        for (int k = 0; k < 4; ++k) {
            const float x = -0.6f + 0.4f * float(k) + 0.1f, y = -0.1f;
            corners.push_back(Pixel(pixels, uint32_t((x + 1.0f) * 32.0f), uint32_t((1.0f - y) * 32.0f)));
        }
        return corners;
    }

    TestMesh m_quad;
    Fwd::MeshRenderData m_data;
    Fwd::MaterialShadingState m_material;
    Tessarine::Core::Ref<D3D11::Texture> m_texture;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_buffers;
    Tessarine::Scenegraph::Node m_node;
};

TEST_F(CloneUVDeltaGpuTest, EachCloneShiftsItsCoordinatesByItsIndex)
{
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    struct Case {
        const char* what;
        float scale[2], offset[2];
        uint32_t stride;
        Rgba expected[4];
    } cases[] = {
        {"no deltas", {0, 0}, {0, 0}, 268435456u, {white, white, white, white}},
        // The sampled point (0.75, 0.75) of the square scales by
        // (1 - 0.5 kx, 1 - 0.5 ky).
        {"scale by column and row of 2", {-0.5f, -0.5f}, {0, 0}, 2, {white, blue, green, red}},
        {"scale by index", {-0.5f, -0.5f}, {0, 0}, 268435456u, {white, red, red, red}},
        // Its u moves to 0.75 - 0.75 k (clamped at the left edge).
        {"offset by index", {0, 0}, {-0.75f, 0}, 268435456u, {white, blue, blue, blue}},
    };
    for (const Case& c : cases) {
        const std::vector<Rgba> corners = Draw(c.scale, c.offset, c.stride);
        for (int k = 0; k < 4; ++k)
            EXPECT_PRED3(NearBy, corners[size_t(k)], c.expected[k], 2) << c.what << ", clone " << k << " "
                                                                       << corners[size_t(k)];
        m_manager->ResetFrame();
    }
}

} // namespace
