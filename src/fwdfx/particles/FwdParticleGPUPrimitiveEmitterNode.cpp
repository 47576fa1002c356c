#include "fwdfx/particles/FwdParticleGPUPrimitiveEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

// The emitter base's table as this emitter's rows see it.
constexpr const auto& kPrimitiveEmitterBaseParameters =
        Fwd::kParticleGPUEmitterNodeParametersOf<Fwd::ParticleGPUPrimitiveEmitterNode>.m_rows;

using Emitter = Fwd::ParticleGPUPrimitiveEmitterNode;
using PrimitiveEmitterRow = FXBase::PropertyRow<Emitter, FwdParticleGPUPrimitiveEmitterNode>;
constexpr const char* kPrimitiveEmitterAttributes = "Attributes";
constexpr const char* kEmission = "Emission";
constexpr const char* kColourControl = "Colour Control";
constexpr int32_t kPrimitiveEmitterCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
constexpr FXBase::PropertyChoice kEmitterTypes[] = {{0, "Sphere"},  {1, "Box"},     {2, "Cylinder"}, {3, "Plane"},
                                                    {4, "2D Grid"}, {5, "3D Grid"}, {6, "Point"},    {7, "Circle"}};
constexpr FXBase::PropertyChoice kNormalDirections[] = {
        {0, "Emitter Shape"}, {1, "Emitter Motion"}, {2, "Emitter Facing"}};

uint32_t Choice(int value, int count) { return value >= 0 && value < count ? uint32_t(value) : 0u; }

} // namespace

const char* const FwdParticleGPUPrimitiveEmitterNode::kClassId = "F9FDF181-E33C-442C-B90B-64F0DA4F4CC8";

FwdParticleGPUPrimitiveEmitterNode::FwdParticleGPUPrimitiveEmitterNode() : FwdBaseNode("Primitive Emitter")
{
    BindSceneNode(&m_node);
    using E = Emitter;
    using Self = FwdParticleGPUPrimitiveEmitterNode;
    // In the order the property panel lists them: these, the emitters'
    // common material rows, then the fade falloff.
    static const PrimitiveEmitterRow kRows[] = {
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Emitter Type", "0"}
                    .Keeps(&Self::m_emitterType)
                    .NumberedChoices(kEmitterTypes),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, Fwd::kParticleGPUPrimitiveEmitterNodeParameters,
                                    &E::m_size)
                    .Default("1.0"),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Repeating Random", "1"}
                    .Keeps(&Self::m_repeatingRandom)
                    .Widget(kPrimitiveEmitterCheck),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Seed", "0"}.Keeps(&Self::m_seed),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Uniform Distribution", "0"}
                    .Keeps(&Self::m_uniformDistribution)
                    .Widget(kPrimitiveEmitterCheck),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Emit On Surface", "0"}
                    .Keeps(&Self::m_emitOnSurface)
                    .Widget(kPrimitiveEmitterCheck),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Normal Direction", "0"}
                    .Keeps(&Self::m_normalDirection)
                    .NumberedChoices(kNormalDirections),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, Fwd::kParticleGPUPrimitiveEmitterNodeParameters,
                                    &E::m_emissionVelocity),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, kPrimitiveEmitterBaseParameters,
                                    &E::m_parentTransformWeight),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, Fwd::kParticleGPUPrimitiveEmitterNodeParameters,
                                    &E::m_parentTransformRandomness)
                    .Named("Parent Transform Randomness"),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1"}.Keeps(
                    &Self::m_lifeCoeffs),
            PrimitiveEmitterRow::Of(kEmission, kPrimitiveEmitterBaseParameters, &E::m_emitterActive).Default("1.0"),
            PrimitiveEmitterRow::Of(kEmission, Fwd::kParticleGPUPrimitiveEmitterNodeParameters, &E::m_life)
                    .Default("5.0"),
            PrimitiveEmitterRow::Of(kEmission, Fwd::kParticleGPUPrimitiveEmitterNodeParameters, &E::m_randomness)
                    .Default("0.5"),
            PrimitiveEmitterRow::Of(kEmission, Fwd::kParticleGPUPrimitiveEmitterNodeParameters, &E::m_randomOffset),
            PrimitiveEmitterRow::Of(kEmission, kPrimitiveEmitterBaseParameters, &E::m_maxParticleCount)
                    .Default("30000"),
            EmitterRespawnRow<PrimitiveEmitterRow>(kEmission, &Self::m_respawnEnabled),
            PrimitiveEmitterRow::Of(kEmission, Fwd::kParticleGPUPrimitiveEmitterNodeParameters, &E::m_lifeRandomness),
            PrimitiveEmitterRow::Of(kEmission, Fwd::kParticleGPUPrimitiveEmitterNodeParameters, &E::m_emissionRate),
            EmitterShaderRow<PrimitiveEmitterRow>(kEmission, &Self::m_shader),
            PrimitiveEmitterRow{kColourControl, "Colour Selection Mode", "0"}
                    .Keeps(&Self::m_colourSelectionMode)
                    .NumberedChoices(kEmitterColourSelectionModes),
            PrimitiveEmitterRow::Of(kColourControl, kPrimitiveEmitterBaseParameters, &E::m_colourSelectionParameter)
                    .Default("1"),
    };
    static const PrimitiveEmitterRow kFadeRows[] = {
            PrimitiveEmitterRow::Of("Material", kPrimitiveEmitterBaseParameters, &E::m_fadeFalloffCoefficient),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
    FXBase::AddPropertyRows(*this, kFadeRows, m_node);
}

FwdParticleGPUPrimitiveEmitterNode::~FwdParticleGPUPrimitiveEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUPrimitiveEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Emitter& node = FXBase::ApplyTargetOf<Emitter>(target, m_node);
    node.m_emitterType = Choice(m_emitterType, Emitter::kEmitterTypeCount);
    node.m_repeatableRandoms = m_repeatingRandom != 0 ? 1 : 0;
    node.m_randomSeedBase = uint32_t(m_seed);
    node.m_uniformDistribution = m_uniformDistribution != 0 ? 1 : 0;
    node.m_emitOnSurface = m_emitOnSurface != 0 ? 1 : 0;
    node.m_normalDirectionMode = Choice(m_normalDirection, 3);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_colourSelectionMode = Choice(m_colourSelectionMode, 4);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, node.m_parentTransformLifeCoeffs);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
