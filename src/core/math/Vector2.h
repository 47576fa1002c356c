/*
 * Holds a two-component float vector that starts at zero and can be scaled to unit length in place
 * or as a copy.
 */
#pragma once

#include "core/math/MathUtils.h"

namespace Tessarine::Core {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    float Length() const { return Sqrt(x * x + y * y); }

    // A zero vector is left unchanged.
    void Normalise()
    {
        const float len = Length();
        // Guards the divisions, so Normalised also returns zero for a zero vector.
        if (len != 0.0f) {
            x /= len;
            y /= len;
        }
    }

    Vector2 Normalised() const
    {
        Vector2 v = *this;
        v.Normalise();
        return v;
    }
};

} // namespace Tessarine::Core
