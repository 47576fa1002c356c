/*
 * Checks the cameras that derive their pose from something other than a plain transform: a point
 * to circle, a rectangle to frame, tracking data, another camera, or a group with one camera per
 * view. Place evaluates a node's envelopes and sets its world transform; the projection follows
 * when a test calls SetAspectRatio, so a Place has to come first. Tracked cameras also depend on a
 * manager reached through a static function, which makes the lifetime of the manager part of each
 * of those tests.
 */
#include "SceneGraphTestSupport.h"
#include "core/math/MatrixFunctions.h"
#include "core/math/Vector4.h"
#include "core/system/NCAMManager.h"
#include "scenegraph/cameras/MultiCameraNode.h"
#include "scenegraph/cameras/NCAMCameraNode.h"
#include "scenegraph/cameras/OrbitCameraNode.h"
#include "scenegraph/cameras/ProxyCameraNode.h"
#include "scenegraph/cameras/RegionCameraNode.h"
#include "support/LogCapture.h"

#include <cmath>

using namespace SgTest;

namespace {

constexpr double kRigPi = 3.14159265358979323846;

// Accepts any node, so it also places parents; a parent has to be placed before its child.
void Place(BaseNode& camera, BaseNode* parent = nullptr)
{
    RenderContext context;
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    camera.SetWorldTransform(&context, parent);
}

// Points are row vectors here, so rows 0, 1 and 2 of a world matrix are the node's right, up and
// forward directions, and row 3 is its position.
Core::Vector3 Row(const Core::Matrix44& m, int r) { return Core::Vector3(m.m[r][0], m.m[r][1], m.m[r][2]); }

void ExpectRigVector(const Core::Vector3& v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// World point to normalised device coordinates through view x projection.
Core::Vector3 ToDevice(const BaseCameraNode& camera, const Core::Vector3& p)
{
    // The view stands on the left of the product because a row vector meets the leftmost matrix
    // first. In an orthographic projection w is 1 and the division changes nothing.
    Core::Vector4 clip;
    Core::Vector4Transform(clip, Core::Vector4(p.x, p.y, p.z, 1.0f), camera.m_view * camera.m_projection);
    return Core::Vector3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
}

// A layer stand-in for the layer filters.
class Layer : public BaseNode {};

} // namespace

TEST(OrbitCameraNodeTest, SitsBehindItsPositionLookingAtIt)
{
    OrbitCameraNode camera;
    EXPECT_EQ(camera.GetTypeId(), 75u);
    EnvelopeList envelopes;
    // The 18 envelopes of a plain camera plus Distance, which comes last so that the other indexes
    // stay the same.
    EXPECT_EQ(camera.GetEnvelopes(envelopes), 19);
    EXPECT_STREQ(envelopes[18]->GetName(), "Distance");

    Place(camera);
    // The default distance is 10, and without a rotation behind means towards -Z.
    ExpectRigVector(Core::MatrixGetTranslation(camera.m_worldMatrix), 0, 0, -10);
    ExpectRigVector(Row(camera.m_worldMatrix, 2), 0, 0, 1);
    ExpectRigVector(Row(camera.m_worldMatrix, 1), 0, 1, 0);

    // Turned to +X around (1, 2, 3), scaled: sits 4 units towards -X, unscaled.
    camera.GetTransformEnvelope(Node::kPositionX)->SetDefault(1.0f);
    camera.GetTransformEnvelope(Node::kPositionY)->SetDefault(2.0f);
    camera.GetTransformEnvelope(Node::kPositionZ)->SetDefault(3.0f);
    camera.GetTransformEnvelope(Node::kRotationHeading)->SetDefault(float(kRigPi / 2));
    camera.GetTransformEnvelope(Node::kScaleX)->SetDefault(3.0f);
    camera.m_distance.SetDefault(4.0f);
    Place(camera);
    // Forward is +X after the quarter turn, so the eye is at 1 - 4 = -3 on X.
    ExpectRigVector(Core::MatrixGetTranslation(camera.m_worldMatrix), -3, 2, 3);
    ExpectRigVector(Row(camera.m_worldMatrix, 2), 1, 0, 0);
    // The X scale of 3 must not reach the matrix: it would stretch the view, and the distance
    // would no longer be in world units.
    EXPECT_NEAR(Row(camera.m_worldMatrix, 0).Length(), 1.0f, 1e-5f);
    camera.SetAspectRatio(1.0f);
    Core::Vector3 centre;
    Core::TransformCoord(centre, Core::Vector3(1, 2, 3), camera.m_view);
    ExpectRigVector(centre, 0, 0, 4);

    // Distances of 0 and below end at 0.001, which keeps the eye apart from the point it looks at,
    // so x is 0.999.
    for (float d : {0.0f, -2.0f}) {
        camera.m_distance.SetDefault(d);
        Place(camera);
        ExpectRigVector(Core::MatrixGetTranslation(camera.m_worldMatrix), 1.0f - 0.001f, 2, 3, 1e-5f);
    }
}

TEST(RegionCameraNodeTest, FramesTheRectangle)
{
    RegionCameraNode camera;
    EXPECT_EQ(camera.GetTypeId(), 15u);
    EnvelopeList envelopes;
    // Also 18 envelopes, but not the plain camera's: the rectangle starts at index 9 and Priority
    // closes the list.
    EXPECT_EQ(camera.GetEnvelopes(envelopes), 18);
    EXPECT_STREQ(envelopes[9]->GetName(), "Top Left X");
    EXPECT_STREQ(envelopes[17]->GetName(), "Priority");

    // Defaults: eye (0, 0, -10) looking at the origin, 90 degrees, square.
    Place(camera);
    camera.SetAspectRatio(16.0f / 9.0f);
    ExpectRigVector(Core::MatrixGetTranslation(camera.m_worldMatrix), 0, 0, -10);
    ExpectRigVector(Row(camera.m_worldMatrix, 2), 0, 0, 1);
    // The default rectangle spans 20 units and the eye is 10 away: half of 20 over 10 is 1, the
    // tangent of 45 degrees. m00 equals m11 despite the 16:9 passed in, because the rectangle
    // supplies the aspect ratio.
    EXPECT_NEAR(camera.m_projection.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(camera.m_projection.m[1][1], 1.0f, 1e-6f);

    // Axis 1: from (0, 10, 0) looking down, +Z up.
    camera.m_axis = 1;
    // Looking straight down leaves +Y useless as an up direction, so this axis takes +Z.
    Place(camera);
    ExpectRigVector(Core::MatrixGetTranslation(camera.m_worldMatrix), 0, 10, 0);
    ExpectRigVector(Row(camera.m_worldMatrix, 2), 0, -1, 0);
    ExpectRigVector(Row(camera.m_worldMatrix, 1), 0, 0, 1);

    // Any rectangle on any plane fills the image exactly.
    struct Case {
        int32_t axis;
        bool orthographic;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{0, true}, Case{1, true},
                         Case{2, true}}) {
        // Numbers the cases 0 to 5 in a failure message; 5 is axis 2, orthographic.
        SCOPED_TRACE(c.axis * 2 + c.orthographic);
        camera.m_axis = c.axis;
        camera.m_orthographic = c.orthographic;
        camera.m_topLeftX.SetDefault(-4.0f);
        camera.m_topLeftY.SetDefault(-1.0f);
        camera.m_bottomRightX.SetDefault(8.0f);
        camera.m_bottomRightY.SetDefault(5.0f);
        camera.m_distance.SetDefault(7.0f);
        Place(camera);
        // An aspect ratio far from the rectangle's 12 / 6 = 2, so a projection that used it would
        // miss the corners.
        camera.SetAspectRatio(0.3f);
        // Turns the rectangle's own coordinates into a world point. For axis 0 the first one runs
        // along Z and the second along Y.
        auto onPlane = [&](float u, float v) {
            return c.axis == 0 ? Core::Vector3(0, v, u) : c.axis == 1 ? Core::Vector3(u, 0, v) : Core::Vector3(u, v, 0);
        };
        const Core::Vector3 a = ToDevice(camera, onPlane(-4, -1));
        const Core::Vector3 b = ToDevice(camera, onPlane(8, 5));
        const Core::Vector3 centre = ToDevice(camera, onPlane(2, 2));
        // The sign is left open because it depends on the side the plane is seen from. The next
        // two checks make the corners opposite, so together they pin the rectangle to the edges of
        // the image.
        EXPECT_NEAR(std::fabs(a.x), 1.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(a.y), 1.0f, 1e-4f);
        EXPECT_NEAR(a.x, -b.x, 1e-4f);
        EXPECT_NEAR(a.y, -b.y, 1e-4f);
        ExpectRigVector(Core::Vector3(centre.x, centre.y, 0), 0, 0, 0);
        if (c.orthographic) {
            // Depth runs from -2000 to 2000: the scale is 1 / 4000 and the offset 2000 / 4000, so
            // a point level with the eye gets depth 0.5.
            EXPECT_NEAR(camera.m_projection.m[2][2], 1.0f / 4000.0f, 1e-9f);
            EXPECT_NEAR(camera.m_projection.m[3][2], 0.5f, 1e-6f);
        }
    }
}

TEST(RegionCameraNodeTest, ZeroSizedRegionKeepsThePreviousProjection)
{
    TessTest::LogCapture log(true);
    RegionCameraNode camera;
    Place(camera);
    camera.SetAspectRatio(1.0f);
    const Core::Matrix44 good = camera.m_projection;
    // The top edge is at -10 by default, so both edges now coincide. Perspective would get an
    // angle of 0 and orthographic mode a division by 0.
    camera.m_bottomRightY.SetDefault(-10.0f); // zero height
    for (bool orthographic : {false, true}) {
        camera.m_orthographic = orthographic;
        Place(camera);
        camera.SetAspectRatio(1.0f);
        ExpectMatrixNear(camera.m_projection, good, 0.0f);
    }
    // One message for both refusals, even though the mode changed in between.
    EXPECT_EQ(log.Records().size(), 1u);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(camera.m_view.Element(i)));
}

