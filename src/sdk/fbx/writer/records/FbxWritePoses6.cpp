// FBX 6 poses, selection nodes, selection sets, constraints, characters, control-set plugs and character poses.
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/animation/FbxConstraintKinds.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"
#include "sdk/fbx/writer/records/FbxWriteModelsShared.h"

namespace Tessarine::fbx {

using namespace FbxWriteModels;

namespace {

// Codes that GetConstraintType() is compared with. 4 leads to the "Offset" field of a parent
// constraint; 7 leads to the character fields and decides which export option applies in
// WriteConstraints.
constexpr int32_t kParentConstraintType = 4;
constexpr int32_t kCharacterConstraintType = 7;

} // namespace

// ---- poses ------------------------------------------------------------------------------------------

bool FbxFileWriter6::WritePoses(FbxScene* scene)
{
    FbxFieldFile* file = Container();
    if (scene == nullptr || file == nullptr) return false;
    const int32_t count = scene->GetPoseCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* object = scene->GetPose(i);
        // Null entries and objects of another class get no record, which also makes the downcast
        // below valid.
        if (object == nullptr || !object->Is(FbxPose::StaticClassId())) continue;
        FbxPose* pose = static_cast<FbxPose*>(object);
        // The header leaves the "Pose" field open and the block that follows belongs to it, so the
        // record must be closed in reverse order: the block first, then the field.
        WriteObjectHeader(pose, "Pose");
        file->FieldWriteBlockBegin();
        file->FieldWriteStringField("Type", pose->IsBindPose() ? "BindPose" : "RestPose");
        file->FieldWriteIntField("Version", 100);
        AdvanceProgress6(pose);
        WritePropertyBlock(pose);
        WritePoseNodes(pose);
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
    }
    return true;
}

