#include "fwdfx/meshing/FwdMeshingParticleNodes.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using MeshingParticleNodesRequest = FXBase::PropertyRequest;

constexpr const char* kParticleGroup = "Attributes";
constexpr const char* kBlobSoftness = "Blob Softness";
constexpr const char* kFieldMode = "Field Mode";

} // namespace

template <class Runtime> void MeshingParticleNodeType<Runtime>::AddColourSwitch()
{
    using Row = FXBase::PropertyRow<Runtime>;
    static constexpr Row kRows[] = {
            Row{kParticleGroup, "Use Particle Colours", "0"}
                    .Copies(&Runtime::m_useParticleColours)
                    .NumberedChoices(kNoYesChoices),
    };
    FXBase::AddPropertyRows(*this, kRows, this->m_node);
}

template <class Runtime> void MeshingParticleNodeType<Runtime>::AddSharedRows(bool smoothSubtract)
{
    using T = MeshingParticleNodeType<Runtime>;
    using Row = FXBase::PropertyRow<Runtime, T>;
    static constexpr auto kAllModes = MeshingCsgPairRows<Runtime>(kParticleGroup, kMeshingCsgModes);
    static constexpr auto kNoSmoothSubtract =
            MeshingCsgPairRows<Runtime>(kParticleGroup, kMeshingCsgModesButSmoothSubtract.m_choices);
    static const Row kRows[] = {
            Row{kParticleGroup, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kParticleGroup, "Material Colour", "1,1,1,1"}.Keeps(&T::m_materialColour).Widget(MeshingParticleNodesRequest::WIDGET_COLOUR),
    };
    const auto& csg = smoothSubtract ? kAllModes : kNoSmoothSubtract;
    FXBase::AddPropertyRows(*this, csg.data(), csg.size(), &this->m_node);
    FXBase::AddPropertyRows(*this, kRows, this->m_node);
}

template <class Runtime> void MeshingParticleNodeType<Runtime>::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // Null without a compiled shader: the node takes its built-in one.
    this->ApplyTarget(target).m_shader.m_inUse = ShaderResource::GetShaderOf(m_shader);
}

template <class Runtime> void MeshingParticleNodeType<Runtime>::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    std::copy(m_materialColour, m_materialColour + 4, this->m_node.m_materialColour);
}

// --- "Particles" ----------------------------------------------------------------

FwdMeshingParticleNode::FwdMeshingParticleNode()
{
    using N = Fwd::MeshingParticleNode2;
    using Row = FXBase::PropertyRow<N>;
    static constexpr Row kSizes[] = {
            Row::Of(kParticleGroup, Fwd::kMeshingParticleNode2Parameters, &N::m_particleSize).Default("0.1"),
            Row::Of(kParticleGroup, Fwd::kMeshingParticleNode2Parameters, &N::m_blobSoftness),
            Row::Of(kParticleGroup, Fwd::kMeshingParticleNode2Parameters, &N::m_sizeRandomness),
            Row::Of(kParticleGroup, Fwd::kMeshingParticleNode2Parameters, &N::m_errorDistance),
    };
    static constexpr PropertyChoice kFieldModes[] = {{0, "Spheres"}, {1, "Blobs"}};
    static constexpr Row kField[] = {
            Row{kParticleGroup, kFieldMode, "0"}.Copies(&N::m_fieldMode).NumberedChoices(kFieldModes),
    };
    FXBase::AddPropertyRows(*this, kSizes, m_node);
    AddColourSwitch();
    FXBase::AddPropertyRows(*this, kField, m_node);
    AddSharedRows(true);
    NameAfterType();
}

bool FwdMeshingParticleNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == MeshingParticleNodesRequest::REQUEST_ENABLED && request.m_property &&
        request.m_property->GetName() == kBlobSoftness) {
        // Read from the property: the member is refreshed only when evaluated.
        const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kParticleGroup, kFieldMode));
        request.m_enabled = mode && int32_t(mode->GetChannelValue(0)) == 1;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

// --- "Particles As Primitives" --------------------------------------------------

FwdMeshingParticleSphereNode::FwdMeshingParticleSphereNode()
{
    using N = Fwd::MeshingParticleSphereNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr Row kSizes[] = {
            Row::Of(kParticleGroup, Fwd::kMeshingParticleSphereNodeParameters, &N::m_particleSize).Default("0.1"),
            Row::Of(kParticleGroup, Fwd::kMeshingParticleSphereNodeParameters, &N::m_potentialCutoff),
    };
    static constexpr PropertyChoice kPrimitives[] = {
            {0, "Spheres"}, {1, "Blobs"}, {2, "Boxes"}, {3, "Torus"}, {4, "Prisms"}, {5, "Hex Prisms"},
    };
    static constexpr Row kPrimitive[] = {
            Row{kParticleGroup, "Primitive Type", "0"}.Copies(&N::m_primitiveType).NumberedChoices(kPrimitives),
    };
    FXBase::AddPropertyRows(*this, kSizes, m_node);
    AddColourSwitch();
    FXBase::AddPropertyRows(*this, kPrimitive, m_node);
    AddSharedRows(false);
    NameAfterType("Particles As Primitives");
}

// --- "Fluid Affector" -----------------------------------------------------------

FwdMeshingFluidNode::FwdMeshingFluidNode()
{
    using N = Fwd::MeshingFluidNode;
    using T = FwdMeshingFluidNode;
    using Row = FXBase::PropertyRow<N, T>;
    static constexpr PropertyChoice kSolverModes[] = {{0, "Solver"}, {1, "Curl Noise"}};
    static constexpr PropertyChoice kGridSizes[] = {{32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};
    static const Row kRows[] = {
            Row{kParticleGroup, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row::Of(kParticleGroup, Fwd::kMeshingFluidNodeParameters, &N::m_simulationSpeed)
                    .Named("Fluid Simulation Speed"),
            Row::Of(kParticleGroup, Fwd::kMeshingFluidNodeParameters, &N::m_curlNoiseAmount),
            Row::Of(kParticleGroup, Fwd::kMeshingFluidNodeParameters, &N::m_noiseSize),
            Row{kParticleGroup, "Solver Mode", "1"}.Copies(&N::m_solverMode).NumberedChoices(kSolverModes),
            Row{kParticleGroup, kFluidGridNames[0], "128"}.Keeps(&T::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kParticleGroup, kFluidGridNames[1], "128"}.Keeps(&T::m_gridHeight).NumberedChoices(kGridSizes),
            Row{kParticleGroup, kFluidGridNames[2], "128"}.Keeps(&T::m_gridDepth).NumberedChoices(kGridSizes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

void FwdMeshingFluidNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingFluidNode& node = ApplyTarget(target);
    // Null without a compiled shader: the solver draws with its own.
    node.m_solver.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    const MeshingGridSides grid = MeshingGrid(*this, kFluidGridNames, {m_gridWidth, m_gridHeight, m_gridDepth});
    node.m_gridWidth = decltype(node.m_gridWidth)(grid.m_width);
    node.m_gridHeight = decltype(node.m_gridHeight)(grid.m_height);
    node.m_gridDepth = decltype(node.m_gridDepth)(grid.m_depth);
}

} // namespace Tessarine::FwdFX
