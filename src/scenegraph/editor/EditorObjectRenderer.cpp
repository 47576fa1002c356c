/*
 * Draws, picks and drags the editor's move, rotate and scale handles and draws falloff shapes and
 * the grid. A handle's matrix comes from the object's space M and its position p; the draw and
 * pick methods build it the same way, so the part that is hit is the part that is seen. Drags work
 * from the mouse position and value at the press, not from the previous frame, so rounding does
 * not pile up. They answer false when the mouse has barely moved. Actual drawing and part hit
 * tests go through overridable calls whose defaults do nothing.
 */
#include "scenegraph/editor/EditorObjectRenderer.h"

#include "core/math/MatrixFunctions.h"
#include "core/math/Vector4.h"
#include "core/renderer/BaseRenderDevice.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace Tessarine::Scenegraph {

using Core::Matrix44;
using Core::Vector2;
using Core::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

// This and the next helpers wrap the in-place setters so that transforms can be chained in one
// expression. Vectors are rows here: the leftmost factor applies first and row 3 holds the
// translation.
Matrix44 Scale(float x, float y, float z)
{
    Matrix44 m;
    m.SetScale(x, y, z);
    return m;
}

Matrix44 RotationX(float a)
{
    Matrix44 m;
    m.SetRotationX(a);
    return m;
}

Matrix44 RotationY(float a)
{
    Matrix44 m;
    m.SetRotationY(a);
    return m;
}

Matrix44 RotationZ(float a)
{
    Matrix44 m;
    m.SetRotationZ(a);
    return m;
}

Matrix44 Translation(const Vector3& t)
{
    Matrix44 m;
    m.SetTranslation(t.x, t.y, t.z);
    return m;
}

// Replaces the translation and leaves the axes alone, unlike a product with a translation matrix.
void SetTranslationRow(Matrix44& m, const Vector3& p)
{
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
}

Vector3 Row(const Matrix44& m, int r) { return Vector3(m.m[r][0], m.m[r][1], m.m[r][2]); }

// The floor keeps divisions by the length finite for an axis scaled to zero.
float AxisLength(const Matrix44& m, int r) { return std::max(Row(m, r).Length(), 1e-6f); }

