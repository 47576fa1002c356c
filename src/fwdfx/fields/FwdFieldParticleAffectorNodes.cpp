#include "fwdfx/fields/FwdFieldParticleAffectorNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleGPUPrimitiveAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUTurbulenceAffectorNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";
const char* const kOutwardBlend = "Outward Velocity Amount / Blend";

const std::vector<PropertyAnswer>& NoOwnAnswers()
{
    static const std::vector<PropertyAnswer> none;
    return none;
}

} // namespace

// --- vortex

FwdFieldVortexAffectorNode::FwdFieldVortexAffectorNode() : FwdFieldParticleAffectorType("Vortex Affector")
{
    AddFloatProperty(kAttributes, "Velocity Amount", "1.0", &m_velocityAmount);
    AddFloatProperty(kAttributes, "Spread Angle", "0", &m_spreadAngle);
    AddFloatProperty(kAttributes, "Vortex Angle Scale", "1", &m_vortexAngleScale);
    AddFloatProperty(kAttributes, kOutwardBlend, "1", &m_outwardBlend);
    AddFloatProperty(kAttributes, "Radius", "1000.0", &m_radius);
    AddFloatProperty(kAttributes, "Randomness", "0", &m_randomness);
    m_settings.AddShaderProperty(*this);
    AddPropertyAlias(kAttributes, "Velocity Amount", "Velocity Scale");
}

void FwdFieldVortexAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::ParticleGPUVortexAffectorNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Spread Angle", 0, &node.m_spreadAngle);
    BindEnvelope(kAttributes, "Velocity Amount", 0, &node.m_velocityAmount);
    BindEnvelope(kAttributes, "Vortex Angle Scale", 0, &node.m_vortexAngleScale);
    BindEnvelope(kAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kAttributes, kOutwardBlend, 0, &node.m_outwardVelocityBlend);
    node.m_currentShader = m_settings.GetShader();
}

bool FwdFieldVortexAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, NoOwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// --- turbulence

FwdFieldTurbulenceAffectorNode::FwdFieldTurbulenceAffectorNode() : FwdFieldParticleAffectorType("Turbulence Affector")
{
    AddFloatProperty(kAttributes, "Velocity Scale", "1.0", &m_velocityScale);
    AddFloatProperty(kAttributes, "Spread Angle", "0", &m_spreadAngle);
    AddFloatProperty(kAttributes, "Radius", "1000.0", &m_radius);
    AddFloatProperty(kAttributes, "Inner Radius", "0", &m_innerRadius);
    AddFloatProperty(kAttributes, "Randomness", "0", &m_randomness);
    AddFloatProperty(kAttributes, "Noise Scale", "1", &m_noiseScale);
    AddFloatProperty(kAttributes, "Noise Threshold", "0", &m_noiseThreshold);
    AddIntProperty(kAttributes, "Mode", "3", &m_mode);
    AddIntProperty(kAttributes, "Falloff Shape", "0", &m_falloffShape);
    m_settings.AddShaderProperty(*this);
}

void FwdFieldTurbulenceAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::ParticleGPUTurbulenceAffectorNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Spread Angle", 0, &node.m_spreadAngle);
    BindEnvelope(kAttributes, "Velocity Scale", 0, &node.m_velocityAmount);
    BindEnvelope(kAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kAttributes, "Inner Radius", 0, &node.m_innerRadius);
    BindEnvelope(kAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kAttributes, "Noise Scale", 0, &node.m_noiseScale);
    BindEnvelope(kAttributes, "Noise Threshold", 0, &node.m_noiseThreshold);
    node.m_velocityMode = m_mode;
    node.m_falloffShape = m_falloffShape;
    node.m_currentShader = m_settings.GetShader();
}

bool FwdFieldTurbulenceAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, FwdParticleGPUTurbulenceAffectorNode::OwnAnswers())
           || FwdBaseNode::DescribeProperty(request);
}

// --- primitive

FwdFieldPrimitiveAffectorNode::FwdFieldPrimitiveAffectorNode() : FwdFieldParticleAffectorType("Primitive Affector")
{
    AddIntProperty(kAttributes, "Primitive Type", "0", &m_primitiveType);
    AddIntProperty(kAttributes, "Velocity Mode", "1", &m_velocityMode);
    AddIntProperty(kAttributes, "Use Colours", "1", &m_useColours);
    AddFloatProperty(kAttributes, "Radius", "1.0", &m_radius);
    AddFloatProperty(kAttributes, "Randomness", "0.0", &m_randomness);
    AddFloatProperty(kAttributes, "Velocity Randomness", "0.0", &m_velocityRandomness);
    AddFloatProperty(kAttributes, "Velocity Scale", "1", &m_velocityScale);
    AddFloatProperty(kAttributes, "Weight", "1", &m_weight);
    AddFloatProperty(kAttributes, "Colour Weight", "1", &m_colourWeight);
    AddFloatProperty(kAttributes, "Stickiness", "1", &m_stickiness);
    m_settings.AddShaderProperty(*this);
    AddIntProperty("Blending", "Blend Mode", "0", &m_blendMode);
}

void FwdFieldPrimitiveAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::ParticleGPUPrimitiveAffectorNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kAttributes, "Velocity Randomness", 0, &node.m_velocityRandomness);
    BindEnvelope(kAttributes, "Velocity Scale", 0, &node.m_velocityScale);
    BindEnvelope(kAttributes, "Weight", 0, &node.m_weight);
    BindEnvelope(kAttributes, "Colour Weight", 0, &node.m_colourWeight);
    BindEnvelope(kAttributes, "Stickiness", 0, &node.m_stickiness);
    node.m_primitiveType = m_primitiveType;
    node.m_velocityMode = m_velocityMode;
    node.m_blendMode = m_blendMode;
    node.m_currentShader = m_settings.GetShader();
}

bool FwdFieldPrimitiveAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, FwdParticleGPUPrimitiveAffectorNode::OwnAnswers())
           || FwdBaseNode::DescribeProperty(request);
}

// --- field

FwdFieldFieldAffectorNode::FwdFieldFieldAffectorNode() : FwdFieldParticleAffectorType("Field Affector")
{
    AddFloatProperty(kAttributes, "Velocity Scale", "1.0", &m_velocityScale);
    AddFloatProperty(kAttributes, "Randomness", "0", &m_randomness);
    m_settings.AddShaderProperty(*this);
}

void FwdFieldFieldAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::ParticleGPUFieldAffectorNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Velocity Scale", 0, &node.m_velocityAmount);
    BindEnvelope(kAttributes, "Randomness", 0, &node.m_randomness);
    node.m_currentShader = m_settings.GetShader();
}

bool FwdFieldFieldAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, NoOwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// --- curl noise

FwdFieldCurlNoiseAffectorNode::FwdFieldCurlNoiseAffectorNode() : FwdFieldParticleAffectorType("Curl Noise Affector")
{
    AddFloatProperty(kAttributes, "Fluid Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kAttributes, "Curl Noise Amount", "10.0", &m_amount);
    AddFloatProperty(kAttributes, "Noise Size", "1.0", &m_noiseSize);
    AddIntProperty(kAttributes, "Normalise Noise Parameters", "0", &m_normalise);
    AddFloatProperty(kAttributes, "Radius", "1000.0", &m_radius);
    AddFloatProperty(kAttributes, "Randomness", "0", &m_randomness);
    m_settings.AddShaderProperty(*this);
}

void FwdFieldCurlNoiseAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::ParticleGPUCurlNoiseAffectorNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Fluid Simulation Speed", 0, &node.m_simulationSpeed);
    BindEnvelope(kAttributes, "Curl Noise Amount", 0, &node.m_amount);
    BindEnvelope(kAttributes, "Noise Size", 0, &node.m_noiseSize);
    BindEnvelope(kAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kAttributes, "Randomness", 0, &node.m_randomness);
    node.m_normaliseNoiseParameters = m_normalise;
    node.m_currentShader = m_settings.GetShader();
}

bool FwdFieldCurlNoiseAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Normalise Noise Parameters", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return m_settings.Describe(request, answers) || FwdBaseNode::DescribeProperty(request);
}

// --- points

FwdFieldPointAffectorNode::FwdFieldPointAffectorNode() : FwdFieldParticleAffectorType("Point Affector")
{
    AddFloatProperty(kAttributes, "Velocity Amount", "1.0", &m_velocityAmount);
    AddFloatProperty(kAttributes, "Point Falloff Distance", "0.5", &m_pointFalloffDistance);
    AddFloatProperty(kAttributes, "Point Falloff Power", "2", &m_pointFalloffPower);
    AddFloatProperty(kAttributes, "Radius", "1000.0", &m_radius);
    AddFloatProperty(kAttributes, "Randomness", "0", &m_randomness);
    m_settings.AddShaderProperty(*this);
    AddPropertyAlias(kAttributes, "Velocity Amount", "Velocity Scale");
}

void FwdFieldPointAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::ParticleGPUPointAffectorNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Velocity Amount", 0, &node.m_velocityAmount);
    BindEnvelope(kAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kAttributes, "Point Falloff Distance", 0, &node.m_pointFalloffDistance);
    BindEnvelope(kAttributes, "Point Falloff Power", 0, &node.m_pointFalloffPower);
    node.m_currentShader = m_settings.GetShader();
}

bool FwdFieldPointAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, NoOwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
