/*
 * Checks cameras whose matrices do not follow the usual zoom and viewport: a UV camera that keeps
 * identity matrices, and three cameras that render square 90-degree cube faces. Envelope defaults
 * only reach a camera through EvaluateEnvelopes, so the tests set defaults first, then evaluate,
 * build the world transform, set the aspect ratio and only then read the matrices. The remaining
 * checks cover the object filter, the focus child's effect on depth of field, and the six face
 * view matrices shared by the panorama and fish-eye cameras.
 */
#include "SceneGraphTestSupport.h"
#include "core/math/MatrixFunctions.h"
#include "scenegraph/cameras/CameraFocusNode.h"
#include "scenegraph/cameras/CylindricalCameraNode.h"
#include "scenegraph/cameras/FishEyeCameraNode.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"
#include "scenegraph/cameras/UVCameraNode.h"

#include <memory>

using namespace SgTest;

namespace {

// An object node stand-in: type factor 211.
class FakeObjectNode : public Node {
public:
    // The extra factor is what the camera's object input looks for: it refuses the plain Node id
    // but accepts this product.
    uint32_t GetTypeId() const override { return Node::kTypeId * 211; }
};

void BuildAt(CameraNode& camera, float aspect)
{
    // The order matters: evaluation turns defaults into values, the world transform uses those
    // values, and the aspect ratio comes last, before the matrices are read. Calling this again
    // after changing a default rebuilds the camera.
    RenderContext context;
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    camera.SetWorldTransform(&context, nullptr);
    camera.SetAspectRatio(aspect);
}

} // namespace

TEST(UVCameraNodeTest, IdentityMatricesAndObjectFilter)
{
    UVCameraNode camera;
    EXPECT_EQ(camera.GetTypeId(), 3u * 5u * 1543u);
    EXPECT_TRUE(camera.IsKindOf(5));
    // A position of 4 and a pitch of 0.7 would show in an ordinary view matrix. The zero tolerance
    // below demands the exact identity in spite of them.
    camera.GetTransformEnvelope(Node::kPositionX)->SetDefault(4.0f);
    camera.GetTransformEnvelope(Node::kRotationPitch)->SetDefault(0.7f);
    RenderContext context;
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    camera.SetWorldTransform(&context, nullptr);
    camera.SetAspectRatio(16.0f / 9.0f);
    ExpectMatrixNear(camera.m_view, Core::Matrix44(), 0.0f);
    ExpectMatrixNear(camera.m_projection, Core::Matrix44(), 0.0f);
    EXPECT_TRUE(camera.IsOrthographic());
    EXPECT_EQ(camera.GetNearPlane(), 0.0f);
    EXPECT_EQ(camera.GetFarPlane(), 100.0f);
    EXPECT_EQ(camera.GetFieldOfViewDegrees(), 1.0f);
    // Starts as ones, so the zero sum proves the call wrote to the array; left untouched, it would
    // add up to 4.
    float dof[4] = {1, 1, 1, 1};
    camera.GetDepthOfField(dof, 0.0f);
    EXPECT_EQ(dof[0] + dof[1] + dof[2] + dof[3], 0.0f);

    NodeInputList inputs;
    EXPECT_EQ(camera.GetNodeInputs(inputs), 6 + 10); // 6 node inputs + one per envelope
    const char* names[6] = {"Object Nodes",        "Included Objects", "Excluded Objects",
                            "Transform Modifiers", "Target Node",      "Local Transform Override"};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(inputs[i]->GetName(), names[i]);
    EXPECT_FALSE(camera.m_objectNodes.AcceptsType(Node::kTypeId));

    FakeObjectNode a, b;
    EXPECT_TRUE(camera.m_objectNodes.AcceptsType(a.GetTypeId()));
    // While no object is linked, both nodes are included. The first link turns the list into a
    // filter, and from then on b is left out.
    EXPECT_TRUE(camera.IncludesNode(&a));
    EXPECT_TRUE(camera.IncludesNode(&b));
    camera.m_objectNodes.AddLink(&a);
    EXPECT_TRUE(camera.IncludesNode(&a));
    EXPECT_FALSE(camera.IncludesNode(&b));
}

