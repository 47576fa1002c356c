/*
 * Follows a set of image points from frame to frame on the GPU, draws them and, on request,
 * records their positions on the CPU. ProcessImage seeds the points from the linked finder when it
 * has no current points or no previous frame, and otherwise tracks them from the previous frame
 * into the new one. Giving back m_currentPoints is therefore enough to restart tracking, and
 * several methods rely on that. The previous frame is replaced last, since both tracking and
 * recording read it.
 */
#include "fwd/video/VideoTrackFeaturesNode.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/video/VideoFindFeaturesNode.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoTrackFeaturesNodeListed =
        Scenegraph::ListParameterTable("VideoTrackFeaturesNode", kVideoTrackFeaturesNodeParameters);

} // namespace

namespace {

// The start of the timeline resets the tracks.
constexpr float kTrackFeaturesResetTime = 0.01f;
// The count buffer is created at this size and then filled by CopyResource, which needs source and
// destination of equal size, so it has to match the finder's count buffer.
constexpr uint32_t kTrackFeaturesCountSize = 16;

// Looks at the first link only. The type check must come before the static_cast; an unlinked input
// or another kind of node gives null, which callers treat as having no features.
VideoFindFeaturesNode* TrackFeaturesSource(Scenegraph::NodeInput& input)
{
    Scenegraph::BaseNode* node = input.GetNumLinks() > 0 ? input.GetNode(0) : nullptr;
    return node && node->IsKindOf(VideoFindFeaturesNode::kTypeId) ? static_cast<VideoFindFeaturesNode*>(node) : nullptr;
}

} // namespace

VideoTrackFeaturesNode::VideoTrackFeaturesNode()
{
    Scenegraph::NameParameters(*this, kVideoTrackFeaturesNodeParameters);
    m_featureSource.AddAcceptedType(VideoFindFeaturesNode::kTypeId);
}

VideoTrackFeaturesNode::~VideoTrackFeaturesNode()
{
    DropPoints();
    ReturnVideoTarget(m_previousFrame);
}

void VideoTrackFeaturesNode::DropPoints()
{
    VideoFilterSupport::GiveBack(m_currentPoints);
    VideoFilterSupport::GiveBack(m_previousPoints);
    VideoFilterSupport::GiveBack(m_errors);
    VideoFilterSupport::GiveBack(m_pointCount);
}

// Clears the recorded history as well as the GPU state, but leaves m_record set, so recording goes
// on once frames are processed again.
void VideoTrackFeaturesNode::ReleaseFrameResources()
{
    ReturnVideoTarget(m_previousFrame);
    DropPoints();
    m_history.clear();
    VideoProcessingBaseNode::ReleaseFrameResources();
}

void VideoTrackFeaturesNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // Every frame rendered below 0.01 s resets: time 0 does, and the next frame at 60 per second,
    // 0.0167 s, does not. The other buffers can stay, because Seed drops them before it makes new
    // ones.
    if (context && context->m_time < kTrackFeaturesResetTime) {
        VideoFilterSupport::GiveBack(m_currentPoints);
        m_history.clear();
    }
    VideoProcessingBaseNode::Render(context, manager);
}

int32_t VideoTrackFeaturesNode::GetImageInputs(Scenegraph::NodeList& out)
{
    // The feature list is read in the same frame: the finder runs first.
    int32_t count = VideoProcessingBaseNode::GetImageInputs(out);
    // The finder is added, and counted, only when the link really leads to one, so the returned
    // count matches the entries pushed.
    if (VideoFindFeaturesNode* source = TrackFeaturesSource(m_featureSource)) {
        out.PushBack(source);
        ++count;
    }
    return count;
}

int32_t VideoTrackFeaturesNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_featureSource);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

// Copies the finder's list, so later tracking does not depend on the finder's own buffers. It
// either ends with all three buffers made or, if one is refused, with none, and a later frame
// tries again.
void VideoTrackFeaturesNode::Seed(D3D11::StructuredBuffer* features, D3D11::StructuredBuffer* featureCount)
{
    DropPoints();
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!cache || !gpu) return;
    const uint32_t capacity = features->GetElementCount();
    // CopyResource needs matching buffers, hence the finder's own element count. Eight bytes hold
    // one point as two floats, x then y, the layout RecordTracks reads.
    m_currentPoints = cache->GetStructuredBuffer(capacity, 8, false, false);
    m_pointCount = cache->GetRawBuffer(kTrackFeaturesCountSize);
    m_errors = cache->GetStructuredBuffer(capacity, 4, false, false);
    if (!m_currentPoints || !m_pointCount || !m_errors) {
        DropPoints();
        return;
    }
    gpu->CopyResource(m_currentPoints->GetBuffer(), features->GetBuffer());
    gpu->CopyResource(m_pointCount->GetBuffer(), featureCount->GetBuffer());
    // Fresh points start with no error; a reused cache buffer could otherwise bring old values
    // along.
    m_errors->ClearUnorderedAccessView(0);
}

