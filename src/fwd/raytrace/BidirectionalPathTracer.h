#pragma once
// Traces a caller's batch of rays through a triangle octree on the GPU and
// adds one result per ray into an accumulator buffer that lives from trace
// to trace (red, green, blue and sample weight, each in 1/256 fixed point).
// Owners produce the rays (eye rays from a camera or from lightmap texels),
// set the mode and composite RAYOUTPUTBUFFER afterwards; ReleaseOutput or
// Reset restarts the accumulation.
//
// Modes: 0 bidirectional (eye paths joined with light paths from the
// emissive triangles and the packed lights), 1 ambient occlusion, 2 direct
// lighting, 3 final gathering from a voxel lighting cache, 4 eye paths to
// the sky box. Any other value traces bidirectionally.
//
// A bidirectional trace starts one light path per ray of the caller's
// buffer (at most kLightRays): they leave the emissive triangles and the
// packed lights, and their surface vertices, bucketed by coarse voxel of
// the octree, are joined with the eye vertices of the same voxel.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class ConstantBuffer;
class RawBuffer;
class StructuredBuffer;
class Texture;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderManager;
class TriangleOctree;
class TriangleOctreeNode;

class BidirectionalPathTracer {
public:
    enum Mode : int32_t {
        kBidirectional = 0,
        kAmbientOcclusion = 1,
        kDirectLighting = 2,
        kFinalGather = 3,
        kEyeToSkybox = 4,
    };
    // Fixed budgets of one trace.
    static constexpr uint32_t kLightRays = 262144;
    static constexpr uint32_t kEmissiveTriangles = 131072;
    static constexpr uint32_t kRefinementRays = 262144;
    // Surface vertices one light path stores, and the coarse voxels its
    // vertices are bucketed in (per axis).
    static constexpr uint32_t kLightPathDepth = 3;
    static constexpr uint32_t kLightPathVoxels = 64;
    static constexpr uint32_t kLightPathNodeSize = 48;
    static constexpr uint32_t kRayGroupSize = 64;
    static constexpr uint32_t kRayStride = 64;
    // Ambient-occlusion rays one pass traces per ray.
    static constexpr uint32_t kRaysPerPass = 16;

    BidirectionalPathTracer();
    ~BidirectionalPathTracer();
    BidirectionalPathTracer(const BidirectionalPathTracer&) = delete;
    BidirectionalPathTracer& operator=(const BidirectionalPathTracer&) = delete;

    // One trace of the current mode over the rays (kRayStride bytes each);
    // rayCount holds their number in its first word. octreeNode may be null.
    void Trace(RenderContext* context, RenderManager* manager, TriangleOctree* octree, TriangleOctreeNode* octreeNode,
               D3D11::StructuredBuffer* rays, D3D11::StructuredBuffer* rayCount, D3D11::TextureArray* skybox,
               float emissiveScale);
    // Hands back the accumulators and light paths: the next trace starts
    // from zero, with the seeds it would have drawn anyway.
    void DropAccumulators();
    // DropAccumulators, and the seeds start over as at construction.
    void ReleaseOutput();
    // ReleaseOutput, and forgets the previous shadow results too.
    void Reset();

    // Null for the shared effect.
    void SetEffect(BaseShader* effect) { m_currentEffect = effect; }
    BaseShader* GetEffect();
    D3D11::StructuredBuffer* GetOutputBuffer() const { return m_outputBuffer; }

    int32_t m_mode = kBidirectional;
    int32_t m_ambientOcclusionRays = 8;
    // The sky box's turn from world directions into its cube's axes, and
    // its brightness, for traces given a sky box.
    Core::Matrix44 m_skyWorldToCube;
    float m_envmapBrightness = 1.0f;
    // Light-record kinds packed (bit k for kind k): omni, spot and area.
    uint32_t m_lightKindMask = 0xE;
    // On, bidirectional traces also build light paths and join them with
    // the eye paths (the same result, other noise); off, the eye paths
    // alone.
    bool m_lightPaths = true;

    uint32_t GetIterationCounter() const { return m_iterationCounter; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    // The seed and rays per pixel the last trace gave the effect.
    uint32_t GetLastSeed() const { return m_lastSeed; }
    uint32_t GetLastAmbientOcclusionRays() const { return m_lastRays; }
    uint32_t GetLastLightCount() const { return m_lastLightCount; }
    // Light paths the last bidirectional trace started (0 for none).
    uint32_t GetLastLightRays() const { return m_lastLightRays; }
    float GetLastReprojectWeight() const { return m_lastReprojectWeight; }
    const Core::Matrix44& GetPreviousView() const { return m_previousView; }

private:
    void BindSceneParameters(RenderContext* context, RenderManager* manager, TriangleOctree* octree,
                             D3D11::TextureArray* skybox, float emissiveScale);
    void BindLights(RenderContext* context, TriangleOctree* octree);
    void ListEmissiveTriangles(RenderContext* context, TriangleOctree* octree);
    void TraceLightPaths(RenderContext* context, TriangleOctree* octree, uint32_t lightRays);
    void TraceShadowMode(RenderContext* context, const char* technique, const char* section,
                         D3D11::StructuredBuffer* rays);
    void TraceEyePaths(RenderContext* context, TriangleOctree* octree, D3D11::StructuredBuffer* rays,
                       D3D11::StructuredBuffer* rayCount);
    void ReleaseLightPaths();

    BaseShader* m_currentEffect = nullptr;
    Core::Ref<BaseShader> m_sharedEffect;
    Core::Ref<D3D11::ConstantBuffer> m_lightBuffer;
    Core::Ref<D3D11::Texture> m_randomDirections;
    Core::Ref<D3D11::Texture> m_randomSpread;
    Core::Ref<D3D11::Texture> m_uniformRandom;
    Core::Ref<D3D11::TextureArray> m_emptySkybox;

    D3D11::StructuredBuffer* m_outputBuffer = nullptr;     // borrowed
    D3D11::StructuredBuffer* m_emissiveTriangles = nullptr; // borrowed for one trace
    D3D11::StructuredBuffer* m_emissiveCount = nullptr;
    D3D11::StructuredBuffer* m_lightPathNodes = nullptr; // the expanded runs, for one trace
    D3D11::StructuredBuffer* m_lightPathRuns = nullptr;
    D3D11::StructuredBuffer* m_previousShadowResult = nullptr; // borrowed

    Core::Matrix44 m_previousView;
    Core::Matrix44 m_previousProjection;
    uint32_t m_iterationCounter = 1;
    uint32_t m_frameCounter = 0;
    uint32_t m_lastSeed = 0;
    uint32_t m_lastRays = 0;
    uint32_t m_lastLightCount = 0;
    uint32_t m_lastLightRays = 0;
    float m_lastReprojectWeight = 0.0f;
};

} // namespace Tessarine::Fwd
