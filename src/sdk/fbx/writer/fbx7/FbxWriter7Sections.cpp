// The sections of an FBX 7 file before the objects: header, documents, references and definitions, with the
// externals collapse.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxProgressTracker.h"
#include "sdk/fbx/readers/FbxReaderDefinitions.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxLibrary.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>
#include <string>

namespace Tessarine::fbx {

namespace {

// The local names of the documents on the document's path: the document, the one containing it, ... the outermost.
std::vector<FbxText> DocumentPathNames(const FbxDocument* document)
{
    std::vector<FbxText> names;
    FbxDynArray<FbxObject*> chain;
    FbxDocument::GetDocumentChain(document, chain);
    for (int32_t i = 0; i < chain.GetCount(); ++i) names.push_back(chain[i]->GetLocalName());
    return names;
}

// Also true when candidate is the document itself, because the chain starts with it. The test runs
// upwards only: a document contained in the first argument is not found.
bool DocumentOnPath(const FbxDocument* document, const FbxDocument* candidate)
{
    FbxDynArray<FbxObject*> chain;
    FbxDocument::GetDocumentChain(document, chain);
    for (int32_t i = 0; i < chain.GetCount(); ++i) {
        if (chain[i] == candidate) return true;
    }
    return false;
}

// Writes one field with a string value per document, innermost first, and opens no block. Both
// passes of WriteReferencesSection use it, so a reader can match the two kinds of record by path.
void WriteDocumentPathField(FbxFieldFile& file, const FbxDocument* document)
{
    file.FieldWriteBegin("DocumentPath");
    for (const FbxText& name : DocumentPathNames(document)) file.FieldWriteString(name);
    file.FieldWriteEnd();
}

} // namespace

// Success is judged at the end by the status code, not by the results of the single calls, so an
// error recorded by any step in between makes the header fail. In that case the general message
// set at the bottom replaces the more specific one.
bool FbxFileWriter7Impl::WriteHeader(FbxDocument* document)
{
    FbxFieldFile& file = *fieldFile;
    if (file.WritePreamble()) {
        file.BeginHeaderExtension();
        FbxFileHeaderRecord header;
        writer->FillHeaderRecord(header);
        file.WriteHeaderFields(header);
        if (document) {
            if (FbxDocumentInfo* info = document->GetDocumentInfo()) WriteSceneInfo(info);
        }
        // The header extension has to be closed before the body begins; the scene info above
        // belongs inside it, the global settings below belong to the body.
        file.EndHeaderExtension();
        file.BeginBody();
        int major = 0;
        int minor = 0;
        int revision = 0;
        SplitFileVersion(file.SectionVersion(0), major, minor, revision);
        FbxScene* asScene = FbxWriterCast<FbxScene>(document);
        // Version 7.0.0 gets no global settings here, while 7.1.0 or 7.0.1 does. A document that
        // is not a scene has none to write.
        if ((minor > 0 || revision > 0) && asScene) WriteGlobalSettings(asScene->GetGlobalSettings());
        if (status->GetCode() == 0) return true;
    }
    status->SetError(FbxErrorState::UnknownError, "File is corrupted (or invalid)");
    return false;
}

// Creates a temporary document inside the given one and lets GatherExternals fill it. A second
// call is refused while that document exists, so RestoreExternals has to run in between, or the
// saved original owners would be mixed with new ones.
bool FbxFileWriter7Impl::CollapseExternals(FbxDocument* document)
{
    if (!document || externalsDocument) return false;
    externalsDocument = FbxDocument::CreateIn(document, "Externals");
    if (!externalsDocument) return false;
    const bool gathered = GatherExternals(document);
    // Nothing was moved, so the temporary document goes at once; otherwise it would be written as
    // an extra sub-document. The pointer is reset so that a later collapse is possible.
    if (externalsMap.GetCount() == 0) {
        externalsDocument->Destroy(true);
        externalsDocument = nullptr;
    }
    return gathered;
}

// Undoes CollapseExternals. The list supplies the order in which objects go back and the map
// supplies the document each came from. It may also be called when nothing was collapsed: the loop
// is then empty and the result is still true.
bool FbxFileWriter7Impl::RestoreExternals()
{
    for (FbxObject* moved : externalsOrder) {
        const auto* entry = externalsMap.Find(moved);
        if (entry == nullptr) continue;
        moved->SetDocument(nullptr);
        moved->SetDocument(entry->value);
    }
    externalsOrder.Free();
    externalsMap.Clear();
    externalsDocumentsMap.Clear();
    // Destroyed only after the objects have been handed back, since they would otherwise still
    // belong to the document being destroyed.
    if (externalsDocument) {
        externalsDocument->Destroy(true);
        externalsDocument = nullptr;
    }
    return true;
}

// Depth-first walk that puts a document ahead of the ones it contains. If A holds B and C, and B
// also holds C, the list is A, B, C. The document passed first stays at index 0, which
// WriteDocumentsSection relies on.
void FbxFileWriter7Impl::CollectDocuments(std::vector<FbxDocument*>& list, FbxDocument* document)
{
    if (!document) return;
    // Each document once, also when it is reachable on two paths (which also ends a cycle).
    if (std::find(list.begin(), list.end(), document) != list.end()) return;
    // Added before the recursion: a sub-document that leads back here is then found in the list
    // and the walk stops.
    list.push_back(document);
    const FbxObjectProperty& root = document->RootProperty();
    for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
        if (FbxDocument* sub = FbxWriterCast<FbxDocument>(root.GetSrcObject(i))) CollectDocuments(list, sub);
    }
}

