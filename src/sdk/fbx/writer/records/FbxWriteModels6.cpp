// FBX 6 "Model" records (with the node's attribute inside them), node attribute objects, the FBX 6 property block,
// and the FBX 6 forms of the camera and light bodies.
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxSubDiv.h"
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxProgressTracker.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"
#include "sdk/fbx/writer/records/FbxWriteModelsShared.h"

namespace Tessarine::fbx {

using namespace FbxWriteModels;

namespace {

// Writes nodes, and the attributes that need records of their own, into the field file of an FBX 6
// writer. A node goes through WriteModelBody: properties first, then shading and culling, then the
// body of its attribute. IsSeparateGeometry keeps an attribute's body out of the node's record,
// and WriteNodeAttributes then gives that attribute its own. Both paths meet in
// WriteNodeAttributeBody, which picks a body writer by the attribute's type number. While a body
// is written inside a node's record, m_currentModel holds that node.
constexpr const char* kModelOption = "Export|AdvOptGrp|Fbx|Model";

// Gives null both for a null object and for one of another class, so a caller needs a single test.
// The static_cast is reached only after Is has confirmed the class.
template <typename T>
T* As(FbxObject* object)
{
    return (object != nullptr && object->Is(T::StaticClassId())) ? static_cast<T*>(object) : nullptr;
}

} // namespace

// Without an options object the caller's default decides, so each call site states what happens
// when nothing was configured.
bool FbxFileWriter6::BoolOption6(const char* path, bool defaultValue) const
{
    const FbxIOSettings* options = OptionsObject();
    return options != nullptr ? options->GetBoolOption(path, defaultValue) : defaultValue;
}

// Counts one unit per object. WriteModelBody and WriteNodeAttributes each call it once per record,
// so a total set for the tracker has to count those records.
void FbxFileWriter6::AdvanceProgress6(const FbxObject* object)
{
    FbxProgressTracker* tracker = Progress();
    if (tracker == nullptr || ProgressSuppressed()) return;
    tracker->Advance(1.0f, object != nullptr ? object->GetName() : nullptr);
}

bool FbxFileWriter6::WritesProperty6(const FbxObjectProperty& property, const FbxObject* source) const
{
    // A property is left out if it is flagged as not saved, if it equals that of the instance
    // source, or if its value is inherited and inherited values are being skipped. With
    // SkipInherited off, an inherited value is written like any other.
    if (property.GetFlag(kNotSavedFlag)) return false;
    if (SameAsInstanceSource(property, source)) return false;
    return !(SkipInherited() && property.IsValueInherited());
}

bool FbxFileWriter6::WritePropertyBlock(FbxObject* object)
{
    FbxFieldFile* file = Container();
    // Both checks come before the block is opened, so a false result leaves no half-written record
    // behind.
    if (object == nullptr || file == nullptr) return false;
    const FbxObject* source = object->GetInstanceSource();
    file->FieldWriteBegin(Properties70() ? "Properties70" : "Properties60");
    file->FieldWriteBlockBegin();
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        if (WritesProperty6(property, source)) WritePropertyRecord(property, false);
    }
    if (object->Is(FbxNode::StaticClassId())) {
        // A node's "Model" record carries the properties of its attribute, unless that is written on its own.
        const std::vector<FbxObject*> attributes = SourcesOfClass(object, FbxNodeAttribute::StaticClassId());
        // Only the first connected attribute is merged into the node's block. Its properties are
        // written with the flag set to true, the node's own with false.
        FbxObject* attribute = attributes.empty() ? nullptr : attributes.front();
        if (attribute != nullptr && attribute != object && !IsSeparateGeometry(attribute)) {
            for (FbxObjectProperty property = attribute->GetFirstProperty(); property.IsValid();
                 property = attribute->GetNextProperty(property)) {
                if (WritesProperty6(property, source)) WritePropertyRecord(property, true);
            }
        }
    }
    file->FieldWriteBlockEnd();
    file->FieldWriteEnd();
    return true;
}

