/*
 * Draws the edges of linked objects and the lines of photon visualisers, and can trace reflections
 * of the photon lines into the first layer's lighting. Render draws nothing itself: it adds an
 * effect element whose callback leads to RenderLines and, with reflections on, queues a job that
 * leads to TraceLineReflections. Both paths work on the same effect, m_shader, and each writes its
 * values again through SetLineParameters. The effect and the quad are shared between nodes, while
 * the line geometry belongs to one node and gets its counts before each draw. RenderLines puts
 * back the context's matrices before it ends, and TraceLineReflections the material colour.
 */
#include "fwd/raytrace/LineRenderNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/raytrace/PhotonVisualiserNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/MultiViewState.h"
#include "fwd/render/RenderLayer.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_lineRenderNodeListed =
        Scenegraph::ListParameterTable("LineRenderNode", kLineRenderNodeParameters);

} // namespace

namespace {

const char* const kSource = "LineRenderNode";

// One effect and one quad serve all nodes. Each node takes its reference in the constructor and
// gives it back in the destructor through the same pointer.
BaseShader* g_lineEffect = nullptr;
BaseGeometry* g_lineQuad = nullptr;

// The node travels as an untyped pointer, so m_callbackUser must hold a LineRenderNode wherever
// this function is set as the callback.
bool LineRenderDrawCallback(void* user, EffectRenderElement*, RenderContext* context, RenderManager* manager, int32_t,
                            BaseShader*)
{
    if (user && context) static_cast<LineRenderNode*>(user)->RenderLines(context, manager);
    // The lines are the drawing: the element's quad is not drawn.
    return false;
}

void LineRenderSetFloat(BaseShader* shader, const char* semantic, float value)
{
    // An effect set through SetShader may lack a semantic; the value is then skipped.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat(value);
}

// Photon visualisers linked to the input that are enabled and hold lines.
template <class Visit>
void ForEachPhotonSource(Scenegraph::NodeInput& input, Visit visit)
{
    // The kind test has to come before the cast handed to the visitor. Whether a source has a line
    // buffer is not tested here: RenderLines and TraceSourceReflections check that themselves.
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = input.GetNode(i);
        if (!node || !node->IsKindOf(PhotonVisualiserNode::kTypeId) || !node->m_enabled) continue;
        visit(*static_cast<PhotonVisualiserNode*>(node));
    }
}

} // namespace

void LineReflectionRaytraceRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->TraceLineReflections(context, manager);
}

// Without a render device no GPU objects are made. The quad then stays null, which makes Render
// return before it adds an element.
LineRenderNode::LineRenderNode()
{
    Scenegraph::NameParameters(*this, kLineRenderNodeParameters);
    m_lineSources.AddAcceptedType(PhotonVisualiserNode::kPrime);
    if (D3D11::RenderDevice::GetInstance()) {
        m_ownEffect = TakeShared(g_lineEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
        m_quadGeometry = TakeShared(g_lineQuad, [] { return CreateQuadGeometry(false, false, false); });
        m_lineGeometry = new BaseGeometry();
        // Two vertices make one primitive, which matches the vertex count of lines * 2 set in
        // RenderLines. Thick lines start from the same list.
        m_lineGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
        m_noiseTextures = std::make_unique<NoiseTextures>();
    }
}

LineRenderNode::~LineRenderNode()
{
    // The job may still sit in a pass's queue; with m_node null its Execute does nothing.
    m_reflectionJob->m_node = nullptr;
    // m_shader may be the node's own effect or one set from outside. The first is released just
    // below, so the second pointer to it goes first; the second is not owned and is left alone.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_lineEffect);
    ReleaseShared(m_quadGeometry, g_lineQuad);
    if (m_lineGeometry) m_lineGeometry->Release();
}

int32_t LineRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    out.PushBack(&m_lineSources);
    // The 2 stands for the inputs pushed above and has to change with them.
    return 2 + Node::GetNodeInputs(out);
}

