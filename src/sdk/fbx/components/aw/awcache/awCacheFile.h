#pragma once
// One Maya point cache on disk: its description, its data files and its channels.
//
// The object names the files (folder + base name + ".xml", + ".mc"/".mcx", + "Frame<q>[Tick<r>].<ext>"), finds
// the frames present on disk, writes a frame of all channels, reads a channel's samples at any time (exact,
// stepped, linear or cubic between samples) and can keep a window of frames in memory. It is reference-counted:
// created with a count of 1, destroyed when release brings the count to 0 or below. Operations answer false (or
// 0) on failure and report nothing, apart from the window's fill report, which goes to the message emitter
// given with setMessageEmitter.

#include "sdk/fbx/components/aw/awString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class awCacheChannel;
class awCacheFileIO;
class FbxMessageEmitter;

class awCacheFile {
public:
    enum CacheType { kNoType = 0, kOneFile = 1, kOneFilePerFrame = 2 };
    static constexpr int32_t kDefaultTimePerFrame = 250;
    static constexpr uint32_t kMinWindowSize = 3;

    awCacheFile();
    virtual ~awCacheFile();

    awCacheFile(const awCacheFile&) = delete;
    awCacheFile& operator=(const awCacheFile&) = delete;

    void ref() { ++fRefCount; }
    // Destroys the object when the count falls to 0 or below; answers the new count.
    int release();

    // Channels. Every operation answers false (or 0) for an index past the channel count.
    bool addChannel(const awWideString& name, const awWideString& interpretation, int dataType, int& index);
    bool findChannel(const awWideString& name, int& index) const;
    int channelCount() const { return static_cast<int>(fChannels.size()); }
    awCacheChannel* channel(int index) const;
    bool channelName(int index, awWideString& name) const;
    bool channelInterpretation(int index, awWideString& interpretation) const;
    int channelDataType(int index) const;
    bool channelSamplingType(int index, int& type) const;
    // Setting irregular loads the channel's sample times from the files first.
    bool setChannelSamplingType(int index, int type);
    // Regular channels only.
    bool channelSamplingRate(int index, int32_t& rate) const;
    bool channelStartTime(int index, int32_t& time) const;
    bool channelEndTime(int index, int32_t& time) const;
    bool channelInterpolation(int index, int& mode) const;
    bool setChannelInterpolation(int index, int mode);
    int sampleCount(int index) const;
    bool sampleTime(int index, int sample, int32_t& time) const;
    bool nextSampleTime(int index, int32_t t, int32_t& next) const;
    // Over all channels.
    bool timeRange(int32_t& start, int32_t& end) const;
    bool nextSampleTimeAll(int32_t t, int32_t& next) const;
    bool previousSampleTimeAll(int32_t t, int32_t& previous) const;

    // Files.
    void setFolder(const awWideString& folder) { fFolder = folder; }
    void setBaseName(const awWideString& baseName) { fBaseName = baseName; }
    const awWideString& folder() const { return fFolder; }
    const awWideString& baseName() const { return fBaseName; }
    int cacheType() const { return fCacheType; }
    void setCacheType(int type) { fCacheType = type; }
    int32_t timePerFrame() const { return fTimePerFrame; }
    // Refuses 0 and below: frame names and tick times divide by it.
    bool setTimePerFrame(int32_t ticks);
    const awWideString& format() const { return fFormat; }
    void setFormat(const awWideString& format) { fFormat = format; }
    awWideString descriptionFileName() const;
    awWideString dataFileName() const;
    awWideString frameFileName(int32_t t) const;
    int fileCount() const;
    bool fileName(int number, awWideString& name) const;
    // The times of the frame files found in the folder, within the channels' range, in listing order.
    bool frameTimesOnDisk(std::vector<int32_t>& times) const;
    // Takes the I/O object over (null refuses). With one file per frame the old one is deleted and all
    // channels' sample times are then loaded; other cache types refuse it unless none is attached yet.
    bool setIO(awCacheFileIO* io);
    awCacheFileIO* io() const { return fIO.get(); }
    // Why the last readDescription refused the description ("element cacheType at line 2: no Type attribute").
    const std::string& descriptionError() const { return fDescriptionError; }

    // Frames.
    bool beginFrame(int32_t t);
    bool writeChannel(int index, int32_t t, const void* values, uint32_t count);
    bool endFrame();
    bool storeDouble(int index, int32_t t, double value);
    bool readDouble(int index, int32_t t, double& value);
    // The element count of the channel's sample at the time (exact or, when `interpolate`, the neighbour's).
    bool readSampleCount(int index, int32_t t, uint32_t& count, bool interpolate = true);
    // Reads `count` elements. A sample of another count is not read: its count comes back in `count`.
    bool readChannel(int index, int32_t t, void* values, uint32_t& count, bool interpolate);
    bool hasData(int index, int32_t t) const;
    bool loadSampleTimes();
    // Channels the description names with an unknown type (a float array is described as "UnknownData") take
    // the type of their first sample's data chunk.
    bool resolveUnknownTypes();
    bool loadChannelTimes(int index);
    bool readDescription();
    bool writeDescription() const;
    bool copyChannelsTo(awCacheFile& other) const;
    bool copySample(int index, int32_t t, awCacheFile& destination, int destinationIndex, int option);
    const std::vector<awWideString>& extras() const { return fExtras; }
    void addExtra(const awWideString& text) { fExtras.push_back(text); }

    bool inMemory() const { return fInMemory; }
    void setInMemory(bool on) { fInMemory = on; }
    bool fetchFlag() const { return fFetch; }
    // Stores the flag and loads all channels' sample times.
    bool setFetchFlag(bool flag);

    // Memory window.
    uint32_t windowSize() const { return fWindowSize; }
    void setWindowSize(uint32_t frames);
    uint32_t shrinkWindow();
    void setWindowTime(int32_t t);
    bool windowInUse() const { return fWindowInUse; }
    bool windowFrames(std::vector<int32_t>& frames) const;
    bool nextTimeToLoad(int32_t& t) const;
    bool loadFrame(int32_t t);
    void setFillReport(bool on) { fFillReport = on; }
    void setMessageEmitter(FbxMessageEmitter* emitter) { fEmitter = emitter; }

private:
    bool readExact(awCacheChannel& ch, int32_t t, void* values, uint32_t& count);
    bool readInterpolated(awCacheChannel& ch, int32_t t, void* values, uint32_t& count);
    bool positionAt(awCacheFileIO& io, int32_t t);
    bool countAt(awCacheChannel& ch, int32_t t, uint32_t& count);
    bool readArray(awCacheFileIO& io, int dataType, void* values, uint32_t count);
    bool writeArray(awCacheFileIO& io, int dataType, const void* values, uint32_t count);

    std::unique_ptr<awCacheFileIO> fIO;
    std::unique_ptr<awCacheFileIO> fWindowIO;
    int fCacheType = kNoType;
    bool fInMemory = false;
    awWideString fFolder;
    awWideString fBaseName;
    awWideString fFormat;
    int32_t fTimePerFrame = kDefaultTimePerFrame;
    bool fFetch = false;
    std::vector<awWideString> fExtras;
    std::vector<std::unique_ptr<awCacheChannel>> fChannels;
    int fRefCount = 1;
    uint32_t fWindowSize = kMinWindowSize;
    int32_t fWindowTime = 0;
    bool fWindowInUse = false;
    bool fFillReport = false;
    FbxMessageEmitter* fEmitter = nullptr;
    bool fFrameOpen = false;
    int32_t fFrameTime = 0;
    std::string fDescriptionError;
};

} // namespace Tessarine::fbx
