#pragma once
// FbxCache: one point-cache file on disk (per-point values sampled over time). The object holds the file's names
// and format as properties; the file work goes to the back end of the format: a PC2 file, a Maya cache (a
// description XML beside its data files) or an Alembic archive (read only). Vertex-cache deformers and cached
// effects name their cache through a connection to one of these objects. The class belongs to the scene model;
// its members, which do the file work, are defined with the cache formats (cache/FbxCache.cpp and its siblings).
//
// Every operation that takes an error state (null allowed) clears it on entry and, on failure, sets code 1 with
// one of the fixed messages below, or the standard codes 3 (invalid parameter) and 4 (index out of range).
//
// Names are engine paths: '\' and '/' both separate, and a missing file is looked up again without regard to
// letter case (platform/os/FileSystem.h). Cache files are opened as plain files only.

#include <cstdint>
#include <memory>

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"

namespace Tessarine::fbx {

struct FbxCacheState;

class FbxCache : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxCache);

    // "CacheFileType" values.
    enum EFileFormat : int32_t { eUnknownFileFormat = 0, eMaxPointCacheV2 = 1, eMayaCache = 2, eAlembic = 3 };
    // Maya cache distribution: one data file for the whole cache, or one per frame.
    enum EMCFileCount : int32_t { eMCOneFile = 0, eMCOneFilePerFrame = 1 };
    // Channel data types.
    enum EMCDataType : int32_t {
        eUnknownData = 0,
        eDouble = 1,
        eDoubleArray = 2,
        eDoubleVectorArray = 3,
        eInt32Array = 4,
        eFloatArray = 5,
        eFloatVectorArray = 6,
    };
    // Maya data format word: "mcc" (0) or "mcx" (any other value).
    enum EMCBinaryFormat : int32_t { eMCC = 0, eMCX = 1 };
    enum EMCSamplingType : int32_t { eSamplingRegular = 0, eSamplingIrregular = 1 };
    enum EOpenMode : int32_t { eRead = 0, eWrite = 1 };

    // Maya caches count 6,000 ticks per second; one of them is this many FbxTickTime ticks.
    static constexpr int64_t kMayaTickFactor = 7697693;
    static constexpr int64_t kMayaTicksPerSecond = 6000;

    ~FbxCache() override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void Teardown(bool recursive) override;

    // Bytes per stored value of a data type (8 for 2 and 3, 4 for 4 to 6), values per point (3 for the vector
    // types, 1 for the arrays); 0 for every other code.
    static int32_t DataTypeElementSize(int32_t dataType);
    static int32_t DataTypeComponentCount(int32_t dataType);
    static bool IsFloatDataType(int32_t dataType);
    // Time conversions: FbxTickTime ticks <-> Maya ticks (truncated toward zero).
    static int32_t ToMayaTicks(const FbxTickTime& time);
    static FbxTickTime FromMayaTicks(int64_t mayaTicks);

    // ---- names and format ----
    void SetCacheFileName(const char* relativeName, const char* absoluteName, FbxErrorState* status = nullptr);
    void GetCacheFileName(FbxText& relativeName, FbxText& absoluteName) const;
    void SetCacheFileFormat(int32_t format, FbxErrorState* status = nullptr);
    int32_t GetCacheFileFormat() const;

    // ---- opening and closing ----
    bool OpenFile(int32_t mode, int32_t distribution, double frameRate, const char* channelName,
                  const char* interpretation, uint32_t sampleCount, uint32_t pointCount, double startFrame,
                  FbxErrorState* status = nullptr, int32_t dataType = eDoubleVectorArray, int32_t binaryFormat = eMCX);
    bool OpenFileForRead(FbxErrorState* status = nullptr);
    bool OpenFileForWriteMaya(int32_t distribution, double frameRate, const char* channelName,
                              int32_t binaryFormat = eMCX, int32_t dataType = eDoubleVectorArray,
                              const char* interpretation = "Points", FbxErrorState* status = nullptr);
    bool OpenFileForWritePC2(double startFrame, double frameRate, uint32_t sampleCount, uint32_t pointCount,
                             FbxErrorState* status = nullptr);
    // Always true; closes whichever file the current format names.
    bool CloseFile(FbxErrorState* status = nullptr);
    bool IsOpen(FbxErrorState* status = nullptr) const;
    // Whether the open file of the current format was opened for writing.
    bool IsOpenForWrite() const;

    bool GetCacheDistribution(int32_t& distribution, FbxErrorState* status = nullptr) const;
    int32_t GetCacheDataFileCount(FbxErrorState* status = nullptr) const;
    bool GetCacheDataFileName(int32_t index, FbxText& relativeName, FbxText& absoluteName,
                              FbxErrorState* status = nullptr);
    bool SetFetchFlag(int32_t flag, FbxErrorState* status = nullptr);

    // ---- channels ----
    int32_t GetChannelCount(FbxErrorState* status = nullptr);
    int32_t GetChannelIndex(const char* channelName, FbxErrorState* status = nullptr);
    bool GetChannelName(int32_t channelIndex, FbxText& name, FbxErrorState* status = nullptr);
    bool GetChannelDataType(int32_t channelIndex, int32_t& dataType, FbxErrorState* status = nullptr);
    bool GetChannelInterpretation(int32_t channelIndex, FbxText& interpretation, FbxErrorState* status = nullptr);
    bool GetChannelSamplingType(int32_t channelIndex, int32_t& samplingType, FbxErrorState* status = nullptr);
    bool GetChannelSamplingRate(int32_t channelIndex, FbxTickTime& rate, FbxErrorState* status = nullptr);
    bool GetChannelSampleCount(int32_t channelIndex, uint32_t& count, FbxErrorState* status = nullptr);
    bool GetChannelPointCount(int32_t channelIndex, const FbxTickTime& time, uint32_t& count,
                              FbxErrorState* status = nullptr);
    bool GetAnimationRange(int32_t channelIndex, FbxTickTime& start, FbxTickTime& end, FbxErrorState* status = nullptr);
    uint32_t GetDataCount(int32_t channelIndex, FbxErrorState* status = nullptr);
    bool GetDataTime(int32_t channelIndex, uint32_t sampleIndex, FbxTickTime& time, FbxErrorState* status = nullptr);
    bool GetNextTimeWithData(const FbxTickTime& time, FbxTickTime& nextTime, int32_t channelIndex = -1,
                             FbxErrorState* status = nullptr);
    double GetSamplingFrameRate(FbxErrorState* status = nullptr);
    // Ticks per frame of the cache's own rate; 0 when the rate is below 1 or unknown.
    void GetCacheTimePerFrame(FbxTickTime& timePerFrame, FbxErrorState* status = nullptr);

    // ---- samples ----
    // One sample as floats in the object's read buffer: the pointer stays valid until the next read. Without
    // an out pointer only the buffer is sized and the count returned.
    bool Read(float** values, uint32_t* valueCount, const FbxTickTime& time, int32_t channelIndex = 0);
    bool ReadDoubles(int32_t channelIndex, const FbxTickTime& time, double* buffer, uint32_t pointCount,
                     FbxErrorState* status = nullptr);
    bool ReadFloats(int32_t channelIndex, const FbxTickTime& time, float* buffer, uint32_t pointCount,
                    FbxErrorState* status = nullptr);
    bool ReadInts(int32_t channelIndex, const FbxTickTime& time, int32_t* buffer, uint32_t pointCount,
                  FbxErrorState* status = nullptr);

    bool AddChannel(const char* channelName, int32_t dataType, const char* interpretation, int32_t& channelIndex,
                    FbxErrorState* status = nullptr);
    bool BeginWriteAt(const FbxTickTime& time, FbxErrorState* status = nullptr);
    bool WriteDoubles(int32_t channelIndex, const FbxTickTime& time, const double* buffer, uint32_t pointCount,
                      FbxErrorState* status = nullptr);
    bool WriteFloats(int32_t channelIndex, const FbxTickTime& time, const float* buffer, uint32_t pointCount,
                     FbxErrorState* status = nullptr);
    bool WriteInts(int32_t channelIndex, const FbxTickTime& time, const int32_t* buffer, uint32_t pointCount,
                   FbxErrorState* status = nullptr);
    bool EndWriteAt(FbxErrorState* status = nullptr);

    // ---- PC2 files ----
    int32_t GetPC2SampleCount(FbxErrorState* status = nullptr);
    int32_t GetPC2ValueCount(FbxErrorState* status = nullptr);
    double GetPC2StartFrame(FbxErrorState* status = nullptr);
    bool ReadPC2Sample(uint32_t sampleIndex, double* buffer, uint32_t pointCount, FbxErrorState* status = nullptr);
    bool WritePC2Sample(uint32_t sampleIndex, const double* buffer, FbxErrorState* status = nullptr);

    // ---- conversions (beside the named file; the object's names and format stay) ----
    bool ConvertFromPC2ToMC(int32_t distribution, double frameRate, int32_t binaryFormat = eMCX,
                            FbxErrorState* status = nullptr);
    bool ConvertFromMCToPC2(double frameRate, uint32_t channelIndex, FbxErrorState* status = nullptr);

    FbxTextProperty CacheFile;
    FbxTextProperty CacheFileAbsolutePath;
    FbxIntProperty CacheFileType;

