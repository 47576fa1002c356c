/*
 * Traces a procedural distance field as a lit volume on the GPU and blends the result over the
 * scene. Render only queues work: the pre job runs Trace, which builds the light shadow volumes
 * and then the camera's colour buffer, DrawElement puts that buffer on screen, and the post job
 * releases child resources. Camera and lights share TraceSpans, a coarse-to-fine walk whose second
 * half is dispatched indirectly from a GPU counter. Volumes and buffers are borrowed through
 * MeshingPass and have to be given back. m_slots, m_renderBuffer and m_gridToWorld carry results
 * from one stage to the next.
 */
#include "fwd/meshing/MeshingVolumetricRendererNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/Context.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingVolumetricRendererNodeListed =
        Scenegraph::ListParameterTable("MeshingVolumetricRendererNode", kMeshingVolumetricRendererNodeParameters);

} // namespace

// One class serves as both queued jobs, told apart by m_kind. m_owner is a plain pointer that the
// node's destructor sets to null, so a job that is still referenced after the node is gone does
// nothing when it runs.
class MeshingVolumetricRendererJob : public RenderJob {
public:
    MeshingVolumetricRendererJob(MeshingVolumetricRendererNode* owner, MeshingVolumetricRendererNode::JobKind kind)
        : m_owner(owner), m_kind(kind)
    {
    }
    int32_t GetPriority() override { return MeshingVolumetricRendererNode::kJobPriority; }
    void Execute(RenderContext* context, RenderManager*) override
    {
        if (!m_owner || !context) return;
        if (m_kind == MeshingVolumetricRendererNode::kPreJob) m_owner->Trace(context);
        else if (context->m_motionBlurSubFrames <= 1) m_owner->ReleaseChildResources();
    }

    MeshingVolumetricRendererNode* m_owner;
    MeshingVolumetricRendererNode::JobKind m_kind;
};

namespace {

constexpr const char* kTracerEffect = "MeshingVolumetricTracerShader.fx";
constexpr const char* kTracerRenderEffect = "MeshingVolumetricTracerRenderShader.fx";
constexpr const char* kTracerSource = "MeshingVolumetricRendererNode";
// The distance written into fine cells before refinement. Cells that no span reaches keep it and
// so read as far from the surface. The value fits the 16-bit float format of the volumes, whose
// largest number is 65504.
constexpr float kTracerEmpty = 10000.0f;
BaseShader* g_tracerShader = nullptr;       // the tree template every tracer shares
BaseShader* g_tracerRenderShader = nullptr; // the render effect every tracer shares

// Rounds up to whole thread groups, so a partly filled group still runs: 135 cells in groups of 8
// give 17. Zero cells count as one, so the result is at least 1.
uint32_t TracerGroups(uint32_t cells, uint32_t size) { return (std::max(cells, 1u) + size - 1) / size; }

// D3D11 does not let a resource be bound for writing and reading at once, so each pass that writes
// is followed by this call before its output is read. It clears the device's slots; the effect
// variables hold their own bindings, which callers reset separately.
void TracerUnbindComputeViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

void TracerSetMatrix(BaseShader* shader, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

void TracerSetFloat4(BaseShader* shader, const char* semantic, const float v[4])
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat4(v);
}

// Fills a volume with one value through the tree effect's clear pass.
void TracerClear(RenderContext* context, BaseShader* shader, D3D11::VolumeTexture* volume, float value)
{
    if (!volume) return;
    // The size comes from the volume itself, so the caller passes none. The grid constants of the
    // shared shader are overwritten here and have to be set again before a pass that needs another
    // size.
    const auto& desc = volume->GetDesc();
    const float clear[4] = {value, value, value, value};
    TracerSetFloat4(shader, "CLEARVALUE", clear);
    MeshingPass::SetGrid(shader, desc.Width, desc.Height, desc.Depth);
    MeshingPass::BindVolume(shader, "RWCLEARTEXTURE", volume);
    MeshingPass::Run(context, shader, "ClearVolume", TracerGroups(desc.Width, 4), TracerGroups(desc.Height, 4),
                     TracerGroups(desc.Depth, 4));
    TracerUnbindComputeViews();
    MeshingPass::BindVolume(shader, "RWCLEARTEXTURE", nullptr);
}

// Gives null for an index past the last link, an empty link or a node that is not a light. Callers
// treat all three as an empty slot, so a slot's index stays equal to the light's link index.
Scenegraph::LightNode* TracerLight(const Scenegraph::NodeInput& lights, uint32_t i)
{
    Scenegraph::BaseNode* node = i < lights.GetNumLinks() ? lights.GetNode(i) : nullptr;
    return node && node->IsKindOf(Scenegraph::LightNode::kTypeId) ? static_cast<Scenegraph::LightNode*>(node) : nullptr;
}

} // namespace

