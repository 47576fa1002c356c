#include "fwdfx/postfx/FwdVisionFilterPostProcessNodes.h"

#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

using VisionR = FXBase::PropertyRequest;

constexpr const char* kVisionAttributes = "Attributes";
constexpr int32_t kVisionCheckBox = VisionR::WIDGET_CHECKBOX;
} // namespace

// ---- Generate Normal Map

FwdGenerateNormalMapPostProcessNode::FwdGenerateNormalMapPostProcessNode()
    : FwdBasePostProcessNode("Generate Normal Map", false, false)
{
    BindSceneNode(&m_node);
    using N = Fwd::GenerateNormalMapPostProcessNode;
    using T = FwdGenerateNormalMapPostProcessNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row::Of(kVisionAttributes, Fwd::kGenerateNormalMapPostProcessNodeParameters, &N::m_depthScale)
                    .Default("0.05"),
            Row{kVisionAttributes, "Invert Normal X", "0"}.Keeps(&T::m_invertX).Widget(kVisionCheckBox),
            Row{kVisionAttributes, "Invert Normal Y", "0"}.Keeps(&T::m_invertY).Widget(kVisionCheckBox),
            Row{kVisionAttributes, "Invert Normal Z", "0"}.Keeps(&T::m_invertZ).Widget(kVisionCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdGenerateNormalMapPostProcessNode::~FwdGenerateNormalMapPostProcessNode() { BindSceneNode(nullptr); }

void FwdGenerateNormalMapPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    const int32_t invert[3] = {m_invertX, m_invertY, m_invertZ};
    int32_t flags = 0;
    for (int32_t i = 0; i < 3; ++i) flags |= (invert[i] != 0 ? 1 : 0) << i;
    // The base wrote the channel mask; the flag word takes its place.
    OwnTarget(target, m_node).m_blendChannels = flags;
}

} // namespace Tessarine::FwdFX
