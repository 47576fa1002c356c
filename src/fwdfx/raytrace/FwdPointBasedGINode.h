#pragma once
// "Point Based GI": the document side of the point-based global
// illumination node, declared by its catalogue row and rows (NodeTypeOf).
// "Shader" (an effect replacing the built-in one), the debug settings and
// "Tile Size" go to the embedded run-time node; "Max Sample Distance" and
// "Point Density" drive its envelopes. Leaving the time bar or a reset
// gives the node's images and sample history back.

#include "fwd/raytrace/PointBasedGINode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The shader the type hands over itself.
struct PointBasedGIShaderValue {
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own,
// events it handles.
class FwdPointBasedGINode
    : public NodeTypeOf<FwdPointBasedGINode, FwdBaseModifier, Fwd::PointBasedGINode, PointBasedGIShaderValue> {
public:
    using N = Fwd::PointBasedGINode;
    using Row = FXBase::PropertyRow<N, PointBasedGIShaderValue>;
    static constexpr const char* kClassId = "8B610764-539C-46FE-AB1F-1CF17A91EB23";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&PointBasedGIShaderValue::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Debug Render Level", "0"}.Copies(&N::m_debugRenderLevel),
            Row{"Attributes", "Show Debug", "0"}
                    .Copies(&N::m_showDebug)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Tile Size", "32"}.Copies(&N::m_tileSize),
            Row::Of("Attributes", Fwd::kPointBasedGINodeParameters, &N::m_maxSampleDistance),
            Row::Of("Attributes", Fwd::kPointBasedGINodeParameters, &N::m_pointDensity),
    };

    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::PointBasedGINode& GetPointBasedGINode() { return m_node; }
};

} // namespace Tessarine::FwdFX
