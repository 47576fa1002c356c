/*
 * Turns one mouse step into new camera values for free, orbit and orthographic cameras.
 * FromViewportInput merges the recorded keys with the optional key-state function into an Input,
 * which a Navigate method then takes along with the camera's matrix and old values. Each Navigate
 * method edits a copy of those values and ends in Commit, which restores what may not be written
 * and returns the mask of changed channels. The property name table tells callers where the values
 * of each camera kind are stored.
 */
#include "fxbase/effect/ViewportNavigation.h"

#include "core/math/MatrixFunctions.h"
#include "core/math/Vector3.h"
#include "fxbase/application/dragobject/ViewportInput.h"
#include "fxbase/effect/GizmoMath.h"
#include "scenegraph/TransformChannelNames.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::FXBase {

namespace {

namespace Channels = Scenegraph::TransformChannelNames;

// Shared by all viewports; while it is null, held keys come from the input record alone.
ViewportNavigation::KeyStateFunction g_keyState = nullptr;

// The step of larger magnitude, the vertical one on a tie.
float Larger(float dx, float dy) { return std::fabs(dx) > std::fabs(dy) ? dx : dy; }

Core::Vector3 Axis(const Core::Matrix44& m, float x, float y, float z)
{
    Core::Vector3 out;
    return Core::TransformNormal(out, Core::Vector3(x, y, z), m);
}

void AddTo(float* p, const Core::Vector3& d)
{
    p[0] += d.x;
    p[1] += d.y;
    p[2] += d.z;
}

// Keeps out[c] only where it changed and may be written.
uint32_t Commit(const float* values, const bool* locked, float* out, int32_t count)
{
    uint32_t written = 0;
    for (int32_t c = 0; c < count; ++c) {
        // A null lock array means that nothing is locked, as the orthographic camera uses it.
        if (out[c] != values[c] && !(locked && locked[c]))
            written |= 1u << c;
        else
            out[c] = values[c];
    }
    return written;
}

} // namespace

const ViewportNavigation::CameraPropertyNames& ViewportNavigation::GetCameraPropertyNames(int32_t cameraKind)
{
    static const char* const kEditor = "Perspective Camera";
    // Indexed by camera kind, so the order of the rows matters. The table is static, which keeps
    // the returned references valid.
    static const CameraPropertyNames kNames[6] = {
        {"Transform",
         {Channels::Editing(0), Channels::Editing(1), Channels::Editing(2)},
         {Channels::Editing(3), Channels::Editing(4), Channels::Editing(5)},
         "Attributes",
         "Distance",
         false},
        {kEditor,
         {"Perspective Camera Position X", "Perspective Camera Position Y", "Perspective Camera Position Z"},
         {"Perspective Camera Rotation X", "Perspective Camera Rotation Y", "Perspective Camera Rotation Z"},
         kEditor,
         nullptr,
         true},
        {kEditor,
         {"Left Camera Position X", "Left Camera Position Y", "Left Camera Position Z"},
         {nullptr, nullptr, nullptr},
         kEditor,
         "Left Camera Zoom",
         true},
        {kEditor,
         {"Front Camera Position X", "Front Camera Position Y", "Front Camera Position Z"},
         {nullptr, nullptr, nullptr},
         kEditor,
         "Front Camera Zoom",
         true},
        {kEditor,
         {"Up Camera Position X", "Up Camera Position Y", "Up Camera Position Z"},
         {nullptr, nullptr, nullptr},
         kEditor,
         "Up Camera Zoom",
         true},
        {kEditor,
         {"Orbit Camera Position X", "Orbit Camera Position Y", "Orbit Camera Position Z"},
         {"Orbit Camera Rotation X", "Orbit Camera Rotation Y", nullptr},
         kEditor,
         "Orbit Camera Distance",
         true},
    };
    // Kind 0 and any kind outside 1 to 5 share the first row, so the index can't leave the table.
    return kNames[cameraKind >= 1 && cameraKind <= 5 ? cameraKind : 0];
}

void ViewportNavigation::SetKeyStateFunction(KeyStateFunction function) { g_keyState = function; }

ViewportNavigation::Input ViewportNavigation::FromViewportInput(const ViewportInput& input)
{
    const auto held = [&](int32_t key) { return input.IsKeyHeld(key) || (g_keyState && g_keyState(key)); };
    Input out;
    out.mouseX = input.m_mouseStep.m_x;
    out.mouseY = input.m_mouseStep.m_y;
    out.wheel = input.m_wheel;
    out.firstButton = input.m_firstButton;
    out.secondButton = input.m_secondButton;
    out.shift = held(kKeyLeftShift);
    out.control = held(kKeyLeftControl);
    out.alt = held(kKeyLeftAlt);
    return out;
}

