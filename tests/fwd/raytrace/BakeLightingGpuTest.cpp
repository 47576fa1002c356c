// The light-baking node: its oversampled vertex records and vertex colours
// against CPU references, and a texture bake through a whole frame (gutter
// spreading, the cache, continuous baking and the baked surface drawn in
// the parent layer).
#include "FwdTestSupport.h"
#include "SceneTestNodes.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/geometry/PrimitiveMeshGenerators.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/raytrace/BakeLightingNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <cmath>
#include <cstring>

using namespace TessTest;

namespace {

constexpr float kPi = 3.14159265f;

// The shader integer hash in [-1, 1).
float SignedHash(uint32_t x)
{
    const uint32_t n = x ^ (x << 13);
    const uint32_t m = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return float(m) * (1.0f / 1073741824.0f) - 1.0f;
}

struct V3 {
    float x, y, z;
};
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Normalise(V3 v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

// A unit sphere: points, corner indices and one normal per corner.
struct SphereMesh {
    std::vector<float> positions, cornerNormals;
    std::vector<uint32_t> corners;
    SphereMesh(int stacks, int slices)
    {
        for (int i = 0; i <= stacks; ++i)
            for (int j = 0; j <= slices; ++j) {
                const float theta = kPi * float(i) / stacks, phi = 2 * kPi * float(j) / slices;
                positions.insert(positions.end(), {std::sin(theta) * std::cos(phi), std::cos(theta),
                                                   std::sin(theta) * std::sin(phi), 1});
            }
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                const uint32_t a = uint32_t(i * (slices + 1) + j), b = a + uint32_t(slices + 1);
                corners.insert(corners.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        for (uint32_t c : corners)
            cornerNormals.insert(cornerNormals.end(), {positions[c * 4], positions[c * 4 + 1], positions[c * 4 + 2], 0});
    }
};

class BakeLightingGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        m_node.reset();
        FwdGpuFixture::TearDown();
    }

    // The sphere's buffers as a linked object would hand them over.
    void MakeInstance(const SphereMesh& mesh)
    {
        m_positions.Reset(Fwd::ObjectCompute::Make(uint32_t(mesh.positions.size() / 4), 16, mesh.positions.data()));
        m_normals.Reset(Fwd::ObjectCompute::Make(uint32_t(mesh.cornerNormals.size() / 4), 16, mesh.cornerNormals.data()));
        m_indices.Reset(Fwd::ObjectCompute::Make(uint32_t(mesh.corners.size()), 4, mesh.corners.data()));
        m_instance.m_vertexBuffer = m_positions.Get();
        m_instance.m_vertexNormalBuffer = m_normals.Get();
        m_instance.m_triangleIndexBuffer = m_indices.Get();
        m_instance.m_vertexCount = uint32_t(mesh.positions.size() / 4);
        m_instance.m_triangleCount = uint32_t(mesh.corners.size() / 3);
    }

    std::unique_ptr<Fwd::BakeLightingNode> m_node = std::make_unique<Fwd::BakeLightingNode>();
    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_positions, m_normals, m_indices;
    Fwd::ObjectInstanceData m_instance;
};

// With one sample every record lies on its point; with more, the others
// spread over the square of the spread area in the plane of the normal,
// seeded by the point, so corners of one point agree.
TEST_F(BakeLightingGpuTest, GBufferRecordsSpreadAroundEachPointAsTheHashSays)
{
    const SphereMesh mesh(3, 4);
    MakeInstance(mesh);
    m_instance.m_world.SetTranslation(0.5f, -1.0f, 2.0f);
    Fwd::BaseShader* e = m_node->GetEffect();
    ASSERT_NE(e, nullptr);
    struct Case {
        uint32_t k;
        float spread;
    };
    for (const Case c : {Case{1, 0.3f}, Case{4, 0.1f}}) {
        const uint32_t corners = uint32_t(mesh.corners.size()), records = corners * c.k;
        const std::vector<uint32_t> zeros(records * 12, 0);
        Tessarine::Core::Ref<D3D11::StructuredBuffer> gbuffer(Fwd::ObjectCompute::Make(records, 48, zeros.data(), true));
        Tessarine::Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
        ASSERT_TRUE(count->Create(16, true, false));
        count->ClearUnorderedAccessView();
        e->GetVariableBySemantic("RWGBUFFER")->SetUnorderedAccessView(gbuffer->GetUnorderedAccessView());
        e->GetVariableBySemantic("RWCOUNTGBUFFER")->SetUnorderedAccessView(count->GetUnorderedAccessView());
        e->GetVariableBySemantic("POSITIONBUFFER")->SetStructuredBuffer(m_positions.Get());
        e->GetVariableBySemantic("VERTEXNORMALBUFFER")->SetStructuredBuffer(m_normals.Get());
        e->GetVariableBySemantic("INDEXBUFFER")->SetStructuredBuffer(m_indices.Get());
        e->GetVariableBySemantic("OBJECTWORLD")->SetMatrix(m_instance.m_world);
        e->GetVariableBySemantic("OBJECTMATERIALIDX")->SetInt(7);
        e->GetVariableBySemantic("NUMOVERSAMPLES")->SetInt(int32_t(c.k));
        e->GetVariableBySemantic("SAMPLESPREADAREA")->SetFloat(c.spread);
        e->GetVariableBySemantic("DISPATCHGROUPCOUNT")->SetInt(int32_t((corners + 63) / 64));
        ASSERT_TRUE(e->SetTechnique(e->GetTechnique("GenerateGBuffer")));
        e->DispatchAllPasses(*m_context, (corners + 63) / 64, 1, 1);
        e->GetVariableBySemantic("RWGBUFFER")->SetUnorderedAccessView(nullptr);
        e->GetVariableBySemantic("RWCOUNTGBUFFER")->SetUnorderedAccessView(nullptr);

        const std::vector<uint32_t> words = ReadBack<uint32_t>(gbuffer.Get());
        ASSERT_EQ(words.size(), size_t(records) * 12);
        for (uint32_t corner = 0; corner < corners; ++corner) {
            const uint32_t v = mesh.corners[corner];
            const V3 p{mesh.positions[v * 4] + 0.5f, mesh.positions[v * 4 + 1] - 1.0f, mesh.positions[v * 4 + 2] + 2.0f};
            const V3 n = Normalise({mesh.cornerNormals[corner * 4], mesh.cornerNormals[corner * 4 + 1],
                                    mesh.cornerNormals[corner * 4 + 2]});
            const V3 a = std::fabs(n.y) > 0.99f ? V3{1, 0, 0} : V3{0, 1, 0};
            V3 t = Normalise(Cross(a, n)), b = Normalise(Cross(t, n));
            for (uint32_t j = 0; j < c.k; ++j) {
                const uint32_t s = v * c.k + j;
                const float r1 = j == 0 ? 0.0f : SignedHash(17 * s + 3) * c.spread;
                const float r2 = j == 0 ? 0.0f : SignedHash(31 * s + 19) * c.spread;
                const uint32_t* r = &words[size_t(corner * c.k + j) * 12];
                float got[6];
                std::memcpy(got, r, 12);
                std::memcpy(got + 3, r + 4, 12);
                const float want[3] = {p.x + r1 * t.x + r2 * b.x, p.y + r1 * t.y + r2 * b.y, p.z + r1 * t.z + r2 * b.z};
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << c.k << " corner " << corner << " " << j;
                EXPECT_NEAR(got[3], n.x, 1e-4f);
                EXPECT_NEAR(got[4], n.y, 1e-4f);
                EXPECT_NEAR(got[5], n.z, 1e-4f);
                EXPECT_EQ(r[3], 7u);                             // material index
                EXPECT_EQ(r[7], 1u);                             // object id
                EXPECT_EQ(r[8], 0x3C003C00u);                    // white
                EXPECT_EQ(r[9], 0x3C003C00u);
                EXPECT_EQ(r[10] | r[11], 0u);                    // no specular
            }
        }
        uint32_t total = 0;
        if (auto* w = static_cast<const uint32_t*>(count->LockDebugBuffer())) {
            total = w[0];
            count->GetDebugBuffer()->Unlock();
        }
        EXPECT_EQ(total, records) << c.k;
    }
}

// A unit sphere under a white directional light, seen from the light (so
// no Fresnel term): each corner's colour is N.L of its normal. 100 samples
// clamp to 32, all on the point without a spread.
TEST_F(BakeLightingGpuTest, SphereVertexColoursFollowNDotL)
{
    const SphereMesh mesh(12, 16);
    MakeInstance(mesh);
    const V3 direction = Normalise({0.4f, -0.7f, 0.6f});
    for (const uint32_t samples : {1u, 100u}) {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_context->m_cameraPosition = Tessarine::Core::Vector3(-direction.x * 1e5f, -direction.y * 1e5f, -direction.z * 1e5f);
        Tessarine::Scenegraph::LightRecord light;
        light.kind = 0;
        light.direction = Tessarine::Core::Vector3(direction.x, direction.y, direction.z);
        const float white[4] = {1, 1, 1, 1};
        std::copy(white, white + 4, light.colour);
        m_context->m_lights.PushBack(light);
        m_manager->GetDeferredRenderer()->GatherLights(m_context.get());
        m_node->m_samplesPerVertex = samples;
        m_node->m_sampleSpreadArea.SetValue(0.0f);
        EXPECT_EQ(m_node->SamplesPerVertex(), samples == 1 ? 1u : 32u);
        Tessarine::Core::Ref<D3D11::StructuredBuffer> colours(
            m_node->BakeObjectVertexColours(m_context.get(), m_manager, m_instance, 1000));
        ASSERT_TRUE(colours);
        colours->AddRef(); // borrowed: given back to the cache below
        const std::vector<uint32_t> words = ReadBack<uint32_t>(colours.Get());
        ASSERT_EQ(words.size(), mesh.corners.size());
        for (size_t c = 0; c < words.size(); ++c) {
            const float nl = std::max(0.0f, -(mesh.cornerNormals[c * 4] * direction.x +
                                              mesh.cornerNormals[c * 4 + 1] * direction.y +
                                              mesh.cornerNormals[c * 4 + 2] * direction.z));
            const int expected = int(std::min(nl, 1.0f) * 255.0f);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(int((words[c] >> (8 * channel)) & 255), expected, 2) << samples << " corner " << c;
            EXPECT_EQ(words[c] >> 24, 255u);
        }
        D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache();
        cache->UnlockCacheEntry(cache->GetStructuredBufferList(), colours.Get());
        m_manager->ResetFrame();
    }
    // An instance without triangles bakes nothing.
    m_instance.m_triangleCount = 0;
    EXPECT_EQ(m_node->BakeObjectVertexColours(m_context.get(), m_manager, m_instance, 0), nullptr);
}

// A lit quad whose texture coordinates cover the middle of a 32 x 32 bake:
// the bake spreads two texels into the gutter and leaves the rest black;
// a second frame keeps the cached texture though the light changed, unless
// baking is continuous; the quad draws in the parent layer with its colour
// times the baked light, and the linked light marks it baked.
TEST_F(BakeLightingGpuTest, TextureBakeIsSpreadCachedAndDrawnInTheParentLayer)
{
    TestMesh quad;
    quad.geometry.m_positions = quad.Make({-0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, -0.5f, -0.5f, 1, 1, 0.5f, -0.5f, 1, 1});
    quad.geometry.m_normals = quad.Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
    quad.geometry.m_uvs = quad.Make({0.25f, 0.25f, 0, 0, 0.75f, 0.25f, 0, 0, 0.25f, 0.75f, 0, 0, 0.75f, 0.75f, 0, 0});
    quad.geometry.m_indices = quad.MakeIndices({0, 1, 2, 2, 1, 3});
    quad.geometry.m_vertexCount = 4;
    quad.geometry.m_indexCount = 6;
    Fwd::MaterialShadingState material;
    material.m_lit = 1;
    material.m_colour[0] = 1.0f;
    material.m_colour[1] = 0.5f;
    material.m_colour[2] = 0.25f;
    material.m_specularity = 0.0f;
    material.m_roughness = 1.0f;
    Fwd::MeshRenderData data;
    data.m_geometry = &quad.geometry;
    data.m_material = &material;
    MeshNode mesh;
    mesh.m_data = &data;
    mesh.SetEndTime(100000);
    m_node->AddChild(&mesh);
    Tessarine::Scenegraph::LightNode lightNode;
    m_node->m_bakeLights.AddLink(&lightNode);
    m_node->m_width = m_node->m_height = 32;

    struct Frame {
        float light;
        float continuous;
        std::vector<float> texels; // red of each texel of the bake
        Rgba centre;
    };
    auto frame = [&](float brightness, float continuous) {
        Frame f{brightness, continuous, {}, {}};
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -1e5f);
        Tessarine::Scenegraph::LightRecord light;
        light.kind = 0;
        light.direction = Tessarine::Core::Vector3(0, 0, 1);
        const float colour[4] = {brightness, brightness, brightness, 1};
        std::copy(colour, colour + 4, light.colour);
        light.lightNode = &lightNode; // the linked light's record
        m_context->m_lights.PushBack(light);
        lightNode.m_bakedObjectMask = 0;
        m_node->m_continuousBaking.SetValue(continuous);
        m_node->RenderChildren(nullptr, m_context.get(), m_manager);
        RunFrame();
        EXPECT_EQ(m_node->GetBakeCache().GetCount(), 1);
        if (m_node->GetBakeCache().GetCount() == 1 && m_node->GetBakeCache()[0].m_target) {
            D3D11::Texture* baked = m_node->GetBakeCache()[0].m_target->GetTexture();
            const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), baked->GetTexture());
            EXPECT_EQ(bytes.size(), size_t(32 * 32 * 8));
            for (const auto& t : HalfFloatTexels(bytes)) f.texels.push_back(t[0]);
        }
        EXPECT_EQ(m_node->GetLastResult(), m_node->GetBakeCache().GetCount() ? m_node->GetBakeCache()[0].m_target : nullptr);
        // The quad went back to the scene's layer with the baked texture.
        EXPECT_EQ(m_manager->GetMeshElementCount(), 1);
        if (m_manager->GetMeshElementCount() < 1) {
            m_manager->ResetFrame();
            return f;
        }
        const Fwd::MeshRenderElement* element = m_manager->GetMeshElement(0);
        EXPECT_EQ(element->GetLayerId(), m_layer->m_layerId);
        EXPECT_NE(element->m_bakedLightingTexture, nullptr);
        EXPECT_EQ(lightNode.m_bakedObjectMask, 1u << (uint32_t(element->GetObjectIndex()) % 32));
        f.centre = ReadPixels()[size_t(kSize / 2) * kSize + kSize / 2];
        m_manager->ResetFrame();
        return f;
    };

    const Frame first = frame(0.8f, 0.0f);
    ASSERT_EQ(first.texels.size(), size_t(32 * 32));
    auto texel = [](const Frame& f, int x, int y) { return f.texels[size_t(y) * 32 + size_t(x)]; };
    // Inside the island (texels 8 to 23), two texels of gutter, then black.
    const float lit = texel(first, 16, 16);
    EXPECT_GT(lit, 0.3f);
    for (const int x : {6, 7, 24, 25}) EXPECT_NEAR(texel(first, x, 16), lit, 0.1f) << x;
    for (const int x : {0, 3, 28, 31}) EXPECT_EQ(texel(first, x, 16), 0.0f) << x;
    EXPECT_NEAR(texel(first, 16, 6), lit, 0.1f);
    EXPECT_EQ(texel(first, 16, 2), 0.0f);
    // The drawn quad: its colour times the baked light.
    EXPECT_NEAR(first.centre.r, std::lround(std::min(lit, 1.0f) * 255.0f), 3);
    EXPECT_NEAR(first.centre.g, std::lround(std::min(lit * 0.5f, 1.0f) * 255.0f), 3);
    EXPECT_NEAR(first.centre.b, std::lround(std::min(lit * 0.25f, 1.0f) * 255.0f), 3);

    // The light halves: the cache keeps the first bake...
    const Frame cached = frame(0.4f, 0.0f);
    EXPECT_FLOAT_EQ(texel(cached, 16, 16), lit);
    EXPECT_NEAR(cached.centre.r, first.centre.r, 1);
    // ... unless baking is continuous.
    const Frame rebaked = frame(0.4f, 1.0f);
    EXPECT_NEAR(texel(rebaked, 16, 16), lit * 0.5f, 0.02f);
    EXPECT_LT(rebaked.centre.r, first.centre.r * 0.6f);

    m_node->RemoveChild(&mesh);
}

