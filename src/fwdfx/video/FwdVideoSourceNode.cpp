#include "fwdfx/video/FwdVideoSourceNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"
#include "video/d3d11/VideoStreamPrefetcher.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";
const char* const kStaticImage = "Static Image (Process Only Once)";

const std::vector<PropertyAnswer>& VideoSourceAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Format Conversion", Request::WIDGET_DROPDOWN, {{0, "None"}, {1, "RGBA8"}, {2, "RGBA16"}}, {}},
            {kStaticImage, Request::WIDGET_CHECKBOX, {}, {}},
            {"Allow Frame Drops", Request::WIDGET_CHECKBOX, {}, {}},
            {"Flip Image X", Request::WIDGET_CHECKBOX, {}, {}},
            {"Flip Image Y", Request::WIDGET_CHECKBOX, {}, {}},
            {"Looping", Request::WIDGET_CHECKBOX, {}, {}},
            {"Video",
             Request::WIDGET_NONE,
             {},
             {VideoResource::kTypeId, FXBase::Image::kTypeId, FwdScreenResource::kTypeId,
              "99F00297-D12B-4231-B2FA-D7E088A2C8BF", "0C886B51-8FAF-4820-B536-A50F6966CD31",
              "A3B9D2AF-A270-4893-877D-D4EC8F37ADDD"}},
    };
    return answers;
}

// The video resource's prefetcher as the loader's frame stream.
class PrefetcherFrameStream : public Fwd::VideoFrameStream {
public:
    explicit PrefetcherFrameStream(D3D11::VideoStreamPrefetcher& prefetcher) : m_prefetcher(prefetcher) {}
    int32_t GetFrameCount() const override { return m_prefetcher.GetFrameCount(); }
    void RequestFrames(uint32_t first, uint32_t count) override { m_prefetcher.RequestFrames(first, count); }
    int32_t FetchFrame(uint32_t frame, bool wait) override { return m_prefetcher.FetchFrame(frame, wait); }
    D3D11::Texture* GetTexture(int32_t slot) const override { return m_prefetcher.GetTexture(slot); }
    bool IsYCoCg() const override { return m_prefetcher.IsYCoCg(); }

private:
    D3D11::VideoStreamPrefetcher& m_prefetcher;
};

float VideoSourceValueOf(FXBase::Node& node, const char* name)
{
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(node.FindProperty(kAttributes, name));
    return number ? number->GetChannelValue(0) : 0.0f;
}

} // namespace

FwdVideoSourceNode::FwdVideoSourceNode() : FwdBaseVideoProcessingNode("Video Source", true, true, true)
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Video", "0", &m_video);
    AddFloatProperty(kAttributes, "Frame Rate", "25", &m_frameRate);
    AddFloatProperty(kAttributes, "Frame Offset", "0", &m_frameOffset);
    AddIntProperty(kAttributes, "Update Time Mode", "0", &m_updateTimeMode);
    AddIntProperty(kAttributes, "Looping", "1", &m_looping);
    AddFloatProperty(kAttributes, "Loop Start Frame", "0", &m_loopStart);
    AddFloatProperty(kAttributes, "Loop End Frame", "-1", &m_loopEnd);
    AddIntProperty(kAttributes, kStaticImage, "0", &m_staticImage);
    AddIntProperty(kAttributes, "Format Conversion", "0", &m_formatConversion);
    AddIntProperty(kAttributes, "Allow Frame Drops", "0", &m_allowFrameDrops);
    AddIntProperty(kAttributes, "Flip Image X", "0", &m_flipX);
    AddIntProperty(kAttributes, "Flip Image Y", "0", &m_flipY);
    AddFloatProperty(kAttributes, "Retrigger", "0", &m_retrigger);
    SetName(GetTypeName());
}

FwdVideoSourceNode::~FwdVideoSourceNode() { BindSceneNode(nullptr); }

void FwdVideoSourceNode::AssignResource(Fwd::VideoSourceNode& node, FXBase::Resource* resource,
                                        std::unique_ptr<Fwd::VideoFrameStream>& holder)
{
    node.SetMovie(nullptr);
    holder.reset();
    if (!resource) return;
    const std::string type = resource->GetTypeId();
    if (type == VideoResource::kTypeId) {
        auto* video = dynamic_cast<VideoResource*>(resource);
        if (video && video->GetPrefetcher()) {
            holder = std::make_unique<PrefetcherFrameStream>(*video->GetPrefetcher());
            node.SetFrameStream(holder.get());
        } else if (video) node.SetMovie(video->GetActiveVideo());
    } else if (type == FXBase::Image::kTypeId) {
        auto* image = dynamic_cast<FXBase::Image*>(resource);
        Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
        if (texture && texture->GetDimensionKind() == Core::BaseTexture::kDimension2D)
            node.SetImage(dynamic_cast<D3D11::Texture*>(texture));
    } else if (type == FwdScreenResource::kTypeId) {
        auto* screen = dynamic_cast<FwdScreenResource*>(resource);
        D3D11::RenderTarget* capture = screen ? screen->GetRenderTarget() : nullptr;
        node.SetImage(capture ? capture->GetTexture() : nullptr);
    }
}

void FwdVideoSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoSourceNode& node = FXBase::ApplyTargetOf(target, m_node);
    AssignResource(node, m_video, m_frameStream);
    node.m_staticImage = m_staticImage;
    node.m_formatConversion = m_formatConversion;
    node.m_allowFrameDrops = m_allowFrameDrops;
    node.m_flipX = m_flipX;
    node.m_flipY = m_flipY;
    BindEnvelope(kAttributes, "Frame Rate", 0, &node.m_framerate);
    BindEnvelope(kAttributes, "Frame Offset", 0, &node.m_frameOffset);
    BindEnvelope(kAttributes, "Loop Start Frame", 0, &node.m_loopStartFrame);
    BindEnvelope(kAttributes, "Loop End Frame", 0, &node.m_loopEndFrame);
    BindEnvelope(kAttributes, "Retrigger", 0, &node.m_retrigger);
    node.m_updateTimeMode = m_updateTimeMode;
    node.m_looping = m_looping;
    node.m_needsProcessing = 1;
}

bool FwdVideoSourceNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        const bool still = VideoSourceValueOf(*this, kStaticImage) != 0.0f;
        if (name == "Loop End Frame" || name == "Update Time Mode" || name == "Looping" || name == "Allow Frame Drops"
            || name == "Retrigger" || name == "Loop Start Frame") {
            bool enabled = !still;
            if (name == "Loop Start Frame") enabled = enabled && VideoSourceValueOf(*this, "Looping") != 0.0f;
            if (name == "Retrigger") enabled = enabled && VideoSourceValueOf(*this, "Update Time Mode") == 1.0f;
            request.m_enabled = enabled;
            return true;
        }
    }
    return AnswerFromTable(request, VideoSourceAnswers()) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
