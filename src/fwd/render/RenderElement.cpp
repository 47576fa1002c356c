#include "fwd/render/RenderElement.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MultiViewDraw.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/ShadingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/os/QuitRequest.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/cameras/UVCameraNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Tessarine::Fwd {

namespace {

const char* const kRenderElementSource = "RenderElement";

// The same matrix bit for bit (an inverse made for one serves the other).
bool SameBits(const Core::Matrix44& a, const Core::Matrix44& b)
{
    return std::memcmp(&a, &b, sizeof(Core::Matrix44)) == 0;
}

// Whether the pass just applied writes depth under LESS_EQUAL with no
// stencil and blends nothing, into a depth buffer that holds nothing but its
// clear: the only state under which a draw may keep, of fragments of equal
// depth, the first of a reversed order instead of the last of the given one
// (an earlier draw's fragment of the same depth would stay under the strict
// test where the later one wins under LESS_EQUAL).
bool LastWinsOpaqueState(const Platform::Gpu::Context& gpu)
{
    if (!gpu.BoundDepthHoldsItsClear()) return false;
    const Platform::Gpu::DepthStencilState* depth = gpu.OMGetDepthStencilState();
    if (!depth) return false; // the default compares LESS
    Platform::Gpu::DepthStencilDesc d;
    depth->GetDesc(&d);
    if (!d.DepthEnable || d.DepthWriteMask != Platform::Gpu::DEPTH_WRITE_MASK_ALL ||
        d.DepthFunc != Platform::Gpu::COMPARISON_LESS_EQUAL || d.StencilEnable)
        return false;
    if (const Platform::Gpu::BlendState* blend = gpu.OMGetBlendState()) {
        Platform::Gpu::BlendDesc b;
        blend->GetDesc(&b);
        if (b.AlphaToCoverageEnable) return false;
        for (const Platform::Gpu::RenderTargetBlendDesc& t : b.RenderTarget)
            if (t.BlendEnable) return false;
    }
    return true;
}

} // namespace

void ObjectStateSnapshot::Capture(const RenderContext& c)
{
    m_world = c.m_world;
    m_local = c.m_local;
    m_parentWorld = c.m_parentWorld;
    m_previousWorld = c.m_previousWorld;
    m_sceneRootWorld = c.m_sceneRootWorld;
    const float times[6] = {c.m_time, c.m_time2, c.m_previousTime, c.m_deltaTime, c.m_absoluteTime, c.m_ownerTime};
    std::copy(times, times + 6, m_times);
    m_motionBlurVelocityScale = c.m_motionBlurVelocityScale;
    m_objectIndex = c.m_objectIndex;
    m_layerId = c.m_layerId;
    m_clipBox = c.m_clipBox;
    m_clipBoxTransform = c.m_clipBoxTransform;
    m_clipBoxEnabled = c.m_clipBoxEnabled;
    m_objectValues[0] = c.m_objectValues[0];
    m_objectValues[1] = c.m_objectValues[1];
}

void ObjectStateSnapshot::Restore(RenderContext& c) const
{
    c.m_world = m_world;
    c.m_local = m_local;
    c.m_parentWorld = m_parentWorld;
    c.m_previousWorld = m_previousWorld;
    c.m_sceneRootWorld = m_sceneRootWorld;
    c.m_time = m_times[0];
    c.m_time2 = m_times[1];
    c.m_previousTime = m_times[2];
    c.m_deltaTime = m_times[3];
    c.m_absoluteTime = m_times[4];
    c.m_ownerTime = m_times[5];
    c.m_motionBlurVelocityScale = m_motionBlurVelocityScale;
    c.m_objectIndex = m_objectIndex;
    c.m_layerId = m_layerId;
    c.m_clipBox = m_clipBox;
    c.m_clipBoxTransform = m_clipBoxTransform;
    c.m_clipBoxEnabled = m_clipBoxEnabled;
    c.m_objectValues[0] = m_objectValues[0];
    c.m_objectValues[1] = m_objectValues[1];
}

