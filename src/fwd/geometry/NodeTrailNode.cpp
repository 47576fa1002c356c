/*
 * Grows a trail of points in a GPU buffer through compute passes, and keeps the time stamps, last
 * two points, up vector and bounds on the CPU. Render drives it: it calls UpdateTrail, which may
 * Reset, then either adds a point through Append (which can end in Prune) or rewrites the newest
 * one; after that Render queues the line element. m_pointCount ties the two sides together: buffer
 * record i and m_times[i] belong to the same point, so a change that adds, drops or shifts points
 * must do so in both. There is no buffer or time stamp until UpdateTrail has run.
 */
#include "fwd/geometry/NodeTrailNode.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/geometry/GeneratorEffects.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shaders/cloners/CloneSourceRecords.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_nodeTrailNodeListed =
        Scenegraph::ListParameterTable("NodeTrailNode", kNodeTrailNodeParameters);

} // namespace

namespace OC = ObjectCompute;
using Core::Vector3;

namespace {

// The largest finite float. EmptyBounds puts the minimum at it and the maximum at its negative, an
// inverted box that any real point replaces.
constexpr float kEmptyMinimum = 3.4028235e38f;

void SetFloat3(BaseShader* effect, const char* semantic, const Vector3& v)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) {
        const float values[3] = {v.x, v.y, v.z};
        p->SetFloat3(values);
    }
}

// The closest points of the lines p + s d and q + t e: true, with s and t,
// unless the lines are parallel.
bool ClosestOnLines(const Vector3& p, const Vector3& d, const Vector3& q, const Vector3& e, float& s, float& t)
{
    const Vector3 w = p - q;
    const float a = Dot(d, d), b = Dot(d, e), c = Dot(e, e), dw = Dot(w, d), ew = Dot(w, e);
    // Equals the squared length of the cross product of d and e, so zero means parallel. The
    // comparison is exact: nearly parallel lines still pass and can give very large s and t.
    const float k = a * c - b * b;
    if (k == 0.0f) return false;
    s = (b * ew - c * dw) / k;
    t = (a * ew - b * dw) / k;
    return true;
}

// The up-vector test: does the line through C along N come within 0.001 of
// the line through B along U at a point within the half-width of either?
bool CrossesWithin(const Vector3& B, const Vector3& C, const Vector3& N, const Vector3& U, float h)
{
    float s = 0.0f, t = 0.0f;
    if (!ClosestOnLines(C, N, B, U, s, t)) return false;
    const bool inside = (s > 0.0f && s < h) || (t > 0.0f && t < h);
    // Skew lines have closest points too, so the two points must also nearly coincide to count as
    // a crossing.
    return inside && ((C + N * s) - (B + U * t)).Length() < 0.001f;
}

} // namespace

NodeTrailNode::NodeTrailNode()
{
    Scenegraph::DeclareParameters(*this, kNodeTrailNodeParameters);
    EmptyBounds();
    m_sharedShader = AcquireGeneratorEffect(kEffectFile);
    m_lineGeometry = new BaseGeometry();
    m_lineGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    m_lineGeometry->m_vertexCount = 2 * kCapacity;
    m_lineGeometry->m_primitiveCount = kCapacity;
    // Stands in until the first point sets the real bounds in UpdateTrail.
    const float lo[3] = {-1.0f, -1.0f, -1.0f}, hi[3] = {1.0f, 1.0f, 1.0f};
    m_lineGeometry->SetBounds(lo, hi);
}

NodeTrailNode::~NodeTrailNode()
{
    OC::GiveBack(m_pointBuffer);
    if (m_lineGeometry) m_lineGeometry->Release();
    if (m_sharedShader) ReleaseGeneratorEffect(kEffectFile);
}

int32_t NodeTrailNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_trailSourceNode);
    return 1 + Node::GetNodeInputs(out);
}

void NodeTrailNode::EmptyBounds()
{
    for (int c = 0; c < 3; ++c) {
        m_trailBounds[c] = kEmptyMinimum;
        m_trailBounds[3 + c] = -kEmptyMinimum;
    }
}

// The buffer is null before the first update and after Reset, with a count of 0. The matrix
// pointer refers to this node's own member, so it holds only while the node lives.
void NodeTrailNode::GetTrailPath(D3D11::StructuredBuffer*& points, uint32_t& count, const Core::Matrix44*& world)
{
    points = m_pointBuffer;
    count = uint32_t(std::max(m_pointCount, 0));
    world = &m_worldMatrix;
}

