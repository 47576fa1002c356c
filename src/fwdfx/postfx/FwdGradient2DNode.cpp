/*
 * Ties the properties of a 2D gradient to its run-time node and keeps that node's colours current.
 * Rows marked Copies, or built by Row::Of, name members of the run-time node, while the shader and
 * the two colours are kept in the document object and need a step of their own. Update carries the
 * colours into the embedded node, and ApplyProperties carries both colours and shader into the
 * node chosen for the call.
 */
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

constexpr const char* kGradient2DAttributes = "Attributes";
constexpr const char* kDistortion = "Distortion";
constexpr int32_t kGradient2DColourWidget = Request::WIDGET_COLOUR;
constexpr FXBase::PropertyChoice kModes[] = {{0, "Linear"}, {1, "Radial"}};
// The number, not the label, is what the row puts into m_applyMode, so renumbering an entry
// changes what the run-time node is told.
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
    // Row::Of takes its settings from the run-time parameter table; Default replaces the starting
    // value, for example 10 for the transition time and 2 for its blend duration.
    static const Row kRows[] = {
            Row{kGradient2DAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kGradient2DAttributes, "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{kGradient2DAttributes, "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            Row{kGradient2DAttributes, "Visible", "1"}
                    .Copies(&N::m_visible)
                    .Widget(Request::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            Row{kGradient2DAttributes, "Transition Mode", "0"}
                    .Copies(&N::m_transitionMode)
                    .NumberedChoices(kTransitionModes),
            Row::Of(kGradient2DAttributes, Fwd::kGradient2DNodeParameters, &N::m_transitionTime).Default("10"),
            Row::Of(kGradient2DAttributes, Fwd::kGradient2DNodeParameters, &N::m_transitionBlendDuration).Default("2"),
            Row::Of(kGradient2DAttributes, Fwd::kGradient2DNodeParameters, &N::m_alpha).Default("1"),
            Row::Of(kGradient2DAttributes, Fwd::kGradient2DNodeParameters, &N::m_innerRange),
            Row::Of(kGradient2DAttributes, Fwd::kGradient2DNodeParameters, &N::m_outerRange).Default("1"),
            Row::Of(kGradient2DAttributes, Fwd::kGradient2DNodeParameters, &N::m_falloffPower).Default("1"),
            Row{kGradient2DAttributes, "Colour 0", "0,0,0,1"}.Keeps(&T::m_colour0).Widget(kGradient2DColourWidget),
            Row{kGradient2DAttributes, "Colour 1", "1,1,1,1"}.Keeps(&T::m_colour1).Widget(kGradient2DColourWidget),
            Row::Of(kDistortion, Fwd::kGradient2DNodeParameters, &N::m_distortionAmount),
            Row::Of(kDistortion, Fwd::kGradient2DNodeParameters, &N::m_distortionScale).Default("5"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Gradient 2D");
}

// Unbinds in the destructor's body, which runs before members and bases are torn down, so the node
// is still alive at that point.
FwdGradient2DNode::~FwdGradient2DNode() { BindSceneNode(nullptr); }

void FwdGradient2DNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Copied after the base update, so a colour that changes during that call reaches m_node in
    // the same frame. The shader is not passed on here.
    std::copy(m_colour0, m_colour0 + 4, m_node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, m_node.m_colour1);
}

void FwdGradient2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The writes below go through this reference and not straight to m_node, so they follow the
    // target the caller passed in.
    Fwd::Gradient2DNode& node = FXBase::ApplyTargetOf<Fwd::Gradient2DNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    // Four floats per colour, alpha included; both arrays must hold at least four.
    std::copy(m_colour0, m_colour0 + 4, node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, node.m_colour1);
}

} // namespace Tessarine::FwdFX
