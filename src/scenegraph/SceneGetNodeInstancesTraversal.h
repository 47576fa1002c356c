#pragma once
// Gathers every active instance (one per path) of one node with the
// matrices around it; the transform gizmo uses it.

#include "core/math/Matrix44.h"
#include "core/system/DynamicArray.h"
#include "scenegraph/SceneTraversal.h"

namespace Tessarine::Scenegraph {

struct NodeInstance {
    Core::Matrix44 world;
    Core::Matrix44 local;
    Core::Matrix44 parentMatrix;
    Core::Matrix44 parentLocal;
    Core::Matrix44 parentLocalMatrix;
    Core::Matrix44 parentParentMatrix;
    BaseNode* parent = nullptr;
    int32_t time = 0;
};

class SceneGetNodeInstancesTraversal : public SceneTraversal {
public:
    explicit SceneGetNodeInstancesTraversal(BaseNode* target) : m_target(target) {}
    ~SceneGetNodeInstancesTraversal() override = default;

    void Visit(BaseNode* node, BaseNode* parent, int32_t time) override;

    DynamicArray<NodeInstance> m_instances;
    BaseNode* m_target;
};

} // namespace Tessarine::Scenegraph
