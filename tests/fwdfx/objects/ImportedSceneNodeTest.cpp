// The imported scene node: its clock (loop, speed, one shot, frame-rate
// locking), the sub-nodes it builds from a LightWave scene (copies, keys,
// links, layout, what survives a rebuild), the per-object settings groups,
// the document nodes made from a scene, and the bake to OBJ and MDD, read
// back by assimp and by the engine's point-cache reader.

#include "ResourceTestSupport.h"
#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/system/Ref.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/objects/ObjectNodeMaterials.h"
#include "fwdfx/objects/FwdScene.h"
#include "fwdfx/objects/SceneBake.h"
#include "fwdfx/resources/FwdSceneResource.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/MaterialOverlay.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "resource/MDDFile.h"
#include "resource/lightwave/LwsScene.h"
#include "fwd/cameras/CameraNode.h"
#include "core/renderer/BaseTexture.h"
#include "fwd/lights/LightNode.h"
#include "fxbase/effect/Instance.h"
#include "resource/Material.h"
#include "resource/MaterialNode.h"
#include "resource/Object.h"
#include "resource/SubMaterial.h"
#include "scenegraph/cameras/LwCameraNode.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/gpu/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Tessarine;
using namespace TessTest;
using FwdFX::FwdScene;

namespace {

// Drives scene nodes through their property texts and actions, then reads the result from the
// clock, the sub-node records, the copies behind those records and the files written. The GPU
// fixture writes small scenes beside a copy of the cube; LoadScene imports one, NewNode shows it
// and Copy reaches the scene node behind a sub-node's key. Setting "Lightwave Scene" rebuilds the
// sub-nodes, even with the same id, so records, groups and copies must be looked up again after
// it. A test releases the nodes it made, at its end or as soon as a layer has taken them.
const char* const kCube = "/usr/share/assimp/models/LWS/simple_cube.lwo";

// A node made alone, with the text set and reported to it.
void Set(FwdScene& node, const char* name, const std::string& text)
{
    // A fatal failure leaves this helper but not the calling test, which goes on with the property
    // unset.
    ASSERT_TRUE(FXBase::SetNodePropertyText(&node, "Attributes", name, text)) << name;
}

TEST(ImportedSceneNodeTest, TheClockLoopsTheSceneAsTheSettingsSay)
{
    // The clock's track has two keys, the first at time 0. The key fields describe the second one:
    // how long a loop lasts and which scene time it ends on. The step is the quantiser's, in
    // seconds, and 0 when the clock is not locked.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> settings;
        float keyTime, keyValue;
        int32_t behaviour;
        float step;
    };
    // A loop from 20 to 10 lasts 10 s and ends on scene time 10, so it plays backwards. A Playback
    // Speed of 2 stretches the loop to 200 s but still ends on 100: the number multiplies the
    // duration. A locked rate gives a step of one divided by the rate, so the default of 25 gives
    // 0.04; a rate of 0 counts as 1.
    const Case cases[] = {
        {"defaults", {}, 100, 100, Core::kKeyframeRepeat, 0},
        {"backwards", {{"Loop Start", "20"}, {"Loop End", "10"}}, 10, 10, Core::kKeyframeRepeat, 0},
        {"twice as slow", {{"Playback Speed", "2"}}, 200, 100, Core::kKeyframeRepeat, 0},
        {"one shot", {{"Loop Mode", "1"}}, 100, 100, Core::kKeyframeConstant, 0},
        {"locked at 0", {{"Lock to Frame Rate", "1"}, {"Locked Frame Rate", "0"}}, 100, 100, 2, 1.0f},
        {"locked at 1", {{"Lock to Frame Rate", "1"}, {"Locked Frame Rate", "1"}}, 100, 100, 2, 1.0f},
        {"locked at 25", {{"Lock to Frame Rate", "1"}}, 100, 100, 2, 0.04f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* node = new FwdScene();
        for (const auto& [name, value] : c.settings) Set(*node, name, value);
        FXBase::UpdateContext context;
        // The track is read after an update, once the settings are in the clock.
        node->Update(context);
        const Core::Keyframe* track = node->GetRoot().m_timeController.GetTrack();
        ASSERT_NE(track, nullptr);
        // Asserted, not expected, because key 1 is read below.
        ASSERT_EQ(track->GetNumKeys(), 2u);
        EXPECT_EQ(track->GetKey(0)->GetFTime(), 0.0f);
        EXPECT_NEAR(track->GetKey(1)->GetFTime(), c.keyTime, 1e-4);
        EXPECT_NEAR(track->GetKey(1)->m_values[0], c.keyValue, 1e-4);
        // The same behaviour is wanted before the first key and after the last, so a loop repeats
        // in both directions and a one shot holds its end values.
        EXPECT_EQ(track->GetPreBehaviour(), c.behaviour);
        EXPECT_EQ(track->GetPostBehaviour(), c.behaviour);
        EXPECT_NEAR(node->GetQuantiser().m_step, c.step, 1e-6);
        // The quantiser is linked into the clock once, however often it is written.
        node->Update(context);
        EXPECT_EQ(node->GetRoot().m_timeController.GetNumLinks(), 1u);
        // The scene's time at 55 s of layer time: half way through the
        // sixth backward loop, or a quarter through the slow one.
        node->GetRoot().m_timeController.Evaluate(55.0f);
        // Five loops of 10 s leave 5 s, counted down from 20: 15. The comparison needs a
        // std::string, since two plain pointers would be compared by address.
        if (std::string(c.what) == "backwards") {
            EXPECT_NEAR(node->GetRoot().m_timeController.GetValue(), 15.0f, 1e-3);
        }
        // 55 s of a loop of 200 s is 0.275 of it; times the 100 s of scene time this is 27.5.
        if (std::string(c.what) == "twice as slow") {
            EXPECT_NEAR(node->GetRoot().m_timeController.GetValue(), 27.5f, 1e-3);
        }
        node->Release();
    }
}

TEST(ImportedSceneNodeTest, PropertiesActionsAndDescriptionWithoutAScene)
{
    // Made without a document, so what is read here are the node's own defaults.
    auto* node = new FwdScene();
    EXPECT_EQ(node->GetName(), "Scene");
    EXPECT_EQ(node->GetNodeShape(), 11);
    EXPECT_STREQ(node->GetTypeName(), "LWS Scene");
    EXPECT_EQ(node->GetDescription(), "");
    std::vector<FXBase::NodeAction> actions;
    node->ListActions(actions);
    // The indices 0 and 3 are used below, so the count must hold first.
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].m_name, "Create Nodes from Scene");
    EXPECT_EQ(actions[3].m_name, "Bake Scene to OBJ and MDD");
    EXPECT_EQ(actions[0].m_value, 1);
    EXPECT_EQ(actions[3].m_value, 0);
    // Without a scene every action does nothing; an unknown name too.
    for (const auto& action : actions) node->RunAction(action.m_name, nullptr);
    // This is the beginning of a real action's name; it must not match, since names count as a
    // whole.
    node->RunAction("Bake Scene", nullptr);
    EXPECT_EQ(node->GetNumChildNodes(), 0);

    // Three kinds of scene resource are accepted, in this order.
    FXBase::PropertyRequest scenes(FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES,
                                   node->FindProperty("Attributes", "Lightwave Scene"));
    ASSERT_TRUE(node->DescribeProperty(scenes));
    EXPECT_EQ(scenes.m_allowedResourceTypes,
              (std::vector<std::string>{FwdScene::kLightWaveSceneType, FwdScene::kCinema4DSceneType,
                                        FwdScene::kFbxSceneType}));
    FXBase::PropertyRequest sets(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                 node->FindProperty("Attributes", "Animation Set"));
    ASSERT_TRUE(node->DescribeProperty(sets));
    // With no scene to list sets from, the entry for the default set is still there.
    ASSERT_EQ(sets.m_listEntries.size(), 1u);
    EXPECT_EQ(sets.m_listEntries[0].m_displayText, "<Default>");
    FXBase::PropertyRequest rate(FXBase::PropertyRequest::REQUEST_ENABLED,
                                 node->FindProperty("Attributes", "Locked Frame Rate"));
    ASSERT_TRUE(node->DescribeProperty(rate));
    EXPECT_FALSE(rate.m_enabled);
    Set(*node, "Lock to Frame Rate", "1");
    // Reset by hand, so that the true below can only come from the second answer and not from what
    // the request held before.
    rate.m_enabled = false;
    ASSERT_TRUE(node->DescribeProperty(rate));
    EXPECT_TRUE(rate.m_enabled);

    // The property works like a button: the 1 written to it falls back to 0 at once, even when
    // there is no scene to reload from.
    Set(*node, "Reload Materials From LWS", "1");
    EXPECT_EQ(node->FindProperty("Attributes", "Reload Materials From LWS")->GetValueText(), "0");
    node->Release();
}

