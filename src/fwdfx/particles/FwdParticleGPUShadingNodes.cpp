#include "fwdfx/particles/FwdParticleGPUShadingNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <utility>

namespace Tessarine::FwdFX {

namespace {

const char* const kShadingAttributes = "Attributes";
const char* const kShadingFalloff = "Falloff";
using ShadingRequest = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& LifeColourAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Colour", ShadingRequest::WIDGET_COLOUR, {}, {}},
            {"Life Colour 0", ShadingRequest::WIDGET_COLOUR, {}, {}},
            {"Life Colour 1", ShadingRequest::WIDGET_COLOUR, {}, {}},
            {"Life Colour 2", ShadingRequest::WIDGET_COLOUR, {}, {}},
            {"Life Colour 3", ShadingRequest::WIDGET_COLOUR, {}, {}},
            {"Emitter Type", ShadingRequest::WIDGET_DROPDOWN, {}, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& KeyedColourAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Colour", ShadingRequest::WIDGET_COLOUR, {}, {}},
            {"Mode", ShadingRequest::WIDGET_DROPDOWN, {{0, "Particle Time"}, {1, "Particle Life"}}, {}},
            {"Blend Mode", ShadingRequest::WIDGET_DROPDOWN, {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}}, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& ImageShadingAnswers()
{
    static const std::vector<PropertyChoice> wraps = {
            {0, "Clamp"}, {1, "Repeat"}, {2, "Mirror"}, {3, "Border"}, {4, "Clip"}};
    static const std::vector<PropertyAnswer> answers = {
            {"Wrap Mode X", ShadingRequest::WIDGET_DROPDOWN, wraps, {}},
            {"Wrap Mode Y", ShadingRequest::WIDGET_DROPDOWN, wraps, {}},
            {"Blend Mode",
             ShadingRequest::WIDGET_DROPDOWN,
             {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Blend"}, {4, "Blend with Alpha"}},
             {}},
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Image", 0, {}, {kPostEffectImageResourceType}},
    };
    return answers;
}

// Volume Shadow, Density and Voxel Cone Shading answer only about "Shader".
const std::vector<PropertyAnswer>& ShaderOnlyAnswers()
{
    static const std::vector<PropertyAnswer> answers = {{"Shader", 0, {}, {kShaderResourceType}}};
    return answers;
}

const std::vector<PropertyChoice>& ShadingBlendModes()
{
    static const std::vector<PropertyChoice> modes = {
            {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Blend"}, {4, "Scale Alpha"}};
    return modes;
}

// Distance Shading's answers; Lighting answers with the same table.
const std::vector<PropertyAnswer>& DistanceAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Colour", ShadingRequest::WIDGET_COLOUR, {}, {}},
            {"Distance Mode", ShadingRequest::WIDGET_DROPDOWN, {{0, "Point"}, {1, "Line"}, {2, "Plane"}}, {}},
            {"Blend Mode", ShadingRequest::WIDGET_DROPDOWN, ShadingBlendModes(), {}},
            {"Invert Distance", ShadingRequest::WIDGET_CHECKBOX, {}, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& NoiseShadingAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Noise Colour", ShadingRequest::WIDGET_COLOUR, {}, {}},
            {"Blend Mode", ShadingRequest::WIDGET_DROPDOWN, ShadingBlendModes(), {}},
            {"Input Channel",
             ShadingRequest::WIDGET_DROPDOWN,
             {{0, "Position"}, {1, "Life"}, {2, "Life With Random Offset"}},
             {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& AttributeShadingAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Colour", ShadingRequest::WIDGET_COLOUR, {}, {}},
            {"Blend Mode", ShadingRequest::WIDGET_DROPDOWN, ShadingBlendModes(), {}},
            {"Input Channel",
             ShadingRequest::WIDGET_DROPDOWN,
             {{0, "Velocity X"},
              {1, "Velocity Y"},
              {2, "Velocity Z"},
              {5, "Velocity Magnitude"},
              {3, "Velocity Along Direction"},
              {4, "Facing Along Direction"},
              {6, "Life"},
              {7, "Time"},
              {8, "Normalised Life"}},
             {}},
            {"Use Absolute Value (Ignore Sign)", ShadingRequest::WIDGET_CHECKBOX, {}, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

// ---- Life Colour Shading

FwdParticleGPULifeColourAffectorNode::FwdParticleGPULifeColourAffectorNode() : FwdBaseModifier("Life Colour Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    const char* const keys[4] = {"Life Colour 0", "Life Colour 1", "Life Colour 2", "Life Colour 3"};
    for (int k = 0; k < 4; ++k) AddFloatProperty(kShadingAttributes, keys[k], "1,1,1,1", m_keyColours[k]);
    AddFloatProperty(kShadingAttributes, "Weights", "8,8,8,8", m_weights);
    AddFloatProperty(kShadingAttributes, "Scales", "1,1,1,1", m_scales);
    AddFloatProperty(kShadingAttributes, "Weight", "1", &m_weight);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
}

FwdParticleGPULifeColourAffectorNode::~FwdParticleGPULifeColourAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPULifeColourAffectorNode::CopyKeys(Fwd::ParticleGPULifeColourAffectorNode& node) const
{
    for (int k = 0; k < 4; ++k) node.SetKeyColour(k, m_keyColours[k]);
    node.SetKeySharpness(m_weights);
    node.SetKeyScales(m_scales);
}

void FwdParticleGPULifeColourAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    CopyKeys(m_node);
}

void FwdParticleGPULifeColourAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPULifeColourAffectorNode>(target, m_node);
    BindEnvelope(kShadingAttributes, "Weight", 0, &node.m_weight);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    CopyKeys(node);
}

bool FwdParticleGPULifeColourAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, LifeColourAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

// ---- Keyed Colour

FwdParticleGPUKeyedColourShadingNode::FwdParticleGPUKeyedColourShadingNode() : FwdBaseModifier("Keyed Colour")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kShadingAttributes, "Colour", "1,1,1,1", m_colour);
    AddIntProperty(kShadingAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kShadingAttributes, "Blend Mode", "0", &m_blendMode);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
}

FwdParticleGPUKeyedColourShadingNode::~FwdParticleGPUKeyedColourShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUKeyedColourShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUKeyedColourShadingNode>(target, m_node);
    Scenegraph::Envelope* channels[4] = {&node.m_red, &node.m_green, &node.m_blue, &node.m_alpha};
    for (int32_t c = 0; c < 4; ++c) BindEnvelope(kShadingAttributes, "Colour", c, channels[c]);
    node.BakeKeyTable();
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    node.m_keyTimeMode = m_mode;
    node.m_colourBlendMode = m_blendMode;
}

bool FwdParticleGPUKeyedColourShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, KeyedColourAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

// ---- Image Shading

FwdParticleGPUImageShadingNode::FwdParticleGPUImageShadingNode() : FwdBaseModifier("Image Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddResourceProperty(kShadingAttributes, "Image", "0", &m_image);
    AddIntProperty(kShadingAttributes, "Wrap Mode X", "0", &m_wrapModeX);
    AddIntProperty(kShadingAttributes, "Wrap Mode Y", "0", &m_wrapModeY);
    AddIntProperty(kShadingAttributes, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kShadingAttributes, "Blend Amount", "1", &m_blendAmount);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
}

FwdParticleGPUImageShadingNode::~FwdParticleGPUImageShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUImageShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUImageShadingNode>(target, m_node);
    BindEnvelope(kShadingAttributes, "Blend Amount", 0, &node.m_blendAmount);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    node.m_colourBlendMode = m_blendMode;
    node.m_imageTexture = PostEffectImageTexture(m_image);
    node.m_wrapModeX = m_wrapModeX;
    node.m_wrapModeY = m_wrapModeY;
}

bool FwdParticleGPUImageShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ImageShadingAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

// ---- Volume Shadow Shading

FwdParticleGPUVolumeShadowNode::FwdParticleGPUVolumeShadowNode() : FwdBaseModifier("Volume Shadow Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kShadingAttributes, "Particle Size", "1.0", &m_particleSize);
    AddFloatProperty(kShadingAttributes, "Particle Alpha", "1.0", &m_particleAlpha);
    AddFloatProperty(kShadingAttributes, "Particle Use Amount", "1.0", &m_particleUseAmount);
}

FwdParticleGPUVolumeShadowNode::~FwdParticleGPUVolumeShadowNode() { BindSceneNode(nullptr); }

void FwdParticleGPUVolumeShadowNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUVolumeShadowShadingNode>(target, m_node);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    BindEnvelope(kShadingAttributes, "Particle Size", 0, &node.m_particleSize);
    BindEnvelope(kShadingAttributes, "Particle Alpha", 0, &node.m_particleAlpha);
    BindEnvelope(kShadingAttributes, "Particle Use Amount", 0, &node.m_particleUseAmount);
}

bool FwdParticleGPUVolumeShadowNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ShaderOnlyAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

// ---- Density Shading

FwdParticleGPUDensityShadingNode::FwdParticleGPUDensityShadingNode() : FwdBaseModifier("Density Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kShadingAttributes, "Density Scale", "1.0", &m_densityScale);
}

FwdParticleGPUDensityShadingNode::~FwdParticleGPUDensityShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUDensityShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUDensityShadingNode>(target, m_node);
    BindEnvelope(kShadingAttributes, "Density Scale", 0, &node.m_densityScale);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
}

bool FwdParticleGPUDensityShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ShaderOnlyAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

// ---- Voxel Cone Shading

FwdParticleGPUVoxelConeShadingNode::FwdParticleGPUVoxelConeShadingNode() : FwdBaseModifier("Voxel Cone Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kShadingAttributes, "Density Scale", "1.0", &m_densityScale);
}

FwdParticleGPUVoxelConeShadingNode::~FwdParticleGPUVoxelConeShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUVoxelConeShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUVoxelConeShadingNode>(target, m_node);
    BindEnvelope(kShadingAttributes, "Density Scale", 0, &node.m_densityScale);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
}

bool FwdParticleGPUVoxelConeShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ShaderOnlyAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

// ---- Distance Shading

FwdParticleGPUDistanceShadingNode::FwdParticleGPUDistanceShadingNode() : FwdBaseNode("Distance Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddIntProperty(kShadingAttributes, "Distance Mode", "0", &m_distanceMode);
    AddFloatProperty(kShadingAttributes, "Radius", "1", &m_radius);
    AddFloatProperty(kShadingAttributes, "Inner Radius", "0", &m_innerRadius);
    AddFloatProperty(kShadingAttributes, "Falloff Power", "2", &m_falloffPower);
    AddFloatProperty(kShadingAttributes, "Colour", "1,0,0,1", m_colour);
    AddIntProperty(kShadingAttributes, "Invert Distance", "0", &m_invertDistance);
    AddIntProperty(kShadingAttributes, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kShadingAttributes, "Blend Amount", "1", &m_blendAmount);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
}

FwdParticleGPUDistanceShadingNode::~FwdParticleGPUDistanceShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUDistanceShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUDistanceShadingNode>(target, m_node);
    BindEnvelope(kShadingAttributes, "Blend Amount", 0, &node.m_blendAmount);
    BindEnvelope(kShadingAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kShadingAttributes, "Inner Radius", 0, &node.m_innerRadius);
    BindEnvelope(kShadingAttributes, "Falloff Power", 0, &node.m_falloffPower);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    node.m_colourBlendMode = m_blendMode;
    for (int c = 0; c < 4; ++c) node.m_distanceColour[c] = m_colour[c];
    node.m_distanceMode = m_distanceMode;
    node.m_invertDistance = m_invertDistance;
}

bool FwdParticleGPUDistanceShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, DistanceAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// ---- Lighting

FwdParticleGPULightingShadingNode::FwdParticleGPULightingShadingNode() : FwdBaseNode("Lighting")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kShadingAttributes, "Facing Direction Amount", "0", &m_facingDirectionAmount);
    AddFloatProperty(kShadingAttributes, "Facing Angle Range", "1", &m_facingAngleRange);
    AddIntProperty(kShadingAttributes, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kShadingAttributes, "Blend Amount", "1", &m_blendAmount);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
}

FwdParticleGPULightingShadingNode::~FwdParticleGPULightingShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPULightingShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPULightingShadingNode>(target, m_node);
    BindEnvelope(kShadingAttributes, "Facing Direction Amount", 0, &node.m_facingDirectionAmount);
    BindEnvelope(kShadingAttributes, "Facing Angle Range", 0, &node.m_facingAngleRange);
    BindEnvelope(kShadingAttributes, "Blend Amount", 0, &node.m_blendAmount);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    node.m_colourBlendMode = m_blendMode;
}

bool FwdParticleGPULightingShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, DistanceAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// ---- Noise Shading

FwdParticleGPUNoiseShadingNode::FwdParticleGPUNoiseShadingNode() : FwdBaseNode("Noise Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddIntProperty(kShadingAttributes, "Num Octaves", "4", &m_numOctaves);
    AddFloatProperty(kShadingAttributes, "Noise Scale", "1", &m_noiseScale);
    AddFloatProperty(kShadingAttributes, "Animation Rate", "1", &m_animationRate);
    AddFloatProperty(kShadingAttributes, "Lacunarity", "2", &m_lacunarity);
    AddFloatProperty(kShadingAttributes, "Gain", "0.5", &m_gain);
    AddFloatProperty(kShadingAttributes, "Intensity Scale", "1", &m_intensityScale);
    AddIntProperty(kShadingAttributes, "Input Channel", "0", &m_inputChannel);
    AddFloatProperty(kShadingAttributes, "Radius", "100", &m_radius);
    AddFloatProperty(kShadingAttributes, "Inner Radius", "10", &m_innerRadius);
    AddFloatProperty(kShadingAttributes, "Falloff Power", "2", &m_falloffPower);
    AddFloatProperty(kShadingAttributes, "Noise Colour", "1,1,1,1", m_noiseColour);
    AddIntProperty(kShadingAttributes, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kShadingAttributes, "Blend Amount", "1", &m_blendAmount);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
}

