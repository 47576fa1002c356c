/*
 * Keeps a ring of past control points for each particle slot on the GPU and turns the rings into
 * lines, quads, points or tubes. The post-lighting job runs UpdateTrails, which advances the trail
 * time, updates the rings, lets child nodes act on them and has GenerateGeometry build vertices,
 * sort keys and index lists. DrawPass and DrawShadowMap then draw the result, except for extruded
 * trails, which AfterRender queues as an uber-shader element. The buffers are borrowed and given
 * back: rings last from update to update, while output buffers last until the post-render job or
 * the next update. A null buffer pointer is how the drawing steps learn that there is nothing to
 * draw.
 */
#include "fwd/particles/ParticleGPUTrailRenderNode.h"

#include "fwd/render/FeedParameters.h"
#include "fwd/particles/ParticleGPUShadingNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/render/WhiteTexture.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUTrailRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUTrailRenderNode", kParticleGPUTrailRenderNodeParameters);

} // namespace

namespace {

// Shared between the nodes of this class: GetOwnShader takes a reference on first use and the
// destructor returns it.
BaseShader* g_trailShader = nullptr;
constexpr const char* kEffectFile = ParticleGPUTrailRenderNode::kEffectName;
constexpr const char* kSource = "ParticleGPUTrailRenderNode";
constexpr int32_t kShadowBlendIndex = 2;
// This and the two sizes below are element strides in bytes, so they have to agree with the
// structures the effect declares for these buffers.
constexpr uint32_t kTrailInfoSize = 16;
constexpr uint32_t kTrailPointSize = 8;
constexpr uint32_t kSortKeySize = 16;

namespace GG = GeneratedGeometry;
using ObjectCompute::Bind;
using ObjectCompute::BindFloat;
using ObjectCompute::BindUInt;

// The three job classes differ just in the stage they hand to the base; the work itself sits in
// the node's Execute methods.
class ParticleGPUTrailPreRender : public ParticleGPURenderJob {
public:
    explicit ParticleGPUTrailPreRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPreRender) {}
};
class ParticleGPUTrailPostLightingRender : public ParticleGPURenderJob {
public:
    explicit ParticleGPUTrailPostLightingRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPostLighting) {}
};
class ParticleGPUTrailPostRender : public ParticleGPURenderJob {
public:
    explicit ParticleGPUTrailPostRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPostRender) {}
};

} // namespace

ParticleGPUTrailRenderNode::ParticleGPUTrailRenderNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUTrailRenderNodeParameters);
    m_material.AddAcceptedType(1667);
    Scenegraph::EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    SetJobs(new ParticleGPUTrailPreRender(this), new ParticleGPUTrailPostLightingRender(this),
            new ParticleGPUTrailPostRender(this));
    m_defaultTexture = TakeWhiteTexture();
}

ParticleGPUTrailRenderNode::~ParticleGPUTrailRenderNode()
{
    ReturnOutputBuffers();
    ReturnRings();
    // Given back separately because ReturnOutputBuffers leaves it alone: this small buffer is kept
    // from one update to the next.
    ParticleRender::GiveBack(m_extrudedIndexCount);
    ReleaseWhiteTexture(m_defaultTexture);
    // The reference exists only if QueueExtrudedTrails ran for this node, so it is released under
    // the same condition.
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
    m_defaultUberShader = nullptr;
    ReleaseShared(m_ownShader, g_trailShader);
}

BaseShader* ParticleGPUTrailRenderNode::GetOwnShader()
{
    if (!m_ownShader)
        m_ownShader = TakeShared(g_trailShader, [] { return BaseShader::CreateFromEmbedded(kEffectFile).Detach(); });
    return m_ownShader;
}

int32_t ParticleGPUTrailRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_material);
    // The count returned has to match the inputs pushed: one here plus whatever the base adds.
    return 1 + ParticleGPURenderNode::GetNodeInputs(out);
}

bool ParticleGPUTrailRenderNode::WantsRenderPass(int32_t passType)
{
    if (passType == kShadowMapPass && m_castShadows) return true;
    return ParticleGPURenderNode::WantsRenderPass(passType);
}