TEST(RegionCameraNodeTest, FollowsItsParentAndReportsFocus)
{
    Node parent;
    RegionCameraNode camera;
    parent.AddChild(&camera);
    parent.GetTransformEnvelope(Node::kPositionX)->SetDefault(100.0f);
    Place(parent);
    Place(camera, &parent);
    // The parent's 100 on X is added to the default eye position.
    ExpectRigVector(Core::MatrixGetTranslation(camera.m_worldMatrix), 100, 0, -10);
    float dof[4];
    camera.GetDepthOfField(dof, 0.0f);
    // The focus distance is the camera's distance from its rectangle, and 3.2 is 0.4 times a range
    // of 8.
    EXPECT_FLOAT_EQ(dof[0], 10.0f);
    EXPECT_FLOAT_EQ(dof[2], 3.2f);
}

class NCAMCameraNodeTest : public ::testing::Test {
protected:
    // The manager is shared by the whole process, so one left behind by another test would feed
    // tracking into these. A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(Core::NCAMManager::GetManager(), nullptr); }
    NCAMCameraNode camera;
};

TEST_F(NCAMCameraNodeTest, WithoutTrackingUsesItsOwnSettings)
{
    EXPECT_EQ(camera.GetTypeId(), 15u);
    camera.GetTransformEnvelope(Node::kPositionZ)->SetDefault(-5.0f);
    camera.m_fovOffset.SetDefault(30.0f);
    Place(camera);
    camera.SetAspectRatio(1.0f);
    ExpectMatrixNear(camera.m_trackingMatrix, Core::Matrix44(), 0.0f);
    // The offset is added to the default angle of 60.
    EXPECT_FLOAT_EQ(camera.m_currentFieldOfView, 90.0f); // 60 + 30
    EXPECT_NEAR(camera.m_projection.m[1][1], 1.0f, 1e-6f);
    ExpectMatrixNear(camera.m_view * camera.m_worldMatrix, Core::Matrix44(), 1e-5f);

    camera.m_overrideFieldOfView = true;
    camera.m_fieldOfView.SetDefault(60.0f);
    camera.m_lockAspectRatio = true;
    camera.m_aspectRatio.SetDefault(2.0f);
    Place(camera);
    camera.SetAspectRatio(1.0f);
    // An overriding angle is taken as it is: the offset of 30 is still set but not added.
    EXPECT_FLOAT_EQ(camera.m_currentFieldOfView, 60.0f);
    EXPECT_NEAR(camera.m_projection.m[1][1], std::sqrt(3.0f), 1e-5f);
    // The locked ratio 2 replaces the 1 passed in.
    EXPECT_NEAR(camera.m_projection.m[0][0], std::sqrt(3.0f) / 2.0f, 1e-5f);
}

