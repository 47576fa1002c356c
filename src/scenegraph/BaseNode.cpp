/*
 * Runs the per-frame passes of a scene graph in which a node may hang below several parents and so
 * be reached by several paths in one frame. Update clears the last frame's words and turns each
 * path's world into its previous world; the render walk then goes from RenderHierarchy to
 * RenderNode, which evaluates the node and registers the path, and on to RenderChildren. The
 * passes share the context's times, its node path and the instance records, and RenderNode counts
 * paths from the zero that Update leaves. ChildWalkPool lets Update leave plain leaves to the
 * render walk, so code that skips or moves children settles what they are owed first. The rest
 * looks up envelopes and inputs, edits the links without letting a loop in, and evaluates single
 * nodes outside the walk.
 */
#include "scenegraph/BaseNode.h"

#include "core/system/ExchangeSortOrder.h"
#include "core/system/LogMessage.h"
#include "platform/os/Prefetch.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/ChildWalkPool.h"
#include "scenegraph/HierarchyDepth.h"
#include "scenegraph/shading/ExposedResource.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SceneTraversal.h"

#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Tessarine::Scenegraph {

namespace {

constexpr const char* kSource = "BaseNode";

// Set while GetLinkableInputs or GetInputsNamed lists a node's inputs
// (through the node type's GetNodeInputs, which ends in the base's): only
// the inputs made already are listed, and those of this name (null for
// none) made.
thread_local bool t_madeInputsOnly = false;
thread_local const char* t_inputsNamed = nullptr;

// The context times a node may rewrite for itself and its subtree.
struct SavedTimes {
    float time;
    float previousTime;
    float ownerTime;
};

// The absolute time is not saved because the passes here only read it.
SavedTimes SaveTimes(const RenderContext* context)
{
    return SavedTimes{context->m_time, context->m_previousTime, context->m_ownerTime};
}

void RestoreTimes(RenderContext* context, const SavedTimes& saved)
{
    context->m_time = saved.time;
    context->m_previousTime = saved.previousTime;
    context->m_ownerTime = saved.ownerTime;
}

// A null manager counts as not rendering out of range, so the node's own time range decides.
bool IsRenderingOutOfRange(const BaseRenderManager* manager) { return manager && manager->m_renderOutOfRange; }

// The world stamps the render walk hands out: 0 is no stamp, 1 stands for
// the missing parent of a root (whose world is the identity).
uint64_t s_lastWorldStamp = BaseNode::kNoParentStamp;

// Counts up before returning, so a handed-out stamp never equals the no-parent stamp. The counter
// has no lock and is not atomic, so it relies on one thread rendering at a time.
uint64_t NextWorldStamp() { return ++s_lastWorldStamp; }

// How many children ahead of a walk their first words, and then the rest of
// what the render walk reads, are asked for.
constexpr uint32_t kWordsAhead = 8;
constexpr uint32_t kDataAhead = 4;
constexpr uint32_t kTracksAhead = 2;
constexpr uint32_t kKeysAhead = 1;

// Asks for a single child, kWordsAhead places on: in a list of 20, i = 11 asks for child 19 and i
// = 12 for none. Empty entries are passed over.
template <typename Children>
void PrefetchWordsAhead(const Children& children, uint32_t i)
{
    if (i + kWordsAhead < children.GetCount())
        if (const BaseNode* child = children[i + kWordsAhead])
            BaseNode::PrefetchWords(child);
}

// The requests are staggered so that each stage can read what an earlier one brought in: at i =
// 10, child 18 is asked for its words, child 14 for its walk data, child 12 for pass 0 of its
// tracks and child 11 for pass 1.
template <typename Children>
void PrefetchWalkAhead(const Children& children, uint32_t i)
{
    PrefetchWordsAhead(children, i);
    const uint32_t count = children.GetCount();
    if (i + kDataAhead < count)
        if (const BaseNode* child = children[i + kDataAhead])
            child->PrefetchWalkData();
    // Reading m_envelopesHeld touches the child itself, which the requests made at greater
    // distances should have brought in by now. A child whose envelopes are held is not asked for
    // its tracks.
    if (i + kTracksAhead < count)
        if (const BaseNode* child = children[i + kTracksAhead]; child && !child->m_envelopesHeld)
            child->PrefetchWalkTracks(0);
    if (i + kKeysAhead < count)
        if (const BaseNode* child = children[i + kKeysAhead]; child && !child->m_envelopesHeld)
            child->PrefetchWalkTracks(1);
}

} // namespace

BaseNode::BaseNode() = default;

std::atomic<uint64_t> BaseNode::s_hierarchyEpoch{0};

BaseNode::~BaseNode()
{
    // The pool is told first, so that it keeps no pointer to a node that is going away. Nothing in
    // this body unlinks the node from its parents or children.
    ChildWalkPool::Forget(this);
    ChildrenChanged();
}

// Empty entries in the child list are tolerated: the passes that call this log them and go on with
// the next child, while other loops skip them silently.
bool BaseNode::CheckChild(const BaseNode* child)
{
    if (!child) {
        TESS_LOG(2, kSource, "node") << "null child skipped";
        return false;
    }
    return true;
}

// A node with a time owner is active whatever its own range says. For the others the range is
// tested against the scene's absolute time, so a remapped or local time in the context does not
// change the answer.
bool BaseNode::IsActiveAt(const RenderContext* context) const
{
    return m_timeOwner != nullptr || IsInRangeAt(context->m_absoluteTime);
}

// --- identity and look-up

bool BaseNode::IsKindOf(uint32_t typeId) const { return typeId != 0 && GetTypeId() % typeId == 0; }

// IsKindOf tests divisibility, so a class's id has to be a multiple of the id of every class it
// counts as: an id of 6 answers yes to 2 and 3 and no to 4. A new id that is a multiple of an
// unrelated class's id would be taken for that class.
uint32_t BaseNode::GetTypeId() const { return kTypeId; }

