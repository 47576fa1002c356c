/*
 * Sweeps tubes along linked splines and node trails in compute passes, then draws them as
 * triangles and, if wanted, lines. Render calls PrepareBuffers, which sizes and borrows the
 * buffers for the current sources, and queues the render job; when the job executes,
 * GenerateGeometry fills those same buffers and runs the deformers on them. Render adds its draw
 * elements against the buffers without waiting for the job. Both stages pick sources through
 * SourceOf, so they agree on which links are usable. Buffers belong to the node until the next
 * PrepareBuffers or ReleaseFrameResources, except that the last positions are kept one round
 * longer as the previous ones.
 */
#include "fwd/geometry/ExtrudedSplineGeometryNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/cloners/CloneSetRendering.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratorEffects.h"
#include "fwd/geometry/GeometryCommon.h"
#include "fwd/geometry/NodeTrailNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/rigs/SplineNode.h"
#include "fwd/shaders/cloners/CloneSourceRecords.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_extrudedSplineGeometryNodeListed =
        Scenegraph::ListParameterTable("ExtrudedSplineGeometryNode", kExtrudedSplineGeometryNodeParameters);

} // namespace

namespace GG = GeneratedGeometry;
namespace OC = ObjectCompute;

namespace {

const char* const kExtrudedSplineSource = "Geometry\\ExtrudedSplineGeometryNode";

// A buffer holds m_perVertex times the vertices plus m_perTriangle times the triangles, in
// elements of m_size bytes. With 176 vertices and 320 triangles, the line indices take 2 * 320 =
// 640 elements of 4 bytes and the positions 176 elements of 16.
struct TubeBufferShape {
    uint32_t m_perVertex, m_perTriangle, m_size;
};

// Vertices Vt and triangles T: elements of each generated buffer.
constexpr TubeBufferShape kTubeShapes[ExtrudedSplineGeometryNode::kBufferCount] = {
    {1, 0, 16}, // positions
    {1, 0, 16}, // normals
    {1, 0, 4},  // colours
    {1, 0, 8},  // texture coordinates
    {0, 2, 4},  // line indices
    {0, 3, 4},  // triangle indices
    {0, 1, 16}, // winged edges
    {0, 1, 8},  // polygons
};

// The effect's writable slot for each buffer. One index picks the shape, this name and the entry
// in m_buffers, so the three must keep the same order.
const char* const kTubeWritten[ExtrudedSplineGeometryNode::kBufferCount] = {
    "RWPOSITIONBUFFER",      "RWNORMALBUFFER",     "RWCOLOURBUFFER",          "RWUVBUFFER", "RWLINEINDEXBUFFER",
    "RWTRIANGLEINDEXBUFFER", "RWWINGEDEDGEBUFFER", "RWPOLYOFFSETCOUNTBUFFER",
};

// A linked source as the generation reads it.
struct TubeSource {
    // Null means the source is unusable. When it is set, exactly one of the two pointers below is
    // set as well, which is why GenerateGeometry uses m_spline without a check once m_trail is
    // null.
    D3D11::StructuredBuffer* m_records = nullptr;
    SplineNode* m_spline = nullptr;
    NodeTrailNode* m_trail = nullptr;
};

// A missing or disabled node gives an empty source. The cast goes from the scene graph's spline
// type to this namespace's SplineNode, which has the point buffer; a spline of another class fails
// the cast and counts as unusable.
TubeSource SourceOf(Scenegraph::BaseNode* node)
{
    TubeSource s;
    if (!node || !node->m_enabled) return s;
    if (node->IsKindOf(NodeTrailNode::kTypeId)) {
        s.m_trail = static_cast<NodeTrailNode*>(node);
        s.m_records = s.m_trail->GetPointBuffer();
    } else if (node->IsKindOf(Scenegraph::SplineNode::kTypeId)) {
        s.m_spline = dynamic_cast<SplineNode*>(node);
        s.m_records = s.m_spline ? s.m_spline->GetPointBuffer() : nullptr;
    }
    return s;
}

// The first box replaces the bounds instead of joining them, so their initial zeros do not pull
// the origin in: points at x = 5 and x = 7 give 5 to 7, not 0 to 7.
void GrowBounds(float bounds[6], const float lo[3], const float hi[3], bool& first)
{
    for (int c = 0; c < 3; ++c) {
        bounds[c] = first ? lo[c] : std::min(bounds[c], lo[c]);
        bounds[3 + c] = first ? hi[c] : std::max(bounds[3 + c], hi[c]);
    }
    first = false;
}

} // namespace

void ExtrudedSplineGeometryRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The destructor clears m_node, so a job that outlives its node does nothing.
    if (m_node) m_node->GenerateGeometry(context, manager);
}

ExtrudedSplineGeometryNode::ExtrudedSplineGeometryNode()
{
    m_splineSources.AddAcceptedType(Scenegraph::SplineNode::kPrime);
    m_splineSources.AddAcceptedType(NodeTrailNode::kPrime);
    for (uint32_t id : kMaterialTypeIds) m_materialInput.AddAcceptedType(id);
    Scenegraph::DeclareParameters(*this, kExtrudedSplineGeometryNodeParameters);
    using P = TessarineResource::MaterialParameters;
    m_material.m_modes[P::kLit] = 1;
    m_material.m_modes[P::kCastsShadows] = 1;
    // Either shared effect may be null here when there is no device yet; Render asks again.
    m_sharedGeneratorShader = AcquireGeneratorEffect(kEffectName);
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    m_renderJob = new ExtrudedSplineGeometryRenderJob(this);
    m_lineGeometry = new BaseGeometry();
    m_lineGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    m_triangleGeometry = new BaseGeometry();
    m_triangleGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
}

// The count buffers were created by this node and are released, while the frame buffers were
// borrowed and go back through ReleaseFrameResources. The job is detached before its release,
// because another holder may still execute it. The shared effects are given up just when they were
// acquired, which keeps their use counts balanced.
ExtrudedSplineGeometryNode::~ExtrudedSplineGeometryNode()
{
    ReleaseFrameResources();
    for (D3D11::StructuredBuffer* b : m_countBuffers)
        if (b) b->Release();
    if (m_renderJob) {
        m_renderJob->m_node = nullptr;
        m_renderJob->Release();
    }
    if (m_lineGeometry) m_lineGeometry->Release();
    if (m_triangleGeometry) m_triangleGeometry->Release();
    if (m_sharedGeneratorShader) ReleaseGeneratorEffect(kEffectName);
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

// A shader set on this node wins over the shared one. Null when there is neither; Render then
// queues no generation.
BaseShader* ExtrudedSplineGeometryNode::GetGeneratorShader() const
{
    return m_generatorShader ? m_generatorShader : m_sharedGeneratorShader;
}

int32_t ExtrudedSplineGeometryNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_splineSources);
    out.PushBack(&m_materialInput);
    // The 2 stands for the inputs pushed above; a new input has to raise it.
    return 2 + Node::GetNodeInputs(out);
}

// Writes the clamped values back through the references and reports whether either changed.
// PrepareBuffers passes the node's own settings, so a radial count of 1 becomes 2 for good, not
// just for the frame.
bool ExtrudedSplineGeometryNode::ClampSegments(int32_t& radial, int32_t& along)
{
    const int32_t r = std::clamp(radial, 2, kMaxRadialSegments), s = std::clamp(along, 2, kMaxSplineSegments);
    const bool changed = r != radial || s != along;
    radial = r;
    along = s;
    return changed;
}

// A ring takes radial * sources vertices and a tube needs along + 1 rings. If that passes the
// limit, the rings that fit, less one, are the segments: with a limit of 1000, 8 radial segments
// and 5 sources, a ring is 40 vertices, 25 rings fit and 24 segments remain. Zero inputs count as
// 1, which avoids a division by zero, and the products are 64-bit so that they cannot wrap before
// the comparison. A reduced result is at least 2.
uint32_t ExtrudedSplineGeometryNode::SegmentsWithinCapacity(uint32_t radial, uint32_t along, uint32_t sources)
{
    const uint64_t ring = uint64_t(std::max(radial, 1u)) * std::max(sources, 1u);
    if (ring * (uint64_t(along) + 1) <= kMaxVertices) return along;
    const uint64_t fit = kMaxVertices / ring;
    return uint32_t(std::max<uint64_t>(fit > 1 ? fit - 1 : 0, 2));
}

float ExtrudedSplineGeometryNode::TrailTailTime(double totalTime, float maxVisibleAge)
{
    return float(totalTime - double(std::max(maxVisibleAge, 0.1f)));
}