// A scene of a camera aimed at the moving object, a light, a null with two
// objects below it (the second with subdivision level 5) and a moving
// object.
const char* const kScene = "LWSC\n5\n\n"
                           "AddCamera 30000000\nCameraName Cam\nTargetItem 10000003\nZoomFactor 2.5\n"
                           "AddLight 20000000\nLightName Sun\n"
                           "AddNullObject 10000000 Holder\n"
                           "LoadObjectLayer 1 10000001 cube.lwo\nParentItem 10000000\n"
                           "LoadObjectLayer 1 10000002 cube.lwo\nParentItem 10000000\nSubPatchLevel 5 5\n"
                           "LoadObjectLayer 1 10000003 cube.lwo\nObjectMotion\nNumChannels 9\nChannel 0\n"
                           "{ Envelope\n  2\n  Key 0 0 0 0 0 0 0 0 0\n  Key 4 1 3 0 0 0 0 0 0\n}\n";

// Gives a test a render device, an engine document and a temporary folder with the scene files and
// the cube they load. The helpers return pointers the test doesn't own, except for a node from
// NewNode or NodeShowing, which the test must release or hand to a layer.
class ImportedSceneNodeGpuTest : public RenderDeviceFixture {
protected:
    void SetUp() override
    {
        RenderDeviceFixture::SetUp();
        // The skip leaves SetUp before the document exists, and the test body does not run.
        // TearDown still does, and resetting an empty pointer there is harmless.
        if (!std::filesystem::exists(kCube)) GTEST_SKIP() << "assimp-testmodels is not installed";
        m_document = std::make_unique<EngineDocument>();
        // The scene files name the model "cube.lwo" without a folder, so the copy has to lie
        // beside them under that name.
        std::filesystem::copy_file(kCube, m_folder.Disk("cube.lwo"));
        m_folder.Write("scene.lws", kScene);
        // Its object has a key that scene.lws does not use, so changing between the two scenes
        // leaves no object's key in common.
        m_folder.Write("other.lws", "LWSC\n5\n\nLoadObjectLayer 1 10000009 cube.lwo\n");
    }
    void TearDown() override
    {
        // The document goes first, so that what it holds does not outlive the device the base
        // fixture takes down.
        m_document.reset();
        RenderDeviceFixture::TearDown();
    }
    // A loaded scene resource, registered with the document.
    FXBase::Resource* LoadScene(const std::string& file)
    {
        // The importer is asked for by the class id of the general scene loader; the cast checks
        // that the factory answers with the one for this renderer.
        auto* importer = dynamic_cast<FwdFX::LoadFwdScene*>(
            m_document->Get().GetFactoryManager()->CreateResourceImporter(FXBase::BaseLoadScene::kClassId));
        if (!importer) return nullptr;
        FXBase::SetPropertyText(*importer, "", "Filename", m_folder.Disk(file));
        FXBase::SetPropertyText(*importer, "", "Retain Vertex Data", "1");
        FXBase::Resource* created = nullptr;
        const bool ok = importer->CreateResource(&created);
        // The created resource stands on its own, so the importer can go before the result is
        // looked at.
        importer->Release();
        if (!ok || !created) return nullptr;
        // The id has to be there before the resource is used: nodes refer to their scene by this
        // number, written as text.
        created->SetId(m_document->Resources().GetFreeResourceId());
        m_document->Resources().AddResource(created);
        // From here on the document's resource list keeps the scene alive, and the caller gets a
        // pointer without a reference of its own.
        created->Release();
        return created;
    }
    FwdScene* NewNode(FXBase::Resource* scene)
    {
        // The caller owns the node. Without a scene it stays empty.
        auto* node = dynamic_cast<FwdScene*>(m_document->Get().CreateEffect(FwdScene::kClassId));
        // Setting the id builds the sub-nodes at once; the tests read them without an update in
        // between.
        if (node && scene) Set(*node, "Lightwave Scene", std::to_string(scene->GetId()));
        return node;
    }
    // A node showing the scene file (null, with a failure, when it cannot).
    FwdScene* NodeShowing(const std::string& file)
    {
        FXBase::Resource* scene = LoadScene(file);
        // An EXPECT, since a fatal assertion cannot be used in a function that returns a value;
        // the null result tells the caller.
        EXPECT_NE(scene, nullptr) << file;
        return scene ? NewNode(scene) : nullptr;
    }
    // Gives null for an unknown key as well as for a record without a copy. The pointer belongs to
    // the node and is good until the next rebuild.
    static Scenegraph::BaseNode* Copy(FwdScene& node, const std::string& key)
    {
        FXBase::Node::ChildNode* record = node.FindChildNode(key);
        return record ? FXBase::SceneNodeOf(record->m_lightwaveNode) : nullptr;
    }

    std::unique_ptr<EngineDocument> m_document;
    TempFolder m_folder;
};