// Picks how many control points each slot keeps, cutting the request so that the rings of a large
// system fit the entry limit, but not going below the minimum.
uint32_t ParticleGPUTrailRenderNode::RingLength(uint32_t capacity, int32_t requested)
{
    // The maximum is taken while the value is still signed; a negative request cast first would
    // become a huge length.
    const uint32_t wanted = uint32_t(std::max(requested, int32_t(kMinTrailLength)));
    // With 100,000 slots, 4,194,304 / 100,000 gives 41, so a request for 64 points is cut to 41
    // and one for 32 stays 32. The test for zero avoids a division by zero.
    const uint32_t fits = capacity ? kMaxRingEntries / capacity : kMaxRingEntries;
    return std::max(std::min(wanted, fits), kMinTrailLength);
}

// A quad is two triangles, hence 6 indices; a tube has one such quad per radial side, so 8 sides
// need 48. Points also fall under 6, although DrawTrails draws them without the index buffer.
uint32_t ParticleGPUTrailRenderNode::IndicesPerSegment(int32_t primitiveType, uint32_t radialSegments)
{
    if (primitiveType == kExtruded) return 6 * std::clamp(radialSegments, kMinRadialSegments, kMaxRadialSegments);
    return primitiveType == kLines ? 2 : 6;
}

void ParticleGPUTrailRenderNode::ReturnOutputBuffers()
{
    ParticleRender::GiveBack(m_indexBuffer);
    ParticleRender::GiveBack(m_outputVertices);
    ParticleRender::GiveBack(m_outputIndexList);
    // The list holds the addresses of the members, so that GiveBack works on the members
    // themselves and not on copies of the pointers.
    for (D3D11::StructuredBuffer** b : {&m_tubePositions, &m_tubeNormals, &m_tubeUVs, &m_tubeColours})
        ParticleRender::GiveBack(*b);
    // The extruded geometry just points at the tube buffers and the index list. Its pointers must
    // be dropped together with them, or a queued draw would read buffers that the cache may have
    // handed to someone else. QueueExtrudedTrails also takes a null m_positions as "no tubes".
    if (m_extrudedGeometry) {
        BaseGeometry& g = *m_extrudedGeometry;
        g.m_positions = g.m_normals = g.m_uvs = g.m_colours = g.m_indices = nullptr;
        g.m_indexCount = 0;
    }
}

void ParticleGPUTrailRenderNode::ReturnWorkingCopies()
{
    ParticleRender::GiveBack(m_pointPositionsCopy);
    ParticleRender::GiveBack(m_pointsCopy);
}

void ParticleGPUTrailRenderNode::ReturnRings()
{
    ParticleRender::GiveBack(m_pointPositions);
    ParticleRender::GiveBack(m_points);
    ParticleRender::GiveBack(m_info);
    ReturnWorkingCopies();
}

// With the rings gone, the next UpdateTrails borrows cleared ones and starts the trails anew from
// time zero.
void ParticleGPUTrailRenderNode::ReleaseFrameResources()
{
    ReturnOutputBuffers();
    ReturnRings();
    m_trailTime = 0.0f;
    m_previousTrailTime = 0.0f;
    ParticleGPURenderNode::ReleaseFrameResources();
}

void ParticleGPUTrailRenderNode::ExecutePostLighting(RenderContext* context, RenderManager* manager)
{
    UpdateTrails(context, manager);
}

void ParticleGPUTrailRenderNode::ExecutePostRender(RenderContext*, RenderManager*)
{
    if (m_primitiveType == kExtruded) return; // the deferred draws read them until the next update
    // Once these two are back, CanDraw is false until the next update builds new ones. The index
    // list stays held until that update's ReturnOutputBuffers.
    ParticleRender::GiveBack(m_indexBuffer);
    ParticleRender::GiveBack(m_outputVertices);
}