// Clearing the counts along with the buffers also disarms a job that is still queued:
// GenerateGeometry returns when there are no positions or rows.
void ExtrudedSplineGeometryNode::ReleaseFrameResources()
{
    for (D3D11::StructuredBuffer*& b : m_buffers) {
        OC::GiveBack(b);
        b = nullptr;
    }
    OC::GiveBack(m_previousPositions);
    m_previousPositions = nullptr;
    m_triangleCount = m_vertexCount = m_rowCount = 0;
}

void ExtrudedSplineGeometryNode::ProcessFrame(Scenegraph::RenderContext* context,
                                              Scenegraph::BaseRenderManager* manager)
{
    Node::ProcessFrame(context, manager);
    const float time = context ? context->m_time : 0.0f;
    // A node that is disabled or outside its time range holds no borrowed buffers. A missing
    // context counts as time 0.
    if (!m_enabled || !IsInRangeAt(time)) ReleaseFrameResources();
}

// Returns the number of usable sources, which is the number of tubes, and sums the sizes of their
// record buffers. That sum is capacity, not points in use, so a source whose buffer is still empty
// adds a tube but no records.
uint32_t ExtrudedSplineGeometryNode::CountSources(uint64_t& records)
{
    uint32_t n = 0;
    records = 0;
    for (uint32_t i = 0; i < m_splineSources.GetNumLinks(); ++i) {
        const TubeSource s = SourceOf(m_splineSources.GetNode(i));
        if (!s.m_records) continue;
        ++n;
        records += s.m_records->GetElementCount();
    }
    return n;
}

// The line list has one line for each triangle, hence 2 indices against 3 and the same primitive
// count. These factors have to agree with the index rows of kTubeShapes.
void ExtrudedSplineGeometryNode::SetGeometryCounts()
{
    m_triangleGeometry->m_vertexCount = m_vertexCount;
    m_triangleGeometry->m_primitiveCount = m_triangleCount;
    m_triangleGeometry->m_indexCount = 3 * m_triangleCount;
    m_lineGeometry->m_vertexCount = m_vertexCount;
    m_lineGeometry->m_primitiveCount = m_triangleCount;
    m_lineGeometry->m_indexCount = 2 * m_triangleCount;
}

// Returns true when a complete set of buffers is ready to be filled. On false, the counts are 0
// and m_buffers is empty, so Render draws nothing.
bool ExtrudedSplineGeometryNode::PrepareBuffers()
{
    // The order matters: the older positions go back first, then the last ones move over, and
    // their slot is cleared so that the loop below does not give them back too.
    OC::GiveBack(m_previousPositions);
    m_previousPositions = m_buffers[kPositions];
    m_buffers[kPositions] = nullptr;
    for (D3D11::StructuredBuffer*& b : m_buffers) {
        OC::GiveBack(b);
        b = nullptr;
    }
    m_triangleCount = m_vertexCount = m_rowCount = 0;

    // The clamp runs on each call; the flag just keeps the warning from repeating. The capacity
    // warning below works the same way.
    if (ClampSegments(m_numRadialSegments, m_numSplineSegments) && !m_segmentsLogged) {
        TESS_LOG(Core::LogLevel::Warning, kExtrudedSplineSource, "segments within range")
            << "ExtrudedSplineGeometryNode: segments held to " << m_numRadialSegments << " radial and "
            << m_numSplineSegments << " along";
        m_segmentsLogged = true;
    }
    uint64_t records = 0;
    const uint32_t n = CountSources(records);
    if (n == 0 || records == 0) return false;

    const uint32_t R = uint32_t(m_numRadialSegments);
    const uint32_t S = SegmentsWithinCapacity(R, uint32_t(m_numSplineSegments), n);
    if (S != uint32_t(m_numSplineSegments) && !m_capacityLogged) {
        TESS_LOG(Core::LogLevel::Warning, kExtrudedSplineSource, "vertices <= kMaxVertices")
            << "ExtrudedSplineGeometryNode: " << n << " tubes of " << R << " x " << m_numSplineSegments
            << " segments pass " << kMaxVertices << " vertices; made with " << S << " segments along";
        m_capacityLogged = true;
    }
    // Kept for GenerateGeometry, which runs later and must dispatch for the sizes these buffers
    // were made with. The length can be less than m_numSplineSegments after the capacity cut.
    m_rowCount = n;
    m_segmentsAlong = S;
    // S segments need S + 1 rings, and each of the S * R quads of a tube is two triangles: R = 8,
    // S = 10 and n = 2 give 8 * 11 * 2 = 176 vertices and 10 * 8 * 2 * 2 = 320 triangles.
    m_vertexCount = R * (S + 1) * n;
    m_triangleCount = S * R * n * 2;
    SetGeometryCounts();

    for (int b = 0; b < kBufferCount; ++b) {
        const TubeBufferShape& shape = kTubeShapes[b];
        m_buffers[b] = OC::Borrow(shape.m_perVertex * m_vertexCount + shape.m_perTriangle * m_triangleCount,
                                  shape.m_size);
        // The set is complete or empty. Later code tests just the positions and takes the other
        // buffers for granted.
        if (!m_buffers[b]) {
            ReleaseFrameResources();
            return false;
        }
    }
    // Vertices, triangle indices, line indices, and triangle indices once more; FillObjectInstance
    // hands out entries 0 and 3.
    const uint32_t counts[kCountBuffers] = {m_vertexCount, 3 * m_triangleCount, 2 * m_triangleCount,
                                            3 * m_triangleCount};
    for (int c = 0; c < kCountBuffers; ++c) {
        // Made once and rewritten on each call. One that cannot be created stays null and is tried
        // again next time, without failing the frame.
        if (!m_countBuffers[c]) {
            auto* buffer = new D3D11::StructuredBuffer();
            if (!buffer->Create(4, 4, true, false, nullptr)) {
                buffer->Release();
                continue;
            }
            m_countBuffers[c] = buffer;
        }
        if (auto* words = static_cast<uint32_t*>(m_countBuffers[c]->Lock())) {
            words[0] = counts[c];
            words[1] = words[2] = words[3] = 0;
            m_countBuffers[c]->Unlock();
        }
    }
    return true;
}

