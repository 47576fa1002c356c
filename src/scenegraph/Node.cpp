/*
 * Places a node in the world: evaluates its nine transform envelopes, builds a local matrix from
 * them and multiplies it with the parent's. EvaluateEnvelopes has to come before
 * SetWorldTransform, which aims the node and updates its local matrix before it combines the two.
 * A parent has to be placed before its children, which read its matrices and values. Envelopes
 * flag their changes in m_transformChanges, and those flags, with the held mask and the kept
 * products, leave out work that would give the same bits again. Seldom used state lives in a
 * record that Rare() hands out.
 */
#include "scenegraph/Node.h"

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/math/MatrixFunctions.h"
#include "core/system/LogMessage.h"
#include "platform/os/Prefetch.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/StoredTransform.h"
#include "scenegraph/TransformChannelNames.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <typeinfo>

namespace Tessarine::Scenegraph {

namespace {

constexpr const char* kNodeSource = "Node";
// Bit numbers match the transform channels: 0-2 position, 3-5 heading, pitch and bank, 6-8 scale.
// The inherit mask uses the same numbering.
constexpr uint32_t kRotationBits = (1u << 3) | (1u << 4) | (1u << 5);
constexpr uint32_t kScaleBits = (1u << 6) | (1u << 7) | (1u << 8);
constexpr uint32_t kPositionBits = (1u << 0) | (1u << 1) | (1u << 2);
constexpr float kRollingSampleStep = 0.2f;


Core::Matrix44 Translation(float x, float y, float z)
{
    Core::Matrix44 t;
    t.SetTranslation(x, y, z);
    return t;
}

Core::Matrix44 Scale(float x, float y, float z)
{
    Core::Matrix44 s;
    s.SetScale(x, y, z);
    return s;
}

Core::Matrix44 Inverse(const Core::Matrix44& m) { return Core::MatrixInverse(nullptr, m); }

// Gives null for a null node as well as for one of another kind, so callers need one test for
// both. The static cast relies on the type id being checked first.
Node* AsNode(BaseNode* node) { return node && node->IsKindOf(Node::kTypeId) ? static_cast<Node*>(node) : nullptr; }

} // namespace

// Each envelope gets the bit of m_transformChanges that has its channel's number; the masks in
// EvaluateEnvelopes and UpdateLocalTransform count on that. Scale defaults to 1, as 0 would
// flatten the node and leave a matrix without an inverse.
Node::Node() : m_transformModifiers("Transform Modifiers")
{
    m_transformModifiers.SetFlag(0);
    m_transformModifiers.MirrorLinksIn(&m_linkedInputs, kLinkedModifiers);
    for (int32_t i = 0; i < kNumChannels; ++i) {
        Envelope& e = m_transformEnvelopes[i];
        e.SetName(TransformChannelNames::kByChannel[i]);
        e.SetDefaultValue(i >= kScaleX ? 1.0f : 0.0f);
        e.SetAngleFlag(i >= kRotationHeading && i <= kRotationBank ? 1 : 0);
        e.RecordChangesIn(&m_transformChanges, 1u << i);
    }
}

// Both inputs mirror their links into the node's m_linkedInputs. Per-frame code tests that word
// first and then follows m_linkInputs without a null test, so these two bits may be set only by
// inputs that exist.
Node::LinkInputs::LinkInputs(Node& node)
    : localTransformOverride("Local Transform Override"), targetNodeInput("Target Node")
{
    localTransformOverride.AddAcceptedType(kTypeId);
    localTransformOverride.SetFlag(0);
    targetNodeInput.SetFlag(0);
    localTransformOverride.MirrorLinksIn(&node.m_linkedInputs, kLinkedOverride);
    targetNodeInput.MirrorLinksIn(&node.m_linkedInputs, kLinkedTarget);
}

// Made at the first request, so a node that never uses these links holds just an empty pointer.
Node::LinkInputs& Node::TheLinkInputs()
{
    if (!m_linkInputs)
        m_linkInputs = std::make_unique<LinkInputs>(*this);
    return *m_linkInputs;
}

// The array holds plain pointers to entries made by GetStoredTransform. The node owns them, so
// pointers handed out earlier end with it.
Node::~Node()
{
    for (uint32_t i = 0; i < GetNumStoredTransforms(); ++i)
        delete m_rare->storedTransforms[i];
}

const std::string& Node::EmptyText()
{
    static const std::string empty;
    return empty;
}

const Core::Matrix44& Node::IdentityMatrix()
{
    static const Core::Matrix44 identity;
    return identity;
}

uint32_t Node::GetTypeId() const { return kTypeId; }

// The clone is a blank node; names, pivot and tracks are carried over by CopyTo. A derived class
// that ends up here gets a plain Node and a record in the log.
BaseNode* Node::CreateClone()
{
    if (GetTypeId() != kTypeId)
        TESS_LOG(1, kNodeSource, "false") << "Missing clone implementation - falling through to Node::CreateClone()";
    // Clones come from the general heap: their owners free them with delete.
    return new Node();
}

// Gives the node a placement before its first frame. The envelopes are evaluated at 0 first
// because the world transform reads their values, and the pivot matrices come next because the
// local matrix is built around them. AimAtTarget reads its context, hence the temporary one.
void Node::Initialise(BaseNode* parent)
{
    EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
        envelopes[i]->Evaluate(0.0f);
    {
        const auto temporary = std::make_unique<RenderContext>();
        UpdatePivotTransform();
        SetWorldTransform(temporary.get(), parent);
    }
    // An existing distance track, such as one shared by CopyTo, is kept. A parent is needed
    // because the sampling evaluates from there.
    if (m_followNodes[0] && parent && !HasDistanceTrack())
        BuildRollingTrack(parent);
    BaseNode::Initialise(parent);
}

// Rolling mode: the distance this node travels along its animation,
// sampled every 0.2 seconds, becomes the track that turns it.
void Node::BuildRollingTrack(BaseNode* parent)
{
    // The sampled span lasts as long as the longest-running envelope. Tracks with fewer than two
    // keys hold no movement and do not count.
    float duration = 0.0f;
    for (const Envelope& e : m_transformEnvelopes) {
        const Core::Keyframe* track = e.GetTrack();
        if (!track || track->GetNumKeys() < 2)
            continue;
        const Core::KeyframeKey* last = track->GetKey(track->GetNumKeys() - 1);
        if (!last || e.GetTimeScale() == 0.0f)
            continue;
        // The last key on the envelope's own time axis, in seconds.
        const float end = (last->GetFTime() - e.GetTimeOffset()) / e.GetTimeScale();
        // With a last key at 10, an offset of 2 and a time scale of 2 the envelope ends at (10 -
        // 2) / 2 = 4 seconds. A scale of 0 was passed over above, as it would divide by zero.
        if (end > duration)
            duration = end;
    }

    auto* track = new Core::Keyframe;
    track->SetNumChannels(1, false);
    // An infinite duration would keep the sampling loop running without end, so it is refused
    // along with 0. The track is then set without keys.
    if (duration > 0.0f && std::isfinite(duration)) {
        const auto temporary = std::make_unique<RenderContext>();
        float distance = 0.0f;
        Core::Vector3 previous;
        // The time is computed from k instead of being summed up, so rounding errors do not build
        // up. A duration of 1 second gives five keys, at 0, 0.2, 0.4, 0.6 and 0.8.
        for (int32_t k = 0;; ++k) {
            const float t = float(k) * kRollingSampleStep;
            if (!(t < duration))
                break;
            temporary->m_time = t;
            temporary->m_previousTime = t;
            temporary->m_absoluteTime = t;
            // Evaluating from the parent refreshes this node's world matrix for time t, so
            // movement of the parent adds to the distance as well.
            parent->EvaluateHierarchy(nullptr, temporary.get());
            const Core::Vector3 position = Core::MatrixGetTranslation(m_worldMatrix);
            if (k > 0)
                distance += (position - previous).Length();
            previous = position;
            Core::KeyframeKey* key = track->CreateKey();
            key->SetTime(t);
            // UpdateLocalTransform takes this value as the pitch in radians: after 4 units of
            // travel the node has turned by 2 radians.
            key->m_values[0] = 0.5f * distance;
            key->m_interpolation = Core::kKeyframeLinear;
            track->AddKey(key, false);
        }
        // The index is brought up to date once, after the last key is in.
        track->UpdateKeyIndex();
    }
    DistanceEnvelope().SetTrack(track, 0);
}

Envelope& Node::DistanceEnvelope()
{
    RareData& rare = Rare();
    if (!rare.distanceEnvelope)
        rare.distanceEnvelope = std::make_unique<Envelope>();
    return *rare.distanceEnvelope;
}

// The return value has to equal the number of inputs pushed: one or three here, plus those of the
// base class. The two link inputs are listed, and thereby made, only if they exist already or
// ListsInputNamed reports one of their names.
int32_t Node::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_transformModifiers);
    if (!m_linkInputs && !ListsInputNamed("Target Node") && !ListsInputNamed("Local Transform Override"))
        return 1 + BaseNode::GetNodeInputs(out);
    LinkInputs& inputs = TheLinkInputs();
    out.PushBack(&inputs.targetNodeInput);
    out.PushBack(&inputs.localTransformOverride);
    return 3 + BaseNode::GetNodeInputs(out);
}

