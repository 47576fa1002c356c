#pragma once
// The transform gizmo of a node in an editing viewport: the handles and
// lines that show where it is and how it can be moved, turned or scaled,
// and the new transform values one mouse step gives. It works on plain
// values: the node's transform, the matrices its instances are relative
// to, the camera; reading and writing the node's properties is its
// caller's business.
//
// Two process-wide editing settings, set by an editing front end, choose
// what the gizmo does: the manipulator mode and the transform space.

#include "core/math/Matrix44.h"
#include "core/math/MatrixFunctions.h"

#include <cstdint>

namespace Tessarine::FXBase {

class DragObjectManager;

class TransformGizmo {
public:
    enum Mode : int32_t { kMove = 0, kRotate = 1, kScale = 2, kUniformScale = 3 };
    // Any other transform space means the node's parent axes.
    static constexpr int32_t kWorldSpace = 2;
    static constexpr int32_t kViewportRectangleId = 0x7FFFFFFF;

    static int32_t m_manipulatorMode;
    static int32_t m_transformSpace;

    // The transform channels in property order: position X, Y, Z, pitch,
    // heading, bank (radians), scale X, Y, Z.
    enum Channel : int32_t {
        kPositionX = 0, kPositionY, kPositionZ, kPitch, kHeading, kBank, kScaleX, kScaleY, kScaleZ, kNumChannels
    };

    // One instance of the node: the matrix its transform is relative to and
    // its evaluated transform.
    struct Instance {
        Core::Matrix44 parent;
        float values[kNumChannels] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    };

    // Adds the handles and lines of instance i (ids from 5 + 16 i) by the
    // manipulator mode; nothing when its origin is behind the camera or
    // outside the viewport.
    static void AddInstanceHandles(DragObjectManager& manager, int32_t instanceIndex, const Instance& instance,
                                   const Core::Matrix44& view, const Core::Matrix44& projection,
                                   const Core::ViewportRect& viewport);
    // The final inactive rectangle over the viewport: kind 1 for the
    // viewport camera itself, else 0.
    static void AddViewportRectangle(DragObjectManager& manager, const Core::ViewportRect& viewport, bool isCamera);

    // One mouse step (pixels) with the buttons held, at navigation speed s,
    // on the first instance: the new values and the channels to write
    // (bit per channel; locked channels are never written).
    struct Step {
        int32_t mouseX = 0;
        int32_t mouseY = 0;
        bool firstButton = false;
        bool secondButton = false;
        float speed = 2.0f;
    };
    static uint32_t Manipulate(const Step& step, const Core::Matrix44& parent, const float values[kNumChannels],
                               const bool locked[kNumChannels], float out[kNumChannels]);
    // The channels the mode edits (those an editing front end reports as
    // changed).
    static uint32_t GetModeChannels();
};

} // namespace Tessarine::FXBase
