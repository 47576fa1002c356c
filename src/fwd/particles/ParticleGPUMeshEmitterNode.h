#pragma once
// A GPU particle emitter on the surface of a linked mesh: on its triangles
// (area-weighted), on its vertices or on its edges. The first usable link
// of "Object Nodes" (enabled, in its time range, with geometry) is the mesh
// of a step; particles take its colours and can be culled by their colour's
// alpha or brightness and by the angle between surface and camera.
//
// Triangle emission shares the particles out by area: a pass gives every
// triangle truncate(area x 1000) slots (at least one when the area is not
// zero), a two-level prefix sum turns the slots into offsets, and each
// birth finds its triangle by a binary search of those offsets.

#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

struct ObjectInstanceData;

class ParticleGPUMeshEmitterNode
    : public Scenegraph::WithParameters<ParticleGPUMeshEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr const char* kEffectName = "ParticleMeshEmitterShader.fx";
    enum SpawnMode : uint32_t { kVertices = 0, kPolygons = 1, kEdges = 2, kSpawnModeCount = 3 };

    // Triangles are summed in blocks of this many by one thread each.
    static constexpr uint32_t kTrianglesPerBlock = 512;

    ParticleGPUMeshEmitterNode();
    ~ParticleGPUMeshEmitterNode() override;
    ParticleGPUMeshEmitterNode(const ParticleGPUMeshEmitterNode&) = delete;
    ParticleGPUMeshEmitterNode& operator=(const ParticleGPUMeshEmitterNode&) = delete;

    // "Object Nodes", "Mask Node", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The polygon offsets borrowed for the frame go back.
    void ReleaseFrameResources() override;

    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // Its live particles follow their birth points on the moving mesh
    // ("Parent Transform Weight") and get their emission velocity once
    // ("Emission Velocity"); skipped when neither is set or the emitter is
    // inactive.
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    bool BeginFrameQuery(RenderContext*) override { return true; }
    // The base record with "Life" as the emitter life and "Life
    // Randomness" beside it.
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;
    // True while at least one linked node is in its time range.
    bool IsReady(RenderContext* context) override;
    float GetEmitterLife() override { return m_life.GetValue(); }

    // True when a linked node can provide geometry.
    bool HasEmissionSource();

    // The custom effect when one is set, else the shared one (null when
    // neither exists).
    BaseShader* GetActiveShader();
    // truncate("Max Particle Count") bounded by the system's particle
    // count; 0 when the maximum is not positive.
    static uint32_t SpawnLimit(float maxParticleCount, uint32_t particleCount);
    // The technique of a spawn mode (polygons for one out of range).
    static const char* EmissionTechnique(uint32_t spawnMode);
    // The following technique of a spawn mode.
    static const char* AffectorTechnique(uint32_t spawnMode);

    ObjectNodeInput m_objectNodes{"Object Nodes", 1000};
    Scenegraph::NodeInput m_maskNodes{"Mask Node", 1000};

    Scenegraph::Envelope m_life;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_lifeRandomness;
    Scenegraph::Envelope m_polyUseFraction;
    Scenegraph::Envelope m_parentTransformRandomness;
    Scenegraph::Envelope m_emissionVelocity;
    Scenegraph::Envelope m_emissionNormalVelocity;
    Scenegraph::Envelope m_emitDistanceFromSurface;
    Scenegraph::Envelope m_alphaThreshold;

    float m_incidenceCoeffs[4] = {1, 1, 1, 1};
    float m_parentTransformLifeCoeffs[4] = {1, 1, 1, 1};
    uint32_t m_spawnMode = kPolygons;
    uint32_t m_bakeTextureColours = 0;
    uint32_t m_randomiseOrder = 1;
    uint32_t m_useMeshColours = 1;
    uint32_t m_useVertexColours = 1;
    int32_t m_weightMapIndex = 0;
    uint32_t m_pixelCullMode = 1;
    BaseShader* m_shader = nullptr; // custom effect, not owned

    // Binds one linked node's geometry for the emission passes (positions
    // of float4, triangle indices of uint, winged edges of uint4, colours of
    // packed RGBA; others are left out) and, when asked and there are
    // triangles, builds the polygon table. False without positions.
    bool BindInstance(RenderContext* context, BaseShader* shader, const ObjectInstanceData& instance,
                      bool wantPolygons);
    // The polygon offsets of the last bind (null before one); (first slot,
    // slot count) per triangle.
    D3D11::StructuredBuffer* GetPolygonOffsets() const { return m_polygonOffsets; }

