/*
 * Each call of PrepareGridResources scales the context's time and step, restarts or borrows the
 * position volume, and lets the solver advance it; SetGeneratorParameters then hands the volume
 * and the two grid matrices to the shader. Both work on the same members, so preparation has to
 * come first in a frame. The volume is on loan from FluidPass and goes back on a restart, in
 * ReleaseFrameResources and in the destructor. If none can be borrowed, the step is skipped and
 * the next call tries again.
 */
#include "fwd/meshing/MeshingFluidNode.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/fields/FluidSolverChild.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingFluidNodeListed =
        Scenegraph::ListParameterTable("MeshingFluidNode", kMeshingFluidNodeParameters);

} // namespace

namespace {

constexpr Platform::Gpu::Format kFluidPositionFormat = Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;

// The world transform of the first linked node of input, else node's own.
const Core::Matrix44& MeshingFluidBoxTransform(const Scenegraph::NodeInput& input, const Scenegraph::Node& node)
{
    // A missing link and a link that yields no node both fall back to the node's own matrix. The
    // result refers into one of the two nodes, and PrepareGridResources copies it.
    Scenegraph::BaseNode* box = input.GetNumLinks() ? input.GetNode(0) : nullptr;
    return box ? box->m_worldMatrix : node.m_worldMatrix;
}

} // namespace

MeshingFluidNode::MeshingFluidNode()
{
    Scenegraph::NameParameters(*this, kMeshingFluidNodeParameters);
    m_csgMode = kCsgUnion;
}

MeshingFluidNode::~MeshingFluidNode() { ReturnPositionVolume(); }

void MeshingFluidNode::ReturnPositionVolume() { FluidPass::ReturnVolume(m_positionVolume); }

void MeshingFluidNode::ReleaseFrameResources()
{
    ReturnPositionVolume();
    m_solver.ReleaseFrameResources();
    MeshingBaseNode::ReleaseFrameResources();
}

int32_t MeshingFluidNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    return 1 + Node::GetNodeInputs(out);
}

int32_t MeshingFluidNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    // The fluid's own envelopes come ahead of the base's.
    const int32_t own = Scenegraph::ListParameters(out, *this, kMeshingFluidNodeParameters);
    return own + MeshingBaseNode::GetEnvelopes(out);
}

void MeshingFluidNode::PrepareGridResources(RenderContext* context, const Core::Matrix44&, int32_t, int32_t, int32_t,
                                            int32_t, int32_t)
{
    if (!context) return;
    const float savedTime = context->m_time;
    const float savedStep = context->m_deltaTime;
    const float speed = m_simulationSpeed.GetValue();
    float step = savedStep * speed;
    // The start time counts hundredths: at context time 3, start 100 and speed 2 the local time is
    // (3 - 1) x 2 = 4. The context carries this time and the step to the solver, and both are put
    // back at the end.
    const float localTime = (savedTime - float(m_startTime) * 0.01f) * speed;
    context->m_time = localTime;

    const uint32_t w = uint32_t(std::max(m_gridWidth, 1)), h = uint32_t(std::max(m_gridHeight, 1)),
                   d = uint32_t(std::max(m_gridDepth, 1));
    m_solver.SetGridSize(w, h, d, 0, 0, 0);
    m_gridToWorld = MeshingFluidBoxTransform(m_boundingBox, *this);
    m_worldToGrid = ProceduralShaderGenerator::Inverse(m_gridToWorld);

    // Dropping the volume makes the test below borrow and seed a new one in the same call, so each
    // frame under the restart time begins from unmoved positions.
    if (localTime < kRestartTime) {
        ReturnPositionVolume();
        m_solver.ReleaseFrameResources();
    }
    if (!m_positionVolume) {
        m_positionVolume = FluidPass::BorrowVolume(w, h, d, kFluidPositionFormat);
        if (m_positionVolume) m_solver.GeneratePositionBuffer(&m_positionVolume, context);
    }
    // A zero or negative step, as with speed 0, leaves the positions where they are. Otherwise a
    // step of 0.004 is raised to 1/60 and one of 0.5 is cut to 0.1.
    if (m_positionVolume && step > 0.0f) {
        step = std::clamp(step, kMinStep, kMaxStep);
        context->m_deltaTime = step;
        if (m_solverMode == kCurlNoise) {
            m_solver.RenderCurlNoise(m_noiseSize.GetValue(), &m_positionVolume, context, m_curlNoiseAmount.GetValue());
        } else if (m_solverMode == kFluidSimulation) {
            m_solver.StepOwnVelocity(context);
            m_solver.Advect(&m_positionVolume, nullptr, context, true);
            // Field emitters and affectors below the node drive the flow
            // (FluidSolverChild): they act on the solver's velocity for the
            // next step, each at its own local time.
            for (uint32_t i = 0; i < GetNumChildren(); ++i) {
                Scenegraph::BaseNode* child = GetChild(i);
                if (!child || !child->m_enabled || !child->IsKindOf(kSolverChildPrime)) continue;
                auto* solverChild = dynamic_cast<FluidSolverChild*>(child);
                if (!solverChild) continue;
                // localTime already includes the speed, and both start times are in hundredths:
                // parent start 100, localTime 4 and child start 300 give 1 + 4 - 3 = 2.
                const float childTime = float(m_startTime) * 0.01f + localTime - float(child->m_startTime) * 0.01f;
                solverChild->ActOnFluidSolver(m_solver, context, m_worldToGrid, childTime);
            }
        }
    }
    context->m_time = savedTime;
    context->m_deltaTime = savedStep;
}

void MeshingFluidNode::SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame)
{
    if (D3D11::ShaderParam* p = record.Param(MeshingNodeRecord::kSlot2)) p->SetMatrix(m_worldToGrid);
    if (D3D11::ShaderParam* p = record.Param(MeshingNodeRecord::kTransform)) p->SetMatrix(m_gridToWorld);
    if (D3D11::ShaderParam* p = record.Param(MeshingNodeRecord::kTexture)) p->SetVolumeTexture(m_positionVolume);
    if (D3D11::ShaderParam* p = record.Param(MeshingNodeRecord::kEnabled))
        p->SetUInt(ProceduralShaderGenerator::EnabledAt(this, frame.time));
}

} // namespace Tessarine::Fwd
