// The deferred renderer: its jobs in the frame's passes, light gathering,
// and tiled lighting and composition checked pixel by pixel against a CPU
// evaluation of the same BRDF at the values the G-buffer holds.

#include "FwdTestSupport.h"
#include "ShadowSceneSupport.h"

#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/RenderPass.h"
#include "fwd/lights/SkyLightNode.h"
#include "fwd/raytrace/SkyLightSources.h"
#include "scenegraph/Node.h"
#include "scenegraph/lights/LightNode.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

using namespace TessTest;
using Tessarine::Core::Vector3;
using Tessarine::Scenegraph::LightRecord;

namespace {

constexpr float kPi = 3.14159265f;

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalise(V3 v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 0 ? v * (1.0f / l) : v;
}
float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The surface of one pixel as the G-buffer gives it.
struct Surface {
    V3 position, normal, view, albedo;
    float roughness, metallic, specularity;
};

// Lambert diffuse plus GGX specular with the Smith height-correlated
// visibility and Schlick's Fresnel; radiance arriving along l.
V3 Brdf(const Surface& s, V3 l, V3 radiance)
{
    const float nl = Saturate(Dot(s.normal, l));
    if (nl <= 0) return {0, 0, 0};
    const V3 h = Normalise(l + s.view);
    const float nv = std::max(Dot(s.normal, s.view), 1e-4f);
    const float nh = Saturate(Dot(s.normal, h));
    const float a = std::max(s.roughness * s.roughness, 0.002f), a2 = a * a;
    const float d = nh * nh * (a2 - 1) + 1;
    const float distribution = a2 / (kPi * d * d);
    const float gv = nl * std::sqrt(nv * nv * (1 - a2) + a2), gl = nv * std::sqrt(nl * nl * (1 - a2) + a2);
    const float visibility = 0.5f / std::max(gv + gl, 1e-5f);
    const float dielectric = 0.04f * s.specularity;
    const V3 f0 = V3{dielectric, dielectric, dielectric} * (1 - s.metallic) + s.albedo * s.metallic;
    const float k = std::pow(1 - Saturate(Dot(h, s.view)), 5.0f);
    const V3 f = f0 + (V3{1, 1, 1} - f0) * k;
    const V3 specular = f * (distribution * visibility);
    const V3 diffuse = (V3{1, 1, 1} - f) * (1 - s.metallic) * s.albedo * (1 / kPi);
    return (diffuse + specular) * radiance * (nl * kPi);
}

float Attenuation(float d, float inner, float outer, float power)
{
    const float t = outer > inner ? Saturate((d - inner) / (outer - inner)) : (d <= inner ? 0.0f : 1.0f);
    return std::pow(1 - t, std::max(power, 1e-3f));
}

float HalfToFloat(uint16_t h)
{
    const uint32_t sign = uint32_t(h >> 15) << 31, exponent = (h >> 10) & 31, mantissa = h & 1023;
    uint32_t bits;
    if (exponent == 0)
        return (h >> 15 ? -1.0f : 1.0f) * std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

Rgba ToRgba(V3 c)
{
    auto q = [](float v) { return int(std::lround(Saturate(v) * 255.0f)); };
    return {q(c.x), q(c.y), q(c.z), 255};
}

class DeferredRendererGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_material.m_lit = 1;
        m_material.m_colour[0] = 0.8f;
        m_material.m_colour[1] = 0.5f;
        m_material.m_colour[2] = 0.3f;
        m_material.m_roughness = 0.5f;
        m_material.m_metallicness = 0.2f;
        m_material.m_specularity = 0.5f;
    }
    void TearDown() override
    {
        m_meshes.clear();
        FwdGpuFixture::TearDown();
    }

    // A sphere of radius r around (0, 0, z) seen from the camera (-z).
    Fwd::MeshRenderData* Sphere(float radius, float z)
    {
        const int stacks = 24, slices = 32;
        std::vector<float> positions, normals;
        std::vector<uint32_t> indices;
        for (int i = 0; i <= stacks; ++i)
            for (int j = 0; j <= slices; ++j) {
                const float theta = kPi * float(i) / stacks, phi = 2 * kPi * float(j) / slices;
                const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                positions.insert(positions.end(), {n[0] * radius, n[1] * radius, z + n[2] * radius, 1});
                normals.insert(normals.end(), {n[0], n[1], n[2], 0});
            }
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                const uint32_t a = uint32_t(i * (slices + 1) + j), b = a + uint32_t(slices + 1);
                indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        return Mesh(positions, normals, indices);
    }
    // A square facing the camera over (x0, y0)..(x1, y1) at depth z.
    Fwd::MeshRenderData* Square(float x0, float y0, float x1, float y1, float z)
    {
        return Mesh({x0, y1, z, 1, x1, y1, z, 1, x0, y0, z, 1, x1, y0, z, 1},
                    {0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0}, {0, 1, 2, 2, 1, 3});
    }
    Fwd::MeshRenderData* Mesh(const std::vector<float>& positions, const std::vector<float>& normals,
                              const std::vector<uint32_t>& indices)
    {
        auto entry = std::make_unique<MeshEntry>();
        entry->mesh.SetTriangles(positions, normals, indices);
        entry->data.m_geometry = &entry->mesh.geometry;
        entry->data.m_material = &m_material;
        m_meshes.push_back(std::move(entry));
        return &m_meshes.back()->data;
    }

    // One deferred frame of the meshes under the lights; the eye is far
    // away so that every pixel sees along +z.
    std::vector<Rgba> DrawDeferred(const std::vector<Fwd::MeshRenderData*>& meshes,
                                   const std::vector<LightRecord>& lights)
    {
        BeginFrame({-5, 1}, kBackground);
        m_manager->m_renderMode = m_viewMode;
        m_manager->m_forwardLighting = m_lighting;
        m_context->m_cameraPosition = Vector3(0, 0, -100000);
        for (const LightRecord& light : lights) m_context->m_lights.PushBack(light);
        for (Fwd::LightingRenderJob* job : m_lightingJobs) m_manager->AddLightingJob(job);
        m_context->m_currentNode = &m_node;
        for (Fwd::MeshRenderData* mesh : meshes) EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), mesh), nullptr);
        RunFrame();
        return ReadPixels();
    }

    // Registered with the manager in each frame of DrawDeferred and of the
    // point buffers' lighting.
    std::vector<Fwd::LightingRenderJob*> m_lightingJobs;

    // What the G-buffer holds at each pixel (read after the frame).
    struct GBuffer {
        std::vector<float> normal;   // 4 floats a pixel
        std::vector<uint8_t> colour; // 4 bytes a pixel
        std::vector<uint8_t> specular;
    };
    GBuffer ReadGBuffer()
    {
        GBuffer g;
        const std::vector<uint8_t> halfs = Texture(m_layer->m_normalTarget);
        for (size_t i = 0; i + 1 < halfs.size(); i += 2) g.normal.push_back(HalfToFloat(uint16_t(halfs[i] | halfs[i + 1] << 8)));
        g.colour = Texture(m_layer->m_colourTarget);
        g.specular = Texture(m_layer->m_specularTarget);
        return g;
    }
    std::vector<uint8_t> Texture(D3D11::RenderTarget* target)
    {
        return ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
    }
    Surface SurfaceAt(const GBuffer& g, uint32_t x, uint32_t y, float z) const
    {
        const size_t i = (size_t(y) * kSize + x) * 4;
        Surface s;
        s.normal = Normalise({g.normal[i], g.normal[i + 1], g.normal[i + 2]});
        s.albedo = {g.colour[i] / 255.0f, g.colour[i + 1] / 255.0f, g.colour[i + 2] / 255.0f};
        s.roughness = g.specular[i] / 255.0f;
        s.metallic = g.specular[i + 1] / 255.0f;
        s.specularity = g.specular[i + 2] / 255.0f;
        s.view = {0, 0, -1};
        s.position = {(float(x) + 0.5f) / kSize * 2 - 1, 1 - (float(y) + 0.5f) / kSize * 2, z};
        return s;
    }
    static LightRecord Directional(V3 direction, float intensity)
    {
        LightRecord light;
        light.kind = 0;
        light.direction = Vector3(direction.x, direction.y, direction.z);
        const float c[4] = {intensity, 0.9f * intensity, 0.8f * intensity, intensity};
        std::copy(c, c + 4, light.colour);
        return light;
    }
    static LightRecord Omni(V3 position, float inner, float outer, float intensity)
    {
        LightRecord light;
        light.kind = 1;
        light.position = Vector3(position.x, position.y, position.z);
        light.innerAttenuation = inner;
        light.attenuation = outer;
        light.falloffPower = 1.0f;
        const float c[4] = {intensity, intensity, intensity, intensity};
        std::copy(c, c + 4, light.colour);
        return light;
    }

    static constexpr float kBackground[4] = {0, 0, 0.25f, 1};
    // The manager's view mode and lighting switch in the frames
    // DrawDeferred draws.
    int32_t m_viewMode = 0;
    bool m_lighting = true;
    struct MeshEntry {
        TestMesh mesh;
        Fwd::MeshRenderData data;
    };
    std::vector<std::unique_ptr<MeshEntry>> m_meshes;
    Fwd::MaterialShadingState m_material;
    Tessarine::Scenegraph::Node m_node;
};

