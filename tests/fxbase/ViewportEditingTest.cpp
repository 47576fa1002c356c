// Editing a layer through a viewport: finding the viewport camera and the
// properties that drive it, flying it with the mouse through the root
// node's input routine, and a node's transform gizmo and manipulation.

#include "GraphTestSupport.h"

#include "fxbase/application/UpdateContext.h"
#include "fxbase/application/dragobject/DragObjectManager.h"
#include "fxbase/application/dragobject/ViewportInput.h"
#include "fxbase/effect/TransformGizmo.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/editor/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

#include <cstring>
#include <set>
#include <string>

namespace GraphTest {
namespace {

// Key codes that Input() and AddKey() put into an input's list of held keys. They have to equal
// the codes that navigation looks up, otherwise the modifier branches are never taken.
constexpr int32_t kShift = 0xA0;
constexpr int32_t kControl = 0xA2;
constexpr int32_t kAlt = 0xA4;

// A scene node with the whole "Transform" group, optionally a camera with
// an "Attributes"/"Distance" property.
class TransformEffect : public SceneEffect {
public:
    // Binds each property to its own slot of m_values. Position X, Y and Z are not added here
    // although Number() finds them, so they come from SceneEffect.
    explicit TransformEffect(Kind kind = PLAIN, bool withDistance = false, bool withTurn = false) : SceneEffect(kind)
    {
        // With this property a flat node's rotate gizmo writes "Rotation"; without it the gizmo
        // turns "Rotation Bank" instead. Tests cover both cases.
        if (withTurn) AddFloatProperty("Transform", "Rotation", "0", &m_values[7]);
        AddFloatProperty("Transform", "Rotation Pitch", "0", &m_values[0]);
        AddFloatProperty("Transform", "Rotation Heading", "0", &m_values[1]);
        AddFloatProperty("Transform", "Rotation Bank", "0", &m_values[2]);
        AddFloatProperty("Transform", "Scale X", "1", &m_values[3]);
        AddFloatProperty("Transform", "Scale Y", "1", &m_values[4]);
        AddFloatProperty("Transform", "Scale Z", "1", &m_values[5]);
        if (withDistance) AddFloatProperty("Attributes", "Distance", "10", &m_values[6]);
    }
    // GizmoDragTest sets 1 for the ordinary gizmo and 2 for the flat one; nodes that leave it
    // alone answer 0.
    int32_t GetTransformKind() const override { return m_transformKind; }
    PropertyNumber* Number(const char* group, const char* name)
    {
        // The cast is unchecked and callers use the result directly, so group and name must belong
        // to a number property that this node has.
        return static_cast<PropertyNumber*>(FindProperty(group, name));
    }
    // Slots 0 to 2 hold pitch, heading and bank, 3 to 5 the scales, 6 the distance and 7 the
    // single rotation.
    float m_values[8] = {};
    int32_t m_transformKind = 0;
};

class ViewportEditingTest : public LayerFixture {
protected:
    void SetUp() override
    {
        LayerFixture::SetUp();
        auto* segment = new TimeSegment();
        segment->SetRange(0, 1000);
        m_layer->GetTime().AddSegment(segment);
        m_root = AddRoot();
        // Mode and space are static and outlive a test. They are set here and again in TearDown,
        // so that a test that switches to scaling, for instance, does not change the next one.
        TransformGizmo::m_manipulatorMode = TransformGizmo::kMove;
        TransformGizmo::m_transformSpace = 1;
    }
    void TearDown() override
    {
        TransformGizmo::m_manipulatorMode = TransformGizmo::kMove;
        TransformGizmo::m_transformSpace = 1;
        LayerFixture::TearDown();
    }
    // Call this after the nodes and child links are in place; the layer's maps are rebuilt first,
    // then the root's graph.
    void Rebuild()
    {
        m_layer->RebuildNodeMaps();
        m_root->RebuildGraph();
    }
    void SetCurrentCamera(int32_t index)
    {
        PropertyNumber* property = RootNumber("Attributes", "Current Camera");
        property->SetChannelValue(float(index), 0);
        // The index is written straight to the channel, so the root is told of the change
        // explicitly rather than relying on SetChannelValue to do it.
        m_root->OnPropertyChanged(property);
    }
    PropertyNumber* RootNumber(const char* group, const char* name)
    {
        return static_cast<PropertyNumber*>(m_root->FindProperty(group, name));
    }
    // The one group "Perspective Camera" also holds the orbit and left camera's properties, so the
    // name has to carry the camera's own prefix.
    float Camera(const char* name) { return RootNumber("Perspective Camera", name)->GetChannelValue(0); }
    // x and y are raw mouse steps. Navigation counts 100 of them as 1.0, so a step of 10 enters
    // the expected values below as 0.1.
    static ViewportInput Input(std::initializer_list<int32_t> keys, int32_t x, int32_t y, bool first = false,
                               bool second = false, int32_t wheel = 0)
    {
        ViewportInput input(false, 0, false);
        for (int32_t key : keys) input.AddKey(key);
        input.SetMouseStep(x, y);
        input.m_firstButton = first;
        input.m_secondButton = second;
        input.m_wheel = wheel;
        return input;
    }

