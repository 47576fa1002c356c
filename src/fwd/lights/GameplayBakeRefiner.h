#pragma once
// Light-map refinement of the game-level light baker. The baked triangles
// are rasterised into the light-map atlas on the CPU once per layout: every
// covered texel centre becomes one ray (its grid-space surface point and
// normal). Each Refine traces all of them on the GPU through the triangle
// octree ("TracePaths"), adds the results into the accumulation target and
// refreshes the LogLuv light map from it ("UpdateLightmapTexture").

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/lights/GameplayBakeLayout.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class ConstantBuffer;
class StructuredBuffer;
class Texture;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderManager;
class TriangleOctree;
struct RaytraceSky;

// One texel's ray, as the effect reads it (32 bytes).
struct BakeTexelRay {
    float m_origin[3];
    uint32_t m_texel; // y * 65536 + x
    float m_normal[3];
    uint32_t m_triangle;
};
static_assert(sizeof(BakeTexelRay) == 32);

// A triangle of the octree (grid space) with its bake-set number.
struct BakeSourceTriangle {
    float m_corners[3][3];
    float m_normal[3];
    uint32_t m_bakeSet = 0;
    uint32_t m_octreeIndex = 0;
};

// The texel centres each triangle covers in its bake set's rectangle: the
// surface point moved 0.001 along the normal.
std::vector<BakeTexelRay> RasteriseAtlas(const GameplayBake::AtlasLayout& atlas,
                                         const std::vector<BakeSourceTriangle>& triangles,
                                         const Core::Matrix44& gridToWorld, uint32_t width, uint32_t height);

class GameplayBakeRefiner {
public:
    GameplayBakeRefiner();
    ~GameplayBakeRefiner();
    GameplayBakeRefiner(const GameplayBakeRefiner&) = delete;
    GameplayBakeRefiner& operator=(const GameplayBakeRefiner&) = delete;

    // Uploads the rays and starts the accumulation over (a width x height
    // map); false without a device.
    bool SetRays(const std::vector<BakeTexelRay>& rays, uint32_t width, uint32_t height);
    // One iteration over every ray: the lights of the context's list (omni
    // and directional), the sky where paths leave the level. The octree's
    // world-to-grid must be current.
    bool Refine(RenderContext* context, RenderManager* manager, TriangleOctree& octree, BaseShader* effect,
                const RaytraceSky& sky, float brightness, uint32_t passCounter);
    // Hands the targets, the rays and the light cache back.
    void Release();
    // Starts the accumulation over and keeps the rays: hands the
    // accumulation target, the light map and the light cache back and
    // borrows a new light map cleared to (0.5, 0.5, 0.5, 0.1), of the laid
    // out size or, before any layout, width x height. The next Refine
    // borrows a new accumulation target.
    bool Restart(uint32_t width, uint32_t height);
    // A black cube of six 1 x 1 slices with alpha 0, bound where no cube is.
    D3D11::TextureArray* GetPlaceholderCube();

    // The light cache: per octree triangle, 16 parts (four along each edge)
    // of two sides each, (red, green, blue) summed over the samples and
    // the sample count, 16 bytes a side. Each update adds one sample of the
    // direct light at a random point of every part and side, up to 64;
    // Refine runs it before its paths read it. The cache starts empty when
    // the octree's triangle count changes or the rays are set. False
    // without the technique or an octree.
    static constexpr uint32_t kCacheParts = 16;
    static constexpr uint32_t kCacheMaxSamples = 64;
    bool UpdateLightCache(RenderContext* context, RenderManager* manager, TriangleOctree& octree, BaseShader* effect,
                          uint32_t passCounter);
    D3D11::StructuredBuffer* GetLightCache() const { return m_lightCache; }

    D3D11::Texture* GetAccumulation() const { return m_accumulation; }
    D3D11::Texture* GetLightmap() const { return m_lightmap; }
    uint32_t GetRayCount() const { return m_rayCount; }

private:
    void FillLightBuffers(RenderContext* context, TriangleOctree& octree);

    void BindLights(RenderContext* context, RenderManager* manager, TriangleOctree& octree, BaseShader* effect,
                    uint32_t passCounter);

    Core::Ref<D3D11::StructuredBuffer> m_rays;
    D3D11::StructuredBuffer* m_lightCache = nullptr; // borrowed
    uint32_t m_cacheTriangles = 0;
    Core::Ref<D3D11::ConstantBuffer> m_pointLights;
    Core::Ref<D3D11::StructuredBuffer> m_directionalLights;
    uint32_t m_directionalCount = 0;
    Core::Ref<D3D11::TextureArray> m_placeholderSky;
    D3D11::Texture* m_accumulation = nullptr; // borrowed
    D3D11::Texture* m_lightmap = nullptr;     // borrowed
    uint32_t m_rayCount = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

} // namespace Tessarine::Fwd
