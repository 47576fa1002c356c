/*
 * Tests the scene's camera choice and setup, its searches through the node tree, the two counts of
 * a render job and the camera's layer and projection rules. The fixture builds a small tree of
 * three cameras below one group, and its tests change ranges, flags and links and then search
 * again. Searches take seconds, whereas time bars and the traversal time are in hundredths of a
 * second, so a bar ending at 100 ends at 1 s. Tests that read world matrices prepare the tree
 * first, since defaults set on envelopes must be evaluated into them.
 */
#include "SceneGraphTestSupport.h"
#include "core/math/MatrixFunctions.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/RenderJob.h"
#include "scenegraph/SceneGetNodeInstancesTraversal.h"
#include "support/LogCapture.h"

#include <vector>

using namespace SgTest;

namespace {

// Reports its destruction through an integer owned by the test, because the job itself can no
// longer be asked once it is deleted.
class CountingJob : public RenderJob {
public:
    explicit CountingJob(int* destroyed) : m_destroyed(destroyed) {}
    ~CountingJob() override { ++*m_destroyed; }
    int* m_destroyed;
};

// Holds one group with three cameras. Two share the top priority of 5, so the order in which they
// are added decides between them.
class CameraChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list type is spelled out because the addresses are of different types, Node and
        // TestCamera, and would not deduce to one.
        for (Core::BaseNode* n : std::initializer_list<Core::BaseNode*>{&group, &low, &high, &equal})
            Always(*n);
        Always(*scene.GetRoot());
        scene.GetRoot()->AddChild(&group);
        group.AddChild(&low);
        group.AddChild(&high);
        group.AddChild(&equal);
    }

    Scene scene;
    Node group;
    TestCamera low{1.0f}, high{5.0f}, equal{5.0f};
};

} // namespace

TEST(SceneGraphSceneTest, Defaults)
{
    Scene scene;
    EXPECT_EQ(scene.GetRoot()->GetName(), "Scene Root");
    EXPECT_EQ(scene.GetRoot()->GetImportIdText(), "-1");
    EXPECT_EQ(scene.m_aspectRatio, 1.7778f);
    // The default is the rounded literal 1.7778, not the exact quotient 1.77777..., and the two
    // must not be taken for each other in a comparison.
    EXPECT_NE(scene.m_aspectRatio, 16.0f / 9.0f);
    EXPECT_EQ(scene.GetActiveCamera(0.0f, 0), nullptr);
}

TEST_F(CameraChoiceTest, HighestPriorityInRangeWins)
{
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &high); // equal priority: the first offered stays

    high.m_endTime = 100; // out of range after 1 s
    EXPECT_EQ(scene.FindActiveCamera(2.0f, 0), &equal);
    // This flag takes a camera out of the competition although it is active and in range, leaving
    // priority 1 to win.
    equal.m_notActiveCandidate = 1;
    EXPECT_EQ(scene.FindActiveCamera(2.0f, 0), &low);
    low.m_active = 0;
    // Nobody competes: the first camera of the tree, ranges ignored.
    EXPECT_EQ(scene.FindActiveCamera(2.0f, 0), &low);

    // Below the root cameras are asked with key 0.
    low.m_active = 1;
    // The camera's key 2 does not match the 0 used below the root, even though the search asks for
    // 2. With the others already ruled out, nobody competes and the first camera is returned
    // again.
    low.m_cameraKey = 2;
    EXPECT_EQ(scene.FindActiveCamera(2.0f, 2), &low); // only as the default

    // The override is returned without a competition: this camera is still marked as no candidate.
    scene.m_cameraOverride = &equal;
    EXPECT_EQ(scene.GetActiveCamera(2.0f, 0), &equal);
}

