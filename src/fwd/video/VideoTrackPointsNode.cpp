#include "fwd/video/VideoTrackPointsNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/video/VisionProcessingUtils.h"
#include "scenegraph/Node.h"
#include "scenegraph/editor/Region2DNode.h"

namespace Tessarine::Fwd {

namespace {

D3D11::RenderTargetCache* TrackPointsCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void TrackPointsGiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (D3D11::RenderTargetCache* cache = TrackPointsCache(); cache && buffer)
        cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    buffer = nullptr;
}

template <class T>
void TrackPointsRelease(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

} // namespace

VideoTrackPointsNode::VideoTrackPointsNode()
{
    m_pointSources.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_pointSources.AddAcceptedType(Scenegraph::Region2DNode::kTypeId);
    m_opticalFlow.AddAcceptedType(VideoOpticalFlowNode::kTypeId);
}

VideoTrackPointsNode::~VideoTrackPointsNode()
{
    TrackPointsGiveBack(m_currentPoints);
    TrackPointsGiveBack(m_previousPoints);
    ReturnVideoTarget(m_previousFrame);
    TrackPointsRelease(m_seedBuffer);
    TrackPointsRelease(m_countBuffer);
}

VideoTrackPointsNode::Point VideoTrackPointsNode::ToPixels(const Point& normalised, float width, float height)
{
    return {(normalised[0] * 0.5f + 0.5f) * width, (1.0f - (normalised[1] * 0.5f + 0.5f)) * height};
}

VideoTrackPointsNode::Point VideoTrackPointsNode::ToNormalised(const Point& pixels, float width, float height)
{
    return {2.0f * pixels[0] / width - 1.0f, 1.0f - 2.0f * pixels[1] / height};
}

void VideoTrackPointsNode::ReleaseFrameResources()
{
    VideoProcessingBaseNode::ReleaseFrameResources();
    TrackPointsGiveBack(m_currentPoints);
    TrackPointsGiveBack(m_previousPoints);
    m_seeds.clear();
}

int32_t VideoTrackPointsNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_pointSources);
    out.PushBack(&m_opticalFlow);
    return VideoProcessingBaseNode::GetNodeInputs(out) + 2;
}

int32_t VideoTrackPointsNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = VideoProcessingBaseNode::GetEnvelopes(out);
    out.PushBack(&m_maxError);
    out.PushBack(&m_maxMove);
    return count + 2;
}

void VideoTrackPointsNode::GatherSeeds()
{
    for (uint32_t i = 0; i < m_pointSources.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_pointSources.GetNode(i);
        if (!node || !node->m_enabled) continue;
        if (node->IsKindOf(Scenegraph::Region2DNode::kTypeId)) {
            auto* region = static_cast<Scenegraph::Region2DNode*>(node);
            region->UpdatePoints();
            for (int32_t p = 0; p < region->m_pointCount && p < Scenegraph::Region2DNode::kMaxPoints; ++p)
                m_seeds.push_back({region->m_points[p][0], region->m_points[p][1]});
        } else if (node->IsKindOf(Scenegraph::Node::kTypeId) && node->GetNumInstances() > 0) {
            const Core::Matrix44& world = node->GetInstance(0).world;
            m_seeds.push_back({world.m[3][0], world.m[3][1]});
        }
    }
}

void VideoTrackPointsNode::UploadSeeds(float width, float height)
{
    if (m_seedBuffer && m_seedBuffer->GetElementCount() != m_seeds.size()) TrackPointsRelease(m_seedBuffer);
    if (m_seeds.empty()) return;
    if (!m_seedBuffer) {
        m_seedBuffer = new D3D11::StructuredBuffer();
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
        words[0] = uint32_t(m_seeds.size());
        words[1] = words[2] = words[3] = 0;
        m_countBuffer->Unlock();
    }
}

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
        D3D11::StructuredBuffer* current = m_currentPoints ? m_currentPoints : m_seedBuffer;
        D3D11::StructuredBuffer* previous = m_previousPoints ? m_previousPoints : current;
        D3D11::RenderTargetCache* cache = TrackPointsCache();
        D3D11::StructuredBuffer* errors =
                cache ? cache->GetStructuredBuffer(uint32_t(m_seeds.size()), 4, false, false) : nullptr;
        if (errors) errors->ClearUnorderedAccessView(0);
        D3D11::StructuredBuffer* result =
                utils.TrackPoints(context, current, previous, errors, input, m_previousFrame->GetTexture(),
                                  m_countBuffer, 0.0f, m_maxError.GetValue(), m_maxMove.GetValue());
        TrackPointsGiveBack(m_previousPoints);
        m_previousPoints = m_currentPoints;
        m_currentPoints = result;
        if (m_currentPoints) outColour = utils.VisualiseTrackedPoints(m_currentPoints, m_countBuffer, input, context);
        TrackPointsGiveBack(errors);
    }
    ReturnVideoTarget(m_previousFrame);
    m_previousFrame = CopyTarget(inColour);
}

} // namespace Tessarine::Fwd
