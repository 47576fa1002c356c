// The FBX 6 forms of the connection records ("Connect", the ends named by their written names), of the property
// records ("Property") and templates, and the password step.
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <string>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Without settings each option takes the default its caller passes, so a null settings pointer
// never turns a section off by itself.
bool Option(const FbxIOSettings* options, const char* path, bool defaultValue)
{
    return options ? options->GetBoolOption(path, defaultValue) : defaultValue;
}

// A property's end of an FBX 6 record: its owner's written name and its hierarchical name.
void WritePropertyEnd(FbxFieldFile& file, const FbxObject* owner, const FbxObjectProperty& property)
{
    file.FieldWriteString(owner->GetNameWithTypePrefix());
    file.FieldWriteString(property.GetHierarchicalName());
}

} // namespace

// Writes the object connections in a fixed order: ordinary objects, control set plugs,
// constraints, then the document links of moved objects. Plugs and constraints are held back in
// lists during the single pass over the document's sources to get that order.
bool FbxFileWriter6::WriteConnectionsSection(FbxDocument* document)
{
    if (!document || !m_container) return false;
    FbxFieldFile& file = *m_container;
    file.WriteComment("");
    file.WriteComment(" Object connections");
    file.WriteComment("------------------------------------------------------------------");
    file.WriteComment("");
    file.FieldWriteBegin("Connections");
    file.FieldWriteBlockBegin();

    // The root node is written as "Model::Scene" for the section; its own name is given back at the end.
    auto* scene = document->Is(FbxScene::StaticClassId()) ? static_cast<FbxScene*>(document) : nullptr;
    FbxNode* root = scene ? scene->GetRootNode() : nullptr;
    // The name is kept in its own FbxText, since SetName on the next line replaces the one the
    // node holds. There must be no return between that renaming and the restoring call below, or
    // the scene would be left with a root called "Scene".
    const FbxText rootName = root ? root->GetNameText() : FbxText();
    if (root) root->SetName("Scene");

    const bool characters = Option(OptionsObject(), "Export|AdvOptGrp|Fbx|Character", true);
    const bool constraints = Option(OptionsObject(), "Export|AdvOptGrp|Fbx|Constraint", true);
    const FbxObjectProperty& sources = document->RootProperty();
    std::vector<FbxObject*> plugs;
    std::vector<FbxObject*> constraintList;
    for (int32_t i = 0; i < sources.GetSrcObjectCount(); ++i) {
        FbxObject* object = sources.GetSrcObject(i);
        if (!object) continue;
        // Plugs and constraints are collected for any document, but the loops below write them for
        // a scene only.
        if (object->Is(FbxControlSetPlug::StaticClassId())) {
            plugs.push_back(object);
        } else if (object->Is(FbxConstraint::StaticClassId())) {
            constraintList.push_back(object);
        } else {
            WriteObjectConnections(document, object);
        }
    }
    if (scene && characters) {
        for (FbxObject* plug : plugs) WriteObjectConnections(document, plug);
    }
    // The list mixes characters with other constraints, so one enabled option is enough to enter
    // the loop. With characters on and constraints off, a character is written and any other
    // constraint is passed over.
    if (scene && (characters || constraints)) {
        for (FbxObject* constraint : constraintList) {
            const bool character = IsCharacterConstraint(constraint);
            if ((character && characters) || (!character && constraints)) WriteObjectConnections(document, constraint);
        }
    }
    // All lines that go through WriteObjectConnections are written by now. The document links that
    // follow use the root's own name again.
    if (root) root->SetName(rootName.GetChars());

    for (const FbxMovedObject6& moved : m_movedObjects) {
        // An object whose sub-document is the one being written needs no link of its own, and
        // neither does one without a sub-document.
        if (moved.subDocument && moved.subDocument != document) {
            WriteObjectDocumentConnection(document, moved.object, moved.subDocument);
        }
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// Writes the connections that end at this object or at one of its properties, so each line is
// found from its destination. Object sources come first ("OO"), then for each saved property its
// property sources ("PP") and object sources ("OP" or "EP"), and last the properties connected to
// the object itself ("PO").
void FbxFileWriter6::WriteObjectConnections(FbxDocument* document, FbxObject* object)
{
    if (!object || !object->GetObjectFlags(FbxObject::FlagSavable)) return;
    const FbxObjectProperty& root = object->RootProperty();
    for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* source = root.GetSrcObject(i);
        // Both ends must be savable, and the source must belong to the document being written. The
        // document test applies to object-to-object lines; the object sources of a property may
        // include the document itself, which is written as "EP".
        if (source && source->GetObjectFlags(FbxObject::FlagSavable) && source->GetDocument() == document) {
            WriteObjectObjectConnection(document, source, object);
        }
    }
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        // A property that is not saved drops out as a destination together with all its sources,
        // since the line would name a property the file does not hold.
        if (property.GetFlag(kPropertyNotSaved)) continue;
        for (int32_t i = 0; i < property.GetSrcPropertyCount(); ++i) {
            const FbxObjectProperty source = property.GetSrcProperty(i);
            FbxObject* owner = source.GetOwnerObject();
            // The source property and its owner are tested separately: a saved property on an
            // object that is not savable still gives no line.
            if (!source.GetFlag(kPropertyNotSaved) && owner && owner->GetObjectFlags(FbxObject::FlagSavable)) {
                WritePropertyPropertyConnection(document, source, property);
            }
        }
        for (int32_t i = 0; i < property.GetSrcObjectCount(); ++i) {
            FbxObject* source = property.GetSrcObject(i);
            if (source && source->GetObjectFlags(FbxObject::FlagSavable)) {
                WriteObjectPropertyConnection(document, source, property);
            }
        }
    }
    for (int32_t i = 0; i < root.GetSrcPropertyCount(); ++i) {
        const FbxObjectProperty source = root.GetSrcProperty(i);
        if (!source.GetFlag(kPropertyNotSaved)) WritePropertyObjectConnection(document, source, object);
    }
}