// A surface drawn with baked corner colours shows each channel of the
// corners' words as its own: the middle of the lit white quad, with no
// live light, is the corners' colour.
TEST_F(BakeLightingGpuTest, CornerColoursDrawEachChannelApart)
{
    TestMesh quad;
    quad.geometry.m_positions = quad.Make({-0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, -0.5f, -0.5f, 1, 1, 0.5f, -0.5f, 1, 1});
    quad.geometry.m_normals = quad.Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
    quad.geometry.m_indices = quad.MakeIndices({0, 1, 2, 2, 1, 3});
    quad.geometry.m_vertexCount = 4;
    quad.geometry.m_indexCount = 6;
    const uint32_t word = 200u | (100u << 8) | (50u << 16) | (255u << 24);
    D3D11::StructuredBuffer* colours = quad.MakeIndices({word, word, word, word});
    Fwd::MaterialShadingState material;
    material.m_lit = 1;
    Fwd::MeshRenderData data;
    data.m_geometry = &quad.geometry;
    data.m_material = &material;
    MeshNode mesh;
    mesh.m_data = &data;
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({-5, 1}, background);
    mesh.Render(m_context.get(), m_manager);
    ASSERT_EQ(m_manager->GetMeshElementCount(), 1);
    const_cast<Fwd::MeshRenderElement*>(m_manager->GetMeshElement(0))->m_bakedVertexColours = colours;
    RunFrame();
    const Rgba centre = ReadPixels()[size_t(kSize / 2) * kSize + kSize / 2];
    EXPECT_NEAR(centre.r, 200, 2);
    EXPECT_NEAR(centre.g, 100, 2);
    EXPECT_NEAR(centre.b, 50, 2);
    m_manager->ResetFrame();
}