// Works in three steps: the records of each source are gathered into one point buffer, vertices
// and then indices are generated from it with one row per tube, and the deformers bend the result.
// The first check covers buffers that were given back after the job was queued.
void ExtrudedSplineGeometryNode::GenerateGeometry(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = GetGeneratorShader();
    if (!effect || !context || !m_buffers[kPositions] || m_rowCount == 0) return;

    // The records of each usable source, at most the rows the buffers hold.
    std::vector<TubeSource> sources;
    uint64_t total = 0;
    float bounds[6] = {0, 0, 0, 0, 0, 0};
    bool first = true;
    for (uint32_t i = 0; i < m_splineSources.GetNumLinks() && sources.size() < m_rowCount; ++i) {
        const TubeSource s = SourceOf(m_splineSources.GetNode(i));
        if (!s.m_records) continue;
        sources.push_back(s);
        total += s.m_records->GetElementCount();
        if (s.m_trail) {
            const float* b = s.m_trail->GetTrailBounds();
            // A trail without points is left out, as its box would say nothing about the tube.
            if (s.m_trail->GetPointCount() > 0) GrowBounds(bounds, b, b + 3, first);
        } else {
            for (int32_t k = 0; k < s.m_spline->GetNumKnots(); ++k) {
                const Core::Vector3& p = s.m_spline->GetKnot(k).position;
                const float at[3] = {p.x, p.y, p.z};
                GrowBounds(bounds, at, at, first);
            }
        }
    }
    // Checked in 64 bits before the cast to uint32_t below. The total counts whole record buffers,
    // so it is an upper bound for the points gathered.
    if (sources.empty() || total == 0 || total > OC::kMaxElements) return;
    D3D11::StructuredBuffer* points = OC::Borrow(uint32_t(total), sizeof(SplineStruct));
    if (!points) return;

    const uint32_t R = uint32_t(m_numRadialSegments), S = m_segmentsAlong;
    OC::Bind(effect, "RWSPLINEPOINTBUFFER", points);
    FeedParameters(effect, *this, kExtrudedSplineGeometryNodeParameters);
    OC::BindFloat(effect, "TIMEDELTA", context->m_deltaTime);
    OC::BindUInt(effect, "NUMRADIALSEGMENTS", R);
    OC::BindUInt(effect, "NUMSPLINESEGMENTS", S);
    // Fade durations are sent as at least 0.01, even when set to 0.
    OC::BindFloat(effect, "FADEHEADTIME", std::max(m_fadeFrontDuration.GetValue(), 0.01f));
    OC::BindFloat(effect, "FADETAILTIME", std::max(m_fadeBackDuration.GetValue(), 0.01f));

    // Each row sweeps its own records: (first, count) per source.
    std::vector<uint32_t> rows;
    uint32_t offset = 0;
    // Single values for the whole dispatch, not per tube: looping ends up as the last source's,
    // isTrail stays 1 after any trail, and tailTime is that of the last trail.
    int32_t looping = 0, isTrail = 0;
    float tailTime = 0.0f;
    for (const TubeSource& s : sources) {
        uint32_t count = 0, from = 0;
        if (s.m_trail) {
            tailTime = TrailTailTime(s.m_trail->GetTotalTime(), m_maxVisibleAge.GetValue());
            from = s.m_trail->FindTailPointIndex(tailTime);
            count = uint32_t(std::max(s.m_trail->GetPointCount(), 0));
            looping = 0;
            isTrail = 1;
        } else {
            count = s.m_spline->GetPointCount();
            looping = s.m_spline->IsClosed() ? 1 : 0;
        }
        // The count is held to the buffer first and the start to the count second, so count - from
        // cannot wrap below zero and the gathered points stay within the total borrowed above.
        count = std::min(count, s.m_records->GetElementCount());
        from = std::min(from, count);
        OC::Bind(effect, "SPLINENODEBUFFER", s.m_records);
        OC::BindUInt(effect, "SPLINEPOINTOFFSET", offset);
        OC::BindUInt(effect, "NUMSPLINEPOINTS", count);
        OC::BindUInt(effect, "INSPLINEPOINTOFFSET", from);
        OC::Run(effect, "GetSplineNodePoints", count, context);
        // Rows pack the points without gaps. A trail of 10 points with its tail at index 3 gives
        // the row (0, 7), and a spline of 5 points after it gives (7, 5), leaving offset at 12.
        rows.push_back(offset);
        rows.push_back(count - from);
        offset += count - from;
    }
    OC::Bind(effect, "SPLINENODEBUFFER", nullptr);
    // Released as a writable buffer before it is bound for reading below; Direct3D 11 does not
    // allow both at once.
    OC::Bind(effect, "RWSPLINEPOINTBUFFER", nullptr);
    // A closed spline has no head or tail to fade, so both fades are sent as 0. The values sent
    // are also kept in members.
    m_sentFadeScale = looping ? 0 : m_fadeScale;
    m_sentFadeAlpha = looping ? 0 : m_fadeAlpha;
    m_sentLooping = looping;
    OC::BindUInt(effect, "FADESCALE", uint32_t(m_sentFadeScale));
    OC::BindUInt(effect, "FADEALPHA", uint32_t(m_sentFadeAlpha));
    OC::BindFloat(effect, "SPLINETAILTIME", tailTime);
    OC::BindUInt(effect, "ISNODETRAIL", uint32_t(isTrail));

    // The job runs apart from Render, so the context may hold another object's matrices by now.
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    // A row is two 32-bit words, hence the 8 bytes.
    D3D11::StructuredBuffer* rowBuffer = OC::Make(uint32_t(sources.size()), 8, rows.data());
    OC::Bind(effect, "SPLINEPOINTBUFFER", points);
    OC::Bind(effect, "SPLINEROWBUFFER", rowBuffer);
    const uint32_t n = uint32_t(sources.size());
    OC::BindUInt(effect, "NUMSPLINES", n);
    // This slot held one source's count during the gathering; from here on it is the total over
    // the tubes.
    OC::BindUInt(effect, "NUMSPLINEPOINTS", offset);
    OC::BindUInt(effect, "SPLINELOOPING", uint32_t(looping));

    SetGeometryCounts();
    const float radius = m_radius.GetValue();
    // The box is built from knots or trail bounds, which lie on the centre line, so it grows by
    // the radius on each side. FillObjectInstance and DrawInViewport use this box; the lines get a
    // fixed large one.
    const float lo[3] = {bounds[0] - radius, bounds[1] - radius, bounds[2] - radius};
    const float hi[3] = {bounds[3] + radius, bounds[4] + radius, bounds[5] + radius};
    m_triangleGeometry->SetBounds(lo, hi);
    const float farLo[3] = {-10000.0f, -10000.0f, -10000.0f}, farHi[3] = {10000.0f, 10000.0f, 10000.0f};
    m_lineGeometry->SetBounds(farLo, farHi);

    if (rowBuffer) {
        for (int b : {kPositions, kNormals, kColours, kUVs, kWingedEdges}) OC::Bind(effect, kTubeWritten[b], m_buffers[b]);
        // One row of groups per tube. Vertices cover the S + 1 rings, indices the S segments
        // between them. Winged edges are written in both passes, so they are bound for each.
        CloneSetRendering::RunGroups(effect, "GenerateVertices", CloneSetRendering::Groups(S + 1, 64), n, 1, context);
        for (int b : {kPositions, kNormals, kColours, kUVs, kWingedEdges}) OC::Bind(effect, kTubeWritten[b], nullptr);
        for (int b : {kLineIndices, kTriangleIndices, kPolygons, kWingedEdges})
            OC::Bind(effect, kTubeWritten[b], m_buffers[b]);
        CloneSetRendering::RunGroups(effect, "GenerateIndices", CloneSetRendering::Groups(S, 64), n, 1, context);
        for (int b : {kLineIndices, kTriangleIndices, kPolygons, kWingedEdges}) OC::Bind(effect, kTubeWritten[b], nullptr);
    }
    // The slots are cleared before the buffers go, so that the effect keeps no reference to memory
    // the next borrower may use. The points were borrowed and go back; the row buffer was made
    // here and is released.
    OC::Bind(effect, "SPLINEPOINTBUFFER", nullptr);
    OC::Bind(effect, "SPLINEROWBUFFER", nullptr);
    if (rowBuffer) rowBuffer->Release();
    OC::GiveBack(points);
    ApplyDeformers(context, manager);
}

