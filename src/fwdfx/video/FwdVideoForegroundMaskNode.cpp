/*
 * Hands the document's shader and video to the run-time mask node, and releases that node's frame
 * resources when the document goes out of range or is reset. The rows name the resource kinds each
 * property accepts, and the apply step checks the video's kind again before passing it on.
 */
#include "fwdfx/video/FwdVideoForegroundMaskNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

// The movie kind the "Video" property names besides the video resource's.
const char* const kForegroundMaskMovieType = "99F00297-D12B-4231-B2FA-D7E088A2C8BF";
using MaskRow = FwdVideoForegroundMaskNode::Row;

const char* const* MaskVideoTypes()
{
    // Static, so the returned pointer stays valid after the call; the closing null marks the end,
    // as no count is returned.
    static const char* const kinds[] = {VideoResource::kTypeId, kForegroundMaskMovieType, nullptr};
    return kinds;
}

} // namespace

const MaskRow FwdVideoForegroundMaskNode::kRows[] = {
        MaskRow{"Attributes", "Video", "0"}.Keeps(&VideoForegroundMaskValues::m_video).Accepts(MaskVideoTypes()),
        MaskRow{"Attributes", "Shader", "0"}.Keeps(&VideoForegroundMaskValues::m_shader).Accepts(kShaderResourceTypes),
};

FwdVideoForegroundMaskNode::FwdVideoForegroundMaskNode() : Type(true, false, false) {}

void FwdVideoForegroundMaskNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoForegroundMaskNode& node = FXBase::ApplyTargetOf(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    if (m_video) {
        // Held as a std::string so that the comparisons below match characters and not pointer
        // addresses.
        const std::string type = m_video->GetTypeId();
        // Either kind passes this test, but SetVideo also needs the object to be a VideoResource;
        // one that fails the cast is not handed over.
        if (type == VideoResource::kTypeId || type == kForegroundMaskMovieType)
            if (auto* video = dynamic_cast<VideoResource*>(m_video)) node.SetVideo(video->GetPlayableVideo());
    }
}

void FwdVideoForegroundMaskNode::OnEvent(FXBase::Event& event)
{
    const int32_t type = event.GetType();
    Scenegraph::BaseNode* node = FXBase::SceneNodeOf(GetSceneNode());
    // The null test has to stand before IsKindOf, which is called through the pointer.
    if ((type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE) && node &&
        node->IsKindOf(Fwd::VideoForegroundMaskNode::kTypeId))
        node->ReleaseFrameResources();
    // The base receives every event, including the two acted on above, and only after the release.
    FwdBaseVideoProcessingNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoForegroundMaskNode>();

} // namespace Tessarine::FwdFX
