/*
 * Turns the particles of a linked GPU particle node into a 2D Delaunay mesh on the GPU and draws
 * it as triangles and lines. Render queues the operation that runs ahead of drawing and adds
 * elements whose callback leads to DrawTriangles; GenerateDelaunay picks the particle source and
 * hands it to GenerateFrom, which builds or moves the points and, when the countdown has run out,
 * triangulates them again. The two halves meet in the node's point, normal, colour and index
 * buffers and in the indirect draw arguments, so drawing shows nothing until one triangulation has
 * succeeded. Those buffers are borrowed from a cache and must be given back once, while the
 * effects and the quad are shared between nodes.
 */
#include "fwd/postfx/Voronoi2DNode.h"
#include "fwd/render/MultiViewDraw.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/CloneInstanceContext.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "fwd/postfx/Gradient2DNode.h"
#include "fwd/postfx/Voronoi2DOperation.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/render/WhiteTexture.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Tessarine::Fwd {

namespace {

// The variable exists so that its initialiser runs during static initialisation and lists the
// table; nothing reads the value, hence the attribute.
[[maybe_unused]] const bool g_voronoi2DParametersListed =
        Scenegraph::ListParameterTable("Voronoi2DNode", kVoronoi2DNodeParameters);

namespace OC = ObjectCompute;

const char* const kSource = "Voronoi2DNode";

// Material node kinds the "Material" input takes.
constexpr uint32_t kMaterialTypeIds[] = {1667, 1871, 2111};

// These globals are only passed to TakeShared and ReleaseShared; nodes draw through their own
// member pointers, which stay null until the device exists.
BaseShader* g_generatorEffect = nullptr;
BaseShader* g_renderEffect = nullptr;
BaseGeometry* g_voronoiQuad = nullptr;

// Strides of the structured buffers. They have to equal the sizes of the structures the shaders
// declare, so a change here needs the same change in the effect. Points, normals and colours share
// the 16-byte stride.
constexpr uint32_t kTriangleBytes = 40;
constexpr uint32_t kEdgeBytes = 16;
constexpr uint32_t kSpokeBytes = 16;
constexpr uint32_t kPointBytes = 16;
// Fill value of the point index buffer, so that an entry no thread writes cannot be taken for
// particle 0.
constexpr uint32_t kNoParticle = 0xFFFFFFFFu;

// The four Bind helpers skip a semantic the effect does not have, so an override effect may leave
// parameters out without every caller testing for them.
void BindMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

void BindFloat(BaseShader* effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat(value);
}

void BindInt(BaseShader* effect, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetInt(value);
}

void BindTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

// A buffer from the cache cleared to the value; null when none can be had.
D3D11::StructuredBuffer* BorrowCleared(uint32_t count, uint32_t size, uint32_t value)
{
    D3D11::StructuredBuffer* buffer = OC::Borrow(count, size);
    if (buffer) buffer->ClearUnorderedAccessView(value);
    return buffer;
}

// Takes the pointer by reference and nulls it, so the same member cannot hand its buffer to the
// cache twice.
void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    OC::GiveBack(buffer);
    buffer = nullptr;
}

} // namespace

// Sets up everything that needs no device and then tries for the shared resources; Render tries
// again for those that could not be had yet.
Voronoi2DNode::Voronoi2DNode()
{
    m_particleNode.AddAcceptedType(ParticleGPUNode::kTypeId);
    m_gradientNode.AddAcceptedType(Gradient2DNode::kTypeId);
    m_opticalFlow.AddAcceptedType(VideoOpticalFlowNode::kTypeId);
    for (uint32_t id : kMaterialTypeIds) m_material.AddAcceptedType(id);
    // The two matrices are kept as a pair, 4 and 1/4, and GenerateDelaunay restores the pair
    // whenever it runs.
    m_boundsTransform.SetScale(4.0f, 4.0f, 4.0f);
    m_inverseBoundsTransform.SetScale(0.25f, 0.25f, 0.25f);
    Scenegraph::DeclareParameters(*this, kVoronoi2DNodeParameters);
    m_sorter.SetCellCount(kSortCells);
    m_sorter.SetCellShift(kSortCellShift);
    // The operation points back at this node with a plain pointer, which the destructor has to
    // clear.
    m_operation = Core::Ref<Voronoi2DOperation>(new Voronoi2DOperation(this));

    // The barycentric table: 32 pairs (u, v) with u + v < 1.
    uint32_t n = 0;
    // Pairs outside the triangle are drawn again: (0.7, 0.6) sums to 1.3 and is dropped, (0.3,
    // 0.5) stays. Each try moves n on by 2, and since BarycentricRandom depends on n alone, all
    // nodes get the same table.
    for (uint32_t i = 0; i < kBarycentricEntries; ++i) {
        float u, w;
        do {
            u = BarycentricRandom(n);
            w = BarycentricRandom(n + 1);
            n += 2;
        } while (u + w >= 1.0f);
        // Entries are four floats wide because BindDrawValues uploads them as a float4 array; just
        // the first two of each are set here.
        m_barycentric[4 * i] = u;
        m_barycentric[4 * i + 1] = w;
    }
    TakeSharedResources();
}

Voronoi2DNode::~Voronoi2DNode()
{
    // The operation is reference counted and another holder may outlive this node, so its back
    // pointer is cleared before anything is released.
    if (m_operation) m_operation->m_node = nullptr;
    ReleaseBuffers();
    ReleaseShared(m_sharedGenerator, g_generatorEffect);
    ReleaseShared(m_sharedRender, g_renderEffect);
    ReleaseShared(m_quadGeometry, g_voronoiQuad);
    ReleaseWhiteTexture(m_whiteTexture);
    ReleaseTransparentTexture(m_noDepthTexture);
}