void RenderElement::CaptureContext(const RenderContext& context)
{
    m_node = context.m_currentNode;
    m_objectState.Capture(context);
    m_drawSettings = context.m_drawSettings;
    m_geometryState = context.m_objectDeformContext;
    m_materialState = context.m_materialState;
    m_materialState2 = context.m_materialState2;
    m_clones = context.m_cloneInstances;
    m_drawEnabled = context.m_drawEnabled != 0;
    m_bakedLightingTexture = nullptr;
    m_bakedLightingWord = 0;
    m_bakedVertexColours = nullptr;
}

void RenderElement::RestoreContext(RenderContext& context) const
{
    m_objectState.Restore(context);
    context.m_drawSettings = m_drawSettings;
    context.m_objectDeformContext = m_geometryState;
    context.m_materialState = m_materialState;
    context.m_materialState2 = m_materialState2;
    context.m_cloneInstances = m_clones;
    context.m_currentNode = m_node;
    context.UpdateWorldProducts();
    if (m_keptInverse.m_valid && SameBits(m_keptInverse.m_world, context.m_world))
        context.SetWorldInverse(m_keptInverse.m_inverse);
}

void RenderElement::KeepWorldInverse(const RenderContext& context) const
{
    // Only an inverse made for the element's own world matrix.
    if (!context.HasWorldInverse() || !SameBits(context.m_world, m_objectState.m_world)) return;
    if (m_keptInverse.m_valid && SameBits(m_keptInverse.m_world, context.m_world)) return;
    m_keptInverse.m_world = context.m_world;
    m_keptInverse.m_inverse = context.m_worldInverse;
    m_keptInverse.m_valid = true;
}

void RenderElement::BindBakedLighting(BaseShader* shader, RenderContext* context) const
{
    const uint32_t mode = m_bakedLightingTexture ? (m_bakedLightingWord == kBakedLogLuv  ? 3u
                                                    : m_bakedLightingWord == kBakedGrey ? 4u
                                                                                        : 1u)
                          : m_bakedVertexColours  ? 2u
                                                  : 0u;
    if (m_bakedVertexColours) context->m_objectDeformContext.m_bakeColourBuffer = m_bakedVertexColours;
    const DrawStateParameters& params = shader->GetDrawStateParameters();
    if (params.m_bakedLightingMode) params.m_bakedLightingMode->SetInt(int32_t(mode));
    if (params.m_bakedLightingTexture) params.m_bakedLightingTexture->SetTexture(m_bakedLightingTexture);
}

void RenderElement::SetBakedLightMap(D3D11::Texture* lightmap)
{
    if (!lightmap) return;
    using Platform::Gpu::Format;
    const Format format = lightmap->GetFormat();
    const bool grey = format == Format::FORMAT_R8_UNORM || format == Format::FORMAT_R8_TYPELESS ||
                      format == Format::FORMAT_R16_UNORM || format == Format::FORMAT_R16_FLOAT ||
                      format == Format::FORMAT_R16_TYPELESS || format == Format::FORMAT_R32_FLOAT ||
                      format == Format::FORMAT_R32_TYPELESS;
    m_bakedLightingTexture = lightmap;
    m_bakedLightingWord = grey ? kBakedGrey : 0;
}

bool RenderElement::TessellatesInPass(RenderContext& context, const BaseGeometry* geometry, int32_t passType)
{
    int32_t& flag = context.m_objectDeformContext.m_tessellation;
    if (passType == -26 || passType == -21 || passType == -20 || !geometry ||
        geometry->m_topology != Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST)
        flag = 0;
    return flag != 0;
}

