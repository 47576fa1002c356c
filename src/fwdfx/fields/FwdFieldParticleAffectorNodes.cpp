/*
 * Gives six particle affectors a property set for use under a field. Each type follows one path: a
 * constant row table names its properties, the constructor registers them on m_node and adds the
 * shader from m_settings, and ApplyProperties writes that shader into the node being applied.
 * Property questions go to m_settings first, with the type's drop-down answers if it has them, and
 * then to FwdBaseNode. The order of the registration calls sets where the shader stands among the
 * rows.
 */
#include "fwdfx/fields/FwdFieldParticleAffectorNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleGPUPrimitiveAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUTurbulenceAffectorNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kFieldParticleAffectorNodesAttributes = "Attributes";
// The names below are shared by the tables and the alias calls, because an alias has to spell a
// property exactly as its row does.
constexpr const char* kVelocityAmount = "Velocity Amount";
// Also the name older documents give the velocity amount.
constexpr const char* kVelocityScale = "Velocity Scale";
constexpr const char* kSpreadAngle = "Spread Angle";
constexpr const char* kRadius = "Radius";
constexpr const char* kRandomness = "Randomness";

// Stands in for the drop-down list of types that have none. The list is static, so the returned
// reference stays valid after the call and repeated questions build no new vector.
const std::vector<PropertyAnswer>& NoOwnAnswers()
{
    static const std::vector<PropertyAnswer> none;
    return none;
}

// Each type's own rows; the affector settings' shader follows them, and
// the drop-downs are the particle types' answers for the same properties.
using Vortex = Fwd::ParticleGPUVortexAffectorNode;
// A plain row gives group, name, default text and the member it drives. The table holds member
// pointers only, so one constant table serves each vortex node, and the constructor supplies the
// node itself.
constexpr FXBase::PropertyRow<Vortex> kVortexRows[] = {
        {kFieldParticleAffectorNodesAttributes, kVelocityAmount, "1.0", &Vortex::m_velocityAmount},
        {kFieldParticleAffectorNodesAttributes, kSpreadAngle, "0", &Vortex::m_spreadAngle},
        {kFieldParticleAffectorNodesAttributes, "Vortex Angle Scale", "1", &Vortex::m_vortexAngleScale},
        {kFieldParticleAffectorNodesAttributes, "Outward Velocity Amount / Blend", "1", &Vortex::m_outwardVelocityBlend},
        {kFieldParticleAffectorNodesAttributes, kRadius, "1000.0", &Vortex::m_radius},
        {kFieldParticleAffectorNodesAttributes, kRandomness, "0", &Vortex::m_randomness},
};

using Turbulence = Fwd::ParticleGPUTurbulenceAffectorNode;
// The property is called "Velocity Scale" here but drives m_velocityAmount, the member that the
// vortex table drives under "Velocity Amount". "Mode" and "Falloff Shape" are copied numbers whose
// choices come from the particle type's answers, not from these rows.
constexpr FXBase::PropertyRow<Turbulence> kTurbulenceRows[] = {
        {kFieldParticleAffectorNodesAttributes, kVelocityScale, "1.0", &Turbulence::m_velocityAmount},
        {kFieldParticleAffectorNodesAttributes, kSpreadAngle, "0", &Turbulence::m_spreadAngle},
        {kFieldParticleAffectorNodesAttributes, kRadius, "1000.0", &Turbulence::m_radius},
        {kFieldParticleAffectorNodesAttributes, "Inner Radius", "0", &Turbulence::m_innerRadius},
        {kFieldParticleAffectorNodesAttributes, kRandomness, "0", &Turbulence::m_randomness},
        {kFieldParticleAffectorNodesAttributes, "Noise Scale", "1", &Turbulence::m_noiseScale},
        {kFieldParticleAffectorNodesAttributes, "Noise Threshold", "0", &Turbulence::m_noiseThreshold},
        FXBase::PropertyRow<Turbulence>{kFieldParticleAffectorNodesAttributes, "Mode", "3"}.Copies(&Turbulence::m_velocityMode),
        FXBase::PropertyRow<Turbulence>{kFieldParticleAffectorNodesAttributes, "Falloff Shape", "0"}.Copies(&Turbulence::m_falloffShape),
};

