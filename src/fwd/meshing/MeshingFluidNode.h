#pragma once
// Bends the shapes below it with a moving flow. The node keeps a volume of
// sample positions, one per grid cell and at first the cell's own, and
// moves them every frame through a velocity field: an animated curl-noise
// flow (the default) or the velocity of the embedded 3D fluid solver. The
// generated code looks the position volume up at the sample point and
// evaluates the node's children at the stored position, so the children
// appear carried by the flow. The state lasts from frame to frame and
// restarts when the node's local time goes back to its start.

#include "scenegraph/Parameter.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwd/fields/FluidSolverChild.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::D3D11 {
class VolumeTexture;
}

namespace Tessarine::Fwd {

class MeshingFluidNode : public MeshingBaseNode {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kFluid);
    // Children that answer this type test (the field emitters and
    // affectors, FluidSolverChild) act on the solver in solver mode 0.
    static constexpr uint32_t kSolverChildPrime = FluidSolverChild::kPrime;
    enum SolverMode : int32_t { kFluidSimulation = 0, kCurlNoise = 1 };
    // Local times below this restart the flow.
    static constexpr float kRestartTime = 0.05f;
    static constexpr float kMinStep = 1.0f / 60.0f;
    static constexpr float kMaxStep = 0.1f;

    MeshingFluidNode();
    ~MeshingFluidNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Returns the position volume and resets the solver.
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Kept by hand: the fluid's table comes ahead of the base's.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // One step of the flow (the arguments are not used).
    void PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                              int32_t height, int32_t depth, int32_t flag0, int32_t flag1) override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    // The world transform of the "Bounding Box" node, else the node's own,
    // as kept by the last PrepareGridResources.
    const Core::Matrix44& GetGridToWorld() const { return m_gridToWorld; }
    D3D11::VolumeTexture* GetPositionVolume() const { return m_positionVolume; }
    Fluid3DSolver& GetSolver() { return m_solver; }

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", Scenegraph::NodeInput::kMaxLinks};
    Fluid3DSolver m_solver;
    Scenegraph::Envelope m_simulationSpeed;
    Scenegraph::Envelope m_curlNoiseAmount;
    Scenegraph::Envelope m_noiseSize;
    D3D11::VolumeTexture* m_positionVolume = nullptr; // borrowed
    Core::Matrix44 m_gridToWorld;
    Core::Matrix44 m_worldToGrid;
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
    int32_t m_solverMode = kCurlNoise;

private:
    void ReturnPositionVolume();
};

inline constexpr Scenegraph::Parameter<MeshingFluidNode> kMeshingFluidNodeParameters[] = {
        {&MeshingFluidNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&MeshingFluidNode::m_curlNoiseAmount, "Curl Noise Amount", "10.0"},
        {&MeshingFluidNode::m_noiseSize, "Noise Size", "1.0"},
};

} // namespace Tessarine::Fwd