TEST_F(DeferredRendererGpuTest, JobsAreRegisteredOnceInTheirPassesByPriority)
{
    BeginFrame({-9, -5, 1}, kBackground);
    m_manager->m_framePrepared = true;
    Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
    ASSERT_NE(renderer, nullptr);
    renderer->AddRenderJobs(m_manager);
    renderer->AddRenderJobs(m_manager); // a second call in the frame adds nothing
    using R = Fwd::DeferredRenderer;
    auto jobs = [&](const Fwd::RenderJobList& list) {
        std::vector<std::pair<const char*, int32_t>> out;
        for (Fwd::RenderJob* job : list)
            out.emplace_back(static_cast<R::Job*>(job)->GetName(), job->GetPriority());
        return out;
    };
    using List = std::vector<std::pair<const char*, int32_t>>;
    auto names = [](const List& l) {
        std::vector<std::string> n;
        for (auto& [name, priority] : l) n.push_back(std::string(name) + ":" + std::to_string(priority));
        return n;
    };
    EXPECT_EQ(names(jobs(m_manager->GetRenderPass(-5)->m_postJobs)),
              (std::vector<std::string>{"LightAccumulationRenderJob:10000", "CompositeRenderJob:30000",
                                        "EarlyCompositeRenderJob:20000", "EnvmapApplyRenderJob:40000"}));
    EXPECT_EQ(names(jobs(m_manager->GetRenderPass(1)->m_preJobs)),
              (std::vector<std::string>{"ResolveAlphaOITRenderJob:101", "ScatteringRenderJob:101"}));
    EXPECT_EQ(names(jobs(m_manager->GetRenderPass(1)->m_postJobs)),
              (std::vector<std::string>{"ApplyPostFXRenderJob:500", "ResolveMSAARenderJob:1000",
                                        "ApplyPostFXRenderJob:5000", "CopyOutputRenderJob:100000"}));
    EXPECT_EQ(names(jobs(m_manager->GetRenderPass(-9)->m_postJobs)),
              (std::vector<std::string>{"GenerateOITOffsetCountRenderJob:101"}));
    // Equal priorities keep their order of registration once sorted.
    Fwd::RenderJobList& pre = m_manager->GetRenderPass(1)->m_preJobs;
    Fwd::SortRenderJobs(pre);
    EXPECT_STREQ(static_cast<R::Job*>(pre[0])->GetName(), "ResolveAlphaOITRenderJob");
    EXPECT_EQ(renderer->GetJob(R::kPreLighting)->GetUsageCount(), 1u);

    // Without a G-buffer pass only the resolve, late post-processing and copy.
    BeginFrame({1}, kBackground);
    m_manager->m_framePrepared = true;
    renderer->AddRenderJobs(m_manager);
    EXPECT_EQ(names(jobs(m_manager->GetRenderPass(1)->m_postJobs)),
              (std::vector<std::string>{"ResolveMSAARenderJob:1000", "ApplyPostFXRenderJob:5000",
                                        "CopyOutputRenderJob:100000"}));
    EXPECT_EQ(m_manager->GetRenderPass(1)->m_preJobs.GetCount(), 0);
}

TEST_F(DeferredRendererGpuTest, LightsAreGatheredIntoTheirLists)
{
    BeginFrame({-5, 1}, kBackground);
    Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
    LightRecord shadowed = Omni({0, 0, 0}, 0, 1, 1);
    shadowed.castsShadows = 1;
    LightRecord scattering = Omni({0, 0, 0}, 0, 1, 1);
    scattering.scatteringIntensity = 0.00002f;
    LightRecord faint = scattering;
    faint.scatteringIntensity = 0.00001f;
    LightRecord spot = Omni({0, 0, 0}, 0, 1, 1);
    spot.kind = 2;
    LightRecord area = spot;
    area.kind = 3;
    LightRecord ambient = spot;
    ambient.kind = 4;
    LightRecord sky = spot;
    sky.kind = 9;
    LightRecord other = spot;
    other.kind = 5;
    for (const LightRecord& l : {shadowed, scattering, faint, spot, area, ambient, sky, other, Directional({0, 0, 2}, 1)})
        m_context->m_lights.PushBack(l);
    renderer->GatherLights(m_context.get());
    EXPECT_EQ(renderer->GetShadowedLights().GetCount(), 2);      // the shadowed omni and kind 5
    EXPECT_EQ(renderer->GetPointAndSpotLights().GetCount(), 3);  // scattering, faint, spot
    EXPECT_EQ(renderer->GetScatteringLights().GetCount(), 1);
    EXPECT_EQ(renderer->GetAreaLights().GetCount(), 1);
    EXPECT_EQ(renderer->GetSkyLights().GetCount(), 1);
    EXPECT_EQ(renderer->GetDirectionalLightCount(), 1u);

    // With ray-traced lighting active a shadowed light goes to its kind's list.
    renderer->m_rayTracedLightingActive = true;
    renderer->GatherLights(m_context.get());
    EXPECT_EQ(renderer->GetShadowedLights().GetCount(), 1);
    EXPECT_EQ(renderer->GetPointAndSpotLights().GetCount(), 4);
    renderer->m_rayTracedLightingActive = false;
}

TEST_F(DeferredRendererGpuTest, DirectionalLightsBeyondTheBufferAreIgnoredWithARecord)
{
    LogCapture log;
    BeginFrame({-5, 1}, kBackground);
    Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
    for (int i = 0; i < 131; ++i) m_context->m_lights.PushBack(Directional({0, 0, 1}, 0.001f));
    renderer->GatherLights(m_context.get());
    EXPECT_EQ(renderer->GetDirectionalLightCount(), 128u);
    EXPECT_TRUE(log.Contains("beyond the first 128"));
}

TEST_F(DeferredRendererGpuTest, GpuLightRecordHoldsTheLightsValues)
{
    Fwd::DeferredLightEntry entry;
    LightRecord& l = entry.m_light;
    l.kind = 2;
    l.colour[0] = 0.5f;
    l.colour[3] = 2.0f;
    l.position = Vector3(1, 2, 3);
    l.direction = Vector3(0, 0, 4); // normalised in the record
    l.innerCone = 0.5f;
    l.cone = 1.0f;
    l.innerAttenuation = 1.5f;
    l.attenuation = 6.0f;
    l.castsShadows = 1;
    l.scatteringIntensity = 0.5f;
    l.falloffMode = 1;
    l.invertShadows = 1;
    l.falloffPower = 2.0f;
    l.range = 10.0f;
    Fwd::ShaderShared::DeferredLight out;
    Fwd::DeferredRenderer::FillDeferredLight(out, entry, nullptr);
    EXPECT_EQ(out.m_lightType, 1u);
    EXPECT_FLOAT_EQ(out.m_direction.z, 1.0f);
    EXPECT_FLOAT_EQ(out.m_coneAngleCosInner, std::cos(0.25f));
    EXPECT_FLOAT_EQ(out.m_coneAngleCosOuter, std::cos(0.5f));
    EXPECT_FLOAT_EQ(out.m_tanConeAngle, std::tan(0.5f));
    EXPECT_FLOAT_EQ(out.m_shadowAmount, 1.0f);
    EXPECT_FLOAT_EQ(out.m_scatterAmount, 0.25f);
    EXPECT_EQ(out.m_flags, uint32_t(DEFERRED_LIGHT_FLAG_INVERSE_SQUARE | DEFERRED_LIGHT_FLAG_INVERT_SHADOWS));
    EXPECT_EQ(out.m_affectedObjectsMask, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(out.m_backProjectProperties.x, 10.0f / 9.99f);
    EXPECT_FLOAT_EQ(out.m_backProjectProperties.w, 10.0f);
    // A directional light and an omni light both evaluate as type 0.
    l.kind = 0;
    Fwd::DeferredRenderer::FillDeferredLight(out, entry, nullptr);
    EXPECT_EQ(out.m_lightType, 0u);
    EXPECT_FLOAT_EQ(out.m_coneAngleCosOuter, 0.0f);
}

TEST_F(DeferredRendererGpuTest, LitSphereMatchesTheBrdfAtTheGBufferValues)
{
    const V3 direction = Normalise({0.4f, -0.5f, 1.0f});
    const std::vector<Rgba> pixels = DrawDeferred({Sphere(0.8f, 2.0f)}, {Directional(direction, 0.9f)});
    const GBuffer g = ReadGBuffer();
    // Tolerance 3 of 255: the lighting buffer keeps half floats and the
    // normals 16-bit octahedral pairs.
    int lit = 0, background = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const Rgba actual = Pixel(pixels, x, y);
            const float px = (float(x) + 0.5f) / kSize * 2 - 1, py = 1 - (float(y) + 0.5f) / kSize * 2;
            const float r = std::sqrt(px * px + py * py);
            if (r > 0.83f) {
                EXPECT_PRED3(NearBy, actual, (Rgba{0, 0, 64, 255}), 1) << x << "," << y;
                ++background;
            }
            if (r > 0.77f) continue; // the silhouette's facets
            const Surface s = SurfaceAt(g, x, y, 0);
            const V3 expected = Brdf(s, direction * -1.0f, V3{1, 0.9f, 0.8f} * 0.9f);
            EXPECT_PRED3(NearBy, actual, ToRgba(expected), 3) << x << "," << y << " " << actual;
            ++lit;
        }
    EXPECT_GT(lit, 1400);
    EXPECT_GT(background, 500);
}

TEST_F(DeferredRendererGpuTest, OmniFalloffAndSpotConeAtKnownPixels)
{
    m_material.m_colour[0] = m_material.m_colour[1] = m_material.m_colour[2] = 1.0f;
    m_material.m_metallicness = 0.0f;
    m_material.m_roughness = 1.0f;
    const float z = 1.0f;
    LightRecord omni = Omni({0, 0, 0.5f}, 0.6f, 1.0f, 0.8f);
    LightRecord spot = Omni({0, 0, 0}, 0, 100, 0.8f);
    spot.kind = 2;
    spot.direction = Vector3(0, 0, 1);
    spot.innerCone = 0.4f; // radians, whole cone
    spot.cone = 0.8f;
    spot.penumbraFalloffPower = 1.0f;
    struct Case {
        const char* what;
        uint32_t x, y;
    };
    // Pixel centres: (x + 0.5) / 32 - 1 across.
    const Case cases[] = {
        {"centre", 32, 32},      {"inside the inner distance", 40, 32}, {"between the distances", 50, 32},
        {"beyond the range", 60, 32}, {"inside the inner cone", 36, 36}, {"in the penumbra", 44, 32},
        {"outside the cone", 32, 56},
    };
    for (const LightRecord& light : {omni, spot}) {
        const std::vector<Rgba> pixels = DrawDeferred({Square(-1, -1, 1, 1, z)}, {light});
        const GBuffer g = ReadGBuffer();
        for (const Case& c : cases) {
            const Surface s = SurfaceAt(g, c.x, c.y, z);
            const V3 p{float(light.position.x), float(light.position.y), float(light.position.z)};
            const V3 toLight = p - s.position;
            const float d = std::sqrt(Dot(toLight, toLight));
            const V3 l = toLight * (1 / d);
            float a = Attenuation(d, light.innerAttenuation, light.attenuation, light.falloffPower);
            if (light.kind == 2) {
                const float cosOuter = std::cos(light.cone * 0.5f), cosInner = std::cos(light.innerCone * 0.5f);
                a *= Saturate((Dot(l * -1.0f, {0, 0, 1}) - cosOuter) / (cosInner - cosOuter));
            }
            const Rgba expected = ToRgba(Brdf(s, l, V3{1, 1, 1} * (0.8f * a)));
            EXPECT_PRED3(NearBy, Pixel(pixels, c.x, c.y), expected, 3)
                << (light.kind == 1 ? "omni " : "spot ") << c.what << " " << Pixel(pixels, c.x, c.y);
        }
        if (light.kind == 1) {
            EXPECT_GT(Pixel(pixels, 40, 32).r, Pixel(pixels, 50, 32).r + 20) << "falls off";
            EXPECT_EQ(Pixel(pixels, 60, 32).r, 0) << "beyond the range";
        } else {
            EXPECT_GT(Pixel(pixels, 44, 32).r, 10) << "penumbra lit";
            EXPECT_LT(Pixel(pixels, 44, 32).r, Pixel(pixels, 36, 36).r - 10) << "penumbra dimmer";
            EXPECT_EQ(Pixel(pixels, 32, 56).r, 0) << "outside the cone";
        }
    }
}