// Needs finished positions and normals, so it comes last in the generation. Without child nodes
// there is nothing to run, and false is returned.
bool ExtrudedSplineGeometryNode::ApplyDeformers(RenderContext* context, RenderManager* manager)
{
    if (!context || !m_buffers[kPositions] || GetNumChildren() == 0) return false;
    ObjectGeometryState& g = context->m_objectDeformContext;
    const GG::VertexBuffers own{m_buffers[kPositions], m_buffers[kNormals], m_buffers[kUVs], nullptr};
    const bool ran = GG::ApplyDeformers(*this, context, manager, m_deformEffect.Get(), m_vertexCount, own, m_deform);
    // The tube is bent in place: the draw and the readers see the result.
    if (ran && g.m_objectPositionBuffer && g.m_objectPositionBuffer != m_buffers[kPositions])
        OC::Copy(m_buffers[kPositions], g.m_objectPositionBuffer);
    if (ran && g.m_vertexNormalBuffer && g.m_vertexNormalBuffer != m_buffers[kNormals])
        OC::Copy(m_buffers[kNormals], g.m_vertexNormalBuffer);
    // The deform state belongs to the context and is shared with other draws, so it must not keep
    // pointing at this node's buffers.
    g.Reset();
    return ran;
}

// Describes the tube to object compute passes. The record refers to this frame's buffers, which
// the next PrepareBuffers replaces, and to the node's own m_material, so it must not be used
// beyond either. Winged edges and polygons both number one per triangle, as in kTubeShapes.
bool ExtrudedSplineGeometryNode::FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool,
                                                    float)
{
    GG::InstanceSource source;
    source.m_own = {m_buffers[kPositions], m_buffers[kNormals], m_buffers[kUVs], m_buffers[kColours]};
    source.m_wingedEdges = m_buffers[kWingedEdges];
    source.m_triangleIndices = m_buffers[kTriangleIndices];
    source.m_vertexCount = m_vertexCount;
    source.m_triangleCount = m_triangleCount;
    source.m_wingedEdgeCount = m_triangleCount;
    m_triangleGeometry->GetBounds(source.m_bounds);
    // The generation ran the deformers on the buffers already.
    if (!GG::FillObjectInstance(record, context, false, *this, m_deformEffect, m_deform, source)) return false;
    record.m_polygonListBuffer = m_buffers[kPolygons];
    record.m_polygonIndexBuffer = m_buffers[kTriangleIndices];
    record.m_polygonCount = m_triangleCount;
    record.m_vertexCountBuffer = m_countBuffers[0];
    record.m_triangleCountBuffer = m_countBuffers[3];
    record.m_material = &m_material;
    return true;
}

