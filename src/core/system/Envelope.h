#pragma once
// An animatable number: one channel of a keyframe track at the current time
// (time x time scale + time offset), or a default, optionally replaced by an
// Art-Net DMX channel. Modifier nodes link to it through m_input; the
// scene-graph envelope applies them after Evaluate.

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
        if (m_track || m_dmxChannel != kNoDmxChannel) {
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
    uint32_t GetAngleFlag() const { return m_angle; }
    void SetAngleFlag(uint32_t angle)
    {
        m_angle = angle;
        Changed();
    }

    // A word whose channel lies outside the DMX snapshot is logged and
    // refused (the envelope keeps its previous word); returns false then.
    bool SetDmxChannel(int32_t word);
    int32_t GetDmxChannel() const { return m_dmxChannel; }
    void SetDmxRange(float minimum, float maximum)
    {
        m_dmxMin = minimum;
        m_dmxMax = maximum;
        Changed();
    }
    float GetDmxMin() const { return m_dmxMin; }
    float GetDmxMax() const { return m_dmxMax; }

    // A word that value nodes set on their value envelopes for readers
    // elsewhere; nothing in the envelope reads it.
    uint32_t GetFlagWord() const { return m_flagWord; }
    void SetFlagWord(uint32_t word) { m_flagWord = word; }

    // Whether any node is linked to m_input: kept by the input itself, so
    // that an evaluation can tell without reading the link list.
    bool HasLinks() const { return m_linked; }

    // Whether an evaluation can only give the default again: no track, no
    // DMX channel, nothing linked and no modulation of the subclass's own.
    bool HoldsStill() const { return !m_track && EvaluatesAlone(); }
    // Whether its evaluation touches nothing but its own value: no link
    // and no modulation of the subclass's own, and no DMX channel (a track
    // is allowed).
    bool EvaluatesAlone() const { return m_dmxChannel == kNoDmxChannel && !m_linked && !m_modulatesUnlinked; }
    // Records every change of the envelope's value or of what makes it
    // (evaluations included) in changes from now on, with bit as its own
    // bit in the masks; null stops it. An owner that shares one record
    // among its envelopes tells from it, without reading them, which of
    // them changed since it looked.
    void RecordChangesIn(EnvelopeChanges* changes, uint32_t bit)
    {
        m_changes = changes;
        m_changeBit = bit;
    }
    // Whether the envelope records its changes in changes, with bit.
    bool RecordsChangesIn(const EnvelopeChanges* changes, uint32_t bit) const
    {
        return m_changes == changes && m_changeBit == bit;
    }
    // Where it records them; null for nowhere.
    const EnvelopeChanges* GetChangeRecord() const { return m_changes; }

private:
    friend class NodeInput;

    void Changed()
    {
        if (m_changes) {
            m_changes->sinceEvaluated |= m_changeBit;
            m_changes->sinceRead |= m_changeBit;
        }
    }
    static bool IsDmxChannelInRange(int32_t word);
    void EvaluateTrackAndDmx(float time);
    void DropTrack(const Keyframe* keep);

    // What an evaluation reads and writes lies together, in the object's
    // first cache line: the track and its time words, the value, the DMX
    // word, the switches and where the changes go.
    Keyframe* m_track = nullptr;
    float m_defaultValue = 0.0f;
    float m_timeScale = 1.0f;
    float m_timeOffset = 0.0f;
    int32_t m_channel = 0;
    float m_value = 0.0f;
    int32_t m_dmxChannel = kNoDmxChannel;
    bool m_ownsTrack = true;
    // Set by the first evaluation; until then the value follows the default.
    bool m_evaluated = false;
    bool m_linked = false;

protected:
    // Set by a subclass whose modulation does work even without links.
    bool m_modulatesUnlinked = false;

private:
    uint32_t m_angle = 0;
    uint32_t m_changeBit = 0;
    uint32_t m_flagWord = 0;
    EnvelopeChanges* m_changes = nullptr;
    const char* m_name = "";
    float m_dmxMin = 0.0f;
    float m_dmxMax = 1.0f;

public:
    // Modifier nodes linked to the envelope; named by the envelope.
    NodeInput m_input;
};

} // namespace Tessarine::Core
