/*
 * Connects three document nodes, two particle displacements and a modulator, to the run-time nodes
 * embedded in them. Each constructor binds its m_node and registers a table of rows; a row either
 * copies its value straight into the run-time node, drives an envelope there, or keeps the value
 * on the document node. Kept values are the ones that need converting, such as resources and the
 * modulator's lists, and each ApplyProperties converts them after the base step. Each destructor
 * releases the binding.
 */
#include "fwdfx/particles/FwdParticleGPUDisplacementNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstddef>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kDisplacementAttributes = "Attributes";
// The nullptr ends the list, so a further accepted type has to go before it.
constexpr const char* kDisplacementImageTypes[] = {kPostEffectImageResourceType, nullptr};
// The number in an entry is the value stored, so choosing "Radial" puts 1 in m_displacementMode.
// Renumbering an entry changes what an existing value means, and the row's default "0" has to stay
// a listed number.
constexpr FXBase::PropertyChoice kDisplacementModes[] = {{0, "Directional"}, {1, "Radial"}};
constexpr FXBase::PropertyChoice kDisplacementColourModes[] = {
        {0, "Luminance"}, {1, "RGB"}, {2, "Alpha"}, {3, "RGB Biased"}, {4, "Bump XY"}};
constexpr FXBase::PropertyChoice kDisplacementBlendModes[] = {
        {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Blend"}, {4, "Blend with Alpha"}};
constexpr FXBase::PropertyChoice kMappingShapes[] = {{0, "Spherical"}, {1, "Cylindrical"}, {2, "Cubic"}};
constexpr FXBase::PropertyChoice kSourceChannels[] = {{0, "Position"}, {1, "Velocity"}, {2, "Life"}, {3, "Time"}};
constexpr FXBase::PropertyChoice kMappingTypes[] = {{0, "Planar XY"}, {1, "Planar XZ"}, {2, "Spherical"}};

// The blend amount all three types drive, and the override shader the two
// displacement nodes keep for their own apply step.
template <class Row, class Node, size_t K>
constexpr Row BlendAmountRow(const Scenegraph::Parameter<Node> (&table)[K])
{
    // Node is deduced from the parameter table, so the table passed in decides which type's
    // m_blendAmount the row drives.
    return Row::Of(kDisplacementAttributes, table, &Node::m_blendAmount);
}
template <class Row, class Member>
constexpr Row DisplacementShaderRow(Member member)
{
    // Keeps leaves the chosen resource in the document node's own member. The run-time node gets
    // no shader from this row; the apply step has to fetch it from the resource.
    return Row{kDisplacementAttributes, "Shader", "0"}.Keeps(member).Accepts(kShaderResourceTypes);
}

// A negative value from a document reads as 0 (the first entry).
uint32_t DisplacementListValue(int32_t value) { return value > 0 ? uint32_t(value) : 0u; }

} // namespace

// ---- Image Displacement

FwdParticleGPUImageDisplacementNode::FwdParticleGPUImageDisplacementNode() : FwdBaseModifier("Image Displacement")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using N = Fwd::ParticleGPUImageDisplacementNode;
    using Self = FwdParticleGPUImageDisplacementNode;
    using Row = FXBase::PropertyRow<N, Self>;
    // One table serves all instances, which works because its rows name members and not objects;
    // the object and its m_node are supplied in the AddPropertyRows call below.
    static const Row kRows[] = {
            Row{kDisplacementAttributes, "Image", "0"}.Keeps(&Self::m_image).Accepts(kDisplacementImageTypes),
            Row{kDisplacementAttributes, "Displacement Mode", "0"}
                    .Copies(&N::m_displacementMode)
                    .NumberedChoices(kDisplacementModes),
            Row{kDisplacementAttributes, "Displacement Colour Mode", "0"}
                    .Copies(&N::m_displaceColourMode)
                    .NumberedChoices(kDisplacementColourModes),
            Row{kDisplacementAttributes, "Blend Mode", "0"}
                    .Copies(&N::m_colourBlendMode)
                    .NumberedChoices(kDisplacementBlendModes),
            BlendAmountRow<Row>(Fwd::kParticleGPUImageDisplacementNodeParameters),
            DisplacementShaderRow<Row>(&Self::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// The base was given the address of m_node, so it is cleared here while m_node still exists.
FwdParticleGPUImageDisplacementNode::~FwdParticleGPUImageDisplacementNode() { BindSceneNode(nullptr); }

void FwdParticleGPUImageDisplacementNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUImageDisplacementNode>(target, m_node);
    // Both kept resources are resolved again at each apply, so a changed choice of shader or image
    // reaches the run-time node at the next one.
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    node.m_imageTexture = PostEffectImageTexture(m_image);
}

// ---- Displace To Shape

FwdParticleGPUMappingDisplacementNode::FwdParticleGPUMappingDisplacementNode() : FwdBaseNode("Displace To Shape")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using N = Fwd::ParticleGPUMappingDisplacementNode;
    using Self = FwdParticleGPUMappingDisplacementNode;
    using Row = FXBase::PropertyRow<N, Self>;
    // Only the Y scale states a default in this table, "1"; the X scale and the blend amount rely
    // on what their rows get from the parameter table.
    static const Row kRows[] = {
            Row{kDisplacementAttributes, "Mapping Shape", "0"}
                    .Copies(&N::m_mappingShape)
                    .NumberedChoices(kMappingShapes),
            Row::Of(kDisplacementAttributes, Fwd::kParticleGPUMappingDisplacementNodeParameters, &N::m_mappingScaleX),
            Row::Of(kDisplacementAttributes, Fwd::kParticleGPUMappingDisplacementNodeParameters, &N::m_mappingScaleY)
                    .Default("1"),
            BlendAmountRow<Row>(Fwd::kParticleGPUMappingDisplacementNodeParameters),
            DisplacementShaderRow<Row>(&Self::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUMappingDisplacementNode::~FwdParticleGPUMappingDisplacementNode() { BindSceneNode(nullptr); }

void FwdParticleGPUMappingDisplacementNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // Write through the returned reference and not through m_node: ApplyTargetOf is given both,
    // and the target of an apply can be another node.
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUMappingDisplacementNode>(target, m_node);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
}

// ---- Modulator

FwdParticleGPUModulatorNode::FwdParticleGPUModulatorNode() : FwdBaseNode("Modulator")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using N = Fwd::ParticleGPUModulatorNode;
    using Self = FwdParticleGPUModulatorNode;
    using Row = FXBase::PropertyRow<N, Self>;
    // The two lists are kept as signed numbers on the document node, where the displacement nodes
    // copy theirs directly, because the run-time fields are unsigned and the values need a check
    // on the way.
    static const Row kRows[] = {
            Row{kDisplacementAttributes, "Source Channel", "0"}
                    .Keeps(&Self::m_sourceChannel)
                    .NumberedChoices(kSourceChannels),
            Row{kDisplacementAttributes, "Mapping Type", "0"}
                    .Keeps(&Self::m_mappingType)
                    .NumberedChoices(kMappingTypes),
            BlendAmountRow<Row>(Fwd::kParticleGPUModulatorNodeParameters),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUModulatorNode::~FwdParticleGPUModulatorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUModulatorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUModulatorNode>(target, m_node);
    // A negative number becomes 0 before the cast: -1 gives 0, "Position", where a bare cast would
    // give 4294967295. Positive numbers pass unchanged with no upper limit, so 3 stays 3 and 9
    // would stay 9.
    node.m_sourceType = DisplacementListValue(m_sourceChannel);
    node.m_mappingType = DisplacementListValue(m_mappingType);
}

} // namespace Tessarine::FwdFX
