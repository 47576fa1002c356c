// The layer's root node: its settings, editor cameras, the choice of the
// current camera, the focus node, creators and its viewport helpers.

#include "GraphTestSupport.h"

#include "core/math/Matrix44.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/application/dragobject/ViewportInput.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyString.h"

#include <cmath>

namespace GraphTest {
namespace {

// Adds one root node to the layer of the base fixture. The helpers reach its settings by group and
// property name, as an editor would, so the tests check the registered properties as well as the
// members behind them.
class RootNodeTest : public LayerFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since AddRoot builds on it.
        LayerFixture::SetUp();
        m_root = AddRoot();
    }
    void SetCurrentCamera(int32_t index)
    {
        auto* property = static_cast<PropertyNumber*>(m_root->FindProperty("Attributes", "Current Camera"));
        // The value is stored first and the root told afterwards, because the root takes over the
        // new choice in OnPropertyChanged.
        property->SetChannelValue(index, 0);
        m_root->OnPropertyChanged(property);
    }
    double Number(const char* group, const char* name)
    {
        return static_cast<PropertyNumber*>(m_root->FindProperty(group, name))->GetChannelValue(0);
    }
    std::string Text(const char* group, const char* name)
    {
        std::string text;
        m_root->FindProperty(group, name)->ToString(text);
        return text;
    }
    SceneEffect* AddSceneCamera(int32_t left, int32_t top, const char* name)
    {
        // Left and top are the node's place in the graph, which later decides its place in the
        // camera list. The node maps are not rebuilt here, so a test calls RebuildNodeMaps once it
        // has added its nodes.
        SceneEffect* camera = Add(new SceneEffect(SceneEffect::CAMERA), left, top);
        camera->SetName(name);
        camera->ApplyProperties(nullptr); // names the run-time camera
        m_root->AddChildLink(camera);
        return camera;
    }

    TestRootNode* m_root = nullptr;
};

TEST_F(RootNodeTest, RegistersItsSettingsWithTheirDefaults)
{
    EXPECT_EQ(m_root->GetName(), "Root Node");
    EXPECT_EQ(m_root->GetNodeShape(), 1);
    ASSERT_EQ(m_root->GetNumGroups(), 3);
    EXPECT_EQ(m_root->GetGroup(0)->GetNumProperties(), 4);
    EXPECT_EQ(m_root->GetGroup(1)->GetName(), "Information");
    EXPECT_EQ(m_root->GetGroup(2)->GetNumProperties(), 26);
    // 4 is the orbit camera in the list that the Current Camera setting counts through.
    EXPECT_EQ(m_root->m_currentCamera, 4);
    EXPECT_EQ(m_root->m_clearScreen, 1);
    EXPECT_EQ(m_root->FindProperty("Attributes", "Background Colour")->GetNumChannels(), 4);
    EXPECT_DOUBLE_EQ(Number("Perspective Camera", "Perspective Camera Position Z"), -10.0);
    EXPECT_DOUBLE_EQ(Number("Perspective Camera", "Orbit Camera Distance"), 15.0);
    // Compared with a tolerance, as 0.2 has no exact binary form and may have passed through a
    // float.
    EXPECT_NEAR(Number("Perspective Camera", "Up Camera Zoom"), 0.2, 1e-6);
    // This kind is a numbering of its own: the Up camera has kind 4, while index 4 of the Current
    // Camera setting selects the orbit camera.
    EXPECT_EQ(m_root->GetEditorCameraKind(m_root->GetEditorCamera(BaseRootNode::CAMERA_UP)), 4);
    EXPECT_EQ(m_root->GetEditorCamera(BaseRootNode::CAMERA_LEFT)->GetName(), "Left Camera");
    EXPECT_TRUE(m_root->GetEditorCamera(BaseRootNode::CAMERA_FRONT)->IsOrthographic());
    EXPECT_FALSE(m_root->GetEditorCamera(BaseRootNode::CAMERA_ORBIT)->IsOrthographic());
}

