/*
 * Places one ray on each light-map texel the baked triangles cover, then has the GPU trace those
 * rays pass after pass and rebuild the light map from the running result. RasteriseAtlas makes the
 * rays on the CPU and SetRays uploads them; until SetRays has succeeded, Refine returns false
 * because the map size is zero. A Refine updates the light cache, traces the paths with that cache
 * bound, and writes the light map last from the accumulation. The two targets and the cache are
 * borrowed and must be given back, while the ray and light buffers are held by reference.
 */
#include "fwd/lights/GameplayBakeRefiner.h"

#include "d3d11/ConstantBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/raytrace/OmniLightPacking.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/raytrace/RaytraceSky.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

// Both group sizes divide the work into dispatch groups. A shader with fewer threads per group
// than this would leave the end of its rays, cache parts or texels undone.
constexpr uint32_t kRefinerRayGroup = 64;
constexpr uint32_t kTexelGroup = 8;
constexpr int32_t kDirectionalKind = 0;

// Row-vector transform with the translation in row 3. There is no divide by w, so the matrix has
// to be affine.
void GridToWorldPoint(const Core::Matrix44& m, const float p[3], float out[3])
{
    for (int k = 0; k < 3; ++k) out[k] = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
}

} // namespace

// Works in two spaces at once: world positions find the texels, while the ray's origin and normal
// stay in the octree's grid space. When triangles overlap in the atlas, the first one in the list
// keeps the texel, so the order of the triangles decides the result.
std::vector<BakeTexelRay> RasteriseAtlas(const GameplayBake::AtlasLayout& atlas,
                                         const std::vector<BakeSourceTriangle>& triangles,
                                         const Core::Matrix44& gridToWorld, uint32_t width, uint32_t height)
{
    std::vector<BakeTexelRay> rays;
    std::vector<uint8_t> covered(size_t(width) * height, 0);
    for (const BakeSourceTriangle& t : triangles) {
        if (t.m_bakeSet == 0) continue;
        float uv[3][2];
        for (int c = 0; c < 3; ++c) {
            float world[3];
            GridToWorldPoint(gridToWorld, t.m_corners[c], world);
            GameplayBake::LightmapCoordinate(atlas, t.m_bakeSet, world, uv[c]);
            uv[c][0] *= float(width);
            uv[c][1] *= float(height);
        }
        // Twice the signed area in texels. The sign is kept, because dividing by it below makes
        // the weights positive inside the triangle for either winding.
        const float area = (uv[1][0] - uv[0][0]) * (uv[2][1] - uv[0][1]) - (uv[2][0] - uv[0][0]) * (uv[1][1] - uv[0][1]);
        // Drops triangles seen edge-on by their bake set, which would divide by zero. Written as a
        // negated test so that a NaN area is dropped too.
        if (!(std::fabs(area) > 1e-12f)) continue;
        // The box is clamped to the map and inclusive at both ends. A triangle wholly outside
        // gives a start beyond its end and the loops do nothing.
        const int32_t x0 = std::max(0, int32_t(std::floor(std::min({uv[0][0], uv[1][0], uv[2][0]}))));
        const int32_t y0 = std::max(0, int32_t(std::floor(std::min({uv[0][1], uv[1][1], uv[2][1]}))));
        const int32_t x1 = std::min(int32_t(width) - 1, int32_t(std::ceil(std::max({uv[0][0], uv[1][0], uv[2][0]}))));
        const int32_t y1 = std::min(int32_t(height) - 1, int32_t(std::ceil(std::max({uv[0][1], uv[1][1], uv[2][1]}))));
        float n[3] = {t.m_normal[0], t.m_normal[1], t.m_normal[2]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0.0f)) continue;
        for (float& e : n) e /= length;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                if (covered[size_t(y) * width + size_t(x)]) continue;
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // Barycentric weights of the texel centre. With corners (0, 0), (4, 0) and (0, 4)
                // the area is 16, and texel (0, 0) has its centre at (0.5, 0.5), so b1 = 2 / 16 =
                // 0.125, b2 = 0.125 and b0 = 0.75.
                const float b1 = ((px - uv[0][0]) * (uv[2][1] - uv[0][1]) - (uv[2][0] - uv[0][0]) * (py - uv[0][1])) / area;
                const float b2 = ((uv[1][0] - uv[0][0]) * (py - uv[0][1]) - (px - uv[0][0]) * (uv[1][1] - uv[0][1])) / area;
                const float b0 = 1.0f - b1 - b2;
                // A centre exactly on an edge counts as inside, so two triangles sharing that edge
                // both accept it; the covered map then leaves it with one ray.
                if (b0 < 0.0f || b1 < 0.0f || b2 < 0.0f) continue;
                covered[size_t(y) * width + size_t(x)] = 1;
                BakeTexelRay ray;
                for (int k = 0; k < 3; ++k) {
                    // The weights found in the atlas also hold for the grid-space corners, because
                    // the mapping between them is affine. The small step along the normal lifts
                    // the origin off its own triangle.
                    ray.m_origin[k] = b0 * t.m_corners[0][k] + b1 * t.m_corners[1][k] + b2 * t.m_corners[2][k] +
                                      0.001f * n[k];
                    ray.m_normal[k] = n[k];
                }
                // Row in the high 16 bits, column in the low 16: texel x = 3, y = 2 becomes
                // 131075. This is why SetRays refuses sizes above 65536.
                ray.m_texel = uint32_t(y) * 65536u + uint32_t(x);
                ray.m_triangle = t.m_octreeIndex;
                rays.push_back(ray);
            }
    }
    return rays;
}