// The list is gathered afresh from the node type on each call and the first envelope of that name
// wins. Null means no name was given or none matched.
Envelope* BaseNode::FindEnvelope(const char* name)
{
    if (!name)
        return nullptr;
    EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
        if (envelopes[i] && std::strcmp(envelopes[i]->GetName(), name) == 0)
            return envelopes[i];
    return nullptr;
}

Core::NodeInput* BaseNode::FindNodeInput(const char* name)
{
    if (!name)
        return nullptr;
    NodeInputList inputs;
    // An envelope's input that does not exist yet is made here if its name matches, so this
    // look-up can change the node.
    GetInputsNamed(name, inputs);
    for (uint32_t i = 0; i < inputs.GetCount(); ++i)
        if (inputs[i] && std::strcmp(inputs[i]->GetName(), name) == 0)
            return inputs[i];
    return nullptr;
}

// --- per-frame operations

void BaseNode::ResetInstanceCounts(BaseNode*)
{
    // Updates still owed to plain leaves work on the same words and records that are cleared
    // below, so they are paid before the clearing.
    if (ChildWalkPool::AnyOwed())
        ChildWalkPool::PayAll();
    m_instanceCount = 0;
    m_pathsThisFrame = 0;
    m_instances.Clear();
    ForgetHeldWorld();
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children[i])
            child->ResetInstanceCounts(this);
}

void BaseNode::Initialise(BaseNode* parent)
{
    if (ChildWalkPool::AnyOwed())
        ChildWalkPool::PayAll();
    // The world is about to be written outside the render walk, so it can no longer be taken as
    // equal to what the instance record holds.
    ForgetHeldWorld();
    if (parent)
        m_worldMatrix = parent->m_worldMatrix;
    else
        m_worldMatrix.SetIdentity();

    // An envelope's input not made yet has nothing to resolve.
    NodeInputList inputs;
    // Lists the inputs without making any, so that initialising a large scene does not create an
    // input for each envelope.
    GetLinkableInputs(inputs);
    for (uint32_t i = 0; i < inputs.GetCount(); ++i)
        if (inputs[i])
            inputs[i]->Resolve();

    {
        // The context serves only this evaluation at time 0. Its block closes before the children
        // are visited, so only one such context exists at a time however deep the recursion goes.
        const auto temporary = std::make_unique<RenderContext>();
        EvaluateEnvelopes(temporary.get(), 0.0f, false);
        SetWorldTransform(temporary.get(), parent);
    }

    // One record is added for each path that reaches the node: below two parents it is initialised
    // twice and gets two records, which RenderNode picks by m_pathsThisFrame. ResetInstanceCounts
    // has to run first, or the records of an earlier initialisation stay in front.
    m_instances.PushBack(InstanceRecord{});
    ++m_instanceCount;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children[i])
            child->Initialise(this);
}

void BaseNode::NotifyChildren(BaseNode*)
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children[i])
            child->NotifyChildren(this);
}

void BaseNode::UpdateResources(RenderContext* context, BaseNode*)
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children[i])
            child->UpdateResources(context, this);
}

// A null parent marks the root call, which starts the node path afresh. A node that is out of
// range or inactive releases its frame resources, but the pass still goes down, since the nodes
// below need their frame words reset too.
void BaseNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    if (!parent)
        context->ClearNodePath();
    if (!IsInRangeAt(context->m_absoluteTime) || !m_active)
        ReleaseFrameResources();
    ResetFrameWords();
    context->PushNode(this);
    if (ChildWalkPool* pool = ChildWalkPool::For(this)) {
        // Plain leaves are left to the render walk, which does their
        // update's work as it reaches them.
        pool->Defer(this);
        ChildWalkPool::CountSkipped(pool->GetNumPlainLeaves());
        for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
            if (pool->IsPlainLeaf(i))
                continue;
            // A plain leaf eight places on will be skipped by this loop, so fetching its words
            // would be wasted.
            if (!pool->IsPlainLeaf(i + kWordsAhead))
                PrefetchWordsAhead(m_children, i);
            if (CheckChild(m_children[i]))
                m_children[i]->Update(this, context, manager);
        }
    } else {
        for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
            PrefetchWordsAhead(m_children, i);
            if (CheckChild(m_children[i]))
                m_children[i]->Update(this, context, manager);
        }
    }
    context->PopNode();
}

// A node below several parents gets here once for each path. The first call sets m_pathsThisFrame
// to 0 and later ones skip the records; without that test a second call would copy the freshly
// cleared valid into previousValid and lose the last frame's world.
void BaseNode::ResetFrameWords()
{
    m_rendered = 0;
    m_pathIndices.Clear();
    if (m_pathsThisFrame > 0) {
        // A held record's two matrices hold the same bits already.
        for (uint32_t i = 0; i < m_instances.GetCount(); ++i) {
            InstanceRecord& record = m_instances[i];
            if (!m_worldHeld)
                record.previousWorld = record.world;
            // A path drawn last frame goes from valid 1 to previousValid 1 and valid 0. A path
            // that was not drawn ends with previousValid 0, and RenderNode then ignores its
            // previousWorld.
            record.previousValid = record.valid;
            record.valid = 0;
        }
        m_pathsThisFrame = 0;
    }
}

// Unlike Update, this pass defers nothing: the skipped leaves owe no time pass later, so the pool
// is only read.
void BaseNode::UpdateTime(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    if (!parent)
        context->ClearNodePath();
    m_pathIndices.Clear();
    context->PushNode(this);
    // A plain leaf's time pass only clears its path indices, which its
    // update clears again before anything reads them.
    const ChildWalkPool* pool = ChildWalkPool::For(this);
    if (pool)
        ChildWalkPool::CountSkipped(pool->GetNumPlainLeaves());
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        if (pool && pool->IsPlainLeaf(i))
            continue;
        if (!pool || !pool->IsPlainLeaf(i + kWordsAhead))
            PrefetchWordsAhead(m_children, i);
        if (CheckChild(m_children[i]))
            m_children[i]->UpdateTime(this, context, manager);
    }
    context->PopNode();
}