protected:
    friend class FbxObject;
    FbxCache(FbxManager* manager, const char* name);

private:
    // Sizes the read buffer for a sample; false for a zero size or a failed allocation.
    bool EnsureReadBuffer(uint32_t elementSize, uint32_t componentCount, uint32_t pointCount, bool floatArea);
    void ReleaseReadBuffer();
    // The open's path work: the candidate path of the current format (fallback to the relative name when
    // reading); false with "Cache file not found: ..." when neither exists.
    bool ResolveFilePath(bool reading, const char* extension, FbxText& folder, FbxText& baseName, FbxText& absolutePath,
                         FbxErrorState* status) const;

    FbxCacheState* mState = nullptr;
    // The read buffer: the last sample as stored, and as floats when stored otherwise.
    unsigned char* mRawData = nullptr;
    uint64_t mRawCapacity = 0;
    uint32_t mValueCount = 0;
    uint32_t mElementSize = 0;
    uint32_t mComponentCount = 0;
    uint32_t mPointCount = 0;
    float* mFloatData = nullptr;
    uint64_t mFloatCapacity = 0;
};

// The conversion workers: a PC2 file to a Maya cache (folder + base name) and one vector channel of a Maya
// cache to a PC2 file. ticksPerFrame are Maya ticks.
bool PC2ToMayaCache(const char* pc2Path, const char* folder, const char* baseName, bool perFrame,
                    const char* formatWord, int32_t ticksPerFrame);
bool MayaCacheToPC2(const char* pc2Path, const char* folder, const char* baseName, uint32_t channelIndex,
                    int32_t ticksPerFrame);

} // namespace Tessarine::fbx