TEST_F(DeferredRendererGpuTest, ThirtyThreeLightsInTwoBatchesAddUpLikeOne)
{
    std::vector<LightRecord> many(33, Omni({0.2f, 0.1f, 0.2f}, 0.1f, 1.5f, 0.02f));
    const std::vector<Rgba> batched = DrawDeferred({Square(-1, -1, 1, 1, 1)}, many);
    const std::vector<Rgba> single = DrawDeferred({Square(-1, -1, 1, 1, 1)}, {Omni({0.2f, 0.1f, 0.2f}, 0.1f, 1.5f, 0.66f)});
    size_t differing = 0;
    for (size_t i = 0; i < batched.size(); ++i) differing += !NearBy(batched[i], single[i], 2);
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(Pixel(single, 38, 29).r, 60);
}

// Two white squares, objects 3 (left) and 5 (right), under a red
// directional light that leaves out object 5 (its light there is baked), a
// green omni light that leaves out object 3 and a blue directional light
// without a node: each square takes the light of every light but the one
// that leaves it out.
TEST_F(DeferredRendererGpuTest, ALightLeavesOutTheObjectsOfItsBakedMask)
{
    m_material.m_colour[0] = m_material.m_colour[1] = m_material.m_colour[2] = 1.0f;
    m_material.m_specularity = 0.0f;
    Tessarine::Scenegraph::LightNode red, green;
    red.m_bakedObjectMask = 1u << 5;
    green.m_bakedObjectMask = 1u << 3;
    LightRecord lights[3] = {Directional({0, 0, 1}, 0.6f), Omni({0, 0, -50}, 500.0f, 1000.0f, 0.5f),
                             Directional({0, 0, 1}, 0.4f)};
    const float colours[3][4] = {{0.6f, 0, 0, 1}, {0, 0.5f, 0, 1}, {0, 0, 0.4f, 1}};
    for (int i = 0; i < 3; ++i) std::copy(colours[i], colours[i] + 4, lights[i].colour);
    lights[0].lightNode = &red;
    lights[1].lightNode = &green;
    BeginFrame({-5, 1}, kBackground);
    m_context->m_cameraPosition = Vector3(0, 0, -100000);
    for (const LightRecord& light : lights) m_context->m_lights.PushBack(light);
    m_context->m_currentNode = &m_node;
    m_context->m_objectIndex = 3;
    EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(-1, -1, -0.1f, 1, 1)), nullptr);
    m_context->m_objectIndex = 5;
    EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(0.1f, -1, 1, 1, 1)), nullptr);
    RunFrame();
    const std::vector<Rgba> pixels = ReadPixels();
    const GBuffer g = ReadGBuffer();
    const V3 towards{0, 0, -1};
    for (const uint32_t x : {uint32_t(kSize / 4), uint32_t(kSize * 3 / 4)}) {
        const Surface surface = SurfaceAt(g, x, kSize / 2, 1);
        const bool left = x < kSize / 2;
        const V3 expected = Brdf(surface, towards, left ? V3{0.6f, 0, 0} : V3{0, 0.5f, 0}) +
                            Brdf(surface, towards, V3{0, 0, 0.4f});
        const Rgba actual = Pixel(pixels, x, kSize / 2);
        EXPECT_PRED3(NearBy, actual, ToRgba(expected), 3) << x << " " << actual;
        EXPECT_GT(left ? actual.r : actual.g, 60) << x << " " << actual;
        EXPECT_LT(left ? actual.g : actual.r, 2) << x << " " << actual;
    }
}

// A directional light named by a layer lights that layer alone; one that
// no layer names lights them all.
TEST_F(DeferredRendererGpuTest, ADirectionalLightNamedByAnotherLayerLeavesThisOneDark)
{
    m_material.m_colour[0] = m_material.m_colour[1] = m_material.m_colour[2] = 1.0f;
    m_material.m_specularity = 0.0f;
    Tessarine::Scenegraph::LightNode named;
    LightRecord lights[2] = {Directional({0, 0, 1}, 0.6f), Directional({0, 0, 1}, 0.4f)};
    const float colours[2][4] = {{0.6f, 0, 0, 1}, {0, 0, 0.4f, 1}};
    for (int i = 0; i < 2; ++i) std::copy(colours[i], colours[i] + 4, lights[i].colour);
    lights[0].lightNode = &named;
    struct Case {
        const char* name;
        bool namedHere, namedThere;
        bool red;
    };
    const Case cases[] = {{"named by the other layer", false, true, false},
                          {"named by both", true, true, true},
                          {"named by this layer", true, false, true},
                          {"named by none", false, false, true}};
    for (const Case& c : cases) {
        Fwd::RenderLayer other;
        other.m_enabled = false;
        other.m_hasGBufferContent = false;
        if (c.namedThere) other.m_affectingLights.PushBack(&named);
        BeginFrame({-5, 1}, kBackground);
        m_layer->m_affectingLights.SetCount(0);
        if (c.namedHere) m_layer->m_affectingLights.PushBack(&named);
        m_manager->AddRenderLayer(&other);
        m_context->m_cameraPosition = Vector3(0, 0, -100000);
        for (const LightRecord& light : lights) m_context->m_lights.PushBack(light);
        m_context->m_currentNode = &m_node;
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(-1, -1, 1, 1, 1)), nullptr);
        RunFrame();
        const std::vector<Rgba> pixels = ReadPixels();
        const Surface surface = SurfaceAt(ReadGBuffer(), kSize / 2, kSize / 2, 1);
        const V3 towards{0, 0, -1};
        const V3 expected = Brdf(surface, towards, c.red ? V3{0.6f, 0, 0} : V3{0, 0, 0}) +
                            Brdf(surface, towards, V3{0, 0, 0.4f});
        const Rgba actual = Pixel(pixels, kSize / 2, kSize / 2);
        EXPECT_PRED3(NearBy, actual, ToRgba(expected), 3) << c.name << " " << actual;
        if (c.red)
            EXPECT_GT(actual.r, 60) << c.name << " " << actual;
        else
            EXPECT_LT(actual.r, 2) << c.name << " " << actual;
        EXPECT_GT(actual.b, 40) << c.name << " " << actual;
        m_layer->m_affectingLights.SetCount(0);
        // The other layer ends with the case: the manager lets it go first.
        m_manager->ResetFrame();
    }
}

TEST_F(DeferredRendererGpuTest, AShadowedLightWithoutANodeIsReportedAndLeftOut)
{
    LogCapture log;
    LightRecord light = Omni({0, 0, 0.5f}, 0.5f, 2.0f, 1.0f);
    light.castsShadows = 1;
    const std::vector<Rgba> pixels = DrawDeferred({Square(-1, -1, 1, 1, 1)}, {light});
    EXPECT_TRUE(log.Contains("shadowed light without a light node")) << log.Output();
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{0, 0, 0, 255}), 0);
}

TEST_F(DeferredRendererGpuTest, MultisampledEdgesResolveToIntermediateValues)
{
    ASSERT_GE(m_manager->GetMSAASampleCount(), 2u) << "the device has no multisampling";
    m_material.m_colour[0] = m_material.m_colour[1] = m_material.m_colour[2] = 1.0f;
    m_material.m_lit = 0; // white where covered
    BeginFrame({-5, 1}, kBackground);
    m_manager->m_msaa = true;
    m_layer->m_multisample = 1;
    m_context->m_currentNode = &m_node;
    // A triangle whose long edge crosses pixels diagonally.
    Fwd::MeshRenderData* triangle = Mesh({-0.9f, 0.9f, 1, 1, 0.9f, -0.6f, 1, 1, -0.9f, -0.9f, 1, 1},
                                         {0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0}, {0, 1, 2});
    EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), triangle), nullptr);
    RunFrame();
    const std::vector<Rgba> pixels = ReadPixels();
    int full = 0, empty = 0, between = 0;
    for (const Rgba& p : pixels) {
        if (p.r >= 254) ++full;
        else if (p.r <= 1) ++empty;
        else if (p.r > 20 && p.r < 235) ++between;
    }
    EXPECT_GT(full, 900);
    EXPECT_GT(empty, 900);
    EXPECT_GT(between, 30) << "the edge's pixels mix the triangle and the background";
    // Where only some samples are covered the background shows through in blue.
    for (const Rgba& p : pixels)
        if (p.r > 20 && p.r < 235) {
            EXPECT_NEAR(p.b, p.r + (255 - p.r) * 64 / 255, 4);
        }
}

TEST_F(DeferredRendererGpuTest, AFrameGivesBackEverythingItBorrowed)
{
    D3D11::RenderTargetCache& cache = *D3D11::RenderDevice::GetInstance()->GetRenderTargetCache();
    DrawDeferred({Square(-1, -1, 1, 1, 1)}, {Omni({0, 0, 0.5f}, 0.5f, 2.0f, 1.0f)});
    m_manager->ResetFrame();
    const int before = CountLent(cache);
    DrawDeferred({Square(-1, -1, 1, 1, 1)}, {Omni({0, 0, 0.5f}, 0.5f, 2.0f, 1.0f)});
    m_manager->ResetFrame();
    EXPECT_EQ(CountLent(cache), before);
}

TEST_F(DeferredRendererGpuTest, TheOutputCopiedUnderTheLayerShowsWhereNothingWasDrawn)
{
    // Render-over mode 7 hands the layer a copy of the output; the deferred
    // composition shows it around the geometry instead of the clear colour.
    m_material.m_lit = 0;
    BeginFrame({-5, 1}, kBackground);
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache();
    D3D11::RenderTarget* copy = cache->GetRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(copy, nullptr);
    copy->Clear(1, 0, 0, 1);
    m_layer->SetBackgroundTarget(copy);
    m_context->m_currentNode = &m_node;
    EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(-1, -1, 0, 1, 1)), nullptr);
    RunFrame();
    const std::vector<Rgba> pixels = ReadPixels();
    EXPECT_PRED3(NearBy, Pixel(pixels, 10, 30), (Rgba{204, 128, 77, 255}), 1) << Pixel(pixels, 10, 30); // the material colour
    EXPECT_PRED3(NearBy, Pixel(pixels, 50, 30), (Rgba{255, 0, 0, 255}), 1) << Pixel(pixels, 50, 30);
    EXPECT_PRED3(NearBy, Pixel(pixels, 60, 2), (Rgba{255, 0, 0, 255}), 1) << Pixel(pixels, 60, 2);
}

} // namespace