// Runs twice in each full update and again before each draw. It reads the current members each
// time, so what it binds depends on whether the working copies exist at that moment.
void ParticleGPUTrailRenderNode::BindTrailParameters(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!effect || !buffers || !context) return;
    BindParticleBuffers(effect, buffers);
    BindEmitterMask(effect);
    FeedParameters(effect, *this, kParticleGPUTrailRenderNodeParameters);
    ParticleRender::BindFocus(context, effect);
    BindUInt(effect, "MAXNUMPARTICLES", buffers->m_particleCount);
    BindFloat(effect, "CURRENTTRAILFRAME", m_trailTime);
    BindUInt(effect, "SORTENABLED", m_sort ? 1u : 0u);
    // The copies win when present. In the first call of an update they have just been returned, so
    // the kept rings are bound; after ApplyTrailChildren the deformed or shaded copies are bound,
    // if a child asked for them.
    Bind(effect, "TRAILVERTEXBUFFER", m_pointsCopy ? m_pointsCopy : m_points);
    Bind(effect, "TRAILVERTEXPOSITIONBUFFER", m_pointPositionsCopy ? m_pointPositionsCopy : m_pointPositions);
    Bind(effect, "TRAILINFOBUFFER", m_info);
    BindUInt(effect, "PREMULTIPLYALPHA", m_blendMode != 0 ? 1u : 0u);
    BindUInt(effect, "MAXTRAILLENGTH", m_trailLength);
    BindUInt(effect, "SORTNUMCELLS", kSortCells);
    // Clamped here as well because the first call of an update comes before GenerateGeometry
    // stores the clamped value.
    BindUInt(effect, "NUMRADIALSEGMENTS", std::clamp(m_radialSegments, kMinRadialSegments, kMaxRadialSegments));
    // The thickness follows the system's size scale and the primitive.
    const float thickness = buffers->m_masterSizeScale * m_lineThickness.GetValue();
    // Tubes take a hundredth of the value: a size scale of 1 and a thickness of 2 give 0.02 for
    // tubes and 2 for the other primitives.
    BindFloat(effect, "LINETHICKNESS", m_primitiveType == kExtruded ? thickness * 0.01f : thickness);
    BindUInt(effect, "TRAILFADEMODE", uint32_t(m_fadeMode));
}

