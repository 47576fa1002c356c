#pragma once
// Flying an editing viewport's camera with the mouse: one mouse step, with
// the buttons and modifier keys held, turned into new camera values in
// three modes (a free camera, an orbit camera and an orthographic one). It
// works on plain values; finding and writing the camera's properties is
// its caller's business.
//
// Modifier keys (left Shift, Control and Alt) are those the input record
// lists as held, and those the key-state function reports down: the
// engine's window layer sets one; null (the default) reads the record only.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::FXBase {

class ViewportInput;

class ViewportNavigation {
public:
    static constexpr int32_t kKeyLeftShift = 0xA0;
    static constexpr int32_t kKeyLeftControl = 0xA2;
    static constexpr int32_t kKeyLeftAlt = 0xA4;

    // True while the virtual key is down.
    using KeyStateFunction = bool (*)(int32_t virtualKey);
    static void SetKeyStateFunction(KeyStateFunction function);

    struct Input {
        int32_t mouseX = 0; // pixels since the last input
        int32_t mouseY = 0;
        int32_t wheel = 0;
        bool firstButton = false;
        bool secondButton = false;
        bool shift = false;
        bool control = false;
        bool alt = false;
    };
    static Input FromViewportInput(const ViewportInput& input);

    // Where a viewport camera's properties live, by the camera kind of the
    // viewport camera: kinds 1 to 5 are the root node's editor cameras
    // (group "Perspective Camera" of the root node); any other kind is a
    // camera node of the layer. Null names: no such property.
    struct CameraPropertyNames {
        const char* group;         // position and rotation
        const char* position[3];   // X, Y, Z
        const char* rotation[3];   // X (pitch), Y (heading), Z (bank)
        const char* zoomGroup;
        const char* zoomOrDistance;
        bool onRootNode;
    };
    static const CameraPropertyNames& GetCameraPropertyNames(int32_t cameraKind);

    // Values: position X, Y, Z, rotation X (pitch), Y (heading), Z (bank).
    // cameraWorld and cameraParent are the camera's world matrix and the
    // matrix its local transform is relative to. Each returns the written
    // channels, a bit per value (changed and not locked); out holds the new
    // values (the old ones where nothing was written).
    static uint32_t NavigateFree(const Input& input, const Core::Matrix44& cameraWorld,
                                 const Core::Matrix44& cameraParent, float speed, const float values[6],
                                 const bool locked[6], float out[6]);
    // Values: position X, Y, Z, rotation X, rotation Y, distance.
    static uint32_t NavigateOrbit(const Input& input, const Core::Matrix44& cameraWorld, const float values[6],
                                  const bool locked[6], float out[6]);
    // Values: position X, Y, Z, zoom. Locks are not consulted.
    static uint32_t NavigateOrthographic(const Input& input, const Core::Matrix44& cameraWorld, float speed,
                                         const float values[4], float out[4]);
};

} // namespace Tessarine::FXBase
