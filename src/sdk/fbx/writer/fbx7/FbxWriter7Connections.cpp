// The "Connections" section of FBX 7 files: one "C" record per link between objects and properties, the two ends
// given by their object identifiers (the written scene's root node is 0) and property names.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>
#include <string>

namespace Tessarine::fbx {

void FbxFileWriter7Impl::WriteConnectionComment(const char* first, const char* second)
{
    if (!fieldFile || fieldFile->IsBinary()) return;
    fieldFile->WriteComment("");
    std::string line = " ";
    line += first ? first : "";
    line += ", ";
    line += second ? second : "";
    fieldFile->WriteComment(line.c_str());
}

void FbxFileWriter7Impl::WriteConnectionsSection(FbxDocument* from)
{
    if (!from || !fieldFile) return;
    FbxFieldFile& file = *fieldFile;
    WriteSectionBanner(" Object connections");
    file.FieldWriteBegin("Connections");
    file.FieldWriteBlockBegin();
    std::vector<FbxDocument*> documents;
    CollectDocuments(documents, from);
    const bool characters = BoolOption("Export|AdvOptGrp|Fbx|Character", true);
    for (FbxDocument* visited : documents) {
        const FbxObjectProperty& root = visited->RootProperty();
        if (FbxWriterCast<FbxScene>(visited) && characters) {
            // Control-set plugs first, then character constraints, then every other source once.
            std::vector<FbxObject*> first;
            for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
                FbxObject* object = root.GetSrcObject(i);
                if (FbxWriterCast<FbxControlSetPlug>(object)) first.push_back(object);
            }
            for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
                auto* constraint = FbxWriterCast<FbxConstraint>(root.GetSrcObject(i));
                if (constraint && constraint->GetConstraintType() == FbxConstraint::eCharacter) {
                    first.push_back(constraint);
                }
            }
            for (FbxObject* object : first) WriteObjectConnections(visited, object);
            for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
                FbxObject* object = root.GetSrcObject(i);
                if (std::find(first.begin(), first.end(), object) == first.end()) {
                    WriteObjectConnections(visited, object);
                }
            }
        } else {
            for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) WriteObjectConnections(visited, root.GetSrcObject(i));
        }
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

void FbxFileWriter7Impl::WriteObjectConnections(FbxDocument* visited, FbxObject* object)
{
    if (!object || !object->GetObjectFlags(FbxObject::FlagSavable)) return;
    const FbxObjectProperty& root = object->RootProperty();
    if (auto* sub = FbxWriterCast<FbxDocument>(object)) {
        WriteDocumentConnection(visited, sub);
    } else {
        for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
            FbxObject* source = root.GetSrcObject(i);
            if (source && source->GetObjectFlags(FbxObject::FlagSavable) && source->GetDocument() == visited) {
                WriteObjectObjectConnection(visited, source, object);
            }
        }
    }
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        if (property.GetFlag(kPropertyNotSaved)) continue;
        for (int32_t i = 0; i < property.GetSrcPropertyCount(); ++i) {
            const FbxObjectProperty source = property.GetSrcProperty(i);
            FbxObject* owner = source.GetOwnerObject();
            if (!source.GetFlag(kPropertyNotSaved) && owner && owner->GetObjectFlags(FbxObject::FlagSavable)) {
                WritePropertyPropertyConnection(visited, source, property);
            }
        }
        for (int32_t i = 0; i < property.GetSrcObjectCount(); ++i) {
            FbxObject* source = property.GetSrcObject(i);
            if (source && source->GetObjectFlags(FbxObject::FlagSavable)) {
                WriteObjectPropertyConnection(visited, source, property);
            }
        }
    }
    for (int32_t i = 0; i < root.GetSrcPropertyCount(); ++i) {
        const FbxObjectProperty source = root.GetSrcProperty(i);
        if (!source.GetFlag(kPropertyNotSaved)) WritePropertyObjectConnection(visited, source, object);
    }
}

