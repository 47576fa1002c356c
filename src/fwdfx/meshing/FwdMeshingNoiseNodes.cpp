#include "fwdfx/meshing/FwdMeshingNoiseNodes.h"

#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kNoiseGroup = "Attributes";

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

const std::vector<PropertyAnswer>& TintAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Colour 0", Request::WIDGET_COLOUR, {}, {}},
        {"Colour 1", Request::WIDGET_COLOUR, {}, {}},
        {"Apply Mode", Request::WIDGET_DROPDOWN, {{0, "Add"}, {1, "Subtract"}, {2, "Add Signed"}}, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

// --- "Fractal Noise" ------------------------------------------------------------

FwdMeshingFractalNode::FwdMeshingFractalNode()
{
    AddIntProperty(kNoiseGroup, "Num Iterations", "3", &m_octaves);
    AddIntProperty(kNoiseGroup, "Fractal Mode", "0", &m_fractalMode);
    AddFloatProperty(kNoiseGroup, "Distance Offset", "0.1", &m_distanceOffset);
    AddFloatProperty(kNoiseGroup, "Lacunarity", "2.0", &m_lacunarity);
    AddFloatProperty(kNoiseGroup, "Gain", "0.5", &m_gain);
    AddFloatProperty(kNoiseGroup, "Animation Rate", "0", &m_animationRate);
    m_csg.AddProperties(this);
    NameAfterType();
}

void FwdMeshingFractalNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingFractalNode& node = ApplyTarget(target);
    BindEnvelope(kNoiseGroup, "Distance Offset", 0, &node.m_distanceOffset);
    BindEnvelope(kNoiseGroup, "Lacunarity", 0, &node.m_lacunarity);
    BindEnvelope(kNoiseGroup, "Gain", 0, &node.m_gain);
    BindEnvelope(kNoiseGroup, "Animation Rate", 0, &node.m_animationRate);
    node.m_octaves = m_octaves;
    node.m_noiseType = m_fractalMode;
    m_csg.ApplyToNode(&node);
}

bool FwdMeshingFractalNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Fractal Mode",
         Request::WIDGET_DROPDOWN,
         {{0, "3D Fast Noise"}, {1, "3D Noise"}, {2, "4D Noise (Time-Evolving)"}},
         {}},
    };
    return m_csg.DescribeProperty(request) || AnswerFromTable(request, answers) ||
           FwdBaseNode::DescribeProperty(request);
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
    AddFloatProperty(kNoiseGroup, "Distance Offset", "0.1", &m_distanceOffset);
    AddFloatProperty(kNoiseGroup, "Cell Size", "5.0", &m_cellSize);
    AddFloatProperty(kNoiseGroup, "Jitter", "0.5", &m_jitter);
    m_csg.AddProperties(this);
    NameAfterType();
}

void FwdMeshingCellsNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingCellsNode& node = ApplyTarget(target);
    BindEnvelope(kNoiseGroup, "Distance Offset", 0, &node.m_distanceOffset);
    BindEnvelope(kNoiseGroup, "Cell Size", 0, &node.m_cellSize);
    BindEnvelope(kNoiseGroup, "Jitter", 0, &node.m_jitter);
    m_csg.ApplyToNode(&node);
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
    AddIntProperty(kNoiseGroup, "Num Octaves", "4", &m_octaves);
    AddFloatProperty(kNoiseGroup, "Noise Scale", "3", &m_noiseScale);
    AddFloatProperty(kNoiseGroup, "Amplitude", "0.1", &m_amplitude);
    AddFloatProperty(kNoiseGroup, "Lacunarity", "2", &m_lacunarity);
    AddFloatProperty(kNoiseGroup, "Gain", "0.5", &m_gain);
    AddFloatProperty(kNoiseGroup, "Colour 0", "0,0,0,1", m_colour0);
    AddFloatProperty(kNoiseGroup, "Colour 1", "1,1,1,1", m_colour1);
    AddIntProperty(kNoiseGroup, "Apply Mode", "0", &m_applyMode);
    NameAfterType();
}

void FwdMeshingFbmNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingFbmNode& node = ApplyTarget(target);
    BindEnvelope(kNoiseGroup, "Noise Scale", 0, &node.m_noiseScale);
    BindEnvelope(kNoiseGroup, "Amplitude", 0, &node.m_amplitude);
    BindEnvelope(kNoiseGroup, "Lacunarity", 0, &node.m_lacunarity);
    BindEnvelope(kNoiseGroup, "Gain", 0, &node.m_gain);
    node.m_octaves = PushedOctaves(m_octaves);
    CopyTints(m_colour0, m_colour1, node.m_colour0, node.m_colour1);
    node.m_displacementMode = m_applyMode;
}

bool FwdMeshingFbmNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, TintAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// --- "Pyroclastic Displacement" -------------------------------------------------