// No table: what it lists depends on the node's state (none while stored
// transforms stand in for the nine channels).
int32_t Node::GetEnvelopes(EnvelopeList& out)
{
    if (m_useStoredTransforms)
        return 0;
    for (Envelope& e : m_transformEnvelopes)
        out.PushBack(&e);
    return kNumChannels;
}

void Node::EvaluateEnvelopes(RenderContext* context, float time, bool flag)
{
    // Comes first, because the envelopes below are evaluated at the m_localTime it sets.
    SetLocalTime(context, time, flag);
    EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    // A derived class may list further envelopes. The channel masks below are valid only if the
    // list is exactly the nine transform envelopes in channel order.
    bool onlyTransform = envelopes.GetCount() == uint32_t(kNumChannels);
    for (int32_t i = 0; onlyTransform && i < kNumChannels; ++i)
        onlyTransform = envelopes[uint32_t(i)] == &m_transformEnvelopes[i];
    // An envelope that held still at its last evaluation (no track, link
    // or DMX channel, and nothing written into it by another's modulation)
    // and has not changed since is what an evaluation would make it again:
    // such envelopes are left out one by one. A modifier that reads them
    // reads the same bits, except for a turn: its evaluation gives the
    // value before its way to degrees and back, so when any envelope here
    // is modulated, the turns evaluate as well. A node with envelopes
    // besides its transform ones, or following another node's channels,
    // evaluates them all. Those that changed since are what they are now
    // (a link may have come).
    static constexpr uint32_t kTurns =
        (1u << kRotationHeading) | (1u << kRotationPitch) | (1u << kRotationBank);
    const bool follows = AsNode(m_positionSource) != nullptr;
    const uint32_t changed = m_transformChanges.sinceEvaluated & kAllChannels;
    // Holds the channels that need no evaluation. If all nine were held and only channel 1 has
    // changed, left is 0x1FD and channel 1 alone is evaluated.
    uint32_t left = onlyTransform && !follows ? m_heldMask & ~changed : 0;
    // Clearing the lowest set bit with c &= c - 1 and taking its number with __builtin_ctz visits
    // just the set bits, here and in the loops below. If channel 1 from the example above has a
    // link, the turns are taken out and left goes from 0x1FD to 0x1C5.
    for (uint32_t c = left & kTurns ? kAllChannels & ~left : 0; c; c &= c - 1)
        if (!m_transformEnvelopes[__builtin_ctz(c)].EvaluatesAlone()) {
            left &= ~kTurns;
            break;
        }
    uint32_t writtenByOthers = 0;
    // With all nine left out, the held state found by the last evaluation still stands and is not
    // worked out again.
    if (left != kAllChannels) {
        const uint32_t evaluated = kAllChannels & ~left;
        if (!onlyTransform) {
            EvaluateEnvelopeList(context, envelopes, time, flag);
        } else {
            // As EvaluateEnvelopeList: every envelope is evaluated before
            // any is modulated. What a modulation writes into the node's
            // other envelopes is kept apart: they must evaluate again.
            for (uint32_t c = evaluated; c; c &= c - 1)
                m_transformEnvelopes[__builtin_ctz(c)].Evaluate(m_localTime);
            for (uint32_t c = evaluated; c; c &= c - 1) {
                const int32_t i = __builtin_ctz(c);
                // Cleared before each modulation, so that the bits found afterwards are the ones
                // this modulation set. The envelope's own bit is masked out, since changing its
                // own value is the normal result.
                m_transformChanges.sinceEvaluated = 0;
                m_transformEnvelopes[i].Modulate(context, this, m_localTime, time, flag);
                writtenByOthers |= m_transformChanges.sinceEvaluated & ~(1u << i);
            }
            writtenByOthers &= kAllChannels;
        }
        // The envelopes left out were held and alone, and stay so unless
        // a modulation wrote into them.
        const bool own = onlyTransform && !follows;
        bool alone = own;
        uint32_t held = left;
        for (uint32_t c = own ? evaluated : 0; c; c &= c - 1) {
            const int32_t i = __builtin_ctz(c);
            const Envelope& e = m_transformEnvelopes[i];
            alone = alone && e.EvaluatesAlone();
            if (e.HoldsStill())
                held |= 1u << i;
        }
        // An envelope written by another's modulation no longer has the value its own evaluation
        // gives, so it cannot count as held.
        held &= ~writtenByOthers;
        m_evaluatesAlone = alone;
        m_heldMask = uint16_t(held);
        m_envelopesHeld = alone && held == kAllChannels ? 1 : 0;
    }
    // Changes made by the evaluation itself are dropped. Those written across envelopes carry
    // over, which makes the affected channels evaluate again next time.
    m_transformChanges.sinceEvaluated = writtenByOthers;

    Node* source = AsNode(m_positionSource);
    if (source && m_rare) {
        const ChannelFollow& follow = m_rare->channelFollow;
        for (int32_t i = 0; i < kNumChannels; ++i) {
            const int32_t s = follow.source[i];
            // An index outside the nine channels means that this channel follows nothing. For a
            // position channel with an offset of 10, a factor of 2 and a source value of 3 the
            // result is 10 + 3 * 2 = 16. Offsets of turns are in degrees and are converted first.
            if (s < 0 || s >= kNumChannels)
                continue;
            Envelope& from = source->m_transformEnvelopes[s];
            from.Evaluate(time - follow.delay);
            float offset = follow.offset[i];
            if (i >= kRotationHeading && i <= kRotationBank)
                offset = float(double(offset) * Envelope::kDegreesToRadians);
            m_transformEnvelopes[i].SetValue(offset + from.GetValue() * follow.factor[i]);
        }
    }
    if (m_followNodes[0] && m_rare && m_rare->distanceEnvelope)
        m_rare->distanceEnvelope->Evaluate(time);
    if (StoredTransform* played = PlayedStoredTransform())
        played->Evaluate(time);
}