FwdParticleGPUNoiseShadingNode::~FwdParticleGPUNoiseShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUNoiseShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUNoiseShadingNode>(target, m_node);
    const std::pair<const char*, Scenegraph::Envelope*> bound[] = {
            {"Noise Scale", &node.m_noiseScale},   {"Animation Rate", &node.m_animationRate},
            {"Lacunarity", &node.m_lacunarity},    {"Gain", &node.m_gain},
            {"Intensity Scale", &node.m_intensityScale}, {"Radius", &node.m_radius},
            {"Inner Radius", &node.m_innerRadius}, {"Falloff Power", &node.m_falloffPower},
            {"Blend Amount", &node.m_blendAmount}};
    for (const auto& [name, envelope] : bound) BindEnvelope(kShadingAttributes, name, 0, envelope);
    node.m_numOctaves = m_numOctaves;
    node.m_inputChannel = m_inputChannel;
    for (int c = 0; c < 4; ++c) node.m_noiseColour[c] = m_noiseColour[c];
    node.m_colourBlendMode = m_blendMode;
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
}

bool FwdParticleGPUNoiseShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, NoiseShadingAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// ---- Attribute Shading

FwdParticleGPUAttributeShadingNode::FwdParticleGPUAttributeShadingNode() : FwdBaseNode("Attribute Shading")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kShadingAttributes, "Colour", "1,1,1,1", m_colour);
    AddIntProperty(kShadingAttributes, "Input Channel", "0", &m_inputChannel);
    AddFloatProperty(kShadingAttributes, "Attribute Scale", "1", &m_attributeScale);
    AddFloatProperty(kShadingAttributes, "Attribute Bias", "0", &m_attributeBias);
    AddIntProperty(kShadingAttributes, "Use Absolute Value (Ignore Sign)", "1", &m_useAbsValue);
    AddIntProperty(kShadingAttributes, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kShadingAttributes, "Blend Amount", "1", &m_blendAmount);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kShadingFalloff, "Radius", "100", &m_radius);
    AddFloatProperty(kShadingFalloff, "Inner Radius", "10", &m_innerRadius);
    AddFloatProperty(kShadingFalloff, "Falloff Power", "2", &m_falloffPower);
}

FwdParticleGPUAttributeShadingNode::~FwdParticleGPUAttributeShadingNode() { BindSceneNode(nullptr); }

void FwdParticleGPUAttributeShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUAttributeShadingNode>(target, m_node);
    BindEnvelope(kShadingAttributes, "Attribute Scale", 0, &node.m_attributeScale);
    BindEnvelope(kShadingAttributes, "Attribute Bias", 0, &node.m_attributeBias);
    BindEnvelope(kShadingAttributes, "Blend Amount", 0, &node.m_blendAmount);
    BindEnvelope(kShadingFalloff, "Radius", 0, &node.m_radius);
    BindEnvelope(kShadingFalloff, "Inner Radius", 0, &node.m_innerRadius);
    BindEnvelope(kShadingFalloff, "Falloff Power", 0, &node.m_falloffPower);
    for (int c = 0; c < 4; ++c) node.m_targetColour[c] = m_colour[c];
    node.m_inputChannel = m_inputChannel;
    node.m_useAbsValue = m_useAbsValue;
    node.m_colourBlendMode = m_blendMode;
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
}

bool FwdParticleGPUAttributeShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, AttributeShadingAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
