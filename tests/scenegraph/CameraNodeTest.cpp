/*
 * Checks what a camera node works out from its settings: projection, view, field of view, depth of
 * field, aiming at a target, and which camera a scene chooses. A setting goes in as an envelope
 * default or a plain member; evaluating the envelopes, setting the world transform and setting the
 * aspect ratio, in that order, turn it into the matrices that the tests read. The fixture's Build
 * runs these steps for a camera without a parent. Tests with a parent, children or a scene place
 * the other nodes too, by hand or through Prepare and RunFrame.
 */
#include "SceneGraphTestSupport.h"
#include "core/math/MatrixFunctions.h"
#include "core/math/Vector4.h"
#include "scenegraph/cameras/CameraFocusNode.h"
#include "scenegraph/cameras/CameraNode.h"
#include "support/LogCapture.h"

#include <cmath>

using namespace SgTest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Clip-space position of a view-space point, divided by w.
Core::Vector3 ToDevice(const Core::Matrix44& projection, const Core::Vector3& p)
{
    // With the perspective matrices built here clip.w is the view-space z, so p.z must not be 0.
    Core::Vector4 clip;
    Core::Vector4Transform(clip, Core::Vector4(p.x, p.y, p.z, 1.0f), projection);
    return Core::Vector3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
}

void ExpectAllFinite(const Core::Matrix44& m)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m.Element(i))) << "element " << i;
}

class CameraNodeTest : public ::testing::Test {
protected:
    void SetUp() override { Always(camera); }

    // Envelopes at time 0, world transform, then the projection.
    void Build(float aspect)
    {
        // A value changed with SetDefault or through a member shows up in the results after the
        // next Build, so tests call it again after every change.
        RenderContext context;
        camera.EvaluateEnvelopes(&context, 0.0f, false);
        camera.SetWorldTransform(&context, nullptr);
        camera.SetAspectRatio(aspect);
    }

    CameraNode camera;
};

} // namespace

TEST_F(CameraNodeTest, IdentityAndDefaults)
{
    EXPECT_EQ(camera.GetTypeId(), 75u);
    EXPECT_TRUE(camera.IsKindOf(5));
    EXPECT_TRUE(camera.IsKindOf(Node::kTypeId));
    EXPECT_EQ(camera.TargetNodeInput().GetFlag(), 1u);
    EXPECT_EQ(camera.GetNearPlane(), 0.01f);
    EXPECT_EQ(camera.GetFarPlane(), 200.0f);

    EnvelopeList envelopes;
    EXPECT_EQ(camera.GetEnvelopes(envelopes), 18);
    const char* names[9] = {"Zoom",           "Field Of View Y", "Focal Plane Distance",
                            "Focal Range",    "Focal Bluriness", "Priority",
                            "Aspect Ratio",   "Film Offset X",   "Film Offset Y"};
    // The camera's own envelopes follow nine others, so Zoom sits at index 9 and Film Offset Y at
    // 17. The order counts as much as the names: an envelope inserted before them shifts every
    // index.
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(envelopes[uint32_t(9 + i)]->GetName(), names[i]);
    EXPECT_EQ(camera.GetZoomEnvelope(), &camera.m_zoom);

    // Stored transforms shrink the list from 18 envelopes to 9.
    camera.m_useStoredTransforms = 1;
    EnvelopeList stored;
    EXPECT_EQ(camera.GetEnvelopes(stored), 9);
}

TEST_F(CameraNodeTest, FieldOfViewFromZoomOrEnvelope)
{
    // Without m_useFieldOfView the angle is 2 atan(1 / zoom): zoom 3 gives about 36.87 degrees and
    // zoom 1 gives 2 * 45 = 90. Zoom 0 is the limit of the formula, 2 * 90 = 180, and must come
    // out as a number in spite of the 1 / 0.
    Build(1.0f);
    EXPECT_NEAR(camera.GetFieldOfViewDegrees(), 2.0 * std::atan(1.0 / 3.0) * 180.0 / kPi, 1e-4);
    camera.m_zoom.SetDefault(1.0f);
    Build(1.0f);
    EXPECT_NEAR(camera.GetFieldOfViewDegrees(), 90.0f, 1e-4);
    camera.m_zoom.SetDefault(0.0f);
    Build(1.0f);
    EXPECT_NEAR(camera.GetFieldOfViewDegrees(), 180.0f, 1e-4);

    camera.m_useFieldOfView = true;
    camera.m_fieldOfViewIsHorizontal = true;
    camera.m_fieldOfViewY.SetDefault(75.0f);
    Build(1.0f);
    EXPECT_EQ(camera.GetFieldOfViewDegrees(), 75.0f); // the envelope as it is, even when horizontal
}

