#pragma once
// The document side of the two ambient-occlusion effects of the deferred
// pass: "Screen Space Ambient Occlusion" (group "Lighting") and "HD Ambient
// Occlusion" (group "Test"). Each binds its float properties to the
// embedded run-time node's envelopes of the same meaning and hands it the
// "Shader" resource's effect (none keeps the built-in one).

#include "fwd/postfx/HDAONode.h"
#include "fwd/postfx/ScreenSpaceAmbientOcclusionNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdScreenSpaceAmbientOcclusionNode
    : public ShadedTypeOf<FwdScreenSpaceAmbientOcclusionNode, FwdBaseModifier, Fwd::ScreenSpaceAmbientOcclusionNode> {
public:
    using N = Fwd::ScreenSpaceAmbientOcclusionNode;
    using Row = FXBase::PropertyRow<N, PostFxShaderValue>;
    static constexpr const char* kClassId = "96947335-F6A7-4700-958E-A29E7D15CB5F";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr PropertyChoice kApplyModes[] = {
            {0, "Lighting and Ambient"}, {1, "Ambient Only"}, {2, "Lighting Only"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&PostFxShaderValue::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Blur Size", "0.2"}.Drives(&N::m_blurSize),
            Row{"Attributes", "Max Ray Distance", "10"}.Drives(&N::m_maxRayDistance),
            Row{"Attributes", "Z Bias", "0.05"}.Drives(&N::m_zBias),
            Row{"Attributes", "Blend Amount", "1.0"}.Drives(&N::m_occlusionBlend),
            Row{"Attributes", "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
    };

    Fwd::ScreenSpaceAmbientOcclusionNode& GetPostProcess() { return m_node; }
};

class FwdHDAOPostProcessNode : public ShadedTypeOf<FwdHDAOPostProcessNode, FwdBaseModifier, Fwd::HDAONode> {
public:
    using N = Fwd::HDAONode;
    using Row = FXBase::PropertyRow<N, PostFxShaderValue>;
    static constexpr const char* kClassId = "EC688F10-9559-4671-A724-6930ABB0E793";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&PostFxShaderValue::m_shader).Accepts(kShaderResourceTypes),
            Row::Of("Attributes", Fwd::kHDAONodeParameters, &N::m_intensity).Default("1.0"),
            Row::Of("Attributes", Fwd::kHDAONodeParameters, &N::m_normalScale).Default("1.0"),
            Row::Of("Attributes", Fwd::kHDAONodeParameters, &N::m_rejectRadius).Default("5.0"),
            Row::Of("Attributes", Fwd::kHDAONodeParameters, &N::m_acceptRadius).Default("0.0"),
            Row::Of("Attributes", Fwd::kHDAONodeParameters, &N::m_acceptAngle).Default("10.0"),
    };

    Fwd::HDAONode& GetPostProcess() { return m_node; }
};

} // namespace Tessarine::FwdFX