void Node::PrefetchWalkData() const
{
    BaseNode::PrefetchWalkData();
    // A held node's frame reads its own words' line alone.
    const char* words = reinterpret_cast<const char*>(&m_useStoredTransforms);
    const char* end = m_worldHeld ? words + 1 : reinterpret_cast<const char*>(&m_keptLocal + 1);
    for (const char* p = words; p < end; p += 64)
        Platform::Prefetch(p);
    if (!m_envelopesHeld)
        for (uint32_t c = kAllChannels & ~uint32_t(m_heldMask); c; c &= c - 1)
            Platform::Prefetch(&m_transformEnvelopes[__builtin_ctz(c)]);
}

// Works in steps over the channels that are not held: step 0 asks for the track, any other step
// for its segment.
void Node::PrefetchWalkTracks(int32_t step) const
{
    for (uint32_t c = kAllChannels & ~uint32_t(m_heldMask); c; c &= c - 1)
        if (const Core::Keyframe* track = m_transformEnvelopes[__builtin_ctz(c)].GetTrack()) {
            if (step == 0)
                track->PrefetchTrack();
            else
                track->PrefetchSegment();
        }
}

// Has to run after the pivot's position or rotation has changed, as the setters store plain
// numbers only. The rotation is kept heading first while MatrixRotationEuler takes the pitch
// first, hence the swapped indices.
void Node::UpdatePivotTransform()
{
    Core::Matrix44 pivot = Core::MatrixRotationEuler(m_pivotRotation[1], m_pivotRotation[0], m_pivotRotation[2]);
    Core::MatrixSetTranslation(pivot, Core::Vector3(m_pivotPosition[0], m_pivotPosition[1], m_pivotPosition[2]));
    const Core::Matrix44 inverse = Inverse(pivot);
    // A node without a pivot keeps no matrices for it: its readers are
    // given the identity, the very bits these would hold.
    const auto identity = [](const Core::Matrix44& m) {
        // Comparing bits is stricter than comparing numbers: a matrix with a -0 in place of a 0
        // counts as different and is kept.
        return std::memcmp(m.Data(), IdentityMatrix().Data(), sizeof(Core::Matrix44)) == 0;
    };
    // Once the record exists it is written even for an identity; otherwise an earlier pivot would
    // stay in it.
    if (m_rare || !identity(pivot) || !identity(inverse)) {
        RareData& rare = Rare();
        rare.pivotMatrix = pivot;
        rare.pivotInverse = inverse;
    }
    // The kept product has the old pivot multiplied in, so it has to be made again.
    m_keptLocalValid = false;
}

