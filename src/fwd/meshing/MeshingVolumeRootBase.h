#pragma once
// What the voxel and volume roots share: their settings (grid, three
// colours, sort key bias, flags), the "Bounding Box" input and the seven
// envelopes, the values every technique of theirs reads, and the way their
// jobs are queued: with a G-buffer pass the pre job goes into its pre list,
// a shadow job into its post list, and the render and post jobs into the
// colour pass's post list;
// without one the pre job is a pre-render operation and the render job
// goes into the colour pass's pre list.

#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class RenderJob;
class RenderManager;

class MeshingVolumeRootBase : public Scenegraph::WithParameters<MeshingVolumeRootBase, MeshingBaseRootNode> {
public:
    MeshingVolumeRootBase();

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The values the techniques share (MeshingPass::SetVolumeShading); the
    // stored time goes back into the context first.
    void SetSharedParameters(RenderContext* context, BaseShader* shader);
    BaseShader* GetDrawingShader() const;
    // A job's priority for the sort key bias and its offset: the sum, or 0
    // when it is not positive.
    static int32_t BiasedPriority(int32_t bias, int32_t offset);

    // ---- settings (the document's)
    uint32_t m_gridWidth = 256;
    uint32_t m_gridHeight = 256;
    uint32_t m_gridDepth = 256;
    float m_hemisphereColour0[4] = {1, 1, 1, 1};
    float m_hemisphereColour1[4] = {1, 1, 1, 1};
    float m_voxelColour[4] = {1, 1, 1, 1};
    int32_t m_sortKeyBias = 0;
    uint8_t m_renderToScreen = 1;
    uint8_t m_renderShadows = 1;
    uint8_t m_renderAmbientOcclusion = 1;

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::Envelope m_previousFrameFeedback;
    Scenegraph::Envelope m_shadowAbsorb;
    Scenegraph::Envelope m_ambientOcclusionDistance;
    Scenegraph::Envelope m_ambientOcclusionAmount;
    Scenegraph::Envelope m_lightingBrightness;
    Scenegraph::Envelope m_distanceAlphaScale;
    Scenegraph::Envelope m_visible;

protected:
    // The per-frame step of Render: the context's time kept, the compile
    // step, and the jobs queued when the pre job is in no list. False when
    // there is nothing to render.
    // A shadow job (may be null) goes into the G-buffer pass's post list;
    // without that pass it is not queued.
    bool QueueJobs(RenderContext* context, RenderManager* manager, RenderJob* pre, RenderJob* render, RenderJob* post,
                   const char* source, int32_t line, RenderJob* shadow = nullptr);

    float m_storedTime = 0.0f;
};

inline constexpr Scenegraph::Parameter<MeshingVolumeRootBase> kMeshingVolumeRootBaseParameters[] = {
        {&MeshingVolumeRootBase::m_previousFrameFeedback, "Previous Frame Feedback"},
        {&MeshingVolumeRootBase::m_shadowAbsorb, "Shadow Absorb"},
        {&MeshingVolumeRootBase::m_ambientOcclusionDistance, "Ambient Occlusion Distance"},
        {&MeshingVolumeRootBase::m_ambientOcclusionAmount, "Ambient Occlusion Amount"},
        {&MeshingVolumeRootBase::m_lightingBrightness, "Lighting Brightness"},
        {&MeshingVolumeRootBase::m_distanceAlphaScale, "Distance Alpha Scale"},
        {&MeshingVolumeRootBase::m_visible, "Visible"},
};
constexpr const auto& ParametersOf(const MeshingVolumeRootBase*) { return kMeshingVolumeRootBaseParameters; }

} // namespace Tessarine::Fwd
