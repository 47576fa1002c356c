/*
 * Takes a document through one whole FBX 7 write: it opens the container on a path or stream,
 * emits the sections in file order and closes the container again. The registry creates a writer
 * through CreateFbxWriter7; after that the calls run OpenFile or OpenStream, WriteDocument,
 * CloseFile. WriteDocument changes the scene for the format, has WriteBody write it and then
 * undoes the changes, with events and plug-in notices around that. Writer and section code share
 * one FbxFileWriter7Impl, whose container, status and cancel flag decide whether the later
 * sections are still written.
 */
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxEscape.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxProgressTracker.h"
#include "sdk/fbx/readers/FbxReaderDefinitions.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <string>

namespace Tessarine::fbx {

int FbxEventPreExport::StaticTypeId()
{
    // The function-local static asks for the id on the first call and keeps it, so later calls
    // return the same number without another lookup by name.
    static const int id = GetEventTypeId("FbxEventPreExport");
    return id;
}

int FbxEventPostExport::StaticTypeId()
{
    static const int id = GetEventTypeId("FbxEventPostExport");
    return id;
}

// Both "FBX201800" and "FBX201600" take the default branch and give 7500, as does a text that is
// not a known version; "FBX201300" gives 7300.
int FbxWriter7FileVersion(const char* versionText)
{
    switch (FileVersionStrToInt(versionText)) {
    case 201100:
        return 7100;
    case 201200:
        return 7200;
    case 201300:
        return 7300;
    case 201400:
        return 7400;
    default:
        return 7500;
    }
}

// ---- The writer's registry entry ----

namespace {

// Not const, because Fbx7WriterInfo hands out its address as a plain void pointer and the caller
// reads the answer through it.
uint8_t gFbx7IsFbx = 1;

// Answers one registry question per request code; each list ends with a null pointer. Extensions
// and descriptions run in step by creation type, and versions, labels and notes run in step by
// version, so a new entry has to go at the same index in each list of its group. A new creation
// type also needs the limit of 3 below and kModes in CreateFbxWriter7 extended.
void* Fbx7WriterInfo(int request, int position)
{
    static const char* const extensions[] = {"fbx", "fbx", "fbx", nullptr};
    static const char* const descriptions[] = {"FBX binary (*.fbx)", "FBX ascii (*.fbx)", "FBX encrypted (*.fbx)",
                                               nullptr};
    static const char* const versions[] = {"FBX201800", "FBX201600", "FBX201400", "FBX201300",
                                           "FBX201200", "FBX201100", nullptr};
    static const char* const labels[] = {"FBX 2018", "FBX 2016/2017", "FBX 2014/2015", "FBX 2013",
                                         "FBX 2012", "FBX 2011",      nullptr};
    static const char* const notes[] = {"Compatible with Vodoravo 2018 applications/FBX plug-ins",
                                        "Compatible with Vodoravo 2016/2017 applications/FBX plug-ins",
                                        "Compatible with Vodoravo 2014/2015 applications/FBX plug-ins",
                                        "Compatible with Vodoravo 2013 applications/FBX plug-ins",
                                        "Compatible with Vodoravo 2012 applications/FBX plug-ins",
                                        "Compatible with Vodoravo 2011 applications/FBX plug-ins",
                                        nullptr};
    // The version lists are the same for the three creation types, so the position is just checked
    // for range: 0 to 2 get the lists, -1 or 3 gets null. Extensions and descriptions ignore the
    // position.
    const bool known = position >= 0 && position < 3;
    switch (request) {
    case FbxInfoExtensions:
        return const_cast<char**>(extensions);
    case FbxInfoDescriptions:
        return const_cast<char**>(descriptions);
    case FbxInfoVersions:
        return known ? const_cast<char**>(versions) : nullptr;
    case FbxInfoVersionLabels:
        return known ? const_cast<char**>(labels) : nullptr;
    case FbxInfoVersionNotes:
        return known ? const_cast<char**>(notes) : nullptr;
    case FbxInfoIsFbx:
        return &gFbx7IsFbx;
    default:
        return nullptr;
    }
}

// Creation types 0, 1 and 2 are binary, ASCII and encrypted binary.
FbxFileWriter* CreateFbxWriter7(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex)
{
    // The constructor takes the manager by reference, so a null one has to be turned away here.
    if (!manager) return nullptr;
    static const int kModes[] = {1, 0, 2};
    // Translates the creation type into the write mode, which is numbered differently: 0 becomes 1
    // (binary), 1 becomes 0 (ASCII), 2 stays 2 (encrypted). An index out of range falls back to
    // binary.
    const int mode = (subIndex >= 0 && subIndex < 3) ? kModes[subIndex] : 1;
    FbxErrorState* status = exporter ? &exporter->GetStatus() : nullptr;
    auto* writer = new FbxFileWriter7(*manager, exporter, mode, formatIndex, status);
    return writer;
}

} // namespace

bool RegisterFbxWriter7(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    return registry.RegisterWriters(CreateFbxWriter7, Fbx7WriterInfo, outFirst, outCount, nullptr, false);
}

// ---- State object ----

FbxFileWriter7Impl::FbxFileWriter7Impl(FbxManager& manager_, FbxExporter* exporter_, FbxFileWriter7& writer_,
                                       FbxErrorState& status_)
    : manager(&manager_), status(&status_), exporter(exporter_), writer(&writer_)
{
}

// Deletes a container that is still there without calling its CloseFile; FbxFileWriter7's
// destructor closes an open file before it lets this object go.
FbxFileWriter7Impl::~FbxFileWriter7Impl()
{
    references.reset();
    externalsMap.Clear();
    externalsDocumentsMap.Clear();
    definitions.Clear();
    delete fieldFile;
    fieldFile = nullptr;
}

bool FbxFileWriter7Impl::BoolOption(const char* path, bool defaultValue) const
{
    return options ? options->GetBoolOption(path, defaultValue) : defaultValue;
}

int FbxFileWriter7Impl::IntOption(const char* path, int defaultValue) const
{
    return options ? options->GetIntOption(path, defaultValue) : defaultValue;
}

FbxText FbxFileWriter7Impl::TextOption(const char* path, const char* defaultValue) const
{
    return options ? options->GetTextOption(path, defaultValue) : FbxText(defaultValue);
}

int FbxFileWriter7Impl::FileVersion() const
{
    // The open container has the last word, since the writer's version text can be changed after
    // the file was opened. Without a container, or with a section version of 0, the number is
    // derived from the text.
    const int version = fieldFile ? fieldFile->SectionVersion(0) : 0;
    return version > 0 ? version : FbxWriter7FileVersion(writer->FileVersion().GetChars());
}

void FbxFileWriter7Impl::WriteSectionBanner(const char* title)
{
    if (!fieldFile) return;
    fieldFile->WriteComment("");
    fieldFile->WriteComment(title);
    fieldFile->WriteComment("------------------------------------------------------------------");
    fieldFile->WriteComment("");
}

// The cancel flag is raised here and not lowered again, so a tracker that reports cancelled once
// stops the write even if it later reports otherwise. An object may be null, which gives a step
// with an empty name.
void FbxFileWriter7Impl::AdvanceProgress(const FbxObject* object)
{
    if (!progress || progressSuppressed) return;
    progress->Advance(1.0f, object ? object->GetName() : "");
    if (progress->IsCancelled()) cancelled = true;
}

// Section writers that return nothing report failure through the status, so WriteBody calls this
// after each of them. An error found there has its code and text replaced by UnknownError and the
// given message.
bool FbxFileWriter7Impl::CheckStatus(const char* message)
{
    if (status->GetCode() == 0) return true;
    status->SetError(FbxErrorState::UnknownError, message);
    return false;
}

// ---- Writer ----

FbxFileWriter7::FbxFileWriter7(FbxManager& manager, FbxExporter* exporter, int writeMode, int writerId,
                               FbxErrorState* status)
    : FbxFileWriter(manager, writerId, status)
{
    // The state object receives the status that the base class settled on, so writer, container
    // and section writers all report into the same one.
    mImpl = std::make_unique<FbxFileWriter7Impl>(manager, exporter, *this, GetStatus());
    FbxIOSettings* settings = exporter ? exporter->OptionsObject() : nullptr;
    FbxFileWriter::SetOptionsObject(settings);
    mImpl->options = settings;
    mImpl->writeMode = writeMode;
}

FbxFileWriter7::~FbxFileWriter7()
{
    // Closing needs the state object, so it comes before the reset. This covers a writer that is
    // destroyed without CloseFile having been called.
    if (mImpl && mImpl->fieldFile) CloseFile();
    mImpl.reset();
    // Records of a preparation that was never restored (made with AddNew).
    mExcludedProperties.DeleteAll();
    mExcludedObjects.Free();
    mCreatedObjects.Free();
}

// The options are held twice: ApplyDefaultOptions reads the base class's pointer, the option
// helpers read the state object's. Both have to change together.
void FbxFileWriter7::SetOptionsObject(FbxIOSettings* settings)
{
    FbxFileWriter::SetOptionsObject(settings);
    mImpl->options = settings;
}

void FbxFileWriter7::SetProgressTracker(FbxProgressTracker* tracker) { mImpl->progress = tracker; }

void FbxFileWriter7::SetWriteMode(int mode) { mImpl->writeMode = mode; }

int FbxFileWriter7::GetWriteMode() const { return mImpl->writeMode; }

// Copies the date and time fields alone; a creator in the given record is not taken over.
void FbxFileWriter7::SetTimeStamp(const FbxFileHeaderRecord& stamp)
{
    mTimeStamp.creationTimeStampValid = true;
    mTimeStamp.year = stamp.year;
    mTimeStamp.month = stamp.month;
    mTimeStamp.day = stamp.day;
    mTimeStamp.hour = stamp.hour;
    mTimeStamp.minute = stamp.minute;
    mTimeStamp.second = stamp.second;
    mTimeStamp.millisecond = stamp.millisecond;
    mHasTimeStamp = true;
}

void FbxFileWriter7::FillHeaderRecord(FbxFileHeaderRecord& header) const
{
    const FbxFileHeaderRecord* exporterHeader = mImpl->exporter ? mImpl->exporter->GetFileHeaderRecord() : nullptr;
    // The stamp set on this writer wins over a valid one in the exporter's header; without either,
    // the current time is used in the branch below.
    const FbxFileHeaderRecord* stamp = mHasTimeStamp ? &mTimeStamp
                                       : (exporterHeader && exporterHeader->creationTimeStampValid) ? exporterHeader
                                                                                                     : nullptr;
    header.creationTimeStampValid = true;
    if (stamp) {
        header.year = stamp->year;
        header.month = stamp->month;
        header.day = stamp->day;
        header.hour = stamp->hour;
        header.minute = stamp->minute;
        header.second = stamp->second;
        header.millisecond = stamp->millisecond;
    } else {
        const FbxDateTimeValue now = FbxDateTimeValue::Now();
        header.year = now.year;
        header.month = now.month;
        header.day = now.day;
        header.hour = now.hour;
        header.minute = now.minute;
        header.second = now.second;
        header.millisecond = now.millisecond;
    }
    header.creator = (exporterHeader && !exporterHeader->creator.IsEmpty()) ? exporterHeader->creator
                                                                             : FbxText("Tessarine FBX writer");
    const FbxFormatRegistry* registry = GetManager().GetFormatRegistry();
    header.flagIOPlugin = registry && !registry->WriterIsFbx(GetWriterId());
}

// Because an object without the flag is skipped, a second call does not list it twice, and an
// object that was already unsavable is not remembered as one this writer excluded.
void FbxFileWriter7::ExcludeObject(FbxObject* object)
{
    if (!object || !object->GetObjectFlags(FbxObject::FlagSavable)) return;
    object->SetObjectFlags(FbxObject::FlagSavable, false);
    mExcludedObjects.Add(object);
}

// Common path of OpenFile and OpenStream. A stream takes precedence and the path is then ignored;
// the container is made on the first open and stays until CloseFile.
bool FbxFileWriter7::Open(const char* path, FbxStream* stream, void* streamData)
{
    FbxFileWriter7Impl& impl = *mImpl;
    // A version text that cannot be read is replaced before the number is derived, so the writer's
    // text and the file agree: "FBX201800" and 7500.
    if (FileVersionStrToInt(FileVersion().GetChars()) == -1) SetFileVersion("FBX201800");
    const int version = FbxWriter7FileVersion(FileVersion().GetChars());
    if (!impl.fieldFile) {
        impl.fieldFile = new FbxFieldFile(version >= 7500 ? 1 : 0, &GetStatus());
        impl.fieldFile->SetCacheSize(impl.IntOption("Export|AdvOptGrp|Cache|CacheSize", 8));
    }
    impl.fieldFile->SetVersion7Form(true);
    // Encrypted files are binary as well, so mode 2 sets both flags, mode 1 sets binary alone and
    // mode 0 neither.
    const bool binary = impl.writeMode == 1 || impl.writeMode == 2;
    const bool encrypted = impl.writeMode == 2;
    if (stream) return impl.fieldFile->OpenStreamForWrite(stream, streamData, this, version, binary, encrypted);
    // A path that does not start with "/" is taken relative to the current folder: "out/a.fbx" in
    // "/work" becomes "/work/out/a.fbx". A null path counts as empty.
    const FbxText full = (path && path[0] == '/')
                             ? FbxText(path)
                             : FbxPathTools::Join(FbxPathTools::GetCurrentFolder().GetChars(), path ? path : "", true);
    return impl.fieldFile->OpenForWrite(full.GetChars(), this, version, binary, encrypted);
}

bool FbxFileWriter7::OpenFile(const char* fileName) { return Open(fileName, nullptr, nullptr); }

bool FbxFileWriter7::OpenStream(FbxStream* stream, void* streamData)
{
    if (!stream) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not created");
        return false;
    }
    return Open(nullptr, stream, streamData);
}

