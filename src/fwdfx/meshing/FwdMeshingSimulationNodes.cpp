#include "fwdfx/meshing/FwdMeshingSimulationNodes.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using SimulationRequest = FXBase::PropertyRequest;

constexpr const char* kSimulationGroup = "Attributes";
constexpr const char* kReactionGrid[3] = {"Simulation Grid Width", "Simulation Grid Height", "Simulation Grid Depth"};
constexpr const char* kMeltGrid[3] = {"Grid Width", "Grid Height", "Grid Depth"};
// The modes a melt combines by: neither smooth subtraction nor offset.
constexpr MeshingCsgModeList<8> kMeltCsgModes = MeshingCsgModesWithout<8>({Fwd::kCsgSmoothSubtract, Fwd::kCsgOffset});
// The row of the custom code among the shared rows, whose text the table keeps.
constexpr size_t kCustomCodeRow = 9;

} // namespace

template <class Runtime>
template <size_t N>
MeshingSimulationNodeType<Runtime>::MeshingSimulationNodeType(const char* const (&gridNames)[3],
                                                              const PropertyChoice (&csgModes)[N])
    : m_gridNames(gridNames)
{
    using T = MeshingSimulationNodeType<Runtime>;
    using Row = FXBase::PropertyRow<Runtime, T>;
    // One table for each simulation class, built by its first node.
    static const Row kRows[] = {
            Row{kSimulationGroup, "Distance Offset", "0"}.Drives(&Runtime::m_distanceOffset),
            Row{kSimulationGroup, "CSG Mode", "1"}.Copies(&Runtime::m_csgMode).NumberedChoices(csgModes),
            Row{kSimulationGroup, "Fill Mode", "0"}.Copies(&Runtime::m_fillMode).NumberedChoices(kMeshingFillModes),
            Row{kSimulationGroup, "Shell Thickness", "0.05"}.Drives(&Runtime::m_shellThickness),
            Row{kSimulationGroup, gridNames[0], "128"}.Keeps(&T::m_gridWidth).NumberedChoices(kMeshingGridSizes),
            Row{kSimulationGroup, gridNames[1], "128"}.Keeps(&T::m_gridHeight).NumberedChoices(kMeshingGridSizes),
            Row{kSimulationGroup, gridNames[2], "128"}.Keeps(&T::m_gridDepth).NumberedChoices(kMeshingGridSizes),
            Row{kSimulationGroup, "CSG Blend Weight", "1"}.Drives(&Runtime::m_csgBlendWeight),
            Row{kSimulationGroup, "Material Colour", "1,1,1,1"}
                    .Keeps(&T::m_materialColour)
                    .Widget(SimulationRequest::WIDGET_COLOUR),
            Row{kSimulationGroup, "Custom CSG Code", ""}.Kind(FXBase::kRowText),
    };
    static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCustomCodeRow + 1);
    m_rows = &FXBase::AddPropertyRows(*this, kRows, this->m_node);
}

template <class Runtime> void MeshingSimulationNodeType<Runtime>::AddSdfShader()
{
    using T = MeshingSimulationNodeType<Runtime>;
    using Row = FXBase::PropertyRow<Runtime, T>;
    static const Row kRows[] = {
            Row{kSimulationGroup, "SDF Shader", "0"}.Keeps(&T::m_sdfShader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, this->m_node);
}

template <class Runtime> void MeshingSimulationNodeType<Runtime>::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Runtime& node = this->ApplyTarget(target);
    const MeshingGridSides grid = MeshingGrid(*this, m_gridNames, {m_gridWidth, m_gridHeight, m_gridDepth});
    node.m_gridWidth = decltype(node.m_gridWidth)(grid.m_width);
    node.m_gridHeight = decltype(node.m_gridHeight)(grid.m_height);
    node.m_gridDepth = decltype(node.m_gridDepth)(grid.m_depth);
    node.m_customCsgCode = m_rows->Values().m_texts[kCustomCodeRow];
    // Null without a compiled shader: the node takes its built-in one.
    node.m_shader.m_inUse = ShaderResource::GetShaderOf(m_sdfShader);
}

template <class Runtime> void MeshingSimulationNodeType<Runtime>::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    std::copy(m_materialColour, m_materialColour + 4, this->m_node.m_materialColour);
}

// --- "Reaction-Diffusion" -------------------------------------------------------

FwdMeshingReactionDiffusionNode::FwdMeshingReactionDiffusionNode()
    : MeshingSimulationNodeType(kReactionGrid, kMeshingCsgModesButSmoothSubtract.m_choices)
{
    using N = Fwd::MeshingReactionDiffusionNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr Row kRows[] = {
            Row{kSimulationGroup, "Initialisation Seed", "0"}.Copies(&N::m_initialisationSeed),
            Row{kSimulationGroup, "Smoothen", "0"}.Copies(&N::m_smoothen).Widget(SimulationRequest::WIDGET_CHECKBOX),
            Row::Of(kSimulationGroup, Fwd::kMeshingReactionDiffusionNodeParameters, &N::m_growthPattern),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddSdfShader();
    NameAfterType();
}

void FwdMeshingReactionDiffusionNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    const int type = event.GetType();
    // Event times are in hundredths of a second.
    if ((type == FXBase::EVENT_TIME && event.GetTime() * 0.01 < 0.001) || type == FXBase::EVENT_OUTOFRANGE ||
        type == FXBase::EVENT_RESETSTATE)
        m_node.ResetSimulation();
    FwdBaseModifier::OnEvent(event);
}

// --- "Melt" ---------------------------------------------------------------------

FwdMeshingMeltNode::FwdMeshingMeltNode() : MeshingSimulationNodeType(kMeltGrid, kMeltCsgModes.m_choices)
{
    using N = Fwd::MeshingMeltNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr Row kRows[] = {
            Row::Of(kSimulationGroup, Fwd::kMeshingMeltNodeParameters, &N::m_iterations),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddSdfShader();
    NameAfterType();
}

void FwdMeshingMeltNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