// ---- models -----------------------------------------------------------------------------------------

bool FbxFileWriter6::WriteSceneModels(FbxScene* scene)
{
    if (scene == nullptr || Container() == nullptr) return false;
    const FbxNode* root = scene->GetRootNode();
    const int32_t count = scene->GetNodeCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxNode* node = As<FbxNode>(scene->GetNode(i));
        // The root node gets no record of its own. Nodes come from the scene's flat list, so
        // leaving one out doesn't leave out its children.
        if (node == nullptr || node == root || !node->GetObjectFlags(FbxObject::FlagSavable)) continue;
        WriteModel6(node);
    }
    return true;
}

bool FbxFileWriter6::WriteDocumentModels(FbxDocument* document)
{
    if (document == nullptr || Container() == nullptr) return false;
    for (FbxObject* object : SourcesOfClass(static_cast<FbxObject*>(document), FbxNode::StaticClassId())) {
        if (object->GetObjectFlags(FbxObject::FlagSavable)) WriteModel6(static_cast<FbxNode*>(object));
    }
    return true;
}

// WriteObjectHeader opens the field that the last call here closes. The body goes in a block
// between the two, so the calls have to stay paired.
void FbxFileWriter6::WriteModel6(FbxNode* node)
{
    FbxFieldFile* file = Container();
    WriteObjectHeader(node, "Model");
    file->FieldWriteBlockBegin();
    WriteModelBody(node);
    file->FieldWriteBlockEnd();
    file->FieldWriteEnd();
}

bool FbxFileWriter6::WriteModelBody(FbxNode* node)
{
    FbxFieldFile* file = Container();
    if (node == nullptr || file == nullptr) return false;
    file->FieldWriteIntField("Version", 232);
    {
        // Lives only inside these braces, so it is in place while the properties are written and
        // its destructor has run before the next field.
        PivotPropertyRefresh refresh(node);
        AdvanceProgress6(node);
        WritePropertyBlock(node);
    }
    file->FieldWriteBoolField("MultiLayer", false);
    file->FieldWriteIntField("MultiTake", 0);
    WriteShading(node);
    WriteCulling(node);
    FbxNodeAttribute* attribute = node->GetNodeAttribute();
    if (!IsSeparateGeometry(attribute)) {
        // The previous value is put back afterwards, so that the node isn't taken for the current
        // model by records written later. The attribute may be null here; WriteNodeAttributeBody
        // accepts that.
        FbxNode* previous = m_currentModel;
        m_currentModel = node;
        WriteNodeAttributeBody(attribute);
        m_currentModel = previous;
    }
    return true;
}

bool FbxFileWriter6::WriteShading(FbxNode* node)
{
    const char letter = ShadingLetter(node->GetShadingMode());
    // A shading mode without a letter gives 0, and the field is then left out. The result is true
    // either way.
    if (letter != 0) Container()->FieldWriteCharField("Shading", letter);
    return true;
}

bool FbxFileWriter6::WriteCulling(FbxNode* node)
{
    Container()->FieldWriteStringField("Culling", CullingText(node->GetCullingType()));
    return true;
}

// ---- node attributes --------------------------------------------------------------------------------