// Hashes n to a value from 0 to 1, with no state kept between calls. The unsigned products wrap
// modulo 2^32 by design, and the two shifts by 6 and 26 together make a rotation. The final cast
// to float can round a value near 2^32 up to exactly 1.0; the constructor's test on u + w rejects
// such a pair.
float Voronoi2DNode::BarycentricRandom(uint32_t n)
{
    const uint32_t x = (n ^ 0x00BC602Fu) * 0x9E3779B9u;
    const uint32_t y = x ^ (x << 6) ^ (x >> 26);
    const uint32_t z = y * 0x9E3779B9u;
    const uint32_t v = z + ((z >> 12) ^ (z << 5));
    return float(double(v) / 4294967296.0);
}

// Each resource is taken only while its member is still null, so repeated calls are cheap, do not
// take a second share, and retry whatever failed before.
void Voronoi2DNode::TakeSharedResources()
{
    // A node made before the device takes them when it first renders.
    if (!D3D11::RenderDevice::GetInstance()) return;
    if (!m_sharedGenerator)
        m_sharedGenerator = TakeShared(
            g_generatorEffect, [] { return BaseShader::CreateFromEmbedded(kGeneratorEffectName).Detach(); });
    if (!m_sharedRender)
        m_sharedRender =
            TakeShared(g_renderEffect, [] { return BaseShader::CreateFromEmbedded(kRenderEffectName).Detach(); });
    if (!m_whiteTexture) m_whiteTexture = TakeWhiteTexture();
    if (!m_noDepthTexture) m_noDepthTexture = TakeTransparentTexture();
    if (!m_quadGeometry)
        m_quadGeometry = TakeShared(g_voronoiQuad, [] { return CreateQuadGeometry(false, false, false); });
}

// Returns the six buffers borrowed from the cache. The argument buffers are not among them, as the
// node holds those by reference.
void Voronoi2DNode::ReleaseBuffers()
{
    for (D3D11::StructuredBuffer** b :
         {&m_pointBuffer, &m_normalBuffer, &m_colourBuffer, &m_pointIndexBuffer, &m_orderedBuffer, &m_indexBuffer})
        GiveBack(*b);
}

// An override wins over the shared effect. Callers ask here each time instead of keeping the
// pointer, so a new override takes effect at the next use.
BaseShader* Voronoi2DNode::GetGeneratorEffect() const
{
    return m_generatorOverride ? m_generatorOverride.Get() : m_sharedGenerator;
}

BaseShader* Voronoi2DNode::GetRenderEffect() const
{
    return m_renderOverride ? m_renderOverride.Get() : m_sharedRender;
}

void Voronoi2DNode::SetGeneratorEffectOverride(BaseShader* effect)
{
    m_generatorOverride = Core::Ref<BaseShader>::Share(effect);
}

void Voronoi2DNode::SetRenderEffectOverride(BaseShader* effect)
{
    m_renderOverride = Core::Ref<BaseShader>::Share(effect);
}

int32_t Voronoi2DNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input : {static_cast<Scenegraph::NodeInput*>(&m_particleNode),
                                         static_cast<Scenegraph::NodeInput*>(&m_videoNode), &m_gradientNode,
                                         &m_opticalFlow, &m_boundingBox,
                                         static_cast<Scenegraph::NodeInput*>(&m_depthVideoNode), &m_material})
        out.PushBack(input);
    // The 7 is the length of the list above and has to change with it; the base class adds its own
    // inputs and their count.
    return 7 + Scenegraph::Node::GetNodeInputs(out);
}

// Counts down to the next triangulation, which is due at zero or below. With an interval of 0.5 s
// and steps of 0.04 s, twelve steps leave 0.02 and the thirteenth gives -0.02, so the mesh is
// rebuilt on the thirteenth. Near time zero the count is cleared first, so a restarted timeline
// triangulates at once.
void Voronoi2DNode::AdvanceCountdown(float time, float step)
{
    if (time < 0.001f) m_countdown = 0.0f;
    m_countdown -= step;
}

// A wider window than the one in AdvanceCountdown: during the first 0.05 s each GenerateDelaunay
// call triangulates, whatever interval the last one set.
void Voronoi2DNode::ResetCountdownNearStart(float time)
{
    if (time < 0.05f) m_countdown = 0.0f;
}

// Null means that the pass has no triangles to draw; the draw step in DrawTriangles accepts a null
// name.
const char* Voronoi2DNode::GetTechniqueForPass(int32_t passType) const
{
    // Subdivision from 1.001 up takes the tessellated techniques where the
    // effect has them.
    BaseShader* effect = GetRenderEffect();
    const bool subdivided = m_subdivisionAmount.GetValue() >= 1.001f;
    // Falls back to the plain technique when the effect lacks the tessellated one, so an override
    // without the Subd variants still draws.
    auto pick = [&](const char* plain, const char* subd) {
        return subdivided && effect && OC::HasTechnique(effect, subd) ? subd : plain;
    };
    switch (passType) {
    // An opaque node answers null here, which leaves only its lines to be drawn in pass type 1.
    case 1:
        return m_transparent ? pick("RenderTriangles", "RenderTrianglesSubd") : nullptr;
    case 3:
        return "Shadow";
    case -24:
        return "RenderGeneratePoints";
    case -15:
        return "CaptureTriangleOctreeGeometry";
    case kGBufferPass:
        return pick("DeferredGBufferPass", "DeferredGBufferPassSubd");
    default:
        return pick("RenderTriangles", "RenderTrianglesSubd");
    }
}

// ---------------------------------------------------------------------------
// Collection

