// The primitive node's deformation stage on a device: a spline deformer
// child bends a plane, and the points, the point normals and the corner
// normals the frame draws with are checked against CPU references of the
// spline and of the normals; the moved points stay one frame as the
// previous frame's; a deformer before its time range leaves the mesh as
// built; an object deformer (the plain one) moves the points in the same
// stage, a folding child alone runs it without moving them; the smoothing
// threshold.
#include "FwdTestSupport.h"

#include "core/math/Vector3.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/render/RenderManager.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/deformers/FoldingNode.h"
#include "fwd/deformers/SplineDeformerNode.h"
#include "fwd/deformers/TransformDeformerNode.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace TessTest;
using Tessarine::Core::Vector3;
using Tessarine::Fwd::Primitive3DNode;

namespace {

// Takes the first three floats only, so it also reads a point or normal stored as four floats,
// where the fourth is left out.
Vector3 V(const float* p)
{
    return Vector3(p[0], p[1], p[2]);
}

// The spline of the deformer at the point, as the GPU computes it.
Vector3 SplineReference(const Tessarine::Fwd::SplineDeformerNode& spline, const Vector3& p)
{
    // The buffer has room for the largest number of records, whatever the spline holds now; only
    // the first GetNumRecords() of them are read below.
    std::vector<float> e(Tessarine::Fwd::SplineDeformerNode::kMaxGpuPoints *
                         Tessarine::Fwd::SplineDeformerNode::kGpuPointFloats);
    spline.PackPoints(e.data());
    // Offsets within a record of 40 floats, as used below: 0 position, 3 scale, 6 pitch, 7
    // heading, 9 up vector, 18 and 21 the scale's tangents, 30 and 33 the up vector's tangents, 36
    // the record's parameter. The literal 40 has to agree with kGpuPointFloats, which sizes the
    // buffer above.
    auto at = [&](uint32_t i, uint32_t f) { return V(&e[i * 40 + f]); };
    auto value = [&](uint32_t i, uint32_t f) { return e[i * 40 + f]; };
    const uint32_t n = uint32_t(spline.GetNumRecords());
    // No records leave the point where it is. The early return also keeps the unsigned n - 1 below
    // from wrapping round.
    if (n == 0) return p;
    // Only z picks the place along the spline. With the scale 0.5 and offset 1 of SetUpBend, z =
    // -2 gives s = 0, z = 0 gives 1 and z = 2 gives 2.
    const float s = p.z * spline.m_shiftScale.GetValue() + spline.m_shiftOffset.GetValue();
    // Finds the last record whose parameter is not above s. For s before the second record k stays
    // 0; at or past the last record k is n - 1.
    uint32_t k = 0;
    while (k + 1 < n && s >= value(k + 1, 36)) ++k;
    // At the last record k1 equals k, so u becomes 0 and the curve ends exactly on that record's
    // position, going in the direction of its handle.
    const uint32_t k1 = std::min(k + 1, n - 1);
    const float span = value(k1, 36) - value(k, 36);
    // Two records with the same parameter would divide by zero; u = 0 then takes the first of
    // them. u is not clamped, so an s before the first record runs the cubic on backwards.
    const float u = (k1 != k && span != 0.0f) ? (s - value(k, 36)) / span : 0.0f;
    // Cubic Hermite weights: h00 and h01 for the two ends, h10 and h11 for their tangents. At u =
    // 0.5 they are 0.5, 0.5, 0.125 and -0.125; at u = 0 only h00 is left, at u = 1 only h01.
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1, h01 = -2 * u3 + 3 * u2, h10 = u3 - 2 * u2 + u, h11 = u3 - u2;
    // Derivatives of the four weights by u. The result is normalised below, so they need no
    // division by the span.
    const float d00 = 6 * u2 - 6 * u, d01 = 6 * u - 6 * u2, d10 = 3 * u2 - 4 * u + 1, d11 = 3 * u2 - 2 * u;
    // The tangent at a record: angles in radians turned into a direction, +z when both are 0,
    // times float 5, which is also the z of the scale at offset 3. The same vector serves the
    // segments on both sides, so the curve has no kink at a record.
    auto handle = [&](uint32_t i) {
        const float pitch = value(i, 6), heading = value(i, 7);
        return value(i, 5) * Vector3(std::cos(pitch) * std::sin(heading), -std::sin(pitch), std::cos(pitch) * std::cos(heading));
    };
    const Vector3 curve = h00 * at(k, 0) + h01 * at(k1, 0) + h10 * handle(k) + h11 * handle(k1);
    const Vector3 d = (d00 * at(k, 0) + d01 * at(k1, 0) + d10 * handle(k) + d11 * handle(k1)).Normalised();
    const Vector3 scale = h00 * at(k, 3) + h01 * at(k1, 3) + h10 * at(k, 18) + h11 * at(k, 21);
    const Vector3 up = (h00 * at(k, 9) + h01 * at(k1, 9) + h10 * at(k, 30) + h11 * at(k, 33)).Normalised();
    // For d = +z and up = +y this cross product is -x, which is why the return line subtracts the
    // side term: a straight spline at scale 1 then keeps the point's x and y.
    const Vector3 side = Cross(d, up).Normalised(); // no bank here
    // Before parameter 0 the cross-section shrinks to nothing and the points fall onto the curve
    // itself.
    const float sx = s < 0 ? 0.0f : scale.x, sy = s < 0 ? 0.0f : scale.y;
    return curve - p.x * sx * side + p.y * sy * up;
}

// Tests build the scene with SetUpBend, prepare a frame with DrawFrame, look at the buffers the
// plane reports, then finish with RunFrame. A test that wants another deformer takes the spline
// off the plane first.
class Primitive3DNodeDeformGpuTest : public FwdGpuFixture {
protected:
    // Copies a whole GPU buffer into a vector of T. A null buffer gives an empty vector, so
    // callers check the size before they compare or index.
    template <class T> std::vector<T> Read(D3D11::StructuredBuffer* b)
    {
        std::vector<T> out(b ? b->GetElementCount() * b->GetElementSize() / sizeof(T) : 0);
        if (!b) return out;
        const void* data = b->LockDebugBuffer();
        if (data) std::memcpy(out.data(), data, out.size() * sizeof(T));
        // The debug buffer is the one that was locked; it may be missing, and then there is
        // nothing to unlock.
        if (b->GetDebugBuffer()) b->GetDebugBuffer()->Unlock();
        return out;
    }

