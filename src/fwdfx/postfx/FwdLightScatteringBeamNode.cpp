/*
 * Places a light-scattering sphere or cone in the document like an object. Most properties are
 * tied by rows straight to the run-time node, while the colour and the shader resource are kept in
 * this object. ApplyProperties passes both on, and Update passes the colour again so that the node
 * follows it between applies.
 */
#include "fwdfx/postfx/FwdLightScatteringBeamNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using LightScatteringBeamR = FXBase::PropertyRequest;
using Beam = Fwd::LightScatteringBeamNode;

constexpr const char* kBeamAttributes = "Attributes";
constexpr int32_t kCheckBox = LightScatteringBeamR::WIDGET_CHECKBOX;
constexpr FXBase::PropertyChoice kBeamModes[] = {{0, "Sphere"}, {1, "Cone"}};

} // namespace

FwdLightScatteringBeamNode::FwdLightScatteringBeamNode() : FwdBaseNode("Light Scattering Beam")
{
    BindSceneNode(&m_node);
    using T = FwdLightScatteringBeamNode;
    using Row = FXBase::PropertyRow<Beam, T>;
    // Rows with Copies or Of name a member of the run-time node; rows with Keeps name a member of
    // this type, which the methods below must carry over themselves. A new Keeps row therefore
    // needs a matching step in ApplyProperties.
    static const Row kRows[] = {
            Row{kBeamAttributes, "Mode", "0"}.Copies(&Beam::m_coneMode).NumberedChoices(kBeamModes),
            Row::Of(kBeamAttributes, Fwd::kLightScatteringBeamNodeParameters, &Beam::m_brightness).Default("1"),
            Row::Of(kBeamAttributes, Fwd::kLightScatteringBeamNodeParameters, &Beam::m_maxBrightness),
            Row{kBeamAttributes, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(LightScatteringBeamR::WIDGET_COLOUR),
            Row::Of(kBeamAttributes, Fwd::kLightScatteringBeamNodeParameters, &Beam::m_coneAngle).Default("60"),
            Row::Of(kBeamAttributes, Fwd::kLightScatteringBeamNodeParameters, &Beam::m_sortBias),
            Row{kBeamAttributes, "Depth Test Enabled", "0"}.Copies(&Beam::m_depthTest).Widget(kCheckBox),
            Row{kBeamAttributes, "Use Geometric Bounds", "0"}.Copies(&Beam::m_geometricBounds).Widget(kCheckBox),
            Row{kBeamAttributes, "Dither Enabled", "0"}.Copies(&Beam::m_dither).Widget(kCheckBox),
            Row{kBeamAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetNodeShape(kGraphCategory);
    SetName("Light Scattering Beam");
}

FwdLightScatteringBeamNode::~FwdLightScatteringBeamNode() { BindSceneNode(nullptr); }

void FwdLightScatteringBeamNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Runs after the base update and writes to m_node alone, whereas ApplyProperties writes to
    // whichever node ApplyTargetOf returns.
    std::copy(m_colour, m_colour + 4, m_node.m_colour);
}

void FwdLightScatteringBeamNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Beam& node = FXBase::ApplyTargetOf<Beam>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    std::copy(m_colour, m_colour + 4, node.m_colour);
}

} // namespace Tessarine::FwdFX
