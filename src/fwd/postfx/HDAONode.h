#pragma once
// "HD Ambient Occlusion": darkens the lighting of the render manager's
// first deferred layer inside the G-buffer pass (-5) through its own job
// (HDAORenderJob, priority 25,000, between the early composite and the
// composite). One 8 x 8 group per tile record compares each sample's view
// depth with twenty pairs of 2 x 2 depth blocks mirrored through its pixel
// (HDAOShader.fx) and scales the slot's light by what is left open; the
// slot's ambient half is written back as 0. "Active" and "Blend Amount"
// do not affect it. Frames without the G-buffer pass get nothing. Main
// thread only.

#include "core/system/Ref.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class HDAONode;

class HDAORenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 25000;
    explicit HDAORenderJob(HDAONode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    // The node's ApplyPostProcess; nothing once the node is gone.
    void Execute(RenderContext* context, RenderManager* manager) override;

    HDAONode* m_node; // the owner, cleared when it goes
};

class HDAONode : public Scenegraph::WithParameters<HDAONode, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "HDAOShader.fx";

    HDAONode();
    ~HDAONode() override;

    // Queues the job in the G-buffer pass.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Objects", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    BaseShader* CurrentEffect();
    HDAORenderJob* GetRenderJob() const { return m_job.Get(); }
    // Groups of the last dispatch (0 when it stopped before).
    uint32_t GetLastGroupsX() const { return m_lastGroups[0]; }
    uint32_t GetLastGroupsY() const { return m_lastGroups[1]; }

    Scenegraph::NodeInput m_objects{"Objects", 1000};
    Scenegraph::Envelope m_normalScale, m_rejectRadius, m_acceptRadius, m_intensity, m_acceptAngle;

private:
    ClassEffectHolder m_effect;
    Core::Ref<HDAORenderJob> m_job;
    uint32_t m_lastGroups[2] = {0, 0};
};

inline constexpr Scenegraph::Parameter<HDAONode> kHDAONodeParameters[] = {
        {&HDAONode::m_intensity, "Intensity", "1.0"},        {&HDAONode::m_rejectRadius, "Reject Radius", "5.0"},
        {&HDAONode::m_acceptRadius, "Accept Radius", "0.0"}, {&HDAONode::m_normalScale, "Normal Scale", "1.0"},
        {&HDAONode::m_acceptAngle, "Accept Angle", "10.0"},
};
constexpr const auto& ParametersOf(const HDAONode*) { return kHDAONodeParameters; }

struct HDAONodeType : Scenegraph::NodeTypeDeclaration<HDAONode> {
    using N = HDAONode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"EC688F10-9559-4671-A724-6930ABB0E793",
                                                            "HD Ambient Occlusion",
                                                            "HD Ambient Occlusion Post Process",
                                                            "Test",
                                                            0xAAEEEE,
                                                            "FwdHDAOPostProcessNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kHDAONodeParameters, &N::m_intensity),
            Row::Of("Attributes", kHDAONodeParameters, &N::m_normalScale),
            Row::Of("Attributes", kHDAONodeParameters, &N::m_rejectRadius),
            Row::Of("Attributes", kHDAONodeParameters, &N::m_acceptRadius),
            Row::Of("Attributes", kHDAONodeParameters, &N::m_acceptAngle),
    };
};

} // namespace Tessarine::Fwd
