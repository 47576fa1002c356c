#pragma once
// An animatable number: one channel of a keyframe track at the current time
// (time x time scale + time offset), or a default, optionally replaced by an
// Art-Net DMX channel. Modifier nodes link to it through its input
// (Input()); the scene-graph envelope applies them after Evaluate.

#include "core/system/NodeInput.h"

#include <cstdint>

namespace Tessarine::Core {

class BaseNode;
class Keyframe;

// What an owner's envelopes record of their changes: which of them changed
// since the owner last evaluated them and since it last read their values
// (a bit each, given by the owner).
struct EnvelopeChanges {
    uint32_t sinceEvaluated = 0;
    uint32_t sinceRead = 0;
};

class Envelope {
public:
    // DMX channel words: -1 none; otherwise the low 31 bits are a byte
    // index into the DMX snapshot, and bit 31 names a 16-bit channel whose
    // high byte is at the index and low byte at the next one.
    static constexpr int32_t kNoDmxChannel = -1;
    static constexpr uint32_t kDmx16Bit = 0x80000000u;

    Envelope();
    explicit Envelope(float defaultValue);
    virtual ~Envelope();

    Envelope(const Envelope&) = delete;
    Envelope& operator=(const Envelope&) = delete;

    // The input modifier nodes link to, named by the envelope: made on
    // first use, so an envelope nothing links takes one cache line.
    NodeInput& Input() { return TheRare().input; }
    // The input when it was made already; null otherwise (no links then).
    const NodeInput* FindInput() const { return m_rare ? &m_rare->input : nullptr; }
    NodeInput* FindInput() { return m_rare ? &m_rare->input : nullptr; }
    // The input's links, read without making it.
    uint32_t GetNumLinks() const { return m_rare ? m_rare->input.GetNumLinks() : 0; }
    const NodeInput::Link& GetLink(uint32_t index) const;

    virtual void AddLink(BaseNode* node);
    virtual void RemoveLink(BaseNode* node);
    virtual bool IsColour() const;
    void ClearLinks();

    // A one-channel scalar track when there is none yet.
    void CreateKeyframes();
    // Takes the track as owned (an owned track is deleted first).
    void SetTrack(Keyframe* track, int32_t channel);
    // Uses the track without owning it.
    void SetTrackRef(Keyframe* track, float defaultValue, int32_t channel, float timeScale, float timeOffset);
    // The other envelope drops its own track and reads this one's.
    void ShareTrack(Envelope* other);

    // Computes and stores the value (GetValue).
    void Evaluate(float time)
    {
        if (m_track || m_dmxWord != kNoDmxWord) {
            EvaluateTrackAndDmx(time);
            return;
        }
        m_value = m_defaultValue;
        m_evaluated = true;
        Changed();
    }
    // Reads channel 0 of keys taken to lie every 0.1 time units apart.
    void EvaluateSampled(float time);

    // The default until the first evaluation (or SetValue), which readers
    // before the envelope's first frame see.
    float GetValue() const { return m_value; }
    // Modifiers and followers rewrite the evaluated value in place.
    void SetValue(float value)
    {
        m_value = value;
        m_evaluated = true;
        Changed();
    }
    const char* GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    Keyframe* GetTrack() const { return m_track; }
    bool OwnsTrack() const { return m_ownsTrack; }
    float GetDefaultValue() const { return m_defaultValue; }
    void SetDefaultValue(float value)
    {
        m_defaultValue = value;
        if (!m_evaluated)
            m_value = value;
        Changed();
    }
    int32_t GetChannel() const { return m_channel; }
    void SetChannel(int32_t channel)
    {
        m_channel = channel;
        Changed();
    }
    float GetTimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale)
    {
        m_timeScale = scale;
        Changed();
    }
    float GetTimeOffset() const { return m_timeOffset; }
    void SetTimeOffset(float offset)
    {
        m_timeOffset = offset;
        Changed();
    }
    // 1 for an angle, 0 otherwise.
    uint32_t GetAngleFlag() const { return m_angle ? 1u : 0u; }
    void SetAngleFlag(uint32_t angle)
    {
        m_angle = angle != 0;
        Changed();
    }

    // A word whose channel lies outside the DMX snapshot is logged and
    // refused (the envelope keeps its previous word); returns false then.
    bool SetDmxChannel(int32_t word);
    int32_t GetDmxChannel() const
    {
        if (m_dmxWord == kNoDmxWord)
            return kNoDmxChannel;
        return int32_t((m_dmxWord & kDmxWord16Bit ? kDmx16Bit : 0u) | (m_dmxWord & ~kDmxWord16Bit));
    }
    void SetDmxRange(float minimum, float maximum);
    float GetDmxMin() const { return m_rare ? m_rare->dmxMin : 0.0f; }
    float GetDmxMax() const { return m_rare ? m_rare->dmxMax : 1.0f; }

