#include "fwdfx/meshing/FwdMeshingNoiseNodes.h"

#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using NoiseRequest = FXBase::PropertyRequest;

constexpr const char* kNoiseGroup = "Attributes";
constexpr PropertyChoice kApplyModes[] = {{0, "Add"}, {1, "Subtract"}, {2, "Add Signed"}};

// The octave count the displacement types push: 0 to 16.
int32_t PushedOctaves(int32_t octaves)
{
    return std::max(0, std::min(octaves, 16));
}

// The two tint colours, "Colour 0" then "Colour 1", channel by channel.
void CopyTints(const float (&from0)[4], const float (&from1)[4], float (&to0)[4], float (&to1)[4])
{
    std::copy(from0, from0 + 4, to0);
    std::copy(from1, from1 + 4, to1);
}

} // namespace

// --- "Fractal Noise" ------------------------------------------------------------

FwdMeshingFractalNode::FwdMeshingFractalNode()
{
    using N = Fwd::MeshingFractalNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr PropertyChoice kFractalModes[] = {
            {0, "3D Fast Noise"}, {1, "3D Noise"}, {2, "4D Noise (Time-Evolving)"}};
    static constexpr Row kRows[] = {
            Row{kNoiseGroup, "Num Iterations", "3"}.Copies(&N::m_octaves),
            Row{kNoiseGroup, "Fractal Mode", "0"}.Copies(&N::m_noiseType).NumberedChoices(kFractalModes),
            Row::Of(kNoiseGroup, Fwd::kMeshingFractalNodeParameters, &N::m_distanceOffset).Default("0.1"),
            Row::Of(kNoiseGroup, Fwd::kMeshingFractalNodeParameters, &N::m_lacunarity).Default("2.0"),
            Row::Of(kNoiseGroup, Fwd::kMeshingFractalNodeParameters, &N::m_gain).Default("0.5"),
            Row::Of(kNoiseGroup, Fwd::kMeshingFractalNodeParameters, &N::m_animationRate),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_csg.AddProperties(this);
    NameAfterType();
}

void FwdMeshingFractalNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    m_csg.ApplyToNode(&ApplyTarget(target));
}

bool FwdMeshingFractalNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_csg.DescribeProperty(request) || FwdBaseNode::DescribeProperty(request);
}

void FwdMeshingFractalNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_RESETSTATE) m_node.ResetAnimationTime();
    FwdBaseNode::OnEvent(event);
}

// --- "Cellular Noise" -----------------------------------------------------------

FwdMeshingCellsNode::FwdMeshingCellsNode()
{
    using N = Fwd::MeshingCellsNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr Row kRows[] = {
            Row::Of(kNoiseGroup, Fwd::kMeshingCellsNodeParameters, &N::m_distanceOffset).Default("0.1"),
            Row::Of(kNoiseGroup, Fwd::kMeshingCellsNodeParameters, &N::m_cellSize).Default("5.0"),
            Row::Of(kNoiseGroup, Fwd::kMeshingCellsNodeParameters, &N::m_jitter).Default("0.5"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_csg.AddProperties(this);
    NameAfterType();
}

void FwdMeshingCellsNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    m_csg.ApplyToNode(&ApplyTarget(target));
}

bool FwdMeshingCellsNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_csg.DescribeProperty(request) || FwdBaseNode::DescribeProperty(request);
}

void FwdMeshingCellsNode::OnEvent(FXBase::Event& event)
{
    // The cellular noise keeps no state that an event resets.
    EvaluateProperties(0.0f, 0.0f);
    FwdBaseNode::OnEvent(event);
}

// --- "FBM Displacement" ---------------------------------------------------------

FwdMeshingFbmNode::FwdMeshingFbmNode()
{
    using N = Fwd::MeshingFbmNode;
    using T = FwdMeshingFbmNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kNoiseGroup, "Num Octaves", "4"}.Keeps(&T::m_octaves),
            Row::Of(kNoiseGroup, Fwd::kMeshingFbmNodeParameters, &N::m_noiseScale).Default("3"),
            Row::Of(kNoiseGroup, Fwd::kMeshingFbmNodeParameters, &N::m_amplitude).Default("0.1"),
            Row::Of(kNoiseGroup, Fwd::kMeshingFbmNodeParameters, &N::m_lacunarity),
            Row::Of(kNoiseGroup, Fwd::kMeshingFbmNodeParameters, &N::m_gain),
            Row{kNoiseGroup, "Colour 0", "0,0,0,1"}.Keeps(&T::m_colour0).Widget(NoiseRequest::WIDGET_COLOUR),
            Row{kNoiseGroup, "Colour 1", "1,1,1,1"}.Keeps(&T::m_colour1).Widget(NoiseRequest::WIDGET_COLOUR),
            Row{kNoiseGroup, "Apply Mode", "0"}.Copies(&N::m_displacementMode).NumberedChoices(kApplyModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

void FwdMeshingFbmNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingFbmNode& node = ApplyTarget(target);
    node.m_octaves = PushedOctaves(m_octaves);
    CopyTints(m_colour0, m_colour1, node.m_colour0, node.m_colour1);
}