TEST_F(NCAMCameraNodeTest, TrackedPoseAndLens)
{
    class Instance : public Core::NCAMManager::BaseNCAMInstance {
    public:
        // The test turns this off at the end to simulate a source that stops delivering.
        bool IsValid() override { return m_valid; }
        bool m_valid = true;
    };
    {
        // The inner block ends this manager's life before the second one is made, and GetManager
        // must be null in between.
        Core::NCAMManager manager;
        EXPECT_EQ(Core::NCAMManager::GetManager(), &manager);
        // A missing instance behaves like no tracking at all: identity matrix and the default
        // angle.
        manager.AddInstance(nullptr); // no data has arrived yet
        Place(camera);
        camera.SetAspectRatio(1.0f);
        ExpectMatrixNear(camera.m_trackingMatrix, Core::Matrix44(), 0.0f);
        EXPECT_FLOAT_EQ(camera.m_currentFieldOfView, 60.0f);
    }
    EXPECT_EQ(Core::NCAMManager::GetManager(), nullptr);

    Core::NCAMManager manager;
    auto* instance = new Instance;
    manager.AddInstance(instance);
    Core::NCAMManager::CameraData data;
    data.m_cameraMatrix[12] = 1.0;
    data.m_cameraMatrix[13] = 2.0;
    data.m_cameraMatrix[14] = 3.0;
    data.m_lens[Core::NCAMManager::CameraData::kFieldOfView] = 40.0;
    ASSERT_TRUE(manager.PushCameraData(0, data));
    // Cameras read what the frame latched: nothing moved yet.
    Place(camera);
    ExpectRigVector(Core::MatrixGetTranslation(camera.m_trackingMatrix), 0, 0, 0);
    // Pushed data stays invisible until this call, so cameras placed within one frame see the same
    // pose.
    manager.LatchFrame();
    camera.m_fovOffset.SetDefault(5.0f);
    camera.GetTransformEnvelope(Node::kPositionY)->SetDefault(10.0f);
    Place(camera);
    camera.SetAspectRatio(1.0f);
    // Translation (1, 2, 3) in the tracker's axes: elements 0, 1, 6, 10, 14
    // negated, inverted, turned half round X.
    Core::Matrix44 expected;
    // Step by step: the negations give the diagonal (-1, 1, -1) and translation (1, 2, -3); the
    // inverse keeps the diagonal and has translation (1, -2, -3); the half turn, multiplied from
    // the left, flips rows 1 and 2 and leaves the translation alone.
    expected.SetRows(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 1, -2, -3, 1);
    ExpectMatrixNear(camera.m_trackingMatrix, expected, 1e-6f);
    // The camera's own transform comes first and tracking second: (0, 10, 0) becomes (0, -10, 0),
    // plus (1, -2, -3). The other order would give y = 8.
    ExpectRigVector(Core::MatrixGetTranslation(camera.m_worldMatrix), 1, -12, -3);
    // The lens angle 40 plus the offset 5.
    EXPECT_FLOAT_EQ(camera.m_currentFieldOfView, 45.0f);

    instance->m_valid = false; // no lens data: the angle falls back to 60
    // The angle is worked out again here, without another Place; the offset 5 is still added.
    camera.SetAspectRatio(1.0f);
    EXPECT_FLOAT_EQ(camera.m_currentFieldOfView, 65.0f);
}

