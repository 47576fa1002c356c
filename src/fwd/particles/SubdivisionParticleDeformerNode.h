#pragma once
// The subdivision particle deformer: snaps the points of a subdivided mesh
// onto the live particles of the particle system linked to "Particle Node".
// Every application (after one subdivision level of the object node it
// hangs below) first gives every particle the cage polygon it lies on
// (within "Max Particle Polygon Distance" of the polygon's plane and inside
// its outline), then gives every cage polygon the list of its particles,
// and finally moves every point of the level that belongs to more than two
// of its polygons onto the nearest particle of the cage polygons it came
// from. Nothing persists between applications; the per-particle and
// per-polygon buffers are borrowed from the render-target cache and given
// back at the end of each one.

#include "core/system/Ref.h"
#include "fwd/particlebase/ParticleDeformation.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class ObjectLayer;
class RenderContext;

class SubdivisionParticleDeformerNode
    : public Scenegraph::WithParameters<SubdivisionParticleDeformerNode, Scenegraph::BaseNode>,
      public ParticleDeformation {
public:
    static constexpr const char* kEffectName = "SubdivisionParticleDeformerShader.fx";
    static constexpr uint32_t kPrime = 1549;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);

    SubdivisionParticleDeformerNode();
    ~SubdivisionParticleDeformerNode() override;
    SubdivisionParticleDeformerNode(const SubdivisionParticleDeformerNode&) = delete;
    SubdivisionParticleDeformerNode& operator=(const SubdivisionParticleDeformerNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Particle Node".
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Moves the points of subdivision step `level` (from 0) in `vertices`
    // (one float4 per point) onto the particles of the linked particle
    // system; nothing without an effect, vertices, a layer with that level,
    // or a particle system with live particle buffers.
    virtual void ApplyParticlePolygonDisplacement(RenderContext* context, D3D11::StructuredBuffer* vertices,
                                                  D3D11::StructuredBuffer* normals, ObjectLayer* layer, int32_t level);
    // True when set to run after subdivision (order not 0).
    virtual bool IsAfterSubdivision() const { return m_subdivisionOrder != 0; }
    // This deformer works on subdivision levels only.
    virtual bool WorksOnLevels() const { return true; }
    virtual int32_t GetSubdivisionLevel() const { return m_subdivisionLevel; }

    // As the object nodes run it: the points of a subdivision level only,
    // after the level it is set to run after (never when not set to run
    // after subdivision).
    Moves GetMoves() const override { return Moves::kPoints; }
    int32_t GetDeformationLevel() const override { return IsAfterSubdivision() ? GetSubdivisionLevel() : 0; }
    bool RunsOnLevelsOnly() const override { return true; }
    bool NeedsPointNormals() const override { return false; }
    void Deform(RenderContext* context, const ParticleDeformTarget& target, int32_t levels) override
    {
        ApplyParticlePolygonDisplacement(context, target.vertices, target.normals, target.layer, levels - 1);
    }

    // The work of one application with the particles given: `particles`
    // holds `count` float4 (xyz world position, w remaining life).
    void ApplyWithParticles(RenderContext* context, D3D11::StructuredBuffer* vertices, D3D11::StructuredBuffer* normals,
                            ObjectLayer* layer, int32_t level, D3D11::StructuredBuffer* particles, uint32_t count);

    // An effect with the deformer's techniques used instead of the shared
    // one (one reference held); null: the shared one.
    void SetShaderOverride(BaseShader* effect);
    // The override, else the shared effect (made on first use); null when
    // neither can be had.
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_particleNode{"Particle Node", 1};
    Scenegraph::Envelope m_maxParticlePolygonDistance;
    int32_t m_worldSpace = 0;
    int32_t m_subdivisionOrder = 0;
    int32_t m_subdivisionLevel = 100;

private:
    bool m_holdsSharedEffect = false;
    Core::Ref<BaseShader> m_shaderOverride;
};

using SubdivisionParticleDeformerNodeParameter = Scenegraph::Parameter<SubdivisionParticleDeformerNode>;
inline constexpr SubdivisionParticleDeformerNodeParameter kSubdivisionParticleDeformerNodeParameters[] = {
        SubdivisionParticleDeformerNodeParameter{&SubdivisionParticleDeformerNode::m_maxParticlePolygonDistance,
                                                 "Max Particle Polygon Distance", "1.0"}
                .Feeds("MAXPARTICLEPOLYGONDISTANCE"),
};
constexpr const auto& ParametersOf(const SubdivisionParticleDeformerNode*)
{
    return kSubdivisionParticleDeformerNodeParameters;
}

} // namespace Tessarine::Fwd
