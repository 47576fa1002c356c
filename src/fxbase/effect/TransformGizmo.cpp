/*
 * Draws a transform gizmo as lines and draggable handles, and turns one mouse step into new
 * transform values. AddInstanceHandles projects an instance's origin and axis ends to the
 * viewport, scales them about the projected origin and passes the result to the drag object
 * manager. Manipulate starts from a copy of the old values, changes the channels of the current
 * mode and returns a bit mask of those to write. Both read the static mode and transform space, so
 * a change to either setting affects the gizmo of every node from the next call on.
 */
#include "fxbase/effect/TransformGizmo.h"

#include "core/math/Vector2.h"
#include "fxbase/application/dragobject/DragObjectManager.h"
#include "fxbase/effect/GizmoMath.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::FXBase {

int32_t TransformGizmo::m_manipulatorMode = TransformGizmo::kMove;
// The initial 1 differs from kWorldSpace, so the gizmo starts out on the parent's axes.
int32_t TransformGizmo::m_transformSpace = 1;

namespace {

constexpr int32_t kBlue = 0x0000FF;
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kRed = 0xFF0000;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kCircleSegments = 40;

Core::Matrix44 Rotation(int axis, float angle)
{
    Core::Matrix44 m;
    if (axis == 0)
        m.SetRotationX(angle);
    else if (axis == 1)
        m.SetRotationY(angle);
    else
        m.SetRotationZ(angle);
    return m;
}

Core::Vector3 Turn(const Core::Vector3& v, int axis, float angle)
{
    Core::Vector3 out;
    return Core::TransformNormal(out, v, Rotation(axis, angle));
}

// A screen coordinate as an integer; an end that projects to no finite
// point (on the camera plane) stays at the origin.
int32_t Pixel(float v, float origin)
{
    // This test has to precede the clamp, because a NaN fails both comparisons in std::clamp and
    // would reach the integer conversion unchanged.
    if (!std::isfinite(v))
        v = origin;
    // Converting a float beyond the int32_t range is undefined; the limit of 1e9 stays inside it
    // and leaves room for the small offsets added to handle positions later.
    return int32_t(std::clamp(v, -1.0e9f, 1.0e9f));
}

// Projects world points to the viewport and scales them about the
// projected origin by the gizmo's factor.
class Projector {
public:
    Projector(const Core::Matrix44& view, const Core::Matrix44& projection, const Core::ViewportRect& viewport)
        : m_view(view), m_projection(projection), m_viewport(viewport)
    {
    }

    Core::Vector2 Project(const Core::Vector3& p) const
    {
        Core::Vector3 out;
        Core::ProjectPoint(out, p, m_viewport, m_projection, m_view, Core::Matrix44());
        return Core::Vector2(out.x, out.y);
    }

    void SetFrame(const Core::Vector2& origin, float scale)
    {
        m_origin = origin;
        m_scale = scale;
    }
    DragPoint Screen(const Core::Vector3& p) const
    {
        Core::Vector2 s = Project(p);
        ScaleAboutPoint(s, m_origin, m_scale);
        return DragPoint{Pixel(s.x, m_origin.x), Pixel(s.y, m_origin.y)};
    }

private:
    // Both matrices are held by reference, so they must outlive the projector; only the viewport
    // is copied.
    const Core::Matrix44& m_view;
    const Core::Matrix44& m_projection;
    Core::ViewportRect m_viewport;
    Core::Vector2 m_origin;
    float m_scale = 1.0f;
};

} // namespace