MeshingVolumetricRendererNode::MeshingVolumetricRendererNode()
    : m_preRender(new MeshingVolumetricRendererJob(this, kPreJob))
    , m_postRender(new MeshingVolumetricRendererJob(this, kPostJob))
{
    Scenegraph::NameParameters(*this, kMeshingVolumetricRendererNodeParameters);
    m_proceduralRoot.AddAcceptedType(MeshingBaseRootNode::kTypeId);
    // The bounding box accepts a plain Node because nothing but its transform is wanted, to place
    // the grid.
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_lights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    // The class effects are shared by all nodes of this type through the two globals. Each take
    // here is paired with a ReleaseClassEffect in the destructor.
    MeshingPass::TakeClassEffect(m_classShader, g_tracerShader, kTracerEffect);
    MeshingPass::TakeClassEffect(m_classRenderShader, g_tracerRenderShader, kTracerRenderEffect);
}

MeshingVolumetricRendererNode::~MeshingVolumetricRendererNode()
{
    ReleaseFrameResources();
    // ReleaseFrameResources returns the shadow volumes but not these two, which otherwise go back
    // at the start of the next volume trace. They therefore have to be returned here.
    MeshingPass::GiveBack(m_renderBuffer);
    MeshingPass::GiveBack(m_fineVolume);
    if (BaseShader* generated = m_generator.GetShader()) NoiseTextures::Unbind(generated);
    // The jobs are reference counted and can outlive the node, so their back pointer is cut before
    // the members they would use are destroyed.
    for (Core::Ref<MeshingVolumetricRendererJob>* job : {&m_preRender, &m_postRender})
        if (*job) (*job)->m_owner = nullptr;
    m_documentShader.Reset();
    m_renderShader.Reset();
    MeshingPass::ReleaseClassEffect(m_classShader, g_tracerShader);
    MeshingPass::ReleaseClassEffect(m_classRenderShader, g_tracerRenderShader);
}

void MeshingVolumetricRendererNode::SetRenderShader(BaseShader* shader)
{
    m_renderShader = Core::Ref<BaseShader>::Share(shader);
}

BaseShader* MeshingVolumetricRendererNode::GetRenderShader() const
{
    // The document's own render effect wins; while none is set, the shared class effect is used.
    return m_renderShader ? m_renderShader.Get() : m_classRenderShader.Get();
}

int32_t MeshingVolumetricRendererNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_proceduralRoot);
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_lights);
    // The result counts the inputs appended, so the 3 has to match the pushes above. The base
    // class then adds its own after them.
    return 3 + MeshingBaseRootNode::GetNodeInputs(out);
}

Scenegraph::BaseNode* MeshingVolumetricRendererNode::GetEffectiveRoot() const
{
    return MeshingPass::EffectiveRoot(m_proceduralRoot, const_cast<MeshingVolumetricRendererNode*>(this));
}

Core::Matrix44 MeshingVolumetricRendererNode::GetGridMatrix() const
{
    return MeshingPass::GridMatrix(m_boundingBox, *this);
}

// The limit is applied while the number is still signed. A setting of -5 becomes 8 rather than
// wrapping to a huge unsigned count.
uint32_t MeshingVolumetricRendererNode::GetSliceCount() const { return uint32_t(std::max(m_numSlices, kMinSlices)); }

Core::Matrix44 MeshingVolumetricRendererNode::LightProjection(int32_t lightType, float coneAngleDegrees) const
{
    // The near plane is fixed at 0.001. Keeping the far plane at 0.002 or more leaves the depth
    // range positive, so the divisions below cannot hit zero.
    const float f = std::max(m_shadowMaxDistance.GetValue(), 0.002f);
    Core::Matrix44 p;
    if (lightType == Scenegraph::kLightDirectional) {
        // The area is a half width: with 5 the scale is 0.2, so a point 5 units off the axis lands
        // on the edge at 1.
        const float scale = 1.0f / std::max(m_shadowArea.GetValue(), 0.001f);
        p.m[0][0] = p.m[1][1] = scale;
        // Depth maps linearly from the near plane at 0 to the far plane at 1. With f = 10, z = 10
        // gives (10 - 0.001) / 9.999 = 1. The offset sits in row 3 because vectors multiply from
        // the left.
        p.m[2][2] = 1.0f / (f - 0.001f);
        p.m[3][2] = -0.001f / (f - 0.001f);
        p.m[3][3] = 1.0f;
        return p;
    }
    // The limits keep the half angle above 0 and below 90 degrees, where its tangent is neither
    // zero nor unbounded. Point lights come through here too.
    const float cone = std::clamp(coneAngleDegrees, 0.1f, 179.0f) * 3.14159265f / 180.0f;
    p.SetPerspectiveFovLH(cone, 1.0f, 0.001f, f);
    return p;
}

void MeshingVolumetricRendererNode::ReleaseShadows()
{
    for (LightSlot& slot : m_slots) {
        MeshingPass::GiveBack(slot.shadow);
        MeshingPass::GiveBack(slot.blurred);
        // Type -1 marks the slot as empty; the matrices keep their old values until a light fills
        // the slot again.
        slot.type = -1;
    }
}

