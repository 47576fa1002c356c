/*
 * Writes a document as an FBX 6 file, in binary, ASCII or encrypted form. OpenFile or OpenStream
 * creates the shared field file m_container, WriteDocument fills it and CloseFile deletes it, so
 * the calls must come in that order. WriteDocument prepares a scene and hands over to WriteBody,
 * which moves the members of sub-documents into the main document and writes the sections one
 * after another. The type table counted for the definitions also steers the objects section, and
 * the names given in the references section are looked up by the object headers. Changes made to
 * the document for the write are undone afterwards.
 */
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxProgressTracker.h"
#include "sdk/fbx/readers/FbxReaderDefinitions.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/writer/fbx6/FbxScenePrep6.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace Tessarine::fbx {

namespace {

constexpr const char* kDashes = "------------------------------------------------------------------";
constexpr const char* kDefaultVersion = "FBX201000";
// This version is compared in WriteDocument but is not in the list of FbxWriter6Versions.
constexpr const char* kProperties70Version = "FBX200900v7";

// Without an options object the default decides, so a section whose default is true is written.
bool Option(const FbxIOSettings* options, const char* path, bool defaultValue)
{
    return options ? options->GetBoolOption(path, defaultValue) : defaultValue;
}

// The four comment lines that open a section of an ASCII file.
void WriteBanner(FbxFieldFile& file, const char* title)
{
    file.WriteComment("");
    file.WriteComment(title);
    file.WriteComment(kDashes);
    file.WriteComment("");
}

// The names of the documents from below the root down to the document, joined with "::" (the root's own name is
// left out, as in the names the objects get for the write).
std::string SubDocumentPath(FbxObject* document)
{
    std::string path;
    for (FbxObject* d = document; d != nullptr; d = d->GetDocument()) {
        // A root document ends the loop at once and gives an empty path.
        if (d->GetDocument() == nullptr) break; // the root document
        const std::string name = d->GetName();
        // The walk goes upwards, so each name is put in front: for document B inside A inside the
        // root, the path is first "B" and then "A::B".
        path = path.empty() ? name : name + "::" + path;
    }
    return path;
}

} // namespace

// The options are the exporter's own object; a writer made without an exporter sets none, and each
// option then falls back to its default.
FbxFileWriter6::FbxFileWriter6(FbxManager& manager, FbxExporter* exporter, int writerId, FbxErrorState* status)
    : FbxFileWriter(manager, writerId, status), m_exporter(exporter)
{
    if (exporter) SetOptionsObject(exporter->OptionsObject());
}

// Covers a writer destroyed without CloseFile, which would have deleted the container and cleared
// the pointer.
FbxFileWriter6::~FbxFileWriter6()
{
    if (m_container) {
        m_container->Close();
        delete m_container;
        m_container = nullptr;
    }
}

// Creates the container on first use and returns the same one until CloseFile. The cache size is
// read at creation only, so a later change of the option has no effect on a container that exists.
FbxFieldFile* FbxFileWriter6::PrepareContainer()
{
    if (!m_container) {
        m_container = new FbxFieldFile(0, &GetStatus());
        const FbxIOSettings* options = OptionsObject();
        m_container->SetCacheSize(options ? options->GetIntOption("Export|AdvOptGrp|Cache|CacheSize", 8) : 8);
    }
    return m_container;
}

// Prefers the exporter's header record and otherwise makes one that the writer owns and reuses.
// The file version is set to 6100 on each call, in the exporter's record too.
FbxFileHeaderRecord* FbxFileWriter6::HeaderRecord()
{
    FbxFileHeaderRecord* header = m_exporter ? m_exporter->GetFileHeaderRecord() : nullptr;
    if (!header) {
        if (!m_ownHeader) m_ownHeader = std::make_unique<FbxFileHeaderRecord>();
        header = m_ownHeader.get();
    }
    header->fileVersion = 6100;
    return header;
}

bool FbxFileWriter6::OpenFile(const char* fileName)
{
    if (!fileName) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not created");
        return false;
    }
    FbxFieldFile* file = PrepareContainer();
    // The name joined to the current folder and cleaned.
    std::error_code ignored;
    // This form of absolute reports a failure through the error code and does not throw; the path
    // is then empty. In a folder /work, "a/../b.fbx" becomes "/work/b.fbx".
    const std::string path = std::filesystem::absolute(fileName, ignored).lexically_normal().string();
    // The first flag is true for every mode but ASCII, so an encrypted file is also opened as
    // binary; the second is true for encryption alone.
    return file->OpenForWriteWithHeader(path.c_str(), this, m_writeMode != ModeAscii,
                                        m_writeMode == ModeEncrypted, HeaderRecord());
}