TEST_F(CameraNodeTest, ProjectionCases)
{
    // lockedAspect goes into the Aspect Ratio envelope and viewportAspect into SetAspectRatio; the
    // lock flag decides which of the two shapes the image.
    struct Case {
        const char* what;
        float zoom, fov, lockedAspect, viewportAspect;
        bool useFov, horizontal, orthographic, lock;
        float m00, m11;
    };
    // In perspective m11 is the zoom, or 1 / tan(half the angle), and m00 is m11 / aspect: 3 / (16
    // / 9) = 27 / 16, and 60 degrees gives 1 / tan 30 = sqrt 3. The horizontal flag has no effect
    // while the zoom is in use. Orthographic zooms of 0 and below end at 0.001, so the image size
    // 2 / zoom stays finite and positive. With the lock on, 2 replaces the viewport's 0.5: 3 / 2 =
    // 1.5, not 6.
    const Case cases[] = {
        {"default zoom 3 at 16:9", 3, 60, 0, 16.0f / 9.0f, false, false, false, false, 27.0f / 16.0f, 3.0f},
        {"field of view 60", 3, 60, 0, 1.0f, true, false, false, false, std::sqrt(3.0f), std::sqrt(3.0f)},
        // 90 across at aspect 2: 2 atan(0.5) upwards, m11 = 1 / 0.5.
        {"horizontal 90 at aspect 2", 3, 90, 0, 2.0f, true, true, false, false, 1.0f, 2.0f},
        {"horizontal flag alone", 3, 90, 0, 2.0f, false, true, false, false, 1.5f, 3.0f},
        {"orthographic zoom 2 aspect 2", 2, 60, 0, 2.0f, false, false, true, false, 1.0f, 2.0f},
        {"orthographic zoom 0", 0, 60, 0, 1.0f, false, false, true, false, 0.001f, 0.001f},
        {"orthographic zoom -5", -5, 60, 0, 1.0f, false, false, true, false, 0.001f, 0.001f},
        {"locked aspect 2", 3, 60, 2.0f, 0.5f, false, false, false, true, 1.5f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new camera per case, because a rejected projection leaves the previous matrix standing
        // and a shared camera could pass with an earlier case's result.
        CameraNode cam;
        Always(cam);
        cam.m_zoom.SetDefault(c.zoom);
        cam.m_fieldOfViewY.SetDefault(c.fov);
        cam.m_aspectRatio.SetDefault(c.lockedAspect);
        cam.m_useFieldOfView = c.useFov;
        cam.m_fieldOfViewIsHorizontal = c.horizontal;
        cam.m_orthographic = c.orthographic;
        cam.m_lockAspectRatio = c.lock;
        RenderContext context;
        cam.EvaluateEnvelopes(&context, 0.0f, false);
        cam.SetAspectRatio(c.viewportAspect);
        EXPECT_NEAR(cam.m_projection.m[0][0], c.m00, 1e-5f);
        EXPECT_NEAR(cam.m_projection.m[1][1], c.m11, 1e-5f);
        if (c.orthographic) {
            // Orthographic depth is (z - near) / (far - near), linear from 0 at the near plane to
            // 1 at the far plane, and w stays 1.
            EXPECT_NEAR(cam.m_projection.m[2][2], 1.0f / (200.0f - 0.01f), 1e-7f);
            EXPECT_NEAR(cam.m_projection.m[3][2], -0.01f / (200.0f - 0.01f), 1e-7f);
            EXPECT_EQ(cam.m_projection.m[2][3], 0.0f);
            EXPECT_EQ(cam.m_projection.m[3][3], 1.0f);
        } else {
            // Here m[2][3] = 1 copies the view depth into w, which makes the later division by w a
            // perspective one.
            EXPECT_NEAR(cam.m_projection.m[2][2], 200.0f / (200.0f - 0.01f), 1e-6f);
            EXPECT_EQ(cam.m_projection.m[2][3], 1.0f);
            EXPECT_EQ(cam.m_projection.m[3][3], 0.0f);
        }
    }
}

TEST_F(CameraNodeTest, DefaultProjectionIsTheCorePerspective)
{
    Build(16.0f / 9.0f);
    // ProjectionCases looks at single elements; this compares the whole matrix, with zoom 3
    // expressed as an angle in radians.
    Core::Matrix44 expected;
    expected.SetPerspectiveFovLH(float(2.0 * std::atan(1.0 / 3.0)), 16.0f / 9.0f, 0.01f, 200.0f);
    ExpectMatrixNear(camera.m_projection, expected, 1e-5f);
}

TEST_F(CameraNodeTest, FilmOffsetShiftsTheImage)
{
    camera.m_filmOffsetX.SetDefault(0.5f);
    camera.m_filmOffsetY.SetDefault(-0.25f);
    Build(1.0f);
    // A point on the view axis lands a quarter of the width right of the
    // centre, and an eighth of the height down, at every depth.
    for (float z : {1.0f, 10.0f, 150.0f}) {
        // The shift has to grow with w to survive the division: at z = 10 clip.x is 5 and w is 10,
        // which gives 0.5 again. A fixed shift of 0.5 in clip space would shrink to 0.05 there.
        const Core::Vector3 d = ToDevice(camera.m_projection, Core::Vector3(0, 0, z));
        EXPECT_NEAR(d.x, 0.5f, 1e-5f);
        EXPECT_NEAR(d.y, -0.25f, 1e-5f);
    }
}

TEST_F(CameraNodeTest, ViewIsTheInverseOfTheWorldTransform)
{
    Node parent;
    Always(parent);
    parent.GetTransformEnvelope(Node::kPositionY)->SetDefault(5.0f);
    parent.AddChild(&camera);
    camera.GetTransformEnvelope(Node::kPositionX)->SetDefault(2.0f);
    camera.GetTransformEnvelope(Node::kRotationHeading)->SetDefault(float(kPi / 2));
    RenderContext context;
    // The parent is placed before the camera, since the camera's world transform builds on the
    // parent's: local (2, 0, 0) under (0, 5, 0) gives (2, 5, 0).
    parent.EvaluateEnvelopes(&context, 0.0f, false);
    parent.SetWorldTransform(&context, nullptr);
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    camera.SetWorldTransform(&context, &parent);
    camera.SetAspectRatio(1.0f);
    ExpectMatrixNear(camera.m_view * camera.m_worldMatrix, Core::Matrix44(), 1e-5f);
    // The camera at (2, 5, 0) turned to +X sees (12, 5, 0) straight ahead.
    Core::Vector3 p;
    // The point lies 10 units along +X from the camera, which is its forward direction after the
    // quarter turn, so in view space it is (0, 0, 10).
    Core::TransformCoord(p, Core::Vector3(12, 5, 0), camera.m_view);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 10.0f, 1e-5f);
}

