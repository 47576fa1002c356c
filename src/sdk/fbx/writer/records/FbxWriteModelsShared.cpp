// Helpers the FBX 7 and FBX 6 forms of the model, pose, character and camera records share.
#include "sdk/fbx/writer/records/FbxWriteModelsShared.h"

#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"

#include <cstring>

namespace Tessarine::fbx::FbxWriteModels {

// Supplies the field-level half of the record writers: mode-to-text mappings, type flags,
// selections, characters, cameras and lights, written to a field file that the caller passes in.
// The writers open and close only their own fields, so the caller must already have the
// surrounding record open. Character links pass through one presence test before any of their
// values are written. One class works differently: it changes a node's properties for as long as
// it exists and restores them when destroyed, so that a property block written in between sees
// current pivots and limits.
char ShadingLetter(int32_t mode)
{
    switch (mode) {
    case 1:
        return 'W';
    case 2:
        return 'F';
    case 3:
        return 'Y';
    case 4:
        return 'T';
    case 5:
        return 'U';
    default:
        return 0;
    }
}

// Never returns null: 0 and unknown modes both give CullingOff. The text is a literal, so the
// caller does not free it.
const char* CullingText(int32_t mode)
{
    switch (mode) {
    case 1:
        return "CullingOnCCW";
    case 2:
        return "CullingOnCW";
    default:
        return "CullingOff";
    }
}

// All flags become values of one field, and an empty list still yields the field, with no values.
void WriteTypeFlagsField(FbxFieldFile& file, const FbxStringList& flags)
{
    file.FieldWriteBegin("TypeFlags");
    for (int32_t i = 0; i < flags.GetCount(); ++i) {
        const char* text = flags.GetStringAt(i);
        file.FieldWriteString(text != nullptr ? text : "");
    }
    file.FieldWriteEnd();
}

void WriteNodeTypeFlags(FbxFieldFile& file, const FbxNode& node)
{
    FbxStringList flags;
    node.GetTypeFlags(flags);
    WriteTypeFlagsField(file, flags);
}

// The name match is exact and case-sensitive, and the value must be equal as well. A name the
// source lacks gives false, which makes the FBX 7 property block write the property.
bool SameAsInstanceSource(const FbxObjectProperty& property, const FbxObject* source)
{
    if (source == nullptr) return false;
    const char* name = property.GetNameChars();
    if (name == nullptr) return false;
    for (FbxObjectProperty other = source->GetFirstProperty(); other.IsValid(); other = source->GetNextProperty(other)) {
        const char* otherName = other.GetNameChars();
        if (otherName != nullptr && std::strcmp(otherName, name) == 0 && property.ValueEquals(other)) return true;
    }
    return false;
}

// Keeps the order of the connections. The vector holds plain pointers to objects it does not own;
// a null object gives an empty vector.
std::vector<FbxObject*> SourcesOfClass(const FbxObject* object, const FbxClassHandle& classId)
{
    std::vector<FbxObject*> list;
    if (object == nullptr) return list;
    const FbxObjectProperty& root = object->RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (source != nullptr && source->Is(classId)) list.push_back(source);
    }
    return list;
}

// ---- pivot refresh ----------------------------------------------------------------------------------

namespace {

// The value kinds the pivot and limit refresh writes: bools, ints, enums, doubles and three-double vectors.
bool IsRefreshedKind(int32_t basicType)
{
    return basicType == kFbxBoolType || basicType == kFbxInt32Type || basicType == kFbxEnumType ||
           basicType == kFbxDoubleType || basicType == kFbxDouble3Type;
}

} // namespace

// Order matters here: the instance source is refreshed first, then this node's values are saved,
// then the pivots and limits are stored. The source is included because the property block leaves
// out what equals the source, and that comparison needs both sides refreshed.
PivotPropertyRefresh::PivotPropertyRefresh(FbxNode* node, int depth)
{
    if (node == nullptr) return;
    FbxObject* source = node->GetInstanceSource();
    constexpr int kMaxInstanceDepth = 32;
    // A node that is its own source is caught directly; a longer loop of sources ends at the depth
    // limit, after at most 33 objects (depths 0 to 32). If a node turns up twice, its deepest
    // entry holds the oldest values and is restored last, so those win.
    if (source != nullptr && source != node && depth < kMaxInstanceDepth && source->Is(FbxNode::StaticClassId())) {
        mSource = std::make_unique<PivotPropertyRefresh>(static_cast<FbxNode*>(source), depth + 1);
    }
    for (FbxObjectProperty property = node->GetFirstProperty(); property.IsValid();
         property = node->GetNextProperty(property)) {
        const int32_t basicType = property.GetBasicType();
        if (!IsRefreshedKind(basicType)) continue;
        // The four doubles start at zero so that any bytes ReadValue leaves alone compare equal in
        // the destructor.
        Saved saved{property, basicType, property.IsValueInherited(), {0.0, 0.0, 0.0, 0.0}};
        if (!property.ReadValue(saved.value, basicType)) continue;
        mSaved.push_back(saved);
    }
    // Has to follow the loop; any earlier and the saved values would already be the refreshed
    // ones.
    node->StorePivotsAndLimitsInProperties();
}