bool FbxFileWriter7Impl::WriteDocumentConnection(FbxDocument* visited, FbxDocument* subDocument)
{
    if (!visited || !subDocument || !fieldFile) return false;
    WriteConnectionComment(subDocument->GetNameWithTypePrefix().GetChars(),
                           visited->GetNameWithTypePrefix().GetChars());
    fieldFile->FieldWriteBegin("C");
    fieldFile->FieldWriteString("OO");
    fieldFile->FieldWriteInt64(ObjectReference(subDocument));
    fieldFile->FieldWriteInt64(ObjectReference(visited));
    fieldFile->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteObjectObjectConnection(FbxDocument*, FbxObject* source, FbxObject* destination)
{
    if (!source || !destination || source == destination || !fieldFile) return false;
    if (FbxWriterCast<FbxNodeAttribute>(source) && FbxWriterCast<FbxNode>(destination) &&
        !BoolOption("Export|AdvOptGrp|Fbx|Model", true)) {
        return true;
    }
    WriteConnectionComment(source->GetNameWithTypePrefix().GetChars(),
                           destination->GetNameWithTypePrefix().GetChars());
    fieldFile->FieldWriteBegin("C");
    fieldFile->FieldWriteString("OO");
    fieldFile->FieldWriteInt64(ObjectReference(source));
    fieldFile->FieldWriteInt64(ObjectReference(destination));
    fieldFile->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteObjectPropertyConnection(FbxDocument* visited, FbxObject* source,
                                                       const FbxObjectProperty& destination)
{
    FbxObject* owner = destination.IsValid() ? destination.GetOwnerObject() : nullptr;
    if (!source || !owner || !fieldFile) return false;
    const bool fromDocument = source == visited;
    WriteConnectionComment(fromDocument ? "" : source->GetNameWithTypePrefix().GetChars(),
                           owner->GetNameWithTypePrefix().GetChars());
    fieldFile->FieldWriteBegin("C");
    fieldFile->FieldWriteString(fromDocument ? "EP" : "OP");
    if (!fromDocument) fieldFile->FieldWriteInt64(ObjectReference(source));
    fieldFile->FieldWriteInt64(ObjectReference(owner));
    fieldFile->FieldWriteString(destination.GetHierarchicalName());
    fieldFile->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WritePropertyObjectConnection(FbxDocument*, const FbxObjectProperty& source,
                                                       FbxObject* destination)
{
    FbxObject* owner = source.IsValid() ? source.GetOwnerObject() : nullptr;
    if (!owner || !destination || !fieldFile) return false;
    WriteConnectionComment(owner->GetNameWithTypePrefix().GetChars(),
                           destination->GetNameWithTypePrefix().GetChars());
    fieldFile->FieldWriteBegin("C");
    fieldFile->FieldWriteString("PO");
    fieldFile->FieldWriteInt64(ObjectReference(owner));
    fieldFile->FieldWriteString(source.GetHierarchicalName());
    fieldFile->FieldWriteInt64(ObjectReference(destination));
    fieldFile->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WritePropertyPropertyConnection(FbxDocument*, const FbxObjectProperty& source,
                                                         const FbxObjectProperty& destination)
{
    FbxObject* sourceOwner = source.IsValid() ? source.GetOwnerObject() : nullptr;
    FbxObject* destinationOwner = destination.IsValid() ? destination.GetOwnerObject() : nullptr;
    if (!sourceOwner || !destinationOwner || !fieldFile) return false;
    WriteConnectionComment(sourceOwner->GetNameWithTypePrefix().GetChars(),
                           destinationOwner->GetNameWithTypePrefix().GetChars());
    fieldFile->FieldWriteBegin("C");
    fieldFile->FieldWriteString("PP");
    fieldFile->FieldWriteInt64(ObjectReference(sourceOwner));
    fieldFile->FieldWriteString(source.GetHierarchicalName());
    fieldFile->FieldWriteInt64(ObjectReference(destinationOwner));
    fieldFile->FieldWriteString(destination.GetHierarchicalName());
    fieldFile->FieldWriteEnd();
    return true;
}

} // namespace Tessarine::fbx
