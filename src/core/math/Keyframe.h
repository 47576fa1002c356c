#pragma once
// An animation track: a time-ordered, doubly linked list of keys with times
// in hundredths of a second. Evaluating it at a time fills one value per
// channel into the track's own array (nothing is allocated per evaluation).
// In rotation mode each key holds an axis and an angle and the track yields
// an orientation quaternion (x, y, z, w) in the first four values.

#include "core/math/KeyframeKey.h"
#include "core/system/NodeMemory.h"
#include "platform/os/Prefetch.h"

#include <cstdint>

namespace Tessarine::Core {

constexpr uint32_t kMaxNumKeyframeChannels = 8;

// Pre- and post-behaviours: what the track does outside its first and last keys.
enum KeyframeBehaviour : int32_t {
    kKeyframeReset = 0,        // every channel 0
    kKeyframeConstant = 1,     // the first (or last) key's values
    kKeyframeRepeat = 2,
    kKeyframeOscillate = 3,
    kKeyframeOffsetRepeat = 4, // repeat, shifted by the change over each cycle
    kKeyframeExtrapolate = 5,  // linear extrapolation
};

// The fields an evaluation reads and writes share the track's first cache
// line (with the first values; a track of more than three channels writes
// the rest on the next line). The track keeps the times of its first, last
// and remembered keys, and of its indexed keys, so that deciding where a
// time falls reads no key; its keys tell it when a time or a link changes,
// and it reads them afresh at its next evaluation.
class alignas(64) Keyframe {
public:
    // Tracks are walked with the nodes that own them.
    TESS_NODE_MEMORY

    Keyframe();
    ~Keyframe();

    Keyframe(const Keyframe&) = delete;
    Keyframe& operator=(const Keyframe&) = delete;

    // Stores the channel count (1 to kMaxNumKeyframeChannels) and the mode
    // and zeroes those channels' values. A count of 0 or above the maximum
    // logs, keeps the count within range (0 or the maximum) and returns false.
    bool SetNumChannels(uint32_t numChannels, bool rotationMode);
    uint32_t GetNumChannels() const { return m_numChannels; }
    bool IsRotationMode() const { return m_rotationMode; }

    // A new key with the track's channel count; not added.
    KeyframeKey* CreateKey() const;
    // Appends after the last key (no sorting); null is ignored. Loaders add
    // every key without rebuilding the index, then sort and index once.
    void AddKey(KeyframeKey* key, bool updateIndex);
    void RemoveKey(KeyframeKey* key);
    void RemoveKeyAt(uint32_t position);
    void RemoveAllKeys();
    KeyframeKey* FindKeyAtTime(int32_t time) const;
    // Orders the keys by integer time and rebuilds the index.
    void SortKeys();
    void UpdateKeyIndex();
    // 1 for fewer than 8 keys; 2 when the keys are evenly spaced; else 0.
    int32_t ClassifyKeySpacing() const;
    // The key that starts the segment containing the time, or null.
    KeyframeKey* FindSegment(float time);

    // Time in hundredths of a second; returns the track's values.
    float* Evaluate(float time);
    float* GetHoldValues();
    float* GetValues() { return m_values; }
    const float* GetValues() const { return m_values; }
    int32_t GetFirstKeyTime() const;
    int32_t GetLastKeyTime() const;

    Keyframe* Clone() const;
    // Sorts the keys; in rotation mode also builds each key's orientation,
    // turn count and tangents.
    void PrepareRotationKeys();

    uint32_t GetNumKeys() const { return m_numKeys; }
    KeyframeKey* GetFirstKey() const { return m_firstKey; }
    // Through the key index; null past its end.
    KeyframeKey* GetKey(uint32_t index) const
    {
        return index < m_numIndexedKeys ? m_keyIndex[index] : nullptr;
    }
    int32_t GetKeySpacing() const { return m_keySpacing; }

    int32_t GetPreBehaviour() const { return m_preBehaviour; }
    int32_t GetPostBehaviour() const { return m_postBehaviour; }
    void SetPreBehaviour(int32_t behaviour)
    {
        m_preBehaviour = behaviour;
        m_preKind = BehaviourKind(behaviour);
    }
    void SetPostBehaviour(int32_t behaviour)
    {
        m_postBehaviour = behaviour;
        m_postKind = BehaviourKind(behaviour);
    }

