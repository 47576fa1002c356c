#pragma once
// "Procedural Shading Node": the procedural root that shades other objects'
// surfaces from its modelling tree instead of drawing one of its own (a
// modifier: it has no transform). Its "Attributes" give the effect colour,
// the fade distances, the blend amounts and whether normals and colours are
// changed; a new node changes normals only. Declared by its catalogue row
// and rows (MeshingTypeOf).

#include "fwd/meshing/MeshingProceduralShadingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct MeshingProceduralShadingValues {
    FXBase::Resource* m_shader = nullptr;
    float m_effectColour[4] = {1, 1, 1, 1};
};

// A document-side class for answers of its own, values it keeps itself, an
// update step of its own, an apply step of its own, property changes it
// handles.
class FwdMeshingProceduralShadingNode
    : public MeshingTypeOf<FwdMeshingProceduralShadingNode, FwdBaseModifier, Fwd::MeshingProceduralShadingNode,
                           MeshingProceduralShadingValues> {
public:
    using N = Fwd::MeshingProceduralShadingNode;
    using V = MeshingProceduralShadingValues;
    using Row = FXBase::PropertyRow<N, V>;
    using Request = FXBase::PropertyRequest;
    static constexpr const char* kClassId = "D54A0657-52F1-44e5-8F7D-4A6579DC6665";
    static constexpr const char* kTypeName = "Procedural Shading";
    static constexpr int32_t kNodeShape = kMeshingRootNodeShape;
    static constexpr bool kReleasesOutOfRange = true;
    static constexpr const char* kAttributes = "Attributes";
    static constexpr Row kRows[] = {
            Row{kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Colour", "1,1,1,1"}.Keeps(&V::m_effectColour).Widget(Request::WIDGET_COLOUR),
            Row::Of(kAttributes, Fwd::kMeshingProceduralShadingNodeParameters, &N::m_innerFadeDistance),
            Row::Of(kAttributes, Fwd::kMeshingProceduralShadingNodeParameters, &N::m_outerFadeDistance),
            Row::Of(kAttributes, Fwd::kMeshingProceduralShadingNodeParameters, &N::m_colourAffectAmount),
            Row::Of(kAttributes, Fwd::kMeshingProceduralShadingNodeParameters, &N::m_normalAffectAmount),
            Row{kAttributes, "Apply To Colour", "0"}.Copies(&N::m_applyToColour).Widget(Request::WIDGET_CHECKBOX),
            Row{kAttributes, "Apply To Normal", "1"}.Copies(&N::m_applyToNormal).Widget(Request::WIDGET_CHECKBOX),
    };

    // The baked shader's property after the rows.
    FwdMeshingProceduralShadingNode() { m_bakedShader.AddProperty(); }

    // The shader in use and the effect colour.
    void ApplyOwn(N& node);
    // Keeps the generated effect in the document ("Internal"/"Baked Shader").
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    MeshingBakedShader m_bakedShader{*this};
};

} // namespace Tessarine::FwdFX
