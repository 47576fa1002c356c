/*
 * Sets up the two vertex colour deformer nodes around an embedded run-time deformer. Each
 * constructor binds that deformer as the scene node and each destructor unbinds it. On apply, the
 * base writes the shared settings first, then the shader's effect goes to the chosen target. The
 * ramp type also adds rows of its own.
 */
#include "fwdfx/deformers/FwdColourDeformerNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kColourAttributes = "Attributes";

// The number is what reaches the run-time field: choosing "Distance" stores 5 in m_sourceChannel.
constexpr PropertyChoice kSourceChannels[] = {
        {0, "Texture Coordinate U"}, {1, "Texture Coordinate V"}, {2, "Position X"},
        {3, "Position Y"},           {4, "Position Z"},           {5, "Distance"},
        {6, "Fractal Noise"},        {7, "Vertex Index"},         {8, "Weightmap Channel"}};
constexpr PropertyChoice kModulateFunctions[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Sine"}};

using RampRow = FXBase::PropertyRow<Fwd::ColourRampDeformerNode>;

} // namespace

FwdColourRampDeformerNode::FwdColourRampDeformerNode() : FwdBaseObjectDeformerNode("Colour Ramp Deformer", true)
{
    BindSceneNode(&m_node);
    SetName("Colour Ramp Deformer");
    using N = Fwd::ColourRampDeformerNode;
    static const RampRow kRows[] = {
            RampRow{kColourAttributes, "Source Channel", "0"}
                    .Copies(&N::m_sourceChannel)
                    .NumberedChoices(kSourceChannels),
            RampRow{kColourAttributes, "Source Scale", "1"}.Drives(&N::m_sourceScale),
            RampRow{kColourAttributes, "Source Offset", "0"}.Drives(&N::m_sourceOffset),
            RampRow{kColourAttributes, "Modulate Function", "0"}
                    .Copies(&N::m_modulateFunction)
                    .NumberedChoices(kModulateFunctions),
            RampRow{kColourAttributes, "Noise Scale", "1"}.Drives(&N::m_noiseSize),
            RampRow{kColourAttributes, "Lacunarity", "2"}.Drives(&N::m_lacunarity),
            RampRow{kColourAttributes, "Gain", "0.5"}.Drives(&N::m_gain),
            RampRow{kColourAttributes, "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
    // The type id is the one ApplyProperties gives to ApplyTargetOf. Keep the two equal, so that
    // the rows and the effect select their target by the same kind.
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
}

// The destructor body runs before m_node is destroyed, so the base is never left bound to a dead
// node.
FwdColourRampDeformerNode::~FwdColourRampDeformerNode() { BindSceneNode(nullptr); }

void FwdColourRampDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::ColourRampDeformerNode& node =
            FXBase::ApplyTargetOf<Fwd::ColourRampDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    // Set on each apply, so a changed "Shader" reaches the deformer the next time properties are
    // applied.
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

FwdColourMapDeformerNode::FwdColourMapDeformerNode() : FwdBaseObjectDeformerNode("Colour Map Deformer", true)
{
    BindSceneNode(&m_node);
    SetName("Colour Map Deformer");
}

// Unbinds for the same reason as the ramp type: m_node goes before the base that refers to it.
FwdColourMapDeformerNode::~FwdColourMapDeformerNode() { BindSceneNode(nullptr); }

void FwdColourMapDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::ColourMapDeformerNode& node =
        FXBase::ApplyTargetOf<Fwd::ColourMapDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