TEST_F(ImportedSceneNodeGpuTest, OneSubNodePerSceneNodeLinkedAndLaidOutAsTheScene)
{
    FXBase::Resource* scene = LoadScene("scene.lws");
    ASSERT_NE(scene, nullptr);
    FwdScene* node = NewNode(scene);
    ASSERT_NE(node, nullptr);
    // The file's name without its folder and extension, after a separator.
    EXPECT_EQ(node->GetDescription(), " : scene");
    // Root, camera, light, null, its two objects, the moving object.
    ASSERT_EQ(node->GetNumChildNodes(), 7);
    const FXBase::Node::ChildNode* root = node->GetChildNode(0);
    EXPECT_EQ(root->m_uid, "Scene");
    // The rectangle is left, top, right, bottom: a box 140 wide and 22 high, the size of the other
    // boxes below too.
    EXPECT_EQ(root->m_rect, (FXBase::Node::GraphRect{0, 0, 140, 22}));
    const FXBase::Node::ChildNode* holder = node->FindChildNode("10000000");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->m_name, "Holder");
    // Children are linked in the file's order. A link names its target by the guid of the node
    // that holds it, here this same node, and by the sub-node's key.
    ASSERT_EQ(holder->m_sceneChildLinks.size(), 2u);
    EXPECT_EQ(holder->m_sceneChildLinks[0].m_subNodeId, "10000001");
    EXPECT_EQ(holder->m_sceneChildLinks[0].m_guid, node->GetGuid());
    // The colour tells the kind: one for cameras, one for objects and a plain one for the null.
    EXPECT_EQ(node->FindChildNode("30000000")->m_colour, 0xE18C8C);
    EXPECT_EQ(node->FindChildNode("10000001")->m_colour, 0x8C8CE1);
    EXPECT_EQ(holder->m_colour, 0x626262);
    // Only the ends of the text are compared; what stands between the separator and the object's
    // name is left open.
    const std::string info = node->FindChildNode("10000001")->m_info;
    EXPECT_EQ(info.substr(0, 3), " : ") << info;
    EXPECT_EQ(info.substr(info.size() - 6), ", cube") << info;
    EXPECT_EQ(holder->m_info, "");

    // The root's children one below the other, the null's children side
    // by side under it: the camera first, then the objects and the null.
    EXPECT_EQ(node->FindChildNode("30000000")->m_rect, (FXBase::Node::GraphRect{180, 60, 320, 82}));
    EXPECT_EQ(node->FindChildNode("20000000")->m_rect, (FXBase::Node::GraphRect{180, 106, 320, 128}));
    // The null's own place is read, not fixed, so the children are checked relative to it. They
    // start 42 below its top, which is 20 below its lower edge, and stand edge to edge: 320 to
    // 460, then 460 to 600.
    const FXBase::Node::GraphRect held = holder->m_rect;
    EXPECT_EQ(node->FindChildNode("10000001")->m_rect,
              (FXBase::Node::GraphRect{320, held.m_top + 42, 460, held.m_top + 64}));
    EXPECT_EQ(node->FindChildNode("10000002")->m_rect,
              (FXBase::Node::GraphRect{460, held.m_top + 42, 600, held.m_top + 64}));

    // Private copies with the scene's animation and objects; a scene camera
    // is a transform node, which "Use Cameras" leaves alone.
    auto* mover = dynamic_cast<Fwd::ObjectNode*>(Copy(*node, "10000003"));
    ASSERT_NE(mover, nullptr);
    // Counted from 0 in the order of the file, after camera, light, null and the null's two
    // objects, this is the moving object of the loaded scene itself.
    auto* original = dynamic_cast<FXBase::BaseSceneResource*>(scene)->GetScene()->GetSceneNode(5);
    EXPECT_NE(static_cast<Scenegraph::BaseNode*>(mover), static_cast<Scenegraph::BaseNode*>(original));
    EXPECT_NE(mover->GetObject(), nullptr);
    // The rebuild leaves the copies unattached; the scene's hierarchy is in the records' links.
    EXPECT_EQ(mover->GetNumChildren(), 0u);
    // Channel 0 has the key value 4 at 1 s, so the copy must have brought the motion along.
    mover->GetTransformEnvelope(0)->Evaluate(1.0f);
    EXPECT_NEAR(mover->GetTransformEnvelope(0)->GetValue(), 4.0f, 1e-4);
    auto* camera = dynamic_cast<Scenegraph::LwCameraNode*>(Copy(*node, "30000000"));
    ASSERT_NE(camera, nullptr);
    FXBase::UpdateContext context;
    node->Update(context);
    EXPECT_EQ(camera->m_enabled, 1);
    // The copied camera aims at the copied object, not at the scene's.
    ASSERT_EQ(camera->TargetNodeInput().GetNumLinks(), 1u);
    EXPECT_EQ(camera->TargetNodeInput().GetNode(0), static_cast<Scenegraph::BaseNode*>(mover));
    // The copies take their time from the node's clock.
    EXPECT_EQ(mover->m_timeOwner, &node->GetRoot());

    // A hidden sub-node's copy is disabled every frame.
    node->FindChildNode("10000003")->m_visible = false;
    node->Update(context);
    EXPECT_EQ(mover->m_enabled, 0);
    node->Release();
}

TEST_F(ImportedSceneNodeGpuTest, ARebuildKeepsWhatTheUserGaveTheSubNodesAndTheObjectSettings)
{
    FXBase::Resource* scene = LoadScene("scene.lws");
    FXBase::Resource* other = LoadScene("other.lws");
    ASSERT_TRUE(scene && other);
    FwdScene* node = NewNode(scene);
    ASSERT_NE(node, nullptr);

    // Object groups, numbered by every earlier sub-node with a copy.
    FXBase::PropertyGroup* nodes = node->FindGroup("Nodes");
    ASSERT_NE(nodes, nullptr);
    // One group for each of the three objects; root, camera, light and null get none.
    ASSERT_EQ(node->GetNumNodeProperties(), 3);
    // Root, camera, light and null come before the first object, which makes its number 4.
    const std::string firstTitle = "4: " + node->FindChildNode("10000001")->m_name;
    FXBase::PropertyGroup* first = nodes->FindSubGroup(firstTitle);
    FXBase::PropertyGroup* second = nodes->FindSubGroup("5: " + node->FindChildNode("10000002")->m_name);
    ASSERT_TRUE(first && second);
    // An object without a SubPatchLevel line gets 0; the level 5 of the second one arrives as 2,
    // both as levels and as smoothing iterations.
    EXPECT_EQ(first->FindProperty("Subdivision Levels")->GetValueText(), "0");
    EXPECT_EQ(second->FindProperty("Subdivision Levels")->GetValueText(), "2");
    EXPECT_EQ(second->FindProperty("Smoothing Iterations")->GetValueText().substr(0, 1), "2");

    // The user's edits.
    FXBase::Node::ChildNode* target = node->FindChildNode("10000001");
    // These edits live on the record, while the ones after them live in the object's group. A
    // rebuild replaces both, so both have to be carried over by key.
    target->m_visible = false;
    target->m_rect = {5, 6, 7, 8};
    target->m_childLinks.push_back({"SOME-NODE", ""});
    first->FindProperty("Casts Shadows")->FromText("0");
    first->FindProperty("Max Tessellation Factor")->FromText("3");
    // FromText changes the value alone, so the node is told about the change by hand.
    node->OnPropertyChanged(first->FindProperty("Max Tessellation Factor"));
    // Stands in for a frame's update: the properties are evaluated first, and then their values
    // are written to the copies.
    node->EvaluateProperties(0.0f, 0.0f);
    node->ApplySubNodeSettings(nullptr);
    auto* object = dynamic_cast<Fwd::ObjectNode*>(Copy(*node, "10000001"));
    ASSERT_NE(object, nullptr);
    object->m_maxTessellationFactor.Evaluate(0.0f);
    EXPECT_NEAR(object->m_maxTessellationFactor.GetValue(), 3.0f, 1e-5);

    // The same scene again.
    Set(*node, "Lightwave Scene", std::to_string(scene->GetId()));
    // The earlier pointers belong to the old build, so the record and, further down, the group are
    // looked up anew.
    target = node->FindChildNode("10000001");
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(target->m_visible);
    EXPECT_EQ(target->m_rect, (FXBase::Node::GraphRect{5, 6, 7, 8}));
    ASSERT_EQ(target->m_childLinks.size(), 1u);
    EXPECT_EQ(target->m_childLinks[0].m_guid, "SOME-NODE");
    first = node->FindGroup("Nodes")->FindSubGroup(firstTitle);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FindProperty("Casts Shadows")->GetValueText(), "0");
    EXPECT_EQ(first->FindProperty("Max Tessellation Factor")->GetValueText().substr(0, 1), "3");

    // Another scene: the key is gone and so is what was kept for it.
    Set(*node, "Lightwave Scene", std::to_string(other->GetId()));
    // The root and the one object of the other scene.
    EXPECT_EQ(node->GetNumChildNodes(), 2);
    EXPECT_EQ(node->FindChildNode("10000001"), nullptr);
    Set(*node, "Lightwave Scene", std::to_string(scene->GetId()));
    // Visible again, the default: what had been kept for this key went with the change of scene
    // and does not come back with it.
    EXPECT_TRUE(node->FindChildNode("10000001")->m_visible);

    // No scene: no sub-nodes, no groups.
    Set(*node, "Lightwave Scene", "0");
    EXPECT_EQ(node->GetNumChildNodes(), 0);
    EXPECT_EQ(node->GetNumNodeProperties(), 0);
    node->Release();
}