GameplayBakeRefiner::GameplayBakeRefiner() = default;

GameplayBakeRefiner::~GameplayBakeRefiner() { Release(); }

// Leaves the light buffers and the placeholder cube in place, since they do not depend on the
// layout. The zero size keeps Refine from running until the next SetRays.
void GameplayBakeRefiner::Release()
{
    Raytrace::GiveBack(m_accumulation);
    Raytrace::GiveBack(m_lightmap);
    Raytrace::GiveBack(m_lightCache);
    m_cacheTriangles = 0;
    m_rays.Reset();
    m_rayCount = 0;
    m_width = m_height = 0;
}

bool GameplayBakeRefiner::Restart(uint32_t width, uint32_t height)
{
    Raytrace::GiveBack(m_accumulation);
    Raytrace::GiveBack(m_lightmap);
    Raytrace::GiveBack(m_lightCache);
    m_cacheTriangles = 0;
    // A laid out size wins over the arguments, as the kept rays hold texel addresses for that
    // size. Without a layout the arguments are used but not stored, so Refine still refuses to
    // run.
    if (m_width && m_height) width = m_width, height = m_height;
    m_lightmap = Raytrace::BorrowTexture(width, height, Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!m_lightmap) return false;
    m_lightmap->ClearUnorderedAccessViewFloat(0.5f, 0.5f, 0.5f, 0.1f);
    return true;
}

D3D11::TextureArray* GameplayBakeRefiner::GetPlaceholderCube()
{
    // Made on first use and kept across Release and Restart.
    if (!m_placeholderSky) m_placeholderSky = CreateEmptyCube();
    return m_placeholderSky.Get();
}

bool GameplayBakeRefiner::SetRays(const std::vector<BakeTexelRay>& rays, uint32_t width, uint32_t height)
{
    // Everything old goes first, so a failure at any later point leaves the refiner empty rather
    // than with a mix of two layouts.
    Release();
    if (!D3D11::RenderDevice::GetInstance() || width == 0 || height == 0 || width > 65536 || height > 65536)
        return false;
    m_width = width;
    m_height = height;
    // An empty list is valid: no buffer is made, and Refine then skips the tracing but still
    // writes the light map.
    if (!rays.empty()) {
        m_rays.Reset(new D3D11::StructuredBuffer());
        if (!m_rays->Create(uint32_t(rays.size()), sizeof(BakeTexelRay), false, false, rays.data())) {
            Release();
            return false;
        }
        m_rayCount = uint32_t(rays.size());
    }
    m_accumulation = Raytrace::BorrowTexture(width, height, Gpu::FORMAT_R32G32B32A32_FLOAT);
    m_lightmap = Raytrace::BorrowTexture(width, height, Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!m_accumulation || !m_lightmap) {
        Release();
        return false;
    }
    m_accumulation->ClearUnorderedAccessViewFloat(0, 0, 0, 0.000001f);
    m_lightmap->ClearUnorderedAccessViewFloat(0.5f, 0.5f, 0.5f, 0.1f);
    return true;
}