// The order matters: old output goes back first, rings are resized before they are written,
// affectors act before the copies are taken, and geometry is built last from whichever rings are
// bound by then.
void ParticleGPUTrailRenderNode::UpdateTrails(RenderContext* context, RenderManager*)
{
    // 1. what the last update left
    ReturnOutputBuffers();
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    BaseShader* effect = GetActiveShader();
    // Leaving here, after the output buffers went back, means that nothing is drawn until an
    // update gets through; the rings themselves are kept.
    if (!context || !buffers || !effect || !buffers->m_updateEnabled || !buffers->HasParticleBuffers()) return;
    const uint32_t capacity = buffers->m_particleCount;
    if (capacity == 0 || !ParticleRender::Cache()) return;

    // 3.
    const ParticleRender::SavedMatrices savedMatrices(*context);
    context->m_world = buffers->m_systemTransform;
    context->UpdateWorldProducts();
    GpuMarker section("TrailUpdate");
    if (!m_drawCallGenerator) m_drawCallGenerator = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
    // Creates an argument buffer on the first update and keeps it afterwards; the GPU rewrites its
    // contents on each geometry pass.
    auto makeArguments = [](Core::Ref<D3D11::DrawIndirectArgumentBuffer>& arguments, int32_t kind) {
        if (arguments) return;
        arguments = Core::Ref<D3D11::DrawIndirectArgumentBuffer>(new D3D11::DrawIndirectArgumentBuffer());
        arguments->Create(kind);
    };
    makeArguments(m_indexedDrawArguments, D3D11::DrawIndirectArgumentBuffer::kDrawIndexedInstanced);
    makeArguments(m_dispatchArguments, D3D11::DrawIndirectArgumentBuffer::kDispatch);
    makeArguments(m_drawArguments, D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    // Must come before the first BindTrailParameters below, which would otherwise pick the copies
    // of the previous update over the kept rings.
    ReturnWorkingCopies();

    // 4. the ring length
    m_trailVertices = std::max(m_trailVertices, int32_t(kMinTrailLength));
    const uint32_t length = RingLength(capacity, m_trailVertices);
    // Rings are laid out as capacity times length entries, so a change of either makes the old
    // contents unusable. m_info has one element per slot and therefore tells the capacity the
    // rings were made for. Returning them makes the test in step 6 borrow new ones.
    if (length != m_trailLength || (m_info && m_info->GetElementCount() != capacity)) {
        ReturnRings();
        m_trailLength = length;
    }

    // 5. time
    const float savedStep = context->m_deltaTime;
    m_previousTrailTime = m_trailTime;
    // Time moves on the first accumulated sub-frame alone. With a delta of 0.02 the time goes from
    // 1.00 to 1.02 and step is 0.02; on the following sub-frames time stands still, step is 0 and
    // the UpdateTrail kernel is skipped, while the geometry is still rebuilt.
    if (context->m_accumulatedSubFrames == 0) m_trailTime += context->m_deltaTime;
    float step = std::max(m_trailTime - m_previousTrailTime, 0.0f);
    // Child nodes and kernels see the trail's own step from here on. Each way out below has to put
    // savedStep back, or later users of the context would get the wrong delta.
    context->m_deltaTime = step;
    bool addPoints = step > 0.0f;

    // 6. the kept rings
    if (!m_pointPositions || !m_points || !m_info) {
        // The three buffers describe the same rings, so if one is missing all are returned and
        // started together. Fresh rings are filled with ones in every bit, and addPoints is forced
        // so that UpdateTrail runs on them even when the step is 0.
        ReturnRings();
        m_pointPositions = ParticleRender::BorrowCleared(capacity * length, 16, 0xFFFFFFFFu);
        m_points = ParticleRender::BorrowCleared(capacity * length, kTrailPointSize, 0xFFFFFFFFu);
        m_info = ParticleRender::BorrowCleared(capacity, kTrailInfoSize, 0xFFFFFFFFu);
        m_trailTime = m_previousTrailTime = 0.0f;
        addPoints = true;
    }
    // A failed borrow gives up the whole set, so the next update tries again from the start.
    if (!m_pointPositions || !m_points || !m_info) {
        ReturnRings();
        context->m_deltaTime = savedStep;
        return;
    }

    // 7. the ring update
    BindTrailParameters(context);
    BindUInt(effect, "ADDTRAILPOINTS", addPoints ? 1u : 0u);
    Bind(effect, "RWTRAILVERTEXPOSITIONBUFFER", m_pointPositions);
    Bind(effect, "RWTRAILVERTEXBUFFER", m_points);
    Bind(effect, "RWTRAILINFOBUFFER", m_info);
    // Direct3D 11 allows at most 65,535 groups per dimension, so large capacities are spread over
    // x and y. The row width goes to the effect as well, since a compute shader has no built-in
    // value for the dispatch size.
    const ParticleDispatchSize slots = FoldParticleDispatch(capacity);
    BindUInt(effect, "DISPATCHGROUPCOUNT", slots.x);
    if (addPoints) ParticleRender::Run(context, effect, "UpdateTrail", slots.x, slots.y);

    // 8. children, then the geometry
    ApplyTrailChildren(context);
    // Bound a second time because ApplyTrailChildren may have created working copies, which the
    // geometry kernel has to read instead of the rings.
    BindTrailParameters(context);
    GenerateGeometry(context, effect);
    context->m_deltaTime = savedStep;
}

// Works in two passes over the children. Affectors change the kept rings, so their effect carries
// over into later updates; deformers and shading nodes change copies, so theirs lasts for this
// update's geometry alone.
void ParticleGPUTrailRenderNode::ApplyTrailChildren(RenderContext* context)
{
    if (!context) return;
    bool copies = false;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child) continue;
        if (child->IsKindOf(ParticleGPUKind::kAffector) && child->IsInRangeAt(context->m_time))
            static_cast<ParticleGPUAffectorNode*>(child)->ApplyToTrails(context, m_pointPositions, m_points);
        // This decides just whether copies are worth borrowing. Whether a child acts is settled in
        // the second loop by its time range.
        const bool enabled = (child->m_flags & 1u) != 0;
        if (enabled && (child->IsKindOf(BaseObjectDeformerNode::kPrime) || child->IsKindOf(ParticleGPUKind::kShading)))
            copies = true;
    }
    if (!copies) return;
    m_pointPositionsCopy = ObjectCompute::Borrow(m_pointPositions->GetElementCount(), 16);
    m_pointsCopy = ObjectCompute::Borrow(m_points->GetElementCount(), kTrailPointSize);
    // Without both copies neither is used: BindTrailParameters then falls back to the kept rings,
    // and the trails are drawn without deformers or shading.
    if (!m_pointPositionsCopy || !m_pointsCopy) {
        ReturnWorkingCopies();
        return;
    }
    // Copied after the affectors have run, so their changes are included. Starting from the rings
    // each time also keeps deformations from piling up from one update to the next.
    ObjectCompute::Copy(m_pointPositionsCopy, m_pointPositions);
    ObjectCompute::Copy(m_pointsCopy, m_points);
    // Children act in list order on the same copies, so a later deformer sees the result of an
    // earlier one.
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->IsInRangeAt(context->m_time)) continue;
        if (child->IsKindOf(BaseObjectDeformerNode::kPrime)) {
            DeformerBuffers stream;
            stream.m_positions = m_pointPositionsCopy;
            static_cast<BaseObjectDeformerNode*>(child)->DeformMesh(context, stream);
        }
        if (child->IsKindOf(ParticleGPUShadingNode::kTypeId))
            static_cast<ParticleGPUShadingNode*>(child)->ShadeTrails(context, this);
    }
}