TEST_F(ImportedSceneNodeGpuTest, ObjectsSharingAMaterialNameShareOneGroupOfIt)
{
    FXBase::Resource* scene = LoadScene("scene.lws");
    ASSERT_NE(scene, nullptr);
    FwdScene* node = NewNode(scene);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->IsActivated());
    // The three cubes' one material.
    ASSERT_EQ(node->GetNumSharedMaterials(), 1);
    const FwdScene::SharedMaterial& shared = node->GetSharedMaterial(0);
    // The members stand in the order of the objects, which decides whose edits count as the shared
    // ones below.
    ASSERT_EQ(shared.m_members.size(), 3u);
    FXBase::PropertyGroup* sharedGroup = shared.m_overlay->GetGroup().GetGroup();
    ASSERT_NE(sharedGroup, nullptr);
    EXPECT_EQ(sharedGroup->GetParent(), node->FindGroup("Shared Materials"));
    auto brightness = [](FXBase::MaterialOverlay* overlay) {
        return overlay->GetGroup().GetGroup()->FindProperty("Brightness");
    };
    // Sets and reports. The report matters here, since it is what passes a value between the
    // shared group and its members.
    auto edit = [&](FXBase::Property* property, const char* value) {
        property->FromText(value);
        node->OnPropertyChanged(property);
    };

    // An edit of the shared material reaches all three.
    edit(sharedGroup->FindProperty("Brightness"), "0.5");
    // Only the leading characters are compared, so the text may go on with further decimals.
    for (FXBase::MaterialOverlay* member : shared.m_members)
        EXPECT_EQ(brightness(member)->GetValueText().substr(0, 3), "0.5");
    // The first object's own edit becomes the shared value; the second's not.
    edit(brightness(shared.m_members[0]), "0.25");
    EXPECT_EQ(sharedGroup->FindProperty("Brightness")->GetValueText().substr(0, 4), "0.25");
    edit(brightness(shared.m_members[1]), "0.75");
    EXPECT_EQ(sharedGroup->FindProperty("Brightness")->GetValueText().substr(0, 4), "0.25");
    EXPECT_EQ(brightness(shared.m_members[2])->GetValueText().substr(0, 3), "0.5");

    // A rebuild keeps the objects' materials; the shared one starts again
    // from its first member.
    Set(*node, "Lightwave Scene", std::to_string(scene->GetId()));
    ASSERT_EQ(node->GetNumSharedMaterials(), 1);
    const FwdScene::SharedMaterial& again = node->GetSharedMaterial(0);
    // Still 0.75: if the shared value were handed out again after a rebuild, this member would
    // read 0.25.
    EXPECT_EQ(brightness(again.m_members[1])->GetValueText().substr(0, 4), "0.75");
    EXPECT_EQ(again.m_overlay->GetGroup().GetGroup()->FindProperty("Brightness")->GetValueText().substr(0, 4), "0.25");
    node->Release();
}

TEST_F(ImportedSceneNodeGpuTest, TheRootOffersTheObjectsMaterialsByNameAndTheirGroupsReachTheCopies)
{
    FwdScene* node = NodeShowing("scene.lws");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetNumSharedMaterials(), 1);
    const std::string name = node->GetSharedMaterial(0).m_overlay->GetName();
    std::vector<Fwd::ObjectNode::MaterialOverlay*> materials;
    for (const char* key : {"10000001", "10000002", "10000003"}) {
        auto* object = dynamic_cast<Fwd::ObjectNode*>(Copy(*node, key));
        ASSERT_TRUE(object && object->GetObject()) << key;
        // One material for each cube, so overlay 0 is the one that the shared name stands for.
        ASSERT_EQ(object->GetMaterialOverlayCount(), 1) << key;
        materials.push_back(object->GetMaterialOverlay(0));
    }

    // One input on the root for the three cubes' one material: a link to it
    // reaches each copy's material input.
    Scenegraph::LWSSceneRootNode& root = node->GetRoot();
    // Inputs are merged by material name: three copies with the same name give one channel, not
    // three.
    ASSERT_EQ(root.GetNumChannels(), 1);
    EXPECT_EQ(root.GetChannel(0)->name, name);
    // Lives on the stack and is linked by pointer, so the node is released at the end of the test,
    // before this goes out of scope.
    TessarineResource::MaterialNode material;
    // The name picks the channel. The copies' inputs are looked at after ResolveLinks has followed
    // the link through the root.
    root.BindInputsByName(&material, name.c_str());
    root.ResolveLinks();
    for (Fwd::ObjectNode::MaterialOverlay* overlay : materials) {
        ASSERT_EQ(overlay->m_input.GetNumLinks(), 1u);
        EXPECT_EQ(overlay->m_input.GetNode(0), &material);
    }

    // The shared group's edit reaches the copies' material parameters.
    FXBase::Property* brightness =
        node->GetSharedMaterial(0).m_overlay->GetGroup().GetGroup()->FindProperty("Brightness");
    ASSERT_NE(brightness, nullptr);
    brightness->FromText("0.5");
    // The edit takes two steps: the report passes 0.5 on to the members' groups, and the update
    // after it writes it into the parameters of the three copies.
    node->OnPropertyChanged(brightness);
    FXBase::UpdateContext context;
    node->Update(context);
    for (Fwd::ObjectNode::MaterialOverlay* overlay : materials) {
        Scenegraph::Envelope& envelope = overlay->m_parameters.GetEnvelope(TessarineResource::MaterialParameters::kBrightness);
        // The envelope is evaluated before its value is read.
        envelope.Evaluate(0.0f);
        EXPECT_FLOAT_EQ(envelope.GetValue(), 0.5f);
    }
    node->Release();
}