void MeshingVolumetricRendererNode::ReleaseFrameResources()
{
    ReleaseShadows();
    MeshingBaseRootNode::ReleaseFrameResources();
}

void MeshingVolumetricRendererNode::Render(Scenegraph::RenderContext* sceneContext,
                                           Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    if (!m_preRender) {
        Core::LogMessage(2, kTracerSource, 160, "m_preRender");
        return;
    }
    // Without a document shader the class effect becomes the template for the generator. Trace
    // refuses to run while m_documentShader is empty, so Render has to come first.
    if (!m_documentShader) m_documentShader = m_classShader;
    // Nothing is drawn yet. This hands over the two jobs and the draw hook, which later call
    // Trace, RenderToScreen and ReleaseChildResources.
    MeshingPass::QueueVolumetricRoot(context, manager, this, m_generator, m_documentShader.Get(), m_proceduralRoot,
                                     m_boundingBox, m_preRender.Get(), m_postRender.Get(), GetRenderShader(),
                                     &MeshingVolumetricRendererNode::DrawElement);
}

// The draw hook, with the node passed as user. It returns false on every path, including after it
// has drawn the image itself with a full-screen pass.
bool MeshingVolumetricRendererNode::DrawElement(void* user, EffectRenderElement*, RenderContext* context,
                                                RenderManager* manager, int32_t passType, BaseShader*)
{
    auto* node = static_cast<MeshingVolumetricRendererNode*>(user);
    if (!node || !context) return false;
    if (MeshingPass::HiddenBelowVisibility(passType, node->m_visible.GetValue())) return false;
    node->RenderToScreen(context, manager);
    return false;
}

void MeshingVolumetricRendererNode::Trace(RenderContext* context)
{
    // Under motion blur the trace runs once per frame. With 4 sub-frames it runs while the
    // accumulated count is 0, and the other three draw the same buffer again.
    if (!context || (context->m_motionBlurSubFrames > 1 && context->m_accumulatedSubFrames > 0)) return;
    BaseShader* shader = m_documentShader ? m_generator.GetShader() : nullptr;
    if (!shader) return;
    uint32_t width = context->m_frameWidth, height = context->m_frameHeight;
    // A context without a frame size falls back to the viewport of the current target.
    if (width == 0 || height == 0) {
        float viewport[2];
        MeshingPass::TargetViewport(viewport);
        width = uint32_t(viewport[0]);
        height = uint32_t(viewport[1]);
    }
    // One coarse column covers 8 x 8 pixels, rounded up: 1920 x 1080 gives 240 x 135, and a width
    // of 1366 gives 171 columns that cover 1368 pixels.
    const uint32_t tx = TracerGroups(width, 8), ty = TracerGroups(height, 8);
    // The matrix is stored because RenderToScreen has to use the one the image was traced with,
    // even if the node has moved since.
    m_gridToWorld = GetGridMatrix();
    Scenegraph::BaseNode* root = GetEffectiveRoot();
    if (root->IsKindOf(MeshingBaseRootNode::kTypeId))
        static_cast<MeshingBaseRootNode*>(root)->PrepareChildResources(
                context, m_gridToWorld, int32_t(8 * tx), int32_t(8 * ty), int32_t(8 * GetSliceCount()), 0, 1);
    m_noiseTextures.Bind(shader);
    m_generator.SetNodeParameters(context, root, nullptr);
    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();
    // Shadows come first because the camera trace binds their volumes. This call also puts the
    // camera's view and projection back, which the next one depends on.
    GenerateLightShadows(context);
    GenerateDistanceFieldVolume(context, tx, ty, GetSliceCount());
}

// Turns the number of spans in the counter into arguments for an indirect dispatch, so the CPU
// never has to read the count back. It returns false if the arguments could not be made, and
// callers then skip the dispatch. COUNTERBUFFER stays bound on return, and the caller clears it.
bool MeshingVolumetricRendererNode::WriteSpanDispatch(RenderContext* context, BaseShader* shader,
                                                      D3D11::StructuredBuffer* counter, uint32_t capacity)
{
    D3D11::DrawIndirectArgumentBuffer* arguments = MeshingPass::DispatchArguments(m_dispatchArguments);
    // The compute pass writes the structured twin, since D3D11 does not allow one buffer to be
    // both structured and a source of indirect arguments. UpdateCountBuffer follows once the twin
    // is unbound.
    D3D11::StructuredBuffer* twin = arguments ? arguments->GetTwin() : nullptr;
    if (!twin) return false;
    MeshingPass::SetUInt(shader, "SPANCAPACITY", std::min(capacity, kMaxSpanGroups));
    MeshingPass::BindBuffer(shader, "COUNTERBUFFER", counter);
    MeshingPass::BindBuffer(shader, "RWDRAWCALLBUFFER", twin);
    const bool ran = MeshingPass::Run(context, shader, "WriteSpanDispatch", 1, 1, 1);
    TracerUnbindComputeViews();
    MeshingPass::BindBuffer(shader, "RWDRAWCALLBUFFER", nullptr);
    return ran && arguments->UpdateCountBuffer();
}

