#pragma once
// Global illumination of up to four area lights by a light cache and final
// gathering, for the first layer of a deferred frame. The linked objects
// are captured every frame into a triangle octree inside the box of the
// "Grid Bounds" link ([-1, 1]^3 through its world matrix). Before the
// transparent pass (pass 1, priority 90000):
//  - the light cache: "Lightmap Size" squared points spread over the
//    octree's triangles (a square block of the atlas each), lit directly by
//    one shadowed light sample a frame; then each bounce spreads the last
//    light, times each surface's albedo, into a 64^3 volume, boils it down
//    to a volume of "Grid Size" cells a side and gathers it back at every
//    point along eight cosine-spread rays a side, blurred inside each
//    triangle's block. The sums of all passes fill the volume the screen
//    gathers from;
//    The live particles of the GPU particle systems linked to "Particle
//    Nodes" are splatted into a 64^3 volume of their own (colour x alpha
//    and alpha a voxel) that every light volume adds, so their light
//    reaches the bounces and the screen's gather;
//  - the screen: every pixel with a surface takes four light samples
//    (where a triangle is in the way, the light the cache last gave that
//    triangle stands in for the light) and eight gather rays (front and
//    back side, the back weighed by single-sheet scattering), times its
//    albedo, mixed towards the last frame's result where that shows the
//    same surface (reprojected with the last frame's camera), and is
//    blended over the layer's composition buffer.
// Main thread only.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class ConstantBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class LightNode;
}

namespace Tessarine::Fwd {

class TriangleOctree;

class FinalGatheringNode : public Scenegraph::WithParameters<FinalGatheringNode, BasePostProcessNode> {
public:
    static constexpr int32_t kPassType = 1;
    static constexpr uint32_t kTileSize = 8;
    static constexpr uint32_t kMaxAreaLights = 4;
    static constexpr uint32_t kMaxBounces = 16;
    // The area-light constant buffer: four records of 20 floats, then the
    // count (uint32) at byte 320, padded to 336 bytes.
    static constexpr uint32_t kAreaLightFloats = 20;
    static constexpr uint32_t kAreaLightBufferBytes = 336;
    // Attenuation distances below this are raised to it.
    static constexpr float kMinAttenuationDistance = 0.0001f;
    // An output pixel: its colour, then its world normal and view depth.
    static constexpr uint32_t kOutputStride = 32;
    static constexpr uint32_t kCachePointStride = 32;
    // The volume the cache's light is spread into, and the words of a voxel.
    static constexpr uint32_t kSplatResolution = 64;
    static constexpr uint32_t kSplatWords = 10;
    // The light volume's float4 records a cell: front, back, mean normal,
    // particles.
    static constexpr uint32_t kLightVolumeRecords = 4;
    // The particle volume: 64^3 voxels of four fixed-point words.
    static constexpr uint32_t kParticleVolumeResolution = 64;
    static constexpr uint32_t kParticleVolumeWords = 4;

    // The light cache's layout for a side and a triangle count: blocks of
    // `block` points a side, `blocksPerRow` of them a row; triangles past
    // the atlas get no points.
    struct CacheLayout {
        uint32_t size = 0;
        uint32_t block = 0;
        uint32_t blocksPerRow = 0;
    };
    static CacheLayout LayoutCache(int32_t lightmapSize, uint32_t triangles);
    // The light cache's side ("Lightmap Size") is held to these.
    static constexpr int32_t kMinCacheSize = 128;
    static constexpr int32_t kMaxCacheSize = 1024;
    // "Grid Size" as the gather uses it: 16, 32 or 64.
    static uint32_t GatherResolution(int32_t gridSize);

    struct AreaLightBuffer {
        float m_records[kMaxAreaLights][kAreaLightFloats] = {};
        uint32_t m_count = 0;
        uint32_t m_pad[3] = {};
    };
    static_assert(sizeof(AreaLightBuffer) == kAreaLightBufferBytes);

    FinalGatheringNode();
    ~FinalGatheringNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ReleaseFrameResources() override;

