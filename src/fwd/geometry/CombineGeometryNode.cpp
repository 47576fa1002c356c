/*
 * Copies the linked objects, clones included, into one set of GPU buffers and draws them as
 * triangles and, if visible, as edges. Combine gathers the elements the sources have queued, sizes
 * and borrows the buffers, has CopyItem add one item after another, completes corners and edges,
 * and passes the points to the child deformers. Render calls Combine and then draws from
 * m_buffers, so the sources must have queued their elements by then. FillObjectInstance offers the
 * same buffers to other nodes. After a failed Combine no buffer is held, which is what the later
 * steps test.
 */
#include "fwd/geometry/CombineGeometryNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/geometry/GeneratorEffects.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_combineGeometryNodeListed =
        Scenegraph::ListParameterTable("CombineGeometryNode", kCombineGeometryNodeParameters);

} // namespace

namespace GG = GeneratedGeometry;
namespace OC = ObjectCompute;

namespace {

constexpr uint32_t kCombineMaterialTypeIds[] = {1667, 1871};
const char* const kCombineSource = "CombineGeometryNode.cpp";

// Element counts and sizes of the combined buffers for capacities Vc and Tc.
struct CombineShape {
    // An element count is m_perVertex * Vc + (m_perCorner + m_perTriangle) * Tc + m_fixed. With Tc
    // = 1,000 the normals take 3,000 elements of 16 bytes and the line indices 6,000 of 4 bytes.
    // The fields are 64 bits wide so that the products are too.
    uint64_t m_perVertex, m_perCorner, m_perTriangle, m_fixed;
    uint32_t m_size;
};

// Row b describes m_buffers[b], so the rows must stay in the order of the node's buffer enum.
constexpr CombineShape kCombineShapes[CombineGeometryNode::kBufferCount] = {
    {1, 0, 0, 0, 16}, // positions
    {0, 3, 0, 0, 16}, // normals, per corner
    {0, 3, 0, 0, 16}, // tangents, per corner
    {1, 0, 0, 0, 4},  // colours
    {0, 3, 0, 0, 8},  // texture coordinates, per corner
    {1, 0, 0, 0, 8},  // texture coordinates, per vertex
    {0, 3, 0, 0, 4},  // indices
    {0, 3, 0, 0, 4},  // spare per-corner words
    {0, 0, 1, 0, 8},  // polygon offset and count
    {0, 0, 0, 4, 4},  // vertex counter
    {0, 0, 0, 4, 4},  // index counter
    {0, 0, 0, 4, 4},  // triangle counter
    {0, 0, 0, 4, 4},  // fourth counter
    {0, 6, 0, 0, 4},  // line indices, two per edge
};

// Output semantics by buffer index, up to kPolygons. The null entry is the spare buffer, which is
// bound under another name for the CompleteCorners pass; loops over this table have to skip it.
const char* const kCombineWritten[] = {"RWPOSITIONBUFFER", "RWNORMALBUFFER", "RWTANGENTBUFFER", "RWCOLOURBUFFER",
                                       "RWUVBUFFER", "RWVERTEXUVBUFFER", "RWINDEXSTRUCTUREDBUFFER", nullptr,
                                       "RWPOLYGONOFFSETCOUNTBUFFER"};

} // namespace

// The result can be ignored, because a Combine that fails leaves no buffers behind.
void CombineGeometryRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->Combine(context, manager);
}

CombineGeometryNode::CombineGeometryNode()
{
    for (uint32_t id : kCombineMaterialTypeIds) m_materialInput.AddAcceptedType(id);
    Scenegraph::DeclareParameters(*this, kCombineGeometryNodeParameters);
    using P = TessarineResource::MaterialParameters;
    m_material.m_modes[P::kLit] = 1;
    m_material.m_modes[P::kCastsShadows] = 1;
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    m_defaultGeneratorShader = AcquireGeneratorEffect(kEffectFile);
    // Two geometries are needed because triangles and edges differ in topology, though they are
    // drawn from the same positions.
    m_triangleGeometry = new BaseGeometry();
    m_triangleGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    m_lineGeometry = new BaseGeometry();
    m_lineGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    m_renderJob = new CombineGeometryRenderJob(this);
}

