#pragma once
// "Screen Space Ambient Occlusion": darkens a deferred layer's lighting
// inside the G-buffer pass (-5), after the early composite (20,000) and
// before the composite (30,000), through the node's own job at 25,000. It
// makes no image of its own: a half-resolution copy of the layer's view
// depth is drawn, the layer's tile records are listed, and one 8 x 8 group
// per record scales every sample slot's light, ambient half or both by the
// part of a 36-point hemisphere above it that the depth image leaves open
// (ScreenSpaceAmbientOcclusionShader.fx). Frames without the G-buffer pass
// get nothing. Main thread only.

#include "core/system/Ref.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
}

namespace Tessarine::Fwd {

class ScreenSpaceAmbientOcclusionNode
    : public Scenegraph::WithParameters<ScreenSpaceAmbientOcclusionNode, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "ScreenSpaceAmbientOcclusionShader.fx";
    static constexpr int32_t kPriority = 25000;
    static constexpr uint32_t kSamples = 36;
    // What RAYLENGTH becomes for a "Max Ray Distance" of 0: occluders
    // higher than the sample get (next to) no weight, without dividing by 0.
    static constexpr float kUnboundedRayLength = 1.0e6f;
    enum ApplyMode : int32_t { kLightingAndAmbient = 0, kAmbientOnly = 1, kLightingOnly = 2 };

    ScreenSpaceAmbientOcclusionNode();
    ~ScreenSpaceAmbientOcclusionNode() override;

    // Queues the node's job in the G-buffer pass for the current layer.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Objects", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // The 36 hemisphere points of a sub-frame (x, y, z, 1): a jittered 6 x 6
    // grid over the unit disc lifted onto the hemisphere, scaled by a
    // random length in [0.05, 1] times the radius.
    static void MakeHemisphereSamples(uint32_t subFrame, float radius, float (*samples)[4]);
    // 1 / "Max Ray Distance"; kUnboundedRayLength for 0.
    static float RayLength(float maxRayDistance);
    // The effect the node draws with: the document's, else the class's.
    BaseShader* CurrentEffect();
    // The seed of the last application.
    uint32_t GetSeed() const { return m_seed; }
    // Tile groups the last application dispatched over (-1: it stopped
    // before the dispatch).
    int32_t GetLastRun() const { return m_lastRun; }

    Scenegraph::NodeInput m_objects{"Objects", 1000};
    Scenegraph::Envelope m_blurSize, m_zBias, m_maxRayDistance, m_occlusionBlend;
    int32_t m_applyMode = kLightingAndAmbient;

private:
    ClassEffectHolder m_effect;
    uint32_t m_seed = 1;
    int32_t m_lastRun = -1;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
};

inline constexpr Scenegraph::Parameter<ScreenSpaceAmbientOcclusionNode> kScreenSpaceAmbientOcclusionNodeParameters[] = {
        {&ScreenSpaceAmbientOcclusionNode::m_blurSize, "Blur Size"},
        {&ScreenSpaceAmbientOcclusionNode::m_zBias, "Z Bias"},
        {&ScreenSpaceAmbientOcclusionNode::m_maxRayDistance, "Max Ray Distance"},
        {&ScreenSpaceAmbientOcclusionNode::m_occlusionBlend, "Blend Amount", "1"},
};
// Listed after the base's "Active" and "Blend Amount": the node's own "Blend
// Amount" comes second under that name, so a look-up by name finds the base's.
constexpr const auto& ParametersOf(const ScreenSpaceAmbientOcclusionNode*)
{
    return kScreenSpaceAmbientOcclusionNodeParameters;
}

struct ScreenSpaceAmbientOcclusionNodeType : Scenegraph::NodeTypeDeclaration<ScreenSpaceAmbientOcclusionNode> {
    using N = ScreenSpaceAmbientOcclusionNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"96947335-F6A7-4700-958E-A29E7D15CB5F",
                                                            "Screen Space Ambient Occlusion",
                                                            "Screen Space Ambient Occlusion",
                                                            "Lighting",
                                                            0xAAEEEE,
                                                            "FwdScreenSpaceAmbientOcclusionNode"};
    static constexpr Scenegraph::PropertyChoice kApplyModes[] = {
            {0, "Lighting and Ambient"}, {1, "Ambient Only"}, {2, "Lighting Only"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Blur Size", "0.2"}.Drives(&N::m_blurSize),
            Row{"Attributes", "Max Ray Distance", "10"}.Drives(&N::m_maxRayDistance),
            Row{"Attributes", "Z Bias", "0.05"}.Drives(&N::m_zBias),
            Row{"Attributes", "Blend Amount", "1.0"}.Drives(&N::m_occlusionBlend),
            Row{"Attributes", "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
    };
};

} // namespace Tessarine::Fwd