FwdMeshingPyroclasticNode::FwdMeshingPyroclasticNode()
{
    AddIntProperty(kNoiseGroup, "Num Octaves", "1", &m_octaves);
    AddFloatProperty(kNoiseGroup, "Noise Scale", "1", &m_noiseScale);
    AddFloatProperty(kNoiseGroup, "Amplitude", "1", &m_amplitude);
    AddFloatProperty(kNoiseGroup, "Blob Size", "3", &m_blobSize);
    AddFloatProperty(kNoiseGroup, "Animation Rate", "1", &m_animationRate);
    AddFloatProperty(kNoiseGroup, "Colour 0", "0,0,0,1", m_colour0);
    AddFloatProperty(kNoiseGroup, "Colour 1", "1,1,1,1", m_colour1);
    AddResourceProperty(kNoiseGroup, "Shader", "0", &m_shader);
    NameAfterType();
}

void FwdMeshingPyroclasticNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingPyroclasticNode& node = ApplyTarget(target);
    BindEnvelope(kNoiseGroup, "Noise Scale", 0, &node.m_noiseScale);
    BindEnvelope(kNoiseGroup, "Amplitude", 0, &node.m_amplitude);
    BindEnvelope(kNoiseGroup, "Blob Size", 0, &node.m_blobSize);
    BindEnvelope(kNoiseGroup, "Animation Rate", 0, &node.m_animationRate);
    node.m_octaves = PushedOctaves(m_octaves);
    CopyTints(m_colour0, m_colour1, node.m_colour0, node.m_colour1);
    // Null (no resource, or one without a compiled shader): the node's own.
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

bool FwdMeshingPyroclasticNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, TintAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// --- "Displacement" -------------------------------------------------------------

FwdMeshingDisplacementNode::FwdMeshingDisplacementNode()
{
    AddResourceProperty(kNoiseGroup, "Shader", "0", &m_shader);
    AddIntProperty(kNoiseGroup, "Displacement Direction", "0", &m_direction);
    AddFloatProperty(kNoiseGroup, "Blend Weight", "1", &m_blendWeight);
    AddFloatProperty(kNoiseGroup, "Radius", "1000", &m_radius);
    AddFloatProperty(kNoiseGroup, "Noise Amount", "1", &m_noiseAmount);
    AddFloatProperty(kNoiseGroup, "Noise Scale", "1", &m_noiseScale);
    AddFloatProperty(kNoiseGroup, "Noise Rate", "1", &m_noiseRate);
    NameAfterType();
}

void FwdMeshingDisplacementNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingDisplacementNode& node = ApplyTarget(target);
    BindEnvelope(kNoiseGroup, "Blend Weight", 0, &node.m_blendWeight);
    BindEnvelope(kNoiseGroup, "Radius", 0, &node.m_radius);
    BindEnvelope(kNoiseGroup, "Noise Amount", 0, &node.m_noiseAmount);
    BindEnvelope(kNoiseGroup, "Noise Scale", 0, &node.m_noiseScale);
    BindEnvelope(kNoiseGroup, "Noise Rate", 0, &node.m_noiseRate);
    node.m_direction = m_direction;
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

bool FwdMeshingDisplacementNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
        {"Displacement Direction", Request::WIDGET_DROPDOWN, {{0, "Normal"}, {1, "Spherical"}, {2, "Directional"}}, {}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

// --- "Meshing Texture Map" ------------------------------------------------------

FwdMeshingTextureMapNode::FwdMeshingTextureMapNode()
{
    AddResourceProperty(kNoiseGroup, "Colour Texture", "0", &m_colourTexture);
    AddFloatProperty(kNoiseGroup, "Falloff Scale", "1", &m_falloffScale);
    AddFloatProperty(kNoiseGroup, "Power", "1", &m_power);
    AddFloatProperty(kNoiseGroup, "Blend Weight", "1", &m_blendWeight);
    AddFloatProperty(kNoiseGroup, "Colour", "1,1,1,1", m_colour);
    NameAfterType();
}

void FwdMeshingTextureMapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingTextureMapNode& node = ApplyTarget(target);
    BindEnvelope(kNoiseGroup, "Falloff Scale", 0, &node.m_falloffRadius);
    BindEnvelope(kNoiseGroup, "Power", 0, &node.m_falloffPower);
    BindEnvelope(kNoiseGroup, "Blend Weight", 0, &node.m_blendWeight);
    node.m_colourTexture = PostEffectImageTexture(m_colourTexture);
}

bool FwdMeshingTextureMapNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Colour Texture", Request::WIDGET_NONE, {}, {kPostEffectImageResourceType}},
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

void FwdMeshingTextureMapNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_colour, m_colour + 4, m_node.m_materialColour);
}

} // namespace Tessarine::FwdFX
