// FBX 7 "Model" records, node attribute records, generic object records and the property block that every FBX 7
// object record carries.
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "sdk/fbx/writer/records/FbxWriteModelsShared.h"

#include <vector>

namespace Tessarine::fbx {

using namespace FbxWriteModels;

namespace {

// Writes scene objects as FBX 7 records: a header opens the record's field, then a block holds the
// properties and any fields specific to the type. Models and generic objects are collected and
// written in loops that stop once cancelled is set, while node attributes are written one per call
// and dispatched on their numeric attribute type. Everything goes to the shared fieldFile as one
// stream, so a begin needs its matching end before the next record starts. The definitions table
// is consulted for each property block, to learn whether the object's type has a template.
constexpr const char* kModel7Option = "Export|AdvOptGrp|Fbx|Model";

// Whether an FBX 7 property block writes the property: not when it equals the instance source's; otherwise when the
// type has no template, or the property holds a value of its own, or any lock or mute bit is set.
bool WritesProperty7(const FbxObjectProperty& property, const FbxObject* source, bool hasTemplate)
{
    // Comes first so that a property flagged as not saved stays out even when it differs from the
    // instance source or its type has no template.
    if (property.GetFlag(kNotSavedFlag)) return false;
    // For an instance this comparison decides alone. A property that matches the source is left
    // out even with a lock bit set, and one that differs is written even if its value is
    // inherited.
    if (source != nullptr) return !SameAsInstanceSource(property, source);
    // With no template written for the type, nothing else stands in for a skipped value, so
    // inherited values are written too.
    if (!hasTemplate) return true;
    if (!property.IsValueInherited()) return true;
    return (property.GetFlags() & kLockMuteMask) != 0;
}

} // namespace

bool FbxFileWriter7Impl::WritePropertyBlock(FbxObject* object)
{
    if (object == nullptr || fieldFile == nullptr) return false;
    const FbxObject* source = object->GetInstanceSource();
    const FbxDefinitionRecord* record = definitions.FindType(object->GetRuntimeClassId().GetFbxFileTypeName(true));
    const bool hasTemplate = record != nullptr && record->writeTemplate;
    bool opened = false;
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        if (!WritesProperty7(property, source, hasTemplate)) continue;
        // Opened on the first property that qualifies, so an object whose properties are all
        // skipped gets no empty Properties70 block. The same flag decides whether there is
        // anything to close.
        if (!opened) {
            fieldFile->FieldWriteBegin("Properties70");
            fieldFile->FieldWriteBlockBegin();
            opened = true;
        }
        WritePropertyRecord(property);
    }
    if (opened) {
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
    }
    return true;
}

// ---- models -----------------------------------------------------------------------------------------

bool FbxFileWriter7Impl::WriteModels(FbxScene* target)
{
    if (target == nullptr) return false;
    std::vector<FbxObject*> nodes;
    CollectObjectsOfClass(target, FbxNode::StaticClassId(), nodes, target->GetRootNode());
    for (FbxObject* object : nodes) {
        // Tested between nodes, so a cancelled write still leaves the last record closed. The
        // function returns true in that case too; a caller that cares has to look at cancelled
        // itself.
        if (cancelled) break;
        if (FbxNode* node = FbxWriterCast<FbxNode>(object)) WriteModel(node);
    }
    return true;
}

