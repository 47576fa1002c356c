#pragma once
// "Marching Cubes Meshing": the procedural root that turns its modelling
// tree into a lit triangle mesh every frame. Its "Attributes" give the
// shaders, the grid, the mesh generation method and the refinement, its
// "Collapsing" group the edge collapse, and its "Material" group the
// surface's own material. The generated shader is compiled by the run-time
// root, never stored in the document. Declared by its catalogue row and
// rows (MeshingTypeOf); the material's properties come between its rows.

#include "fwd/meshing/MarchingCubesMeshingNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What a surface root's own step reads: its three shaders, its grid and
// (the marching-cubes root's) its mesh generation method.
struct MeshingSurfaceRootValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_marchingCubesShader = nullptr;
    FXBase::Resource* m_lightingShader = nullptr;
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
    int32_t m_meshGenerationMethod = 0;
};

// The three shader rows a surface root starts with.
template <class Runtime> struct MeshingSurfaceRootShaderRows {
    using V = MeshingSurfaceRootValues;
    using Row = FXBase::PropertyRow<Runtime, V>;
    static constexpr Row kShader = Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes);
    static constexpr Row kMarchingCubesShader =
            Row{"Attributes", "Marching Cubes Shader", "0"}.Keeps(&V::m_marchingCubesShader).Accepts(kShaderResourceTypes);
    static constexpr Row kLightingShader =
            Row{"Attributes", "Lighting Shader", "0"}.Keeps(&V::m_lightingShader).Accepts(kShaderResourceTypes);
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, property changes it handles, actions of its own.
class FwdMarchingCubesMeshingNode
    : public MeshingTypeOf<FwdMarchingCubesMeshingNode, FwdBaseNode, Fwd::MarchingCubesMeshingNode,
                           MeshingSurfaceRootValues> {
public:
    using N = Fwd::MarchingCubesMeshingNode;
    using V = MeshingSurfaceRootValues;
    using Row = FXBase::PropertyRow<N, V>;
    using Shaders = MeshingSurfaceRootShaderRows<N>;
    static constexpr const char* kClassId = "57D5D9EE-1E0B-4b5b-8D78-23F50FB62947";
    static constexpr const char* kTypeName = "Marching Cubes Renderer";
    static constexpr const char* kNodeName = "Marching Cubes Meshing";
    static constexpr int32_t kNodeShape = kMeshingRootNodeShape;
    static constexpr bool kReleasesOutOfRange = true;
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kCollapsing = "Collapsing";
    static constexpr const char* kMaterial = "Material";
    static constexpr const char* kGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
    static constexpr PropertyChoice kGridSizes[] = {{64, "64"},   {96, "96"},   {128, "128"}, {160, "160"},
                                                    {192, "192"}, {224, "224"}, {256, "256"}};
    static constexpr PropertyChoice kMethods[] = {
            {0, "Marching Cubes"}, {1, "Surface Nets"}, {2, "Sparse Octree Surface Nets"}};
    static constexpr Row kRows[] = {
            Shaders::kShader,
            Shaders::kMarchingCubesShader,
            Shaders::kLightingShader,
            Row{kAttributes, kGridNames[0], "128"}.Keeps(&V::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kAttributes, kGridNames[1], "128"}.Keeps(&V::m_gridHeight).NumberedChoices(kGridSizes),
            Row{kAttributes, kGridNames[2], "128"}.Keeps(&V::m_gridDepth).NumberedChoices(kGridSizes),
            Row::Of(kAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_smoothingIterations),
            Row::Of(kAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_normalSmoothing),
            Row{kAttributes, "Subdivision Iterations", "0"}.Copies(&N::m_subdivisionIterations),
            Row{kAttributes, "Mesh Generation Method", "0"}
                    .Keeps(&V::m_meshGenerationMethod)
                    .NumberedChoices(kMethods),
            Row{kAttributes, "Optimise Field Generation", "1"}
                    .Copies(&N::m_optimiseFieldGeneration)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of(kAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_relaxIterations),
            Row::Of(kAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_previousFrameFeedback),
            Row::Of(kAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_visible),
            Row{kAttributes, "Tessellation Enabled", "0"}
                    .Copies(&N::m_tessellationEnabled)
                    .NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_maxTessellationFactor),
            Row::Of(kCollapsing, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_collapseEdgeIterations),
            Row::Of(kCollapsing, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_maxCollapseEdgeLength).Default("1"),
            Row::Of(kCollapsing, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_collapseWeightingNoiseScale)
                    .Named("Collapse Weight Noise Scale")
                    .Default("20"),
    };
    // After the material's properties.
    static constexpr FXBase::PropertyRow<N> kColourRows[] = {
            FXBase::PropertyRow<N>{kMaterial, "Colours Enabled", "0"}
                    .Copies(&N::m_coloursEnabled)
                    .NumberedChoices(kNoYesChoices),
    };

    // The material's properties, then the colour switch.
    FwdMarchingCubesMeshingNode();

    // The shaders in use, the material, the grid (brought within the
    // meshing limits) and the mesh generation method.
    void ApplyOwn(N& node);
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // "Bake Sequence": the root's surface over the node's time bar into a
    // ".mba" file the save dialog names (cancelled: nothing).
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    // True when a file was written.
    bool BakeMeshingAnimation(void* ownerWindow = nullptr);

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
