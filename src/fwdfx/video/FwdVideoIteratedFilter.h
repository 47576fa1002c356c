#pragma once
// The document side of the video filters that repeat one pass: the
// embedded run-time node, its integer iteration count (group "Attributes")
// and the type name, which is also the new node's name. ApplyProperties
// copies the count into the target (the node passed in when it is of this
// run-time kind, else the embedded one; always the embedded one with
// alwaysOwn) and marks it for processing.

#include "fwd/video/VideoProcessingBaseNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

template <class Runtime, bool alwaysOwn = false>
class FwdVideoIteratedFilter : public FwdBaseVideoProcessingNode {
public:
    FwdVideoIteratedFilter(const char* typeName, const char* countName)
        : FwdBaseVideoProcessingNode(typeName, true, false, false), m_typeName(typeName)
    {
        BindSceneNode(&m_node);
        AddIntProperty("Attributes", countName, "1", &m_iterations);
        SetName(typeName);
    }
    ~FwdVideoIteratedFilter() override { BindSceneNode(nullptr); }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBaseVideoProcessingNode::ApplyProperties(target);
        Runtime& node = alwaysOwn
                                ? m_node
                                : FXBase::ApplyTargetOf<Runtime>(target, m_node, Fwd::VideoProcessingBaseNode::kTypeId);
        node.m_iterations = m_iterations;
        node.m_needsProcessing = 1;
    }
    const char* GetTypeName() const override { return m_typeName; }
    Runtime& GetRuntimeNode() { return m_node; }

protected:
    Runtime m_node;
    int32_t m_iterations = 1;

private:
    const char* m_typeName;
};

} // namespace Tessarine::FwdFX