// Expects the output buffers to have been returned and the trail parameters to be bound. On
// failure it leaves no output buffers behind, which the drawing steps read as nothing to draw.
void ParticleGPUTrailRenderNode::GenerateGeometry(RenderContext* context, BaseShader* effect)
{
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    const uint32_t capacity = m_particleBuffers->m_particleCount;
    const uint32_t length = m_trailLength;
    const uint32_t entries = capacity * length;
    // 1. radial segments within 2..64 (stored back), indices per segment
    m_radialSegments = std::clamp(m_radialSegments, kMinRadialSegments, kMaxRadialSegments);
    const uint32_t perSegment = IndicesPerSegment(m_primitiveType, m_radialSegments);
    // The product needs 64 bits. 4,194,304 entries with 64 radial segments take 384 indices each,
    // or 6,442,450,944 bytes; in 32 bits that would wrap to 2,147,483,648, which is exactly the
    // limit and would pass the test below.
    const uint64_t indexBytes = uint64_t(entries) * perSegment * 4;
    if (indexBytes > kMaxIndexBytes) {
        // The flag keeps the warning to one per node, as this point may be reached on every
        // update.
        if (!m_loggedIndexLimit)
            TESS_LOG(Core::LogLevel::Warning, kSource, "")
                    << "Trail geometry of " << indexBytes << " index bytes is past the cache's limit of "
                    << kMaxIndexBytes << ": not drawn.";
        m_loggedIndexLimit = true;
        return;
    }
    // Cannot overflow after the check above: at most 2^31 bytes means at most 2^29 indices.
    const uint32_t indexCount = entries * perSegment;
    const bool extruded = m_primitiveType == kExtruded;
    if (extruded) {
        const uint32_t tubeVertices = entries * m_radialSegments;
        m_tubePositions = ObjectCompute::Borrow(tubeVertices, 16);
        m_tubeNormals = ObjectCompute::Borrow(tubeVertices, 16);
        m_tubeUVs = ObjectCompute::Borrow(tubeVertices, 16);
        m_tubeColours = ObjectCompute::Borrow(tubeVertices, 16);
        if (!m_extrudedIndexCount) m_extrudedIndexCount = ParticleRender::BorrowCleared(4, 4, 0);
    } else {
        // Cleared: slots that draw no trail leave their vertices unwritten.
        m_outputVertices = ParticleRender::BorrowCleared(entries, kOutputVertexSize, 0);
    }
    m_indexBuffer = cache->GetIndexBuffer(indexCount * 4);
    m_outputIndexList = ParticleRender::BorrowCleared(indexCount, 4, 0);
    D3D11::StructuredBuffer* keyCount = ParticleRender::BorrowCleared(4, 4, 0);
    D3D11::StructuredBuffer* range = ParticleRender::BorrowCleared(4, 4, 0);
    // Has room for one key per ring entry; its counter, reset below, tells how many segments were
    // really written.
    D3D11::StructuredBuffer* keys = cache->GetStructuredBuffer(entries, kSortKeySize, true, false);
    const bool ready = m_indexBuffer && m_outputIndexList && keyCount && range && keys
                       && (extruded ? m_tubePositions && m_tubeNormals && m_tubeUVs && m_tubeColours
                                    : m_outputVertices != nullptr);
    if (ready) {
        // The buffer comes from the cache and may hold another user's keys and count. A leftover
        // counter would make the indirect dispatches and draws run over segments that do not
        // exist.
        keys->ClearUnorderedAccessView(0xFFFFFFFFu);
        keys->ResetCounter();
        // 2. the geometry kernel
        Bind(effect, "RWOUTPUTVERTEXBUFFER", m_outputVertices);
        // Just one of the two output sets exists: for tubes the output vertices are bound as null,
        // for the other primitives these four are.
        Bind(effect, "RWPOSITIONBUFFER", m_tubePositions);
        Bind(effect, "RWNORMALBUFFER", m_tubeNormals);
        Bind(effect, "RWCOLOURBUFFER", m_tubeColours);
        Bind(effect, "RWUVBUFFER", m_tubeUVs);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWOUTPUTINDEXBUFFER"))
            p->SetUnorderedAccessView(m_indexBuffer->GetUnorderedAccessView());
        Bind(effect, "RWOUTPUTINDEXSTRUCTUREDBUFFER", m_outputIndexList);
        Bind(effect, "RWOUTPUTINDEXCOUNTBUFFER", m_extrudedIndexCount);
        Bind(effect, "RWMINMAXDISTANCEBUFFER", range);
        Bind(effect, "RWSORTKEYBUFFER", keys);
        BindUInt(effect, "NUMINDICESPERPRIMITIVE", perSegment);
        const ParticleDispatchSize slots = FoldParticleDispatch(capacity);
        BindUInt(effect, "DISPATCHGROUPCOUNT", slots.x);
        ParticleRender::Run(context, effect, extruded ? "GenerateTrailExtrudedLines" : "GenerateTrailLines", slots.x,
                            slots.y);

        // 3. counts and arguments
        keys->CopyCountTo(keyCount);
        // The source counts segments while the draw counts indices, so the limit on drawn elements
        // is divided by the indices per segment.
        m_drawCallGenerator->GenerateDrawIndexed(m_indexedDrawArguments.Get(), keyCount, 0, perSegment,
                                                 D3D11::GenerateDrawCall::kMaxDrawElements / perSegment);
        m_drawCallGenerator->GenerateDispatch(m_dispatchArguments.Get(), keyCount, 0, 64, kMaxRingEntries);
        m_drawCallGenerator->GenerateDraw(m_drawArguments.Get(), keyCount, 0, perSegment);
        Bind(effect, "MINMAXDISTANCEBUFFER", range);
        Bind(effect, "SORTKEYBUFFER", keys);
        Bind(effect, "SORTKEYCOUNTBUFFER", keyCount);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWOUTPUTINDEXBUFFER"))
            p->SetUnorderedAccessView(m_indexBuffer->GetUnorderedAccessView());
        Bind(effect, "RWOUTPUTINDEXSTRUCTUREDBUFFER", m_outputIndexList);

        // 4. the back-to-front bucket sort and the index lists
        const char* kind = extruded ? "ExtrudedLines" : m_primitiveType == kLines ? "Lines" : "LineQuads";
        // The kernel name is put together from the sort switch and the kind: thick lines with
        // sorting on run "AssignSortedLineQuads". Points share the quad kernel. A renamed kernel
        // in the effect has to keep this pattern.
        const std::string assign = std::string(m_sort ? "AssignSorted" : "AssignUnsorted") + kind;
        // A counting sort in three dispatches: the first fills the cell counts from the keys, the
        // second turns them into the starts buffer in a single group, and the assign kernel reads
        // the starts while it writes the index lists.
        if (m_sort) {
            D3D11::StructuredBuffer* counts = ParticleRender::BorrowCleared(kSortCells, 4, 0);
            D3D11::StructuredBuffer* starts = ObjectCompute::Borrow(kSortCells, 4);
            if (counts && starts) {
                Bind(effect, "RWSORTCELLCOUNTBUFFER", counts);
                ParticleRender::RunIndirect(context, effect, "CountSortElements", m_dispatchArguments.Get());
                Bind(effect, "SORTCELLCOUNTBUFFER", counts);
                Bind(effect, "RWSORTCELLCOUNTBUFFER", starts);
                ParticleRender::Run(context, effect, "CountSortBuckets", 1, 1);
                // The assign kernel gets this buffer as its second, writable one, so the counts of
                // the first pass must be wiped before it is used again.
                counts->ClearUnorderedAccessView(0);
                Bind(effect, "SORTCELLCOUNTBUFFER", starts);
                Bind(effect, "RWSORTCELLCOUNTBUFFER", counts);
                ParticleRender::RunIndirect(context, effect, assign.c_str(), m_dispatchArguments.Get());
            }
            // Unbound before they go back, so that the effect does not hold on to buffers the
            // cache can give to others.
            Bind(effect, "SORTCELLCOUNTBUFFER", nullptr);
            Bind(effect, "RWSORTCELLCOUNTBUFFER", nullptr);
            ParticleRender::GiveBack(counts);
            ParticleRender::GiveBack(starts);
        } else {
            ParticleRender::RunIndirect(context, effect, assign.c_str(), m_dispatchArguments.Get());
        }

        // 5. tubes: the element's geometry and the index count
        if (extruded) {
            if (!m_extrudedGeometry) m_extrudedGeometry = Core::Ref<BaseGeometry>(new BaseGeometry());
            BaseGeometry& g = *m_extrudedGeometry;
            g.m_positions = m_tubePositions;
            g.m_normals = m_tubeNormals;
            g.m_uvs = m_tubeUVs;
            g.m_colours = m_tubeColours;
            g.m_indices = m_outputIndexList;
            g.m_indexCount = indexCount; // unused indices are 0: degenerate triangles
            g.m_vertexCount = entries * m_radialSegments;
            // Exact, because a tube segment has a multiple of 6 indices. With 1,000 slots, length
            // 32 and 4 sides there are 32,000 entries, 24 indices each, thus 768,000 indices,
            // 128,000 vertices and 256,000 triangles.
            g.m_primitiveCount = indexCount / 3;
            Bind(effect, "RWOUTPUTINDEXCOUNTBUFFER", m_extrudedIndexCount);
            ParticleRender::Run(context, effect, "GenerateExtrudedIndexCount", 1, 1);
        }
    } else {
        // Some borrows may have succeeded; returning the partial set makes CanDraw and
        // QueueExtrudedTrails refuse to draw.
        ReturnOutputBuffers();
    }
    // 6.
    ParticleRender::GiveBack(keys);
    ParticleRender::GiveBack(range);
    ParticleRender::GiveBack(keyCount);
    for (const char* semantic : {"SORTKEYBUFFER", "SORTKEYCOUNTBUFFER", "MINMAXDISTANCEBUFFER"})
        Bind(effect, semantic, nullptr);
}

