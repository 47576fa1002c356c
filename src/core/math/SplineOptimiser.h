#pragma once
// Reduces a densely sampled 3D path (one position per frame) to fewer keys
// from which Catmull-Rom interpolation rebuilds it within a distance
// tolerance. Fill m_keys in time order, call Optimise once, read m_keys.

#include "core/math/Vector3.h"
#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::Core {

class SplineOptimiser {
public:
    struct Key {
        Vector3 m_position;
        float m_time = 0.0f;     // strictly increasing along the path
        uint32_t m_userValue = 0; // carried along unchanged
    };
    using KeyArray = DynamicArray<Key>;

    // Each iteration drops every second key and gives back those whose
    // removal moves the rebuilt path further than the tolerance from the
    // reference samples. Nothing happens for iterations <= 0 or 4 keys or
    // fewer. The reference keys are a copy of the keys taken first.
    void Optimise(int32_t iterations, float tolerance);

    // The path through the keys at the time: linear in the first and last
    // segments, uniform Catmull-Rom in the inner ones. No keys: the origin.
    static Vector3 Evaluate(const KeyArray& keys, float time);
    // The index of the key that starts the segment containing the time.
    static int32_t FindKey(const KeyArray& keys, float time);
    static void InsertKey(KeyArray& keys, const Key& key, int32_t index);
    static void RemoveKeyAt(KeyArray& keys, int32_t index);

    KeyArray m_keys;
    KeyArray m_referenceKeys;
};

} // namespace Tessarine::Core