bool FbxFileWriter6::OpenStream(FbxStream* stream, void* streamData)
{
    FbxFieldFile* file = PrepareContainer();
    return file->OpenStreamForWriteWithHeader(stream, streamData, this, m_writeMode != ModeAscii,
                                              m_writeMode == ModeEncrypted, HeaderRecord());
}

// The container is deleted even when closing it fails, so a second call reports that no file is
// open.
bool FbxFileWriter6::CloseFile()
{
    if (!m_container) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        return false;
    }
    const bool closed = m_container->CloseFile();
    delete m_container;
    m_container = nullptr;
    return closed;
}

bool FbxFileWriter6::HasOpenFile() const { return m_container != nullptr; }

// Keeps the preparation in m_prep, where RestoreScene finds it. Anything but a scene is refused
// with nothing changed.
bool FbxFileWriter6::PrepareScene(FbxObject* object)
{
    if (!object || !object->Is(FbxScene::StaticClassId())) return false;
    // A preparation never restored is undone before the next one starts.
    if (m_prep) m_prep->Restore(*this, static_cast<FbxScene*>(object));
    m_prep = std::make_unique<FbxScenePrep6>();
    m_prep->Prepare(*this, static_cast<FbxScene*>(object));
    return true;
}

// Returns what the preparation's own Restore reports, or false when nothing was prepared. The
// preparation is dropped afterwards, so a repeated call does nothing.
bool FbxFileWriter6::RestoreScene(FbxObject* object)
{
    if (!m_prep) return false;
    const bool older = m_prep->Restore(*this, object && object->Is(FbxScene::StaticClassId())
                                                  ? static_cast<FbxScene*>(object)
                                                  : nullptr);
    m_prep.reset();
    return older;
}

void FbxFileWriter6::ConvertBlendShapeWeights(FbxScene* scene)
{
    // The conversion records its changes in the journal of a preparation, so one is made if
    // PrepareScene has not run.
    if (!m_prep) m_prep = std::make_unique<FbxScenePrep6>();
    ConvertShapeWeights(m_prep->journal, scene, false);
}

void FbxFileWriter6::RemoveShapeWeightProperties(FbxScene*)
{
    // The weight properties, curve nodes and curves made by ConvertBlendShapeWeights are the journal's to undo.
    if (m_prep) m_prep->journal.Restore();
}

void FbxFileWriter6::ApplyDefaultOptions() {}

// Runs a whole write between the two export events. The scene's preparation and the plug-in
// notices enclose WriteBody, and both are closed whether or not the body succeeds.
bool FbxFileWriter6::WriteDocument(FbxObject* object)
{
    if (!object || !object->Is(FbxDocument::StaticClassId())) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    auto* document = static_cast<FbxDocument*>(object);
    if (FileVersion().IsEmpty()) SetFileVersion(kDefaultVersion);
    // Just this one version turns on the property templates in the definitions and the skipping of
    // inherited values; the default version set above does not.
    m_properties70 = FileVersion() == kProperties70Version;
    m_skipInherited = m_properties70;
    m_scene = object->Is(FbxScene::StaticClassId()) ? static_cast<FbxScene*>(object) : nullptr;
    // Sent before PrepareScene, so listeners meet the document in its own state; the matching
    // event at the end follows RestoreScene for the same reason.
    GetManager().EmitEvent(FbxEventPreExport(document));
    if (m_scene) {
        PrepareScene(m_scene);
        NotifyPluginsBegin(m_scene);
    }
    const bool ok = WriteBody(document);
    if (m_scene) {
        NotifyPluginsEnd(m_scene);
        RestoreScene(m_scene);
    }
    GetManager().EmitEvent(FbxEventPostExport(document));
    return ok;
}

// Turns an error state into ok = false and gives it one common message. On success ok keeps its
// value, so an earlier failure is never cleared.
bool FbxFileWriter6::CheckStatus(bool& ok)
{
    if (GetStatus().GetCode() != FbxErrorState::Success) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Out of disk space");
        ok = false;
    }
    return ok;
}

