#pragma once
// "Transform From Vertex": places its children on a point or a polygon of
// one layer of an object resource, their z axis along the direction to a
// second point or along the polygon's normal. Declared by its catalogue
// row and rows (NodeTypeOf); the object and its layer are the type's own
// step.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"
#include "resource/TransformFromVertexNode.h"

namespace Tessarine::FXBase {
class BaseObjectResource;
class Resource;
}

namespace Tessarine::FwdFX {

// The object and layer the type hands over itself.
struct TransformFromVertexValues {
    FXBase::Resource* m_objectResource = nullptr;
    int m_layerIndex = 1;
};

// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdTransformFromVertexNode
    : public NodeTypeOf<FwdTransformFromVertexNode, FwdBaseModifier, TessarineResource::TransformFromVertexNode,
                        TransformFromVertexValues> {
public:
    using Row = FXBase::PropertyRow<TessarineResource::TransformFromVertexNode, TransformFromVertexValues>;
    static constexpr const char* kClassId = "BD335844-FB49-49cb-902D-69D8F51CA790";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    // The accepted resource kind is known only at run time, so the rows are
    // defined beside the type's code.
    static const Row kRows[6];

    // The family colour, which its catalogue row shares.
    FwdTransformFromVertexNode() { SetColour(0x7DAA78); }

    // Base values, then the object into the given run-time node when it is
    // one of this kind, else into this type's own; an unset or unloaded
    // object leaves it without one.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    TessarineResource::TransformFromVertexNode& GetVertexNode() { return m_node; }
    FXBase::BaseObjectResource* GetObjectResource() const;
};

} // namespace Tessarine::FwdFX