bool RenderElement::AcceptsPass(int32_t t, RenderContext* context) const
{
    Scenegraph::BaseCameraNode* camera = context->m_camera;
    if (camera && (t == 0 || t == 1 || t == -5) && camera->IsKindOf(Scenegraph::UVCameraNode::kTypeId) &&
        !static_cast<Scenegraph::UVCameraNode*>(camera)->IncludesNode(m_node))
        return false;
    if (!IsBlended()) return t != 1;
    if (t == -23) return IsOrderIndependent();
    if (t == 1) return !IsOrderIndependent();
    return (t >= 3 && t <= 7) || t == -22 || t == -9 || t == -10 || t == -11 || t == -14;
}

void RenderElement::SetWorldBounds(const float local[6], const Core::Matrix44& world)
{
    float lo[3] = {3.4e38f, 3.4e38f, 3.4e38f}, hi[3] = {-3.4e38f, -3.4e38f, -3.4e38f};
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {local[(corner & 1) ? 3 : 0], local[(corner & 2) ? 4 : 1], local[(corner & 4) ? 5 : 2]};
        for (int j = 0; j < 3; ++j) {
            const float v = p[0] * world.m[0][j] + p[1] * world.m[1][j] + p[2] * world.m[2][j] + world.m[3][j];
            lo[j] = std::min(lo[j], v);
            hi[j] = std::max(hi[j], v);
        }
    }
    for (int j = 0; j < 3; ++j) {
        m_worldBounds[j] = lo[j];
        m_worldBounds[j + 3] = hi[j];
    }
}

namespace {

// Outside when all eight corners lie beyond one clip plane of m.
bool BoundsInFrustum(const float bounds[6], const Core::Matrix44& m)
{
    // Each row of the matrix times the two extremes of its axis, four
    // components at once; a corner's clip position sums one of each in the
    // order of the product written out (x, y, z, then the translation), so
    // every component rounds as it would term by term.
    typedef float Float4 __attribute__((vector_size(16)));
    Float4 rows[4];
    std::memcpy(rows, m.m, sizeof(rows));
    const Float4 xs[2] = {bounds[0] * rows[0], bounds[3] * rows[0]};
    const Float4 ys[2] = {bounds[1] * rows[1], bounds[4] * rows[1]};
    const Float4 zs[2] = {bounds[2] * rows[2], bounds[5] * rows[2]};
    uint32_t allOutside = 0x3F;
    for (int corner = 0; corner < 8; ++corner) {
        const Float4 c = ((xs[corner & 1] + ys[(corner >> 1) & 1]) + zs[(corner >> 2) & 1]) + rows[3];
        const uint32_t outside = (c[0] < -c[3] ? 1u : 0u) | (c[0] > c[3] ? 2u : 0u) | (c[1] < -c[3] ? 4u : 0u) |
                                 (c[1] > c[3] ? 8u : 0u) | (c[2] < 0 ? 16u : 0u) | (c[2] > c[3] ? 32u : 0u);
        allOutside &= outside;
    }
    return allOutside == 0;
}

void SetViewports(const MultiViewState& views, int32_t first, int32_t count)
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu || count <= 0) return;
    Platform::Gpu::Viewport viewports[MultiViewState::kMaxViews];
    for (int32_t i = 0; i < count; ++i) {
        const MultiViewState::Viewport& v = views.m_viewports[first + i];
        viewports[i] = Platform::Gpu::Viewport{v.m_x, v.m_y, v.m_width, v.m_height, v.m_minDepth, v.m_maxDepth};
    }
    gpu->RSSetViewports(uint32_t(count), viewports);
}

} // namespace