void Voronoi2DNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    // A disabled node leaves before the countdown is advanced, so its time to the next
    // triangulation stands still.
    if (!m_enabled || !context || !manager) return;
    // Covers a node built before the device existed; the effects are tested only after this.
    TakeSharedResources();
    BaseShader* renderEffect = GetRenderEffect();
    if (!GetGeneratorEffect() || !renderEffect) return;

    AdvanceCountdown(context->m_time, context->m_deltaTime);
    m_videoNode.Resolve();
    m_depthVideoNode.Resolve();

    m_operation->m_priority = Voronoi2DOperation::kFramePriority;
    // The mesh must be ready before the first pass that draws it. With a G-buffer pass the
    // operation becomes that pass's own job, otherwise the manager runs it ahead of rendering.
    if (RenderPass* gbuffer = manager->GetRenderPass(kGBufferPass))
        gbuffer->AddPreRenderJob(m_operation.Get());
    else
        manager->AddPreRenderOperation(m_operation.Get());

    // Inside a cloner the triangulation's draw arguments ask for one
    // instance per clone.
    const D3D11::StructuredBuffer* clones = context->m_cloneInstances.m_transformBuffer;
    // Kept in a member because Triangulate passes it to the shader without looking at the cloner
    // itself. Zero stands for no cloner.
    m_cloneInstances = clones ? clones->GetElementCount() : 0;

    // The world matrix has to be in place before UpdateWorldMatrices derives the others from it.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // The context is passed from node to node, so the state is reset first; without a linked
    // material this node would otherwise inherit the shading of the one before.
    context->m_materialState.Reset();
    m_hasMaterial = false;
    if (MaterialNode* material = MaterialNode::FromInput(m_material)) {
        material->FillShadingState(context->m_materialState, context);
        m_hasMaterial = true;
    }
    m_transparent = m_hasMaterial && context->m_materialState.m_blendIndex != 0;

    // The elements carry the shared quad; the mesh they draw lies wherever
    // the bounds put it, so the quad's bounds cull nothing.
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_quadGeometry, renderEffect);
    if (!element) return;
    element->m_callback = &DrawElementCallback;
    element->m_callbackUser = this;
    element->m_node = this;
    element->m_blended = m_transparent;
    element->m_frustumCull = false;

    // Lines need an element of their own that is always blended, because DrawTriangles issues
    // RenderLines only for pass type 1. Both elements use the same callback and user pointer; the
    // pass type decides what is drawn.
    if (m_lineAlpha.GetValue() > 0.0001f) {
        EffectRenderElement* lines = manager->AddEffectRenderElement(context, m_quadGeometry, renderEffect);
        if (!lines) return;
        lines->m_callback = &DrawElementCallback;
        lines->m_callbackUser = this;
        lines->m_node = this;
        lines->m_blended = true;
        lines->m_frustumCull = false;
    }
}

// ---------------------------------------------------------------------------
// The generator

bool Voronoi2DNode::EnsureArgumentBuffers()
{
    // Each buffer reaches its member only after Create succeeded, so a failure leaves the member
    // null and the next call tries again.
    if (!m_drawArguments) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> draw(new D3D11::DrawIndirectArgumentBuffer());
        // Read as an unindexed draw: each vertex fetches its point through
        // the index list (count, instances, 0, 0).
        const uint32_t words[4] = {0, 1, 0, 0};
        // The starting words ask for zero vertices and one instance, so a draw before the first
        // triangulation yields nothing.
        if (!draw->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced, words)) return false;
        m_drawArguments = std::move(draw);
    }
    if (!m_dispatchArguments) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> dispatch(new D3D11::DrawIndirectArgumentBuffer());
        // Zero groups in x make an indirect dispatch run no threads until a triangulation has
        // written real numbers.
        const uint32_t words[4] = {0, 1, 1, 0};
        if (!dispatch->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, words)) return false;
        m_dispatchArguments = std::move(dispatch);
    }
    return true;
}

// The last usable link wins, since each one found overwrites the former: of links A, B and C with
// C disabled, B is taken. False means that no link had a buffer set, and the source is then
// untouched.
bool Voronoi2DNode::FindParticleSource(Voronoi2DParticleSource& source) const
{
    bool found = false;
    for (uint32_t i = 0; i < m_particleNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* linked = m_particleNode.GetNode(i);
        if (!linked || !linked->m_enabled || !linked->IsKindOf(ParticleGPUNode::kTypeId)) continue;
        const ParticleGPUBufferSet* set = static_cast<ParticleGPUNode*>(linked)->GetBufferSet();
        if (!set) continue;
        source.m_positions = set->m_positionLife;
        source.m_velocities = set->m_velocityTime;
        source.m_colours = set->m_colour;
        source.m_properties = set->m_property;
        source.m_materials = set->m_materialBuffer.Get();
        source.m_count = set->m_particleCount;
        found = true;
    }
    return found;
}

// Sets frameDuration on every path, also when it returns null; null makes MovePoints use the plain
// update.
D3D11::Texture* Voronoi2DNode::FindOpticalFlow(float& frameDuration) const
{
    // The first node linked decides; its flow is measured between two of
    // its frames, taken as 0.04 s apart (the flow node keeps no frame
    // length of its own).
    frameDuration = kFlowFrameDuration;
    if (m_opticalFlow.GetNumLinks() == 0) return nullptr;
    Scenegraph::BaseNode* linked = m_opticalFlow.GetNode(0);
    if (!linked || !linked->IsKindOf(VideoOpticalFlowNode::kTypeId)) return nullptr;
    D3D11::RenderTarget* field = static_cast<VideoOpticalFlowNode*>(linked)->GetFlowField();
    return field ? field->GetTexture() : nullptr;
}

// Refreshes the bounds, the world matrices and the countdown before any shader is bound, then
// looks for particles and generates from them.
void Voronoi2DNode::GenerateDelaunay(RenderContext* context)
{
    if (!context || !GetGeneratorEffect()) return;
    if (!EnsureArgumentBuffers()) {
        TESS_LOG(2, kSource, "") << "Error: Voronoi 2D could not make its argument buffers.";
        return;
    }
    // Set anew on each call so that unlinking the bounding box brings the default scale back.
    m_boundsTransform.SetScale(4.0f, 4.0f, 4.0f);
    if (m_boundingBox.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* box = m_boundingBox.GetNode(0)) m_boundsTransform = box->m_worldMatrix;
    // The shaders receive both matrices, so the inverse is recomputed directly after each change
    // of the bounds.
    m_inverseBoundsTransform.SetInverse(m_boundsTransform, false, nullptr);
    // Other nodes may have changed the shared context since Render, so this node's matrix is set
    // again.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    ResetCountdownNearStart(context->m_time);

    Voronoi2DParticleSource source;
    // Without particles the buffers of the last run stay, and drawing goes on with that mesh.
    if (!FindParticleSource(source)) return;
    GenerateFrom(context, source);
}

