// The FBX 7 reader: opening (by name, file object or stream), the pre-reads the importer asks for, and the read
// sequence that hands each section to its reader and ends with the scene fix-ups.
//
// Numbers are parsed by the container without the process locale, so a read never touches the locale: other
// threads keep formatting and parsing as they were.
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxBuiltInFormats.h"
#include "sdk/fbx/readers/FbxReaderCreate.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/readers/FbxReaderShared.h"

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxObjectStatistics.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneCheck.h"

#include <vector>

namespace Tessarine::fbx {

namespace {

void DestroyObject(FbxObject*& object)
{
    // Objects are released with Destroy(), not delete. The parameter is a reference, so the
    // caller's pointer is nulled as well.
    if (object != nullptr) object->Destroy();
    object = nullptr;
}

FbxScene* AsScene(FbxObject* object)
{
    // The Is() check makes the static_cast valid: a null object or one of another class gives
    // null, which callers read as "not a scene".
    return (object != nullptr && object->Is(FbxScene::StaticClassId())) ? static_cast<FbxScene*>(object) : nullptr;
}

FbxDocument* AsDocument(FbxObject* object)
{
    // Scenes go through here too: Read(FbxObject*) passes its object to this function, and the
    // inner Read finds the scene again with AsScene.
    return (object != nullptr && object->Is(FbxDocument::StaticClassId())) ? static_cast<FbxDocument*>(object)
                                                                           : nullptr;
}

} // namespace

// ---- State ----

FbxFileReader7Private::FbxFileReader7Private(FbxManager& owner, FbxImporter* importerObject,
                                             FbxFileReader7& readerObject, FbxErrorState& statusRecord)
    : manager(&owner), importer(importerObject), reader(&readerObject), status(&statusRecord)
{
    // Names differing only in case stay separate entries, so "Cube" and "cube" are two models.
    modelTable.SetCaseSensitive(true);
    // Made with the state rather than at the pre-read, so the axis, unit and time-mode queries
    // have an object to ask even before any file is opened.
    tempGlobalSettings = FbxGlobalSettings::Create(manager, "TempGlobalSettings");
    templates = NewPropertyTemplateMap();
}

FbxFileReader7Private::~FbxFileReader7Private()
{
    // After the reader's destructor has called CloseFile this is already null, and deleting null
    // does nothing.
    delete container;
    container = nullptr;
    delete statistics;
    // headerSceneInfo is still set here only if no read handed it to a document. The loop nulls
    // the array's copies, not the members, which does not matter as the state ends here.
    FbxObject* objects[] = {tempGlobalSettings, sceneInfoCopy, headerSceneInfo};
    for (FbxObject*& object : objects) DestroyObject(object);
    DeletePropertyTemplateMap(templates);
    takes.DeleteAll();
}

// ---- Header record ----

FbxFileReader7HeaderRecord::~FbxFileReader7HeaderRecord()
{
    // Destroys the information of an open that failed. After TakeSceneInfo the pointer is null and
    // nothing happens.
    if (mSceneInfo != nullptr) mSceneInfo->Destroy();
}

void FbxFileReader7HeaderRecord::Reset()
{
    FbxFileHeaderRecord::Reset();
    // OpenWith resets the record between its two attempts, so scene information from the first
    // parser must go before the second one fills the record.
    if (mSceneInfo != nullptr) mSceneInfo->Destroy();
    mSceneInfo = nullptr;
}

bool FbxFileReader7HeaderRecord::ReadHeaderSceneInfo(FbxFieldFile& file)
{
    // The container being opened hands itself in: read from it, whatever the reader's container is at this point.
    FbxDocumentInfo* info = ReadSceneInfo(*mReader, file);
    // The new information is read before the old is destroyed. When the block has no "SceneInfo",
    // info is null and the record ends up holding none.
    if (mSceneInfo != nullptr) mSceneInfo->Destroy();
    mSceneInfo = info;
    return true;
}

FbxDocumentInfo* FbxFileReader7HeaderRecord::TakeSceneInfo()
{
    FbxDocumentInfo* info = mSceneInfo;
    // Ownership moves to the caller, so the destructor must no longer see the object.
    mSceneInfo = nullptr;
    return info;
}

// ---- Construction ----

FbxFileReader7::FbxFileReader7(FbxManager& manager, FbxImporter* importer, int readerId, FbxErrorState* status)
    : FbxFileReader(manager, readerId, status)
{
    // Must come before SetIOSettingsObject, which writes into this block. GetStatus() gives the
    // record that the state and the containers share with the reader.
    mPrivate = new FbxFileReader7Private(manager, importer, *this, GetStatus());
    FbxIOSettings* settings = importer != nullptr ? importer->IOSettingsObject() : nullptr;
    // A virtual call from a constructor never reaches a derived class; the qualified name makes
    // that visible.
    FbxFileReader7::SetIOSettingsObject(settings);
}

FbxFileReader7::~FbxFileReader7()
{
    // The check avoids the "File not opened" error that CloseFile would write into a status record
    // belonging to the caller.
    if (mPrivate->container != nullptr) CloseFile();
    delete mPrivate;
}

void FbxFileReader7::SetIOSettingsObject(FbxIOSettings* settings)
{
    // The importer's settings get the FBX options they lack, so that the header pre-reads can write theirs.
    if (settings != nullptr) FillFbxReaderSettings(*settings);
    FbxFileReader::SetIOSettingsObject(settings);
    mPrivate->settings = settings;
}

void FbxFileReader7::QueryFileVersion(int& major, int& minor, int& revision)
{
    // With no open file all three stay 0.
    major = minor = revision = 0;
    if (mPrivate->container != nullptr)
        SplitFileVersion(mPrivate->container->SectionVersion(0), major, minor, revision);
}

// ---- Opening ----

FbxFieldFile* FbxFileReader7::NewContainer(int variant)
{
    auto* container = new FbxFieldFile(variant, &GetStatus());
    // The option is read when the container is made, so a later change of settings has no effect
    // on one that already exists. Without settings the size is 8.
    container->SetCacheSize(mPrivate->IntOption("Import|AdvOptGrp|Cache|CacheSize", 8));
    container->SetLongAsciiLines(true);
    return container;
}

namespace {
enum OpenHow7 { kOpen7Name, kOpen7FileObject, kOpen7Stream };
} // namespace

bool FbxFileReader7::OpenWith(int how, const char* path, FbxFileAccess* file, FbxStream* stream, void* streamData)
{
    FbxFileReader7Private& p = *mPrivate;
    // A local record: on a failed return its destructor destroys any scene information it still
    // holds.
    FbxFileReader7HeaderRecord header(p);
    // The lambda looks up p.container at each call, so the second attempt uses the container that
    // replaced the first.
    const auto attempt = [&]() {
        switch (how) {
        case kOpen7Name:
            return p.container->OpenFile(path, this, &header);
        case kOpen7FileObject:
            return p.container->OpenFileObject(file, this, &header);
        default:
            return p.container->OpenStream(stream, streamData, this, &header);
        }
    };
    // The binary parser of the current form refuses files of 7.4 and older, the other one newer files: try the
    // current one first.
    if (p.container == nullptr) p.container = NewContainer(1);
    if (!attempt()) {
        // Copied, not referenced: the second attempt reports into the same status record and would
        // overwrite the first reason.
        const FbxErrorState first = GetStatus();
        // Deletes the refused container, so the other parser starts with a new one. The container
        // is not null here, so CloseFile adds no error of its own.
        CloseFile();
        header.Reset();
        p.container = NewContainer(0);
        // Example: the first parser reports a damaged file and the second an unsupported version,
        // so the caller gets the damage. If both report an unsupported version, or the second has
        // another reason, the second's status stands.
        if (!attempt()) {
            CloseFile();
            // The other parser refusing the file's version says nothing: the first one's reason is what is wrong.
            if (GetStatus().GetCode() == FbxErrorState::UnsupportedFileVersion && first.GetCode() != 0
                && first.GetCode() != FbxErrorState::UnsupportedFileVersion)
                GetStatus() = first;
            return false;
        }
    }
    // When only the second attempt succeeded, the status still holds the first one's error, and
    // the open must not end with it.
    GetStatus().Clear();

    // Still set if an earlier open was never followed by a read. It is destroyed before the
    // pointer is replaced.
    if (p.headerSceneInfo != nullptr) p.headerSceneInfo->Destroy();
    p.headerSceneInfo = header.TakeSceneInfo();

    const double width = static_cast<double>(header.value1);
    const double height = static_cast<double>(header.value2);
    // The resolution is applied only when both sizes are non-zero and text2 is filled; a header
    // with 1920 and 0, say, changes nothing.
    if (header.value1 != 0 && header.value2 != 0 && !header.text2.IsEmpty())
        SetCameraResolution(header.text1.GetChars(), header.text2.GetChars(), width, height);

    // The pre-reads need the opened container and run before the open returns, so the queries can
    // answer without a full read. Their outcome does not affect the result of the open.
    if (p.preReadGlobalSettings) PreReadGlobalSettings();
    if (p.preReadStatistics) PreReadStatistics();

    FbxFileHeaderRecord* kept = p.importer != nullptr ? p.importer->FileHeaderRecord() : nullptr;
    // Fields are copied one by one because the local record also owns scene information, which has
    // already moved to headerSceneInfo. A field added to the header record needs a line here to
    // reach the importer.
    if (kept != nullptr) {
        kept->valid = header.valid;
        kept->text1 = header.text1;
        kept->text2 = header.text2;
        kept->value1 = header.value1;
        kept->value2 = header.value2;
        kept->fileVersion = header.fileVersion;
        kept->creationTimeStampValid = header.creationTimeStampValid;
        kept->year = header.year;
        kept->month = header.month;
        kept->day = header.day;
        kept->hour = header.hour;
        kept->minute = header.minute;
        kept->second = header.second;
        kept->millisecond = header.millisecond;
        kept->creator = header.creator;
    }
    return true;
}

bool FbxFileReader7::OpenFileName(const char* fileName)
{
    if (fileName == nullptr || *fileName == '\0') {
        GetStatus().SetError(FbxErrorState::UnknownError, "Unable to open file %s", "");
        return false;
    }
    // Kept in a local because OpenWith receives only the character pointer, which must stay valid
    // through both attempts.
    const FbxText path = FbxReaderFullPath(fileName);
    return OpenWith(kOpen7Name, path.GetChars(), nullptr, nullptr, nullptr);
}

bool FbxFileReader7::OpenFileWithOptions(const char* fileName, int flags)
{
    // Flags 1 pre-reads only the global settings, 2 only the statistics, 3 both and 0 neither. The
    // switches stay set, so later opens by name, file object or stream follow them too.
    mPrivate->preReadGlobalSettings = (flags & 1) != 0;
    mPrivate->preReadStatistics = (flags & 2) != 0;
    return OpenFileName(fileName);
}

bool FbxFileReader7::OpenFileObject(FbxFileAccess* file)
{
    return OpenWith(kOpen7FileObject, nullptr, file, nullptr, nullptr);
}

bool FbxFileReader7::OpenStream(FbxStream* stream, void* streamData)
{
    return OpenWith(kOpen7Stream, nullptr, nullptr, stream, streamData);
}

bool FbxFileReader7::CloseFile()
{
    FbxFileReader7Private& p = *mPrivate;
    if (p.container == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        return false;
    }
    // The container is closed before it is deleted, and the pointer nulled so that HasOpenFile
    // answers false and the next open makes a new container.
    p.container->Close();
    delete p.container;
    p.container = nullptr;
    return true;
}

bool FbxFileReader7::HasOpenFile() const { return mPrivate->container != nullptr; }

// ---- Pre-reads ----

void FbxFileReader7::PreReadGlobalSettings()
{
    FbxFieldFile* file = mPrivate->container;
    // On this return tempGlobalSettings keeps the values it had.
    if (file == nullptr || !file->OpenProject()) return;
    int major = 0;
    int minor = 0;
    int revision = 0;
    SplitFileVersion(file->SectionVersion(0), major, minor, revision);
    // Files of 7.0 keep the global settings among the objects.
    bool inObjects = false;
    bool found = false;
    if (minor == 0) {
        if (file->FieldReadBegin("Objects")) {
            // inObjects records that the "Objects" block was entered, so it is closed below even
            // when it holds no "GlobalSettings". If the field has no block, only the field is
            // ended.
            if (file->FieldReadBlockBegin()) {
                inObjects = true;
                found = file->FieldReadBegin("GlobalSettings");
            } else {
                file->FieldReadEnd();
            }
        }
    } else {
        found = file->FieldReadBegin("GlobalSettings");
    }
    if (found) {
        if (file->FieldReadBlockBegin()) {
            ReadGlobalSettings(*mPrivate, *mPrivate->tempGlobalSettings);
            file->FieldReadBlockEnd();
        }
        file->FieldReadEnd();
    }
    // Closing goes from the inside out: the settings block and field above, then the "Objects"
    // block and field.
    if (inObjects) {
        file->FieldReadBlockEnd();
        file->FieldReadEnd();
    }
    // The search moved the read position, so it is put back before the project is closed for the
    // readers that follow.
    file->FieldReadRewindBlock();
    file->CloseProject();
}

void FbxFileReader7::PreReadStatistics()
{
    FbxFileReader7Private& p = *mPrivate;
    if (p.statistics == nullptr) p.statistics = new FbxObjectStatistics();
    FbxFieldFile* file = p.container;
    if (file == nullptr || !file->OpenProject()) return;
    ReadDefinitionCounts(*file, *p.statistics);
    // Rewound for the same reason as in PreReadGlobalSettings: the full read looks up its sections
    // from the start.
    file->FieldReadRewindBlock();
    file->CloseProject();
}

// ---- Queries ----

bool FbxFileReader7::QueryAxisAndUnit(FbxFileAxisConvention* axes, FbxFileUnitScale* unit)
{
    if (axes == nullptr || unit == nullptr) return false;
    FbxGlobalSettings* settings = mPrivate->tempGlobalSettings;
    if (settings == nullptr) return false;
    // Without a pre-read these are the values the temporary settings were created with, and the
    // query still returns true.
    const FbxAxisConventionValues values = settings->GetAxisSystem();
    axes->upAxis = values.upAxis;
    axes->upSign = values.upSign;
    axes->frontAxis = values.frontAxis;
    axes->frontSign = values.frontSign;
    axes->coordAxis = values.coordAxis;
    axes->coordSign = values.coordSign;
    unit->centimetres = settings->GetSystemUnit();
    // The whole scale is carried by centimetres, so the multiplier stays neutral.
    unit->multiplier = 1.0;
    return true;
}

bool FbxFileReader7::QueryStatistics(FbxObjectStatistics* statistics)
{
    if (statistics == nullptr) return false;
    if (mPrivate->statistics == nullptr) {
        // The caller's object is emptied too, so counts from an earlier file cannot be mistaken
        // for this one's.
        statistics->Clear();
        return false;
    }
    statistics->CopyFrom(*mPrivate->statistics);
    return true;
}

bool FbxFileReader7::QueryTimeMode(int32_t& timeMode)
{
    timeMode = mPrivate->tempGlobalSettings != nullptr ? mPrivate->tempGlobalSettings->GetTimeMode() : 0;
    // Mode 0 counts as "no time mode" and makes the query fail.
    return timeMode != 0;
}

// Null until GetReadOptions has run with header information present. The reader keeps ownership,
// and the next such call destroys this object, so callers must not hold on to it.
FbxObject* FbxFileReader7::HeaderSceneInfo() { return mPrivate->sceneInfoCopy; }

FbxDynArray<FbxTakeRecord*>* FbxFileReader7::HeaderTakeList() { return &mPrivate->takes; }

void FbxFileReader7::SetProgressTracker(FbxProgressTracker* tracker) { mPrivate->progress = tracker; }

void FbxFileReader7::SetMediaFolder(const char* folder)
{
    // The folder is kept in the container, so a call made before opening is dropped and closing
    // the file loses it.
    if (mPrivate->container != nullptr) mPrivate->container->SetMediaFolder(folder);
}

void FbxFileReader7::ReadObjectProperties(FbxObject* object)
{
    mPrivate->AdvanceProgress(object);
    ReadProperties70(*mPrivate, object);
}

// ---- Read options ----

bool FbxFileReader7::GetReadOptions(bool parse) { return GetReadOptions(nullptr, parse); }

bool FbxFileReader7::GetReadOptions(FbxFieldFile* container, bool parse)
{
    FbxFileReader7Private& p = *mPrivate;
    FbxFieldFile* const previous = p.container;
    if (container != nullptr) p.container = container;
    // Null is only possible here if the caller gave no container and the reader has none, so
    // nothing needs restoring on this return.
    if (p.container == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        return false;
    }
    // A copy is needed because Read hands headerSceneInfo itself to the document, while the
    // importer goes on using the one held here.
    if (p.headerSceneInfo != nullptr) {
        if (p.sceneInfoCopy != nullptr) p.sceneInfoCopy->Destroy();
        p.sceneInfoCopy = FbxDocumentInfo::Create(p.manager, "");
        if (p.sceneInfoCopy != nullptr) {
            p.sceneInfoCopy->Copy(*p.headerSceneInfo);
            p.sceneInfoCopy->SetSceneThumbnail(p.headerSceneInfo->SceneThumbnailObject());
        }
    }
    bool result = false;
    // Index -1 means no project is open: it is opened just for the options and closed again. A
    // project that is already open is read in place and left open for its user.
    if (p.container->CurrentProjectIndex() == -1) {
        if (parse) {
            result = p.container->OpenProject();
            if (result) {
                ReadHeaderOptions();
                p.container->CloseProject();
            }
        }
    } else if (parse) {
        ReadHeaderOptions();
        result = true;
    }
    // Puts the reader's own container back; otherwise the state would keep and later delete one
    // that belongs to the caller.
    p.container = previous;
    return result;
}

bool FbxFileReader7::ReadHeaderOptions()
{
    FbxFileReader7Private& p = *mPrivate;
    ScanHeaderOptions(*p.container, this, p.takes, p.settings);
    return true;
}

void FbxFileReader7::ReadTakeList()
{
    FbxFileReader7Private& p = *mPrivate;
    ReadHeaderTakeList(*p.container, this, p.takes, p.settings);
}

bool FbxFileReader7::CheckPassword()
{
    const FbxText password = mPrivate->TextOption(FbxReaderOptionPath("Password").GetChars(), "");
    if (mPrivate->container->CheckPassword(password.GetChars())) return true;
    GetStatus().SetError(FbxErrorState::InvalidPassword, "Wrong password");
    return false;
}

// ---- The read ----

bool FbxFileReader7::Read(FbxObject* document)
{
    if (document == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    FbxScene* scene = AsScene(document);
    // Plugins are told only about scenes. The end call follows even when the read failed, so the
    // two always come in pairs.
    if (scene != nullptr) NotifyPluginsReadBegin(scene);
    // For an object that is not a document AsDocument gives null, and the inner Read reports
    // "Invalid document handle".
    const bool result = Read(AsDocument(document), nullptr);
    if (scene != nullptr) NotifyPluginsReadEnd(scene);
    return result;
}

bool FbxFileReader7::Read(FbxDocument* document, FbxFieldFile* container)
{
    FbxFileReader7Private& p = *mPrivate;
    if (document == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    // From here failures clear this flag instead of returning, because the end of the function
    // must still restore the container and resolver and free the reference list.
    bool ok = true;
    p.scene = AsScene(document);
    // Both flags may be left over from an earlier read with the same reader.
    p.cycleRefused = false;
    p.cancelled = false;
    FbxManager* manager = document->GetManager();
    if (manager != nullptr) manager->EmitEvent(FbxEventPreImport(document));

    // Templates and ids belong to one file: an id kept from the last read could otherwise lead to
    // an object of the previous document.
    if (p.templates != nullptr) ClearPropertyTemplateMap(*p.templates);
    p.idToObject.Clear();
    p.objectToId.Clear();

    FbxFieldFile* const previousContainer = p.container;
    if (container != nullptr) p.container = container;
    // The local keeps naming this read's container after p.container has been put back near the
    // end, where the status checks still need it.
    FbxFieldFile* const file = p.container;
    if (file == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        ok = false;
    }
    FbxXRefResolver* previousResolver = nullptr;
    if (file != nullptr) {
        // The container uses the manager's resolver only for this read. The previous one is
        // remembered here and set again at the end.
        previousResolver = file->XRefResolver();
        if (manager != nullptr) file->SetXRefResolver(manager->GetXRefResolver());
    }

    if (ok) {
        bool checkPassword = false;
        if (file->CurrentProjectIndex() == -1) {
            if (!file->OpenProject()) {
                GetStatus().SetRefusal(FbxErrorState::InvalidFile, "File is corrupted", {file->OpenedFileName()},
                                       "it holds no records to read");
                ok = false;
            } else {
                // Only the reader's own container is checked for a password; one passed in by a
                // caller is not.
                checkPassword = container == nullptr;
            }
        } else if (container == nullptr) {
            // A project already open may have been read partway, so reading restarts at its first
            // field. A caller's container is instead read from where it stands.
            file->FieldReadRewindBlock();
            checkPassword = true;
        }
        if (ok && checkPassword) ok = CheckPassword();
    }

    // Runs after the password check but does not depend on it, so a scene loses its old content
    // even when the read is refused. It must precede the global settings, which are read straight
    // into the scene.
    if (p.scene != nullptr) p.scene->Clear();
    p.modelTable.Clear();

    if (p.headerSceneInfo != nullptr) {
        document->ReplaceDocumentInfo(p.headerSceneInfo);
        // The document owns the information now. A second read of the same open finds null and
        // leaves the document's information alone.
        p.headerSceneInfo = nullptr;
    }

    // ok is tested before file is used: it is false whenever file is null. The same holds for the
    // sections below.
    if (p.scene != nullptr && ok && file->FieldReadBegin("GlobalSettings")) {
        if (file->FieldReadBlockBegin()) {
            if (FbxGlobalSettings* settings = p.scene->GetGlobalSettings()) ReadGlobalSettings(p, *settings);
            file->FieldReadBlockEnd();
        }
        file->FieldReadEnd();
    }

    if (ok) ok = ReadDocuments(p, document);

    FbxReferenceList* references = NewReferenceList();
    if (ok && references != nullptr) {
        // A reference that stays unresolved is only noted in the status; ok is unchanged and the
        // following sections are still read.
        ok = ReadReferences(p, document, *references);
        if (ok && !ResolveReferences(p, document, *references))
            GetStatus().SetError(FbxErrorState::UnknownError, "Unresolved external references");
    }

    FbxStringList objectTypes;
    // Must precede ReadObjects, which takes the type list, and whose objects get the property
    // templates filled here.
    if (ok) ok = ReadDefinitions(p, document, objectTypes);

    p.outsideObjectsPass = false;
    if (ok) {
        if (p.scene != nullptr) ReadSwitcher(p, p.scene);
        // The sections before this moved the read position, so the objects pass starts again from
        // the first field.
        file->FieldReadRewindBlock();
        if (references != nullptr) ok = ReadObjects(p, document, objectTypes, *references);
    }
    // Set back even when the objects pass failed, so that later property reads do not advance the
    // progress.
    p.outsideObjectsPass = true;

    if (ok) {
        // Connections refer to objects by id, so they can be read only once the objects pass has
        // filled the id maps.
        ReadConnections(p, document);
        // p.takes is filled by the options readers, not by this function, so with an empty list
        // the "Takes" section is skipped whatever the option says.
        if (p.BoolOption(FbxReaderOptionPath("Animation").GetChars(), true) && p.takes.GetCount() > 0) {
            ok = ReadTakes(p, document);
            if (ok && p.scene != nullptr) {
                const FbxObjectQuery curveNodes = FbxObjectQuery::ObjectType(FbxAnimCurveNode::StaticClassId());
                const FbxObjectProperty& root = p.scene->RootProperty();
                const int32_t count = root.GetSrcObjectCountMatching(curveNodes);
                for (int32_t i = 0; i < count; ++i) {
                    // Only a curve node driving exactly one property takes its layout from that
                    // property. With none there is nothing to copy, and with two the choice would
                    // be ambiguous, so such nodes keep the layout they have.
                    auto* node = static_cast<FbxAnimCurveNode*>(root.GetSrcObjectMatching(curveNodes, i));
                    if (node != nullptr && node->RootProperty().GetDstPropertyCount() == 1)
                        node->SetLayoutFromProperty(node->GetConnectedProperty(0));
                }
            }
        }
        if (ok) ok = ReadEmbeddedFiles(p, document);
    }

    const bool relaxed = p.BoolOption(FbxReaderOptionPath("RelaxedFbxCheck").GetChars(), false);
    // A relaxed read skips the cycle check here and the corruption check at the end, but not the
    // quit check.
    if (!relaxed) {
        // A connection that would have closed a loop of parents was refused by the connections reader; a strict
        // read reports it like the scene check does.
        if (p.cycleRefused) {
            GetStatus().SetError(FbxErrorState::MalformedScene, "Cycle(s) detected in the scene graph");
            ok = false;
        } else {
            FbxSceneCheck check(p.scene, &GetStatus());
            if (!check.Validate(FbxSceneCheck::eCheckCycles)) ok = false;
        }
    }

    // Comes after the cycle check, so a strict read never runs the fix-ups on a scene found to
    // contain a loop.
    if (p.scene != nullptr && ok) ApplyReader7FixUps(p, p.scene);

    if (ok && file != nullptr) {
        const char* folder = file->GetMediaFolder(false);
        if (folder != nullptr && *folder != '\0') {
            FbxDocumentInfo* info = document->GetDocumentInfo();
            // A document whose file had no scene information gets a new one here, so the media
            // folder has a place to be stored.
            if (info == nullptr && manager != nullptr) {
                info = FbxDocumentInfo::Create(manager, "");
                document->ReplaceDocumentInfo(info);
            }
            if (info != nullptr) {
                const FbxText value(folder);
                info->EmbeddedUrl.SetValue(&value, kFbxTextType, true);
            }
        }
        StripDocumentNamePrefixes(document);
    }

    // Done before the post-import event, so its listeners already find the reader's own container
    // in place.
    if (container != nullptr) p.container = previousContainer;
    if (ok && manager != nullptr) manager->EmitEvent(FbxEventPostImport(document));

    // The scene belongs to the caller and may be destroyed after the read, so the state must not
    // keep pointing to it.
    p.scene = nullptr;
    if (!relaxed && ok && file != nullptr && file->StatusShowsCorruption(GetStatus())) ok = false;
    // A quit request cut the read short: whatever came after it, the read fails with the quit's note.
    if (file != nullptr && file->StatusShowsQuit(GetStatus())) ok = false;

    // Reached on success and failure alike, since the list is created whatever ok says.
    DeleteReferenceList(references);
    if (file != nullptr) file->SetXRefResolver(previousResolver);
    return ok;
}

} // namespace Tessarine::fbx