// The copy of the layers to the output: a second layer with an unlit
// square over the left half, drawn over the scene layer's background by
// its blend mode and opacity.
class DeferredOutputGpuTest : public DeferredRendererGpuTest {
protected:
    void TearDown() override
    {
        m_manager->ResetFrame();
        m_top.reset();
        DeferredRendererGpuTest::TearDown();
    }

    // One frame drawn into the fixture's target through the renderer's copy.
    std::vector<Rgba> DrawLayers(int32_t mode, float alpha)
    {
        m_material.m_lit = 0;
        BeginFrame({-5, 1}, kBackground);
        if (!m_top) m_top = std::make_unique<Fwd::RenderLayer>();
        m_top->m_deferred = true;
        m_top->m_blendMode = mode;
        m_top->m_alpha = alpha;
        m_top->m_compositeKey = 1000.0f;
        // As a render layer node has it: the scene's colour, transparent.
        m_top->SetClearColour(kBackground[0], kBackground[1], kBackground[2], 0.0f);
        m_manager->AddRenderLayer(m_top.get());
        m_context->m_layerId = m_top->m_layerId;
        m_context->m_currentNode = &m_node;
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(-1, -1, 0, 1, 1)), nullptr);
        m_context->m_layerId = 0;
        m_target->Clear(1, 1, 1, 1);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
        m_manager->PrepareFrame(m_context.get());
        m_manager->RenderPreRenderOperations(m_context.get());
        m_manager->ExecuteRenderPasses(m_context.get());
        m_device->PopRenderTargets();
        return ReadPixels();
    }

    std::unique_ptr<Fwd::RenderLayer> m_top;
};

TEST_F(DeferredOutputGpuTest, EachLayerBlendModeMeetsTheLayersUnderIt)
{
    // Square (204, 128, 77) over the background (0, 0, 64); where the top
    // layer drew nothing it holds the background colour at alpha 0.
    struct Case {
        const char* name;
        int32_t mode;
        float alpha;
        Rgba square, beside;
    };
    const Case cases[] = {
        {"Solid", 0, 0.5f, {204, 128, 77, 255}, {0, 0, 64, 0}},
        {"Blend", 1, 0.5f, {102, 64, 70, 255}, {0, 0, 64, 255}},
        {"AlphaChannel", 2, 0.5f, {102, 64, 70, 255}, {0, 0, 64, 255}},
        {"ClippedAlpha", 3, 1.0f, {204, 128, 77, 255}, {0, 0, 64, 255}},
        {"Luminance", 4, 1.0f, {112, 70, 71, 255}, {0, 0, 64, 255}},
        {"Additive", 6, 0.5f, {102, 64, 102, 255}, {0, 0, 64, 255}},
        {"Unmultiplied", 8, 1.0f, {204, 128, 89, 255}, {0, 0, 112, 255}},
    };
    for (const Case& c : cases) {
        const std::vector<Rgba> pixels = DrawLayers(c.mode, c.alpha);
        EXPECT_PRED3(NearBy, Pixel(pixels, 16, 32), c.square, 2) << c.name << " " << Pixel(pixels, 16, 32);
        EXPECT_PRED3(NearBy, Pixel(pixels, 48, 32), c.beside, 2) << c.name << " " << Pixel(pixels, 48, 32);
        m_manager->ResetFrame();
    }
}

TEST_F(DeferredRendererGpuTest, ALoneSolidLayerBecomesTheFrameWithoutACopy)
{
    m_device->ResizeFrameTargets(kSize, kSize);
    m_device->EnsureFrameTargets(kSize, kSize);
    ASSERT_TRUE(m_device->BeginFrame());
    m_material.m_lit = 0;
    BeginFrame({-5, 1}, kBackground);
    m_context->m_currentNode = &m_node;
    EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(-1, -1, 0, 1, 1)), nullptr);
    m_manager->PrepareFrame(m_context.get());
    m_manager->RenderPreRenderOperations(m_context.get());
    m_manager->ExecuteRenderPasses(m_context.get());
    D3D11::RenderTarget* frame = D3D11::RenderDevice::GetFrameRenderTarget();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(m_layer->GetCompositionBuffer(), nullptr); // handed over
    const std::vector<Rgba> pixels = ReadPixels(frame);
    EXPECT_PRED3(NearBy, Pixel(pixels, 16, 32), (Rgba{204, 128, 77, 255}), 1) << Pixel(pixels, 16, 32);
    EXPECT_PRED3(NearBy, Pixel(pixels, 48, 32), (Rgba{0, 0, 64, 255}), 1) << Pixel(pixels, 48, 32);
    ASSERT_TRUE(m_device->EndFrame());

    // Blended, the same layer is drawn onto the frame instead.
    ASSERT_TRUE(m_device->BeginFrame());
    BeginFrame({-5, 1}, kBackground);
    m_layer->m_blendMode = 2;
    EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(-1, -1, 0, 1, 1)), nullptr);
    m_manager->PrepareFrame(m_context.get());
    m_manager->RenderPreRenderOperations(m_context.get());
    m_manager->ExecuteRenderPasses(m_context.get());
    EXPECT_NE(m_layer->GetCompositionBuffer(), nullptr);
    EXPECT_PRED3(NearBy, Pixel(ReadPixels(D3D11::RenderDevice::GetFrameRenderTarget()), 16, 32),
                 (Rgba{204, 128, 77, 255}), 1);
    ASSERT_TRUE(m_device->EndFrame());
}

TEST_F(DeferredRendererGpuTest, ViewModesShowOneGBufferValueInsteadOfTheLighting)
{
    // The square's material: albedo (0.8, 0.5, 0.3), roughness 0.5,
    // metallicness 0.2, specularity 0.5; it faces the camera (world normal
    // (0, 0, -1)). Where nothing was drawn a view shows the clear colour.
    const LightRecord sun = Directional({0, 0, 1}, 0.5f);
    const std::vector<Rgba> lit = DrawDeferred({Square(-1, -1, 0, 1, 1)}, {sun});
    const Rgba composed = Pixel(lit, 16, 32);
    EXPECT_GT(composed.r, 60) << composed; // the sun lights it
    struct Case {
        const char* name;
        int32_t mode;
        bool lighting;
        Rgba square, beside;
    };
    const Rgba background{0, 0, 64, 255};
    const Case cases[] = {
            {"Composite", 0, true, composed, background},
            {"AnyHigherModeComposites", 16, true, composed, background},
            {"Normals", 1, true, {128, 128, 0, 255}, background},
            {"NormalsWithoutLighting", 1, false, {128, 128, 0, 255}, background},
            {"Colours", 3, true, {204, 128, 77, 255}, background},
            {"LightingSwitchedOff", 0, false, {204, 128, 77, 255}, background},
            {"Metallicness", 9, true, {51, 51, 51, 255}, background},
            {"Roughness", 10, true, {128, 128, 128, 255}, background},
            {"SpecularColours", 14, true, {45, 30, 19, 255}, background},
            {"DiffuseLightMap", 12, true, {0, 0, 0, 255}, background},
            {"NoMotion", 15, true, {128, 128, 128, 255}, {128, 128, 128, 255}},
            // The lighting alone: the lit square as composed, nothing beside.
            {"LightingBuffer", 7, true, composed, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        m_viewMode = c.mode;
        m_lighting = c.lighting;
        const std::vector<Rgba> pixels = DrawDeferred({Square(-1, -1, 0, 1, 1)}, {sun});
        EXPECT_PRED3(NearBy, Pixel(pixels, 16, 32), c.square, 2) << c.name << " " << Pixel(pixels, 16, 32);
        EXPECT_PRED3(NearBy, Pixel(pixels, 48, 32), c.beside, 2) << c.name << " " << Pixel(pixels, 48, 32);
        m_manager->ResetFrame();
    }
}

TEST(DeferredViewModeTest, EachModeChoosesItsTechnique)
{
    using Fwd::DeferredRenderer;
    for (int32_t mode : {2, 3, 4, 5, 8, 11, 13})
        EXPECT_STREQ(DeferredRenderer::ViewModeTechnique(mode, true), "ShowColoursMSAA") << mode;
    for (int32_t mode : {0, 6, 16, 40, -1}) {
        EXPECT_EQ(DeferredRenderer::ViewModeTechnique(mode, true), nullptr) << mode;
        EXPECT_STREQ(DeferredRenderer::ViewModeTechnique(mode, false), "ShowColoursMSAA") << mode;
    }
    EXPECT_STREQ(DeferredRenderer::ViewModeTechnique(1, false), "ShowNormalsMSAA");
    EXPECT_STREQ(DeferredRenderer::ViewModeTechnique(7, false), "ShowColoursMSAA");
    EXPECT_STREQ(DeferredRenderer::ViewModeTechnique(15, true), "ShowMotionVectors");
}

TEST(DeferredPickingTest, PositionsMapOntoThePickingTexture)
{
    struct Case {
        float x, y, px, py;
    };
    const Case cases[] = {{-1, 1, 0, 0}, {1, -1, 200, 100}, {0, 0, 100, 50}, {-0.5f, 0.5f, 50, 25}};
    for (const Case& c : cases) {
        float out[2];
        Fwd::DeferredRenderer::PickingPosition(200, 100, c.x, c.y, out);
        EXPECT_FLOAT_EQ(out[0], c.px) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(out[1], c.py) << c.x << "," << c.y;
    }
}

TEST_F(DeferredRendererGpuTest, PickingAnswersTheNodeDrawnUnderThePosition)
{
    Tessarine::Scenegraph::Node other;
    m_material.m_lit = 0;
    BeginFrame({-5, -25, 1}, kBackground);
    m_manager->m_pickingRequested = true;
    m_context->m_currentNode = &m_node;
    EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(-1, -1, 0, 1, 1)), nullptr);
    m_context->m_currentNode = &other;
    EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(0, 0, 1, 1, 1)), nullptr);
    RunFrame();
    D3D11::RenderTarget* picking = m_layer->TakePickingTarget();
    ASSERT_NE(picking, nullptr);
    Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
    struct Case {
        float x, y;
        Tessarine::Scenegraph::BaseNode* node;
    };
    const Case cases[] = {
            {-0.5f, 0.0f, &m_node}, {0.5f, 0.5f, &other},
            {0.5f, -0.5f, nullptr}, {-1.0f, 1.0f, &m_node}, // the top left pixel
            {1.0f, -1.0f, nullptr},                         // clamped to the bottom right pixel
    };
    for (const Case& c : cases) {
        const uint32_t id = renderer->EvaluatePicking(m_context.get(), c.x, c.y, picking);
        EXPECT_EQ(m_context->GetPickingNode(id), c.node) << c.x << "," << c.y << " id " << id;
        EXPECT_EQ(id == 0, c.node == nullptr) << c.x << "," << c.y;
    }
    EXPECT_EQ(renderer->EvaluatePicking(m_context.get(), 0, 0, nullptr), 0u);
    m_device->GetRenderTargetCache()->UnlockRenderTarget(picking);
}

