/*
 * Loads a picture file into a texture and offers it as the image of a video chain. Render and
 * ProcessFrame both lead to UpdateSource, which resolves the path, loads if needed and queues the
 * job. When the chain runs, ProcessImage copies the texture into a borrowed target, and RunChain
 * gives the targets back at the end. The current and the previous texture each hold one reference,
 * which Load shifts along.
 */
#include "fwd/video/ImageFileLoaderNode.h"

#include "core/system/DiskScope.h"
#include "core/system/FileStream.h"
#include "core/system/FileUtils.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "scenegraph/feeds/RSSFeedNode.h"
#include "scenegraph/feeds/RSSTextSelectorNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_imageFileLoaderNodeListed =
        Scenegraph::ListParameterTable("ImageFileLoaderNode", kImageFileLoaderNodeParameters);

} // namespace

namespace {

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
void ReleaseTexture(D3D11::Texture*& texture)
{
    if (texture) texture->Release();
    texture = nullptr;
}

} // namespace

ImageFileLoaderNode::ImageFileLoaderNode() : m_job(new ImageFileProcessingJob(this))
{
    Scenegraph::NameParameters(*this, kImageFileLoaderNodeParameters);
    m_filenameSource.AddAcceptedType(Scenegraph::RSSFeedNode::kTypeId);
    m_filenameSource.AddAcceptedType(Scenegraph::RSSTextSelectorNode::kTypeId);
}

ImageFileLoaderNode::~ImageFileLoaderNode()
{
    ReleaseTexture(m_texture);
    ReleaseTexture(m_previousTexture);
    ReleaseVideoSourceJob(m_job);
}

int32_t ImageFileLoaderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_filenameSource);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

std::string ImageFileLoaderNode::ResolvePath() const
{
    Scenegraph::BaseNode* feed = m_filenameSource.GetNumLinks() > 0 ? m_filenameSource.GetNode(0) : nullptr;
    if (!feed) return m_fileName;
    if (feed->IsKindOf(Scenegraph::RSSTextSelectorNode::kTypeId))
        return static_cast<Scenegraph::RSSTextSelectorNode*>(feed)->GetCurrentImageFilename();
    if (feed->IsKindOf(Scenegraph::RSSFeedNode::kTypeId))
        return static_cast<Scenegraph::RSSFeedNode*>(feed)->GetCurrentImageFilename();
    // A linked node of any other kind gives an empty path; the document's file name counts only
    // when nothing is linked.
    return {};
}

void ImageFileLoaderNode::Load(const std::string& path)
{
    D3D11::Texture* loaded = nullptr;
    if (!path.empty()) {
        Core::DiskScope disk;
        if (Core::FileExists(path)) {
            loaded = new D3D11::Texture();
            // A file that cannot be read ends like a missing one, with a null texture.
            if (!loaded->LoadFromFile(path)) ReleaseTexture(loaded);
        }
    }
    m_pathBefore = m_lastPath;
    // The old previous texture must go before its pointer is overwritten, or its reference would
    // be lost. The shift happens for a failed load too, so m_texture is then null and m_lastPath
    // still names the path tried.
    ReleaseTexture(m_previousTexture);
    m_previousTexture = m_texture;
    m_lastPath = path;
    m_texture = loaded;
}

void ImageFileLoaderNode::UpdateSource(RenderManager* manager, float)
{
    const std::string path = ResolvePath();
    const float force = m_forceReload.GetValue();
    // Only the rise counts: going from 0.2 to 0.8 loads once, and staying at 0.8 does not load
    // again.
    const bool rose = m_previousForceReload < 0.5f && force > 0.5f;
    // The test for a null texture covers the first update and also retries a missing file on every
    // update, so a file that appears later is picked up.
    if (path != m_lastPath || !m_texture || rose) Load(path);
    SetRootSource(this);
    if (m_texture && manager) {
        QueueVideoSourceJob(manager, m_job);
        ClearChainDirty();
    } else {
        ReleaseFrameResources();
    }
    // Stored last, since the test for a rise above needs the value of the update before.
    m_previousForceReload = force;
}

void ImageFileLoaderNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) UpdateSource(static_cast<RenderManager*>(manager), context ? context->m_time : 0.0f);
}

void ImageFileLoaderNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // The base class does its part of the frame even when the node is disabled; only the source
    // update depends on m_enabled.
    VideoProcessingBaseNode::ProcessFrame(context, manager);
    if (m_enabled) UpdateSource(static_cast<RenderManager*>(manager), context ? context->m_time : 0.0f);
}

void ImageFileLoaderNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*)
{
    if (!m_texture) return;
    // The target takes the picture's own size, and its format is derived from the picture's
    // format.
    D3D11::RenderTarget* target = BorrowVideoTarget(m_texture->GetWidth(), m_texture->GetHeight(),
                                                    VideoChainFormat(m_texture->GetFormat(), KeptFloatFormats::None));
    if (!target) return;
    GetVisionUtils().CopyTarget(target, m_texture, context, false, false);
    outColour = target;
}

void ImageFileLoaderNode::RunChain(RenderContext* context)
{
    // Both start as null because ProcessImage leaves its output untouched when there is no picture
    // or no target.
    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* second = nullptr;
    Process(context, colour, second, nullptr, nullptr);
    ReturnVideoTarget(colour);
    ReturnVideoTarget(second);
}

} // namespace Tessarine::Fwd
