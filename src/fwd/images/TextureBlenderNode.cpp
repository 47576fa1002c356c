/*
 * Draws the mix of two textures, or a copy of the first when there is no second, with a quad into
 * a target borrowed from the render device's cache, and publishes that target's texture as the
 * node's output. Each blend gives back the previous target first, so the output must not be used
 * past the next blend or the node's end. The effect and the quad live in two process-wide pointers
 * that every node takes a reference on. The constructor tries to take them and each blend tries
 * again, so a node built before the GPU device exists can still start drawing later.
 */
#include "fwd/images/TextureBlenderNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/cameras/BaseCameraNode.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_blenderEffect = nullptr;
BaseGeometry* g_blenderQuad = nullptr;

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_fwdTextureBlenderNodeListed =
        Scenegraph::ListParameterTable("Fwd::TextureBlenderNode", kTextureBlenderNodeParameters);

} // namespace

TextureBlenderNode::TextureBlenderNode()
{
    AcquireShared();
}

TextureBlenderNode::~TextureBlenderNode()
{
    ReturnBlendTarget();
    ReleaseShared(m_shader, g_blenderEffect);
    ReleaseShared(m_quadGeometry, g_blenderQuad);
}

// Each pointer is tested on its own, so repeated calls never take a second reference, and a call
// that got only one of the pair is completed by a later one.
bool TextureBlenderNode::AcquireShared()
{
    // Nothing can be created without a GPU device; the answer then depends on what an earlier call
    // already took.
    if (!D3D11::RenderDevice::GetGpuDevice()) return m_shader && m_quadGeometry;
    if (!m_shader)
        m_shader = Fwd::TakeShared(g_blenderEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    if (!m_quadGeometry)
        m_quadGeometry = Fwd::TakeShared(g_blenderQuad, [] { return CreateQuadGeometry(false, false, false); });
    return m_shader && m_quadGeometry;
}

void TextureBlenderNode::ReturnBlendTarget()
{
    if (!m_blendTarget) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // When the device or its cache is gone there is nothing to unlock the target in, and the
    // pointer is simply dropped.
    if (D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr)
        cache->UnlockRenderTarget(m_blendTarget);
    m_blendTarget = nullptr;
}

Core::Matrix44 TextureBlenderNode::ClipToTextureMatrix()
{
    Core::Matrix44 scale, move;
    // Vectors are rows, so the scale acts first. The top left clip corner (-1, 1) becomes (-0.5,
    // -0.5), then (0, 0); the bottom right (1, -1) becomes (0.5, 0.5), then (1, 1).
    scale.SetScale(0.5f, -0.5f, 1.0f);
    move.SetTranslation(0.5f, 0.5f, 0.0f);
    return scale * move;
}

void TextureBlenderNode::BlendTextures(Scenegraph::RenderContext* baseContext, void* first, void* second,
                                       float blend, float firstBrightness, float secondBrightness)
{
    // Done before any test, so a call that cannot blend leaves no target and the output becomes
    // null instead of keeping the last picture.
    ReturnBlendTarget();
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* texture0 = static_cast<D3D11::Texture*>(first);
    auto* texture1 = static_cast<D3D11::Texture*>(second);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (texture0 && context && cache && AcquireShared()) {
        // The size comes from the first texture alone; the second one's is not consulted.
        m_blendTarget = cache->GetRenderTarget(int32_t(texture0->GetWidth()), int32_t(texture0->GetHeight()),
                                               Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        // The pop below sits inside this branch because it must match a push that succeeded.
        if (m_blendTarget && device->PushRenderTargets(&m_blendTarget, 1, nullptr, false)) {
            const char* technique = texture1 ? "TextureBlender" : "TextureCopy";
            if (D3D11::ShaderTechnique* selected = m_shader->GetTechnique(technique)) {
                m_shader->SetTechnique(selected);
                m_shader->SetTexture("BLENDTEXTURE0", texture0);
                m_shader->SetTexture("BLENDTEXTURE1", texture1);
                m_shader->SetFloat("BLENDAMOUNT", blend);
                m_shader->SetFloat("BRIGHTNESS0", firstBrightness);
                m_shader->SetFloat("BRIGHTNESS1", secondBrightness);
                FeedParameters(m_shader, *this, kTextureBlenderNodeParameters);
                m_quadGeometry->Render(context, m_shader);
                // The inputs may be borrowed targets: none stays bound.
                m_shader->SetTexture("BLENDTEXTURE0", nullptr);
                m_shader->SetTexture("BLENDTEXTURE1", nullptr);
            }
            device->PopRenderTargets();
        }
    }
    m_outputTexture = m_blendTarget ? static_cast<void*>(m_blendTarget->GetTexture()) : nullptr;

    Scenegraph::BaseNode* linked = m_projectionCamera.GetNumLinks() > 0 ? m_projectionCamera.GetNode(0) : nullptr;
    // Needs only the first texture and a linked camera, not a successful blend. The height test
    // keeps the division defined; without a fitting camera the matrix keeps its earlier value.
    if (texture0 && linked && linked->IsKindOf(Scenegraph::BaseCameraNode::kPrime) && texture0->GetHeight() > 0) {
        auto* camera = static_cast<Scenegraph::BaseCameraNode*>(linked);
        camera->SetAspectRatio(float(texture0->GetWidth()) / float(texture0->GetHeight()));
        // The result is still homogeneous and has to be divided by w: clip x 2 with w 4 gives 2 *
        // 0.5 + 4 * 0.5 = 3, and 3 / 4 = 0.75 across the picture.
        m_matrix = (camera->m_view * camera->m_projection) * ClipToTextureMatrix();
    }
}

} // namespace Tessarine::Fwd
