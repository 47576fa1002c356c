/*
 * Ties the properties of a 3D gradient to its run-time node and hands over what the rows cannot
 * write there directly. Modes and ranges name members of the run-time node, while the shader and
 * the two colours are kept on the document side. The colours travel by two paths: Update refreshes
 * the embedded node, and ApplyProperties fills the node it is given along with the shader.
 */
#include "fwdfx/postfx/FwdGradient3DNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Gradient3DN = Fwd::Gradient3DPostProcessNode;

constexpr const char* kGradient3DAttributes = "Attributes";
constexpr int32_t kGradient3DColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;

constexpr PropertyChoice kGradientModes[] = {{0, "Linear"}, {1, "Radial"}};
constexpr PropertyChoice kGradient3DApplyModes[] = {{0, "Diffuse Colour"}, {1, "Post-Lighting Colour"}};
// The default "0" selects "Multiply"; the chosen number is copied as it is into m_blendMode, so
// both sides have to agree on the numbering.
constexpr PropertyChoice kGradientBlendModes[] = {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}};

} // namespace

FwdGradient3DNode::FwdGradient3DNode() : FwdBaseNode("Gradient 3D")
{
    // Bound before the rows are added, as AddPropertyRows below ties them to this same node.
    BindSceneNode(&m_node);
    using T = FwdGradient3DNode;
    using Row = FXBase::PropertyRow<Gradient3DN, T>;
    // One table serves all objects of the class, since it is a function-local static made on first
    // use; the object and its node are supplied separately to AddPropertyRows.
    static const Row kRows[] = {
            Row{kGradient3DAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kGradient3DAttributes, "Mode", "0"}.Copies(&Gradient3DN::m_mode).NumberedChoices(kGradientModes),
            Row{kGradient3DAttributes, "Apply Mode", "0"}
                    .Copies(&Gradient3DN::m_applyMode)
                    .NumberedChoices(kGradient3DApplyModes),
            Row{kGradient3DAttributes, "Blend Mode", "0"}
                    .Copies(&Gradient3DN::m_blendMode)
                    .NumberedChoices(kGradientBlendModes),
            Row{kGradient3DAttributes, "Camera Relative", "0"}
                    .Copies(&Gradient3DN::m_cameraRelative)
                    .NumberedChoices(kNoYesChoices),
            Row::Of(kGradient3DAttributes, Fwd::kGradient3DPostProcessNodeParameters, &Gradient3DN::m_innerRange),
            Row::Of(kGradient3DAttributes, Fwd::kGradient3DPostProcessNodeParameters, &Gradient3DN::m_outerRange)
                    .Default("10"),
            Row::Of(kGradient3DAttributes, Fwd::kGradient3DPostProcessNodeParameters, &Gradient3DN::m_falloffPower)
                    .Default("1"),
            Row::Of(kGradient3DAttributes, Fwd::kGradient3DPostProcessNodeParameters, &Gradient3DN::m_blendAmount),
            Row{kGradient3DAttributes, "Colour 0", "0,0,0,1"}.Keeps(&T::m_colour0).Widget(kGradient3DColourWidget),
            Row{kGradient3DAttributes, "Colour 1", "1,1,1,1"}.Keeps(&T::m_colour1).Widget(kGradient3DColourWidget),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Gradient 3D");
}

// Clears the binding while m_node still exists; member and base destructors run after this body.
FwdGradient3DNode::~FwdGradient3DNode() { BindSceneNode(nullptr); }

void FwdGradient3DNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Overwrites the embedded node's colours each time, so a value set directly on m_node lasts
    // only until the next Update.
    std::copy(m_colour0, m_colour0 + 4, m_node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, m_node.m_colour1);
}

void FwdGradient3DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    // The base goes first, so the shader and colours written below are the last word on those
    // fields.
    FwdBaseNode::ApplyProperties(target);
    Fwd::Gradient3DPostProcessNode& node = FXBase::ApplyTargetOf<Fwd::Gradient3DPostProcessNode>(target, m_node);
    // The kept resource is turned into a shader here and not in Update, so a newly chosen shader
    // takes effect with the next apply.
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    std::copy(m_colour0, m_colour0 + 4, node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, node.m_colour1);
}

} // namespace Tessarine::FwdFX