uint32_t RenderElement::FrustumMask(RenderContext* context, bool cull) const
{
    Scenegraph::BaseCameraNode* camera = context->m_camera;
    // A UV camera draws objects in texture space, where no lens frustum
    // holds them.
    if (camera && camera->IsKindOf(Scenegraph::UVCameraNode::kTypeId)) cull = false;
    const MultiViewState& views = context->m_activeViewState;
    if (views.m_viewCount <= 0) {
        if (camera && !camera->RendersLayer(m_node, 0)) return 0;
        return !cull || BoundsInFrustum(m_worldBounds, context->m_viewProjection) ? 1u : 0u;
    }
    float bounds[6];
    std::copy(m_worldBounds, m_worldBounds + 6, bounds);
    if (views.m_cullingInflate) {
        const float grow = std::fabs(views.m_cullingInflateAmount);
        for (int j = 0; j < 3; ++j) {
            bounds[j] -= grow;
            bounds[j + 3] += grow;
        }
    }
    uint32_t mask = 0;
    const int32_t count = std::min(views.m_viewCount, MultiViewState::kMaxViews);
    for (int32_t i = 0; i < count; ++i) {
        if (camera && !camera->RendersLayer(m_node, i)) continue;
        if (!cull || BoundsInFrustum(bounds, context->m_view * views.m_viewProjections[i])) mask |= 1u << i;
    }
    return mask;
}

uint32_t RenderElement::DrawViewMask(RenderContext* context)
{
    return context->m_activeViewState.m_viewCount >= 2 ? GetViewMask(context) : 1u;
}

void RenderElement::DrawInstanceSlices(BaseShader* shader, D3D11::ShaderTechnique* technique,
                                       const BaseGeometry& geometry, RenderContext* context, RenderManager* manager,
                                       bool patches) const
{
    ObjectGeometryState& state = context->m_objectDeformContext;
    // An instanced draw numbers its vertices from 0, so the corner list's
    // view of each slice is read from its own first entry; the primitives
    // count on from the slice's first triangle.
    D3D11::ShaderParam* listFirst = shader->GetVariableBySemantic("OBJECTCORNERLISTFIRST");
    D3D11::ShaderParam* firstPrimitive = shader->GetVariableBySemantic("FIRSTPRIMITIVE");
    const std::vector<BaseGeometry::CornerSlice>& slices = geometry.m_cornerSlices;
    for (size_t k = 0; k < slices.size(); ++k) {
        if (k > 0 && Platform::IsQuitRequested()) {
            TESS_LOG(1, kRenderElementSource, "") << "Quit requested: an instanced draw of " << slices.size()
                                               << " corner slices stopped after " << k << ".";
            break;
        }
        const BaseGeometry::CornerSlice& slice = slices[k];
        D3D11::DrawIndirectArgumentBuffer* arguments =
            manager->WriteCloneDrawArguments(context->m_cloneInstances, slice.m_entries, false);
        if (!arguments) break;
        geometry.SelectCornerSlice(state, k);
        BaseShader::BindCornerStreams(*context, shader->GetStandardParameters());
        if (listFirst) listFirst->SetUInt(0);
        if (firstPrimitive) firstPrimitive->SetUInt(slice.m_firstEntry / 3);
        if (!shader->SetTechnique(technique)) break;
        const uint32_t passes = shader->Begin();
        for (uint32_t i = 0; i < passes; ++i) {
            if (!shader->BeginPass(i)) break;
            geometry.DrawIndirect(shader, arguments, patches);
            shader->EndPass();
        }
        shader->End();
    }
    if (firstPrimitive) firstPrimitive->SetUInt(0);
    // Whatever draws next binds the first slice, never the whole (too wide)
    // buffers.
    geometry.SelectCornerSlice(state, 0);
    BaseShader::BindCornerStreams(*context, shader->GetStandardParameters());
}