TEST(ProxyCameraNodeTest, CopiesTheProxiedCameraOrUsesItsStoredMatrices)
{
    ProxyCameraNode proxy;
    proxy.GetTransformEnvelope(Node::kPositionX)->SetDefault(9.0f);
    Place(proxy);
    // The 9 set on X does not appear: without a proxied camera the stored transform is the world
    // matrix, and it starts as identity.
    ExpectMatrixNear(proxy.m_worldMatrix, Core::Matrix44(), 0.0f);
    ExpectMatrixNear(proxy.m_view, Core::Matrix44(), 0.0f);
    ExpectMatrixNear(proxy.m_projection, Core::Matrix44(), 0.0f);
    // Filled with ones so that the zeros below must have been written by the call.
    float dof[4] = {1, 1, 1, 1};
    proxy.GetDepthOfField(dof, 0.0f);
    EXPECT_EQ(dof[0] + dof[1] + dof[2] + dof[3], 0.0f);
    EXPECT_EQ(proxy.GetNearPlane(), 0.01f);
    EXPECT_EQ(proxy.GetFarPlane(), 1000.0f);

    proxy.m_storedTransform.SetTranslation(1, 2, 3);
    proxy.m_storedProjection.SetScale(2, 2, 1);
    Place(proxy);
    ExpectRigVector(Core::MatrixGetTranslation(proxy.m_worldMatrix), 1, 2, 3);
    EXPECT_EQ(proxy.m_projection.m[0][0], 2.0f);

    OrbitCameraNode real;
    real.m_nearPlane = 0.5f;
    real.m_farPlane = 70.0f;
    real.m_focalRange.SetDefault(4.0f);
    // The real camera goes first, since the proxy copies its matrices as they are when the proxy
    // is placed.
    Place(real);
    real.SetAspectRatio(1.0f);
    proxy.m_proxiedCamera = &real;
    Place(proxy);
    proxy.SetAspectRatio(3.0f); // does nothing
    ExpectMatrixNear(proxy.m_worldMatrix, real.m_worldMatrix, 0.0f);
    ExpectMatrixNear(proxy.m_localMatrix, real.m_localMatrix, 0.0f);
    ExpectMatrixNear(proxy.m_view, real.m_view, 0.0f);
    ExpectMatrixNear(proxy.m_projection, real.m_projection, 0.0f);
    EXPECT_EQ(proxy.GetNearPlane(), 0.5f);
    EXPECT_EQ(proxy.GetFarPlane(), 70.0f);
    proxy.GetDepthOfField(dof, 0.0f);
    EXPECT_FLOAT_EQ(dof[1], 4.0f);

    // A proxy of itself answers from its own members instead of recursing.
    proxy.m_proxiedCamera = &proxy;
    EXPECT_EQ(proxy.GetNearPlane(), 0.01f);
    proxy.GetDepthOfField(dof, 0.0f);
    EXPECT_EQ(dof[1], 0.0f);

    BaseNode* clone = proxy.CreateClone();
    ASSERT_NE(clone, nullptr);
    // The link is not cloned, so the clone falls back on its stored matrices until it is given a
    // camera.
    EXPECT_EQ(static_cast<ProxyCameraNode*>(clone)->m_proxiedCamera, nullptr);
    delete clone;
}