TEST_F(ImportedSceneNodeGpuTest, UseCamerasAndUseLightsSwitchOnlyCopiesOfTheCameraAndLightKinds)
{
    // Next to the LightWave camera and light, the scene gets a camera and a
    // light of the renderer's kinds, as Cinema 4D and FBX scenes have them.
    FXBase::Resource* scene = LoadScene("scene.lws");
    ASSERT_NE(scene, nullptr);
    Scenegraph::Node* root = dynamic_cast<FXBase::BaseSceneResource*>(scene)->GetScene();
    ASSERT_NE(root, nullptr);
    Scenegraph::CameraNode lens;
    // The name is what the test finds these two by, since they have no id from a scene file.
    lens.SetName("Lens");
    Scenegraph::LightNode lamp;
    lamp.SetName("Lamp");
    // Both are added before the node is made, because the copies are made when the scene is set.
    root->AddChild(&lens);
    root->AddChild(&lamp);
    // The scene lets go of them before they end, however the test ends.
    struct Unlink {
        Scenegraph::Node* root;
        Scenegraph::Node* children[2];
        // The object is declared after the two nodes and so destroyed before them, also when an
        // assertion ends the test early.
        ~Unlink()
        {
            for (Scenegraph::Node* child : children) root->RemoveChild(child);
        }
    } unlink{root, {&lens, &lamp}};
    FwdScene* node = NewNode(scene);
    ASSERT_NE(node, nullptr);
    // Searches the current records on each call, so it also works after a rebuild. With equal
    // names the first one counts.
    auto record = [&](const std::string& name) -> FXBase::Node::ChildNode* {
        for (int32_t i = 0; i < node->GetNumChildNodes(); ++i)
            if (node->GetChildNode(i)->m_name == name) return node->GetChildNode(i);
        return nullptr;
    };
    auto copyOf = [&](const std::string& name) {
        FXBase::Node::ChildNode* found = record(name);
        return found ? FXBase::SceneNodeOf(found->m_lightwaveNode) : nullptr;
    };

    auto* lwCamera = dynamic_cast<Scenegraph::LwCameraNode*>(copyOf("Cam"));
    auto* lwLight = dynamic_cast<Scenegraph::LwLightNode*>(copyOf("Sun"));
    auto* camera = dynamic_cast<Fwd::CameraNode*>(copyOf("Lens"));
    auto* light = dynamic_cast<Fwd::LightNode*>(copyOf("Lamp"));
    // The four casts show that a copy has the type of its original, whichever of the two families
    // it comes from.
    ASSERT_TRUE(lwCamera && lwLight && camera && light);
    // The zoom factor written in the scene file.
    EXPECT_EQ(lwCamera->m_zoom.GetDefaultValue(), 2.5f);
    // The two switches go by these type ids. The LightWave camera and light do not answer to them
    // and so are left alone below.
    EXPECT_FALSE(lwCamera->IsKindOf(Scenegraph::CameraNode::kTypeId));
    EXPECT_FALSE(lwLight->IsKindOf(Scenegraph::LightNode::kTypeId));
    // Both cameras share the camera colour, but only the renderer's light has a colour for lights;
    // the LightWave one gets the plain colour that a null has.
    EXPECT_EQ(record("Cam")->m_colour, 0xE18C8C);
    EXPECT_EQ(record("Lens")->m_colour, 0xE18C8C);
    EXPECT_EQ(record("Lamp")->m_colour, 0x8CE18C);
    EXPECT_EQ(record("Sun")->m_colour, 0x626262);
    // Off from the rebuild, before any frame; the LightWave ones are not.
    EXPECT_EQ(camera->m_enabled, 0);
    EXPECT_EQ(light->m_enabled, 0);
    EXPECT_EQ(lwCamera->m_enabled, 1);
    EXPECT_EQ(lwLight->m_enabled, 1);

    // The four combinations show that neither switch touches the other's kind.
    const struct {
        const char* useCameras;
        const char* useLights;
        int cameraOn;
        int lightOn;
    } cases[] = {{"0", "0", 0, 0}, {"1", "0", 1, 0}, {"0", "1", 0, 1}, {"1", "1", 1, 1}};
    FXBase::UpdateContext context;
    for (const auto& c : cases) {
        Set(*node, "Use Cameras", c.useCameras);
        Set(*node, "Use Lights", c.useLights);
        // The switches reach the copies with the update; no rebuild is needed, so the pointers got
        // above stay good through the loop.
        node->Update(context);
        const std::string what = std::string(c.useCameras) + c.useLights;
        EXPECT_EQ(camera->m_enabled, c.cameraOn) << what;
        // The inverse flag: a camera that is switched off is also marked as no candidate for the
        // active camera.
        EXPECT_EQ(camera->m_notActiveCandidate, 1 - c.cameraOn) << what;
        EXPECT_EQ(light->m_enabled, c.lightOn) << what;
        EXPECT_EQ(lwCamera->m_enabled, 1) << what;
        EXPECT_EQ(lwLight->m_enabled, 1) << what;
    }
    // A hidden sub-node stays off although its kind is used.
    record("Lens")->m_visible = false;
    node->Update(context);
    EXPECT_EQ(camera->m_enabled, 0);
    // Used cameras are on from the rebuild.
    record("Lens")->m_visible = true;
    Set(*node, "Lightwave Scene", std::to_string(scene->GetId()));
    // Looked up anew after the rebuild and read without an update; Use Cameras is still 1 from the
    // last case.
    EXPECT_EQ(copyOf("Lens")->m_enabled, 1);
    node->Release();
}

TEST_F(ImportedSceneNodeGpuTest, AnObjectGroupsSettingsReachItsCopy)
{
    FwdScene* node = NodeShowing("scene.lws");
    ASSERT_NE(node, nullptr);
    auto* object = dynamic_cast<Fwd::ObjectNode*>(Copy(*node, "10000001"));
    ASSERT_NE(object, nullptr);
    FXBase::PropertyGroup* group =
        node->FindGroup("Nodes")->FindSubGroup("4: " + node->FindChildNode("10000001")->m_name);
    ASSERT_NE(group, nullptr);
    // The values differ from the defaults checked on the other object below, or from each other,
    // so a setting that went astray would show.
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"Subpatch Distance", "7"}, {"Casts Shadows", "0"}, {"Lit", "0"}, {"Lightmap Width", "128"},
             {"Lightmap Height", "64"}, {"Colour Texture UV Set", "1"}, {"Diffuse Texture UV Set", "2"}}) {
        FXBase::Property* property = group->FindProperty(name);
        ASSERT_NE(property, nullptr) << name;
        property->FromText(value);
        // Reported one by one, as separate edits; the copy is read after the update that follows.
        node->OnPropertyChanged(property);
    }
    FXBase::UpdateContext context;
    node->Update(context);
    EXPECT_EQ(object->m_subpatchDistance, 7.0f);
    EXPECT_EQ(object->m_drawOptions[Fwd::ObjectNode::kOptionCastsShadows], 0);
    EXPECT_EQ(object->m_drawOptions[Fwd::ObjectNode::kOptionLit], 0);
    EXPECT_EQ(object->m_lightmapWidth, 128);
    EXPECT_EQ(object->m_lightmapHeight, 64);
    EXPECT_EQ(object->m_colourUVSet, 1);
    EXPECT_EQ(object->m_diffuseUVSet, 2);
    // The other objects keep the defaults.
    auto* other = dynamic_cast<Fwd::ObjectNode*>(Copy(*node, "10000002"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_drawOptions[Fwd::ObjectNode::kOptionLit], 1);
    EXPECT_EQ(other->m_subpatchDistance, 15.0f);
    node->Release();
}

TEST_F(ImportedSceneNodeGpuTest, ReloadingMaterialsRestoresWhatTheSceneFileDefined)
{
    FwdScene* node = NodeShowing("scene.lws");
    ASSERT_NE(node, nullptr);
    auto* object = dynamic_cast<Fwd::ObjectNode*>(Copy(*node, "10000001"));
    ASSERT_TRUE(object && object->GetObject() && !object->GetObject()->m_materials.empty());
    // The surface belongs to the loaded object, and it keeps two states: the one read from the
    // file and the one in use.
    TessarineResource::SubMaterial* surface = object->GetObject()->m_materials[0]->m_subMaterials.at(0);
    const float loaded = surface->m_loadedState.m_colour[0];
    // A change relative to the loaded colour, so that the two states differ whatever the file
    // holds.
    surface->m_currentState.m_colour[0] = loaded + 0.25f;

    // Writing 0 must not trigger the reload: the changed colour stays.
    Set(*node, "Reload Materials From LWS", "0");
    EXPECT_EQ(surface->m_currentState.m_colour[0], loaded + 0.25f);
    Set(*node, "Reload Materials From LWS", "1");
    // Compared exactly, because the loaded state is copied back and not computed.
    EXPECT_EQ(surface->m_currentState.m_colour[0], loaded);
    EXPECT_EQ(node->FindProperty("Attributes", "Reload Materials From LWS")->GetValueText(), "0");
    // The restored state holds its textures with references of its own: the
    // object's release frees them once.
    for (const auto& slot : surface->m_currentState.m_textures) {
        if (!slot.m_texture) continue;
        // One reference for the loaded state and one for the current state.
        EXPECT_GE(slot.m_texture->GetRefCount(), 2);
    }
    node->Release();
}

