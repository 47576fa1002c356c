#pragma once
// The editing aids of the viewport: transform manipulators (move, rotate and
// scale handles, 3D for scene nodes and a screen-space 2D form for flat
// layers), falloff shapes, the ground grid, and picking of handles and box
// edges under the mouse. This class holds the geometry and the mathematics;
// the GPU side derives from it and draws the unit primitives and parts.
//
// Matrices are row-vector matrices (A x B applies A first). Mouse points are
// normalised device coordinates. Angle triples are (pitch about X, heading
// about Y, bank about Z) in radians, with Rot(a) = RZ(bank) x RX(pitch) x
// RY(heading).
//
// Part ids: 3-5 move axes X, Y, Z, 6-8 move planes XY, YZ, ZX; 9-11 rotate
// rings (picked as 1, 0, 2); 12-14 scale axes, 15-17 scale planes; 18
// uniform scale; 31-33 2D move X, Y, both; 34 2D rotate; 35-37 2D scale X,
// Y, both. Axis masks: bits 0-2 hide the X, Y, Z parts; plane k (0-2) uses
// axes k and (k + 1) mod 3 and hides with either.

#include "core/math/Matrix44.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class RenderContext;

class EditorObjectRenderer : public Core::RefCounter {
public:
    using Matrix44 = Core::Matrix44;
    using Vector2 = Core::Vector2;
    using Vector3 = Core::Vector3;

    EditorObjectRenderer() = default;
    ~EditorObjectRenderer() override = default;

    // --- drawing interface (the GPU side)
    virtual bool HitTestPart(RenderContext* context, const Vector2& mouse, const Matrix44& matrix, int32_t part,
                             int32_t flags);
    virtual void DrawPart(RenderContext* context, const Matrix44& matrix, int32_t part, bool highlighted,
                          int32_t flags);
    virtual void DrawCone(RenderContext* context, const Matrix44& matrix, const float* colour) = 0;
    virtual void DrawBox(RenderContext* context, const Matrix44& matrix, const float* colour) = 0;
    virtual void DrawBoxOutline(RenderContext* context, const Matrix44& matrix, const float* colour);
    // Two positions per line, one colour per position.
    virtual void DrawLines(RenderContext* context, const Matrix44& matrix, const float* positions,
                           const float* colours, int32_t lineCount) = 0;
    virtual void DrawCircle(RenderContext* context, const Matrix44& matrix, const float* colour);
    virtual void DrawArrow(RenderContext* context, const Matrix44& matrix, const float* colour);
    virtual void DrawGridLines(RenderContext* context, const Matrix44& matrix, const float* colour);
    virtual void DrawQuad(RenderContext* context, const Matrix44& matrix, const float* colour);
    virtual void DrawGridPlane(RenderContext* context, const Matrix44& matrix, const float* colour);
    virtual void DrawSphereOutline(RenderContext* context, const Matrix44& matrix, const float* colour);
    virtual void DrawCylinderOutline(RenderContext* context, const Matrix44& matrix, const float* colour);
    virtual void DrawFrustumOutline(RenderContext* context, const Matrix44& matrix, const float* colour);

    // --- geometry helpers
    // World size that keeps a gizmo at p (in M's space) constant on screen.
    static float GizmoSize(const RenderContext* context, const Matrix44& M, const Vector3& p);
    static bool IsOrthographicView(const RenderContext* context);
    // The mouse ray in M's space; false (ray unset) when the projection or
    // M x view cannot be inverted.
    static bool MouseRay(Vector3& origin, Vector3& direction, const RenderContext* context, const Matrix44& M,
                         const Vector2& mouse);
    // Index of the segment nearest the mouse when nearer than threshold,
    // else -1; distance gets the nearest distance (3.4028235e38 for none).
    static int32_t PickBoxEdge(float& distance, const Vector2& mouse, const Vector3 (*segments)[2],
                               const Matrix44& M, const Matrix44& viewProjection, float threshold);

    void DrawFalloffBox(RenderContext* context, const float* colour, const Matrix44& T, float inner, float outer,
                        const Vector3& fractions);
    // Shape 0 nothing, 1 box, 5 plane, other shapes spheres.
    void DrawFalloffShape(RenderContext* context, const float* colour, const Matrix44& matrix, float inner,
                          float outer, const Vector3& fractions, int32_t shape);
    // In the plane of axes (axis + 1) mod 3 and (axis + 2) mod 3.
    void DrawGrid(RenderContext* context, int32_t axis, float halfExtent, int32_t subdivisions, float step);

    // --- 3D manipulators (M: parent matrix, p: position in M's space)
    void DrawMove3D(RenderContext* context, const Matrix44& M, const Vector3& p, const Matrix44& O, int32_t mask,
                    int32_t selected);
    int32_t PickMove3D(RenderContext* context, const Matrix44& M, const Vector3& p, const Matrix44& O, int32_t mask,
                       const Vector2& mouse);
    static bool DragMove3D(const RenderContext* context, const Matrix44& M, const Vector3& p, const Matrix44& O,
                           const Vector2& press, const Vector2& current, int32_t part, Vector3& out);
    static bool DragMoveOnPlane(const RenderContext* context, const Matrix44& M, const Vector3& p,
                                const Vector2& press, const Vector2& current, int32_t mode, Vector3& out);

