/*
 * Renders a material onto a sphere in a shared preview scene and keeps the result as a thumbnail.
 * DrawThumbnail renders only when no target is held; ApplyProperties drops the target, so a
 * changed material is drawn afresh on the next request. The target comes from the device's cache
 * and stays locked until ReleasePreviewTarget hands it back. RenderPreview changes the real
 * material node for the length of one render and then restores it.
 */
#include "fwdfx/shading/FwdMaterialNode.h"

#include "core/math/Vector2.h"
#include "d3d11/DrawContext.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/Scene.h"
#include "fwdfx/shading/MaterialPreviewScene.h"
#include "fwdfx/base/ThumbnailDrawing.h"
#include "platform/gpu/Context.h"

namespace Tessarine::FwdFX {

FwdMaterialNode::FwdMaterialNode()
{
    BindSceneNode(&m_node);
    SetColour(0x808080);
}

FwdMaterialNode::~FwdMaterialNode()
{
    // The target goes back to the cache, and the shared scene is released only if this node
    // acquired it. The base is unbound last, before m_node, a member, is destroyed.
    ReleasePreviewTarget();
    if (m_previewScene) MaterialPreviewScene::Release();
    BindSceneNode(nullptr);
}

void FwdMaterialNode::ApplyProperties(FXBase::RuntimeNode* node)
{
    FXBase::MaterialNode::ApplyProperties(node);
    m_node.m_name = GetName();
    ReleasePreviewTarget();
}

void FwdMaterialNode::ReleasePreviewTarget()
{
    if (!m_previewTarget) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Without a device or cache there is nowhere to return the target, but the pointer is still
    // cleared.
    if (D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr)
        cache->UnlockRenderTarget(m_previewTarget);
    m_previewTarget = nullptr;
}

bool FwdMaterialNode::RenderPreview()
{
    ReleasePreviewTarget();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache) return false;
    // Acquired at the first preview and held until the destructor, so each node makes one Acquire
    // and one Release.
    if (!m_previewScene) m_previewScene = MaterialPreviewScene::Acquire();
    Fwd::Scene& scene = m_previewScene->GetScene();

    // The preview shows the surface: displacement would move the sphere
    // out of the camera's view.
    scene.ClearSceneNodes();
    Scenegraph::Envelope& displacement = m_node.m_parameters.GetEnvelope(TessarineResource::MaterialParameters::kDisplacement);
    // Default and current value are both saved, since both are set to zero for the render.
    const float savedDefault = displacement.GetDefaultValue(), savedValue = displacement.GetValue();
    displacement.SetDefaultValue(0.0f);
    displacement.SetValue(0.0f);
    // The sphere takes the material only while it is in its time range:
    // the preview shows it whatever part of the document it covers.
    const int32_t savedStart = m_node.m_startTime, savedEnd = m_node.m_endTime;
    m_node.SetStartTime(0);
    m_node.SetEndTime(MaterialPreviewScene::kEndTime);

    Scenegraph::Node* root = scene.GetRoot();
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = root->GetChild(i);
        if (!child || !child->IsKindOf(Fwd::Primitive3DNode::kTypeId)) continue;
        auto* primitive = static_cast<Fwd::Primitive3DNode*>(child);
        // Old links are removed first, so that this material is the only one on the primitive.
        primitive->m_materialInput.ClearLinks();
        primitive->m_materialInput.AddLink(&m_node);
    }
    scene.AddSceneNode(&m_node);

    D3D11::RenderTarget* target = cache->GetRenderTarget(kPreviewSize, kPreviewSize, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    // Without a target the drawing is skipped, but control still reaches the restoring code below.
    if (target) {
        target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        // Paired with PopRenderTargets below, so the caller's render targets are current again
        // afterwards.
        device->PushRenderTargets(&target, 1, nullptr, false);
        Fwd::RenderContext context;
        context.BeginFrame();
        context.m_frameWidth = context.m_frameHeight = uint32_t(kPreviewSize);
        context.m_time = context.m_time2 = context.m_previousTime = 0.0f;
        context.m_deltaTime = 0.0f;
        scene.RenderScene(&context, false);
        scene.EndFrame();
        device->PopRenderTargets();
        m_previewTarget = target;
    }

    // Nothing may return between the saving of these values and this point, or the document's
    // material would keep zero displacement and the preview's time range.
    displacement.SetDefaultValue(savedDefault);
    displacement.SetValue(savedValue);
    m_node.SetStartTime(savedStart);
    m_node.SetEndTime(savedEnd);
    scene.ClearSceneNodes();
    // The shared scene must not keep pointing at this node's material.
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = root->GetChild(i);
        if (child && child->IsKindOf(Fwd::Primitive3DNode::kTypeId))
            static_cast<Fwd::Primitive3DNode*>(child)->m_materialInput.ClearLinks();
    }
    // The target was released at the start, so this is true only if this call rendered.
    return m_previewTarget != nullptr;
}

void FwdMaterialNode::FitPreview(const int32_t rect[4], int32_t width, int32_t height, int32_t out[4])
{
    FitThumbnail(rect, width, height, out);
}

bool FwdMaterialNode::DrawThumbnail(const int32_t rect[4])
{
    // A failed render leaves no target, so it is tried again at the next draw.
    if (!m_previewTarget) RenderPreview();
    return m_previewTarget && DrawThumbnailTexture(m_previewTarget->GetTexture(), rect);
}

} // namespace Tessarine::FwdFX
