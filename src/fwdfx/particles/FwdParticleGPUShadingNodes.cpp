/*
 * Gives the author editable properties for ten kinds of particle shading and pushes the edited
 * values into run-time shading nodes. Each constructor hands its embedded node to the base class
 * and registers a table of property rows; each destructor takes the node back. A row either binds
 * or copies a value straight into the run-time node, or keeps it in a member of the document-side
 * object. Kept values reach the run-time node only through the code in ApplyProperties, which runs
 * the base step first, picks the target node and then writes the shader override and other kept
 * values.
 */
#include "fwdfx/particles/FwdParticleGPUShadingNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>
#include <cstddef>

namespace Tessarine::FwdFX {

namespace {

// Group that the rows are listed under. The exception is the three falloff rows of Attribute
// Shading, which name a group of their own.
constexpr const char* kShadingAttributes = "Attributes";
constexpr const char* kShader = "Shader";
// Names several of the types give their own properties.
constexpr const char* kColour = "Colour";
constexpr const char* kBlendMode = "Blend Mode";
constexpr const char* kRadius = "Radius";
constexpr const char* kInnerRadius = "Inner Radius";
constexpr const char* kFalloffPower = "Falloff Power";
constexpr const char* kInputChannel = "Input Channel";
constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
// The number in each pair is the value written to the node, and the text is only its label.
// Picking "Subtract" stores 2. Distance, Lighting, Noise and Attribute Shading share this table
// through BlendModeRow.
constexpr FXBase::PropertyChoice kShadingBlendModes[] = {
        {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Blend"}, {4, "Scale Alpha"}};
// Keyed Colour offers just the first three modes, so it needs its own table rather than the
// five-entry one above.
constexpr FXBase::PropertyChoice kKeyedBlendModes[] = {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}};
constexpr FXBase::PropertyChoice kKeyTimeModes[] = {{0, "Particle Time"}, {1, "Particle Life"}};
// Agrees with kShadingBlendModes for 0 to 3 but gives 4 another label, "Blend with Alpha" instead
// of "Scale Alpha". The two tables can't be merged without changing what the author sees for that
// number.
constexpr FXBase::PropertyChoice kImageBlendModes[] = {
        {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Blend"}, {4, "Blend with Alpha"}};
// Serves both image axes; X and Y are separate rows, so an image can repeat across and clamp down.
constexpr FXBase::PropertyChoice kWrapModes[] = {
        {0, "Clamp"}, {1, "Repeat"}, {2, "Mirror"}, {3, "Border"}, {4, "Clip"}};
constexpr FXBase::PropertyChoice kNoiseInputs[] = {{0, "Position"}, {1, "Life"}, {2, "Life With Random Offset"}};
// The entries are in display order, not number order: "Velocity Magnitude" stands fourth but
// stores 5, and "Velocity Along Direction" stands fifth but stores 3. Sorting the list is
// harmless, but renumbering it by position would change which input a stored value selects.
constexpr FXBase::PropertyChoice kAttributeInputs[] = {{0, "Velocity X"},
                                                       {1, "Velocity Y"},
                                                       {2, "Velocity Z"},
                                                       {5, "Velocity Magnitude"},
                                                       {3, "Velocity Along Direction"},
                                                       {4, "Facing Along Direction"},
                                                       {6, "Life"},
                                                       {7, "Time"},
                                                       {8, "Normalised Life"}};
// The null entry ends the list, so a further accepted type has to go before it.
constexpr const char* kImageTypes[] = {kPostEffectImageResourceType, nullptr};

// The shader override every shading type keeps.
template <class Row, class Owner>
constexpr Row ParticleGPUShadingNodesShaderRow(FXBase::Resource* Owner::*shader)
{
    // Owner is deduced from the member pointer, so callers spell out only the Row type. The row
    // merely keeps the chosen resource; turning it into a shader is left to GetShaderOf in each
    // type's ApplyProperties.
    return Row{kShadingAttributes, kShader, "0"}.Keeps(shader).Accepts(kShaderResourceTypes);
}

// The blend of the types that mix their colour into the dots by the
// shading blend modes.
template <class Row, class Node>
constexpr Row BlendModeRow()
{
    // Writes directly into the run-time node, so ApplyProperties has no blend mode code. Node must
    // have an m_colourBlendMode member. The Keyed Colour and Image nodes have one too, but their
    // rows are written out by hand because they offer other choices.
    return Row{kShadingAttributes, kBlendMode, "0"}
            .Copies(&Node::m_colourBlendMode)
            .NumberedChoices(kShadingBlendModes);
}
// The table is taken by reference to an array so that K is deduced from it; a plain pointer to the
// first parameter would not match.
template <class Row, class Node, size_t K>
constexpr Row BlendAmountRow(const Scenegraph::Parameter<Node> (&table)[K])
{
    return Row::Of(kShadingAttributes, table, &Node::m_blendAmount);
}

// The rows of Density and Voxel Cone Shading, one table per type (the
// shader member is the same on every call).
template <class Type, class Node, size_t K>
void AddDensityRows(Type& type, Node& node, FXBase::Resource* Type::*shader,
                    const Scenegraph::Parameter<Node> (&table)[K])
{
    using Row = FXBase::PropertyRow<Node, Type>;
    // A static local in a function template exists once per instantiation, so Density and Voxel
    // Cone Shading, being different types, get separate tables. It is filled from the arguments of
    // the first call for a type, and later calls for that type reuse it whatever they pass.
    static const Row kRows[] = {
            ParticleGPUShadingNodesShaderRow<Row>(shader),
            Row::Of(kShadingAttributes, table, &Node::m_densityScale).Default("1.0"),
    };
    // The shared rows meet the particular object here: type supplies the kept members and node the
    // bound and copied ones.
    FXBase::AddPropertyRows(type, kRows, node);
}

} // namespace

// ---- Life Colour Shading

FwdParticleGPULifeColourAffectorNode::FwdParticleGPULifeColourAffectorNode() : FwdBaseModifier("Life Colour Shading")
{
    // The base is given the address of a member, so the embedded node must stay at that address
    // for as long as it is bound. The destructor undoes this.
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using T = FwdParticleGPULifeColourAffectorNode;
    using Row = FXBase::PropertyRow<Fwd::ParticleGPULifeColourAffectorNode, T>;
    // Built once, when the first object of this type is constructed, and shared by all later ones.
    // That works because the rows hold member pointers and constants, not addresses inside one
    // object. Anything that differs between instances must not be put in here.
    static const Row kRows[] = {
            Row{kShadingAttributes, "Life Colour 0", "1,1,1,1"}.Keeps(&T::m_keyColour0).Widget(kColourWidget),
            Row{kShadingAttributes, "Life Colour 1", "1,1,1,1"}.Keeps(&T::m_keyColour1).Widget(kColourWidget),
            Row{kShadingAttributes, "Life Colour 2", "1,1,1,1"}.Keeps(&T::m_keyColour2).Widget(kColourWidget),
            Row{kShadingAttributes, "Life Colour 3", "1,1,1,1"}.Keeps(&T::m_keyColour3).Widget(kColourWidget),
            Row{kShadingAttributes, "Weights", "8,8,8,8"}.Keeps(&T::m_weights),
            Row{kShadingAttributes, "Scales", "1,1,1,1"}.Keeps(&T::m_scales),
            Row::Of(kShadingAttributes, Fwd::kParticleGPULifeColourAffectorNodeParameters,
                    &Fwd::ParticleGPULifeColourAffectorNode::m_weight),
            ParticleGPUShadingNodesShaderRow<Row>(&T::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Members are destroyed after this body but before the base class destructor runs. Unbinding here
// keeps the base from holding a pointer to an m_node that is already gone.
FwdParticleGPULifeColourAffectorNode::~FwdParticleGPULifeColourAffectorNode() { BindSceneNode(nullptr); }

// Sends the whole key set to the given node. Both Update and ApplyProperties use it, so the two
// paths can't drift apart when a key value is added.
void FwdParticleGPULifeColourAffectorNode::CopyKeys(Fwd::ParticleGPULifeColourAffectorNode& node) const
{
    // The position in this array is the key number passed to SetKeyColour, so "Life Colour 2" must
    // stay at index 2.
    const float* keys[4] = {m_keyColour0, m_keyColour1, m_keyColour2, m_keyColour3};
    for (int k = 0; k < 4; ++k) node.SetKeyColour(k, keys[k]);
    // The property called "Weights" supplies the sharpness of the four keys. It is unrelated to
    // the node's single m_weight, which has a row of its own built from the parameter table.
    node.SetKeySharpness(m_weights);
    node.SetKeyScales(m_scales);
}

// The colours, weights and scales are kept on this object, so changes to them would not show in
// the embedded node between applies without this copy. The base update runs first, so the keys are
// copied after whatever it does.
void FwdParticleGPULifeColourAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    // Always the embedded node: an update has no target argument, unlike ApplyProperties.
    CopyKeys(m_node);
}

// Pushes the same keys as Update, but into the node chosen for this call, and adds the shader
// override, which Update leaves alone.
void FwdParticleGPULifeColourAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // Yields target when it is a node of this class and m_node otherwise. The writes below must go
    // through this reference; using m_node directly would miss a separate node handed in by the
    // caller.
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPULifeColourAffectorNode>(target, m_node);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    CopyKeys(node);
}

// ---- Keyed Colour

namespace {
using KeyedNode = Fwd::ParticleGPUKeyedColourShadingNode;
// The order fixes which component of the "Colour" property drives which envelope: red, green,
// blue, alpha. A value of "1,0.5,0,1" gives 1 to m_red, 0.5 to m_green, 0 to m_blue and 1 to
// m_alpha.
constexpr FXBase::PropertyChannels<KeyedNode> kKeyedChannels = {
        {&KeyedNode::m_red, &KeyedNode::m_green, &KeyedNode::m_blue, &KeyedNode::m_alpha}};
} // namespace

FwdParticleGPUKeyedColourShadingNode::FwdParticleGPUKeyedColourShadingNode() : FwdBaseModifier("Keyed Colour")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using T = FwdParticleGPUKeyedColourShadingNode;
    using Row = FXBase::PropertyRow<KeyedNode, T>;
    // "Colour" drives four envelopes here instead of being kept in a float array as in the other
    // types, so it can be animated by keyframes. That is why ApplyProperties has no colour to copy
    // and has a table to bake instead.
    static const Row kRows[] = {
            Row{kShadingAttributes, kColour, "1,1,1,1"}.Drives(kKeyedChannels).Widget(kColourWidget),
            Row{kShadingAttributes, "Mode", "0"}.Copies(&KeyedNode::m_keyTimeMode).NumberedChoices(kKeyTimeModes),
            Row{kShadingAttributes, kBlendMode, "0"}
                    .Copies(&KeyedNode::m_colourBlendMode)
                    .NumberedChoices(kKeyedBlendModes),
            ParticleGPUShadingNodesShaderRow<Row>(&T::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUKeyedColourShadingNode::~FwdParticleGPUKeyedColourShadingNode() { BindSceneNode(nullptr); }

// Differs from the other apply steps in that the node needs work after its properties are set, not
// just more values.
void FwdParticleGPUKeyedColourShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<KeyedNode>(target, m_node);
    // Has to follow the base apply step, since the table is made from the colour envelopes that
    // the property rows drive. Baked earlier, it would hold the colours from the previous push.
    node.BakeKeyTable();
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
}

// ---- Image Shading

FwdParticleGPUImageShadingNode::FwdParticleGPUImageShadingNode() : FwdBaseModifier("Image Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using N = Fwd::ParticleGPUImageShadingNode;
    using T = FwdParticleGPUImageShadingNode;
    using Row = FXBase::PropertyRow<N, T>;
    // Only the image and the shader are kept as resources and resolved in ApplyProperties; the
    // wrap modes and blend mode are copied to the node, and the blend amount comes from the node's
    // parameter table.
    static const Row kRows[] = {
            Row{kShadingAttributes, "Image", "0"}.Keeps(&T::m_image).Accepts(kImageTypes),
            Row{kShadingAttributes, "Wrap Mode X", "0"}.Copies(&N::m_wrapModeX).NumberedChoices(kWrapModes),
            Row{kShadingAttributes, "Wrap Mode Y", "0"}.Copies(&N::m_wrapModeY).NumberedChoices(kWrapModes),
            Row{kShadingAttributes, kBlendMode, "0"}.Copies(&N::m_colourBlendMode).NumberedChoices(kImageBlendModes),
            BlendAmountRow<Row>(Fwd::kParticleGPUImageShadingNodeParameters),
            ParticleGPUShadingNodesShaderRow<Row>(&T::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUImageShadingNode::~FwdParticleGPUImageShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUImageShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUImageShadingNode>(target, m_node);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    // The node takes a texture while the property holds an image resource, so the texture is
    // looked up anew on every apply. A newly chosen image therefore takes effect at the next
    // apply, not at the moment it is picked.
    node.m_imageTexture = PostEffectImageTexture(m_image);
}

// ---- Volume Shadow Shading

FwdParticleGPUVolumeShadowNode::FwdParticleGPUVolumeShadowNode() : FwdBaseModifier("Volume Shadow Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using N = Fwd::ParticleGPUVolumeShadowShadingNode;
    using T = FwdParticleGPUVolumeShadowNode;
    using Row = FXBase::PropertyRow<N, T>;
    // The three particle values are bound through the parameter table with "1.0" given as their
    // default text, so the shader is the only kept value that ApplyProperties has to carry over.
    static const Row kRows[] = {
            ParticleGPUShadingNodesShaderRow<Row>(&T::m_shader),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUVolumeShadowShadingNodeParameters, &N::m_particleSize)
                    .Default("1.0"),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUVolumeShadowShadingNodeParameters, &N::m_particleAlpha)
                    .Default("1.0"),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUVolumeShadowShadingNodeParameters, &N::m_particleUseAmount)
                    .Default("1.0"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUVolumeShadowNode::~FwdParticleGPUVolumeShadowNode() { BindSceneNode(nullptr); }

void FwdParticleGPUVolumeShadowNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // A single field is left to write, so the chosen node is used in place without a named
    // reference.
    FXBase::ApplyTargetOf<Fwd::ParticleGPUVolumeShadowShadingNode>(target, m_node).m_overrideShader =
            ShaderResource::GetShaderOf(m_shader);
}

// ---- Density Shading

FwdParticleGPUDensityShadingNode::FwdParticleGPUDensityShadingNode() : FwdBaseModifier("Density Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    // Naming this class's own member and parameter table is what sets its rows apart from those of
    // Voxel Cone Shading; the row layout itself is shared.
    AddDensityRows(*this, m_node, &FwdParticleGPUDensityShadingNode::m_shader,
                   Fwd::kParticleGPUDensityShadingNodeParameters);
}

FwdParticleGPUDensityShadingNode::~FwdParticleGPUDensityShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUDensityShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // The density scale is absent here because its row is bound to the node.
    FXBase::ApplyTargetOf<Fwd::ParticleGPUDensityShadingNode>(target, m_node).m_overrideShader =
            ShaderResource::GetShaderOf(m_shader);
}

// ---- Voxel Cone Shading

FwdParticleGPUVoxelConeShadingNode::FwdParticleGPUVoxelConeShadingNode() : FwdBaseModifier("Voxel Cone Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    // Shares the helper with Density Shading, so a row added there appears on both types. A row
    // for this type alone needs a table of its own.
    AddDensityRows(*this, m_node, &FwdParticleGPUVoxelConeShadingNode::m_shader,
                   Fwd::kParticleGPUVoxelConeShadingNodeParameters);
}

FwdParticleGPUVoxelConeShadingNode::~FwdParticleGPUVoxelConeShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUVoxelConeShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ParticleGPUVoxelConeShadingNode>(target, m_node).m_overrideShader =
            ShaderResource::GetShaderOf(m_shader);
}

// ---- Distance Shading

FwdParticleGPUDistanceShadingNode::FwdParticleGPUDistanceShadingNode() : FwdBaseNode("Distance Shading")
{
    // From here on the types derive from FwdBaseNode, not FwdBaseModifier, because they are placed
    // in the scene. Their ApplyProperties overrides must call that base accordingly.
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using N = Fwd::ParticleGPUDistanceShadingNode;
    using T = FwdParticleGPUDistanceShadingNode;
    using Row = FXBase::PropertyRow<N, T>;
    // Mixes the two kinds of value: the mode, the invert flag and the blend mode go straight to
    // the node, while "Colour" is kept here, opaque red by default, and has to be copied by hand.
    // A row changed from one kind to the other needs a matching change in ApplyProperties.
    static const Row kRows[] = {
            Row{kShadingAttributes, "Distance Mode", "0"}.Copies(&N::m_distanceMode).NumberedChoices(kFalloffShapes),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUDistanceShadingNodeParameters, &N::m_radius),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUDistanceShadingNodeParameters, &N::m_innerRadius).Default("0"),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUDistanceShadingNodeParameters, &N::m_falloffPower),
            Row{kShadingAttributes, kColour, "1,0,0,1"}.Keeps(&T::m_colour).Widget(kColourWidget),
            Row{kShadingAttributes, "Invert Distance", "0"}
                    .Copies(&N::m_invertDistance)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            BlendModeRow<Row, N>(),
            BlendAmountRow<Row>(Fwd::kParticleGPUDistanceShadingNodeParameters),
            ParticleGPUShadingNodesShaderRow<Row>(&T::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUDistanceShadingNode::~FwdParticleGPUDistanceShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUDistanceShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUDistanceShadingNode>(target, m_node);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    // Copies red, green, blue and alpha; the end pointer is one past the fourth float, so both
    // arrays must hold at least four. Without this line the node would never receive the edited
    // colour.
    std::copy(m_colour, m_colour + 4, node.m_distanceColour);
}

// ---- Lighting

FwdParticleGPULightingShadingNode::FwdParticleGPULightingShadingNode() : FwdBaseNode("Lighting")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using N = Fwd::ParticleGPULightingShadingNode;
    using T = FwdParticleGPULightingShadingNode;
    using Row = FXBase::PropertyRow<N, T>;
    // No colour row here, unlike the other types placed in the scene: the facing values and the
    // blend settings are all written or bound directly on the node.
    static const Row kRows[] = {
            Row::Of(kShadingAttributes, Fwd::kParticleGPULightingShadingNodeParameters, &N::m_facingDirectionAmount),
            Row::Of(kShadingAttributes, Fwd::kParticleGPULightingShadingNodeParameters, &N::m_facingAngleRange)
                    .Default("1"),
            BlendModeRow<Row, N>(),
            BlendAmountRow<Row>(Fwd::kParticleGPULightingShadingNodeParameters),
            ParticleGPUShadingNodesShaderRow<Row>(&T::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPULightingShadingNode::~FwdParticleGPULightingShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPULightingShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // Only the shader override is left to resolve, as no other row of this type is kept on the
    // object.
    FXBase::ApplyTargetOf<Fwd::ParticleGPULightingShadingNode>(target, m_node).m_overrideShader =
            ShaderResource::GetShaderOf(m_shader);
}

// ---- Noise Shading

FwdParticleGPUNoiseShadingNode::FwdParticleGPUNoiseShadingNode() : FwdBaseNode("Noise Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using N = Fwd::ParticleGPUNoiseShadingNode;
    using T = FwdParticleGPUNoiseShadingNode;
    using Row = FXBase::PropertyRow<N, T>;
    // The octave count and input channel are whole-number settings copied to the node, while the
    // noise, radius and falloff values are taken from the parameter table. A Default call gives
    // the row its starting text, so "Gain"-like values such as 0.5 are set here as strings;
    // m_falloffPower has no such call.
    static const Row kRows[] = {
            Row{kShadingAttributes, "Num Octaves", "4"}.Copies(&N::m_numOctaves),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUNoiseShadingNodeParameters, &N::m_noiseScale).Default("1"),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUNoiseShadingNodeParameters, &N::m_animationRate).Default("1"),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUNoiseShadingNodeParameters, &N::m_lacunarity).Default("2"),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUNoiseShadingNodeParameters, &N::m_gain).Default("0.5"),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUNoiseShadingNodeParameters, &N::m_intensityScale).Default("1"),
            Row{kShadingAttributes, kInputChannel, "0"}.Copies(&N::m_inputChannel).NumberedChoices(kNoiseInputs),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUNoiseShadingNodeParameters, &N::m_radius).Default("100"),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUNoiseShadingNodeParameters, &N::m_innerRadius).Default("10"),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUNoiseShadingNodeParameters, &N::m_falloffPower),
            Row{kShadingAttributes, "Noise Colour", "1,1,1,1"}.Keeps(&T::m_noiseColour).Widget(kColourWidget),
            BlendModeRow<Row, N>(),
            BlendAmountRow<Row>(Fwd::kParticleGPUNoiseShadingNodeParameters),
            ParticleGPUShadingNodesShaderRow<Row>(&T::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUNoiseShadingNode::~FwdParticleGPUNoiseShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUNoiseShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUNoiseShadingNode>(target, m_node);
    // "Noise Colour" is the one value besides the shader that is kept on this object, so it needs
    // its own copy into the chosen node.
    std::copy(m_noiseColour, m_noiseColour + 4, node.m_noiseColour);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
}

