#pragma once
// What the video filter node types share on the document side: the base
// built as a video node under the type's name, the embedded run-time node
// bound as the scene node, and the target of ApplyProperties (the node
// handed in when it is of the type's run-time kind, else the embedded one).

#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

// How the masks of the key and region filters meet the chain's image.
inline constexpr FXBase::PropertyChoice kVideoMaskBlendModes[] = {
        {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}};

template <class Runtime>
class FwdVideoFilterNode : public FwdBaseVideoProcessingNode {
public:
    // typeName answers GetTypeName; the node is named defaultName (the
    // type name when null).
    explicit FwdVideoFilterNode(const char* typeName, const char* defaultName = nullptr)
        : FwdBaseVideoProcessingNode(defaultName ? defaultName : typeName, true, true, true), m_typeName(typeName)
    {
        BindSceneNode(&m_node);
        SetName(defaultName ? defaultName : typeName);
    }
    ~FwdVideoFilterNode() override { BindSceneNode(nullptr); }

    const char* GetTypeName() const override { return m_typeName; }
    Runtime& GetRuntimeNode() { return m_node; }

protected:
    // The base's ApplyProperties, then the node the values go to.
    Runtime& ApplyTarget(FXBase::RuntimeNode* target)
    {
        FwdBaseVideoProcessingNode::ApplyProperties(target);
        return VideoTarget<Runtime>(target, m_node);
    }

    Runtime m_node;
    const char* m_typeName;
};

} // namespace Tessarine::FwdFX