// Restores this node first. The refresh of the source is a member, so it is destroyed after this
// body, which undoes the work in the reverse order of the constructor.
PivotPropertyRefresh::~PivotPropertyRefresh()
{
    for (Saved& saved : mSaved) {
        double now[4] = {0.0, 0.0, 0.0, 0.0};
        const bool read = saved.property.ReadValue(now, saved.basicType);
        const bool inherited = saved.property.IsValueInherited();
        // Properties that did not change are not written again. The comparison is by bytes: 0.0
        // and -0.0 count as different and lead to a restore.
        if (read && std::memcmp(now, saved.value, sizeof(now)) == 0 && inherited == saved.inherited) continue;
        saved.property.SetValue(saved.value, saved.basicType, false);
        // Checked after SetValue, since setting a value can itself change whether the property
        // inherits.
        if (saved.property.IsValueInherited() != saved.inherited) {
            saved.property.SetValueInheritance(saved.inherited ? 1 : 0);
        }
    }
}

// ---- selection nodes and sets -----------------------------------------------------------------------

namespace {

void WriteIndexList(FbxFieldFile& file, const char* name, const FbxDynArray<int32_t>& list)
{
    if (list.GetCount() == 0) return;
    file.FieldWriteBegin(name);
    for (int32_t i = 0; i < list.GetCount(); ++i) file.FieldWriteInt(list[i]);
    file.FieldWriteEnd();
}

void WriteMember(FbxFieldFile& file, const char* prefix, const FbxObject& member)
{
    FbxText text(prefix);
    text += member.GetName();
    file.FieldWriteStringField("Member", text.GetChars());
}

} // namespace

void WriteSelectionNodeFields(FbxFieldFile& file, const FbxSelectionNode& node)
{
    // Only the first connected object counts. With none connected, the selection node's own name
    // takes its place, still behind the Model:: prefix.
    const FbxObject* selected = node.RootProperty().GetSrcObject(0);
    FbxText name("Model::");
    name += selected != nullptr ? selected->GetName() : node.GetName();
    file.FieldWriteStringField("Node", name.GetChars());
    file.FieldWriteBoolField("IsTheNodeInSet", node.mIsTheNodeInSet);
    WriteIndexList(file, "VertexIndexArray", node.mVertexIndexArray);
    WriteIndexList(file, "EdgeIndexArray", node.mEdgeIndexArray);
    WriteIndexList(file, "PolygonIndexArray", node.mPolygonIndexArray);
}

void WriteSelectionSetFields(FbxFieldFile& file, const FbxSelectionSet& set)
{
    FbxDynArray<FbxSelectionNode*> nodes;
    FbxDynArray<FbxObject*> members;
    set.CollectSelectionMembers(nodes, members);
    file.FieldWriteIntField("NbMembers", set.RootProperty().GetSrcObjectCount());
    for (int32_t i = 0; i < nodes.GetCount(); ++i) WriteMember(file, "SelectionNode::", *nodes[i]);
    for (int32_t i = 0; i < members.GetCount(); ++i) WriteMember(file, "Model::", *members[i]);
}

// ---- characters -------------------------------------------------------------------------------------