    TestRootNode* m_root = nullptr;
};

TEST_F(ViewportEditingTest, EveryNodeFindsTheLayersViewportCameraAndItsProperties)
{
    TransformEffect* node = Add(new TransformEffect());
    TransformEffect* shot = Add(new TransformEffect(SceneEffect::CAMERA, true));
    m_root->AddChildLink(node);
    m_root->AddChildLink(shot);
    Rebuild();

    SetCurrentCamera(BaseRootNode::CAMERA_ORBIT);
    // The plain node has no camera of its own; it reaches the one that the root's "Current Camera"
    // selects.
    EXPECT_EQ(node->GetViewportCamera(), m_root->GetEditorCamera(BaseRootNode::CAMERA_ORBIT));
    ViewportCameraProperties p;
    node->FindViewportCameraProperties(m_root->GetEditorCamera(BaseRootNode::CAMERA_ORBIT), p);
    EXPECT_EQ(p.position[0], RootNumber("Perspective Camera", "Orbit Camera Position X"));
    EXPECT_EQ(p.rotation[1], RootNumber("Perspective Camera", "Orbit Camera Rotation Y"));
    EXPECT_EQ(p.rotation[2], nullptr);
    EXPECT_EQ(p.zoomOrDistance, RootNumber("Perspective Camera", "Orbit Camera Distance"));

    // The orbit camera is still current here, so the answer follows the camera passed in. The same
    // p is reused, which means entries the left camera lacks must be cleared.
    node->FindViewportCameraProperties(m_root->GetEditorCamera(BaseRootNode::CAMERA_LEFT), p);
    EXPECT_EQ(p.position[2], RootNumber("Perspective Camera", "Left Camera Position Z"));
    EXPECT_EQ(p.rotation[0], nullptr);
    EXPECT_EQ(p.zoomOrDistance, RootNumber("Perspective Camera", "Left Camera Zoom"));

    // A scene camera with a distance answers its own transform, no bank.
    node->FindViewportCameraProperties(shot->Runtime(), p);
    EXPECT_EQ(p.position[1], shot->Number("Transform", "Position Y"));
    EXPECT_EQ(p.rotation[0], shot->Number("Transform", "Rotation Pitch"));
    EXPECT_EQ(p.rotation[2], nullptr);
    EXPECT_EQ(p.zoomOrDistance, shot->Number("Attributes", "Distance"));

    // Not a camera, or a node outside any layer: nothing.
    node->FindViewportCameraProperties(node->Runtime(), p);
    // p still held the scene camera's properties, so null also shows that a failed lookup empties
    // the result instead of leaving the old pointers.
    EXPECT_EQ(p.position[0], nullptr);
    TransformEffect loose;
    EXPECT_EQ(loose.GetViewportCamera(), nullptr);
    loose.FindViewportCameraProperties(m_root->GetEditorCamera(BaseRootNode::CAMERA_ORBIT), p);
    EXPECT_EQ(p.position[0], nullptr);
}

TEST_F(ViewportEditingTest, RootInputFliesTheFreeCamera)
{
    Rebuild();
    SetCurrentCamera(BaseRootNode::CAMERA_PERSPECTIVE);
    const float z = Camera("Perspective Camera Position Z");

    // Control dollies along the view (Control wins over Alt).
    ViewportInput dolly = Input({kControl, kAlt}, 0, 10, true);
    m_root->OnInput(&dolly);
    // The step of 10 counts as 0.1; times 2 and 2 again it takes 0.4 off Z. Alt with the first
    // button would have turned the camera, so the changed Z shows which key won.
    EXPECT_FLOAT_EQ(Camera("Perspective Camera Position Z"), z - 2.0f * 2.0f * 0.1f);

    // Shift alone moves nothing.
    ViewportInput shift = Input({kShift}, 10, 10, true);
    m_root->OnInput(&shift);
    EXPECT_FLOAT_EQ(Camera("Perspective Camera Position Z"), z - 0.4f);

    // Alt with the second button banks; a locked bank stays.
    ViewportInput bank = Input({kAlt}, 0, 4, false, true);
    m_root->OnInput(&bank);
    // The step of 4 counts as 0.04, and a quarter of it gives a bank of 0.01.
    EXPECT_FLOAT_EQ(Camera("Perspective Camera Rotation Z"), 0.25f * 0.04f);
    RootNumber("Perspective Camera", "Perspective Camera Rotation Z")->SetLocked(true);
    // The same input again would bring the bank to 0.02 if the lock were ignored.
    m_root->OnInput(&bank);
    EXPECT_FLOAT_EQ(Camera("Perspective Camera Rotation Z"), 0.25f * 0.04f);
}

TEST_F(ViewportEditingTest, RootInputOrbitsAndZoomsWithinTheirLimits)
{
    Rebuild();
    SetCurrentCamera(BaseRootNode::CAMERA_ORBIT);
    // The starting values are read rather than assumed, since the checks are about the change made
    // by each input.
    const float distance = Camera("Orbit Camera Distance");
    const float pitch = Camera("Orbit Camera Rotation X"), heading = Camera("Orbit Camera Rotation Y");
    ViewportInput turn = Input({kAlt}, 10, 20, true);
    m_root->OnInput(&turn);
    // The vertical step turns X and the horizontal one Y: 20 gives 0.25 x 0.2 = 0.05, and 10 gives
    // 0.025. Both are subtracted.
    EXPECT_FLOAT_EQ(Camera("Orbit Camera Rotation X"), pitch - 0.25f * 0.2f);
    EXPECT_FLOAT_EQ(Camera("Orbit Camera Rotation Y"), heading - 0.25f * 0.1f);
    EXPECT_FLOAT_EQ(Camera("Orbit Camera Distance"), distance);

    // A step this large would carry the distance far below zero, so the result is exactly the
    // lower limit.
    ViewportInput pullIn = Input({kControl}, 0, -100000, true);
    m_root->OnInput(&pullIn);
    EXPECT_FLOAT_EQ(Camera("Orbit Camera Distance"), 0.05f);

    // The left camera is orthographic: Control zooms, never below 0.001,
    // and needs no button.
    SetCurrentCamera(BaseRootNode::CAMERA_LEFT);
    ViewportInput zoomIn = Input({kControl}, 0, -100000, false, false, 0);
    zoomIn.m_wheel = 1; // Control only navigates with a button or the wheel
    // The one wheel unit only lets Control through. The much larger vertical step decides the
    // zoom; a positive wheel step by itself would have raised it.
    m_root->OnInput(&zoomIn);
    EXPECT_FLOAT_EQ(Camera("Left Camera Zoom"), 0.001f);
    // Alt pans it, locked or not.
    RootNumber("Perspective Camera", "Left Camera Position Y")->SetLocked(true);
    const float y = Camera("Left Camera Position Y");
    ViewportInput pan = Input({kAlt}, 0, 10);
    m_root->OnInput(&pan);
    // Orthographic navigation takes no lock flags, unlike the free and orbit modes, so the lock
    // set above does not hold the position.
    EXPECT_NE(Camera("Left Camera Position Y"), y);
}

TEST_F(ViewportEditingTest, TransformGizmoShowsHandlesPerModeAndEndsWithTheViewport)
{
    TransformEffect* node = Add(new TransformEffect());
    node->SetName("Box");
    m_root->AddChildLink(node);
    Rebuild();
    SetCurrentCamera(BaseRootNode::CAMERA_PERSPECTIVE);
    DragObjectManager& manager = node->GetDragObjectManager();

    // firstId is the id expected on the first handle, and handles leaves out the viewport
    // rectangle that follows them.
    struct Case {
        int32_t mode;
        int32_t firstId;
        int32_t handles;
    };
    for (const Case& c : {Case{TransformGizmo::kMove, 1, 3}, Case{TransformGizmo::kRotate, 4, 3},
                          Case{TransformGizmo::kScale, 7, 3}, Case{TransformGizmo::kUniformScale, 10, 1}}) {
        TransformGizmo::m_manipulatorMode = c.mode;
        node->DrawTransformGizmo();
        // One more than the handles, for the viewport rectangle. The node is drawn again for each
        // mode, so the count also shows that a draw replaces the previous objects: 3 + 1 = 4 for
        // rotate, not 8. ASSERT stops the test before an index beyond the list is used.
        ASSERT_EQ(manager.GetNumDragObjects(), c.handles + 1) << c.mode;
        EXPECT_EQ(manager.GetDragObject(0).m_id, c.firstId) << c.mode;
        EXPECT_EQ(manager.GetDragObject(c.handles).m_id, TransformGizmo::kViewportRectangleId);
    }
    EXPECT_EQ(manager.m_label, "node : Box ; camera : Perspective Camera");

    // Hidden: nothing at all.
    node->SetVisible(false);
    // The uniform scale draw left two objects behind, so zero means that a hidden node still
    // clears its list before it draws nothing.
    node->DrawTransformGizmo();
    EXPECT_EQ(manager.GetNumDragObjects(), 0);
    EXPECT_EQ(manager.GetNumLines(), 0);
}

TEST_F(ViewportEditingTest, ManipulationWritesUnlockedTransformProperties)
{
    TransformEffect* node = Add(new TransformEffect());
    m_root->AddChildLink(node);
    Rebuild();
    auto value = [&](const char* name) { return node->Number("Transform", name)->GetChannelValue(0); };

    ViewportInput sideways = Input({}, 10, 0, true);
    node->ManipulateTransform(sideways, nullptr);
    // The step of 10 counts as 0.1 and is doubled by the speed; the sign is reversed, so dragging
    // to the right lowers X here.
    EXPECT_FLOAT_EQ(value("Position X"), -0.1f * 2.0f);

    node->Number("Transform", "Position Y")->SetLocked(true);
    ViewportInput up = Input({}, 0, 10, false, true);
    node->ManipulateTransform(up, nullptr);
    EXPECT_FLOAT_EQ(value("Position Y"), 0.0f);

    // Uniform scale keeps the proportions: (2, 1, 0.5) by a step of 1.
    TransformGizmo::m_manipulatorMode = TransformGizmo::kUniformScale;
    // Scale Y keeps its default of 1, which completes the (2, 1, 0.5) above.
    node->Number("Transform", "Scale X")->SetChannelValue(2.0f, 0);
    node->Number("Transform", "Scale Z")->SetChannelValue(0.5f, 0);
    ViewportInput grow = Input({}, 50, 0, true); // 0.5 x speed 2
    node->ManipulateTransform(grow, nullptr);
    // X takes the step of 1 and goes from 2 to 3, a factor of 1.5. The same factor brings Y from 1
    // to 1.5 and Z from 0.5 to 0.75.
    EXPECT_FLOAT_EQ(value("Scale X"), 3.0f);
    EXPECT_FLOAT_EQ(value("Scale Y"), 1.5f);
    EXPECT_FLOAT_EQ(value("Scale Z"), 0.75f);
}

// Fixed times that differ from each other, so a test can tell from the recorded number which of
// the two was used.
class FixedRenderContext : public RootRenderContext {
public:
    double GetCurrentTime() const override { return 1.5; }
    double GetFrameTime() const override { return 2.25; }
    void SetMousePosition(float, float) override {}
};

class RenderingRootNode : public TestRootNode {
public:
    // The context is a member, so the pointer stays valid for as long as the node lives.
    RootRenderContext* GetRenderContext() override { return &m_context; }
    FixedRenderContext m_context;
};

TEST_F(ViewportEditingTest, PostRenderRecordsTheActiveCameraAndTheLayersFrameTime)
{
    Layer* other = NewLayer("Rendered");
    RenderingRootNode* root = Add(new RenderingRootNode(), 0, -100, nullptr, other);
    other->RebuildNodeMaps();
    root->RebuildGraph();
    FrameRenderInfo info;
    root->PostRender(info);
    // No test code chose a camera for this root, so the orbit camera is the one it starts with.
    EXPECT_EQ(info.m_activeCamera, root->GetEditorCamera(BaseRootNode::CAMERA_ORBIT));
    // The frame time 2.25 is stored times 100. The current time of 1.5 would have given 150.
    EXPECT_DOUBLE_EQ(other->GetLastRenderedTime(), 225.0);

    // Without a render context nothing is recorded.
    FrameRenderInfo plain;
    m_root->PostRender(plain);
    EXPECT_EQ(plain.m_activeCamera, nullptr);
    EXPECT_DOUBLE_EQ(m_layer->GetLastRenderedTime(), 0.0);
}

// Hits the gizmo parts listed; draws nothing.
class HitRenderer : public SG::EditorObjectRenderer {
public:
    // Answers by part number alone and ignores the mouse position and the matrix, so a test
    // decides what lies under the mouse by filling m_hits.
    bool HitTestPart(SG::RenderContext*, const Tessarine::Core::Vector2&, const Tessarine::Core::Matrix44&, int32_t part,
                     int32_t) override
    {
        return m_hits.count(part) > 0;
    }
    void DrawCone(SG::RenderContext*, const Tessarine::Core::Matrix44&, const float*) override {}
    void DrawBox(SG::RenderContext*, const Tessarine::Core::Matrix44&, const float*) override {}
    void DrawLines(SG::RenderContext*, const Tessarine::Core::Matrix44&, const float*, const float*, int32_t) override {}
    std::set<int32_t> m_hits;
};

class GizmoRootScene : public CpuRootScene {
public:
    // The renderer is reference counted: this gives back the reference held since it was created,
    // instead of deleting it.
    ~GizmoRootScene() override { m_renderer->Release(); }
    SG::EditorObjectRenderer* GetEditorObjectRenderer() override { return m_renderer; }
    HitRenderer* m_renderer = new HitRenderer();
};

// A camera at the origin looking along +Z.
class GizmoRenderContext : public FixedRenderContext {
public:
    // The view is the identity, and the clipping planes at 0.1 and 100 enclose the test node at Z
    // = 10. UpdateViewMatrices comes last because it works from the view and projection set before
    // it.
    GizmoRenderContext()
    {
        m_scene.m_view.SetIdentity();
        m_scene.m_projection.SetPerspectiveFovLH(1.0f, 1.0f, 0.1f, 100.0f);
        m_scene.UpdateViewMatrices();
    }
    SG::RenderContext* GetSceneContext() override { return &m_scene; }
    SG::RenderContext m_scene;
};

// Gives the root a scene and a render context without a real renderer. Both are members, so tests
// can reach into them to choose hits and compare matrices.
class GizmoRootNode : public BaseRootNode {
public:
    RootScene* GetRuntimeScene() override { return &m_rootScene; }
    RootRenderContext* GetRenderContext() override { return &m_context; }
    GizmoRootScene m_rootScene;
    GizmoRenderContext m_context;
};

// One selected node straight ahead of the camera, with the X handle reported as hit. Each test
// then changes one condition and checks whether a drag still writes to the node.
class GizmoDragTest : public LayerFixture {
protected:
    void SetUp() override
    {
        LayerFixture::SetUp();
        auto* segment = new TimeSegment();
        segment->SetRange(0, 1000);
        m_layer->GetTime().AddSegment(segment);
        m_root = Add(new GizmoRootNode(), 0, -100);
        // Flat() is called from SetUp, not from a constructor, so the override in FlatGizmoTest
        // already takes effect.
        m_node = Add(new TransformEffect(SceneEffect::PLAIN, false, Flat()));
        m_node->m_transformKind = Flat() ? 2 : 1;
        Set("Position Z", 10.0f);
        m_root->AddChildLink(m_node);
        m_layer->RebuildNodeMaps();
        m_root->RebuildGraph();
        // Reached only after the graph is rebuilt; the end matches the layer's segment of 0 to
        // 1000.
        m_node->Runtime()->m_endTime = 1000;
        // Only a selected node is dragged; the test that clears the selection sees no movement.
        m_document->SetSelection(m_node);
        TransformGizmo::m_manipulatorMode = TransformGizmo::kMove;
        m_root->m_rootScene.m_renderer->m_hits = {3}; // the X axis of the move gizmo
    }
    virtual bool Flat() const { return false; }
    void Set(const char* name, float value) { m_node->Number("Transform", name)->SetChannelValue(value, 0); }
    float Get(const char* name) { return m_node->Number("Transform", name)->GetChannelValue(0); }
    // The move is given by the drag points, not by a mouse step. Only the second point is set, so
    // toX alone makes the distance, along X unless a test also sets m_y.
    ViewportInput Drag(float toX)
    {
        ViewportInput input(false, 0, false);
        input.m_firstButton = true;
        input.m_dragPoints[1].m_x = toX;
        return input;
    }

