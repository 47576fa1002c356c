#pragma once
// A visitor of the nodes active at a time (Scene::VisitActive).

#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseNode;
class BaseCameraNode;

class SceneTraversal {
public:
    virtual void SetCamera(BaseCameraNode*) {}
    // time: the node's local time in hundredths of a second.
    virtual void Visit(BaseNode* node, BaseNode* parent, int32_t time) = 0;
    virtual ~SceneTraversal() = default;
};

} // namespace Tessarine::Scenegraph