void TransformGizmo::AddInstanceHandles(DragObjectManager& manager, int32_t instanceIndex, const Instance& instance,
                                        const Core::Matrix44& view, const Core::Matrix44& projection,
                                        const Core::ViewportRect& viewport)
{
    const float* v = instance.values;
    const Core::Vector3 position(v[kPositionX], v[kPositionY], v[kPositionZ]);
    Core::Vector3 origin;
    Core::TransformCoord(origin, position, instance.parent);

    // Behind the camera (or on its plane): no handles.
    Core::Matrix44 translation;
    translation.SetTranslation(position.x, position.y, position.z);
    Core::Vector4 clip;
    Core::Vector4Transform(clip, Core::Vector4(0, 0, 0, 1), translation * instance.parent * view * projection);
    // Written as a negated comparison so that a NaN w is rejected too.
    if (!(clip.w > 0.001f))
        return;

    // World axes are drawn only in move mode; the other modes show the parent's axes whatever the
    // transform space is.
    const bool worldAxes = m_manipulatorMode == kMove && m_transformSpace == kWorldSpace;
    Core::Vector3 axes[3] = {Core::Vector3(1, 0, 0), Core::Vector3(0, 1, 0), Core::Vector3(0, 0, -1)};
    if (!worldAxes)
        for (Core::Vector3& a : axes)
            Core::TransformNormal(a, a, instance.parent);
    const float pitch = v[kPitch], heading = v[kHeading], bank = v[kBank];
    // Rotation handles: each unit vector turned about its axis.
    const Core::Vector3 rotateEnds[3] = {Turn(Core::Vector3(1, 0, 0), 1, heading),
                                         Turn(Core::Vector3(0, 1, 0), 2, bank),
                                         Turn(Core::Vector3(0, 0, -1), 0, pitch)};

    Projector projector(view, projection, viewport);
    // The origin and axis ends are projected unscaled first, since GizmoScale derives the factor
    // from them. Screen gives scaled points only after SetFrame has stored that factor.
    const Core::Vector2 screenOrigin = projector.Project(origin);
    const Core::Vector2 axisEnds[3] = {projector.Project(origin + axes[0]), projector.Project(origin + axes[1]),
                                       projector.Project(origin + axes[2])};
    projector.SetFrame(screenOrigin, GizmoScale(axisEnds, screenOrigin));
    const DragPoint o = projector.Screen(origin);
    const int32_t width = viewport.right - viewport.left, height = viewport.bottom - viewport.top;
    const int32_t ox = o.m_x - viewport.left, oy = o.m_y - viewport.top;
    // The range is half open: in a viewport 800 pixels wide, offsets 0 to 799 are accepted and 800
    // is not.
    if (ox < 0 || ox >= width || oy < 0 || oy >= height)
        return;

    // Each instance has a block of 16 ids, and each mode its own part of it: move takes a - 4 to a
    // - 2, rotate a - 1 to a + 1, scale a + 2 to a + 4 and uniform scale a + 5. Instance 0 thus
    // uses 1 to 10 and instance 1 uses 17 to 26, so an id alone tells the instance, the mode and
    // the axis.
    const int32_t a = 5 + 16 * instanceIndex;
    const int32_t colours[3] = {kBlue, kGreen, kRed};
    DragPoint ends[3];
    for (int i = 0; i < 3; ++i)
        ends[i] = projector.Screen(origin + axes[i]);
    // Captures by reference and reads ends, so the ends must be filled in before the first call.
    auto axisLines = [&](bool white) {
        for (int i = 0; i < 3; ++i)
            manager.AddLine(o, ends[i], white ? kWhite : colours[i]);
    };

    switch (m_manipulatorMode) {
    case kMove:
        axisLines(false);
        for (int i = 0; i < 3; ++i)
            manager.AddDragObject(DragObject::MakePoint(a - 4 + i, true, 1, ends[i], 5, colours[i]));
        break;
    case kRotate: {
        axisLines(false);
        DragPoint turned[3];
        for (int i = 0; i < 3; ++i) {
            turned[i] = projector.Screen(origin + rotateEnds[i]);
            manager.AddLine(o, turned[i], colours[i]);
        }
        // Circles: (1,0,0) about Y, (0,0,-1) about X, (0,1,0) about Z.
        const struct {
            Core::Vector3 start;
            int axis;
            int32_t colour;
        } circles[3] = {{Core::Vector3(1, 0, 0), 1, kBlue}, {Core::Vector3(0, 0, -1), 0, kRed},
                        {Core::Vector3(0, 1, 0), 2, kGreen}};
        for (const auto& circle : circles) {
            DragPoint previous{};
            // The loop runs to 40 inclusive: 41 points give 40 segments of 9 degrees, and the last
            // point, a full turn on, closes the circle. Step 0 only sets the previous point.
            for (int32_t k = 0; k <= kCircleSegments; ++k) {
                const float angle = 6.2831855f * float(k) / float(kCircleSegments);
                const DragPoint p = projector.Screen(origin + Turn(circle.start, circle.axis, angle));
                if (k > 0)
                    manager.AddLine(previous, p, circle.colour);
                previous = p;
            }
        }
        for (int i = 0; i < 3; ++i)
            manager.AddDragObject(DragObject::MakePoint(a - 1 + i, true, 2, turned[i], 4, colours[i]));
        break;
    }
    case kScale:
        axisLines(false);
        for (int i = 0; i < 3; ++i) {
            const DragRect rect{ends[i].m_x - 3, ends[i].m_y - 3, ends[i].m_x + 3, ends[i].m_y + 3};
            manager.AddDragObject(DragObject::MakeRectangle(a + 2 + i, true, 3, rect, colours[i], 0));
        }
        break;
    case kUniformScale:
        axisLines(true);
        manager.AddDragObject(DragObject::MakePoint(a + 5, true, 3, o, 5, kWhite));
        break;
    default:
        break;
    }
}