private:
    // Binds the first usable linked mesh; false when none is.
    bool BindMesh(RenderContext* context, BaseShader* shader, bool wantPolygons, ObjectInstanceData& instance);
    // The per-triangle slots and their offsets for triangleCount triangles.
    void BuildPolygonTable(RenderContext* context, BaseShader* shader, uint32_t triangleCount);
    void ReturnPolygonOffsets();
    // The instance's material colours into the emitter's own table; false
    // when it cannot be made.
    bool UploadMaterialColours(const ObjectInstanceData& instance);
    // "MASKTEXTURE" and "MASKTEXTURETRANSFORM": the first "Mask Node" link's
    // field texture in the field's square, else white and the identity.
    void BindMask(BaseShader* shader);
    // The constants the emission and following passes share.
    void SetParticleConstants(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* shader);

    BaseShader* m_sharedShader = nullptr; // one reference on the shared effect
    D3D11::StructuredBuffer* m_polygonOffsets = nullptr; // borrowed for the frame
    D3D11::StructuredBuffer* m_vertexAttributes = nullptr; // borrowed for the frame
    Core::Ref<D3D11::StructuredBuffer> m_materialColours;  // per material, uploaded each bind
};

using ParticleGPUMeshEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUMeshEmitterNode>;
inline constexpr ParticleGPUMeshEmitterNodeParameter kParticleGPUMeshEmitterNodeParameters[] = {
        ParticleGPUMeshEmitterNodeParameter{&ParticleGPUMeshEmitterNode::m_life, "Life", "5"}.Feeds("LIFE"),
        ParticleGPUMeshEmitterNodeParameter{&ParticleGPUMeshEmitterNode::m_randomness, "Randomness", "0.5"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUMeshEmitterNodeParameter{&ParticleGPUMeshEmitterNode::m_emissionRate, "Emission Rate", "1"},
        ParticleGPUMeshEmitterNodeParameter{&ParticleGPUMeshEmitterNode::m_lifeRandomness, "Life Randomness", "0.9"}
                .Feeds("LIFERANDOMNESS"),
        ParticleGPUMeshEmitterNodeParameter{&ParticleGPUMeshEmitterNode::m_parentTransformRandomness,
                                            "Parent Transform Randomess"}
                .Feeds("PARENTTRANSFORMRANDOMNESS"),
        ParticleGPUMeshEmitterNodeParameter{&ParticleGPUMeshEmitterNode::m_emissionVelocity, "Emission Velocity"}.Feeds(
                "INITIALVELOCITYAMOUNT"),
        ParticleGPUMeshEmitterNodeParameter{&ParticleGPUMeshEmitterNode::m_emissionNormalVelocity,
                                            "Emission Normal Direction Velocity"}
                .Feeds("INITIALNORMALVELOCITY"),
        ParticleGPUMeshEmitterNodeParameter{&ParticleGPUMeshEmitterNode::m_polyUseFraction, "Poly Use Fraction", "1"},
        ParticleGPUMeshEmitterNodeParameter{&ParticleGPUMeshEmitterNode::m_emitDistanceFromSurface,
                                            "Emit Distance From Surface"}
                .Feeds("EMITDISTANCEFROMSURFACE"),
        ParticleGPUMeshEmitterNodeParameter{&ParticleGPUMeshEmitterNode::m_alphaThreshold, "Alpha Threshold"}.Feeds(
                "EMISSIONALPHATHRESHOLD"),
        Scenegraph::Inherited<ParticleGPUMeshEmitterNode>(&ParticleGPUMeshEmitterNode::m_parentTransformWeight,
                                                          "PARENTTRANSFORMWEIGHT"),
};
constexpr const auto& ParametersOf(const ParticleGPUMeshEmitterNode*) { return kParticleGPUMeshEmitterNodeParameters; }

} // namespace Tessarine::Fwd