void ExtrudedSplineGeometryNode::Render(Scenegraph::RenderContext* baseContext,
                                        Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // A node made before the device takes the shared effects once there is one.
    if (!m_defaultUberShader) m_defaultUberShader = Shader::AcquireDefaultUberShader();
    if (!m_sharedGeneratorShader) m_sharedGeneratorShader = AcquireGeneratorEffect(kEffectName);
    if (!m_enabled || !context || !manager) return;
    TESS_ASSERT(m_renderJob, "ExtrudedSplineGeometryNode.cpp");
    if (!m_renderJob) return;
    // PrepareBuffers comes last in the condition because it gives the present buffers away: it
    // must not run while the job is still in use or without a shader to fill new ones. If the job
    // is busy, the draw below goes on with the buffers already there.
    if (GetGeneratorShader() && m_renderJob->GetUsageCount() == 0 && PrepareBuffers())
        manager->AddPreRenderOperation(m_renderJob);

    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    if (!m_buffers[kPositions] || !m_defaultUberShader) return;

    context->m_drawSettings.Reset();
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    // Texture coordinates are two floats, which the uber shader does not read.
    const GG::VertexBuffers own{m_buffers[kPositions], m_buffers[kNormals], nullptr, m_buffers[kColours]};
    GG::SetDrawOverrides(g, own);
    // Previous positions are usable just when they match vertex for vertex. After a change in
    // segments or sources the sizes differ, and none are passed for that frame.
    const bool previous = m_previousPositions && m_previousPositions->GetElementCount() == m_vertexCount;
    g.m_previousPositionBuffer = previous ? m_previousPositions : nullptr;
    g.m_indexBuffer = m_buffers[kTriangleIndices];
    g.m_wingedEdgeBuffer = m_buffers[kWingedEdges];
    g.m_tessellation = 0;
    const TessarineResource::MaterialParameters& material = GG::ChooseMaterial(m_materialInput, m_material, context);
    const int32_t savedDrawEnabled = context->m_drawEnabled;
    // Hides the triangles without leaving early, since the lines have their own visibility and
    // switch drawing on again below. EndDraw gets the saved value.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    Shader* shader = m_defaultUberShader;

    if (m_drawTriangles && context->m_materialState.m_colour[3] > 0.0f) {
        GG::UseStateStreams(*m_triangleGeometry, g);
        m_triangleGeometry->m_indices = m_buffers[kTriangleIndices];
        if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_triangleGeometry, shader)) {
            GG::ApplyMaterialToElement(*element, material, m_material, this);
            // Not culled by its box: GenerateGeometry sets that box, and the job may not have run
            // yet when the element is added.
            element->m_frustumCull = false;
        }
    }
    if (m_lineMaterial.m_visible.GetValue() > 0.001f) {
        context->m_drawEnabled = 1;
        context->m_materialState.SetLineMaterial(m_lineMaterial);
        g.SetLineMaterial(m_lineMaterial);
        // The state still points at the triangle indices from the draw above, so the line indices
        // have to replace them before the streams are set up.
        g.m_indexBuffer = m_buffers[kLineIndices];
        GG::UseStateStreams(*m_lineGeometry, g);
        m_lineGeometry->m_indices = m_buffers[kLineIndices];
        if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_lineGeometry, shader)) {
            element->m_node = this;
            element->m_blended = true;
            element->m_oit = false;
            element->m_lit = false;
            element->m_castsShadows = false;
            element->m_frustumCull = false;
            element->m_techniqueName = m_lineMaterial.m_expanded != 0 ? "LinesExpandedDefault" : "LinesDefault";
        }
    }
    GG::EndDraw(context, savedDrawEnabled);
}

void ExtrudedSplineGeometryNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    // Without positions nothing was generated, and the box would be left over from an earlier
    // frame.
    if (!m_buffers[kPositions]) return;
    GG::DrawBounds(static_cast<RenderContext*>(context), m_boundingBoxDrawer, m_triangleGeometry, m_worldMatrix);
}

} // namespace Tessarine::Fwd
