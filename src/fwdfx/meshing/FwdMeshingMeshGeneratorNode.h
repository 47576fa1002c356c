#pragma once
// "Procedural Meshing": the procedural root that turns its modelling tree
// into a lit triangle mesh built in blocks on the GPU every frame and drawn
// with the default uber shader. "Attributes" give the template shader, the
// grid in voxels (pushed as blocks of 16: at least 4, at most 64), the
// smoothing, the normals and the vertex attributes; "Material" the
// surface's own material. It offers no actions: the meshing-animation
// bake belongs to the marching-cubes root. Declared by its catalogue row and
// rows (MeshingTypeOf).

#include "fwd/meshing/MeshingMeshGeneratorNode.h"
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

struct MeshingMeshGeneratorValues {
    FXBase::Resource* m_generatorShader = nullptr;
    int32_t m_gridWidth = 256;
    int32_t m_gridHeight = 256;
    int32_t m_gridDepth = 256;
};

// A document-side class for answers of its own, values it keeps itself, an
// update step of its own, an apply step of its own, property changes it
// handles.
class FwdMeshingMeshGeneratorNode
    : public MeshingTypeOf<FwdMeshingMeshGeneratorNode, FwdBaseNode, Fwd::MeshingMeshGeneratorNode,
                           MeshingMeshGeneratorValues> {
public:
    using N = Fwd::MeshingMeshGeneratorNode;
    using V = MeshingMeshGeneratorValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "62DE7420-0C52-4AAE-B55F-B31845480A59";
    static constexpr const char* kTypeName = "Procedural Meshing";
    static constexpr int32_t kNodeShape = kMeshingRootNodeShape;
    static constexpr bool kReleasesOutOfRange = true;
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kMaterial = "Material";
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr PropertyChoice kGridSizes[] = {{64, "64"},   {128, "128"}, {160, "160"}, {192, "192"},
                                                    {224, "224"}, {256, "256"}, {320, "320"}, {384, "384"},
                                                    {448, "448"}, {512, "512"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Generator Shader", "0"}.Keeps(&V::m_generatorShader).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Grid Width", "256"}.Keeps(&V::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kAttributes, "Grid Height", "256"}.Keeps(&V::m_gridHeight).NumberedChoices(kGridSizes),
            Row{kAttributes, "Grid Depth", "256"}.Keeps(&V::m_gridDepth).NumberedChoices(kGridSizes),
            Row::Of(kAttributes, Fwd::kMeshingMeshGeneratorNodeParameters, &N::m_errorTolerance),
            Row::Of(kAttributes, Fwd::kMeshingMeshGeneratorNodeParameters, &N::m_smoothingIterations),
            Row{kAttributes, "HQ Smoothing", "0"}.Copies(&N::m_hqSmoothing).Widget(kCheckBox),
            Row{kAttributes, "Distance Field Normals", "0"}.Copies(&N::m_distanceFieldNormals).Widget(kCheckBox),
            Row{kAttributes, "Seal Boundaries", "0"}.Copies(&N::m_sealBoundaries).Widget(kCheckBox),
            Row{kAttributes, "Generate Colours", "0"}.Copies(&N::m_generateColours).Widget(kCheckBox),
            Row{kAttributes, "Generate UVs", "0"}.Copies(&N::m_generateUVs).Widget(kCheckBox),
            Row::Of(kAttributes, Fwd::kMeshingMeshGeneratorNodeParameters, &N::m_visible),
            Row{kAttributes, "Tessellation Enabled", "0"}.Copies(&N::m_tessellationEnabled).Widget(kCheckBox),
            Row::Of(kAttributes, Fwd::kMeshingMeshGeneratorNodeParameters, &N::m_maxTessellationFactor),
    };

    // The material's properties, then the baked shader's property.
    FwdMeshingMeshGeneratorNode();

    // The shader in use, the material and the grid as blocks.
    void ApplyOwn(N& node);
    // Keeps the generated effect in the document ("Internal"/"Baked Shader").
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    FXBase::MaterialPropertyGroup m_material;
    MeshingBakedShader m_bakedShader{*this};
};

} // namespace Tessarine::FwdFX