uint32_t RenderElement::NearestFirstVertices(BaseShader* shader, const BaseGeometry& geometry, RenderContext* context,
                                            RenderManager* manager, int32_t passType, bool patches) const
{
    // The opaque colour passes alone, and only where no depth pre-pass has
    // laid the depth down already (a strict test would then fail the
    // surface itself).
    if (passType != 0 && passType != -5) return 0;
    if (patches || geometry.m_topology != Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST) return 0;
    if (manager->GetRenderPass(-18) || manager->GetRenderPass(-19) || !manager->GetDepthStencilState(2)) return 0;
    // Drawn from vertex 0 by vertex number (no index buffer): the shader can
    // reverse the triangles.
    if (geometry.DrawsIndexed(shader)) return 0;
    const uint32_t vertices = InstanceDrawCount(geometry, shader);
    if (vertices == 0 || vertices % 3 != 0) return 0;
    if (!shader->GetVariableBySemantic("CLONEDRAWREVERSED") || !shader->GetVariableBySemantic("CLONEDRAWCOUNTBUFFER") ||
        !context->m_cloneInstances.m_argumentBuffer)
        return 0;
    shader->SetStructuredBuffer("CLONEDRAWCOUNTBUFFER", context->m_cloneInstances.m_argumentBuffer);
    return vertices;
}

uint32_t RenderElement::InstanceDrawCount(const BaseGeometry& geometry, const BaseShader* effect) const
{
    return geometry.GetDrawCount(effect);
}

void RenderElement::DrawGeometry(BaseShader* shader, D3D11::ShaderTechnique* technique, const BaseGeometry* geometry,
                                 RenderContext* context, RenderManager* manager, uint32_t viewMask,
                                 int32_t passType, const float localBounds[6]) const
{
    if (!shader || !technique || !geometry) return;
    geometry->SetInto(context->m_objectDeformContext, shader);
    OverrideGeometry(context->m_objectDeformContext);
    const bool instanced = m_clones.m_transformBuffer != nullptr;
    // A plain draw of the corner streams goes through the welded corner
    // list; instances, written arguments and corner colours baked by corner
    // number keep the corner list itself.
    const bool plain = !instanced && !m_drawArguments && !m_bakedVertexColours;
    // Shared vertices for a plain draw of streams nothing deformed; the
    // others read the corner streams.
    geometry->ResolveVertexStreams(context->m_objectDeformContext, !plain);
    const bool welded = plain && geometry->WeldCorners(context->m_objectDeformContext);
    // Corner streams wider than one view: a plain draw binds them a slice
    // at a time, from the first slice on, and so do a cloner's instances,
    // one instanced draw a slice. A draw whose count the GPU writes cannot
    // be cut into slices: it is left out with a record.
    if (!instanced && m_drawArguments && !geometry->m_cornerSlices.empty() && geometry->DrawsCorners(shader)) {
        static bool reported = false; // once a run, not every frame
        if (!std::exchange(reported, true))
            TESS_LOG(1, kRenderElementSource, "slicedIndirectDraw")
                << "Warning: a draw whose count the GPU writes cannot bind corner streams of "
                << geometry->m_cornerCount << " triangle corners, wider than one storage buffer view, a slice at a "
                   "time: it is not drawn.";
        return;
    }
    const bool sliced = (instanced || !m_drawArguments) && !welded &&
                        geometry->SelectCornerSlice(context->m_objectDeformContext, 0);
    manager->BindDrawStates(shader, *context);
    const bool cull = instanced && passType != -15 && m_geometryState.m_deformed == 0;
    const bool patches = context->m_objectDeformContext.m_tessellation != 0;
    auto draw = [&] {
        // The instances of this view: culled into a working copy when the
        // manager can, else all of them.
        CloneInstanceContext culled;
        D3D11::DrawIndirectArgumentBuffer* arguments = instanced ? nullptr : m_drawArguments;
        if (instanced) {
            context->m_cloneInstances = m_clones;
            if (cull && manager->FrustumCullInstances(culled, context, m_clones, localBounds, context->m_world,
                                                      m_clones.m_transform, context->m_viewProjection,
                                                      context->m_viewProjection))
                context->m_cloneInstances = culled;
            context->m_cloneInstances.UpdateInverseTranspose();
            if (!sliced)
                arguments = manager->WriteCloneDrawArguments(context->m_cloneInstances,
                                                             InstanceDrawCount(*geometry, shader),
                                                             geometry->DrawsIndexed(shader));
        }
        BindBakedLighting(shader, context);
        BaseShader::BindStandardSemantics(*context, shader->GetStandardParameters());
        // The variables of the material's generated shading code.
        Scenegraph::BaseNode* shadingRoot = context->m_materialState.m_shadingRoot;
        if (shadingRoot && shadingRoot->IsKindOf(ShadingBaseNode::kPrime))
            static_cast<ShadingBaseNode*>(shadingRoot)->SetShaderParameters(context, shader);
        if (instanced && sliced)
            DrawInstanceSlices(shader, technique, *geometry, context, manager, patches);
        else if ((!instanced || arguments) && shader->SetTechnique(technique)) {
            const uint32_t reversed = instanced && arguments ? NearestFirstVertices(shader, *geometry, context,
                                                                                    manager, passType, patches)
                                                             : 0;
            D3D11::ShaderParam* reversal = reversed ? shader->GetVariableBySemantic("CLONEDRAWREVERSED") : nullptr;
            Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
            const uint32_t passes = shader->Begin();
            for (uint32_t i = 0; i < passes; ++i) {
                if (reversal) reversal->SetUInt(reversed);
                if (!shader->BeginPass(i)) break;
                if (reversal && !LastWinsOpaqueState(*gpu)) {
                    reversal->SetUInt(0);
                    shader->ApplyPassAgain();
                } else if (reversal) {
                    gpu->OMSetDepthStencilState(manager->GetDepthStencilState(2), 0);
                }
                if (arguments)
                    geometry->DrawIndirect(shader, arguments, patches);
                else
                    geometry->Draw(shader, patches, welded, sliced ? context : nullptr);
                shader->EndPass();
            }
            shader->End();
            if (reversal) reversal->SetUInt(0);
        }
        culled.Release();
        if (instanced) context->m_cloneInstances = m_clones;
    };
    const MultiViewState& views = context->m_activeViewState;
    const int32_t count = std::min(views.m_viewCount, MultiViewState::kMaxViews);
    if (count < 2) {
        draw();
        return;
    }
    {
        ViewSelection selection(context);
        for (int32_t i = 0; i < count; ++i) {
            if (!(viewMask & (1u << i))) continue;
            selection.Select(views, i);
            SetViewports(views, i, 1);
            draw();
        }
    }
    SetViewports(views, 0, count);
}