D3D11::VolumeTexture* MeshingVolumetricRendererNode::TraceSpans(RenderContext* context, BaseShader* shader, uint32_t w,
                                                                uint32_t h, uint32_t depth, const char* level0,
                                                                const char* spans, const char* refine, float threshold,
                                                                D3D11::StructuredBuffer* counter,
                                                                D3D11::StructuredBuffer* spanStarts)
{
    using Format = Platform::Gpu::Format;
    const float tolerance = m_errorTolerance.GetValue();
    D3D11::VolumeTexture* coarse = MeshingPass::BorrowVolume(w, h, depth, Format::FORMAT_R16_FLOAT);
    // Room for one span per fine column: 4w times 4h is 16wh. At 240 x 135 that is 518400 entries
    // of 8 bytes.
    const uint32_t capacity = 16 * w * h;
    D3D11::StructuredBuffer* spanBuffer = MeshingPass::BorrowBuffer(capacity, 8, false);
    D3D11::VolumeTexture* fine = MeshingPass::BorrowVolume(4 * w, 4 * h, depth, Format::FORMAT_R16_FLOAT);
    // Borrowing can fail for one resource and not another, so the ones obtained are returned
    // before giving up. The counter belongs to the caller. A non-null result thus also proves that
    // the counter exists.
    if (!coarse || !spanBuffer || !fine || !counter) {
        MeshingPass::GiveBack(coarse);
        MeshingPass::GiveBack(spanBuffer);
        MeshingPass::GiveBack(fine);
        return nullptr;
    }
    {
        GpuMarker section("GenerateDistanceFieldLevel0");
        // The coarse pass runs at the full tolerance; refinement later uses a twentieth of it, so
        // 0.1 becomes 0.005.
        MeshingPass::SetFloat(shader, "ERRORTOLERANCE", tolerance);
        MeshingPass::SetGrid(shader, w, h, depth);
        MeshingPass::BindVolume(shader, "RWDISTANCELEVEL0TEXTURE", coarse);
        MeshingPass::Run(context, shader, level0, TracerGroups(w, 4), TracerGroups(h, 4), TracerGroups(depth, 4));
        TracerUnbindComputeViews();
        MeshingPass::BindVolume(shader, "RWDISTANCELEVEL0TEXTURE", nullptr);
    }
    {
        GpuMarker section("GenerateSpans0");
        // The count has to start from zero, since WriteSpanDispatch takes whatever is in it as the
        // number of spans to refine.
        counter->ClearUnorderedAccessView(0);
        MeshingPass::SetUInt(shader, "SPANCAPACITY", capacity);
        MeshingPass::SetFloat(shader, "TOTALALPHATHRESHOLD", threshold);
        MeshingPass::BindBuffer(shader, "RWCOUNTERBUFFER", counter);
        MeshingPass::BindBuffer(shader, "RWSPANBUFFER", spanBuffer);
        MeshingPass::BindVolume(shader, "DISTANCELEVEL0TEXTURE", coarse);
        // Dispatched over columns with a depth of one group, because a span search follows a
        // column through all its slices rather than treating cells alone.
        MeshingPass::Run(context, shader, spans, TracerGroups(w, 8), TracerGroups(h, 8), 1);
        TracerUnbindComputeViews();
        // The write bindings go before the next stage, which reads the same counter and span
        // buffer under other names.
        MeshingPass::BindBuffer(shader, "RWCOUNTERBUFFER", nullptr);
        MeshingPass::BindBuffer(shader, "RWSPANBUFFER", nullptr);
        MeshingPass::BindVolume(shader, "DISTANCELEVEL0TEXTURE", nullptr);
    }
    {
        GpuMarker section("EvaluateDistanceFieldSpans");
        // Refinement touches only cells inside spans, and a borrowed volume may hold old data, so
        // the whole volume is filled first. If the indirect dispatch is skipped, the volume
        // returned holds this value throughout.
        TracerClear(context, shader, fine, kTracerEmpty);
        // All bits set marks a column in which no span begins. Slice 0 cannot serve for that, as
        // it is a valid start. Lights pass null and do without the buffer.
        if (spanStarts) spanStarts->ClearUnorderedAccessView(0xffffffffu);
        if (WriteSpanDispatch(context, shader, counter, capacity)) {
            MeshingPass::SetGrid(shader, 4 * w, 4 * h, depth);
            MeshingPass::SetFloat(shader, "ERRORTOLERANCE", 0.05f * tolerance);
            MeshingPass::BindBuffer(shader, "COUNTERBUFFER", counter);
            MeshingPass::BindBuffer(shader, "SPANBUFFER", spanBuffer);
            MeshingPass::BindBuffer(shader, "RWSPANSTARTBUFFER", spanStarts);
            MeshingPass::BindVolume(shader, "RWDISTANCELEVEL0TEXTURE", fine);
            MeshingPass::RunIndirect(context, shader, refine, m_dispatchArguments.Get());
            TracerUnbindComputeViews();
            MeshingPass::BindBuffer(shader, "RWSPANSTARTBUFFER", nullptr);
            MeshingPass::BindVolume(shader, "RWDISTANCELEVEL0TEXTURE", nullptr);
            MeshingPass::BindBuffer(shader, "SPANBUFFER", nullptr);
        }
    }
    MeshingPass::BindBuffer(shader, "COUNTERBUFFER", nullptr);
    MeshingPass::GiveBack(spanBuffer);
    MeshingPass::GiveBack(coarse);
    return fine;
}

