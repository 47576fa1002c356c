#pragma once
// The scene node with an animated transform of its own: position, rotation
// (heading, pitch, bank) and scale envelopes, a pivot, per-channel
// inheritance from the parent, aiming at a target, a channel follower and
// baked transform tracks. Local matrix = pivot-inverse x scale x rotation x
// pivot x translation, rotation = Rz(bank) x Rx(pitch) x Ry(heading).

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Tessarine::Scenegraph {

class StoredTransform;

// Copies channels of another node's transform envelopes: channel i takes
// offset[i] + source envelope source[i] x factor[i], sampled delay seconds
// earlier; -1 leaves the channel as evaluated. Rotation offsets are degrees.
struct ChannelFollow {
    int32_t source[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    float factor[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    float offset[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    float delay = 0.0f;
};

// The three items a spring-motion item hangs from: the numbers the scene
// file gave them and the nodes those name (null when unnamed or unknown).
struct WSpringData {
    uint32_t m_nodeId0 = 0;
    uint32_t m_nodeId1 = 0;
    uint32_t m_nodeId2 = 0;
    BaseNode* m_nodes[3] = {nullptr, nullptr, nullptr};
};

class Node : public BaseNode {
public:
    static constexpr uint32_t kPrime = 3;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    // Transform channels (envelope order and inherit-mask bits).
    enum Channel : int32_t {
        kPositionX = 0,
        kPositionY,
        kPositionZ,
        kRotationHeading,
        kRotationPitch,
        kRotationBank,
        kScaleX,
        kScaleY,
        kScaleZ,
        kNumChannels
    };
    static constexpr uint32_t kAllChannels = (1u << kNumChannels) - 1;
    static constexpr uint32_t kLinkedModifiers = 1u << 0;
    static constexpr uint32_t kLinkedOverride = 1u << 1;
    static constexpr uint32_t kLinkedTarget = 1u << 2;

    Node();
    ~Node() override;

    uint32_t GetTypeId() const override;
    // A plain Node; classes without a clone of their own are warned about.
    BaseNode* CreateClone() override;
    void Initialise(BaseNode* parent) override;
    int32_t GetNodeInputs(NodeInputList& out) override;
    int32_t GetEnvelopes(EnvelopeList& out) override;
    // A node whose transform envelopes are its only ones, each evaluating
    // alone (no link, no DMX channel), leaves those that held still at
    // their last evaluation (no track either), with nothing changed since,
    // as they are: an evaluation would only give them the same values
    // again. The others evaluate.
    void EvaluateEnvelopes(RenderContext* context, float time, bool flag) override;
    // Whether the next evaluation leaves every envelope as it is.
    bool TransformHoldsStill() const { return m_envelopesHeld && m_transformChanges.sinceEvaluated == 0; }
    void PrefetchWalkData() const override;
    void PrefetchWalkTracks(int32_t step) const override;
    void SetWorldTransform(RenderContext* context, BaseNode* parent) override;
    // A plain Node (of this class, not a subclass) whose envelopes hold
    // still with nothing changed since, that follows, aims at and is
    // overridden or modified by nothing, takes its pivot from nothing,
    // inherits all of its parent's transform and whose parent's world
    // stamp is the one it last evaluated under: its local and world
    // matrices and its turn and scale are what they are. Only the time
    // words are written.
    bool EvaluateHeld(BaseNode* parent, RenderContext* context) override;
    // EvaluateHeld's work when it applies; the base's evaluation otherwise.
    void Evaluate(BaseNode* parent, RenderContext* context) override;
    // Whether the transform is made from the node's own values and its
    // parent's alone: no stored transforms, followed, aimed at or linked
    // node, no pivot from the parent, all of the parent's transform
    // inherited.
    bool PlainTransform() const
    {
        return !m_useStoredTransforms && !m_pivotFromParent && m_linkedInputs == 0 && !m_goalNode &&
               !m_positionSource && !m_followNodes[0] && !m_followNodes[1] && !m_followNodes[2] &&
               m_inheritMask == kInheritAll;
    }
    Core::BoundingBox& GetDefaultBounds(Core::BoundingBox& out) override;
    void CopyTo(BaseNode* destination) override;
    Core::Matrix44& GetInheritedTransform(Core::Matrix44& out, BaseNode* parent) override;

    virtual void UpdateLocalTransform(BaseNode* parent);
    virtual void UpdatePivotTransform();
    // The number a Node hands to an envelope it is linked into without an
    // envelope of its own; false when it offers none (the envelope keeps
    // its value).
    virtual bool GetValueOutput(float& value) const;

    Envelope* GetTransformEnvelope(int32_t index);
    void SetName(const char* name) { m_name = name ? name : ""; }
    const std::string& GetName() const { return m_name; }
    void SetImportIdText(int32_t id);
    // What scene importers name a node by besides its name: its path of
    // names from the scene's root, unique within the scene, and the id the
    // scene file gives the item (other items refer to it by this id).
    // Empty until set.
    const std::string& GetImportIdText() const { return m_rare ? m_rare->importIdText : EmptyText(); }
    const std::string& GetUniquePath() const { return m_rare ? m_rare->uniquePath : EmptyText(); }
    void SetUniquePath(std::string path) { Rare().uniquePath = std::move(path); }
    const std::string& GetReferenceName() const { return m_rare ? m_rare->referenceName : EmptyText(); }
    void SetReferenceName(std::string name) { Rare().referenceName = std::move(name); }
    int32_t GetImportId() const { return m_rare ? m_rare->importId : -1; }
    BaseNode* GetImportParent() const { return m_rare ? m_rare->importParent : nullptr; }
    // The channels this node copies of its position node's envelopes (see
    // ChannelFollow); made, copying none, when missing.
    ChannelFollow& GetChannelFollow() { return Rare().channelFollow; }
    // Null while nothing made it.
    const ChannelFollow* FindChannelFollow() const { return m_rare ? &m_rare->channelFollow : nullptr; }
    // The distance a rolling node has travelled (see Initialise): made
    // with its track, null for every node that does not roll.
    const Envelope* FindDistanceEnvelope() const { return m_rare ? m_rare->distanceEnvelope.get() : nullptr; }
    // The pivot the local transform turns and scales about, and its
    // inverse: the identity for a node without one.
    const Core::Matrix44& GetPivotMatrix() const { return m_rare ? m_rare->pivotMatrix : IdentityMatrix(); }
    const Core::Matrix44& GetPivotInverse() const { return m_rare ? m_rare->pivotInverse : IdentityMatrix(); }
    void SetPivotPosition(float x, float y, float z);
    void SetPivotRotation(float heading, float pitch, float bank);

    // The entry with that id, appended when missing.
    StoredTransform* GetStoredTransform(int32_t id);
    StoredTransform* FindStoredTransformWithIdZero();
    // Selects the last entry with that id (0 when none).
    void SelectStoredTransform(int32_t id);
    uint32_t GetNumStoredTransforms() const { return m_rare ? m_rare->storedTransforms.GetCount() : 0; }
    StoredTransform* GetStoredTransformAt(uint32_t i) const { return m_rare->storedTransforms[i]; }
    // Appends an entry the node owns from now on.
    void AddStoredTransform(StoredTransform* entry) { Rare().storedTransforms.PushBack(entry); }
    // The entry a node with m_useStoredTransforms plays (none past the end).
    void SetStoredTransformIndex(int32_t index) { Rare().storedTransformIndex = index; }
    BaseNode** GetFollowNodes() { return m_followNodes; }
    // Links the scene readers make and a scene's copies point at each
    // other's copies; nothing here evaluates them.
    void SetPoleNode(BaseNode* node) { Rare().poleNode = node; }
    BaseNode* GetPoleNode() const { return m_rare ? m_rare->poleNode : nullptr; }
    void SetPositionNode(BaseNode* node) { m_positionSource = node; }
    // Made, with no node, when missing.
    WSpringData* GetWSpringData() { return &Rare().springData; }
    // Null while nothing made it.
    const WSpringData* GetWSpringData() const { return m_rare ? &m_rare->springData : nullptr; }

    // What the hierarchy walks read of a node lies first, its own words
    // before its matrices, envelopes and inputs: one line from here to
    // m_followNodes, all that a still frame reads of the node's own.
    alignas(64) int32_t m_useStoredTransforms = 0;
    uint8_t m_pivotFromParent = 0;
    // Whether m_keptLocal and m_keptOriented hold the products made from the
    // values below and the node's own pivot.
    bool m_keptLocalValid = false;
    // Whether the values below were read from the transform envelopes
    // alone, without a follow node.
    bool m_valuesFromEnvelopes = false;
    // Whether, at their last evaluation, the transform envelopes were the
    // node's only ones and each evaluated alone, with no node's channels
    // followed; and which of them held still then (a bit a channel).
    bool m_evaluatesAlone = false;
    uint16_t m_heldMask = 0;
    // Whether the last SetWorldTransform made the transform from the
    // node's own values and its parent's alone (PlainTransform): a still
    // frame needs that of the frame it keeps, as an input unlinked since
    // changes no envelope.
    bool m_plainWhenSet = false;
    // Which of the three inputs below have links (a bit each, kLinked...):
    // the walks read this word rather than the inputs' own lines.
    uint32_t m_linkedInputs = 0;
    // The transform envelopes record their changes here, each with its
    // channel's bit.
    Core::EnvelopeChanges m_transformChanges;
    BaseNode* m_goalNode = nullptr;
    BaseNode* m_positionSource = nullptr;
    BaseNode* m_followNodes[3] = {nullptr, nullptr, nullptr};
    Core::Matrix44 m_localMatrix;
    Core::Matrix44 m_parentLocalMatrix;
    // The values the local transform was last made from. Only
    // UpdateLocalTransform writes them: it keeps its product on them.
    float m_rotationValues[3] = {0, 0, 0}; // pitch, heading, bank
    float m_scaleValues[3] = {1, 1, 1};
    float m_positionValues[3] = {0, 0, 0};
    // Pivot-inverse x scale x rotation x pivot x translation of those values,
    // and the same product without its translation.
    Core::Matrix44 m_keptLocal;
    Core::Matrix44 m_keptOriented;
    float m_pivotPosition[3] = {0, 0, 0};
    float m_pivotRotation[3] = {0, 0, 0}; // heading, pitch, bank
    Envelope m_transformEnvelopes[kNumChannels];
    NodeInput m_transformModifiers;
    // The inputs few nodes link ("Local Transform Override" and "Target
    // Node"), made together when either is first asked for: linked,
    // listed, or found by name.
    NodeInput& LocalTransformOverride() { return TheLinkInputs().localTransformOverride; }
    NodeInput& TargetNodeInput() { return TheLinkInputs().targetNodeInput; }
    // Null while not made (no links then).
    const NodeInput* FindTargetNodeInput() const { return m_linkInputs ? &m_linkInputs->targetNodeInput : nullptr; }
    std::string m_name;

private:
    // What few nodes have, apart from what the walks read: what the scene
    // importers give a node, its stored transforms, the channels it
    // follows, its rolling distance, its pole and spring nodes. Made when
    // first written; a plain node has none.
    struct RareData {
        std::string importIdText;
        std::string uniquePath;
        std::string referenceName;
        Core::InlineArray<StoredTransform*, 1> storedTransforms; // owned
        int32_t importId = -1;
        int32_t storedTransformIndex = 0;
        BaseNode* importParent = nullptr;
        ChannelFollow channelFollow;
        std::unique_ptr<Envelope> distanceEnvelope;
        BaseNode* poleNode = nullptr;
        WSpringData springData;
        // The pivot and its inverse, kept here once either is other than
        // the identity; the pivots of the ancestors that hand theirs down
        // (made by a node with m_pivotFromParent for its children).
        Core::Matrix44 pivotMatrix;
        Core::Matrix44 pivotInverse;
        Core::Matrix44 pivotChain;
    };
    RareData& Rare()
    {
        if (!m_rare) m_rare = std::make_unique<RareData>();
        return *m_rare;
    }
    static const std::string& EmptyText();
    static const Core::Matrix44& IdentityMatrix();
    // The entry a node with m_useStoredTransforms plays; null for none.
    StoredTransform* PlayedStoredTransform() const
    {
        return m_useStoredTransforms && m_rare &&
                               uint32_t(m_rare->storedTransformIndex) < m_rare->storedTransforms.GetCount()
                       ? m_rare->storedTransforms[uint32_t(m_rare->storedTransformIndex)]
                       : nullptr;
    }
    std::unique_ptr<RareData> m_rare;
    struct LinkInputs {
        explicit LinkInputs(Node& node);
        NodeInput localTransformOverride;
        NodeInput targetNodeInput;
    };
    LinkInputs& TheLinkInputs();
    std::unique_ptr<LinkInputs> m_linkInputs;

private:
    void BuildRollingTrack(BaseNode* parent);
    // The distance envelope, made when missing.
    Envelope& DistanceEnvelope();
    bool HasDistanceTrack() const { return m_rare && m_rare->distanceEnvelope && m_rare->distanceEnvelope->GetTrack(); }
    void AimAtTarget(RenderContext* context, BaseNode* parent);
};

} // namespace Tessarine::Scenegraph