    // A plane in the XZ plane (2 by 4 units, 4 x 8 quads) below a spline
    // deformer through three control nodes that curve in x and rise in y.
    void SetUpBend()
    {
        m_plane.m_primitiveType = Primitive3DNode::kPlane;
        m_plane.m_subdivisionsX = 4;
        m_plane.m_subdivisionsY = 8;
        // 4 by 8 quads share their corners, which makes (4 + 1) * (8 + 1) = 45 points.
        m_plane.m_sizeX = 1.0f;
        m_plane.m_sizeY = 2.0f;
        m_plane.m_axis = 1;
        const float points[3][3] = {{0, 0, 0}, {0.5f, 0.3f, 1.0f}, {0.0f, 0.8f, 2.0f}};
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) m_controls[i].m_positionValues[k] = points[i][k];
            // Only the middle node is turned, and only in heading. Without bank SplineReference
            // can leave that term out.
            m_controls[i].m_rotationValues[1] = i == 1 ? 0.4f : 0.0f;
            m_spline.m_splineNodes.AddLink(&m_controls[i]);
        }
        // z from -2 to 2 runs the spline's parameters 0 to 2.
        m_spline.m_shiftOffset.SetDefault(1.0f);
        m_spline.m_shiftOffset.Evaluate(0.0f);
        m_spline.m_shiftScale.SetDefault(0.5f);
        m_spline.m_shiftScale.Evaluate(0.0f);
        // Times count hundredths of a second, so this keeps the deformer active for 1000 s, well
        // past the frames drawn here.
        m_spline.SetEndTime(100000);
        m_plane.AddChild(&m_spline);
    }
    // Prepares a frame but does not run it; the caller does that with RunFrame after its checks.
    // The matrices are set after Update so that Render sees the identity whatever Update left
    // there, and the equal previous matrix means the plane itself has no motion.
    void DrawFrame()
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_plane.Update(nullptr, m_context.get(), m_manager);
        m_plane.m_worldMatrix.SetIdentity();
        m_plane.m_previousWorldMatrix = m_plane.m_worldMatrix;
        m_plane.Render(m_context.get(), m_manager);
    }

    // The nodes give their buffers back before the device goes.
    void TearDown() override
    {
        // From here on m_plane, m_spline and m_controls refer to destroyed objects and must not be
        // used.
        m_nodes.reset();
        FwdGpuFixture::TearDown();
    }

    // Members go in reverse order: the plane first, while its child still exists, then the spline,
    // while the nodes it links to still exist. Keep this order when adding nodes.
    struct Nodes {
        Tessarine::Scenegraph::Node controls[3];
        Tessarine::Fwd::SplineDeformerNode spline;
        Primitive3DNode plane;
    };
    // Has to be declared before the references below, which are bound through it in declaration
    // order.
    std::unique_ptr<Nodes> m_nodes = std::make_unique<Nodes>();
    Primitive3DNode& m_plane = m_nodes->plane;
    Tessarine::Fwd::SplineDeformerNode& m_spline = m_nodes->spline;
    Tessarine::Scenegraph::Node (&m_controls)[3] = m_nodes->controls;
};