TEST_F(CameraNodeTest, DegenerateSettingsKeepThePreviousProjection)
{
    TessTest::LogCapture log(true);
    Build(1.5f);
    // Reference copy for the comparisons below, which use a tolerance of 0: a refused projection
    // must leave the matrix untouched, not rebuild something close to it.
    const Core::Matrix44 good = camera.m_projection;
    EXPECT_TRUE(log.Records().empty());

    // far - near is the divisor in both kinds of projection, so equal planes would give infinities
    // in perspective and, further down, in orthographic mode.
    camera.m_farPlane = camera.m_nearPlane; // near = far
    Build(1.5f);
    ExpectMatrixNear(camera.m_projection, good, 0.0f);
    EXPECT_EQ(log.Records().size(), 1u);
    Build(0.0f); // and a zero aspect ratio
    camera.m_orthographic = true;
    Build(1.5f);
    ExpectMatrixNear(camera.m_projection, good, 0.0f);
    EXPECT_EQ(log.Records().size(), 1u); // logged once

    // The planes are valid again, so the next refusal can come from the aspect ratio alone.
    camera.m_farPlane = 200.0f;
    camera.m_orthographic = false;
    Build(0.0f); // zero aspect ratio alone
    ExpectMatrixNear(camera.m_projection, good, 0.0f);
    // The aspect ratio is back at 1.5 in the next Build, which leaves the angle as the cause: 1 /
    // tan(0) has no finite value.
    camera.m_useFieldOfView = true;
    camera.m_fieldOfViewY.SetDefault(0.0f); // no angle at all
    Build(1.5f);
    ExpectMatrixNear(camera.m_projection, good, 0.0f);
    ExpectAllFinite(camera.m_view);

    // Refusing is not permanent: the next valid settings replace the kept matrix, here with 1 /
    // tan 30 = sqrt 3.
    camera.m_fieldOfViewY.SetDefault(60.0f);
    Build(1.5f);
    EXPECT_NEAR(camera.m_projection.m[1][1], std::sqrt(3.0f), 1e-5f);
}