// Leaves the result in m_localMatrix and, for SetWorldTransform, the part of the parent's local
// transform that this node inherits in m_parentLocalMatrix. A playing stored transform takes the
// place of the whole product, and the channel values and the inherit mask are then not applied
// here.
void Node::UpdateLocalTransform(BaseNode* parent)
{
    Node* parentNode = AsNode(parent);
    if (const StoredTransform* played = PlayedStoredTransform()) {
        m_localMatrix = played->m_current;
        if (parentNode)
            m_parentLocalMatrix = parentNode->m_localMatrix;
    } else {
        // Values read from the envelopes alone are the ones the envelopes
        // hold until they change: only the changed ones are read again.
        const bool follows = m_followNodes[0] || m_followNodes[2];
        // The change bits can be relied on only if the values stored last time came from the
        // envelopes. After a pass that followed another node all nine are read again.
        const uint32_t read =
            m_valuesFromEnvelopes && !follows ? m_transformChanges.sinceRead & kAllChannels : kAllChannels;
        const bool unchanged = read == 0;
        // Where each channel's value goes: pitch, heading, bank, then
        // scale and position.
        static constexpr int32_t kValueOf[kNumChannels] = {6, 7, 8, 1, 0, 2, 3, 4, 5};
        float values[9];
        // Starts from the values of last time, so that channels not read keep theirs. If only
        // position X has changed, read is 1, values[6] alone is replaced and the kept orientation
        // can be used again.
        std::memcpy(values, m_rotationValues, 3 * sizeof(float));
        std::memcpy(values + 3, m_scaleValues, 3 * sizeof(float));
        std::memcpy(values + 6, m_positionValues, 3 * sizeof(float));
        for (uint32_t c = read; c; c &= c - 1) {
            const int32_t channel = __builtin_ctz(c);
            values[kValueOf[channel]] = m_transformEnvelopes[channel].GetValue();
        }
        // In rolling mode the pitch comes from the distance travelled and the heading from the
        // followed node's accumulated rotation. Both replace what the envelopes gave.
        if (m_followNodes[0]) {
            // Without a track the distance stays at its default, 0.
            values[0] = m_rare && m_rare->distanceEnvelope ? m_rare->distanceEnvelope->GetValue() : 0.0f;
            values[1] = m_followNodes[0]->m_accumulatedRotation[1];
        }
        if (m_followNodes[2])
            values[2] = m_followNodes[2]->m_accumulatedRotation[2];
        const float pitch = values[0], heading = values[1], bank = values[2];
        const float* scale = values + 3;
        const float* position = values + 6;
        // The product depends on these values and the pivot alone. Most
        // nodes hold still, so it is made again only when one of them
        // changes. They are compared bit for bit: the same bits make the
        // same product, a NaN included.
        const auto same = [](const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; };
        // A pivot taken from the parent changes with every walk.
        const bool keptOrientation = m_keptLocalValid && !m_pivotFromParent
                                     && (unchanged || (same(values, m_rotationValues) && same(values + 3, m_scaleValues)));
        const bool kept = keptOrientation && (unchanged || same(values + 6, m_positionValues));
        if (!unchanged) {
            std::memcpy(m_rotationValues, values, 3 * sizeof(float));
            std::memcpy(m_scaleValues, values + 3, 3 * sizeof(float));
            std::memcpy(m_positionValues, values + 6, 3 * sizeof(float));
        }
        m_valuesFromEnvelopes = !follows;
        m_transformChanges.sinceRead = 0;

        // Factors apply from left to right: the node is taken into the space of its pivot, scaled,
        // turned and taken back. The translation follows as a separate factor, so it is neither
        // scaled nor turned here.
        const auto oriented = [&] {
            return GetPivotInverse() * Scale(scale[0], scale[1], scale[2])
                 * Core::MatrixRotationEuler(pitch, heading, bank) * GetPivotMatrix();
        };
        const auto translation = [&] { return Translation(position[0], position[1], position[2]); };
        // A node that only moves keeps its turned and scaled part: the
        // translation alone is multiplied in again.
        if (!kept) {
            if (!keptOrientation)
                m_keptOriented = oriented();
            m_keptLocal = m_keptOriented * translation();
            m_keptLocalValid = !m_pivotFromParent;
        }
        // The steps below change this copy for the parent or an override, while m_keptLocal stays
        // valid for the next pass.
        m_localMatrix = m_keptLocal;

        m_parentLocalMatrix.SetIdentity();
        if (parentNode) {
            m_parentLocalMatrix = parentNode->m_localMatrix;
            if (m_inheritMask & kInheritWorldPositionOnly) {
                const Core::Vector3 p = Core::MatrixGetTranslation(parentNode->m_worldMatrix);
                // SetWorldTransform multiplies by m_parentMatrix, which in this case equals the
                // parent's world matrix, so the inverse cancels out. What is left is local *
                // Translation(p): the child moves with its parent but takes neither its turn nor
                // its scale.
                m_localMatrix = m_localMatrix * Translation(p.x, p.y, p.z) * Inverse(parentNode->m_worldMatrix);
            } else if (m_inheritMask != kInheritAll) {
                // A set bit lets the parent's component through, a clear one puts in the neutral
                // value, 0 or 1 for scale. Bit 3 goes with pr[1] and bit 4 with pr[0], because the
                // values are stored pitch first.
                auto pick = [this](int bit, float inherited, float neutral) {
                    return (m_inheritMask & (1u << bit)) ? inherited : neutral;
                };
                const float* ps = parentNode->m_scaleValues;
                const float* pr = parentNode->m_rotationValues;
                const float* pp = parentNode->m_positionValues;
                const Core::Matrix44 masked =
                    Scale(pick(6, ps[0], 1), pick(7, ps[1], 1), pick(8, ps[2], 1))
                    * Core::MatrixRotationEuler(pick(4, pr[0], 0), pick(3, pr[1], 0), pick(5, pr[2], 0))
                    * Translation(pick(0, pp[0], 0), pick(1, pp[1], 0), pick(2, pp[2], 0));
                m_parentLocalMatrix = masked;
                // Multiplied by masked later on, these factors turn and scale the child by the
                // inherited components only, while its offset still goes through the parent's
                // whole local turn and scale. With a parent scaled by 2 and no scale inherited, a
                // child at offset 1 sits 2 units away in its own size.
                const Core::Matrix44 k = parentNode->m_localMatrix * Inverse(masked);
                m_localMatrix = oriented() * Inverse(k) * translation() * k;
            }
        }
    }

    // Comes last and so replaces whatever was built above. Only the first link counts, and its
    // local matrix is taken as it stands at this moment.
    if (m_linkedInputs & kLinkedOverride)
        if (const Node* source = AsNode(m_linkInputs->localTransformOverride.GetNode(0)))
            m_localMatrix = source->m_localMatrix;
}

