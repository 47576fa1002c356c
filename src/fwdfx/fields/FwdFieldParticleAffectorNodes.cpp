#include "fwdfx/fields/FwdFieldParticleAffectorNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleGPUPrimitiveAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUTurbulenceAffectorNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kVelocityAmount = "Velocity Amount";
// Also the name older documents give the velocity amount.
constexpr const char* kVelocityScale = "Velocity Scale";
constexpr const char* kSpreadAngle = "Spread Angle";
constexpr const char* kRadius = "Radius";
constexpr const char* kRandomness = "Randomness";

const std::vector<PropertyAnswer>& NoOwnAnswers()
{
    static const std::vector<PropertyAnswer> none;
    return none;
}

// Each type's own rows; the affector settings' shader follows them, and
// the drop-downs are the particle types' answers for the same properties.
using Vortex = Fwd::ParticleGPUVortexAffectorNode;
constexpr FXBase::PropertyRow<Vortex> kVortexRows[] = {
        {kAttributes, kVelocityAmount, "1.0", &Vortex::m_velocityAmount},
        {kAttributes, kSpreadAngle, "0", &Vortex::m_spreadAngle},
        {kAttributes, "Vortex Angle Scale", "1", &Vortex::m_vortexAngleScale},
        {kAttributes, "Outward Velocity Amount / Blend", "1", &Vortex::m_outwardVelocityBlend},
        {kAttributes, kRadius, "1000.0", &Vortex::m_radius},
        {kAttributes, kRandomness, "0", &Vortex::m_randomness},
};

using Turbulence = Fwd::ParticleGPUTurbulenceAffectorNode;
constexpr FXBase::PropertyRow<Turbulence> kTurbulenceRows[] = {
        {kAttributes, kVelocityScale, "1.0", &Turbulence::m_velocityAmount},
        {kAttributes, kSpreadAngle, "0", &Turbulence::m_spreadAngle},
        {kAttributes, kRadius, "1000.0", &Turbulence::m_radius},
        {kAttributes, "Inner Radius", "0", &Turbulence::m_innerRadius},
        {kAttributes, kRandomness, "0", &Turbulence::m_randomness},
        {kAttributes, "Noise Scale", "1", &Turbulence::m_noiseScale},
        {kAttributes, "Noise Threshold", "0", &Turbulence::m_noiseThreshold},
        FXBase::PropertyRow<Turbulence>{kAttributes, "Mode", "3"}.Copies(&Turbulence::m_velocityMode),
        FXBase::PropertyRow<Turbulence>{kAttributes, "Falloff Shape", "0"}.Copies(&Turbulence::m_falloffShape),
};

// Whether to use colours is kept in the document and not pushed into the
// affector.
using Primitive = Fwd::ParticleGPUPrimitiveAffectorNode;
using PrimitiveRow = FXBase::PropertyRow<Primitive>;
constexpr PrimitiveRow kPrimitiveRows[] = {
        PrimitiveRow{kAttributes, "Primitive Type", "0"}.Copies(&Primitive::m_primitiveType),
        PrimitiveRow{kAttributes, "Velocity Mode", "1"}.Copies(&Primitive::m_velocityMode),
        PrimitiveRow{kAttributes, "Use Colours", "1"}.Kind(FXBase::kRowInt),
        {kAttributes, kRadius, "1.0", &Primitive::m_radius},
        {kAttributes, kRandomness, "0.0", &Primitive::m_randomness},
        {kAttributes, "Velocity Randomness", "0.0", &Primitive::m_velocityRandomness},
        {kAttributes, kVelocityScale, "1", &Primitive::m_velocityScale},
        {kAttributes, "Weight", "1", &Primitive::m_weight},
        {kAttributes, "Colour Weight", "1", &Primitive::m_colourWeight},
        {kAttributes, "Stickiness", "1", &Primitive::m_stickiness},
};
// After the shader, in a group of its own.
constexpr PrimitiveRow kPrimitiveBlendingRows[] = {
        PrimitiveRow{"Blending", "Blend Mode", "0"}.Copies(&Primitive::m_blendMode),
};

using FieldAffector = Fwd::ParticleGPUFieldAffectorNode;
constexpr FXBase::PropertyRow<FieldAffector> kFieldAffectorRows[] = {
        {kAttributes, kVelocityScale, "1.0", &FieldAffector::m_velocityAmount},
        {kAttributes, kRandomness, "0", &FieldAffector::m_randomness},
};

