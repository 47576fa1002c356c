/*
 * Follows a set of points through a video chain. The first image with no seeds held gathers seeds
 * from the linked nodes and uploads them in pixels; each later image is matched on the GPU against
 * the kept copy of the one before, and the result becomes the start of the next match.
 * ProcessImage drives this, and BakeStep reads the latest points back and keys them, so it has to
 * run after the image for its time was processed. Seeds, read-back and baked tracks are
 * normalised, while the GPU buffers hold pixels. A reference-counted job draws seeds and tracks
 * later in the frame.
 */
#include "fwd/video/VideoTrackPointsNode.h"

#include "core/math/Colour.h"
#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/math/Vector2.h"
#include "core/renderer/BaseDrawContext.h"
#include "core/system/LogMessage.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Node.h"
#include "scenegraph/editor/Region2DNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoTrackPointsNodeListed =
        Scenegraph::ListParameterTable("VideoTrackPointsNode", kVideoTrackPointsNodeParameters);

} // namespace

namespace {

// The pointer is taken by reference so that the owner's member becomes null. The create-if-null
// branches of ReadBack and UploadSeeds depend on that, and a second call does nothing.
template <class T>
void TrackPointsRelease(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// The read-back's height when no frame is kept (its width then is 1280).
constexpr float kTrackPointsDefaultWidth = 1280.0f;
constexpr float kTrackPointsDefaultHeight = 720.0f;
// The seeds' half size in normalised units (times the aspect upwards).
constexpr float kTrackPointsSeedHalfSize = 0.01f;

// The single channel is what makes m_values[0] the value to write and read in the other functions.
std::unique_ptr<Core::Keyframe> TrackPointsNewTrack()
{
    auto track = std::make_unique<Core::Keyframe>();
    track->SetNumChannels(1, false);
    return track;
}

// Sorting after each key keeps the track in time order even when bake steps come out of order. A
// key that cannot be created is skipped.
void TrackPointsAddKey(Core::Keyframe& track, float seconds, float value)
{
    Core::KeyframeKey* key = track.CreateKey();
    if (!key) return;
    key->m_values[0] = value;
    key->SetTime(seconds);
    track.AddKey(key, false);
    track.SortKeys();
}

} // namespace

// The node pointer is null once the node has been destroyed, and a job still queued then draws
// nothing.
void VideoTrackPointsVisualiseJob::Execute(RenderContext*, RenderManager*)
{
    if (m_node) m_node->DrawTracks();
}

// Constructor and destructor are defined here because the header only forward declares Keyframe,
// and unique_ptr needs the complete type to delete it.
VideoTrackPointsNode::TrackPair::TrackPair() : x(TrackPointsNewTrack()), y(TrackPointsNewTrack()) {}
VideoTrackPointsNode::TrackPair::~TrackPair() = default;

VideoTrackPointsNode::VideoTrackPointsNode()
{
    Scenegraph::NameParameters(*this, kVideoTrackPointsNodeParameters);
    m_pointSources.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_pointSources.AddAcceptedType(Scenegraph::Region2DNode::kTypeId);
    m_opticalFlow.AddAcceptedType(VideoOpticalFlowNode::kTypeId);
    m_visualiseJob = new VideoTrackPointsVisualiseJob(this);
}

// Borrowed buffers and the kept frame go back to their lenders, while owned objects are released.
VideoTrackPointsNode::~VideoTrackPointsNode()
{
    VideoFilterSupport::GiveBack(m_currentPoints);
    VideoFilterSupport::GiveBack(m_previousPoints);
    ReturnVideoTarget(m_previousFrame);
    TrackPointsRelease(m_seedBuffer);
    TrackPointsRelease(m_countBuffer);
    TrackPointsRelease(m_readBackStaging);
    // Another holder may keep the job alive after this reference is dropped, so its way back to
    // the node is cut first.
    if (m_visualiseJob) m_visualiseJob->m_node = nullptr;
    TrackPointsRelease(m_visualiseJob);
}

// The job is queued anew on each Render call, before the base class renders. The cast requires the
// manager to be this namespace's RenderManager.
void VideoTrackPointsNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_showJob && m_visualiseJob && manager)
        static_cast<RenderManager*>(manager)->AddPostRenderOperation(m_visualiseJob);
    VideoProcessingBaseNode::Render(context, manager);
}