// Brings any mode into the range 0 to kMaxBlendState: -3 gives 0, 4 stays 4 and 12 gives 10.
int32_t LineRenderNode::BlendStateIndex(int32_t blendMode)
{
    return std::clamp(blendMode, 0, kMaxBlendState);
}

void LineRenderNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    // Cleared before the checks, so GetRenderElement gives null after a call that returned early
    // and not the element of an earlier one.
    m_renderElement = nullptr;
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    // An effect set from outside wins. The node's own effect steps in only while none is set, and
    // then stays in m_shader.
    if (!m_shader) m_shader = m_ownEffect;

    context->m_world = m_worldMatrix;
    // Previous and current matrix are equal, so the pair shows no movement of this node.
    context->m_previousWorld = m_worldMatrix;
    context->UpdateWorldMatrices();

    // Sources count only if enabled and of the right kind, objects by link alone. One disabled
    // visualiser and no object gives 0 + 0, and nothing is queued.
    uint32_t sources = 0;
    ForEachPhotonSource(m_lineSources, [&](PhotonVisualiserNode&) { ++sources; });
    if (!m_shader || !m_quadGeometry || m_visible.GetValue() <= 0.01f) return;
    if (sources + m_objects.GetNumLinks() == 0) return;

    // Set before the element is added, since AddEffectRenderElement is given the context that
    // carries the colour.
    SetMaterialColour(context->m_materialState.m_colour);

    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_quadGeometry, m_shader);
    if (!element) return;
    element->m_callback = &LineRenderDrawCallback;
    element->m_callbackUser = this;
    element->m_node = this;
    // The quad only gives the element a geometry. Its bounds say nothing about where the lines
    // lie, so culling by them could drop lines that are in view.
    element->m_frustumCull = false;
    element->m_castsShadows = false;
    // Lines test depth without writing it: they are drawn after the solid
    // geometry, with the blended elements.
    element->m_blended = true;
    element->m_sortPriority = m_sortBias.GetValue();
    m_renderElement = element;

    // Reached only once the element exists: a node that is invisible or has nothing linked queues
    // no reflections either.
    if (m_reflections != 0)
        if (RenderPass* pass = manager->GetRenderPass(-5)) pass->AddPostRenderJob(m_reflectionJob.Get());
}

void LineRenderNode::SetLineParameters()
{
    if (!m_shader) return;
    // Covers the table entries that name a semantic through Feeds, such as LINETHICKNESS. Depth
    // Bias names none, which is why it is written separately: a value of 2 arrives as 0.002.
    FeedParameters(m_shader, *this, kLineRenderNodeParameters);
    // By hand: the effect takes the bias in thousandths.
    LineRenderSetFloat(m_shader, "RENDERDEPTHBIAS", m_depthBias.GetValue() * 0.001f);
}