void BaseNode::UpdateCPU(RenderContext*) {}

void BaseNode::DrawInViewport(RenderContext*) {}

int32_t BaseNode::PickTest(RenderContext*, float, float, float*) { return 0; }

// The time rules shared by the hierarchy passes: a node driven by a time
// owner sees the owner's time; a node that does not inherit time sees the
// scene's absolute time. Returns the times to restore.
static SavedTimes EnterNodeTime(const BaseNode& node, RenderContext* context)
{
    const SavedTimes saved = SaveTimes(context);
    if (node.m_timeOwner)
        context->m_time = context->m_ownerTime;
    // This comes second, so it wins over the time owner. With the context at 2, the owner at 5 and
    // the absolute time at 3, an owned node sees 5, but 3 if it does not inherit time; the
    // previous time is then 3 as well.
    if (!node.m_inheritTime) {
        context->m_time = context->m_absoluteTime;
        context->m_previousTime = context->m_absoluteTime;
    }
    return saved;
}

// After the node itself: the children see the saved times again, or, below
// a time-remapping node, the node's remapped time.
static void LeaveNodeTime(BaseNode& node, RenderContext* context, const SavedTimes& saved)
{
    // For an owned node that also remaps time, only these two are put back: the children see the
    // saved time but keep the m_ownerTime the node left, and RemapTime is not called.
    if (node.m_timeOwner) {
        context->m_time = saved.time;
        context->m_previousTime = saved.previousTime;
    }
    // A node that does not remap gives back all three times. One that remaps and has no owner is
    // handed the times from before it was entered, because the context by now holds the node's
    // own.
    if (!node.m_remapsChildTime)
        RestoreTimes(context, saved);
    else if (!node.m_timeOwner)
        node.RemapTime(context, saved.time, saved.previousTime);
}

// Times are put back in two stages: LeaveNodeTime sets what the children see, and the final
// restore gives the next sibling the times this node was called with. A disabled node cuts off its
// whole subtree, while one that is merely out of range may still have its children drawn.
void BaseNode::RenderHierarchy(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    if (!parent)
        context->ClearNodePath();
    if (!m_enabled) {
        // The children's update is owed whether or not they are drawn.
        if (ChildWalkPool* pool = ChildWalkPool::Owing(this))
            pool->PayAllOf(this);
        if (!parent)
            ChildWalkPool::PayAll();
        return;
    }
    const bool active = IsActiveAt(context);
    const SavedTimes saved = EnterNodeTime(*this, context);
    RenderNode(parent, context, manager);
    LeaveNodeTime(*this, context, saved);
    // Children of a node outside its range are still walked if the node type does not pass its
    // range on, or if the manager renders out of range.
    if (!ChildrenInheritTimeRange() || active || IsRenderingOutOfRange(manager))
        RenderChildren(parent, context, manager);
    else if (ChildWalkPool* pool = ChildWalkPool::Owing(this))
        pool->PayAllOf(this);
    RestoreTimes(context, saved);
    // What parents the walk did not reach owe is paid when it ends.
    if (!parent)
        ChildWalkPool::PayAll();
}

void BaseNode::RenderNode(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    // RenderHierarchy calls this without testing the range, so the test is made here. A node that
    // fails it is neither evaluated nor counted as a path, and its matrices stay as they were.
    const bool active = IsActiveAt(context);
    if (!m_enabled)
        return;
    if (!active && !IsRenderingOutOfRange(manager))
        return;

    // A node reached by one path whose world cannot have changed leaves
    // its matrices as they are; every other evaluation writes them.
    const bool onePath = m_pathsThisFrame == 0 && m_instances.GetCount() == 1;
    // The order matters: EvaluateHeld is asked only when a single path reaches the node and last
    // frame's world was found unchanged. If it answers no, the full evaluation follows.
    const bool held = onePath && m_worldHeld && EvaluateHeld(parent, context);
    if (!held)
        Evaluate(parent, context);
    // Evaluation leaves the node's local time in the context, which is negative before the node
    // starts: a start of 500 at time 3 gives 3 - 5 = -2. Resources and drawing then see 0.
    if (context->m_time < 0.0f)
        context->m_time = 0.0f;
    UpdateExposedResources(context);
    PrepareRender(context);
    context->m_currentNode = this;

    if (held) {
        // The world, the previous world and the record's two matrices are
        // the same bits already: the record is only marked drawn.
        m_instances[0].valid = 1;
    } else {
        // The default for a path without history is a previous world equal to the current one,
        // which shows no motion. It replaces what Evaluate took from the parent and is itself
        // replaced below if the record has a valid previous world.
        m_previousWorldMatrix = m_worldMatrix;
        // There are more paths than records when links were added after Initialise counted them.
        // The node is still drawn, but that path keeps no history.
        if (uint32_t(m_pathsThisFrame) >= m_instances.GetCount()) {
            TESS_LOG(1, kSource, "m_pathsThisFrame < m_instances.GetCount()") << "Transform path error!";
        } else {
            InstanceRecord& record = m_instances[uint32_t(m_pathsThisFrame)];
            record.world = m_worldMatrix;
            record.valid = 1;
            if (record.previousValid)
                m_previousWorldMatrix = record.previousWorld;
            // The world counts as held only if it is bit for bit the one of the frame before. If
            // frame 8 repeats the world of frame 7, the flag is set in frame 8 and frame 9 may
            // take the shorter way. Differences in sign of zero also fail the comparison, which
            // merely costs a full evaluation.
            m_worldHeld = onePath && record.previousValid &&
                                  std::memcmp(&record.previousWorld, &m_worldMatrix, sizeof(Core::Matrix44)) == 0
                          ? 1
                          : 0;
        }
        // Notes which of the parent's worlds this one was built from, then marks its own as new. A
        // held node does not come here and keeps its stamp, so an unchanged stamp stands for an
        // unchanged world.
        m_parentStampSeen = StampOf(parent);
        m_worldStamp = NextWorldStamp();
    }
    // Counted even when no record was left, so each further path moves on to the next index.
    ++m_pathsThisFrame;

    // The node path holds the ancestors only, since a node is pushed in RenderChildren, after it
    // has been drawn. That is why the node itself is passed separately.
    const int32_t index = context->m_transformPaths.AppendBelowOpenPath(m_worldMatrix, context->m_nodePath, this,
                                                                        context->m_time, context->m_deltaTime);
    m_pathIndices.PushBack(index);

    m_rendered = 1;
    Render(context, manager);
}

