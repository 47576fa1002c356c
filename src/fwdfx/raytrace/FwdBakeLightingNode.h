#pragma once
// "Bake Lighting": the document side of the light-baking node, declared by
// its catalogue row and rows (NodeTypeOf). Its integers choose the bake
// target, the texture size, the oversampling of vertex colours and the
// pass-through and preview switches; two floats drive the run-time
// envelopes. It reports its type name as "Render To Texture". Its own
// steps: the kept integers bounded into the run-time node, which settings
// each target enables, and the frame's resources given back out of range.

#include "fwd/raytrace/BakeLightingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The integers the rows keep for the apply step.
struct BakeLightingValues {
    int32_t m_bakeTarget = 0;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    int32_t m_samplesPerVertex = 1;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, events it handles.
class FwdBakeLightingNode
    : public NodeTypeOf<FwdBakeLightingNode, FwdBaseModifier, Fwd::BakeLightingNode, BakeLightingValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::BakeLightingNode, BakeLightingValues>;
    static constexpr const char* kClassId = "685ABACD-B353-4671-A580-761920969FCD";
    static constexpr const char* kTypeName = "Render To Texture";
    static constexpr const char* kNodeName = "Bake Lighting";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static const Row kRows[8];

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    void OnEvent(FXBase::Event& event) override;

    Fwd::BakeLightingNode& GetBakeNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