// Copies the tracked points to a staging buffer the CPU can read and turns them into normalised
// coordinates. An early return leaves m_readBack as it was.
void VideoTrackPointsNode::ReadBack()
{
    if (m_seeds.empty() || !m_seedBuffer || !m_currentPoints) return;
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    const uint32_t count = m_seedBuffer->GetElementCount(), stride = m_seedBuffer->GetElementSize();
    // A staging buffer is reused only while both element count and element size match the seed
    // buffer.
    if (m_readBackStaging &&
        (m_readBackStaging->GetElementCount() != count || m_readBackStaging->GetElementSize() != stride))
        TrackPointsRelease(m_readBackStaging);
    if (!m_readBackStaging) {
        m_readBackStaging = new D3D11::StructuredBuffer();
        if (!m_readBackStaging->CreateStaging(count, stride)) TrackPointsRelease(m_readBackStaging);
    }
    if (!m_readBackStaging || !gpu) return;
    // The tracked buffer may be larger than the seeds: only their part.
    const Platform::Gpu::Box seedBytes{0, 0, 0, count * stride, 1, 1};
    gpu->CopySubresourceRegion(m_readBackStaging->GetBuffer(), 0, 0, 0, 0, m_currentPoints->GetBuffer(), 0,
                               &seedBytes);
    const auto* xy = static_cast<const float*>(m_readBackStaging->LockRead(true));
    if (!xy) return;
    // ProcessImage has already replaced the kept frame with the image just tracked, so its size is
    // the one these pixels refer to.
    const float width = m_previousFrame ? float(m_previousFrame->GetWidth()) : kTrackPointsDefaultWidth;
    const float height = m_previousFrame ? float(m_previousFrame->GetHeight()) : kTrackPointsDefaultHeight;
    m_readBack.clear();
    for (size_t i = 0; i < m_seeds.size(); ++i) m_readBack.push_back(ToNormalised({xy[i * 2], xy[i * 2 + 1]}, width, height));
    m_readBackStaging->Unlock();
}

// X and Y get a key at the same time, which lets DrawTracks pair them by index. Missing track
// pairs are added as the index reaches them.
void VideoTrackPointsNode::BakeStep(float seconds)
{
    ReadBack();
    for (size_t i = 0; i < m_readBack.size(); ++i) {
        if (i >= m_bakedTracks.size()) m_bakedTracks.push_back(std::make_unique<TrackPair>());
        TrackPointsAddKey(*m_bakedTracks[i]->x, seconds, m_readBack[i][0]);
        TrackPointsAddKey(*m_bakedTracks[i]->y, seconds, m_readBack[i][1]);
    }
}