bool FbxFileWriter7::CloseFile()
{
    FbxFileWriter7Impl& impl = *mImpl;
    if (!impl.fieldFile) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        return false;
    }
    // The result is kept until the container is deleted. The container goes even when closing
    // fails, so a second call reports "File not opened".
    const bool closed = impl.fieldFile->CloseFile();
    delete impl.fieldFile;
    impl.fieldFile = nullptr;
    return closed;
}

bool FbxFileWriter7::HasOpenFile() const { return mImpl->fieldFile != nullptr; }

namespace {

// The entry at parent|name, made (as a group of the given type) when it is missing.
FbxObjectProperty EnsureEntry(FbxIOSettings& settings, const FbxObjectProperty& parent, const char* name,
                              const FbxValueType& type)
{
    FbxObjectProperty entry = parent.FindChild(name);
    return entry.IsValid() ? entry : settings.AddGroup(parent, name, type);
}

} // namespace

// Builds the path Export|AdvOptGrp|Fbx where parts of it are missing and sets the defaults below
// it. Without an options object nothing happens.
void FbxFileWriter7::ApplyDefaultOptions()
{
    FbxIOSettings* settings = OptionsObject();
    if (!settings) return;
    const FbxValueType& compound = FbxDataTypeHandle(FbxDataTypeIndex::Compound);
    const FbxValueType& boolType = FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    const FbxValueType& text = FbxDataTypeHandle(FbxDataTypeIndex::KString);
    FbxObjectProperty exportRoot = settings->FindOption("Export");
    if (!exportRoot.IsValid()) exportRoot = settings->AddRoot("Export", compound);
    const FbxObjectProperty advanced = EnsureEntry(*settings, exportRoot, "AdvOptGrp", compound);
    const FbxObjectProperty fbx = EnsureEntry(*settings, advanced, "Fbx", compound);
    if (!fbx.IsValid()) return;
    // An option that already exists is switched on too, so a caller's false does not survive this
    // call; change these options after it.
    for (const char* name : {"EMBEDDED", "COLLAPSE EXTERNALS", "Compress_Arrays"}) {
        const bool on = true;
        FbxObjectProperty option = fbx.FindChild(name);
        if (!option.IsValid()) option = settings->AddOption(fbx, name, boolType, nullptr, &on);
        option.SetBool(true);
    }
    FbxObjectProperty skipped = EnsureEntry(*settings, fbx, "Embedded_Skipped_Properties", text);
    if (!skipped.IsValid()) return;
    // Old entries go first, so that calling this again does not pile up numbered duplicates. The
    // list is then rebuilt as "#0" thumbnail, "#1" DescAbsoluteURL and "#2" DescRelativeURL.
    skipped.DestroyChildren();
    static const char* const kSkipped[] = {"thumbnail", "DescAbsoluteURL", "DescRelativeURL"};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "#" + std::to_string(i);
        const FbxText value(kSkipped[i]);
        settings->AddOption(skipped, name.c_str(), text, "", &value);
    }
}

