#include "fwdfx/video/FwdImageFileLoaderNode.h"

#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdImageFileLoaderNode::FwdImageFileLoaderNode() : FwdBaseModifier("Image File Loader")
{
    BindSceneNode(&m_node);
    SetColour(0xE6DC8A);
    AddStringProperty("Attributes", "Filename", "", &m_fileName);
    AddFloatProperty("Attributes", "Force Reload", "0", &m_forceReload);
    SetName(GetTypeName());
}

FwdImageFileLoaderNode::~FwdImageFileLoaderNode() { BindSceneNode(nullptr); }

void FwdImageFileLoaderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ImageFileLoaderNode& node = FXBase::ApplyTargetOf(target, m_node);
    BindEnvelope("Attributes", "Force Reload", 0, &node.m_forceReload);
    node.m_fileName = m_fileName;
    node.m_needsProcessing = 1;
}

bool FwdImageFileLoaderNode::IsSourceAvailable() const { return m_node.GetLoadedTexture() != nullptr; }

bool FwdImageFileLoaderNode::AcceptsInputType(uint32_t runtimeTypeId) const
{
    return FwdBaseVideoProcessingNode::AcceptsVideoInput(runtimeTypeId);
}

} // namespace Tessarine::FwdFX
