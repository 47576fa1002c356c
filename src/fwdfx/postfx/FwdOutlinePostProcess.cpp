#include "fwdfx/postfx/FwdOutlinePostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using OutlineR = FXBase::PropertyRequest;
using OutlineN = Fwd::OutlinePostProcessNode;

constexpr const char* kOutlineAttributes = "Attributes";
constexpr const char* kDepthThreshold = "Depth Threshold";
constexpr FXBase::PropertyChannels<OutlineN> kColourChannels = {{&OutlineN::m_colourR, &OutlineN::m_colourG, &OutlineN::m_colourB, &OutlineN::m_colourA}};

} // namespace

FwdOutlinePostProcess::FwdOutlinePostProcess() : FwdBaseModifier("Outline")
{
    BindSceneNode(&m_node);
    using T = FwdOutlinePostProcess;
    using Row = FXBase::PropertyRow<OutlineN, T>;
    static const Row kRows[] = {
            Row{kOutlineAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kOutlineAttributes, "Apply To Solid Geometry Only", "1"}
                    .Copies(&OutlineN::m_solidGeometryOnly)
                    .Widget(OutlineR::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            Row{kOutlineAttributes, "Colour", "1,1,1,1"}.Drives(kColourChannels).Widget(OutlineR::WIDGET_COLOUR),
            Row::Of(kOutlineAttributes, Fwd::kOutlinePostProcessNodeParameters, &OutlineN::m_lineWidth).Default("1"),
            Row::Of(kOutlineAttributes, Fwd::kOutlinePostProcessNodeParameters, &OutlineN::m_materialAmount)
                    .Named("Material Weight")
                    .Default("1"),
            Row::Of(kOutlineAttributes, Fwd::kOutlinePostProcessNodeParameters, &OutlineN::m_objectAmount)
                    .Named("Object Weight")
                    .Default("1"),
            Row::Of(kOutlineAttributes, Fwd::kOutlinePostProcessNodeParameters, &OutlineN::m_normalAmount)
                    .Named("Normal Weight")
                    .Default("1"),
            Row::Of(kOutlineAttributes, Fwd::kOutlinePostProcessNodeParameters, &OutlineN::m_depthAmount)
                    .Named("Depth Weight")
                    .Default("1"),
            Row::Of(kOutlineAttributes, Fwd::kOutlinePostProcessNodeParameters, &OutlineN::m_normalThreshold)
                    .Default("0.2"),
            Row::Of(kOutlineAttributes, Fwd::kOutlinePostProcessNodeParameters, &OutlineN::m_depthThreshold)
                    .Default("1"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    // A slider hint only: the value is not clamped.
    if (auto* depth = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kOutlineAttributes, kDepthThreshold)))
        depth->SetMaxValue(5.0f);
    SetName("Outline");
}

FwdOutlinePostProcess::~FwdOutlinePostProcess() { BindSceneNode(nullptr); }

void FwdOutlinePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::OutlinePostProcessNode& node = FXBase::ApplyTargetOf<Fwd::OutlinePostProcessNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

} // namespace Tessarine::FwdFX