void BaseNode::RenderChildren(BaseNode*, RenderContext* context, BaseRenderManager* manager)
{
    context->PushNode(this);
    if (ChildWalkPool* pool = ChildWalkPool::Owing(this)) {
        for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
            PrefetchWalkAhead(m_children, i);
            // The child's owed update has to come before its rendering: it clears the path count
            // and path indices that RenderNode then builds up.
            pool->PayChild(this, i);
            if (CheckChild(m_children[i]))
                m_children[i]->RenderHierarchy(this, context, manager);
        }
        pool->Settle(this);
    } else {
        for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
            PrefetchWalkAhead(m_children, i);
            if (CheckChild(m_children[i]))
                m_children[i]->RenderHierarchy(this, context, manager);
        }
    }
    context->PopNode();
}

void BaseNode::Render(RenderContext*, BaseRenderManager*) {}

void BaseNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    if (!IsInRangeAt(context->m_absoluteTime) || !m_active)
        ReleaseFrameResources();
}

void BaseNode::BroadcastToChildren(int32_t value)
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children[i])
            child->BroadcastToChildren(value);
}

// The best camera so far travels through the whole walk by reference. The node is offered before
// its range is tested, so the range only decides whether its children are asked; they are given
// the key 0, not the caller's.
void BaseNode::CollectActiveCamera(float time, BaseCameraNode*& best, int32_t key)
{
    OfferCamera(time, best, key);
    if (!IsInRangeAt(time) && ChildrenInheritTimeRange())
        return;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        PrefetchWordsAhead(m_children, i);
        if (BaseNode* child = m_children[i])
            child->CollectActiveCamera(time, best, 0);
    }
}

void BaseNode::OfferCamera(float, BaseCameraNode*&, int32_t) {}

void BaseNode::RenderInstance(RenderContext*, BaseRenderManager*) {}

// Draws the node again for each path the render walk registered, with that path's world and times
// put into the context. The context is restored at the end, but m_worldMatrix keeps the world of
// the last path drawn.
void BaseNode::RenderInstances(RenderContext* context, BaseRenderManager* manager)
{
    const Core::Matrix44 savedWorld = context->m_world;
    const float savedTime = context->m_time;
    const float savedDelta = context->m_deltaTime;
    const TransformPathRegistry& registry = context->m_transformPaths;
    for (uint32_t i = 0; i < m_pathIndices.GetCount(); ++i) {
        const int32_t index = m_pathIndices[i];
        // An index that does not fit the registry as it is now is passed over.
        if (index < 0 || index >= registry.GetCount())
            continue;
        const TransformPathEntry& entry = registry.GetEntry(index);
        // The node's matrix is overwritten with another path's world, so it may no longer match
        // what a held world promises.
        ForgetHeldWorld();
        m_worldMatrix = entry.world;
        context->m_world = entry.world;
        context->m_time = entry.time;
        context->m_deltaTime = entry.deltaTime;
        // Needed after each change of m_world, so that the matrices derived from it follow; the
        // same holds for the restore after the loop.
        context->UpdateWorldMatrices();
        RenderInstance(context, manager);
    }
    context->m_world = savedWorld;
    context->m_time = savedTime;
    context->m_deltaTime = savedDelta;
    context->UpdateWorldMatrices();
}

void BaseNode::OnTimeEvent() {}

void BaseNode::ReleaseFrameResources() {}

// Starts from the parent's worlds, so the parent has to be evaluated first. On return the context
// holds the node's local time instead of the caller's, which is why the hierarchy passes save the
// times before calling.
void BaseNode::Evaluate(BaseNode* parent, RenderContext* context)
{
    ForgetHeldWorld();
    if (parent) {
        m_worldMatrix = parent->m_worldMatrix;
        m_previousWorldMatrix = parent->m_previousWorldMatrix;
    } else {
        m_worldMatrix.SetIdentity();
        m_previousWorldMatrix.SetIdentity();
    }
    context->m_parentWorld = m_worldMatrix;
    context->m_local.SetIdentity();
    // The start is added here because SetLocalTime takes it off again, so an owned node's local
    // time is the owner's time: a start of 200 with the owner at 1.5 gives 3.5 here and 1.5 as
    // local time.
    if (m_timeOwner)
        context->m_time = float(m_startTime) * 0.01f + context->m_ownerTime;
    if (context->m_time < 0.0f)
        context->m_time = 0.0f;
    EvaluateEnvelopes(context, context->m_time, false);
    SetWorldTransform(context, parent);
    context->m_time = m_localTime;
}