TEST_F(CameraNodeTest, DepthOfFieldFromEnvelopesAndFocusChildren)
{
    camera.m_focalPlaneDistance.SetDefault(12.0f);
    camera.m_focalRange.SetDefault(5.0f);
    camera.m_focalBluriness.SetDefault(0.5f);
    Build(1.0f);
    float dof[4];
    camera.GetDepthOfField(dof, 0.0f);
    // The four results are focus distance, focal range, 0.4 times the range (5 * 0.4 = 2) and blur
    // amount.
    EXPECT_FLOAT_EQ(dof[0], 12.0f);
    EXPECT_FLOAT_EQ(dof[1], 5.0f);
    EXPECT_FLOAT_EQ(dof[2], 2.0f);
    EXPECT_FLOAT_EQ(dof[3], 0.5f);

    // Two focus children: the later one decides, whatever its time range.
    CameraFocusNode first, second;
    // An ordinary child, added last, to show that the search for the deciding child passes over
    // nodes that are not focus nodes.
    Node plain;
    first.GetTransformEnvelope(Node::kPositionZ)->SetDefault(20.0f);
    second.GetTransformEnvelope(Node::kPositionX)->SetDefault(3.0f);
    second.GetTransformEnvelope(Node::kPositionY)->SetDefault(4.0f);
    second.m_focusRange.SetDefault(10.0f);
    second.m_dofAmount.SetDefault(2.0f);
    camera.AddChild(&first);
    camera.AddChild(&second);
    camera.AddChild(&plain);
    EXPECT_EQ(first.GetTypeId(), 3u * 2347u);
    RenderContext context;
    // The children need a world position first, because the focus distance is measured from it.
    for (CameraFocusNode* f : {&first, &second}) {
        f->EvaluateEnvelopes(&context, 0.0f, false);
        f->SetWorldTransform(&context, &camera);
    }
    EnvelopeList envelopes;
    EXPECT_EQ(second.GetEnvelopes(envelopes), 11);
    EXPECT_STREQ(envelopes[9]->GetName(), "Focus Range");
    EXPECT_STREQ(envelopes[10]->GetName(), "DOF Amount");
    camera.GetDepthOfField(dof, 0.0f);
    // The distance is the length of (3, 4, 0), so 5, from the second child; the first would have
    // given 20. Range and amount come from that child as well, and 10 * 0.4 = 4.
    EXPECT_FLOAT_EQ(dof[0], 5.0f);
    EXPECT_FLOAT_EQ(dof[1], 10.0f);
    EXPECT_FLOAT_EQ(dof[2], 4.0f);
    EXPECT_FLOAT_EQ(dof[3], 2.0f);
}

