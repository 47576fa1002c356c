/*
 * Supplies the rules cloners share when they pick children, split clones among them, run effectors
 * and prepare the render context, mostly as static functions that also serve cloners not derived
 * from this class. Around drawing its children, a cloner is expected to save the draw state, write
 * its own and restore the saved one. Effectors change the clone records in place on the GPU, in
 * link order, so a later one works on what an earlier one left. The stack of active cloners is one
 * list shared by the whole process, so pushes and pops must pair up.
 */
#include "fwd/cloners/ClonerBaseNode.h"

#include "fwd/cloners/CloneHelpers.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_clonerNodeParametersListed = ListParameterTable("ClonerNode", kClonerNodeParameters);

// Names and defaults of the cloner envelopes, in ClonerEnvelope order.
struct ClonerEnvelopeDefault {
    const char* m_name;
    float m_default;
};
// The position in this table is the ClonerEnvelope value, so a row moved here without moving its
// enumerator gives an envelope another's name and default. The array size is fixed by the enum: a
// missing row would still compile and leave a null name at the end.
constexpr ClonerEnvelopeDefault kClonerEnvelopeDefaults[ClonerNode::kNumClonerEnvelopes] = {
    {"Num Clones", 1},          {"First Clone", 0},         {"Clone Scale", 1},
    {"UV Scale X Delta", 0},    {"UV Scale Y Delta", 0},    {"UV Offset X Delta", 0},
    {"UV Offset Y Delta", 0},   {"UV Crop Left Delta", 0},  {"UV Crop Right Delta", 0},
    {"UV Crop Top Delta", 0},   {"UV Crop Bottom Delta", 0}, {"Grid Size X", 1},
    {"Grid Size Y", 1},         {"Grid Size Z", 1},         {"Grid Count X", 1},
    {"Grid Count Y", 1},        {"Grid Count Z", 1},        {"Grid Fill", 1},
    {"Grid Stagger X", 0},      {"Grid Stagger Y", 0},      {"Grid Stagger Z", 0},
    {"Radius", 0},              {"Radial Start Angle", 0},  {"Radial End Angle", 0},
};

template <size_t... I>
std::array<Envelope, sizeof...(I)> MakeClonerEnvelopes(std::index_sequence<I...>)
{
    return {Envelope{kClonerEnvelopeDefaults[I].m_name, kClonerEnvelopeDefaults[I].m_default}...};
}

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other globals.
std::vector<BaseNode*>& ActiveClonerStack()
{
    static std::vector<BaseNode*> stack;
    return stack;
}

// Accepts null, so callers can pass a link's node unchecked; the kind test is what justifies their
// static_cast afterwards.
bool IsLiveEffector(BaseNode* node)
{
    return node && node->IsKindOf(BaseMoEffectorNode::kTypeId);
}

} // namespace

ClonerNode::ClonerNode()
    : m_clonerEnvelopes(MakeClonerEnvelopes(std::make_index_sequence<kNumClonerEnvelopes>{}))
{
    m_effectors.AddAcceptedType(BaseMoEffectorNode::kPrime);
    for (Envelope& e : m_clonerEnvelopes) e.SetValue(e.GetDefaultValue());
    m_clonerWorldTransform.SetIdentity();
}

ClonerNode::~ClonerNode() = default;

int32_t ClonerNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_effectors);
    return 1 + Node::GetNodeInputs(out);
}

void ClonerNode::SetWorldTransform(RenderContext* context, BaseNode* parent)
{
    Node::SetWorldTransform(context, parent);
    // Has to follow the base call, so that the copy takes this call's matrix and not the previous
    // one.
    m_clonerWorldTransform = m_worldMatrix;
}

