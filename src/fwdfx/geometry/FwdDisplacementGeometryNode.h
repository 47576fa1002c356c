#pragma once
// "Slice Geometry": a linked object rebuilt every frame as bands across a
// slice frame, pushed out by a displacement source. "Shader" is the uber
// shader that draws it, "Displacement Shader" replaces the compute effect;
// the envelopes drive the run-time DisplacementGeometryNode. Embeds a
// "Material" group. Declared by its catalogue row and rows
// (GeometryTypeOf); the material group is its own.

#include "fwd/geometry/DisplacementGeometryNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

// The two shaders the apply step hands the run-time node.
struct SliceGeometryValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_displacementShader = nullptr;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, property changes it handles.
class FwdDisplacementGeometryNode
    : public GeometryTypeOf<FwdDisplacementGeometryNode, Fwd::DisplacementGeometryNode, SliceGeometryValues> {
public:
    using N = Fwd::DisplacementGeometryNode;
    using V = SliceGeometryValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "C207EF41-9417-4C7D-B7B7-8BB03433202F";
    static constexpr int32_t kColour = 0xCCAA99;
    static constexpr const char* kDisplacement = "Displacement";
    static constexpr Row kRows[] = {
            Row::Of(GeometryNames::kRendering, Fwd::kDisplacementGeometryNodeParameters, &N::m_visible),
            Row{GeometryNames::kRendering, "Shader", "0"}.Keeps(&V::m_shader).Accepts(GeometryNames::kUberShaderTypes),
            Row{kDisplacement, "Displacement Shader", "0"}
                    .Keeps(&V::m_displacementShader)
                    .Accepts(kShaderResourceTypes),
            Row::Of(kDisplacement, Fwd::kDisplacementGeometryNodeParameters, &N::m_extrudeAmount),
            Row::Of(kDisplacement, Fwd::kDisplacementGeometryNodeParameters, &N::m_sliceThickness),
            Row::Of(kDisplacement, Fwd::kDisplacementGeometryNodeParameters, &N::m_sliceScale),
            Row::Of(kDisplacement, Fwd::kDisplacementGeometryNodeParameters, &N::m_cutsVisible),
    };

    FwdDisplacementGeometryNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    Fwd::DisplacementGeometryNode& GetSliceNode() { return m_node; }

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