CombineGeometryNode::~CombineGeometryNode()
{
    ReleaseFrameResources();
    // Made for this node rather than borrowed, so it is released and not given back to the cache
    // like m_buffers.
    if (m_standIn) m_standIn->Release();
    // Created by the first Combine that finds something to copy, so they can still be null here.
    for (D3D11::DrawIndirectArgumentBuffer* arguments : {m_drawArguments, m_lineDrawArguments, m_dispatchArguments})
        if (arguments) arguments->Release();
    if (m_lineGeometry) m_lineGeometry->Release();
    if (m_renderJob) m_renderJob->Release();
    if (m_generateDrawCall) m_generateDrawCall->Release();
    if (m_triangleGeometry) m_triangleGeometry->Release();
    if (m_defaultGeneratorShader) ReleaseGeneratorEffect(kEffectFile);
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

BaseShader* CombineGeometryNode::GetGeneratorShader() const
{
    return m_generatorShader ? m_generatorShader : m_defaultGeneratorShader;
}

int32_t CombineGeometryNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_geometrySources);
    out.PushBack(&m_materialInput);
    return 2 + Node::GetNodeInputs(out);
}

// Clearing the pointers keeps a second call from giving a buffer back twice, and makes
// FillObjectInstance refuse until the next successful Combine.
void CombineGeometryNode::ReleaseFrameResources()
{
    for (D3D11::StructuredBuffer*& buffer : m_buffers) {
        OC::GiveBack(buffer);
        buffer = nullptr;
    }
}

void CombineGeometryNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    Node::ProcessFrame(context, manager);
    const float time = context ? context->m_time : 0.0f;
    // A node that is disabled or outside its time range gives its buffers up, so others cannot go
    // on using geometry from an earlier frame. Without a context the time counts as 0.
    if (!m_enabled || !IsInRangeAt(time)) ReleaseFrameResources();
}

// One item is made for each queued element of a source, not for each source: a node with two
// elements gives two items with the same instance record but each element's own clones. A source
// that has queued nothing yet adds nothing, even if its link yields an instance.
void CombineGeometryNode::CollectItems(RenderContext* context, RenderManager* manager)
{
    m_items.clear();
    for (uint32_t i = 0; i < m_geometrySources.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* source = m_geometrySources.GetNode(i);
        ObjectInstanceData instance;
        if (!source || !m_geometrySources.GetObjectInstance(instance, *context, true, i)) continue;
        auto add = [&](RenderElement* element) {
            // The manager's lists hold the elements of many nodes, so each is matched by its node.
            if (!element || element->m_node != source) return;
            CombineSourceItem item;
            item.m_instance = instance;
            item.m_clones = element->m_clones;
            item.m_element = element;
            m_items.push_back(item);
        };
        // Object nodes are looked up among the mesh elements, other sources among the effect
        // elements; looking in the wrong list would find no match.
        if (source->IsKindOf(ObjectNode::kTypeId)) {
            for (int32_t e = 0; e < manager->GetMeshElementCount(); ++e) add(manager->GetMeshElement(e));
        } else {
            for (int32_t e = 0; e < manager->GetEffectElementCount(); ++e) add(manager->GetEffectElement(e));
        }
    }
}

