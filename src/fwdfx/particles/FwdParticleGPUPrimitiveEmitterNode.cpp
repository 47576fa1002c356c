#include "fwdfx/particles/FwdParticleGPUPrimitiveEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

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
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Emitter Type", "0"}.Keeps(&Self::m_emitterType).NumberedChoices(kEmitterTypes),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Size", "1.0"}.Drives(&E::m_size),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Repeating Random", "1"}.Keeps(&Self::m_repeatingRandom).Widget(kPrimitiveEmitterCheck),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Seed", "0"}.Keeps(&Self::m_seed),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Uniform Distribution", "0"}.Keeps(&Self::m_uniformDistribution).Widget(kPrimitiveEmitterCheck),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Emit On Surface", "0"}.Keeps(&Self::m_emitOnSurface).Widget(kPrimitiveEmitterCheck),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Normal Direction", "0"}
                    .Keeps(&Self::m_normalDirection)
                    .NumberedChoices(kNormalDirections),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Emission Velocity", "0"}.Drives(&E::m_emissionVelocity),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Parent Transform Weight", "0"}.Drives(&E::m_parentTransformWeight),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Parent Transform Randomness", "0"}.Drives(&E::m_parentTransformRandomness),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1"}.Keeps(&Self::m_lifeCoeffs),
            PrimitiveEmitterRow{kEmission, "Emitter Active", "1.0"}.Drives(&E::m_emitterActive),
            PrimitiveEmitterRow{kEmission, "Life", "5.0"}.Drives(&E::m_life),
            PrimitiveEmitterRow{kEmission, "Randomness", "0.5"}.Drives(&E::m_randomness),
            PrimitiveEmitterRow{kEmission, "Random Offset", "0"}.Drives(&E::m_randomOffset),
            PrimitiveEmitterRow{kEmission, "Max Particle Count", "30000"}.Drives(&E::m_maxParticleCount),
            EmitterRespawnRow<PrimitiveEmitterRow>(kEmission, &Self::m_respawnEnabled),
            PrimitiveEmitterRow{kEmission, "Life Randomness", "0.9"}.Drives(&E::m_lifeRandomness),
            PrimitiveEmitterRow{kEmission, "Emission Rate", "1"}.Drives(&E::m_emissionRate),
            EmitterShaderRow<PrimitiveEmitterRow>(kEmission, &Self::m_shader),
            PrimitiveEmitterRow{kColourControl, "Colour Selection Mode", "0"}
                    .Keeps(&Self::m_colourSelectionMode)
                    .NumberedChoices(kEmitterColourSelectionModes),
            PrimitiveEmitterRow{kColourControl, "Colour Selection Parameter", "1"}.Drives(&E::m_colourSelectionParameter),
    };
    static const PrimitiveEmitterRow kFadeRows[] = {
            PrimitiveEmitterRow{"Material", "Fade Falloff Coefficient", "1"}.Drives(&E::m_fadeFalloffCoefficient),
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
