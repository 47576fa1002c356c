#include "fwdfx/postfx/FwdOutlinePostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using N = Fwd::OutlinePostProcessNode;

constexpr const char* kAttributes = "Attributes";
constexpr const char* kDepthThreshold = "Depth Threshold";
constexpr FXBase::PropertyChannels<N> kColourChannels = {{&N::m_colourR, &N::m_colourG, &N::m_colourB, &N::m_colourA}};

} // namespace

FwdOutlinePostProcess::FwdOutlinePostProcess() : FwdBaseModifier("Outline")
{
    BindSceneNode(&m_node);
    using T = FwdOutlinePostProcess;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Apply To Solid Geometry Only", "1"}
                    .Copies(&N::m_solidGeometryOnly)
                    .Widget(R::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Colour", "1,1,1,1"}.Drives(kColourChannels).Widget(R::WIDGET_COLOUR),
            Row{kAttributes, "Line Width", "1"}.Drives(&N::m_lineWidth),
            Row{kAttributes, "Material Weight", "1"}.Drives(&N::m_materialAmount),
            Row{kAttributes, "Object Weight", "1"}.Drives(&N::m_objectAmount),
            Row{kAttributes, "Normal Weight", "1"}.Drives(&N::m_normalAmount),
            Row{kAttributes, "Depth Weight", "1"}.Drives(&N::m_depthAmount),
            Row{kAttributes, "Normal Threshold", "0.2"}.Drives(&N::m_normalThreshold),
            Row{kAttributes, kDepthThreshold, "1"}.Drives(&N::m_depthThreshold),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    // A slider hint only: the value is not clamped.
    if (auto* depth = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kAttributes, kDepthThreshold)))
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