TEST_F(DeferredRendererGpuTest, PassesAddUpAndTheirMeanReachesTheTarget)
{
    using Tessarine::Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;
    using Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM;
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    D3D11::RenderTarget* accumulation = cache->GetRenderTarget(kSize, kSize, FORMAT_R16G16B16A16_FLOAT, 1);
    D3D11::RenderTarget* first = cache->GetRenderTarget(kSize, kSize, FORMAT_R8G8B8A8_UNORM, 1);
    // A multisampled pass counts by the mean of its samples.
    D3D11::RenderTarget* second = cache->GetRenderTarget(kSize, kSize, FORMAT_R8G8B8A8_UNORM, 4);
    ASSERT_TRUE(accumulation && first && second);
    Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
    accumulation->Clear(1, 1, 1, 1); // left from before: the first pass clears it
    first->Clear(0.2f, 0.4f, 0.0f, 1.0f);
    second->Clear(0.6f, 0.0f, 0.2f, 1.0f);
    renderer->AccumulateRenderPass(m_context.get(), accumulation, first, true);
    renderer->AccumulateRenderPass(m_context.get(), accumulation, second, false);
    D3D11::RenderTarget* output = m_target;
    m_device->PushRenderTargets(&output, 1, nullptr, false);
    renderer->CompositeAccumulationBuffer(m_context.get(), accumulation, 2);
    m_device->PopRenderTargets();
    EXPECT_PRED3(NearBy, Pixel(ReadPixels(), 10, 50), (Rgba{102, 51, 26, 255}), 1) << Pixel(ReadPixels(), 10, 50);
    for (D3D11::RenderTarget* t : {accumulation, first, second}) cache->UnlockRenderTarget(t);
}

namespace {

// A job of the test's own: the layer's lighting into a target of its own
// while the frame's tiles exist (after the light accumulation).
struct LightingCopyJob : Fwd::RenderJob {
    int32_t GetPriority() override { return 15000; }
    void Execute(Fwd::RenderContext* context, Fwd::RenderManager* manager) override
    {
        manager->GetDeferredRenderer()->CompositeLightingForLayer(m_target, context, manager, m_layer);
    }
    D3D11::RenderTarget* m_target = nullptr;
    Fwd::RenderLayer* m_layer = nullptr;
};

// The packed light of every pixel of the layer's tile records that has a
// surface slot, by pixel (records come in the order their tiles were found).
using LightByPixel = std::map<std::pair<uint32_t, uint32_t>, std::array<uint32_t, 2>>;
LightByPixel LayerLightByPixel(const Fwd::DeferredLayerTiles* t)
{
    LightByPixel out;
    if (!t || !t->m_tileCount || !t->m_tileInfo || !t->m_pixelSampleInfo || !t->m_lighting) return out;
    const auto* count = static_cast<const uint32_t*>(t->m_tileCount->LockDebugBuffer());
    const uint32_t records = count ? count[0] : 0;
    if (t->m_tileCount->GetDebugBuffer()) t->m_tileCount->GetDebugBuffer()->Unlock();
    const std::vector<uint32_t> info = ReadStructuredBuffer<uint32_t>(t->m_tileInfo);
    const std::vector<std::array<uint32_t, 2>> pixels = ReadStructuredBuffer<std::array<uint32_t, 2>>(t->m_pixelSampleInfo);
    const std::vector<std::array<uint32_t, 2>> light = ReadStructuredBuffer<std::array<uint32_t, 2>>(t->m_lighting);
    for (uint32_t r = 0; r < records && (r + 1) * DEFERRED_TILE_INFO_WORDS <= info.size(); ++r)
        for (uint32_t p = 0; p < DEFERRED_TILE_PIXELS && r * DEFERRED_TILE_PIXELS + p < pixels.size(); ++p) {
            const std::array<uint32_t, 2> slots = pixels[r * DEFERRED_TILE_PIXELS + p];
            if (slots[1] == 0 || slots[0] >= light.size()) continue;
            out[{info[r * DEFERRED_TILE_INFO_WORDS + 8] + p % DEFERRED_TILE_SIZE,
                 info[r * DEFERRED_TILE_INFO_WORDS + 9] + p / DEFERRED_TILE_SIZE}] = light[slots[0]];
        }
    return out;
}

// After the frame: the light its lighting left in the layer's slots, then
// the layer classified and lit again outside the frame's lighting (each
// light in its own pass).
struct RelightJob : Fwd::RenderJob {
    int32_t GetPriority() override { return 15000; }
    void Execute(Fwd::RenderContext* context, Fwd::RenderManager* manager) override
    {
        Fwd::DeferredRenderer* renderer = manager->GetDeferredRenderer();
        m_frame = LayerLightByPixel(renderer->GetLayerTiles(m_layer));
        renderer->GenerateTileMSAAList(context, manager, m_layer);
        renderer->EvaluateLightingForLayer(context, manager, m_layer);
        m_again = LayerLightByPixel(renderer->GetLayerTiles(m_layer));
    }
    Fwd::RenderLayer* m_layer = nullptr;
    LightByPixel m_frame, m_again;
};

// Counts the calls of a layer's pre-post-processing hook.
struct CountingJob : Fwd::RenderJob {
    void Execute(Fwd::RenderContext*, Fwd::RenderManager*) override { ++m_calls; }
    int32_t m_calls = 0;
};

} // namespace

TEST_F(DeferredRendererGpuTest, TheLayersLightingAloneGoesIntoAnotherTarget)
{
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    D3D11::RenderTarget* lighting =
            cache->GetRenderTarget(kSize, kSize, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(lighting, nullptr);
    lighting->Clear(1, 0, 1, 1);
    Tessarine::Core::Ref<LightingCopyJob> job(new LightingCopyJob());
    job->m_target = lighting;
    BeginFrame({-5, 1}, kBackground);
    job->m_layer = m_layer.get();
    m_manager->GetRenderPass(-5)->AddPostRenderJob(job.Get());
    m_context->m_cameraPosition = Vector3(0, 0, -100000);
    m_context->m_lights.PushBack(Directional({0, 0, 1}, 0.5f));
    m_context->m_currentNode = &m_node;
    EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(-1, -1, 0, 1, 1)), nullptr);
    RunFrame();
    const Rgba composed = Pixel(ReadPixels(), 16, 32);
    const std::vector<Rgba> alone = ReadPixels(lighting);
    EXPECT_PRED3(NearBy, Pixel(alone, 16, 32), composed, 2) << Pixel(alone, 16, 32);
    EXPECT_PRED3(NearBy, Pixel(alone, 48, 32), (Rgba{0, 0, 0, 0}), 0) << Pixel(alone, 48, 32);
    m_manager->ResetFrame();
    cache->UnlockRenderTarget(lighting);
}

// A frame whose first lights are its unshadowed directional lights has them
// lit while its tiles are classified; each pixel's light is the same to the
// bit as the lighting pass adds it, whatever else lights the layer after
// them (or, an omni light, before them). The sphere leaves tiles partly
// covered and a record count that is no multiple of a group.
TEST_F(DeferredRendererGpuTest, DirectionalLightsLitWithTheTilesMatchTheLightingPassBitForBit)
{
    const LightRecord sun = Directional(Normalise({0.4f, -0.5f, 1.0f}), 0.9f);
    const LightRecord sky = Directional(Normalise({-0.6f, 0.3f, 1.0f}), 0.35f);
    const LightRecord omni = Omni({0.2f, 0.3f, 1.0f}, 0.1f, 2.5f, 0.7f);
    const struct {
        const char* name;
        std::vector<LightRecord> lights;
    } cases[] = {{"one directional light", {sun}},
                 {"two directional lights", {sun, sky}},
                 {"an omni light before them", {sun, omni, sky}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tessarine::Core::Ref<RelightJob> job(new RelightJob());
        BeginFrame({-5, 1}, kBackground);
        job->m_layer = m_layer.get();
        m_manager->GetRenderPass(-5)->AddPostRenderJob(job.Get());
        m_context->m_cameraPosition = Vector3(0, 0, -100000);
        for (const LightRecord& light : c.lights) m_context->m_lights.PushBack(light);
        m_context->m_currentNode = &m_node;
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Sphere(0.7f, 2.0f)), nullptr);
        RunFrame();
        EXPECT_GT(job->m_frame.size(), 1000u);
        EXPECT_LT(job->m_frame.size(), size_t(kSize) * kSize);
        EXPECT_TRUE(job->m_frame == job->m_again);
        size_t lit = 0;
        for (const auto& [pixel, words] : job->m_frame) lit += (words[0] | (words[1] & 0xFFFFu)) != 0;
        EXPECT_GT(lit, job->m_frame.size() / 2);
        m_manager->ResetFrame();
    }
}

TEST_F(DeferredRendererGpuTest, TheHookRunsBeforeEachPostProcessingOfTheLayer)
{
    Tessarine::Core::Ref<CountingJob> hook(new CountingJob());
    m_layer = std::make_unique<Fwd::RenderLayer>();
    m_layer->m_prePostProcessHook = hook.Get();
    DrawDeferred({Square(-1, -1, 0, 1, 1)}, {});
    EXPECT_EQ(hook->m_calls, 2); // before the post-processing of keys 2 and 0
    m_manager->ResetFrame();
    m_layer->m_prePostProcessHook = nullptr;
}