// Follows the time rules of RenderHierarchy but draws nothing, writes no instance records and
// makes no exception for rendering out of range.
void BaseNode::EvaluateHierarchy(BaseNode* parent, RenderContext* context)
{
    if (!m_enabled)
        return;
    const bool active = IsActiveAt(context);
    const SavedTimes saved = EnterNodeTime(*this, context);
    if (active)
        Evaluate(parent, context);
    LeaveNodeTime(*this, context, saved);
    if (!ChildrenInheritTimeRange() || active)
        for (uint32_t i = 0; i < m_children.GetCount(); ++i)
            if (BaseNode* child = m_children[i])
                child->EvaluateHierarchy(this, context);
    RestoreTimes(context, saved);
}

// The path is in the order FindPath writes it, target first and root last, so the walk counts
// down. For a path of three, the root runs at index 2 with no parent, then index 1, then the
// target at 0. The index is shared by the whole recursion, and a disabled node ends it there.
void BaseNode::EvaluatePath(RenderContext* context, const NodeList& path, int32_t length, int32_t& index)
{
    if (!m_enabled)
        return;
    BaseNode* parent = index < length - 1 ? path[uint32_t(index + 1)] : nullptr;
    const bool active = IsActiveAt(context);
    const SavedTimes saved = EnterNodeTime(*this, context);
    if (active)
        Evaluate(parent, context);
    LeaveNodeTime(*this, context, saved);
    if (index > 0) {
        --index;
        if (BaseNode* next = path[uint32_t(index)])
            next->EvaluatePath(context, path, length, index);
    }
    RestoreTimes(context, saved);
}

void BaseNode::VisitActiveNodes(int32_t tag, SceneTraversal* visitor, BaseNode* parent, int32_t time)
{
    if (!m_active)
        return;
    // Taken in 64 bits so that extreme start and end times cannot overflow the subtraction. Both
    // ends count: with a range of 100 to 300, time 300 is visited with 200 and time 301 is not.
    // Out of range, the children are still walked; only an inactive node stops the descent.
    const int64_t d = int64_t(time) - m_startTime;
    if (d >= 0 && d <= int64_t(m_endTime) - m_startTime && visitor)
        visitor->Visit(this, parent, int32_t(d));
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children[i])
            child->VisitActiveNodes(tag, visitor, this, time);
}

// Evaluates every enabled node at the context's time as it stands, without looking at time ranges,
// owners or remapping. The parent comes before its children because they build on its world.
void BaseNode::EvaluateRecursive(BaseNode* parent, RenderContext* context)
{
    if (!m_enabled)
        return;
    EvaluateEnvelopes(context, context->m_time, false);
    SetWorldTransform(context, parent);
    AfterEvaluate(context);
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children[i])
            child->EvaluateRecursive(this, context);
}

// --- what the node offers

int32_t BaseNode::GetImageInputs(NodeList&) { return 0; }

// Called directly, this makes the input of each envelope that has none yet; called through
// ListInputs, it makes at most those of the wanted name. The inputs are added behind what the list
// already holds, and the number added is returned.
int32_t BaseNode::GetNodeInputs(NodeInputList& out)
{
    EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    int32_t added = 0;
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) {
        Envelope* envelope = envelopes[i];
        if (!envelope)
            continue;
        Core::NodeInput* input = envelope->FindInput();
        if (!input && ListsInputNamed(envelope->GetName()))
            input = &envelope->Input();
        if (input) {
            out.PushBack(input);
            ++added;
        }
    }
    return added;
}

// GetNodeInputs has no parameter for the filter, so it travels in the two thread-local variables.
// The outer values are put back afterwards, so a listing inside another listing leaves the outer
// one's filter intact.
int32_t BaseNode::ListInputs(NodeInputList& out, const char* name)
{
    const bool outerOnly = t_madeInputsOnly;
    const char* outerName = t_inputsNamed;
    t_madeInputsOnly = true;
    t_inputsNamed = name;
    const int32_t added = GetNodeInputs(out);
    t_madeInputsOnly = outerOnly;
    t_inputsNamed = outerName;
    return added;
}

// With no name to match, this lists existing inputs only. That is enough for resolving, sorting
// and clearing links, as an input that was never made has none.
int32_t BaseNode::GetLinkableInputs(NodeInputList& out) { return ListInputs(out, nullptr); }

int32_t BaseNode::GetInputsNamed(const char* name, NodeInputList& out) { return ListInputs(out, name); }

// Outside ListInputs the answer is yes for any name; inside it, yes only for the name asked for,
// and no for all if that name is null.
bool BaseNode::ListsInputNamed(const char* name)
{
    return !t_madeInputsOnly || (t_inputsNamed && name && std::strcmp(name, t_inputsNamed) == 0);
}

int32_t BaseNode::GetEnvelopes(EnvelopeList&) { return 0; }

int32_t BaseNode::GetExposedResources(ExposedResourceList&) { return 0; }

void BaseNode::EvaluateEnvelopes(RenderContext* context, float time, bool flag)
{
    // Has to come first: the list is evaluated at m_localTime, which this call sets.
    SetLocalTime(context, time, flag);
    EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    EvaluateEnvelopeList(context, envelopes, time, flag);
}

// Both loops use the entries without a test, so a node type must not put null envelopes in its
// list.
void BaseNode::EvaluateEnvelopeList(RenderContext* context, const EnvelopeList& envelopes, float time, bool flag)
{
    // Every envelope is evaluated before any is modulated: modifiers may
    // read the node's other envelopes.
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
        envelopes[i]->Evaluate(m_localTime);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
        envelopes[i]->Modulate(context, this, m_localTime, time, flag);
}

void BaseNode::PrepareRender(RenderContext*) {}

// RenderNode calls this after the evaluation, so the time handed to the resources is normally the
// node's local time.
void BaseNode::UpdateExposedResources(RenderContext* context)
{
    ExposedResourceList resources;
    GetExposedResources(resources);
    for (uint32_t i = 0; i < resources.GetCount(); ++i)
        if (resources[i])
            resources[i]->Update(context->m_time);
}

void BaseNode::AfterEvaluate(RenderContext*) {}