// Runs from the visualise job. Nothing may return between setting the identity matrices and
// restoring the saved ones, or later draws would use the wrong camera.
void VideoTrackPointsNode::DrawTracks()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Core::BaseDrawContext* draw = device ? device->GetDrawContext() : nullptr;
    if (m_seeds.empty() || !draw) return;
    const Platform::Gpu::Viewport& viewport = device->GetViewport();
    const float aspect = viewport.Height > 0.0f ? viewport.Width / viewport.Height : 1.0f;
    const Core::Matrix44 view = draw->m_view, projection = draw->m_projection;
    draw->m_view.SetIdentity();
    draw->m_projection.SetIdentity();
    const Core::Colour seedColour(1.0f, 0.8f, 0.6f, 0.5f);
    for (const Point& seed : m_seeds) {
        // Scaling the height by the aspect makes the marks square on screen: at 1920 x 1080, 0.01
        // * 960 and 0.01778 * 540 both give about 9.6 pixels.
        const float dx = kTrackPointsSeedHalfSize, dy = kTrackPointsSeedHalfSize * aspect;
        draw->DrawRect(Core::Vector2(seed[0] - dx, seed[1] - dy), Core::Vector2(seed[0] + dx, seed[1] + dy),
                       seedColour);
    }
    std::vector<Core::Vector2> segments;
    for (const auto& pair : m_bakedTracks) {
        if (!pair || !pair->x || !pair->y) continue;
        const uint32_t keys = std::min(pair->x->GetNumKeys(), pair->y->GetNumKeys());
        segments.clear();
        // Each segment stores both its ends, so 3 keys give 4 points and 2 lines. A track with
        // fewer than 2 keys draws nothing, and a long one stops after its first kMaxDrawnSegments
        // segments.
        for (uint32_t j = 1; j < keys && j <= kMaxDrawnSegments; ++j) {
            for (uint32_t k : {j - 1, j}) {
                const Core::KeyframeKey* x = pair->x->GetKey(k);
                const Core::KeyframeKey* y = pair->y->GetKey(k);
                segments.emplace_back(x ? x->m_values[0] : 0.0f, y ? y->m_values[0] : 0.0f);
            }
        }
        if (!segments.empty())
            draw->DrawLines(segments.data(), uint32_t(segments.size() / 2), Core::Colour(1.0f, 1.0f, 1.0f, 1.0f));
    }
    draw->m_view = view;
    draw->m_projection = projection;
}

// Y is flipped because pixel rows count downwards: in a 1280 x 720 image (0.5, 0.5) becomes (960,
// 180), and (-1, 1) becomes (0, 0).
VideoTrackPointsNode::Point VideoTrackPointsNode::ToPixels(const Point& normalised, float width, float height)
{
    return {(normalised[0] * 0.5f + 0.5f) * width, (1.0f - (normalised[1] * 0.5f + 0.5f)) * height};
}

// Exact inverse of ToPixels in form: (960, 180) in 1280 x 720 gives back (0.5, 0.5). Width and
// height must not be zero.
VideoTrackPointsNode::Point VideoTrackPointsNode::ToNormalised(const Point& pixels, float width, float height)
{
    return {2.0f * pixels[0] / width - 1.0f, 1.0f - 2.0f * pixels[1] / height};
}

void VideoTrackPointsNode::ReleaseFrameResources()
{
    VideoProcessingBaseNode::ReleaseFrameResources();
    VideoFilterSupport::GiveBack(m_currentPoints);
    VideoFilterSupport::GiveBack(m_previousPoints);
    // Empty seeds are the signal for ProcessImage to gather again. With both point buffers gone
    // too, tracking restarts from the new seed buffer.
    m_seeds.clear();
}

int32_t VideoTrackPointsNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_pointSources);
    out.PushBack(&m_opticalFlow);
    // The added number has to match the inputs pushed above.
    return VideoProcessingBaseNode::GetNodeInputs(out) + 2;
}

// Appends to m_seeds without clearing, so it is called only while the list is empty. Disabled
// nodes are passed over.
void VideoTrackPointsNode::GatherSeeds()
{
    for (uint32_t i = 0; i < m_pointSources.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_pointSources.GetNode(i);
        if (!node || !node->m_enabled) continue;
        // Regions are tested first, so a node of both kinds gives its outline points and not its
        // position.
        if (node->IsKindOf(Scenegraph::Region2DNode::kTypeId)) {
            auto* region = static_cast<Scenegraph::Region2DNode*>(node);
            region->UpdatePoints();
            for (int32_t p = 0; p < region->m_pointCount && p < Scenegraph::Region2DNode::kMaxPoints; ++p)
                m_seeds.push_back({region->m_points[p][0], region->m_points[p][1]});
        } else if (node->IsKindOf(Scenegraph::Node::kTypeId) && node->GetNumInstances() > 0) {
            // Row 3 of the world matrix is the translation. Its x and y are used directly as
            // normalised coordinates, with no camera projection, and only the first instance
            // counts.
            const Core::Matrix44& world = node->GetInstance(0).world;
            m_seeds.push_back({world.m[3][0], world.m[3][1]});
        }
    }
}