uint32_t ViewportNavigation::NavigateFree(const Input& input, const Core::Matrix44& cameraWorld,
                                          const Core::Matrix44& cameraParent, float s, const float values[6],
                                          const bool locked[6], float out[6])
{
    std::copy(values, values + 6, out);
    const float dx = float(input.mouseX) * 0.01f, dy = float(input.mouseY) * 0.01f;
    const Core::Matrix44 parentInverse = Core::MatrixInverse(nullptr, cameraParent);
    // The stored position is relative to the parent, so the camera's axes are taken from its
    // matrix in parent space, and world up is brought there through the same inverse.
    const Core::Matrix44 local = cameraWorld * parentInverse;
    const Core::Vector3 right = Axis(local, 1, 0, 0).Normalised();
    const Core::Vector3 up = Axis(local, 0, 1, 0).Normalised();
    const Core::Vector3 forward = Axis(local, 0, 0, 1);
    const Core::Vector3 worldUp = Axis(parentInverse, 0, 1, 0).Normalised();

    // Shift with Alt must be tested before Alt alone, or the pan would be taken for a rotation.
    if (input.shift && input.alt) {
        if (input.firstButton)
            AddTo(out, (right * dx - up * dy) * s);
        else if (input.secondButton)
            AddTo(out, worldUp * (s * -dy));
    } else if (input.control) {
        float w = Larger(dx, dy);
        const float wheel = float(input.wheel) * -0.01f;
        // Mouse and wheel aren't added; the larger one wins. With 30 pixels and a wheel of 120, w
        // is -1.2, which at speed 1 moves the camera 2.4 along forward.
        if (std::fabs(wheel) > std::fabs(w))
            w = wheel;
        AddTo(out, forward * (-2.0f * s * w));
    } else if (input.alt) {
        if (input.firstButton) {
            // Turning both axes by the bank keeps a vertical drag pitching about the camera's own
            // tilted side axis. At bank 0 they are plain X and Y.
            const float bank = values[5];
            const Core::Vector3 pitchAxis(std::cos(bank), std::sin(bank), 0.0f);  // (1, 0, 0) turned by the bank
            const Core::Vector3 yawAxis(-std::sin(bank), std::cos(bank), 0.0f);   // (0, 1, 0) likewise
            const Core::Vector3 a = EulerFromAxisAngle(pitchAxis.x, pitchAxis.y, pitchAxis.z, dy * 0.25f);
            const Core::Vector3 b = EulerFromAxisAngle(yawAxis.x, yawAxis.y, yawAxis.z, dx * 0.25f);
            out[3] += a.x + b.x;
            out[4] += a.y + b.y;
            out[5] += a.z + b.z;
        } else if (input.secondButton) {
            out[5] += 0.25f * Larger(dx, dy);
        }
    }
    return Commit(values, locked, out, 6);
}

uint32_t ViewportNavigation::NavigateOrbit(const Input& input, const Core::Matrix44& cameraWorld,
                                           const float values[6], const bool locked[6], float out[6])
{
    std::copy(values, values + 6, out);
    const float dx = float(input.mouseX) * 0.01f, dy = float(input.mouseY) * 0.01f;
    const float wheel = float(input.wheel) * -0.003f;
    const float distance = values[5];
    Core::Vector3 right = Axis(cameraWorld, 1, 0, 0), forward = Axis(cameraWorld, 0, 0, 1);
    // Dropping the height before normalising keeps the pan horizontal and its speed independent of
    // the camera's pitch.
    right.y = forward.y = 0.0f;
    right.Normalise();
    forward.Normalise();

    if (input.shift && input.alt) {
        // Panning grows with the distance: 100 pixels move 2 units at distance 10, but 0.2 at
        // distance 1.
        if (input.firstButton)
            AddTo(out, (right * dx - forward * dy) * (0.2f * distance));
        else if (input.secondButton)
            out[1] += 0.2f * distance * dy;
    } else if (input.control && (input.firstButton || input.wheel != 0)) {
        float w = Larger(dx, dy);
        if (std::fabs(wheel) > std::fabs(w))
            w = wheel;
        // The step grows with the distance, and the added 1 keeps it from dying out close up. At
        // distance 10 a wheel of 120 gives -0.36 * 6 * 0.25 = -0.54, so the new distance is 9.46.
        const float change = w * (0.5f * distance + 1.0f) * 0.25f;
        // Without the zero test, an idle step would raise a stored distance below 0.05 to that
        // minimum and report it as changed.
        if (change != 0.0f)
            out[5] = std::max(distance + change, 0.05f);
    } else if (input.alt && input.firstButton) {
        out[3] += -0.25f * dy;
        out[4] += -0.25f * dx;
    }
    return Commit(values, locked, out, 6);
}

uint32_t ViewportNavigation::NavigateOrthographic(const Input& input, const Core::Matrix44& cameraWorld, float s,
                                                  const float values[4], float out[4])
{
    std::copy(values, values + 4, out);
    const float dx = float(input.mouseX) * 0.01f, dy = float(input.mouseY) * 0.01f;
    if (input.control) {
        float w = Larger(dx, dy);
        const float wheel = float(input.wheel) * 0.001f;
        if (std::fabs(wheel) > std::fabs(w))
            w = wheel;
        // Zoom changes by a tenth of the step, so a wheel of 120 takes 1 to 1.012. The floor keeps
        // it above zero.
        if (w != 0.0f)
            out[3] = std::max(values[3] + 0.1f * w, 0.001f);
    } else if (input.alt) {
        // Alt alone pans here; no mouse button is needed.
        AddTo(out, (Axis(cameraWorld, 1, 0, 0) * dx - Axis(cameraWorld, 0, 1, 0) * dy) * s);
    }
    return Commit(values, nullptr, out, 4);
}

} // namespace Tessarine::FXBase