// Whether to use colours is kept in the document and not pushed into the
// affector.
using Primitive = Fwd::ParticleGPUPrimitiveAffectorNode;
using PrimitiveRow = FXBase::PropertyRow<Primitive>;
// "Use Colours" names no member, so its row has to state that it is an integer. Radius starts at
// 1.0 here, against 1000.0 in the vortex, turbulence, curl noise and point tables, and "Velocity
// Scale" drives a member of that same name.
constexpr PrimitiveRow kPrimitiveRows[] = {
        PrimitiveRow{kFieldParticleAffectorNodesAttributes, "Primitive Type", "0"}.Copies(&Primitive::m_primitiveType),
        PrimitiveRow{kFieldParticleAffectorNodesAttributes, "Velocity Mode", "1"}.Copies(&Primitive::m_velocityMode),
        PrimitiveRow{kFieldParticleAffectorNodesAttributes, "Use Colours", "1"}.Kind(FXBase::kRowInt),
        {kFieldParticleAffectorNodesAttributes, kRadius, "1.0", &Primitive::m_radius},
        {kFieldParticleAffectorNodesAttributes, kRandomness, "0.0", &Primitive::m_randomness},
        {kFieldParticleAffectorNodesAttributes, "Velocity Randomness", "0.0", &Primitive::m_velocityRandomness},
        {kFieldParticleAffectorNodesAttributes, kVelocityScale, "1", &Primitive::m_velocityScale},
        {kFieldParticleAffectorNodesAttributes, "Weight", "1", &Primitive::m_weight},
        {kFieldParticleAffectorNodesAttributes, "Colour Weight", "1", &Primitive::m_colourWeight},
        {kFieldParticleAffectorNodesAttributes, "Stickiness", "1", &Primitive::m_stickiness},
};
// After the shader, in a group of its own.
constexpr PrimitiveRow kPrimitiveBlendingRows[] = {
        PrimitiveRow{"Blending", "Blend Mode", "0"}.Copies(&Primitive::m_blendMode),
};

using FieldAffector = Fwd::ParticleGPUFieldAffectorNode;
// Only velocity and randomness are offered; this affector has no radius row, unlike the other
// five.
constexpr FXBase::PropertyRow<FieldAffector> kFieldAffectorRows[] = {
        {kFieldParticleAffectorNodesAttributes, kVelocityScale, "1.0", &FieldAffector::m_velocityAmount},
        {kFieldParticleAffectorNodesAttributes, kRandomness, "0", &FieldAffector::m_randomness},
};

using CurlNoise = Fwd::ParticleGPUCurlNoiseAffectorNode;
using CurlNoiseRow = FXBase::PropertyRow<CurlNoise>;
// The checkbox is requested by the row itself, so this type needs no drop-down answers. A new node
// starts with a noise amount of 10.0 at size 1.0 and with normalising off.
constexpr CurlNoiseRow kCurlNoiseRows[] = {
        {kFieldParticleAffectorNodesAttributes, "Fluid Simulation Speed", "1", &CurlNoise::m_simulationSpeed},
        {kFieldParticleAffectorNodesAttributes, "Curl Noise Amount", "10.0", &CurlNoise::m_amount},
        {kFieldParticleAffectorNodesAttributes, "Noise Size", "1.0", &CurlNoise::m_noiseSize},
        CurlNoiseRow{kFieldParticleAffectorNodesAttributes, "Normalise Noise Parameters", "0"}
                .Copies(&CurlNoise::m_normaliseNoiseParameters)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
        {kFieldParticleAffectorNodesAttributes, kRadius, "1000.0", &CurlNoise::m_radius},
        {kFieldParticleAffectorNodesAttributes, kRandomness, "0", &CurlNoise::m_randomness},
};

