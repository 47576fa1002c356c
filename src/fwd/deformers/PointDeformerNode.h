#pragma once
// The point deformer: the points of another object, or the live particles
// of a GPU particle system, linked to "Point Source" act on a mesh. Every
// mesh run rebuilds the closest-point grid from the source; each vertex
// then takes the strongest of the four candidates of its cell and is pushed
// along its normal ("Displace"), pulled towards the point ("Attract") or
// pushed away from it ("Repel"), scaled by "Displacement Amount" and the
// falloff, each axis clamped to "Max Displacement"; its colour blends
// towards the point's colour (or the fixed "Colour"). Particles below the
// deformer move against the grid of its latest mesh run. The work is done
// in world space, so "Deformer Transform Space" has no effect here.

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/Parameter.h"
#include "fwd/deformers/FindClosestPoints.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/objectbase/ObjectNodeInput.h"

namespace Tessarine::Fwd {

class PointDeformerNode : public Scenegraph::WithParameters<PointDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr const char* kEffectName = "PointDeformerShader.fx";
    enum DisplacementMode : int32_t { kDisplace = 0, kAttract = 1, kRepel = 2 };
    enum ColourMode : int32_t { kPointColour = 0, kFixedColour = 1 };

    PointDeformerNode();
    ~PointDeformerNode() override;

    // "Point Source", "Mask Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    // Against the latest mesh run's grid; nothing before one.
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    bool NeedsNormals() const override { return true; }

    FindClosestPoints& GetGrid() { return m_grid; }

    ObjectNodeInput m_pointSource{"Point Source", 1};
    ImageNodeInput m_maskImage{"Mask Image", 1000};
    Scenegraph::Envelope m_displacementAmount, m_maxDisplacement, m_pointFalloffDistance, m_pointFalloffPower,
            m_normalDirectionWeight, m_colourBlendAmount;
    float m_pointColour[4] = {1, 1, 1, 1};
    int32_t m_displacementMode = kDisplace;
    int32_t m_colourMode = kPointColour;

protected:
    // The deformer's variables with their guards, the shared ones and the
    // grid's results.
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    void Deform(RenderContext* context, const DeformerBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* indirect);
    // The grid from the linked source; false when there is none to build from.
    bool BuildGrid(RenderContext* context);

    FindClosestPoints m_grid;
};

using PointDeformerParameter = Scenegraph::Parameter<PointDeformerNode>;
inline constexpr PointDeformerParameter kPointDeformerParameters[] = {
        PointDeformerParameter{&PointDeformerNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        PointDeformerParameter{&PointDeformerNode::m_maxDisplacement, "Max Displacement", "10"}.Feeds(
                "MAXDISPLACEMENT"),
        {&PointDeformerNode::m_pointFalloffDistance, "Point Falloff Distance", "0.5"},
        {&PointDeformerNode::m_pointFalloffPower, "Point Falloff Power", "2"},
        {&PointDeformerNode::m_normalDirectionWeight, "Point Normal Direction Weight"},
        {&PointDeformerNode::m_colourBlendAmount, "Colour Blend Amount", "1"},
};
constexpr const auto& ParametersOf(const PointDeformerNode*) { return kPointDeformerParameters; }

} // namespace Tessarine::Fwd