    BaseShader* CurrentEffect();
    // "Num Bounces" as the node keeps it: 0 to 16.
    static int32_t ClampBounces(int64_t bounces);
    // The light records of the linked light nodes in link order (other
    // nodes skipped, at most four).
    static void FillAreaLights(Scenegraph::NodeInput& lights, AreaLightBuffer& out);
    static void FillAreaLight(const Scenegraph::LightNode& light, float out[kAreaLightFloats]);
    // The output buffer of the last frame (null before the first).
    D3D11::StructuredBuffer* GetOutputBuffer() const { return m_outputBuffer; }
    // The light-volume cells the last frame's screen gathered from (four
    // float4 a cell), kept for inspection until the next frame.
    D3D11::StructuredBuffer* GetLightVolume() const { return m_lightVolume; }
    uint32_t GetOutputWidth() const { return m_outputWidth; }
    uint32_t GetOutputHeight() const { return m_outputHeight; }

    Scenegraph::NodeInput m_objects{"Objects", 1000};
    Scenegraph::NodeInput m_lights{"Lights", 1000};
    Scenegraph::NodeInput m_gridBounds{"Grid Bounds", 1000};
    Scenegraph::NodeInput m_particleNodes{"Particle Nodes", 1000};
    Scenegraph::Envelope m_sssScatterScale, m_directIlluminationScale, m_indirectIlluminationScale,
            m_directRayRandomBias;

    int32_t m_gridResolution = 32;
    int32_t m_bounceCount = 0;
    int32_t m_lightmapSize = 256; // kept for saved projects; the passes do not read it
    uint32_t m_seed = 1;

private:
    // The output buffer for an X x Y screen: kept while the size holds,
    // borrowed again when it changes.
    D3D11::StructuredBuffer* OutputBufferFor(uint32_t width, uint32_t height);
    // The cache's sums of every pass, bound for the screen as a light
    // volume; false without triangles or buffers.
    bool GatherLightCache(RenderContext* context, BaseShader* effect);
    // The light of the cache points bound as POINTILLUMINATIONBUFFER, spread
    // into the light volume.
    void FillLightVolume(RenderContext* context, BaseShader* effect, D3D11::StructuredBuffer* splat,
                         uint32_t resolution);
    // The particle volume of the linked GPU particle systems, borrowed and
    // filled; false (nothing borrowed) when no link is one.
    bool RenderParticleVolume(RenderContext* context, BaseShader* effect);
    void BlurPoints(RenderContext* context, BaseShader* effect, D3D11::StructuredBuffer*& points, uint32_t count);

    ClassEffectHolder m_classEffect;
    std::unique_ptr<TriangleOctree> m_octree;
    Core::Ref<D3D11::ConstantBuffer> m_areaLightBuffer;
    D3D11::StructuredBuffer* m_outputBuffer = nullptr;  // borrowed, kept between frames
    D3D11::StructuredBuffer* m_historyBuffer = nullptr; // the previous frame's output
    D3D11::StructuredBuffer* m_lightVolume = nullptr;   // borrowed, kept until the next frame
    D3D11::StructuredBuffer* m_cachedLight = nullptr;   // the last cache pass's light, for the screen
    D3D11::StructuredBuffer* m_particleVolume = nullptr; // borrowed for the frame's cache passes
    Core::Matrix44 m_previousView;
    Core::Matrix44 m_previousProjection;
    uint32_t m_outputWidth = 0;
    uint32_t m_outputHeight = 0;
    uint32_t m_cacheSize = 0;
};

using FinalGatheringNodeParameter = Scenegraph::Parameter<FinalGatheringNode>;
inline constexpr FinalGatheringNodeParameter kFinalGatheringNodeParameters[] = {
        {&FinalGatheringNode::m_sssScatterScale, "SSS Scatter Scale", "0.9"},
        {&FinalGatheringNode::m_directIlluminationScale, "Direct Illumination Scale", "1"},
        {&FinalGatheringNode::m_indirectIlluminationScale, "Indirect Illumination Scale", "1"},
        {&FinalGatheringNode::m_directRayRandomBias, "Direct Ray Random Bias"},
};
constexpr const auto& ParametersOf(const FinalGatheringNode*) { return kFinalGatheringNodeParameters; }

} // namespace Tessarine::Fwd