// Writes one "OO" line, source name before destination name. Returns true without writing when the
// link is already implied by an attribute being part of its node, and false when an end is missing
// or both ends are the same object.
bool FbxFileWriter6::WriteObjectObjectConnection(FbxDocument*, FbxObject* source, FbxObject* destination)
{
    if (!source || !destination || source == destination || !m_container) return false;
    if (source->Is(FbxNodeAttribute::StaticClassId()) && destination->Is(FbxNode::StaticClassId())) {
        auto* attribute = static_cast<FbxNodeAttribute*>(source);
        FbxNode* node = attribute->GetNode();
        const bool subdivided = node && node->GetSubdiv() != nullptr;
        // An attribute under a node gets a line only when it stands as an object of its own. With
        // the Model option on and IsSeparateGeometry true the line is written; if either fails it
        // is left out. A node with a subdivision always goes on to the line, and so does an
        // attribute without a node.
        if (node && !subdivided &&
            (!Option(OptionsObject(), "Export|AdvOptGrp|Fbx|Model", true) || !IsSeparateGeometry(attribute))) {
            return true;
        }
    }
    FbxObject* written = destination;
    // A destination attribute that is merged into its node is not named in the file, so the line
    // names the node in its place. An attribute without a node keeps its own name.
    if (destination->Is(FbxNodeAttribute::StaticClassId()) && !IsNotMergedAttribute(destination)) {
        if (FbxNode* node = static_cast<FbxNodeAttribute*>(destination)->GetNode()) written = node;
    }
    FbxFieldFile& file = *m_container;
    file.FieldWriteBegin("Connect");
    file.FieldWriteString("OO");
    file.FieldWriteString(source->GetNameWithTypePrefix());
    file.FieldWriteString(written->GetNameWithTypePrefix());
    file.FieldWriteEnd();
    return true;
}

// Writes the code and three names: the source, then the owner and the hierarchical name of the
// destination property. The code is "EP" when the source is the document being written and "OP"
// for any other object.
bool FbxFileWriter6::WriteObjectPropertyConnection(FbxDocument* document, FbxObject* source,
                                                   const FbxObjectProperty& destination)
{
    // Validity is asked before the owner, so an invalid property gives a null owner and ends in
    // the false return below.
    FbxObject* owner = destination.IsValid() ? destination.GetOwnerObject() : nullptr;
    if (!source || !owner || !m_container) return false;
    FbxFieldFile& file = *m_container;
    file.FieldWriteBegin("Connect");
    file.FieldWriteString(source == document ? "EP" : "OP");
    file.FieldWriteString(source->GetNameWithTypePrefix());
    WritePropertyEnd(file, owner, destination);
    file.FieldWriteEnd();
    return true;
}

// Writes the owner and hierarchical name of the source property, then the destination. Unlike an
// "OO" line, an attribute with a node is replaced by that node without asking whether it is
// merged.
bool FbxFileWriter6::WritePropertyObjectConnection(FbxDocument*, const FbxObjectProperty& source,
                                                   FbxObject* destination)
{
    FbxObject* owner = source.IsValid() ? source.GetOwnerObject() : nullptr;
    if (!owner || !destination || !m_container) return false;
    FbxObject* written = destination;
    if (destination->Is(FbxNodeAttribute::StaticClassId())) {
        // An attribute that hangs under no node has no node to stand for it: the attribute itself is named.
        if (FbxNode* node = static_cast<FbxNodeAttribute*>(destination)->GetNode()) written = node;
    }
    FbxFieldFile& file = *m_container;
    file.FieldWriteBegin("Connect");
    file.FieldWriteString("PO");
    WritePropertyEnd(file, owner, source);
    file.FieldWriteString(written->GetNameWithTypePrefix());
    file.FieldWriteEnd();
    return true;
}

