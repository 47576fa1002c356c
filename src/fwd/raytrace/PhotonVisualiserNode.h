#pragma once
// Shows how light travels through a scene: photons emitted from the linked
// lights are followed through the triangle octree of a linked
// triangle-octree node, scattered at every hit by the hit material's
// roughness, and every path segment is kept with its emission time. Each
// frame the segments become line records that grow along the paths and
// fade (drawn by a line renderer) and small point-light records at their
// ends. Counts stay on the GPU and drive the indirect dispatches.
//
// Emission is fractional: "Emission Rate" photons a second per light
// record accumulate, and whole photons are emitted. Non-continuous mode
// traces the photons emitted this execution and appends their segments
// (lines accumulate until the buffers are released); continuous mode
// traces every recorded photon again each frame.

#include "core/system/Ref.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class PhotonVisualiserNode;
class RenderContext;
class RenderManager;
class TriangleOctree;

class PhotonVisualiserRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 7000000;

    explicit PhotonVisualiserRenderJob(PhotonVisualiserNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    PhotonVisualiserNode* m_node; // the owner
};

class PhotonVisualiserNode : public Scenegraph::WithParameters<PhotonVisualiserNode, Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kPrime = 1663;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "PhotonVisualiserShader.fx";
    // Bytes of the GPU records.
    static constexpr uint32_t kHitNodeStride = 80;
    static constexpr uint32_t kLineStride = 56;
    static constexpr uint32_t kPointLightStride = 48;
    static constexpr uint32_t kMaxPathsPerRay = 256;
    // Pre-roll steps are this long (seconds).
    static constexpr float kPreRollStep = 0.1f;
    // Longer pre-rolls are shortened to this (seconds), with a warning: the
    // hit buffer holds far fewer segments than a minute of photons.
    static constexpr float kMaxPreRoll = 60.0f;
    static constexpr uint32_t kGroupSize = 64;

    PhotonVisualiserNode();
    ~PhotonVisualiserNode() override;
    PhotonVisualiserNode(const PhotonVisualiserNode&) = delete;
    PhotonVisualiserNode& operator=(const PhotonVisualiserNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    virtual void ExecuteJob(RenderContext* context, RenderManager* manager);

    // The per-execution pipeline: emission, tracing, lines and lights.
    void SimulatePhotons(RenderContext* context, TriangleOctree& octree, RenderManager* manager);

    // One emission step: the accumulator grows by rate x dt (never below
    // 0) and gives the whole photons to emit, at most maxPhotons.
    static uint32_t TakeEmission(float& accumulator, float rate, float dt, uint32_t maxPhotons);
    // Steps of the first execution: 1, or with a pre-roll truncate(p / 0.1)
    // + 1 (the pre-roll at most kMaxPreRoll).
    static uint32_t EmissionSteps(bool firstFrame, float preRoll);

    // The lines of the last execution (null before the first) and their
    // slots: maxPhotons x maxNumBounces.
    D3D11::StructuredBuffer* GetLineBuffer() const { return m_lineBuffer; }
    uint32_t GetLineCapacity() const { return m_maxPhotons * m_maxNumBounces; }
    D3D11::StructuredBuffer* GetLightBuffer() const { return m_lightBuffer; }
    D3D11::StructuredBuffer* GetLightCountBuffer() const { return m_lightCountBuffer; }
    float GetEmissionAccumulator() const { return m_emissionAccumulator; }
    uint32_t GetOutputOffset() const { return m_outputOffset; }

    void SetShader(BaseShader* shader) { m_shader = shader; }
    BaseShader* GetShader() const { return m_shader; }

    Scenegraph::NodeInput m_lightNodes{"Light Nodes", 1000};
    Scenegraph::NodeInput m_triangleOctree{"Triangle Octree", 1};

    Scenegraph::Envelope m_emissionActive;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_roughnessScale;
    Scenegraph::Envelope m_growRate;
    Scenegraph::Envelope m_fadeStartTime;
    Scenegraph::Envelope m_fadeDuration;
    Scenegraph::Envelope m_preRollTime;

    uint32_t m_maxPhotons = 1000;
    uint32_t m_maxNumBounces = 4;
    uint32_t m_numPathsPerRay = 10;
    uint32_t m_continuousRaycasting = 0;

private:
    // Hands back the per-execution outputs of the previous execution.
    void ReleaseOutputs();
    // Emits this execution's photons; the number of paths reserved.
    uint32_t EmitPhotons(RenderContext* context, RenderManager* manager, bool firstFrame);
    void Dispatch(const char* technique, RenderContext* context, uint32_t groups);
    void DispatchIndirect(const char* technique, RenderContext* context);

    BaseShader* m_shader = nullptr;    // not owned
    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArgs;
    // On the heap: a queued job outlives the node until the frame resets.
    Core::Ref<PhotonVisualiserRenderJob> m_job{new PhotonVisualiserRenderJob(this)};
    float m_emissionAccumulator = 0.0f;
    uint32_t m_outputOffset = 0;
    bool m_preRollWarned = false;

    // Borrowed from the render-target cache; none is owned.
    D3D11::StructuredBuffer* m_counterBuffer = nullptr;
    D3D11::StructuredBuffer* m_emissionBuffer = nullptr;
    D3D11::StructuredBuffer* m_hitBuffer = nullptr;
    D3D11::StructuredBuffer* m_hitCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_lineBuffer = nullptr;
    D3D11::StructuredBuffer* m_lightBuffer = nullptr;
    D3D11::StructuredBuffer* m_lightPointBuffer = nullptr;
    D3D11::StructuredBuffer* m_lightNormalBuffer = nullptr;
    D3D11::StructuredBuffer* m_lightColourBuffer = nullptr;
    D3D11::StructuredBuffer* m_lightCountBuffer = nullptr;
};

inline constexpr Scenegraph::Parameter<PhotonVisualiserNode> kPhotonVisualiserNodeParameters[] = {
        {&PhotonVisualiserNode::m_emissionActive, "Emission Active", "1"},
        {&PhotonVisualiserNode::m_emissionRate, "Emission Rate", "100"},
        Scenegraph::Parameter<PhotonVisualiserNode>{&PhotonVisualiserNode::m_roughnessScale, "Roughness Scale", "1"}
                .Feeds("ROUGHNESSSCALE"),
        Scenegraph::Parameter<PhotonVisualiserNode>{&PhotonVisualiserNode::m_growRate, "Grow Rate", "1"}.Feeds(
                "GROWRATE"),
        Scenegraph::Parameter<PhotonVisualiserNode>{&PhotonVisualiserNode::m_fadeStartTime, "Fade Start Time", "10"}
                .Feeds("FADESTARTTIME"),
        Scenegraph::Parameter<PhotonVisualiserNode>{&PhotonVisualiserNode::m_fadeDuration, "Fade Duration", "1"}.Feeds(
                "FADERATE"),
        {&PhotonVisualiserNode::m_preRollTime, "Pre Roll Time"},
};
constexpr const auto& ParametersOf(const PhotonVisualiserNode*) { return kPhotonVisualiserNodeParameters; }

} // namespace Tessarine::Fwd
