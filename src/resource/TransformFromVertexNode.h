#pragma once
// Places itself (and so its children) on a point or a polygon of one layer
// of a loaded object, its local z axis along a direction taken from the
// geometry: towards a second point, or the polygon's normal. The layer's
// points are read from its retained point records; without them (or
// without the layer, or with an index out of range) the transform is the
// identity.
//
// The node holds the address of the loader entry's object slot, never the
// object itself, so a reload reaches it; it gives nothing back.

#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::TessarineResource {

class Object;

class TransformFromVertexNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 229;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr int32_t kVertexMode = 0;
    static constexpr int32_t kPolygonMode = 1;

    TransformFromVertexNode();
    ~TransformFromVertexNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // A new node with the six settings copied and nothing else.
    BaseNode* CreateClone() override;
    // As the Node's, with the vertex transform as the local transform.
    void SetWorldTransform(Scenegraph::RenderContext* context, BaseNode* parent) override;

    // The transform of the point (vertex mode) or polygon (polygon mode)
    // of that index.
    void ComputeVertexTransform(Core::Matrix44& out, int32_t index) const;

    void SetObject(Object* const* holder) { m_object = holder; }
    Object* GetObject() const { return m_object ? *m_object : nullptr; }

    int32_t m_layerNumber = 0; // 1-based: the layer whose id is one less
    Object* const* m_object = nullptr;
    int32_t m_vertex = 0;
    int32_t m_targetVertex = 0;
    int32_t m_mode = kVertexMode;
    int32_t m_flipDirection = 0;
};

} // namespace Tessarine::TessarineResource
