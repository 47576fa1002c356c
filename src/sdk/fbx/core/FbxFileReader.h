#pragma once
// The reader interface: what the importer asks of a file-format reader, in the order of its virtual operations.
// The format registry creates readers through a format's creation callback; the importer owns the reader it got,
// opens the file, stream or file object through it, asks for what the file reports (version, axes and unit, frame
// rate, object counts, takes, scene information, header fields) and finally lets it read into a document. A reader
// reports failures in its own error state, which the importer copies.
//
// Beside it, the small values the interface hands over: the file's header record, its object statistics, and its
// axis convention and unit as plain numbers.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxObjectStatistics.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxManager;
class FbxObject;
class FbxStream;
class FbxFileAccess;
class FbxTakeRecord;
class FbxProgressTracker;

// The file's axis convention as a reader reports it: up, front and coordinate axes (0 X, 1 Y, 2 Z) with their
// signs. All zero (no convention) until a reader reports one.
struct FbxFileAxisConvention {
    int32_t upAxis = 0;
    int32_t upSign = 0;
    int32_t frontAxis = 0;
    int32_t frontSign = 0;
    int32_t coordAxis = 0;
    int32_t coordSign = 0;

    bool operator==(const FbxFileAxisConvention&) const = default;
};

// The file's unit: centimetres per unit and a multiplier.
struct FbxFileUnitScale {
    double centimetres = 1.0;
    double multiplier = 1.0;

    bool operator==(const FbxFileUnitScale&) const = default;
};

// Header fields of a file: two texts and two values, meaningful only while the valid flag is set.
class FbxFileHeaderRecord {
public:
    FbxFileHeaderRecord() = default;
    virtual ~FbxFileHeaderRecord();
    // Back to invalid, empty texts and zero values.
    virtual void Reset();

    bool valid = false;
    FbxText text1;
    FbxText text2;
    uint64_t value1 = 0;
    uint64_t value2 = 0;
};

class FbxFileReader {
public:
    // The reader id is the format index the registry created the reader for.
    FbxFileReader(FbxManager& manager, int readerId);
    FbxFileReader(const FbxFileReader&) = delete;
    FbxFileReader& operator=(const FbxFileReader&) = delete;

    // ---- The importer's calls, in slot order ----
    virtual ~FbxFileReader();
    // The file version; 0, 0, 0 unless the reader knows it.
    virtual void QueryFileVersion(int& major, int& minor, int& revision);
    // Opens on a file object that is already open (the caller keeps it); false unless the reader reads file
    // objects.
    virtual bool OpenFileObject(FbxFileAccess* file);
    // Opens a file by name; bit 0 and bit 1 of the flags are the importer's two open switches.
    virtual bool OpenFileWithOptions(const char* fileName, int flags) = 0;
    // Opens on a caller's stream; false unless the reader reads streams.
    virtual bool OpenStream(FbxStream* stream, void* streamData);
    // Reads what the file says before the real read (options, takes, scene information); parse is false when
    // only the options are wanted.
    virtual bool GetReadOptions(bool parse) = 0;
    // Fills the document from the open file.
    virtual bool Read(FbxObject* document) = 0;
    // False unless the reader knows them; false as well for a null out.
    virtual bool QueryAxisAndUnit(FbxFileAxisConvention* axes, FbxFileUnitScale* unit);
    virtual bool QueryStatistics(FbxObjectStatistics* statistics);
    // The file's time mode; writes 0 and answers false unless the reader knows one.
    virtual bool QueryTimeMode(int32_t& timeMode);
    // The scene information read by GetReadOptions, still the reader's; null when none.
    virtual FbxObject* HeaderSceneInfo();
    // The takes read by GetReadOptions, still the reader's; null when none.
    virtual FbxDynArray<FbxTakeRecord*>* HeaderTakeList();
    // The file's header fields; answers whether they are valid (the outs are written only then).
    virtual bool QueryHeaderFields(FbxText& text1, FbxText& text2, uint64_t& value1, uint64_t& value2);
    virtual void SetProgressTracker(FbxProgressTracker* tracker);
    // The folder for media that the file embeds.
    virtual void SetMediaFolder(const char* folder);
    virtual bool AcceptsStreams() const;

    // The outcome of the last failed operation, copied by the importer.
    FbxErrorState& GetStatus() { return mStatus; }
    const FbxErrorState& GetStatus() const { return mStatus; }
    FbxManager& GetManager() const { return *mManager; }
    int GetReaderId() const { return mReaderId; }

private:
    FbxManager* mManager;
    int mReaderId;
    FbxErrorState mStatus;
};

} // namespace Tessarine::fbx
