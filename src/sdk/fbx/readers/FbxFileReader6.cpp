// The FBX 6 reader: opening (by name, file object or stream), the header pre-reads with the summary and the take
// list, and the read sequence that hands each section to its reader and ends with the scene fix-ups.
//
// Numbers are parsed by the container without the process locale, so a read never touches the locale.
#include "sdk/fbx/readers/FbxFileReader6.h"

#include "sdk/fbx/scene/FbxNameConverter.h"

#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxObjectStatistics.h"
#include "sdk/fbx/readers/FbxBuiltInFormats.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderCreate.h"
#include "sdk/fbx/readers/FbxReaderDefinitions.h"
#include "sdk/fbx/readers/FbxReaderModels.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/readers/FbxReaderShared.h"
#include "sdk/fbx/readers/FbxReaderTakes.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneCheck.h"
#include "sdk/fbx/scene/FbxThumbnail.h"

#include <cstring>

namespace Tessarine::fbx {

namespace {

// The six content kinds of the summary, with their count options.
constexpr const char* kContentKinds[] = {"Model", "Device", "Character", "Actor", "Constraint", "Media"};

// Builds the option path under which one kind's count is stored: "Model" becomes "Model_Count" and
// then goes through FbxReaderOptionPath. ReadSummary, PreReadStatistics and WriteSummarySection
// all get their key here, so a count stored by one is found by the others.
FbxText CountOption(const char* kind)
{
    FbxText name(kind);
    name += "_Count";
    return FbxReaderOptionPath(name.GetChars());
}

FbxScene* AsScene6(FbxObject* object)
{
    return (object != nullptr && object->Is(FbxScene::StaticClassId())) ? static_cast<FbxScene*>(object) : nullptr;
}

FbxDocument* AsDocument6(FbxObject* object)
{
    return (object != nullptr && object->Is(FbxDocument::StaticClassId())) ? static_cast<FbxDocument*>(object)
                                                                           : nullptr;
}

// The axis system and unit of a fresh global-settings object: what the reader reports before any pre-read.
void DefaultAxesAndUnit(FbxManager& manager, FbxFileAxisConvention& axes, FbxFileUnitScale& unit)
{
    // The defaults are asked from a temporary settings object, so they follow whatever
    // FbxGlobalSettings starts with. If it cannot be created, the caller's values stay as they
    // were.
    FbxGlobalSettings* settings = FbxGlobalSettings::Create(&manager, "TempGlobalSettings");
    if (settings == nullptr) return;
    const FbxAxisConventionValues values = settings->GetAxisSystem();
    axes = {values.upAxis, values.upSign, values.frontAxis, values.frontSign, values.coordAxis, values.coordSign};
    unit.centimetres = settings->GetSystemUnit();
    unit.multiplier = 1.0;
    settings->Destroy();
}

} // namespace

// ---- Construction ----

FbxFileReader6::FbxFileReader6(FbxManager& manager, FbxImporter* importer, int readerId, FbxErrorState* status)
    : FbxFileReader(manager, readerId, status), mContext(manager, GetStatus()), mImporter(importer)
{
    // The context refers back to this reader and borrows the template map; the map stays owned by
    // the reader and is freed in the destructor.
    mContext.version = 6;
    mContext.reader = this;
    mTemplates = NewPropertyTemplateMap();
    mContext.templates = mTemplates;
    DefaultAxesAndUnit(manager, mAxes, mUnit);
    FbxFileReader6::SetIOSettingsObject(importer != nullptr ? importer->IOSettingsObject() : nullptr);
}

FbxFileReader6::~FbxFileReader6()
{
    delete mStatistics;
    // CloseFile without an open container records "File not opened", and the status record may
    // belong to the caller and outlive this reader, so it is called only when there is something
    // to close.
    if (mContainer != nullptr) CloseFile();
    if (mHeaderSceneInfo != nullptr) mHeaderSceneInfo->Destroy();
    mTakes.DeleteAll();
    DeletePropertyTemplateMap(mTemplates);
}

void FbxFileReader6::SetIOSettingsObject(FbxIOSettings* settings)
{
    // A null is passed on to the base class and the context too, so calling this with null
    // detaches the earlier settings.
    if (settings != nullptr) FillFbxReaderSettings(*settings);
    FbxFileReader::SetIOSettingsObject(settings);
    mContext.settings = settings;
}

void FbxFileReader6::QueryFileVersion(int& major, int& minor, int& revision)
{
    // With no open file the version is reported as 0.0.0.
    major = minor = revision = 0;
    if (mContainer != nullptr) SplitFileVersion(mContainer->SectionVersion(0), major, minor, revision);
}

// ---- Opening ----

FbxFieldFile* FbxFileReader6::NewContainer()
{
    // An existing container is reused. The cache size is therefore taken from the options only
    // when a container is created (8 when not set); changing the option later has no effect until
    // the file is closed and opened again.
    if (mContainer == nullptr) {
        mContainer = new FbxFieldFile(0, &GetStatus());
        mContainer->SetCacheSize(mContext.IntOption("Import|AdvOptGrp|Cache|CacheSize", 8));
        mContext.container = mContainer;
    }
    return mContainer;
}

bool FbxFileReader6::AfterOpen()
{
    // The results of the pre-reads do not decide the open: a file without a summary makes
    // PreReadStatistics return false and still opens successfully.
    if (mPreReadGlobalSettings) PreReadGlobalSettings();
    if (mPreReadStatistics) PreReadStatistics();
    return true;
}

bool FbxFileReader6::OpenFileName(const char* fileName)
{
    // Checked before a container is created, so with no file open before, a null or empty name
    // leaves HasOpenFile false.
    if (fileName == nullptr || *fileName == '\0') {
        GetStatus().SetError(FbxErrorState::UnknownError, "Unable to open file %s", "");
        return false;
    }
    NewContainer();
    const FbxText path = FbxReaderFullPath(fileName);
    FbxFileHeaderRecord local;
    // The header fields land in the importer's record when there is one and stay readable there
    // after the open; otherwise a local record takes them, which is gone when this method returns.
    FbxFileHeaderRecord* header = mImporter != nullptr ? mImporter->FileHeaderRecord() : nullptr;
    if (header == nullptr) header = &local;
    if (!mContainer->OpenFile(path.GetChars(), this, header)) {
        // Dropping the container after a failed open keeps the rule that a non-null mContainer
        // means an open file, which HasOpenFile and the pre-reads rely on.
        CloseFile();
        return false;
    }
    if (header->value1 != 0 && header->value2 != 0 && !header->text1.IsEmpty())
        SetCameraResolution(header->text1.GetChars(), header->text2.GetChars(), static_cast<double>(header->value1),
                            static_cast<double>(header->value2));
    return AfterOpen();
}

bool FbxFileReader6::OpenFileWithOptions(const char* fileName, int flags)
{
    // Bit 1 asks for the axis, unit and time mode pre-read, bit 2 for the object counts: 3 does
    // both, 2 equals the state of a new reader, 0 skips both. The choice is kept in members, so it
    // also holds for later opens through the other methods.
    mPreReadGlobalSettings = (flags & 1) != 0;
    mPreReadStatistics = (flags & 2) != 0;
    return OpenFileName(fileName);
}

bool FbxFileReader6::OpenFileObject(FbxFileAccess* file)
{
    NewContainer();
    FbxFileHeaderRecord local;
    FbxFileHeaderRecord* header = mImporter != nullptr ? mImporter->FileHeaderRecord() : nullptr;
    if (!mContainer->OpenFileObject(file, this, header != nullptr ? header : &local)) {
        CloseFile();
        return false;
    }
    return AfterOpen();
}

bool FbxFileReader6::OpenStream(FbxStream* stream, void* streamData)
{
    NewContainer();
    FbxFileHeaderRecord local;
    FbxFileHeaderRecord* header = mImporter != nullptr ? mImporter->FileHeaderRecord() : nullptr;
    if (!mContainer->OpenStream(stream, streamData, this, header != nullptr ? header : &local)) {
        CloseFile();
        return false;
    }
    return AfterOpen();
}

bool FbxFileReader6::CloseFile()
{
    if (mContainer == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        return false;
    }
    // The container is deleted whether or not Close succeeds. What the pre-reads gathered (axes,
    // unit, time mode, statistics, take list, scene information) is not touched and can still be
    // queried after closing.
    const bool closed = mContainer->Close();
    delete mContainer;
    mContainer = nullptr;
    mContext.container = nullptr;
    return closed;
}

bool FbxFileReader6::HasOpenFile() const { return mContainer != nullptr; }

// ---- Pre-reads ----

void FbxFileReader6::PreReadGlobalSettings()
{
    FbxFieldFile* file = mContainer;
    if (file == nullptr || !file->OpenProject()) return;
    if (file->FieldReadBegin("Objects")) {
        if (file->FieldReadBlockBegin()) {
            // The block is read into a temporary object so that no document is needed yet; only
            // the axes, unit and time mode are copied out before it is destroyed. If the file has
            // no "Objects" or "GlobalSettings" block, the members keep their earlier values.
            FbxGlobalSettings* settings = FbxGlobalSettings::Create(mContext.manager, "TempGlobalSettings");
            if (settings != nullptr) {
                if (file->FieldReadBegin("GlobalSettings")) {
                    if (file->FieldReadBlockBegin()) {
                        ReadGlobalSettings6(mContext, *settings, FbxObjectRecord());
                        const FbxAxisConventionValues values = settings->GetAxisSystem();
                        mAxes = {values.upAxis,    values.upSign,    values.frontAxis,
                                 values.frontSign, values.coordAxis, values.coordSign};
                        mUnit.centimetres = settings->GetSystemUnit();
                        mUnit.multiplier = 1.0;
                        mTimeMode = settings->GetTimeMode();
                        file->FieldReadBlockEnd();
                    }
                    file->FieldReadEnd();
                }
                settings->Destroy();
            }
            file->FieldReadBlockEnd();
        }
        file->FieldReadEnd();
    }
    // The position is reset and the section closed again because GetReadOptions and Read look at
    // the current section index to decide whether they must open one themselves.
    file->FieldReadRewindBlock();
    file->CloseProject();
}

bool FbxFileReader6::PreReadStatistics()
{
    // Created on the first pre-read and reused afterwards. A null here is how QueryStatistics
    // knows that no pre-read has taken place.
    if (mStatistics == nullptr) mStatistics = new FbxObjectStatistics();
    FbxFieldFile* file = mContainer;
    if (file == nullptr || !file->OpenProject()) return false;
    ReadDefinitionCounts(*file, *mStatistics);
    file->FieldReadRewindBlock();
    file->CloseProject();

    if (!ReadSummary()) return false;
    // The summary only fills gaps left by "Definitions". If "Definitions" lists 12 models and the
    // summary says 10 models and 2 devices, the model count stays 12 and "Device" is added with 2.
    for (const char* kind : kContentKinds) {
        const int count = mContext.IntOption(CountOption(kind).GetChars(), 0);
        if (count <= 0) continue;
        bool listed = false;
        for (int i = 0; i < mStatistics->GetCount() && !listed; ++i) {
            FbxText name;
            int itemCount = 0;
            mStatistics->GetItem(i, name, itemCount);
            // The summary's "Media" matches the type name "Video" in "Definitions"; without this
            // the same objects would be listed twice under two names. An entry with a count of
            // zero does not count as listed.
            const bool sameName = name == kind || (std::strcmp(kind, "Media") == 0 && name == "Video");
            listed = sameName && itemCount > 0;
        }
        if (!listed) mStatistics->AddItem(kind, count);
    }
    return true;
}

bool FbxFileReader6::ReadSummary()
{
    FbxFieldFile* file = mContainer;
    if (file == nullptr) return false;
    bool found = false;
    // Searches from the last extension section to the first, so with several summaries the one
    // nearest the end wins. A section without a "Summary" is closed at once; the matching one
    // stays open for the reading below and is closed at the end.
    for (int index = file->ExtensionSectionCount() - 1; index >= 0 && !found; --index) {
        if (!file->OpenExtensionSection(index)) continue;
        found = file->FieldReadBegin("Summary");
        if (!found) file->CloseProject();
    }
    if (!found) return false;
    if (file->FieldReadBlockBegin()) {
        FbxIOSettings* settings = mContext.settings;
        // A missing "Version" counts as 100, which means no scene information is looked for below.
        const int version = file->FieldReadIntField("Version", 100);
        const bool isTemplate = file->FieldReadBoolField("Template", false);
        const bool password = file->FieldReadBoolField("PasswordProtection", false);
        if (settings != nullptr) {
            settings->SetBoolOption(FbxReaderOptionPath("Template").GetChars(), isTemplate);
            settings->SetBoolOption(FbxReaderOptionPath("Password_Enable").GetChars(), password);
        }
        if (file->FieldReadBegin("ContentCount")) {
            if (file->FieldReadBlockBegin()) {
                for (const char* kind : kContentKinds) {
                    const int count = file->FieldReadIntField(kind, 0);
                    // A kind absent from the file is stored as 0, so counts left in the options by
                    // an earlier file are overwritten.
                    if (settings != nullptr) settings->SetIntOption(CountOption(kind).GetChars(), count);
                }
                file->FieldReadBlockEnd();
            }
            file->FieldReadEnd();
        }
        if (version > 100) {
            // The summary can be read more than once for one file, at open and again in
            // GetReadOptions. The earlier object is destroyed first, so a pointer obtained from
            // HeaderSceneInfo does not survive another read.
            if (mHeaderSceneInfo != nullptr) mHeaderSceneInfo->Destroy();
            mHeaderSceneInfo = ReadSceneInfo6(mContext);
        }
        // Must run before the summary block is ended, because the take list is read from the block
        // that is current.
        ReadTakeList();
        file->FieldReadBlockEnd();
    }
    file->FieldReadEnd();
    file->CloseProject();
    return true;
}

// Needs an open container with the main section current; GetReadOptions sees to both. Takes go
// into mTakes and the other findings into the options, the same places ReadSummary fills, so later
// steps need not know which of the two ran.
void FbxFileReader6::ScanHeader() { ScanHeaderOptions(*mContainer, this, mTakes, mContext.settings); }

void FbxFileReader6::ReadTakeList() { ReadHeaderTakeList(*mContainer, this, mTakes, mContext.settings); }

bool FbxFileReader6::WriteSummarySection()
{
    FbxFieldFile* file = mContainer;
    if (!file->CreateExtensionSection(true)) {
        // A container that refuses the section is not an error for the read, so its note is
        // removed from the status.
        GetStatus().Clear();
        return false;
    }
    file->FieldWriteBegin("Summary");
    file->FieldWriteBlockBegin();
    file->FieldWriteIntField("Version", 101);
    file->FieldWriteBoolField("Template", mContext.BoolOption(FbxReaderOptionPath("Template").GetChars(), false));
    file->FieldWriteBoolField("PasswordProtection",
                              mContext.BoolOption(FbxReaderOptionPath("Password_Enable").GetChars(), false));
    file->FieldWriteBegin("ContentCount");
    file->FieldWriteBlockBegin();
    file->FieldWriteIntField("Version", 100);
    // Writes the option values under the same field names ReadSummary looks for, so a later
    // summary read gets the scanned counts back.
    for (const char* kind : kContentKinds)
        file->FieldWriteIntField(kind, mContext.IntOption(CountOption(kind).GetChars(), 0));
    file->FieldWriteBlockEnd();
    file->FieldWriteEnd();
    // The scene information itself is not written back: the summary keeps the counts and the take list.
    file->FieldWriteBegin("Takes");
    file->FieldWriteBlockBegin();
    file->FieldWriteIntField("Version", 101);
    // The current take is kept as an option, not in mTakes, so it has to be written separately
    // from the loop below.
    const FbxText current = mContext.TextOption(FbxReaderOptionPath("Current_Take_Name").GetChars(), "");
    file->FieldWriteStringField("Current", current.GetChars());
    for (int32_t i = 0; i < mTakes.GetCount(); ++i) {
        const FbxTakeRecord* take = mTakes[i];
        file->FieldWriteBegin("Take");
        file->FieldWriteString(take->name);
        file->FieldWriteBlockBegin();
        if (!take->description.IsEmpty()) file->FieldWriteStringField("Comments", take->description.GetChars());
        file->FieldWriteTimeSpanField("LocalTime", take->localTimeSpan);
        file->FieldWriteTimeSpanField("ReferenceTime", take->referenceTimeSpan);
        if (mHeaderSceneInfo != nullptr && mHeaderSceneInfo->SceneThumbnailObject() != nullptr)
            WriteThumbnail(*file, static_cast<FbxThumbnail*>(mHeaderSceneInfo->SceneThumbnailObject()));
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
    }
    file->FieldWriteBlockEnd();
    file->FieldWriteEnd();
    file->FieldWriteBlockEnd();
    file->FieldWriteEnd();
    file->CloseProject();
    return true;
}

// ---- Queries ----

bool FbxFileReader6::QueryAxisAndUnit(FbxFileAxisConvention* axes, FbxFileUnitScale* unit)
{
    // True only means that both outputs were given. Until a global settings pre-read has found
    // values in the file, the results are the defaults set by the constructor.
    if (axes == nullptr || unit == nullptr) return false;
    *axes = mAxes;
    *unit = mUnit;
    return true;
}

bool FbxFileReader6::QueryStatistics(FbxObjectStatistics* statistics)
{
    if (statistics == nullptr) return false;
    // Without a pre-read the caller's object is emptied, so it cannot keep counts from another
    // file. Otherwise the caller gets its own copy.
    if (mStatistics == nullptr) {
        statistics->Clear();
        return false;
    }
    statistics->CopyFrom(*mStatistics);
    return true;
}

bool FbxFileReader6::QueryTimeMode(int32_t& timeMode)
{
    // 0 stands for "not pre-read"; the caller's variable is then left unchanged.
    if (mTimeMode == 0) return false;
    timeMode = mTimeMode;
    return true;
}

FbxObject* FbxFileReader6::HeaderSceneInfo() { return mHeaderSceneInfo; }

FbxDynArray<FbxTakeRecord*>* FbxFileReader6::HeaderTakeList() { return &mTakes; }

void FbxFileReader6::SetProgressTracker(FbxProgressTracker* tracker) { mContext.progress = tracker; }

void FbxFileReader6::SetMediaFolder(const char* folder)
{
    // The folder is handed to the open container and not remembered by the reader, so it must be
    // set after opening, and again after each reopening.
    if (mContainer != nullptr) mContainer->SetMediaFolder(folder);
}

void FbxFileReader6::ReadObjectProperties(FbxObject* object)
{
    if (object == nullptr) return;
    mContext.AdvanceProgress(object);
    ReadProperties6(mContext, *object, false);
}

// ---- Read options ----

bool FbxFileReader6::GetReadOptions(bool parse) { return GetReadOptions(nullptr, parse); }

bool FbxFileReader6::GetReadOptions(FbxFieldFile* container, bool parse)
{
    // ReadSummary, ScanHeader and WriteSummarySection work on mContainer, so a caller's container
    // is swapped in for the duration and the previous one put back at the end, in the context as
    // well. Ownership does not change.
    FbxFieldFile* const previous = mContainer;
    if (container != nullptr) mContainer = container;
    if (mContainer == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        return false;
    }
    mContext.container = mContainer;
    bool result = false;
    // An index of -1 means no section is open. The summary is tried first, and only with parse set
    // is the main section scanned instead. When a section is already open, as for an embedded
    // scene, the summary is not consulted and only the scan can give a result.
    if (mContainer->CurrentProjectIndex() == -1) {
        if (ReadSummary()) {
            result = true;
        } else if (parse && mContainer->OpenProject()) {
            ScanHeader();
            // The main section is closed before the summary section is created. The result of that
            // write is ignored: the options and the take list are already filled by the scan.
            mContainer->CloseProject();
            WriteSummarySection();
            result = true;
        }
    } else if (parse) {
        ScanHeader();
        result = true;
    }
    mContainer = previous;
    mContext.container = previous;
    return result;
}

bool FbxFileReader6::CheckPassword(const char* password)
{
    // Looks at the context's container, not at mContainer, so Read must set the context before
    // calling this.
    if (mContext.container == nullptr || !mContext.container->IsPasswordProtected()) return true;
    return mContext.container->CheckPassword(password);
}

// ---- The read ----

bool FbxFileReader6::Read(FbxObject* document)
{
    if (document == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    FbxScene* scene = AsScene6(document);
    if (scene != nullptr) NotifyPluginsReadBegin(scene);
    // An object that is not a document arrives as null and is refused by the inner read. Plugins
    // are told of the begin and end only for scenes, and the end follows even when the read
    // failed.
    const bool result = Read(AsDocument6(document), nullptr);
    if (scene != nullptr) NotifyPluginsReadEnd(scene);
    return result;
}

bool FbxFileReader6::Read(FbxDocument* document, FbxFieldFile* container)
{
    if (document == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    // From here on a failure clears this flag and does not return, so that every path reaches the
    // end, where the reference list is freed and the resolver and context container are restored.
    bool ok = true;
    FbxScene* const scene = AsScene6(document);
    FbxManager* manager = document->GetManager();
    if (manager != nullptr) manager->EmitEvent(FbxEventPreImport(document));

    // Templates, the name index and the saved camera vectors belong to one read. Entries left from
    // an earlier read would let names in this file resolve to objects of another document.
    if (mTemplates != nullptr) ClearPropertyTemplateMap(*mTemplates);
    mContext.fullNameMap.Clear();
    ResetSavedCameraVectors(mContext);

    FbxFieldFile* const file = container != nullptr ? container : mContainer;
    mContext.container = file;
    if (file == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        ok = false;
    }
    FbxXRefResolver* previousResolver = nullptr;
    if (file != nullptr) {
        // The container works with the manager's resolver during the read only; the previous one
        // is put back at the end, which matters when the container belongs to a caller.
        previousResolver = file->XRefResolver();
        if (manager != nullptr) file->SetXRefResolver(manager->GetXRefResolver());
    }

    if (ok) {
        if (file->CurrentProjectIndex() == -1) {
            if (!file->OpenProject()) {
                GetStatus().SetRefusal(FbxErrorState::InvalidFile, "File is corrupted", {file->OpenedFileName()},
                                       "it holds no records to read");
                ok = false;
            }
        } else if (container == nullptr) {
            // The reader's own container may have been moved by earlier reads, so it starts over.
            // A caller's container keeps its position, which is part of what the caller passed in.
            file->FieldReadRewindBlock();
        }
    }
    if (ok && container == nullptr) {
        const FbxText password = mContext.TextOption(FbxReaderOptionPath("Password").GetChars(), "");
        if (!CheckPassword(password.GetChars())) {
            GetStatus().SetError(FbxErrorState::InvalidPassword, "Wrong password");
            ok = false;
        }
    }

    // Runs even when opening the section or the password check failed, so a scene does not keep
    // its old content after a failed read.
    if (scene != nullptr) scene->Clear();
    mContext.modelTable.Clear();

    if (ok) {
        FbxText name;
        if (ReadDocumentName6(mContext, document, name) && !name.IsEmpty()) {
            document->SetInitialName(name.GetChars());
            document->SetName(name.GetChars());
        }
    }

    FbxReferenceList* references = NewReferenceList();
    // Unresolved references only leave a note in the status; they do not clear ok, and the read
    // goes on.
    if (ok && references != nullptr && ReadReferences6(mContext, document, *references) && manager != nullptr
        && !ResolveReferences(*manager, document, *references))
        GetStatus().SetError(FbxErrorState::UnknownError, "Unresolved external references");

    FbxStringList objectTypes;
    if (ok && ReadDefinitions6(mContext, document, objectTypes)) {
        if (scene != nullptr) ReadSwitcher6(mContext, scene);
        // The definitions and the switcher have moved the read position, so the object pass starts
        // again from the beginning of the section.
        file->FieldReadRewindBlock();
        mContext.outsideObjectsPass = false;
        ok = ReadObjects6(mContext, document, objectTypes, references);
        // Set back whether or not the objects were read, so the flag is false only while
        // ReadObjects6 runs.
        mContext.outsideObjectsPass = true;
        if (scene != nullptr && scene->GetRootNode() != nullptr) {
            // The name "Model::Scene" has to lead to the scene's root node. Any entry the object
            // pass made under it is removed first, so that connections naming it reach the root.
            mContext.fullNameMap.Remove(FbxText("Model::Scene"));
            MapObject(mContext, "Model::Scene", scene->GetRootNode());
        }
        if (ok && mContext.BoolOption(FbxReaderOptionPath("Texture").GetChars(), true))
            ResolveMediaReferences6(mContext, document);
    }

    if (scene != nullptr && ok && mContext.BoolOption(FbxReaderOptionPath("Global_Settings").GetChars(), true)) {
        if (file->FieldReadBegin("Version5")) {
            if (file->FieldReadBlockBegin()) {
                ReadLightSettings(mContext, scene);
                ReadTimeSettings(mContext, scene);
                ReadRendererSettings(mContext, scene);
                file->FieldReadBlockEnd();
            }
            file->FieldReadEnd();
        }
    }

    if (ok) {
        // Connections refer to objects by name, so they can only be read after the object pass has
        // filled the name index and the root node is mapped.
        ReadConnections6(mContext, document);
        // The take list must already have been filled, by the summary or by the header scan. If it
        // is empty, the "Takes" section is not read, whatever the animation option says.
        if (mContext.BoolOption(FbxReaderOptionPath("Animation").GetChars(), true) && mTakes.GetCount() > 0) {
            FbxTakeReader takes(mContext, &mTakes);
            ok = ReadTakes6(takes, document);
        }
    }

    // This option turns off two checks: the cycle check here and the corruption check near the
    // end. The quit check is not affected.
    const bool relaxed = mContext.BoolOption(FbxReaderOptionPath("RelaxedFbxCheck").GetChars(), false);
    if (!relaxed) {
        FbxSceneCheck check(scene, &GetStatus());
        if (!check.Validate(FbxSceneCheck::eCheckCycles)) ok = false;
    }

    if (scene != nullptr && ok) ApplyReader6FixUps(mContext, scene);

    // Does not depend on ok: the media folder is recorded even for a failed read. A document
    // information object is created only when there is a folder to store and the document has
    // none.
    if (file != nullptr) {
        const FbxText preferred = mContext.TextOption("Import|IncludeGrp|EmbedTexture|ExtractFolder", "");
        const char* folder = file->GetMediaFolder(false, preferred.IsEmpty() ? nullptr : preferred.GetChars());
        if (folder != nullptr && *folder != '\0') {
            FbxDocumentInfo* info = document->GetDocumentInfo();
            if (info == nullptr && manager != nullptr) {
                info = FbxDocumentInfo::Create(manager, "");
                document->ReplaceDocumentInfo(info);
            }
            if (info != nullptr) {
                const FbxText value(folder);
                info->EmbeddedUrl.SetValue(&value, kFbxTextType, true);
            }
        }
    }
    if (ok) StripDocumentNamePrefixes(document);

    // Points the context back at the reader's own container, so it does not keep a caller's
    // container after the read.
    mContext.container = mContainer;
    if (ok && manager != nullptr) manager->EmitEvent(FbxEventPostImport(document));
    if (!relaxed && ok && file != nullptr && file->StatusShowsCorruption(GetStatus())) ok = false;
    // A quit request cut the read short: whatever came after it, the read fails with the quit's note.
    if (file != nullptr && file->StatusShowsQuit(GetStatus())) ok = false;

    DeleteReferenceList(references);
    if (file != nullptr) file->SetXRefResolver(previousResolver);
    return ok;
}

} // namespace Tessarine::fbx
