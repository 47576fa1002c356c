#pragma once
// "Mesh Emitter": a GPU particle emitter on the surface of the meshes linked
// to its "Object Nodes", placed below a "Particle Root". Its properties
// drive the embedded run-time emitter: the animatable ones through its
// envelopes, the switches and choices copied on every change, "Shader" as a
// replacement emission effect.

#include "fwd/particles/ParticleGPUMeshEmitterNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

namespace Tessarine::FwdFX {

struct MeshEmitterValues : ParticleEmitterValues {
    int32_t m_spawnMode = 0;
    int32_t m_useVertexColours = 1;
    int32_t m_useMeshColours = 1;
    int32_t m_weightMapIndex = 0;
    int32_t m_bakeTextureColours = 1;
    int32_t m_randomiseOrder = 1;
    int32_t m_pixelCullMode = 0;
    int32_t m_colourSelectionMode = 0;
    float m_incidenceCoeffs[4] = {1, 1, 1, 1};
    float m_lifeCoeffs[4] = {1, 1, 1, 1};
};

// A class of its own: the values it keeps, its own update and apply steps and source answer.
class FwdParticleGPUMeshEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUMeshEmitterNode, Fwd::ParticleGPUMeshEmitterNode, MeshEmitterValues,
                                   FwdBaseModifier> {
public:
    using E = Fwd::ParticleGPUMeshEmitterNode;
    using V = MeshEmitterValues;
    static constexpr const char* kClassId = "988D2344-DE6D-416C-A6B6-FE38A86C0E5F";
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kEmission = "Emission";
    static constexpr const char* kColourControl = "Colour Control";
    static constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr FXBase::PropertyChoice kSpawnModes[] = {{0, "Vertices"}, {1, "Polygons"}, {2, "Edges"}};
    static constexpr FXBase::PropertyChoice kPixelCullModes[] = {
            {0, "Disabled"}, {1, "Alpha Channel"}, {2, "Luminance"}, {3, "Luminance * Alpha"}};
    static constexpr FXBase::PropertyChoice kNoOnly[] = {{0, "No"}};
    static constexpr const auto& kBase = Fwd::kParticleGPUEmitterNodeParametersOf<E>.m_rows;
    static constexpr const auto& kOwn = Fwd::kParticleGPUMeshEmitterNodeParameters;
    // In the order the property panel lists them.
    static constexpr Row kEmitterRows[] = {
            Row{kAttributes, "Spawn Mode", "0"}.Keeps(&V::m_spawnMode).NumberedChoices(kSpawnModes),
            Row{kAttributes, "Incidence Angle Emission Coeffs", "1,1,1,1"}.Keeps(&V::m_incidenceCoeffs),
            Row::Of(kAttributes, kBase, &E::m_parentTransformWeight),
            Row{kAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1"}.Keeps(&V::m_lifeCoeffs),
            Row::Of(kAttributes, kOwn, &E::m_parentTransformRandomness).Named("Parent Transform Randomness"),
            Row::Of(kAttributes, kOwn, &E::m_emissionVelocity),
            Row::Of(kAttributes, kOwn, &E::m_emissionNormalVelocity),
            Row{kAttributes, "Use Vertex Colours", "1"}.Keeps(&V::m_useVertexColours).Widget(kCheck),
            Row{kAttributes, "Use Mesh Colours", "1"}.Keeps(&V::m_useMeshColours).Widget(kCheck),
            Row{kAttributes, "Distribution Weightmap Index", "0"}
                    .Keeps(&V::m_weightMapIndex)
                    .Widget(FXBase::PropertyRequest::WIDGET_NUMBER),
            Row{kAttributes, "Bake Texture Colours", "1"}
                    .Keeps(&V::m_bakeTextureColours)
                    .Widget(kCheck)
                    .NumberedChoices(kNoOnly),
            Row{kAttributes, "Randomise Order", "1"}
                    .Keeps(&V::m_randomiseOrder)
                    .Widget(kCheck)
                    .NumberedChoices(kNoOnly),
            Row::Of(kAttributes, kOwn, &E::m_polyUseFraction).Named("Polys To Emit From Amount"),
            Row::Of(kAttributes, kOwn, &E::m_emitDistanceFromSurface),
            Row::Of(kEmission, kBase, &E::m_emitterActive).Default("1.0"),
            Row::Of(kEmission, kOwn, &E::m_life).Default("5.0"),
            Row::Of(kEmission, kOwn, &E::m_randomness).Default("0"),
            Row::Of(kEmission, kOwn, &E::m_lifeRandomness),
            Row::Of(kEmission, kOwn, &E::m_emissionRate),
            Row::Of(kEmission, kBase, &E::m_maxParticleCount).Default("30000"),
            EmitterRespawnRow<Row>(kEmission, &V::m_respawnEnabled),
            Row::Of(kEmission, kBase, &E::m_emitterSortKey),
            Row{kEmission, "Pixel Cull Mode", "0"}.Keeps(&V::m_pixelCullMode).NumberedChoices(kPixelCullModes),
            Row::Of(kEmission, kOwn, &E::m_alphaThreshold),
            EmitterShaderRow<Row>(kEmission, &V::m_shader),
            Row{kColourControl, "Colour Selection Mode", "0"}
                    .Keeps(&V::m_colourSelectionMode)
                    .NumberedChoices(kEmitterColourSelectionModes),
            Row::Of(kColourControl, kBase, &E::m_colourSelectionParameter).Default("1"),
    };

    // The shared values; then the switches, choices (an unknown one as the
    // first) and the two coefficient curves.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Copies the two coefficient curves into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
    // True when a linked node can provide geometry.
    bool IsSourceAvailable() const override;
};

} // namespace Tessarine::FwdFX