void Voronoi2DNode::BindParticleSource(BaseShader* effect, const Voronoi2DParticleSource& source, uint32_t count)
{
    OC::Bind(effect, "PARTICLEPOSITIONBUFFER", source.m_positions);
    OC::Bind(effect, "PARTICLEVELOCITYBUFFER", source.m_velocities);
    OC::Bind(effect, "PARTICLECOLOURBUFFER", source.m_colours);
    OC::Bind(effect, "PARTICLEPROPERTYBUFFER", source.m_properties);
    if (D3D11::ShaderParam* p = effect->GetVariableByName("ParticleMaterialBuffer"))
        p->SetStructuredBuffer(source.m_materials);
    OC::BindUInt(effect, "NUMPARTICLES", count);
    BindMatrix(effect, "BOUNDSTRANSFORM", m_boundsTransform);
    BindMatrix(effect, "INVBOUNDSTRANSFORM", m_inverseBoundsTransform);
    // Bound squared, just as RunTriangulation does it: 0.5 goes in as 0.25. The two places have to
    // agree, as they set the same semantic.
    const float t = m_edgeLengthThreshold.GetValue();
    BindFloat(effect, "EDGELENGTHTHRESHOLD", t * t);
}

void Voronoi2DNode::GenerateFrom(RenderContext* context, const Voronoi2DParticleSource& source)
{
    BaseShader* effect = GetGeneratorEffect();
    if (!effect || !context || !EnsureArgumentBuffers()) return;
    m_source = source;
    // The particle buffers bound whole; a count the buffers cannot hold is
    // cut to what they hold.
    uint32_t available = source.m_count;
    // The count is lowered to the shorter of the two buffers: 5000 particles with 4096 positions
    // and 4500 velocities give 4096.
    if (source.m_positions) available = std::min(available, source.m_positions->GetElementCount());
    if (source.m_velocities) available = std::min(available, source.m_velocities->GetElementCount());
    // Without positions or velocities the count drops to zero rather than ending the call;
    // MakePointSet then still writes the corner points.
    if (!source.m_positions || !source.m_velocities) available = 0;
    // Skipping k particles uses one in k + 1: with 1000 particles, 3 gives 250 points and 0 gives
    // all 1000. Negative values count as 0, which also keeps the divisor from reaching zero. The
    // division rounds down, so 10 particles with a skip of 2 give 3.
    const uint32_t skip = uint32_t(std::max(m_particlesToSkip, 0)) + 1;
    const uint32_t n = std::min(available / skip, OC::kMaxElements);
    m_particleCount = n;
    BindParticleSource(effect, source, n);
    // Read once, before the countdown is restarted below, so that ordering, point set and
    // triangulation all follow the same decision.
    const bool retriangulate = m_countdown <= 0.0f;

    // A new order renumbers the points, and the index list names points by number. Ordering
    // therefore happens only when a new list follows.
    if (retriangulate) OrderParticles(context, effect, n);
    // Moving in place needs every buffer and exactly the present length. If the count goes from
    // 1000 to 1200 between triangulations, the set is made anew.
    const bool pointSetKept =
        m_pointBuffer && m_normalBuffer && m_colourBuffer && m_pointIndexBuffer && m_indexBuffer &&
        m_pointBuffer->GetElementCount() == n + kPointPadding;
    if (!retriangulate && pointSetKept)
        MovePoints(context, effect, n);
    else
        MakePointSet(context, effect, n);

    if (retriangulate) {
        // Restarts the wait. An interval of zero leaves the countdown at zero, so the next call
        // triangulates again.
        m_countdown = m_updateTessellationTime.GetValue();
        Triangulate(context, m_pointBuffer, n);
    }
    // Deformers come last. A retriangulation always goes through MakePointSet, so Triangulate sees
    // fresh points that no deformer has touched.
    ApplyDeformers(context);
    // The particle buffers belong to the particle node. D3D11 does not let a resource be bound for
    // reading and writing at once, so they are released here for whoever writes them next.
    for (const char* semantic :
         {"PARTICLEPOSITIONBUFFER", "PARTICLEVELOCITYBUFFER", "PARTICLECOLOURBUFFER", "PARTICLEPROPERTYBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    if (D3D11::ShaderParam* p = effect->GetVariableByName("ParticleMaterialBuffer")) p->SetStructuredBuffer(nullptr);
}

// Has the shader fill one key and value pair per particle, sorts the pairs and keeps the sorted
// buffer for MakePointSet.
void Voronoi2DNode::OrderParticles(RenderContext* context, BaseShader* effect, uint32_t count)
{
    // Given back before the count is tested, so with zero particles no stale order remains.
    GiveBack(m_orderedBuffer);
    if (count == 0) return;
    D3D11::StructuredBuffer* pairs = OC::Borrow(count, sizeof(GPUSort::KeyValue));
    if (!pairs) return;
    OC::Bind(effect, "RWKEYVALUEBUFFER", pairs);
    OC::Run(effect, "PreSortDelaunayPoints", count, context);
    // Unbound as an output before the sorter takes the pairs as its input.
    OC::Bind(effect, "RWKEYVALUEBUFFER", nullptr);
    // The sorted buffer stays with the node until the next ordering, while the unsorted pairs
    // return to the cache at once.
    m_orderedBuffer = m_sorter.Sort(context, pairs);
    OC::GiveBack(pairs);
    OC::Bind(effect, "KEYVALUEBUFFER", m_orderedBuffer);
}

// Builds a whole new point set beside the old one and swaps it in at the end; if a buffer is
// missing, the old set remains in use.
void Voronoi2DNode::MakePointSet(RenderContext* context, BaseShader* effect, uint32_t count)
{
    // GenerateFrom compares against this same sum to see whether the set can be kept. With a count
    // of zero the padding alone still gives valid buffers.
    const uint32_t length = count + kPointPadding;
    D3D11::StructuredBuffer* points = BorrowCleared(length, kPointBytes, 0);
    D3D11::StructuredBuffer* normals = BorrowCleared(length, kPointBytes, 0);
    D3D11::StructuredBuffer* colours = BorrowCleared(length, kPointBytes, 0);
    D3D11::StructuredBuffer* indices = BorrowCleared(length, 4, kNoParticle);
    if (!points || !normals || !colours || !indices) {
        for (D3D11::StructuredBuffer* b : {points, normals, colours, indices}) OC::GiveBack(b);
        TESS_LOG(2, kSource, "") << "Error: Voronoi 2D could not borrow its point buffers.";
        return;
    }
    OC::Bind(effect, "KEYVALUEBUFFER", m_orderedBuffer);
    D3D11::StructuredBuffer* cells = m_neighbourCells ? GroupByCell(context, effect, count) : nullptr;
    OC::Bind(effect, "NEIGHBOURCELLBUFFER", cells);
    // Tells the shader whether the cell buffer may be read, since it is null both when grouping is
    // switched off and when GroupByCell could not provide it.
    OC::BindUInt(effect, "USENEIGHBOURCELLS", cells ? 1 : 0);
    OC::Bind(effect, "RWDELAUNAYPOINTBUFFER", points);
    OC::Bind(effect, "RWDELAUNAYNORMALBUFFER", normals);
    OC::Bind(effect, "RWDELAUNAYCOLOURBUFFER", colours);
    OC::Bind(effect, "RWDELAUNAYPOINTINDEXBUFFER", indices);
    // Thread 0 writes the corners even without particles.
    OC::Run(effect, "GenerateDelaunayPoints", std::max(count, 1u), context);
    OC::Bind(effect, "KEYVALUEBUFFER", nullptr);
    OC::Bind(effect, "NEIGHBOURCELLBUFFER", nullptr);
    OC::GiveBack(cells);
    OC::Bind(effect, "DELAUNAYPOINTBUFFER", points);
    // The old buffers go back only now, when all four new ones exist and have been filled.
    for (D3D11::StructuredBuffer** b : {&m_pointBuffer, &m_normalBuffer, &m_colourBuffer, &m_pointIndexBuffer})
        GiveBack(*b);
    m_pointBuffer = points;
    m_normalBuffer = normals;
    m_colourBuffer = colours;
    m_pointIndexBuffer = indices;
}

// Returns sorted cell pairs that the caller must give back, or null when there are no points, no
// order, no such technique or no buffer. Null is an ordinary result: the points are then generated
// without neighbour cells.
D3D11::StructuredBuffer* Voronoi2DNode::GroupByCell(RenderContext* context, BaseShader* effect, uint32_t count)
{
    if (count == 0 || !m_orderedBuffer || !OC::HasTechnique(effect, "HashDelaunayNeighbours")) return nullptr;
    D3D11::StructuredBuffer* pairs = OC::Borrow(count, sizeof(GPUSort::KeyValue));
    if (!pairs) return nullptr;
    OC::Bind(effect, "RWNEIGHBOURCELLBUFFER", pairs);
    const bool hashed = OC::Run(effect, "HashDelaunayNeighbours", count, context);
    OC::Bind(effect, "RWNEIGHBOURCELLBUFFER", nullptr);
    // A borrowed buffer still holds what its last user left, so it is sorted only if the shader
    // has really filled it.
    D3D11::StructuredBuffer* cells = hashed ? m_sorter.Sort(context, pairs) : nullptr;
    OC::GiveBack(pairs);
    return cells;
}

// Rewrites the existing buffers in place. Length and numbering stay the same, so the index list of
// the last triangulation remains usable.
void Voronoi2DNode::MovePoints(RenderContext* context, BaseShader* effect, uint32_t count)
{
    OC::Bind(effect, "RWDELAUNAYPOINTBUFFER", m_pointBuffer);
    OC::Bind(effect, "RWDELAUNAYNORMALBUFFER", m_normalBuffer);
    OC::Bind(effect, "RWDELAUNAYCOLOURBUFFER", m_colourBuffer);
    OC::Bind(effect, "RWDELAUNAYPOINTINDEXBUFFER", m_pointIndexBuffer);
    float frameDuration = kFlowFrameDuration;
    if (D3D11::Texture* flow = FindOpticalFlow(frameDuration)) {
        BindTexture(effect, "OPTICALFLOWTEXTURE", flow);
        // Scales the flow from its own frame spacing to this frame's step: a step of 0.02 s
        // against 0.04 s gives 0.5, so half the measured motion is applied. A duration of zero
        // gives no motion instead of a division by zero.
        const float rate = frameDuration > 0.0f ? context->m_deltaTime / frameDuration : 0.0f;
        BindFloat(effect, "OPTICALFLOWAMOUNT", m_opticalFlowAmount.GetValue() * rate);
        OC::Run(effect, "UpdateDelaunayPointsWithOpticalFlow", count, context);
        BindTexture(effect, "OPTICALFLOWTEXTURE", nullptr);
    } else {
        OC::Run(effect, "UpdateDelaunayPoints", count, context);
    }
    OC::Bind(effect, "DELAUNAYPOINTBUFFER", m_pointBuffer);
}

// Borrows the working buffers, runs the insertion and replaces the index list only on success. On
// false the earlier index list is still in place.
bool Voronoi2DNode::Triangulate(RenderContext* context, D3D11::StructuredBuffer* points, uint32_t count)
{
    BaseShader* effect = GetGeneratorEffect();
    if (!effect || !points || !EnsureArgumentBuffers()) return false;
    Voronoi2DTriangulationBuffers b;
    b.m_points = points;
    // Triangles, edges and indices start as zeros, so records the shader never reaches do not show
    // an earlier user's data; the scratch and spoke buffers are borrowed uncleared.
    b.m_triangles = BorrowCleared(kListCapacity, kTriangleBytes, 0);
    b.m_edges = BorrowCleared(kListCapacity, kEdgeBytes, 0);
    b.m_scratch = OC::Borrow(kListCapacity, 4);
    b.m_spokes = OC::Borrow(kListCapacity, kSpokeBytes);
    D3D11::StructuredBuffer* indices = BorrowCleared(kIndexBytes / 4, 4, 0);
    b.m_indices = indices;
    // The shader writes its counts to structured twins, because in D3D11 a structured buffer
    // cannot itself serve as an indirect argument buffer.
    b.m_drawWords = m_drawArguments->GetTwin();
    b.m_dispatchWords = m_dispatchArguments->GetTwin();
    bool done = false;
    if (b.m_triangles && b.m_edges && b.m_scratch && b.m_spokes && indices) {
        GpuMarker section("GenerateDelaunay");
        done = RunTriangulation(effect, context, b, count, m_edgeLengthThreshold.GetValue(), m_cloneInstances);
        // Carries the counts from the twins to the buffers that the indirect calls read, so it has
        // to follow the run.
        m_drawArguments->UpdateCountBuffer();
        m_dispatchArguments->UpdateCountBuffer();
    } else {
        TESS_LOG(2, kSource, "") << "Error: Voronoi 2D could not borrow its triangulation buffers.";
    }
    // Working buffers live only for this call and are returned on success and failure alike, nulls
    // included.
    for (D3D11::StructuredBuffer* t : {b.m_triangles, b.m_edges, b.m_scratch, b.m_spokes}) OC::GiveBack(t);
    if (!done) {
        OC::GiveBack(indices);
        return false;
    }
    // The old list is given back only once its replacement is complete.
    GiveBack(m_indexBuffer);
    m_indexBuffer = indices;
    return true;
}

// Estimates on the CPU how many dispatches the insertion needs, by adding up the cost of each
// point against the loop budget. The work grows with the point count, and 64-bit sums keep it from
// overflowing.
uint32_t Voronoi2DNode::TriangulationDispatches(uint32_t count)
{
    // The effect's own accounting for a typical insertion: the point's slots
    // searched (about 2i + 1 triangles at point i), a few cavity triangles,
    // a dozen spoke records, one round of the cavity's check; cavities
    // larger than that end a dispatch sooner, which the margin covers.
    constexpr uint64_t kBudget = kLoopBudget;
    uint64_t used = 0;
    uint32_t dispatches = 1;
    for (uint64_t i = 0; i < count; ++i) {
        // Slots are searched 64 at a time, rounded up: point 31 has 63 slots and takes 1 round,
        // point 32 has 65 and takes 2.
        const uint64_t searched = (2 * i + 1 + 63) / 64;
        // Asks for more room than a point is then charged. For point 0 the test wants 66 free
        // while the charge is 40, so a new dispatch is counted before the budget is truly spent.
        if (used + 2 * searched + 64 > kBudget) {
            ++dispatches;
            used = 0;
        }
        used += 2 + searched + 3 + 13 + 1 + 1 + 4 + 10 + 5;
    }
    // Adds half again plus two: an estimate of 10 becomes 17, and with no points at all 1 becomes
    // 3.
    return dispatches + dispatches / 2 + 2;
}

// Works from its arguments alone, so each buffer must come from the caller, and a missing one ends
// the call before anything is bound. The draw and dispatch words receive the shader's counts.
bool Voronoi2DNode::RunTriangulation(BaseShader* effect, RenderContext* context,
                                     const Voronoi2DTriangulationBuffers& b, uint32_t count,
                                     float edgeLengthThreshold, uint32_t cloneInstances)
{
    if (!effect || !context || !b.m_points || !b.m_triangles || !b.m_edges || !b.m_scratch || !b.m_spokes ||
        !b.m_indices || !b.m_drawWords || !b.m_dispatchWords || !OC::HasTechnique(effect, "GenerateDelaunay"))
        return false;
    OC::Bind(effect, "DELAUNAYPOINTBUFFER", b.m_points);
    OC::BindUInt(effect, "NUMPARTICLES", count);
    BindFloat(effect, "EDGELENGTHTHRESHOLD", edgeLengthThreshold * edgeLengthThreshold);
    OC::BindUInt(effect, "NUMCLONEINSTANCES", cloneInstances);
    OC::Bind(effect, "RWTRIANGLEBUFFER", b.m_triangles);
    OC::Bind(effect, "RWEDGEBUFFER", b.m_edges);
    OC::Bind(effect, "RWINDEXBUFFER", b.m_indices);
    OC::Bind(effect, "RWINDEXDRAWCALLBUFFER", b.m_drawWords);
    OC::Bind(effect, "RWDISPATCHBUFFER", b.m_dispatchWords);
    OC::Bind(effect, "RWTEMPUINTBUFFER", b.m_scratch);
    OC::Bind(effect, "RWTEMPUINT4BUFFER", b.m_spokes);
    // One group of 64 threads inserts the points, over as many dispatches as
    // the effect's loop budget asks for; the ones after the last point do
    // nothing, and the last writes the list whatever is left.
    D3D11::StructuredBuffer* state = BorrowCleared(4, 4, 0);
    if (!state) return false;
    OC::Bind(effect, "RWDELAUNAYSTATEBUFFER", state);
    const uint32_t dispatches = TriangulationDispatches(count);
    bool ran = true;
    for (uint32_t d = 0; d < dispatches && ran; ++d) {
        // Set for the last dispatch alone: of 17, the one with d = 16. If a dispatch fails the
        // loop ends early, that pass never runs and the result is false.
        OC::BindUInt(effect, "DELAUNAYFINALPASS", d + 1 == dispatches ? 1 : 0);
        OC::Bind(effect, "RWDELAUNAYSTATEBUFFER", state);
        OC::Bind(effect, "RWTRIANGLEBUFFER", b.m_triangles);
        OC::Bind(effect, "RWEDGEBUFFER", b.m_edges);
        OC::Bind(effect, "RWINDEXBUFFER", b.m_indices);
        OC::Bind(effect, "RWINDEXDRAWCALLBUFFER", b.m_drawWords);
        OC::Bind(effect, "RWDISPATCHBUFFER", b.m_dispatchWords);
        OC::Bind(effect, "RWTEMPUINTBUFFER", b.m_scratch);
        OC::Bind(effect, "RWTEMPUINT4BUFFER", b.m_spokes);
        ran = OC::Run(effect, "GenerateDelaunay", OC::kGroupSize, context);
    }
    OC::Bind(effect, "RWDELAUNAYSTATEBUFFER", nullptr);
    OC::GiveBack(state);
    // Released as outputs because drawing reads the index list as a shader input.
    for (const char* semantic : {"RWTRIANGLEBUFFER", "RWEDGEBUFFER", "RWINDEXBUFFER", "RWINDEXDRAWCALLBUFFER",
                                 "RWDISPATCHBUFFER", "RWTEMPUINTBUFFER", "RWTEMPUINT4BUFFER"})
        OC::Bind(effect, semantic, nullptr);
    return ran;
}

// Passes the same two buffers to each deformer among the direct children, in child order, so a
// later one works on what an earlier one left. Deformers deeper in the tree are not looked for.
void Voronoi2DNode::ApplyDeformers(RenderContext* context)
{
    if (!m_pointBuffer || !m_normalBuffer) return;
    DeformerBuffers buffers;
    buffers.m_positions = m_pointBuffer;
    buffers.m_normals = m_normalBuffer;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (child && child->IsKindOf(BaseObjectDeformerNode::kTypeId))
            static_cast<BaseObjectDeformerNode*>(child)->DeformMesh(context, buffers);
    }
}

// ---------------------------------------------------------------------------
// Drawing

bool Voronoi2DNode::DrawElementCallback(void* user, EffectRenderElement*, RenderContext* context, RenderManager*,
                                        int32_t passType, BaseShader*)
{
    if (auto* self = static_cast<Voronoi2DNode*>(user)) self->DrawTriangles(context, passType);
    return false;
}

// Sets every value again for each draw, since the render effect may be shared with other nodes
// that leave their own values in it.
void Voronoi2DNode::BindDrawValues(BaseShader* effect, RenderContext* context)
{
    OC::Bind(effect, "DELAUNAYPOINTBUFFER", m_pointBuffer);
    OC::Bind(effect, "DELAUNAYCOLOURBUFFER", m_colourBuffer);
    OC::Bind(effect, "DELAUNAYNORMALBUFFER", m_normalBuffer);
    OC::Bind(effect, "INDEXBUFFER", m_indexBuffer);
    BindFloat(effect, "COLOURALPHATHRESHOLD", m_alphaThreshold.GetValue());
    BindFloat(effect, "CONSTANTCOLOURBLEND", m_constantColourBlend.GetValue());
    BindFloat(effect, "DEPTHDISPLACEAMOUNT", m_depthDisplaceAmount.GetValue());
    BindMatrix(effect, "BOUNDSTRANSFORM", m_boundsTransform);
    BindMatrix(effect, "INVBOUNDSTRANSFORM", m_inverseBoundsTransform);
    D3D11::Texture* video = m_videoNode.GetTexture();
    // White stands in for a missing video so that the sampler always has a texture.
    D3D11::Texture* bound = video ? video : m_whiteTexture;
    BindTexture(effect, "VIDEOTEXTURE", bound);
    BindInt(effect, "CULLALPHATRIANGLES", m_cullAlphaTriangles);
    // Video colours need a real video and colour source 1. The comparison with the white texture
    // also covers a video input that itself returns that texture.
    BindInt(effect, "USEVIDEOTEXTURECOLOURS", video && bound != m_whiteTexture && m_colourSource == 1 ? 1 : 0);
    BindFloat(effect, "TESSELLATIONAMOUNT", m_subdivisionAmount.GetValue());
    BindFloat(effect, "LINEALPHA", m_lineAlpha.GetValue());
    // The depth video, else the colour video; without either the points
    // stay where they are (a black stand-in displaces nothing).
    D3D11::Texture* depthVideo = m_depthVideoNode.GetTexture();
    if (!depthVideo) depthVideo = video;
    if (!depthVideo && !m_noDepthTexture && D3D11::RenderDevice::GetInstance())
        m_noDepthTexture = TakeTransparentTexture();
    BindTexture(effect, "DEPTHVIDEOTEXTURE", depthVideo ? depthVideo : m_noDepthTexture);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BARYCENTRICCOORDS"))
        p->SetFloat4Array(m_barycentric.data(), kBarycentricEntries);
    // A Gradient 2D node within its time range shapes the subdivision.
    bool gradient = false;
    // Several gradients may be in range; each sets its parameters on the same effect in link
    // order.
    for (uint32_t i = 0; i < m_gradientNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_gradientNode.GetNode(i);
        if (!node || !node->IsKindOf(Gradient2DNode::kTypeId) || !node->IsInRangeAt(context->m_time)) continue;
        static_cast<Gradient2DNode*>(node)->SetGradientParameters(effect, context);
        gradient = true;
    }
    // Written also when it is 0, otherwise the flag of another node on the shared effect would
    // stay on.
    BindInt(effect, "USEGRADIENT", gradient ? 1 : 0);
    // Inside a cloner the instances' transforms place the mesh.
    const D3D11::StructuredBuffer* clones = context->m_cloneInstances.m_transformBuffer;
    OC::BindUInt(effect, "NUMCLONEINSTANCES", clones ? clones->GetElementCount() : 0);
    const MaterialShadingState& material = context->m_materialState;
    // Only blend index 2 is passed on; every other index selects state 0, so 1 draws with state 0
    // and 2 with state 2.
    const int32_t state = material.m_blendIndex == 2 ? material.m_blendIndex : 0;
    if (RenderManager* manager = context->GetRenderManager())
        if (D3D11::ShaderParam* p = effect->GetVariableByName("CurrentBlendState"))
            p->SetBlendState(manager->GetBlendState(std::min(state, 10)));
}

// Draws the last generated mesh for one pass, or for pass type -15 dispatches the capture of its
// triangles. It only reads the mesh; the generator must have run before.
void Voronoi2DNode::DrawTriangles(RenderContext* context, int32_t passType)
{
    BaseShader* effect = GetRenderEffect();
    if (!effect || !context) return;
    BindDrawValues(effect, context);
    // Before the first successful triangulation there is no index list, and the call ends here.
    if (!m_indexBuffer || !m_drawArguments) return;
    const char* technique = GetTechniqueForPass(passType);
    // Nowhere to capture to: nothing is dispatched.
    if (passType == -15 && !context->m_sceneTriangles) return;
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // Chosen once ahead of the views, so the clone arguments are not generated again for each one.
    // The capture needs none because it dispatches instead of drawing.
    D3D11::DrawIndirectArgumentBuffer* arguments = passType == -15 ? nullptr : CloneDrawArguments(context);
    auto draw = [&](const char* name) {
        // A null name, a technique the effect lacks or one that cannot be set skips this draw
        // only, so lines can still follow missing triangles.
        if (!name || !gpu || !OC::HasTechnique(effect, name) || !effect->SetTechnique(effect->GetTechnique(name)))
            return;
        BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
        if (passType == -15) {
            // The capture shader reads the vertex count from the twin, while the number of groups
            // comes from the dispatch arguments.
            OC::Bind(effect, "DELAUNAYDRAWARGUMENTS", m_drawArguments->GetTwin());
            effect->DispatchAllPassesIndirect(*context, m_dispatchArguments.Get());
            OC::Bind(effect, "DELAUNAYDRAWARGUMENTS", nullptr);
            // Clears the first eight output slots; a capture buffer left bound there could not be
            // read as an input afterwards.
            Platform::Gpu::UnorderedAccessView* none[8] = {};
            gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
            return;
        }
        // A technique with a hull shader accepts only patches and a plain one only triangles, so
        // the topology follows the technique's name.
        const Platform::Gpu::PrimitiveTopology topology = DrawsPatches(name)
                                                              ? Platform::Gpu::PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST
                                                              : Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        const uint32_t passes = effect->Begin();
        for (uint32_t i = 0; i < passes; ++i) {
            if (!effect->BeginPass(i)) break;
            // No vertex buffer is read: the shader finds its point from the vertex number, so
            // there is no layout to describe.
            gpu->IASetInputLayout(nullptr);
            gpu->IASetPrimitiveTopology(topology);
            arguments->DrawInstances();
            effect->EndPass();
        }
        effect->End();
    };
    // The lines come after the triangles in each view, so they are blended over them.
    ForEachView(context, passType, [&] {
        draw(technique);
        if (passType == 1) draw("RenderLines");
    });
    // The capture wrote one record per drawn triangle from the context's
    // offset on; the next capture starts after them, and the octree counts
    // what was captured.
    if (passType == -15) context->m_sceneTriangleIndexOffset += ReadDrawnTriangleCount();
}

// Brings the vertex count of the last triangulation back to the CPU. Every failure returns 0,
// which leaves the capture offset where it was.
uint32_t Voronoi2DNode::ReadDrawnTriangleCount()
{
    D3D11::StructuredBuffer* words = m_drawArguments ? m_drawArguments->GetTwin() : nullptr;
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!words || !words->GetBuffer() || !gpu) return 0;
    // CopyResource needs both buffers to be the same size, so the staging copy is made again when
    // the element count differs.
    if (!m_countReadBack || m_countReadBack->GetElementCount() != words->GetElementCount()) {
        m_countReadBack.Reset(new D3D11::StructuredBuffer());
        if (!m_countReadBack->CreateStaging(words->GetElementCount(), words->GetElementSize())) {
            m_countReadBack.Reset();
            return 0;
        }
    }
    gpu->CopyResource(m_countReadBack->GetBuffer(), words->GetBuffer());
    const auto* count = static_cast<const uint32_t*>(m_countReadBack->LockRead(true));
    if (!count) return 0;
    // Three vertices make a triangle, so 300 gives 100. The limit keeps the offset from moving on
    // by more than kMaxOutputTriangles, and the value is taken before Unlock ends access to the
    // memory.
    const uint32_t triangles = std::min(count[0] / 3, kMaxOutputTriangles);
    m_countReadBack->Unlock();
    return triangles;
}