    // A word that value nodes set on their value envelopes for readers
    // elsewhere; nothing in the envelope reads it.
    uint32_t GetFlagWord() const { return m_rare ? m_rare->flagWord : 0u; }
    void SetFlagWord(uint32_t word);

    // Whether any node is linked to the input: kept by the input itself, so
    // that an evaluation can tell without reading the link list.
    bool HasLinks() const { return m_linked; }

    // Whether an evaluation can only give the default again: no track, no
    // DMX channel, nothing linked and no modulation of the subclass's own.
    bool HoldsStill() const { return !m_track && EvaluatesAlone(); }
    // Whether its evaluation touches nothing but its own value: no link
    // and no modulation of the subclass's own, and no DMX channel (a track
    // is allowed).
    bool EvaluatesAlone() const { return m_dmxWord == kNoDmxWord && !m_linked && !m_modulatesUnlinked; }
    // Records every change of the envelope's value or of what makes it
    // (evaluations included) in changes from now on, with bit as its own
    // bit in the masks; null stops it. An owner that shares one record
    // among its envelopes tells from it, without reading them, which of
    // them changed since it looked.
    // bit is a single bit, or 0 for none.
    void RecordChangesIn(EnvelopeChanges* changes, uint32_t bit)
    {
        m_changes = changes;
        m_changeShift = uint8_t(bit ? __builtin_ctz(bit) : kNoChangeBit);
    }
    // Whether the envelope records its changes in changes, with bit.
    bool RecordsChangesIn(const EnvelopeChanges* changes, uint32_t bit) const
    {
        return m_changes == changes && ChangeBit() == bit;
    }
    // Where it records them; null for nowhere.
    const EnvelopeChanges* GetChangeRecord() const { return m_changes; }

private:
    friend class NodeInput;

    // What few envelopes have: a DMX range other than 0 to 1, a flag word,
    // or an input (linked, listed or asked for by name). Made on demand and
    // kept for the envelope's life.
    struct Rare {
        explicit Rare(Envelope* owner);
        float dmxMin = 0.0f;
        float dmxMax = 1.0f;
        uint32_t flagWord = 0;
        NodeInput input;
    };
    Rare& TheRare();

    // The DMX word inside the object: the byte index in the low 15 bits
    // (the snapshot holds 32,768 bytes), bit 15 for a 16-bit channel; all
    // ones, which no channel in range gives, for none.
    static constexpr uint16_t kNoDmxWord = 0xffff;
    static constexpr uint16_t kDmxWord16Bit = 0x8000;
    static constexpr uint8_t kNoChangeBit = 0xff;

    uint32_t ChangeBit() const { return m_changeShift == kNoChangeBit ? 0u : 1u << m_changeShift; }
    void Changed()
    {
        if (m_changes && m_changeShift != kNoChangeBit) {
            const uint32_t bit = 1u << m_changeShift;
            m_changes->sinceEvaluated |= bit;
            m_changes->sinceRead |= bit;
        }
    }
    static bool IsDmxChannelInRange(int32_t word);
    void EvaluateTrackAndDmx(float time);
    void DropTrack(const Keyframe* keep);

    // The whole envelope is one cache line: what an evaluation reads and
    // writes (the track and its time words, the value, the DMX word, the
    // switches and where the changes go), the name, and the record of
    // what is rare.
    Keyframe* m_track = nullptr;
    float m_defaultValue = 0.0f;
    float m_timeScale = 1.0f;
    float m_timeOffset = 0.0f;
    int32_t m_channel = 0;
    float m_value = 0.0f;
    uint16_t m_dmxWord = kNoDmxWord;
    uint8_t m_changeShift = kNoChangeBit;
    bool m_ownsTrack : 1 = true;
    // Set by the first evaluation; until then the value follows the default.
    bool m_evaluated : 1 = false;
    bool m_linked : 1 = false;
    bool m_angle : 1 = false;

protected:
    // Set by a subclass whose modulation does work even without links.
    bool m_modulatesUnlinked : 1 = false;

private:
    EnvelopeChanges* m_changes = nullptr;
    const char* m_name = "";
    Rare* m_rare = nullptr;
};

} // namespace Tessarine::Core

static_assert(sizeof(Tessarine::Core::Envelope) == 64, "an envelope takes one cache line");
