/*
 * Draws a geometry in one colour through a shared effect, with the scene's multisampled depth as
 * an extra input when there is one. The effect and the unit shapes sit in process-wide slots:
 * Acquire fills the members from them and the destructor hands them back. Draw looks for the
 * depth, picks the technique to match, sets the colour and renders once, or once per view with
 * projection and viewport changed each time. The caller's projection and viewports are put back
 * after the views.
 */
#include "fwd/render/BoundingBoxDrawer.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MultiViewState.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/SavedViewports.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

// One slot per shared resource, filled and emptied through TakeShared and ReleaseShared. A new
// shape needs a slot here, a member, a take in Acquire and a release in the destructor.
BaseShader* g_shader = nullptr;
BaseGeometry* g_solidBox = nullptr;
BaseGeometry* g_boxLines = nullptr;
BaseGeometry* g_solidBoxAlt = nullptr;
BaseGeometry* g_sphereLines = nullptr;
BaseGeometry* g_cylinderLines = nullptr;
BaseGeometry* g_coneLines = nullptr;
BaseGeometry* g_squareLines = nullptr;
BaseGeometry* g_disc = nullptr;
BaseGeometry* g_circleLines = nullptr;
BaseGeometry* g_bone = nullptr;

// A semantic that the effect does not declare is skipped silently, as in SetInt below.
void SetFloat2(BaseShader* shader, const char* semantic, float x, float y)
{
    const float v[2] = {x, y};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat2(v);
}

void SetInt(BaseShader* shader, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetInt(value);
}

} // namespace

BoundingBoxDrawer::BoundingBoxDrawer() { Acquire(); }

void BoundingBoxDrawer::Acquire()
{
    // A drawer made before the device takes them when it first draws.
    if (m_acquired || !D3D11::RenderDevice::GetInstance()) return;
    // Set before the takes, so they run once per drawer: a resource that could not be made stays
    // null and this drawer does not try again.
    m_acquired = true;
    m_shader = TakeShared(g_shader, [] { return BaseShader::CreateFromEmbedded("BoundingBoxShader.fx").Detach(); });
    m_solidBox = TakeShared(g_solidBox, [] { return CreateBoxGeometry(false, false, 1.0f, false, 1.0f, 1.0f); });
    m_boxLines = TakeShared(g_boxLines, [] { return CreateBoxLinesGeometry(); });
    // Same arguments as m_solidBox but a slot of its own, so the two are separate geometries.
    m_solidBoxAlt = TakeShared(g_solidBoxAlt, [] { return CreateBoxGeometry(false, false, 1.0f, false, 1.0f, 1.0f); });
    m_sphereLines = TakeShared(g_sphereLines, [] { return CreateSphereLinesGeometry(64, 3); });
    m_cylinderLines = TakeShared(g_cylinderLines, [] { return CreateCylinderLinesGeometry(16); });
    m_coneLines = TakeShared(g_coneLines, [] { return CreateConeLinesGeometry(); });
    m_squareLines = TakeShared(g_squareLines, [] { return CreateGridLinesGeometry(1, 1, kPlaneXY); });
    m_disc = TakeShared(g_disc, [] { return CreateDiscGeometry(16, 1.0f); });
    m_circleLines = TakeShared(g_circleLines, [] { return CreateCircleLinesGeometry(256); });
    m_bone = TakeShared(g_bone, [] { return CreateCylinderGeometry(4, true, 1.0f, false, 0.1f, 1, 1.0f); });
}

BoundingBoxDrawer::~BoundingBoxDrawer()
{
    // Each member must go back to the slot Acquire took it from, or one resource would be released
    // against another's slot.
    ReleaseShared(m_shader, g_shader);
    ReleaseShared(m_solidBox, g_solidBox);
    ReleaseShared(m_boxLines, g_boxLines);
    ReleaseShared(m_solidBoxAlt, g_solidBoxAlt);
    ReleaseShared(m_sphereLines, g_sphereLines);
    ReleaseShared(m_cylinderLines, g_cylinderLines);
    ReleaseShared(m_coneLines, g_coneLines);
    ReleaseShared(m_squareLines, g_squareLines);
    ReleaseShared(m_disc, g_disc);
    ReleaseShared(m_bone, g_bone);
    ReleaseShared(m_circleLines, g_circleLines);
}