// Appends one item to the combined buffers: binds its data, copies vertices and then indices, and
// raises the counters last. It relies on Combine having bound the outputs and the two capacity
// limits.
void CombineGeometryNode::CopyItem(RenderContext* context, BaseShader* effect, const CombineSourceItem& item)
{
    const ObjectInstanceData& s = item.m_instance;
    // A missing buffer is replaced by the zero-filled m_standIn and its flag set to 0, so nothing
    // bound for the item before stays in the slot.
    auto bindOr = [&](const char* semantic, const char* flag, D3D11::StructuredBuffer* buffer) {
        OC::Bind(effect, semantic, buffer ? buffer : m_standIn);
        if (flag) OC::BindUInt(effect, flag, buffer ? 1u : 0u);
    };
    // A buffer counts as per corner when it has three entries a triangle: 12 triangles need 36, so
    // 24 normals are refused and the shader is told there are none. The 64-bit factor keeps the
    // product from wrapping.
    const bool cornerNormals = s.m_normalBuffer && s.m_normalBuffer->GetElementCount() >= 3ull * s.m_triangleCount;
    const bool cornerUVs = s.m_uvBuffer && s.m_uvBuffer->GetElementCount() >= 3ull * s.m_triangleCount &&
                           s.m_uvBuffer->GetElementSize() == 8;
    // The element size is tested because the copy assumes one layout: 8 bytes for texture
    // coordinates, 4 for a colour, 16 for a tangent. A buffer with another size is treated as
    // absent.
    const bool vertexUVs = s.m_vertexUVBuffer && s.m_vertexUVBuffer->GetElementSize() == 8;
    const bool colours = s.m_colourBuffer && s.m_colourBuffer->GetElementSize() == 4;
    const bool cornerTangents = s.m_tangentBuffer && s.m_tangentBuffer->GetElementCount() >= 3ull * s.m_triangleCount &&
                                s.m_tangentBuffer->GetElementSize() == 16;
    bindOr("SOURCEPOSITIONBUFFER", nullptr, s.m_vertexBuffer);
    bindOr("SOURCEVERTEXNORMALBUFFER", "SOURCEHASVERTEXNORMALS", s.m_vertexNormalBuffer);
    bindOr("SOURCENORMALBUFFER", "SOURCEHASCORNERNORMALS", cornerNormals ? s.m_normalBuffer : nullptr);
    bindOr("SOURCETANGENTBUFFER", "SOURCEHASTANGENTS", cornerTangents ? s.m_tangentBuffer : nullptr);
    bindOr("SOURCECOLOURBUFFER", "SOURCEHASCOLOURS", colours ? s.m_colourBuffer : nullptr);
    bindOr("SOURCEUVBUFFER", "SOURCEHASCORNERUVS", cornerUVs ? s.m_uvBuffer : nullptr);
    bindOr("SOURCEVERTEXUVBUFFER", "SOURCEHASVERTEXUVS", vertexUVs ? s.m_vertexUVBuffer : nullptr);
    bindOr("SOURCEVERTEXCOUNTBUFFER", "SOURCEHASVERTEXCOUNTBUFFER", s.m_vertexCountBuffer);
    bindOr("SOURCEINDEXSTRUCTUREDBUFFER", nullptr, s.m_triangleIndexBuffer);
    OC::BindUInt(effect, "SOURCEVERTEXCOUNT", s.m_vertexCount);
    OC::BindUInt(effect, "SOURCEPOLYGONCOUNT", s.m_triangleCount);
    // The buffer's real size goes along with the vertex count, as the two may differ.
    OC::BindUInt(effect, "SOURCEPOSITIONCAPACITY", s.m_vertexBuffer ? s.m_vertexBuffer->GetElementCount() : 0);
    if (D3D11::ShaderParam* world = effect->GetVariableBySemantic("SOURCEWORLD")) world->SetMatrix(s.m_world);
    // Bound for reading during the copies. They are raised after both passes, so the vertices and
    // the indices of an item see the same totals of the items before it.
    OC::Bind(effect, "VERTEXCOUNTBUFFER", m_buffers[kVertexCounter]);
    OC::Bind(effect, "INDEXCOUNTBUFFER", m_buffers[kIndexCounter]);

    context->m_cloneInstances = item.m_clones;
    // A cloned source without a count word counts as no clone at all.
    D3D11::StructuredBuffer* cloneCount = item.m_clones.m_argumentBuffer ? item.m_clones.m_argumentBuffer : m_standIn;
    const bool cloned = item.m_clones.m_transformBuffer != nullptr;
    OC::Bind(effect, "CLONECOUNTBUFFER", cloned ? cloneCount : m_standIn);
    // An item without positions or indices copies nothing and leaves the counters as they were.
    if (s.m_vertexBuffer && s.m_triangleIndexBuffer) {
        // Counts the GPU holds become dispatch arguments on the GPU; the
        // passes skip threads past those counts and past the capacities.
        auto indirect = [&](const char* technique) {
            ParticleRender::RunIndirect(context, effect, technique, m_dispatchArguments);
        };
        const uint32_t most = kMaxDispatchElements;
        if (!cloned) {
            // A vertex count held on the GPU is turned into dispatch arguments there; otherwise
            // the CPU's number is dispatched directly. The triangles use the CPU's number in both
            // cases.
            if (s.m_vertexCountBuffer) {
                m_generateDrawCall->GenerateDispatch(m_dispatchArguments, s.m_vertexCountBuffer, 0, OC::kGroupSize, most);
                indirect("CopyVertices");
            } else {
                OC::Run(effect, "CopyVertices", s.m_vertexCount, context);
            }
            OC::Run(effect, "CopyIndices", s.m_triangleCount, context);
        } else {
            // Clones need a thread for each pair of vertex and clone, so 8 vertices and 100 clones
            // make 800. The clone count comes from the GPU in both branches; what differs is where
            // the vertex count comes from.
            if (s.m_vertexCountBuffer)
                m_generateDrawCall->GenerateDispatch2(m_dispatchArguments, s.m_vertexCountBuffer, cloneCount);
            else
                m_generateDrawCall->GenerateDispatch2Literal(m_dispatchArguments, cloneCount, s.m_vertexCount, 0,
                                                             OC::kGroupSize, most);
            indirect("CopyClonedVertices");
            // The one argument buffer is filled again for the triangles, so each fill has to come
            // directly before the pass that uses it.
            m_generateDrawCall->GenerateDispatch2Literal(m_dispatchArguments, cloneCount, s.m_triangleCount, 0,
                                                         OC::kGroupSize, most);
            indirect("CopyClonedIndices");
        }
        // Runs once an item, after its copies: raising the counters earlier would shift the place
        // where the item's own indices expect its vertices.
        if (OC::HasTechnique(effect, "IncrementCounters")) {
            OC::Bind(effect, "RWVERTEXCOUNTBUFFER", m_buffers[kVertexCounter]);
            OC::Bind(effect, "RWINDEXCOUNTBUFFER", m_buffers[kIndexCounter]);
            OC::Bind(effect, "RWTRIANGLECOUNTBUFFER", m_buffers[kTriangleCounter]);
            OC::Run(effect, cloned ? "IncrementCountersCloned" : "IncrementCounters", 1, context);
            // Unbound as outputs because the next item and the later passes read the same counters
            // as inputs.
            OC::Bind(effect, "RWVERTEXCOUNTBUFFER", nullptr);
            OC::Bind(effect, "RWINDEXCOUNTBUFFER", nullptr);
            OC::Bind(effect, "RWTRIANGLECOUNTBUFFER", nullptr);
        }
    }
    // The buffers belong to the source's element.
    context->m_cloneInstances.Reset();
}

