/*
 * Feeds video chains from three kinds of source, each giving a colour target and a second target
 * of depth or positions. UpdateSource makes the node its own root source, resolves its image
 * inputs if it has them, and queues the node's job. ProcessImages later does the work in the chain
 * run: it fetches the input texture, borrows output targets and hands them back through its two
 * reference parameters. When the depth or position image is missing, it returns early and leaves
 * both parameters as they came.
 */
#include "fwd/video/VideoDepthSourceNodes.h"

#include "core/system/Realsense2Streamer.h"
#include "d3d11/Realsense2StreamerHandler.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoColourAndDepthSourceNodeListed =
        Scenegraph::ListParameterTable("VideoColourAndDepthSourceNode", kVideoColourAndDepthSourceNodeParameters);
[[maybe_unused]] const bool g_videoGeometryImageSourceNodeListed =
        Scenegraph::ListParameterTable("VideoGeometryImageSourceNode", kVideoGeometryImageSourceNodeParameters);
[[maybe_unused]] const bool g_videoRealsenseStreamSourceNodeListed =
        Scenegraph::ListParameterTable("VideoRealsenseStreamSourceNode", kVideoRealsenseStreamSourceNodeParameters);

} // namespace

namespace Gpu = Platform::Gpu;

namespace {

// The linked video nodes of the inputs, for the chain's ordering.
int32_t ListDepthSourceInputs(Scenegraph::NodeList& out, std::initializer_list<const ImageNodeInput*> inputs)
{
    int32_t count = 0;
    for (const ImageNodeInput* input : inputs)
        for (uint32_t i = 0; i < input->GetNumLinks(); ++i)
            if (Scenegraph::BaseNode* node = input->GetNode(i);
                node && node->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
                // The count follows links, not distinct nodes: one video node linked to both
                // inputs adds 2. Links to other kinds of node are left out.
                out.PushBack(node);
                ++count;
            }
    return count;
}

} // namespace

// The first pass reads the raw image and each later one reads the target before it. With 3
// iterations: depth to A, A to B, B to C; A and B are returned on the way and C goes to the
// caller. The result is null when no pass ran, so callers must then go on with the raw image.
D3D11::RenderTarget* FillKinectDepthHoles(VisionProcessingUtils& utils, D3D11::Texture* depth, int32_t iterations,
                                          RenderContext* context)
{
    D3D11::RenderTarget* filled = nullptr;
    // 25 iterations become 20, and -1 becomes 0, which skips the loop.
    const int32_t passes = std::clamp(iterations, 0, kMaxHoleFillIterations);
    for (int32_t k = 0; k < passes && depth; ++k) {
        D3D11::RenderTarget* next = BorrowVideoTarget(depth->GetWidth(), depth->GetHeight(), Gpu::FORMAT_R16_UINT);
        // A failed borrow ends the filling early and keeps the last finished pass, so the result
        // may have had fewer passes than asked for.
        if (!next) break;
        utils.FillHolesKinect(next, filled ? filled->GetTexture() : depth, context);
        // The older target can go back only now, because the pass just issued read from it.
        ReturnVideoTarget(filled);
        filled = next;
    }
    return filled;
}

// ---- colour and depth

VideoColourAndDepthSourceNode::VideoColourAndDepthSourceNode() : m_job(new VideoColourAndDepthProcessingJob(this))
{
    Scenegraph::NameParameters(*this, kVideoColourAndDepthSourceNodeParameters);
    // GetSecondResult reads the depth image out of m_result, so the result has to keep it after
    // the run.
    m_result.SetKeepSecond(true);
    for (Scenegraph::Envelope* e :
         {&m_nearPlane, &m_farPlane, &m_depthClipHardness, &m_depthScale, &m_colourOffsetX, &m_colourOffsetY})
        e->Evaluate(0.0f);
}

// The job was built with a pointer to this node, and the node gives up its one reference here
// instead of deleting the job.
VideoColourAndDepthSourceNode::~VideoColourAndDepthSourceNode() { ReleaseVideoSourceJob(m_job); }

int32_t VideoColourAndDepthSourceNode::GetImageInputs(Scenegraph::NodeList& out)
{
    return ListDepthSourceInputs(out, {&m_colourSource, &m_depthSource}) + VideoProcessingBaseNode::GetImageInputs(out);
}

int32_t VideoColourAndDepthSourceNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourSource);
    out.PushBack(&m_depthSource);
    // The 2 stands for the two inputs pushed above and must change along with them.
    return 2 + VideoProcessingBaseNode::GetNodeInputs(out);
}