// Runs inside the "Pose" block that WritePoses has opened and relies on the container check made
// there. The count goes first, and every entry then gets its own block even when its node is null,
// so the two agree: three entries with one null node give "NbPoseNodes" 3 and three "PoseNode"
// blocks.
bool FbxFileWriter6::WritePoseNodes(FbxPose* pose)
{
    FbxFieldFile* file = Container();
    const bool bindPose = pose->IsBindPose();
    const int32_t count = pose->GetCount();
    file->FieldWriteIntField("NbPoseNodes", count);
    for (int32_t i = 0; i < count; ++i) {
        file->FieldWriteBegin("PoseNode");
        file->FieldWriteBlockBegin();
        const FbxNode* node = pose->GetNode(i);
        // FBX 6 poses refer to a node by name, not by id: a node named "Hips" is written as
        // "Model::Hips", and a null node leaves the bare prefix "Model::".
        FbxText name("Model::");
        if (node != nullptr) name += node->GetName();
        file->FieldWriteStringField("Node", name.GetChars());
        file->FieldWriteDoublesField("Matrix", pose->GetMatrix(i).GetDataConst(), 16);
        // Only rest poses say for each entry whether its matrix is local; in a bind pose the field
        // is absent.
        if (!bindPose) file->FieldWriteBoolField("Local", pose->IsLocalMatrix(i));
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter6::WriteSelectionNodes(FbxDocument* document)
{
    FbxFieldFile* file = Container();
    if (document == nullptr || file == nullptr) return false;
    // SourcesOfClass yields direct sources of this class or a derived one, in source order, so the
    // cast needs no further check and the records keep the document's order.
    for (FbxObject* object : SourcesOfClass(document, FbxSelectionNode::StaticClassId())) {
        FbxSelectionNode* node = static_cast<FbxSelectionNode*>(object);
        WriteObjectHeader(node, "SelectionNode");
        file->FieldWriteBlockBegin();
        WriteSelectionNodeBody(node);
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
    }
    return true;
}

// Expects the record's block to be open already and the container to be non-null, both of which
// WriteSelectionNodes sees to. The shared fields must come after the property block.
bool FbxFileWriter6::WriteSelectionNodeBody(FbxSelectionNode* node)
{
    Container()->FieldWriteIntField("SelectionNode", 100);
    AdvanceProgress6(node);
    WritePropertyBlock(node);
    WriteSelectionNodeFields(*Container(), *node);
    return true;
}

bool FbxFileWriter6::WriteSelectionSets(FbxDocument* document)
{
    FbxFieldFile* file = Container();
    if (document == nullptr || file == nullptr) return false;
    // Selection sets go through the same steps as selection nodes, but their records carry the key
    // "Collection".
    for (FbxObject* object : SourcesOfClass(document, FbxSelectionSet::StaticClassId())) {
        FbxSelectionSet* set = static_cast<FbxSelectionSet*>(object);
        WriteObjectHeader(set, "Collection");
        file->FieldWriteBlockBegin();
        WriteSelectionSetBody(set);
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
    }
    return true;
}

// Fills the block opened by WriteSelectionSets: version, property block, then the member count and
// member names from the helper shared with the FBX 7 writer.
bool FbxFileWriter6::WriteSelectionSetBody(FbxSelectionSet* set)
{
    Container()->FieldWriteIntField("Version", 100);
    AdvanceProgress6(set);
    WritePropertyBlock(set);
    WriteSelectionSetFields(*Container(), *set);
    return true;
}

// ---- constraints and characters ---------------------------------------------------------------------

bool FbxFileWriter6::WriteConstraints(FbxDocument* document)
{
    if (document == nullptr || Container() == nullptr) return false;
    const bool characters = BoolOption6("Export|AdvOptGrp|Fbx|Character", true);
    const bool constraints = BoolOption6("Export|AdvOptGrp|Fbx|Constraint", true);
    // Characters are constraints too, so this one list holds both kinds and each entry is sorted
    // by its type code.
    for (FbxObject* object : SourcesOfClass(document, FbxConstraint::StaticClassId())) {
        FbxConstraint* constraint = static_cast<FbxConstraint*>(object);
        const bool isCharacter = constraint->GetConstraintType() == kCharacterConstraintType;
        // Each kind obeys its own option. With "Character" off and "Constraint" on, an entry of
        // type 7 is skipped and one of type 4 is written; both options count as on when they are
        // not set.
        if (isCharacter ? !characters : !constraints) continue;
        WriteConstraint(constraint, document);
    }
    return true;
}

// Writes the part common to all constraints (type, "MultiLayer", properties), then adds fields for
// characters and parent constraints only. Any other type ends after its property block.
bool FbxFileWriter6::WriteConstraint(FbxConstraint* constraint, FbxDocument* scene)
{
    FbxFieldFile* file = Container();
    if (constraint == nullptr || file == nullptr) return false;
    WriteObjectHeader(constraint, "Constraint");
    file->FieldWriteBlockBegin();
    file->FieldWriteStringField("Type", constraint->GetTypeName());
    file->FieldWriteIntField("MultiLayer", 0);
    AdvanceProgress6(constraint);
    WritePropertyBlock(constraint);
    const int32_t type = constraint->GetConstraintType();
    // The type code and the class must both match before the downcast. An object that reports 7
    // without being an FbxCharacter keeps just the common part.
    if (type == kCharacterConstraintType && constraint->Is(FbxCharacter::StaticClassId())) {
        FbxObject* sceneObject = scene;
        // The document may be something other than a scene. The character fields use the scene to
        // tell whether a linked node belongs to it, so null is passed when there is none.
        const FbxScene* writtenScene =
                sceneObject != nullptr && sceneObject->Is(FbxScene::StaticClassId()) ? static_cast<FbxScene*>(sceneObject)
                                                                                     : nullptr;
        // The last argument selects the FBX 6 form, which takes the fixed FBX 7 values from the
        // character's own properties instead.
        WriteCharacterFields(*file, *static_cast<FbxCharacter*>(constraint), writtenScene, true);
    } else if (type == kParentConstraintType && constraint->Is(FbxConstraintParent::StaticClassId())) {
        const FbxConstraintParent* parent = static_cast<FbxConstraintParent*>(constraint);
        // Only the first source supplies an offset. A parent constraint without sources gets
        // neither "Version" nor "Offset".
        if (const FbxObject* source = parent->GetConstraintSource(0)) {
            const FbxVec4d r = parent->GetRotationOffset(source);
            const FbxVec4d t = parent->GetTranslationOffset(source);
            // Rotation comes before translation, and the last three values are fixed at zero:
            // rotation (0, 90, 0) with translation (1, 2, 3) is written as 0, 90, 0, 1, 2, 3, 0,
            // 0, 0.
            const double offset[9] = {r[0], r[1], r[2], t[0], t[1], t[2], 0.0, 0.0, 0.0};
            file->FieldWriteIntField("Version", 101);
            file->FieldWriteDoublesField("Offset", offset, 9);
        }
    }
    file->FieldWriteBlockEnd();
    file->FieldWriteEnd();
    return true;
}

bool FbxFileWriter6::WriteControlSetPlugs(FbxDocument* scene)
{
    FbxFieldFile* file = Container();
    if (scene == nullptr || file == nullptr) return false;
    // A plug is handled as a plain FbxObject, since its type name and property block are all that
    // the record needs.
    for (FbxObject* plug : SourcesOfClass(scene, FbxControlSetPlug::StaticClassId())) {
        WriteObjectHeader(plug, "ControlSetPlug");
        file->FieldWriteBlockBegin();
        file->FieldWriteStringField("Type", plug->GetTypeName());
        file->FieldWriteIntField("MultiLayer", 0);
        AdvanceProgress6(plug);
        WritePropertyBlock(plug);
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter6::WriteCharacterPoses(FbxDocument* scene)
{
    FbxFieldFile* file = Container();
    if (scene == nullptr || file == nullptr) return false;
    // The list is kept in a variable because the return value depends on it: unlike the other
    // section methods here, this one returns false when the document has no matching object.
    const std::vector<FbxObject*> poses = SourcesOfClass(scene, FbxCharacterPose::StaticClassId());
    for (FbxObject* object : poses) {
        FbxCharacterPose* pose = static_cast<FbxCharacterPose*>(object);
        WriteObjectHeader(pose, "Pose");
        file->FieldWriteBlockBegin();
        // Two levels are open from here on, the "Pose" record and the "PoseScene" field inside it,
        // hence the two pairs of closing calls below.
        file->FieldWriteBegin("PoseScene");
        file->FieldWriteBlockBegin();
        // The result is not used: a pose without a scene leaves an empty "PoseScene" block, and
        // the record is closed as usual.
        WriteCharacterPoseBody(pose, scene);
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
    }
    return !poses.empty();
}

bool FbxFileWriter6::WriteCharacterPoseBody(FbxCharacterPose* pose, FbxDocument*)
{
    FbxScene* poseScene = pose->GetPoseScene();
    if (poseScene == nullptr) return false;
    // The nested scene is written straight into the block the caller has opened, with this
    // writer's options. The return value of this method tells only whether there was a scene to
    // write.
    WriteNestedPoseScene(GetManager(), OptionsObject(), poseScene, *Container());
    return true;
}

} // namespace Tessarine::fbx
