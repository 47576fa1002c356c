#pragma once
// "Transform From Vertex": places its children on a point or a polygon of
// one layer of an object resource, their z axis along the direction to a
// second point or along the polygon's normal.

#include "fwdfx/base/FwdBaseModifier.h"
#include "resource/TransformFromVertexNode.h"

namespace Tessarine::FXBase {
class BaseObjectResource;
class Resource;
}

namespace Tessarine::FwdFX {

class FwdTransformFromVertexNode : public FwdBaseModifier {
public:
    FwdTransformFromVertexNode();
    ~FwdTransformFromVertexNode() override;

    // Base values, then the settings and the object into the given run-time
    // node when it is one of this kind, else into this type's own; an unset
    // or unloaded object leaves it without one.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Transform From Vertex"; }

    TessarineResource::TransformFromVertexNode& GetVertexNode() { return m_node; }
    FXBase::BaseObjectResource* GetObjectResource() const;

private:
    FXBase::Resource* m_objectResource = nullptr;
    int m_layerIndex = 1;
    TessarineResource::TransformFromVertexNode m_node;
};

} // namespace Tessarine::FwdFX
