#pragma once
// One pose of a character, kept as a small scene of its own: a private scene holding the pose's nodes and a
// character "PoseCharacter" whose links point at them. The readers build the pose inside that scene, the writers
// read it back, and applications ask for the offset of any character node. The pose scene is owned by the pose
// and is not part of the document's scene.

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxCharacter;
class FbxNode;
class FbxScene;

class FbxCharacterPose : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxCharacterPose);

    ~FbxCharacterPose() override;
    // Another pose: the object copy, then this pose's scene (and its character) is destroyed; the other pose's
    // scene is not copied, so the pose has none afterwards.
    FbxObject& Copy(const FbxObject& other) override;
    // Type 0: a new pose of the same name in the container, copied from this one, which receives a clone of this
    // pose's scene. Other types: the object clone.
    FbxObject* Clone(int32_t cloneType, FbxObject* container = nullptr, void* cloneSet = nullptr) const override;
    // A new scene with one character "PoseCharacter".
    void ConstructProperties(const FbxObject* cloneSource) override;
    // The pose scene and every object in it are destroyed.
    void Teardown(bool recursive) override;

    // Null after Copy or teardown.
    FbxScene* GetPoseScene() const { return mPoseScene; }
    FbxNode* GetRootNode() const;
    // The first character of the pose scene, or null.
    FbxCharacter* GetCharacter() const;
    // Clears the pose scene and creates a new "PoseCharacter" in it; its index among the scene's characters, or
    // -1 without a scene.
    int32_t Reset();

    // The link's translation, rotation (Euler degrees) and scaling offsets as one matrix; false without a
    // character or when the link of the identifier is not present.
    bool GetOffset(int32_t id, FbxAffineMatrix& out) const;
    // The link node's local transform and global matrix at the infinite time. Node evaluation is not available
    // yet, so both answer false.
    bool GetLocalPosition(int32_t id, FbxVec4d& translation, FbxVec4d& rotation, FbxVec4d& scaling) const;
    bool GetGlobalPosition(int32_t id, FbxAffineMatrix& out) const;

protected:
    friend class FbxObject;
    FbxCharacterPose(FbxManager* manager, const char* name);

private:
    // The link node of an identifier, when the pose character has one.
    FbxNode* LinkNode(int32_t id) const;
    void DestroyPoseScene();

    FbxScene* mPoseScene = nullptr;
};

} // namespace Tessarine::fbx
