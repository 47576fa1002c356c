#pragma once
// One key of a keyframe track: up to four channel values at a time in
// hundredths of a second, with the interpolation settings of the segment
// that ends at it. Keys are linked into their track's time-ordered list.

#include "core/math/Quaternion.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Tessarine::Core {

// Interpolation kinds of the key that ends a segment.
enum KeyframeInterpolation : int32_t {
    kKeyframeTCB = 0,        // Hermite with Kochanek-Bartels tangents
    kKeyframeHermite = 1,    // Hermite with the keys' explicit tangents
    kKeyframeHermite2 = 2,   // as kKeyframeHermite
    kKeyframeLinear = 3,
    kKeyframeStepped = 4,    // the segment's start values
    kKeyframeBezier = 5,     // 2D Bezier with time and value handles
    kKeyframeLateEase = 6,   // hold, then ease over the last fifth
    kKeyframeSmooth = 7,     // cubic, handle lengths from the neighbouring slopes
};

class Keyframe;
class KeyframeKeyBlock;

// A key's first cache line holds what evaluating a segment of any kind but
// Hermite reads (the time, the values, the kind, the eases, the TCB settings
// and the Bezier handles); the second holds the links, the tangents and the
// rotation. A track remembers the keys around its current segment, so an
// evaluation does not follow the links.
// Keys that a track creates share blocks of the track's, each key on a line
// of its own; deleting such a key returns it to its block.
// A key in a track tells it when its time or links change, so the track can
// keep key times of its own for its searches. A key unlinked by hand from a
// track's list must not be changed after the track is gone.
class KeyframeKey {
public:
    static constexpr uint32_t kMaxValues = 4;
    // The room a key takes in a block: whole cache lines.
    static constexpr size_t kBlockSlotBytes = 192;

    // More than four channels logs and keeps four.
    explicit KeyframeKey(uint32_t numChannels = 1);

    KeyframeKey(const KeyframeKey&) = delete;
    KeyframeKey& operator=(const KeyframeKey&) = delete;

    void SetTime(int32_t time)
    {
        m_time = time;
        m_ftime = float(time);
        if (m_owner)
            TellOwner(m_owner);
    }
    // The integer time is the truncation.
    void SetTime(float time);
    int32_t GetTime() const { return m_time; }
    float GetFTime() const { return m_ftime; }

    // Unlinks the current next key, then links the given one (may be null)
    // after this key. SetPrev is the mirror.
    void SetNext(KeyframeKey* key);
    void SetPrev(KeyframeKey* key);
    KeyframeKey* GetNext() const { return m_next; }
    KeyframeKey* GetPrev() const { return m_prev; }

    // A new key with every field copied and no links.
    KeyframeKey* Clone() const;

    uint32_t GetNumChannels() const { return m_numChannels; }

    // A key in the given block (a new one when it is full or null, which the
    // caller then holds and releases with ReleaseBlock).
    static KeyframeKey* CreateInBlock(uint32_t numChannels, KeyframeKeyBlock*& block);
    // Gives up the holder's claim; the block goes once its keys are deleted.
    static void ReleaseBlock(KeyframeKeyBlock* block);
    static void operator delete(KeyframeKey* key, std::destroying_delete_t);

private:
    float m_ftime = 0.0f;

public:
    int32_t m_interpolation = kKeyframeTCB;
    // For a rotation key: axis x, y, z and the angle in radians.
    float m_values[kMaxValues] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_easeIn = 0.0f;
    float m_easeOut = 0.0f;
    float m_tension = 0.0f;
    float m_continuity = 0.0f;
    float m_bias = 0.0f;
    // Bezier handles, offsets from the key (kKeyframeBezier).
    float m_inHandleValue = 0.0f;
    float m_outHandleValue = 0.0f;
    float m_inHandleTime = 0.0f;
    float m_outHandleTime = 0.0f;

private:
    int32_t m_time = 0;
    // The second line: links, tangents, rotation.
    KeyframeKey* m_next = nullptr;
    KeyframeKey* m_prev = nullptr;

public:
    // A scalar track uses the first component; a rotation track keeps a
    // quaternion (x, y, z, w) here.
    float m_inTangent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_outTangent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t m_numChannels = 0;
    // Rotation keys: whole turns taken out of the angle.
    int32_t m_numTurns = 0;
    Quaternion m_orientation;
    float m_reserved = 0.2f;

private:
    friend class Keyframe;
    static void TellOwner(Keyframe* owner);
    static void TellOwners(const KeyframeKey* a, const KeyframeKey* b, const KeyframeKey* c);

    KeyframeKeyBlock* m_block = nullptr; // null: allocated on its own
    Keyframe* m_owner = nullptr;         // the track whose list holds the key
};

static_assert(sizeof(KeyframeKey) <= KeyframeKey::kBlockSlotBytes && KeyframeKey::kBlockSlotBytes % 64 == 0);

} // namespace Tessarine::Core