TEST_F(ImportedSceneNodeGpuTest, AnInstancesSubNodesPlayOnTheSourcesClock)
{
    FwdScene* node = NodeShowing("scene.lws");
    ASSERT_NE(node, nullptr);
    // Times are in hundredths of a second: the bar runs from 2 s to 7 s. The copies below must
    // show these two numbers.
    node->GetTime().GetSegment(0)->SetEnd(700);
    node->GetTime().GetSegment(0)->SetStart(200);
    auto* instance = new FXBase::Instance();
    ASSERT_TRUE(instance->SetSource(node));
    ASSERT_EQ(instance->GetNumChildNodes(), node->GetNumChildNodes());
    int copies = 0;
    for (int32_t i = 0; i < instance->GetNumChildNodes(); ++i) {
        Scenegraph::BaseNode* copy = FXBase::SceneNodeOf(instance->GetChildNode(i)->m_lightwaveNode);
        if (!copy) continue;
        ++copies;
        // The instance has copies of its own under the same keys as its source.
        EXPECT_NE(copy, Copy(*node, instance->GetChildNode(i)->m_uid));
        // The clock is the source's root, so a change of the source's loop or speed holds for the
        // instance too.
        EXPECT_EQ(copy->m_timeOwner, &node->GetRoot());
        EXPECT_EQ(copy->m_remapsChildTime, 0);
        EXPECT_EQ(copy->m_startTime, 200);
        EXPECT_EQ(copy->m_endTime, 700);
    }
    // No record was passed over for want of a copy, so the checks in the loop covered them all.
    EXPECT_EQ(copies, node->GetNumChildNodes());
    // The instance goes first, since its copies name the source's root as their clock.
    instance->Release();
    node->Release();
}

// The dialog that answers with a fixed path.
class FixedSaveDialog : public FXBase::FileDialog {
public:
    explicit FixedSaveDialog(std::string path) : m_path(std::move(path)) {}
    bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
    {
        // Answers as a cancelled dialog does; the tests only save.
        return false;
    }
    bool ShowSave(void*, const std::string&, const std::string& title, const std::string&, std::string& chosen) override
    {
        // Kept for the test, which checks what the user would be asked.
        m_title = title;
        chosen = m_path;
        return true;
    }
    std::string m_path;
    std::string m_title;
};

TEST_F(ImportedSceneNodeGpuTest, TheBakeWritesAnObjAssimpReadsAndAnMddOurReaderReads)
{
    FXBase::Resource* scene = LoadScene("scene.lws");
    ASSERT_NE(scene, nullptr);
    FwdScene* node = NewNode(scene);
    ASSERT_NE(node, nullptr);
    // Outside a layer nothing hangs the copies below the root: hang them.
    std::vector<Scenegraph::BaseNode*> objects;
    // The two objects are a still cube and the moving one. The order in which they are hung is the
    // order of their points in the files.
    for (const char* key : {"10000001", "10000003"}) {
        objects.push_back(Copy(*node, key));
        node->GetRoot().AddChild(objects.back());
    }
    FixedSaveDialog dialog(m_folder.Disk("baked.obj"));
    // The dialog is on the stack, so it is taken out again straight after the action; the files
    // are written by the time RunAction returns.
    FXBase::FileDialog::Set(&dialog);
    node->RunAction("Bake Scene to OBJ and MDD", nullptr);
    FXBase::FileDialog::Set(nullptr);
    EXPECT_EQ(dialog.m_title, "Bake Scene to OBJ + MDD");
    ASSERT_TRUE(m_folder.Exists("baked.obj"));

    const std::string obj = ReadTextFile(m_folder.Disk("baked.obj"));
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the file.
    EXPECT_EQ(obj.rfind("####\r\n#\r\n#    OBJ File Generated by Tessarine Doridaz\r\n#\r\n####\r\no ExportedOBJ\r\n", 0), 0u);
    size_t bare = 0;
    // Counts the line feeds without a carriage return before them. The test for 0 keeps the index
    // from going below the first character.
    for (size_t at = obj.find('\n'); at != std::string::npos; at = obj.find('\n', at + 1))
        if (at == 0 || obj[at - 1] != '\r') ++bare;
    EXPECT_EQ(bare, 0u) << "every line ends with CR LF";

    // assimp, reading without post-processing, counts in the OBJ twice
    // the corners and faces it counts in the cube's model.
    const auto counts = [](const std::string& path) {
        const std::string info = ShellOutput("assimp info " + ShellQuote(path) + " -r 2>&1");
        // Stays at -1 when the tool is missing or prints no such line, which the check on the
        // model's count then reports.
        int vertices = -1, faces = -1;
        std::istringstream lines(info);
        for (std::string line; std::getline(lines, line);) {
            std::sscanf(line.c_str(), "Vertices: %d", &vertices);
            std::sscanf(line.c_str(), "Faces: %d", &faces);
        }
        return std::pair{vertices, faces};
    };
    const auto model = counts(kCube);
    const auto baked = counts(m_folder.Disk("baked.obj"));
    ASSERT_GT(model.first, 0) << "assimp-utils reads the model";
    // Two cubes were hung below the root and both are baked.
    EXPECT_EQ(baked.first, 2 * model.first);
    EXPECT_EQ(baked.second, 2 * model.second);
    const auto* layer = static_cast<Fwd::ObjectNode*>(objects[0])->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    // The number of points of one cube. A "v " line stands for a point, while assimp counts the
    // corners of the faces, so the two numbers need not agree.
    const size_t points = layer->m_pointSkin.size();
    ASSERT_GT(points, 0u);
    size_t vertexLines = 0;
    std::istringstream text(obj);
    // The blank after the letter keeps normals and texture coordinates, "vn" and "vt", out of the
    // count.
    for (std::string line; std::getline(text, line);) vertexLines += line.rfind("v ", 0) == 0;
    EXPECT_EQ(vertexLines, 2 * points);

    // 5 s (the node's time bar) at 25 frames a second; every point of both cubes per frame; the
    // moving cube 4 units along x at 1 s.
    Core::Ref<TessarineResource::MDDFile> mdd(new TessarineResource::MDDFile());
    ASSERT_TRUE(mdd->Load(m_folder.Disk("baked.mdd")));
    EXPECT_EQ(mdd->m_numFrames, 125);
    // The cache holds the same points as the OBJ, in the same order; otherwise it could not be
    // played on that model.
    EXPECT_EQ(mdd->m_numPoints, int32_t(2 * points));
    const float* atZero = mdd->GetPositions(0);
    // At 25 frames a second frame 25 is the one at 1 s, where the moving cube has its second key.
    const float* atOne = mdd->GetPositions(25);
    // Three floats for a point, and the first cube's points come before the second's.
    const size_t moving = points * 3; // the second object's first point
    EXPECT_NEAR(atOne[moving] - atZero[moving], 4.0f, 1e-3);
    EXPECT_NEAR(atOne[0], atZero[0], 1e-5) << "the first cube stands still";
    // The test hung the copies itself, so it takes them off again before the node is released.
    node->GetRoot().ClearChildren();
    node->Release();
}

TEST_F(ImportedSceneNodeGpuTest, AnEmptyBakeIsWrittenWithAWarningAndRefusedByTheReader)
{
    LogCapture log(true);
    // Starts at a wrong number, so that the 0 below shows that WriteObj sets the count even when
    // there is nothing to write.
    uint32_t vertices = 7;
    ASSERT_TRUE(FwdFX::WriteObj(m_folder.Disk("empty.obj"), {}, true, vertices));
    EXPECT_EQ(vertices, 0u);
    const std::string obj = ReadTextFile(m_folder.Disk("empty.obj"));
    // The header and the group line are written without any object.
    EXPECT_EQ(obj, "####\r\n#\r\n#    OBJ File Generated by Tessarine Doridaz\r\n#\r\n####\r\no ExportedOBJ\r\ng default\r\n");
    // A time bar of 3 hundredths: no frame.
    ASSERT_TRUE(FwdFX::WriteMdd(m_folder.Disk("empty.obj"), {}, 0, 25, 0, 3, nullptr));
    // The two counts of 4 bytes each, frames and points, and nothing after them.
    EXPECT_EQ(ReadTextFile(m_folder.Disk("empty.mdd")).size(), 8u);
    EXPECT_TRUE(log.Contains("holds no frames"));
    Core::Ref<TessarineResource::MDDFile> mdd(new TessarineResource::MDDFile());
    EXPECT_FALSE(mdd->Load(m_folder.Disk("empty.mdd")));
    // A layer's points beyond the header's count are left out.
    ASSERT_TRUE(FwdFX::WriteMdd(m_folder.Disk("two.obj"), {}, 2, 25, 0, 8, nullptr));
    // A bar of 8 hundredths holds 2 frames. Each has a time of 4 bytes and 2 points of 12 bytes: 8
    // + 8 + 48 = 64. The count given for the header fixes the size, although no object supplies a
    // point.
    EXPECT_EQ(ReadTextFile(m_folder.Disk("two.mdd")).size(), 8u + 2 * 4 + 2 * 2 * 12);
    // The dot in the folder's name is not taken for the start of the extension.
    EXPECT_EQ(FwdFX::MddPathFor("/a/b.c/scene.obj"), "/a/b.c/scene.mdd");
    // A folder that cannot be written: no file, failure.
    EXPECT_FALSE(FwdFX::WriteObj(m_folder.Disk("absent/x.obj"), {}, true, vertices));
}