// The documents are collected before anything is written because the Count field precedes the
// records.
bool FbxFileWriter7Impl::WriteDocumentsSection(FbxDocument* document)
{
    if (!document) return false;
    std::vector<FbxDocument*> documents;
    CollectDocuments(documents, document);
    if (documents.empty()) return false;
    FbxFieldFile& file = *fieldFile;
    WriteSectionBanner(" Documents Description");
    file.FieldWriteBegin("Documents");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Count", static_cast<int32_t>(documents.size()));
    bool ok = true;
    // A failed record ends the loop, but the block and field are still closed below so that the
    // begin and end calls stay paired.
    for (size_t i = 0; i < documents.size() && ok; ++i) ok = WriteDocumentRecord(documents[i], i > 0);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    if (!CheckStatus("out of disk space")) return false;
    return ok;
}

bool FbxFileWriter7Impl::WriteDocumentRecord(FbxDocument* document, bool isNotFirst)
{
    FbxFieldFile& file = *fieldFile;
    file.FieldWriteBegin("Document");
    file.FieldWriteInt64(ObjectReference(document));
    file.FieldWriteString(document->GetName());
    file.FieldWriteString(document->GetClassId().GetFbxFileTypeName(true));
    file.FieldWriteBlockBegin();
    writer->WriteObjectProperties(document);
    if (FbxScene* asScene = FbxWriterCast<FbxScene>(document)) {
        file.FieldWriteInt64Field("RootNode", ObjectReference(asScene->GetRootNode()));
    }
    // The first document's info is left out because WriteHeader already puts it in the header
    // extension; sub-documents have no other place for theirs.
    if (isNotFirst) {
        if (FbxDocumentInfo* info = document->GetDocumentInfo()) WriteSceneInfo(info);
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return status->GetCode() == 0;
}

// Works in two passes over the same referenced documents: first the file paths of those with a
// source URL, then one named record per referenced object. The names are also stored in list, so
// the caller can later refer to an object by the name used in the file.
bool FbxFileWriter7Impl::WriteReferencesSection(FbxDocument* document, FbxReferenceList& list)
{
    FbxFieldFile& file = *fieldFile;
    WriteSectionBanner(" Document References");
    file.FieldWriteBegin("References");
    file.FieldWriteBlockBegin();
    FbxDynArray<FbxObject*> referenced;
    if (document) document->GetReferencedDocuments(referenced);
    for (int32_t i = 0; i < referenced.GetCount(); ++i) {
        auto* other = FbxWriterCast<FbxDocument>(referenced[i]);
        FbxDocumentInfo* info = other ? other->GetDocumentInfo() : nullptr;
        // A document without info or URL gets no path record, yet its objects are still listed in
        // the second pass.
        if (!info) continue;
        const FbxText url = info->SrcDocumentUrl.GetString();
        if (url.IsEmpty()) continue;
        const FbxText full = FbxPathTools::GetFullPath(url.GetChars());
        file.FieldWriteBegin("FilePathUrl");
        file.FieldWriteString(file.MakeRelativePath(full.GetChars()));
        file.FieldWriteBlockBegin();
        // Compares for the exact class, so a class derived from FbxLibrary is written under its
        // own type name.
        const bool library = other->GetClassId() == FbxLibrary::StaticClassId();
        file.FieldWriteStringField("ObjectType",
                                   library ? "Library" : other->GetClassId().GetFbxFileTypeName(true));
        WriteDocumentPathField(file, other);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    // Runs on across documents, which keeps the names unique in the file: two documents with 2 and
    // 1 referenced objects give Reference_1, Reference_2 and Reference_3.
    int counter = 1;
    for (int32_t i = 0; i < referenced.GetCount(); ++i) {
        auto* other = FbxWriterCast<FbxDocument>(referenced[i]);
        if (!other) continue;
        FbxDynArray<FbxObject*> objects;
        document->GetReferencedObjects(other, objects);
        // Internal means that the referenced document lies inside the one being written, or is
        // that document. Its path is searched for the written document, not the other way round.
        const bool internal = DocumentOnPath(other, document);
        for (int32_t j = 0; j < objects.GetCount(); ++j) {
            FbxObject* object = objects[j];
            const std::string name = "Reference_" + std::to_string(counter++);
            list.Add(object, name.c_str());
            file.FieldWriteBegin("Reference");
            file.FieldWriteString(name.c_str());
            file.FieldWriteString(internal ? "Internal" : "External");
            file.FieldWriteBlockBegin();
            file.FieldWriteBegin("Object");
            // An internal object can be identified by its reference number within this file. For
            // an external one that number would mean nothing to a reader, so only its name is
            // written.
            if (internal) {
                file.FieldWriteInt64(ObjectReference(object));
                file.FieldWriteString(object->GetNameWithTypePrefix());
            } else {
                file.FieldWriteString(object->GetName());
            }
            file.FieldWriteEnd();
            WriteDocumentPathField(file, other);
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return CheckStatus("out of disk space");
}

void FbxFileWriter7Impl::CountDefinitionObjects(FbxDocument* document)
{
    std::vector<FbxDocument*> walked;
    CountDocumentObjects(document, walked);
}

// Adds the savable objects of a document and, recursively, of its sub-documents to the
// definitions. A sub-document contributes its contents but is not counted itself, and the walked
// list keeps one reached by two paths from being counted twice.
void FbxFileWriter7Impl::CountDocumentObjects(FbxDocument* document, std::vector<FbxDocument*>& walked)
{
    if (!document || std::find(walked.begin(), walked.end(), document) != walked.end()) return;
    walked.push_back(document);
    FbxScene* asScene = FbxWriterCast<FbxScene>(document);
    const FbxObject* rootNode = asScene ? asScene->GetRootNode() : nullptr;
    const bool characters = BoolOption("Export|AdvOptGrp|Fbx|Character", true);
    const FbxObjectProperty& root = document->RootProperty();
    for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* object = root.GetSrcObject(i);
        // The scene's root node is left out of the count, as are objects without the savable flag.
        if (!object || object == rootNode || !object->GetObjectFlags(FbxObject::FlagSavable)) continue;
        if (auto* sub = FbxWriterCast<FbxDocument>(object)) {
            CountDocumentObjects(sub, walked);
            continue;
        }
        auto* constraint = FbxWriterCast<FbxConstraint>(object);
        // With the character option on, a character constraint is counted under the type name
        // "Character"; with it off, it falls through and is counted like other objects.
        if (constraint && characters && constraint->GetConstraintType() == FbxConstraint::eCharacter) {
            definitions.AddType("Character", object->GetRuntimeClassId(), object->RuntimeClassDiffers());
            continue;
        }
        definitions.AddObject(object);
    }
}

// Sets two independent flags on each counted record: whether the generic pass writes its objects,
// and whether its definition carries a property template. It needs the records that
// CountDefinitionObjects has filled in.
void FbxFileWriter7Impl::SelectTemplateTypes()
{
    // Classes whose objects have record writers of their own: the generic pass leaves them out.
    static const char* const kOwnWriters[] = {
            "FbxSurfaceMaterial",   "FbxVideo",             "FbxTexture",        "FbxImplementation",
            "FbxBindingTable",      "FbxBindingOperator",   "FbxFileTexture",    "FbxLayeredTexture",
            "FbxProceduralTexture", "FbxCollection",        "FbxSelectionNode",  "FbxSelectionSet",
            "FbxThumbnail",         "FbxCache",             "FbxDocument",       "FbxGeometry",
            "FbxMesh",              "FbxNurbs",             "FbxPatch",          "FbxNurbsCurve",
            "FbxBoundary",          "FbxNurbsSurface",      "FbxGeometryWeightedMap", "FbxSkin",
            "FbxBlendShape",        "FbxBlendShapeChannel", "FbxCluster",        "FbxVertexCacheDeformer",
            "FbxConstraint",        "FbxNode",              "FbxCharacter",      "FbxCharacterPose",
            "FbxControlSetPlug",    "FbxPose",              "FbxNodeAttribute",  "FbxLayerContainer",
            "FbxGenericNode",       "FbxGlobalSettings",    "FbxDocumentInfo",   "FbxAnimCurve",
            "FbxAnimCurveNode",     "FbxAnimLayer",         "FbxAnimStack",      "FbxAudio",
            "FbxAudioLayer",        "FbxContainer",         "FbxSceneReference"};
    static const char* const kNoTemplate[] = {"FbxDocumentInfo", "FbxGlobalSettings", "FbxDocument"};
    // Matches derived classes too. A name the manager does not know gives an invalid handle and
    // counts as no match, so a list may name classes that are not registered.
    auto isA = [this](const FbxClassHandle& classId, const char* className) {
        const FbxClassHandle other = manager->FindClassByName(className);
        return other.IsValid() && classId.Is(other);
    };
    for (int i = 0; i < definitions.GetCount(); ++i) {
        FbxDefinitionRecord& record = definitions[i];
        // Tested first because this class derives from FbxCollection, which is in the list above;
        // the general test would take its objects out of the generic pass.
        if (isA(record.classId, "FbxCollectionExclusive")) {
            record.generic = true;
        } else {
            record.generic = std::none_of(std::begin(kOwnWriters), std::end(kOwnWriters),
                                          [&](const char* name) { return isA(record.classId, name); });
        }
        record.writeTemplate = std::none_of(std::begin(kNoTemplate), std::end(kNoTemplate),
                                            [&](const char* name) { return isA(record.classId, name); });
    }
}

// The order matters: old counts are cleared, objects counted, the progress total set from the
// result, and the template flags chosen, all before the first field, since the counts come ahead
// of the records.
void FbxFileWriter7Impl::WriteDefinitionsSection(FbxDocument* document)
{
    if (!document) return;
    definitions.Clear();
    CountDefinitionObjects(document);
    if (progress) progress->SetTotal(static_cast<float>(definitions.GetTotal()));
    SelectTemplateTypes();
    progressSuppressed = true;

    FbxFieldFile& file = *fieldFile;
    WriteSectionBanner(" Object definitions");
    file.FieldWriteBegin("Definitions");
    file.FieldWriteBlockBegin();
    const int plugins = manager->PluginCount();
    file.FieldWriteIntField("Version", 100);
    // Plug-ins add 1 for their single record, not one each: a total of 40 with 3 plug-ins gives 41
    // here, and the 3 appears in the PluginParameters record.
    file.FieldWriteIntField("Count", definitions.GetTotal() + (plugins > 0 ? 1 : 0));
    for (int i = 0; i < definitions.GetCount(); ++i) {
        const FbxDefinitionRecord& record = definitions[i];
        file.FieldWriteBegin("ObjectType");
        file.FieldWriteString(record.typeName);
        file.FieldWriteBlockBegin();
        file.FieldWriteIntField("Count", record.count);
        if (record.writeTemplate) WritePropertyTemplate(record.classId);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    if (plugins > 0) {
        file.FieldWriteBegin("ObjectType");
        file.FieldWriteString("PluginParameters");
        file.FieldWriteBlockBegin();
        file.FieldWriteIntField("Count", plugins);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    progressSuppressed = false;
}

} // namespace Tessarine::fbx
