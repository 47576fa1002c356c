// Editor aids: gizmo size and mouse rays, falloff shapes and the grid, box
// edge picking, and the transform manipulators' picking and dragging.

#include "scenegraph/editor/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

namespace {

using namespace Tessarine;
using namespace Tessarine::Scenegraph;
using Core::Matrix44;
using Core::Vector2;
using Core::Vector3;

// Records what it is asked to draw; hits the parts in m_hits.
class RecordingRenderer : public EditorObjectRenderer {
public:
    // Logs the part before answering, so m_tested also shows the misses and the order of the
    // tests. The answer ignores the mouse position; whatever depends on that is decided by the
    // caller.
    bool HitTestPart(RenderContext*, const Vector2&, const Matrix44& matrix, int32_t part, int32_t) override
    {
        m_tested.push_back(part);
        m_lastMatrix = matrix;
        return m_hits.count(part) > 0;
    }
    void DrawPart(RenderContext*, const Matrix44& matrix, int32_t part, bool highlighted, int32_t) override
    {
        m_parts.push_back(part);
        m_highlighted.push_back(highlighted);
        m_lastMatrix = matrix;
    }
    void DrawCone(RenderContext*, const Matrix44&, const float*) override {}
    void DrawBox(RenderContext*, const Matrix44&, const float*) override {}
    void DrawBoxOutline(RenderContext*, const Matrix44&, const float*) override { ++m_boxes; }
    void DrawLines(RenderContext*, const Matrix44&, const float*, const float*, int32_t count) override
    {
        m_lineCalls.push_back(count);
    }
    void DrawCircle(RenderContext*, const Matrix44& matrix, const float* colour) override
    {
        // The length of the first row is the circle's radius, since the rotation part does not
        // change it.
        m_circleScales.push_back(Vector3(matrix.m[0][0], matrix.m[0][1], matrix.m[0][2]).Length());
        m_circleAlphas.push_back(colour[3]);
    }
    void DrawGridPlane(RenderContext*, const Matrix44&, const float*) override { ++m_planes; }

    // Nothing here is reset between calls, so a test that draws twice has to clear the lists
    // itself or count the sum.
    std::set<int32_t> m_hits;
    std::vector<int32_t> m_tested, m_parts, m_lineCalls;
    std::vector<bool> m_highlighted;
    std::vector<float> m_circleScales, m_circleAlphas;
    int m_boxes = 0, m_planes = 0;
    Matrix44 m_lastMatrix;
};

class EditorObjectRendererTest : public ::testing::Test {
protected:
    // Camera at the origin looking along +Z.
    void Perspective()
    {
        m_context.m_view.SetIdentity();
        m_context.m_projection.SetPerspectiveFovLH(1.0f, 1.0f, 0.1f, 100.0f);
        // Needed after either matrix is set: picking reads m_viewProjection, which is derived from
        // both.
        m_context.UpdateViewMatrices();
    }
    void Orthographic()
    {
        m_context.m_view.SetIdentity();
        m_context.m_projection.SetOrthographic(20.0f, 20.0f, 0.1f, 100.0f);
        m_context.UpdateViewMatrices();
    }
    // The NDC point of p (in world space).
    Vector2 Project(const Vector3& p) const
    {
        // m[3][3] is 1 in an orthographic matrix and 0 in a perspective one, which tells the two
        // apart. The view is identity, so p.z is the depth to divide by and must not be 0 in
        // perspective.
        const Matrix44& P = m_context.m_projection;
        if (std::fabs(P.m[3][3]) > 0.1f)
            return Vector2(p.x * P.m[0][0], p.y * P.m[1][1]);
        return Vector2(p.x * P.m[0][0] / p.z, p.y * P.m[1][1] / p.z);
    }