// Writes the sections in file order, each only if the ones before it succeeded. A container passed
// in takes the place of the writer's own for this call.
bool FbxFileWriter6::WriteBody(FbxDocument* document, FbxFieldFile* container)
{
    if (!document) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    bool ok = true;
    m_movedObjects.clear();
    // The later steps read the members of the main document only, so those of the sub-documents
    // must be moved before anything is counted or written. From here on failures set ok instead of
    // returning, so that RestoreSubDocuments is always reached.
    FlattenSubDocuments(document, m_movedObjects, true);

    FbxFieldFile* own = m_container;
    if (container) m_container = container;
    if (!m_container) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not created");
        ok = false;
    }
    FbxScene* scene = document->Is(FbxScene::StaticClassId()) ? static_cast<FbxScene*>(document) : nullptr;
    const FbxIOSettings* options = OptionsObject();
    // The pre-save clean-ups; what they take out of the scene comes back when this write ends.
    FbxScenePrepJournal cleanUps;
    RunPreSaveCleanUps(cleanUps, document);

    if (ok) ok = WriteDocumentDescription(document);
    // The list starts empty for each write. The references section must come before the objects,
    // since WriteObjectHeader looks up the names given there.
    m_references = std::make_unique<FbxReferenceList>();
    if (ok) ok = WriteReferencesSection(document);
    if (ok) {
        m_typeTable.Clear();
        // Counting comes first because both the definitions and the progress total are taken from
        // the table. SelectGenericTypes must also run before the objects section, which tests the
        // flag it sets.
        CountDefinitionObjects(document, m_typeTable);
        if (m_progress) m_progress->SetTotal(static_cast<float>(m_typeTable.GetTotal()));
        SelectGenericTypes(m_typeTable);
        WriteDefinitionsSection(document);
        if (CheckStatus(ok)) {
            WriteObjectsSection(document);
            CheckStatus(ok);
        }
        if (ok) {
            ApplyPassword();
            CheckStatus(ok);
        }
        if (ok) {
            WriteConnectionsSection(document);
            CheckStatus(ok);
        }
    }
    if (ok && Option(options, "Export|AdvOptGrp|Fbx|Animation", true)) {
        WriteTakes(document);
        CheckStatus(ok);
    }
    // The older settings block needs a scene, so other documents end without it.
    if (scene && ok && Option(options, "Export|AdvOptGrp|Fbx|Global_Settings", true)) {
        m_container->WriteComment("Version 5 settings");
        m_container->WriteComment(kDashes);
        m_container->WriteComment("");
        m_container->FieldWriteBegin("Version5");
        m_container->FieldWriteBlockBegin();
        WriteVersion5Settings(scene);
        if (GetStatus().GetCode() != FbxErrorState::Success)
            GetStatus().SetError(FbxErrorState::UnknownError, "Out of disk space");
        m_container->FieldWriteBlockEnd();
        m_container->FieldWriteEnd();
    }
    // With a container passed in, the writer's own pointer is put back and the caller's file stays
    // open, without a summary. Otherwise the project is closed first and a scene's summary follows
    // it.
    if (container) {
        m_container = own;
    } else if (m_container) {
        m_container->CloseProject();
        if (scene) WriteSummary(scene);
    }
    // Puts the moved objects back under their old names, after a failed write as well.
    RestoreSubDocuments(document, m_movedObjects);
    m_typeTable.Clear();
    return ok;
}

// The status is looked at once, after the whole block, so an error in any of its fields ends the
// write here.
bool FbxFileWriter6::WriteDocumentDescription(FbxDocument* document)
{
    WriteBanner(*m_container, " Document Description");
    m_container->FieldWriteBegin("Document");
    m_container->FieldWriteBlockBegin();
    m_container->FieldWriteStringField("Name", document->GetName());
    m_container->FieldWriteBlockEnd();
    m_container->FieldWriteEnd();
    if (GetStatus().GetCode() != FbxErrorState::Success) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Out of disk space");
        return false;
    }
    return true;
}