TEST(CubeCameraTest, SquareNinetyDegreeFaceWhateverTheViewport)
{
    std::unique_ptr<CameraNode> cameras[] = {std::make_unique<PanoramaCameraNode>(),
                                             std::make_unique<FishEyeCameraNode>(),
                                             std::make_unique<CylindricalCameraNode>()};
    for (auto& camera : cameras) {
        SCOPED_TRACE(camera->GetTypeId());
        camera->m_zoom.SetDefault(7.0f); // not used: the face is always 90 degrees
        BuildAt(*camera, 16.0f / 9.0f);
        // Half of 90 degrees is 45, and 1 / tan(45) = 1, on both axes even though the viewport is
        // 16:9.
        EXPECT_NEAR(camera->m_projection.m[0][0], 1.0f, 1e-6f);
        EXPECT_NEAR(camera->m_projection.m[1][1], 1.0f, 1e-6f);
        // A locked ratio does reach the face: with 2.0 the horizontal scale becomes 1 / 2 = 0.5,
        // while the vertical scale stays 1.
        camera->m_lockAspectRatio = true;
        camera->m_aspectRatio.SetDefault(2.0f);
        BuildAt(*camera, 16.0f / 9.0f);
        EXPECT_NEAR(camera->m_projection.m[0][0], 0.5f, 1e-6f);
        EXPECT_NEAR(camera->m_projection.m[1][1], 1.0f, 1e-6f);
    }
    EXPECT_EQ(cameras[0]->GetTypeId(), 3u * 5u * 1789u);
    EXPECT_EQ(cameras[1]->GetTypeId(), 3u * 5u * 2099u);
    EXPECT_EQ(cameras[2]->GetTypeId(), 3u * 5u * 5u * 2459u);

    EnvelopeList panorama, fishEye;
    EXPECT_EQ(cameras[0]->GetEnvelopes(panorama), 26);
    EXPECT_STREQ(panorama[18]->GetName(), "Interoccular Distance");
    EXPECT_STREQ(panorama[25]->GetName(), "Mesh V Scale");
    EXPECT_EQ(cameras[1]->GetEnvelopes(fishEye), 19);
    EXPECT_STREQ(fishEye[18]->GetName(), "Angle");
    EXPECT_EQ(fishEye[18]->GetDefaultValue(), 180.0f);
}

TEST(CubeCameraTest, CylindricalCameraHasNoDepthOfField)
{
    CylindricalCameraNode cylinder;
    FishEyeCameraNode fishEye;
    CameraFocusNode focusA, focusB;
    // Both cameras get a focus child of their own, prepared in the same way, so the difference in
    // the results comes from the camera type and not from a missing child.
    cylinder.AddChild(&focusA);
    fishEye.AddChild(&focusB);
    RenderContext context;
    for (CameraFocusNode* focus : {&focusA, &focusB})
        focus->EvaluateEnvelopes(&context, 0.0f, false);
    float dof[4];
    cylinder.GetDepthOfField(dof, 0.0f);
    EXPECT_EQ(dof[0] + dof[1] + dof[2] + dof[3], 0.0f);
    fishEye.GetDepthOfField(dof, 0.0f);
    EXPECT_FLOAT_EQ(dof[1], 8.0f); // the focus child's range
}

TEST(CubeCameraTest, FaceViewsLookAlongTheCubeAxes)
{
    struct Face {
        Core::Vector3 look, up;
    };
    // The faces run +x, -x, +y, -y, +z, -z. The two vertical ones need an up vector along z,
    // because y would be parallel to the look direction.
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
        {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
    };
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Core::Matrix44 view = PanoramaCameraNode::GetCubeFaceView(i);
        ExpectMatrixNear(view, FishEyeCameraNode::GetCubeFaceView(i), 0.0f);
        Core::Vector3 look, up;
        // The view matrix must turn the face's look direction into +z and its up direction into
        // +y. TransformNormal ignores translation, which is why that is checked separately at the
        // end of the loop.
        Core::TransformNormal(look, faces[i].look, view);
        Core::TransformNormal(up, faces[i].up, view);
        EXPECT_NEAR(look.x, 0.0f, 1e-6f);
        EXPECT_NEAR(look.y, 0.0f, 1e-6f);
        EXPECT_NEAR(look.z, 1.0f, 1e-6f);
        EXPECT_NEAR(up.x, 0.0f, 1e-6f);
        EXPECT_NEAR(up.y, 1.0f, 1e-6f);
        EXPECT_NEAR(up.z, 0.0f, 1e-6f);
        EXPECT_EQ(Core::MatrixGetTranslation(view).Length(), 0.0f);
    }
    // An index outside 0 to 5, negative ones included, gives the identity and reads no table
    // entry.
    for (int32_t outside : {6, 100, -1})
        ExpectMatrixNear(PanoramaCameraNode::GetCubeFaceView(outside), Core::Matrix44(), 0.0f);
}
