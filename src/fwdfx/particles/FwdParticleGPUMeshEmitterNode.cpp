#include "fwdfx/particles/FwdParticleGPUMeshEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

// The emitter base's table as this emitter's rows see it.
constexpr const auto& kMeshEmitterBaseParameters =
        Fwd::kParticleGPUEmitterNodeParametersOf<Fwd::ParticleGPUMeshEmitterNode>.m_rows;

using MeshEmitter = Fwd::ParticleGPUMeshEmitterNode;
constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
constexpr FXBase::PropertyChoice kSpawnModes[] = {{0, "Vertices"}, {1, "Polygons"}, {2, "Edges"}};
constexpr FXBase::PropertyChoice kPixelCullModes[] = {
        {0, "Disabled"}, {1, "Alpha Channel"}, {2, "Luminance"}, {3, "Luminance * Alpha"}};
constexpr FXBase::PropertyChoice kNoOnly[] = {{0, "No"}};

uint32_t MeshChoice(int value, int count) { return value >= 0 && value < count ? uint32_t(value) : 0u; }

} // namespace

const char* const FwdParticleGPUMeshEmitterNode::kClassId = "988D2344-DE6D-416C-A6B6-FE38A86C0E5F";

FwdParticleGPUMeshEmitterNode::FwdParticleGPUMeshEmitterNode() : FwdBaseModifier("Mesh Emitter")
{
    BindSceneNode(&m_node);
    using E = MeshEmitter;
    using Self = FwdParticleGPUMeshEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    constexpr const char* kAttributes = "Attributes";
    constexpr const char* kEmission = "Emission";
    constexpr const char* kColourControl = "Colour Control";
    // In the order the property panel lists them.
    static const Row kRows[] = {
            Row{kAttributes, "Spawn Mode", "0"}.Keeps(&Self::m_spawnMode).NumberedChoices(kSpawnModes),
            Row{kAttributes, "Incidence Angle Emission Coeffs", "1,1,1,1"}.Keeps(&Self::m_incidenceCoeffs),
            Row::Of(kAttributes, kMeshEmitterBaseParameters, &E::m_parentTransformWeight),
            Row{kAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1"}.Keeps(&Self::m_lifeCoeffs),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshEmitterNodeParameters, &E::m_parentTransformRandomness)
                    .Named("Parent Transform Randomness"),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshEmitterNodeParameters, &E::m_emissionVelocity),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshEmitterNodeParameters, &E::m_emissionNormalVelocity),
            Row{kAttributes, "Use Vertex Colours", "1"}.Keeps(&Self::m_useVertexColours).Widget(kCheck),
            Row{kAttributes, "Use Mesh Colours", "1"}.Keeps(&Self::m_useMeshColours).Widget(kCheck),
            Row{kAttributes, "Distribution Weightmap Index", "0"}
                    .Keeps(&Self::m_weightMapIndex)
                    .Widget(FXBase::PropertyRequest::WIDGET_NUMBER),
            Row{kAttributes, "Bake Texture Colours", "1"}
                    .Keeps(&Self::m_bakeTextureColours)
                    .Widget(kCheck)
                    .NumberedChoices(kNoOnly),
            Row{kAttributes, "Randomise Order", "1"}
                    .Keeps(&Self::m_randomiseOrder)
                    .Widget(kCheck)
                    .NumberedChoices(kNoOnly),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshEmitterNodeParameters, &E::m_polyUseFraction)
                    .Named("Polys To Emit From Amount"),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshEmitterNodeParameters, &E::m_emitDistanceFromSurface),
            Row::Of(kEmission, kMeshEmitterBaseParameters, &E::m_emitterActive).Default("1.0"),
            Row::Of(kEmission, Fwd::kParticleGPUMeshEmitterNodeParameters, &E::m_life).Default("5.0"),
            Row::Of(kEmission, Fwd::kParticleGPUMeshEmitterNodeParameters, &E::m_randomness).Default("0"),
            Row::Of(kEmission, Fwd::kParticleGPUMeshEmitterNodeParameters, &E::m_lifeRandomness),
            Row::Of(kEmission, Fwd::kParticleGPUMeshEmitterNodeParameters, &E::m_emissionRate),
            Row::Of(kEmission, kMeshEmitterBaseParameters, &E::m_maxParticleCount).Default("30000"),
            EmitterRespawnRow<Row>(kEmission, &Self::m_respawnEnabled),
            Row::Of(kEmission, kMeshEmitterBaseParameters, &E::m_emitterSortKey),
            Row{kEmission, "Pixel Cull Mode", "0"}.Keeps(&Self::m_pixelCullMode).NumberedChoices(kPixelCullModes),
            Row::Of(kEmission, Fwd::kParticleGPUMeshEmitterNodeParameters, &E::m_alphaThreshold),
            EmitterShaderRow<Row>(kEmission, &Self::m_shader),
            Row{kColourControl, "Colour Selection Mode", "0"}
                    .Keeps(&Self::m_colourSelectionMode)
                    .NumberedChoices(kEmitterColourSelectionModes),
            Row::Of(kColourControl, kMeshEmitterBaseParameters, &E::m_colourSelectionParameter).Default("1"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
}

FwdParticleGPUMeshEmitterNode::~FwdParticleGPUMeshEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUMeshEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    MeshEmitter& node = FXBase::ApplyTargetOf<MeshEmitter>(target, m_node);
    node.m_spawnMode = MeshChoice(m_spawnMode, MeshEmitter::kSpawnModeCount);
    node.m_useVertexColours = m_useVertexColours != 0 ? 1 : 0;
    node.m_useMeshColours = m_useMeshColours != 0 ? 1 : 0;
    node.m_weightMapIndex = std::max(m_weightMapIndex, 0);
    node.m_bakeTextureColours = m_bakeTextureColours != 0 ? 1 : 0;
    node.m_randomiseOrder = m_randomiseOrder != 0 ? 1 : 0;
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_pixelCullMode = MeshChoice(m_pixelCullMode, 4);
    node.m_colourSelectionMode = MeshChoice(m_colourSelectionMode, 4);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    std::copy(m_incidenceCoeffs, m_incidenceCoeffs + 4, node.m_incidenceCoeffs);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, node.m_parentTransformLifeCoeffs);
}

void FwdParticleGPUMeshEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    std::copy(m_incidenceCoeffs, m_incidenceCoeffs + 4, m_node.m_incidenceCoeffs);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, m_node.m_parentTransformLifeCoeffs);
}

bool FwdParticleGPUMeshEmitterNode::IsSourceAvailable() const
{
    // The link walk does not change the emitter.
    return const_cast<MeshEmitter&>(m_node).HasEmissionSource();
}

} // namespace Tessarine::FwdFX