// --- "Pyroclastic Displacement" -------------------------------------------------

FwdMeshingPyroclasticNode::FwdMeshingPyroclasticNode()
{
    using N = Fwd::MeshingPyroclasticNode;
    using T = FwdMeshingPyroclasticNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kNoiseGroup, "Num Octaves", "1"}.Keeps(&T::m_octaves),
            Row::Of(kNoiseGroup, Fwd::kMeshingPyroclasticNodeParameters, &N::m_noiseScale),
            Row::Of(kNoiseGroup, Fwd::kMeshingPyroclasticNodeParameters, &N::m_amplitude),
            Row::Of(kNoiseGroup, Fwd::kMeshingPyroclasticNodeParameters, &N::m_blobSize),
            Row::Of(kNoiseGroup, Fwd::kMeshingPyroclasticNodeParameters, &N::m_animationRate).Default("1"),
            Row{kNoiseGroup, "Colour 0", "0,0,0,1"}.Keeps(&T::m_colour0).Widget(NoiseRequest::WIDGET_COLOUR),
            Row{kNoiseGroup, "Colour 1", "1,1,1,1"}.Keeps(&T::m_colour1).Widget(NoiseRequest::WIDGET_COLOUR),
            Row{kNoiseGroup, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

void FwdMeshingPyroclasticNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingPyroclasticNode& node = ApplyTarget(target);
    node.m_octaves = PushedOctaves(m_octaves);
    CopyTints(m_colour0, m_colour1, node.m_colour0, node.m_colour1);
    // Null (no resource, or one without a compiled shader): the node's own.
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

// --- "Displacement" -------------------------------------------------------------

FwdMeshingDisplacementNode::FwdMeshingDisplacementNode()
{
    using N = Fwd::MeshingDisplacementNode;
    using T = FwdMeshingDisplacementNode;
    using Row = FXBase::PropertyRow<N, T>;
    static constexpr PropertyChoice kDirections[] = {{0, "Normal"}, {1, "Spherical"}, {2, "Directional"}};
    static const Row kRows[] = {
            Row{kNoiseGroup, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kNoiseGroup, "Displacement Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kDirections),
            Row::Of(kNoiseGroup, Fwd::kMeshingDisplacementNodeParameters, &N::m_blendWeight),
            Row::Of(kNoiseGroup, Fwd::kMeshingDisplacementNodeParameters, &N::m_radius).Default("1000"),
            Row::Of(kNoiseGroup, Fwd::kMeshingDisplacementNodeParameters, &N::m_noiseAmount).Default("1"),
            Row::Of(kNoiseGroup, Fwd::kMeshingDisplacementNodeParameters, &N::m_noiseScale).Default("1"),
            Row::Of(kNoiseGroup, Fwd::kMeshingDisplacementNodeParameters, &N::m_noiseRate).Default("1"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

void FwdMeshingDisplacementNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    ApplyTarget(target).m_shader = ShaderResource::GetShaderOf(m_shader);
}

// --- "Meshing Texture Map" ------------------------------------------------------

FwdMeshingTextureMapNode::FwdMeshingTextureMapNode()
{
    using N = Fwd::MeshingTextureMapNode;
    using T = FwdMeshingTextureMapNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kNoiseGroup, "Colour Texture", "0"}.Keeps(&T::m_colourTexture).Accepts(kMeshingImageResourceTypes),
            Row::Of(kNoiseGroup, Fwd::kMeshingTextureMapNodeParameters, &N::m_falloffRadius).Named("Falloff Scale"),
            Row::Of(kNoiseGroup, Fwd::kMeshingTextureMapNodeParameters, &N::m_falloffPower).Named("Power"),
            Row::Of(kNoiseGroup, Fwd::kMeshingTextureMapNodeParameters, &N::m_blendWeight),
            Row{kNoiseGroup, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(NoiseRequest::WIDGET_COLOUR),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

void FwdMeshingTextureMapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    ApplyTarget(target).m_colourTexture = PostEffectImageTexture(m_colourTexture);
}

void FwdMeshingTextureMapNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_colour, m_colour + 4, m_node.m_materialColour);
}

} // namespace Tessarine::FwdFX