    bool IsHold() const { return m_hold; }
    void SetHold(bool hold) { m_hold = hold; }
    float* GetHoldValueArray() { return m_holdValues; }

    // A walk over many keyed nodes asks for what an evaluation reads a few
    // nodes ahead, in two steps: the track's own lines, then (once those
    // are there) the two keys of the segment it last found. Changes nothing.
    void PrefetchTrack() const
    {
        const char* end = reinterpret_cast<const char*>(this + 1);
        for (const char* p = reinterpret_cast<const char*>(this); p < end; p += 64)
            Platform::Prefetch(p);
    }
    void PrefetchSegment() const
    {
        if (m_lastSegment)
            Platform::Prefetch(m_lastSegment);
        if (m_lastSegmentEnd)
            Platform::Prefetch(m_lastSegmentEnd);
    }

private:
    friend class KeyframeKey;

    static constexpr int8_t kUnknownBehaviour = -1;
    static int8_t BehaviourKind(int32_t behaviour)
    {
        return behaviour >= kKeyframeReset && behaviour <= kKeyframeExtrapolate ? int8_t(behaviour)
                                                                                 : kUnknownBehaviour;
    }

    KeyframeKey* GetLastKey() const;
    void EvaluateScalar(float time);
    // cycleOffsets: one per keyed channel, set by an offset repeat.
    const KeyframeKey* FindSegmentOutside(float& time, float* cycleOffsets);
    void EvaluateRotation(float time);
    // cycleOffsets (one per keyed channel) may be null.
    void SetChannelsFromKey(const KeyframeKey* key, const float* cycleOffsets);
    // A key of the list changed its time or links: the kept times and the
    // remembered segment no longer hold.
    void KeysChanged()
    {
        m_keysChanged = true;
        m_lastSegment = nullptr;
    }
    // Reads the list afresh: claims its keys, finds its tail, keeps the key
    // times and decides whether the remembered segment may be used.
    void RefreshKeys();
    void RefreshIfChanged()
    {
        if (m_keysChanged)
            RefreshKeys();
    }
    void FreeKeyIndex();

    // The segment the last search found and the key after it, reused while
    // the time stays strictly between their times, with the keys before and
    // after them as they were linked then. Only kept when the indexed keys
    // are the list, in time order.
    KeyframeKey* m_lastSegment = nullptr;
    KeyframeKey* m_lastSegmentEnd = nullptr;
    KeyframeKey* m_lastSegmentPrev = nullptr;
    KeyframeKey* m_lastSegmentNext = nullptr;
    // The first and last keys' times, while the list holds two keys or more.
    float m_firstTime = 0.0f;
    float m_lastTime = 0.0f;
    uint32_t m_numKeys = 0;
    // The behaviours for the evaluation: kUnknownBehaviour past the known ones.
    int8_t m_preKind = kKeyframeConstant;
    int8_t m_postKind = kKeyframeConstant;
    uint8_t m_numChannels = 0;
    bool m_rotationMode = false;
    bool m_hold = false;
    bool m_keysInOrder = false;  // the index is the list, times non-decreasing
    bool m_keysChanged = true;   // the kept times and tail need reading afresh
    bool m_twoKeysOrMore = false;
    float m_values[kMaxNumKeyframeChannels] = {};
    KeyframeKey* m_firstKey = nullptr;
    KeyframeKey* m_lastKey = nullptr; // the list's tail once refreshed
    int32_t m_preBehaviour = kKeyframeConstant;
    int32_t m_postBehaviour = kKeyframeConstant;
    // The index and, after it in the same allocation, its keys' times.
    KeyframeKey** m_keyIndex = nullptr;
    float* m_keyTimes = nullptr;
    uint32_t m_numIndexedKeys = 0;
    int32_t m_keySpacing = 1;
    bool m_indexIsList = false; // the index holds the list's keys in its order
    float m_holdValues[kMaxNumKeyframeChannels] = {};
    // Where CreateKey puts the next key: keys of one track lie together.
    mutable KeyframeKeyBlock* m_keyBlock = nullptr;
};

// Wraps a time into [low, high) (into (high, low] when high < low): the span's
// repeat behaviours. cycles receives the number of whole spans removed,
// saturated to the int32 range far outside the span. Exact for every finite
// time and key times; a time or key time that is no number or infinite gives
// NaN and no cycles.
float WrapKeyframeTime(float time, float low, float high, int32_t& cycles);

} // namespace Tessarine::Core