// An environment of six 4 x 4 faces: white on the faces asked for, black
// elsewhere.
class TestEnvironment : public Tessarine::Scenegraph::Node, public Fwd::EnvironmentCubeSource {
public:
    explicit TestEnvironment(std::initializer_list<int> whiteFaces)
    {
        const std::vector<uint32_t> black(16, 0xFF000000u), white(16, 0xFFFFFFFFu);
        Gpu::Texture2DDesc desc;
        desc.Width = desc.Height = 4;
        desc.ArraySize = 6;
        desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        m_cube.Reset(new D3D11::TextureArray());
        EXPECT_TRUE(m_cube->CreateFromDesc(desc, black.data(), 16, Gpu::FORMAT_R8G8B8A8_UNORM));
        for (int face : whiteFaces)
            D3D11::RenderDevice::GetGpuContext()->UpdateSubresource(m_cube->GetTexture(), uint32_t(face), nullptr,
                                                                    white.data(), 16, 64);
    }
    D3D11::TextureArray* GetEnvironmentCubeArray() override { return m_cube.Get(); }
    const Tessarine::Core::Matrix44& GetEnvironmentCubeWorldMatrix() override { return m_worldMatrix; }

private:
    Tessarine::Core::Ref<D3D11::TextureArray> m_cube;
};

// Surface points in grid space (= world space here), all with one normal.
class TestPoints : public Tessarine::Scenegraph::Node, public Fwd::SurfacePointSource {
public:
    TestPoints(const std::vector<V3>& points, V3 normal)
    {
        auto grid = [](float v) { return uint32_t(std::lround((Saturate(v * 0.5f + 0.5f)) * 65535.0f)); };
        auto unit = [](float v) { return uint32_t(std::lround(Saturate(v * 0.5f + 0.5f) * 1023.0f)); };
        std::vector<uint32_t> words;
        for (const V3& p : points)
            words.insert(words.end(), {grid(p.x) | grid(p.y) << 16, grid(p.z), 0x3FFFFFFFu,
                                       unit(normal.x) | unit(normal.y) << 10 | unit(normal.z) << 20});
        if (words.empty()) words.assign(4, 0);
        const uint32_t count[4] = {uint32_t(points.size()), 0, 0, 0};
        m_points.Reset(new D3D11::StructuredBuffer());
        EXPECT_TRUE(m_points->Create(uint32_t(words.size() / 4), 16, false, false, words.data()));
        m_count.Reset(new D3D11::StructuredBuffer());
        EXPECT_TRUE(m_count->Create(4, 4, false, false, count));
    }
    D3D11::StructuredBuffer* GetPointBuffer() override { return m_points.Get(); }
    D3D11::StructuredBuffer* GetPointCountBuffer() override { return m_count.Get(); }
    const Tessarine::Core::Matrix44& GetGridToWorld() override { return m_identity; }

private:
    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_points, m_count;
    Tessarine::Core::Matrix44 m_identity;
};

// An omnidirectional sky of sixteen directions over the environment, its
// maps splatted from the points (none without them).
void SetUpOmnidirectionalSky(Fwd::SkyLightNode& sky, Tessarine::Scenegraph::Node& environment,
                             Tessarine::Scenegraph::Node* points)
{
    sky.m_omnidirectional = 1;
    sky.SetNumDirections(16);
    sky.m_shadowMapSize = 128;
    sky.m_skyDomeRadius.SetValue(4.0f);
    sky.m_brightness.SetValue(1.0f);
    sky.m_environmentMap.AddLink(&environment);
    if (points) sky.m_pointCache.AddLink(points);
}

// An omnidirectional sky lit only from behind the camera (the -z face) over
// a square facing it. Its shadow maps are splatted from a point cache, eight
// directions a frame; without one the sky has no maps and lights nothing.
class OmnidirectionalSkyGpuTest : public DeferredRendererGpuTest {
protected:
    // The centre pixel after `frames` frames of the square under the sky.
    Rgba Centre(Tessarine::Scenegraph::Node* points, int frames)
    {
        Fwd::SkyLightNode sky;
        TestEnvironment environment({5});
        SetUpOmnidirectionalSky(sky, environment, points);
        std::vector<Rgba> pixels;
        for (int i = 0; i < frames; ++i) {
            BeginFrame({-5, 1}, kBackground);
            m_context->m_cameraPosition = Vector3(0, 0, -100000);
            m_context->m_currentNode = &m_node;
            EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(-1, -1, 1, 1, 0.5f)), nullptr);
            sky.Render(m_context.get(), m_manager);
            RunFrame();
            pixels = ReadPixels();
            m_manager->ResetFrame();
        }
        return Pixel(pixels, kSize / 2, kSize / 2);
    }
};

TEST_F(OmnidirectionalSkyGpuTest, TheSkyLightsThroughItsSplattedMapsAndTheirPointsShadow)
{
    // A sheet of points between the square and the sky, facing away from
    // the sky, one every half map texel.
    std::vector<V3> sheet;
    for (int y = -64; y <= 64; ++y)
        for (int x = -64; x <= 64; ++x) sheet.push_back({x / 64.0f, y / 64.0f, -0.5f});
    TestPoints none({}, {0, 0, 1}), occluder(sheet, {0, 0, 1}), facingTheSky(sheet, {0, 0, -1});

    const Rgba withoutCache = Centre(nullptr, 2);
    const Rgba open = Centre(&none, 2);
    const Rgba shadowed = Centre(&occluder, 2);
    const Rgba halfRenewed = Centre(&occluder, 1);
    const Rgba lit = Centre(&facingTheSky, 2);
    EXPECT_LE(withoutCache.r, 2) << withoutCache;
    EXPECT_GT(open.r, 60) << open;
    EXPECT_LE(shadowed.r, open.r / 8) << shadowed;
    // One frame renews half of the sixteen maps: about half the sky is
    // hidden.
    EXPECT_NEAR(halfRenewed.r, open.r / 2, open.r / 5) << halfRenewed;
    // Points that face the sky are not splatted (only backs cast).
    EXPECT_NEAR(lit.r, open.r, 3) << lit;
}

// The sky's object mask: bit (index mod 32) of every element drawn for a
// linked object or for a child of one; indices of 256 and more, and -1,
// set none.
TEST_F(DeferredRendererGpuTest, TheSkysObjectMaskHoldsTheBitsOfTheLinkedObjectsElements)
{
    Tessarine::Scenegraph::Node linked, child, other;
    linked.AddChild(&child);
    BeginFrame({-5, 1}, kBackground);
    const struct {
        Tessarine::Scenegraph::Node* node;
        int32_t index;
    } elements[] = {{&linked, 3}, {&linked, 256}, {&linked, -1}, {&child, 37}, {&other, 9}, {&other, 32}};
    for (const auto& e : elements) {
        m_context->m_currentNode = e.node;
        m_context->m_objectIndex = e.index;
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), Square(-1, -1, 1, 1, 0)), nullptr);
    }
    m_manager->PrepareFrame(m_context.get());

    Fwd::SkyLightNode sky;
    EXPECT_EQ(sky.GetAffectingObjectMask(m_manager), 0xFFFFFFFFu); // nothing linked: every object
    EXPECT_EQ(sky.GetAffectingObjectMask(nullptr), 0u);
    sky.m_objects.AddLink(&linked);
    EXPECT_EQ(sky.GetAffectingObjectMask(m_manager), (1u << 3) | (1u << 5));
    sky.m_objects.AddLink(&other);
    EXPECT_EQ(sky.GetAffectingObjectMask(m_manager), (1u << 3) | (1u << 5) | (1u << 9) | 1u);
    m_manager->ResetFrame();
}
// ---- lighting buffers of points

namespace {

uint16_t FloatToHalf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = int32_t((bits >> 23) & 255) - 112;
    if (exponent <= 0) return uint16_t(sign);
    return uint16_t(sign | uint32_t(exponent) << 10 | ((bits >> 13) & 1023));
}
uint32_t PackHalf2(float a, float b) { return uint32_t(FloatToHalf(a)) | uint32_t(FloatToHalf(b)) << 16; }

// A row of 300 points (two tiles of 256 points, the second partly filled)
// facing the camera along x from -1 to 1, lit by a directional light, an
// omni light whose range reaches only the right end of the row and the
// frame's ambient light. Each point's light is compared with a CPU
// evaluation at the point's own values; the entries past the count stay
// as they were.
class DeferredLightingBufferGpuTest : public DeferredRendererGpuTest {
protected:
    static constexpr uint32_t kPoints = 300, kEntries = 320;
    static float PointX(uint32_t i) { return -1.0f + 2.0f * float(i) / float(kPoints - 1); }