TEST_F(RootNodeTest, CurrentCameraChoosesFromEditorThenSceneCameras)
{
    SceneEffect* camera = AddSceneCamera(0, 0, "Shot");
    m_layer->RebuildNodeMaps();
    struct Case {
        int32_t index;
        SG::BaseNode* expected;
    };
    // Indices 0 to 4 are the editor cameras and scene cameras follow from 5. With a single scene
    // camera the last index is 5, so 7 ends there too. The negative cases come after one that set
    // an override, so they show that it is really taken away.
    const Case cases[] = {
        {4, m_root->GetEditorCamera(BaseRootNode::CAMERA_ORBIT)},
        {0, m_root->GetEditorCamera(BaseRootNode::CAMERA_PERSPECTIVE)},
        {5, camera->Runtime()},
        {7, camera->Runtime()}, // clamped to the last entry
        {-1, nullptr},
        {-5, nullptr},
    };
    for (const Case& c : cases) {
        SetCurrentCamera(c.index);
        EXPECT_EQ(m_root->GetScene().m_cameraOverride, c.expected) << c.index;
    }
}

TEST_F(RootNodeTest, ActivationHandsTheCameraBackToTheScene)
{
    m_layer->RebuildNodeMaps();
    // Selects by the default index 4, so that there is an override for Activate to remove.
    m_root->SelectCurrentCamera();
    EXPECT_EQ(m_root->GetScene().m_cameraOverride, m_root->GetEditorCamera(BaseRootNode::CAMERA_ORBIT));
    m_root->Activate();
    // Activation resets the member and the property together. If only one changed, the editor
    // would show another camera than the one in use.
    EXPECT_EQ(m_root->m_currentCamera, -1);
    EXPECT_DOUBLE_EQ(Number("Attributes", "Current Camera"), -1.0);
    EXPECT_EQ(m_root->GetScene().m_cameraOverride, nullptr);
}

TEST_F(RootNodeTest, SceneCamerasAreListedByGraphPosition)
{
    // Cameras are ordered by top and then by left. Left and Right share the top 10, so 100 comes
    // before 200, and Low is last with top 50 although its left is the smallest. They are added in
    // a different order to rule out a list by creation.
    AddSceneCamera(200, 10, "Right");
    AddSceneCamera(100, 10, "Left");
    AddSceneCamera(0, 50, "Low");
    // The light is not linked to the root but is still collected, and it goes into its own list,
    // not among the cameras.
    Add(new SceneEffect(SceneEffect::LIGHT), 0, 0);
    m_layer->RebuildNodeMaps();
    std::vector<SG::BaseCameraNode*> cameras;
    std::vector<Node*> sceneCameras;
    std::vector<SG::BaseNode*> lights;
    m_root->CollectCameras(cameras, sceneCameras, lights);
    ASSERT_EQ(sceneCameras.size(), 3u);
    EXPECT_EQ(sceneCameras[0]->GetName(), "Left");
    EXPECT_EQ(sceneCameras[1]->GetName(), "Right");
    EXPECT_EQ(sceneCameras[2]->GetName(), "Low");
    // Five editor cameras come before the three scene cameras. The second list holds the scene
    // cameras alone.
    ASSERT_EQ(cameras.size(), 8u);
    EXPECT_EQ(lights.size(), 1u);

    PropertyRequest list(PropertyRequest::REQUEST_LIST_ENTRIES, m_root->FindProperty("Attributes", "Current Camera"));
    ASSERT_TRUE(m_root->DescribeProperty(list));
    // The eight cameras follow an entry with the value -1, so an entry's position is its value
    // plus one: the orbit camera, value 4, stands at 5.
    ASSERT_EQ(list.m_listEntries.size(), 9u);
    EXPECT_EQ(list.m_listEntries[0].m_displayText, "Current Playing Camera");
    EXPECT_EQ(list.m_listEntries[0].m_value, -1);
    EXPECT_EQ(list.m_listEntries[5].m_displayText, "Orbit Camera");
    EXPECT_EQ(list.m_listEntries[6].m_displayText, "Left");
}