    void DrawRotate3D(RenderContext* context, const Matrix44& M, const Vector3& p, const Vector3& angles,
                      int32_t orderMode, int32_t mask, int32_t selected);
    int32_t PickRotate3D(RenderContext* context, const Matrix44& M, const Vector3& p, const Vector3& angles,
                         int32_t orderMode, int32_t mask, const Vector2& mouse);
    static bool DragRotate3D(const RenderContext* context, const Matrix44& M, const Vector2& press,
                             const Vector2& current, int32_t ring, int32_t orderMode, const Matrix44& F,
                             const Vector3& pressAngles, const Vector3& currentAngles, Vector3& out);
    static bool DragRotate3DAlternate(const Vector2& press, const Vector2& current, int32_t ringType,
                                      int32_t orderMode, const Matrix44& F, const Vector3& pressAngles,
                                      const Vector3& currentAngles, Vector3& out);
    static Vector3 SolveEulerAngles(const Vector3& base, const Matrix44& rotation, const Vector3& start,
                                    float increment);
    static Matrix44 RotationOfAngles(const Vector3& angles);

    void DrawScale3D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask, int32_t selected);
    int32_t PickScale3D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask,
                        const Vector2& mouse);
    static bool DragScale3D(const RenderContext* context, const Matrix44& M, const Vector2& press,
                            const Vector2& current, int32_t part, const Vector3& pressScale, Vector3& out);
    static bool DragScale3DAlternate(const Vector2& press, const Vector2& current, int32_t mode,
                                     const Vector3& pressScale, Vector3& out);

    void DrawUniformScale3D(RenderContext* context, const Matrix44& M, const Vector3& p, bool highlighted);
    int32_t PickUniformScale3D(RenderContext* context, const Matrix44& M, const Vector3& p, const Vector2& mouse);
    static bool DragUniformScale3D(const Vector2& press, const Vector2& current, const Vector3& pressScale,
                                   Vector3& out);

    // --- 2D manipulators (screen space; p.x, p.y the layer position)
    void DrawMove2D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask, int32_t selected);
    int32_t PickMove2D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask,
                       const Vector2& mouse);
    void DrawRotate2D(RenderContext* context, const Matrix44& M, const Vector3& p, float angle, int32_t mask,
                      int32_t selected);
    int32_t PickRotate2D(RenderContext* context, const Matrix44& M, const Vector3& p, float angle,
                         const Vector2& mouse);
    void DrawScale2D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask, int32_t selected);
    void DrawUniformScale2D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t selected);
    int32_t PickScale2D(RenderContext* context, const Matrix44& M, const Vector3& p, int32_t mask,
                        const Vector2& mouse);
    // Adds the projected mouse movement to x (part 0), y (1) or both (2).
    static bool DragMove2D(const RenderContext* context, const Vector2& press, const Vector2& current, int32_t part,
                           const Vector2& pressValue, Vector2& out);
    static bool DragRotate2D(const RenderContext* context, const Vector2& press, const Vector2& current,
                             float pressAngle, float& out);
    static bool DragUniformScale2D(const RenderContext* context, const Vector2& press, const Vector2& current,
                                   const Vector2& pressScale, Vector2& out);

    // Gizmo matrices.
    static Matrix44 GizmoMatrix(const RenderContext* context, const Matrix44& M, const Vector3& p);
    static Matrix44 MoveGizmoMatrix(const RenderContext* context, const Matrix44& M, const Vector3& p,
                                    const Matrix44& O);
    static Matrix44 RingMatrix(const Matrix44& G, const Vector3& angles, int32_t orderMode, int32_t ring);
    static bool IsPartHidden(int32_t index, int32_t mask);

private:
    // The 3D bounding-sphere test of every pick.
    static bool RayNearGizmo(const RenderContext* context, const Matrix44& M, const Vector3& p,
                             const Vector2& mouse);
    static Matrix44 Screen2DMatrix(const Matrix44& M, const Vector3& p);
    static Matrix44 Scale2DMatrix(const Matrix44& M, const Vector3& p);
    int32_t PickParts(RenderContext* context, const Vector2& mouse, const Matrix44& matrix, int32_t firstId,
                      int32_t count, int32_t mask);
    void DrawParts(RenderContext* context, const Matrix44& matrix, int32_t firstId, int32_t count, int32_t mask,
                   int32_t selected);
};

// Circles of the outer radius (facing the viewer, and about X, Y and Z at
// half alpha) and, for an inner radius above 1e-4, one of the inner radius.
void DrawFalloffGizmo(EditorObjectRenderer* renderer, RenderContext* context, const float* colour,
                      const Core::Matrix44& T, float inner, float outer);

} // namespace Tessarine::Scenegraph
