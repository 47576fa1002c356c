/*
 * Computes one float that can change over time, from a default value, a keyframe track or a DMX
 * channel. EvaluateTrackAndDmx takes the default, replaces it with the track's value when there
 * are keys, and lets live DMX data override both. EvaluateSampled is a separate path that reads
 * evenly spaced keys by index and ignores DMX. Links, the DMX range and the flag word sit in a
 * Rare record made on first need. A track is either owned or borrowed, and m_ownsTrack decides
 * whether DropTrack deletes it.
 */
#include "core/system/Envelope.h"

#include "core/math/Keyframe.h"
#include "core/system/ArtnetManager.h"
#include "core/system/LogMessage.h"

#include <cmath>

namespace Tessarine::Core {

namespace {
constexpr int32_t kMaxEnvelopeLinks = 1000;
}

// The DMX word inside the envelope holds any byte index of the snapshot.
static_assert(ArtnetManager::kDmxBufferSize <= 0x8000u, "a DMX index fits in 15 bits");

Envelope::Envelope() : Envelope(0.0f) {}

// The current value starts at the default, so it can be read before the first evaluation.
Envelope::Envelope(float defaultValue) : m_defaultValue(defaultValue), m_value(defaultValue) {}

Envelope::~Envelope()
{
    DropTrack(nullptr);
    delete m_rare;
}

Envelope::Rare::Rare(Envelope* owner) : input(owner, kMaxEnvelopeLinks) {}

Envelope::Rare& Envelope::TheRare()
{
    if (!m_rare)
        m_rare = new Rare(this);
    return *m_rare;
}

const NodeInput::Link& Envelope::GetLink(uint32_t index) const
{
    // A static empty link gives the returned reference something lasting to point at, without
    // creating the record for a mere read.
    static const NodeInput::Link noLink;
    return m_rare ? m_rare->input.GetLink(index) : noLink;
}

void Envelope::SetDmxRange(float minimum, float maximum)
{
    // The usual range needs no record of its own.
    if (m_rare || minimum != 0.0f || maximum != 1.0f || std::signbit(minimum)) {
        // The signbit test above is needed because -0.0 compares equal to 0.0 and would be lost.
        // An existing record is always rewritten, so going back to 0..1 replaces the earlier
        // range.
        Rare& rare = TheRare();
        rare.dmxMin = minimum;
        rare.dmxMax = maximum;
    }
    Changed();
}

void Envelope::SetFlagWord(uint32_t word)
{
    // Zero is stored only when a record exists, where it must overwrite an earlier word.
    if (m_rare || word != 0)
        TheRare().flagWord = word;
}

void Envelope::AddLink(BaseNode* node) { Input().AddLink(node); }

void Envelope::RemoveLink(BaseNode* node)
{
    if (m_rare)
        m_rare->input.RemoveLink(node);
    else
        Changed();
}

bool Envelope::IsColour() const { return false; }

void Envelope::ClearLinks()
{
    if (m_rare)
        m_rare->input.ClearLinks();
    else
        Changed();
}

// Deletes an owned track unless it is the one about to be taken again.
void Envelope::DropTrack(const Keyframe* keep)
{
    if (m_ownsTrack && m_track != keep)
        delete m_track;
    if (m_track != keep)
        m_track = nullptr;
}

// An existing track is left alone with its keys. A new one has one channel and no keys, so
// evaluation still gives the default value.
void Envelope::CreateKeyframes()
{
    if (m_track)
        return;
    m_track = new Keyframe;
    m_track->SetNumChannels(1, false);
    Changed();
}

void Envelope::SetTrack(Keyframe* track, int32_t channel)
{
    // Passing the track already held is allowed: DropTrack spares it, and the envelope then owns
    // it even if it was borrowed before.
    DropTrack(track);
    m_track = track;
    m_ownsTrack = true;
    m_channel = channel;
    Changed();
}

void Envelope::SetTrackRef(Keyframe* track, float defaultValue, int32_t channel, float timeScale,
                           float timeOffset)
{
    // Handing an envelope its own owned track keeps it owned: it must not
    // be freed while still in use.
    const bool alreadyOwned = m_ownsTrack && track && m_track == track;
    DropTrack(track);
    m_track = track;
    m_ownsTrack = alreadyOwned;
    SetDefaultValue(defaultValue);
    m_channel = channel;
    m_timeScale = timeScale;
    m_timeOffset = timeOffset;
    Changed();
}

// The other envelope borrows this track, reading channel 0 with unscaled time, so the track must
// stay alive as long as the other uses it.
void Envelope::ShareTrack(Envelope* other)
{
    if (!other || other == this)
        return;
    other->SetTrackRef(m_track, m_defaultValue, 0, 1.0f, 0.0f);
}

// A 16-bit channel reads two bytes, so its index must leave room for one more. The last byte of
// the buffer is valid as an 8-bit channel but not as a 16-bit one.
bool Envelope::IsDmxChannelInRange(int32_t word)
{
    const uint32_t bits = uint32_t(word);
    const uint32_t index = bits & ~kDmx16Bit;
    const uint32_t bytes = (bits & kDmx16Bit) ? 2u : 1u;
    return index + bytes <= ArtnetManager::kDmxBufferSize;
}

// A rejected word leaves the previous channel in force. An accepted one is packed into 16 bits,
// with the index in the low 15 and the 16-bit flag moved to its place in the stored word.
bool Envelope::SetDmxChannel(int32_t word)
{
    if (word != kNoDmxChannel && !IsDmxChannelInRange(word)) {
        TESS_LOG(1, "System\\Envelope", "dmxIndex < ArtnetManager::kDmxBufferSize")
            << "DMX channel out of range: " << (uint32_t(word) & ~kDmx16Bit);
        return false;
    }
    if (word == kNoDmxChannel)
        m_dmxWord = kNoDmxWord;
    else
        m_dmxWord = uint16_t((uint32_t(word) & kDmx16Bit ? kDmxWord16Bit : 0u) | (uint32_t(word) & ~kDmx16Bit));
    Changed();
    return true;
}

void Envelope::EvaluateTrackAndDmx(float time)
{
    float value = m_defaultValue;
    if (m_track && m_track->GetNumKeys() > 0) {
        const float* values;
        if (m_track->IsHold()) {
            values = m_track->GetHoldValues();
        } else {
            const float t = time * m_timeScale + m_timeOffset;
            values = m_track->Evaluate(t);
        }
        // A channel the track does not have falls back to channel 0, which keeps the read inside
        // the values.
        const bool inRange = m_channel >= 0 && uint32_t(m_channel) < m_track->GetNumChannels();
        value = values[inRange ? m_channel : 0];
    }
    m_value = value;
    m_evaluated = true;
    Changed();

    if (m_dmxWord == kNoDmxWord)
        return;
    const ArtnetManager* artnet = ArtnetManager::m_instance;
    const int32_t word = GetDmxChannel();
    // Without an enabled DMX source the value from the track or default stands.
    if (!artnet || !artnet->IsEnabled() || !IsDmxChannelInRange(word))
        return;
    const uint8_t* dmx = artnet->GetDmxValues();
    const uint32_t index = uint32_t(word) & ~kDmx16Bit;
    const float minimum = GetDmxMin();
    const float maximum = GetDmxMax();
    // The high byte comes first and the result is scaled into the range. With a range of 10 to 20,
    // an 8-bit value of 51 gives 10 + 10 * 51 / 255 = 12.
    if (uint32_t(word) & kDmx16Bit)
        m_value = minimum + (maximum - minimum) * float(dmx[index] * 256 + dmx[index + 1]) / 65535.0f;
    else
        m_value = minimum + (maximum - minimum) * float(dmx[index]) / 255.0f;
}

// Treats the keys as samples 0.1 apart starting at time 0, and uses the key times only to find the
// two ends. It reads channel 0 and applies neither time scale nor offset. With fewer than two keys
// the default value stands.
void Envelope::EvaluateSampled(float time)
{
    float value = m_defaultValue;
    const uint32_t n = m_track ? m_track->GetNumKeys() : 0;
    const KeyframeKey* first = m_track ? m_track->GetKey(0) : nullptr;
    const KeyframeKey* last = m_track ? m_track->GetKey(n - 1) : nullptr;
    if (n > 1 && first && last) {
        if (!(time > first->GetFTime())) { // also a NaN time
            value = first->m_values[0];
        } else if (time >= last->GetFTime()) {
            value = last->m_values[0];
        } else {
            // Time 0.25 gives d = 2.5, so whole is 2, f is 0.5 and the result lies midway between
            // keys 2 and 3.
            const float d = time / 0.1f;
            const int64_t whole = int64_t(d);
            const float f = d - float(whole);
            const int64_t top = int64_t(n) - 1;
            // Both indices are clamped because the last key's time may lie beyond the 0.1 grid.
            // With 5 keys and time 0.75, whole is 7 and both become 4, so the blend yields the
            // last key's value.
            const int64_t i0 = whole < 0 ? 0 : (whole > top ? top : whole);
            const int64_t i1 = whole + 1 < 0 ? 0 : (whole + 1 > top ? top : whole + 1);
            const KeyframeKey* k0 = m_track->GetKey(uint32_t(i0));
            const KeyframeKey* k1 = m_track->GetKey(uint32_t(i1));
            if (k0 && k1)
                value = (1.0f - f) * k0->m_values[0] + f * k1->m_values[0];
        }
    }
    m_value = value;
    m_evaluated = true;
    Changed();
}

} // namespace Tessarine::Core
