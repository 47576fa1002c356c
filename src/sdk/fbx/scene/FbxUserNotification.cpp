/*
 * Collects notifications for a manager, then presents them and writes them to a log. Create makes
 * the manager's one report and Initialize fills it with standard entries, each found by its id.
 * AddDetail attaches a text to an entry and adds a record that points back to the entry, so output
 * can run by entry or by record. The output methods first call PresentEntry and then LogEntry,
 * which appends to the log text and sends the line to the message emitter, where the log file
 * listens. Filters hold their own copies of matching entries. Finalize must come before deletion,
 * as the destructor frees memory but does not run the finalize steps.
 */
#include "sdk/fbx/scene/FbxUserNotification.h"

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxLogListeners.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPathTools.h"

#include <cstdint>
#include <new>
#include <string>

namespace Tessarine::fbx {

namespace {

// The map takes pointers as keys, so the id is carried as a pointer value. It points at nothing
// and must not be followed.
const void* IdKey(int32_t id) { return reinterpret_cast<const void*>(static_cast<intptr_t>(id)); }

// Builds an object in memory from MemAllocate, so it has to be freed through DeleteInHeap and not
// with delete. Answers null when the allocation fails.
template <typename T, typename... Args>
T* NewInHeap(Args&&... args)
{
    void* block = MemAllocate(sizeof(T));
    return block != nullptr ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}

template <typename T>
void DeleteInHeap(T* object)
{
    if (object == nullptr) return;
    // Placement new has no matching delete, so the destructor is called by hand before the block
    // is released.
    object->~T();
    MemRelease(object);
}

} // namespace

// ---- entries ----

FbxNotificationEntry::FbxNotificationEntry(int32_t entryClass, const char* summary, const char* description)
    : mClass(entryClass), mSummary(summary), mDescription(description)
{
}

// Details are added again as new texts, so the copy owns its own and can outlive the original.
FbxNotificationEntry::FbxNotificationEntry(const FbxNotificationEntry& other, bool withDetails)
    : mWithheld(other.mWithheld), mClass(other.mClass), mSummary(other.mSummary), mDescription(other.mDescription)
{
    if (!withDetails) return;
    for (const FbxText* detail : other.mDetails) {
        if (detail != nullptr) AddDetailText(detail->GetChars());
    }
}

FbxNotificationEntry::~FbxNotificationEntry() { mDetails.DeleteAll(); }

// An index of -1, as kept by a record without a detail of its own, is out of range and answers
// null.
const FbxText* FbxNotificationEntry::GetDetail(int32_t index) const
{
    return (index >= 0 && index < mDetails.GetCount()) ? mDetails[index] : nullptr;
}

// Answers the index of the new detail, or -1 when nothing was added, which includes a text the
// entry already has. Adding "a", "b" and "a" answers 0, 1 and -1.
int32_t FbxNotificationEntry::AddDetailText(const char* text)
{
    if (text == nullptr || *text == '\0') return -1;
    for (const FbxText* detail : mDetails) {
        if (detail != nullptr && detail->Compare(text) == 0) return -1;
    }
    return mDetails.AddNew(text) != nullptr ? mDetails.GetCount() - 1 : -1;
}

// ---- the manager's side ----

void FbxManager::DestroyNotificationTarget() { FbxUserNotification::Destroy(this); }

void FbxManager::PassEmitterToNotificationTarget()
{
    if (mNotificationTarget != nullptr) mNotificationTarget->SetMessageEmitter(mMessageEmitter);
}

// ---- the report ----

FbxUserNotification* FbxUserNotification::Create(FbxManager* manager, const FbxText& logFileName,
                                                 const FbxText& openingMessage)
{
    if (manager == nullptr) return nullptr;
    // A manager has one report at a time. A second call gets the existing one, and its log file
    // name and opening message are ignored.
    if (FbxUserNotification* existing = manager->GetNotificationTarget()) return existing;
    FbxUserNotification* report = new FbxUserNotification(manager, logFileName, openingMessage);
    if (report == nullptr) return nullptr;
    // The manager learns of the report only after this call, so during Initialize
    // GetNotificationTarget does not yet return it.
    report->Initialize();
    manager->SetNotificationTarget(report);
    return report;
}

void FbxUserNotification::Destroy(FbxManager* manager)
{
    if (manager == nullptr) return;
    FbxUserNotification* report = manager->GetNotificationTarget();
    if (report == nullptr) return;
    // Must come before delete, because the BeforeFinalize and AfterFinalize steps run only from
    // here and not from the destructor.
    report->Finalize();
    delete report;
    // Without this the manager would keep a pointer to freed memory, and the next Create would
    // return it.
    manager->SetNotificationTarget(nullptr);
}

FbxUserNotification::FbxUserNotification(FbxManager* manager, const FbxText& logFileName, const FbxText& openingMessage)
    : mLogFileName(logFileName), mOpeningMessage(openingMessage), mManager(manager)
{
}

// Also works after Finalize has run: the lists are then empty, DeleteInHeap accepts null and
// CloseLogFile returns at once.
FbxUserNotification::~FbxUserNotification()
{
    ClearEntriesAndRecords();
    mEntries.Free();
    mRecords.Free();
    DeleteInHeap(mLogText);
    mLogText = nullptr;
    // A report freed without Finalize must not leave its file listener in the emitter.
    CloseLogFile();
}

void FbxUserNotification::GetLogFolder(FbxText& out) { out = FbxPathTools::GetTempFolder(); }

// This version shows nothing and reports success. A detailIndex of -1 stands for the entry as a
// whole.
bool FbxUserNotification::PresentEntry(bool present, FbxNotificationEntry* entry, int32_t detailIndex)
{
    (void)present;
    (void)entry;
    (void)detailIndex;
    return true;
}

bool FbxUserNotification::PresentDetailRecords(bool present, FbxDynArray<FbxNotificationRecord*>& records)
{
    if (!present) return true;
    bool result = true;
    for (FbxNotificationRecord* record : records) {
        // The call stands before && so that every record is still presented after one has failed.
        // The result is true only if all succeed, and also for an empty list.
        if (record != nullptr) result = PresentEntry(present, record->entry, record->detailIndex) && result;
    }
    return result;
}

bool FbxUserNotification::PresentEntries(bool present, FbxDynArray<FbxNotificationEntry*>& entries)
{
    if (!present) return true;
    bool result = true;
    // As with the records, the call comes first so that a failure does not cut the loop short.
    for (FbxNotificationEntry* entry : entries) result = PresentEntry(present, entry, -1) && result;
    return result;
}

void FbxUserNotification::OpenLogFile()
{
    FbxFileLogListener* listener = NewInHeap<FbxFileLogListener>();
    if (listener == nullptr) return;
    // Stored before the file is opened, so CloseLogFile frees the listener whether or not opening
    // succeeds.
    mLogFile = listener;

    // "<log folder>\<name>" in the engine's path form; the platform layer maps it onto the disk.
    FbxText folder;
    GetLogFolder(folder);
    FbxText joined = folder;
    joined += "\\";
    joined += mLogFileName;
    const FbxText path = FbxPathTools::Clean(joined.GetChars());
    const FbxText pathFolder = FbxPathTools::GetFolderName(path.GetChars());
    if (!pathFolder.IsEmpty()) FbxPathTools::CreateFolder(pathFolder.GetChars());
    // A file that cannot be opened leaves the listener without one: lines still reach the log text and emitter.
    const std::string disk = Platform::ResolveNewPath(path.GetChars());
    listener->Open(disk.c_str(), false);

    // Remembered because CloseLogFile has to take the listener off the emitter again, and LogEntry
    // sends its lines there.
    mEmitter = mManager != nullptr ? mManager->GetMessageEmitter() : nullptr;
    if (mEmitter != nullptr) {
        // The listener is added first, so that the opening message is the first line it receives
        // from here.
        mEmitter->AddListener(listener);
        mEmitter->Emit(FbxLogMsg::CreateInfo(mOpeningMessage.GetChars()));
    }
}

// Does nothing without a listener, so it may be called repeatedly. The listener leaves the emitter
// before it is freed, or the emitter would go on to call a deleted object.
void FbxUserNotification::CloseLogFile()
{
    if (mLogFile == nullptr) return;
    if (mEmitter != nullptr) mEmitter->RemoveListener(mLogFile);
    DeleteInHeap(mLogFile);
    mLogFile = nullptr;
    mEmitter = nullptr;
}

// The order matters: the log text and file exist before the entries are added, and the
// AfterInitialize steps find the standard entries in place. mInitialized is set last, so inside
// those steps AddEntry and AddDetail work, while the output methods still answer false and the
// counts are -1.
void FbxUserNotification::Initialize()
{
    if (mLogText == nullptr) mLogText = NewInHeap<FbxText>();
    else mLogText->Clear();
    // A second Initialize starts over: the previous file listener is closed first.
    CloseLogFile();
    if (!mLogFileName.IsEmpty()) OpenLogFile();
    ClearEntriesAndRecords();
    AddStandardEntries();
    AfterInitializeFirst();
    AfterInitializeLast();
    mInitialized = true;
}

void FbxUserNotification::Finalize()
{
    if (!mInitialized) return;
    // These two steps still see all entries and records and an open log, and may still call the
    // output methods.
    BeforeFinalizeFirst();
    BeforeFinalizeLast();
    ClearEntriesAndRecords();
    DeleteInHeap(mLogText);
    mLogText = nullptr;
    CloseLogFile();
    // Runs with the entries gone and the log closed. Its result is kept in mCloseResult.
    mCloseResult = AfterFinalize();
    mInitialized = false;
}

// Records and the id map both hold plain pointers to entries owned by mEntries, so all three have
// to be emptied together.
void FbxUserNotification::ClearEntriesAndRecords()
{
    mRecords.DeleteAll();
    mEntries.DeleteAll();
    mEntriesById.Clear();
}

// Only the headings are set up here. The affected objects are added later as details under these
// ids.
void FbxUserNotification::AddStandardEntries()
{
    AddEntry(eBindPoseInvalidObject, "BindPose - Invalid BindPose", "This object is not a BindPose.",
             FbxNotificationEntry::eError);
    AddEntry(eBindPoseInvalidRoot, "BindPose - Invalid Argument", "The pRoot pointer is NULL.",
             FbxNotificationEntry::eError);
    AddEntry(eBindPoseNotAllAncestorsNodes, "BindPose - Incomplete BindPose [nodes parents]",
             "The following parent and/or ancestor node(s) is/are not part of the BindPose definition.",
             FbxNotificationEntry::eWarning);
    AddEntry(eBindPoseNotAllDeformingNodes, "BindPose - Incomplete BindPose [link nodes]",
             "The following Link node(s) is/are not part of the BindPose definition.", FbxNotificationEntry::eWarning);
    AddEntry(eBindPoseNotAllAncestorsDefNodes, "BindPose - Incomplete BindPose [link nodes parents]",
             "The following parent and/or ancestor node of the Link(s) is/are not part of the BindPose definition.",
             FbxNotificationEntry::eWarning);
    AddEntry(eBindPoseRelativeMatrix, "BindPose - Mismatched Matrices",
             "The relative matrix of the following link(s) do not match the one stored in the BindPose definition.",
             FbxNotificationEntry::eWarning);
    AddEntry(eFileIONotify, "Reading or writing file.",
             "While reading or writing a file the following notifications have been raised.",
             FbxNotificationEntry::eWarning);
    AddEntry(eEmbedMediaNotify, "Embed Media:",
             "The following texture(s) will not be embedded in your scene, as the plug-in cannot locate them:",
             FbxNotificationEntry::eWarning);
}

// Answers the id in every case, so the result does not tell whether an entry was added;
// GetEntryById does. For an id already in use, the first entry keeps its texts and class.
int32_t FbxUserNotification::AddEntry(int32_t id, const char* summary, const char* description, int32_t entryClass)
{
    int32_t at = -1;
    mEntriesById.Find(IdKey(id), &at);
    if (at >= 0) return id;
    FbxNotificationEntry* entry = mEntries.AddNew(entryClass, summary, description);
    if (entry == nullptr) return id;
    // If the map cannot take the entry, it is removed from the list as well. It was added last, so
    // the last position is the right one, and RemoveAt leaves the deletion to the next line.
    if (!mEntriesById.Add(IdKey(id), reinterpret_cast<intptr_t>(entry))) {
        mEntries.RemoveAt(mEntries.GetCount() - 1);
        delete entry;
    }
    return id;
}

// Answers the index of the new record, not that of the detail, or -1 if the id is unknown. A
// record is added even when the text is empty or a duplicate; its detailIndex is then -1. Adding
// "a" twice to an empty report gives records 0 and 1 with detail indexes 0 and -1.
int32_t FbxUserNotification::AddDetail(int32_t id, const char* text)
{
    FbxNotificationEntry* entry = GetEntryById(id);
    if (id < 0 || entry == nullptr) return -1;
    // LogEntry and the filters pass over withheld entries. The first detail is what lets an entry
    // appear there.
    entry->SetWithheld(false);
    FbxNotificationRecord* record = mRecords.AddNew();
    if (record == nullptr) return -1;
    record->entry = entry;
    record->detailIndex = entry->AddDetailText(text);
    return mRecords.GetCount() - 1;
}

// A null object still adds a record and releases the entry, since AddDetail does both whatever the
// text is.
int32_t FbxUserNotification::AddObjectDetail(int32_t id, const FbxObject* object)
{
    return AddDetail(id, object != nullptr ? object->GetName() : "");
}

// An answer of -1 means not initialized, as distinct from 0 for no entries.
int32_t FbxUserNotification::GetEntryCount() const { return mInitialized ? mEntries.GetCount() : -1; }

// Takes a position in the list, not an id.
FbxNotificationEntry* FbxUserNotification::GetEntryAt(int32_t index) const
{
    if (!mInitialized || index < 0 || index >= mEntries.GetCount()) return nullptr;
    return mEntries[index];
}

FbxNotificationEntry* FbxUserNotification::GetEntryById(int32_t id) const
{
    if (id < 0) return nullptr;
    int32_t at = -1;
    // The map's look-up does not change it; it is not declared const.
    const intptr_t value = const_cast<FbxPointerMap&>(mEntriesById).Find(IdKey(id), &at);
    return at >= 0 ? reinterpret_cast<FbxNotificationEntry*>(value) : nullptr;
}

int32_t FbxUserNotification::GetDetailRecordCount() const { return mInitialized ? mRecords.GetCount() : -1; }

// Answers the detail index, which is -1 for a record without its own detail, or -2 for a bad
// index. Before Initialize it answers 0, which is also a valid detail index, so check entry for
// null first.
int32_t FbxUserNotification::GetDetailRecord(int32_t index, FbxNotificationEntry*& entry) const
{
    entry = nullptr;
    if (!mInitialized) return 0;
    if (index < 0 || index >= mRecords.GetCount() || mRecords[index] == nullptr) return -2;
    entry = mRecords[index]->entry;
    return mRecords[index]->detailIndex;
}

// The class is tested as bits and the most severe one wins; a class with none of them counts as an
// error. All texts are seven characters long, so the log lines align.
const char* FbxUserNotification::GetClassText(int32_t entryClass)
{
    if (entryClass & FbxNotificationEntry::eError) return "ERROR  ";
    if (entryClass & FbxNotificationEntry::eWarning) return "WARNING";
    if (entryClass & FbxNotificationEntry::eInformation) return "INFO   ";
    return "ERROR  ";
}

// Builds a line such as "[WARNING] Summary - Description detail1 detail2". A negative detailIndex
// adds all details, any other only that one.
void FbxUserNotification::LogEntry(const FbxNotificationEntry* entry, int32_t detailIndex)
{
    if (!mInitialized || mLogText == nullptr || entry == nullptr || entry->IsWithheld()) return;
    FbxText line("[");
    line += GetClassText(entry->GetClass());
    line += "] ";
    line += entry->GetSummary();
    line += " - ";
    line += entry->GetDescription();
    if (entry->GetDetailCount() > 0) {
        const int32_t first = detailIndex < 0 ? 0 : detailIndex;
        const int32_t last = detailIndex < 0 ? entry->GetDetailCount() - 1 : detailIndex;
        for (int32_t i = first; i <= last; ++i) {
            line += " ";
            if (const FbxText* detail = entry->GetDetail(i)) line += *detail;
        }
    }
    *mLogText += line;

    const char* classPath = "FbxLogMsg:Error";
    if (entry->GetClass() == FbxNotificationEntry::eWarning) classPath = "FbxLogMsg:Warning";
    else if (entry->GetClass() == FbxNotificationEntry::eInformation) classPath = "FbxLogMsg:Info";
    // The log file gets its line through the emitter, as a listener, and is not written here
    // directly.
    if (mEmitter != nullptr) mEmitter->Emit(FbxLogMsg::Create(classPath, line.GetChars()));
}

// An index of -1 logs everything of that kind. Indexes out of range log nothing.
void FbxUserNotification::LogOutput(int32_t kind, int32_t index)
{
    if (kind == eEntries) {
        if (index == -1) {
            for (const FbxNotificationEntry* entry : mEntries) LogEntry(entry, -1);
        } else if (index >= 0 && index < mEntries.GetCount()) {
            LogEntry(mEntries[index], -1);
        }
        return;
    }
    if (kind != eDetailRecords) return;
    const int32_t first = index == -1 ? 0 : index;
    const int32_t last = index == -1 ? mRecords.GetCount() - 1 : index;
    // The bounds are checked in the loop itself, so a bad index or an empty list ends it at once.
    for (int32_t i = first; i <= last && i >= 0 && i < mRecords.GetCount(); ++i) {
        const FbxNotificationRecord* record = mRecords[i];
        // A detailIndex of -1 passes this test, and LogEntry then writes the entry with all its
        // details.
        if (record != nullptr && record->entry != nullptr && record->detailIndex < record->entry->GetDetailCount())
            LogEntry(record->entry, record->detailIndex);
    }
}

// Presents first and logs afterwards, whatever the presentation answered. A bad kind or index
// answers false before either happens.
bool FbxUserNotification::Output(int32_t kind, int32_t index, bool skipLog)
{
    if (!mInitialized || index < -1 || (kind != eEntries && kind != eDetailRecords)) return false;
    bool result = false;
    if (kind == eEntries) {
        if (index == -1) {
            result = PresentEntries(true, mEntries);
        } else {
            if (index >= mEntries.GetCount()) return false;
            result = PresentEntry(true, mEntries[index], -1);
        }
    } else if (index == -1) {
        result = PresentDetailRecords(true, mRecords);
    } else {
        if (index >= mRecords.GetCount() || mRecords[index] == nullptr) return false;
        FbxNotificationRecord* record = mRecords[index];
        if (record->entry == nullptr || record->detailIndex >= record->entry->GetDetailCount()) return false;
        result = PresentEntry(true, record->entry, record->detailIndex);
    }
    // LogOutput applies the same kind and index again, so the log covers the items just presented.
    if (!skipLog) LogOutput(kind, index);
    return result;
}

bool FbxUserNotification::OutputById(int32_t id, int32_t kind, bool skipLog)
{
    if (!mInitialized || (kind != eEntries && kind != eDetailRecords)) return false;
    FbxNotificationEntry* entry = GetEntryById(id);
    if (entry == nullptr) return false;
    bool result = false;
    if (kind == eEntries) {
        result = PresentEntry(true, entry, -1);
    } else {
        // Presents every record of this entry. The answer is that of the last one, or false when
        // there is none.
        for (const FbxNotificationRecord* record : mRecords) {
            if (record == nullptr || record->entry != entry || record->detailIndex >= entry->GetDetailCount()) continue;
            result = PresentEntry(true, entry, record->detailIndex);
        }
    }
    // The log gets one line with all details for either kind, not one per record.
    if (!skipLog) LogEntry(entry, -1);
    return result;
}

// The entry lives only for this call and does not join the report, so PresentEntry must not keep
// its pointer.
bool FbxUserNotification::OutputMessage(const char* summary, const char* description, int32_t entryClass, bool skipLog)
{
    if (!mInitialized) return false;
    FbxNotificationEntry entry(entryClass, summary, description);
    // LogEntry would otherwise drop a withheld entry.
    entry.SetWithheld(false);
    const bool result = PresentEntry(true, &entry, -1);
    if (!skipLog) LogEntry(&entry, -1);
    return result;
}

// Answers true if at least one item was presented successfully, whereas PresentEntries asks for
// all of them. The call stands before || so that every item is presented.
bool FbxUserNotification::OutputFiltered(FbxNotificationFilter& filter, bool skipLog)
{
    if (!mInitialized || filter.GetCount() == 0) return false;
    bool result = false;
    for (int32_t i = 0; i < filter.GetCount(); ++i) {
        FbxNotificationEntry* item = filter.GetItem(i);
        result = PresentEntry(true, item, -1) || result;
        if (!skipLog) LogEntry(item, -1);
    }
    filter.Reset();
    return result;
}

// ---- filters ----

FbxNotificationFilter::FbxNotificationFilter(FbxUserNotification& report, int32_t classMask, int32_t kind,
                                             bool omitDetails)
    : mClassMask(classMask), mOmitDetails(omitDetails), mKind(kind)
{
    // The base fill: a derived filter's own Fill is not reached from here.
    FbxNotificationFilter::Fill(report);
}

FbxNotificationFilter::~FbxNotificationFilter() { Clear(); }

void FbxNotificationFilter::Clear()
{
    mItems.DeleteAll();
    mPosition = -1;
}

// Replaces the items with fresh copies, so the filter does not follow later changes to the report
// until it is filled again.
void FbxNotificationFilter::Fill(FbxUserNotification& report)
{
    Clear();
    auto matches = [this](const FbxNotificationEntry* entry) {
        // The mask may combine several class bits; one shared bit is enough.
        return entry != nullptr && (entry->GetClass() & mClassMask) != 0 && !entry->IsWithheld();
    };
    if (mKind == FbxUserNotification::eEntries) {
        for (const FbxNotificationEntry* entry : report.GetEntries()) {
            if (!matches(entry)) continue;
            mItems.AddNew(*entry, !mOmitDetails);
        }
    } else if (mKind == FbxUserNotification::eDetailRecords) {
        // Makes one item per record with only that record's detail. An entry with three records
        // therefore gives three items with the same summary.
        for (const FbxNotificationRecord* record : report.GetDetailRecords()) {
            if (record == nullptr || !matches(record->entry)) continue;
            const FbxNotificationEntry* entry = record->entry;
            FbxNotificationEntry* item = mItems.AddNew(entry->GetClass(), entry->GetSummary().GetChars(),
                                                       entry->GetDescription().GetChars());
            if (item == nullptr) continue;
            item->SetWithheld(false);
            // A record with detailIndex -1 gets null here, and its item stays without a detail.
            if (const FbxText* detail = entry->GetDetail(record->detailIndex)) item->AddDetailText(detail->GetChars());
        }
    }
}

FbxNotificationEntry* FbxNotificationFilter::GetItem(int32_t index) const
{
    return (index >= 0 && index < mItems.GetCount()) ? mItems[index] : nullptr;
}

// Has to be called before Next or Previous, which answer null while the position is -1.
FbxNotificationEntry* FbxNotificationFilter::First()
{
    if (mItems.IsEmpty()) return nullptr;
    mPosition = 0;
    return mItems[0];
}

// Past the end the position stays one beyond the last item, so Previous can turn back. With three
// items, the call after the last sets position 3, and Previous then answers item 2.
FbxNotificationEntry* FbxNotificationFilter::Next()
{
    if (mPosition == -1 || mItems.IsEmpty()) return nullptr;
    if (mPosition + 1 >= mItems.GetCount()) {
        mPosition = mItems.GetCount();
        return nullptr;
    }
    return mItems[++mPosition];
}

// Stepping back from the first item sets the position to -1, so Next also answers null until First
// is called again.
FbxNotificationEntry* FbxNotificationFilter::Previous()
{
    if (mPosition == -1 || mItems.IsEmpty()) return nullptr;
    if (mPosition - 1 < 0) {
        mPosition = -1;
        return nullptr;
    }
    return mItems[--mPosition];
}

} // namespace Tessarine::fbx
