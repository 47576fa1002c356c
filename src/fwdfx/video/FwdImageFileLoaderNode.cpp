#include "fwdfx/video/FwdImageFileLoaderNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdImageFileLoaderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ImageFileLoaderNode& node = FXBase::ApplyTargetOf(target, m_node);
    node.m_fileName = RowValues().m_texts[kFileNameRow];
    node.m_needsProcessing = 1;
}

bool FwdImageFileLoaderNode::IsSourceAvailable() const { return m_node.GetLoadedTexture() != nullptr; }

bool FwdImageFileLoaderNode::AcceptsInputType(uint32_t runtimeTypeId) const
{
    return FwdBaseVideoProcessingNode::AcceptsVideoInput(runtimeTypeId);
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdImageFileLoaderNode>();

} // namespace Tessarine::FwdFX