// Turns the node towards a target by writing heading and pitch into its envelopes, over the values
// they were evaluated to. Without a target they are left alone. The target's world matrix is read
// as it stands, so one that is placed later in the same pass is aimed at where it was before.
void Node::AimAtTarget(RenderContext* context, BaseNode* parent)
{
    BaseNode* target = m_goalNode;
    // m_goalNode is the fallback. A linked node in range replaces it, and with several in range
    // the last one wins.
    const uint32_t targets = m_linkedInputs & kLinkedTarget ? m_linkInputs->targetNodeInput.GetNumLinks() : 0;
    for (uint32_t i = 0; i < targets; ++i) {
        BaseNode* linked = m_linkInputs->targetNodeInput.GetNode(i);
        if (linked && linked->IsInRangeAt(context->m_absoluteTime))
            target = linked;
    }
    if (!target)
        return;

    Core::Vector3 own(m_transformEnvelopes[kPositionX].GetValue(), m_transformEnvelopes[kPositionY].GetValue(),
                      m_transformEnvelopes[kPositionZ].GetValue());
    // The envelopes hold a position relative to the parent, while the target's position is in
    // world space.
    if (parent)
        Core::TransformCoord(own, own, parent->m_worldMatrix);
    Core::Vector3 d = Core::MatrixGetTranslation(target->m_worldMatrix) - own;
    if (parent) {
        d.Normalise();
        // The angles go into local envelopes, so the direction is brought back into the parent's
        // space. Otherwise the parent's turn would count twice.
        Core::TransformNormal(d, d, Inverse(parent->m_worldMatrix));
    }
    d.Normalise();
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    const float heading = h != 0.0f ? std::atan2(d.x / h, d.z / h) : std::atan2(d.x, d.z);
    // Rounding can leave d.y slightly above 1, where asin gives a NaN, hence the clamp. A target
    // straight up, d = (0, 1, 0), gives heading 0 and pitch -pi/2; one along +x gives heading pi/2
    // and pitch 0.
    const float pitch = -std::asin(Core::Clamp(d.y, -1.0f, 1.0f));
    m_transformEnvelopes[kRotationHeading].SetValue(heading);
    m_transformEnvelopes[kRotationPitch].SetValue(pitch);
}

