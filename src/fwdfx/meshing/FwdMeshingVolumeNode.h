#pragma once
// "Procedural Volume" and "Voxel Root": the procedural roots that draw their
// modelling tree as a sampled volume lit along the light's direction and as
// a translucent lit voxel volume. Both have the same "Attributes",
// "Lighting" and "Field Generation" groups (the last two also found under
// their older name "Attributes"): the shader, colours, lighting and grid;
// the voxel root adds "Apply Baked Shadows" and "Half Size Render". Their
// "Internal" group keeps the compiled generated shader in the document, so
// that a loaded project renders without compiling. Both are declared beside
// their run-time classes; their layer (FwdMeshingVolumeRootType) keeps the
// shader, colours, grid and baked shader.

#include "fwd/meshing/MeshingVolumeNode.h"
#include "fwd/meshing/MeshingVoxelNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct MeshingVolumeRootValues {
    FXBase::Resource* m_shader = nullptr;
    float m_voxelColour[4] = {1, 1, 1, 1};
    float m_hemisphereColour0[4] = {0.5f, 0.5f, 0.5f, 1};
    float m_hemisphereColour1[4] = {0.4f, 0.4f, 0.4f, 1};
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
};

inline constexpr const char* kMeshingVolumeAttributes = "Attributes";
inline constexpr const char* kMeshingVolumeLighting = "Lighting";
inline constexpr const char* kMeshingVolumeFieldGeneration = "Field Generation";
inline constexpr const char* kMeshingVolumeGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
inline constexpr PropertyChoice kMeshingVolumeGridSizes[] = {{64, "64"}, {128, "128"}, {256, "256"}};

// The two roots' rows: the shared ones first (kRows), a declaration's own
// (its kVolumeRootRows, where it has any), the grid's last (kGridRows).
template <class Self, class Runtime>
class FwdMeshingVolumeRootType : public MeshingTypeOf<Self, FwdBaseNode, Runtime, MeshingVolumeRootValues> {
public:
    using N = Runtime;
    using V = MeshingVolumeRootValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr bool kReleasesOutOfRange = true;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
    static constexpr const char* kAttr = kMeshingVolumeAttributes;
    static constexpr const char* kLight = kMeshingVolumeLighting;
    static constexpr Row kRows[] = {
            Row{kAttr, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{kAttr, "Colour", "1,1,1,1"}.Keeps(&V::m_voxelColour).Widget(kColourWidget),
            Row{kLight, "Hemisphere Colour 0", "0.5,0.5,0.5,1"}.Keeps(&V::m_hemisphereColour0).Widget(kColourWidget),
            Row{kLight, "Hemisphere Colour 1", "0.4,0.4,0.4,1"}.Keeps(&V::m_hemisphereColour1).Widget(kColourWidget),
            Row{kLight, "Shadow Absorb", "1"}.Drives(&N::m_shadowAbsorb),
            Row{kLight, "Ambient Occlusion Distance", "0.6"}.Drives(&N::m_ambientOcclusionDistance),
            Row{kLight, "Ambient Occlusion Amount", "0.7"}.Drives(&N::m_ambientOcclusionAmount),
            Row{kLight, "Lighting Brightness", "1"}.Drives(&N::m_lightingBrightness),
            Row{kAttr, "Visible", "1.0"}.Drives(&N::m_visible),
            Row{kAttr, "Distance Alpha Scale", "0.1"}.Drives(&N::m_distanceAlphaScale),
            Row{kAttr, "Sort Key Bias", "0"}.Copies(&N::m_sortKeyBias),
            Row{kAttr, "Render To Screen", "1"}.Copies(&N::m_renderToScreen).Widget(kCheckBox),
            Row{kAttr, "Render Shadows", "1"}.Copies(&N::m_renderShadows).Widget(kCheckBox),
            Row{kAttr, "Render Ambient Occlusion", "1"}.Copies(&N::m_renderAmbientOcclusion).Widget(kCheckBox),
    };
    static constexpr const char* kField = kMeshingVolumeFieldGeneration;
    static constexpr Row kGridRows[] = {
            Row{kField, kMeshingVolumeGridNames[0], "128"}.Keeps(&V::m_gridWidth).NumberedChoices(kMeshingVolumeGridSizes),
            Row{kField, kMeshingVolumeGridNames[1], "128"}.Keeps(&V::m_gridHeight).NumberedChoices(kMeshingVolumeGridSizes),
            Row{kField, kMeshingVolumeGridNames[2], "128"}.Keeps(&V::m_gridDepth).NumberedChoices(kMeshingVolumeGridSizes),
            Row{kField, "Previous Frame Feedback", "0"}.Drives(&N::m_previousFrameFeedback),
    };

    // The declaration's rows and the grid's after the shared ones, then the
    // baked shader's property; the two groups are also found under their
    // older name "Attributes".
    FwdMeshingVolumeRootType();

    // The shader in use, the grid (within the meshing limits) and the colours.
    void ApplyOwn(Runtime& node);
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // Stores the root's compiled shader whenever it changed.
    void Update(FXBase::UpdateContext& context) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    MeshingBakedShader m_bakedShader{*this};
};

using FwdMeshingVolumeNode = DeclaredNodeType<Fwd::MeshingVolumeNodeType, FwdMeshingVolumeRootType>;
using FwdMeshingVoxelNode = DeclaredNodeType<Fwd::MeshingVoxelNodeType, FwdMeshingVolumeRootType>;

} // namespace Tessarine::FwdFX
