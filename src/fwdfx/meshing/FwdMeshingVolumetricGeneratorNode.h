#pragma once
// "Procedural Volume Generator": the root that renders its modelling tree
// as a lit, self-shadowing density volume. Its "Attributes" give the grid
// (voxels per axis, pushed as blocks of 16), the colours, the density and
// shadow settings and the two shaders. The generated shader is compiled by
// the run-time root, never stored in the document. Declared by its
// catalogue row and rows (MeshingTypeOf).

#include "fwd/meshing/MeshingVolumetricGeneratorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct MeshingVolumetricGeneratorValues {
    int32_t m_gridWidth = 256;
    int32_t m_gridHeight = 256;
    int32_t m_gridDepth = 256;
    float m_volumeColour[4] = {1, 1, 1, 1};
    float m_shadowTintColour[4] = {0.5f, 0.5f, 0.5f, 1};
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::Resource* m_renderShader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMeshingVolumetricGeneratorNode
    : public MeshingTypeOf<FwdMeshingVolumetricGeneratorNode, FwdBaseNode, Fwd::MeshingVolumetricGeneratorNode,
                           MeshingVolumetricGeneratorValues> {
public:
    using N = Fwd::MeshingVolumetricGeneratorNode;
    using V = MeshingVolumetricGeneratorValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "63CC7C77-4FC1-45C3-8336-0010049DE02A";
    static constexpr const char* kTypeName = "Procedural Volume Generator";
    static constexpr int32_t kNodeShape = kMeshingRootNodeShape;
    static constexpr bool kReleasesOutOfRange = true;
    static constexpr const char* kGroup = "Attributes";
    static constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
    static constexpr PropertyChoice kGridSizes[] = {{64, "64"},     {128, "128"},   {192, "192"},  {256, "256"},
                                                    {384, "384"},   {448, "448"},   {512, "512"},  {768, "768"},
                                                    {1024, "1024"}, {1536, "1536"}, {2048, "2048"}};
    static constexpr Row kRows[] = {
            Row{kGroup, "Grid Width", "256"}.Keeps(&V::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kGroup, "Grid Height", "256"}.Keeps(&V::m_gridHeight).NumberedChoices(kGridSizes),
            Row{kGroup, "Grid Depth", "256"}.Keeps(&V::m_gridDepth).NumberedChoices(kGridSizes),
            Row::Of(kGroup, Fwd::kMeshingVolumetricGeneratorNodeParameters, &N::m_visible),
            Row{kGroup, "Colour", "1,1,1,1"}.Keeps(&V::m_volumeColour).Widget(kColourWidget),
            Row::Of(kGroup, Fwd::kMeshingVolumetricGeneratorNodeParameters, &N::m_depthAlphaScale).Default("3.0"),
            Row::Of(kGroup, Fwd::kMeshingVolumetricGeneratorNodeParameters, &N::m_shadowAbsorb).Default("4.0"),
            Row::Of(kGroup, Fwd::kMeshingVolumetricGeneratorNodeParameters, &N::m_shadowScatter),
            Row::Of(kGroup, Fwd::kMeshingVolumetricGeneratorNodeParameters, &N::m_shadowAreaScale),
            Row{kGroup, "Shadow Tint Colour", "0.5,0.5,0.5,1"}.Keeps(&V::m_shadowTintColour).Widget(kColourWidget),
            Row{kGroup, "Generator Shader", "0"}.Keeps(&V::m_generatorShader).Accepts(kShaderResourceTypes),
            Row{kGroup, "Render Shader", "0"}.Keeps(&V::m_renderShader).Accepts(kShaderResourceTypes),
    };

    // The two shaders in use, the colours and the grid as blocks.
    void ApplyOwn(N& node);
    // Voxels per axis as blocks of 16: 4 below 80, at most 256 (the
    // run-time root uses at most 64).
    static int32_t BlocksOf(int32_t voxels);
};

} // namespace Tessarine::FwdFX