TEST_F(CameraChoiceTest, OutOfRangeGroupHidesItsCameras)
{
    // The group's bar runs from 10 s to 20 s. At 1 s its cameras are not considered, whatever
    // their own bars say, so priority 0.5 beats 5; at 15 s the group takes part again.
    group.m_startTime = 1000;
    group.m_endTime = 2000;
    Node other;
    TestCamera lone(0.5f);
    Always(other);
    Always(lone);
    scene.GetRoot()->AddChild(&other);
    other.AddChild(&lone);
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &lone);
    EXPECT_EQ(scene.FindActiveCamera(15.0f, 0), &high);
}

// The first camera of the tree is kept between searches; every change of a
// list of children finds it again.
TEST_F(CameraChoiceTest, TheDefaultCameraFollowsEveryChangeOfTheHierarchy)
{
    // With no active camera every search falls back to the first camera of the tree, which is the
    // kept value this test is about.
    for (TestCamera* camera : {&low, &high, &equal}) camera->m_active = 0;
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &low);

    group.RemoveChild(&low);
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &high);
    // The cameras still hang below the detached group, but they are no longer in the scene, so the
    // kept camera must be dropped.
    scene.GetRoot()->RemoveChild(&group);
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), nullptr);

    // A camera deep below plain nodes, then the group again before it.
    Node outer, inner;
    TestCamera deep(2.0f);
    deep.m_active = 0;
    for (Core::BaseNode* n : std::initializer_list<Core::BaseNode*>{&outer, &inner, &deep}) Always(*n);
    scene.GetRoot()->AddChild(&outer);
    outer.AddChild(&inner);
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), nullptr);
    // The change happens two levels below the root, so watching the root's own list of children
    // would not be enough.
    inner.AddChild(&deep);
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &deep);
    deep.m_active = 1;
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &deep);
    deep.m_active = 0;

    // The positions take effect only when the children are sorted. Until then the group stays
    // where AddChild appended it, behind the outer branch.
    outer.SetGraphPosition(0, 10);
    group.SetGraphPosition(0, 0);
    scene.GetRoot()->AddChild(&group);
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &deep) << "added after the camera's branch";
    scene.GetRoot()->SortChildrenByGraphPosition();
    // The group comes first now, and its first camera is the one of priority 5, because the low
    // one was removed earlier.
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &high) << "sorted before it";

    group.ClearChildren();
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &deep);
    {
        TestCamera brief(1.0f);
        Always(brief);
        brief.m_active = 0;
        group.AddChild(&brief);
        EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &brief);
        // Unlinks the camera before it goes out of scope; the next search must not return the kept
        // pointer to it.
        group.ClearChildren();
    }
    EXPECT_EQ(scene.FindActiveCamera(1.0f, 0), &deep);
    // The outer branch is made of locals that are destroyed before the fixture's scene, so the
    // root lets go of it here.
    scene.GetRoot()->ClearChildren();
}

