#pragma once
// Direct light of up to four area lights gathered per screen pixel with
// shadow rays. The linked objects are captured every frame into a triangle
// octree inside the box of the "Grid Bounds" link ([-1, 1]^3 through its
// world matrix); before the transparent pass (pass 1, priority 90000) one
// compute pass lights every pixel of the first layer with a surface: four
// light samples, each on a random point of its light's box, shadowed by
// the octree's triangles, with a smooth falloff between the inner and outer
// attenuation distances; the front side weighs 1, the back side the
// single-sheet scattering scale. The result is blended over the layer's
// composition buffer. The light cache, its bounces and the reprojected
// history are not gathered. Main thread only.

#include "core/system/Ref.h"
#include "fwd/postfx/BasePostProcessNode.h"
#include "fwd/postfx/ClassEffectHolder.h"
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

class FinalGatheringNode : public BasePostProcessNode {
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
    static constexpr uint32_t kOutputStride = 16;

    struct AreaLightBuffer {
        float m_records[kMaxAreaLights][kAreaLightFloats] = {};
        uint32_t m_count = 0;
        uint32_t m_pad[3] = {};
    };
    static_assert(sizeof(AreaLightBuffer) == kAreaLightBufferBytes);

    FinalGatheringNode();
    ~FinalGatheringNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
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
    uint32_t GetOutputWidth() const { return m_outputWidth; }
    uint32_t GetOutputHeight() const { return m_outputHeight; }

    Scenegraph::NodeInput m_objects{"Objects", 1000};
    Scenegraph::NodeInput m_lights{"Lights", 1000};
    Scenegraph::NodeInput m_gridBounds{"Grid Bounds", 1000};
    Scenegraph::NodeInput m_particleNodes{"Particle Nodes", 1000};
    Scenegraph::Envelope m_sssScatterScale{"SSS Scatter Scale", 0.9f};
    Scenegraph::Envelope m_directIlluminationScale{"Direct Illumination Scale", 1.0f};
    Scenegraph::Envelope m_indirectIlluminationScale{"Indirect Illumination Scale", 1.0f};
    Scenegraph::Envelope m_directRayRandomBias{"Direct Ray Random Bias", 0.0f};

    int32_t m_gridResolution = 32;
    int32_t m_bounceCount = 0;
    int32_t m_lightmapSize = 256; // kept for saved projects; the passes do not read it
    uint32_t m_seed = 1;

private:
    // The output buffer for an X x Y screen: kept while the size holds,
    // borrowed again when it changes.
    D3D11::StructuredBuffer* OutputBufferFor(uint32_t width, uint32_t height);

    ClassEffectHolder m_classEffect;
    std::unique_ptr<TriangleOctree> m_octree;
    Core::Ref<D3D11::ConstantBuffer> m_areaLightBuffer;
    D3D11::StructuredBuffer* m_outputBuffer = nullptr; // borrowed, kept between frames
    uint32_t m_outputWidth = 0;
    uint32_t m_outputHeight = 0;
};

} // namespace Tessarine::Fwd