TEST_F(Primitive3DNodeDeformGpuTest, TheSplineBendsThePointsAndTheNormalsFollow)
{
    SetUpBend();
    DrawFrame();
    const Tessarine::Fwd::ObjectGeometryState& g = m_plane.GetLastGeometryState();
    EXPECT_EQ(g.m_deformed, 1);
    ASSERT_EQ(m_spline.GetNumRecords(), 3);
    // The stage writes to a buffer of its own, so the built points stay available as the rest
    // positions for the reference.
    ASSERT_NE(g.m_objectPositionBuffer, m_plane.GetBuffer(Primitive3DNode::kPoints));
    const std::vector<float> rest = Read<float>(m_plane.GetBuffer(Primitive3DNode::kPoints));
    const std::vector<float> moved = Read<float>(g.m_objectPositionBuffer);
    ASSERT_EQ(moved.size(), rest.size());
    const uint32_t points = uint32_t(rest.size() / 4);
    ASSERT_EQ(points, 45u);
    for (uint32_t i = 0; i < points; ++i) {
        const Vector3 expected = SplineReference(m_spline, V(&rest[4 * i]));
        EXPECT_NEAR(moved[4 * i], expected.x, 1e-4f) << i;
        EXPECT_NEAR(moved[4 * i + 1], expected.y, 1e-4f) << i;
        EXPECT_NEAR(moved[4 * i + 2], expected.z, 1e-4f) << i;
    }

    // Point normals: the unit sum of the unit normals of the quads at the point.
    const std::vector<uint32_t> list = Read<uint32_t>(m_plane.GetBuffer(Primitive3DNode::kPolygonList));
    const std::vector<uint32_t> indices = Read<uint32_t>(m_plane.GetBuffer(Primitive3DNode::kPolygonIndices));
    std::vector<Vector3> sums(points);
    for (size_t p = 0; p + 1 < list.size(); p += 2) {
        Vector3 area;
        // The cross products of successive corners, closed by the modulo (for a quad 0-1, 1-2,
        // 2-3, 3-0), add up to twice the area vector. This needs no flat polygon, and bent quads
        // need not be flat.
        for (uint32_t c = 0; c < list[p + 1]; ++c) {
            const Vector3 a = V(&moved[4 * indices[list[p] + c]]);
            const Vector3 b = V(&moved[4 * indices[list[p] + (c + 1) % list[p + 1]]]);
            area += Cross(a, b);
        }
        // Normalised before adding, so a large quad counts no more than a small one. A corner
        // point of the plane gets one quad, an edge point two, an inner point four.
        for (uint32_t c = 0; c < list[p + 1]; ++c) sums[indices[list[p] + c]] += area.Normalised();
    }
    const std::vector<float> pointNormals = Read<float>(g.m_vertexNormalBuffer);
    ASSERT_EQ(pointNormals.size(), size_t(points) * 4);
    for (uint32_t i = 0; i < points; ++i) {
        const Vector3 expected = sums[i].Normalised();
        EXPECT_NEAR(pointNormals[4 * i], expected.x, 2e-4f) << i;
        EXPECT_NEAR(pointNormals[4 * i + 1], expected.y, 2e-4f) << i;
        EXPECT_NEAR(pointNormals[4 * i + 2], expected.z, 2e-4f) << i;
    }

    // Corner normals with a smoothing angle of 0: each corner keeps its own
    // triangle's normal (neighbours bent away are left out).
    const std::vector<uint32_t> remap = Read<uint32_t>(m_plane.GetBuffer(Primitive3DNode::kCornerRemap));
    const std::vector<float> cornerNormals = Read<float>(g.m_normalBuffer);
    ASSERT_EQ(cornerNormals.size(), remap.size() * 4);
    for (size_t c = 0; c < remap.size(); ++c) {
        // First corner of the triangle that holds corner c: for c = 7, 7 / 3 * 3 = 6.
        const size_t t = c / 3 * 3;
        const Vector3 p0 = V(&moved[4 * remap[t]]);
        const Vector3 face = Cross(V(&moved[4 * remap[t + 1]]) - p0, V(&moved[4 * remap[t + 2]]) - p0).Normalised();
        // A dot product above 0.999 means within about 2.6 degrees of the face. Exact equality is
        // not asked for, since SmoothingThreshold gives 0.999 and not 1 at angle 0.
        EXPECT_GT(cornerNormals[4 * c] * face.x + cornerNormals[4 * c + 1] * face.y + cornerNormals[4 * c + 2] * face.z,
                  0.999f)
            << c;
    }
    RunFrame();
}

