#include "fwdfx/video/FwdVideoForegroundMaskNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

const char* const kForegroundMaskAttributes = "Attributes";
// The movie kind the "Video" property names besides the video resource's.
const char* const kForegroundMaskMovieType = "99F00297-D12B-4231-B2FA-D7E088A2C8BF";

} // namespace

FwdVideoForegroundMaskNode::FwdVideoForegroundMaskNode() : FwdBaseVideoProcessingNode("Video Mask", true, false, false)
{
    BindSceneNode(&m_node);
    SetName("Video Mask");
    AddResourceProperty(kForegroundMaskAttributes, "Video", "0", &m_video);
    AddResourceProperty(kForegroundMaskAttributes, "Shader", "0", &m_shader);
}

FwdVideoForegroundMaskNode::~FwdVideoForegroundMaskNode() { BindSceneNode(nullptr); }

void FwdVideoForegroundMaskNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoForegroundMaskNode& node = FXBase::ApplyTargetOf(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    if (m_video) {
        const std::string type = m_video->GetTypeId();
        if (type == VideoResource::kTypeId || type == kForegroundMaskMovieType)
            if (auto* video = dynamic_cast<VideoResource*>(m_video)) node.SetVideo(video->GetPlayableVideo());
    }
}

bool FwdVideoForegroundMaskNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Video", FXBase::PropertyRequest::WIDGET_NONE, {}, {VideoResource::kTypeId, kForegroundMaskMovieType}},
            {"Shader", FXBase::PropertyRequest::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

void FwdVideoForegroundMaskNode::OnEvent(FXBase::Event& event)
{
    const int32_t type = event.GetType();
    Scenegraph::BaseNode* node = FXBase::SceneNodeOf(GetSceneNode());
    if ((type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE) && node &&
        node->IsKindOf(Fwd::VideoForegroundMaskNode::kTypeId))
        node->ReleaseFrameResources();
    FwdBaseVideoProcessingNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