// Each end takes two strings, so the line holds five in all: "PP", source owner, source property,
// destination owner, destination property. Nothing is begun until both owners are known, so a
// failed call leaves no partial record.
bool FbxFileWriter6::WritePropertyPropertyConnection(FbxDocument*, const FbxObjectProperty& source,
                                                     const FbxObjectProperty& destination)
{
    FbxObject* sourceOwner = source.IsValid() ? source.GetOwnerObject() : nullptr;
    FbxObject* destinationOwner = destination.IsValid() ? destination.GetOwnerObject() : nullptr;
    if (!sourceOwner || !destinationOwner || !m_container) return false;
    FbxFieldFile& file = *m_container;
    file.FieldWriteBegin("Connect");
    file.FieldWriteString("PP");
    WritePropertyEnd(file, sourceOwner, source);
    WritePropertyEnd(file, destinationOwner, destination);
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter6::WriteObjectDocumentConnection(FbxDocument*, FbxObject* object, FbxDocument* objectDocument)
{
    // An object that is its own document needs no link; this counts as done and is tested before
    // the missing ends, which give false.
    if (object && object == objectDocument) return true;
    if (!object || !objectDocument || !m_container) return false;
    FbxFieldFile& file = *m_container;
    file.FieldWriteBegin("Connect");
    file.FieldWriteString("OD");
    file.FieldWriteString(object->GetNameWithTypePrefix());
    file.FieldWriteString(objectDocument->GetNameWithTypePrefix());
    file.FieldWriteEnd();
    return true;
}

// ---- Property records, templates and the password ----

bool FbxFileWriter6::WritePropertyRecord(const FbxObjectProperty& property, bool nodeAttributeMark)
{
    if (!m_container) return false;
    // The form follows m_properties70, the same flag that WritePropertyTemplate uses to name the
    // surrounding block, so the block and the records in it agree.
    FbxWritePropertyRecord(*m_container, property,
                           FbxPropertyRecordForm{"Property", m_properties70, false, nodeAttributeMark});
    return true;
}

// Writes the default properties of one class as a "PropertyTemplate" record. False means there is
// no container or no valid class; a class without a template root or without properties is a
// success that writes nothing.
bool FbxFileWriter6::WritePropertyTemplate(FbxDefinitionRecord& type)
{
    if (!m_container || !type.classId.IsValid()) return false;
    FbxPropertyRef* rootRef = type.classId.GetTemplateRoot();
    if (!rootRef || !rootRef->GetTable()) return true;
    const FbxObjectProperty root(rootRef->GetTable(), rootRef->GetIndex());
    // The first property is looked up before any record is begun, so a class with nothing below
    // its template root leaves no empty "PropertyTemplate" behind.
    const FbxObjectProperty first = root.GetFirstBelow();
    if (!first.IsValid() || first.GetFlag(kPropertyNotSaved)) return true;
    const FbxClassHandle attributeClass = FbxNodeAttribute::StaticClassId();
    // The mark is set for FbxNodeAttribute and the classes derived from it, and is worked out once
    // because it is the same for every property of the template.
    const bool mark = attributeClass.IsValid() && type.classId.Is(attributeClass);
    FbxFieldFile& file = *m_container;
    file.FieldWriteBegin("PropertyTemplate");
    file.FieldWriteString(type.classId.GetName());
    file.FieldWriteBlockBegin();
    file.FieldWriteBegin(m_properties70 ? "Properties70" : "Properties60");
    file.FieldWriteBlockBegin();
    for (FbxObjectProperty p = first; p.IsValid(); p = root.GetNextBelow(p)) WritePropertyRecord(p, mark);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// Hands the password to the container when there is one to set. The enabling option defaults to
// true, so a password text is enough when that option is absent; an empty text, or no settings at
// all, leaves the container as it is. All these cases return true.
bool FbxFileWriter6::ApplyPassword()
{
    const FbxIOSettings* options = OptionsObject();
    if (!m_container || !Option(options, "Export|AdvOptGrp|Fbx|Password_Enable", true)) return true;
    const FbxText password = options ? options->GetTextOption("Export|AdvOptGrp|Fbx|Password", "") : FbxText();
    if (!password.IsEmpty()) m_container->SetPassword(password.GetChars());
    return true;
}

} // namespace Tessarine::fbx