TEST_F(RootNodeTest, RenderCopiesTheCameraSettingsIntoTheEditorCameras)
{
    auto* distance = static_cast<PropertyNumber*>(m_root->FindProperty("Perspective Camera", "Orbit Camera Distance"));
    // The settings are evaluated before the first Render, which passes their values on to the
    // cameras.
    m_root->EvaluateProperties(0.0f, 0.0f);
    FrameRenderInfo info;
    m_root->Render(info);
    SG::Node* orbit = m_root->GetEditorCamera(BaseRootNode::CAMERA_ORBIT);
    orbit->GetTransformEnvelope(SG::Node::kPositionZ)->Evaluate(0.0f);
    // The orbit camera sits behind its centre by the distance, so 15 becomes a Z of -15. The
    // envelope is evaluated first because GetValue returns the result of the last evaluation.
    EXPECT_FLOAT_EQ(orbit->GetTransformEnvelope(SG::Node::kPositionZ)->GetValue(), -15.0f);
    distance->SetChannelValue(4.0, 0);
    m_root->OnPropertyChanged(distance);
    m_root->Render(info);
    orbit->GetTransformEnvelope(SG::Node::kPositionZ)->Evaluate(0.0f);
    EXPECT_FLOAT_EQ(orbit->GetTransformEnvelope(SG::Node::kPositionZ)->GetValue(), -4.0f);
    SG::CameraNode* perspective = m_root->GetEditorCamera(BaseRootNode::CAMERA_PERSPECTIVE);
    perspective->GetZoomEnvelope()->Evaluate(0.0f);
    EXPECT_FLOAT_EQ(perspective->GetZoomEnvelope()->GetValue(), 3.2f);
    SG::Node* left = m_root->GetEditorCamera(BaseRootNode::CAMERA_LEFT);
    left->GetTransformEnvelope(SG::Node::kRotationHeading)->Evaluate(0.0f);
    // The Left camera is turned by a quarter circle; rotations are in radians, so -90 degrees is
    // -1.5707964.
    EXPECT_FLOAT_EQ(left->GetTransformEnvelope(SG::Node::kRotationHeading)->GetValue(), -1.5707964f);
}

TEST_F(RootNodeTest, FocusNodeMovesTheOrbitCameraOnce)
{
    SceneEffect* target = Add(new SceneEffect());
    // The sixteen floats are addressed as one row after another, so 12 to 14 are the first three
    // values of the fourth row, where the position is kept.
    float* m = &target->Runtime()->m_worldMatrix.m[0][0];
    m[12] = 1.0f;
    m[13] = 2.0f;
    m[14] = 3.0f;
    m_layer->RebuildNodeMaps();
    auto* distance = static_cast<PropertyNumber*>(m_root->FindProperty("Perspective Camera", "Orbit Camera Distance"));
    // Moved away from the default of 15, so that the reset by a successful focus can be told from
    // no change.
    distance->SetChannelValue(40.0, 0);
    Property* focus = m_root->FindProperty("Perspective Camera", "Current Camera Focus Node");

    // An id that matches no node leaves position and distance alone, but the field is still
    // emptied.
    focus->FromText("no-such-node");
    m_root->OnPropertyChanged(focus);
    EXPECT_DOUBLE_EQ(Number("Perspective Camera", "Orbit Camera Position X"), 0.0);
    EXPECT_DOUBLE_EQ(Number("Perspective Camera", "Orbit Camera Distance"), 40.0);
    EXPECT_EQ(Text("Perspective Camera", "Current Camera Focus Node"), "");

    focus->FromText(target->GetGuid().c_str());
    // The target's world position is copied and the distance goes back to 15. As the field is
    // emptied afterwards, it works as a command and not as a lasting link: a later move of the
    // target does not pull the camera along.
    m_root->OnPropertyChanged(focus);
    EXPECT_DOUBLE_EQ(Number("Perspective Camera", "Orbit Camera Position X"), 1.0);
    EXPECT_DOUBLE_EQ(Number("Perspective Camera", "Orbit Camera Position Y"), 2.0);
    EXPECT_DOUBLE_EQ(Number("Perspective Camera", "Orbit Camera Position Z"), 3.0);
    EXPECT_DOUBLE_EQ(Number("Perspective Camera", "Orbit Camera Distance"), 15.0);
    EXPECT_EQ(Text("Perspective Camera", "Current Camera Focus Node"), "");
}