    GizmoRootNode* m_root = nullptr;
    TransformEffect* m_node = nullptr;
};

TEST_F(GizmoDragTest, HoveredMoveHandleDragsThePositionAlongItsAxis)
{
    EXPECT_EQ(m_root->PickAt(0.0f, 0.0f), 0);
    EXPECT_FLOAT_EQ(Get("Position X"), 0.0f); // hovering writes nothing

    // The host continues a drag with kept state: the drag starts from the
    // position the node had.
    ViewportInput drag = Drag(0.1f);
    m_root->OnViewportInput(drag);
    EXPECT_EQ(m_root->GetHoveredHandle(), 0);
    // Only the direction is checked, because the amount depends on the perspective and the node's
    // depth.
    EXPECT_GT(Get("Position X"), 0.0f);
    EXPECT_FLOAT_EQ(Get("Position Y"), 0.0f);
    EXPECT_FLOAT_EQ(Get("Position Z"), 10.0f);
    // The working vector holds the Z of 10 that the node had before the drag; a drag begun from
    // zero would show 0 here.
    EXPECT_FLOAT_EQ(m_node->m_manipulation[2], 10.0f);
}

TEST_F(GizmoDragTest, LockedOrUnselectedOrNavigatingNodesAreNotDragged)
{
    m_node->Number("Transform", "Position X")->SetLocked(true);
    ViewportInput drag = Drag(0.1f);
    m_root->OnViewportInput(drag);
    EXPECT_EQ(m_root->GetHoveredHandle(), -1); // the locked axis is hidden
    EXPECT_FLOAT_EQ(Get("Position X"), 0.0f);

    // The lock is taken off first, so Alt alone is left to stop the drag: with it the input
    // belongs to the camera.
    m_node->Number("Transform", "Position X")->SetLocked(false);
    ViewportInput navigate = Drag(0.1f);
    navigate.AddKey(kAlt);
    m_root->OnViewportInput(navigate);
    EXPECT_FLOAT_EQ(Get("Position X"), 0.0f);

    m_document->ClearSelection();
    // This is the first drag again, now with no lock and no Alt, so only the missing selection can
    // hold the node still.
    m_root->OnViewportInput(drag);
    EXPECT_FLOAT_EQ(Get("Position X"), 0.0f);
}

// A flat node: its gizmos work in a 2 x 2 orthographic screen space.
class FlatGizmoTest : public GizmoDragTest {
protected:
    bool Flat() const override { return true; }
};

TEST_F(FlatGizmoTest, EachModeHoversAndDragsItsOwnValues)
{
    struct Case {
        int32_t mode;
        int32_t part;   // the renderer's gizmo part hit
        int32_t handle; // the handle it answers
        // The second name is null where a handle writes a single property.
        const char* changed[2];
    };
    const Case cases[] = {
        {TransformGizmo::kMove, 31, 0, {"Position X", nullptr}},
        {TransformGizmo::kMove, 32, 1, {"Position Y", nullptr}},
        {TransformGizmo::kMove, 33, 2, {"Position X", "Position Y"}},
        {TransformGizmo::kRotate, 34, 0, {"Rotation", nullptr}},
        {TransformGizmo::kScale, 36, 1, {"Scale X", "Scale Y"}},
        {TransformGizmo::kUniformScale, 35, 0, {"Scale X", "Scale Y"}},
    };
    // Position Z, Rotation Bank and Scale Z appear in no case, so they must keep their values in
    // every mode.
    const char* const all[] = {"Position X", "Position Y", "Position Z", "Rotation", "Rotation Bank", "Scale X",
                               "Scale Y", "Scale Z"};
    SG::RenderContext& scene = m_root->m_context.m_scene;
    // Copied before any gizmo work, as the reference for the check that ends each case.
    const Tessarine::Core::Matrix44 view = scene.m_view, projection = scene.m_projection;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        // The cases share one node, so each starts from fresh values. rfind with position 0 tests
        // for a name that begins with "Scale": those start at 1, the others at 0.
        for (const char* name : all) Set(name, std::string(name).rfind("Scale", 0) == 0 ? 1.0f : 0.0f);
        Set("Position Z", 10.0f);
        TransformGizmo::m_manipulatorMode = c.mode;
        m_root->m_rootScene.m_renderer->m_hits = {c.part};
        EXPECT_EQ(m_root->PickAt(0.0f, 0.0f), c.handle);
        ViewportInput drag = Drag(0.1f);
        // The drag is diagonal, so a handle for one axis that also wrote the other would be
        // caught: part 31 must leave Position Y at 0.
        drag.m_dragPoints[1].m_y = 0.1f;
        m_root->OnViewportInput(drag);
        for (const char* name : all) {
            const std::string n = name;
            // The null checks come first because a std::string must not be compared with a null
            // pointer.
            const bool expected = (c.changed[0] && n == c.changed[0]) || (c.changed[1] && n == c.changed[1]);
            const float before = n.rfind("Scale", 0) == 0 ? 1.0f : n == "Position Z" ? 10.0f : 0.0f;
            // The comparison is exact: an untouched property must equal its start value to the
            // last bit, while any difference counts as changed.
            EXPECT_EQ(Get(name) != before, expected) << name;
        }
        // The camera's matrices are back after the gizmo work.
        EXPECT_EQ(std::memcmp(scene.m_view.m, view.m, sizeof(view.m)), 0);
        EXPECT_EQ(std::memcmp(scene.m_projection.m, projection.m, sizeof(projection.m)), 0);
    }
    // Both scales follow one factor, and the working vector keeps them.
    EXPECT_FLOAT_EQ(Get("Scale X"), Get("Scale Y"));
    EXPECT_FLOAT_EQ(m_node->m_manipulation[0], Get("Scale X"));
    EXPECT_FLOAT_EQ(m_node->m_manipulation[2], 0.0f);
}

TEST_F(FlatGizmoTest, LockedAxisIsLeftAlone)
{
    m_node->Number("Transform", "Position X")->SetLocked(true);
    m_root->m_rootScene.m_renderer->m_hits = {31};
    EXPECT_EQ(m_root->PickAt(0.0f, 0.0f), BaseRootNode::kNoHandle); // the locked handle is hidden
    ViewportInput drag = Drag(0.1f);
    m_root->OnViewportInput(drag);
    EXPECT_FLOAT_EQ(Get("Position X"), 0.0f);

    // Moving on both axes still leaves the locked one where it is.
    m_root->m_rootScene.m_renderer->m_hits = {33};
    // The handle for both axes stays visible, because Position Y is still free to move.
    EXPECT_EQ(m_root->PickAt(0.0f, 0.0f), 2);
    ViewportInput both = Drag(0.1f);
    both.m_dragPoints[1].m_y = 0.1f;
    m_root->OnViewportInput(both);
    EXPECT_FLOAT_EQ(Get("Position X"), 0.0f);
    EXPECT_NE(Get("Position Y"), 0.0f);

    TransformGizmo::m_manipulatorMode = TransformGizmo::kScale;
    m_node->Number("Transform", "Scale Y")->SetLocked(true);
    m_root->m_rootScene.m_renderer->m_hits = {36};
    // This handle writes both scales, so locking Scale Y is enough to hide it, and Scale X stays
    // at 1 as well.
    EXPECT_EQ(m_root->PickAt(0.0f, 0.0f), BaseRootNode::kNoHandle);
    ViewportInput scale = Drag(0.1f);
    m_root->OnViewportInput(scale);
    EXPECT_FLOAT_EQ(Get("Scale X"), 1.0f);
    EXPECT_FLOAT_EQ(Get("Scale Y"), 1.0f);
}

TEST_F(GizmoDragTest, FlatNodeWithoutRotationTurnsItsBank)
{
    // Flat() is false in this fixture, so the node was built without a "Rotation" property; the
    // flat kind is set by hand afterwards.
    m_node->m_transformKind = 2;
    TransformGizmo::m_manipulatorMode = TransformGizmo::kRotate;
    m_root->m_rootScene.m_renderer->m_hits = {34};
    EXPECT_EQ(m_root->PickAt(0.0f, 0.0f), 0);
    ViewportInput drag = Drag(0.1f);
    m_root->OnViewportInput(drag);
    EXPECT_NE(Get("Rotation Bank"), 0.0f);
    EXPECT_FLOAT_EQ(Get("Rotation Pitch"), 0.0f);
    EXPECT_FLOAT_EQ(Get("Rotation Heading"), 0.0f);
}

} // namespace
} // namespace GraphTest
