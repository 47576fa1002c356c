// FBX 7 "Model" records, node attribute records, generic object records and the property block that every FBX 7
// object record carries.
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"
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

constexpr const char* kModelOption = "Export|AdvOptGrp|Fbx|Model";

// Whether an FBX 7 property block writes the property: not when it equals the instance source's; otherwise when the
// type has no template, or the property holds a value of its own, or any lock or mute bit is set.
bool WritesProperty7(const FbxObjectProperty& property, const FbxObject* source, bool hasTemplate)
{
    if (property.GetFlag(kNotSavedFlag)) return false;
    if (source != nullptr) return !SameAsInstanceSource(property, source);
    if (!hasTemplate) return true;
    if (!property.IsValueInherited()) return true;
    return (property.GetFlags() & kLockMuteMask) != 0;
}

} // namespace

bool FbxFileWriter7Impl::WritePropertyBlock(FbxObject* object)
{
    if (object == nullptr || container == nullptr) return false;
    const FbxObject* source = object->GetInstanceSource();
    const FbxDefinitionRecord* record = definitions.FindType(object->GetRuntimeClassId().GetFbxFileTypeName(true));
    const bool hasTemplate = record != nullptr && record->writeTemplate;
    bool opened = false;
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        if (!WritesProperty7(property, source, hasTemplate)) continue;
        if (!opened) {
            container->FieldWriteBegin("Properties70");
            container->FieldWriteBlockBegin();
            opened = true;
        }
        WritePropertyRecord(property);
    }
    if (opened) {
        container->FieldWriteBlockEnd();
        container->FieldWriteEnd();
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
        if (cancelled) break;
        if (FbxNode* node = FbxWriterCast<FbxNode>(object)) WriteModel(node);
    }
    return true;
}

bool FbxFileWriter7Impl::WriteModel(FbxNode* node)
{
    if (node == nullptr || container == nullptr) return false;
    WriteObjectHeader(node, "Model", node->GetTypeName());
    container->FieldWriteBlockBegin();
    WriteModelBody(node);
    container->FieldWriteBlockEnd();
    container->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteModelBody(FbxNode* node)
{
    container->FieldWriteIntField("Version", 232);
    {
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
    if (letter != 0) container->FieldWriteCharField("Shading", letter);
    return true;
}

bool FbxFileWriter7Impl::WriteCulling(FbxNode* node)
{
    container->FieldWriteStringField("Culling", CullingText(node->GetCullingType()));
    return true;
}

// ---- node attributes --------------------------------------------------------------------------------

bool FbxFileWriter7Impl::WriteNodeAttribute(FbxNodeAttribute* attribute)
{
    if (attribute == nullptr || container == nullptr) return false;
    const int32_t type = attribute->GetAttributeType();
    if (type == 0) {
        const FbxClassHandle classId = attribute->GetRuntimeClassId();
        if (!WriteObjectHeader(attribute, classId.GetFbxFileTypeName(false), classId.GetName())) return false;
        container->FieldWriteBlockBegin();
        AdvanceProgress(attribute);
        WritePropertyBlock(attribute);
        container->FieldWriteBlockEnd();
        container->FieldWriteEnd();
        return true;
    }
    const char* recordName = attribute->Is(FbxGeometryBase::StaticClassId()) ? "Geometry" : "NodeAttribute";
    if (!WriteObjectHeader(attribute, recordName, attribute->GetTypeName())) return false;
    container->FieldWriteBlockBegin();
    AdvanceProgress(attribute);
    WritePropertyBlock(attribute);
    WriteNodeAttributeBody(attribute);
    container->FieldWriteBlockEnd();
    container->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteNodeAttributeBody(FbxNodeAttribute* attribute)
{
    if (attribute == nullptr) {
        WriteNullTypeFlags(nullptr);
        return true;
    }
    if (!attribute->GetObjectFlags(FbxObject::FlagSavable)) return true;
    if (!attribute->IsContentLoaded()) attribute->LoadContent();
    const int32_t type = attribute->GetAttributeType();
    const bool models = BoolOption(kModelOption, true);
    switch (type) {
    case 1:
        WriteNullTypeFlags(attribute);
        break;
    case 2:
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
        if (!models) {
            container->FieldWriteStringField("TypeFlags", "Null");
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
    if (type != 17) attribute->UnloadContent();
    return true;
}

bool FbxFileWriter7Impl::WriteTypeFlags(FbxNode* node)
{
    if (node == nullptr) return false;
    WriteNodeTypeFlags(*container, *node);
    return true;
}

bool FbxFileWriter7Impl::WriteNullTypeFlags(FbxNodeAttribute* attribute)
{
    FbxStringList flags;
    if (attribute != nullptr) attribute->GetTypeFlags(flags);
    else flags.Add("Null");
    WriteTypeFlagsField(*container, flags);
    return true;
}

bool FbxFileWriter7Impl::WriteSkeletonTypeFlags(FbxSkeleton* skeleton)
{
    if (skeleton == nullptr) return false;
    const int32_t kind = skeleton->Kind();
    if (kind < 0 || kind > 3) return true;
    if (FbxNode* node = skeleton->GetNode(0)) WriteTypeFlags(node);
    return true;
}

bool FbxFileWriter7Impl::WriteGeometryAttributeBody(FbxNodeAttribute* attribute, int32_t type)
{
    // TEMPORARY: the geometry area's writers (WriteMesh, WriteNurbs, WritePatch, WriteNurbsCurve, WriteNurbsSurface,
    // WriteTrimNurbsSurface, WriteBoundary, WriteLine and, for type 17, WriteShape) are called here once they exist.
    (void)attribute;
    (void)type;
    return true;
}

// ---- generic objects --------------------------------------------------------------------------------

bool FbxFileWriter7Impl::WriteGenericObjects(FbxDocument* doc)
{
    if (doc == nullptr || container == nullptr) return false;
    std::vector<FbxObject*> objects;
    CollectObjectsOfClass(doc, FbxObject::StaticClassId(), objects);
    for (FbxObject* object : objects) {
        if (cancelled) break;
        if (!object->GetObjectFlags(FbxObject::FlagSavable)) continue;
        const FbxClassHandle classId = object->GetRuntimeClassId();
        const FbxDefinitionRecord* record = definitions.FindType(classId.GetFbxFileTypeName(true));
        if (record == nullptr || !record->generic) continue;
        WriteObjectHeader(object, classId.GetFbxFileTypeName(true), object->GetTypeName());
        container->FieldWriteBlockBegin();
        AdvanceProgress(object);
        WritePropertyBlock(object);
        container->FieldWriteBlockEnd();
        container->FieldWriteEnd();
    }
    return true;
}

// ---- cameras and lights -----------------------------------------------------------------------------

bool FbxFileWriter7Impl::WriteCameraBody(FbxCamera* camera)
{
    return camera != nullptr && WriteCameraFields(*container, *camera);
}

bool FbxFileWriter7Impl::WriteStereoCameraBody(FbxCameraStereo* camera)
{
    if (camera == nullptr) return false;
    return WriteStereoCameraFields(*container, *camera, BoolOption("Export|AdvOptGrp|Fbx|EMBEDDED", false));
}

bool FbxFileWriter7Impl::WriteCameraSwitcherBody(FbxCameraSwitcher* switcher)
{
    if (switcher != nullptr) WriteCameraSwitcherFields(*container, *switcher);
    return true;
}

bool FbxFileWriter7Impl::WriteLightBody(FbxLight*)
{
    WriteLightFields(*container);
    return true;
}

} // namespace Tessarine::fbx