TEST_F(RootNodeTest, CreatorsAreTheDocumentsAuthors)
{
    m_root->Activate();
    EXPECT_EQ(m_root->m_creators, "");
    m_document->GetSettings().AddAuthor("A");
    m_document->GetSettings().AddAuthor("B");
    // The authors are gathered on activation, so names added since the last one appear only after
    // this call. The comma stands between names only, and no authors give an empty text.
    m_root->Activate();
    EXPECT_EQ(m_root->m_creators, "A, B");
    EXPECT_EQ(Text("Information", "Creators"), "A, B");
}

TEST_F(RootNodeTest, DescribesItsSettings)
{
    // This property is built on the spot and does not belong to the root, so the description
    // cannot depend on which object is asked about.
    PropertyNumber blend;
    blend.CreateInt("Composite Blend Mode", "0", nullptr);
    PropertyRequest modes(PropertyRequest::REQUEST_LIST_ENTRIES, &blend);
    ASSERT_TRUE(m_root->DescribeProperty(modes));
    ASSERT_EQ(modes.m_listEntries.size(), 9u);
    EXPECT_EQ(modes.m_listEntries[8].m_displayText, "Blend - Unmul Alpha");
    EXPECT_EQ(modes.m_listEntries[8].m_value, 8);

    PropertyRequest animatable(PropertyRequest::REQUEST_ANIMATABLE,
                               m_root->FindProperty("Perspective Camera", "Perspective Camera Zoom"));
    // Set to true beforehand, so that the false found below must have been written by
    // DescribeProperty.
    animatable.m_animatable = true;
    ASSERT_TRUE(m_root->DescribeProperty(animatable));
    EXPECT_FALSE(animatable.m_animatable);
    PropertyRequest shown(PropertyRequest::REQUEST_VISIBLE,
                          m_root->FindProperty("Perspective Camera", "Orbit Camera Distance"));
    ASSERT_TRUE(m_root->DescribeProperty(shown));
    EXPECT_FALSE(shown.m_visible);
    PropertyRequest colour(PropertyRequest::REQUEST_WIDGET_KIND, m_root->FindProperty("Attributes", "Background Colour"));
    ASSERT_TRUE(m_root->DescribeProperty(colour));
    EXPECT_EQ(colour.m_widgetKind, PropertyRequest::WIDGET_COLOUR);
    PropertyRequest readOnly(PropertyRequest::REQUEST_READ_ONLY, m_root->FindProperty("Information", "Creators"));
    ASSERT_TRUE(m_root->DescribeProperty(readOnly));
    EXPECT_TRUE(readOnly.m_readOnly);
}

