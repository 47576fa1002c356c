#pragma once
// The base of every run-time node of the scene graph: a directed acyclic
// hierarchy of children and parents, one instance record per path from the
// scene root, visibility and time-inheritance switches, and the per-frame
// operations through which the run-time scene drives a frame (time pass,
// update pass, evaluation, render pass, camera collection, processing and
// visits).
//
// Per frame, on the root: UpdateTime; Evaluate and ProcessFrame of each
// scene-level node; the camera set-up; Update; RenderHierarchy. After the
// hierarchy changes: ResetInstanceCounts, then Initialise, on the root.
// Everything runs on the frame thread; no two traversals run at once.

#include "core/math/BoundingBox.h"
#include "core/math/Matrix44.h"
#include "core/system/BaseNode.h"
#include "core/system/DynamicArray.h"
#include "core/system/InlineArray.h"
#include "platform/os/Prefetch.h"
#include "scenegraph/Envelope.h"

#include <atomic>
#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseCameraNode;
class BaseRenderManager;
class ExposedResource;
class RenderContext;
class SceneTraversal;

// Lists a node fills with what it offers. The first entries live on the
// caller's stack; longer lists grow on the heap.
using EnvelopeList = Core::InlineArray<Envelope*, 32>;
using NodeInputList = Core::InlineArray<Core::NodeInput*, 32>;
using NodeList = Core::InlineArray<BaseNode*, 32>;
using ExposedResourceList = Core::InlineArray<ExposedResource*, 8>;

// The transform of one path by which a node is reached from the root. The
// words every frame writes come first: a still node's frame changes them
// and leaves the matrices' lines alone.
struct InstanceRecord {
    int32_t valid = 0;
    int32_t previousValid = 0;
    Core::Matrix44 world;
    Core::Matrix44 previousWorld;
};

class BaseNode : public Core::BaseNode {
public:
    static constexpr uint32_t kTypeId = 1;
    static constexpr uint32_t kInheritAll = 511;
    static constexpr uint32_t kInheritWorldPositionOnly = 1u << 9;
    // Nested dependency samples of EvaluateNodeAtTime.
    static constexpr int32_t kMaxDependencyDepth = 16;

    BaseNode();
    ~BaseNode() override;

    // --- identity and look-up
    bool IsKindOf(uint32_t typeId) const override;
    uint32_t GetTypeId() const override;
    // Exact, case-sensitive name match among GetEnvelopes / GetNodeInputs.
    Envelope* FindEnvelope(const char* name) override;
    Core::NodeInput* FindNodeInput(const char* name) override;

