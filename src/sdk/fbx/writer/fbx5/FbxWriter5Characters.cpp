// FBX 5 characters ("CHARACTER" with links by body group, parameters and control set), their constraints
// ("Constraints"), and the poses and character poses of "SceneGenericPersistence"; a character pose's own scene is
// written nested, through the exporter, into the same container.
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/character/FbxControlSet.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <vector>

namespace Tessarine::fbx {

namespace {

// A null node counts as outside the scene, so callers can pass a link's node unchecked. Scenes are
// compared by address, which also rejects a node that belongs to another scene, such as a pose's
// own.
bool InScene(const FbxNode* node, const FbxScene& scene) { return node && node->GetScene() == &scene; }

// A character's link for the identifier that counts: its node is in the scene or its name is set.
bool UsableLink(const FbxCharacter& character, int32_t id, const FbxScene& scene, FbxCharacterLink& link)
{
    // The caller's link is filled before the test below, so it may hold data even when the result
    // is false. Read it after a true result.
    if (!character.GetLink(id, &link)) return false;
    // Either half is enough. A link with a template name passes with a null node, so a caller must
    // test the node before using it.
    return InScene(link.node, scene) || !link.templateName.IsEmpty();
}

void WriteOffsets(FbxFieldFile& file, const FbxVec4d& t, const FbxVec4d& r, const FbxVec4d& s)
{
    // The order of the names must follow the index arithmetic in the loop: three per vector, x, y,
    // z, with the vectors in the order t, r, s. The fourth component of each vector is not
    // written.
    static constexpr const char* kNames[9] = {"TOFFSETX", "TOFFSETY", "TOFFSETZ", "ROFFSETX", "ROFFSETY",
                                              "ROFFSETZ", "SOFFSETX", "SOFFSETY", "SOFFSETZ"};
    const FbxVec4d* vectors[3] = {&t, &r, &s};
    // For i = 5, 5 / 3 = 1 picks r and 5 % 3 = 2 picks its z, written as ROFFSETZ.
    for (int i = 0; i < 9; ++i) file.FieldWriteDoubleField(kNames[i], (*vectors[i / 3])[i % 3]);
}

// The body groups of a character in the order of its record, with their field names.
struct GroupField {
    const char* name;
    // The number handed to the FbxCharacter group functions. It is not the position in the table
    // below.
    int32_t group;
};
// The table order is the order of the blocks in the file, not that of the numbers: NECK is 9 but
// stands between 2 and 3. Group 8 is left out because WriteCharacter writes it by hand after
// FILTERSET. WriteControlSet walks the same table, so a change here alters both records.
constexpr GroupField kCharacterGroups[] = {{"BASE", 0},      {"AUXILIARY", 1},  {"SPINE", 2},     {"NECK", 9},
                                           {"ROLL", 3},      {"SPECIAL", 4},    {"LEFTHAND", 5},  {"RIGHTHAND", 6},
                                           {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7}};

} // namespace

void FbxFileWriter5::WriteCharacters(FbxScene& scene)
{
    for (int32_t i = 0; i < scene.GetCharacterCount(); ++i) {
        mContainer->FieldWriteBegin("CHARACTER");
        mContainer->FieldWriteBlockBegin();
        // The block is opened and closed around this call even when the slot is null. The n-th
        // CHARACTER record therefore stands for scene index n, which is what CHARACTERINDEX counts
        // in.
        WriteCharacter(scene, i);
        mContainer->FieldWriteBlockEnd();
        mContainer->FieldWriteEnd();
    }
}

// Fills the block opened by WriteCharacters with single links, link groups, parameters and the
// control set, in a fixed order. Each nested block opened here must be closed here too, or the
// fields after it would land one level too deep.
void FbxFileWriter5::WriteCharacter(FbxScene& scene, int32_t index)
{
    FbxObject* object = scene.GetCharacter(index);
    if (!object) return;
    auto& character = *static_cast<FbxCharacter*>(object);
    FbxFieldFile& file = *mContainer;
    file.FieldWriteIntField("CHARACTERIZE", 1);
    file.FieldWriteIntField("LOCK_XFORM", 0);
    file.FieldWriteIntField("LOCK_PICK", 0);
    // WriteConstraints names its "Constraint" record with the same call, so this string is the tie
    // between the two records. Change both together.
    file.FieldWriteStringField("CONSTRAINT", character.GetNameWithTypePrefix().GetChars());
    const int32_t input = character.GetInputKind();
    file.FieldWriteIntField("INPUTOUTPUTTYPE", input);
    file.FieldWriteIntField("ACTORINDEX", -1);
    // Stays -1 when the input is of another kind or the source character is not among the scene's
    // characters.
    int32_t inputIndex = -1;
    if (input == FbxCharacter::eInputCharacter) {
        const FbxObject* source = character.GetInputObject();
        // The second condition stops the search at the first match: with the source at index 2 of
        // 4, index 3 is not looked at.
        for (int32_t i = 0; i < scene.GetCharacterCount() && inputIndex < 0; ++i) {
            if (scene.GetCharacter(i) == source) inputIndex = i;
        }
    }
    file.FieldWriteIntField("CHARACTERINDEX", inputIndex);

    // Links that are written in blocks of their own rather than as LINK records of a group.
    // WriteControlSet uses the same identifier 67 for its REFERENCE.
    const std::pair<const char*, int32_t> singles[] = {{"REFERENCE", 67},      {"LEFT_FLOOR", 68},
                                                       {"RIGHT_FLOOR", 69},    {"LEFT_HANDFLOOR", 96},
                                                       {"RIGHT_HANDFLOOR", 97}};
    for (const auto& [name, id] : singles) {
        file.FieldWriteBegin(name);
        file.FieldWriteBlockBegin();
        // With legacy set, the offsets are written even if the character has no usable link for
        // the identifier, so none of these blocks is empty.
        WriteCharacterLinkFields(character, id, scene, true);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    // Wraps a group in its named block. The block is written even when no link of the group
    // qualifies.
    const auto group = [&](const char* name, int32_t number) {
        file.FieldWriteBegin(name);
        file.FieldWriteBlockBegin();
        WriteCharacterGroup(character, number, scene, true);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    };
    for (const GroupField& g : kCharacterGroups) group(g.name, g.group);
    file.FieldWriteBegin("FILTERSET");
    file.FieldWriteBlockBegin();
    WriteCharacterParameters(character);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    group("GAMEMODEPARENT", 8);
    file.FieldWriteBegin("MB_CONTROLSET");
    file.FieldWriteBlockBegin();
    // Without a control set the MB_CONTROLSET block is still there, but empty.
    if (FbxCharacterControlSet* controlSet = character.ControlSetObject()) WriteControlSet(*controlSet, scene, true);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// Walks the slots that FbxCharacter defines for the group and writes a LINK for each one the
// character uses. With legacy set, slots of version 4000 or lower are written even when unused.
void FbxFileWriter5::WriteCharacterGroup(FbxCharacter& character, int32_t group, FbxScene& scene, bool legacy)
{
    FbxFieldFile& file = *mContainer;
    for (int32_t i = 0; i < FbxCharacter::GetGroupCount(group); ++i) {
        // The version starts at 0, so a slot whose version the call below leaves unset counts as
        // an old one.
        int32_t id = 0, version = 0;
        if (!FbxCharacter::GetGroupNodeId(group, i, id)) continue;
        FbxCharacter::GetGroupNodeVersion(group, i, version);
        FbxCharacterLink link;
        const bool oldEntry = version <= 4000;
        // The link is fetched just for this test; WriteCharacterLinkFields fetches it again. An
        // unused slot of version 4000 passes with legacy set, one of version 4001 does not.
        if (!UsableLink(character, id, scene, link) && !(legacy && oldEntry)) continue;
        const char* name = FbxCharacter::GetGroupNodeName(group, i);
        file.FieldWriteBegin("LINK");
        file.FieldWriteString(name ? name : "");
        file.FieldWriteBlockBegin();
        // Passing both conditions keeps the doubled offsets to old slots. A newer slot that gets
        // this far has a usable link, so the callee does not return early and leave its block
        // empty.
        WriteCharacterLinkFields(character, id, scene, legacy && oldEntry);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
}

void FbxFileWriter5::WriteCharacterLinkFields(FbxCharacter& character, int32_t id, FbxScene& scene, bool legacy)
{
    FbxFieldFile& file = *mContainer;
    FbxCharacterLink link;
    // Neutral offsets for a legacy link that is not usable: no translation, no rotation and a
    // scaling of 1. Zero scaling here would describe a collapsed model.
    FbxVec4d t(0.0, 0.0, 0.0, 0.0), r(0.0, 0.0, 0.0, 0.0), s(1.0, 1.0, 1.0, 0.0);
    if (UsableLink(character, id, scene, link)) {
        // The node may be null, since a template name alone makes a link usable.
        if (link.node) file.FieldWriteStringField("MODEL", link.node->GetNameWithTypePrefix().GetChars());
        if (!link.templateName.IsEmpty()) file.FieldWriteStringField("NAME", link.templateName.GetChars());
        t = link.translationOffset;
        r = link.rotationOffset;
        s = link.scalingOffset;
    } else if (!legacy) {
        // Nothing has been written yet at this point, so the caller's block stays empty.
        return;
    }
    WriteOffsets(file, t, r, s);
    // A legacy link carries the nine offsets twice, with the same names and values: 18 fields
    // instead of 9.
    if (legacy) WriteOffsets(file, t, r, s);
}

// Joins two sources: the static parameter table gives the names, and the character's properties of
// those names give mode, limits and value. A parameter without its property is still written, with
// zeros.
void FbxFileWriter5::WriteCharacterParameters(FbxCharacter& character)
{
    FbxFieldFile& file = *mContainer;
    for (int32_t i = 0; i < FbxCharacter::GetParameterCount(); ++i) {
        const char* name = nullptr;
        const char* modeName = nullptr;
        const char* valueName = nullptr;
        int32_t component = 0, unit = 0;
        // A parameter without table information gets no record, so there may be fewer PARAM blocks
        // than GetParameterCount reports.
        if (!FbxCharacter::GetParameterInfo(i, name, modeName, valueName, component, unit)) continue;
        file.FieldWriteBegin("PARAM");
        file.FieldWriteBlockBegin();
        file.FieldWriteStringField("NAME", name ? name : "");
        int32_t mode = 0;
        if (modeName && *modeName) {
            const FbxObjectProperty p = character.FindProperty(modeName);
            // The mode is read as an integer from a bool or enum property. Any other type leaves
            // it at 0.
            if (p.IsValid() && (p.GetBasicType() == kFbxBoolType || p.GetBasicType() == kFbxEnumType))
                mode = p.GetInt();
        }
        file.FieldWriteIntField("MODE", mode);
        // An absent value name skips the lookup. The valid flag guards every read of the property
        // below.
        const FbxObjectProperty value = valueName && *valueName ? character.FindProperty(valueName) : FbxObjectProperty();
        const bool valid = value.IsValid();
        // A missing limit is written as 0, which looks the same in the file as a real limit of 0.
        file.FieldWriteDoubleField("MIN", valid && value.HasLowerBound() ? value.GetLowerBound() : 0.0);
        file.FieldWriteDoubleField("MAX", valid && value.HasUpperBound() ? value.GetUpperBound() : 0.0);
        double number = 0.0;
        if (valid) {
            switch (value.GetBasicType()) {
            case kFbxInt32Type:
            case kFbxBoolType:
            case kFbxEnumType:
                number = value.GetInt();
                break;
            case kFbxDoubleType:
                number = value.GetDouble();
                break;
            case kFbxDouble3Type: {
                double v[3] = {};
                value.GetDouble3(v);
                // A three-part property feeds one parameter per component: with values 1, 2, 3 and
                // component 1 the number is 2. A component outside 0 to 2 leaves the number at 0
                // instead of reading past the array.
                if (component >= 0 && component < 3) number = v[component];
                break;
            }
            default:
                break;
            }
        }
        file.FieldWriteDoubleField("VALUE0", number);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
}

// Fills the control set block with the reference link, the body groups and then two passes over
// the effectors. The legacy flag affects the groups alone.
void FbxFileWriter5::WriteControlSet(FbxCharacterControlSet& controlSet, FbxScene& scene, bool legacy)
{
    FbxFieldFile& file = *mContainer;
    file.FieldWriteIntField("TYPE", controlSet.GetKind());
    file.FieldWriteIntField("LOCK_XFORM", controlSet.GetLockTransform() ? 1 : 0);
    file.FieldWriteIntField("LOCK_PICK", controlSet.GetLockPick() ? 1 : 0);
    file.FieldWriteBegin("REFERENCE");
    file.FieldWriteBlockBegin();
    WriteControlSetLinkFields(controlSet, 67, scene);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    for (const GroupField& g : kCharacterGroups) {
        if (g.group == 7) continue; // no props in a control set
        file.FieldWriteBegin(g.name);
        file.FieldWriteBlockBegin();
        WriteControlSetGroup(controlSet, g.group, scene, legacy);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBegin("EFFECTOR");
    file.FieldWriteBlockBegin();
    // The bound is inclusive because kLastEffectorId is itself an effector. Identifiers with no
    // node in the scene are skipped inside WriteEffector, so the block can end up empty.
    for (int32_t id = 0; id <= FbxCharacterControlSet::kLastEffectorId; ++id) WriteEffector(controlSet, id, scene);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.FieldWriteBegin("EFFECTOR_AUX1");
    file.FieldWriteBlockBegin();
    for (int32_t id = 0; id <= FbxCharacterControlSet::kLastEffectorId; ++id) WriteEffectorAux(controlSet, id, scene);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// The counterpart of WriteCharacterGroup for a control set. Its links carry no offsets, so legacy
// decides just whether unused old slots get a LINK.
void FbxFileWriter5::WriteControlSetGroup(FbxCharacterControlSet& controlSet, int32_t group, FbxScene& scene,
                                          bool legacy)
{
    FbxFieldFile& file = *mContainer;
    for (int32_t i = 0; i < FbxCharacter::GetGroupCount(group); ++i) {
        int32_t id = 0, version = 0;
        if (!FbxCharacter::GetGroupNodeId(group, i, id)) continue;
        FbxCharacter::GetGroupNodeVersion(group, i, version);
        FbxControlSetNodeEntry entry;
        // The entry must be fetched before the rest of the condition reads it; the && keeps that
        // order.
        const bool usable = controlSet.GetNodeEntry(id, &entry)
                            && (InScene(entry.node, scene) || !entry.templateName.IsEmpty());
        // An unused slot of version 3000 gives a LINK with its name and an empty block when legacy
        // is set, and nothing otherwise.
        if (!usable && !(legacy && version <= 4000)) continue;
        const char* name = FbxCharacter::GetGroupNodeName(group, i);
        file.FieldWriteBegin("LINK");
        file.FieldWriteString(name ? name : "");
        file.FieldWriteBlockBegin();
        WriteControlSetLinkFields(controlSet, id, scene);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
}

void FbxFileWriter5::WriteControlSetLinkFields(FbxCharacterControlSet& controlSet, int32_t id, FbxScene& scene)
{
    FbxControlSetNodeEntry entry;
    if (!controlSet.GetNodeEntry(id, &entry)) return;
    // A node outside this scene is not named as a model, but the template name below can still be
    // written. The block may thus hold both fields, one or none.
    if (InScene(entry.node, scene))
        mContainer->FieldWriteStringField("MODEL", entry.node->GetNameWithTypePrefix().GetChars());
    if (!entry.templateName.IsEmpty()) mContainer->FieldWriteStringField("NAME", entry.templateName.GetChars());
}

void FbxFileWriter5::WriteEffector(FbxCharacterControlSet& controlSet, int32_t id, FbxScene& scene)
{
    FbxControlSetEffector effector;
    // The scene test also rules out a null node, which the MODEL field below depends on.
    if (!controlSet.GetEffector(id, &effector) || !InScene(effector.node, scene)) return;
    FbxFieldFile& file = *mContainer;
    const char* name = FbxCharacterControlSet::GetEffectorName(id);
    file.FieldWriteBegin("LINK");
    file.FieldWriteBlockBegin();
    // The effector's name is a field inside the block, whereas a group's LINK carries its name
    // before the block.
    file.FieldWriteStringField("NAME", name ? name : "");
    file.FieldWriteStringField("MODEL", effector.node->GetNameWithTypePrefix().GetChars());
    file.FieldWriteIntField("SHOW", effector.show ? 1 : 0);
    file.FieldWriteIntField("TACTIVE", effector.translationActive ? 1 : 0);
    file.FieldWriteIntField("RACTIVE", effector.rotationActive ? 1 : 0);
    file.FieldWriteIntField("CANDIDATE_TACTIVE", effector.candidateTranslationActive ? 1 : 0);
    file.FieldWriteIntField("CANDIDATE_RACTIVE", effector.candidateRotationActive ? 1 : 0);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

void FbxFileWriter5::WriteEffectorAux(FbxCharacterControlSet& controlSet, int32_t id, FbxScene& scene)
{
    // Starts null so that a lookup that sets no node fails the scene test.
    FbxNode* node = nullptr;
    if (!controlSet.GetAuxiliaryEffector(id, node, 1) || !InScene(node, scene)) return;
    FbxFieldFile& file = *mContainer;
    // Both effector passes take the name from the same function and identifier, so entries of the
    // two blocks can be matched by NAME.
    const char* name = FbxCharacterControlSet::GetEffectorName(id);
    file.FieldWriteBegin("LINK");
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("NAME", name ? name : "");
    file.FieldWriteStringField("MODEL", node->GetNameWithTypePrefix().GetChars());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

void FbxFileWriter5::WriteConstraints(FbxScene& scene)
{
    const int32_t count = scene.GetCharacterCount();
    // A scene without characters gets no "Constraints" section at all, not an empty one.
    if (count <= 0) return;
    FbxFieldFile& file = *mContainer;
    file.FieldWriteBegin("Constraints");
    file.FieldWriteBlockBegin();
    file.FieldWriteDoubleField("Version", 4.0);
    file.FieldWriteBegin("Group");
    file.FieldWriteString("Constraint Group");
    file.FieldWriteBlockBegin();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* character = scene.GetCharacter(i);
        // Null slots are skipped here while WriteCharacters keeps an empty block for them.
        // Positions in the two lists can differ, so a constraint is matched to its character by
        // name.
        if (!character) continue;
        file.FieldWriteBegin("Constraint");
        file.FieldWriteString(character->GetNameWithTypePrefix());
        file.FieldWriteBlockBegin();
        file.FieldWriteStringField("Type", "Character");
        file.FieldWriteIntField("MultiLayer", 1);
        file.FieldWriteStringField("Flags", "Active");
        file.FieldWriteStringField("Description", "Character");
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    // Closes the inner "Group" first, then "Constraints". Each block end is paired with the end of
    // its field.
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

void FbxFileWriter5::WritePoses(FbxScene& scene)
{
    FbxFieldFile& file = *mContainer;
    for (int32_t i = 0; i < scene.GetPoseCount(); ++i) {
        const FbxPose* pose = FbxPose::Cast(scene.GetPose(i));
        if (!pose) continue;
        file.FieldWriteBegin("Pose");
        file.FieldWriteString(pose->GetNameWithTypePrefix());
        file.FieldWriteBlockBegin();
        file.FieldWriteStringField("Type", pose->IsBindPose() ? "BindPose" : "RestPose");
        // The count must equal the number of PoseNode records below. This holds because the loop
        // writes one for each entry, also for a null node, whose name is then empty.
        file.FieldWriteIntField("NbPoseNodes", pose->GetCount());
        for (int32_t e = 0; e < pose->GetCount(); ++e) {
            const FbxNode* node = pose->GetNode(e);
            file.FieldWriteBegin("PoseNode");
            file.FieldWriteBlockBegin();
            file.FieldWriteStringField("Node", node ? node->GetNameWithTypePrefix().GetChars() : "");
            // The 16 elements of the 4x4 matrix are passed as one contiguous run, in the order the
            // matrix stores them.
            file.FieldWriteDoublesField("Matrix", pose->GetMatrix(e).GetDataConst(), 16);
            // The flag is written for rest poses alone; a bind pose record goes without it.
            if (!pose->IsBindPose()) file.FieldWriteIntField("Local", pose->IsLocalMatrix(e) ? 1 : 0);
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
}

int FbxFileWriter5::WriteCharacterPoses(FbxScene& scene)
{
    const FbxObjectQuery query = FbxObjectQuery::ObjectType(FbxCharacterPose::StaticClassId());
    // Counting and fetching use the same query on the same root property, so the indices agree and
    // the cast in the loop can rely on the class filter.
    const int32_t count = scene.RootProperty().GetSrcObjectCountMatching(query);
    FbxFieldFile& file = *mContainer;
    for (int32_t i = 0; i < count; ++i) {
        auto* pose = static_cast<FbxCharacterPose*>(scene.RootProperty().GetSrcObjectMatching(query, i));
        if (!pose) continue;
        file.FieldWriteBegin("Pose");
        file.FieldWriteString(pose->GetNameWithTypePrefix());
        file.FieldWriteBlockBegin();
        file.FieldWriteStringField("Type", "CharacterPose");
        file.FieldWriteBegin("PoseScene");
        file.FieldWriteBlockBegin();
        // The pose's scene is written by a writer of its own into this container; its result is not needed here,
        // the blocks close either way.
        if (FbxExporter* nested = FbxExporter::Create(&GetManager(), "")) {
            nested->UseOptions(OptionsObject());
            // The nested writer shares this container while the PoseScene block is open, so its
            // fields land inside that block. It has to leave the nesting as it found it for the
            // four closing calls below to match.
            nested->WriteNestedFbx5(pose->GetPoseScene(), mContainer);
            // The exporter was created for this one pose and is released here; the container
            // remains with this writer.
            nested->Destroy();
        }
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    // Reports whether the query matched anything, as 1 or 0, not how many poses there are.
    return count > 0 ? 1 : 0;
}

} // namespace Tessarine::fbx