// A "Shape 3D" sphere (radius 1, 20 x 20) baked under a directional light:
// into a texture, every texel of its layout's body holds the light times
// N.L at the point the texel stands for (u round the axis, v from the north
// pole), the seam's triangles keeping to their own side of the layout; into
// vertex colours, every corner holds N.L at its corner normal.
class BakeLightingShapeGpuTest : public BakeLightingGpuTest {
protected:
    static constexpr int kW = 64, kH = 32;
    static constexpr float kBrightness = 0.9f;

    // One frame baking the sphere with the target; false when nothing was
    // cached for it.
    bool Bake(uint32_t target)
    {
        Fwd::Primitive3DNode& sphere = m_sphere;
        sphere.SetEndTime(100000);
        m_node->AddChild(&sphere);
        m_node->m_bakeLights.AddLink(&m_lightNode);
        m_node->m_width = kW;
        m_node->m_height = kH;
        m_node->m_bakeTarget = target;
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -1e5f);
        Tessarine::Scenegraph::LightRecord light;
        light.kind = 0;
        light.direction = Tessarine::Core::Vector3(m_direction.x, m_direction.y, m_direction.z);
        const float colour[4] = {kBrightness, kBrightness, kBrightness, 1};
        std::copy(colour, colour + 4, light.colour);
        m_context->m_lights.PushBack(light);
        sphere.Update(nullptr, m_context.get(), m_manager);
        sphere.m_worldMatrix.SetIdentity();
        sphere.m_previousWorldMatrix = sphere.m_worldMatrix;
        m_node->RenderChildren(nullptr, m_context.get(), m_manager);
        RunFrame();
        const bool baked = m_node->GetBakeCache().GetCount() == 1;
        if (baked) {
            const Fwd::BakeLightingNode::CacheEntry& entry = m_node->GetBakeCache()[0];
            if (entry.m_target)
                m_texels = HalfFloatTexels(
                    ReadTexture(m_device->GetDevice(), Context(), entry.m_target->GetTexture()->GetTexture()));
            if (entry.m_colours) m_words = ReadBack<uint32_t>(entry.m_colours);
        }
        m_manager->ResetFrame();
        m_node->RemoveChild(&sphere);
        return baked;
    }
    float Expected(V3 n) const
    {
        return std::max(0.0f, -(n.x * m_direction.x + n.y * m_direction.y + n.z * m_direction.z));
    }

    Fwd::Primitive3DNode m_sphere;
    Tessarine::Scenegraph::LightNode m_lightNode;
    const V3 m_direction = Normalise({0.4f, -0.7f, 0.6f});
    std::vector<std::array<float, 4>> m_texels;
    std::vector<uint32_t> m_words;
};