    // Lights the points (mode 0: full records, 1: PBGI records) and reads
    // every output entry back. Without lights given, the directional, omni
    // and ambient lights above; shadowed lights read their shadows from
    // the words given, at channel shift 8.
    std::vector<V3> Light(int32_t mode, const std::vector<LightRecord>& given = {},
                          const std::vector<uint32_t>& shadowWords = {})
    {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> points = Points(mode, 0.0f);
        const std::vector<uint32_t> zeros(kEntries * 2, 0);
        Tessarine::Core::Ref<D3D11::StructuredBuffer> output(Fwd::ObjectCompute::Make(kEntries, 8, zeros.data(), true));
        Tessarine::Core::Ref<D3D11::RawBuffer> count = Count();
        EXPECT_TRUE(points && output && count);
        if (!points || !output || !count) return {};

        BeginFrame({-5, 1}, kBackground);
        m_context->m_cameraPosition = Vector3(0, 0, -100000);
        LightRecord ambient = Omni({0, 0, 0}, 0, 1, 0);
        ambient.kind = 4;
        const float ambientColour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
        std::copy(ambientColour, ambientColour + 4, ambient.colour);
        const std::vector<LightRecord> lights =
            given.empty() ? std::vector<LightRecord>{Directional(m_direction, 0.6f),
                                                     Omni(m_omni, 0.0f, kOmniRange, 0.8f), ambient}
                          : given;
        for (const LightRecord& light : lights) m_context->m_lights.PushBack(light);
        for (Fwd::LightingRenderJob* job : m_lightingJobs) m_manager->AddLightingJob(job);
        Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
        renderer->GatherLights(m_context.get());
        for (Fwd::DeferredLightEntry& entry : renderer->GetShadowedLights()) entry.m_shadowChannelShift = 8;
        Tessarine::Core::Ref<D3D11::StructuredBuffer> shadows(
            shadowWords.empty() ? nullptr : Fwd::ObjectCompute::Make(kEntries, 4, shadowWords.data(), false));
        renderer->GenerateLightingBuffer(output, m_context.get(), m_manager, points, count, nullptr, mode, shadows);
        const std::vector<V3> lit = Read(output);
        m_manager->ResetFrame();
        return lit;
    }
    // A sky over the row of points (mode 0, at depth 0, facing -z; the
    // sky's pole up): its maps drawn in each of `frames` frames from the
    // casters given, and the points lit by the sky alone in the last.
    std::vector<V3> LightBySky(Fwd::SkyLightNode& sky, const std::vector<Fwd::MeshRenderData*>& casters, int frames)
    {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> points = Points(0, 0.0f);
        const std::vector<uint32_t> zeros(kEntries * 2, 0);
        Tessarine::Core::Ref<D3D11::StructuredBuffer> output(Fwd::ObjectCompute::Make(kEntries, 8, zeros.data(), true));
        Tessarine::Core::Ref<D3D11::RawBuffer> count = Count();
        EXPECT_TRUE(points && output && count);
        if (!points || !output || !count) return {};
        for (int frame = 0; frame < frames; ++frame) {
            BeginFrame({-5, 1}, kBackground);
            m_context->m_cameraPosition = Vector3(0, 0, -100000);
            m_context->m_currentNode = &m_node;
            for (Fwd::MeshRenderData* caster : casters)
                EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), caster), nullptr);
            sky.Render(m_context.get(), m_manager);
            // The lights gathered and the sky's maps drawn.
            m_manager->PrepareFrame(m_context.get());
            m_manager->RenderPreRenderOperations(m_context.get());
            if (frame + 1 < frames) {
                m_manager->ResetFrame();
                continue;
            }
            Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
            EXPECT_EQ(renderer->GetSkyLights().GetCount(), 1);
            renderer->GenerateLightingBuffer(output, m_context.get(), m_manager, points, count, nullptr, 0);
        }
        const std::vector<V3> lit = Read(output);
        m_manager->ResetFrame();
        return lit;
    }
    // The row of points at depth z, facing -z.
    Tessarine::Core::Ref<D3D11::StructuredBuffer> Points(int32_t mode, float z) const
    {
        std::vector<uint32_t> words;
        for (uint32_t i = 0; i < kEntries; ++i) {
            float position[3] = {PointX(i), 0.0f, z}, normal[3] = {0, 0, -1};
            if (mode == 0) {
                uint32_t record[12];
                std::memcpy(record, position, 12);
                record[3] = 1000; // no material of the manager's: lit
                std::memcpy(record + 4, normal, 12);
                record[7] = 0;
                record[8] = PackHalf2(m_albedo.x, m_albedo.y);
                record[9] = PackHalf2(m_albedo.z, 1.0f);
                record[10] = PackHalf2(0.5f, 0.2f);
                record[11] = PackHalf2(0.5f, 0.0f);
                words.insert(words.end(), record, record + 12);
            } else {
                // Octahedral (0, 0, -1) is the corner (1, 1).
                const uint32_t colour = uint32_t(std::lround(m_albedo.x * 255)) |
                                        uint32_t(std::lround(m_albedo.y * 255)) << 8 |
                                        uint32_t(std::lround(m_albedo.z * 255)) << 16 | 255u << 24;
                words.insert(words.end(), {PackHalf2(position[0], 0.0f), PackHalf2(z, 0.0f), colour, 0xFFFFFFFFu});
            }
        }
        return Tessarine::Core::Ref<D3D11::StructuredBuffer>(
            Fwd::ObjectCompute::Make(kEntries, mode == 0 ? 48 : 16, words.data(), false));
    }
    // The count buffer: kPoints.
    static Tessarine::Core::Ref<D3D11::RawBuffer> Count()
    {
        Tessarine::Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
        if (!count->Create(16, false, true)) return {};
        if (auto* c = static_cast<uint32_t*>(count->Lock())) {
            c[0] = kPoints;
            count->Unlock();
        }
        return count;
    }
    static std::vector<V3> Read(D3D11::StructuredBuffer* output)
    {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> readback(new D3D11::StructuredBuffer());
        EXPECT_TRUE(readback->CreateStaging(kEntries, 8));
        Fwd::ObjectCompute::Copy(readback, output);
        std::vector<V3> lit;
        if (const auto* v = static_cast<const uint32_t*>(readback->LockRead(true))) {
            for (uint32_t i = 0; i < kEntries; ++i)
                lit.push_back({HalfToFloat(uint16_t(v[2 * i])), HalfToFloat(uint16_t(v[2 * i] >> 16)),
                               HalfToFloat(uint16_t(v[2 * i + 1]))});
            readback->Unlock();
        }
        return lit;
    }
    V3 Expected(const Surface& s) const
    {
        V3 sum = Brdf(s, m_direction * -1.0f, V3{1, 0.9f, 0.8f} * 0.6f) + V3{0.1f, 0.2f, 0.3f} * s.albedo;
        const V3 toLight = m_omni - s.position;
        const float d = std::sqrt(Dot(toLight, toLight));
        return sum + Brdf(s, toLight * (1.0f / d), V3{0.8f, 0.8f, 0.8f} * Attenuation(d, 0.0f, kOmniRange, 1.0f));
    }

    const V3 m_direction = Normalise({0.3f, -0.2f, 1.0f});
    static constexpr float kOmniRange = 0.25f;
    const V3 m_omni = {1.0f, 0.0f, -0.1f};
    const V3 m_albedo = {0.8f, 0.5f, 0.3f};
};

TEST_F(DeferredLightingBufferGpuTest, EachPointTakesTheLightOfItsOwnSurface)
{
    // Mode 0 points carry their specular values; PBGI points are rough,
    // dielectric and without specularity.
    struct Case {
        int32_t mode;
        float roughness, metallic, specularity;
    };
    for (const Case c : {Case{0, 0.5f, 0.2f, 0.5f}, Case{1, 1.0f, 0.0f, 0.0f}}) {
        const std::vector<V3> lit = Light(c.mode);
        ASSERT_EQ(lit.size(), size_t(kEntries)) << c.mode;
        int reached = 0;
        for (uint32_t i = 0; i < kPoints; ++i) {
            Surface s;
            s.position = {PointX(i), 0, 0};
            s.normal = {0, 0, -1};
            s.view = {0, 0, -1};
            s.albedo = m_albedo;
            s.roughness = c.roughness;
            s.metallic = c.metallic;
            s.specularity = c.specularity;
            const V3 expected = Expected(s);
            // Half floats in the output (and in PBGI positions): 1% and a
            // little.
            const float tolerance = c.mode == 0 ? 0.005f : 0.01f;
            EXPECT_NEAR(lit[i].x, expected.x, tolerance + expected.x * 0.01f) << c.mode << " point " << i;
            EXPECT_NEAR(lit[i].y, expected.y, tolerance + expected.y * 0.01f) << c.mode << " point " << i;
            EXPECT_NEAR(lit[i].z, expected.z, tolerance + expected.z * 0.01f) << c.mode << " point " << i;
            const V3 toLight = m_omni - s.position;
            if (Dot(toLight, toLight) < kOmniRange * kOmniRange) ++reached;
        }
        // The omni light reaches some points of the second tile, and none
        // of the first.
        EXPECT_GT(reached, 10);
        EXPECT_LT(reached, int(kPoints) - 256);
        for (uint32_t i = kPoints; i < kEntries; ++i) {
            EXPECT_EQ(lit[i].x, 0.0f) << "entry " << i << " lies past the count";
            EXPECT_EQ(lit[i].z, 0.0f) << "entry " << i << " lies past the count";
        }
    }
}

TEST_F(DeferredLightingBufferGpuTest, AShadowedLightReadsItsChannelOfThePointsShadowWord)
{
    // An omni light over every point, shadowed: even points are lit in the
    // light's channel (bits 8 to 15) and dark in the others, odd points the
    // other way round; without shadow words it lights them all.
    LightRecord omni = Omni({0, 0, -1}, 0.0f, 10.0f, 0.8f);
    omni.castsShadows = 1;
    Tessarine::Scenegraph::LightNode node;
    omni.lightNode = &node;
    std::vector<uint32_t> words(kEntries);
    for (uint32_t i = 0; i < kEntries; ++i) words[i] = i % 2 == 0 ? 0x0000FF00u : 0xFFFF00FFu;
    const std::vector<V3> shadowed = Light(0, {omni}, words);
    const std::vector<V3> open = Light(0, {omni});
    ASSERT_EQ(shadowed.size(), size_t(kEntries));
    ASSERT_EQ(open.size(), size_t(kEntries));
    for (uint32_t i = 0; i < kPoints; ++i) {
        EXPECT_GT(open[i].x, 0.05f) << i;
        if (i % 2 == 0)
            EXPECT_NEAR(shadowed[i].x, open[i].x, 0.002f) << i;
        else
            EXPECT_EQ(shadowed[i].x, 0.0f) << i;
    }
}

// Lighting jobs hook into the light loop: after a layer's lights, each job
// whose layer list is empty or holds the layer; after a buffer of points'
// lights, every job, with the buffers and the mode.
class RecordingLightingJob : public Fwd::LightingRenderJob {
public:
    void EvaluateLayer(Fwd::RenderContext*, Fwd::RenderManager*, Fwd::RenderLayer* layer) override
    {
        layers.push_back(layer);
    }
    void EvaluateLightingBuffer(D3D11::StructuredBuffer* output, Fwd::RenderContext*, Fwd::RenderManager*,
                                D3D11::StructuredBuffer* points, D3D11::RawBuffer* count, Fwd::RenderLayer*,
                                int32_t mode) override
    {
        buffers.push_back({output, points, count, mode});
    }
    struct BufferCall {
        D3D11::StructuredBuffer *output, *points;
        D3D11::RawBuffer* count;
        int32_t mode;
    };
    std::vector<Fwd::RenderLayer*> layers;
    std::vector<BufferCall> buffers;
};

TEST_F(DeferredLightingBufferGpuTest, LightingJobsRunAfterTheLightsOfTheirLayersAndOfPointBuffers)
{
    Fwd::RenderLayer other;
    Tessarine::Core::Ref<RecordingLightingJob> everyLayer(new RecordingLightingJob()),
        thisLayer(new RecordingLightingJob()), otherLayer(new RecordingLightingJob());
    if (!m_layer) m_layer = std::make_unique<Fwd::RenderLayer>(); // the frames' layer
    thisLayer->m_layers.PushBack(m_layer.get());
    otherLayer->m_layers.PushBack(&other);
    m_lightingJobs = {everyLayer.Get(), thisLayer.Get(), otherLayer.Get()};
    DrawDeferred({Square(-1, -1, 1, 1, 1)}, {Directional(m_direction, 0.6f)});
    m_manager->ResetFrame();
    EXPECT_EQ(everyLayer->layers, std::vector<Fwd::RenderLayer*>{m_layer.get()});
    EXPECT_EQ(thisLayer->layers, std::vector<Fwd::RenderLayer*>{m_layer.get()});
    EXPECT_TRUE(otherLayer->layers.empty());
    for (RecordingLightingJob* job : {everyLayer.Get(), thisLayer.Get(), otherLayer.Get()})
        EXPECT_TRUE(job->buffers.empty());

    const std::vector<V3> lit = Light(1);
    ASSERT_EQ(lit.size(), size_t(kEntries));
    for (RecordingLightingJob* job : {everyLayer.Get(), thisLayer.Get(), otherLayer.Get()}) {
        ASSERT_EQ(job->buffers.size(), 1u);
        EXPECT_NE(job->buffers[0].output, nullptr);
        EXPECT_NE(job->buffers[0].points, nullptr);
        EXPECT_NE(job->buffers[0].count, nullptr);
        EXPECT_EQ(job->buffers[0].mode, 1);
        EXPECT_EQ(job->layers.size(), job == otherLayer.Get() ? 0u : 1u);
    }
    m_lightingJobs.clear();
}