// ---- Attribute Shading

FwdParticleGPUAttributeShadingNode::FwdParticleGPUAttributeShadingNode() : FwdBaseNode("Attribute Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    using N = Fwd::ParticleGPUAttributeShadingNode;
    using T = FwdParticleGPUAttributeShadingNode;
    using Row = FXBase::PropertyRow<N, T>;
    // Local to this constructor because no other type here uses the group. It puts the two radii
    // and the power under their own heading, apart from the input and blend settings.
    constexpr const char* kFalloff = "Falloff";
    // The input channel row stores the number from kAttributeInputs, not the position in the list:
    // choosing the ninth entry, "Normalised Life", stores 8, and choosing the fourth stores 5. The
    // absolute value box starts ticked, so the sign of the input is ignored until the author
    // clears it.
    static const Row kRows[] = {
            Row{kShadingAttributes, kColour, "1,1,1,1"}.Keeps(&T::m_colour).Widget(kColourWidget),
            Row{kShadingAttributes, kInputChannel, "0"}.Copies(&N::m_inputChannel).NumberedChoices(kAttributeInputs),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUAttributeShadingNodeParameters, &N::m_attributeScale)
                    .Default("1"),
            Row::Of(kShadingAttributes, Fwd::kParticleGPUAttributeShadingNodeParameters, &N::m_attributeBias),
            Row{kShadingAttributes, "Use Absolute Value (Ignore Sign)", "1"}
                    .Copies(&N::m_useAbsValue)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            BlendModeRow<Row, N>(),
            BlendAmountRow<Row>(Fwd::kParticleGPUAttributeShadingNodeParameters),
            ParticleGPUShadingNodesShaderRow<Row>(&T::m_shader),
            Row::Of(kFalloff, Fwd::kParticleGPUAttributeShadingNodeParameters, &N::m_radius).Default("100"),
            Row::Of(kFalloff, Fwd::kParticleGPUAttributeShadingNodeParameters, &N::m_innerRadius).Default("10"),
            Row::Of(kFalloff, Fwd::kParticleGPUAttributeShadingNodeParameters, &N::m_falloffPower),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUAttributeShadingNode::~FwdParticleGPUAttributeShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUAttributeShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUAttributeShadingNode>(target, m_node);
    // The property is called "Colour" but lands in the node's m_targetColour. As with the other
    // kept colours, edits arrive only when properties are applied, since this type has no update
    // step of its own here.
    std::copy(m_colour, m_colour + 4, node.m_targetColour);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