// Renders one shadow volume for each of the first two links that is a light, by pointing the
// context's camera at the scene from that light.
void MeshingVolumetricRendererNode::GenerateLightShadows(RenderContext* context)
{
    // Static shadows are kept as long as either slot holds one, along with the matrices they were
    // made with. A light moved afterwards does not move its shadow until the volumes are released,
    // but its colour is still read on each trace.
    if (m_staticShadows && (m_slots[0].shadow || m_slots[1].shadow)) return;
    ReleaseShadows();
    if (m_lights.GetNumLinks() == 0 || !GetRenderShader()) return;
    const Core::Matrix44 view = context->m_view, projection = context->m_projection;
    for (uint32_t i = 0; i < kMaxLights; ++i) {
        Scenegraph::LightNode* light = TracerLight(m_lights, i);
        if (!light) continue;
        LightSlot& slot = m_slots[i];
        slot.type = light->m_lightKind;
        // The view is the inverse of the light's world matrix, so the light looks along its own
        // axes.
        slot.view = ProceduralShaderGenerator::Inverse(light->m_worldMatrix);
        slot.projection = LightProjection(slot.type, light->m_coneAngle.GetValue());
        const float colour[4] = {light->m_colourR.GetValue(), light->m_colourG.GetValue(), light->m_colourB.GetValue(),
                                 1.0f};
        TracerSetFloat4(GetRenderShader(), "SHADOWLIGHTCOLOUR", colour);
        // The span passes take their viewpoint from the context, so the light's matrices replace
        // the camera's and UpdateViewMatrices has to run before the passes.
        context->m_view = slot.view;
        context->m_projection = slot.projection;
        context->UpdateViewMatrices();
        slot.shadow = GenerateDistanceFieldVolumeShadow(context, slot.type);
        slot.blurred = DownsampleBlurShadows(context, slot.shadow);
    }
    // The camera is restored after the loop, not per light, since each light sets both matrices
    // itself.
    context->m_view = view;
    context->m_projection = projection;
    context->UpdateViewMatrices();
}

D3D11::VolumeTexture* MeshingVolumetricRendererNode::GenerateDistanceFieldVolumeShadow(RenderContext* context,
                                                                                       int32_t lightType)
{
    BaseShader* shader = m_documentShader ? m_generator.GetShader() : nullptr;
    if (!context || !shader) return nullptr;
    GpuMarker section("GenerateDistanceFieldVolumeShadow");
    const uint32_t size = uint32_t(std::clamp(m_shadowMapSize, 4, 1024));
    // The coarse map is a quarter of the size and refinement multiplies it by 4 again, so the
    // result is a multiple of 4: 512 gives 128 and then 512, while 510 gives 127 and then 508.
    const uint32_t a = std::max(size / 4, 1u), slices = uint32_t(std::clamp(m_shadowMapSlices, 1, 512));
    MeshingPass::SetFloat(shader, "ALPHADISTANCESCALE", std::max(m_depthAlphaScale.GetValue(), 0.001f));
    MeshingPass::SetFloat(shader, "MAXDEPTH", std::max(m_maxDepth.GetValue(), 0.001f));
    // Indexed by light kind: directional, point, spot. Spots use the same level 0 technique as the
    // camera, as both are perspective views. A reordering of the light kinds has to be matched in
    // both tables.
    static const char* const kLevel0[3] = {"GenerateDistanceFieldLevel0Ortho", "GenerateDistanceFieldLevel0Point",
                                           "GenerateDistanceFieldLevel0"};
    static const char* const kRefine[3] = {"EvaluateDistanceFieldSpanOrtho", "EvaluateDistanceFieldSpanPoint",
                                           "EvaluateDistanceFieldSpanSpot"};
    // A light of another type gets no passes: its volume is left unwritten.
    const bool known = lightType >= 0 && lightType <= 2;
    D3D11::StructuredBuffer* counter = MeshingPass::BorrowBuffer(4, 4, false);
    D3D11::VolumeTexture* fine =
            TraceSpans(context, shader, a, a, slices, known ? kLevel0[lightType] : "", "GenerateShadowSpans",
                       known ? kRefine[lightType] : "", 2.0f, counter, nullptr);
    MeshingPass::GiveBack(counter);
    D3D11::VolumeTexture* shadow =
            MeshingPass::BorrowVolume(4 * a, 4 * a, slices, Platform::Gpu::Format::FORMAT_R16_FLOAT);
    if (shadow && fine) {
        GpuMarker accumulate("AccumulateShadowMap");
        MeshingPass::SetGrid(shader, 4 * a, 4 * a, slices);
        MeshingPass::BindVolume(shader, "DISTANCELEVEL0TEXTURE", fine);
        MeshingPass::BindVolume(shader, "RWSHADOWACCUMTEXTURE", shadow);
        // One group deep, since absorption builds up along each column from the light outwards and
        // every slice depends on those before it.
        MeshingPass::Run(context, shader, "CompositeShadowSpans", TracerGroups(4 * a, 8), TracerGroups(4 * a, 8), 1);
        TracerUnbindComputeViews();
        MeshingPass::BindVolume(shader, "RWSHADOWACCUMTEXTURE", nullptr);
        MeshingPass::BindVolume(shader, "DISTANCELEVEL0TEXTURE", nullptr);
    }
    // The distances are no longer needed once accumulated. The shadow volume passes to the caller,
    // which keeps it in the light's slot.
    MeshingPass::GiveBack(fine);
    return shadow;
}

