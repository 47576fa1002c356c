/*
 * Connects the loader's document node to what its run-time node plays. Applying properties sorts
 * the selected resource by its type id and hands the node a frame stream, a movie or a texture.
 * Streams are wrapped in an adapter that the document node owns while the run-time node holds a
 * plain pointer, so the two have to be changed together. Separately, property requests are
 * answered from the current property values, which decides the settings that are enabled.
 */
#include "fwdfx/video/FwdVideoSourceNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"
#include "video/d3d11/VideoStreamPrefetcher.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kAttributes = "Attributes";
// Names the enabled answers read and name.
constexpr const char* kStaticImage = "Static Image (Process Only Once)";
constexpr const char* kUpdateTimeMode = "Update Time Mode";
constexpr const char* kLooping = "Looping";
// The rows for the loop frames and the retrigger take their names from the node's parameter table,
// so these constants must spell those names exactly for DescribeProperty to match them.
constexpr const char* kLoopStartFrame = "Loop Start Frame";
constexpr const char* kLoopEndFrame = "Loop End Frame";
constexpr const char* kAllowFrameDrops = "Allow Frame Drops";
constexpr const char* kRetrigger = "Retrigger";
constexpr int32_t kCheckBox = Request::WIDGET_CHECKBOX;
constexpr FXBase::PropertyChoice kFormatConversions[] = {{0, "None"}, {1, "RGBA8"}, {2, "RGBA16"}};
using SourceRow = FwdVideoSourceNode::Row;
using SourceNode = Fwd::VideoSourceNode;

// The list ends with nullptr in place of a count, so a new type id has to go before it. It is
// static because the caller receives a pointer into it.
const char* const* VideoSourceTypes()
{
    static const char* const kinds[] = {VideoResource::kTypeId,
                                        FXBase::Image::kTypeId,
                                        FwdScreenResource::kTypeId,
                                        "99F00297-D12B-4231-B2FA-D7E088A2C8BF",
                                        "0C886B51-8FAF-4820-B536-A50F6966CD31",
                                        "A3B9D2AF-A270-4893-877D-D4EC8F37ADDD",
                                        nullptr};
    return kinds;
}

// The video resource's prefetcher as the loader's frame stream.
class PrefetcherFrameStream : public Fwd::VideoFrameStream {
public:
    // Keeps a reference and owns nothing: the prefetcher must outlive this adapter, and each call
    // is passed straight on to it.
    explicit PrefetcherFrameStream(D3D11::VideoStreamPrefetcher& prefetcher) : m_prefetcher(prefetcher) {}
    int32_t GetFrameCount() const override { return m_prefetcher.GetFrameCount(); }
    void RequestFrames(uint32_t first, uint32_t count) override { m_prefetcher.RequestFrames(first, count); }
    int32_t FetchFrame(uint32_t frame, bool wait) override { return m_prefetcher.FetchFrame(frame, wait); }
    D3D11::Texture* GetTexture(int32_t slot) const override { return m_prefetcher.GetTexture(slot); }
    bool IsYCoCg() const override { return m_prefetcher.IsYCoCg(); }

private:
    D3D11::VideoStreamPrefetcher& m_prefetcher;
};

// Reads the first channel of a numeric property in the "Attributes" group. A missing property, or
// one that is not a number, reads as 0, which the callers take as switched off.
float VideoSourceValueOf(FXBase::Node& node, const char* name)
{
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(node.FindProperty(kAttributes, name));
    return number ? number->GetChannelValue(0) : 0.0f;
}

} // namespace

