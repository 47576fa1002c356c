#pragma once
// SPH affector: the affected particles interact with their neighbours like
// a fluid. Every update sorts them into a grid of n^3 cells ("Grid
// Transform Node" places the grid's cube; positions outside wrap into it)
// and applies the model of its mode:
// - kModeSPH (and any mode other than the two below), after integration: a
//   pressure, viscosity and surface-tension force rewrites the velocities;
// - kModePositionBased, after integration: five density-constraint
//   iterations move the particles and set their velocities from the move;
// - kModeInterParticleForce, before integration: a pressure-only
//   repulsion over each particle's 32 nearest neighbours (gathered by
//   distance shells) is added as a displacement.
// Every grid and list is borrowed for the call and given back before it
// ends. The grid resolution is rounded to a power of two between 32 and
// 256; "Rest Density" and "Cell Size" are floored at 1e-5.

#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class ParticleGPUSPHAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUSPHAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleSPHAffectorShader.fx";
    static constexpr int32_t kModeSPH = 0;
    static constexpr int32_t kModePositionBased = 2;
    static constexpr int32_t kModeInterParticleForce = 3;
    static constexpr int32_t kNeighbourSlots = 32;
    static constexpr int32_t kPositionIterations = 5;
    static constexpr float kIterationStep = 0.2f;

    ParticleGPUSPHAffectorNode();
    ~ParticleGPUSPHAffectorNode() override;

    // "Grid Transform Node", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Stage 1 in the inter-particle force mode, stage 2 otherwise.
    bool RunsInStage(int32_t stage) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // Only selects the effect: the affector never runs in stage 3.
    void ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    // The simulation values into the effect.
    void BindSimulationParameters(RenderContext* context);
    // The unit cube [0, 1]^3 onto [-1, 1]^3, then the grid node's world
    // matrix (identity without a link).
    Core::Matrix44 GetGridToWorldTransform() const;
    // A power of two from 32 to 256: the nearest listed value at or below
    // the given one (32 below it).
    static int32_t RoundGridResolution(int32_t resolution);
    void SetGridResolution(int32_t resolution) { m_gridResolution = RoundGridResolution(resolution); }
    int32_t GetGridResolution() const { return m_gridResolution; }

    BaseShader* GetEffect();

    // Inspection: while set, the neighbour lists of the last neighbour-list
    // update (32 slots per particle, nearest distance shell first, empty
    // slots 0xFFFFFFFF) are kept until the next update or destruction.
    void SetKeepNeighbourLists(bool keep);
    D3D11::StructuredBuffer* GetNeighbourLists() const { return m_keptNeighbours; }

    Scenegraph::NodeInput m_gridTransformNode{"Grid Transform Node", 1};
    Scenegraph::Envelope m_weight;
    Scenegraph::Envelope m_cellSize;
    Scenegraph::Envelope m_viscosity;
    Scenegraph::Envelope m_gravity;
    Scenegraph::Envelope m_pressureScale;
    Scenegraph::Envelope m_restDensity;
    Scenegraph::Envelope m_surfaceTension;
    Scenegraph::Envelope m_maxForce;
    Scenegraph::Envelope m_dampening;
    Scenegraph::Envelope m_areaScale;
    int32_t m_mode = kModeSPH;
    BaseShader* m_currentShader = nullptr; // from the node type; not owned
    bool m_2D = false;

private:
    void RunCellGridPath(RenderContext* context, ParticleGPUBufferSet* buffers);
    void RunNeighbourPath(RenderContext* context, ParticleGPUBufferSet* buffers);
    void RunPositionBasedSolver(RenderContext* context, ParticleGPUBufferSet* buffers,
                                D3D11::StructuredBuffer* neighbours);

    BaseShader* m_classEffect = nullptr;
    BaseShader* m_effect = nullptr; // the effect of the current call
    int32_t m_gridResolution = 32;
    bool m_keepNeighbours = false;
    D3D11::StructuredBuffer* m_keptNeighbours = nullptr; // borrowed while kept
};

using ParticleGPUSPHAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUSPHAffectorNode>;
inline constexpr ParticleGPUSPHAffectorNodeParameter kParticleGPUSPHAffectorNodeParameters[] = {
        ParticleGPUSPHAffectorNodeParameter{&ParticleGPUSPHAffectorNode::m_weight, "Weight", "1"},
        ParticleGPUSPHAffectorNodeParameter{&ParticleGPUSPHAffectorNode::m_cellSize, "Cell Size", "0.1"},
        ParticleGPUSPHAffectorNodeParameter{&ParticleGPUSPHAffectorNode::m_viscosity, "Viscosity", "1.0"}.Feeds(
                "VISCOSITY"),
        ParticleGPUSPHAffectorNodeParameter{&ParticleGPUSPHAffectorNode::m_gravity, "Gravity", "1.0"},
        ParticleGPUSPHAffectorNodeParameter{&ParticleGPUSPHAffectorNode::m_pressureScale, "Pressure Scale", "15.0"}
                .Feeds("PRESSURESCALE"),
        ParticleGPUSPHAffectorNodeParameter{&ParticleGPUSPHAffectorNode::m_restDensity, "Rest Density", "0.1"}
                .Feeds("RESTDENSITY")
                .AtLeast(1e-5f),
        ParticleGPUSPHAffectorNodeParameter{&ParticleGPUSPHAffectorNode::m_surfaceTension, "Surface Tension"}.Feeds(
                "SURFACETENSION"),
        ParticleGPUSPHAffectorNodeParameter{&ParticleGPUSPHAffectorNode::m_maxForce, "Max Force", "100"}.Feeds(
                "MAXFORCE"),
        ParticleGPUSPHAffectorNodeParameter{&ParticleGPUSPHAffectorNode::m_dampening, "Dampening"},
        ParticleGPUSPHAffectorNodeParameter{&ParticleGPUSPHAffectorNode::m_areaScale, "Area Scale", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUSPHAffectorNode*) { return kParticleGPUSPHAffectorNodeParameters; }

} // namespace Tessarine::Fwd
