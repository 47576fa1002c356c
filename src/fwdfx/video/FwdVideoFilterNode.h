#pragma once
// What the video filter node types share on the document side. VideoTypeOf
// declares such a type by its catalogue row and rows (see NodeTypeOf): the
// base built as a video node under the type's name (its row's description
// unless it gives its own, kTypeName), the new node named so, the embedded
// run-time node bound as the scene node, and the target of ApplyProperties
// (the node handed in when it is a video node of the type's run-time class,
// else the embedded one), which the apply step marks for processing. A type
// adds only the code that is its own (an ApplyProperties that calls
// ApplyTarget and goes on from the node it hands back).

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// How the masks of the key and region filters meet the chain's image.
inline constexpr FXBase::PropertyChoice kVideoMaskBlendModes[] = {
        {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}};

template <class Self, class Runtime, class Owned = FXBase::NoOwner>
class VideoTypeOf : public NodeTypeOf<Self, FwdBaseVideoProcessingNode, Runtime, Owned> {
    using Type = NodeTypeOf<Self, FwdBaseVideoProcessingNode, Runtime, Owned>;

public:
    static constexpr bool kNamedByDescription = true;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    // Values go to a given node of the type's class that is a video node.
    static constexpr uint32_t kApplyTypeId = Fwd::VideoProcessingBaseNode::kTypeId;

    VideoTypeOf() : Type(true, true, true) {}

    void ApplyProperties(FXBase::RuntimeNode* target) override { ApplyTarget(target).m_needsProcessing = 1; }
    Runtime& GetRuntimeNode() { return this->m_node; }

protected:
    // The base's ApplyProperties (the rows applied), then the node the
    // values went to.
    Runtime& ApplyTarget(FXBase::RuntimeNode* target)
    {
        FwdBaseVideoProcessingNode::ApplyProperties(target);
        return FXBase::ApplyTargetOf<Runtime>(target, this->m_node, this->ApplyTypeId());
    }
};

} // namespace Tessarine::FwdFX
