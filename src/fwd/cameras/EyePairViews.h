#pragma once
// The two views of a two-eye camera (stereo and headset) in the layer's
// view block: each eye's offset from the camera's view, its projection and
// last frame's, and its viewport, the left eye's at the left and the right
// eye's beside it.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"

#include <cstdint>

namespace Tessarine::Fwd {

struct MultiViewState;

struct EyeView {
    Core::Matrix44 m_offset;        // the camera's view to the eye's
    Core::Matrix44 m_inverseOffset;
    Core::Matrix44 m_projection;
    Core::Matrix44 m_previousProjection;
    Core::Vector3 m_position;       // in the world
};

// Writes both eyes (0 left, 1 right) with viewports of width x height and
// the planes, and the views' target size (targetWidth x targetHeight each).
void SetEyePairViews(MultiViewState& block, const EyeView eyes[2], float width, float height, float nearPlane,
                     float farPlane, uint32_t targetWidth, uint32_t targetHeight);

} // namespace Tessarine::Fwd