// An override that answers true takes the place of Evaluate for this frame, so it has to do
// whatever the node still needs without changing the world. The base refuses, and such nodes are
// evaluated in full.
bool BaseNode::EvaluateHeld(BaseNode*, RenderContext*) { return false; }

// The base has no transform of its own, so its world is its parent's, or the identity at a root.
void BaseNode::SetWorldTransform(RenderContext*, BaseNode* parent)
{
    ForgetHeldWorld();
    if (parent)
        m_worldMatrix = parent->m_worldMatrix;
    else
        m_worldMatrix.SetIdentity();
    m_parentMatrix = m_worldMatrix;
}

Core::BoundingBox& BaseNode::GetDefaultBounds(Core::BoundingBox& out)
{
    out = Core::BoundingBox();
    return out;
}

Core::BoundingBox& BaseNode::GetBounds(Core::BoundingBox& out)
{
    out = m_bounds;
    return out;
}

void BaseNode::ReservedHook(int32_t, int32_t, int32_t) {}

void BaseNode::CopyTo(BaseNode*) {}

// Searches the node first and then each child's subtree in list order, so of several matches the
// first in that order is returned.
BaseNode* BaseNode::FindNodeOfType(uint32_t typeId)
{
    if (IsKindOf(typeId))
        return this;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        PrefetchWordsAhead(m_children, i);
        if (BaseNode* child = m_children[i])
            if (BaseNode* found = child->FindNodeOfType(typeId))
                return found;
    }
    return nullptr;
}

// Overwrites the flag of every node below, so a later call with true also enables nodes that had
// been disabled singly before.
void BaseNode::SetEnabledRecursive(bool enabled)
{
    m_enabled = enabled ? 1 : 0;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children[i])
            child->SetEnabledRecursive(enabled);
}

float BaseNode::MapTime(float time) { return time; }

bool BaseNode::ChildrenInheritTimeRange() { return true; }

void BaseNode::PrefetchWalkData() const
{
    // The matrices after the class word and the record's valid words; the
    // record's matrices and the parent matrix only for a node whose world
    // is not held (a held node's frame leaves them alone).
    Platform::Prefetch(reinterpret_cast<const char*>(this) + 64);
    Platform::Prefetch(&m_instances);
    if (!m_worldHeld) {
        // Steps through the node 64 bytes at a time from behind the start of m_instances up to
        // m_bounds. This depends on the order in which the members are declared.
        const char* end = reinterpret_cast<const char*>(&m_bounds);
        for (const char* p = reinterpret_cast<const char*>(&m_instances) + 64; p < end; p += 64)
            Platform::Prefetch(p);
    }
}

void BaseNode::PrefetchWalkTracks(int32_t) const {}

bool BaseNode::IsLight() { return false; }

// The start time counts in hundredths: at time 4 a start of 150 gives a local time of 2.5. Before
// the start the result is negative.
void BaseNode::SetLocalTime(RenderContext*, float time, bool) { m_localTime = time - float(m_startTime) * 0.01f; }

void BaseNode::RemapTime(RenderContext*, float, float) {}

Core::Matrix44& BaseNode::GetInheritedTransform(Core::Matrix44& out, BaseNode*)
{
    out.SetIdentity();
    return out;
}

bool BaseNode::IsFrameExporter() { return false; }

bool BaseNode::IsOutputUsed() { return false; }

void BaseNode::ResolveLinks() {}

// --- hierarchy

void BaseNode::AddChild(BaseNode* node)
{
    if (!node)
        return;
    // A node under itself would make every traversal recurse without end.
    if (IsBelowOrSelf(this, node)) {
        // The test asks whether this node can be reached from the new child, which also covers a
        // node being added to itself. Both lists are left as they were.
        TESS_LOG(2, kSource, "!IsAncestor(pNode)") << "link refused: the child is this node or one of its ancestors";
        return;
    }
    // The child's parents are few where a parent's children may be
    // thousands: a child that does not name this node as its parent is not
    // among its children (the lists are linked and unlinked together), so
    // only a named parent searches its own list.
    ChildrenChanged();
    if (!node->HasParent(this)) {
        m_children.PushBack(node);
        node->m_parents.PushBack(this);
    } else if (!HasChild(node)) {
        // Reached when ClearChildren emptied this node's list while the child went on naming it as
        // a parent: only the missing half of the link is restored. A child that is already linked
        // both ways is not added twice.
        m_children.PushBack(node);
    }
}

// Only this node's side is cleared. The children keep it among their parents, which AddChild and
// IsBelowOrSelf allow for.
void BaseNode::ClearChildren()
{
    ChildWalkPool::Drop(this);
    m_children.Clear();
    ChildrenChanged();
}

// Undoes both halves of the link, taking out the first matching entry of each list. A null node
// takes out the first empty entry and leaves no parent to update.
void BaseNode::RemoveChild(BaseNode* node)
{
    // The children's places move: what they are owed is paid first.
    if (ChildWalkPool* pool = ChildWalkPool::Owing(this))
        pool->PayAllOf(this);
    ChildrenChanged();
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (m_children[i] == node) {
            m_children.RemoveAt(i);
            break;
        }
    if (node)
        node->RemoveParent(this);
    if (HasChild(node))
        TESS_LOG(2, kSource, "!IsChild(pNode)") << "node is still a child after its removal";
}

// Changes this node's side only; the parent's child list is the business of RemoveChild.
void BaseNode::RemoveParent(BaseNode* node)
{
    for (uint32_t i = 0; i < m_parents.GetCount(); ++i)
        if (m_parents[i] == node) {
            m_parents.RemoveAt(i);
            break;
        }
    if (HasParent(node))
        TESS_LOG(2, kSource, "!IsParent(pNode)") << "node is still a parent after its removal";
}

bool BaseNode::HasChild(const BaseNode* node) const
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (m_children[i] == node)
            return true;
    return false;
}