D3D11::VolumeTexture* MeshingVolumetricRendererNode::DownsampleBlurShadows(RenderContext* context,
                                                                           D3D11::VolumeTexture* shadow)
{
    BaseShader* render = GetRenderShader();
    if (!render || !shadow || !render->GetTechnique("DownsampleShadowMap")) return nullptr;
    GpuMarker section("DownsampleBlurShadows");
    using Format = Platform::Gpu::Format;
    // One pass from source into a new volume of the given size; the source
    // goes back to the cache unless it is the input.
    auto pass = [&](D3D11::VolumeTexture* source, const char* technique, uint32_t w, uint32_t h,
                    uint32_t d) -> D3D11::VolumeTexture* {
        D3D11::VolumeTexture* out = MeshingPass::BorrowVolume(w, h, d, Format::FORMAT_R16_FLOAT);
        if (out) {
            MeshingPass::BindVolume(render, "SHADOWACCUMTEXTURE", source);
            MeshingPass::BindVolume(render, "RWSHADOWACCUMTEXTURE", out);
            MeshingPass::Run(context, render, technique, TracerGroups(w, 4), TracerGroups(h, 4), TracerGroups(d, 4));
            TracerUnbindComputeViews();
            MeshingPass::BindVolume(render, "RWSHADOWACCUMTEXTURE", nullptr);
            MeshingPass::BindVolume(render, "SHADOWACCUMTEXTURE", nullptr);
        }
        // The source is returned even when no new volume could be borrowed. The chain then ends in
        // null with no intermediate left over, and the input stays with the caller.
        if (source != shadow) MeshingPass::GiveBack(source);
        return out;
    };
    const auto& desc = shadow->GetDesc();
    uint32_t w = desc.Width, h = desc.Height, d = desc.Depth;
    D3D11::VolumeTexture* current = shadow;
    for (int i = 0; i < 2 && current; ++i) {
        // Two halvings in all three directions: 512 x 512 x 256 becomes 128 x 128 x 64. A side
        // never drops below one cell.
        w = std::max(w / 2, 1u), h = std::max(h / 2, 1u), d = std::max(d / 2, 1u);
        current = pass(current, "DownsampleShadowMap", w, h, d);
    }
    // The blur is separable, so it runs only if all three axes are available; otherwise the
    // downsampled copy is returned unblurred. Two rounds over three axes make six passes at
    // constant size.
    if (render->GetTechnique("BlurShadowMapX") && render->GetTechnique("BlurShadowMapY")
        && render->GetTechnique("BlurShadowMapZ"))
        for (int round = 0; round < 2 && current; ++round)
            for (const char* technique : {"BlurShadowMapX", "BlurShadowMapY", "BlurShadowMapZ"})
                if (current) current = pass(current, technique, w, h, d);
    return current == shadow ? nullptr : current;
}