void Node::Evaluate(BaseNode* parent, RenderContext* context)
{
    // The evaluations outside the render walk (a camera's path from the
    // root, every frame) leave a held node as it is too, so that its
    // children's render walk still finds its stamp unchanged.
    if (m_worldHeld && m_instances.GetCount() == 1 && EvaluateHeld(parent, context))
        return;
    BaseNode::Evaluate(parent, context);
}

// Stands in for BaseNode::Evaluate when the matrices would come out the same. All tests are made
// before the first write to the context, so after a false return the full evaluation starts from
// what the caller passed.
bool Node::EvaluateHeld(BaseNode* parent, RenderContext* context)
{
    // Every word read here lies in the node's first lines or in the line
    // of its own frame words: the matrices' lines are left alone.
    if (m_parentStampSeen != StampOf(parent) || (parent && parent->m_worldStamp == 0))
        return false;
    // A set bit in sinceRead means that an envelope value has not yet gone into the local matrix,
    // so the world matrix may be out of date.
    if (!TransformHoldsStill() || m_transformChanges.sinceRead != 0 || !m_evaluatesAlone || !m_keptLocalValid ||
        !m_valuesFromEnvelopes || !m_plainWhenSet || !PlainTransform())
        return false;
    // A derived class may do more in its overrides than is repeated here, so only an exact Node
    // takes this path.
    if (typeid(*this) != typeid(Node))
        return false;
    // What BaseNode::Evaluate does besides the matrices.
    if (parent)
        context->m_parentWorld = parent->m_worldMatrix;
    else
        context->m_parentWorld.SetIdentity();
    context->m_local.SetIdentity();
    // m_startTime counts hundredths of a second: with 250 and an owner time of 3 the node's time
    // is 2.5 + 3 = 5.5 seconds.
    if (m_timeOwner)
        context->m_time = float(m_startTime) * 0.01f + context->m_ownerTime;
    if (context->m_time < 0.0f)
        context->m_time = 0.0f;
    SetLocalTime(context, context->m_time, false);
    // Whoever reads the context next works with this node's local time, which is known only after
    // SetLocalTime.
    context->m_time = m_localTime;
    return true;
}

