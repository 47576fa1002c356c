/*
 * Draws an editor guide for a texture projection and supplies the projection's matrix. The effect
 * and the three shapes are shared by all nodes through file-level pointers, taken in the
 * constructor and given back in the destructor. A guide draw sets the shared effect's parameters
 * first, since another node may have left its own there, then picks technique and shape from the
 * mapping type. It draws once, or once per view with the viewport and projection replaced for each
 * and put back afterwards.
 */
#include "fwd/geometry/MappingNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "d3d11/RenderTarget.h"
#include "fwd/render/MultiViewState.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/SavedViewports.h"

#include <algorithm>
#include <string>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_visualiseMappingShader = nullptr;
BaseGeometry* g_mappingPlane = nullptr;
BaseGeometry* g_mappingBox = nullptr;
BaseGeometry* g_mappingSphere = nullptr;

// A semantic the effect lacks is skipped silently. Any count other than 2 takes the four-float
// path, so values must then hold four floats.
void SetVector(BaseShader* shader, const char* semantic, const float* values, int32_t count)
{
    D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic);
    if (!p) return;
    if (count == 2) p->SetFloat2(values);
    else p->SetFloat4(values);
}

} // namespace

MappingNode::MappingNode()
{
    // Detach takes the reference out of the temporary holder, which would otherwise release the
    // new effect when the lambda ends.
    m_visualiseShader = TakeShared(g_visualiseMappingShader, [] {
        return BaseShader::CreateFromEmbedded("EditorVisualiseMappingShader.fx").Detach();
    });
    m_plane = TakeShared(g_mappingPlane, [] { return CreatePlaneGeometry(1, 1, 1.0f, 2, 1.0f); });
    m_box = TakeShared(g_mappingBox, [] { return CreateBoxGeometry(true, true, 1.0f, true, 1.0f, 1.0f); });
    m_sphere = TakeShared(g_mappingSphere, [] { return CreateSphereGeometry(20, 20, 1.0f); });
}

MappingNode::~MappingNode()
{
    // Each member goes back with the same shared pointer it was taken from; the pairs must match
    // the constructor's.
    ReleaseShared(m_visualiseShader, g_visualiseMappingShader);
    ReleaseShared(m_plane, g_mappingPlane);
    ReleaseShared(m_box, g_mappingBox);
    ReleaseShared(m_sphere, g_mappingSphere);
}

// Guide support is decided here: a type that falls to the default, such as perspective, gets null
// and DrawInViewport stops.
const char* MappingNode::TechniqueOf(int32_t mappingType)
{
    switch (mappingType) {
    case kPlanar: return "PlanarMap";
    case kCubic:
    case kNormalFaceMap: return "CubicMap";
    case kSpherical:
    case kEquirectangular: return "SphericalMap";
    default: return nullptr;
    }
}

// The base class fills the matrix first, and that result stands for other types and for a
// perspective node without a render-to-texture parent.
Core::Matrix44& MappingNode::GetMappingMatrix(Core::Matrix44& out, Scenegraph::RenderContext* context)
{
    Scenegraph::MappingNode::GetMappingMatrix(out, context);
    if (m_mappingType != kPerspective) return out;
    // A render-to-texture parent projects what it renders: the last one wins.
    for (uint32_t i = 0; i < GetNumParents(); ++i) {
        Scenegraph::BaseNode* parent = GetParent(i);
        // The exact type id is what makes the cast below valid.
        if (parent && parent->GetTypeId() == RenderToTextureNode::kTypeId)
            out = static_cast<RenderToTextureNode*>(parent)->m_viewProjection;
    }
    return out;
}

void MappingNode::DrawInViewport(Scenegraph::RenderContext* baseContext)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    BaseShader* shader = m_visualiseShader;
    if (!context || !shader || !m_showGuides) return;
    const float light[4] = {0.8f, 0.8f, 0.8f, 0.2f};
    SetVector(shader, "EDITORLIGHTCOLOUR", light, 4);
    const float scale[2] = {m_uvScaleX.GetValue(), m_uvScaleY.GetValue()};
    const float offset[2] = {m_uvOffsetX.GetValue(), m_uvOffsetY.GetValue()};
    SetVector(shader, "MAPUVSCALE", scale, 2);
    SetVector(shader, "MAPUVOFFSET", offset, 2);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    const char* name = TechniqueOf(m_mappingType);
    if (!name) return;
    // The technique name decides between box and sphere, so types sharing a technique share a
    // shape; std::string makes this a comparison of text, not of pointers.
    BaseGeometry* shape = m_mappingType == kPlanar ? m_plane : (std::string(name) == "CubicMap" ? m_box : m_sphere);
    D3D11::ShaderTechnique* technique = shader->GetTechnique(name);
    if (!technique || !shape) return;
    SetVector(shader, "CONECOLOUR", light, 4);
    if (!shader->SetTechnique(technique)) return;

    const MultiViewState& views = context->m_activeViewState;
    const int32_t count = std::min(views.m_viewCount, int32_t(MultiViewState::kMaxViews));
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Without views or a device the guide is drawn once through the context's current matrices,
    // with neutral scale and offset.
    if (count <= 0 || !device) {
        const float one[2] = {1.0f, 1.0f};
        SetVector(shader, "MVSCALE", one, 2);
        shader->SetInt("MVOFFSET", 0);
        shape->Render(context, shader);
        ++m_drawCount;
        return;
    }
    // One strip of the viewport per view, each with its own view-projection.
    Platform::Gpu::Context* gpu = device->GetContext();
    // A copy, because the loop overwrites the context's projection for each view.
    const Core::Matrix44 projection = context->m_projection;
    // Every viewport the caller bound comes back after the views.
    const Platform::Gpu::SavedViewports kept(gpu);
    const Platform::Gpu::Viewport* saved = &kept.First();
    RenderManager* manager = context->GetRenderManager();
    // The sizes are cut to whole numbers before dividing, so anything below 1 would divide by
    // zero. A target 1920 wide over a viewport 960 wide gives a scale of 2.
    if (manager && manager->GetRenderLayerCount() > 0 && saved[0].Width >= 1.0f && saved[0].Height >= 1.0f)
        if (D3D11::RenderTarget* target = manager->GetRenderLayer(0)->GetCompositionBuffer()) {
            const float mv[2] = {float(target->GetWidth()) / float(uint32_t(saved[0].Width)),
                                 float(target->GetHeight()) / float(uint32_t(saved[0].Height))};
            SetVector(shader, "MVSCALE", mv, 2);
        }
    // Two views in a viewport 1920 wide get 960 each, and the second strip starts at x = 960.
    const float width = saved[0].Width / float(count);
    for (int32_t i = 0; i < count; ++i) {
        shader->SetInt("MVOFFSET", int32_t(uint32_t(views.m_viewports[i].m_width) * uint32_t(i)));
        Platform::Gpu::Viewport viewport = saved[0];
        viewport.Width = width;
        viewport.TopLeftX = float(i) * width;
        gpu->RSSetViewports(1, &viewport);
        context->m_projection = views.m_viewTransforms[i] * views.m_projections[i];
        // Both updates follow the new projection and must precede the draw, or the shape would use
        // the previous view's matrices.
        context->UpdateViewMatrices();
        context->UpdateWorldMatrices();
        shape->Render(context, shader);
        ++m_drawCount;
    }
    context->m_projection = projection;
    context->UpdateViewMatrices();
}

} // namespace Tessarine::Fwd