// Only "Video" is kept on the document side, because a resource has to go through AssignResource;
// the other rows are bound to members of the run-time node.
const SourceRow FwdVideoSourceNode::kRows[] = {
        SourceRow{kAttributes, "Video", "0"}.Keeps(&VideoSourceValues::m_video).Accepts(VideoSourceTypes()),
        SourceRow::Of(kAttributes, Fwd::kVideoSourceNodeParameters, &SourceNode::m_framerate).Named("Frame Rate"),
        SourceRow::Of(kAttributes, Fwd::kVideoSourceNodeParameters, &SourceNode::m_frameOffset),
        SourceRow{kAttributes, kUpdateTimeMode, "0"}
                .Copies(&SourceNode::m_updateTimeMode)
                .NumberedChoices(kUpdateTimeModes),
        SourceRow{kAttributes, kLooping, "1"}.Copies(&SourceNode::m_looping).Widget(kCheckBox),
        SourceRow::Of(kAttributes, Fwd::kVideoSourceNodeParameters, &SourceNode::m_loopStartFrame),
        SourceRow::Of(kAttributes, Fwd::kVideoSourceNodeParameters, &SourceNode::m_loopEndFrame),
        SourceRow{kAttributes, kStaticImage, "0"}.Copies(&SourceNode::m_staticImage).Widget(kCheckBox),
        SourceRow{kAttributes, "Format Conversion", "0"}
                .Copies(&SourceNode::m_formatConversion)
                .NumberedChoices(kFormatConversions),
        SourceRow{kAttributes, kAllowFrameDrops, "0"}.Copies(&SourceNode::m_allowFrameDrops).Widget(kCheckBox),
        SourceRow{kAttributes, "Flip Image X", "0"}.Copies(&SourceNode::m_flipX).Widget(kCheckBox),
        SourceRow{kAttributes, "Flip Image Y", "0"}.Copies(&SourceNode::m_flipY).Widget(kCheckBox),
        SourceRow::Of(kAttributes, Fwd::kVideoSourceNodeParameters, &SourceNode::m_retrigger),
};

FwdVideoSourceNode::FwdVideoSourceNode() = default;

void FwdVideoSourceNode::AssignResource(Fwd::VideoSourceNode& node, FXBase::Resource* resource,
                                        std::unique_ptr<Fwd::VideoFrameStream>& holder)
{
    // The node lets go of its earlier source before holder.reset() destroys the stream it may have
    // been given. In the reverse order it would briefly hold a dangling pointer.
    node.SetMovie(nullptr);
    holder.reset();
    // With no resource the node stays cleared, and so it does when a cast or lookup below yields
    // null.
    if (!resource) return;
    // As a std::string, the id is compared by its characters and not by pointer.
    const std::string type = resource->GetTypeId();
    if (type == VideoResource::kTypeId) {
        auto* video = dynamic_cast<VideoResource*>(resource);
        // A prefetcher takes precedence over the active movie: the movie is used only when the
        // video has none.
        if (video && video->GetPrefetcher()) {
            holder = std::make_unique<PrefetcherFrameStream>(*video->GetPrefetcher());
            // The node gets a plain pointer while the holder keeps ownership, so the holder must
            // live as long as the node may use the stream. Two nodes cannot share one holder,
            // since the second call would destroy the first one's stream.
            node.SetFrameStream(holder.get());
        } else if (video) node.SetMovie(video->GetActiveVideo());
    } else if (type == FXBase::Image::kTypeId) {
        auto* image = dynamic_cast<FXBase::Image*>(resource);
        Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
        // Textures of any other dimension kind are passed over, leaving the node without an image.
        if (texture && texture->GetDimensionKind() == Core::BaseTexture::kDimension2D)
            node.SetImage(dynamic_cast<D3D11::Texture*>(texture));
    } else if (type == FwdScreenResource::kTypeId) {
        auto* screen = dynamic_cast<FwdScreenResource*>(resource);
        // The screen's picture is the texture of its render target; without a target the node is
        // given a null image.
        D3D11::RenderTarget* capture = screen ? screen->GetRenderTarget() : nullptr;
        node.SetImage(capture ? capture->GetTexture() : nullptr);
    }
}

void FwdVideoSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoSourceNode& node = ApplyTarget(target);
    // Runs on every apply, even if the resource is the same, so a prefetched video gets a new
    // adapter each time.
    AssignResource(node, m_video, m_frameStream);
    node.m_needsProcessing = 1;
}

// Answers the enabled request for the settings that depend on others and leaves every other
// request to the base.
bool FwdVideoSourceNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        // Read from the property and not from the run-time node, so the answer does not depend on
        // the values having been applied.
        const bool still = VideoSourceValueOf(*this, kStaticImage) != 0.0f;
        if (name == kLoopEndFrame || name == kUpdateTimeMode || name == kLooping || name == kAllowFrameDrops
            || name == kRetrigger || name == kLoopStartFrame) {
            // A static image disables all six settings. Otherwise the loop start also needs
            // looping, and the retrigger needs update time mode 1: with static image 0, looping 0
            // and mode 1, the retrigger is enabled and the loop start is not.
            bool enabled = !still;
            if (name == kLoopStartFrame) enabled = enabled && VideoSourceValueOf(*this, kLooping) != 0.0f;
            if (name == kRetrigger) enabled = enabled && VideoSourceValueOf(*this, kUpdateTimeMode) == 1.0f;
            request.m_enabled = enabled;
            return true;
        }
    }
    return FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoSourceNode>();

} // namespace Tessarine::FwdFX
