#pragma once
// "Heightmap Generator": the procedural root that renders its modelling
// tree as a tessellated terrain following a focus node. "Attributes" give
// the template shader, the map size (used within 16..8192), the terrain's
// scale, tessellation and contour settings, the hemisphere colours and
// whether the maps are made anew every frame; "Material" the terrain's own
// material. Declared by its catalogue row and rows (MeshingTypeOf).

#include "fwd/meshing/MeshingHeightmapGeneratorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct MeshingHeightmapGeneratorValues {
    FXBase::Resource* m_shader = nullptr;
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    float m_hemisphereColour0[4] = {1, 1, 1, 1};
    float m_hemisphereColour1[4] = {1, 1, 1, 1};
};

// A document-side class for answers of its own, values it keeps itself, an
// update step of its own, an apply step of its own, property changes it
// handles.
class FwdMeshingHeightmapGeneratorNode
    : public MeshingTypeOf<FwdMeshingHeightmapGeneratorNode, FwdBaseNode, Fwd::MeshingHeightmapGeneratorNode,
                           MeshingHeightmapGeneratorValues> {
public:
    using N = Fwd::MeshingHeightmapGeneratorNode;
    using V = MeshingHeightmapGeneratorValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "5CDA01FF-E6E7-4b0a-9FD5-A447E5C508C5";
    static constexpr const char* kTypeName = "Heightmap Generator";
    static constexpr int32_t kNodeShape = kMeshingRootNodeShape;
    static constexpr bool kReleasesOutOfRange = true;
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kMaterial = "Material";
    static constexpr const char* kGridWidth = "Grid Width";
    static constexpr const char* kGridHeight = "Grid Height";
    static constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
    static constexpr PropertyChoice kGridSizes[] = {{64, "64"},     {128, "128"},   {256, "256"},   {512, "512"},
                                                    {1024, "1024"}, {2048, "2048"}, {4096, "4096"}, {8192, "8192"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{kAttributes, kGridWidth, "128"}.Keeps(&V::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kAttributes, kGridHeight, "128"}.Keeps(&V::m_gridHeight).NumberedChoices(kGridSizes),
            Row::Of(kAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_heightmapScale),
            Row::Of(kAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_tessellationDistanceScale),
            Row::Of(kAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_maxTessellation),
            Row::Of(kAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_shaderLodDistance),
            Row::Of(kAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_visible),
            Row::Of(kAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_renderContoursBlend),
            Row::Of(kAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_contourSpacing),
            Row::Of(kAttributes, Fwd::kMeshingHeightmapGeneratorNodeParameters, &N::m_constantColourBlend),
            Row{kAttributes, "Hemisphere Colour 0", "1,1,1,1"}.Keeps(&V::m_hemisphereColour0).Widget(kColourWidget),
            Row{kAttributes, "Hemisphere Colour 1", "1,1,1,1"}.Keeps(&V::m_hemisphereColour1).Widget(kColourWidget),
            Row{kAttributes, "Always Regenerate", "1"}
                    .Copies(&N::m_alwaysRegenerate)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    // The baked shader's property, then the material's.
    FwdMeshingHeightmapGeneratorNode();

    // The shader in use, the maps' size (within the limits), the
    // hemisphere colours and the material.
    void ApplyOwn(N& node);
    // Keeps the generated effect in the document ("Internal"/"Baked Shader").
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    MeshingBakedShader m_bakedShader{*this};
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