// Refills both light buffers from the context's current list, so lights that move or change
// between passes are picked up. Positions and directions go through the octree's world-to-grid
// matrix, as the rays are in grid space.
void GameplayBakeRefiner::FillLightBuffers(RenderContext* context, TriangleOctree& octree)
{
    if (!m_pointLights) {
        m_pointLights.Reset(new D3D11::ConstantBuffer());
        m_pointLights->Create(sizeof(ShaderShared::DeferredLightBufferStruct));
    }
    const auto& lights = context->m_lights;
    if (auto* points = static_cast<ShaderShared::DeferredLightBufferStruct*>(m_pointLights->Lock())) {
        FillDeferredLightBuffer(*points, lights.GetItems(), size_t(lights.GetCount()), octree.GetWorldToGrid(),
                                OmniLightKindMask);
        m_pointLights->Unlock();
    }
    const Core::Matrix44& toGrid = octree.GetWorldToGrid();
    std::vector<ShaderShared::DeferredDirectionalLight> directional;
    // Directional lights past the maximum are left out in list order.
    for (int32_t i = 0; i < lights.GetCount() && directional.size() < DEFERRED_MAX_DIRECTIONAL_LIGHTS; ++i) {
        const Scenegraph::LightRecord& light = lights[i];
        if (light.kind != kDirectionalKind) continue;
        ShaderShared::DeferredDirectionalLight record{};
        // The direction towards the light, in grid space.
        const float d[3] = {-light.direction.x, -light.direction.y, -light.direction.z};
        float g[3];
        // Only the upper 3 x 3 part is applied, since a direction must not take the translation.
        // The grid matrix may scale, hence the new normalisation; a zero direction stays zero
        // instead of dividing by zero.
        for (int k = 0; k < 3; ++k) g[k] = d[0] * toGrid.m[0][k] + d[1] * toGrid.m[1][k] + d[2] * toGrid.m[2][k];
        const float length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        const float scale = length > 0.0f ? 1.0f / length : 1.0f;
        record.m_direction = {g[0] * scale, g[1] * scale, g[2] * scale};
        record.m_colour = {light.colour[0], light.colour[1], light.colour[2], light.colour[3]};
        record.m_shadowColour = {light.colour2[0], light.colour2[1], light.colour2[2], light.colour2[3]};
        directional.push_back(record);
    }
    m_directionalCount = uint32_t(directional.size());
    // A structured buffer cannot have zero elements, so one zeroed record is added. The count was
    // taken before this and stays 0.
    if (directional.empty()) directional.resize(1);
    m_directionalLights.Reset(new D3D11::StructuredBuffer());
    if (!m_directionalLights->Create(uint32_t(directional.size()), sizeof(ShaderShared::DeferredDirectionalLight),
                                     false, false, directional.data())) {
        m_directionalLights.Reset();
        m_directionalCount = 0;
    }
}

void GameplayBakeRefiner::BindLights(RenderContext* context, RenderManager* manager, TriangleOctree& octree,
                                     BaseShader* effect, uint32_t passCounter)
{
    octree.BindToShader(effect);
    // The seed stays between 0 and 151050 and then repeats; pass 151052 gets seed 1.
    Raytrace::BindUInt(effect, "BASERANDOMSEED", passCounter % 151051u);
    Raytrace::Bind(effect, "MATERIALPARAMETERSBUFFER", manager ? manager->GetBatchBuffer() : nullptr);
    // Has to come before the binds below, because it replaces the directional buffer and its
    // count.
    FillLightBuffers(context, octree);
    if (D3D11::ShaderParam* p = effect->GetVariableByName("DeferredLightBuffer"))
        p->SetConstantBuffer(m_pointLights.Get());
    Raytrace::Bind(effect, "DIRECTIONALLIGHTBUFFER", m_directionalLights.Get());
    Raytrace::BindUInt(effect, "NUMDIRECTIONALLIGHTS", m_directionalCount);
}

