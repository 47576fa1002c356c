#include "fwdfx/postfx/FwdGradient2DNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kAttributes = "Attributes";
constexpr const char* kDistortion = "Distortion";
constexpr int32_t kColourWidget = Request::WIDGET_COLOUR;
constexpr FXBase::PropertyChoice kModes[] = {{0, "Linear"}, {1, "Radial"}};
constexpr FXBase::PropertyChoice kApplyModes[] = {
        {0, "Background"}, {1, "3D Quad"}, {2, "Object Shading"}, {3, "None"}};
constexpr FXBase::PropertyChoice kTransitionModes[] = {{0, "Timeline - Switch"}, {1, "Timed Fade"}};

} // namespace

FwdGradient2DNode::FwdGradient2DNode() : FwdBaseNode("Gradient 2D")
{
    BindSceneNode(&m_node);
    using N = Fwd::Gradient2DNode;
    using T = FwdGradient2DNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{kAttributes, "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            Row{kAttributes, "Visible", "1"}
                    .Copies(&N::m_visible)
                    .Widget(Request::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Transition Mode", "0"}.Copies(&N::m_transitionMode).NumberedChoices(kTransitionModes),
            Row{kAttributes, "Transition Time", "10"}.Drives(&N::m_transitionTime),
            Row{kAttributes, "Transition Blend Duration", "2"}.Drives(&N::m_transitionBlendDuration),
            Row{kAttributes, "Alpha", "1"}.Drives(&N::m_alpha),
            Row{kAttributes, "Inner Range", "0"}.Drives(&N::m_innerRange),
            Row{kAttributes, "Outer Range", "1"}.Drives(&N::m_outerRange),
            Row{kAttributes, "Falloff Power", "1"}.Drives(&N::m_falloffPower),
            Row{kAttributes, "Colour 0", "0,0,0,1"}.Keeps(&T::m_colour0).Widget(kColourWidget),
            Row{kAttributes, "Colour 1", "1,1,1,1"}.Keeps(&T::m_colour1).Widget(kColourWidget),
            Row{kDistortion, "Distortion Amount", "0"}.Drives(&N::m_distortionAmount),
            Row{kDistortion, "Distortion Scale", "5"}.Drives(&N::m_distortionScale),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Gradient 2D");
}

FwdGradient2DNode::~FwdGradient2DNode() { BindSceneNode(nullptr); }

void FwdGradient2DNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_colour0, m_colour0 + 4, m_node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, m_node.m_colour1);
}

void FwdGradient2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Gradient2DNode& node = FXBase::ApplyTargetOf<Fwd::Gradient2DNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    std::copy(m_colour0, m_colour0 + 4, node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, node.m_colour1);
}

} // namespace Tessarine::FwdFX
