#pragma once
// "Ray Test Visualiser": the document half of the sample-ray lines. It
// binds "Roughness", copies "Num Samples" (held to 0 .. 4096) and passes
// its "Shader" (none: the node's default effect); see
// Fwd::RayTestVisualiserNode. Declared by its catalogue row and rows
// (GeometryTypeOf).

#include "fwd/geometry/RayTestVisualiserNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct RayTestValues {
    int32_t m_numSamples = 16;
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own,
// property changes it handles.
class FwdRayTestVisualiser : public GeometryTypeOf<FwdRayTestVisualiser, Fwd::RayTestVisualiserNode, RayTestValues> {
public:
    using N = Fwd::RayTestVisualiserNode;
    using Row = FXBase::PropertyRow<N, RayTestValues>;
    static constexpr int32_t kMaxSamples = 4096;
    static constexpr const char* kClassId = "AB632125-4154-45C2-943D-B01130FF828C";
    static constexpr int32_t kColour = 0x808080;
    static constexpr Row kRows[] = {
            Row::Of(GeometryNames::kAttributes, Fwd::kRayTestVisualiserNodeParameters, &N::m_roughness)
                    .Widget(GeometryNames::kNumber),
            Row{GeometryNames::kAttributes, "Num Samples", "16"}
                    .Keeps(&RayTestValues::m_numSamples)
                    .Widget(GeometryNames::kNumber),
            Row{GeometryNames::kAttributes, "Shader", "0"}
                    .Keeps(&RayTestValues::m_shader)
                    .Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // The sample count the run-time node gets for a document value.
    static int32_t ClampSamples(int32_t value) { return value < 0 ? 0 : (value > kMaxSamples ? kMaxSamples : value); }
    Fwd::RayTestVisualiserNode& GetRayNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