namespace {

// The documents on the path of a document: itself, then the one that holds it, and so on to the top.
std::vector<FbxObject*> DocumentPath(FbxObject* document)
{
    std::vector<FbxObject*> path;
    // The result runs from the document up to the root. The limit of 4096 entries ends the walk
    // even if documents hold each other in a circle.
    for (FbxObject* d = document; d != nullptr && path.size() < 4096; d = d->GetDocument()) path.push_back(d);
    return path;
}

// The FBX 6 form of a document path: nested "Document" fields, each holding the next document's.
void WriteDocumentPath6(FbxFieldFile& file, const std::vector<FbxObject*>& path)
{
    // All blocks are opened before one is closed, which nests them: for B inside A inside the
    // root, B is the outermost field and the root the innermost. The second loop closes as many
    // blocks as the first opened.
    for (FbxObject* d : path) {
        file.FieldWriteBegin("Document");
        file.FieldWriteString(d->GetLocalName());
        file.FieldWriteBlockBegin();
    }
    for (size_t i = 0; i < path.size(); ++i) {
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
}

} // namespace

// Goes over the referenced documents twice: first for the files they come from, then for the
// single objects used from them. The records of the second pass supply the names for instances in
// the objects section.
bool FbxFileWriter6::WriteReferencesSection(FbxDocument* document)
{
    FbxFieldFile& file = *m_container;
    WriteBanner(file, " Document References");
    file.FieldWriteBegin("References");
    file.FieldWriteBlockBegin();
    FbxDynArray<FbxObject*> referenced;
    document->GetReferencedDocuments(referenced);
    for (int i = 0; i < referenced.GetCount(); ++i) {
        auto* other = static_cast<FbxDocument*>(referenced[i]);
        FbxDocumentInfo* info = other ? other->GetDocumentInfo() : nullptr;
        const FbxText url = info ? info->FindProperty("SrcDocumentUrl").GetText() : FbxText();
        // A document without information or address gets no file entry, yet its objects are still
        // listed in the second pass.
        if (url.IsEmpty()) continue;
        const FbxText full = FbxPathTools::GetFullPath(url.GetChars());
        file.FieldWriteBegin("FilePathUrl");
        // The address is completed to a full path first, and the field file then expresses it
        // relative to itself.
        file.FieldWriteString(file.MakeRelativePath(full.GetChars()));
        file.FieldWriteBlockBegin();
        const FbxClassHandle classId = other->GetRuntimeClassId();
        const char* typeName = std::strcmp(classId.GetName(), "FbxLibrary") == 0
                                   ? "Library"
                                   : classId.GetFbxFileTypeName(true);
        file.FieldWriteStringField("ObjectType", typeName ? typeName : "");
        WriteDocumentPath6(file, DocumentPath(other));
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    // Instance sources in other documents are named "Reference_" and a counter, across documents.
    int counter = 0;
    for (int i = 0; i < referenced.GetCount(); ++i) {
        auto* other = static_cast<FbxDocument*>(referenced[i]);
        if (!other) continue;
        const std::vector<FbxObject*> path = DocumentPath(other);
        bool internal = false;
        // A source is internal when the document being written is on the other document's path:
        // for a sub-document the path is itself, then this document, which gives "Internal".
        for (FbxObject* d : path) internal = internal || d == document;
        FbxDynArray<FbxObject*> objects;
        document->GetReferencedObjects(other, objects);
        for (int k = 0; k < objects.GetCount(); ++k) {
            FbxObject* object = objects[k];
            if (!object) continue;
            FbxText name("Reference_");
            // The counter is raised before use and not reset between documents: two objects in the
            // first and one in the second become Reference_1, Reference_2 and Reference_3. Null
            // entries use up no number.
            name.AppendInt(++counter);
            // Ties the object to its name, so that instances made from it can write "ReferenceTo"
            // with that name in their headers.
            AddReference(object, name.GetChars());
            file.FieldWriteBegin("Reference");
            file.FieldWriteString(name);
            file.FieldWriteString(internal ? "Internal" : "External");
            file.FieldWriteBlockBegin();
            file.FieldWriteBegin("Object");
            file.FieldWriteString(object->GetNameWithTypePrefix());
            file.FieldWriteBlockBegin();
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
            WriteDocumentPath6(file, path);
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    if (GetStatus().GetCode() != FbxErrorState::Success) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Out of disk space");
        return false;
    }
    return true;
}

// Fills the table with the objects of the document that can be saved, plus its document
// information. The root node and attributes that IsNotMergedAttribute turns down are not counted.
void FbxFileWriter6::CountDefinitionObjects(FbxDocument* document, FbxDefinitionTable& table)
{
    if (FbxDocumentInfo* info = document->GetDocumentInfo()) table.AddObject(info);
    const bool characters = Option(OptionsObject(), "Export|AdvOptGrp|Fbx|Character", true);
    FbxObject* root = document->Is(FbxScene::StaticClassId()) ? static_cast<FbxScene*>(document)->GetRootNode()
                                                                 : nullptr;
    const FbxObjectProperty& rootProperty = document->RootProperty();
    const int count = rootProperty.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        FbxObject* object = rootProperty.GetSrcObject(i);
        if (!object || object == root || !object->GetObjectFlags(FbxObject::FlagSavable)) continue;
        if (!IsNotMergedAttribute(object)) continue;
        // With the character option on, such a constraint is counted as "Character" instead of
        // under its own type. With the option off it is counted like any other object.
        if (IsCharacterConstraint(object)) {
            if (characters) {
                table.AddType("Character", object->GetRuntimeClassId(), object->RuntimeClassDiffers());
                continue;
            }
        }
        table.AddObject(object);
    }
    // The table's order is the order of the definitions in the file. The calls run from position 0
    // to 3, so a later move does not push an earlier one out of its place.
    table.MoveType("Model", 0);
    table.MoveType("Material", 1);
    table.MoveType("Texture", 2);
    table.MoveType("Video", 3);
    for (const char* last : {"Constraint", "TimelineX", "TimelineXTrack", "Clip", "Folder"}) table.MoveType(last, -1);
}

bool FbxFileWriter6::WriteDefinitionsSection(FbxDocument*)
{
    FbxFieldFile& file = *m_container;
    WriteBanner(file, " Object definitions");
    file.FieldWriteBegin("Definitions");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    const int plugins = PluginCount();
    // All plug-ins together add one to the total: 12 objects and 3 plug-ins give 13 here, while
    // the PluginParameters entry below holds the 3.
    file.FieldWriteIntField("Count", m_typeTable.GetTotal() + (plugins > 0 ? 1 : 0));
    for (int i = 0; i < m_typeTable.GetCount(); ++i) {
        FbxDefinitionRecord& type = m_typeTable[i];
        file.FieldWriteBegin("ObjectType");
        file.FieldWriteString(type.typeName);
        file.FieldWriteBlockBegin();
        file.FieldWriteIntField("Count", type.count);
        if (m_properties70) WritePropertyTemplate(type);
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
    return GetStatus().GetCode() == FbxErrorState::Success;
}

// Writes the types that have their own method first, then sweeps up the generic ones. Scenes and
// other documents take separate lists of calls, since models, poses, deformers, constraints and
// global settings are written from a scene.
bool FbxFileWriter6::WriteObjectsSection(FbxDocument* document)
{
    FbxFieldFile& file = *m_container;
    // Opens the progress count for this section alone; the flag is set again at the end so that
    // property blocks written later do not advance it.
    m_progressSuppressed = false;
    WriteBanner(file, " Object properties");
    file.FieldWriteBegin("Objects");
    file.FieldWriteBlockBegin();
    WriteDocuments(document);
    const FbxIOSettings* options = OptionsObject();
    if (FbxScene* scene = document->Is(FbxScene::StaticClassId()) ? static_cast<FbxScene*>(document) : nullptr) {
        WritePluginParameters(&file, false);
        if (scene->GetRootNode()) WriteSceneModels(scene);
        if (Option(options, "Export|AdvOptGrp|Fbx|Model", true)) {
            WriteNodeAttributes(scene);
            WriteGeometryWeightedMaps(scene);
        }
        WriteGenericNodes(scene);
        WriteContainers(scene);
        WriteSceneInfo(scene);
        WritePoses(scene);
        WriteSelectionNodes(scene);
        WriteSelectionSets(scene);
        WriteMaterials(scene);
        WriteDeformers(scene);
        WriteVideos(scene);
        WriteTextures(scene);
        WriteCaches(scene);
        WriteImplementations(scene);
        WriteBindingTables(scene);
        WriteBindingOperators(scene);
        const bool characters = Option(options, "Export|AdvOptGrp|Fbx|Character", true);
        if (characters) {
            WriteCharacterPoses(scene);
            WriteControlSetPlugs(scene);
        }
        // Either option is enough, because character constraints are constraints as well.
        if (characters || Option(options, "Export|AdvOptGrp|Fbx|Constraint", true)) WriteConstraints(scene);
        WriteGlobalSettings(scene);
    } else {
        WriteSceneInfo(document);
        WriteMaterials(document);
        WriteVideos(document);
        WriteTextures(document);
        WriteImplementations(document);
        WriteBindingTables(document);
        WriteBindingOperators(document);
        WriteLayeredTextures(document);
        WriteCollections(document);
        WriteThumbnails(document);
        WriteDocumentModels(document);
        WriteNodeAttributes(document);
    }
    // Objects of the types that keep the generic flag: header, block, property block.
    const FbxObjectProperty& rootProperty = document->RootProperty();
    const int count = rootProperty.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        FbxObject* object = rootProperty.GetSrcObject(i);
        if (!object || !object->GetObjectFlags(FbxObject::FlagSavable)) continue;
        const char* typeName = object->GetRuntimeClassId().GetFbxFileTypeName(true);
        const FbxDefinitionRecord* type = typeName ? m_typeTable.FindType(typeName) : nullptr;
        // Only types flagged in the table pass. A type that was not counted has no entry, so its
        // objects are left out here.
        if (!type || !type->generic) continue;
        WriteObjectHeader(object, typeName);
        file.FieldWriteBlockBegin();
        WriteObjectProperties(object);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    m_progressSuppressed = true;
    return GetStatus().GetCode() == FbxErrorState::Success;
}

// Starts the object's field and leaves it open; the caller adds the block and ends the field. A
// null object or record name returns before a field is begun.
bool FbxFileWriter6::WriteObjectHeader(FbxObject* object, const char* recordName)
{
    if (!recordName || !object) return false;
    FbxFieldFile& file = *m_container;
    file.FieldWriteBegin(recordName);
    file.FieldWriteString(object->GetNameWithTypePrefix());
    file.FieldWriteString(object->GetTypeName() ? object->GetTypeName() : "");
    // An instance gets two more strings after its type, such as "ReferenceTo" and "Reference_1".
    // Other objects end with the type name.
    FbxObject* source = object->GetInstanceSource();
    if (!source) return true;
    FbxText reference;
    if (!FindReference(source, reference)) return false;
    file.FieldWriteString("ReferenceTo");
    file.FieldWriteString(reference);
    return true;
}

bool FbxFileWriter6::WriteObjectProperties(FbxObject* object)
{
    // Each property block counts as one step against the total that WriteBody took from the type
    // table.
    if (m_progress && !m_progressSuppressed) m_progress->Advance(1.0f, object ? object->GetName() : "");
    return WritePropertyBlock(object);
}

// Works in two stages. The inner calls empty the sub-documents, deepest first, and only note each
// object with its old name, new name and former document. The outermost call then renames the
// objects and adds them to its own document.
void FbxFileWriter6::FlattenSubDocuments(FbxDocument* document, std::vector<FbxMovedObject6>& list, bool top)
{
    if (!document) return;
    if (top) list.clear();
    FbxSrcObjectIterator documents(document->RootProperty(), FbxDocument::StaticClassId());
    // The sub-documents are collected before the recursion, so the iterator is not in use while
    // members are being removed.
    std::vector<FbxDocument*> subDocuments;
    for (FbxObject* sub = documents.First(); sub != nullptr; sub = documents.Next())
        subDocuments.push_back(static_cast<FbxDocument*>(sub));
    for (FbxDocument* sub : subDocuments) {
        std::vector<FbxMovedObject6> inner;
        FlattenSubDocuments(sub, inner, false);
        list.insert(list.end(), inner.begin(), inner.end());
    }
    if (!top) {
        const std::string path = SubDocumentPath(document);
        const FbxObjectProperty& rootProperty = document->RootProperty();
        // Removing a member shortens the list, so the walk goes from the end; counting upwards
        // would skip the object after each removed one.
        for (int i = rootProperty.GetSrcObjectCount() - 1; i >= 0; --i) {
            FbxObject* object = rootProperty.GetSrcObject(i);
            // Documents stay where they are, which keeps the paths of the sub-documents intact.
            if (!object || object->Is(FbxDocument::StaticClassId())) continue;
            FbxMovedObject6 entry;
            entry.object = object;
            entry.subDocument = document;
            entry.oldName = object->GetName();
            // The path keeps equal names from different sub-documents apart: "Cube" in B inside A
            // becomes "A::B::Cube".
            const std::string newName = path + "::" + object->GetLocalName().GetChars();
            entry.newName = newName.c_str();
            document->RemoveMember(object);
            list.push_back(entry);
        }
        return;
    }
    // Reached by the outermost call alone, when each entry has already left its old document.
    for (FbxMovedObject6& entry : list) {
        entry.object->SetInitialName(entry.newName.GetChars());
        entry.object->SetName(entry.newName.GetChars());
        document->AddMember(entry.object);
    }
}

// Each entry knows the document it came from, so nested sub-documents need no recursion here. The
// object leaves the main document before it joins its old one, and the emptied list makes a second
// call harmless.
void FbxFileWriter6::RestoreSubDocuments(FbxDocument* document, std::vector<FbxMovedObject6>& list)
{
    for (FbxMovedObject6& entry : list) {
        entry.object->SetInitialName(entry.oldName.GetChars());
        entry.object->SetName(entry.oldName.GetChars());
        if (document) document->RemoveMember(entry.object);
        if (entry.subDocument) entry.subDocument->AddMember(entry.object);
    }
    list.clear();
}

// Makes a writer that reports errors to the exporter's status, if there is an exporter. The caller
// receives the pointer and has to delete it.
FbxFileWriter* CreateFbxWriter6(FbxManager* manager, FbxExporter* exporter, int creationType, int formatIndex)
{
    if (!manager) return nullptr;
    auto* writer = new FbxFileWriter6(*manager, exporter, formatIndex, exporter ? &exporter->GetStatus() : nullptr);
    // The creation type repeats in threes, in the order of the descriptions in Fbx6WriterInfo: 0
    // is binary, 1 ASCII and 2 encrypted, so 4 gives ASCII again.
    const int type = creationType % 3;
    writer->SetWriteMode(type == 1 ? FbxFileWriter6::ModeAscii
                                   : type == 2 ? FbxFileWriter6::ModeEncrypted : FbxFileWriter6::ModeBinary);
    return writer;
}

// The list ends with a null pointer. The labels and notes below follow the same order, so an entry
// added here needs one at the same place in both.
const char* const* FbxWriter6Versions()
{
    static const char* const versions[] = {"FBX201000", "FBX200900", "FBX200611", nullptr};
    return versions;
}

const char* const* FbxWriter6VersionLabels()
{
    static const char* const labels[] = {"FBX 2010", "FBX 2009", "FBX 2006", nullptr};
    return labels;
}

const char* const* FbxWriter6VersionNotes()
{
    static const char* const notes[] = {
        "Compatible with Vodoravo 2010 applications/FBX plug-ins and ZuzeroRoziduv 2009",
        "Compatible with Vodoravo 2009 applications/FBX plug-ins",
        "Compatible with Vodoravo 2006 FBX plug-ins and ZuzeroRoziduv 7.5, 7.0 and 6.0", nullptr};
    return notes;
}

namespace {

// A variable and not a constant expression, because Fbx6WriterInfo answers with its address.
uint8_t gFbx6IsFbx = 1;

// The plug-in information of the FBX 6 writers: three entries of extension "fbx", one version table for all.
void* Fbx6WriterInfo(int request, int position)
{
    static const char* const extensions[] = {"fbx", "fbx", "fbx", nullptr};
    static const char* const descriptions[] = {"FBX 6.0 binary (*.fbx)", "FBX 6.0 ascii (*.fbx)",
                                               "FBX 6.0 encrypted (*.fbx)", nullptr};
    // The position matters for the version tables only; outside 0 to 2 they give null. Extensions
    // and descriptions are returned as whole lists whatever the position.
    const bool known = position >= 0 && position < 3;
    switch (request) {
    case FbxInfoExtensions: return const_cast<char**>(extensions);
    case FbxInfoDescriptions: return const_cast<char**>(descriptions);
    case FbxInfoVersions: return known ? const_cast<char**>(FbxWriter6Versions()) : nullptr;
    case FbxInfoVersionLabels: return known ? const_cast<char**>(FbxWriter6VersionLabels()) : nullptr;
    case FbxInfoVersionNotes: return known ? const_cast<char**>(FbxWriter6VersionNotes()) : nullptr;
    case FbxInfoIsFbx: return &gFbx6IsFbx;
    default: return nullptr;
    }
}

} // namespace

// Registers the factory and the information function together; the registry asks the second for
// the tables and uses the first to create writers. Both out arguments are passed straight on.
bool RegisterFbxWriter6(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    return registry.RegisterWriters(CreateFbxWriter6, Fbx6WriterInfo, outFirst, outCount, nullptr, false);
}

} // namespace Tessarine::fbx
