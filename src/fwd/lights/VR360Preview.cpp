/*
 * Redraws a target's panorama as seen from inside a sky sphere, using a small private scene of one
 * camera and one sky box. The constructor links both nodes under the scene's root and fixes the
 * values that stay the same. RenderInto copies the target, makes the copy the sky's source,
 * applies the values from GetSkyboxValues and renders the scene over the target. The copy and the
 * depth buffer are borrowed from the device's cache for the length of that call. Render draws
 * nothing and returns false.
 */
#include "fwd/lights/VR360Preview.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/cameras/HMDCameraNode.h"
#include "fwd/lights/SkyboxNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/Scene.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <cstdint>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kVR360Source = "Fwd\\VR360Preview";
constexpr float kPi = 3.14159265358979f;
// The largest int32_t, used as the end time so that the nodes' range does not run out.
constexpr int32_t kPreviewEnd = 2147483647;

// A value fixed as the envelope's default (nothing animates it).
void FixPreviewValue(Scenegraph::Envelope* envelope, float value)
{
    if (!envelope) return;
    envelope->SetDefaultValue(value);
    // Time 0 matches the zero times that RenderInto gives its context.
    envelope->Evaluate(0.0f);
}

} // namespace

VR360Preview::VR360Preview()
    : m_scene(std::make_unique<Scene>()), m_camera(std::make_unique<HMDCameraNode>()),
      m_skybox(std::make_unique<SkyboxNode>())
{
    Scenegraph::Node* root = m_scene->GetRoot();
    for (Scenegraph::BaseNode* node : {static_cast<Scenegraph::BaseNode*>(root),
                                       static_cast<Scenegraph::BaseNode*>(m_camera.get()),
                                       static_cast<Scenegraph::BaseNode*>(m_skybox.get())}) {
        node->SetStartTime(0);
        node->SetEndTime(kPreviewEnd);
    }
    // The HasChild test keeps a node that already hangs under the root from being added twice.
    for (Scenegraph::BaseNode* node : {static_cast<Scenegraph::BaseNode*>(m_camera.get()),
                                       static_cast<Scenegraph::BaseNode*>(m_skybox.get())})
        if (!root->HasChild(node)) root->AddChild(node);
    const SkyboxValues fixed;
    m_skybox->m_resolution = fixed.m_resolution;
    // Dynamic makes the cube render again every frame. The picture changes from call to call, even
    // if the cache hands back the same texture for the copy.
    m_skybox->m_dynamic = fixed.m_dynamic;
}

VR360Preview::~VR360Preview()
{
    // The embedded nodes are not the scene's to delete.
    m_scene->GetRoot()->ClearChildren();
    // The scene goes before the nodes it has worked with. Left to the member order, the sky box
    // and camera would be destroyed first and the scene last.
    m_scene.reset();
    m_skybox.reset();
    m_camera.reset();
}

// The flags act independently. Turn without flip gives heading pi and scales -1, -1; flip without
// turn gives heading 0 and scales 1, 1. Resolution, mapping and size keep the struct's defaults.
VR360Preview::SkyboxValues VR360Preview::GetSkyboxValues(bool stereo, bool turn, bool flip)
{
    SkyboxValues values;
    values.m_stereoscopic = stereo ? 1 : 0;
    values.m_heading = turn ? kPi : 0.0f;
    values.m_sourceScaleX = turn ? -1.0f : 1.0f;
    values.m_sourceScaleY = flip ? 1.0f : -1.0f;
    return values;
}

bool VR360Preview::Render(bool stereo, bool turn, bool flip)
{
    // No headset target exists here: the headset keeps the project's image.
    (void)stereo, (void)turn, (void)flip;
    if (!m_reported) {
        m_reported = true;
        TESS_LOG(Core::LogLevel::Info, kVR360Source, "")
            << "VR 360 preview: no headset output on this platform; nothing is drawn.";
    }
    return false;
}

// The target is both the picture to show and the surface drawn on, which is why a copy stands
// between the two.
bool VR360Preview::RenderInto(D3D11::RenderTarget* target, bool stereo, bool turn, bool flip)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    Platform::Gpu::Context* gpu = device ? device->GetContext() : nullptr;
    if (!target || !cache || !gpu || !target->GetTexture()) return false;
    const int32_t width = int32_t(target->GetWidth()), height = int32_t(target->GetHeight());

    // The copy of the headset's image the sky is made from.
    D3D11::RenderTarget* copy = cache->GetRenderTarget(width, height, target->GetFormat(), 1);
    if (!copy) return false;
    // CopyResource needs matching sizes and compatible formats, so the copy was requested with the
    // target's own. This must come before the Clear below, which wipes the picture.
    gpu->CopyResource(copy->GetTexture()->GetTexture(), target->GetTexture()->GetTexture());
    m_skybox->SetSourceTexture(copy->GetTexture());

    const SkyboxValues values = GetSkyboxValues(stereo, turn, flip);
    m_skybox->m_sourceMapping = values.m_imageSourceMapping;
    m_skybox->m_stereoscopic = values.m_stereoscopic;
    FixPreviewValue(&m_skybox->m_size, values.m_size);
    FixPreviewValue(m_skybox->GetTransformEnvelope(Scenegraph::Node::kRotationHeading), values.m_heading);
    FixPreviewValue(&m_skybox->m_sourceScaleX, values.m_sourceScaleX);
    FixPreviewValue(&m_skybox->m_sourceScaleY, values.m_sourceScaleY);

    D3D11::DepthStencil* depth =
        cache->GetDepthStencil(width, height, Platform::Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    target->Clear(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
    // Depth is optional: without a buffer the scene is still drawn. 1.0 is the far end of the
    // depth range.
    if (depth) depth->Clear(1.0f);
    bool drawn = false;
    if (device->PushRenderTargets(&target, 1, depth, false)) {
        RenderContext context;
        context.BeginFrame();
        context.m_frameWidth = width;
        context.m_frameHeight = height;
        context.m_time = context.m_previousTime = context.m_deltaTime = context.m_absoluteTime = 0.0f;
        Scenegraph::Node* root = m_scene->GetRoot();
        root->ResetInstanceCounts(nullptr);
        root->Initialise(nullptr);
        m_scene->RenderScene(&context, false);
        m_scene->EndFrame();
        // Popped only inside this branch, so that each successful push has its one pop.
        device->PopRenderTargets();
        drawn = true;
    }
    // The sky box does not own its source. The pointer is cleared before the copy returns to the
    // cache, which may then hand that texture to another user.
    m_skybox->SetSourceTexture(nullptr);
    cache->UnlockRenderTarget(copy);
    if (depth) cache->UnlockCacheEntry(cache->GetDepthStencilList(), depth);
    return drawn;
}

} // namespace Tessarine::Fwd
