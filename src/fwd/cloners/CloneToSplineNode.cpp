/*
 * Spreads clones along a linked spline or node trail by running a compute shader that writes one
 * buffer of clone records. GenerateRecords takes points, count, looping flag and world matrix from
 * the first link, binds them with the node's settings, dispatches, and returns the borrowed
 * buffer. The count flows from the "Num Clones" envelope through GetRequestedClones, which sets
 * both the buffer size and the dispatch size. Effect slots are shared state, so the buffers are
 * unbound again before the method returns.
 */
#include "fwd/cloners/CloneToSplineNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/cloners/TrailPathSource.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "fwd/rigs/SplineNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_cloneToSplineNodeListed =
        Scenegraph::ListParameterTable("CloneToSplineNode", kCloneToSplineNodeParameters);

} // namespace

CloneToSplineNode::CloneToSplineNode()
    : WithParameters(ObjectEffect::kCloneToSpline, "CloneToSplineNode"), m_sourceSpline("Source Spline", 1)
{
    Scenegraph::NameParameters(*this, kCloneToSplineNodeParameters);
    m_sourceSpline.AddAcceptedType(Scenegraph::SplineNode::kTypeId);
    m_sourceSpline.AddAcceptedType(kNodeTrailPrime);
}

CloneToSplineNode::~CloneToSplineNode() = default;

// The return value is the number of inputs pushed, so the two must change together.
int32_t CloneToSplineNode::GetSourceInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceSpline);
    return 1;
}

// Tests the link alone; a source without points is caught later, when GenerateRecords returns
// null.
bool CloneToSplineNode::HasActiveSource(RenderContext& context) { return HasActiveLink(m_sourceSpline, context); }

int64_t CloneToSplineNode::GetRequestedClones() const { return CheckedCount(m_numClones.GetValue()); }

D3D11::StructuredBuffer* CloneToSplineNode::GenerateRecords(RenderContext& c, RenderManager&, uint32_t,
                                                            int64_t& requested)
{
    BaseShader* effect = GetEffect();
    const int64_t n = GetRequestedClones();
    // Set before the early exits, so the caller learns the wanted count even when null comes back.
    requested = n;
    Scenegraph::BaseNode* link = m_sourceSpline.GetNumLinks() ? m_sourceSpline.GetNode(0) : nullptr;
    // A spline hands over its points and looping; a node trail its recorded
    // path (world-space points, never looping).
    D3D11::StructuredBuffer* points = nullptr;
    uint32_t count = 0;
    bool looping = false;
    const Core::Matrix44* world = nullptr;
    // The type id is tested first, then the cast confirms the run-time class; with no link both
    // branches fail and points stays null.
    if (auto* spline = link && link->IsKindOf(Scenegraph::SplineNode::kTypeId) ? dynamic_cast<SplineNode*>(link)
                                                                                : nullptr) {
        points = spline->GetPointBuffer();
        count = spline->GetPointCount();
        looping = spline->IsClosed();
        world = &spline->m_worldMatrix;
    } else if (auto* trail = dynamic_cast<TrailPathSource*>(link)) {
        trail->GetTrailPath(points, count, world);
    }
    if (!effect || n < 1 || !points || count == 0) return nullptr;

    D3D11::StructuredBuffer* records = BorrowCloneBuffer(n);
    if (!records) return nullptr;
    ObjectCompute::Bind(effect, "SPLINEPOINTBUFFER", points);
    BindUInt(effect, "NUMSPLINEPOINTS", count);
    BindUInt(effect, "SPLINELOOPING", looping ? 1 : 0);
    BindUInt(effect, "ISNODETRAIL", 0);
    // Feeds the table rows that name a shader semantic: clone offset, spline offset and use
    // amount. The count, first clone and scale go through BindCloneValues instead.
    FeedParameters(effect, *this, kCloneToSplineNodeParameters);
    BindUInt(effect, "SPLINETIMEMODE", uint32_t(m_splineTimeMode));
    BindUInt(effect, "ROTATIONAXES", uint32_t(m_rotationAxes));
    BindUInt(effect, "STATICSPLINESPREAD", m_staticSpread ? 1 : 0);
    const char* technique = "GenerateCloneTransformsSpline";
    if (effect->GetTechnique(technique)) {
        ObjectCompute::Bind(effect, "RWCLONEINSTANCEBUFFER", records);
        BindCloneValues(effect, n, m_firstClone.GetValue(), m_cloneScale.GetValue());
        BindUInt(effect, "ROTATIONAFFECTSCLONES", uint32_t(m_rotationMode));
        BindUInt(effect, "SCALEAFFECTSCLONES", m_scaleBySpline ? 1 : 0);
        // The points are relative to their source's matrix, so the shader needs that world and not
        // this node's.
        c.m_world = *world;
        c.UpdateWorldMatrices();
        Dispatch(effect, technique, c, GroupsFor(ClampToUInt(n)));
        ObjectCompute::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);
    }
    ObjectCompute::Bind(effect, "SPLINEPOINTBUFFER", nullptr);
    return records;
}

} // namespace Tessarine::Fwd