bool BaseNode::HasParent(const BaseNode* node) const
{
    for (uint32_t i = 0; i < m_parents.GetCount(); ++i)
        if (m_parents[i] == node)
            return true;
    return false;
}

void BaseNode::SortChildrenByGraphPosition()
{
    // Sorting moves the children's places, and the debts go by place, so they are paid before the
    // move.
    if (ChildWalkPool* pool = ChildWalkPool::Owing(this))
        pool->PayAllOf(this);
    ChildrenChanged();
    const uint32_t n = m_children.GetCount();
    // Short lists are sorted in place with a plain exchange sort. Longer ones read each position
    // once and sort the indices, which saves asking two nodes for their positions at every
    // comparison.
    if (n <= 16) {
        for (uint32_t i = 0; i + 1 < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j)
                if (m_children[i] && m_children[j] && m_children[j]->IsBeforeInGraph(*m_children[i]))
                    m_children.Swap(i, j);
        return;
    }
    // The same order for many children (a node with thousands of them):
    // empty entries keep their places, the others are put in order around them.
    std::vector<uint32_t> places;
    std::vector<BaseNode*> children;
    std::vector<std::pair<int32_t, int32_t>> positions;
    for (uint32_t i = 0; i < n; ++i)
        if (BaseNode* child = m_children[i]) {
            places.push_back(i);
            children.push_back(child);
            int32_t x = 0, y = 0;
            child->GetGraphPosition(x, y);
            // The vertical position leads and the horizontal one breaks ties: a child at x 90, y
            // 20 comes before one at x 10, y 50.
            positions.emplace_back(y, x);
        }
    const std::vector<size_t> order = Core::ExchangeSortOrder(positions);
    // order[k] says which collected child belongs in the k-th filled place. With places 0, 2, 3
    // and order 2, 0, 1, the child from place 3 moves to place 0, and the empty place 1 is not
    // touched.
    for (size_t k = 0; k < order.size(); ++k)
        m_children[places[k]] = children[order[k]];
}

void BaseNode::SortInputLinksByGraphPosition()
{
    NodeInputList inputs;
    GetLinkableInputs(inputs);
    for (uint32_t i = 0; i < inputs.GetCount(); ++i)
        if (inputs[i] && inputs[i]->GetNumLinks() > 1)
            inputs[i]->SortLinks();
}

void BaseNode::BindInputsByName(BaseNode* node, const char* name)
{
    if (!node || !name)
        return;
    NodeInputList inputs;
    // Makes the matching envelope's input if it does not exist yet, so there is something to link
    // to.
    GetInputsNamed(name, inputs);
    for (uint32_t i = 0; i < inputs.GetCount(); ++i) {
        Core::NodeInput* input = inputs[i];
        // The list also holds inputs of other names that were made earlier, so the name is
        // compared again.
        if (!input || std::strcmp(input->GetName(), name) != 0)
            continue;
        // These cases link to the node as a whole. Otherwise the link also carries the node's own
        // envelope of the same name, or null if it has none.
        if (!input->GetOwner() || node->IsKindOf(13)) {
            input->AddLink(node);
            continue;
        }
        Envelope* own = nullptr;
        EnvelopeList envelopes;
        node->GetEnvelopes(envelopes);
        for (uint32_t e = 0; e < envelopes.GetCount() && !own; ++e)
            if (envelopes[e] && std::strcmp(envelopes[e]->GetName(), name) == 0)
                own = envelopes[e];
        input->AddLink(node, own);
    }
}

// The return value adds the listed inputs to the envelopes that have none: two made inputs and
// three envelopes without one give 5.
int32_t BaseNode::ClearInputLinks()
{
    NodeInputList inputs;
    GetLinkableInputs(inputs);
    for (uint32_t i = 0; i < inputs.GetCount(); ++i)
        if (inputs[i])
            inputs[i]->ClearLinks();
    // The envelopes whose input was never made have no links, and are told
    // of the clearing all the same.
    EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    int32_t unmade = 0;
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
        if (envelopes[i] && !envelopes[i]->FindInput()) {
            envelopes[i]->ClearLinks();
            ++unmade;
        }
    return int32_t(inputs.GetCount()) + unmade;
}

namespace {
// Counts the work of the ancestor searches on this thread and is not reset here, so the cost of
// one search is the difference between two readings.
thread_local uint64_t t_belowOrSelfSteps = 0;
} // namespace

uint64_t BaseNode::GetBelowOrSelfSteps() { return t_belowOrSelfSteps; }

// AddChild passes the would-be parent as target and the new child as from: a yes means the new
// link would close a loop.
bool BaseNode::IsBelowOrSelf(const BaseNode* target, const BaseNode* from)
{
    if (!target || !from)
        return false;
    if (target == from)
        return true;
    // One side walks the children below `from`, the other the parents above
    // target; each visits a node once. Either side running out of nodes
    // answers no, either side meeting the other's start answers yes. A
    // parent that no longer holds the node as its child (its children were
    // cleared alone) is no way up.
    struct Side {
        std::vector<const BaseNode*> work;
        std::unordered_set<const BaseNode*> seen;
    };
    Side down{{from}, {from}};
    Side up{{target}, {target}};
    auto step = [](Side& side, const BaseNode* goal, bool downwards) {
        const BaseNode* node = side.work.back();
        side.work.pop_back();
        ++t_belowOrSelfSteps;
        const uint32_t count = downwards ? node->GetNumChildren() : node->GetNumParents();
        for (uint32_t i = 0; i < count; ++i) {
            const BaseNode* other = downwards ? node->GetChild(i) : node->GetParent(i);
            ++t_belowOrSelfSteps;
            // HasChild below may search the parent's whole list, so the length of that list is
            // counted as the possible cost.
            if (!downwards && other)
                t_belowOrSelfSteps += other->GetNumChildren();
            if (!downwards && other && !other->HasChild(node))
                continue;
            if (other == goal)
                return true;
            // A node that can be reached by several ways is queued only the first time, which
            // keeps shared subtrees from being walked again.
            if (other && side.seen.insert(other).second)
                side.work.push_back(other);
        }
        return false;
    };
    // A side that ran out answers at once: the other's next step could
    // cost a wide parent's whole list (a new child below each of a
    // thousand siblings would check each against all of them).
    while (!down.work.empty() && !up.work.empty()) {
        if (step(down, target, true))
            return true;
        // A new child without children empties the downward side in its first step, and the answer
        // is no before a single parent is looked at.
        if (down.work.empty())
            break;
        if (step(up, from, false))
            return true;
    }
    return false;
}