TEST(RootNodeViewportTest, DragAxisFollowsTheFirstStep)
{
    struct Case {
        float x, y;
        bool second;
        int32_t axis;
    };
    // The larger movement wins: mostly sideways gives axis 0, or 1 with the second flag, and
    // mostly up or down gives 2. A tie counts as vertical, so -3 and 3 give 2, and no movement at
    // all gives -1.
    const Case cases[] = {{5, 1, false, 0}, {1, 5, false, 2}, {5, 1, true, 1}, {0, 0, false, -1}, {-3, 3, false, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(BaseRootNode::ChooseDragAxis(c.x, c.y, c.second), c.axis) << c.x << "," << c.y;
}

TEST(RootNodeViewportTest, InverseScaleMatrixUndoesRowLengths)
{
    Tessarine::Core::Matrix44 m{};
    m.m[0][0] = 2.0f;
    m.m[1][1] = 0.0f; // a degenerate row counts as 0.000001 long
    m.m[2][0] = 3.0f;
    m.m[2][2] = 4.0f;
    m.m[3][3] = 1.0f;
    Tessarine::Core::Matrix44 out{};
    BaseRootNode::InverseScaleMatrix(out, m);
    EXPECT_FLOAT_EQ(out.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(out.m[1][1], 1000000.0f);
    // Row 2 holds 3 and 4, so its length is the root of 9 plus 16, which is 5, and the factor is
    // 0.2. Only the diagonal is filled, so the 3 in the first column does not come back in the
    // result.
    EXPECT_FLOAT_EQ(out.m[2][2], 0.2f);
    EXPECT_FLOAT_EQ(out.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(out.m[2][0], 0.0f);
    EXPECT_TRUE(std::isfinite(out.m[1][1]));
}

TEST_F(RootNodeTest, ViewportInputChoosesADragAxisAndPicksOnClick)
{
    SceneEffect* first = Add(new SceneEffect());
    SceneEffect* box = Add(new SceneEffect());
    m_layer->RebuildNodeMaps();
    // The test scene answers a pick with this node, whatever the mouse position.
    m_root->m_rootScene.m_picked = box->Runtime();
    // The switch is static and shared by all root nodes, so it is turned off again at the end of
    // the test.
    BaseRootNode::SetClickPicking(true);

    ViewportInput drag(false, 0, false);
    drag.SetMouseStep(5, 1);
    m_root->OnViewportInput(drag);
    EXPECT_EQ(m_root->GetDragAxis(), 0);
    drag.SetMouseStep(1, 5);
    m_root->OnViewportInput(drag); // the drag goes on along its axis
    EXPECT_EQ(m_root->GetDragAxis(), 0);
    // OnInput drops the axis of the running drag before it chooses, so the same step of 1 and 5
    // that was ignored above now gives axis 2.
    m_root->OnInput(&drag); // a fresh start
    EXPECT_EQ(m_root->GetDragAxis(), 2);

    ViewportInput click(false, 0, false);
    click.m_firstButton = true;
    // Starts with another node than the scene will pick, so finding box afterwards shows that the
    // root has replaced it.
    click.m_pickedNode = first;
    m_root->OnInput(&click);
    EXPECT_EQ(click.m_pickedNode, box);

    // With left Alt held the input navigates: nothing is picked or dragged.
    ViewportInput navigate(false, 0, false);
    navigate.AddKey(0xA4);
    navigate.m_firstButton = true;
    navigate.SetMouseStep(5, 0);
    navigate.m_pickedNode = first;
    m_root->OnInput(&navigate);
    EXPECT_EQ(navigate.m_pickedNode, first);
    // A step of 5 and 0 would normally choose axis 0. Navigation also clears the axis left by the
    // earlier drag.
    EXPECT_EQ(m_root->GetDragAxis(), -1);
    BaseRootNode::SetClickPicking(false);
}

TEST_F(RootNodeTest, PickingWithNothingUnderTheMouseAnswersNoHandle)
{
    // No picked node is set on the test scene here, so the pick comes back empty and no handle
    // counts as hovered.
    EXPECT_EQ(m_root->PickAt(10.0f, 20.0f), BaseRootNode::kNoHandle);
    EXPECT_EQ(m_root->GetHoveredHandle(), -1);
}

} // namespace
} // namespace GraphTest
