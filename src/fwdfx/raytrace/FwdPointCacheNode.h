#pragma once
// "Point Cache": the document side of the point cache node, declared by its
// catalogue row and rows (NodeTypeOf). "Shader" (an effect replacing the
// built-in one), the debug view settings and "Apply Lighting" go to the
// embedded run-time node; "Point Density" drives its envelope. Leaving the
// time bar or a reset gives the node's buffers back.

#include "fwd/raytrace/PointCacheNode.h"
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
struct PointCacheShaderValue {
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own,
// events it handles.
class FwdPointCacheNode
    : public NodeTypeOf<FwdPointCacheNode, FwdBaseModifier, Fwd::PointCacheNode, PointCacheShaderValue> {
public:
    using N = Fwd::PointCacheNode;
    using Row = FXBase::PropertyRow<N, PointCacheShaderValue>;
    static constexpr const char* kClassId = "986958A8-3EE7-45E9-B16F-E45AB2FAF0A1";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&PointCacheShaderValue::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Debug Render Level", "0"}.Copies(&N::m_debugRenderLevel),
            Row{"Attributes", "Show Debug", "0"}
                    .Copies(&N::m_showDebug)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Apply Lighting", "0"}
                    .Copies(&N::m_applyLighting)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of("Attributes", Fwd::kPointCacheNodeParameters, &N::m_pointDensity),
    };

    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::PointCacheNode& GetPointCacheNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