TEST_F(Primitive3DNodeDeformGpuTest, MovedPointsStayOneFrameAsThePreviousFrames)
{
    SetUpBend();
    m_manager->m_motionBlur = true;
    DrawFrame();
    // The first frame has nothing before it, so no previous points are offered.
    EXPECT_EQ(m_plane.GetLastGeometryState().m_previousPositionBuffer, nullptr);
    D3D11::StructuredBuffer* first = m_plane.GetLastGeometryState().m_objectPositionBuffer;
    RunFrame();
    // Running the frame hands its moved points on; the second frame then gets them as its previous
    // ones.
    EXPECT_EQ(m_plane.GetPreviousDeformedPoints(), first);
    DrawFrame();
    EXPECT_EQ(m_plane.GetLastGeometryState().m_previousPositionBuffer, first);
    RunFrame();
    // The second frame's points have taken over, in a different buffer: had they been written into
    // the first, the current and previous positions would have been the same data.
    EXPECT_NE(m_plane.GetPreviousDeformedPoints(), first);
    m_manager->m_motionBlur = false;
}

TEST_F(Primitive3DNodeDeformGpuTest, DeformersOffOrOutOfTimeLeaveTheMeshAsBuilt)
{
    SetUpBend();
    m_spline.m_enabled = 0;
    DrawFrame();
    EXPECT_EQ(m_plane.GetLastGeometryState().m_deformed, 0) << "no enabled deformer";
    // With the stage skipped, the frame draws with the built buffer itself, so the pointers can be
    // compared.
    EXPECT_EQ(m_plane.GetLastGeometryState().m_objectPositionBuffer, m_plane.GetBuffer(Primitive3DNode::kPoints));
    RunFrame();

    m_spline.m_enabled = 1;
    m_spline.SetStartTime(500); // starts at 5 s
    m_spline.SetEndTime(100000);
    DrawFrame();
    const Tessarine::Fwd::ObjectGeometryState& g = m_plane.GetLastGeometryState();
    // An enabled deformer makes the stage run even outside its time range. The points are then
    // compared by content, as they may lie in another buffer.
    EXPECT_EQ(g.m_deformed, 1);
    EXPECT_EQ(Read<float>(g.m_objectPositionBuffer), Read<float>(m_plane.GetBuffer(Primitive3DNode::kPoints)));
    RunFrame();
}