void ClonerNode::CopyTo(BaseNode* destination)
{
    Node::CopyTo(destination);
    auto* d = dynamic_cast<ClonerNode*>(destination);
    // A destination that is not a cloner keeps just the base copy.
    if (!d || d == this) return;
    m_clonerEnvelopes[kNumClones].ShareTrack(&d->m_clonerEnvelopes[kNumClones]);
    m_clonerEnvelopes[kFirstClone].ShareTrack(&d->m_clonerEnvelopes[kFirstClone]);
    d->m_mode = m_mode;
    d->m_spawnMode = m_spawnMode;
    d->m_gridType = m_gridType;
}

uint32_t ClonerNode::CollectCloneableChildren(const BaseNode& cloner, std::vector<BaseNode*>& out)
{
    out.clear();
    // The limit counts accepted children, not visited ones, so skipped children use up no places.
    // Positions in the result are therefore not child indices: with child 1 disabled, child 2
    // lands at out[1].
    for (uint32_t i = 0; i < cloner.GetNumChildren() && out.size() < kMaxCloneableChildren; ++i) {
        BaseNode* child = cloner.GetChild(i);
        if (!child || !child->m_enabled) continue;
        if (!child->IsKindOf(Node::kTypeId) || child->IsKindOf(kMeshingBasePrime)) continue;
        out.push_back(child);
    }
    return uint32_t(out.size());
}

// Looks at neither the enabled flag nor the time range, so the answer stays the same while an
// effector is switched off or out of range.
bool ClonerNode::EffectorsUseCloneColours(const NodeInput& effectors)
{
    for (uint32_t i = 0; i < effectors.GetNumLinks(); ++i) {
        BaseNode* node = effectors.GetNode(i);
        if (IsLiveEffector(node) && static_cast<BaseMoEffectorNode*>(node)->UsesCloneColours()) return true;
    }
    return false;
}

bool ClonerNode::EffectorsKeepCloneState(const NodeInput& effectors)
{
    for (uint32_t i = 0; i < effectors.GetNumLinks(); ++i) {
        BaseNode* node = effectors.GetNode(i);
        if (IsLiveEffector(node) && static_cast<BaseMoEffectorNode*>(node)->KeepsCloneState()) return true;
    }
    return false;
}

void ClonerNode::ApplyEffectors(const NodeInput& effectors, Fwd::RenderContext* context, Fwd::CloneHelpers& helpers,
                                D3D11::StructuredBuffer* cloneBuffer, D3D11::StructuredBuffer* countBuffer,
                                const Core::Matrix44& clonerTransform, float clonerStartTime)
{
    if (!context || !cloneBuffer || !countBuffer || effectors.GetNumLinks() == 0) return;
    D3D11::DrawIndirectArgumentBuffer* arguments = helpers.GetDispatchArguments(countBuffer);
    if (!arguments) return;
    // Both early returns lie above this point, so they leave the context's time untouched. The
    // range test in the loop reads m_absoluteTime, which the shift does not alter.
    const float savedTime = context->m_time;
    context->m_time += clonerStartTime;
    for (uint32_t i = 0; i < effectors.GetNumLinks(); ++i) {
        BaseNode* node = effectors.GetNode(i);
        if (!IsLiveEffector(node) || !node->m_enabled || !node->IsInRangeAt(context->m_absoluteTime)) continue;
        static_cast<BaseMoEffectorNode*>(node)->ApplyToClones(context, cloneBuffer, countBuffer, arguments,
                                                              clonerTransform);
    }
    // Puts back the saved value instead of subtracting the offset, which could leave a float
    // rounding error.
    context->m_time = savedTime;
}

uint32_t ClonerNode::InstanceCapacity(uint64_t cloneCount, bool nested)
{
    if (nested) return kMaxClones;
    // The limit is applied in 64 bits before narrowing; otherwise a count of 2^32 + 5 would become
    // 5. The limit is itself a multiple of 16, so rounding cannot exceed it: 17 gives 32, 300000
    // gives 262144.
    return RoundUpTo16(uint32_t(std::min<uint64_t>(cloneCount, kMaxClones)));
}