TEST_F(CameraChoiceTest, SetupCameraWritesTheContext)
{
    // The camera sits at z = -10 inside a group at x = 2, so its world position is (2, 0, -10).
    high.GetTransformEnvelope(Node::kPositionZ)->SetDefault(-10.0f);
    group.GetTransformEnvelope(Node::kPositionX)->SetDefault(2.0f);
    Prepare(*scene.GetRoot());
    RenderContext context;
    context.m_time = context.m_absoluteTime = 1.0f;
    // A jitter in the context must reach the chosen camera as its projection offset.
    context.m_projectionJitter[0] = 0.25f;
    scene.SetupCamera(1.5f, &context);
    EXPECT_EQ(context.m_camera, &high);
    // The camera gets the aspect ratio passed to SetupCamera, not the scene's own default.
    EXPECT_EQ(high.m_lastAspect, 1.5f);
    EXPECT_FLOAT_EQ(high.m_projectionOffset[0], 0.25f);
    EXPECT_FLOAT_EQ(context.m_cameraPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(context.m_cameraPosition.z, -10.0f);
    EXPECT_FLOAT_EQ(context.m_nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(context.m_farPlane, 50.0f);
    // The camera's view maps its own position to the origin.
    Core::Vector3 p(2.0f, 0.0f, -10.0f);
    Core::TransformCoord(p, p, context.m_view);
    EXPECT_NEAR(p.Length(), 0.0f, 1e-5f);
    ExpectMatrixNear(context.m_previousView, Core::Matrix44()); // first frame: identity
    ExpectMatrixNear(context.m_viewProjection, context.m_view * context.m_projection);

    // A copy is needed because the next SetupCamera overwrites the context's view.
    const Core::Matrix44 firstView = context.m_view;
    group.GetTransformEnvelope(Node::kPositionX)->SetDefault(4.0f);
    scene.SetupCamera(1.5f, &context);
    ExpectMatrixNear(context.m_previousView, firstView);
    EXPECT_FLOAT_EQ(context.m_cameraPosition.x, 4.0f);
}

TEST(SceneGraphSceneTest, InstancesOfANodeAtATime)
{
    Scene scene;
    Node a, b;
    Node target;
    for (Node* n : {scene.GetRoot(), &a, &b, &target})
        Always(*n);
    a.GetTransformEnvelope(Node::kPositionY)->SetDefault(1.0f);
    b.GetTransformEnvelope(Node::kPositionY)->SetDefault(2.0f);
    scene.GetRoot()->AddChild(&a);
    scene.GetRoot()->AddChild(&b);
    // The same node hangs below two parents, so one object has two instances in the tree, each
    // with its own parent and placement.
    a.AddChild(&target);
    b.AddChild(&target);
    Prepare(*scene.GetRoot());
    RenderContext context;
    ManagerRef manager;
    // Runs a frame at 0.5 s so that the parents' matrices hold their heights; the visit below uses
    // the same moment, written as 50.
    RunFrame(*scene.GetRoot(), context, manager, 0.5f);

    SceneGetNodeInstancesTraversal gizmo(&target);
    scene.VisitActive(0, &gizmo, 50);
    ASSERT_EQ(gizmo.m_instances.GetCount(), 2);
    EXPECT_EQ(gizmo.m_instances[0].parent, &a);
    EXPECT_EQ(gizmo.m_instances[1].parent, &b);
    EXPECT_EQ(gizmo.m_instances[1].time, 50);
    // Row 3 holds the translation, so element [3][1] is the parent's height and tells the two
    // instances apart.
    EXPECT_FLOAT_EQ(gizmo.m_instances[0].parentLocal.m[3][1], 1.0f);
    EXPECT_FLOAT_EQ(gizmo.m_instances[1].parentLocal.m[3][1], 2.0f);

    target.m_endTime = 10;
    // A fresh traversal, since the first one still holds its two instances. The target's bar now
    // ends at 0.1 s, before the visited time.
    SceneGetNodeInstancesTraversal late(&target);
    scene.VisitActive(0, &late, 50);
    EXPECT_EQ(late.m_instances.GetCount(), 0);
}

TEST(SceneGraphSceneTest, ShadowCastingLightsGrowWithTheTree)
{
    Scene scene;
    // Sized once and never grown: the tree holds the addresses of the elements, which a
    // reallocation would invalidate.
    std::vector<LightNode> lights(40);
    for (size_t i = 0; i < lights.size(); ++i) {
        Always(lights[i]);
        // Every fourth light casts no shadow, which leaves 30 of the 40 as casters.
        lights[i].m_castsShadows = i % 4 != 3;
        if (i == 0)
            scene.GetRoot()->AddChild(&lights[0]);
        else
            lights[i - 1].AddChild(&lights[i]); // a chain: children of every light are visited
    }
    lights[0].m_startTime = 500; // out of range, but its subtree is still visited
    lights[0].m_endTime = 600;
    lights[1].m_enabled = 0;
    DynamicArray<LightNode*> casters;
    scene.CollectShadowCastingLights(scene.GetRoot(), 1.0f, casters);
    EXPECT_EQ(casters.GetCount(), 28); // 30 casters less the two above
    // The first two lights are left out themselves, yet the third is reached through them, so
    // rejecting a light does not end the descent.
    EXPECT_EQ(casters[0], &lights[2]);
}

TEST(SceneGraphRenderJobTest, UsageAndReferences)
{
    // Captures the failed check that the surplus ReleaseUsage reports, so that its record can be
    // examined.
    TessTest::LogCapture log(true);
    int destroyed = 0;
    auto* job = new CountingJob(&destroyed);
    EXPECT_EQ(job->GetPriority(), 100);
    job->AddUsage();
    job->AddUsage();
    job->ReleaseUsage();
    job->ReleaseUsage();
    EXPECT_EQ(job->GetUsageCount(), 0u);
    job->ReleaseUsage(); // below zero: reported, no underflow
    EXPECT_EQ(job->GetUsageCount(), 0u);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].condition, "m_usageRefCount > 0");
    EXPECT_EQ(log.Records()[0].file, "RenderJob");

    // The usage count never deletes; references do.
    job->AddRef();
    EXPECT_EQ(job->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(job->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(SceneGraphCameraTest, LayersAndProjectionOffset)
{
    TestCamera camera;
    BaseNode layerA, layerB;
    // With both lists empty every layer is drawn, and so is a null layer.
    EXPECT_TRUE(camera.RendersLayer(nullptr, 0));
    EXPECT_TRUE(camera.RendersLayer(&layerA, 0));
    camera.m_excludedObjects.AddLink(&layerA);
    EXPECT_FALSE(camera.RendersLayer(&layerA, 0));
    EXPECT_TRUE(camera.RendersLayer(&layerB, 0));
    // Once something is included, only included layers are drawn. Inclusion also outweighs
    // exclusion: the first layer is now in both lists and is drawn, while the second is in neither
    // and is not.
    camera.m_includedObjects.AddLink(&layerA);
    EXPECT_TRUE(camera.RendersLayer(&layerA, 0));
    EXPECT_FALSE(camera.RendersLayer(&layerB, 0));

    NodeInputList inputs;
    camera.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Included Objects");
    EXPECT_STREQ(inputs[1]->GetName(), "Excluded Objects");
    EXPECT_STREQ(inputs[2]->GetName(), "Transform Modifiers");

    camera.m_projection.SetScale(2, 2, 1);
    // The offset goes into the translation row of the projection and leaves the scale of 2 alone.
    camera.SetProjectionOffset(0.5f, -0.5f, 0.0f);
    EXPECT_FLOAT_EQ(camera.m_projection.m[3][0], 0.5f);
    EXPECT_FLOAT_EQ(camera.m_projection.m[0][0], 2.0f);

    // Update moves this frame's matrices into the previous ones.
    RenderContext context;
    ManagerRef manager;
    Always(camera);
    camera.m_view.SetTranslation(1, 2, 3);
    camera.Update(nullptr, &context, manager.get());
    EXPECT_FLOAT_EQ(camera.m_previousView.m[3][2], 3.0f);
    // While the offset (the antialiasing's jitter of this frame) is still in
    // place, the frame after reprojects through the projection without it.
    EXPECT_FLOAT_EQ(camera.m_previousProjection.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(camera.m_previousProjection.m[0][0], 2.0f);
    // A projection made again since the offset is kept as it is.
    camera.m_projection.SetScale(3, 3, 1);
    // A value different from the offset of 0.5 marks this as a new projection. Taking the old
    // offset out of it would leave -0.25 instead of 0.25.
    camera.m_projection.m[3][0] = 0.25f;
    camera.Update(nullptr, &context, manager.get());
    EXPECT_FLOAT_EQ(camera.m_previousProjection.m[3][0], 0.25f);
    EXPECT_FLOAT_EQ(camera.m_previousProjection.m[0][0], 3.0f);
}