TEST(MultiCameraNodeTest, LayerFilterPerView)
{
    MultiCameraNode group;
    EXPECT_EQ(group.GetTypeId(), 3u * 5u * 1951u);
    NodeInputList inputs;
    group.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Camera Nodes");
    EXPECT_STREQ(inputs[1]->GetName(), "Included Objects");
    // The input takes cameras of different kinds but refuses a plain node.
    EXPECT_TRUE(group.m_cameraNodes.AcceptsType(RegionCameraNode().GetTypeId()));
    EXPECT_FALSE(group.m_cameraNodes.AcceptsType(Node::kTypeId));

    // The view number picks the linked camera whose filter is asked. An include list admits just
    // what it names; an exclude list admits the rest.
    Layer a, b, c;
    CameraNode onlyA, notB;
    onlyA.m_includedObjects.AddLink(&a);
    notB.m_excludedObjects.AddLink(&b);
    group.m_cameraNodes.AddLink(&onlyA);
    group.m_cameraNodes.AddLink(&notB);
    group.m_excludedObjects.AddLink(&c);

    struct Case {
        Layer* layer;
        int32_t view;
        bool drawn;
    };
    // The group's own filter applies on top of the camera's: notB has nothing against c, yet c is
    // hidden in view 1. A view number without a link, 2 or -1, leaves the group's filter alone.
    const Case cases[] = {
        {&a, 0, true},  {&b, 0, false}, {&c, 0, false}, // view 0 asks onlyA
        {&a, 1, true},  {&b, 1, false}, {&c, 1, false}, // view 1 asks notB
        {&a, 2, true},  {&b, 2, true},  {&c, 2, false}, // beyond the links: the group's own filter
        {&b, -1, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(group.RendersLayer(k.layer, k.view), k.drawn) << k.view;

    // The group now answers for view 2 itself; asking its own link in turn would never end.
    group.m_cameraNodes.AddLink(&group); // linked into itself: its own filter
    EXPECT_TRUE(group.RendersLayer(&a, 2));

    group.m_projection.SetScale(2, 2, 2);
    group.m_previousView.SetTranslation(1, 1, 1);
    // The group has no single projection of its own, so this call resets the matrices to identity.
    group.SetAspectRatio(1.0f);
    ExpectMatrixNear(group.m_projection, Core::Matrix44(), 0.0f);
    ExpectMatrixNear(group.m_previousView, Core::Matrix44(), 0.0f);
}