void NodeTrailNode::Reset()
{
    m_totalTime = 0.0;
    OC::GiveBack(m_pointBuffer);
    // Null makes the next UpdateTrail borrow and clear a new buffer; a stale pointer would let it
    // write to one already given back.
    m_pointBuffer = nullptr;
    m_lastPoint = Vector3(0, 0, 0);
    m_pointBeforeLast = Vector3(0, 0, 0);
    // The first point takes m_up as it stands, so each new trail starts from this direction.
    m_up = Vector3(0, 1, 0);
    m_pointCount = 0;
    EmptyBounds();
    std::fill(m_times.begin(), m_times.end(), 0.0f);
}

uint32_t NodeTrailNode::FindTailPointIndex(float tailTime) const
{
    // m_times is empty before the first update and holds kCapacity entries after it, so its size
    // says nothing about how many are in use.
    return FindTailPointIndex(m_times.data(), m_times.empty() ? 0 : m_pointCount, tailTime);
}

// Needs times in ascending order, which Append gives by stamping from a clock that never runs
// backwards between resets.
uint32_t NodeTrailNode::FindTailPointIndex(const float* times, int32_t count, float tailTime)
{
    if (!times || count <= 1 || times[0] >= tailTime) return 0;
    if (tailTime >= times[count - 1]) return uint32_t(count - 1);
    int32_t low = 0, high = count - 1;
    // Halving keeps times[low] <= tailTime < times[high]; the early returns above establish it for
    // the whole range.
    while (high - low > 10) {
        const int32_t mid = (low + high) / 2;
        if (times[mid] > tailTime)
            high = mid;
        else
            low = mid;
    }
    // The entry before the first later one is the answer: times 0, 1, 2, 3 with a tail of 1.5 stop
    // at index 2 and give 1. Of equal times the last is taken.
    for (int32_t i = low; i <= high; ++i)
        if (times[i] > tailTime) return uint32_t(i > 0 ? i - 1 : 0);
    return uint32_t(high);
}

Vector3 NodeTrailNode::NextUpVector(const Vector3& B, const Vector3& C, const Vector3& U, float halfWidth)
{
    const Vector3 T = (C - B).Normalised();
    const Vector3 S = Cross(U, T).Normalised();
    // N is U with its part along the path direction T removed, so it stays perpendicular to the
    // new segment and as near to U as that allows.
    Vector3 N = Cross(T, S).Normalised();
    const float h = halfWidth;
    const Vector3 d1 = (B + U * h - C).Normalised();
    const Vector3 d2 = -(B - U * h - C).Normalised();
    // On a tight turn the new cross line would cut the previous one, so N is tilted to pass
    // through its tip, B + U * h. With B = (0, 0, 0), C = (0.1, 0.2, 0), U = (0, 1, 0) and h =
    // 0.5, N starts as (-0.894, 0.447, 0) and meets U's line at height 0.25, inside 0.5; it
    // becomes (-0.316, 0.949, 0). The next line does the same for the opposite tip, B - U * h.
    if (CrossesWithin(B, C, N, U, h)) N = d1;
    if (CrossesWithin(B, C, -N, -U, h)) N = d2;
    return N;
}

