#pragma once
// The meshing node types whose run-time nodes compute a volume on a grid of
// their own and take part in the CSG chain: "Reaction-Diffusion" (a growing
// simulation, restarted by a jump to the start, leaving the time bar or a
// reset-state event) and "Melt" (another root's field, blurred), declared
// by their catalogue rows and rows (MeshingTypeOf). Neither carries a
// transform; both declare their own CSG rows.

#include "fwd/meshing/MeshingVolumeNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

inline constexpr const char* kMeshingSimulationGroup = "Attributes";

// What the two keep for their own step: the grid, the material colour and
// the distance shader.
struct MeshingSimulationValues {
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FXBase::Resource* m_sdfShader = nullptr;
};

// The first ten rows the two share (their grid's sides named as given, the
// CSG mode offering the modes given); the custom code is the last's text.
inline constexpr size_t kMeshingSimulationCodeRow = 9;
template <class Runtime, size_t N>
constexpr std::array<FXBase::PropertyRow<Runtime, MeshingSimulationValues>, 10>
MeshingSimulationRows(const char* const (&grid)[3], const PropertyChoice (&csgModes)[N])
{
    using V = MeshingSimulationValues;
    using Row = FXBase::PropertyRow<Runtime, V>;
    constexpr const char* g = kMeshingSimulationGroup;
    return {
            Row{g, "Distance Offset", "0"}.Drives(&Runtime::m_distanceOffset),
            Row{g, "CSG Mode", "1"}.Copies(&Runtime::m_csgMode).NumberedChoices(csgModes),
            Row{g, "Fill Mode", "0"}.Copies(&Runtime::m_fillMode).NumberedChoices(kMeshingFillModes),
            Row{g, "Shell Thickness", "0.05"}.Drives(&Runtime::m_shellThickness),
            Row{g, grid[0], "128"}.Keeps(&V::m_gridWidth).NumberedChoices(kMeshingGridSizes),
            Row{g, grid[1], "128"}.Keeps(&V::m_gridHeight).NumberedChoices(kMeshingGridSizes),
            Row{g, grid[2], "128"}.Keeps(&V::m_gridDepth).NumberedChoices(kMeshingGridSizes),
            Row{g, "CSG Blend Weight", "1"}.Drives(&Runtime::m_csgBlendWeight),
            Row{g, "Material Colour", "1,1,1,1"}
                    .Keeps(&V::m_materialColour)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Row{g, "Custom CSG Code", ""}.Kind(FXBase::kRowText),
    };
}
// The distance shader's row, after the type's own.
template <class Runtime>
constexpr FXBase::PropertyRow<Runtime, MeshingSimulationValues> MeshingSimulationShaderRow()
{
    return FXBase::PropertyRow<Runtime, MeshingSimulationValues>{kMeshingSimulationGroup, "SDF Shader", "0"}
            .Keeps(&MeshingSimulationValues::m_sdfShader)
            .Accepts(kShaderResourceTypes);
}

template <class Self, class Runtime>
class MeshingSimulationNodeType : public MeshingTypeOf<Self, FwdBaseModifier, Runtime, MeshingSimulationValues> {
public:
    // The grid (brought within the meshing limits), the custom code and the
    // shader in use into the run-time node.
    void ApplyOwn(Runtime& node);
    // The base's update, then the material colour into the run-time node.
    void Update(FXBase::UpdateContext& context) override
    {
        FwdBaseModifier::Update(context);
        std::copy(this->m_materialColour, this->m_materialColour + 4, this->m_node.m_materialColour);
    }
};

inline constexpr const char* kMeshingReactionGrid[3] = {"Simulation Grid Width", "Simulation Grid Height",
                                                        "Simulation Grid Depth"};

// A document-side class for values it keeps itself, events it handles.
class FwdMeshingReactionDiffusionNode
    : public MeshingSimulationNodeType<FwdMeshingReactionDiffusionNode, Fwd::MeshingReactionDiffusionNode> {
public:
    using N = Fwd::MeshingReactionDiffusionNode;
    using Row = FXBase::PropertyRow<N, MeshingSimulationValues>;
    static constexpr const char* kClassId = "1F878483-E2F0-4641-878A-E3F777B9F03B";
    static constexpr const char* kTypeName = "Meshing Reaction-Diffusion";
    static constexpr const char* const (&kGridNames)[3] = kMeshingReactionGrid;
    static constexpr auto kShared =
            MeshingSimulationRows<N>(kMeshingReactionGrid, kMeshingCsgModesButSmoothSubtract.m_choices);
    static constexpr Row kRows[] = {
            kShared[0], kShared[1], kShared[2], kShared[3], kShared[4],
            kShared[5], kShared[6], kShared[7], kShared[8], kShared[9],
            Row{kMeshingSimulationGroup, "Initialisation Seed", "0"}.Copies(&N::m_initialisationSeed),
            Row{kMeshingSimulationGroup, "Smoothen", "0"}
                    .Copies(&N::m_smoothen)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of(kMeshingSimulationGroup, Fwd::kMeshingReactionDiffusionNodeParameters, &N::m_growthPattern),
            MeshingSimulationShaderRow<N>(),
    };

    // A jump to the start (below 0.001 s), leaving the time bar or a
    // reset-state event restarts the simulation.
    void OnEvent(FXBase::Event& event) override;
};

inline constexpr const char* kMeshingMeltGrid[3] = {"Grid Width", "Grid Height", "Grid Depth"};
// The modes a melt combines by: neither smooth subtraction nor offset.
inline constexpr MeshingCsgModeList<8> kMeshingMeltCsgModes =
        MeshingCsgModesWithout<8>({Fwd::kCsgSmoothSubtract, Fwd::kCsgOffset});

// A document-side class for values it keeps itself, events it handles.
class FwdMeshingMeltNode : public MeshingSimulationNodeType<FwdMeshingMeltNode, Fwd::MeshingMeltNode> {
public:
    using N = Fwd::MeshingMeltNode;
    using Row = FXBase::PropertyRow<N, MeshingSimulationValues>;
    static constexpr const char* kClassId = "8FD5BDC6-4B74-4983-BB54-6EA5F07F460E";
    static constexpr const char* kTypeName = "Meshing Melt";
    static constexpr const char* const (&kGridNames)[3] = kMeshingMeltGrid;
    static constexpr auto kShared = MeshingSimulationRows<N>(kMeshingMeltGrid, kMeshingMeltCsgModes.m_choices);
    static constexpr Row kRows[] = {
            kShared[0], kShared[1], kShared[2], kShared[3], kShared[4],
            kShared[5], kShared[6], kShared[7], kShared[8], kShared[9],
            Row::Of(kMeshingSimulationGroup, Fwd::kMeshingMeltNodeParameters, &N::m_iterations),
            MeshingSimulationShaderRow<N>(),
    };

    // The melt keeps no state that an event resets.
    void OnEvent(FXBase::Event& event) override;
};

} // namespace Tessarine::FwdFX