// The order of steps matters: set up the pivot, aim, build the local matrix, find the parent
// matrix, put the own pivot back, let linked transform nodes replace the local matrix, and only
// then multiply. The parent's matrices and accumulated values have to be up to date by now.
void Node::SetWorldTransform(RenderContext* context, BaseNode* parent)
{
    ForgetHeldWorld();
    // EvaluateHeld asks for this as well as for the present state, since a matrix set while the
    // transform was not plain cannot be kept.
    m_plainWhenSet = PlainTransform();
    Node* parentNode = AsNode(parent);
    // A pivot taken from the parent holds for this transform only: the
    // node's own pivot comes back after it. Without one nothing below
    // changes the pivot, so nothing is kept.
    struct OwnPivot {
        Core::Matrix44 inverse, pivot;
    };
    std::optional<OwnPivot> ownPivot;
    // In this mode the pivot is made from the position alone, without the pivot rotation. If the
    // parent is in the same mode, its chain of local matrices is divided out of the pivot and
    // handed on.
    if (m_pivotFromParent) {
        RareData& rare = Rare();
        ownPivot.emplace(OwnPivot{rare.pivotInverse, rare.pivotMatrix});
        rare.pivotChain.SetIdentity();
        Core::Matrix44 pivot = Translation(m_pivotPosition[0], m_pivotPosition[1], m_pivotPosition[2]);
        if (parentNode && parentNode->m_pivotFromParent) {
            const Core::Matrix44& chain = parentNode->m_rare ? parentNode->m_rare->pivotChain : IdentityMatrix();
            rare.pivotChain = chain;
            pivot = pivot * Inverse(chain);
        }
        rare.pivotMatrix = pivot;
        rare.pivotInverse = Inverse(pivot);
    }

    // Aiming writes the heading and pitch envelopes that the local matrix is built from, so it has
    // to come first.
    AimAtTarget(context, parent);
    UpdateLocalTransform(parent);

    if (parent) {
        m_parentMatrix = parent->m_worldMatrix;
        // The parent's world matrix is its local matrix times its own m_parentMatrix. With a
        // partial mask the first factor is exchanged for the inherited part that
        // UpdateLocalTransform worked out.
        if (m_inheritMask != kInheritAll)
            m_parentMatrix = m_parentLocalMatrix * parent->m_parentMatrix;
    } else {
        m_parentMatrix.SetIdentity();
    }

    // The record is known to exist, as the branch above asked for it. The chain takes in this
    // node's local matrix before a linked transform node can replace it below.
    if (ownPivot) {
        RareData& rare = *m_rare;
        rare.pivotInverse = ownPivot->inverse;
        rare.pivotMatrix = ownPivot->pivot;
        rare.pivotChain = m_localMatrix * rare.pivotChain;
    }

    const uint32_t modifiers = m_linkedInputs & kLinkedModifiers ? m_transformModifiers.GetNumLinks() : 0;
    for (uint32_t i = 0; i < modifiers; ++i) {
        const BaseNode* linked = m_transformModifiers.GetNode(i);
        if (!linked || !linked->IsKindOf(kTypeId) || linked->IsKindOf(13))
            continue;
        // Dividing out the parent's world matrix makes the product below land on the linked node's
        // world matrix when m_parentMatrix is the parent's world matrix. With several links the
        // last one wins.
        m_localMatrix = parent ? linked->m_worldMatrix * Inverse(parent->m_worldMatrix) : linked->m_worldMatrix;
    }

    m_worldMatrix = m_localMatrix * m_parentMatrix;

    // Kept per component and not taken from the world matrix: angles add up and scales multiply. A
    // parent pitch of 0.5 and an own pitch of 0.25 give 0.75, scales of 2 and 3 give 6. Nodes that
    // follow this one read their heading and bank here.
    for (int i = 0; i < 3; ++i) {
        if (parent) {
            m_accumulatedRotation[i] = parent->m_accumulatedRotation[i] + m_rotationValues[i];
            m_accumulatedScale[i] = m_scaleValues[i] * parent->m_accumulatedScale[i];
        } else {
            m_accumulatedRotation[i] = m_rotationValues[i];
            m_accumulatedScale[i] = m_scaleValues[i];
        }
    }
}

// The box is 0.002 units wide around the origin, so it has a volume and is not empty.
Core::BoundingBox& Node::GetDefaultBounds(Core::BoundingBox& out)
{
    out = Core::BoundingBox(Core::Vector3(-0.001f, -0.001f, -0.001f), Core::Vector3(0.001f, 0.001f, 0.001f));
    return out;
}