TEST_F(Primitive3DNodeDeformGpuTest, AnEffectOverrideIsUsedInsteadOfTheSharedOne)
{
    SetUpBend();
    // An effect without "ApplySplineDeformer": nothing moves.
    Tessarine::Fwd::BaseShader* other = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
    ASSERT_NE(other, nullptr);
    m_spline.SetEffectOverride(other);
    DrawFrame();
    const Tessarine::Fwd::ObjectGeometryState& g = m_plane.GetLastGeometryState();
    EXPECT_EQ(Read<float>(g.m_objectPositionBuffer), Read<float>(m_plane.GetBuffer(Primitive3DNode::kPoints)));
    RunFrame();
    // Null goes back to the shared effect, and the next frame bends the plane again.
    m_spline.SetEffectOverride(nullptr);
    DrawFrame();
    EXPECT_NE(Read<float>(m_plane.GetLastGeometryState().m_objectPositionBuffer),
              Read<float>(m_plane.GetBuffer(Primitive3DNode::kPoints)));
    RunFrame();
    // Pairs with the acquire above, and comes after the override was cleared so that the spline no
    // longer refers to the effect when it is given back.
    Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
}

TEST_F(Primitive3DNodeDeformGpuTest, ObjectDeformerChildrenMoveThePointsAndFoldingChildrenOnlyRunTheStage)
{
    // The plane alone below each kind of child, in turn.
    SetUpBend();
    // SetUpBend has attached the spline, which would move the points in every case below.
    m_plane.RemoveChild(&m_spline);
    auto plain = std::make_unique<Tessarine::Fwd::TransformDeformerNode>();
    plain->SetEndTime(100000);
    // Defaults: the deformer evaluates its envelopes on the plane's time.
    plain->m_amount.SetDefault(1.0f);
    plain->m_effector[0].SetDefault(1.5f); // position x
    for (int k = 6; k < 9; ++k) plain->m_effector[size_t(k)].SetDefault(1.0f);
    auto fold = std::make_unique<Tessarine::Fwd::FoldingNode>();
    fold->SetEndTime(100000);

    // The last two fields are separate questions: whether the stage ran, and whether it changed
    // the points. The folding child has the first without the second.
    struct Case {
        Tessarine::Scenegraph::Node* child;
        bool enabled;
        int32_t deformed;
        bool moves;
    } cases[] = {
        {plain.get(), true, 1, true},
        {plain.get(), false, 0, false}, // switched off: the stage does not run
        {fold.get(), true, 1, false},   // a shape has no fold tree: nothing folds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.child == fold.get() ? "fold" : "plain") + (c.enabled ? "" : " off"));
        // Set for each case, because the plain deformer is used twice, once on and once off.
        c.child->m_enabled = c.enabled ? 1 : 0;
        m_plane.AddChild(c.child);
        DrawFrame();
        const Tessarine::Fwd::ObjectGeometryState& g = m_plane.GetLastGeometryState();
        EXPECT_EQ(g.m_deformed, c.deformed);
        const std::vector<float> rest = Read<float>(m_plane.GetBuffer(Primitive3DNode::kPoints));
        // Read gives an empty vector for a null buffer; without this check two empty vectors would
        // pass as equal, and moved[0] below would be out of range.
        ASSERT_FALSE(rest.empty());
        const std::vector<float> moved = Read<float>(g.m_objectPositionBuffer);
        ASSERT_EQ(moved.size(), rest.size());
        if (c.moves) {
            // Every point moved by the same offset along x.
            const float dx = moved[0] - rest[0];
            // The size of the shift is left open, but it must be clearly not zero, or a deformer
            // that did nothing would pass the loop below.
            EXPECT_GT(std::fabs(dx), 0.1f);
            for (size_t i = 0; i < rest.size(); i += 4) {
                EXPECT_NEAR(moved[i] - rest[i], dx, 1e-4f) << i / 4;
                EXPECT_NEAR(moved[i + 1], rest[i + 1], 1e-4f) << i / 4;
                EXPECT_NEAR(moved[i + 2], rest[i + 2], 1e-4f) << i / 4;
            }
        } else {
            EXPECT_EQ(moved, rest);
        }
        RunFrame();
        // Leaves the plane bare for the next case, and lets go of the child before the local
        // pointers destroy it.
        m_plane.RemoveChild(c.child);
    }
}