    // --- per-frame operations
    virtual void ResetInstanceCounts(BaseNode* parent);
    virtual void Initialise(BaseNode* parent);
    virtual void NotifyChildren(BaseNode* argument);
    virtual void UpdateResources(RenderContext* context, BaseNode* parent);
    virtual void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager);
    virtual void UpdateTime(BaseNode* parent, RenderContext* context, BaseRenderManager* manager);
    virtual void UpdateCPU(RenderContext* context);
    virtual void DrawInViewport(RenderContext* context);
    // 1 on a hit, with the hit distance written when hitDistance is given.
    virtual int32_t PickTest(RenderContext* context, float x, float y, float* hitDistance);
    virtual void RenderHierarchy(BaseNode* parent, RenderContext* context, BaseRenderManager* manager);
    virtual void RenderNode(BaseNode* parent, RenderContext* context, BaseRenderManager* manager);
    virtual void RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager);
    // The node's own drawing and job submission.
    virtual void Render(RenderContext* context, BaseRenderManager* manager);
    virtual void ProcessFrame(RenderContext* context, BaseRenderManager* manager);
    virtual void BroadcastToChildren(int32_t value);
    virtual void CollectActiveCamera(float time, BaseCameraNode*& best, int32_t key);
    virtual void OfferCamera(float time, BaseCameraNode*& best, int32_t key);
    // Draws one recorded instance (RenderInstances sets its matrices).
    virtual void RenderInstance(RenderContext* context, BaseRenderManager* manager);
    virtual void RenderInstances(RenderContext* context, BaseRenderManager* manager);
    virtual void OnTimeEvent();
    // Return per-frame GPU buffers and targets: the node left its range.
    virtual void ReleaseFrameResources();
    virtual void Evaluate(BaseNode* parent, RenderContext* context);
    virtual void EvaluateHierarchy(BaseNode* parent, RenderContext* context);
    // path[index] is this node, path[index + 1] its parent; the root is last.
    virtual void EvaluatePath(RenderContext* context, const NodeList& path, int32_t length, int32_t& index);
    // time in hundredths of a second.
    virtual void VisitActiveNodes(int32_t tag, SceneTraversal* visitor, BaseNode* parent, int32_t time);
    virtual void EvaluateRecursive(BaseNode* parent, RenderContext* context);

    // --- what the node offers; each appends to out and returns the number added
    virtual int32_t GetImageInputs(NodeList& out);
    // (an input made on demand, such as an envelope's, is made when it is
    // first listed)
    virtual int32_t GetNodeInputs(NodeInputList& out);
    // The inputs that can hold links now: GetNodeInputs without the inputs
    // made on demand that were never made, and without making them. For
    // walks that only follow links.
    int32_t GetLinkableInputs(NodeInputList& out);
    // GetLinkableInputs, and the inputs of that name made and listed in
    // their places: what finding or binding an input by name looks at.
    int32_t GetInputsNamed(const char* name, NodeInputList& out);
    virtual int32_t GetEnvelopes(EnvelopeList& out);
    virtual int32_t GetExposedResources(ExposedResourceList& out);

    virtual void EvaluateEnvelopes(RenderContext* context, float time, bool flag);
    // Evaluates the listed envelopes, then modulates them (EvaluateEnvelopes
    // after the local time).
    void EvaluateEnvelopeList(RenderContext* context, const EnvelopeList& envelopes, float time, bool flag);
    virtual void PrepareRender(RenderContext* context);
    virtual void UpdateExposedResources(RenderContext* context);
    virtual void AfterEvaluate(RenderContext* context);
    virtual void SetWorldTransform(RenderContext* context, BaseNode* parent);
    // The evaluation of a node that holds still (m_worldHeld): true when
    // the node did what Evaluate would do without writing a matrix (its
    // world and its record already hold what Evaluate would give them);
    // false when it did nothing and Evaluate is to run.
    virtual bool EvaluateHeld(BaseNode* parent, RenderContext* context);
    // The world matrix is being written other than by a still frame: the
    // node evaluates again in full, and so do its children.
    void ForgetHeldWorld()
    {
        m_worldHeld = 0;
        m_worldStamp = 0;
    }
    // The stamp a child of parent evaluated under: a root's missing parent
    // has one of its own.
    static constexpr uint64_t kNoParentStamp = 1;
    static uint64_t StampOf(const BaseNode* parent) { return parent ? parent->m_worldStamp : kNoParentStamp; }
    virtual Core::BoundingBox& GetDefaultBounds(Core::BoundingBox& out);
    virtual Core::BoundingBox& GetBounds(Core::BoundingBox& out);
    virtual void ReservedHook(int32_t a, int32_t b, int32_t c);
    virtual void CopyTo(BaseNode* destination);
    virtual BaseNode* FindNodeOfType(uint32_t typeId);
    virtual void SetEnabledRecursive(bool enabled);
    virtual float MapTime(float time);
    // False lets the children render while this node is out of range.
    virtual bool ChildrenInheritTimeRange();
    // Asks the memory for what the render walk reads of the node beyond
    // its first words (PrefetchWords), a few children before the walk
    // reaches it, so that a walk over many children waits for several
    // nodes at once rather than for one after another. Changes nothing.
    virtual void PrefetchWalkData() const;
    // Then, closer to the walk, the tracks of the envelopes that do not
    // hold still: their own lines at step 0, their segments' keys at step 1.
    virtual void PrefetchWalkTracks(int32_t step) const;
    // The node's first words: its class, time range, time words, enabled
    // word and children's count.
    static void PrefetchWords(const BaseNode* node)
    {
        const char* p = reinterpret_cast<const char*>(node);
        Platform::Prefetch(p);
        Platform::Prefetch(p + 128);
        Platform::Prefetch(p + 192);
        Platform::Prefetch(&node->m_children);
    }
    virtual bool IsLight();
    virtual void SetLocalTime(RenderContext* context, float time, bool flag);
    // Rewrites the context's times for the subtree (time-remapping nodes).
    virtual void RemapTime(RenderContext* context, float savedTime, float savedPreviousTime);
    virtual Core::Matrix44& GetInheritedTransform(Core::Matrix44& out, BaseNode* parent);
    virtual bool IsFrameExporter();
    virtual bool IsOutputUsed();
    virtual void ResolveLinks();

    // --- hierarchy
    // Appends unless linked already; refuses a node that would close a cycle.
    void AddChild(BaseNode* node);
    void RemoveChild(BaseNode* node);
    void RemoveParent(BaseNode* node);
    void ClearChildren();
    // Changes whenever any node's list of children changes (or a node goes),
    // so that what depends on nothing but the hierarchy's shape can be kept.
    static uint64_t GetHierarchyEpoch() { return s_hierarchyEpoch.load(std::memory_order_relaxed); }
    void ClearParents() { m_parents.Clear(); }
    bool HasChild(const BaseNode* node) const;
    bool HasParent(const BaseNode* node) const;
    uint32_t GetNumChildren() const { return m_children.GetCount(); }
    uint32_t GetNumParents() const { return m_parents.GetCount(); }
    // Index below the count.
    BaseNode* GetChild(uint32_t i) const { return m_children[i]; }
    BaseNode* GetParent(uint32_t i) const { return m_parents[i]; }
    // Top to bottom, then left to right, by the owners' node-graph positions.
    void SortChildrenByGraphPosition();
    void SortInputLinksByGraphPosition();
    // Links node (with its envelope of the same name, for envelope inputs
    // fed by a non-modifier) into every input named name.
    void BindInputsByName(BaseNode* node, const char* name);
    // Empties every input (one made on demand and never made has no links;
    // the envelopes are told all the same); returns the number of inputs
    // made and of envelopes.
    int32_t ClearInputLinks();

    // Whether target is `from` or lies below it. Searches down from `from`
    // and up from target a node at a time each, so the cost follows the
    // smaller of the two sides: linking a chain in either order stays linear.
    static bool IsBelowOrSelf(const BaseNode* target, const BaseNode* from);
    // The nodes and links this thread's IsBelowOrSelf calls have looked at
    // so far (a parent's link checked against its children counts them
    // all): what the loop checks of linking cost, for tests.
    static uint64_t GetBelowOrSelfSteps();
    // Depth-first from `from`; on success appends target ... from.
    static bool FindPath(BaseNode* target, BaseNode* from, NodeList& path);
    // Evaluates every node on the path from root to node, top down.
    static void EvaluateNodeFromRoot(BaseNode* root, BaseNode* node, RenderContext* context);
    // Samples node's world transform at another time (followers, predictors).
    static void EvaluateNodeAtTime(RenderContext* context, BaseNode* root, float time, BaseNode* node);
    static bool CopyEnvelopesAndTimeRange(BaseNode* destination, BaseNode* source);

    void SetStartTime(int32_t hundredths) { m_startTime = hundredths; }
    void SetEndTime(int32_t hundredths) { m_endTime = hundredths; }
    // In range at a scene time in seconds.
    bool IsInRangeAt(float time) const { return IsTimeInRange(time - float(m_startTime) * 0.01f); }

    // What the update pass does to a node's own frame words: the rendered
    // flag and the path indices cleared, the instance records rolled to
    // their previous frame.
    void ResetFrameWords();

    uint32_t GetNumInstances() const { return m_instances.GetCount(); }
    const InstanceRecord& GetInstance(uint32_t i) const { return m_instances[i]; }
    uint32_t GetNumPathIndices() const { return m_pathIndices.GetCount(); }
    int32_t GetPathIndex(uint32_t i) const { return m_pathIndices[i]; }

    // What every walk of the hierarchy reads or writes of a node lies
    // together, in the lines after the base's matrices and time range: the
    // time words, the enabled and held words, the inheritance mask, the
    // world stamps, the path indices, the children's count and the first
    // instance record's valid words. A frame of a still leaf touches the
    // node's first five lines and no more of the base.
    const void* m_timeOwner = nullptr;
    float m_localTime = 0.0f;
    int32_t m_inheritTime = 1;
    int32_t m_remapsChildTime = 0;
    int32_t m_pathsThisFrame = 0;
    uint8_t m_enabled = 1;
    // Set by a node whose envelopes held still at their last evaluation
    // (Node::TransformHoldsStill): the walk then does not ask for their
    // lines ahead.
    uint8_t m_envelopesHeld = 0;
    // Set by the render walk when the node's world matrix, its previous
    // world matrix and its one instance record's two matrices all hold the
    // same bits, and nothing but a still frame wrote them since. The
    // update's roll of the record is then nothing to do, and a still frame
    // (EvaluateHeld) writes none of them. Anything else that writes them
    // clears it.
    uint8_t m_worldHeld = 0;
    uint32_t m_inheritMask = kInheritAll;
    // Renewed by the render walk whenever the node's world, local matrix or
    // accumulated turn and scale may have changed since its last render
    // (every render but a still frame's), from one count for all nodes;
    // 0 while unknown (cleared by every evaluation that writes the world
    // matrix until the render walk renews it). A child that last evaluated
    // under this stamp (m_parentStampSeen) and is held itself would
    // evaluate to the very bits it holds.
    uint64_t m_worldStamp = 0;
    uint64_t m_parentStampSeen = 0;
    Core::InlineArray<int32_t, 4> m_pathIndices;
    // Four inside the node (most nodes have none, a group a few), more in
    // the heap.
    Core::InlineArray<BaseNode*, 4> m_children;
    Core::InlineArray<InstanceRecord, 1> m_instances;
    Core::InlineArray<BaseNode*, 4> m_parents;
    int32_t m_instanceCount = 0;
    float m_accumulatedRotation[3] = {0, 0, 0}; // pitch, heading, bank
    float m_accumulatedScale[3] = {1, 1, 1};
    Core::Matrix44 m_parentMatrix;
    Core::BoundingBox m_bounds{Core::Vector3(0, 0, 0), Core::Vector3(0, 0, 0)};
    // For the clone an instance of the document draws through: the node of
    // what the instance finally stands for (through instances of
    // instances), renewed by the instance every update; null for every
    // other node. Only compared, never followed.
    const BaseNode* m_instanceSource = nullptr;

    // This node, or a clone an instance of the node draws through.
    bool IsOrInstances(const BaseNode* node) const
    {
        return node && (this == node || m_instanceSource == node);
    }

protected:
    // For a node type's GetNodeInputs: whether an input it makes on demand,
    // of that name and not made yet, is to be made and listed now.
    static bool ListsInputNamed(const char* name);
    static void ChildrenChanged() { s_hierarchyEpoch.fetch_add(1, std::memory_order_relaxed); }

private:
    static std::atomic<uint64_t> s_hierarchyEpoch;
    int32_t ListInputs(NodeInputList& out, const char* name);

protected:
    // True for a child that may be called; logs and refuses a null one.
    static bool CheckChild(const BaseNode* child);
    // Active for the time tests of the passes: driven by a time owner or in
    // range at the scene's absolute time.
    bool IsActiveAt(const RenderContext* context) const;
};

} // namespace Tessarine::Scenegraph
