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
            Row{kOutlineAttributes, "Line Width", "1"}.Drives(&OutlineN::m_lineWidth),
            Row{kOutlineAttributes, "Material Weight", "1"}.Drives(&OutlineN::m_materialAmount),
            Row{kOutlineAttributes, "Object Weight", "1"}.Drives(&OutlineN::m_objectAmount),
            Row{kOutlineAttributes, "Normal Weight", "1"}.Drives(&OutlineN::m_normalAmount),
            Row{kOutlineAttributes, "Depth Weight", "1"}.Drives(&OutlineN::m_depthAmount),
            Row{kOutlineAttributes, "Normal Threshold", "0.2"}.Drives(&OutlineN::m_normalThreshold),
            Row{kOutlineAttributes, kDepthThreshold, "1"}.Drives(&OutlineN::m_depthThreshold),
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