// Envelopes and time range are copied to a destination of any kind, the rest only if it is another
// Node. The pivot goes over as plain numbers, so the destination's matrices follow with its next
// UpdatePivotTransform.
void Node::CopyTo(BaseNode* destination)
{
    CopyEnvelopesAndTimeRange(destination, this);
    Node* d = AsNode(destination);
    if (!d || d == this)
        return;
    d->m_name = m_name;
    // If only the destination has a record, its texts are still overwritten, so that no old name
    // stays behind.
    if (m_rare || d->m_rare) {
        RareData& to = d->Rare();
        to.importIdText = GetImportIdText();
        to.uniquePath = GetUniquePath();
        to.referenceName = GetReferenceName();
    }
    for (int i = 0; i < 3; ++i) {
        d->m_pivotRotation[i] = m_pivotRotation[i];
        d->m_pivotPosition[i] = m_pivotPosition[i];
    }
    d->m_pivotFromParent = m_pivotFromParent;
    d->m_inheritMask = m_inheritMask;
    for (int32_t i = 0; i < kNumChannels; ++i)
        m_transformEnvelopes[i].ShareTrack(&d->m_transformEnvelopes[i]);
    // Entries are matched by id and made in the destination if absent. Those it has under other
    // ids stay.
    for (uint32_t i = 0; i < GetNumStoredTransforms(); ++i)
        d->GetStoredTransform(int32_t(i))->CopyFrom(*m_rare->storedTransforms[i]);
    d->m_useStoredTransforms = m_useStoredTransforms;
    // A distance track that the destination already has is not replaced.
    if (m_followNodes[0] && HasDistanceTrack() && !d->HasDistanceTrack())
        m_rare->distanceEnvelope->ShareTrack(&d->DistanceEnvelope());
}

// Gives the matrix that undoes the components of the parent's transform which the mask leaves out.
// It is the identity if all are inherited or the parent is not a Node. With only bit 3 clear it is
// the inverse of a turn by the parent's heading.
Core::Matrix44& Node::GetInheritedTransform(Core::Matrix44& out, BaseNode* parent)
{
    out.SetIdentity();
    const Node* p = AsNode(parent);
    if (!p || m_inheritMask == kInheritAll)
        return out;
    const uint32_t mask = m_inheritMask;
    auto notInherited = [mask](int bit, float value, float neutral) { return (mask & (1u << bit)) ? neutral : value; };
    if ((mask & kRotationBits) != kRotationBits)
        out = Core::MatrixRotationEuler(notInherited(4, p->m_rotationValues[0], 0),
                                        notInherited(3, p->m_rotationValues[1], 0),
                                        notInherited(5, p->m_rotationValues[2], 0));
    if ((mask & kScaleBits) != kScaleBits)
        out = Scale(notInherited(6, p->m_transformEnvelopes[kScaleX].GetValue(), 1),
                    notInherited(7, p->m_transformEnvelopes[kScaleY].GetValue(), 1),
                    notInherited(8, p->m_transformEnvelopes[kScaleZ].GetValue(), 1))
            * out;
    // Written straight into the translation row after scale and turn are multiplied, so the
    // position is not scaled or turned by them.
    if ((mask & kPositionBits) != kPositionBits)
        for (int i = 0; i < 3; ++i)
            if (!(mask & (1u << i)))
                out.m[3][i] = p->m_transformEnvelopes[kPositionX + i].GetValue();
    out = Inverse(out);
    return out;
}

// A plain node offers no value, so an envelope linked to it keeps its own.
bool Node::GetValueOutput(float&) const { return false; }

Envelope* Node::GetTransformEnvelope(int32_t index)
{
    return index >= 0 && index < kNumChannels ? &m_transformEnvelopes[index] : nullptr;
}

void Node::SetImportIdText(int32_t id)
{
    // The longest text, -2147483648, takes 11 characters and the closing zero, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", id);
    Rare().importIdText = text;
}

void Node::SetPivotPosition(float x, float y, float z)
{
    m_pivotPosition[0] = x;
    m_pivotPosition[1] = y;
    m_pivotPosition[2] = z;
}

void Node::SetPivotRotation(float heading, float pitch, float bank)
{
    m_pivotRotation[0] = heading;
    m_pivotRotation[1] = pitch;
    m_pivotRotation[2] = bank;
}

// Finds the entry or makes one, so it never gives null, and asking for an unknown id adds to the
// node. The array stores pointers, so an entry keeps its address when others are added.
StoredTransform* Node::GetStoredTransform(int32_t id)
{
    Core::InlineArray<StoredTransform*, 1>& entries = Rare().storedTransforms;
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        if (entries[i]->m_id == id)
            return entries[i];
    auto* entry = new StoredTransform;
    entry->m_id = id;
    entries.PushBack(entry);
    return entry;
}

// Unlike GetStoredTransform this adds no entry, and gives null if there is none with id 0.
StoredTransform* Node::FindStoredTransformWithIdZero()
{
    for (uint32_t i = 0; i < GetNumStoredTransforms(); ++i)
        if (m_rare->storedTransforms[i]->m_id == 0)
            return m_rare->storedTransforms[i];
    return nullptr;
}

void Node::SelectStoredTransform(int32_t id)
{
    // Without entries the index stays 0.
    if (!m_rare)
        return;
    RareData& rare = *m_rare;
    // An unknown id falls back to the first entry. With entries 5 and 9, selecting 9 gives index 1
    // and selecting 7 gives index 0.
    rare.storedTransformIndex = 0;
    for (uint32_t i = 0; i < rare.storedTransforms.GetCount(); ++i)
        if (rare.storedTransforms[i]->m_id == id)
            rare.storedTransformIndex = int32_t(i);
}

} // namespace Tessarine::Scenegraph