TEST_F(CameraNodeTest, CopyCarriesTheZoomAnimationOnly)
{
    camera.m_zoom.SetTrack(LinearTrack({{0.0f, 1.0f}, {1.0f, 5.0f}}), 0);
    camera.m_orthographic = true;
    camera.m_nearPlane = 2.0f;
    CameraNode copy;
    // The copy keeps its own defaults for the orthographic flag and the near plane. Halfway along
    // the copied track the zoom is 1 + 0.5 * 4 = 3.
    camera.CopyTo(&copy);
    copy.m_zoom.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(copy.m_zoom.GetValue(), 3.0f);
    EXPECT_FALSE(copy.m_orthographic);
    EXPECT_EQ(copy.m_nearPlane, 0.01f);
}

TEST_F(CameraNodeTest, AimsAtTheLinkedTarget)
{
    Node root, target;
    Always(root);
    Always(target);
    root.AddChild(&target);
    root.AddChild(&camera);
    target.GetTransformEnvelope(Node::kPositionX)->SetDefault(10.0f);
    // A link alone is not enough: Prepare turns it into m_goalNode. No rotation is set on the
    // camera, so finding the target 10 units straight ahead shows that the frame did the turning.
    camera.TargetNodeInput().AddLink(&target);
    Prepare(root);
    EXPECT_EQ(camera.m_goalNode, &target);

    ManagerRef manager;
    RenderContext context;
    RunFrame(root, context, manager, 0.5f);
    camera.SetAspectRatio(1.0f);
    Core::Vector3 p;
    Core::TransformCoord(p, Core::Vector3(10, 0, 0), camera.m_view);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 10.0f, 1e-4f);

    camera.TargetNodeInput().ClearLinks();
    camera.ResetInstanceCounts(nullptr);
    EXPECT_EQ(camera.m_goalNode, nullptr);
}

TEST(CameraNodeChoiceTest, AnimatedPriorityMovesTheActiveCamera)
{
    Scene scene;
    CameraNode first, second;
    for (Core::BaseNode* n : std::initializer_list<Core::BaseNode*>{scene.GetRoot(), &first, &second})
        Always(*n);
    scene.GetRoot()->AddChild(&first);
    scene.GetRoot()->AddChild(&second);
    // The priority rises by 1 a second. It beats the first camera's 0 at time 2, loses to its 5 at
    // time 4, and wins again with 6 at time 6.
    second.m_priority.SetTrack(LinearTrack({{0.0f, 0.0f}, {10.0f, 10.0f}}), 0);
    Prepare(*scene.GetRoot());
    ManagerRef manager;
    RenderContext context;

    RunFrame(*scene.GetRoot(), context, manager, 0.0f);
    EXPECT_EQ(scene.FindActiveCamera(0.0f, 0), &first); // equal priorities: the first met
    RunFrame(*scene.GetRoot(), context, manager, 2.0f);
    EXPECT_EQ(scene.FindActiveCamera(2.0f, 0), &second);
    first.m_priority.SetDefault(5.0f);
    RunFrame(*scene.GetRoot(), context, manager, 4.0f);
    EXPECT_EQ(scene.FindActiveCamera(4.0f, 0), &first);
    RunFrame(*scene.GetRoot(), context, manager, 6.0f);
    EXPECT_EQ(scene.FindActiveCamera(6.0f, 0), &second);

    // The scene writes the chosen camera's view, planes and depth of field.
    scene.SetupCamera(2.0f, &context);
    // The choice rests on the priorities left by the last frame, not on the time passed in: at
    // time 2 the track would give 2, below the first camera's 5, but the frame at time 6 left 6.
    EXPECT_EQ(context.m_camera, &second);
    // Default zoom 3 over an aspect ratio of 2.
    EXPECT_NEAR(context.m_projection.m[0][0], 1.5f, 1e-5f);
    EXPECT_EQ(context.m_nearPlane, 0.01f);
    EXPECT_EQ(context.m_farPlane, 200.0f);
    EXPECT_FLOAT_EQ(context.m_dofParams[2], 8.0f * 0.4f);
}