// Extruded trails are refused because they go through the render manager's element instead of the
// passes here. For the rest this holds from a successful update until ExecutePostRender.
bool ParticleGPUTrailRenderNode::CanDraw() const
{
    return m_particleBuffers && m_particleBuffers->m_positionLife && m_outputVertices && m_indexBuffer
           && m_indexedDrawArguments && m_primitiveType != kExtruded;
}

// Callers check CanDraw first; the particle buffers and draw arguments are used here without
// another test.
void ParticleGPUTrailRenderNode::DrawTrails(RenderContext* context, BaseShader* effect)
{
    const uint32_t capacity = m_particleBuffers->m_particleCount;
    Bind(effect, "OUTPUTVERTEXBUFFER", m_outputVertices);
    BindTrailParameters(context);
    if (m_primitiveType == kPoints) {
        // The output vertices as points: one per ring entry.
        if (!m_pointGeometry) m_pointGeometry = Core::Ref<BaseGeometry>(new BaseGeometry());
        m_pointGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
        // Points are drawn directly over the full rings, 32,000 vertices for 1,000 slots of length
        // 32, and not from the indirect count. Entries without a trail are still the zeros the
        // buffer was cleared to.
        m_pointGeometry->m_vertexCount = m_pointGeometry->m_primitiveCount = capacity * m_trailLength;
        if (D3D11::ShaderTechnique* t = effect->GetTechnique("RenderPoints"); t && effect->SetTechnique(t))
            m_pointGeometry->DrawInstanced(context, effect, nullptr, 1);
        return;
    }
    const char* technique = m_primitiveType == kThickLines             ? "RenderThickLines"
                            : m_primitiveType == kThickLinesSimplified ? "RenderThickLinesSimplified"
                                                                       : "RenderLines";
    if (!m_lineGeometry) m_lineGeometry = Core::Ref<BaseGeometry>(new BaseGeometry());
    BaseGeometry& g = *m_lineGeometry;
    g.m_topology = m_primitiveType == kLines ? Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST
                                             : Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    // The number of indices really drawn comes from the indirect arguments, not from these counts.
    g.m_vertexCount = g.m_primitiveCount = capacity;
    // The index buffer stays the cache's: the geometry only borrows it for the draw.
    g.m_ownsIndexBuffer = false;
    g.m_indexBuffer = m_indexBuffer;
    if (D3D11::ShaderTechnique* t = effect->GetTechnique(technique); t && effect->SetTechnique(t))
        g.DrawInstancedIndirect(context, effect, nullptr, m_indexedDrawArguments.Get());
    // Dropped right after the draw, since ExecutePostRender gives the buffer back and the geometry
    // lives on with the node.
    g.m_indexBuffer = nullptr;
}