    RenderContext m_context;
    RecordingRenderer m_renderer;
    const float m_colour[4] = {1, 0.5f, 0.25f, 0.8f};
};

TEST_F(EditorObjectRendererTest, GizmoSizeFollowsDepthOnlyInPerspective)
{
    Perspective();
    const Matrix44 identity;
    // In perspective the size is 0.2 per unit of depth, 10 * 0.2 = 2, so the gizmo keeps its size
    // on screen. At depth 0 a floor of 0.001 keeps it from vanishing.
    EXPECT_NEAR(EditorObjectRenderer::GizmoSize(&m_context, identity, Vector3(1, 2, 10)), 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(EditorObjectRenderer::GizmoSize(&m_context, identity, Vector3(1, 2, 0)), 0.001f);
    Orthographic();
    // Without perspective, depth plays no part: 1 and 90 give the same size, a quarter of half the
    // view height of 20.
    const float near = EditorObjectRenderer::GizmoSize(&m_context, identity, Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(near, EditorObjectRenderer::GizmoSize(&m_context, identity, Vector3(0, 0, 90)));
    EXPECT_NEAR(near, 0.25f * 10.0f, 1e-4f);
}

TEST_F(EditorObjectRendererTest, ScaledParentsDoNotChangeTheGizmoOnScreen)
{
    Perspective();
    Matrix44 parent;
    parent.SetScale(10, 10, 10);
    parent.m[3][2] = 20.0f;
    Matrix44 plain;
    plain.m[3][2] = 20.0f;
    // Both gizmos stand at world (1, 0, 20), since 0.1 * 10 = 1, so the matrices must agree in
    // full, scale included.
    const Matrix44 a = EditorObjectRenderer::GizmoMatrix(&m_context, parent, Vector3(0.1f, 0, 0));
    const Matrix44 b = EditorObjectRenderer::GizmoMatrix(&m_context, plain, Vector3(1.0f, 0, 0));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << r << "," << c;
}

TEST_F(EditorObjectRendererTest, MaskHidesAxesAndTheirPlanes)
{
    Perspective();
    m_renderer.DrawMove3D(&m_context, Matrix44(), Vector3(0, 0, 10), Matrix44(), 1, 1);
    // Move parts 3 to 5 are the axes and 6 to 8 the planes. Hiding X leaves the axes 4 and 5 and
    // the one plane without X, part 7. Handle 1 is highlighted, which is part 4.
    EXPECT_EQ(m_renderer.m_parts, (std::vector<int32_t>{4, 5, 7}));
    EXPECT_EQ(m_renderer.m_highlighted, (std::vector<bool>{true, false, false}));
    m_renderer.m_parts.clear();
    m_renderer.DrawRotate3D(&m_context, Matrix44(), Vector3(0, 0, 10), Vector3(), 0, 2, -1);
    // Mask 2 hides the ring of axis 1, which is part 9, as the pick of part 9 in the next test
    // shows. Ring parts do not run in axis order.
    EXPECT_EQ(m_renderer.m_parts, (std::vector<int32_t>{10, 11}));
}

TEST_F(EditorObjectRendererTest, PicksTestOnlyNearTheGizmoAndReturnTheFirstHit)
{
    Perspective();
    const Vector3 p(0, 0, 10);
    // The Z axis and the XY plane both report a hit, so the result depends on the order of
    // testing.
    m_renderer.m_hits = {5, 6};
    // Far from the gizmo: no part is tested.
    EXPECT_EQ(m_renderer.PickMove3D(&m_context, Matrix44(), p, Matrix44(), 0, Vector2(0.9f, 0.9f)), -1);
    EXPECT_TRUE(m_renderer.m_tested.empty());
    // Picks return a handle number, not a part number: part 5 is handle 5 - 3 = 2, tested before
    // part 6.
    EXPECT_EQ(m_renderer.PickMove3D(&m_context, Matrix44(), p, Matrix44(), 0, Vector2(0, 0)), 2);
    EXPECT_EQ(m_renderer.PickMove3D(&m_context, Matrix44(), p, Matrix44(), 4, Vector2(0, 0)), 3); // Z hidden: XY next
    m_renderer.m_hits = {9};
    // Ring part 9 answers as axis 1, part 18 as the single uniform handle 0, and part 36 as axis 1
    // of the 2D scale.
    EXPECT_EQ(m_renderer.PickRotate3D(&m_context, Matrix44(), p, Vector3(), 0, 0, Vector2(0, 0)), 1);
    m_renderer.m_hits = {18};
    EXPECT_EQ(m_renderer.PickUniformScale3D(&m_context, Matrix44(), p, Vector2(0, 0)), 0);
    m_renderer.m_hits = {36};
    EXPECT_EQ(m_renderer.PickScale2D(&m_context, Matrix44(), p, 0, Vector2(0, 0)), 1);
}

TEST_F(EditorObjectRendererTest, MovedPositionStaysUnderTheMouse)
{
    for (bool ortho : {false, true}) {
        if (ortho)
            Orthographic();
        else
            Perspective();
        const Vector3 p(1, -1, 10);
        // The press starts exactly on the gizmo, so the moved point has to project onto the
        // current mouse position. Handle 3 is the XY plane, which leaves z alone.
        const Vector2 press = Project(p);
        const Vector2 current(press.x + 0.1f, press.y - 0.05f);
        Vector3 out;
        ASSERT_TRUE(EditorObjectRenderer::DragMove3D(&m_context, Matrix44(), p, Matrix44(), press, current, 3, out));
        const Vector2 landed = Project(out);
        EXPECT_NEAR(landed.x, current.x, 1e-4f) << ortho;
        EXPECT_NEAR(landed.y, current.y, 1e-4f) << ortho;
        EXPECT_FLOAT_EQ(out.z, p.z);
        // Along X alone only x changes.
        ASSERT_TRUE(EditorObjectRenderer::DragMove3D(&m_context, Matrix44(), p, Matrix44(), press, current, 0, out));
        EXPECT_NEAR(Project(out).x, current.x, 1e-4f);
        EXPECT_FLOAT_EQ(out.y, p.y);
        // Too small a movement moves nothing.
        EXPECT_FALSE(EditorObjectRenderer::DragMove3D(&m_context, Matrix44(), p, Matrix44(), press, press, 0, out));
    }
}

TEST_F(EditorObjectRendererTest, MoveOnPlaneFollowsTheRayHits)
{
    Perspective();
    const Vector3 p(0, 0, 10);
    Vector3 out;
    ASSERT_TRUE(EditorObjectRenderer::DragMoveOnPlane(&m_context, Matrix44(), p, Vector2(0, 0), Vector2(0.2f, 0.1f),
                                                      0, out));
    // The ray through x = 0.2 meets the plane at depth 10, so x is 0.2 * 10 / m00, about 1.09. The
    // movement in y is dropped, because axis 0 is the one dragged.
    EXPECT_NEAR(out.x, 0.2f * 10.0f / m_context.m_projection.m[0][0], 1e-4f);
    EXPECT_FLOAT_EQ(out.y, 0.0f);
    ASSERT_TRUE(EditorObjectRenderer::DragMoveOnPlane(&m_context, Matrix44(), p, Vector2(0, 0), Vector2(0.2f, 0.1f),
                                                      1, out));
    EXPECT_NEAR(out.y, 0.1f * 10.0f / m_context.m_projection.m[1][1], 1e-4f);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
}

// Compares matrices instead of angles, because different Euler angles can describe the same
// rotation. The tolerance allows for a search that ends near the target.
void ExpectRotationNear(const Matrix44& a, const Matrix44& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 2e-3f) << r << "," << c;
}

TEST_F(EditorObjectRendererTest, EulerSearchFindsTheTargetRotation)
{
    const Vector3 start(0.3f, -0.4f, 0.2f);
    // An identity turn must return the start angles bit for bit, so that a drag without effect
    // causes no drift.
    const Vector3 same = EditorObjectRenderer::SolveEulerAngles(start, Matrix44(), start, 0.5f);
    EXPECT_EQ(same.x, start.x);
    EXPECT_EQ(same.y, start.y);
    EXPECT_EQ(same.z, start.z);
    Matrix44 turn;
    turn.SetRotationY(0.2f);
    const Vector3 solved = EditorObjectRenderer::SolveEulerAngles(start, turn, start, 0.2f);
    ExpectRotationNear(EditorObjectRenderer::RotationOfAngles(solved), EditorObjectRenderer::RotationOfAngles(start) * turn);
}

TEST_F(EditorObjectRendererTest, RotationDrags)
{
    Perspective();
    const Vector3 press(0.1f, 0.2f, 0.0f);
    Vector3 out;
    // Order mode 1 adds the angle to the ring's own angle.
    ASSERT_TRUE(EditorObjectRenderer::DragRotate3D(&m_context, Matrix44(), Vector2(0, 0), Vector2(0.1f, 0.0f), 1, 1,
                                                   Matrix44(), press, press, out));
    // Ring 1 owns the Y angle; the other two must keep their press values exactly.
    EXPECT_FLOAT_EQ(out.x, press.x);
    EXPECT_NE(out.y, press.y);
    EXPECT_FLOAT_EQ(out.z, press.z);
    // Mode 2 turns about the world axis: the result is the press rotation
    // followed by that turn.
    ASSERT_TRUE(EditorObjectRenderer::DragRotate3DAlternate(Vector2(0, 0), Vector2(0.04f, 0.0f), 0, 2, Matrix44(),
                                                            press, press, out));
    Matrix44 turn;
    // A movement of 0.04 across makes a turn of 0.2 radians, 5 per unit of mouse travel.
    turn.SetRotationY(0.2f);
    ExpectRotationNear(EditorObjectRenderer::RotationOfAngles(out), EditorObjectRenderer::RotationOfAngles(press) * turn);
    EXPECT_FALSE(EditorObjectRenderer::DragRotate3DAlternate(Vector2(0, 0), Vector2(0.00001f, 0), 0, 2, Matrix44(),
                                                             press, press, out));
}

TEST_F(EditorObjectRendererTest, ScaleDrags)
{
    Vector3 out;
    // A zero component grows once the factor exceeds 1.
    ASSERT_TRUE(EditorObjectRenderer::DragUniformScale3D(Vector2(0, 0), Vector2(0.02f, 0.1f), Vector3(0, 1, 1), out));
    // The larger mouse movement counts: 1 + 5 * 0.1 = 1.5. A component of 0 cannot grow by
    // multiplication, so it gets the factor minus 1, which is 0.5.
    EXPECT_NEAR(out.x, 0.5f, 1e-5f);
    EXPECT_NEAR(out.y, 1.5f, 1e-5f);
    // The factor would be 1 - 5 * 0.5 = -1.5, which would mirror the object.
    ASSERT_TRUE(EditorObjectRenderer::DragUniformScale3D(Vector2(0, 0), Vector2(-0.5f, 0), Vector3(2, 1, 1), out));
    EXPECT_EQ(out.x, 0.0f); // never below 0
    ASSERT_TRUE(EditorObjectRenderer::DragScale3DAlternate(Vector2(0, 0), Vector2(0.1f, 0.2f), 0, Vector3(1, 1, 1), out));
    // Each scaled axis follows its own mouse direction: x is 1 + 5 * 0.1, z is 1 + 5 * 0.2, and y,
    // the axis left out of this handle, keeps its value.
    EXPECT_NEAR(out.x, 1.5f, 1e-5f);
    EXPECT_NEAR(out.z, 2.0f, 1e-5f);
    EXPECT_EQ(out.y, 1.0f);
    Perspective();
    ASSERT_TRUE(EditorObjectRenderer::DragScale3D(&m_context, Matrix44(), Vector2(0, 0), Vector2(0.1f, 0.1f), 3,
                                                  Vector3(1, 1, 1), out));
    EXPECT_NEAR(out.x, 1.5f, 1e-4f); // the movement along the X axis's screen direction
    EXPECT_FLOAT_EQ(out.x, out.y);
    EXPECT_EQ(out.z, 1.0f);
}

TEST_F(EditorObjectRendererTest, TwoDimensionalDrags)
{
    // The drags divide mouse movement by these scales, so 2 and 4 make a mix-up of x and y
    // visible.
    m_context.m_viewProjection.SetScale(2.0f, 4.0f, 1.0f);
    float angle = 0;
    ASSERT_TRUE(EditorObjectRenderer::DragRotate2D(&m_context, Vector2(0, 0), Vector2(1.0f, 0), 1.0f, angle));
    EXPECT_NEAR(angle, 1.0f - 3.0605f, 1e-5f);
    Vector2 out;
    ASSERT_TRUE(EditorObjectRenderer::DragMove2D(&m_context, Vector2(0, 0), Vector2(1.0f, 2.0f), 1, Vector2(3, 3), out));
    // (1, 2) divided by (2, 4) is 0.5 in both directions; axis 1 takes it and x stays.
    EXPECT_FLOAT_EQ(out.x, 3.0f);
    EXPECT_FLOAT_EQ(out.y, 3.5f);
    ASSERT_TRUE(EditorObjectRenderer::DragUniformScale2D(&m_context, Vector2(0, 0), Vector2(0.4f, -0.4f), Vector2(2, 1), out));
    // 0.4 / 2 = 0.2 across gives the factor 1.2 for both components, which keeps their proportion.
    EXPECT_FLOAT_EQ(out.x, 2.4f);
    EXPECT_FLOAT_EQ(out.y, 1.2f);
    m_context.m_viewProjection.SetScale(0.0f, 0.0f, 1.0f); // degenerate: no NaN, no change
    EXPECT_FALSE(EditorObjectRenderer::DragRotate2D(&m_context, Vector2(0, 0), Vector2(1.0f, 0), 1.0f, angle));
}

TEST_F(EditorObjectRendererTest, BoxEdgePicking)
{
    Perspective();
    Vector3 segments[12][2];
    for (int i = 0; i < 12; ++i) {
        segments[i][0] = Vector3(-1.0f + 0.1f * float(i), -1, -5);
        segments[i][1] = Vector3(-1.0f + 0.1f * float(i), 1, -5);
    }
    float distance = 0;
    EXPECT_EQ(EditorObjectRenderer::PickBoxEdge(distance, Vector2(0, 0), segments, Matrix44(),
                                                m_context.m_viewProjection, 0.05f), -1);
    EXPECT_EQ(distance, FLT_MAX);
    for (auto& segment : segments)
        segment[0].z = segment[1].z = 5;
    const int32_t picked = EditorObjectRenderer::PickBoxEdge(distance, Project(Vector3(0.0f, 0, 5)), segments,
                                                             Matrix44(), m_context.m_viewProjection, 0.05f);
    EXPECT_EQ(picked, 10);
    EXPECT_NEAR(distance, 0.0f, 1e-4f);
}

TEST_F(EditorObjectRendererTest, FalloffShapesAndGrid)
{
    Perspective();
    DrawFalloffGizmo(&m_renderer, &m_context, m_colour, Matrix44(), 0.0f, 2.0f);
    // An inner radius of 0 draws one circle fewer than the five of the next call.
    EXPECT_EQ(m_renderer.m_circleScales.size(), 4u);
    // Half of the colour's alpha of 0.8.
    EXPECT_FLOAT_EQ(m_renderer.m_circleAlphas[1], 0.4f);
    m_renderer.m_circleScales.clear();
    DrawFalloffGizmo(&m_renderer, &m_context, m_colour, Matrix44(), 0.5f, 0.2f);
    ASSERT_EQ(m_renderer.m_circleScales.size(), 5u);
    // An outer radius of 0.2 inside the inner 0.5 is raised to 0.5 + 0.001, so the two never
    // cross.
    EXPECT_NEAR(m_renderer.m_circleScales[0], 0.501f, 1e-5f);
    m_renderer.m_circleScales.clear();
    for (int shape : {0, 1, 2, 3, 4, 5, 6})
        m_renderer.DrawFalloffShape(&m_context, m_colour, Matrix44(), 0.5f, 1.0f, Vector3(1, 1, 1), shape);
    // The seven shape numbers split into two boxes, one plane and four shapes of five circles.
    EXPECT_EQ(m_renderer.m_boxes, 2);
    EXPECT_EQ(m_renderer.m_planes, 1);
    EXPECT_EQ(m_renderer.m_circleScales.size(), 4u * 5u);

    m_renderer.DrawGrid(&m_context, 1, 20.0f, 2, 1.0f);
    // The list was not cleared, so five calls in total also means that the shapes above drew no
    // lines. Asserted first, because the next lines index into it.
    ASSERT_EQ(m_renderer.m_lineCalls.size(), 5u);
    EXPECT_EQ(m_renderer.m_lineCalls[0], 81);
    EXPECT_EQ(m_renderer.m_lineCalls[1], 81);
    EXPECT_EQ(m_renderer.m_lineCalls[2], 2);
    EXPECT_EQ(m_renderer.m_lineCalls[3], 1024);
}

} // namespace
