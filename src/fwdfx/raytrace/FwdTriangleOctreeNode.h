#pragma once
// "Triangle Octree": the document side of the triangle octree node,
// declared by its catalogue row and rows (NodeTypeOf). Its checkboxes go to
// the embedded run-time node as they are, "Specular Scale" drives the
// node's envelope; "Shader" (an effect replacing the built-in tracer) and
// the ambient colour the type hands over itself; "Show Metrics" also turns
// the octree's metrics on.

#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the type hands over itself.
struct TriangleOctreeValues {
    FXBase::Resource* m_shader = nullptr;
    float m_ambientColour[4] = {0, 0, 0, 0};
    int32_t m_showMetrics = 0;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdTriangleOctreeNode
    : public NodeTypeOf<FwdTriangleOctreeNode, FwdBaseNode, Fwd::TriangleOctreeNode, TriangleOctreeValues> {
public:
    using N = Fwd::TriangleOctreeNode;
    using V = TriangleOctreeValues;
    using R = FXBase::PropertyRequest;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "A54098EB-068D-437c-A6FD-5667FB693869";
    // The type answers a shorter name than its row's.
    static constexpr const char* kTypeName = "Triangle Octree";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Dynamic", "1"}.Copies(&N::m_dynamic).Widget(R::WIDGET_CHECKBOX),
            Row{"Attributes", "Render Shadows", "0"}.Copies(&N::m_renderShadows).Widget(R::WIDGET_CHECKBOX),
            Row{"Attributes", "Has Light Cache", "0"}.Copies(&N::m_hasLightCache).Widget(R::WIDGET_CHECKBOX),
            Row::Of("Attributes", Fwd::kTriangleOctreeNodeParameters, &N::m_specularScale),
            Row{"Attributes", "Ambient Colour", "0,0,0,0"}.Keeps(&V::m_ambientColour).Widget(R::WIDGET_COLOUR),
            Row{"Visualisation", "Show Metrics", "0"}.Keeps(&V::m_showMetrics).Widget(R::WIDGET_CHECKBOX),
            Row{"Visualisation", "Show Voxels (Debug View)", "0"}.Copies(&N::m_showVoxels).Widget(R::WIDGET_CHECKBOX),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::TriangleOctreeNode& GetOctreeNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