using CurlNoise = Fwd::ParticleGPUCurlNoiseAffectorNode;
using CurlNoiseRow = FXBase::PropertyRow<CurlNoise>;
constexpr CurlNoiseRow kCurlNoiseRows[] = {
        {kAttributes, "Fluid Simulation Speed", "1", &CurlNoise::m_simulationSpeed},
        {kAttributes, "Curl Noise Amount", "10.0", &CurlNoise::m_amount},
        {kAttributes, "Noise Size", "1.0", &CurlNoise::m_noiseSize},
        CurlNoiseRow{kAttributes, "Normalise Noise Parameters", "0"}
                .Copies(&CurlNoise::m_normaliseNoiseParameters)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
        {kAttributes, kRadius, "1000.0", &CurlNoise::m_radius},
        {kAttributes, kRandomness, "0", &CurlNoise::m_randomness},
};

using Point = Fwd::ParticleGPUPointAffectorNode;
constexpr FXBase::PropertyRow<Point> kPointRows[] = {
        {kAttributes, kVelocityAmount, "1.0", &Point::m_velocityAmount},
        {kAttributes, "Point Falloff Distance", "0.5", &Point::m_pointFalloffDistance},
        {kAttributes, "Point Falloff Power", "2", &Point::m_pointFalloffPower},
        {kAttributes, kRadius, "1000.0", &Point::m_radius},
        {kAttributes, kRandomness, "0", &Point::m_randomness},
};

} // namespace

// --- vortex

FwdFieldVortexAffectorNode::FwdFieldVortexAffectorNode() : FwdFieldParticleAffectorType("Vortex Affector")
{
    FXBase::AddPropertyRows(*this, kVortexRows, m_node);
    m_settings.AddShaderProperty(*this);
    AddPropertyAlias(kAttributes, kVelocityAmount, kVelocityScale);
}

void FwdFieldVortexAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_currentShader = m_settings.GetShader();
}

bool FwdFieldVortexAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, NoOwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// --- turbulence

FwdFieldTurbulenceAffectorNode::FwdFieldTurbulenceAffectorNode() : FwdFieldParticleAffectorType("Turbulence Affector")
{
    FXBase::AddPropertyRows(*this, kTurbulenceRows, m_node);
    m_settings.AddShaderProperty(*this);
}

void FwdFieldTurbulenceAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_currentShader = m_settings.GetShader();
}

bool FwdFieldTurbulenceAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, FwdParticleGPUTurbulenceAffectorNode::OwnAnswers())
           || FwdBaseNode::DescribeProperty(request);
}

// --- primitive

FwdFieldPrimitiveAffectorNode::FwdFieldPrimitiveAffectorNode() : FwdFieldParticleAffectorType("Primitive Affector")
{
    FXBase::AddPropertyRows(*this, kPrimitiveRows, m_node);
    m_settings.AddShaderProperty(*this);
    FXBase::AddPropertyRows(*this, kPrimitiveBlendingRows, m_node);
}

void FwdFieldPrimitiveAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_currentShader = m_settings.GetShader();
}

bool FwdFieldPrimitiveAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, FwdParticleGPUPrimitiveAffectorNode::OwnAnswers())
           || FwdBaseNode::DescribeProperty(request);
}

// --- field

FwdFieldFieldAffectorNode::FwdFieldFieldAffectorNode() : FwdFieldParticleAffectorType("Field Affector")
{
    FXBase::AddPropertyRows(*this, kFieldAffectorRows, m_node);
    m_settings.AddShaderProperty(*this);
}

void FwdFieldFieldAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_currentShader = m_settings.GetShader();
}

bool FwdFieldFieldAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, NoOwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// --- curl noise

FwdFieldCurlNoiseAffectorNode::FwdFieldCurlNoiseAffectorNode() : FwdFieldParticleAffectorType("Curl Noise Affector")
{
    FXBase::AddPropertyRows(*this, kCurlNoiseRows, m_node);
    m_settings.AddShaderProperty(*this);
}

void FwdFieldCurlNoiseAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_currentShader = m_settings.GetShader();
}

bool FwdFieldCurlNoiseAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, NoOwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// --- points

FwdFieldPointAffectorNode::FwdFieldPointAffectorNode() : FwdFieldParticleAffectorType("Point Affector")
{
    FXBase::AddPropertyRows(*this, kPointRows, m_node);
    m_settings.AddShaderProperty(*this);
    AddPropertyAlias(kAttributes, kVelocityAmount, kVelocityScale);
}

void FwdFieldPointAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_currentShader = m_settings.GetShader();
}

bool FwdFieldPointAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, NoOwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
