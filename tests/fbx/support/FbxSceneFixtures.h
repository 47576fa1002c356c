/*
 * Builds small scenes for the tests, one for each kind of content, plus one that holds all of them
 * together. BuildFixtureScene creates and names the scene, then AddSceneKind fills it in place
 * through the AddFixture helpers, which create an object in the scene, hang its node below a
 * parent and return null on failure. A failure travels up as null or false without any tidying on
 * the way, and BuildFixtureScene then destroys the partly filled scene as a whole. The numeric
 * order of SceneKind ties the parts together, since both the name table and the scene with
 * everything depend on it.
 */
#pragma once
// Scenes of every kind the scene model holds, for tests and for round trips through outside tools: nodes carrying
// nulls, markers, skeleton chains, cameras, stereo cameras, camera switchers and lights; collections, display
// layers and selection sets over the nodes; media clips; a scene thumbnail. Each builder returns a new scene made
// by the given manager (the manager destroys it with everything else), or null when a class cannot be made.

#include <cstdint>
#include <string>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxCollection.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/scene/FbxThumbnail.h"

namespace TessFbxFixtures {

using namespace Tessarine::fbx;

// The values run from 0 without gaps because they are used as indexes and as loop bounds. A new
// kind goes before Everything, with its name at the same place in SceneKindName's table; placed
// after Everything, it would be left out of the combined scene. Count is a bound and not a kind.
enum class SceneKind {
    Empty,
    Nulls,
    Markers,
    Skeleton,
    Cameras,
    StereoCamera,
    CameraSwitcher,
    Lights,
    Collections,
    DisplayLayers,
    SelectionSets,
    MediaClips,
    Thumbnail,
    Everything,
    Count
};

// Count and values outside the enum give an empty string instead of reading past the table:
// Everything is 13 and the last name, Count is 14 and fails the test.
inline const char* SceneKindName(SceneKind kind)
{
    // Same order as SceneKind. The array takes its size from the names given, so a forgotten name
    // is not reported when compiling.
    static const char* const kNames[] = {"Empty",         "Nulls",          "Markers",   "Skeleton",    "Cameras",
                                         "StereoCamera",  "CameraSwitcher", "Lights",    "Collections", "DisplayLayers",
                                         "SelectionSets", "MediaClips",     "Thumbnail", "Everything"};
    const int index = static_cast<int>(kind);
    return index >= 0 && index < static_cast<int>(SceneKind::Count) ? kNames[index] : "";
}

// A node named `name` in the scene, below `parent` (the root node when null), carrying the attribute (may be null).
inline FbxNode* AddFixtureNode(FbxScene* scene, FbxNode* parent, const char* name, FbxNodeAttribute* attribute)
{
    // The node belongs to the scene from here on, so the failure returns below leave it there for
    // the scene's own destruction.
    FbxNode* node = FbxNode::CreateIn(scene, name);
    if (node == nullptr) return nullptr;
    FbxNode* under = parent != nullptr ? parent : scene->GetRootNode();
    if (under == nullptr || !under->AddChild(node)) return nullptr;
    if (attribute != nullptr) {
        node->SetNodeAttribute(attribute);
        // The attachment is confirmed by reading the attribute back. Callers rely on this: a node
        // returned for a non-null attribute carries exactly that attribute.
        if (node->GetNodeAttribute() != attribute) return nullptr;
    }
    return node;
}

// A chain root -> limb node ... -> effector of `bones` skeleton nodes; the first node.
inline FbxNode* AddFixtureSkeleton(FbxScene* scene, FbxNode* parent, const char* prefix, int bones)
{
    // `first` stays null when `bones` is zero or negative, so an empty chain looks the same to the
    // caller as a failure.
    FbxNode* first = nullptr;
    FbxNode* at = parent;
    for (int i = 0; i < bones; ++i) {
        const std::string name = std::string(prefix) + std::to_string(i);
        FbxSkeleton* bone = FbxSkeleton::CreateIn(scene, name.c_str());
        if (bone == nullptr) return nullptr;
        // The test for the first bone comes before the test for the last. Four bones give root,
        // limb node, limb node, effector; a chain of one bone is a root and has no effector.
        bone->SetKind(i == 0 ? FbxSkeleton::eRoot : i + 1 == bones ? FbxSkeleton::eEffector : FbxSkeleton::eLimbNode);
        // Each new node becomes the parent of the next one, which turns the loop into a chain.
        // With a null `parent` the first bone goes below the scene's root node.
        at = AddFixtureNode(scene, at, name.c_str(), bone);
        if (at == nullptr) return nullptr;
        if (first == nullptr) first = at;
    }
    return first;
}

// The camera and its node share the name, so a camera switcher can list the camera under the same
// text. The camera is checked here because AddFixtureNode would accept null and return a node
// without a camera.
inline FbxNode* AddFixtureCamera(FbxScene* scene, const char* name)
{
    FbxCamera* camera = FbxCamera::CreateIn(scene, name);
    return camera != nullptr ? AddFixtureNode(scene, nullptr, name, camera) : nullptr;
}

// Adds the parts of one kind to the scene; false when one of them could not be made.
inline bool AddSceneKind(FbxScene* scene, SceneKind kind)
{
    // Every case uses names of its own, so that all kinds can be added to one scene without two
    // nodes sharing a name.
    switch (kind) {
    case SceneKind::Empty:
        return true;
    case SceneKind::Nulls: {
        FbxNode* group = AddFixtureNode(scene, nullptr, "NullGroup", FbxNull::CreateIn(scene, "NullGroup"));
        return group != nullptr && AddFixtureNode(scene, group, "NullChild", FbxNull::CreateIn(scene, "NullChild"));
    }
    case SceneKind::Markers:
        return AddFixtureNode(scene, nullptr, "Marker", FbxMarker::CreateIn(scene, "Marker")) != nullptr;
    case SceneKind::Skeleton:
        return AddFixtureSkeleton(scene, nullptr, "Bone", 4) != nullptr;
    case SceneKind::Cameras:
        return AddFixtureCamera(scene, "Camera") != nullptr;
    case SceneKind::StereoCamera: {
        FbxNode* left = AddFixtureCamera(scene, "LeftEye");
        FbxNode* right = AddFixtureCamera(scene, "RightEye");
        FbxCameraStereo* stereo = FbxCameraStereo::CreateIn(scene, "Stereo");
        // All three are checked before the eyes' attributes are read through their nodes.
        if (left == nullptr || right == nullptr || stereo == nullptr) return false;
        // The cast holds because AddFixtureCamera returns a node only after confirming that its
        // attribute is the camera just made.
        stereo->WriteLeftCamera(static_cast<FbxCamera*>(left->GetNodeAttribute()));
        stereo->WriteRightCamera(static_cast<FbxCamera*>(right->GetNodeAttribute()));
        return AddFixtureNode(scene, nullptr, "Stereo", stereo) != nullptr;
    }
    case SceneKind::CameraSwitcher: {
        if (AddFixtureCamera(scene, "SwitchA") == nullptr || AddFixtureCamera(scene, "SwitchB") == nullptr)
            return false;
        FbxCameraSwitcher* switcher = FbxCameraSwitcher::CreateIn(scene, "Switcher");
        if (switcher == nullptr) return false;
        // The switcher lists its cameras by name, so these texts must stay equal to the names
        // given to the two cameras above.
        switcher->AddCameraName("SwitchA");
        switcher->AddCameraName("SwitchB");
        if (AddFixtureNode(scene, nullptr, "Switcher", switcher) == nullptr) return false;
        // The scene's camera settings name the switcher the writers put out.
        if (scene->GetCameraSettings() != nullptr) scene->GetCameraSettings()->SetCameraSwitcher(switcher);
        return true;
    }
    case SceneKind::Lights: {
        const struct {
            const char* name;
            int32_t type;
        } lights[] = {
                {"PointLight", FbxLight::ePoint}, {"SunLight", FbxLight::eDirectional}, {"SpotLight", FbxLight::eSpot}};
        for (const auto& row : lights) {
            FbxLight* light = FbxLight::CreateIn(scene, row.name);
            if (light == nullptr) return false;
            light->LightType.Set(row.type);
            if (AddFixtureNode(scene, nullptr, row.name, light) == nullptr) return false;
        }
        return true;
    }
    case SceneKind::Collections: {
        // One node joins both the plain and the exclusive collection, so the scene holds an object
        // with two memberships.
        FbxNode* a = AddFixtureNode(scene, nullptr, "InCollection", FbxNull::CreateIn(scene, "InCollection"));
        FbxCollection* collection = FbxCollection::CreateIn(scene, "Collection");
        FbxCollectionExclusive* exclusive = FbxCollectionExclusive::CreateIn(scene, "Exclusive");
        return a != nullptr && collection != nullptr && exclusive != nullptr && collection->AddMember(a)
               && exclusive->AddMember(a);
    }
    case SceneKind::DisplayLayers: {
        FbxNode* a = AddFixtureNode(scene, nullptr, "Layered", FbxNull::CreateIn(scene, "Layered"));
        FbxDisplayLayer* layer = FbxDisplayLayer::CreateIn(scene, "Layer");
        return a != nullptr && layer != nullptr && layer->AddMember(a);
    }
    case SceneKind::SelectionSets: {
        FbxNode* a = AddFixtureNode(scene, nullptr, "Selected", FbxNull::CreateIn(scene, "Selected"));
        FbxSelectionSet* set = FbxSelectionSet::CreateIn(scene, "Selection");
        return a != nullptr && set != nullptr && set->AddMember(a);
    }
    // The clips are objects of the scene only; no node carries them.
    case SceneKind::MediaClips: {
        FbxVideo* video = FbxVideo::CreateIn(scene, "Video");
        FbxAudio* audio = FbxAudio::CreateIn(scene, "Audio");
        if (video == nullptr || audio == nullptr) return false;
        video->SetFileName("textures/fixture.png");
        audio->SetFileName("sounds/fixture.wav");
        return true;
    }
    // The picture gets a format and a size but no pixels. The scene must already have a document
    // info, since that is what refers to the thumbnail.
    case SceneKind::Thumbnail: {
        FbxThumbnail* thumbnail = FbxThumbnail::CreateIn(scene, "Thumbnail");
        if (thumbnail == nullptr || scene->GetDocumentInfo() == nullptr) return false;
        thumbnail->SetDataFormat(FbxThumbnail::eRGB_24);
        if (!thumbnail->SetSize(FbxThumbnail::e64x64)) return false;
        scene->GetDocumentInfo()->SetSceneThumbnail(thumbnail);
        return true;
    }
    case SceneKind::Everything:
        // Runs from Empty up to Thumbnail and stops before Everything, so the recursion is one
        // level deep. The first kind that fails ends the loop.
        for (int k = 0; k < static_cast<int>(SceneKind::Everything); ++k) {
            if (!AddSceneKind(scene, static_cast<SceneKind>(k))) return false;
        }
        return true;
    // Count, like a value outside the enum, leaves the switch and reports failure, so
    // BuildFixtureScene returns null for it.
    case SceneKind::Count:
        break;
    }
    return false;
}

// A new scene named after the kind holding that kind's parts; null when something could not be made.
inline FbxScene* BuildFixtureScene(FbxManager* manager, SceneKind kind)
{
    FbxScene* scene = FbxScene::Create(manager, SceneKindName(kind));
    if (scene == nullptr || scene->GetRootNode() == nullptr) return nullptr;
    if (!AddSceneKind(scene, kind)) {
        // Takes the parts already added away with the scene, so a failed build leaves no
        // half-filled scene in the caller's manager.
        scene->Destroy(true);
        return nullptr;
    }
    return scene;
}

} // namespace TessFbxFixtures
