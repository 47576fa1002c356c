#pragma once
// The manager's notification report: the warnings a user should see after an operation (an incomplete bind pose,
// problems met while reading or writing a file, textures that cannot be embedded). A small catalogue of entries,
// each a summary and a description, collects details (usually object names) posted by the code that finds a
// problem. Presenting entries is a hook for a derived class; the base class logs every presented entry as one line
// into an accumulated text, emits it through the manager's message emitter and, with a log file name, has a file
// listener of that emitter append it to "<log folder>\<name>".

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::fbx {

class FbxFileLogListener;
class FbxManager;
class FbxMessageEmitter;
class FbxNotificationFilter;
class FbxObject;

class FbxNotificationEntry {
public:
    // Classes (bits).
    enum : int32_t { eError = 1, eWarning = 2, eInformation = 4 };

    // Withheld, without details.
    FbxNotificationEntry(int32_t entryClass, const char* summary, const char* description);
    // A copy with the other's class, texts and withheld state; its details only with withDetails.
    FbxNotificationEntry(const FbxNotificationEntry& other, bool withDetails);
    ~FbxNotificationEntry();
    FbxNotificationEntry(const FbxNotificationEntry&) = delete;
    FbxNotificationEntry& operator=(const FbxNotificationEntry&) = delete;

    static void* operator new(size_t size) noexcept { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    int32_t GetClass() const { return mClass; }
    FbxText GetSummary() const { return mSummary; }
    FbxText GetDescription() const { return mDescription; }
    int32_t GetDetailCount() const { return mDetails.GetCount(); }
    // Null out of range.
    const FbxText* GetDetail(int32_t index) const;
    const FbxDynArray<FbxText*>& GetDetails() const { return mDetails; }
    // Withheld entries are neither logged nor copied into filters.
    bool IsWithheld() const { return mWithheld; }
    void SetWithheld(bool withheld) { mWithheld = withheld; }

    // Appends a non-empty text not yet among the details; its index, or -1 (empty, already present, no memory).
    int32_t AddDetailText(const char* text);

private:
    bool mWithheld = true;
    int32_t mClass = eError;
    FbxText mSummary;
    FbxText mDescription;
    FbxDynArray<FbxText*> mDetails;
};

// One posted detail: the entry and the index of its detail text (-1: the whole entry).
struct FbxNotificationRecord {
    FbxNotificationEntry* entry = nullptr;
    int32_t detailIndex = -1;
};

class FbxUserNotification {
public:
    // Ids of the standard entries.
    enum : int32_t {
        eBindPoseInvalidObject = 0,
        eBindPoseInvalidRoot = 1,
        eBindPoseNotAllAncestorsNodes = 2,
        eBindPoseNotAllDeformingNodes = 3,
        eBindPoseNotAllAncestorsDefNodes = 4,
        eBindPoseRelativeMatrix = 5,
        eEmbedMediaNotify = 6,
        eFileIONotify = 7,
    };
    // Output kinds.
    enum : int32_t { eEntries = 0, eDetailRecords = 1 };

    // The manager's report when it has one; otherwise a new one, initialized and attached to the manager. Null
    // for a null manager.
    static FbxUserNotification* Create(FbxManager* manager, const FbxText& logFileName, const FbxText& openingMessage);
    // Finalizes and frees the manager's report, if any, and detaches it.
    static void Destroy(FbxManager* manager);

    // A report for the manager, not yet initialized (derived reports are made this way, then Initialize).
    FbxUserNotification(FbxManager* manager, const FbxText& logFileName, const FbxText& openingMessage);
    FbxUserNotification(const FbxUserNotification&) = delete;
    FbxUserNotification& operator=(const FbxUserNotification&) = delete;
    static void* operator new(size_t size) noexcept { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    // --- hooks, in slot order ---
    virtual ~FbxUserNotification();
    // The folder of the log file: the library's temporary folder.
    virtual void GetLogFolder(FbxText& out);
    virtual bool AfterFinalize() { return true; }
    virtual void AfterInitializeFirst() {}
    virtual void BeforeFinalizeLast() {}
    virtual void AfterInitializeLast() {}
    // Shows an entry (detail index -1: the whole entry); the base shows nothing and answers true.
    virtual bool PresentEntry(bool present, FbxNotificationEntry* entry, int32_t detailIndex);
    virtual bool PresentDetailRecords(bool present, FbxDynArray<FbxNotificationRecord*>& records);
    virtual bool PresentEntries(bool present, FbxDynArray<FbxNotificationEntry*>& entries);
    virtual void BeforeFinalizeFirst() {}

    // Opens the log file (when named), starts from the standard catalogue without details.
    void Initialize();
    // Drops the entries and details, closes the log file; nothing when not initialized.
    void Finalize();
    bool IsInitialized() const { return mInitialized; }
    bool GetCloseResult() const { return mCloseResult; }

    // --- entries and details ---
    // A new withheld entry for an id not yet known; an existing id is left as it is. Answers the id.
    int32_t AddEntry(int32_t id, const char* summary, const char* description, int32_t entryClass);
    // Posts a detail to the entry of the id: the entry stops being withheld, the text is kept once (an empty or
    // repeated text stands for the whole entry), a record is appended. The record's position, or -1 for an
    // unknown id.
    int32_t AddDetail(int32_t id, const char* text);
    int32_t AddEmptyDetail(int32_t id) { return AddDetail(id, ""); }
    // The object's name (an empty detail for null).
    int32_t AddObjectDetail(int32_t id, const FbxObject* object);

    // Queries; -1, null or -2 as noted, and refusals while not initialized.
    int32_t GetEntryCount() const;                         // -1 when not initialized
    FbxNotificationEntry* GetEntryAt(int32_t index) const; // insertion order; null out of range
    FbxNotificationEntry* GetEntryById(int32_t id) const;  // null when unknown
    int32_t GetDetailRecordCount() const;                  // -1 when not initialized
    // The record's detail index and entry; -2 out of range; 0 with a null entry when not initialized.
    int32_t GetDetailRecord(int32_t index, FbxNotificationEntry*& entry) const;

    // --- output: each answers the presentation result and, unless skipLog, logs what it presented ---
    // kind eEntries: index -1 every entry, else entry index (whole); kind eDetailRecords: index -1 every record,
    // else that record. False for other kinds, an index below -1 or when not initialized.
    bool Output(int32_t kind = eEntries, int32_t index = -1, bool skipLog = false);
    // The entry of the id: whole (eEntries) or detail by detail (eDetailRecords).
    bool OutputById(int32_t id, int32_t kind = eEntries, bool skipLog = false);
    // A one-off entry without details.
    bool OutputMessage(const char* summary, const char* description, int32_t entryClass, bool skipLog = false);
    bool OutputFiltered(FbxNotificationFilter& filter, bool skipLog = false);

    // The log lines written so far, one after the other without separators; null when not initialized.
    const FbxText* GetLogText() const { return mLogText; }
    const FbxText& GetLogFileName() const { return mLogFileName; }
    FbxFileLogListener* GetLogFile() const { return mLogFile; }
    // The emitter log messages go to (the manager passes its new one).
    void SetMessageEmitter(FbxMessageEmitter* emitter) { mEmitter = emitter; }
    FbxManager* GetManager() const { return mManager; }

    // "ERROR  ", "WARNING" or "INFO   " by the class bits (error first; no bit: "ERROR  ").
    static const char* GetClassText(int32_t entryClass);

    const FbxDynArray<FbxNotificationEntry*>& GetEntries() const { return mEntries; }
    const FbxDynArray<FbxNotificationRecord*>& GetDetailRecords() const { return mRecords; }

protected:
    // Logs the entry (one detail, or all for -1) unless it is withheld.
    void LogEntry(const FbxNotificationEntry* entry, int32_t detailIndex);
    void LogOutput(int32_t kind, int32_t index);

private:
    void ClearEntriesAndRecords();
    void AddStandardEntries();
    void OpenLogFile();
    void CloseLogFile();

    FbxText mLogFileName;
    FbxText* mLogText = nullptr;
    FbxFileLogListener* mLogFile = nullptr;
    FbxMessageEmitter* mEmitter = nullptr;
    bool mInitialized = false;
    FbxText mOpeningMessage;
    bool mCloseResult = false;
    FbxPointerMap mEntriesById{20};
    FbxDynArray<FbxNotificationEntry*> mEntries;
    FbxDynArray<FbxNotificationRecord*> mRecords;
    FbxManager* mManager = nullptr;
};

// A snapshot of part of a report (entries or detail records of some classes), for a user interface to walk.
class FbxNotificationFilter {
public:
    // Fills itself from the report at once: kind FbxUserNotification::eEntries copies the entries whose class
    // meets the mask, eDetailRecords makes one entry per matching record; withheld entries are left out.
    FbxNotificationFilter(FbxUserNotification& report, int32_t classMask, int32_t kind, bool omitDetails);
    virtual ~FbxNotificationFilter();
    FbxNotificationFilter(const FbxNotificationFilter&) = delete;
    FbxNotificationFilter& operator=(const FbxNotificationFilter&) = delete;

    virtual void Fill(FbxUserNotification& report);

    int32_t GetCount() const { return mItems.GetCount(); }
    // Position -1: before the first item.
    void Reset() { mPosition = -1; }
    int32_t GetPosition() const { return mPosition; }
    FbxNotificationEntry* First();
    // Null past either end (the position left there) and at once at position -1 or when empty.
    FbxNotificationEntry* Next();
    FbxNotificationEntry* Previous();
    // Null out of range.
    FbxNotificationEntry* GetItem(int32_t index) const;

private:
    void Clear();

    int32_t mPosition = -1;
    int32_t mClassMask = 0;
    bool mOmitDetails = false;
    int32_t mKind = 0;
    FbxDynArray<FbxNotificationEntry*> mItems;
};

} // namespace Tessarine::fbx