float Component(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

void AddToComponent(Vector3& v, int i, float amount)
{
    (i == 0 ? v.x : (i == 1 ? v.y : v.z)) += amount;
}

float Length2(const Vector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vector2 Unit(const Vector2& v)
{
    const float l = Length2(v);
    // A zero vector comes back unchanged instead of as NaN, so a dot product with it is 0.
    return l > 0.0f ? Vector2(v.x / l, v.y / l) : v;
}

float Dot2(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }

// The mouse movement divided by the projection's scales; false when they
// cannot divide.
bool ProjectedDelta(const Matrix44& P, const Vector2& press, const Vector2& current, Vector2& out)
{
    if (P.m[0][0] == 0.0f || P.m[1][1] == 0.0f)
        return false;
    // Gives the movement at view depth 1: a mouse step of 0.2 with a scale of 2 is 0.1 units
    // there. Perspective callers multiply by depth.
    out = Vector2((current.x - press.x) / P.m[0][0], (current.y - press.y) / P.m[1][1]);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// The view-space x and y of a direction given in M's space.
Vector2 ViewDirection(const RenderContext* context, const Matrix44& M, const Vector3& direction)
{
    Vector3 v;
    // Transformed as a direction, so the translations of M and the view have no effect.
    Core::TransformNormal(v, direction, M);
    Core::TransformNormal(v, v, context->m_view);
    return Vector2(v.x, v.y);
}

// Screen direction of a rotation or scale drag: the projection turned or
// taken as it is, (1, 1) when its two components nearly agree.
Vector2 DragDirection(const Vector2& screen)
{
    // This also catches an axis pointing straight at the viewer: its (0, 0) has no direction and
    // would cancel the drag, while (1, 1) keeps it working.
    if (std::fabs(screen.x - screen.y) < 1e-4f)
        return Vector2(1.0f, 1.0f);
    return screen;
}

// Rotation matrices in double precision for the angle search.
struct Rotation3 {
    double m[3][3];
};

Rotation3 Multiply(const Rotation3& a, const Rotation3& b)
{
    Rotation3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

// The angles are pitch, heading and bank, applied as bank, then pitch, then heading. The order
// must match RotationOfAngles, or the search would answer with angles for another rotation.
Rotation3 RotationOfAnglesDouble(const double a[3])
{
    const double cp = std::cos(a[0]), sp = std::sin(a[0]);
    const double ch = std::cos(a[1]), sh = std::sin(a[1]);
    const double cb = std::cos(a[2]), sb = std::sin(a[2]);
    const Rotation3 rx{{{1, 0, 0}, {0, cp, sp}, {0, -sp, cp}}};
    const Rotation3 ry{{{ch, 0, -sh}, {0, 1, 0}, {sh, 0, ch}}};
    const Rotation3 rz{{{cb, sb, 0}, {-sb, cb, 0}, {0, 0, 1}}};
    return Multiply(Multiply(rz, rx), ry);
}

// For unit rows each dot is the cosine of the angle between matching axes, so three values of 1
// mean equal rotations.
void RowDots(const Rotation3& a, const Rotation3& b, double dots[3])
{
    for (int r = 0; r < 3; ++r)
        dots[r] = a.m[r][0] * b.m[r][0] + a.m[r][1] * b.m[r][1] + a.m[r][2] * b.m[r][2];
}

// Applies a rotation drag's angle about a unit axis through the angle search.
bool ApplyRotation(int axis, float angle, const Matrix44& F, const Vector3& pressAngles,
                   const Vector3& currentAngles, Vector3& out)
{
    const Matrix44 R = axis == 0 ? RotationX(angle) : (axis == 1 ? RotationY(angle) : RotationZ(angle));
    // Goes into F's space, turns there and comes back, so the turn is about F's axis but expressed
    // outside it.
    const Matrix44 E = F * R * Core::MatrixInverse(nullptr, F);
    const Vector3 s = EditorObjectRenderer::SolveEulerAngles(pressAngles, E, currentAngles, angle);
    float result[3];
    for (int i = 0; i < 3; ++i) {
        // Takes the short way round so that the angle does not jump by a full turn: with a current
        // 3.0 and a solved -3.0, d is -6, becomes about 0.28 and the result is 3.28.
        float d = Component(s, i) - Component(currentAngles, i);
        if (d < -kPi)
            d += 2.0f * kPi;
        else if (d > kPi)
            d -= 2.0f * kPi;
        result[i] = Component(currentAngles, i) + d;
    }
    out = Vector3(result[0], result[1], result[2]);
    return true;
}

// The viewport's width over its height; 1 without a device or a height.
float ViewportAspect()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    if (!device)
        return 1.0f;
    uint32_t x = 0, y = 0, w = 0, h = 0;
    device->GetViewportRect(x, y, w, h);
    return w > 0 && h > 0 ? float(w) / float(h) : 1.0f;
}

} // namespace

// --- drawing interface defaults

bool EditorObjectRenderer::HitTestPart(RenderContext*, const Vector2&, const Matrix44&, int32_t, int32_t)
{
    // With this default no part is ever hit, so picks that rely on it answer -1.
    return false;
}

void EditorObjectRenderer::DrawPart(RenderContext*, const Matrix44&, int32_t, bool, int32_t) {}
void EditorObjectRenderer::DrawBoxOutline(RenderContext*, const Matrix44&, const float*) {}
void EditorObjectRenderer::DrawCircle(RenderContext*, const Matrix44&, const float*) {}
void EditorObjectRenderer::DrawArrow(RenderContext*, const Matrix44&, const float*) {}
void EditorObjectRenderer::DrawGridLines(RenderContext*, const Matrix44&, const float*) {}
void EditorObjectRenderer::DrawQuad(RenderContext*, const Matrix44&, const float*) {}
void EditorObjectRenderer::DrawGridPlane(RenderContext*, const Matrix44&, const float*) {}
void EditorObjectRenderer::DrawSphereOutline(RenderContext*, const Matrix44&, const float*) {}
void EditorObjectRenderer::DrawCylinderOutline(RenderContext*, const Matrix44&, const float*) {}
void EditorObjectRenderer::DrawFrustumOutline(RenderContext*, const Matrix44&, const float*) {}

// --- geometry helpers

float EditorObjectRenderer::GizmoSize(const RenderContext* context, const Matrix44& M, const Vector3& p)
{
    const Matrix44& P = context->m_projection;
    // A perspective projection has 0 in this element and an orthographic one 1. In perspective the
    // size is a fifth of the view depth, 2 units at depth 10, which keeps the handle equally large
    // on screen.
    if (std::fabs(P.m[3][3]) < 0.1f) {
        Vector3 v;
        Core::TransformCoord(v, p, M * context->m_view);
        const float size = 0.2f * std::fabs(v.z);
        // The lower limit also replaces a size that is not finite, so the matrices built from it
        // never collapse.
        return size > 0.001f && std::isfinite(size) ? size : 0.001f;
    }
    if (P.m[0][0] == 0.0f || P.m[1][1] == 0.0f)
        return 0.001f;
    // One over a scale is half the visible extent: scales of 0.1 and 0.2 give 10 and 5, and a size
    // of 2.5.
    return 0.25f * std::max(1.0f / P.m[0][0], 1.0f / P.m[1][1]);
}

// The camera's own answer comes first; the projection is examined only without a camera.
bool EditorObjectRenderer::IsOrthographicView(const RenderContext* context)
{
    if (context->m_camera)
        return context->m_camera->IsOrthographic();
    return std::fabs(context->m_projection.m[3][3]) > 0.1f;
}

// Makes the ray in view space and takes it to M's space with the inverse of M x view. A
// perspective ray starts at the eye and varies in direction; an orthographic one varies in origin
// and keeps its direction. On false, origin and direction are not written.
bool EditorObjectRenderer::MouseRay(Vector3& origin, Vector3& direction, const RenderContext* context,
                                    const Matrix44& M, const Vector2& mouse)
{
    const Matrix44& P = context->m_projection;
    if (P.m[0][0] == 0.0f || P.m[1][1] == 0.0f)
        return false;
    const Matrix44 toView = M * context->m_view;
    const float determinant = toView.Determinant();
    // A singular matrix, for example from an object scaled to zero along one axis, has no inverse.
    if (determinant == 0.0f || !std::isfinite(determinant))
        return false;
    Vector3 o, d;
    if (IsOrthographicView(context)) {
        o = Vector3(mouse.x / P.m[0][0], mouse.y / P.m[1][1], 0.0f);
        d = Vector3(0.0f, 0.0f, 1.0f);
    } else {
        o = Vector3(0.0f, 0.0f, 0.0f);
        d = Vector3(mouse.x / P.m[0][0], mouse.y / P.m[1][1], 1.0f).Normalised();
    }
    const Matrix44 inverse = Core::MatrixInverse(nullptr, toView);
    Core::TransformCoord(origin, o, inverse);
    Core::TransformNormal(direction, d, inverse);
    // Scale in M changes the length, and callers such as RayNearGizmo need a unit direction.
    direction.Normalise();
    return true;
}

// Projects the twelve edges to the screen and answers the index of the one nearest the mouse, or
// -1 when none is closer than the threshold. The distance is written in both cases and stays
// FLT_MAX if no edge could be measured. The segments array must hold twelve entries.
int32_t EditorObjectRenderer::PickBoxEdge(float& distance, const Vector2& mouse, const Vector3 (*segments)[2],
                                          const Matrix44& M, const Matrix44& viewProjection, float threshold)
{
    constexpr float kNearW = 0.002f;
    distance = FLT_MAX;
    int32_t nearest = -1;
    const Matrix44 toClip = M * viewProjection;
    for (int32_t i = 0; i < 12; ++i) {
        Core::Vector4 a, b;
        Core::Vector4Transform(a, Core::Vector4(segments[i][0].x, segments[i][0].y, segments[i][0].z, 1.0f), toClip);
        Core::Vector4Transform(b, Core::Vector4(segments[i][1].x, segments[i][1].y, segments[i][1].z, 1.0f), toClip);
        // An edge wholly behind the near limit cannot be seen and is left out.
        if (a.w <= kNearW && b.w <= kNearW)
            continue;
        // Moves the end behind the viewer along the edge to w = 0.002, because dividing by a zero
        // or negative w would throw it to infinity or mirror it. With w of -1 and 3, t is 1.002 /
        // 4, about 0.25.
        auto clip = [&](Core::Vector4& behind, const Core::Vector4& front) {
            const float t = (kNearW - behind.w) / (front.w - behind.w);
            behind = Core::Vector4(behind.x + (front.x - behind.x) * t, behind.y + (front.y - behind.y) * t,
                                   behind.z + (front.z - behind.z) * t, kNearW);
        };
        if (a.w <= kNearW)
            clip(a, b);
        else if (b.w <= kNearW)
            clip(b, a);
        const Vector2 s0(a.x / a.w, a.y / a.w), s1(b.x / b.w, b.y / b.w);
        const Vector2 edge(s1.x - s0.x, s1.y - s0.y);
        const float length2 = Dot2(edge, edge);
        // An edge seen end-on has no length on screen and is measured as a point.
        float t = length2 > 0.0f ? Dot2(Vector2(mouse.x - s0.x, mouse.y - s0.y), edge) / length2 : 0.0f;
        // Clamping measures to the edge itself and not to the endless line through it.
        t = std::clamp(t, 0.0f, 1.0f);
        const float d = Length2(Vector2(mouse.x - (s0.x + edge.x * t), mouse.y - (s0.y + edge.y * t)));
        if (d < distance) {
            distance = d;
            nearest = i;
        }
    }
    return distance < threshold ? nearest : -1;
}

void DrawFalloffGizmo(EditorObjectRenderer* renderer, RenderContext* context, const float* colour, const Matrix44& T,
                      float inner, float outer)
{
    // Keeps the outer radius larger than the inner one even if the caller passes them equal or
    // swapped.
    outer = std::max(outer, inner + 0.001f);
    // The inverse view without its translation is the camera's orientation, which turns a circle
    // to face the viewer.
    Matrix44 V = Core::MatrixInverse(nullptr, context->m_view);
    SetTranslationRow(V, Vector3(0, 0, 0));
    // Only the position of T is taken, so its rotation cannot tilt the outer facing circle.
    const Matrix44 Tt = Translation(Row(T, 3));
    const float half[4] = {colour[0], colour[1], colour[2], colour[3] * 0.5f};
    const float quarter = kPi * 0.5f;
    renderer->DrawCircle(context, Scale(outer, outer, outer) * V * Tt, colour);
    // Three circles in T's own orientation, at half the opacity, suggest the sphere.
    renderer->DrawCircle(context, RotationX(quarter) * Scale(outer, outer, outer) * T, half);
    renderer->DrawCircle(context, RotationY(quarter) * Scale(outer, outer, outer) * T, half);
    renderer->DrawCircle(context, RotationZ(quarter) * Scale(outer, outer, outer) * T, half);
    if (inner > 1e-4f)
        renderer->DrawCircle(context, Scale(inner, inner, inner) * V * T, colour);
}

void EditorObjectRenderer::DrawFalloffBox(RenderContext* context, const float* colour, const Matrix44& T,
                                          float inner, float outer, const Vector3& fractions)
{
    Matrix44 box = T;
    for (int r = 0; r < 3; ++r) {
        // Each axis goes from the inner size at fraction 0 to the outer size at 1: inner 1, outer
        // 3 and fraction 0.5 give 2. Only the axis rows are scaled; row 3, the position, stays.
        const float s = inner + (outer - inner) * Component(fractions, r);
        for (int c = 0; c < 4; ++c)
            box.m[r][c] = T.m[r][c] * s;
    }
    DrawBoxOutline(context, box, colour);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            box.m[r][c] = T.m[r][c] * inner;
    DrawBoxOutline(context, box, colour);
}

void EditorObjectRenderer::DrawFalloffShape(RenderContext* context, const float* colour, const Matrix44& matrix,
                                            float inner, float outer, const Vector3& fractions, int32_t shape)
{
    // Shape 0 draws nothing; a number without its own case gets the round gizmo.
    switch (shape) {
    case 0:
        break;
    case 1:
        DrawFalloffBox(context, colour, matrix, inner, outer, fractions);
        break;
    case 5: {
        Matrix44 plane = matrix;
        // Exchanges the first and third axis to turn the plane, while its position in row 3 stays.
        for (int c = 0; c < 4; ++c)
            std::swap(plane.m[0][c], plane.m[2][c]);
        DrawGridPlane(context, plane, colour);
        break;
    }
    default:
        DrawFalloffGizmo(this, context, colour, matrix, inner, outer);
        break;
    }
}

void EditorObjectRenderer::DrawGrid(RenderContext* context, int32_t axis, float c, int32_t d, float e)
{
    constexpr int32_t kMaxLines = 1024;
    // The comparisons are negated so that NaN is refused too. A step of zero or less would keep
    // the loop below from advancing.
    if (d < 1 || !(e > 0.0f) || !(c >= 0.0f))
        return;
    // The two axes that span the grid: axis 1 gives u = 2 and v = 0.
    const int32_t u = (axis + 1) % 3, v = (axis + 2) % 3;
    std::vector<float> alongU, alongV, colours;
    int32_t lines = 0;
    // Adding the step repeatedly gathers rounding error, so a thousandth of a step is allowed for
    // the line at +c to be drawn. The line limit bounds the work for a tiny step.
    for (float k = -c; k <= c + e * 1e-3f && lines < kMaxLines; k += e) {
        const bool last = k >= c - e * 1e-3f;
        // The line at the far edge gets no subdivisions, which would fall outside the grid.
        const int32_t count = last ? 1 : d;
        for (int32_t j = 0; j < count && lines < kMaxLines; ++j, ++lines) {
            const float position = k + float(j) / float(d);
            float alpha = 0.5f;
            for (int32_t t = 1; t < d; t *= 2)
                if (j % (1 << t) != 0)
                    alpha *= 0.7f;
            float a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
            a[v] = b[v] = position;
            a[u] = -c;
            b[u] = c;
            alongU.insert(alongU.end(), {a[0], a[1], a[2], b[0], b[1], b[2]});
            float a2[3] = {0, 0, 0}, b2[3] = {0, 0, 0};
            a2[u] = b2[u] = position;
            a2[v] = -c;
            b2[v] = c;
            alongV.insert(alongV.end(), {a2[0], a2[1], a2[2], b2[0], b2[1], b2[2]});
            // One colour for each end of the line. Both directions use the same sequence, so one
            // colour array serves the two draws below.
            for (int n = 0; n < 2; ++n)
                colours.insert(colours.end(), {0.5f, 0.5f, 0.5f, alpha});
        }
    }
    const Matrix44 identity;
    DrawLines(context, identity, alongU.data(), colours.data(), lines);
    DrawLines(context, identity, alongV.data(), colours.data(), lines);

    // Two lines of two points each, the grid's centre lines; the components not set here remain
    // zero.
    float axes[12] = {};
    axes[u] = -c;
    axes[3 + u] = c;
    axes[6 + v] = -c;
    axes[9 + v] = c;
    const float blue[16] = {0.3f, 0.3f, 1, 1, 0.3f, 0.3f, 1, 1, 0.3f, 0.3f, 1, 1, 0.3f, 0.3f, 1, 1};
    DrawLines(context, identity, axes, blue, 2);

    constexpr int32_t kSegments = 1024;
    // Kept short of the far plane so that the circle is not clipped away.
    const float radius = 0.9f * context->m_farPlane;
    const Vector3 centre = context->m_cameraPosition;
    std::vector<float> circle, circleColours;
    for (int plane = 0; plane < 2; ++plane) {
        circle.clear();
        circleColours.clear();
        for (int32_t i = 0; i < kSegments; ++i) {
            const float a0 = 2.0f * kPi * float(i) / kSegments, a1 = 2.0f * kPi * float(i + 1) / kSegments;
            // Both ends are stored for each segment, since DrawLines takes separate lines and not
            // a strip.
            for (float a : {a0, a1}) {
                if (plane == 0)
                    circle.insert(circle.end(), {centre.x + radius * std::cos(a), 0.0f, centre.z + radius * std::sin(a)});
                else
                    circle.insert(circle.end(), {0.0f, centre.x + radius * std::cos(a), centre.z + radius * std::sin(a)});
                circleColours.insert(circleColours.end(), {0.5f, 0.5f, 0.8f, 1.0f});
            }
        }
        DrawLines(context, identity, circle.data(), circleColours.data(), kSegments);
    }
}

// --- gizmo matrices and parts

Matrix44 EditorObjectRenderer::GizmoMatrix(const RenderContext* context, const Matrix44& M, const Vector3& p)
{
    const float s = GizmoSize(context, M, p);
    // Dividing by the axis lengths cancels M's scale: with s = 2 and an axis of length 4, the
    // factor 0.5 brings the axis back to 2.
    Matrix44 G = Scale(s / AxisLength(M, 0), s / AxisLength(M, 1), s / AxisLength(M, 2));
    // The position is set before the product with M, so p is given in M's space.
    SetTranslationRow(G, p);
    return G * M;
}

Matrix44 EditorObjectRenderer::MoveGizmoMatrix(const RenderContext* context, const Matrix44& M, const Vector3& p,
                                               const Matrix44& O)
{
    const float s = GizmoSize(context, M, p);
    // The handles follow O's axes. Setting row 3 afterwards drops any translation O carries.
    Matrix44 G = Scale(s, s, s) * O;
    SetTranslationRow(G, p);
    return G * M;
}

// Parts 0 to 2 are single axes, each with its own mask bit. Parts 3 to 5 join axis k with the next
// one and vanish if either is hidden: mask 2 hides parts 1, 3 and 4, and leaves part 5, which
// joins axes 2 and 0.
bool EditorObjectRenderer::IsPartHidden(int32_t index, int32_t mask)
{
    if (index < 3)
        return (mask >> index) & 1;
    const int32_t k = index - 3;
    return ((mask >> k) & 1) || ((mask >> ((k + 1) % 3)) & 1);
}

// A coarse test against a sphere around the handle, made before the part tests to spare them. It
// works in M's space, so the shortest axis of M, which has the largest inverse, sets the radius.
bool EditorObjectRenderer::RayNearGizmo(const RenderContext* context, const Matrix44& M, const Vector3& p,
                                        const Vector2& mouse)
{
    Vector3 origin, direction;
    if (!MouseRay(origin, direction, context, M, mouse))
        return false;
    const float s = GizmoSize(context, M, p);
    const float radius =
        std::max({1.0f / AxisLength(M, 0), 1.0f / AxisLength(M, 1), 1.0f / AxisLength(M, 2)}) * 1.2f * s;
    const Vector3 toCentre = p - origin;
    // Removing the part along the ray leaves the shortest offset from the ray's line to the
    // centre; this needs a unit direction.
    const Vector3 closest = toCentre - direction * Core::Dot(toCentre, direction);
    return closest.LengthSquared() <= radius * radius;
}

// The answer counts from 0, not from firstId, and matches the selected index DrawParts takes. The
// lowest index wins where parts overlap, so single axes come before pairs, and hidden parts cannot
// be grabbed.
int32_t EditorObjectRenderer::PickParts(RenderContext* context, const Vector2& mouse, const Matrix44& matrix,
                                        int32_t firstId, int32_t count, int32_t mask)
{
    for (int32_t i = 0; i < count; ++i)
        if (!IsPartHidden(i, mask) && HitTestPart(context, mouse, matrix, firstId + i, 0))
            return i;
    return -1;
}

void EditorObjectRenderer::DrawParts(RenderContext* context, const Matrix44& matrix, int32_t firstId, int32_t count,
                                     int32_t mask, int32_t selected)
{
    // No part matches a selected index of -1, so nothing is highlighted.
    for (int32_t i = 0; i < count; ++i)
        if (!IsPartHidden(i, mask))
            DrawPart(context, matrix, firstId + i, selected == i, 0);
}

// --- 3D move

void EditorObjectRenderer::DrawMove3D(RenderContext* context, const Matrix44& M, const Vector3& p, const Matrix44& O,
                                      int32_t mask, int32_t selected)
{
    // The six move handles have part numbers 3 to 8, while callers see 0 to 5.
    DrawParts(context, MoveGizmoMatrix(context, M, p, O), 3, 6, mask, selected);
}

int32_t EditorObjectRenderer::PickMove3D(RenderContext* context, const Matrix44& M, const Vector3& p,
                                         const Matrix44& O, int32_t mask, const Vector2& mouse)
{
    if (!RayNearGizmo(context, M, p, mouse))
        return -1;
    return PickParts(context, mouse, MoveGizmoMatrix(context, M, p, O), 3, 6, mask);
}

// Compares the mouse movement with the screen direction of each axis the part covers and moves p
// along those axes. The output is written only when at least one axis moved.
bool EditorObjectRenderer::DragMove3D(const RenderContext* context, const Matrix44& M, const Vector3& p,
                                      const Matrix44& O, const Vector2& press, const Vector2& current, int32_t part,
                                      Vector3& out)
{
    Vector2 delta;
    if (part < 0 || part > 5 || !ProjectedDelta(context->m_projection, press, current, delta))
        return false;
    if (Length2(delta) < 1e-5f)
        return false;
    Vector3 viewPosition;
    Core::TransformCoord(viewPosition, p, M * context->m_view);
    // In perspective the same mouse step covers more ground the farther the object is, hence the
    // factor. A point at or behind the eye has no usable depth.
    float depth = 1.0f;
    if (!IsOrthographicView(context)) {
        depth = viewPosition.z;
        if (!(depth > 0.0f))
            return false;
    }
    Vector3 result = p;
    bool moved = false;
    // Parts 3, 4 and 5 cover axes 0 and 1, 1 and 2, 2 and 0, the same pairs that IsPartHidden
    // uses; -1 marks no second axis.
    const int32_t axes[2] = {part % 3, part >= 3 ? (part - 2) % 3 : -1};
    for (int32_t axis : axes) {
        if (axis < 0)
            continue;
        const Vector3 row = Row(O, axis);
        Vector2 screen = ViewDirection(context, M, row);
        // An axis pointing nearly at the viewer has no reliable screen direction. A horizontal one
        // is used instead, its sign chosen by the side of the view the object is on.
        if (Length2(screen) < 0.001f)
            screen = viewPosition.x < 0.0f ? Vector2(1.0f, 0.0f) : Vector2(-1.0f, 0.0f);
        else
            screen = Unit(screen);
        // Only movement along the axis counts: a delta of (0.1, 0) with an axis pointing right at
        // depth 10 moves 1 unit, and a vertical delta moves nothing.
        const float amount = Dot2(delta, screen) * depth;
        if (std::fabs(amount) <= 1e-4f)
            continue;
        result += row * amount;
        moved = true;
    }
    if (moved)
        out = result;
    return moved;
}

// Meets the press ray and the current ray with a plane through p that faces along the view's
// centre ray, and adds the difference of the two hits to p. Mode 1 keeps only the y part, other
// modes only x and z.
bool EditorObjectRenderer::DragMoveOnPlane(const RenderContext* context, const Matrix44& M, const Vector3& p,
                                           const Vector2& press, const Vector2& current, int32_t mode, Vector3& out)
{
    Vector3 o0, d0, o1, d1, oc, dc;
    if (!MouseRay(o0, d0, context, M, press) || !MouseRay(o1, d1, context, M, current) ||
        !MouseRay(oc, dc, context, M, Vector2(0.0f, 0.0f)))
        return false;
    const Vector3 n = -dc;
    const float dn0 = Core::Dot(d0, n), dn1 = Core::Dot(d1, n);
    // A ray parallel to the plane never meets it and would divide by zero.
    if (dn0 == 0.0f || dn1 == 0.0f)
        return false;
    const Vector3 h0 = o0 + d0 * (-Core::Dot(o0 - p, n) / dn0);
    const Vector3 h1 = o1 + d1 * (-Core::Dot(o1 - p, n) / dn1);
    if (mode == 1) {
        const float dy = h1.y - h0.y;
        if (std::fabs(dy) <= 1e-4f || !std::isfinite(dy))
            return false;
        out = Vector3(p.x, p.y + dy, p.z);
        return true;
    }
    const float dx = h1.x - h0.x, dz = h1.z - h0.z;
    if ((std::fabs(dx) <= 1e-4f && std::fabs(dz) <= 1e-4f) || !std::isfinite(dx) || !std::isfinite(dz))
        return false;
    out = Vector3(p.x + dx, p.y, p.z + dz);
    return true;
}

// --- 3D rotate

Matrix44 EditorObjectRenderer::RotationOfAngles(const Vector3& a)
{
    // Must stay in the same order as RotationOfAnglesDouble, which the angle search uses.
    return RotationZ(a.z) * RotationX(a.x) * RotationY(a.y);
}

// In order mode 1 the rings are nested like a gimbal: ring 1 follows heading only, ring 0 pitch
// and heading, ring 2 the full rotation. In other modes the three share the full rotation.
Matrix44 EditorObjectRenderer::RingMatrix(const Matrix44& G, const Vector3& a, int32_t orderMode, int32_t ring)
{
    if (orderMode == 1) {
        if (ring == 0) // part 10
            return RotationX(a.x) * RotationY(a.y) * G;
        if (ring == 1) // part 9
            return RotationY(a.y) * G;
    }
    return RotationOfAngles(a) * G;
}

namespace {

// Rings in picking order: part 10, 9, 11, answered as 0, 1, 2.
constexpr int32_t kRingParts[3] = {10, 9, 11};

} // namespace

void EditorObjectRenderer::DrawRotate3D(RenderContext* context, const Matrix44& M, const Vector3& p,
                                        const Vector3& angles, int32_t orderMode, int32_t mask, int32_t selected)
{
    const Matrix44 G = GizmoMatrix(context, M, p);
    // Ring numbers equal the angle components, 0 for x, 1 for y and 2 for z, and also the mask
    // bits.
    for (int32_t ring = 0; ring < 3; ++ring)
        if (!((mask >> ring) & 1))
            DrawPart(context, RingMatrix(G, angles, orderMode, ring), kRingParts[ring], selected == ring, 0);
}

int32_t EditorObjectRenderer::PickRotate3D(RenderContext* context, const Matrix44& M, const Vector3& p,
                                           const Vector3& angles, int32_t orderMode, int32_t mask,
                                           const Vector2& mouse)
{
    if (!RayNearGizmo(context, M, p, mouse))
        return -1;
    const Matrix44 G = GizmoMatrix(context, M, p);
    // Where rings overlap on screen, the lower number wins.
    for (int32_t ring = 0; ring < 3; ++ring)
        if (!((mask >> ring) & 1) &&
            HitTestPart(context, mouse, RingMatrix(G, angles, orderMode, ring), kRingParts[ring], 0))
            return ring;
    return -1;
}

// Turns the mouse movement across the ring's axis into an angle. Order mode 1 adds it to a single
// angle; other modes look for three angles that together give the turned rotation.
bool EditorObjectRenderer::DragRotate3D(const RenderContext* context, const Matrix44& M, const Vector2& press,
                                        const Vector2& current, int32_t ring, int32_t orderMode, const Matrix44& F,
                                        const Vector3& pressAngles, const Vector3& currentAngles, Vector3& out)
{
    if (ring < 0 || ring > 2)
        return false;
    Vector3 axis;
    if (orderMode == 0) {
        axis = Row(RotationOfAngles(pressAngles), ring);
    } else if (orderMode == 1) {
        // The frames agree with RingMatrix. A ring's own angle may be left out, because turning
        // about an axis does not move that axis.
        const Matrix44 frame = ring == 0   ? RotationY(pressAngles.y)
                               : ring == 1 ? Matrix44()
                                           : RotationX(pressAngles.x) * RotationY(pressAngles.y);
        axis = Row(frame, ring);
    } else {
        axis = Row(Matrix44(), ring);
    }
    const Vector2 view = ViewDirection(context, M, axis);

    // In perspective the raw mouse movement is used; an orthographic view divides it by the
    // projection's scales.
    Vector2 delta(current.x - press.x, current.y - press.y);
    if (IsOrthographicView(context) && !ProjectedDelta(context->m_projection, press, current, delta))
        return false;
    float a = 5.0f * Length2(delta);
    // Only movement perpendicular to the axis on screen turns the ring. For an axis pointing up
    // the perpendicular is (-1, 0), so dragging 0.2 to the left gives 5 x 0.2 = 1 radian.
    if (a > 1e-5f)
        a = 5.0f * Length2(delta) * Dot2(Unit(delta), Unit(DragDirection(Vector2(-view.y, view.x))));
    if (std::fabs(a) <= 1e-4f)
        return false;
    if (orderMode == 1) {
        // Starts from the angles at the press, since the angle covers the whole drag so far.
        out = pressAngles;
        AddToComponent(out, ring, a);
        return true;
    }
    return ApplyRotation(ring, a, F, pressAngles, currentAngles, out);
}

// Ignores how the ring lies on screen: type 0 turns heading and type 1 bank with horizontal
// movement, type 2 pitch with vertical movement. Another type turns pitch with horizontal
// movement.
bool EditorObjectRenderer::DragRotate3DAlternate(const Vector2& press, const Vector2& current, int32_t ringType,
                                                 int32_t orderMode, const Matrix44& F, const Vector3& pressAngles,
                                                 const Vector3& currentAngles, Vector3& out)
{
    const float dx = current.x - press.x, dy = current.y - press.y;
    int32_t axis = 0;
    float angle = 5.0f * dx;
    if (ringType == 0) {
        axis = 1;
    } else if (ringType == 1) {
        axis = 2;
    } else if (ringType == 2) {
        angle = 5.0f * dy;
    }
    if (std::fabs(angle) <= 1e-4f)
        return false;
    if (orderMode == 1) {
        out = pressAngles;
        AddToComponent(out, axis, angle);
        return true;
    }
    return ApplyRotation(axis, angle, F, pressAngles, currentAngles, out);
}

// Searches for angles whose rotation equals the base rotation followed by the given one, changing
// one angle at a time. Starting from the current angles favours a nearby solution among the many
// that describe the same rotation. After 10000 rounds the best angles found so far are returned.
Vector3 EditorObjectRenderer::SolveEulerAngles(const Vector3& base, const Matrix44& rotation, const Vector3& start,
                                               float increment)
{
    const double baseAngles[3] = {base.x, base.y, base.z};
    Rotation3 E{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            E.m[i][j] = rotation.m[i][j];
    const Rotation3 target = Multiply(RotationOfAnglesDouble(baseAngles), E);

    double angles[3] = {start.x, start.y, start.z};
    // The first step has the sign of the drag and is at most 0.01 radians: an increment of 0.5 is
    // clamped to 0.1 and then divided by ten.
    const double firstStep = 0.1 * std::clamp(double(increment), -0.1, 0.1);
    double steps[3] = {firstStep, firstStep, firstStep};
    double dots[3];
    RowDots(RotationOfAnglesDouble(angles), target, dots);
    for (int32_t iteration = 0; iteration < 10000; ++iteration) {
        // A cosine of 0.999999 is about 0.0014 radians, so each axis must agree within that.
        if (dots[0] > 0.999999 && dots[1] > 0.999999 && dots[2] > 0.999999)
            break;
        const int i = iteration % 3;
        double trial[3] = {angles[0], angles[1], angles[2]};
        trial[i] += steps[i];
        double trialDots[3];
        RowDots(RotationOfAnglesDouble(trial), target, trialDots);
        // A trial is kept only if the three axes together come closer to the target; the dots then
        // move along with the angles.
        if (trialDots[0] + trialDots[1] + trialDots[2] > dots[0] + dots[1] + dots[2]) {
            angles[i] = trial[i];
            std::copy(trialDots, trialDots + 3, dots);
        } else {
            // A failed step is turned round and shortened by a tenth for this angle's next try.
            // The smallest size keeps the search from stalling and gets it going when the
            // increment was zero.
            steps[i] *= -0.9;
            if (std::fabs(steps[i]) < 2e-5)
                steps[i] = steps[i] < 0.0 ? -2e-5 : 2e-5;
        }
    }
    return Vector3(float(angles[0]), float(angles[1]), float(angles[2]));
}

// --- 3D scale

void EditorObjectRenderer::DrawScale3D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask,
                                       int32_t selected)
{
    // The scale handles are parts 12 to 17, with the same layout of three axes and three pairs as
    // the move handles.
    DrawParts(context, GizmoMatrix(context, M, p), 12, 6, mask, selected);
}

int32_t EditorObjectRenderer::PickScale3D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask,
                                          const Vector2& mouse)
{
    if (!RayNearGizmo(context, M, p, mouse))
        return -1;
    return PickParts(context, mouse, GizmoMatrix(context, M, p), 12, 6, mask);
}

bool EditorObjectRenderer::DragScale3D(const RenderContext* context, const Matrix44& M, const Vector2& press,
                                       const Vector2& current, int32_t part, const Vector3& pressScale, Vector3& out)
{
    if (part < 0 || part > 5)
        return false;
    Vector2 delta(current.x - press.x, current.y - press.y);
    if (IsOrthographicView(context) && !ProjectedDelta(context->m_projection, press, current, delta))
        return false;
    // For a pair part the first of its two axes alone gives the drag direction.
    const Vector2 screen = DragDirection(ViewDirection(context, Matrix44(), Row(M, part % 3)));
    // A drag of 0.1 along the axis adds 0.5; dragging back along it subtracts.
    const float amount = 5.0f * Length2(delta) * Dot2(Unit(delta), Unit(screen));
    if (std::fabs(amount) <= 1e-4f)
        return false;
    out = pressScale;
    if (part < 3) {
        AddToComponent(out, part, amount);
    } else {
        // The two axes of a pair receive the same amount; part 5 changes z and x.
        const int32_t k = part - 3;
        AddToComponent(out, k, amount);
        AddToComponent(out, (k + 1) % 3, amount);
    }
    return true;
}

// Multiplies the scale where DragScale3D adds to it: a step of 0.1 gives a factor of 1.5. Mode 1
// changes the height from horizontal movement; other modes change x from horizontal and z from
// vertical movement.
bool EditorObjectRenderer::DragScale3DAlternate(const Vector2& press, const Vector2& current, int32_t mode,
                                                const Vector3& pressScale, Vector3& out)
{
    const float dx = current.x - press.x, dy = current.y - press.y;
    if (std::fabs(dx) <= 1e-4f && std::fabs(dy) <= 1e-4f)
        return false;
    out = pressScale;
    if (mode == 1) {
        out.y *= 1.0f + 5.0f * dx;
    } else {
        out.x *= 1.0f + 5.0f * dx;
        out.z *= 1.0f + 5.0f * dy;
    }
    return true;
}

// --- 3D uniform scale

void EditorObjectRenderer::DrawUniformScale3D(RenderContext* context, const Matrix44& M, const Vector3& p,
                                              bool highlighted)
{
    DrawPart(context, GizmoMatrix(context, M, p), 18, highlighted, 0);
}

int32_t EditorObjectRenderer::PickUniformScale3D(RenderContext* context, const Matrix44& M, const Vector3& p,
                                                 const Vector2& mouse)
{
    if (!RayNearGizmo(context, M, p, mouse))
        return -1;
    // The handle is a single part, so a hit is always index 0.
    return HitTestPart(context, mouse, GizmoMatrix(context, M, p), 18, 0) ? 0 : -1;
}

bool EditorObjectRenderer::DragUniformScale3D(const Vector2& press, const Vector2& current, const Vector3& pressScale,
                                              Vector3& out)
{
    const float dx = current.x - press.x, dy = current.y - press.y;
    // The larger of the two movements counts, with its sign, so right or up enlarges.
    float f = 5.0f * (std::fabs(dx) >= std::fabs(dy) ? dx : dy);
    if (std::fabs(f) <= 1e-4f)
        return false;
    // Stops at zero, reached by a movement of -0.2, so the object is not mirrored.
    f = std::max(f + 1.0f, 0.0f);
    float result[3] = {pressScale.x * f, pressScale.y * f, pressScale.z * f};
    // A component at zero cannot grow by multiplication. While enlarging it receives f - 1
    // instead, for example 0.5 at a factor of 1.5.
    if (f > 1.0f)
        for (float& component : result)
            if (std::fabs(component) < 1e-5f)
                component = f - 1.0f;
    out = Vector3(result[0], result[1], result[2]);
    return true;
}

// --- 2D manipulators

Matrix44 EditorObjectRenderer::Screen2DMatrix(const Matrix44& M, const Vector3& p)
{
    // Dividing x by the aspect keeps the handle from stretching on a wide viewport: at 16:9 the x
    // factor is about 0.28 against 0.5 for y.
    Matrix44 S2 = Scale(0.5f / ViewportAspect(), 0.5f, 0.5f);
    SetTranslationRow(S2, Vector3(p.x, p.y, 0.0f));
    return S2 * M;
}

Matrix44 EditorObjectRenderer::Scale2DMatrix(const Matrix44& M, const Vector3& p)
{
    return Translation(Vector3(p.x, p.y, 0.0f)) * Scale(0.5f, 0.5f, 0.5f) * M;
}

void EditorObjectRenderer::DrawMove2D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask,
                                      int32_t selected)
{
    // The 2D move handles are parts 31 to 33, addressed as 0 to 2 by mask and selection.
    const Matrix44 matrix = Screen2DMatrix(M, p);
    for (int32_t i = 0; i < 3; ++i)
        if (!((mask >> i) & 1))
            DrawPart(context, matrix, 31 + i, selected == i, 0);
}

