// FBX 7 "Constraint" records (characters among them, with their characterization), "ControlSetPlug" records and
// character poses ("Pose" records holding a "PoseScene").
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "sdk/fbx/writer/records/FbxWriteModelsShared.h"

#include <utility>
#include <vector>

namespace Tessarine::fbx {

using namespace FbxWriteModels;

namespace {

constexpr int32_t kCharacterConstraintType = 7;
// Characters of this version and later carry "Version".
constexpr int32_t kCharacterVersionField = 460;
// The first file version that lists a character pose's nodes instead of embedding an FBX 5 scene.
constexpr int kPoseNodesFileVersion = 7300;

} // namespace

bool FbxFileWriter7Impl::WriteConstraints(FbxDocument* doc)
{
    if (doc == nullptr || fieldFile == nullptr) return false;
    const bool characters = BoolOption("Export|AdvOptGrp|Fbx|Character", true);
    const bool constraints = BoolOption("Export|AdvOptGrp|Fbx|Constraint", true);
    for (FbxObject* object : SourcesOfClass(doc, FbxConstraint::StaticClassId())) {
        // Cancelling is looked at between records, so the loop stops with the last record closed.
        // The method still returns true then.
        if (cancelled) break;
        FbxConstraint* constraint = static_cast<FbxConstraint*>(object);
        const bool isCharacter = constraint->GetConstraintType() == kCharacterConstraintType;
        // Characters and other constraints come from the same list, each kind under its own
        // option. With characters off and constraints on, a constraint of type 7 is skipped and
        // the others are written.
        if (isCharacter ? !characters : !constraints) continue;
        WriteConstraint(constraint, doc);
    }
    return true;
}

// Expects an open field file, which WriteConstraints has checked. The target is passed on for the
// character part alone; other constraints are written without it.
bool FbxFileWriter7Impl::WriteConstraint(FbxConstraint* constraint, FbxObject* target)
{
    if (constraint == nullptr) return false;
    WriteObjectHeader(constraint, "Constraint", constraint->GetTypeName());
    fieldFile->FieldWriteBlockBegin();
    fieldFile->FieldWriteStringField("Type", constraint->GetTypeName());
    fieldFile->FieldWriteIntField("MultiLayer", 0);
    // Stays null for every other constraint type, so the version field and the character body
    // below both hang on this one pointer.
    FbxCharacter* character = constraint->GetConstraintType() == kCharacterConstraintType
                                      ? FbxWriterCast<FbxCharacter>(constraint)
                                      : nullptr;
    // A character of version 459 gets no field, one of version 460 does.
    if (character != nullptr && character->GetVersion() >= kCharacterVersionField) {
        fieldFile->FieldWriteIntField("Version", character->GetVersion());
    }
    AdvanceProgress(constraint);
    WritePropertyBlock(constraint);
    // The characterization follows the properties inside the same "Constraint" block, which is why
    // the block is closed only after it.
    if (character != nullptr) WriteCharacterBody(character, target);
    fieldFile->FieldWriteBlockEnd();
    fieldFile->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteCharacterBody(FbxCharacter* character, FbxObject* target)
{
    if (character == nullptr) return false;
    WriteCharacterFields(*fieldFile, *character, FbxWriterCast<FbxScene>(target), false);
    return true;
}

bool FbxFileWriter7Impl::WriteControlSetPlugs(FbxScene* target)
{
    if (target == nullptr || fieldFile == nullptr) return false;
    // Uses the layout of the constraint records, header, "Type", "MultiLayer" and properties, but
    // with no option to switch the plugs off. Callers have to decide that before the call.
    for (FbxObject* plug : SourcesOfClass(target, FbxControlSetPlug::StaticClassId())) {
        if (cancelled) break;
        WriteObjectHeader(plug, "ControlSetPlug", plug->GetTypeName());
        fieldFile->FieldWriteBlockBegin();
        fieldFile->FieldWriteStringField("Type", plug->GetTypeName());
        fieldFile->FieldWriteIntField("MultiLayer", 0);
        AdvanceProgress(plug);
        WritePropertyBlock(plug);
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
    }
    return true;
}

// Returns whether the scene has any character poses, not whether writing succeeded: a scene
// without poses gives false, and a cancelled run over existing poses gives true.
bool FbxFileWriter7Impl::WriteCharacterPoses(FbxScene* target)
{
    if (target == nullptr || fieldFile == nullptr) return false;
    const std::vector<FbxObject*> poses = SourcesOfClass(target, FbxCharacterPose::StaticClassId());
    for (FbxObject* object : poses) {
        if (cancelled) break;
        FbxCharacterPose* pose = static_cast<FbxCharacterPose*>(object);
        WriteObjectHeader(pose, "Pose", pose->GetTypeName());
        fieldFile->FieldWriteBlockBegin();
        fieldFile->FieldWriteBegin("PoseScene");
        fieldFile->FieldWriteBlockBegin();
        // The result is not needed here. A pose without a scene leaves an empty "PoseScene" block,
        // and the closing calls below run in either case.
        WriteCharacterPoseBody(pose, target);
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
    }
    return !poses.empty();
}

bool FbxFileWriter7Impl::WriteCharacterPoseBody(FbxCharacterPose* pose, FbxScene*)
{
    FbxScene* poseScene = pose->GetPoseScene();
    if (poseScene == nullptr) return false;
    // A file of version 7200 embeds the whole pose scene; from 7300 on its nodes are listed and
    // the character fields follow them.
    if (fieldFile->GetFileVersion() < kPoseNodesFileVersion) {
        WriteNestedPoseScene(*manager, options, poseScene, *fieldFile);
        return true;
    }
    FbxCharacter* character = pose->GetCharacter();
    FbxNode* root = poseScene->GetRootNode();
    if (character == nullptr || root == nullptr) return true;
    // The root gets no "PoseNode" record, so it is taken off the count: 5 nodes give 4. A scene
    // with one node writes no count.
    if (poseScene->GetNodeCount() > 1) fieldFile->FieldWriteIntField("NbPoseNodes", poseScene->GetNodeCount() - 1);
    // The root is handed over as the parent, so the topmost listed nodes name it in "Parent"
    // although it has no record itself.
    for (int32_t i = 0; i < root->GetChildCount(); ++i) WritePoseSceneNode(root->GetChild(i), root);
    WriteCharacterFields(*fieldFile, *character, poseScene, false);
    return true;
}

// Writes the node and everything below it as a flat run of "PoseNode" records. The tree shape
// survives only in the "Parent" names, so each pending entry carries its parent with it.
bool FbxFileWriter7Impl::WritePoseSceneNode(FbxNode* node, FbxNode* parent)
{
    if (node == nullptr) return false;
    // Depth first, a node before its children, without recursion: pose scenes read from files may be deep.
    std::vector<std::pair<FbxNode*, FbxNode*>> pending{{node, parent}};
    while (!pending.empty()) {
        // The pair is copied out, not referenced, because the next line removes it from the
        // vector.
        const auto [current, currentParent] = pending.back();
        pending.pop_back();
        fieldFile->FieldWriteBegin("PoseNode");
        fieldFile->FieldWriteBlockBegin();
        fieldFile->FieldWriteStringField("Node", current->GetName());
        fieldFile->FieldWriteStringField("Parent", currentParent != nullptr ? currentParent->GetName() : "");
        for (const char* name : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) {
            const FbxObjectProperty property = current->FindProperty(name);
            if (property.IsValid()) WritePropertyRecord(property);
        }
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
        // Children are pushed last to first so that they are popped in their own order. For
        // children A and B, B is pushed and then A; A comes off first, and all of A's descendants
        // are written before B.
        for (int32_t i = current->GetChildCount() - 1; i >= 0; --i) {
            if (FbxNode* child = current->GetChild(i)) pending.emplace_back(child, current);
        }
    }
    return true;
}

} // namespace Tessarine::fbx