TEST_F(BakeLightingShapeGpuTest, ASphereBakesNDotLAcrossItsWholeTextureLayout)
{
    ASSERT_TRUE(Bake(Fwd::BakeLightingNode::kTextures));
    ASSERT_EQ(m_texels.size(), size_t(kW * kH));
    // The caps' triangles fill half of their rows' cells; the body between
    // the first and last ring fills every texel.
    const float ring = 1.0f / float(m_sphere.m_subdivisionsY + 1);
    int compared = 0, off = 0;
    float worst = 0.0f;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float u = (float(x) + 0.5f) / kW, v = (float(y) + 0.5f) / kH;
            if (v < ring + 0.5f / kH || v > 1.0f - ring - 0.5f / kH) continue;
            const float phi = 2.0f * kPi * u, theta = kPi * v;
            const float expected =
                kBrightness * Expected({std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta)});
            const float got = m_texels[size_t(y) * kW + size_t(x)][0];
            ++compared;
            const float error = std::fabs(got - expected);
            worst = std::max(worst, error);
            if (error > 0.04f * kBrightness && off++ < 5)
                ADD_FAILURE() << "texel " << x << ", " << y << ": " << got << " against " << expected;
        }
    EXPECT_GT(compared, kW * kH * 3 / 4);
    EXPECT_EQ(off, 0) << "worst " << worst;
}

TEST_F(BakeLightingShapeGpuTest, ASphereBakesNDotLIntoItsCornerColours)
{
    ASSERT_TRUE(Bake(Fwd::BakeLightingNode::kVertexColours));
    Fwd::PrimitiveMesh::Mesh mesh;
    Fwd::PrimitiveMesh::BuildSphere(mesh, 1.0f, 20, 20);
    ASSERT_EQ(m_words.size(), size_t(mesh.GetCornerCount()));
    int off = 0;
    for (size_t c = 0; c < m_words.size(); ++c) {
        const float* n = &mesh.m_cornerNormals[c * 4];
        const int expected = int(std::min(kBrightness * Expected({n[0], n[1], n[2]}), 1.0f) * 255.0f);
        for (int channel = 0; channel < 3; ++channel)
            if (std::abs(int((m_words[c] >> (8 * channel)) & 255) - expected) > 2 && off++ < 5)
                ADD_FAILURE() << "corner " << c << " channel " << channel << ": " << (m_words[c] & 255) << " against "
                              << expected;
    }
    EXPECT_EQ(off, 0);
}

} // namespace
