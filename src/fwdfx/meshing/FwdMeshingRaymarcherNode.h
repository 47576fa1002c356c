#pragma once
// "Meshing Raymarcher": the procedural root that draws its modelling tree
// by ray marching into the G-buffer. Its "Attributes" give the shaders, the
// grid the modelling nodes sample their volumes on, and the visibility; its
// "Material" group the surface's material. The generated shader is
// compiled by the run-time root, never stored in the document. Declared by its catalogue row and
// rows (MeshingTypeOf); the material's properties come between its rows.

#include "fwd/meshing/MeshingRaymarcherNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/FwdMarchingCubesMeshingNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, property changes it handles.
class FwdMeshingRaymarcherNode
    : public MeshingTypeOf<FwdMeshingRaymarcherNode, FwdBaseNode, Fwd::MeshingRaymarcherNode, MeshingSurfaceRootValues> {
public:
    using N = Fwd::MeshingRaymarcherNode;
    using V = MeshingSurfaceRootValues;
    using Row = FXBase::PropertyRow<N, V>;
    using Shaders = MeshingSurfaceRootShaderRows<N>;
    static constexpr const char* kClassId = "E9050BC9-5E53-4787-A02E-4BD116274D05";
    static constexpr const char* kTypeName = "Meshing Raymarcher";
    static constexpr bool kReleasesOutOfRange = true;
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kMaterial = "Material";
    static constexpr const char* kGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
    static constexpr PropertyChoice kGridSizes[] = {{64, "64"}, {128, "128"}, {256, "256"}};
    static constexpr Row kRows[] = {
            Shaders::kShader,
            Shaders::kMarchingCubesShader,
            Shaders::kLightingShader,
            Row{kAttributes, kGridNames[0], "128"}.Keeps(&V::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kAttributes, kGridNames[1], "128"}.Keeps(&V::m_gridHeight).NumberedChoices(kGridSizes),
            Row{kAttributes, kGridNames[2], "128"}.Keeps(&V::m_gridDepth).NumberedChoices(kGridSizes),
            Row::Of(kAttributes, Fwd::kMeshingRaymarcherNodeParameters, &N::m_previousFrameFeedback),
            Row::Of(kAttributes, Fwd::kMeshingRaymarcherNodeParameters, &N::m_visible),
    };
    // After the material's properties.
    static constexpr FXBase::PropertyRow<N> kColourRows[] = {
            FXBase::PropertyRow<N>{kMaterial, "Colours Enabled", "0"}
                    .Copies(&N::m_coloursEnabled)
                    .NumberedChoices(kNoYesChoices),
    };

    // The material's properties, then the colour switch.
    FwdMeshingRaymarcherNode();

    // The shaders in use, the material and the grid (brought within the
    // meshing limits).
    void ApplyOwn(N& node);
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