// The header call opens the record's field, which is why the FieldWriteEnd here has no visible
// FieldWriteBegin.
bool FbxFileWriter7Impl::WriteModel(FbxNode* node)
{
    if (node == nullptr || fieldFile == nullptr) return false;
    WriteObjectHeader(node, "Model", node->GetTypeName());
    fieldFile->FieldWriteBlockBegin();
    WriteModelBody(node);
    fieldFile->FieldWriteBlockEnd();
    fieldFile->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteModelBody(FbxNode* node)
{
    fieldFile->FieldWriteIntField("Version", 232);
    {
        // Lives only for this inner scope. Its constructor stores the node's pivots and limits in
        // its properties and its destructor puts the old values back, so the property block has to
        // be written before the closing brace or it would miss the refreshed values.
        PivotPropertyRefresh refresh(node);
        AdvanceProgress(node);
        WritePropertyBlock(node);
    }
    WriteShading(node);
    WriteCulling(node);
    return true;
}

bool FbxFileWriter7Impl::WriteShading(FbxNode* node)
{
    const char letter = ShadingLetter(node->GetShadingMode());
    // Modes outside 1 to 5 give 0 and leave the field out; mode 1, for example, writes W.
    if (letter != 0) fieldFile->FieldWriteCharField("Shading", letter);
    return true;
}

bool FbxFileWriter7Impl::WriteCulling(FbxNode* node)
{
    fieldFile->FieldWriteStringField("Culling", CullingText(node->GetCullingType()));
    return true;
}

// ---- node attributes --------------------------------------------------------------------------------

bool FbxFileWriter7Impl::WriteNodeAttribute(FbxNodeAttribute* attribute)
{
    if (attribute == nullptr || fieldFile == nullptr) return false;
    const int32_t type = attribute->GetAttributeType();
    const FbxClassHandle classId = attribute->GetRuntimeClassId();
    // Type 0 names the record after its class. Otherwise geometry and the rest go under two fixed
    // names: a mesh (type 4) becomes a Geometry record and a camera (type 7) a NodeAttribute
    // record.
    const char* recordName = type == 0 ? classId.GetFbxFileTypeName(false)
                                       : (attribute->Is(FbxGeometryBase::StaticClassId()) ? "Geometry" : "NodeAttribute");
    const char* subType = type == 0 ? classId.GetName() : attribute->GetTypeName();
    // Refused before the header is written, so a false from here leaves the file untouched, unlike
    // the false returned at the end, which follows a complete record.
    if (recordName == nullptr || *recordName == 0 || subType == nullptr) return false;
    // A false header is an instance whose source has no reference name: the header has opened the record's field
    // all the same, so the record is completed (leaving it open would swallow the records that follow).
    const bool header = WriteObjectHeader(attribute, recordName, subType);
    fieldFile->FieldWriteBlockBegin();
    AdvanceProgress(attribute);
    WritePropertyBlock(attribute);
    if (type != 0) WriteNodeAttributeBody(attribute);
    fieldFile->FieldWriteBlockEnd();
    fieldFile->FieldWriteEnd();
    return header;
}

bool FbxFileWriter7Impl::WriteNodeAttributeBody(FbxNodeAttribute* attribute)
{
    if (attribute == nullptr) {
        WriteNullTypeFlags(nullptr);
        return true;
    }
    // The caller has already written the header and properties; an attribute not flagged savable
    // adds nothing more, and its content is not loaded.
    if (!attribute->GetObjectFlags(FbxObject::FlagSavable)) return true;
    if (!attribute->IsContentLoaded()) attribute->LoadContent();
    const int32_t type = attribute->GetAttributeType();
    const bool models = BoolOption(kModel7Option, true);
    switch (type) {
    case 1:
        WriteNullTypeFlags(attribute);
        break;
    case 2:
        // The flags come from the attribute's first node, so without a node no TypeFlags field is
        // written.
        if (FbxNode* node = attribute->GetNode(0)) WriteTypeFlags(node);
        break;
    case 3:
        if (FbxSkeleton* skeleton = FbxWriterCast<FbxSkeleton>(attribute)) WriteSkeletonTypeFlags(skeleton);
        break;
    case 7:
        if (FbxCamera* camera = FbxWriterCast<FbxCamera>(attribute)) WriteCameraBody(camera);
        break;
    case 10:
        if (FbxLight* light = FbxWriterCast<FbxLight>(attribute)) WriteLightBody(light);
        break;
    case 0:
    case 18:
    case 20:
        break;
    default:
        // The model option only affects types without a case of their own above. With it off, a
        // mesh is reduced to a TypeFlags of Null, while a camera or light still gets its body.
        if (!models) {
            fieldFile->FieldWriteStringField("TypeFlags", "Null");
            break;
        }
        if (type == 8) {
            if (FbxCameraStereo* stereo = FbxWriterCast<FbxCameraStereo>(attribute)) WriteStereoCameraBody(stereo);
        } else if (type == 9) {
            if (FbxCameraSwitcher* switcher = FbxWriterCast<FbxCameraSwitcher>(attribute)) {
                WriteCameraSwitcherBody(switcher);
            }
        } else {
            WriteGeometryAttributeBody(attribute, type);
        }
        break;
    }
    // Type 17, the shape, keeps its content loaded. For other types the content is released here,
    // so nothing read from it may be held beyond this call.
    if (type != 17) attribute->UnloadContent();
    return true;
}

bool FbxFileWriter7Impl::WriteTypeFlags(FbxNode* node)
{
    if (node == nullptr) return false;
    WriteNodeTypeFlags(*fieldFile, *node);
    return true;
}

bool FbxFileWriter7Impl::WriteNullTypeFlags(FbxNodeAttribute* attribute)
{
    FbxStringList flags;
    if (attribute != nullptr) attribute->GetTypeFlags(flags);
    else flags.Add("Null");
    WriteTypeFlagsField(*fieldFile, flags);
    return true;
}

bool FbxFileWriter7Impl::WriteSkeletonTypeFlags(FbxSkeleton* skeleton)
{
    if (skeleton == nullptr) return false;
    const int32_t kind = skeleton->Kind();
    // Kinds outside 0 to 3 write nothing and still count as success. For the others the flags are
    // those of the node, not of the skeleton.
    if (kind < 0 || kind > 3) return true;
    if (FbxNode* node = skeleton->GetNode(0)) WriteTypeFlags(node);
    return true;
}

bool FbxFileWriter7Impl::WriteGeometryAttributeBody(FbxNodeAttribute* attribute, int32_t type)
{
    switch (type) {
    case 4:
        if (FbxMesh* mesh = FbxWriterCast<FbxMesh>(attribute)) return WriteMesh(mesh);
        break;
    case 5:
        if (FbxNurbs* nurbs = FbxWriterCast<FbxNurbs>(attribute)) return WriteNurbs(nurbs);
        break;
    case 6:
        if (FbxPatch* patch = FbxWriterCast<FbxPatch>(attribute)) return WritePatch(patch);
        break;
    case 13:
        if (FbxNurbsCurve* curve = FbxWriterCast<FbxNurbsCurve>(attribute)) return WriteNurbsCurve(curve);
        break;
    case 14:
        if (FbxTrimNurbsSurface* trim = FbxWriterCast<FbxTrimNurbsSurface>(attribute)) {
            return WriteTrimNurbsSurface(trim);
        }
        break;
    case 15:
        if (FbxBoundary* boundary = FbxWriterCast<FbxBoundary>(attribute)) return WriteBoundary(boundary);
        break;
    case 16:
        if (FbxNurbsSurface* surface = FbxWriterCast<FbxNurbsSurface>(attribute)) return WriteNurbsSurface(surface);
        break;
    case 17:
        if (FbxShape* shape = FbxWriterCast<FbxShape>(attribute)) return WriteShape(shape);
        break;
    case 21:
        if (FbxLine* line = FbxWriterCast<FbxLine>(attribute)) return WriteLine(line);
        break;
    default:
        break;
    }
    // Reached when the type has no case or the attribute is not of the class its type number
    // implies; nothing has been written then.
    return false;
}

// ---- generic objects --------------------------------------------------------------------------------

bool FbxFileWriter7Impl::WriteGenericObjects(FbxDocument* doc)
{
    if (doc == nullptr || fieldFile == nullptr) return false;
    std::vector<FbxObject*> objects;
    CollectObjectsOfClass(doc, FbxObject::StaticClassId(), objects);
    for (FbxObject* object : objects) {
        if (cancelled) break;
        // Filtered before the header, so a rejected object leaves no trace in the file.
        if (!FbxGenericObjectFilter{&definitions}.Accept(object)) continue;
        const FbxClassHandle classId = object->GetRuntimeClassId();
        WriteObjectHeader(object, classId.GetFbxFileTypeName(true), object->GetTypeName());
        fieldFile->FieldWriteBlockBegin();
        AdvanceProgress(object);
        WritePropertyBlock(object);
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
    }
    return true;
}

// ---- cameras and lights -----------------------------------------------------------------------------

bool FbxFileWriter7Impl::WriteCameraBody(FbxCamera* camera)
{
    return camera != nullptr && WriteCameraFields(*fieldFile, *camera);
}

bool FbxFileWriter7Impl::WriteStereoCameraBody(FbxCameraStereo* camera)
{
    if (camera == nullptr) return false;
    return WriteStereoCameraFields(*fieldFile, *camera, BoolOption("Export|AdvOptGrp|Fbx|EMBEDDED", false));
}

bool FbxFileWriter7Impl::WriteCameraSwitcherBody(FbxCameraSwitcher* switcher)
{
    if (switcher != nullptr) WriteCameraSwitcherFields(*fieldFile, *switcher);
    return true;
}

// The light itself is not needed because the fields are constants; what is particular to it
// reaches the record through the property block.
bool FbxFileWriter7Impl::WriteLightBody(FbxLight*)
{
    WriteLightFields(*fieldFile);
    return true;
}

} // namespace Tessarine::fbx