void NodeTrailNode::UpdateTrail(RenderContext* context)
{
    if (!context) return;
    BaseShader* shader = GetShader();
    const float reset = m_resetTime.GetValue();
    // Fires on the rising edge only: values 0, 0.6, 0.8, 0.2, 0.5 reset at 0.6 and again at 0.5,
    // so a held value doesn't empty the trail every frame.
    if (reset >= 0.5f && m_previousReset < 0.5f) Reset();
    m_previousReset = reset;

    const Scenegraph::BaseNode* source = m_trailSourceNode.GetNumLinks() > 0 ? m_trailSourceNode.GetNode(0) : this;
    if (!source) source = this;
    const Vector3 C(source->m_worldMatrix.m[3][0], source->m_worldMatrix.m[3][1], source->m_worldMatrix.m[3][2]);

    if (!m_pointBuffer) {
        m_pointBuffer = OC::Borrow(kCapacity, sizeof(SplineStruct));
        if (!m_pointBuffer) return;
        m_pointBuffer->ClearUnorderedAccessView(0);
        m_pointCount = 0;
    }
    if (m_times.empty()) m_times.assign(kCapacity, 0.0f);

    const float frameTime = context->m_deltaTime;
    const float radiusScale = m_splineRadiusScale.GetValue();
    // The first point is taken even while time stands still; later ones need time to advance. A
    // full buffer takes no more, which keeps the index into m_times in range.
    const bool allowed = (frameTime > 0.0f || m_pointCount == 0) && m_pointCount < int32_t(kCapacity);
    // m_lastPoint changes only in Append, not when the newest point is moved below, so slow motion
    // adds up: steps of 0.002 give a new point on the third frame, at 0.006.
    const bool moved = m_pointCount == 0 || (C - m_lastPoint).Length() >= kMinStep;
    if (allowed && moved) {
        for (int c = 0; c < 3; ++c) {
            const float v = c == 0 ? C.x : (c == 1 ? C.y : C.z);
            m_trailBounds[c] = m_pointCount == 0 ? v : std::min(m_trailBounds[c], v);
            m_trailBounds[3 + c] = m_pointCount == 0 ? v : std::max(m_trailBounds[3 + c], v);
        }
        m_bounds = Core::BoundingBox(Vector3(m_trailBounds[0], m_trailBounds[1], m_trailBounds[2]),
                                     Vector3(m_trailBounds[3], m_trailBounds[4], m_trailBounds[5]));
        // These bounds only grow until Reset; pruning old points doesn't shrink them.
        m_lineGeometry->SetBounds(m_trailBounds, m_trailBounds + 3);
        if (!OC::HasTechnique(shader, "AppendPoint")) return;
        Append(context, shader, C, radiusScale);
    } else if (m_pointCount > 0 && frameTime >= 0.0f && OC::HasTechnique(shader, "UpdatePoint")) {
        OC::Bind(shader, "RWSPLINEBUFFER", m_pointBuffer);
        SetFloat3(shader, "NEWPOINT", C);
        OC::BindFloat(shader, "NEWPOINTTIME", float(m_totalTime));
        OC::BindUInt(shader, "NEWPOINTINDEX", uint32_t(m_pointCount - 1));
        OC::BindFloat(shader, "NEWRADIUSSCALE", radiusScale);
        OC::BindUInt(shader, "NUMPOINTS", uint32_t(m_pointCount));
        OC::Run(shader, "UpdatePoint", 1, context);
        OC::Bind(shader, "RWSPLINEBUFFER", nullptr);
    }
    // Advanced after the stamp, so the first point of a new trail has time 0. The sum is a double
    // so that small frame times aren't lost in a long run.
    if (frameTime > 0.0f) m_totalTime += frameTime;
}

void NodeTrailNode::Append(RenderContext* context, BaseShader* shader, const Vector3& C, float radiusScale)
{
    // The up vector must be found before m_lastPoint moves on to C, as it needs the previous
    // point.
    const Vector3 up = m_pointCount == 0 ? m_up : NextUpVector(m_lastPoint, C, m_up, 0.5f * radiusScale);
    m_up = up;
    const Vector3 A = m_pointBeforeLast, B = m_lastPoint;
    OC::Bind(shader, "RWSPLINEBUFFER", m_pointBuffer);
    SetFloat3(shader, "NEWPOINT", C);
    SetFloat3(shader, "NEWUP", up);
    OC::BindFloat(shader, "NEWPOINTTIME", float(m_totalTime));
    OC::BindUInt(shader, "NEWPOINTINDEX", uint32_t(m_pointCount));
    OC::BindFloat(shader, "NEWRADIUSSCALE", radiusScale);
    OC::BindUInt(shader, "NUMPOINTS", uint32_t(m_pointCount));
    // Both tangents belong to B, whose next neighbour is known only now. For points 1 apart on a
    // straight line the outgoing one is about 0.743 long and the incoming one, a fixed share of C
    // - A, about 0.597.
    SetFloat3(shader, "NEWOUTGOINGTANGENT", ((B - A) * 1.185163f + (C - B) * 0.30076295f) * 0.5f);
    SetFloat3(shader, "NEWINCOMINGTANGENT", ((B - A) + (C - B)) * (0.5f * 0.59703696f));
    OC::Run(shader, "AppendPoint", 1, context);
    // Unbound from writing because Prune and Render bind the same buffer for reading, and D3D11
    // doesn't allow both at once.
    OC::Bind(shader, "RWSPLINEBUFFER", nullptr);
    m_times[size_t(m_pointCount)] = float(m_totalTime);
    m_pointCount += 1;
    m_pointBeforeLast = B;
    m_lastPoint = C;
    if (m_pointCount >= kPruneAt && OC::HasTechnique(shader, "PrunePoints")) Prune(context, shader);
}

