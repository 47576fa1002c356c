#pragma once
// Maps a position to a value through up to eight keys in increasing
// position, easing between neighbours with the smootherstep curve.

#include <cstdint>

namespace Tessarine::Core {

struct GradientCurve {
    static constexpr uint32_t kMaxKeys = 8;

    struct Key {
        float position;
        float value;
    };

    GradientCurve();

    // Every key becomes (1, value); one key in use.
    void Reset(float value);
    float Evaluate(float x) const;

    const char* m_label;
    Key m_keys[kMaxKeys];
    uint32_t m_numKeys;
};

} // namespace Tessarine::Core