bool FbxFileWriter7::WriteObjectProperties(FbxObject* object)
{
    mImpl->AdvanceProgress(object);
    return mImpl->WritePropertyBlock(object);
}

// Wraps WriteBody with everything that touches the scene or informs others. The steps nest: event,
// preparation, plug-in notice, body, then the same in reverse. A document that is not a scene gets
// the events and the body alone.
bool FbxFileWriter7::WriteDocument(FbxObject* object)
{
    FbxFileWriter7Impl& impl = *mImpl;
    FbxDocument* document = FbxWriterCast<FbxDocument>(object);
    if (!document) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    // An error left from an earlier step, such as a failed open, stops the write before any event
    // is sent or the scene is changed.
    if (GetStatus().GetCode() != 0) return false;
    FbxScene* scene = FbxWriterCast<FbxScene>(document);
    impl.writtenScene = scene;
    impl.writtenDocument = document;
    GetManager().EmitEvent(FbxEventPreExport(document));
    if (scene) {
        // Plug-ins are notified after the preparation and, at the end, before the restoration, so
        // on both occasions they see the scene as it is written.
        PrepareScene(scene);
        NotifyPluginsBegin(scene);
    }
    const bool result = WriteBody(document, nullptr);
    // Runs whatever the body returned, because a failed or cancelled write has changed the scene
    // just as a successful one has.
    if (scene) {
        NotifyPluginsEnd(scene);
        RestoreScene(scene);
    }
    GetManager().EmitEvent(FbxEventPostExport(document));
    impl.writtenScene = nullptr;
    impl.writtenDocument = nullptr;
    return result;
}

