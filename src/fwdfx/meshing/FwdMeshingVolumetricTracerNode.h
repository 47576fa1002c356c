#pragma once
// "Procedural Volume Tracer": the root that traces its modelling tree as a
// lit participating medium in screen space. Its "Attributes" give the
// colours, the density, depth and span thresholds, the two lights' shadow
// settings and the two shaders; the generated shader is kept in the
// document ("Baked Shader"), so a saved project traces without compiling.
// Declared by its catalogue row and rows (MeshingTypeOf).

#include "fwd/meshing/MeshingVolumetricRendererNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct MeshingVolumetricTracerValues {
    float m_volumeColour[4] = {1, 1, 1, 1};
    float m_shadowTintColour[4] = {0.5f, 0.5f, 0.5f, 1};
    int32_t m_shadowMapSize = 512;
    int32_t m_shadowMapSlices = 256;
    float m_ambientTintColour[4] = {0.5f, 0.5f, 0.5f, 1};
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::Resource* m_renderShader = nullptr;
};

// A document-side class for values it keeps itself, an update step of its own,
// an apply step of its own, property changes it handles.
class FwdMeshingVolumetricTracerNode
    : public MeshingTypeOf<FwdMeshingVolumetricTracerNode, FwdBaseNode, Fwd::MeshingVolumetricRendererNode,
                           MeshingVolumetricTracerValues> {
public:
    using N = Fwd::MeshingVolumetricRendererNode;
    using V = MeshingVolumetricTracerValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "9D7D74B9-A5D9-45FC-8AD3-27421A60A5E2";
    static constexpr const char* kTypeName = "Procedural Volume Tracer";
    // The new node is named as the volume generator's is.
    static constexpr const char* kNodeName = "Procedural Volume Generator";
    static constexpr int32_t kNodeShape = kMeshingRootNodeShape;
    static constexpr bool kReleasesOutOfRange = true;
    static constexpr const char* kGroup = "Attributes";
    static constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
    static constexpr Row kRows[] = {
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_visible),
            Row{kGroup, "Colour", "1,1,1,1"}.Keeps(&V::m_volumeColour).Widget(kColourWidget),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_depthAlphaScale).Default("3.0"),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_maxDepth),
            Row{kGroup, "Num Slices", "64"}.Copies(&N::m_numSlices),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_errorTolerance),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_coarseAlphaThreshold),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_fineAlphaThreshold),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_shadowArea).Default("1.0"),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_shadowMaxDistance),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_shadowAbsorb).Default("4.0"),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_shadowScatter),
            Row{kGroup, "Shadow Tint Colour", "0.5,0.5,0.5,1"}.Keeps(&V::m_shadowTintColour).Widget(kColourWidget),
            Row{kGroup, "Shadow Map Size", "512"}.Keeps(&V::m_shadowMapSize),
            Row{kGroup, "Shadow Map Slices", "256"}.Keeps(&V::m_shadowMapSlices),
            Row{kGroup, "Ambient Tint Colour", "0.5,0.5,0.5,1"}.Keeps(&V::m_ambientTintColour).Widget(kColourWidget),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_ambientAbsorb),
            Row::Of(kGroup, Fwd::kMeshingVolumetricRendererNodeParameters, &N::m_ambientIntensity),
            Row{kGroup, "Static Shadows", "0"}
                    .Copies(&N::m_staticShadows)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{kGroup, "Generator Shader", "0"}.Keeps(&V::m_generatorShader).Accepts(kShaderResourceTypes),
            Row{kGroup, "Render Shader", "0"}.Keeps(&V::m_renderShader).Accepts(kShaderResourceTypes),
    };

    // The baked shader's property after the rows.
    FwdMeshingVolumetricTracerNode() { m_bakedShader.AddProperty(); }

    // The two shaders in use, the colours and the shadow volume's size
    // (64 to 1,024 texels a side, 32 to 512 slices).
    void ApplyOwn(N& node);
    void Update(FXBase::UpdateContext& context) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    MeshingBakedShader m_bakedShader{*this};
};

} // namespace Tessarine::FwdFX