// A deformer that gives the points grow times of their own: it only says so.
class GrowTimeDeformer : public Tessarine::Fwd::BaseObjectDeformerNode {
public:
    void DeformMesh(Tessarine::Fwd::RenderContext* context, const Tessarine::Fwd::DeformerBuffers&) override
    {
        // Written for 0 as well as 1, so a frame with 0 clears what an earlier frame set.
        context->m_objectDeformContext.m_perPointGrowTimes = m_perPoint;
    }
    int32_t m_perPoint = 1;
};

TEST_F(Primitive3DNodeDeformGpuTest, ElementsGrowPerPointWhenADeformerGivesGrowTimes)
{
    SetUpBend();
    m_plane.RemoveChild(&m_spline);
    GrowTimeDeformer grow;
    grow.SetEndTime(100000);
    m_plane.AddChild(&grow);
    // Visible lines add a second element to the frame, so the flag is checked on both the surface
    // and its lines.
    m_plane.m_lineMaterial.m_visible.SetValue(1.0f);
    // 1 comes first, so the round with 0 also shows that the growing state does not stick from the
    // frame before.
    for (int32_t perPoint : {1, 0}) {
        SCOPED_TRACE(perPoint);
        grow.m_perPoint = perPoint;
        DrawFrame();
        ASSERT_EQ(m_manager->GetEffectElementCount(), 2) << "the surface and its lines";
        EXPECT_EQ(m_manager->GetEffectElement(0)->m_growing, perPoint != 0);
        EXPECT_EQ(m_manager->GetEffectElement(1)->m_growing, perPoint != 0);
        EXPECT_EQ(m_manager->GetEffectElement(1)->m_techniqueName, "LinesDefault");
        RunFrame();
        // The elements are counted again in the next round, which must not find those of this one.
        m_manager->ResetFrame();
    }
    // The deformer is a local and dies before the plane, which lives until TearDown, so it has to
    // be detached here.
    m_plane.RemoveChild(&grow);
}

// The threshold is the smaller of the cosine and 0.999, so angles below about 2.6 degrees behave
// alike. There is no such limit at the other end: 180 degrees gives the full -1. The function is
// static, so no device or fixture is needed.
TEST(Primitive3DNodeSmoothing, TheThresholdIsTheAnglesCosineBelow0999)
{
    EXPECT_FLOAT_EQ(Primitive3DNode::SmoothingThreshold(0.0f), 0.999f);
    EXPECT_FLOAT_EQ(Primitive3DNode::SmoothingThreshold(2.0f), 0.999f); // cos 2 degrees is 0.99939
    EXPECT_NEAR(Primitive3DNode::SmoothingThreshold(60.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(Primitive3DNode::SmoothingThreshold(180.0f), -1.0f, 1e-6f);
}

} // namespace
