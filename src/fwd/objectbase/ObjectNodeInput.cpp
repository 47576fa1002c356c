/*
 * Turns a linked node into a geometry record: the link is checked, the node fills a copy, and the
 * copy replaces the caller's record only on success. Trying several links goes through the same
 * single-link path, so both calls apply the same tests. The render context is shared with the node
 * during the fill, so its times and object state are held aside until the node returns.
 */
#include "fwd/objectbase/ObjectNodeInput.h"

#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/BaseNode.h"

namespace Tessarine::Fwd {

namespace {

// The kinds that supply a record, in the order they are tested; the
// particle mesh-wrap renderer is accepted as a link but supplies none.
const uint32_t kSupplyingKinds[] = {
    ObjectNodeInput::kObjectNode,           ObjectNodeInput::kPrimitive3DNode,
    ObjectNodeInput::kCombineGeometryNode,  ObjectNodeInput::kTextNode,
    ObjectNodeInput::kGraphGeometryNode,    ObjectNodeInput::kFacialTrackingGeometryNode,
    ObjectNodeInput::kKinectMeshNode,       ObjectNodeInput::kExtrudedSplineGeometryNode,
    ObjectNodeInput::kMeshingMeshGeneratorNode, ObjectNodeInput::kBlockGridGeometryNode,
};

} // namespace

ObjectInstanceData::ObjectInstanceData()
{
    // The header gives the two matrices no default, unlike the counts and pointers.
    m_world.SetIdentity();
    m_previousWorld.SetIdentity();
}

ObjectNodeInput::ObjectNodeInput(const char* name, int32_t maxLinks) : Scenegraph::NodeInput(name, maxLinks)
{
    // Separate from kSupplyingKinds: a new supplying kind belongs in both lists, or
    // GetObjectInstance refuses it.
    for (uint32_t kind : {kObjectNode, kKinectMeshNode, kTextNode, kPrimitive3DNode, kGraphGeometryNode,
                          kFacialTrackingGeometryNode, kCombineGeometryNode, kMeshingMeshGeneratorNode,
                          kParticleGPUMeshWrapRenderNode, kExtrudedSplineGeometryNode, kBlockGridGeometryNode})
        AddAcceptedType(kind);
}

bool ObjectNodeInput::GetObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare,
                                        uint32_t index)
{
    if (index >= GetNumLinks()) return false;
    Scenegraph::BaseNode* node = GetNode(index);
    if (!node || !node->m_active) return false;
    // A start time of 250 at context time 4.0 gives a local time of 1.5.
    const float localTime = context.m_time - float(node->m_startTime) * 0.01f;
    if (!node->IsTimeInRange(localTime)) return false;
    bool supplies = false;
    for (uint32_t kind : kSupplyingKinds) supplies = supplies || node->IsKindOf(kind);
    // Null when the node's class does not implement the interface, whatever its kind.
    auto* provider = dynamic_cast<ObjectInstanceProvider*>(node);
    if (!supplies || !provider) return false;

    const float savedTime = context.m_time, savedTime2 = context.m_time2;
    const ObjectGeometryState savedState = context.m_objectDeformContext;
    // The record is filled from a copy, so that a failure leaves it untouched.
    ObjectInstanceData filled = record;
    context.m_objectDeformContext.Reset();
    // The range test saw the unclamped time; a negative one that passed reaches the node as 0.
    const bool ok = provider->FillObjectInstance(filled, context, prepare, localTime < 0 ? 0.0f : localTime);
    context.m_objectDeformContext = savedState;
    context.m_time = savedTime;
    context.m_time2 = savedTime2;
    if (ok) record = filled;
    return ok;
}

bool ObjectNodeInput::GetFirstObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare)
{
    // A failed link leaves the record unchanged, so each attempt starts from the caller's values.
    for (uint32_t i = 0; i < GetNumLinks(); ++i)
        if (GetObjectInstance(record, context, prepare, i)) return true;
    return false;
}

} // namespace Tessarine::Fwd
