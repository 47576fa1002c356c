#pragma once
// "Procedural Light Propagation": the root that uses its modelling tree as
// a medium absorbing light for the rest of the scene and spreads the light
// of a point cache through it (see Fwd::MeshingLightPropagationNode). Its
// "Attributes" give the colours, the blend and absorption values, the
// volumes' size (64 to 1,024 texels a side, 32 to 512 slices) and the two
// shaders. The generated shader is compiled by the run-time root, never
// stored in the document. Declared by its catalogue row and rows
// (MeshingTypeOf).

#include "fwd/meshing/MeshingLightPropagationNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct MeshingLightPropagationValues {
    float m_volumeColour[4] = {1, 1, 1, 1};
    float m_shadowTintColour[4] = {0.5f, 0.5f, 0.5f, 1};
    int32_t m_shadowMapSize = 256;
    int32_t m_shadowMapSlices = 256;
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::Resource* m_renderShader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMeshingLightPropagationNode
    : public MeshingTypeOf<FwdMeshingLightPropagationNode, FwdBaseNode, Fwd::MeshingLightPropagationNode,
                           MeshingLightPropagationValues> {
public:
    using N = Fwd::MeshingLightPropagationNode;
    using V = MeshingLightPropagationValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "516E949C-AE44-4A24-94D8-3B5953515C81";
    static constexpr const char* kTypeName = "Procedural Light Propagation";
    static constexpr int32_t kNodeShape = kMeshingRootNodeShape;
    static constexpr bool kReleasesOutOfRange = true;
    static constexpr const char* kGroup = "Attributes";
    static constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
    // The root's shadow area scale has no property: its envelope keeps its
    // own value.
    static constexpr Row kRows[] = {
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_visible),
            Row{kGroup, "Colour", "1,1,1,1"}.Keeps(&V::m_volumeColour).Widget(kColourWidget),
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_brightness),
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_depthAlphaScale).Default("3.0"),
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_subsurfaceBlend),
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_shadowAbsorb).Default("4.0"),
            Row::Of(kGroup, Fwd::kMeshingLightPropagationNodeParameters, &N::m_shadowScatter),
            Row{kGroup, "Shadow Tint Colour", "0.5,0.5,0.5,1"}.Keeps(&V::m_shadowTintColour).Widget(kColourWidget),
            Row{kGroup, "Shadow Map Size", "256"}.Keeps(&V::m_shadowMapSize),
            Row{kGroup, "Shadow Map Slices", "256"}.Keeps(&V::m_shadowMapSlices),
            Row{kGroup, "Generator Shader", "0"}.Keeps(&V::m_generatorShader).Accepts(kShaderResourceTypes),
            Row{kGroup, "Render Shader", "0"}.Keeps(&V::m_renderShader).Accepts(kShaderResourceTypes),
    };

    // The two shaders in use, the colours and the volumes' size.
    void ApplyOwn(N& node);
};

} // namespace Tessarine::FwdFX