void TransformGizmo::AddViewportRectangle(DragObjectManager& manager, const Core::ViewportRect& viewport,
                                          bool isCamera)
{
    const DragRect rect{0, 0, viewport.right - viewport.left, viewport.bottom - viewport.top};
    // Its id leaves 15 when divided by 16, while the handle ids leave 1 to 10, so it can't collide
    // with a handle.
    manager.AddDragObject(DragObject::MakeRectangle(kViewportRectangleId, false, isCamera ? 1 : 0, rect, kWhite, 0));
}

uint32_t TransformGizmo::GetModeChannels()
{
    switch (m_manipulatorMode) {
    case kMove:
        // Three adjacent bits from the mode's first channel: 7 for position, 7 << 3 = 56 for the
        // angles and 7 << 6 = 448 for scale. This relies on X, Y and Z being consecutive in the
        // Channel enum.
        return 7u << kPositionX;
    case kRotate:
        return 7u << kPitch;
    case kScale:
    case kUniformScale:
        return 7u << kScaleX;
    default:
        return 0;
    }
}

uint32_t TransformGizmo::Manipulate(const Step& step, const Core::Matrix44& parent, const float values[kNumChannels],
                                    const bool locked[kNumChannels], float out[kNumChannels])
{
    std::copy(values, values + kNumChannels, out);
    // The gizmo frame: world axes seen from the parent, or the parent's own.
    Core::Matrix44 frame;
    // Positions are stored relative to the parent, so a world axis must go through the parent's
    // inverse. Under a parent scaled by 2 the world X axis becomes (0.5, 0, 0), and a move of 1
    // adds 0.5, which the parent turns back into 1 world unit.
    if (m_transformSpace == kWorldSpace)
        frame = Core::MatrixInverse(nullptr, parent);
    Core::Vector3 axes[3] = {Core::Vector3(1, 0, 0), Core::Vector3(0, 1, 0), Core::Vector3(0, 0, 1)};
    for (Core::Vector3& a : axes)
        Core::TransformNormal(a, a, frame);

    const float s = step.speed;
    // One pixel counts as 0.01, so 50 pixels at speed 2 give a step of 1.
    const float dx = float(step.mouseX) * 0.01f, dy = float(step.mouseY) * 0.01f;
    switch (m_manipulatorMode) {
    case kMove: {
        Core::Vector3 move(0, 0, 0);
        // The second button wins when both are held; with neither, the move stays zero and the
        // final comparison reports no channel.
        if (step.secondButton)
            move = axes[1] * (dy * s);
        else if (step.firstButton)
            move = axes[0] * (-dx * s) + axes[2] * (dy * s);
        out[kPositionX] += move.x;
        out[kPositionY] += move.y;
        out[kPositionZ] += move.z;
        break;
    }
    case kRotate: {
        float aboutX = 0, aboutY = 0, aboutZ = 0;
        if (step.secondButton) {
            aboutX = dy * s;
        } else if (step.firstButton) {
            aboutY = dx * s;
            aboutZ = dy * s;
        } else {
            break;
        }
        Core::Quaternion q0;
        q0.SetFromMatrix(RotationFromAxes(axes[0], axes[1], axes[2]));
        // A quaternion of zero length can't be divided by its length and gives the default one
        // instead.
        const auto normalised = [](const Core::Quaternion& q) {
            const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            return n > 0.0f ? Core::Quaternion(q.x / n, q.y / n, q.z / n, q.w / n) : Core::Quaternion();
        };
        q0 = normalised(q0);
        // The conjugate equals the inverse only for a unit quaternion, which is why q0 is
        // normalised first.
        const Core::Quaternion q0Inverse(-q0.x, -q0.y, -q0.z, q0.w);
        // Conjugating by q0 carries the turn from the gizmo frame into the space of the stored
        // angles; if q0 is the identity, the turn is unchanged.
        const Core::Quaternion turn = normalised(q0Inverse * normalised(QuaternionFromEuler(aboutY, aboutZ, aboutX)) * q0);
        float angle;
        Core::Vector3 axis;
        AxisAngleFromQuaternion(turn, angle, axis);
        const Core::Vector3 r = EulerFromAxisAngle(axis.x, axis.y, axis.z, angle);
        out[kPitch] += r.x;
        out[kHeading] += r.y;
        out[kBank] += r.z;
        break;
    }
    case kScale:
        if (step.secondButton) {
            out[kScaleY] += dy * s;
        } else if (step.firstButton) {
            out[kScaleX] += dx * s;
            out[kScaleZ] += dy * s;
        }
        for (int c = kScaleX; c <= kScaleZ; ++c)
            out[c] = std::max(out[c], 0.0f);
        break;
    case kUniformScale: {
        const float f = dx * s;
        // Returning here leaves out equal to the old values, as copied at the start.
        if (!(step.firstButton || step.secondButton) || f == 0.0f)
            return 0;
        const float* old = values + kScaleX;
        // Finds the scale of largest magnitude; the strict comparisons keep the lower index on a
        // tie.
        int dominant = std::fabs(old[1]) > std::fabs(old[0]) ? 1 : 0;
        if (std::fabs(old[2]) > std::fabs(old[dominant]))
            dominant = 2;
        float scaled[3];
        for (int c = 0; c < 3; ++c)
            scaled[c] = std::max(old[c] + f, 0.0f);
        // The dominant scale takes the step and the others follow in proportion: (2, 1, 0.5) with
        // f = 1 becomes (3, 1.5, 0.75). When all three are practically zero there is no ratio to
        // keep and dividing would blow up, so each keeps its own old value plus f.
        if (std::fabs(old[dominant]) > 1e-7f)
            for (int c = 0; c < 3; ++c)
                if (c != dominant) // the proportion, still never below 0
                    scaled[c] = std::max(old[c] / old[dominant] * scaled[dominant], 0.0f);
        uint32_t written = 0;
        for (int c = 0; c < 3; ++c)
            if (!locked[kScaleX + c]) {
                out[kScaleX + c] = scaled[c];
                written |= 1u << (kScaleX + c);
            }
        return written;
    }
    default:
        return 0;
    }

    uint32_t written = 0;
    for (int c = 0; c < kNumChannels; ++c) {
        // Changes to locked channels are undone here, so the cases above needn't check locks. A
        // move along X and Z with Z locked returns 1, and out holds the old Z.
        if (out[c] != values[c] && !locked[c])
            written |= 1u << c;
        else
            out[c] = values[c];
    }
    return written;
}

} // namespace Tessarine::FXBase