uint32_t ClonerNode::SelectChild(uint32_t cloneIndex, uint32_t stride, int32_t spawnMode)
{
    // Avoids a modulo by zero; the 0 returned here does not mean that a child exists. Otherwise,
    // outside random mode, clone 7 with a stride of 3 goes to child 1.
    if (stride == 0) return 0;
    return (spawnMode == kSpawnRandom ? Fwd::CloneHelpers::Hash(cloneIndex) : cloneIndex) % stride;
}

// Returns the state by value, so each nested cloner can hold its own copy while inner ones
// overwrite the context.
ClonerNode::CloneDrawState ClonerNode::SaveCloneDrawState(const Fwd::RenderContext& context)
{
    CloneDrawState s;
    const ObjectDrawSettings& d = context.m_drawSettings;
    std::copy(std::begin(context.m_objectBounds), std::end(context.m_objectBounds), s.m_bounds);
    std::copy(std::begin(d.m_cloneUVScaleDelta), std::end(d.m_cloneUVScaleDelta), s.m_uvScaleDelta);
    std::copy(std::begin(d.m_cloneUVOffsetDelta), std::end(d.m_cloneUVOffsetDelta), s.m_uvOffsetDelta);
    std::copy(std::begin(d.m_cloneUVCropDelta), std::end(d.m_cloneUVCropDelta), s.m_uvCropDelta);
    s.m_uvDeltaStride = d.m_cloneUVDeltaStride;
    return s;
}

void ClonerNode::RestoreCloneDrawState(Fwd::RenderContext& context, const CloneDrawState& s)
{
    ObjectDrawSettings& d = context.m_drawSettings;
    std::copy(std::begin(s.m_bounds), std::end(s.m_bounds), context.m_objectBounds);
    std::copy(std::begin(s.m_uvScaleDelta), std::end(s.m_uvScaleDelta), d.m_cloneUVScaleDelta);
    std::copy(std::begin(s.m_uvOffsetDelta), std::end(s.m_uvOffsetDelta), d.m_cloneUVOffsetDelta);
    std::copy(std::begin(s.m_uvCropDelta), std::end(s.m_uvCropDelta), d.m_cloneUVCropDelta);
    d.m_cloneUVDeltaStride = s.m_uvDeltaStride;
}

void ClonerNode::WriteCloneDrawState(Fwd::RenderContext& context, const float uvDeltas[8], uint32_t uvDeltaStride)
{
    CloneDrawState s;
    for (int i = 0; i < 3; ++i) {
        // The first three bounds are the minimum corner, the last three the maximum.
        s.m_bounds[i] = -1000000.0f;
        s.m_bounds[i + 3] = 1000000.0f;
    }
    std::copy(uvDeltas, uvDeltas + 2, s.m_uvScaleDelta);
    std::copy(uvDeltas + 2, uvDeltas + 4, s.m_uvOffsetDelta);
    std::copy(uvDeltas + 4, uvDeltas + 8, s.m_uvCropDelta);
    s.m_uvDeltaStride = uvDeltaStride;
    // Going through the restore function keeps the written fields the same as the saved ones; a
    // field added to the state needs handling in all three functions.
    RestoreCloneDrawState(context, s);
}

void ClonerNode::GetUVDeltas(float out[8]) const
{
    // Relies on the eight UV enumerators being consecutive and in this order: i = 5 reads envelope
    // 8, the right crop.
    for (int i = 0; i < 8; ++i) out[i] = m_clonerEnvelopes[size_t(kUVScaleXDelta + i)].GetValue();
}

void ClonerNode::PushActiveCloner(BaseNode* cloner)
{
    ActiveClonerStack().push_back(cloner);
}

void ClonerNode::PopActiveCloner()
{
    // Removes whichever cloner is last without checking who pushed it; a pop on an empty stack
    // does nothing.
    if (!ActiveClonerStack().empty()) ActiveClonerStack().pop_back();
}

// The reference is to the live stack, so a push or pop during iteration can invalidate iterators
// into it.
const std::vector<BaseNode*>& ClonerNode::GetActiveCloners()
{
    return ActiveClonerStack();
}

} // namespace Tessarine::Scenegraph