// Rebuilds everything from nothing each time it is called. On each return of false the buffers are
// null, either because they were released at the start or because a failed borrow released the
// rest.
bool CombineGeometryNode::Combine(RenderContext* context, RenderManager* manager)
{
    ReleaseFrameResources();
    m_totals = Totals();
    BaseShader* effect = GetGeneratorShader();
    if (!effect || !context || !manager) return false;
    CollectItems(context, manager);
    if (m_items.empty()) return false;
    for (const CombineSourceItem& item : m_items) {
        // The size of the transform buffer stands in for the clone count, which the CPU does not
        // know. A buffer of 100 transforms is counted as 100 copies even if fewer are alive, so
        // the totals are upper bounds.
        const uint64_t copies =
            item.m_clones.m_transformBuffer ? item.m_clones.m_transformBuffer->GetElementCount() : 1;
        m_totals.Add(copies, item.m_instance.m_vertexCount, item.m_instance.m_triangleCount);
    }
    // With no vertices or no triangles there is nothing to draw, so no buffers are borrowed.
    if (m_totals.m_vertices == 0 || m_totals.m_triangles == 0) return false;

    if (!m_generateDrawCall) m_generateDrawCall = new D3D11::GenerateDrawCall();
    // Creates an argument buffer on first use and keeps it for later frames; the destructor
    // releases it.
    auto make = [](D3D11::DrawIndirectArgumentBuffer*& arguments, auto kind) {
        if (arguments) return;
        arguments = new D3D11::DrawIndirectArgumentBuffer();
        arguments->Create(kind);
    };
    make(m_drawArguments, D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    make(m_lineDrawArguments, D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    make(m_dispatchArguments, D3D11::DrawIndirectArgumentBuffer::kDispatch);
    if (!m_standIn) {
        // One 16-byte element of zeros. It serves both as the data of a missing buffer and as a
        // clone count of 0.
        const uint32_t zeros[4] = {0, 0, 0, 0};
        m_standIn = OC::Make(1, 16, zeros);
    }
    // The same clamped totals become the draw's counts, the basis of the buffer sizes and the
    // limits given to the shader, so the three must come from here together.
    const uint32_t vertices = m_totals.ClampedVertices(), triangles = m_totals.ClampedTriangles();
    for (BaseGeometry* geometry : {m_triangleGeometry, m_lineGeometry}) {
        geometry->m_vertexCount = vertices;
        geometry->m_primitiveCount = triangles;
    }
    const uint64_t vc = CapacityOf(vertices), tc = CapacityOf(triangles);
    for (int b = 0; b < kBufferCount; ++b) {
        const CombineShape& shape = kCombineShapes[b];
        const uint64_t count = shape.m_perVertex * vc + shape.m_perCorner * tc + shape.m_perTriangle * tc + shape.m_fixed;
        m_buffers[b] = OC::Borrow(uint32_t(count), shape.m_size);
        // One failed borrow gives back those already taken, so there is no half-filled set.
        if (!m_buffers[b]) {
            ReleaseFrameResources();
            return false;
        }
    }
    // The counters alone are cleared, since the items are added on top of them. The other buffers
    // may hold old data past the counted part, which the draws do not reach. The loop needs the
    // four counters to be neighbours in the enum.
    for (int b = kVertexCounter; b <= kFourthCounter; ++b) m_buffers[b]->ClearUnorderedAccessView(0);

    // CopyItem overwrites and then resets the context's clones, so the caller's are kept here and
    // put back before the deformers run.
    const CloneInstanceContext savedClones = context->m_cloneInstances;
    context->m_objectDeformContext.Reset();
    // Bound once for all items, as they write to the same buffers one behind the other.
    for (int b = 0; b <= kPolygons; ++b)
        if (kCombineWritten[b]) OC::Bind(effect, kCombineWritten[b], m_buffers[b]);
    OC::BindUInt(effect, "MAXVERTEXCOUNT", vertices);
    OC::BindUInt(effect, "MAXTRIANGLECOUNT", triangles);
    for (const CombineSourceItem& item : m_items) CopyItem(context, effect, item);

    // The corner list, the edges and the missing tangents of every
    // combined triangle.
    if (OC::HasTechnique(effect, "CompleteCorners")) {
        OC::Bind(effect, "TRIANGLECOUNTBUFFER", m_buffers[kTriangleCounter]);
        // The spare buffer becomes the corner list, which Render later passes on as m_cornerList.
        OC::Bind(effect, "RWCORNERLISTBUFFER", m_buffers[kSpare]);
        OC::Bind(effect, "RWLINEINDEXBUFFER", m_buffers[kLineIndices]);
        // The number of triangles really copied is known to the GPU alone, so the pass is sized
        // from the counter and not from the totals.
        m_generateDrawCall->GenerateDispatch(m_dispatchArguments, m_buffers[kTriangleCounter], 0, OC::kGroupSize,
                                             kMaxCount);
        ParticleRender::RunIndirect(context, effect, "CompleteCorners", m_dispatchArguments);
        OC::Bind(effect, "RWCORNERLISTBUFFER", nullptr);
        OC::Bind(effect, "RWLINEINDEXBUFFER", nullptr);
    }
    // The buffers are read by the deformers and the draws from here on, and Direct3D 11 does not
    // let them stay bound as outputs for that.
    for (int b = 0; b <= kPolygons; ++b)
        if (kCombineWritten[b]) OC::Bind(effect, kCombineWritten[b], nullptr);

    // A plain draw of as many vertices as indices were copied; the edges,
    // two line points for every index.
    m_generateDrawCall->GenerateDraw(m_drawArguments, m_buffers[kIndexCounter], 0, 1);
    // A triangle has three indices and three edges of two points each: 12 triangles give 36
    // indices, hence 36 vertices in the first draw and 72 line points in this one.
    m_generateDrawCall->GenerateDraw(m_lineDrawArguments, m_buffers[kIndexCounter], 0, 2);
    context->m_cloneInstances = savedClones;
    // The result is ignored because the combined geometry is complete without deformers.
    ApplyDeformers(context, manager);
    return true;
}

// Runs the child deformers over the combined points and leaves the result in the kPositions
// buffer. False means that nothing was deformed, and the positions then stay as copied.
bool CombineGeometryNode::ApplyDeformers(RenderContext* context, RenderManager* manager)
{
    if (!context || !manager || !m_buffers[kPositions]) return false;
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    context->m_world = m_worldMatrix;
    if (GetNumChildren() == 0) return false;
    // The deformers move points: they get one scratch normal a vertex (the
    // combined normals are per corner and stay as copied).
    const uint32_t count = m_buffers[kPositions]->GetElementCount();
    D3D11::StructuredBuffer* normals = OC::Borrow(count, 16);
    if (!normals) return false;
    const GG::VertexBuffers own{m_buffers[kPositions], normals, nullptr, nullptr};
    const bool ran = GG::ApplyDeformers(*this, context, manager, m_deformEffect.Get(), count, own, m_deform);
    // The deformers may leave their result in another buffer. It is copied back because the draw
    // and FillObjectInstance read kPositions.
    if (ran && g.m_objectPositionBuffer && g.m_objectPositionBuffer != m_buffers[kPositions])
        OC::Copy(m_buffers[kPositions], g.m_objectPositionBuffer);
    // Has to follow the copy, which still needs the pointer, and precede giving back the scratch
    // normals, so that the context keeps no pointer to a returned buffer.
    g.Reset();
    OC::GiveBack(normals);
    return ran;
}

// Offers what the last successful Combine left and builds nothing itself, so it returns false
// before the first one and after a release.
bool CombineGeometryNode::FillObjectInstance(ObjectInstanceData& record, RenderContext&, bool, float)
{
    if (!m_buffers[kPositions] || !m_buffers[kIndices]) return false;
    record.m_world = m_worldMatrix;
    record.m_previousWorld = m_previousWorldMatrix;
    // Both counts are capacities: an index buffer of 3,072 elements is reported as 1,024
    // triangles. The real numbers are in the two counter buffers handed over below.
    record.m_vertexCount = m_buffers[kPositions]->GetElementCount();
    record.m_triangleCount = m_buffers[kIndices]->GetElementCount() / 3;
    record.m_vertexBuffer = m_buffers[kPositions];
    record.m_ownVertexBuffer = m_buffers[kPositions];
    record.m_normalBuffer = m_buffers[kNormals];
    record.m_tangentBuffer = m_buffers[kTangents];
    record.m_colourBuffer = m_buffers[kColours];
    record.m_uvBuffer = m_buffers[kUVs];
    record.m_vertexUVBuffer = m_buffers[kVertexUVs];
    record.m_triangleIndexBuffer = m_buffers[kIndices];
    record.m_vertexCountBuffer = m_buffers[kVertexCounter];
    record.m_triangleCountBuffer = m_buffers[kTriangleCounter];
    // Points into this node, so the record must not outlive it.
    record.m_material = &m_material;
    return true;
}

void CombineGeometryNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // A node made before the device takes the shared effects once there is one.
    if (!m_defaultUberShader) m_defaultUberShader = Shader::AcquireDefaultUberShader();
    if (!m_defaultGeneratorShader) m_defaultGeneratorShader = AcquireGeneratorEffect(kEffectFile);
    if (!m_enabled || !context || !manager || !m_defaultUberShader) return;
    TESS_GUARD_VOID(m_renderJob, Error, kCombineSource, "m_renderJob", "Combine Geometry: no render job");
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    // The buffers are rebuilt at this point, in the node's own Render, so the geometry is ready
    // before the elements below refer to it.
    if (!Combine(context, manager) || !m_buffers[kPositions]) return;

    context->m_drawSettings.Reset();
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    // Both entries name the same buffer, because the deformed positions were written back over the
    // copied ones.
    g.m_objectPositionBuffer = m_buffers[kPositions];
    g.m_undeformedPositionBuffer = m_buffers[kPositions];
    g.m_normalBuffer = m_buffers[kNormals];
    g.m_vertexUVBuffer = m_buffers[kVertexUVs];
    g.m_tangentBuffer = m_buffers[kTangents];
    g.m_uvBuffers[0] = m_buffers[kUVs];
    g.m_colourBuffer = m_buffers[kColours];
    g.m_indexBuffer = m_buffers[kIndices];
    g.m_tessellation = 0;
    const TessarineResource::MaterialParameters& material = GG::ChooseMaterial(m_materialInput, m_material, context);

    const int32_t savedDrawEnabled = context->m_drawEnabled;
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    // Drawn by corner, so that every corner keeps its own normal, UVs and
    // tangent.
    m_triangleGeometry->m_positions = m_buffers[kPositions];
    // Left null because normals and UVs are stored per corner; read by vertex number they would
    // belong to other corners.
    m_triangleGeometry->m_normals = nullptr;
    m_triangleGeometry->m_uvs = nullptr;
    m_triangleGeometry->m_colours = m_buffers[kColours];
    m_triangleGeometry->m_indices = m_buffers[kIndices];
    // An upper bound from the clamped totals; the indirect arguments set the number drawn.
    m_triangleGeometry->m_indexCount = 3 * m_triangleGeometry->m_primitiveCount;
    m_triangleGeometry->m_cornerList = m_buffers[kSpare];
    m_triangleGeometry->m_cornerPoints = m_buffers[kIndices];
    m_triangleGeometry->m_cornerNormals = m_buffers[kNormals];
    m_triangleGeometry->m_cornerUVs = m_buffers[kUVs];
    m_triangleGeometry->m_cornerCount = m_triangleGeometry->m_indexCount;
    Shader* shader = m_defaultUberShader;
    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_triangleGeometry, shader)) {
        GG::ApplyMaterialToElement(*element, material, m_material, this);
        element->m_drawArguments = m_drawArguments;
        // No bounds are set for the combined geometry here, so there is nothing to cull by.
        element->m_frustumCull = false;
    }
    // Comes after the surface's element, because DrawLines replaces the material state and the
    // draw flag; EndDraw must stay last, as it receives the saved flag.
    if (m_lineMaterial.m_visible.GetValue() > 0.001f) DrawLines(context, manager, shader, material);
    GG::EndDraw(context, savedDrawEnabled);
}