using Point = Fwd::ParticleGPUPointAffectorNode;
// Falloff has its own distance and power, separate from the radius: a new node starts with 0.5 and
// 2 beside a radius of 1000.0.
constexpr FXBase::PropertyRow<Point> kPointRows[] = {
        {kFieldParticleAffectorNodesAttributes, kVelocityAmount, "1.0", &Point::m_velocityAmount},
        {kFieldParticleAffectorNodesAttributes, "Point Falloff Distance", "0.5", &Point::m_pointFalloffDistance},
        {kFieldParticleAffectorNodesAttributes, "Point Falloff Power", "2", &Point::m_pointFalloffPower},
        {kFieldParticleAffectorNodesAttributes, kRadius, "1000.0", &Point::m_radius},
        {kFieldParticleAffectorNodesAttributes, kRandomness, "0", &Point::m_randomness},
};

} // namespace

// --- vortex

FwdFieldVortexAffectorNode::FwdFieldVortexAffectorNode() : FwdFieldParticleAffectorType("Vortex Affector")
{
    FXBase::AddPropertyRows(*this, kVortexRows, m_node);
    // Called after the rows so that the shader property follows them.
    m_settings.AddShaderProperty(*this);
    // A document that stores "Velocity Scale" for a vortex sets "Velocity Amount" through this
    // alias. The property it points to is already registered by the rows above.
    AddPropertyAlias(kFieldParticleAffectorNodesAttributes, kVelocityAmount, kVelocityScale);
}

void FwdFieldVortexAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    // In an assignment the right side is evaluated first, so GetShader runs before ApplyTarget. If
    // the shader ever came to depend on what ApplyTarget does, this would have to be split into
    // two statements.
    ApplyTarget(target).m_currentShader = m_settings.GetShader();
}

bool FwdFieldVortexAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The base class is asked only when the settings return false, so an answer given by the
    // settings is final.
    return m_settings.Describe(request, NoOwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// --- turbulence

FwdFieldTurbulenceAffectorNode::FwdFieldTurbulenceAffectorNode() : FwdFieldParticleAffectorType("Turbulence Affector")
{
    FXBase::AddPropertyRows(*this, kTurbulenceRows, m_node);
    // No alias is added here, because this type's own row is already named "Velocity Scale".
    m_settings.AddShaderProperty(*this);
}

void FwdFieldTurbulenceAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_currentShader = m_settings.GetShader();
}

bool FwdFieldTurbulenceAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // OwnAnswers belongs to the particle turbulence type, so a change to its choices changes the
    // drop-downs of this field type too. They are matched to the properties registered here, which
    // therefore have to keep the same names.
    return m_settings.Describe(request, FwdParticleGPUTurbulenceAffectorNode::OwnAnswers())
           || FwdBaseNode::DescribeProperty(request);
}

// --- primitive

FwdFieldPrimitiveAffectorNode::FwdFieldPrimitiveAffectorNode() : FwdFieldParticleAffectorType("Primitive Affector")
{
    FXBase::AddPropertyRows(*this, kPrimitiveRows, m_node);
    m_settings.AddShaderProperty(*this);
    // A second table is needed because the shader has to come between the two sets of rows; both
    // drive the same m_node.
    FXBase::AddPropertyRows(*this, kPrimitiveBlendingRows, m_node);
}

void FwdFieldPrimitiveAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    // "Use Colours" does not reach the node by this step either: only the shader is written here.
    ApplyTarget(target).m_currentShader = m_settings.GetShader();
}

bool FwdFieldPrimitiveAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The particle primitive type's answers cover this type's drop-downs, since neither of its row
    // tables lists choices.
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
    // With an empty answer list, the settings can answer only what they know themselves, and the
    // rest goes to the base class.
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
    // Overwrites the node's current shader on each apply, so a value set there by other code lasts
    // only until the next one.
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
    // Needed here as for the vortex, since this table also uses the newer name, "Velocity Amount".
    AddPropertyAlias(kFieldParticleAffectorNodesAttributes, kVelocityAmount, kVelocityScale);
}

void FwdFieldPointAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_currentShader = m_settings.GetShader();
}

bool FwdFieldPointAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The point rows are all plain values without choices, so the shared empty list is passed.
    return m_settings.Describe(request, NoOwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