// Writes the sections in file order, with ok carrying the first failure forward: once it is false
// the remaining sections are skipped, while the password step, the container handling and the
// externals release still run. It sets the written document itself, so it also works when called
// without WriteDocument.
bool FbxFileWriter7::WriteBody(FbxObject* object, FbxFieldFile* given)
{
    FbxFileWriter7Impl& impl = *mImpl;
    FbxDocument* document = FbxWriterCast<FbxDocument>(object);
    if (!document) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    FbxScene* scene = FbxWriterCast<FbxScene>(document);
    impl.writtenScene = scene;
    impl.writtenDocument = document;
    // Identifiers start afresh for each write, with the scene's root node as 0. Leftover numbers
    // would make the output depend on earlier writes.
    impl.objectIds.Reset(scene ? reinterpret_cast<const FbxObject*>(scene->GetRootNode()) : nullptr);

    bool ok = true;
    // Remembered so that a caller's container can stand in for this write and the writer's own
    // one, possibly null, can be put back at the end.
    FbxFieldFile* own = impl.fieldFile;
    if (given) {
        impl.fieldFile = given;
    } else if (!impl.fieldFile) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not created");
        ok = false;
    }
    impl.ApplyArrayCompressionOptions();
    if (ok) ok = impl.WriteHeader(document);

    // With the option on, objects from other documents are gathered before any section that lists
    // documents or objects, so that those sections agree on where each object belongs.
    const bool collapse = impl.BoolOption("Export|AdvOptGrp|Fbx|COLLAPSE EXTERNALS", true);
    FbxExternalsGuard<FbxFileWriter7Impl> externals(&impl, collapse);
    if (ok && collapse) ok = impl.CollapseExternals(document);
    // The pre-save clean-ups; what they take out of the scene comes back when this write ends.
    FbxScenePrepJournal cleanUps;
    // Has to come before the definitions are counted and the objects and connections written,
    // since these all have to see the same set of objects.
    RunPreSaveCleanUps(cleanUps, document);

    if (ok) ok = impl.WriteDocumentsSection(document);
    impl.references = std::make_unique<FbxReferenceList>();
    if (ok) ok = impl.WriteReferencesSection(document, *impl.references);
    if (ok) {
        impl.WriteDefinitionsSection(document);
        ok = impl.CheckStatus("out of disk space");
        if (ok) {
            impl.WriteObjectsSection(document);
            ok = impl.CheckStatus("out of disk space");
        }
        // A cancelled write counts as failed even when the status holds no error; connections and
        // takes are then left out.
        if (impl.cancelled) ok = false;
    }
    impl.ApplyPassword();
    if (ok) {
        impl.WriteConnectionsSection(document);
        ok = impl.CheckStatus("out of disk space");
    }
    // Switching the animation option off drops the takes section here; the objects section has
    // already been written by then.
    if (ok && impl.BoolOption("Export|AdvOptGrp|Fbx|Animation", true)) {
        impl.WriteTakes(document);
        ok = impl.CheckStatus("out of disk space");
    }
    // A caller's container is handed back without being finished, as the caller may have more to
    // write into it. The writer's own has its project closed here, but stays open as a file until
    // CloseFile.
    if (given) {
        impl.fieldFile = own;
    } else if (impl.fieldFile) {
        impl.fieldFile->CloseProject();
    }
    // Called explicitly so that it takes effect before cleanUps is destroyed; by scope order alone
    // cleanUps, declared later, would go first.
    externals.Release();
    return ok;
}

} // namespace Tessarine::fbx