// A null aimed at by a pole and named by a spring-motion item (which also
// names itself), and a cube that uses the bones of another cube: every
// reference of a copy names a copy.
TEST_F(ImportedSceneNodeGpuTest, PolesSpringsAndUsedBonesOfTheCopiesNameTheCopies)
{
    // References point both ways in the file: the second cube names an earlier object, and the
    // last null names an earlier one and itself.
    std::string text = "LWSC\n5\n\nAddNullObject 10000000 Anchor\n"
                       "LoadObjectLayer 1 10000001 cube.lwo\n"
                       "AddBone 40000000\nBoneName Arm\nParentItem 10000001\nBoneRestLength 1\n"
                       "LoadObjectLayer 1 10000002 cube.lwo\nUseBonesFrom 10000001\n"
                       "AddNullObject 10000003 Looker\nPoleItem 10000000\nPlugin ItemMotionHandler 1 w_spring\n";
    // Nine settings come before the node ids in the plugin's block.
    for (int i = 0; i < 9; ++i) text += "setting " + std::to_string(i) + "\n";
    // The ids are decimal here: 268435456 is 0x10000000, the anchor, and 268435459 is 0x10000003,
    // the item itself. The empty line between them names no node.
    text += "268435456\n\n268435459\nEndPlugin\n";
    m_folder.Write("rig.lws", text);
    // Opened before the load, so that the messages of the import and of the copying are both
    // caught.
    LogCapture log(true);
    FXBase::Resource* scene = LoadScene("rig.lws");
    ASSERT_NE(scene, nullptr);
    FwdScene* node = NewNode(scene);
    ASSERT_NE(node, nullptr);
    TessarineResource::LwsScene* loaded = dynamic_cast<FXBase::BaseSceneResource*>(scene)->GetScene();
    // The original in the loaded scene, needed to show that the copy's references lead away from
    // it.
    Scenegraph::Node* anchor = loaded->FindNodeByName("Anchor");
    ASSERT_NE(anchor, nullptr);

    auto* looker = dynamic_cast<Scenegraph::Node*>(Copy(*node, "10000003"));
    ASSERT_NE(looker, nullptr);
    Scenegraph::BaseNode* anchorCopy = Copy(*node, "10000000");
    ASSERT_NE(anchorCopy, nullptr);
    EXPECT_NE(anchorCopy, static_cast<Scenegraph::BaseNode*>(anchor));
    EXPECT_EQ(looker->GetPoleNode(), anchorCopy);
    const Scenegraph::WSpringData* springs = looker->GetWSpringData();
    // The ids stay as the file has them; the pointers checked after them are what must lead to the
    // copies.
    EXPECT_EQ(springs->m_nodeId0, 0x10000000u);
    EXPECT_EQ(springs->m_nodeId1, 0u);
    EXPECT_EQ(springs->m_nodeId2, 0x10000003u);
    EXPECT_EQ(springs->m_nodes[0], anchorCopy);
    EXPECT_EQ(springs->m_nodes[1], nullptr);
    // The reference to itself has to follow as well: the copy points to itself and not to the item
    // it was made from.
    EXPECT_EQ(springs->m_nodes[2], static_cast<Scenegraph::BaseNode*>(looker));

    auto* first = dynamic_cast<Fwd::ObjectNode*>(Copy(*node, "10000001"));
    auto* second = dynamic_cast<Fwd::ObjectNode*>(Copy(*node, "10000002"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Null without a UseBonesFrom line. The object that has one is given the copy of the object it
    // names as the root of its skeleton.
    EXPECT_EQ(first->GetDefaultSkeletonRoot(), nullptr);
    EXPECT_EQ(second->GetDefaultSkeletonRoot(), static_cast<Scenegraph::BaseNode*>(first));
    for (const LogRecord& record : log.Records()) EXPECT_NE(record.condition, "goalIdx != -1") << record.message;
    node->Release();
}

// Three cubes: the first with a bone that moves 2 units along x in the
// first second, the second with a bone that stands still, the third using
// the first one's bones. The baked cache moves the points of the first and
// the third, each object by its own skeleton.
TEST_F(ImportedSceneNodeGpuTest, TheBakeMovesEveryObjectByItsOwnSkeleton)
{
    // Both bones are called Arm, so a search by name alone could not tell the moving one from the
    // still one.
    m_folder.Write("bones.lws", "LWSC\n5\n\nBoneFalloffType 1\n"
                                "LoadObjectLayer 1 10000001 cube.lwo\n"
                                "AddBone 40000000\nBoneName Arm\nParentItem 10000001\nBoneRestLength 1\n"
                                "BoneMotion\nNumChannels 9\nChannel 0\n"
                                "{ Envelope\n  2\n  Key 0 0 0 0 0 0 0 0 0\n  Key 2 1 0 0 0 0 0 0 0\n}\n"
                                "LoadObjectLayer 1 10000002 cube.lwo\n"
                                "AddBone 40010000\nBoneName Arm\nParentItem 10000002\nBoneRestLength 1\n"
                                "LoadObjectLayer 1 10000003 cube.lwo\nUseBonesFrom 10000001\n");
    FXBase::Resource* scene = LoadScene("bones.lws");
    ASSERT_NE(scene, nullptr);
    FwdScene* node = NewNode(scene);
    ASSERT_NE(node, nullptr);
    // Outside a layer nothing hangs the copies: hang the objects below the
    // root and each bone below its object.
    std::vector<Scenegraph::BaseNode*> objects;
    for (const char* key : {"10000001", "10000002", "10000003"}) {
        objects.push_back(Copy(*node, key));
        ASSERT_NE(objects.back(), nullptr) << key;
        node->GetRoot().AddChild(objects.back());
    }
    // The third cube gets no bone of its own; it must move by the one below the first.
    objects[0]->AddChild(Copy(*node, "40000000"));
    objects[1]->AddChild(Copy(*node, "40010000"));
    FixedSaveDialog dialog(m_folder.Disk("bones.obj"));
    FXBase::FileDialog::Set(&dialog);
    node->RunAction("Bake Scene to OBJ and MDD", nullptr);
    FXBase::FileDialog::Set(nullptr);

    const auto* layer = static_cast<Fwd::ObjectNode*>(objects[0])->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    const size_t points = layer->m_pointSkin.size();
    Core::Ref<TessarineResource::MDDFile> mdd(new TessarineResource::MDDFile());
    ASSERT_TRUE(mdd->Load(m_folder.Disk("bones.mdd")));
    // All three cubes are in the cache, one after the other, with the same number of points each.
    ASSERT_EQ(mdd->m_numPoints, int32_t(3 * points));
    const float* atZero = mdd->GetPositions(0);
    const float* atOne = mdd->GetPositions(25);
    // The movement along x from 0 s to 1 s for the three objects: the first and the third follow
    // the moving bone, the second stands still.
    const float moved[3] = {2.0f, 0.0f, 2.0f};
    for (size_t object = 0; object < 3; ++object)
        for (size_t p = 0; p < points; ++p) {
            // Points are numbered through all objects, three floats each: point 0 of the third
            // object starts at 2 * points * 3.
            const size_t at = (object * points + p) * 3;
            SCOPED_TRACE("object " + std::to_string(object) + " point " + std::to_string(p));
            // At 0 s neither bone has moved and the objects stand at the origin, so the cache must
            // give back the model's own points.
            EXPECT_NEAR(atZero[at], layer->m_pointSkin[p].m_position[0], 1e-4);
            EXPECT_NEAR(atOne[at] - atZero[at], moved[object], 1e-3);
            EXPECT_NEAR(atOne[at + 1], atZero[at + 1], 1e-4);
            EXPECT_NEAR(atOne[at + 2], atZero[at + 2], 1e-4);
        }
    // Undoes the hanging from the bottom up, first the bones and then the objects, before the node
    // is released.
    for (Scenegraph::BaseNode* object : objects) object->ClearChildren();
    node->GetRoot().ClearChildren();
    node->Release();
}

TEST_F(ImportedSceneNodeGpuTest, CreateNodesFromSceneMakesDocumentNodesWithTheSceneAnimation)
{
    FXBase::Resource* scene = LoadScene("scene.lws");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(m_document->Parse("<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">"
                                  "</Layer></Scene></Tessarine>\n"));
    // The layer starts without a node, so what is counted below came from this test.
    FXBase::Layer* layer = m_document->Get().GetScene(0)->GetLayer(0);
    FwdScene* node = NewNode(scene);
    ASSERT_NE(node, nullptr);
    // Moved from its default, so that the 800 found on the new nodes must come from this one.
    node->GetTime().GetSegment(0)->SetEnd(800);
    layer->AddNode(node);
    // The layer holds the node from here on.
    node->Release();
    node->RunAction("Create Nodes from Scene", nullptr);
    // The scene node itself and seven new ones, one for each of its sub-nodes.
    ASSERT_EQ(layer->GetNumNodes(), 8);
    FXBase::Node* mover = nullptr;
    int32_t objects = 0, cameras = 0, nulls = 0;
    // Starts at 1 to pass over the scene node.
    for (int32_t i = 1; i < layer->GetNumNodes(); ++i) {
        FXBase::Node* made = layer->GetNode(i);
        EXPECT_EQ(made->GetTime().GetNumSegments(), 2);
        EXPECT_EQ(made->GetTime().GetSegment(1)->GetEnd(), 800);
        const std::string type = made->GetClassId();
        // The comparison counts as 0 or 1.
        objects += type == "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";
        cameras += type == "A1F00298-AE71-43C2-B044-72FFE4D19DB0";
        nulls += type == "7EA4164D-A7A7-4724-9179-75CDB318A845";
        // Of the three cubes only the moving one has keys on its position, which singles it out
        // without relying on its place in the layer.
        if (type == "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1" && made->GetNumChildLinks() == 0 &&
            made->FindProperty("Transform", "Position X")->GetKeyframe())
            mover = made;
    }
    EXPECT_EQ(objects, 3);
    EXPECT_EQ(cameras, 1);
    EXPECT_EQ(nulls, 3) << "the scene root, the null and the light (a plain node)";
    ASSERT_NE(mover, nullptr);
    const Core::Keyframe* keys = mover->FindProperty("Transform", "Position X")->GetKeyframe();
    ASSERT_EQ(keys->GetNumKeys(), 2u);
    // Keys are timed in hundredths of a second, so the scene's 1 s becomes 100.
    EXPECT_EQ(keys->GetKey(1)->GetTime(), 100);
    EXPECT_NEAR(keys->GetKey(1)->m_values[0], 4.0f, 1e-5);
    // The layer number from the LoadObjectLayer line.
    EXPECT_EQ(mover->FindProperty("Attributes", "Layer Index")->GetValueText(), "1");
    // Anything but 0 means that the object has become a resource the node refers to.
    EXPECT_NE(mover->FindProperty("Attributes", "Object")->GetValueText(), "0");
}

TEST_F(ImportedSceneNodeGpuTest, AppendedNullsHangBelowEveryObjectFromItsFirstKey)
{
    FXBase::Resource* scene = LoadScene("scene.lws");
    ASSERT_NE(scene, nullptr);
    // The layer needs a root node here, because that is where the new nulls are attached.
    ASSERT_TRUE(m_document->Parse("<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">"
                                  "<Effect classId=\"D8716FA9-188C-4B31-BF77-BD48D6BF39B0\" name=\"Root Node\" "
                                  "guid=\"ROOT\" rect=\"0 0 130 22\"><Time><Segment start=\"0\" end=\"1000\"/></Time>"
                                  "</Effect></Layer></Scene></Tessarine>\n"));
    FXBase::Layer* layer = m_document->Get().GetScene(0)->GetLayer(0);
    FXBase::Node* root = layer->FindRootNode();
    ASSERT_NE(root, nullptr);
    FwdScene* node = NewNode(scene);
    ASSERT_NE(node, nullptr);
    layer->AddNode(node);
    node->Release();
    // The node starts at 10 s and loops from 2 s of the scene.
    node->GetTime().GetSegment(0)->SetEnd(2000);
    node->GetTime().GetSegment(0)->SetStart(1000);
    Set(*node, "Loop Start", "2");
    node->RunAction("Append dummy node to all objects", nullptr);
    // A second run adds to the first and replaces nothing, which gives two nulls for each object.
    node->RunAction("Append dummy node to all objects", nullptr);
    ASSERT_EQ(root->GetNumSubNodes(), 6u) << "two nulls for each of three objects";
    for (const char* key : {"10000001", "10000002", "10000003"}) {
        SCOPED_TRACE(key);
        const FXBase::Node::ChildNode* record = node->FindChildNode(key);
        ASSERT_EQ(record->m_childLinks.size(), 2u);
        // The layer is asked first; a null it does not find is then looked for among the root's
        // sub-nodes.
        FXBase::Node* null = layer->FindNodeByGuid(record->m_childLinks[0].m_guid);
        if (!null)
            for (uint32_t i = 0; i < root->GetNumSubNodes(); ++i)
                if (root->GetSubNode(i)->GetGuid() == record->m_childLinks[0].m_guid) null = root->GetSubNode(i);
        ASSERT_NE(null, nullptr);
        EXPECT_EQ(null->GetClassId(), "7EA4164D-A7A7-4724-9179-75CDB318A845");
        // 10 s, plus the first key after 0 (1 s on the moving cube), less 2 s.
        const int32_t start = std::string(key) == "10000003" ? 900 : 800;
        EXPECT_EQ(null->GetTime().GetSegment(0)->GetStart(), start);
        // The null gets a bar of 5 s, whatever the length of the scene node's own.
        EXPECT_EQ(null->GetTime().GetSegment(0)->GetEnd(), start + 500);
        // Placed 100 to the right of the left edge of the object's box, so that it shows beside
        // the object it belongs to.
        EXPECT_EQ(null->GetOwnGraphRect().m_left, record->m_rect.m_left + 100);
    }
    // The nulls survive a rebuild as the objects' kept children.
    Set(*node, "Lightwave Scene", std::to_string(scene->GetId()));
    // The record is looked up anew, and the two links have been carried over to it. The layer owns
    // the node, so there is no release here.
    EXPECT_EQ(node->FindChildNode("10000001")->m_childLinks.size(), 2u);
}

} // namespace
