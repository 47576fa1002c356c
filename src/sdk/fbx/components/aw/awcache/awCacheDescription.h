#pragma once
// The XML description of a Maya point cache: layout (one file or one file per frame), data format, time step,
// time range, version, extra texts and channels. Read and written through libxml2; root element
// "Vodoravo_Cache_File" (reading also takes "Alias_Cache_File"). Numbers are read and written without the C
// locale. A description whose TimePerFrame is 0 or below is refused; one without it takes 250 ticks.

#include "sdk/fbx/components/aw/awString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class awCacheDescription {
public:
    enum CacheType { kOneFile = 1, kOneFilePerFrame = 2 };
    static constexpr int32_t kDefaultTimePerFrame = 250;
    // Descriptions are small; a larger file is refused before it is read.
    static constexpr int64_t kMaxFileSize = int64_t(64) << 20;

    awCacheDescription() = default;
    explicit awCacheDescription(const awWideString& fileName) : fFileName(fileName) {}
    virtual ~awCacheDescription() = default;

    void setFileName(const awWideString& name) { fFileName = name; }
    const awWideString& fileName() const { return fFileName; }

    // True when the whole description was read; values read before a failure stay.
    bool read();
    // False before anything is saved when the cache type, a sampling type or the time per frame is invalid.
    bool write() const;
    // The description as XML text (what write saves).
    bool toText(std::string& text) const;
    // Reads from XML text in memory.
    bool readText(const char* text, size_t length);

    int cacheType() const { return fCacheType; }
    void setCacheType(int type) { fCacheType = type; }
    const awWideString& version() const { return fVersion; }
    void setVersion(const awWideString& version) { fVersion = version; }
    const awWideString& format() const { return fFormat; }
    void setFormat(const awWideString& format) { fFormat = format; }
    int32_t timePerFrame() const { return fTimePerFrame; }
    void setTimePerFrame(int32_t ticks) { fTimePerFrame = ticks; }
    bool hasRange() const { return fHasRange; }
    int32_t startTime() const { return fStart; }
    int32_t endTime() const { return fEnd; }
    void setRange(int32_t start, int32_t end);
    void addExtra(const awWideString& text) { fExtras.push_back(text); }
    const std::vector<awWideString>& extras() const { return fExtras; }

    void addChannel(const awWideString& name, int dataType, const awWideString& interpretation, int samplingType,
                    int32_t rate, int32_t start, int32_t end);
    int channelCount() const { return static_cast<int>(fChannels.size()); }
    bool channelName(int index, awWideString& name) const;
    bool channelInterpretation(int index, awWideString& interpretation) const;
    // Past the channels: type 0, sampling 1, rate, start and end -1.
    int channelDataType(int index) const;
    int channelSamplingType(int index) const;
    int32_t channelSamplingRate(int index) const;
    int32_t channelStartTime(int index) const;
    int32_t channelEndTime(int index) const;

    static int dataTypeFromName(const char* name);
    static const char* dataTypeName(int dataType);

    // Why the last read refused the description: the element, its line and the reason ("element cacheType at
    // line 2: no Type attribute"); empty when nothing was.
    const std::string& error() const { return fError; }

private:
    bool fail(long line, const std::string& element, const std::string& why);
    struct Channel {
        awWideString name;
        int dataType = 0;
        awWideString interpretation;
        int samplingType = 1;
        int32_t rate = 0;
        int32_t start = 0;
        int32_t end = 0;
    };
    bool readDocument(void* document);

    awWideString fFileName;
    std::vector<Channel> fChannels;
    awWideString fVersion;
    std::vector<awWideString> fExtras;
    int fCacheType = kOneFilePerFrame;
    int32_t fStart = 0;
    int32_t fEnd = 0;
    int32_t fTimePerFrame = kDefaultTimePerFrame;
    bool fHasRange = false;
    awWideString fFormat = awWideString(u"mcc");
    std::string fError;
};

} // namespace Tessarine::fbx