// Sets the values common to all draws first, then the depth source, and only then walks objects
// and photon sources, which choose their technique, buffers and world matrix per draw. A source
// that lacks a buffer or technique is left out without stopping the others.
void LineRenderNode::RenderLines(RenderContext* context, RenderManager* manager)
{
    BaseShader* shader = m_shader;
    if (!shader || !context || !m_lineGeometry) return;
    // Copies, because the draws below overwrite all three. They are written back at the end,
    // followed by both update calls so that the derived matrices agree with them again.
    const Core::Matrix44 savedWorld = context->m_world, savedView = context->m_view,
                         savedProjection = context->m_projection;
    SetLineParameters();
    if (D3D11::ShaderParam* p = shader->GetVariableByName("CurrentBlendState"))
        if (manager) p->SetBlendState(manager->GetBlendState(BlendStateIndex(m_blendMode)));

    // Several views (a stereo or multi-camera layer) share the target side
    // by side: every source is drawn once per view, through the view's
    // offset and projection, into its viewport. One view: the frame's size
    // gives the pixel-to-view mapping.
    const MultiViewState& views = context->m_activeViewState;
    // Capped so that the index v in the view loop stays below kMaxViews. Zero or less selects the
    // path with a single draw.
    const int32_t viewCount = std::min(views.m_viewCount, int32_t(MultiViewState::kMaxViews));
    // At least 1, since both sizes are divisors below. With views, the first viewport stands for
    // all of them, because INVMVSIZE is set once, before the view loop: 960 by 1080 gives 1/960
    // and 1/1080.
    float width = float(std::max<uint32_t>(context->m_frameWidth, 1));
    float height = float(std::max<uint32_t>(context->m_frameHeight, 1));
    if (viewCount > 0 && views.m_viewports[0].m_width >= 1.0f && views.m_viewports[0].m_height >= 1.0f) {
        width = views.m_viewports[0].m_width;
        height = views.m_viewports[0].m_height;
    }
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("INVMVSIZE")) {
        const float size[2] = {1.0f / width, 1.0f / height};
        p->SetFloat2(size);
    }
    LineRenderSetFloat(shader, "MVOFFSET", 0.0f);
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // Every bound viewport is kept and given back after the views: the
    // first is the frame's, which the views share out.
    Platform::Gpu::Viewport frameViewports[Platform::Gpu::kViewportSlots]{};
    // Goes in as the capacity of the array and comes back as the number of viewports bound. If the
    // call is skipped, drawLines takes its first branch and does not use the array.
    uint32_t viewports = Platform::Gpu::kViewportSlots;
    if (gpu && viewCount > 0) gpu->RSGetViewports(&viewports, frameViewports);
    const Platform::Gpu::Viewport& frameViewport = frameViewports[0];
    // Expects the technique, the buffers and the world matrix to be set. Ten lines give 10
    // primitives and 20 vertices. Without views, or without a bound viewport to share out, it
    // draws once with the context as it stands.
    auto drawLines = [&](uint32_t lines) {
        m_lineGeometry->m_primitiveCount = lines;
        m_lineGeometry->m_vertexCount = lines * 2;
        if (viewCount <= 0 || !gpu || viewports == 0) {
            m_lineGeometry->Render(context, shader);
            return;
        }
        const Core::Matrix44 view = context->m_view, projection = context->m_projection;
        // Width of the strip for a view that has no viewport of at least 1 by 1 of its own. A
        // frame 1920 wide at x = 0 with two views gives 960, so the strips start at 0 and 960 and
        // keep the frame's height.
        const float share = frameViewport.Width / float(viewCount);
        for (int32_t v = 0; v < viewCount; ++v) {
            const MultiViewState::Viewport& own = views.m_viewports[v];
            // Starting from a copy keeps the frame's depth range in both branches.
            Platform::Gpu::Viewport viewport = frameViewport;
            if (own.m_width >= 1.0f && own.m_height >= 1.0f) {
                viewport.TopLeftX = own.m_x;
                viewport.TopLeftY = own.m_y;
                viewport.Width = own.m_width;
                viewport.Height = own.m_height;
            } else {
                viewport.TopLeftX = frameViewport.TopLeftX + share * float(v);
                viewport.Width = share;
            }
            gpu->RSSetViewports(1, &viewport);
            LineRenderSetFloat(shader, "MVOFFSET", viewport.TopLeftX);
            // Built from the saved view and not from context->m_view, so the transforms of earlier
            // views do not pile up.
            context->m_view = view * views.m_viewTransforms[v];
            context->m_projection = views.m_projections[v];
            context->UpdateViewMatrices();
            context->UpdateWorldMatrices();
            m_lineGeometry->Render(context, shader);
        }
        // Brings back as many viewports as were read, not just the first, so the next source
        // starts from the frame's state.
        gpu->RSSetViewports(viewports, frameViewports);
        context->m_view = view;
        context->m_projection = projection;
        context->UpdateViewMatrices();
        context->UpdateWorldMatrices();
    };
    const bool thick = m_thickLines != 0;
    // The smoke techniques exist for thick lines only, so the switch has no effect on thin ones.
    const bool smoke = thick && m_smokeEnabled != 0;
    // Thick lines of a single view fade into the scene's depth: the first
    // layer's depth is read, so the lines draw into the colour target alone.
    D3D11::DepthStencil* sceneDepth = nullptr;
    if (thick && viewCount <= 0 && manager && manager->GetRenderLayerCount() > 0)
        if (RenderLayer* layer = manager->GetRenderLayer(0)) sceneDepth = layer->GetDepthStencil(context);
    D3D11::RenderTargetStack* stack =
            D3D11::RenderDevice::GetInstance() ? &D3D11::RenderDevice::GetInstance()->GetRenderTargetStack() : nullptr;
    const D3D11::RenderTargetStack::Entry* top = stack ? stack->GetTop() : nullptr;
    // Needs a colour target to push again without its depth buffer. D3D11 does not let a texture
    // be read while it is bound as a writable depth target.
    bool softDepth = sceneDepth && sceneDepth->GetTexture() && top && top->m_count > 0 && top->m_renderTargets[0];
    if (softDepth) {
        D3D11::RenderTargetStack::Entry colourOnly;
        // top points into the stack, so it is read before Push and not used afterwards. Only the
        // first colour target is carried over.
        colourOnly.Set(top->m_renderTargets, nullptr, 1, false);
        stack->Push(colourOnly);
        stack->Apply();
    }
    const bool msaa = softDepth && sceneDepth->GetSampleCount() > 1;
    // One-sample depth is read as a plain texture, a multisampled one per sample.
    shader->SetTexture("DEPTHBUFFER", softDepth && !msaa ? sceneDepth->GetTexture() : nullptr);
    // With soft depth exactly one of the two slots gets a texture; without it both are cleared, so
    // nothing is left from an earlier draw.
    shader->SetMultisampleTexture("DEPTHBUFFERMS", msaa ? sceneDepth->GetTexture() : nullptr);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("USESOFTZ")) p->SetUInt(softDepth ? 1 : 0);
    if (m_noiseTextures) m_noiseTextures->Bind(shader);

    // Object edges, each with its instance's world matrix.
    for (uint32_t i = 0; i < m_objects.GetNumLinks(); ++i) {
        ObjectInstanceData instance;
        if (!m_objects.GetObjectInstance(instance, *context, true, i)) continue;
        if (!instance.m_vertexBuffer || !instance.m_wingedEdgeBuffer) continue;
        // The first match wins: smoke, then multisampled depth, then plain thick lines, then thin
        // ones. With several views msaa is false, as no scene depth is taken.
        const char* name = smoke   ? "RenderThickLinesIndexedSmoke"
                           : msaa  ? "RenderThickLinesIndexedMSAA"
                           : thick ? "RenderThickLinesIndexed"
                                   : "RenderLinesIndexed";
        D3D11::ShaderTechnique* technique = shader->GetTechnique(name);
        if (!technique || !shader->SetTechnique(technique)) continue;
        shader->SetStructuredBuffer("POSITIONBUFFER", instance.m_vertexBuffer);
        shader->SetStructuredBuffer("LINEINDEXBUFFER", instance.m_wingedEdgeBuffer);
        context->m_world = instance.m_world;
        context->UpdateWorldMatrices();
        // A count of 0 in the instance stands for the whole edge buffer.
        drawLines(instance.m_wingedEdgeCount ? instance.m_wingedEdgeCount
                                             : instance.m_wingedEdgeBuffer->GetElementCount());
    }

    // Photon lines: world positions, drawn with the identity world matrix.
    ForEachPhotonSource(m_lineSources, [&](PhotonVisualiserNode& source) {
        D3D11::StructuredBuffer* lines = source.GetLineBuffer();
        // This is the capacity, not the number of filled slots, so empty slots are drawn too. They
        // are zero, which puts both ends of such a line on the same point.
        const uint32_t count = source.GetLineCapacity();
        if (!lines || count == 0) return;
        const char* name = smoke   ? "RenderThickLinesSmoke"
                           : msaa  ? "RenderThickLinesMSAA"
                           : thick ? "RenderThickLines"
                                   : "RenderLines";
        D3D11::ShaderTechnique* technique = shader->GetTechnique(name);
        if (!technique || !shader->SetTechnique(technique)) return;
        shader->SetStructuredBuffer("LINEBUFFER", lines);
        context->m_world = Core::Matrix44();
        context->UpdateWorldMatrices();
        drawLines(count);
    });

    // The effect is shared, so it should not keep hold of buffers that belong to the linked nodes
    // once the draws are done.
    shader->SetStructuredBuffer("LINEBUFFER", nullptr);
    shader->SetStructuredBuffer("POSITIONBUFFER", nullptr);
    shader->SetStructuredBuffer("LINEINDEXBUFFER", nullptr);
    // Mirrors the Push above under the same flag. The depth textures are unbound first, because
    // Pop returns to an entry that may hold the same depth buffer as a target.
    if (softDepth) {
        shader->SetTexture("DEPTHBUFFER", nullptr);
        shader->SetMultisampleTexture("DEPTHBUFFERMS", nullptr);
        stack->Pop();
    }
    context->m_world = savedWorld;
    context->m_view = savedView;
    context->m_projection = savedProjection;
    context->UpdateViewMatrices();
    context->UpdateWorldMatrices();
}

