// Bind and rest poses, character poses and the scene's camera switcher, for FBX 7, 6 and 5 files.
//
// A pose record lists its nodes by id (FBX 7) or full name (FBX 6 and 5) with a matrix each. A character pose keeps
// a small scene of its own: FBX 7 files of version 7300 and later list its nodes directly, every other file holds it
// as a whole FBX 5 scene inside the record, read by a nested FBX 5 read on the same container. Pose scenes can hold
// character poses again, so the nesting is bounded.
#include "sdk/fbx/readers/FbxReaderModels.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"

#include <cstring>
#include <vector>

namespace Tessarine::fbx {

namespace {

// The content options a nested pose-scene read turns off: the pose scene takes only the skeleton and character.
const char* const kPoseSceneOptions[] = {
        "Import|AdvOptGrp|FileFormat|Fbx|Model",     "Import|AdvOptGrp|FileFormat|Fbx|Material",
        "Import|AdvOptGrp|FileFormat|Fbx|Texture",   "Import|AdvOptGrp|FileFormat|Fbx|Shape",
        "Import|AdvOptGrp|FileFormat|Fbx|Gobo",      "Import|AdvOptGrp|FileFormat|Fbx|Pivot",
        "Import|AdvOptGrp|FileFormat|Fbx|Animation", "Import|AdvOptGrp|FileFormat|Fbx|Global_Settings"};
// Must equal the number of entries in kPoseSceneOptions: it bounds each loop over that table and
// sizes the arrays that remember the options, which are matched to it by position alone.
constexpr int kPoseSceneOptionCount = 8;

// The depth of nested pose-scene reads on this thread (a nested read runs inside the outer one).
thread_local int tPoseSceneDepth = 0;

// Needs 16 readable values. Value i goes to element (i / 4, i % 4), so value 7 lands in (1, 3) and
// values 12 to 14 in (3, 0) to (3, 2).
FbxMatrix4x4 MatrixFromValues(const double* values)
{
    FbxMatrix4x4 matrix;
    for (int i = 0; i < 16; ++i) matrix.SetElement(i / 4, i % 4, values[i]);
    return matrix;
}

// The default for a pose entry that stores no matrix at all.
constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The "PoseNode" entries of the current pose block. The count the file gives is only an upper bound: the loop ends
// with the entries present. findNode gives the node of the entry (null leaves the entry out).
template <typename FindNode>
void ReadPoseNodeList(FbxFieldFile& file, FbxPose& pose, bool version7, FindNode findNode)
{
    // The pose's kind must be set before this call, because it decides whether the "Local" field
    // of the entries is looked at.
    const bool bindPose = pose.IsBindPose();
    // A record without the count gives 0, and then no entry is read even if "PoseNode" fields are
    // present.
    const int32_t count = file.FieldReadIntField("NbPoseNodes", 0);
    for (int32_t i = 0; i < count; ++i) {
        if (!file.FieldReadBegin("PoseNode")) break;
        if (file.FieldReadBlockBegin()) {
            FbxObject* object = nullptr;
            // Left uninitialised on purpose of speed or not, every path below has to fill all 16
            // values before MatrixFromValues reads them.
            double values[16];
            if (version7) {
                // Each version fills only the key it has: FBX 7 passes the id with a null name,
                // the older versions pass the name with id 0. A findNode must therefore use only
                // the argument of its own version.
                object = findNode(file.FieldReadInt64Field("Node", 0), nullptr);
                if (file.FieldReadBegin("Matrix")) {
                    int n = 0;
                    const double* stored = file.FieldReadDoubleArray(n);
                    // A short array is padded with zeros, not with the identity: 12 stored values
                    // leave the last four at 0, including element (3, 3). Values after the
                    // sixteenth are ignored. The copy is made before the field is ended.
                    for (int k = 0; k < 16; ++k) values[k] = (stored != nullptr && k < n) ? stored[k] : 0.0;
                    file.FieldReadEnd();
                } else {
                    std::memcpy(values, kIdentity, sizeof(values));
                }
            } else {
                const FbxText name = file.FieldReadTextField("Node", "");
                object = findNode(0, name.GetChars());
                file.FieldReadDoublesField("Matrix", values, kIdentity, 16);
            }
            // Entries of a bind pose always count as global matrices; the field is consulted for
            // other poses only, and a missing one means global too.
            const bool local = bindPose ? false : file.FieldReadIntField("Local", 0) != 0;
            // The lookup can give an object of another class, so the class is checked before the
            // cast; such an entry is dropped and the loop goes on with the next.
            if (object != nullptr && object->Is(FbxNode::StaticClassId())) {
                pose.Add(static_cast<FbxNode*>(object), MatrixFromValues(values), local, true);
            }
            // The block is left only if it was entered, while the field below is ended in either
            // case. This pairing keeps the file position right for the next "PoseNode".
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}

bool ReadPose6Or5(FbxReaderContext6& reader, FbxPose& pose)
{
    // The id argument is ignored here. Only objects already in the full-name map can be found, so
    // the nodes have to be read before the poses.
    ReadPoseNodeList(*reader.container, pose, false,
                     [&](int64_t, const char* name) -> FbxObject* { return FindObjectByFullName(reader, name); });
    // True even when no entry found its node, so an empty pose is kept.
    return true;
}

// One "P" record of a pose node: its flag letters and, for a three-double property, its value.
void ReadPoseNodeTransform7(FbxFieldFile& file, FbxObjectProperty property, int index)
{
    // The record is picked by position and its property name is not compared. Without a record at
    // that position the property keeps its flags and value.
    if (!file.FieldReadBeginAt("P", index)) return;
    // Values are taken from the field in order, so three texts are read and dropped to reach the
    // flag letters in the fourth.
    file.FieldReadText();
    file.FieldReadText();
    file.FieldReadText();
    const FbxText flags = file.FieldReadText();
    const struct {
        char letter;
        uint32_t bit;
    } letters[] = {
            {'A', kPropertyAnimatable}, {'+', kPropertyAnimated}, {'U', kPropertyUserDefined}, {'H', kPropertyHidden}};
    for (const auto& row : letters) {
        // A missing letter clears its flag: "A+" turns animatable and animated on, and
        // user-defined and hidden off. ModifyFlag is called only where the state differs.
        const bool on = std::strchr(flags.GetChars(), row.letter) != nullptr;
        if (property.GetFlag(row.bit) != on) property.ModifyFlag(row.bit, on);
    }
    // Properties of another basic type take the flags only and keep their value.
    if (property.GetBasicType() == 14) {
        double value[3];
        file.FieldReadDouble3(value);
        property.SetDouble3(value);
    }
    file.FieldReadEnd();
}

// FBX 7 files of 7300 and later: the pose scene's nodes, each under its parent, then the pose's character.
void ReadPoseSceneNodes7(FbxFileReader7Private& reader, FbxCharacterPose& pose, const FbxObjectRecord& record)
{
    FbxFieldFile& file = *reader.container;
    FbxScene* poseScene = pose.GetPoseScene();
    // Nodes made so far in file order, the only candidates for a named parent; a parent has to be
    // listed before its children.
    std::vector<FbxNode*> created;
    const int32_t count = file.FieldReadIntField("NbPoseNodes", 0);
    // Without a pose scene no entry is read, but the character at the end still is.
    for (int32_t i = 0; i < count && poseScene != nullptr; ++i) {
        if (!file.FieldReadBegin("PoseNode")) break;
        if (file.FieldReadBlockBegin()) {
            const FbxText name = file.FieldReadTextField("Node", "");
            const FbxText parentName = file.FieldReadTextField("Parent", "");
            FbxNode* node = FbxNode::CreateIn(poseScene, name.GetChars());
            if (node != nullptr) {
                // The three "P" records are expected in the order translation, rotation, scaling,
                // as they are told apart by index alone.
                ReadPoseNodeTransform7(file, node->LclTranslation, 0);
                ReadPoseNodeTransform7(file, node->LclRotation, 1);
                ReadPoseNodeTransform7(file, node->LclScaling, 2);
                FbxNode* parent = nullptr;
                if (std::strcmp(parentName.GetChars(), "RootNode") == 0) {
                    parent = poseScene->GetRootNode();
                } else {
                    // The search runs from the newest node back, so with repeated names the
                    // nearest earlier one wins: after nodes "A", "A", a child of "A" goes under
                    // the second.
                    for (auto it = created.rbegin(); it != created.rend(); ++it) {
                        if (std::strcmp((*it)->GetName(), parentName.GetChars()) == 0) {
                            parent = *it;
                            break;
                        }
                    }
                }
                // With an unknown parent name the node is not attached to any parent here, yet it
                // is still added to the list, so later entries can hang under it.
                if (parent != nullptr) parent->AddChild(node);
                // Added after the parent search, so a node whose parent carries its own name
                // cannot become its own parent.
                created.push_back(node);
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    // Read while the "PoseScene" block is still current, so the character's fields are looked up
    // there. The record passed on is the pose's, and the result does not affect the pose.
    if (FbxCharacter* character = pose.GetCharacter()) ReadCharacter7(reader, *character, record);
}

bool IsPoseType(const char* type) { return std::strcmp(type, "BindPose") == 0 || std::strcmp(type, "RestPose") == 0; }

// FBX 5: the "Pose" fields of the current block; character poses only when asked.
void ReadPoseFields5(FbxReaderContext6& reader, FbxScene* scene, bool withCharacterPoses)
{
    // Returns before any field is begun, so the file position is unchanged.
    if (scene == nullptr) return;
    FbxFieldFile& file = *reader.container;
    while (file.FieldReadBegin("Pose")) {
        // The name is a value of the field itself and is read before the block is entered.
        const FbxText name = FbxObject::StripNamePrefix(file.FieldReadText());
        if (file.FieldReadBlockBegin()) {
            const FbxText type = file.FieldReadTextField("Type", "");
            if (IsPoseType(type.GetChars())) {
                FbxPose* pose = FbxPose::Create(reader.manager, name.GetChars());
                if (pose != nullptr) {
                    // Set before the nodes are read, since ReadPoseNodeList asks the pose for its
                    // kind.
                    pose->SetPoseKind(std::strcmp(type.GetChars(), "BindPose") == 0);
                    ReadPose6Or5(reader, *pose);
                    scene->RootProperty().ConnectSrcObject(pose);
                }
            } else if (withCharacterPoses && std::strcmp(type.GetChars(), "CharacterPose") == 0
                       && file.FieldReadBegin("PoseScene")) {
                // FieldReadBegin stands last in the condition above, so the field is begun only
                // when this branch is taken, and the FieldReadEnd below always has its partner.
                if (file.FieldReadBlockBegin()) {
                    FbxCharacterPose* pose = FbxCharacterPose::Create(reader.manager, name.GetChars());
                    if (pose != nullptr) {
                        // Connected before its content is read, unlike the plain poses above; a
                        // failed read destroys the pose again.
                        scene->RootProperty().ConnectSrcObject(pose);
                        // ReadCharacterPose5 does not look at the record, so only the version is
                        // filled in. It expects the "PoseScene" block to be entered already,
                        // whereas the FBX 6 and 7 readers begin that field themselves.
                        FbxObjectRecord record;
                        record.version = 5;
                        if (!ReadCharacterPose5(reader, *pose, record)) pose->Destroy();
                    }
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}

// The object as a camera, or null for a null object or one of another class.
FbxCamera* CameraSource(FbxObject* object)
{
    return (object != nullptr && object->Is(FbxCamera::StaticClassId())) ? static_cast<FbxCamera*>(object) : nullptr;
}

// The camera's name, or for an unnamed camera the name of its first node.
const char* CameraMatchName(const FbxCamera& camera)
{
    // A camera attribute may have no name of its own; the switcher's names can then still match
    // through the node that carries it.
    if (camera.GetName()[0] != 0) return camera.GetName();
    const FbxObjectProperty& root = camera.RootProperty();
    const int32_t count = root.GetDstObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* destination = root.GetDstObject(i);
        if (destination != nullptr && destination->Is(FbxNode::StaticClassId())) return destination->GetName();
    }
    return "";
}

// The table of the completion: switcher name k -> scene camera j + 1 (1-based), -1 when no camera matches.
FbxCameraSwitcher* SwitcherAndTable(FbxScene* scene, std::vector<int32_t>& table)
{
    if (scene == nullptr || scene->GetCameraSettings() == nullptr) return nullptr;
    FbxCameraSwitcher* held = scene->GetCameraSettings()->GetCameraSwitcher();
    if (held == nullptr) return nullptr;
    // The switcher is fetched again through the first node of the one the settings hold; without
    // such a node there is nothing to remap.
    FbxNode* node = held->GetNode(0);
    FbxCameraSwitcher* switcher = node ? node->GetCameraSwitcher() : nullptr;
    if (switcher == nullptr || switcher->GetCameraNameCount() == 0) return nullptr;

    // Holds borrowed pointers into cameras and nodes, valid while those are not renamed or
    // destroyed; they are used only within this call. Only cameras are counted, so the sources
    // mesh, "A", "B" give "A" number 1 and "B" number 2.
    std::vector<const char*> cameraNames;
    const FbxObjectProperty& root = scene->RootProperty();
    const int32_t sources = root.GetSrcObjectCount();
    for (int32_t i = 0; i < sources; ++i) {
        if (const FbxCamera* camera = CameraSource(root.GetSrcObject(i)))
            cameraNames.push_back(CameraMatchName(*camera));
    }
    const int32_t n = switcher->GetCameraNameCount();
    // Real entries start at 1, so -1 cannot be mistaken for a camera.
    table.assign(size_t(n), -1);
    for (int32_t k = 0; k < n; ++k) {
        const char* wanted = switcher->GetCameraName(k);
        // The first camera of a matching name wins. With switcher names "B", "A" and scene cameras
        // "A", "B" the table becomes 2, 1, so a stored index 1 turns into 2.
        for (size_t j = 0; j < cameraNames.size(); ++j) {
            if (wanted != nullptr && std::strcmp(cameraNames[j], wanted) == 0) {
                table[size_t(k)] = int32_t(j + 1);
                break;
            }
        }
    }
    return switcher;
}

// The index translated through the table, or unchanged when outside 1 .. n or unmatched.
bool RemappedIndex(const std::vector<int32_t>& table, int64_t index, int32_t& out)
{
    // The range is checked before the table is indexed. On false, out is left untouched and the
    // caller keeps its old index.
    if (index < 1 || index > int64_t(table.size()) || table[size_t(index - 1)] == -1) return false;
    out = table[size_t(index - 1)];
    return true;
}

// A key value truncated toward zero as an index; values outside any index (and NaN) stay as they are.
bool RemappedKeyValue(const std::vector<int32_t>& table, float value, int32_t& out)
{
    // Written as a negated range test so that NaN fails it as well. The bounds also keep the
    // conversion below within range: 2.9 becomes index 2, while 0.5 is refused.
    if (!(value >= 1.0f && value < 2147483648.0f)) return false;
    return RemappedIndex(table, int64_t(value), out);
}

void RemapCurveKeys(FbxAnimCurve* curve, const std::vector<int32_t>& table)
{
    if (curve == nullptr) return;
    const int32_t keys = curve->KeyGetCount();
    for (int32_t i = 0; i < keys; ++i) {
        int32_t mapped = 0;
        // A translated key becomes a whole number: with the table 2, 1 a key of 2.9 turns into
        // 1.0. A key that has no match keeps its exact value, fraction included.
        if (RemappedKeyValue(table, curve->KeyGetValue(i), mapped)) curve->KeySetValue(i, float(mapped));
    }
}

// Calls visit for each animation stack among the sources of the scene's root property. The source
// count is taken once, so visit must not add or remove such connections.
template <typename Visit>
void ForEachStack(FbxScene* scene, Visit visit)
{
    const FbxObjectProperty& root = scene->RootProperty();
    const int32_t sources = root.GetSrcObjectCount();
    for (int32_t i = 0; i < sources; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (source != nullptr && source->Is(FbxAnimStack::StaticClassId())) visit(*source);
    }
}

} // namespace

// ---- Poses ----

bool ReadPose7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    auto& pose = static_cast<FbxPose&>(object);
    reader.AdvanceProgress(&pose);
    ReadProperties70(reader, &pose);
    ReadPoseNodeList(*reader.container, pose, true, [&](int64_t id, const char*) -> FbxObject* {
        // An id of -1 means no object, so it is turned away before the lookup. Otherwise only
        // objects registered so far are found; OrderObjectTypes puts "Model" records near the
        // front, so the nodes exist by now.
        if (id == -1) return nullptr;
        auto* entry = reader.idToObject.Find(id);
        return entry ? entry->value : nullptr;
    });
    return true;
}

bool ReadPose6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    // The node list refers to nodes by full name in both older versions, so FBX 6 and FBX 5 share
    // one reader.
    return ReadPose6Or5(reader, static_cast<FbxPose&>(object));
}

bool ReadPose5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ReadPose6Or5(reader, static_cast<FbxPose&>(object));
}

void ReadPoses5(FbxReaderContext6& reader, FbxScene* scene) { ReadPoseFields5(reader, scene, false); }

void ReadPosesAndCharacterPoses5(FbxReaderContext6& reader, FbxScene* scene) { ReadPoseFields5(reader, scene, true); }

// ---- Character poses ----

bool ReadNestedPoseScene(FbxManager& manager, FbxIOSettings* settings, FbxFieldFile& file, FbxScene& poseScene,
                         FbxErrorState& status, bool legacyLayout, FbxEmbeddedSceneRead read)
{
    // Checked before the options, the layout or the counter are changed, so a refusal has nothing
    // to put back. The counter is per thread because the nested read reaches this function again
    // through its own character poses.
    if (tPoseSceneDepth >= kMaxPoseSceneDepth) {
        status.SetRefusal(FbxErrorState::InvalidFile, "File is corrupted", file.Place(),
                          "pose scenes nested deeper than " + std::to_string(kMaxPoseSceneDepth));
        return false;
    }
    // The settings are shared with the outer read, so its values must return afterwards. A deeper
    // level remembers false and puts back false; the outermost level restores the values the
    // import started with.
    bool remembered[kPoseSceneOptionCount] = {};
    if (settings != nullptr) {
        for (int i = 0; i < kPoseSceneOptionCount; ++i) remembered[i] = settings->GetBoolOption(kPoseSceneOptions[i]);
        for (int i = 0; i < kPoseSceneOptionCount; ++i) settings->SetBoolOption(kPoseSceneOptions[i], false);
    }
    // FBX 7 and 6 callers ask for this because their block holds an FBX 5 scene. FBX 5 callers
    // pass false, so a pose scene nested inside such a block leaves the layout switched on for the
    // rest of the outer one.
    if (legacyLayout) file.SetLegacyLayout(true);
    ++tPoseSceneDepth;
    // A missing read function counts as failure. There is no early return from here on, so a
    // failed read also gets its depth, layout and options restored.
    const bool result = read != nullptr && read(manager, settings, file, poseScene, status);
    --tPoseSceneDepth;
    if (legacyLayout) file.SetLegacyLayout(false);
    if (settings != nullptr) {
        for (int i = 0; i < kPoseSceneOptionCount; ++i) settings->SetBoolOption(kPoseSceneOptions[i], remembered[i]);
    }
    return result;
}

bool ReadCharacterPose7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record)
{
    auto& pose = static_cast<FbxCharacterPose&>(object);
    FbxFieldFile& file = *reader.container;
    reader.AdvanceProgress(&pose);
    ReadProperties70(reader, &pose);
    bool result = false;
    // Nothing has been begun at this point, so returning directly leaves the record's block
    // current.
    if (!file.FieldReadBegin("PoseScene")) return false;
    if (file.FieldReadBlockBegin()) {
        // The file's version picks the layout: 7300 lists the nodes directly, 7200 holds a whole
        // nested scene. The direct form counts as read whatever its list contains; the nested form
        // reports the result of its read.
        if (file.HeaderVersion() >= 7300) {
            ReadPoseSceneNodes7(reader, pose, record);
            result = true;
        } else if (pose.GetPoseScene() != nullptr) {
            result = ReadNestedPoseScene(*reader.manager, reader.settings, file, *pose.GetPoseScene(), *reader.status,
                                         true);
        }
        // The block and the field are closed on failure too, as the caller needs the record's
        // block current again.
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return result;
}

bool ReadCharacterPose6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    auto& pose = static_cast<FbxCharacterPose&>(object);
    FbxFieldFile& file = *reader.container;
    if (!file.FieldReadBegin("PoseScene")) return false;
    // Stays false when the field has no block, when the pose has no scene, or when the nested read
    // fails.
    bool result = false;
    if (file.FieldReadBlockBegin()) {
        if (pose.GetPoseScene() != nullptr) {
            result = ReadNestedPoseScene(*reader.manager, reader.settings, file, *pose.GetPoseScene(), *reader.status,
                                         true);
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return result;
}

bool ReadCharacterPose5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    auto& pose = static_cast<FbxCharacterPose&>(object);
    // Called with the "PoseScene" block current, so there is no field to begin or end here and an
    // early return is balanced.
    if (pose.GetPoseScene() == nullptr) return false;
    // The nested read takes the manager's settings when it has some; the content options are switched in the
    // reader's own settings. The outer file's layout applies.
    FbxIOSettings* managerSettings = reader.manager->GetIOSettings();
    // With a single settings object, the switching inside ReadNestedPoseScene is enough.
    if (managerSettings == nullptr || managerSettings == reader.settings) {
        return ReadNestedPoseScene(*reader.manager, reader.settings, *reader.container, *pose.GetPoseScene(),
                                   *reader.status, false);
    }
    // Two different settings objects are in play: this function switches the options in the
    // reader's, and ReadNestedPoseScene does the same for the manager's, which the nested read
    // uses.
    bool remembered[kPoseSceneOptionCount] = {};
    if (reader.settings != nullptr) {
        for (int i = 0; i < kPoseSceneOptionCount; ++i) {
            remembered[i] = reader.settings->GetBoolOption(kPoseSceneOptions[i]);
            reader.settings->SetBoolOption(kPoseSceneOptions[i], false);
        }
    }
    const bool result = ReadNestedPoseScene(*reader.manager, managerSettings, *reader.container, *pose.GetPoseScene(),
                                            *reader.status, false);
    // Runs whatever the result, so the outer read continues with its own options.
    if (reader.settings != nullptr) {
        for (int i = 0; i < kPoseSceneOptionCount; ++i) {
            reader.settings->SetBoolOption(kPoseSceneOptions[i], remembered[i]);
        }
    }
    return result;
}

// ---- Camera switcher ----

bool ReadCameraSwitcherFields(FbxFieldFile& file, FbxCameraSwitcher& switcher)
{
    // A missing field gives 0, which lies outside the 1-based range of camera indices.
    switcher.WriteCameraIndex(file.FieldReadIntField("CameraId", 0));
    // Cleared even if no names follow, so names from before do not mix with the file's. An empty
    // list makes SwitcherAndTable give up, and then no index is remapped.
    switcher.ClearCameraNames();
    if (file.FieldReadBegin("CameraIndexName")) {
        const int count = file.FieldValueCount();
        // Prefixes are stripped because the names are later compared byte for byte with the names
        // of cameras or their nodes. The names keep the file's order, which gives the stored
        // indices their meaning.
        for (int i = 0; i < count; ++i) switcher.AddCameraName(FbxObject::StripNamePrefix(file.FieldReadText()));
        file.FieldReadEnd();
    }
    return true;
}

namespace {

bool ReadSwitcherBlock(FbxFieldFile& file, FbxScene* scene)
{
    // The section is optional; its absence is not an error.
    if (!file.FieldReadBegin("Switcher")) return true;
    if (file.FieldReadBlockBegin()) {
        FbxSceneCameraSettings* settings = scene ? scene->GetCameraSettings() : nullptr;
        // Without a switcher to fill, the block is still entered and left, and its fields are
        // ignored.
        if (settings != nullptr && settings->GetCameraSwitcher() != nullptr) {
            ReadCameraSwitcherFields(file, *settings->GetCameraSwitcher());
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return true;
}

} // namespace

bool ReadSwitcher(FbxFileReader7Private& reader, FbxScene* scene)
{
    return ReadSwitcherBlock(*reader.container, scene);
}

bool ReadSwitcher6(FbxReaderContext6& reader, FbxScene* scene) { return ReadSwitcherBlock(*reader.container, scene); }

// Turns switcher indices that count the file's camera names into indices that count the scene's
// cameras. It needs the cameras, layers and curves connected already, and must run once per read:
// with the table 2, 1 a second run would turn every index back.
void RemapCameraSwitcherIndices(FbxScene* scene)
{
    std::vector<int32_t> table;
    FbxCameraSwitcher* switcher = SwitcherAndTable(scene, table);
    if (switcher == nullptr) return;
    const FbxObjectProperty cameraIndex = switcher->FindProperty("Camera Index");
    if (!cameraIndex.IsValid()) return;
    ForEachStack(scene, [&](FbxObject& stack) {
        const FbxObjectProperty& stackRoot = stack.RootProperty();
        const int32_t sources = stackRoot.GetSrcObjectCount();
        for (int32_t i = 0; i < sources; ++i) {
            FbxObject* layer = stackRoot.GetSrcObject(i);
            // Each layer of each stack is handled, since each may animate the index with a curve
            // node of its own.
            if (layer == nullptr || !layer->Is(FbxAnimLayer::StaticClassId())) continue;
            auto* curveNode = static_cast<FbxAnimCurveNode*>(cameraIndex.GetCurveNodeInLayer(layer, false));
            if (curveNode == nullptr) continue;
            FbxObjectProperty channel = curveNode->GetChannel(0);
            int32_t value = 0;
            int32_t mapped = 0;
            // The channel's own value holds an index besides the curve's keys. It is written back
            // only when the table has a match.
            if (channel.IsValid() && channel.GetValue(&value, 10) && RemappedIndex(table, value, mapped)) {
                channel.SetValue(&mapped, 10, true);
            }
            // Done whether or not the channel's value was translated; a channel without a curve is
            // accepted as null.
            RemapCurveKeys(curveNode->GetCurve(0), table);
        }
    });
}

// The remap works on the scene alone, so the FBX 7 form just drops the reader.
void RemapCameraSwitcherIndices(FbxFileReader7Private&, FbxScene* scene) { RemapCameraSwitcherIndices(scene); }

// The FBX 5 form takes one connected object per stack as its layer and works on the curve
// directly: its default value and its keys, with no curve node channel in between.
void RemapCameraSwitcherIndices5(FbxScene* scene)
{
    std::vector<int32_t> table;
    FbxCameraSwitcher* switcher = SwitcherAndTable(scene, table);
    if (switcher == nullptr) return;
    const FbxObjectProperty cameraIndex = switcher->FindProperty("Camera Index");
    if (!cameraIndex.IsValid()) return;
    ForEachStack(scene, [&](FbxObject& stack) {
        FbxObject* layer = stack.GetConnectedObjectOfClass(0);
        if (layer == nullptr) return;
        auto* curve =
                static_cast<FbxAnimCurve*>(cameraIndex.GetCurve(layer, cameraIndex.GetNameChars(), nullptr, false));
        if (curve == nullptr) return;
        // Only curves with key data carry a default value.
        const float value = curve->GetKFCurve() != nullptr ? curve->GetDefaultValue() : 0.0f;
        int32_t mapped = 0;
        // The 0.0 used for a curve without key data is below 1, so it is never remapped and the
        // default stays untouched.
        if (RemappedKeyValue(table, value, mapped)) curve->SetDefaultValue(float(mapped));
        RemapCurveKeys(curve, table);
    });
}

} // namespace Tessarine::fbx