// Traces the camera's view in two rounds of spans: TraceSpans yields a fine distance volume, then
// a second search over that volume finds the spans to shade into m_renderBuffer. Expects the
// context's view and world matrices to be set and m_slots to be filled.
void MeshingVolumetricRendererNode::GenerateDistanceFieldVolume(RenderContext* context, uint32_t tx, uint32_t ty,
                                                                uint32_t slices)
{
    BaseShader* shader = m_documentShader ? m_generator.GetShader() : nullptr;
    // Both volumes of the last trace go back before the checks, so they are returned even when
    // this trace stops early.
    MeshingPass::GiveBack(m_renderBuffer);
    MeshingPass::GiveBack(m_fineVolume);
    if (!context || !shader || tx == 0 || ty == 0) return;
    GpuMarker section("GenerateDistanceFieldVolume");
    using Format = Platform::Gpu::Format;
    MeshingPass::SetFloat(shader, "ALPHADISTANCESCALE", std::max(m_depthAlphaScale.GetValue(), 0.001f));
    MeshingPass::SetFloat(shader, "MAXDEPTH", std::max(m_maxDepth.GetValue(), 0.001f));
    const float shadowAbsorb = m_shadowAbsorb.GetValue(), ambientAbsorb = m_ambientAbsorb.GetValue();
    // Tint becomes absorption per channel: a tint of 0.25 with an absorb of 0.5 gives 0.375, so
    // that channel fades quickly. A white tint absorbs nothing, whatever the strength.
    MeshingPass::SetFloat3(shader, "SHADOWABSORB", (1.0f - m_shadowTintColour[0]) * shadowAbsorb,
                           (1.0f - m_shadowTintColour[1]) * shadowAbsorb,
                           (1.0f - m_shadowTintColour[2]) * shadowAbsorb);
    MeshingPass::SetFloat3(shader, "AMBIENTABSORB", (1.0f - m_ambientTintColour[0]) * ambientAbsorb,
                           (1.0f - m_ambientTintColour[1]) * ambientAbsorb,
                           (1.0f - m_ambientTintColour[2]) * ambientAbsorb);
    MeshingPass::SetFloat(shader, "AMBIENTINTENSITY", m_ambientIntensity.GetValue());

    // The lights' volumes; a slot without a light binds nothing and sheds
    // no direct light.
    static const char* const kColour[2] = {"SHADOWLIGHTCOLOUR0", "SHADOWLIGHTCOLOUR1"};
    static const char* const kAccum[2] = {"SHADOWACCUMTEXTURE0", "SHADOWACCUMTEXTURE1"};
    static const char* const kBlur[2] = {"SHADOWBLURTEXTURE0", "SHADOWBLURTEXTURE1"};
    static const char* const kTransform[2] = {"SHADOWTRANSFORM0", "SHADOWTRANSFORM1"};
    static const char* const kPointView[2] = {"SHADOWPOINTVIEW0", "SHADOWPOINTVIEW1"};
    m_pointLights = false;
    for (uint32_t i = 0; i < kMaxLights; ++i) {
        Scenegraph::LightNode* light = TracerLight(m_lights, i);
        const LightSlot& slot = m_slots[i];
        float colour[4] = {0, 0, 0, 0};
        if (light) {
            const float b = light->m_brightness.GetValue();
            colour[0] = light->m_colourR.GetValue() * b;
            colour[1] = light->m_colourG.GetValue() * b;
            colour[2] = light->m_colourB.GetValue() * b;
            colour[3] = b;
            m_pointLights = light->m_lightKind == Scenegraph::kLightOmni;
        }
        // A light whose shadow volume could not be made is also turned off here, as the shader
        // would otherwise light the medium from an unbound texture.
        if (!slot.shadow) std::fill(colour, colour + 4, 0.0f);
        TracerSetFloat4(shader, kColour[i], colour);
        MeshingPass::BindVolume(shader, kAccum[i], slot.shadow);
        MeshingPass::BindVolume(shader, kBlur[i], slot.blurred);
        // World space goes to the light's view and then its projection, in that order because
        // vectors multiply from the left. The view alone is passed as well, for lookups by
        // direction from a point light.
        TracerSetMatrix(shader, kTransform[i], slot.view * slot.projection);
        TracerSetMatrix(shader, kPointView[i], slot.view);
    }

    D3D11::StructuredBuffer* counter = MeshingPass::BorrowBuffer(4, 4, false);
    // One 32-bit slice index per fine column, which lets the second span search start at the first
    // span instead of at the camera.
    D3D11::StructuredBuffer* spanStarts = MeshingPass::BorrowBuffer(16 * tx * ty, 4, false);
    D3D11::VolumeTexture* fine =
            spanStarts ? TraceSpans(context, shader, tx, ty, slices, "GenerateDistanceFieldLevel0", "GenerateSpans",
                                    "EvaluateDistanceFieldSpan", m_coarseAlphaThreshold.GetValue(), counter, spanStarts)
                       : nullptr;
    const uint32_t columns = 16 * tx * ty;
    D3D11::StructuredBuffer* records = MeshingPass::BorrowBuffer(columns, 32, false);
    // The image is a volume one slice deep, at half the output size: 240 x 135 groups give 960 x
    // 540.
    m_renderBuffer = MeshingPass::BorrowVolume(4 * tx, 4 * ty, 1, Format::FORMAT_R16G16B16A16_FLOAT);
    // The counter and spanStarts need no test here: the fine volume exists only if both were
    // borrowed.
    if (fine && records && m_renderBuffer) {
        {
            GpuMarker spans("GenerateSpans1");
            // The counter is reused. It still holds the coarse span count, which has been consumed
            // by now.
            counter->ClearUnorderedAccessView(0);
            MeshingPass::SetGrid(shader, 4 * tx, 4 * ty, slices);
            MeshingPass::SetUInt(shader, "SPANCAPACITY", columns);
            MeshingPass::SetFloat(shader, "TOTALALPHATHRESHOLD", m_fineAlphaThreshold.GetValue());
            MeshingPass::BindBuffer(shader, "SPANSTARTBUFFER", spanStarts);
            MeshingPass::BindBuffer(shader, "RWCOUNTERBUFFER", counter);
            MeshingPass::BindBuffer(shader, "RWSPANBUFFER2", records);
            MeshingPass::BindVolume(shader, "DISTANCELEVEL0TEXTURE", fine);
            MeshingPass::Run(context, shader, "GenerateSpans2", TracerGroups(4 * tx, 8), TracerGroups(4 * ty, 8), 1);
            TracerUnbindComputeViews();
            MeshingPass::BindBuffer(shader, "RWCOUNTERBUFFER", nullptr);
            MeshingPass::BindBuffer(shader, "RWSPANBUFFER2", nullptr);
            MeshingPass::BindVolume(shader, "DISTANCELEVEL0TEXTURE", nullptr);
            MeshingPass::BindBuffer(shader, "SPANSTARTBUFFER", nullptr);
        }
        GpuMarker shading("EvaluateDistanceFieldSpans2");
        // Columns without a span are never written by the shading pass, so they have to start out
        // as zero colour and zero alpha.
        m_renderBuffer->ClearUnorderedAccessViewFloat(0.0f);
        if (WriteSpanDispatch(context, shader, counter, columns)) {
            // Shading divides depth eight times finer than the distance volume: 128 slices become
            // 1024 steps. Width and height stay the same.
            MeshingPass::SetGrid(shader, 4 * tx, 4 * ty, 8 * slices);
            MeshingPass::SetFloat(shader, "ERRORTOLERANCE", 0.05f * m_errorTolerance.GetValue());
            MeshingPass::BindBuffer(shader, "COUNTERBUFFER", counter);
            MeshingPass::BindBuffer(shader, "SPANBUFFER2", records);
            MeshingPass::BindVolume(shader, "RWRESULTBUFFER", m_renderBuffer);
            MeshingPass::RunIndirect(context, shader,
                                     m_pointLights ? "EvaluateDistanceFieldSpanFinalPoints"
                                                   : "EvaluateDistanceFieldSpanFinal",
                                     m_dispatchArguments.Get());
            TracerUnbindComputeViews();
            MeshingPass::BindVolume(shader, "RWRESULTBUFFER", nullptr);
            MeshingPass::BindBuffer(shader, "SPANBUFFER2", nullptr);
        }
    } else {
        // Without the other resources the image would hold old contents, so it is returned rather
        // than left for RenderToScreen.
        MeshingPass::GiveBack(m_renderBuffer);
    }
    MeshingPass::BindBuffer(shader, "COUNTERBUFFER", nullptr);
    // The slots keep these volumes, and a later trace may return them and write to them again, so
    // the shader must not go on holding them for reading.
    for (uint32_t i = 0; i < kMaxLights; ++i) {
        MeshingPass::BindVolume(shader, kAccum[i], nullptr);
        MeshingPass::BindVolume(shader, kBlur[i], nullptr);
    }
    MeshingPass::GiveBack(records);
    MeshingPass::GiveBack(spanStarts);
    MeshingPass::GiveBack(counter);
    // Kept on request, the volume stays borrowed until the next trace or the destructor returns
    // it.
    if (m_keepFineVolume) m_fineVolume = fine;
    else MeshingPass::GiveBack(fine);
}

