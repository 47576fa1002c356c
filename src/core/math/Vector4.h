#pragma once

namespace Tessarine::Core {

// Also carries spheres (centre x, y, z and radius w) and planes (nx, ny, nz, d).
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

} // namespace Tessarine::Core