void RenderElement::CaptureTriangles(BaseShader* shader, D3D11::ShaderTechnique* technique,
                                     const BaseGeometry* geometry, RenderContext* context, RenderManager* manager) const
{
    // Nowhere to capture to: nothing is dispatched.
    if (!shader || !context->m_sceneTriangles || !geometry) return;
    if (geometry->m_topology != Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST) return;
    const uint32_t triangles = geometry->GetDrawCount(shader) / 3;
    const uint32_t instances =
        m_clones.m_transformBuffer ? std::max(m_clones.m_transformBuffer->GetElementCount(), 1u) : 1u;
    const uint64_t total = uint64_t(triangles) * instances;
    if (total == 0 || total > ObjectCompute::kMaxElements) return;
    geometry->SetInto(context->m_objectDeformContext, shader);
    OverrideGeometry(context->m_objectDeformContext);
    // The captured triangles keep their corners' numbers.
    geometry->ResolveVertexStreams(context->m_objectDeformContext, true);
    manager->BindDrawStates(shader, *context);
    if (m_clones.m_transformBuffer) context->m_cloneInstances = m_clones;
    ObjectCompute::BindUInt(shader, "NUMTRIANGLES", triangles);
    ObjectCompute::BindUInt(shader, "NUMINSTANCES", instances);
    if (!shader->SetTechnique(technique)) return;
    shader->DispatchAllPasses(*context, uint32_t((total + ObjectCompute::kGroupSize - 1) / ObjectCompute::kGroupSize),
                              1, 1);
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
    context->m_cloneInstances.Reset();
    context->m_sceneTriangleIndexOffset += uint32_t(total);
}

} // namespace Tessarine::Fwd