// Walks depth first and reports the first way found, so a node with several parents gets just one
// of its paths. Nodes are not marked as visited, so the walk ends only because the graph has no
// loops.
bool BaseNode::FindPath(BaseNode* target, BaseNode* from, NodeList& path)
{
    if (!target || !from)
        return false;
    // The walk's own stack: each entry a node and its next child to visit.
    struct Step {
        BaseNode* node;
        uint32_t next;
    };
    std::vector<Step> walk{{from, 0}};
    while (!walk.empty()) {
        Step& step = walk.back();
        if (step.node == target) {
            // Read from the top of the stack, the path comes out target first: for A above B above
            // C it is C, B, A. It is added to the list given, so callers pass an empty one.
            for (auto i = walk.rbegin(); i != walk.rend(); ++i)
                path.PushBack(i->node);
            return true;
        }
        if (step.next < step.node->m_children.GetCount()) {
            // The counter moves on before the push below, because the push may move the vector's
            // storage and leave the step reference dangling.
            BaseNode* child = step.node->m_children[step.next++];
            if (child)
                walk.push_back({child, 0});
        } else {
            walk.pop_back();
        }
    }
    return false;
}

void BaseNode::EvaluateNodeFromRoot(BaseNode* root, BaseNode* node, RenderContext* context)
{
    NodeList path;
    if (!FindPath(node, root, path))
        return;
    // EvaluatePath recurses once for each level, so the length of the path bounds the stack it
    // uses.
    TESS_GUARD_VOID(path.GetCount() <= uint32_t(kMaxHierarchyDepth), Warning, kSource,
                    "path.GetCount() <= kMaxHierarchyDepth",
                    "node " << path.GetCount() << " levels deep not evaluated; the limit is " << kMaxHierarchyDepth);
    int32_t index = int32_t(path.GetCount()) - 1;
    root->EvaluatePath(context, path, int32_t(path.GetCount()), index);
}

void BaseNode::EvaluateNodeAtTime(RenderContext* context, BaseNode* root, float time, BaseNode* node)
{
    // The nodes being sampled right now. A node that aims at or follows
    // one of them (directly or round a loop) is not sampled again: loops of
    // dependencies would otherwise never end. The depth bounds long chains.
    static BaseNode* s_sampling[kMaxDependencyDepth];
    static int32_t s_depth = 0;
    for (int32_t i = 0; i < s_depth; ++i)
        if (s_sampling[i] == node)
            return;
    if (s_depth >= kMaxDependencyDepth) {
        TESS_LOG(1, kSource, "depth < kMaxDependencyDepth") << "transform dependencies nested too deeply; sampling stopped";
        return;
    }
    NodeList path;
    if (!FindPath(node, root, path))
        return;
    // The nested calls for dependencies share this list, which is how they notice a loop. It is an
    // ordinary static, so sampling has to stay on one thread.
    s_sampling[s_depth++] = node;
    float t = time;
    BaseNode* previous = nullptr;
    for (int32_t i = int32_t(path.GetCount()) - 1; i >= 0; --i) {
        BaseNode* current = path[uint32_t(i)];
        if (current->IsKindOf(Node::kTypeId)) {
            const Node* n = static_cast<const Node*>(current);
            // Only one dependency is followed: the goal node if there is one, then the import
            // parent, then the position source.
            BaseNode* dependency = n->m_goalNode ? n->m_goalNode
                                 : n->GetImportParent() ? n->GetImportParent()
                                 : n->m_positionSource;
            // Sampled before the current node, whose evaluation may read its result, and at the
            // caller's time rather than the remapped t, since it starts again from the root.
            if (dependency)
                EvaluateNodeAtTime(context, root, time, dependency);
            current->EvaluateEnvelopes(context, t, false);
            current->SetWorldTransform(context, previous);
        }
        // Nodes further down the path are evaluated at this node's local time. A node that was not
        // evaluated above passes on the local time it already had.
        if (current->m_remapsChildTime)
            t = current->m_localTime;
        previous = current;
    }
    // Every way out after the node was entered in the list has to pass here. A return added in
    // between would leave the node marked as being sampled and later calls for it would do
    // nothing.
    --s_depth;
}

// Envelopes are paired by their place in the two lists, not by name. If the counts differ no track
// is set and the result is false, but the time range is copied in either case.
bool BaseNode::CopyEnvelopesAndTimeRange(BaseNode* destination, BaseNode* source)
{
    if (!destination || !source)
        return false;
    EnvelopeList to, from;
    destination->GetEnvelopes(to);
    source->GetEnvelopes(from);
    const bool match = to.GetCount() == from.GetCount();
    if (match)
        for (uint32_t i = 0; i < to.GetCount(); ++i)
            if (to[i] && from[i])
                to[i]->SetTrackRef(from[i]->GetTrack(), from[i]->GetDefaultValue(), 0, from[i]->GetTimeScale(),
                                   0.0f);
    destination->m_startTime = source->m_startTime;
    destination->m_endTime = source->m_endTime;
    return match;
}

} // namespace Tessarine::Scenegraph
