/*
 * Implements a pose that owns a private scene and reaches its nodes through the first character in
 * that scene. Construction creates the scene and fills it through Reset; the offset and node
 * queries then go from scene to character to link record, and fail when a step is absent. Copying
 * and teardown destroy the scene, so afterwards these queries find nothing. Cloning of type 0
 * copies the object first and attaches a cloned scene second, and that order matters.
 */
#include "sdk/fbx/character/FbxCharacterPose.h"

#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxCharacterPose, CharacterPose);

namespace {

constexpr const char* kPoseCharacterName = "PoseCharacter";

} // namespace

FbxCharacterPose::FbxCharacterPose(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxCharacterPose::~FbxCharacterPose() = default;

void FbxCharacterPose::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    // The scene must exist before Reset, which otherwise returns -1 and adds no character.
    mPoseScene = FbxScene::Create(GetManager(), "");
    Reset();
}

void FbxCharacterPose::DestroyPoseScene()
{
    // While teardown is suspended the scene is not destroyed here; the pose just lets go of its
    // pointer.
    if (mPoseScene != nullptr && !FbxObject::IsTeardownSuspended()) mPoseScene->DestroyWithContent();
    mPoseScene = nullptr;
}

void FbxCharacterPose::Teardown(bool recursive)
{
    DestroyPoseScene();
    FbxObject::Teardown(recursive);
}

FbxObject& FbxCharacterPose::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    // Reached only for a source of the same class, so a mismatched source leaves the current scene
    // in place.
    DestroyPoseScene();
    return *this;
}

FbxObject* FbxCharacterPose::Clone(int32_t cloneType, FbxObject* container, void* cloneSet) const
{
    if (cloneType != 0) return FbxObject::Clone(cloneType, container, cloneSet);
    // A pose already cloned through the clone set is not cloned again; a new clone is recorded in the pose's entry.
    auto* set = static_cast<FbxCloneManager::CloneSet*>(cloneSet);
    FbxCloneSetEntry* own = nullptr;
    if (set != nullptr) {
        // The set is keyed by non-const pointers, so the cast serves the look-up alone and this
        // pose is not changed.
        const auto found = set->find(const_cast<FbxCharacterPose*>(this));
        if (found != set->end()) own = &found->second;
    }
    if (own != nullptr && own->clone != nullptr && own->clone->Is(StaticClassId())) return own->clone;
    FbxManager* manager = GetManager();
    if (manager == nullptr) return nullptr;
    FbxObject* object = manager->CreateObject(GetClassId(), GetName(), container, nullptr);
    if (object == nullptr) return nullptr;
    // The class is confirmed before the static_cast below, which checks nothing itself.
    if (!object->IsSameClass(*this)) {
        object->Destroy();
        return nullptr;
    }
    FbxCharacterPose* clone = static_cast<FbxCharacterPose*>(object);
    // Copy destroys any pose scene the new object holds, so it has to run before the cloned scene
    // is attached; the other way round would destroy that scene.
    clone->Copy(*this);
    if (own != nullptr) own->clone = clone;
    if (mPoseScene != nullptr) {
        // If this fails, the clone is still returned, but without a pose scene.
        FbxObject* scene = mPoseScene->Clone(0, nullptr, nullptr);
        if (scene != nullptr && scene->Is(FbxScene::StaticClassId())) {
            clone->mPoseScene = static_cast<FbxScene*>(scene);
        } else if (scene != nullptr) {
            scene->Destroy();
        }
    }
    return clone;
}

FbxNode* FbxCharacterPose::GetRootNode() const { return mPoseScene != nullptr ? mPoseScene->GetRootNode() : nullptr; }

FbxCharacter* FbxCharacterPose::GetCharacter() const
{
    if (mPoseScene == nullptr) return nullptr;
    FbxObject* character = mPoseScene->GetCharacter(0);
    if (character == nullptr || !character->Is(FbxCharacter::StaticClassId())) return nullptr;
    return static_cast<FbxCharacter*>(character);
}

int32_t FbxCharacterPose::Reset()
{
    if (mPoseScene == nullptr) return -1;
    mPoseScene->Clear();
    FbxCharacter* character = FbxCharacter::CreateIn(mPoseScene, kPoseCharacterName);
    if (character == nullptr) return -1;
    // Creation gives a pointer, not a position, so the index is found by comparing pointers.
    for (int32_t i = 0; i < mPoseScene->GetCharacterCount(); ++i) {
        if (mPoseScene->GetCharacter(i) == character) return i;
    }
    return -1;
}

bool FbxCharacterPose::GetOffset(int32_t id, FbxAffineMatrix& out) const
{
    FbxCharacter* character = GetCharacter();
    FbxCharacterLinkRecord link;
    // The record is read only after GetLink has succeeded; otherwise out stays untouched.
    if (character == nullptr || !character->GetLink(id, &link)) return false;
    out = FbxAffineMatrix(link.translationOffset, link.rotationOffset, link.scalingOffset);
    return true;
}

FbxNode* FbxCharacterPose::LinkNode(int32_t id) const
{
    FbxCharacter* character = GetCharacter();
    FbxCharacterLinkRecord link;
    if (character == nullptr || !character->GetLink(id, &link)) return nullptr;
    return link.node;
}

bool FbxCharacterPose::GetLocalPosition(int32_t id, FbxVec4d&, FbxVec4d&, FbxVec4d&) const
{
    // A link present only by its template name has no node to evaluate; with a node, the evaluation at the
    // infinite time belongs to the node evaluator, which is not available yet.
    if (LinkNode(id) == nullptr) return false;
    return false;
}

bool FbxCharacterPose::GetGlobalPosition(int32_t id, FbxAffineMatrix&) const
{
    if (LinkNode(id) == nullptr) return false;
    return false;
}

} // namespace Tessarine::fbx