void BoundingBoxDrawer::Draw(RenderContext* context, BaseGeometry* geometry, const Core::Matrix44& world,
                             const Core::Colour& colour)
{
    Acquire();
    if (!m_shader || !context || !geometry) return;
    D3D11::DepthStencil* depth = nullptr;
    RenderManager* manager = context->GetRenderManager();
    if (manager && manager->GetRenderLayerCount() > 0) {
        D3D11::DepthStencil* layerDepth = manager->GetRenderLayer(0)->GetDepthStencil(context);
        if (layerDepth && layerDepth->GetSampleCount() > 1 && layerDepth->GetTexture() &&
            layerDepth->GetTexture()->GetMultisampleView())
            depth = layerDepth;
    }
    // A multisampled texture is read through its multisample view.
    if (depth)
        if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("DEPTHBUFFERMS"))
            p->SetShaderResourceView(depth->GetTexture()->GetMultisampleView());
    context->m_world = world;
    context->UpdateWorldMatrices();

    // A single-sampled depth, or no render layer at all, leaves depth null and selects the plain
    // technique.
    D3D11::ShaderTechnique* technique = m_shader->GetTechnique(depth ? "ColorNormalSoftZ" : "ColorNormal");
    if (!technique) return;
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("BOXCOLOUR")) {
        const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
        p->SetFloat4(rgba);
    }
    if (!m_shader->SetTechnique(technique)) return;

    const MultiViewState& views = context->m_activeViewState;
    const int32_t count = std::min(views.m_viewCount, int32_t(MultiViewState::kMaxViews));
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Without views the geometry is drawn once into the bound viewport, with scale 1 and offset 0
    // so that values left by an earlier multi-view draw do not carry over.
    if (count <= 0 || !device) {
        SetFloat2(m_shader, "MVSCALE", 1.0f, 1.0f);
        SetInt(m_shader, "MVOFFSET", 0);
        geometry->Render(context, m_shader);
        ++m_drawCount;
        return;
    }
    Gpu::Context* gpu = device->GetContext();
    const Core::Matrix44 projection = context->m_projection;
    // Every viewport the caller bound comes back after the views.
    const Gpu::SavedViewports kept(gpu);
    const Gpu::Viewport* saved = &kept.First();
    // Ratio of depth pixels to viewport pixels: a depth 1920 wide under a viewport 960 wide gives
    // 2. The casts drop fractions, so sizes below 1 are kept out; 0.5 would become a division by
    // zero.
    if (depth && saved[0].Width >= 1.0f && saved[0].Height >= 1.0f)
        SetFloat2(m_shader, "MVSCALE", float(depth->GetWidth()) / float(uint32_t(saved[0].Width)),
                  float(depth->GetHeight()) / float(uint32_t(saved[0].Height)));
    // The bound viewport is split evenly: 1920 with two views gives 960 each, the second starting
    // at x = 960.
    const float width = saved[0].Width / float(count);
    for (int32_t i = 0; i < count; ++i) {
        SetInt(m_shader, "MVOFFSET", int32_t(uint32_t(views.m_viewports[i].m_width) * uint32_t(i)));
        Gpu::Viewport viewport = saved[0];
        viewport.Width = width;
        viewport.TopLeftX = float(i) * width;
        gpu->RSSetViewports(1, &viewport);
        // The view's own transform is folded into the projection, so the camera's view matrix
        // stays as it is. Both updates must come before Render, which would otherwise use the
        // previous view's matrices.
        context->m_projection = views.m_viewTransforms[i] * views.m_projections[i];
        context->UpdateViewMatrices();
        context->UpdateWorldMatrices();
        geometry->Render(context, m_shader);
        ++m_drawCount;
    }
    context->m_projection = projection;
    context->UpdateViewMatrices();
}

void BoundingBoxDrawer::DrawBoxLines(RenderContext* context, const Core::Matrix44& world, const Core::Colour& colour)
{
    // The member is read as an argument before Draw can run Acquire. This first call passes no
    // geometry, so it only takes the resources and returns; the second then reads the filled
    // member.
    if (!m_boxLines) Draw(context, nullptr, world, colour);
    Draw(context, m_boxLines, world, colour);
}

} // namespace Tessarine::Fwd