bool FbxFileWriter6::WriteNodeAttributes(FbxDocument* document)
{
    FbxFieldFile* file = Container();
    if (document == nullptr || file == nullptr) return false;
    FbxObject* documentObject = static_cast<FbxObject*>(document);
    // The model option is consulted for scenes only, and it counts as on by default. Switching it
    // off is a normal outcome, so the result is still true.
    if (documentObject->Is(FbxScene::StaticClassId()) && !BoolOption6(kModelOption, true)) return true;
    for (FbxObject* object : SourcesOfClass(documentObject, FbxNodeAttribute::StaticClassId())) {
        FbxNodeAttribute* attribute = static_cast<FbxNodeAttribute*>(object);
        if (attribute->GetAttributeType() == 17) continue;
        const FbxNode* node = attribute->GetNode(0);
        const FbxNodeAttribute* nodeDefault = node != nullptr ? node->GetNodeAttribute() : nullptr;
        // An attribute gets its own record if no node uses it, if it is separate geometry, or if
        // the default attribute of its first node has type 19, a subdivision. A mesh on a node
        // whose default attribute is a subdivision is therefore written here.
        const bool ownRecord = node == nullptr || IsSeparateGeometry(attribute) ||
                               (nodeDefault != nullptr && nodeDefault->GetAttributeType() == 19);
        if (!ownRecord) continue;
        const char* recordName = attribute->Is(FbxGeometryBase::StaticClassId()) ? "Geometry" : "NodeAttribute";
        // A false header (an instance whose source has no reference name) has opened the field all the same: the
        // record is completed rather than left open around the records that follow.
        WriteObjectHeader(attribute, recordName);
        file->FieldWriteBlockBegin();
        AdvanceProgress6(attribute);
        WritePropertyBlock(attribute);
        WriteNodeAttributeBody(attribute);
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter6::WriteNodeAttributeBody(FbxNodeAttribute* attribute)
{
    FbxFieldFile* file = Container();
    if (attribute == nullptr) {
        WriteNullTypeFlags(nullptr);
        return true;
    }
    // An attribute that isn't savable leaves no trace in the record, not even its name, and still
    // counts as success.
    if (!attribute->GetObjectFlags(FbxObject::FlagSavable)) return true;
    if (!attribute->IsContentLoaded()) attribute->LoadContent();
    const int32_t type = attribute->GetAttributeType();
    const bool models = BoolOption6(kModelOption, true);
    // Decides whether the name fields follow the body. The cases below clear it where nothing was
    // written or where only a placeholder type was.
    bool nameTail = true;
    switch (type) {
    case 1:
        WriteNullTypeFlags(attribute);
        break;
    case 2:
        // The flags come from the first node that uses the attribute. Without a node they are left
        // out, but the name is still written.
        if (FbxNode* node = attribute->GetNode(0)) WriteTypeFlags(node);
        break;
    case 3:
        WriteSkeletonTypeFlags(As<FbxSkeleton>(attribute));
        break;
    case 7:
        if (FbxCamera* camera = As<FbxCamera>(attribute)) WriteCameraBody(camera);
        break;
    case 10:
        if (FbxLight* light = As<FbxLight>(attribute)) WriteLightBody(light);
        break;
    case 18:
        break;
    default:
        // With the model option off, the types that reach this branch are reduced to a "Null" type
        // flag without a name. The types that have a case above are written whatever the option
        // says.
        if (!models) {
            file->FieldWriteStringField("TypeFlags", "Null");
            nameTail = false;
        } else if (type == 8) {
            if (FbxCameraStereo* stereo = As<FbxCameraStereo>(attribute)) WriteStereoCameraBody(stereo);
        } else if (type == 9) {
            if (FbxCameraSwitcher* switcher = As<FbxCameraSwitcher>(attribute)) WriteCameraSwitcherBody(switcher);
        } else if ((type >= 4 && type <= 6) || (type >= 13 && type <= 16) || type == 19) {
            // The result isn't used, so the name follows even if no geometry was written. Type 14,
            // for example, goes to WriteTrimNurbsSurface and then gets its name.
            WriteGeometryAttributeBody6(attribute, type);
        } else if (type != 17) {
            // 0, 11, 12, 20 and unknown types: nothing, and no name.
            nameTail = false;
        }
        break;
    }
    if (nameTail) {
        const FbxText name = attribute->GetNameWithTypePrefix();
        file->FieldWriteStringField("NodeAttributeName", name.GetChars());
        FbxText referenceName;
        const FbxObject* source = attribute->GetInstanceSource();
        // The reference is written only for an instance whose source has a known reference name;
        // otherwise the name stands alone.
        if (source != nullptr && FindReference(source, referenceName)) {
            file->FieldWriteStringField("NodeAttributeRefTo", referenceName.GetChars());
        }
    }
    // Called even if the content was already loaded on entry, so callers shouldn't count on it
    // staying loaded. Type 17 is the exception.
    if (type != 17) attribute->UnloadContent();
    return true;
}

bool FbxFileWriter6::WriteTypeFlags(FbxNode* node)
{
    if (node == nullptr) return false;
    WriteNodeTypeFlags(*Container(), *node);
    return true;
}

bool FbxFileWriter6::WriteNullTypeFlags(FbxNodeAttribute* attribute)
{
    FbxStringList flags;
    // An attribute supplies its own flags. The literal "Null" stands for a node that has no
    // attribute at all.
    if (attribute != nullptr) attribute->GetTypeFlags(flags);
    else flags.Add("Null");
    WriteTypeFlagsField(*Container(), flags);
    return true;
}

bool FbxFileWriter6::WriteSkeletonTypeFlags(FbxSkeleton* skeleton)
{
    if (skeleton == nullptr) return false;
    const int32_t kind = skeleton->Kind();
    // A kind outside 0 to 3 gets no flags but isn't an error. For the others the flags are taken
    // from the skeleton's first node, not from the skeleton.
    if (kind < 0 || kind > 3) return true;
    if (FbxNode* node = skeleton->GetNode(0)) WriteTypeFlags(node);
    return true;
}

// The geometry records of an attribute inside its model or its own record: meshes, NURBS, patches, NURBS curves and
// surfaces, trimmed surfaces, boundaries and subdivisions.
bool FbxFileWriter6::WriteGeometryAttributeBody6(FbxNodeAttribute* attribute, int32_t type)
{
    switch (type) {
    case 4:
        if (FbxMesh* mesh = As<FbxMesh>(attribute)) return WriteMesh(mesh);
        break;
    case 5:
        if (FbxNurbs* nurbs = As<FbxNurbs>(attribute)) return WriteNurbs(nurbs);
        break;
    case 6:
        if (FbxPatch* patch = As<FbxPatch>(attribute)) return WritePatch(patch);
        break;
    case 13:
        if (FbxNurbsCurve* curve = As<FbxNurbsCurve>(attribute)) return WriteNurbsCurve(curve);
        break;
    case 14:
        if (FbxTrimNurbsSurface* trim = As<FbxTrimNurbsSurface>(attribute)) return WriteTrimNurbsSurface(trim);
        break;
    case 15:
        if (FbxBoundary* boundary = As<FbxBoundary>(attribute)) return WriteBoundary(boundary);
        break;
    case 16:
        if (FbxNurbsSurface* surface = As<FbxNurbsSurface>(attribute)) return WriteNurbsSurface(surface);
        break;
    case 19:
        if (FbxSubDiv* subdiv = As<FbxSubDiv>(attribute)) return WriteSubdiv(subdiv);
        break;
    default:
        break;
    }
    return false;
}

// ---- cameras and lights -----------------------------------------------------------------------------

bool FbxFileWriter6::WriteCameraBody(FbxCamera* camera)
{
    // The null test comes first, so a null camera returns false without touching the container.
    return camera != nullptr && WriteCameraFields(*Container(), *camera);
}

bool FbxFileWriter6::WriteStereoCameraBody(FbxCameraStereo* camera)
{
    if (camera == nullptr) return false;
    // Embedding takes both a binary file and the option, which is off by default. With the option
    // on, a file that isn't binary still gets false.
    const bool embed = Container()->IsBinary() && BoolOption6("Export|AdvOptGrp|Fbx|EMBEDDED", false);
    return WriteStereoCameraFields(*Container(), *camera, embed);
}

bool FbxFileWriter6::WriteCameraSwitcherBody(FbxCameraSwitcher* switcher)
{
    if (switcher != nullptr) WriteCameraSwitcherFields(*Container(), *switcher);
    return true;
}

bool FbxFileWriter6::WriteLightBody(FbxLight*)
{
    // The fields don't depend on the light, which is why the parameter has no name and any light
    // gives the same call.
    WriteLightFields(*Container());
    return true;
}

} // namespace Tessarine::fbx