namespace {

// Single links written before the groups, by node id.
struct SingleLink {
    const char* field;
    int32_t id;
};
constexpr SingleLink kSingleLinks[] = {
        {"REFERENCE", 67}, {"LEFT_FLOOR", 68}, {"RIGHT_FLOOR", 69}, {"LEFT_HANDFLOOR", 96}, {"RIGHT_HANDFLOOR", 97}};

// The written groups, in file order (group 8, the game-mode parents, and group 12, the floor contacts, are not).
struct WrittenGroup {
    const char* field;
    int32_t group;
};
// Row order sets the file layout, so sorting by number would change it: NECK, group 9, is written
// between groups 2 and 3.
constexpr WrittenGroup kGroups[] = {{"BASE", 0},     {"AUXILIARY", 1}, {"SPINE", 2},     {"NECK", 9},
                                    {"ROLL", 3},     {"SPECIAL", 4},   {"LEFTHAND", 5},  {"RIGHTHAND", 6},
                                    {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7}};

// Group members of this version and later are newer than the FBX 6 form.
constexpr int32_t kFbx6LastMemberVersion = 2016500;

// Whether the link of the id is written: present, and its node is in the scene or its name is not empty.
const FbxCharacterLinkRecord* WrittenLink(FbxCharacter& character, int32_t id, const FbxScene* scene)
{
    const FbxCharacterLinkRecord* link = character.GetLinkRecord(id);
    if (link == nullptr || !link->IsPresent()) return nullptr;
    // A node in another scene counts as missing, and so does any node when scene is null. Such a
    // link is then kept only if it has a template name.
    const bool nodeInScene = link->node != nullptr && scene != nullptr && link->node->GetScene() == scene;
    if (!nodeInScene && link->templateName.IsEmpty()) return nullptr;
    return link;
}

// The offset as the file holds it: refreshed from its backing property when that exists. The record itself is not
// changed: the write leaves the character as it was.
FbxVec4d LinkOffset(const FbxVec4d& stored, const FbxObjectProperty& property)
{
    if (!property.IsValid()) return stored;
    double values[3];
    property.GetDouble3(values);
    // The first three components come from the property, the fourth from the stored vector: a
    // stored (1, 2, 3, 1) with a property of (4, 5, 6) gives (4, 5, 6, 1).
    return FbxVec4d(values[0], values[1], values[2], stored[3]);
}

void WriteDoubleTriple(FbxFieldFile& file, const char* name, const FbxVec4d& v)
{
    file.FieldWriteBegin(name);
    file.FieldWriteDouble(v[0]);
    file.FieldWriteDouble(v[1]);
    file.FieldWriteDouble(v[2]);
    file.FieldWriteEnd();
}

void WriteRotationSpace(FbxFieldFile& file, const FbxCharacterLinkRecord& link)
{
    file.FieldWriteBegin("ROTATIONSPACE");
    file.FieldWriteBlockBegin();
    WriteDoubleTriple(file, "PRE", link.preRotation);
    WriteDoubleTriple(file, "POST", link.postRotation);
    file.FieldWriteDoubleField("AXISLEN", link.axisLength);
    file.FieldWriteIntField("ORDER", link.rotationOrder);
    const FbxTransformLimits& limits = link.rotationLimits;
    // Axis indices 0, 1 and 2 are X, Y and Z. The MIN and MAX vectors below are written in full
    // even for axes whose limits are disabled.
    file.FieldWriteIntField("XMINENABLE", limits.GetMinEnabled(0) ? 1 : 0);
    file.FieldWriteIntField("YMINENABLE", limits.GetMinEnabled(1) ? 1 : 0);
    file.FieldWriteIntField("ZMINENABLE", limits.GetMinEnabled(2) ? 1 : 0);
    file.FieldWriteIntField("XMAXENABLE", limits.GetMaxEnabled(0) ? 1 : 0);
    file.FieldWriteIntField("YMAXENABLE", limits.GetMaxEnabled(1) ? 1 : 0);
    file.FieldWriteIntField("ZMAXENABLE", limits.GetMaxEnabled(2) ? 1 : 0);
    WriteDoubleTriple(file, "MIN", limits.MinVector());
    WriteDoubleTriple(file, "MAX", limits.MaxVector());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// Tests the link itself because the single links arrive here unchecked; group members have been
// through the same test already.
void WriteLinkFields(FbxFieldFile& file, FbxCharacter& character, int32_t id, const FbxScene* scene)
{
    const FbxCharacterLinkRecord* link = WrittenLink(character, id, scene);
    if (link == nullptr) return;
    // A link accepted for its node alone can lack a template name, and then has no NAME field.
    if (!link->templateName.IsEmpty()) file.FieldWriteStringField("NAME", link->templateName.GetChars());
    const FbxVec4d t = LinkOffset(link->translationOffset, link->translationOffsetProperty);
    const FbxVec4d r = LinkOffset(link->rotationOffset, link->rotationOffsetProperty);
    const FbxVec4d s = LinkOffset(link->scalingOffset, link->scalingOffsetProperty);
    const FbxVec4d p = LinkOffset(link->parentRotationOffset, link->parentRotationOffsetProperty);
    file.FieldWriteDoubleField("TOFFSETX", t[0]);
    file.FieldWriteDoubleField("TOFFSETY", t[1]);
    file.FieldWriteDoubleField("TOFFSETZ", t[2]);
    file.FieldWriteDoubleField("ROFFSETX", r[0]);
    file.FieldWriteDoubleField("ROFFSETY", r[1]);
    file.FieldWriteDoubleField("ROFFSETZ", r[2]);
    file.FieldWriteDoubleField("SOFFSETX", s[0]);
    file.FieldWriteDoubleField("SOFFSETY", s[1]);
    file.FieldWriteDoubleField("SOFFSETZ", s[2]);
    file.FieldWriteDoubleField("PARENTROFFSETX", p[0]);
    file.FieldWriteDoubleField("PARENTROFFSETY", p[1]);
    file.FieldWriteDoubleField("PARENTROFFSETZ", p[2]);
    if (link->hasRotationSpace) WriteRotationSpace(file, *link);
}

bool ReadBoolProperty(const FbxObject& object, const char* name, bool defaultValue)
{
    const FbxObjectProperty property = object.FindProperty(name);
    return property.IsValid() ? property.GetBool() : defaultValue;
}

} // namespace

void WriteCharacterFields(FbxFieldFile& file, FbxCharacter& character, const FbxScene* scene, bool fbx6)
{
    // Only the FBX 6 form looks at the character's properties. The FBX 7 form writes true, false
    // and false whatever they hold.
    file.FieldWriteBoolField("CHARACTERIZE", fbx6 ? ReadBoolProperty(character, "Characterize", true) : true);
    file.FieldWriteBoolField("LOCK_XFORM", fbx6 ? ReadBoolProperty(character, "LockXForm", false) : false);
    file.FieldWriteBoolField("LOCK_PICK", fbx6 ? ReadBoolProperty(character, "LockPick", false) : false);
    for (const SingleLink& single : kSingleLinks) {
        // The block is written even when WriteLinkFields finds no link to write, and is then
        // empty. The groups below leave absent links out instead.
        file.FieldWriteBegin(single.field);
        file.FieldWriteBlockBegin();
        WriteLinkFields(file, character, single.id, scene);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    for (const WrittenGroup& group : kGroups) {
        file.FieldWriteBegin(group.field);
        file.FieldWriteBlockBegin();
        const int32_t count = FbxCharacter::GetGroupCount(group.group);
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = -1;
            int32_t version = 0;
            if (!FbxCharacter::GetGroupNodeId(group.group, i, id)) continue;
            FbxCharacter::GetGroupNodeVersion(group.group, i, version);
            // Applies to the FBX 6 form alone: a member of version 2016500 is dropped and one of
            // 2016499 kept, while FBX 7 writes both if their links are present.
            if (fbx6 && version >= kFbx6LastMemberVersion) continue;
            // Tested before LINK is begun, because WriteLinkFields would otherwise return early
            // and leave an empty LINK block behind.
            if (WrittenLink(character, id, scene) == nullptr) continue;
            const char* name = FbxCharacter::GetGroupNodeName(group.group, i);
            file.FieldWriteBegin("LINK");
            file.FieldWriteString(name != nullptr ? name : "");
            file.FieldWriteBlockBegin();
            WriteLinkFields(file, character, id, scene);
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
}

// ---- character pose scenes -------------------------------------------------------------------------

bool WriteNestedPoseScene(FbxManager& manager, FbxIOSettings* options, FbxScene* poseScene, FbxFieldFile& file)
{
    // The exporter's nested write switches the content options off and the legacy layout on for its duration.
    FbxExporter* exporter = FbxExporter::Create(&manager, "");
    if (exporter == nullptr) return false;
    exporter->SetOptionsObject(options);
    const bool written = exporter->WriteNestedFbx5(poseScene, &file);
    // The exporter is created for this one call, so it is destroyed whether or not the write
    // succeeded; the result is kept first.
    exporter->Destroy();
    return written;
}

// ---- cameras and lights -----------------------------------------------------------------------------

namespace {

// The field name and the property name are separate because they can differ, as with Up and
// UpVector. A missing property still writes the field, as 0 0 0.
void WriteVectorProperty(FbxFieldFile& file, const char* field, const FbxObject& object, const char* name)
{
    double values[3] = {0.0, 0.0, 0.0};
    const FbxObjectProperty property = object.FindProperty(name);
    if (property.IsValid()) property.GetDouble3(values);
    file.FieldWriteBegin(field);
    file.FieldWriteDouble(values[0]);
    file.FieldWriteDouble(values[1]);
    file.FieldWriteDouble(values[2]);
    file.FieldWriteEnd();
}

bool BoolProperty(const FbxObject& object, const char* name)
{
    const FbxObjectProperty property = object.FindProperty(name);
    return property.IsValid() && property.GetBool();
}

} // namespace

// The type flags belong to the node, so a camera without one writes nothing and returns false.
bool WriteCameraFields(FbxFieldFile& file, const FbxCamera& camera)
{
    const FbxNode* node = camera.GetNode(0);
    if (node == nullptr) return false;
    WriteNodeTypeFlags(file, *node);
    file.FieldWriteIntField("GeometryVersion", 124);
    WriteVectorProperty(file, "Position", camera, "Position");
    WriteVectorProperty(file, "Up", camera, "UpVector");
    WriteVectorProperty(file, "LookAt", camera, "InterestPosition");
    file.FieldWriteBoolField("ShowInfoOnMoving", BoolProperty(camera, "ShowInfoOnMoving"));
    file.FieldWriteBoolField("ShowAudio", BoolProperty(camera, "ShowAudio"));
    WriteVectorProperty(file, "AudioColor", camera, "AudioColor");
    const FbxObjectProperty zoom = camera.FindProperty("OrthoZoom");
    // A missing zoom falls back to 1.0, not to 0 as the vectors do.
    file.FieldWriteDoubleField("CameraOrthoZoom", zoom.IsValid() ? zoom.GetDouble() : 1.0);
    return true;
}

bool WriteStereoCameraFields(FbxFieldFile& file, const FbxCameraStereo& camera, bool embed)
{
    const FbxNode* node = camera.GetNode(0);
    if (node == nullptr) return false;
    WriteNodeTypeFlags(file, *node);
    file.FieldWriteIntField("Version", 100);
    if (embed) {
        const FbxObjectProperty name = camera.FindProperty("PrecompFileName");
        const FbxObjectProperty relative = camera.FindProperty("RelativePrecompFileName");
        const FbxText fileName = name.IsValid() ? name.GetText() : FbxText();
        const FbxText relativeName = relative.IsValid() ? relative.GetText() : FbxText();
        file.FieldWriteBegin("PrecompFileContent");
        file.FieldWriteEmbeddedFile(fileName.GetChars(), relativeName.GetChars());
        file.FieldWriteEnd();
    }
    // Both eyes go into the same block as the stereo camera's own fields, with no sub-block or
    // name around them; left precedes right. An eye without a node adds nothing and does not
    // change the result.
    if (const FbxCamera* left = camera.ReadLeftCamera()) WriteCameraFields(file, *left);
    if (const FbxCamera* right = camera.ReadRightCamera()) WriteCameraFields(file, *right);
    return true;
}

void WriteCameraSwitcherFields(FbxFieldFile& file, const FbxCameraSwitcher& switcher)
{
    file.FieldWriteIntField("Version", 101);
    // A fixed text, not the switcher's own name.
    file.FieldWriteStringField("Name", "Model::Camera Switcher");
    file.FieldWriteIntField("CameraId", switcher.ReadCameraIndex());
    file.FieldWriteIntField("CameraName", 100);
    file.FieldWriteBegin("CameraIndexName");
    for (int32_t i = 0; i < switcher.GetCameraNameCount(); ++i) {
        const char* name = switcher.GetCameraName(i);
        // A null name is written as an empty string so that later names keep their positions in
        // the list.
        file.FieldWriteString(name != nullptr ? name : "");
    }
    file.FieldWriteEnd();
}

// Takes no light: both fields are the same for every light.
void WriteLightFields(FbxFieldFile& file)
{
    file.FieldWriteStringField("TypeFlags", "Light");
    file.FieldWriteIntField("GeometryVersion", 124);
}

} // namespace Tessarine::fbx::FbxWriteModels
