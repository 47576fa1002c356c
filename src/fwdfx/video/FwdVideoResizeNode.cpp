#include "fwdfx/video/FwdVideoResizeNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kSource = "Source";
constexpr const char* kDestination = "Destination";
using ResizeRow = FXBase::PropertyRow<Fwd::VideoResizeNode, FwdVideoResizeNode>;

} // namespace

FwdVideoResizeNode::FwdVideoResizeNode() : FwdVideoFilterNode("Video Resize")
{
    using T = FwdVideoResizeNode;
    // The apply step turns them into the embedded node's rectangle and size.
    static const ResizeRow kRows[] = {
            ResizeRow{kSource, "Source X", "0"}.Keeps(&T::m_sourceX),
            ResizeRow{kSource, "Source Y", "0"}.Keeps(&T::m_sourceY),
            ResizeRow{kSource, "Source Width", "0"}.Keeps(&T::m_sourceWidth),
            ResizeRow{kSource, "Source Height", "0"}.Keeps(&T::m_sourceHeight),
            ResizeRow{kDestination, "Destination Width", "0"}.Keeps(&T::m_destinationWidth),
            ResizeRow{kDestination, "Destination Height", "0"}.Keeps(&T::m_destinationHeight),
    };
    FXBase::AddPropertyRows(*this, kRows);
}

void FwdVideoResizeNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    // The values always go to the embedded node.
    m_node.m_sourceRect[0] = m_sourceX;
    m_node.m_sourceRect[1] = m_sourceY;
    m_node.m_sourceRect[2] = m_sourceX + m_sourceWidth;
    m_node.m_sourceRect[3] = m_sourceY + m_sourceHeight;
    m_node.m_outputWidth = m_destinationWidth;
    m_node.m_outputHeight = m_destinationHeight;
    m_node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