TEST_F(DeferredLightingBufferGpuTest, TheSkyLightsThePointsUnlessACasterHidesIt)
{
    // A white sky of sixteen directions, without vertical weighting: each
    // point takes the mean over the directions of the cosine to its normal,
    // times its diffuse colour.
    Fwd::SkyLightNode sky;
    sky.SetNumDirections(16);
    sky.m_shadowMapSize = 128;
    sky.m_skyDomeRadius.SetValue(4.0f);
    sky.m_brightness.SetValue(0.5f);
    sky.m_domeVerticalWeight.SetValue(1.0f);
    const std::vector<V3> open = LightBySky(sky, {}, 1);
    // A wide square half a unit in front of the points hides the sky.
    const std::vector<V3> hidden = LightBySky(sky, {Square(-4, -4, 4, 4, -0.5f)}, 1);
    ASSERT_EQ(open.size(), size_t(kEntries));
    ASSERT_EQ(hidden.size(), size_t(kEntries));

    float cosines = 0.0f;
    for (const Tessarine::Core::Vector3& d : sky.GetDirections()) cosines += std::max(-d.z, 0.0f);
    const float mean = cosines / (float(sky.GetDirections().size()) + 0.001f);
    ASSERT_GT(mean, 0.1f);
    // Mode 0 points: metallicness 0.2.
    const V3 expected = m_albedo * (mean * 0.5f * 0.8f);
    for (uint32_t i = 0; i < kPoints; ++i) {
        EXPECT_NEAR(open[i].x, expected.x, 0.005f) << "point " << i;
        EXPECT_NEAR(open[i].z, expected.z, 0.005f) << "point " << i;
        // Only directions near the pole pass the square's edge.
        EXPECT_LT(hidden[i].x, expected.x * 0.25f) << "point " << i;
    }
    for (uint32_t i = kPoints; i < kEntries; ++i) EXPECT_EQ(open[i].x, 0.0f) << "entry " << i << " lies past the count";
}

TEST_F(DeferredLightingBufferGpuTest, TheOmnidirectionalSkyLightsThePointsThroughItsSplattedMaps)
{
    // Lit from behind the camera (the -z face) alone; a sheet of cache
    // points between the row and that face, facing away from it, casts.
    std::vector<V3> sheet;
    for (int y = -64; y <= 64; ++y)
        for (int x = -64; x <= 64; ++x) sheet.push_back({x / 64.0f, y / 64.0f, -0.5f});
    TestPoints none({}, {0, 0, 1}), occluder(sheet, {0, 0, 1});
    TestEnvironment environment({5});
    auto light = [&](Tessarine::Scenegraph::Node* cache) {
        Fwd::SkyLightNode sky;
        SetUpOmnidirectionalSky(sky, environment, cache);
        return LightBySky(sky, {}, 2);
    };
    const std::vector<V3> open = light(&none), shadowed = light(&occluder);
    ASSERT_EQ(open.size(), size_t(kEntries));
    ASSERT_EQ(shadowed.size(), size_t(kEntries));
    for (uint32_t i = 0; i < kPoints; ++i) {
        EXPECT_GT(open[i].x, 0.05f) << "point " << i;
        // Red over blue as the albedo has it.
        EXPECT_NEAR(open[i].z / open[i].x, m_albedo.z / m_albedo.x, 0.02f) << "point " << i;
        if (std::fabs(PointX(i)) < 0.4f) {
            EXPECT_LT(shadowed[i].x, open[i].x / 8) << "point " << i;
        }
    }
}

// The row of points at z = 5 lit by a shadowed light at (0, 0, -5) looking
// along +z, behind a box (|x|, |y| <= 0.25, z 0 to 0.5) of the given alpha
// (none below 0), through the shadow words made from the light's maps.
// (The camera stays where the frame put it: the shadow maps are drawn for
// what the camera's frame holds.)
class DeferredLightingBufferShadowGpuTest : public DeferredLightingBufferGpuTest {
protected:
    static LightRecord ShadowedLight(int32_t kind)
    {
        LightRecord light;
        light.kind = kind;
        light.transform.SetTranslation(0, 0, -5);
        if (kind == 3) light.projection.SetOrthographic(4.0f, 4.0f, 0.01f, 20.0f);
        else light.projection.SetPerspectiveFovLH(kPi / 3, 1.0f, 0.01f, 20.0f);
        light.DeriveMatrices();
        light.cone = kPi / 3;
        light.innerCone = kPi / 4;
        light.range = 20.0f;
        light.attenuation = 20.0f;
        light.innerAttenuation = 15.0f;
        light.falloffPower = 1.0f;
        light.penumbraFalloffPower = 1.0f;
        const float colour[4] = {1, 1, 1, 1};
        std::copy(colour, colour + 4, light.colour);
        light.castsShadows = 1;
        light.shadowMapSize = 256;
        light.zBias = 50.0f;
        return light;
    }

    std::vector<V3> LightRowBehindBox(LightRecord light, float boxAlpha)
    {
        TestMesh box;
        Fwd::MeshRenderData boxData;
        MakeBox(box, boxData, 0.0f, 0.5f);
        Fwd::MaterialShadingState material = m_material;
        material.m_colour[3] = boxAlpha;
        boxData.m_material = &material;
        light.lightNode = &m_lightNode;

        Tessarine::Core::Ref<D3D11::StructuredBuffer> points = Points(0, 5.0f);
        const std::vector<uint32_t> zeros(kEntries * 2, 0);
        Tessarine::Core::Ref<D3D11::StructuredBuffer> output(
            Fwd::ObjectCompute::Make(kEntries, 8, zeros.data(), true));
        Tessarine::Core::Ref<D3D11::RawBuffer> count = Count();
        EXPECT_TRUE(points && output && count);
        if (!points || !output || !count) return {};
        BeginFrame({-5}, kBackground);
        m_context->m_currentNode = &m_node;
        if (boxAlpha >= 0.0f) {
            EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &boxData), nullptr);
        }
        m_context->m_lights.PushBack(light);
        m_manager->PrepareFrame(m_context.get());
        m_manager->ExecuteRenderPasses(m_context.get());
        // The frame's lights and their shadow maps, as before the passes of
        // a frame that shows them.
        Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
        renderer->PreLighting(m_context.get(), m_manager);
        EXPECT_EQ(renderer->GetShadowedLights().GetCount(), 1);
        renderer->GenerateLightingBuffer(output, m_context.get(), m_manager, points, count, nullptr, 0);
        const bool mapped = renderer->GetShadowedLights().GetCount() == 1 &&
                            (renderer->GetShadowedLights()[0].m_shadowDepth ||
                             renderer->GetShadowedLights()[0].m_deepShadowVolume);
        EXPECT_EQ(mapped, boxAlpha >= 0.0f);
        if (mapped) {
            EXPECT_EQ(renderer->GetShadowedLights()[0].m_shadowChannelShift, 0);
        }
        const std::vector<V3> lit = Read(output);
        m_manager->ResetFrame();
        box.buffers.clear();
        EXPECT_EQ(lit.size(), size_t(kEntries));
        return lit;
    }

    Tessarine::Scenegraph::LightNode m_lightNode;
};

// A spot light's depth map: the points within 0.5 of the middle take none
// of the light, the others all of it.
TEST_F(DeferredLightingBufferShadowGpuTest, ASpotLightsShadowFallsOnThePointsBehindTheBox)
{
    const std::vector<V3> lit = LightRowBehindBox(ShadowedLight(2), 1.0f);
    ASSERT_EQ(lit.size(), size_t(kEntries));
    int shadowed = 0, open = 0;
    for (uint32_t i = 0; i < kPoints; ++i) {
        const float x = std::fabs(PointX(i));
        // The depth map's 3 x 3 comparison softens the edge by a texel
        // (0.045 on the row).
        if (x < 0.4f) {
            EXPECT_LT(lit[i].x, 0.01f) << "point " << i << " lies in the box's shadow";
            ++shadowed;
        } else if (x > 0.6f) {
            EXPECT_GT(lit[i].x, 0.05f) << "point " << i << " lies in the open";
            ++open;
        }
    }
    EXPECT_GT(shadowed, 100);
    EXPECT_GT(open, 100);
}

// An area light with deep opacity shadows behind a box of half alpha, both
// of whose faces are layers: a quarter of the light reaches the points
// behind it (the box's shadow is as wide as the box: the light's
// projection is orthographic), all of it beside the box.
TEST_F(DeferredLightingBufferShadowGpuTest, AnAreaLightsDeepShadowLetsAQuarterThroughAHalfTransparentBox)
{
    m_lightNode.m_shadowMapType = 4;
    const std::vector<V3> none = LightRowBehindBox(ShadowedLight(3), -1.0f);
    const std::vector<V3> half = LightRowBehindBox(ShadowedLight(3), 0.5f);
    ASSERT_EQ(none.size(), size_t(kEntries));
    ASSERT_EQ(half.size(), size_t(kEntries));
    int behind = 0, beside = 0;
    for (uint32_t i = 0; i < kPoints; ++i) {
        const float x = std::fabs(PointX(i));
        if (x < 0.2f) {
            EXPECT_GT(none[i].x, 0.01f) << i;
            EXPECT_NEAR(half[i].x, none[i].x * 0.25f, none[i].x * 0.02f) << "point " << i << " lies behind the box";
            ++behind;
        } else if (x > 0.35f && x < 0.9f) {
            EXPECT_NEAR(half[i].x, none[i].x, none[i].x * 0.01f) << "point " << i << " lies beside the box";
            ++beside;
        }
    }
    EXPECT_GT(behind, 40);
    EXPECT_GT(beside, 40);
}

} // namespace