bool GameplayBakeRefiner::UpdateLightCache(RenderContext* context, RenderManager* manager, TriangleOctree& octree,
                                           BaseShader* effect, uint32_t passCounter)
{
    const uint32_t triangles = octree.GetTriangleCount();
    if (!effect || !context || !octree.GetTriangleBuffer() || triangles == 0
        || !effect->GetTechnique("GenerateLightCache"))
        return false;
    // The cache is indexed by triangle, so old samples mean nothing once the count changes. The
    // test below relies on the pointer being null after the cache is given back.
    if (m_lightCache && m_cacheTriangles != triangles) Raytrace::GiveBack(m_lightCache);
    if (!m_lightCache) {
        // 32 entries of 16 bytes per triangle, so 1000 triangles take 32000 entries or 512000
        // bytes. Clearing to zero also zeroes the sample counts.
        m_lightCache = Raytrace::BorrowBuffer(triangles * kCacheParts * 2, 16);
        if (!m_lightCache) return false;
        m_lightCache->ClearUnorderedAccessView(0);
        m_cacheTriangles = triangles;
    }
    GpuMarker marker("GenerateLightCache");
    BindLights(context, manager, octree, effect, passCounter);
    Raytrace::BindUInt(effect, "BAKECACHETRIANGLECOUNT", triangles);
    // Direct3D 11 does not allow a buffer to be bound for reading and writing at once, so the read
    // binding goes before the write binding is made.
    Raytrace::Bind(effect, "VOXELTRIANGLELIGHTCACHE", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Raytrace::Bind(effect, "RWVOXELTRIANGLELIGHTCACHE", m_lightCache);
    Raytrace::Run(effect, context, "GenerateLightCache", CoveringGroups(triangles * kCacheParts, kRefinerRayGroup), 1, 1);
    Raytrace::Bind(effect, "RWVOXELTRIANGLELIGHTCACHE", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Raytrace::UnbindComputeWrites();
    return true;
}

bool GameplayBakeRefiner::Refine(RenderContext* context, RenderManager* manager, TriangleOctree& octree,
                                 BaseShader* effect, const RaytraceSky& sky, float brightness, uint32_t passCounter)
{
    if (!effect || !context || !m_width || !m_height || !octree.GetTriangleBuffer()) return false;
    // After a restart the accumulation starts again from nothing.
    if (!m_accumulation) {
        // The same starting value as in SetRays, so accumulation after a Restart begins from the
        // same state.
        m_accumulation = Raytrace::BorrowTexture(m_width, m_height, Gpu::FORMAT_R32G32B32A32_FLOAT);
        if (!m_accumulation) return false;
        m_accumulation->ClearUnorderedAccessViewFloat(0, 0, 0, 0.000001f);
    }
    // Reached when Restart could not borrow its new light map.
    if (!m_lightmap) {
        m_lightmap = Raytrace::BorrowTexture(m_width, m_height, Gpu::FORMAT_R8G8B8A8_UNORM);
        if (!m_lightmap) return false;
        m_lightmap->ClearUnorderedAccessViewFloat(0, 0, 0, 0.000001f);
    }
    UpdateLightCache(context, manager, octree, effect, passCounter);
    BindRaytraceSky(effect, sky, brightness, GetPlaceholderCube());
    // Bound again even after a cache update, as that update can return before it binds any lights.
    BindLights(context, manager, octree, effect, passCounter);
    Raytrace::BindUInt(effect, "OUTPUTBUFFERWIDTH", m_width);
    Raytrace::BindUInt(effect, "OUTPUTBUFFERHEIGHT", m_height);
    Raytrace::BindUInt(effect, "BAKERAYCOUNT", m_rayCount);
    // Without a cache the shader is given a triangle count of 0 along with the null buffer.
    Raytrace::BindUInt(effect, "BAKECACHETRIANGLECOUNT", m_lightCache ? m_cacheTriangles : 0);
    Raytrace::Bind(effect, "VOXELTRIANGLELIGHTCACHE", m_lightCache);
    if (m_rayCount) {
        GpuMarker marker("RenderRays");
        Raytrace::Bind(effect, "RAYBUFFER", m_rays.Get());
        Raytrace::Bind(effect, "RWRESULTTARGET", m_accumulation);
        Raytrace::Run(effect, context, "TracePaths", CoveringGroups(m_rayCount, kRefinerRayGroup), 1, 1);
        Raytrace::Bind(effect, "RWRESULTTARGET", static_cast<D3D11::Texture*>(nullptr));
        Raytrace::Bind(effect, "RAYBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    }
    // The accumulation changes from write target to source here, which is why its write binding
    // was cleared after the tracing.
    Raytrace::Bind(effect, "RESULTTARGET", m_accumulation);
    Raytrace::Bind(effect, "RWLIGHTMAPTARGET", m_lightmap);
    Raytrace::Run(effect, context, "UpdateLightmapTexture", CoveringGroups(m_width, kTexelGroup),
                  CoveringGroups(m_height, kTexelGroup), 1);
    Raytrace::Bind(effect, "RWLIGHTMAPTARGET", static_cast<D3D11::Texture*>(nullptr));
    Raytrace::Bind(effect, "RESULTTARGET", static_cast<D3D11::Texture*>(nullptr));
    // The effect outlives this frame's bindings of ours.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SKYBOXCUBEMAP")) p->SetTextureArray(nullptr);
    Raytrace::Bind(effect, "DIRECTIONALLIGHTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Raytrace::Bind(effect, "VOXELTRIANGLELIGHTCACHE", static_cast<D3D11::StructuredBuffer*>(nullptr));
    if (D3D11::ShaderParam* p = effect->GetVariableByName("DeferredLightBuffer")) p->SetConstantBuffer(nullptr);
    return true;
}

} // namespace Tessarine::Fwd
