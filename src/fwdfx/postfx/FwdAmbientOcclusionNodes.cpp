#include "fwdfx/postfx/FwdAmbientOcclusionNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kOcclusionAttributes = "Attributes";
constexpr const char* kShader = "Shader";
constexpr FXBase::PropertyChoice kApplyModes[] = {
        {0, "Lighting and Ambient"}, {1, "Ambient Only"}, {2, "Lighting Only"}};

} // namespace

FwdScreenSpaceAmbientOcclusionNode::FwdScreenSpaceAmbientOcclusionNode()
    : FwdBaseModifier("Screen Space Ambient Occlusion")
{
    BindSceneNode(&m_node);
    using N = Fwd::ScreenSpaceAmbientOcclusionNode;
    using T = FwdScreenSpaceAmbientOcclusionNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kOcclusionAttributes, kShader, "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kOcclusionAttributes, "Blur Size", "0.2"}.Drives(&N::m_blurSize),
            Row{kOcclusionAttributes, "Max Ray Distance", "10"}.Drives(&N::m_maxRayDistance),
            Row{kOcclusionAttributes, "Z Bias", "0.05"}.Drives(&N::m_zBias),
            Row{kOcclusionAttributes, "Blend Amount", "1.0"}.Drives(&N::m_occlusionBlend),
            Row{kOcclusionAttributes, "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Screen Space Ambient Occlusion");
}

FwdScreenSpaceAmbientOcclusionNode::~FwdScreenSpaceAmbientOcclusionNode() { BindSceneNode(nullptr); }

void FwdScreenSpaceAmbientOcclusionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ScreenSpaceAmbientOcclusionNode>(target, m_node)
        .SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

FwdHDAOPostProcessNode::FwdHDAOPostProcessNode() : FwdBaseModifier("HD Ambient Occlusion")
{
    BindSceneNode(&m_node);
    using N = Fwd::HDAONode;
    using T = FwdHDAOPostProcessNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kOcclusionAttributes, kShader, "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row::Of(kOcclusionAttributes, Fwd::kHDAONodeParameters, &N::m_intensity).Default("1.0"),
            Row::Of(kOcclusionAttributes, Fwd::kHDAONodeParameters, &N::m_normalScale).Default("1.0"),
            Row::Of(kOcclusionAttributes, Fwd::kHDAONodeParameters, &N::m_rejectRadius).Default("5.0"),
            Row::Of(kOcclusionAttributes, Fwd::kHDAONodeParameters, &N::m_acceptRadius).Default("0.0"),
            Row::Of(kOcclusionAttributes, Fwd::kHDAONodeParameters, &N::m_acceptAngle).Default("10.0"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("HD Ambient Occlusion");
}

FwdHDAOPostProcessNode::~FwdHDAOPostProcessNode() { BindSceneNode(nullptr); }

void FwdHDAOPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::HDAONode>(target, m_node).SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

} // namespace Tessarine::FwdFX