int32_t EditorObjectRenderer::PickMove2D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask,
                                         const Vector2& mouse)
{
    // The depth is zeroed here as in Screen2DMatrix, so the coarse test looks at the place where
    // the handle is drawn.
    if (!RayNearGizmo(context, M, Vector3(p.x, p.y, 0.0f), mouse))
        return -1;
    const Matrix44 matrix = Screen2DMatrix(M, p);
    for (int32_t i = 0; i < 3; ++i)
        if (!((mask >> i) & 1) && HitTestPart(context, mouse, matrix, 31 + i, 0))
            return i;
    return -1;
}

void EditorObjectRenderer::DrawRotate2D(RenderContext* context, const Matrix44& M, const Vector3& p, float angle,
                                        int32_t mask, int32_t selected)
{
    // The rotation stands leftmost and applies first, so the handle turns about its own centre
    // before it is sized and placed.
    if (!(mask & 1))
        DrawPart(context, RotationZ(angle) * Screen2DMatrix(M, p), 34, selected == 0, 0);
}

int32_t EditorObjectRenderer::PickRotate2D(RenderContext* context, const Matrix44& M, const Vector3& p, float angle,
                                           const Vector2& mouse)
{
    return HitTestPart(context, mouse, RotationZ(angle) * Screen2DMatrix(M, p), 34, 0) ? 0 : -1;
}