// Brightness scales the three colour channels and Alpha only the fourth, with no upper limit.
// Colour (1, 0.5, 0, 1) with Brightness 2 and Alpha 0.5 gives (2, 1, 0, 0.5).
void LineRenderNode::SetMaterialColour(float colour[4])
{
    const float brightness = m_brightness.GetValue();
    for (int c = 0; c < 3; ++c) colour[c] = m_lineColour[c] * brightness;
    colour[3] = m_lineColour[3] * m_alpha.GetValue();
}

void LineRenderNode::TraceLineReflections(RenderContext* context, RenderManager* manager)
{
    // Reset before the checks, so a job that stops early reports 0 and not the count of an earlier
    // one.
    m_reflectionDispatches = 0;
    BaseShader* e = m_shader;
    if (!e || !context || !manager || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = manager->GetRenderLayer(0);
    DeferredRenderer* deferred = manager->GetDeferredRenderer();
    DeferredLayerTiles* tiles = deferred && layer ? deferred->GetLayerTiles(layer) : nullptr;
    // The first layer's per-sample lighting: frames without deferred
    // lighting get no reflections.
    if (!tiles || !tiles->m_lighting || !tiles->m_tileInfo || !layer->GetColourTarget()) return;
    const uint32_t width = layer->GetColourTarget()->GetWidth(), height = layer->GetColourTarget()->GetHeight();
    deferred->BindGBuffer(context, layer, e);
    deferred->BindTiles(e, *tiles);
    Raytrace::Bind(e, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    // The lines' colour as the context's material colour, which the effect's
    // standard values take at each dispatch.
    float* colour = context->m_materialState.m_colour;
    // colour points into the context itself, so its values are copied out before SetMaterialColour
    // overwrites them. No return may come between this and the copy back at the end.
    float savedColour[4];
    std::copy(colour, colour + 4, savedColour);
    SetMaterialColour(colour);
    SetLineParameters();
    Raytrace::BindUInt(e, "RENDERTARGETWIDTH", width);
    Raytrace::BindUInt(e, "RENDERTARGETHEIGHT", height);
    Raytrace::BindUInt(e, "NUMTILESX", tiles->m_tilesX);
    // By hand: only the reflection trace reads it; the line pass takes brightness in its colour.
    Raytrace::BindFloat(e, "BRIGHTNESS", m_brightness.GetValue());
    Raytrace::BindUInt(e, "AFFECTINGOBJECTMASK", 0xFFFFFFFFu);
    Raytrace::BindUInt(e, "DOWNSAMPLESCALE", 1);
    Raytrace::BindUInt(e, "MAXREFLECTEDLINES", 100);
    // A missing "TraceReflectionRays" skips the whole reflection job.
    D3D11::RenderTargetCache* cache = Raytrace::Cache();
    // TraceSourceReflections uses the cache without testing it, so the test has to stay here.
    if (e->GetTechnique("TraceReflectionRays") && cache) TraceSourceReflections(context, *tiles);
    std::copy(savedColour, savedColour + 4, colour);
}

// Handles one source at a time in two passes: PreprocessLines writes the lines to keep into a
// borrowed buffer, then TraceReflectionRays reads that buffer and its count and writes to the
// tiles' lighting.
void LineRenderNode::TraceSourceReflections(RenderContext* context, DeferredLayerTiles& tiles)
{
    BaseShader* e = m_shader;
    D3D11::RenderTargetCache* cache = Raytrace::Cache();
    GpuMarker marker("TraceReflectionRays");
    ForEachPhotonSource(m_lineSources, [&](PhotonVisualiserNode& source) {
        D3D11::StructuredBuffer* lines = source.GetLineBuffer();
        // The smaller of capacity and buffer size keeps the pass within the buffer. A source
        // without a buffer counts as 0 and is skipped.
        const uint32_t count = lines ? std::min(source.GetLineCapacity(), lines->GetElementCount()) : 0;
        if (count == 0) return;
        // As many elements as the source has, so it still fits if no line is dropped.
        D3D11::StructuredBuffer* kept = cache->GetStructuredBuffer(count, kLineElementStride, true, true);
        D3D11::RawBuffer* keptCount = cache->GetRawBuffer(16);
        if (kept && keptCount) {
            // A buffer from the cache may bring a counter from earlier use, which would offset the
            // new entries and the count copied below.
            kept->ResetCounter();
            Raytrace::Bind(e, "LINEBUFFER", lines);
            Raytrace::Bind(e, "RWLINEBUFFER", kept);
            // One group per 64 lines, rounded up: 64 lines give 1 group and 100 give (100 + 63) /
            // 64 = 2.
            Raytrace::Run(e, context, "PreprocessLines", (count + 63) / 64, 1, 1);
            // The buffer is read as LINEBUFFER next, and D3D11 does not allow it to be bound for
            // writing at the same time.
            Raytrace::Bind(e, "RWLINEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
            Raytrace::UnbindComputeWrites();
            kept->CopyCountTo(keptCount);
            Raytrace::Bind(e, "LINEBUFFER", kept);
            Raytrace::BindRaw(e, "LINECOUNTBUFFER", keptCount);
            Raytrace::Bind(e, "RWLIGHTINGMSAABUFFER", tiles.m_lighting);
            // Only a trace that ran is counted, so a failed one does not show up in
            // GetReflectionDispatches.
            if (Raytrace::Run(e, context, "TraceReflectionRays", tiles.m_tilesX, tiles.m_tilesY, 1))
                ++m_reflectionDispatches;
            Raytrace::Bind(e, "RWLIGHTINGMSAABUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
            Raytrace::UnbindComputeWrites();
            Raytrace::Bind(e, "LINEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
            Raytrace::BindRaw(e, "LINECOUNTBUFFER", nullptr);
        }
        // Outside the test, so that one buffer still goes back when the other could not be
        // borrowed.
        Raytrace::GiveBack(kept);
        Raytrace::GiveBack(keptCount);
    });
}

} // namespace Tessarine::Fwd
