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
    // Each bit written out: GCC 12's undefined-behaviour checks miscompile
    // a shift of an element of a local constant array indexed by the loop
    // (the index is read uninitialised: every bit took one element's value).
    const int32_t flags = (m_invertX != 0 ? 1 : 0) | (m_invertY != 0 ? 2 : 0) | (m_invertZ != 0 ? 4 : 0);
    // The base wrote the channel mask; the flag word takes its place.
    OwnTarget(target, m_node).m_blendChannels = flags;
}

} // namespace Tessarine::FwdFX