void VideoColourAndDepthSourceNode::RunChain(RenderContext* context)
{
    // The marker covers the scope it is declared in, so it must stay a local ahead of the base
    // call.
    GpuMarker marker("ColourAndDepthVideoProcessingChain");
    VideoChainSource::RunChain(context);
}

void VideoColourAndDepthSourceNode::UpdateSource(RenderContext*, RenderManager* manager)
{
    SetRootSource(this);
    // Both inputs are resolved before the job is queued, since ProcessImages takes its textures
    // from them.
    m_colourSource.Resolve();
    m_depthSource.Resolve();
    QueueVideoSourceJob(manager, m_job);
}

void VideoColourAndDepthSourceNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                                  D3D11::RenderTarget*& outSecond, D3D11::RenderTarget*,
                                                  D3D11::RenderTarget*)
{
    D3D11::Texture* colour = m_colourSource.GetTextureAndTransform(context, nullptr);
    D3D11::Texture* depth = m_depthSource.GetTextureAndTransform(context, nullptr);
    // Depth is required, while a missing colour image is allowed and handled below.
    if (!depth) return;
    VisionProcessingUtils& utils = GetVisionUtils();
    // Offsets are divided by the depth image's size, not the colour image's: an X offset of 8 on a
    // depth image 640 wide becomes 0.0125.
    const float offset[2] = {m_colourOffsetX.GetValue() / float(depth->GetWidth()),
                             m_colourOffsetY.GetValue() / float(depth->GetHeight())};
    if (m_outputDepth) {
        outColour = BorrowVideoTarget(depth->GetWidth(), depth->GetHeight(), Gpu::FORMAT_R8G8B8A8_UNORM);
        if (outColour) utils.CopyTargetFromR8Greyscale(outColour, depth, context);
    } else {
        // The keyed image takes the colour image's size, so 1920 x 1080 colour with 512 x 424
        // depth gives a 1920 x 1080 result. Without colour it falls back to the depth size.
        const D3D11::Texture* size = colour ? colour : depth;
        outColour = BorrowVideoTarget(size->GetWidth(), size->GetHeight(), Gpu::FORMAT_R8G8B8A8_UNORM);
        utils.DepthColourKey(outColour, colour, depth, m_nearPlane.GetValue(), m_farPlane.GetValue(),
                             m_depthClipHardness.GetValue(), offset, context);
    }
    // The second image is made in both modes and straight from the depth input, so the near and
    // far planes affect the keyed colour image only.
    outSecond = BorrowVideoTarget(depth->GetWidth(), depth->GetHeight(), Gpu::FORMAT_R32_FLOAT);
    if (outSecond) utils.CopyTarget(outSecond, depth, context, false, false);
}

// ---- geometry image

VideoGeometryImageSourceNode::VideoGeometryImageSourceNode() : m_job(new VideoGeometryImageSourceProcessingJob(this))
{
    m_result.SetKeepSecond(true);
    Scenegraph::DeclareParameters(*this, kVideoGeometryImageSourceNodeParameters);
}

VideoGeometryImageSourceNode::~VideoGeometryImageSourceNode() { ReleaseVideoSourceJob(m_job); }

int32_t VideoGeometryImageSourceNode::GetImageInputs(Scenegraph::NodeList& out)
{
    // The colour source is listed as well, so it takes part in the chain's ordering although
    // ProcessImages never fetches its texture.
    return ListDepthSourceInputs(out, {&m_colourSource, &m_geometryImageSource})
           + VideoProcessingBaseNode::GetImageInputs(out);
}

int32_t VideoGeometryImageSourceNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourSource);
    out.PushBack(&m_geometryImageSource);
    return 2 + VideoProcessingBaseNode::GetNodeInputs(out);
}

void VideoGeometryImageSourceNode::RunChain(RenderContext* context)
{
    GpuMarker marker("GeometryImageSourceVideoProcessingChain");
    VideoChainSource::RunChain(context);
}

void VideoGeometryImageSourceNode::UpdateSource(RenderContext*, RenderManager* manager)
{
    SetRootSource(this);
    m_colourSource.Resolve();
    m_geometryImageSource.Resolve();
    QueueVideoSourceJob(manager, m_job);
}

void VideoGeometryImageSourceNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                                 D3D11::RenderTarget*& outSecond, D3D11::RenderTarget*,
                                                 D3D11::RenderTarget*)
{
    D3D11::Texture* geometry = m_geometryImageSource.GetTextureAndTransform(context, nullptr);
    if (!geometry) return;
    outSecond = BorrowVideoTarget(geometry->GetWidth(), geometry->GetHeight(), Gpu::FORMAT_R8G8B8A8_UNORM);
    if (outSecond) GetVisionUtils().CopyTarget(outSecond, geometry, context, false, false);
    // The white image takes the geometry image's size, so both outputs match pixel for pixel.
    outColour = BorrowVideoTarget(geometry->GetWidth(), geometry->GetHeight(), Gpu::FORMAT_R8G8B8A8_UNORM);
    if (outColour) outColour->Clear(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---- RealSense network stream

VideoRealsenseStreamSourceNode::VideoRealsenseStreamSourceNode() : m_job(new VideoRealsenseStreamProcessingJob(this))
{
    m_result.SetKeepSecond(true);
    Scenegraph::DeclareParameters(*this, kVideoRealsenseStreamSourceNodeParameters);
}

VideoRealsenseStreamSourceNode::~VideoRealsenseStreamSourceNode() { ReleaseVideoSourceJob(m_job); }

bool VideoRealsenseStreamSourceNode::IsStreamerConnected()
{
    const Core::Realsense2Streamer* streamer = Core::Realsense2Streamer::m_instance;
    return streamer && streamer->IsConnected();
}

void VideoRealsenseStreamSourceNode::RunChain(RenderContext* context)
{
    GpuMarker marker("RealsenseStreamVideoProcessingChain");
    VideoChainSource::RunChain(context);
}

void VideoRealsenseStreamSourceNode::UpdateSource(RenderContext*, RenderManager* manager)
{
    SetRootSource(this);
    if (D3D11::Realsense2StreamerHandler* handler = D3D11::Realsense2StreamerHandler::GetInstance())
        handler->ReportIfUnavailable();
    // Without a connection no job is queued, and the processed flag is cleared instead.
    if (IsStreamerConnected()) QueueVideoSourceJob(manager, m_job);
    else SetProcessedFlag(0);
}

void VideoRealsenseStreamSourceNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                                   D3D11::RenderTarget*& outSecond, D3D11::RenderTarget*,
                                                   D3D11::RenderTarget*)
{
    const int32_t port = m_streamPort;
    Core::Realsense2Streamer* streamer = Core::Realsense2Streamer::m_instance;
    D3D11::Realsense2StreamerHandler* handler = D3D11::Realsense2StreamerHandler::GetInstance();
    D3D11::Texture* depth = nullptr;
    // The connection is tested again because this runs from the queued job, and it may have
    // dropped since UpdateSource tested it.
    if (streamer && streamer->IsConnected()) {
        const int32_t index = streamer->FindStream(port);
        // A negative index means that no stream is found for the port. This run can then only ask
        // for one and gives no image. m_lastPort starts at -1, so the default port 0 counts as a
        // change too.
        if (index < 0) {
            // Asked once per change of port.
            if (port != m_lastPort) streamer->OpenStream(port);
        } else if (handler) {
            // The stream is updated before its depth texture is fetched; keep this order.
            handler->Update(uint32_t(index));
            depth = handler->GetDepthTexture(uint32_t(index));
        }
    }
    // This is stored ahead of the early return below. Otherwise a run without depth would leave
    // the old port in place, and the next run would ask for the same stream again.
    m_lastPort = port;
    if (!depth) return;

    VisionProcessingUtils& utils = GetVisionUtils();
    D3D11::RenderTarget* filled = FillKinectDepthHoles(utils, depth, m_holeFillIterations, context);
    // With no filled target, as for 0 iterations, the passes below read the stream's own texture.
    D3D11::Texture* raw = filled ? filled->GetTexture() : depth;
    const float depthScale = m_depthScale.GetValue();
    outColour = BorrowVideoTarget(depth->GetWidth(), depth->GetHeight(), Gpu::FORMAT_R8G8B8A8_UNORM);
    if (m_outputDepth) {
        utils.CopyKinectDepth(outColour, raw, true, depthScale, context);
    } else {
        // No colour image is used here, so the colour texture is null and its offset zero.
        const float noOffset[2] = {0.0f, 0.0f};
        utils.CopyKinect(outColour, nullptr, raw, m_nearPlane.GetValue(), m_farPlane.GetValue(), true,
                         m_depthClipHardness.GetValue(), depthScale, noOffset, nullptr, context);
    }
    outSecond = BorrowVideoTarget(depth->GetWidth(), depth->GetHeight(), Gpu::FORMAT_R32_FLOAT);
    // The second image reads the same hole-filled depth with the same scale as the colour image,
    // which keeps the two in step.
    utils.CopyKinectDepth(outSecond, raw, true, depthScale, context);
    // raw may point into this target, so it goes back only after the last pass that reads raw.
    ReturnVideoTarget(filled);
}

} // namespace Tessarine::Fwd
