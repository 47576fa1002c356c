#include "fwdfx/postfx/FwdGradient3DNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::Gradient3DPostProcessNode;

constexpr const char* kAttributes = "Attributes";
constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;

constexpr PropertyChoice kGradientModes[] = {{0, "Linear"}, {1, "Radial"}};
constexpr PropertyChoice kApplyModes[] = {{0, "Diffuse Colour"}, {1, "Post-Lighting Colour"}};
constexpr PropertyChoice kGradientBlendModes[] = {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}};

} // namespace

FwdGradient3DNode::FwdGradient3DNode() : FwdBaseNode("Gradient 3D")
{
    BindSceneNode(&m_node);
    using T = FwdGradient3DNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kGradientModes),
            Row{kAttributes, "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            Row{kAttributes, "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kGradientBlendModes),
            Row{kAttributes, "Camera Relative", "0"}.Copies(&N::m_cameraRelative).NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Inner Range", "0"}.Drives(&N::m_innerRange),
            Row{kAttributes, "Outer Range", "10"}.Drives(&N::m_outerRange),
            Row{kAttributes, "Falloff Power", "1"}.Drives(&N::m_falloffPower),
            Row{kAttributes, "Blend Amount", "1"}.Drives(&N::m_blendAmount),
            Row{kAttributes, "Colour 0", "0,0,0,1"}.Keeps(&T::m_colour0).Widget(kColourWidget),
            Row{kAttributes, "Colour 1", "1,1,1,1"}.Keeps(&T::m_colour1).Widget(kColourWidget),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Gradient 3D");
}

FwdGradient3DNode::~FwdGradient3DNode() { BindSceneNode(nullptr); }

void FwdGradient3DNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_colour0, m_colour0 + 4, m_node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, m_node.m_colour1);
}

void FwdGradient3DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Gradient3DPostProcessNode& node = FXBase::ApplyTargetOf<Fwd::Gradient3DPostProcessNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    std::copy(m_colour0, m_colour0 + 4, node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, node.m_colour1);
}

} // namespace Tessarine::FwdFX