void EditorObjectRenderer::DrawScale2D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask,
                                       int32_t selected)
{
    const Matrix44 matrix = Scale2DMatrix(M, p);
    for (int32_t i = 0; i < 3; ++i)
        if (!((mask >> i) & 1))
            DrawPart(context, matrix, 35 + i, selected == i, 0);
}

void EditorObjectRenderer::DrawUniformScale2D(RenderContext* context, const Matrix44& M, const Vector3& p,
                                              int32_t selected)
{
    const Matrix44 matrix = Scale2DMatrix(M, p);
    // Both parts light up together whichever of the three is selected, since they act as one
    // handle.
    const bool highlighted = selected >= 0 && selected <= 2;
    DrawPart(context, matrix, 35, highlighted, 0);
    DrawPart(context, matrix, 36, highlighted, 0);
}

int32_t EditorObjectRenderer::PickScale2D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask,
                                          const Vector2& mouse)
{
    const Matrix44 matrix = Scale2DMatrix(M, p);
    for (int32_t i = 0; i < 3; ++i)
        if (!((mask >> i) & 1) && HitTestPart(context, mouse, matrix, 35 + i, 0))
            return i;
    return -1;
}

// Part 0 moves x, part 1 y and part 2 both. The view-projection is used here, so a scale in the
// view enters the result as well.
bool EditorObjectRenderer::DragMove2D(const RenderContext* context, const Vector2& press, const Vector2& current,
                                      int32_t part, const Vector2& pressValue, Vector2& out)
{
    Vector2 delta;
    if (!ProjectedDelta(context->m_viewProjection, press, current, delta) || Length2(delta) < 1e-5f)
        return false;
    out = pressValue;
    if (part == 0 || part == 2)
        out.x += delta.x;
    if (part == 1 || part == 2)
        out.y += delta.y;
    return part >= 0 && part <= 2;
}

bool EditorObjectRenderer::DragRotate2D(const RenderContext* context, const Vector2& press, const Vector2& current,
                                        float pressAngle, float& out)
{
    Vector2 delta;
    if (!ProjectedDelta(context->m_viewProjection, press, current, delta) || Length2(delta) < 1e-5f)
        return false;
    // Only horizontal movement turns, and moving right lowers the angle. A purely vertical drag
    // passes the check above and returns the angle from the press.
    out = pressAngle - delta.x * 6.121f;
    return true;
}

bool EditorObjectRenderer::DragUniformScale2D(const RenderContext* context, const Vector2& press,
                                              const Vector2& current, const Vector2& pressScale, Vector2& out)
{
    Vector2 delta;
    if (!ProjectedDelta(context->m_viewProjection, press, current, delta) || Length2(delta) < 1e-5f)
        return false;
    // The larger movement counts with its sign: 0.25 gives a factor of 1.25, and -1 or less gives
    // 0, so the scale never changes sign.
    const float f = std::max(1.0f + (std::fabs(delta.x) >= std::fabs(delta.y) ? delta.x : delta.y), 0.0f);
    out = Vector2(pressScale.x * f, pressScale.y * f);
    return true;
}

} // namespace Tessarine::Scenegraph