void CombineGeometryNode::DrawLines(RenderContext* context, RenderManager* manager, Shader* shader,
                                    const TessarineResource::MaterialParameters& material)
{
    // The edges show even where the surface is hidden.
    context->m_drawEnabled = 1;
    // The line material goes to the context's material state and to the geometry state, both
    // before the element is queued.
    context->m_materialState.SetLineMaterial(m_lineMaterial);
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.SetLineMaterial(m_lineMaterial);
    if (!g.m_objectPositionBuffer) g.m_objectPositionBuffer = m_buffers[kPositions];
    m_lineGeometry->m_positions = g.m_objectPositionBuffer;
    m_lineGeometry->m_colours = m_buffers[kColours];
    m_lineGeometry->m_indices = m_buffers[kLineIndices];
    // Six line points a triangle, so 12 triangles give 72, the same ratio as in the line draw's
    // arguments.
    m_lineGeometry->m_indexCount = 6 * m_lineGeometry->m_primitiveCount;
    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_lineGeometry, shader)) {
        // The edges take the sort bias of the surface's material, so both are ordered with the
        // same bias.
        element->m_sortPriority = Primitive3DNode::ElementSettingsOf(material).m_sortBias;
        // The element is set up by hand, as ApplyMaterialToElement would give it the surface's
        // material: edges are blended, unlit and cast no shadows.
        element->m_node = this;
        element->m_blended = true;
        element->m_oit = false;
        element->m_lit = false;
        element->m_castsShadows = false;
        element->m_frustumCull = false;
        element->m_drawArguments = m_lineDrawArguments;
        element->m_techniqueName = m_lineMaterial.m_expanded != 0 ? "LinesExpandedDefault" : "LinesDefault";
    }
}

} // namespace Tessarine::Fwd