void ParticleGPUTrailRenderNode::DrawPass(RenderContext* context, int32_t passType)
{
    if (passType == kShadowMapPass) {
        DrawShadowMap(context);
        return;
    }
    // Shadow passes have left above, so what remains is the main pass; other pass types draw
    // nothing.
    if (passType != kMainPass || !context || !CanDraw()) return;
    BaseShader* effect = GetActiveShader();
    const ParticleRender::SavedMatrices saved(*context);
    if (!BeginMainPass(context, effect, m_blendMode)) return;
    GpuMarker section("RenderTrails");
    // Trails are not culled: only the drawing runs per eye.
    ParticleRender::CullAndDrawViews(context, effect, [] {}, [&] { DrawTrails(context, effect); });
}

void ParticleGPUTrailRenderNode::DrawShadowMap(RenderContext* context)
{
    // The switch is tested here too, because this method is public and can be reached without
    // WantsRenderPass or DrawPass.
    if (!m_castShadows || !context || !CanDraw()) return;
    BaseShader* effect = GetActiveShader();
    const ParticleRender::SavedMatrices saved(*context);
    if (!BeginMainPass(context, effect, kShadowBlendIndex - 1)) return;
    GpuMarker section("RenderTrailsShadow");
    DrawTrails(context, effect);
}