void VideoTrackFeaturesNode::RecordTracks()
{
    // Positions are scaled by the previous frame's size, so nothing is recorded while there is no
    // such frame, as on the very first image.
    if (!m_currentPoints || !m_pointCount || !m_previousFrame) return;
    const auto* words = static_cast<const uint32_t*>(m_pointCount->LockDebugBuffer());
    // The count comes from the GPU, so it is limited to the buffer's capacity before it bounds the
    // reads below. An unreadable count is taken as 0, which still appends an empty record.
    const uint32_t count = words ? std::min(words[0], m_currentPoints->GetElementCount()) : 0;
    if (words) m_pointCount->GetDebugBuffer()->Unlock();
    const auto* xy = static_cast<const float*>(m_currentPoints->LockDebugBuffer());
    if (!xy) return;
    const float width = float(m_previousFrame->GetWidth()), height = float(m_previousFrame->GetHeight());
    TrackRecord record;
    record.points.reserve(count);
    // Maps pixels to -1 to 1 and flips y: in a 1920 x 1080 image, (480, 270) becomes (-0.5, 0.5)
    // and the top left corner (0, 0) becomes (-1, 1).
    for (uint32_t i = 0; i < count; ++i)
        record.points.emplace_back(2.0f * xy[i * 2] / width - 1.0f, 1.0f - 2.0f * xy[i * 2 + 1] / height);
    m_currentPoints->GetDebugBuffer()->Unlock();
    m_history.push_back(std::move(record));
}

// A frame outside the history gives null and a count of 0. Test the count for an empty frame,
// since its pointer need not be null. The pointer leads into m_history and ends with it when the
// history is cleared.
const Core::Vector2* VideoTrackFeaturesNode::GetFramePoints(int32_t frame, int32_t& count) const
{
    count = 0;
    if (frame < 0 || size_t(frame) >= m_history.size()) return nullptr;
    const std::vector<Core::Vector2>& points = m_history[size_t(frame)].points;
    count = int32_t(points.size());
    return points.data();
}

void VideoTrackFeaturesNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                          D3D11::RenderTarget* inColour)
{
    outColour = nullptr;
    D3D11::Texture* input = VideoFilterSupport::TextureOf(inColour);
    // A gap in the input breaks the track: with no current points, the next image that has
    // features seeds anew.
    if (!input) VideoFilterSupport::GiveBack(m_currentPoints);
    VideoFindFeaturesNode* source = input ? TrackFeaturesSource(m_featureSource) : nullptr;
    D3D11::StructuredBuffer* features = source ? source->GetFeatureList() : nullptr;
    D3D11::StructuredBuffer* featureCount = source ? source->GetFeatureCount() : nullptr;
    VisionProcessingUtils& utils = GetVisionUtils();
    // If the finder is missing or has no lists yet, this step is skipped, and existing points are
    // still drawn and recorded where they last were.
    if (features && featureCount) {
        if (m_currentPoints && m_previousFrame) {
            // On the first step after seeding there are no earlier points, so the current ones
            // stand in for them. The finder's features are passed only when matching to new ones
            // is switched on.
            D3D11::StructuredBuffer* tracked =
                    utils.TrackFeatures(context, m_matchNewFeatures ? features : nullptr, m_currentPoints,
                                        m_previousPoints ? m_previousPoints : m_currentPoints, m_errors, input,
                                        m_previousFrame->GetTexture(), m_pointCount, m_distanceBias.GetValue(),
                                        m_maxError.GetValue(), m_maxMove.GetValue());
            // The oldest buffer goes back only after TrackFeatures has read it; then current
            // becomes previous and the result becomes current. If no result came back, the next
            // frame seeds again.
            VideoFilterSupport::GiveBack(m_previousPoints);
            m_previousPoints = m_currentPoints;
            m_currentPoints = tracked;
        } else {
            Seed(features, featureCount);
        }
    }
    if (input && m_currentPoints) {
        // Must run before m_previousFrame is replaced below, because RecordTracks takes the image
        // size from it.
        if (m_record) RecordTracks();
        outColour = DrawOverClearVideoTarget(input, [&] {
            utils.VisualiseFeaturePoints(context, m_currentPoints, m_pointCount, m_errors, input,
                                         VisionProcessingUtils::kTrackedPointColour);
        });
    }
    // Kept as a copy because the next call needs this image after the caller's target may have
    // been reused.
    ReturnVideoTarget(m_previousFrame);
    if (inColour) m_previousFrame = CopyTarget(inColour);
}

} // namespace Tessarine::Fwd