void MeshingVolumetricRendererNode::RenderToScreen(RenderContext* context, RenderManager* manager)
{
    BaseShader* render = GetRenderShader();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // A missing m_renderBuffer means the trace did not run or failed, and the scene's image is
    // then left as it is.
    if (!render || !m_documentShader || !m_generator.GetShader() || !device || !m_renderBuffer) return;
    RenderLayer* layer = context->m_currentRenderLayer;
    // Outside a layer's own pass the first layer stands in, if the manager has one.
    if (!layer && manager && manager->GetRenderLayerCount() > 0) layer = manager->GetRenderLayer(0);
    D3D11::RenderTarget* target = MeshingPass::LitTarget(layer);
    if (!target || !render->GetTechnique("RenderToScreen")) return;
    // From here to the pop there is no early return, so the push is always matched. A failed push
    // must not be popped.
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return;
    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();
    if (D3D11::ShaderParam* p = render->GetVariableBySemantic("INVRENDERTARGETSIZE")) {
        // Lets the shader turn pixel positions into 0 to 1 coordinates, which is how the half-size
        // buffer is stretched over the target. The lower limit of 1 avoids dividing by zero.
        const float inverse[2] = {1.0f / float(std::max(target->GetWidth(), 1u)),
                                  1.0f / float(std::max(target->GetHeight(), 1u))};
        p->SetFloat2(inverse);
    }
    MeshingPass::BindVolume(render, "RENDERBUFFER", m_renderBuffer);
    MeshingPass::DrawFullScreen(context, render, "RenderToScreen");
    // The next trace writes to a borrowed colour buffer again, so the effect must not keep this
    // one bound for reading.
    MeshingPass::BindVolume(render, "RENDERBUFFER", nullptr);
    device->PopRenderTargets();
}

} // namespace Tessarine::Fwd