void ParticleGPUTrailRenderNode::AfterRender(RenderContext* context, RenderManager* manager)
{
    ++m_frameCounter;
    // The tube buffers stay held past the post-render job for this element, which is drawn later.
    if (m_primitiveType == kExtruded) QueueExtrudedTrails(context, manager);
}

void ParticleGPUTrailRenderNode::QueueExtrudedTrails(RenderContext* context, RenderManager* manager)
{
    if (!context || !manager) return;
    const TessarineResource::MaterialParameters& material = GG::ChooseMaterial(m_material, m_ownMaterial, context);
    if (!m_defaultUberShader) m_defaultUberShader = Shader::AcquireDefaultUberShader();
    if (!m_extrudedIndexCount) m_extrudedIndexCount = ParticleRender::BorrowCleared(4, 4, 0);
    // Reached with null positions when the last update failed or was skipped. It comes before the
    // first change to the context, so there is nothing to undo on this way out.
    if (!m_extrudedGeometry || !m_extrudedGeometry->m_positions || !m_defaultUberShader) return;
    const int32_t savedDrawEnabled = context->m_drawEnabled;
    context->m_drawSettings.Reset();
    context->m_world.SetIdentity(); // tube vertices are world positions
    context->UpdateWorldMatrices();
    if (EffectRenderElement* element =
                manager->AddUberShaderRenderElement(context, m_extrudedGeometry.Get(), m_defaultUberShader)) {
        GG::ApplyMaterialToElement(*element, material, m_ownMaterial, this);
        // The vertices are written on the GPU and no bounds are set on the geometry here, so there
        // is nothing meaningful to cull against.
        element->m_frustumCull = false;
    }
    // Runs whether or not an element was added, because the draw state and world matrix were
    // already changed above.
    GG::EndDraw(context, savedDrawEnabled);
}

} // namespace Tessarine::Fwd