// Writes the seeds as pixel pairs for an image of the given size. The seed buffer's element count
// must equal the number of seeds, because ReadBack sizes its copy by it.
void VideoTrackPointsNode::UploadSeeds(float width, float height)
{
    if (m_seedBuffer && m_seedBuffer->GetElementCount() != m_seeds.size()) TrackPointsRelease(m_seedBuffer);
    if (m_seeds.empty()) return;
    if (!m_seedBuffer) {
        m_seedBuffer = new D3D11::StructuredBuffer();
        // An element is 8 bytes, the two floats of one point.
        if (!m_seedBuffer->Create(uint32_t(m_seeds.size()), 8, true, false, nullptr)) TrackPointsRelease(m_seedBuffer);
    }
    if (!m_countBuffer) {
        m_countBuffer = new D3D11::RawBuffer();
        if (!m_countBuffer->Create(16, false, true)) TrackPointsRelease(m_countBuffer);
    }
    auto* pointData = m_seedBuffer ? static_cast<float*>(m_seedBuffer->Lock()) : nullptr;
    if (!pointData) {
        TESS_LOG(2, "VideoTrackPointsNode", "pointData") << "The seed points could not be written";
        return;
    }
    for (size_t i = 0; i < m_seeds.size(); ++i) {
        const Point pixels = ToPixels(m_seeds[i], width, height);
        pointData[i * 2] = pixels[0];
        pointData[i * 2 + 1] = pixels[1];
    }
    m_seedBuffer->Unlock();
    if (auto* words = m_countBuffer ? static_cast<uint32_t*>(m_countBuffer->Lock()) : nullptr) {
        // The first of the four words holds the point count that the tracking and drawing calls
        // receive; the rest are zeroed.
        words[0] = uint32_t(m_seeds.size());
        words[1] = words[2] = words[3] = 0;
        m_countBuffer->Unlock();
    }
}

// An image that finds no seeds held only gathers them and yields no output, since there is nothing
// to match yet.
void VideoTrackPointsNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                        D3D11::RenderTarget* inColour)
{
    outColour = nullptr;
    if (!inColour) return;
    D3D11::Texture* input = inColour->GetTexture();
    VisionProcessingUtils& utils = GetVisionUtils();
    if (m_seeds.empty()) {
        GatherSeeds();
        UploadSeeds(float(input->GetWidth()), float(input->GetHeight()));
    } else if (m_seedBuffer && m_countBuffer && m_previousFrame) {
        // The fallbacks cover the start: the first match uses the seed buffer for both, the second
        // uses the first result for both, and from the third on the last two results are used.
        D3D11::StructuredBuffer* current = m_currentPoints ? m_currentPoints : m_seedBuffer;
        D3D11::StructuredBuffer* previous = m_previousPoints ? m_previousPoints : current;
        D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
        D3D11::StructuredBuffer* errors =
                cache ? cache->GetStructuredBuffer(uint32_t(m_seeds.size()), 4, false, false) : nullptr;
        if (errors) errors->ClearUnorderedAccessView(0);
        D3D11::StructuredBuffer* result =
                utils.TrackPoints(context, current, previous, errors, input, m_previousFrame->GetTexture(),
                                  m_countBuffer, 0.0f, m_maxError.GetValue(), m_maxMove.GetValue());
        // The oldest points go back only after TrackPoints has read them. The seed buffer never
        // enters these two members, so it is never given back as borrowed.
        VideoFilterSupport::GiveBack(m_previousPoints);
        m_previousPoints = m_currentPoints;
        m_currentPoints = result;
        if (m_currentPoints)
            outColour = DrawOverClearVideoTarget(input, [&] {
                utils.VisualiseFeaturePoints(context, m_currentPoints, m_countBuffer, errors, input,
                                             VisionProcessingUtils::kTrackedPointColour);
            });
        // The error buffer also colours the marks, so it is held until they are drawn.
        VideoFilterSupport::GiveBack(errors);
    }
    // The old frame is needed until matching is done, and the new copy is taken even when nothing
    // was tracked, so that the next image has something to match against.
    ReturnVideoTarget(m_previousFrame);
    m_previousFrame = CopyTarget(inColour);
}

} // namespace Tessarine::Fwd