// Copies into a second buffer and swaps, then shifts the time stamps by the same amount so that
// indices still match. From 64,512 points it leaves 63,488, so the next prune comes 1024 appends
// later. When no buffer can be borrowed nothing changes, and the next append tries again while
// there is room.
void NodeTrailNode::Prune(RenderContext* context, BaseShader* shader)
{
    D3D11::StructuredBuffer* fresh = OC::Borrow(kCapacity, sizeof(SplineStruct));
    if (!fresh) return;
    fresh->ClearUnorderedAccessView(0);
    OC::BindUInt(shader, "NUMPRUNEPOINTS", uint32_t(kPruneCount));
    OC::Bind(shader, "SPLINEBUFFER", m_pointBuffer);
    OC::Bind(shader, "RWSPLINEBUFFER", fresh);
    OC::BindUInt(shader, "NUMPOINTS", uint32_t(m_pointCount));
    OC::Run(shader, "PrunePoints", kCapacity, context);
    OC::Bind(shader, "SPLINEBUFFER", nullptr);
    OC::Bind(shader, "RWSPLINEBUFFER", nullptr);
    OC::GiveBack(m_pointBuffer);
    m_pointBuffer = fresh;
    // Source and destination overlap, hence memmove and not memcpy.
    std::memmove(m_times.data(), m_times.data() + kPruneCount, sizeof(float) * (kCapacity - kPruneCount));
    std::fill(m_times.end() - kPruneCount, m_times.end(), 0.0f);
    m_pointCount -= kPruneCount;
}

void NodeTrailNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    m_lastElement = nullptr;
    // A node made before the device takes the shared effect once there is one.
    if (!m_sharedShader) m_sharedShader = AcquireGeneratorEffect(kEffectFile);
    if (!m_enabled || !context || !manager || !m_sharedShader || !m_lineGeometry) return;
    // Runs before the m_showSpline test, so a hidden trail still records; a disabled node doesn't.
    UpdateTrail(context);
    if (!m_showSpline || !m_pointBuffer || m_pointCount < 3) return;

    // The points are already in world space, so the node's own matrix would move them twice.
    context->m_world.SetIdentity();
    context->m_previousWorld.SetIdentity();
    context->UpdateWorldMatrices();
    // One line between neighbouring points: 3 points give 2 lines and 4 vertices.
    m_lineGeometry->m_primitiveCount = uint32_t(m_pointCount - 1);
    m_lineGeometry->m_vertexCount = 2 * m_lineGeometry->m_primitiveCount;
    BaseShader* shader = m_sharedShader;
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_lineGeometry, shader);
    if (!element) return;
    element->m_node = this;
    element->m_alphaMode = 2;
    element->m_blended = true;
    element->m_castsShadows = false;
    element->m_frustumCull = false;
    element->m_techniqueName = "RenderLines";
    if (D3D11::ShaderTechnique* technique = shader->GetTechnique("RenderLines")) element->AddPassOverride(1, technique);
    element->SetStructuredBuffer("SPLINEBUFFER", m_pointBuffer);
    element->SetInt("NUMPOINTS", m_pointCount);
    m_lastElement = element;
}

void NodeTrailNode::DrawInViewport(Scenegraph::RenderContext* baseContext)
{
    // With no points the line geometry still has its initial box or that of the trail before
    // Reset.
    if (m_pointCount <= 0) return;
    // The line geometry holds the trail's bounds, which are in world space.
    Core::Matrix44 identity;
    identity.SetIdentity();
    GeneratedGeometry::DrawBounds(static_cast<RenderContext*>(baseContext), m_boundingBoxDrawer, m_lineGeometry,
                                  identity);
}

} // namespace Tessarine::Fwd
