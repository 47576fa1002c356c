#pragma once
// The Maya point cache as the FBX cache object and the cache conversions see it.
//
// The handle owns one reference to an awCacheFile, turns plain UTF-8 C strings into the cache library's texts
// and back, and adds the few steps the library leaves to its caller: attaching the data-file reader or writer,
// creating the data file of a one-file cache and copying names out. Everything else is one call of the
// awCacheFile operation of the same meaning. Times are Maya ticks (6000 per second); channel data types are
// the cache codes (1 double, 2 double array, 3 double-vector array, 4 int32 array, 5 float array, 6 float-vector
// array). Names handed out are new NUL-terminated copies from the library's heap: free them with MemRelease.
// The handle reports nothing itself; every operation answers false (or 0) and leaves its outputs unwritten.

#include <cstdint>
#include <string>

namespace Tessarine::fbx {

class awCacheFile;

class FbxMayaCacheFile {
public:
    FbxMayaCacheFile();
    virtual ~FbxMayaCacheFile();

    FbxMayaCacheFile(const FbxMayaCacheFile&) = delete;
    FbxMayaCacheFile& operator=(const FbxMayaCacheFile&) = delete;

    // Reads the description (folder + base name + ".xml") and attaches a data-file reader for its format; a
    // one-file cache also opens its data file. The folder ends in a separator (or is empty for the current one).
    bool Open(const char* baseName, const char* folder);
    // Prepares a cache for writing: one file (perFrame 0) or one file per frame (perFrame 1), format "mcc" or
    // "mcx". A one-file cache creates its data file and writes its header at once.
    bool Create(const char* folder, const char* baseName, int perFrame, const char* format, int ticksPerFrame);
    // Writes the description from the cache's current state.
    bool Finish();
    // One-file-per-frame caches only: attaches a new data-file writer for the cache's format and loads every
    // channel's sample times.
    bool ReplaceDataFileIO();
    // Stores the fetch flag and loads every channel's sample times; answers the loading's result.
    bool SetFetchFlag(int flag);

    int GetChannelCount() const;
    bool FindChannel(const char* name, int& index) const;
    bool AddChannel(const char* name, const char* interpretation, int dataType, int& index);
    bool GetChannelName(int index, char*& name) const;
    bool GetChannelInterpretation(int index, char*& interpretation) const;
    bool GetChannelDataType(int index, int& dataType) const;
    bool GetChannelStart(int index, int& time) const;
    bool GetChannelEnd(int index, int& time) const;
    bool IsRegularSampling(int index) const;
    bool GetSamplingRate(int index, int& ticks) const;
    int GetSampleCount(int index) const;
    bool GetSampleTime(int index, int sample, int& time) const;
    bool GetNextSampleTime(int index, int time, int& next) const;
    bool GetNextSampleTimeAll(int time, int& next) const;

    // 0 for a one-file cache, 1 for one file per frame.
    int GetDistribution() const;
    // Files of the cache; number 0 is the description.
    int GetFileCount() const;
    bool GetFileName(int number, char*& name) const;
    bool GetFolder(char*& folder) const;
    bool GetBaseName(char*& baseName) const;
    int GetTimePerFrame() const;

    // The exact read of the channel's sample at the time, else the interpolating read. `count` is the caller's
    // element count (vectors for the vector types) going in and the sample's count coming out; when they
    // differ nothing is written and the call answers false with the sample's count, so the caller can size its
    // buffer and ask again.
    bool Read(int index, int time, void* values, uint32_t& count);
    bool GetPointCount(int index, int time, uint32_t& count);
    bool BeginWrite(int time);
    bool Write(int index, int time, const void* values, uint32_t count);
    bool EndWrite();

    // Kept for completeness; nothing in the library calls them.
    bool IsValid() const { return false; }
    bool IsReadOnly() const { return false; }
    bool IsOpenForWrite() const { return false; }
    void SetMemoryWindowSize(uint32_t frames);
    bool CopySample(int index, int time, FbxMayaCacheFile& destination, int destinationIndex);

    awCacheFile* GetCacheFile() const { return mCache; }

    // Why the cache's files were refused by the last open or read: the file, the chunk, its byte and the reason
    // ("cache.mcc: chunk FVCA at byte 120: 24 bytes, not the 36 of 3 elements"); empty when nothing was.
    std::string LastError() const;

private:
    void ClearReadError();

    awCacheFile* mCache = nullptr;
    std::string mError;
};

} // namespace Tessarine::fbx