// Joins the cloner's instance count with the triangulation's vertex count. If the transform buffer
// has 100 records but the cloner counts 40, 40 instances are drawn. Without a cloner, or if the
// buffer cannot be made, the triangulation's own arguments are used.
D3D11::DrawIndirectArgumentBuffer* Voronoi2DNode::CloneDrawArguments(RenderContext* context)
{
    // The clones drawn this time are the cloner's count on the GPU (its
    // transform buffer may hold more records than clones); the vertices
    // are the triangulation's.
    const CloneInstanceContext& clones = context->m_cloneInstances;
    if (!clones.m_transformBuffer || !clones.m_argumentBuffer) return m_drawArguments.Get();
    if (!m_cloneDrawArguments) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> draw(new D3D11::DrawIndirectArgumentBuffer());
        if (!draw->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced)) return m_drawArguments.Get();
        m_cloneDrawArguments = std::move(draw);
    }
    // Run on each call, because both counts live on the GPU and may have changed since the last
    // draw.
    m_cloneDrawArguments->GetGenerator()->GenerateDrawInstancedIndexCountBuffer(
        m_cloneDrawArguments.Get(), clones.m_argumentBuffer, 0, m_drawArguments->GetTwin());
    return m_cloneDrawArguments.Get();
}

// Goes by the names that GetTechniqueForPass returns: Shadow and those ending in Subd are patches,
// so RenderTrianglesSubd is true and RenderTriangles false. The length test keeps size() - 4 from
// wrapping on short names.
bool Voronoi2DNode::DrawsPatches(const char* technique)
{
    if (!technique) return false;
    const std::string_view name(technique);
    return name == "Shadow" || (name.size() > 4 && name.substr(name.size() - 4) == "Subd");
}

// The namespace prefix on the inner call is needed, as the bare name would find this member
// instead of the free function.
void Voronoi2DNode::ForEachView(RenderContext* context, int32_t passType, const std::function<void()>& draw)
{
    // The triangle capture writes the mesh once, whatever the views.
    if (passType == -15) draw();
    else Fwd::ForEachView(context, draw);
}

} // namespace Tessarine::Fwd
