/*
 * Keeps the channels of a point cache with their sample times and held samples, and moves samples
 * between callers, data files and other caches. Channels come from readDescription or addChannel,
 * and setIO attaches the reader or writer. Writing goes beginFrame, writeChannel for the channels,
 * endFrame; reading goes through readChannel, which tries the exact time first and may then blend
 * the neighbours. positionAt hides whether the frames share one file or have one each. The window
 * methods choose frames around a current time and load them through a reader of their own.
 */
#include "sdk/fbx/components/aw/awcache/awCacheFile.h"

#include "sdk/fbx/components/aw/awcache/awCacheChannel.h"
#include "sdk/fbx/components/aw/awcache/awCacheDescription.h"
#include "sdk/fbx/components/aw/awcache/awCacheFileIffIO.h"
#include "sdk/fbx/components/aw/awFile.h"
#include "sdk/fbx/components/aw/awFileResult.h"
#include "sdk/fbx/core/FbxLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace Tessarine::fbx {

namespace {

// The most frame files a cache counts or names; a description may claim a grid of billions of times.
constexpr int kMaxFrameFiles = 1 << 20;

// The buffer holds the longest 64-bit value, which takes 20 characters.
std::string decimal(int64_t value)
{
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

awWideString utf8(const std::string& text) { return awWideString(text.c_str(), awEncoding::Utf8); }

// A decimal number at the start of the text, stopping at the first character that is not a digit ("12.mc"
// reads 12); a leading '-' is taken so that the names written for negative times read back.
int64_t leadingNumber(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping just past 2^40 keeps the sum within 64 bits however many digits a file name
        // carries; 2^40 is already far above a 32-bit time.
        if (value > (int64_t(1) << 40)) break;
    }
    return negative ? -value : value;
}

// A zeroed block of that many bytes; false instead of an exception when memory runs out.
bool allocate(std::vector<uint8_t>& block, size_t bytes)
{
    try {
        block.assign(bytes, 0);
        return true;
    } catch (...) {
        // The block is left empty, which readInterpolated uses to tell that an outer sample is not
        // there.
        block.clear();
        return false;
    }
}

// Casting a double that does not fit an int32_t is undefined in C++, so the limits are tested
// first; NaN, the one value unequal to itself, becomes 0. Values in range lose their fraction:
// 1.75 gives 1 and -1.75 gives -1.
int32_t clampToInt32(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Numbers of one element's components by data type and whether they are doubles, floats or integers.
size_t componentCount(int dataType, uint32_t count)
{
    // Vector types hold three numbers per element, so 10 elements of type 6 are 30 floats. An
    // unknown type gives 0, and the blends then have nothing to do.
    switch (dataType) {
    case 1: return 1;
    case 2: case 4: case 5: return count;
    case 3: case 6: return size_t(count) * 3;
    default: return 0;
    }
}

// u runs from 0 at a to 1 at b: 4 and 8 with u = 0.25 give 4 * 0.75 + 8 * 0.25 = 5. Floats and
// integers are blended in double and converted at the end. n counts single numbers, as
// componentCount gives them, not elements.
void blendLinear(int dataType, size_t n, const void* a, const void* b, double u, void* out)
{
    if (dataType == 1 || dataType == 2 || dataType == 3) {
        const double* x = static_cast<const double*>(a);
        const double* y = static_cast<const double*>(b);
        double* o = static_cast<double*>(out);
        for (size_t i = 0; i < n; ++i) o[i] = x[i] * (1.0 - u) + y[i] * u;
    } else if (dataType == 5 || dataType == 6) {
        const float* x = static_cast<const float*>(a);
        const float* y = static_cast<const float*>(b);
        float* o = static_cast<float*>(out);
        for (size_t i = 0; i < n; ++i) o[i] = static_cast<float>(double(x[i]) * (1.0 - u) + double(y[i]) * u);
    } else if (dataType == 4) {
        const int32_t* x = static_cast<const int32_t*>(a);
        const int32_t* y = static_cast<const int32_t*>(b);
        int32_t* o = static_cast<int32_t*>(out);
        for (size_t i = 0; i < n; ++i) o[i] = clampToInt32(double(x[i]) * (1.0 - u) + double(y[i]) * u);
    }
}

// The curve passes through p1 at u = 0 and p2 at u = 1, while p0 and p3 only shape the slopes. It
// can leave the span of its samples: 0, 10, 10, 0 at u = 0.5 give 0.5 * (20 + 5 - 2.5) = 11.25.
template <typename R>
R catmullRom(R p0, R p1, R p2, R p3, R u)
{
    return R(0.5) * (R(2) * p1 + (p2 - p0) * u + (R(2) * p0 - R(5) * p1 + R(4) * p2 - p3) * u * u +
                     (R(3) * p1 - p0 - R(3) * p2 + p3) * u * u * u);
}

// s1 and s2 enclose the wanted time, s0 and s3 lie outside them. Integer results go through
// clampToInt32 because the curve can overshoot its samples and so pass the 32-bit limits.
void blendCubic(int dataType, size_t n, const void* s0, const void* s1, const void* s2, const void* s3, double u,
                void* out)
{
    if (dataType == 1 || dataType == 2 || dataType == 3) {
        const double* p0 = static_cast<const double*>(s0);
        const double* p1 = static_cast<const double*>(s1);
        const double* p2 = static_cast<const double*>(s2);
        const double* p3 = static_cast<const double*>(s3);
        double* o = static_cast<double*>(out);
        for (size_t i = 0; i < n; ++i) o[i] = catmullRom<double>(p0[i], p1[i], p2[i], p3[i], u);
    } else if (dataType == 5 || dataType == 6) {
        const float* p0 = static_cast<const float*>(s0);
        const float* p1 = static_cast<const float*>(s1);
        const float* p2 = static_cast<const float*>(s2);
        const float* p3 = static_cast<const float*>(s3);
        float* o = static_cast<float*>(out);
        for (size_t i = 0; i < n; ++i) o[i] = catmullRom<float>(p0[i], p1[i], p2[i], p3[i], float(u));
    } else if (dataType == 4) {
        const int32_t* p0 = static_cast<const int32_t*>(s0);
        const int32_t* p1 = static_cast<const int32_t*>(s1);
        const int32_t* p2 = static_cast<const int32_t*>(s2);
        const int32_t* p3 = static_cast<const int32_t*>(s3);
        int32_t* o = static_cast<int32_t*>(out);
        for (size_t i = 0; i < n; ++i)
            o[i] = clampToInt32(catmullRom<float>(float(p0[i]), float(p1[i]), float(p2[i]), float(p3[i]), float(u)));
    }
}

} // namespace

awCacheFile::awCacheFile() : fFormat(u"mcc") {}

awCacheFile::~awCacheFile() = default;

// The count is taken into a local because the object may be gone by the return. Once 0 comes back,
// the caller must not touch the cache again.
int awCacheFile::release()
{
    const int count = --fRefCount;
    if (count <= 0) delete this;
    return count;
}

// The index methods below rely on this null for a bad index. The cache owns the channel, and the
// pointer dies when readDescription replaces the channels.
awCacheChannel* awCacheFile::channel(int index) const
{
    return index < 0 || index >= channelCount() ? nullptr : fChannels[size_t(index)].get();
}

// Names are kept unique because findChannel stops at the first match and samples in the data files
// are found by channel name. index is set only when the channel was added.
bool awCacheFile::addChannel(const awWideString& name, const awWideString& interpretation, int dataType, int& index)
{
    int existing = 0;
    if (findChannel(name, existing)) return false;
    fChannels.push_back(std::make_unique<awCacheChannel>(name, interpretation, dataType));
    index = channelCount() - 1;
    return true;
}

bool awCacheFile::findChannel(const awWideString& name, int& index) const
{
    for (size_t i = 0; i < fChannels.size(); ++i) {
        if (fChannels[i]->nameEquals(name)) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool awCacheFile::channelName(int index, awWideString& name) const
{
    const awCacheChannel* ch = channel(index);
    if (ch == nullptr) return false;
    name = ch->name();
    return true;
}

bool awCacheFile::channelInterpretation(int index, awWideString& interpretation) const
{
    const awCacheChannel* ch = channel(index);
    if (ch == nullptr) return false;
    interpretation = ch->interpretation();
    return true;
}

int awCacheFile::channelDataType(int index) const
{
    const awCacheChannel* ch = channel(index);
    return ch == nullptr ? 0 : ch->dataType();
}

bool awCacheFile::channelSamplingType(int index, int& type) const
{
    const awCacheChannel* ch = channel(index);
    if (ch == nullptr) return false;
    type = ch->samplingType();
    return true;
}

// Asking for the present type changes nothing and scans nothing. Going to irregular needs the real
// times, so the data files are searched at once; if that fails the result is false, but the
// channel is already irregular.
bool awCacheFile::setChannelSamplingType(int index, int type)
{
    awCacheChannel* ch = channel(index);
    if (ch == nullptr || (type != awCacheChannel::kRegular && type != awCacheChannel::kIrregular)) return false;
    if (type == ch->samplingType()) return true;
    ch->setSamplingType(type);
    if (type == awCacheChannel::kIrregular) return loadChannelTimes(index);
    return true;
}

// A rate has a meaning only for regular sampling, so an irregular channel returns false and leaves
// rate alone.
bool awCacheFile::channelSamplingRate(int index, int32_t& rate) const
{
    const awCacheChannel* ch = channel(index);
    if (ch == nullptr || ch->samplingType() != awCacheChannel::kRegular) return false;
    rate = ch->samplingRate();
    return true;
}

bool awCacheFile::channelStartTime(int index, int32_t& time) const
{
    const awCacheChannel* ch = channel(index);
    if (ch == nullptr) return false;
    time = ch->startTime();
    return true;
}

bool awCacheFile::channelEndTime(int index, int32_t& time) const
{
    const awCacheChannel* ch = channel(index);
    if (ch == nullptr) return false;
    time = ch->endTime();
    return true;
}

bool awCacheFile::channelInterpolation(int index, int& mode) const
{
    const awCacheChannel* ch = channel(index);
    if (ch == nullptr) return false;
    mode = ch->interpolation();
    return true;
}

// The limits matter because readInterpolated treats a mode that is not none, previous, next or
// linear as cubic.
bool awCacheFile::setChannelInterpolation(int index, int mode)
{
    awCacheChannel* ch = channel(index);
    if (ch == nullptr || mode < 0 || mode > 4) return false;
    ch->setInterpolation(mode);
    return true;
}

int awCacheFile::sampleCount(int index) const
{
    const awCacheChannel* ch = channel(index);
    return ch == nullptr ? 0 : ch->sampleCount();
}

bool awCacheFile::sampleTime(int index, int sample, int32_t& time) const
{
    const awCacheChannel* ch = channel(index);
    return ch != nullptr && ch->sampleTime(sample, time);
}

bool awCacheFile::nextSampleTime(int index, int32_t t, int32_t& next) const
{
    const awCacheChannel* ch = channel(index);
    return ch != nullptr && ch->nextSampleTime(t, next);
}

// The span over the channels that have samples: 0 to 1000 and 250 to 2000 give 0 to 2000. When all
// are empty, start and end are not written, so callers preset them or check the result.
bool awCacheFile::timeRange(int32_t& start, int32_t& end) const
{
    bool any = false;
    for (const auto& ch : fChannels) {
        if (ch->isEmpty()) continue;
        if (!any || ch->startTime() < start) start = ch->startTime();
        if (!any || ch->endTime() > end) end = ch->endTime();
        any = true;
    }
    return any;
}

// The earliest of the channels' next times. t is passed by value, so a caller may give the same
// variable for t and next, and the walks in fileCount, fileName and windowFrames do.
bool awCacheFile::nextSampleTimeAll(int32_t t, int32_t& next) const
{
    bool any = false;
    for (const auto& ch : fChannels) {
        int32_t n = 0;
        if (ch->nextSampleTime(t, n) && (!any || n < next)) {
            next = n;
            any = true;
        }
    }
    return any;
}

// The mirror of nextSampleTimeAll: the latest of the channels' previous times.
bool awCacheFile::previousSampleTimeAll(int32_t t, int32_t& previous) const
{
    bool any = false;
    for (const auto& ch : fChannels) {
        int32_t p = 0;
        if (ch->previousSampleTime(t, p) && (!any || p > previous)) {
            previous = p;
            any = true;
        }
    }
    return any;
}

// Steps of 0 or below are refused because frameFileName divides by the step and
// awCacheDescription::toText rejects them.
bool awCacheFile::setTimePerFrame(int32_t ticks)
{
    if (ticks <= 0) return false;
    fTimePerFrame = ticks;
    return true;
}

// The names are joined as they are, here and in the data file names, so fFolder has to end with
// its separator unless it is empty.
awWideString awCacheFile::descriptionFileName() const { return fFolder + fBaseName + u".xml"; }

namespace {
// The attached I/O object decides, since it knows what it writes. Without one the format does: mcx
// gives "mcx", and other formats give "mc".
awWideString extensionOf(const awCacheFileIO* io, const awWideString& format)
{
    if (io != nullptr) return io->extension();
    return format == awWideString(u"mcx") ? awWideString(u"mcx") : awWideString(u"mc");
}
} // namespace

awWideString awCacheFile::dataFileName() const
{
    return fFolder + fBaseName + u"." + extensionOf(fIO.get(), fFormat);
}

awWideString awCacheFile::frameFileName(int32_t t) const
{
    // Quotient and remainder truncate toward zero; a time that is not a whole frame gets its remainder as a
    // "Tick" part, negative for negative times, so that every time has a name of its own.
    const int32_t q = fTimePerFrame > 0 ? t / fTimePerFrame : 0;
    const int32_t r = fTimePerFrame > 0 ? t % fTimePerFrame : 0;
    // With 250 ticks per frame, 500 gives "Frame2.", 600 gives "Frame2Tick100." and -100 gives
    // "Frame0Tick-100.". frameTimesOnDisk takes these names apart again, so both have to change
    // together.
    std::string name = "Frame" + decimal(q);
    if (r != 0) name += "Tick" + decimal(r);
    name += ".";
    return fFolder + fBaseName + utf8(name) + extensionOf(fIO.get(), fFormat);
}

// The description counts as a file too: a one-file cache has 2, and a cache with a file for each
// of the times 0, 250 and 500 has 4. Without samples, or without a file layout, the answer is 0.
int awCacheFile::fileCount() const
{
    if (fCacheType == kOneFile) return 2;
    if (fCacheType != kOneFilePerFrame) return 0;
    int32_t start = 0, end = 0;
    if (!timeRange(start, end)) return 0;
    int count = 1;
    for (int32_t t = start; count < kMaxFrameFiles; ++count)
        if (!nextSampleTimeAll(t, t)) break;
    return 1 + count;
}

// Numbers follow the order of fileCount: 0 is the description, and the data files start at 1 in
// time order. With samples at 0, 250 and 500, number 3 steps twice from the start and names the
// file of 500. Each call walks from the start again.
bool awCacheFile::fileName(int number, awWideString& name) const
{
    if (number < 0) return false;
    if (number == 0) {
        name = descriptionFileName();
        return true;
    }
    if (fCacheType == kOneFile) {
        if (number != 1) return false;
        name = dataFileName();
        return true;
    }
    if (fCacheType != kOneFilePerFrame) return false;
    int32_t t = 0, end = 0;
    if (!timeRange(t, end)) return false;
    for (int i = 1; i < number; ++i)
        if (!nextSampleTimeAll(t, t)) return false;
    name = frameFileName(t);
    return true;
}

bool awCacheFile::frameTimesOnDisk(std::vector<int32_t>& times) const
{
    times.clear();
    // The folder's entries through the file layer's local transport ("." and ".." are not names of frames).
    awFile directory(fFolder.isEmpty() ? awWideString(u".") : fFolder);
    awFileResult result;
    awFileNameArray entries;
    if (!directory.isValid() || directory.list(result, entries, 0).failed()) return false;
    int32_t start = 0, end = 0;
    const bool ranged = timeRange(start, end);
    const std::string prefix = std::string(fBaseName.utf8Text()) + "Frame";
    // With base name "ball" and 250 ticks, "ballFrame2Tick100.mc" leaves "2Tick100.mc", which
    // splits into frame 2 and 100 ticks, so t = 2 * 250 + 100 = 600. Times are collected in
    // listing order and extensions are not compared; loadChannelTimes opens the file of each time
    // before it counts.
    for (const awWideString& entry : entries) {
        const std::string name = entry.utf8Text();
        if (name == "." || name == ".." || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t tick = rest.find("Tick");
        const int64_t frame = leadingNumber(rest.substr(0, tick));
        const int64_t ticks = tick == std::string::npos ? 0 : leadingNumber(rest.substr(tick + 4));
        const int64_t t = frame * fTimePerFrame + ticks;
        // Tested in 64 bits before the cast, so a time that does not fit is left out and does not
        // wrap to another one.
        if (t < INT32_MIN || t > INT32_MAX) continue;
        if (ranged && (t < start || t > end)) continue;
        if (times.size() >= size_t(kMaxFrameFiles)) break;
        times.push_back(static_cast<int32_t>(t));
    }
    return true;
}

// The cache owns io from the reset on. A refusal before that leaves it with the caller, but a
// false from loadSampleTimes comes when the cache already holds it. Only a cache with one file per
// frame may change an I/O object it already has.
bool awCacheFile::setIO(awCacheFileIO* io)
{
    if (io == nullptr) return false;
    if (fIO && fCacheType != kOneFilePerFrame) return false;
    fIO.reset(io);
    // The window's reader goes as well; loadFrame makes a new one when it next needs it.
    fWindowIO.reset();
    if (fCacheType == kOneFilePerFrame) return loadSampleTimes();
    return true;
}

// Starts the group that writeChannel fills and endFrame closes; frames do not nest. With one file
// per frame the file is opened here and its header carries t as both start and end. With one file
// the file must already be open, and the time is written inside the group.
bool awCacheFile::beginFrame(int32_t t)
{
    if (!fIO || fFrameOpen) return false;
    if (fCacheType == kOneFilePerFrame) {
        if (!fIO->open(frameFileName(t)) || !fIO->writeHeader(awWideString(u"0.1"), t, t)) {
            fIO->close();
            return false;
        }
    }
    if (!fIO->beginChannelGroup()) return false;
    if (fCacheType == kOneFile && !fIO->writeTime(t)) return false;
    // Set only after the steps above succeeded, so after a failed start writeChannel still refuses
    // data for a cache with files.
    fFrameOpen = true;
    fFrameTime = t;
    return true;
}

// count is in elements, so a vector array holds three numbers for each. Type 1 has no case because
// single doubles go through storeDouble and stay in memory. A null pointer is accepted only for an
// empty array.
bool awCacheFile::writeArray(awCacheFileIO& io, int dataType, const void* values, uint32_t count)
{
    if (count != 0 && values == nullptr) return false;
    switch (dataType) {
    case 2: return io.writeDoubleArray(static_cast<const double*>(values), count);
    case 3: return io.writeDoubleVectorArray(static_cast<const double*>(values), count);
    case 4: return io.writeIntArray(static_cast<const int32_t*>(values), count);
    case 5: return io.writeFloatArray(static_cast<const float*>(values), count);
    case 6: return io.writeFloatVectorArray(static_cast<const float*>(values), count);
    default: return false;
    }
}

// The mirror of writeArray. values must have room for count elements of the given type, which
// callers make sure of by asking for the size first.
bool awCacheFile::readArray(awCacheFileIO& io, int dataType, void* values, uint32_t count)
{
    switch (dataType) {
    case 2: return io.readDoubleArray(static_cast<double*>(values), count);
    case 3: return io.readDoubleVectorArray(static_cast<double*>(values), count);
    case 4: return io.readIntArray(static_cast<int32_t*>(values), count);
    case 5: return io.readFloatArray(static_cast<float*>(values), count);
    case 6: return io.readFloatVectorArray(static_cast<float*>(values), count);
    default: return false;
    }
}

// A cache without a file layout needs no open frame and is done once its memory is updated.
// Otherwise t must be the time given to beginFrame, since the file takes its time from there.
// Samples are held only when fInMemory is set; if not, just the time is noted.
bool awCacheFile::writeChannel(int index, int32_t t, const void* values, uint32_t count)
{
    awCacheChannel* ch = channel(index);
    if (ch == nullptr) return false;
    if (fCacheType != kNoType && (!fFrameOpen || t != fFrameTime || !fIO)) return false;
    if (fInMemory) {
        if (!ch->storeSample(values, count, t, true)) return false;
    } else if (!ch->addSampleTime(t)) {
        return false;
    }
    if (fCacheType == kNoType) return true;
    return fIO->writeChannelName(ch->name()) && writeArray(*fIO, ch->dataType(), values, count);
}

bool awCacheFile::endFrame()
{
    if (!fIO || !fFrameOpen) return false;
    // Cleared before the writes, so a failing end does not block the next beginFrame.
    fFrameOpen = false;
    bool ok = fIO->endChannelGroup();
    // close stands first in the expression so that the file is closed even when ending the group
    // failed.
    if (fCacheType == kOneFilePerFrame) ok = fIO->close() && ok;
    return ok;
}

// Single doubles are held in memory only, so a cache that is not in memory refuses them.
bool awCacheFile::storeDouble(int index, int32_t t, double value)
{
    awCacheChannel* ch = channel(index);
    return fInMemory && ch != nullptr && ch->dataType() == 1 && ch->storeDouble(value, t);
}

bool awCacheFile::readDouble(int index, int32_t t, double& value)
{
    awCacheChannel* ch = channel(index);
    return ch != nullptr && ch->dataType() == 1 && ch->getDouble(t, value);
}

// Brings io to the channel group of time t, ready for findChannel or readChannelName. With one
// file per frame each call opens the file of t; the one data file is opened once and then
// searched. A search that ends at another time counts as a miss.
bool awCacheFile::positionAt(awCacheFileIO& io, int32_t t)
{
    if (fCacheType == kOneFilePerFrame) return io.open(frameFileName(t)) && io.findChannelGroup();
    if (fCacheType != kOneFile) return false;
    if (!io.isOpen() && !io.open(dataFileName())) return false;
    int32_t found = 0;
    return io.findTime(t, found) && found == t;
}

namespace {
enum class ReadResult { Ok, Missing, CountDiffers };
}

// Reads the sample at exactly t. The count of a sample of another size comes back in `count`.
bool awCacheFile::readExact(awCacheChannel& ch, int32_t t, void* values, uint32_t& count)
{
    // count is both the size of the caller's array and an answer. False with count unchanged means
    // there is no readable sample at t; false with a new count means the sample has another size.
    // With 100 passed in and 120 held, count becomes 120 and values is not filled.
    if (ch.isEmpty() || t < ch.startTime() || t > ch.endTime()) return false;
    const void* block = nullptr;
    uint32_t held = 0;
    if (ch.getSample(t, block, held)) {
        if (held != count) {
            count = held;
            return false;
        }
        return ch.copySample(values, count, t);
    }
    // Past this point the sample has to come from the file. Caches held in memory have no more to
    // offer, and single doubles are never read from one.
    if (fInMemory || !fIO || ch.dataType() == 1) return false;
    if (!positionAt(*fIO, t) || !fIO->findChannel(ch.name())) return false;
    const uint32_t size = fIO->readSize();
    // A size of 0 is a valid empty array, so whether the size was read at all is asked separately.
    if (!fIO->sizeRead()) return false;
    if (size != count) {
        count = size;
        return false;
    }
    return readArray(*fIO, ch.dataType(), values, count);
}

// Uses the same two meanings of false as readExact. Times at or outside the ends take the first or
// last sample as it is, so no value is extrapolated.
bool awCacheFile::readInterpolated(awCacheChannel& ch, int32_t t, void* values, uint32_t& count)
{
    if (ch.isEmpty() || ch.interpolation() == awCacheChannel::kNone) return false;
    if (t <= ch.startTime()) return readExact(ch, ch.startTime(), values, count);
    if (t >= ch.endTime()) return readExact(ch, ch.endTime(), values, count);
    const size_t bytes = size_t(count) * awCacheChannel::elementSize(ch.dataType());
    const size_t n = componentCount(ch.dataType(), count);
    // The second round is there for a regular channel whose computed neighbour turned out to be
    // missing; the step at the end of the loop prepares it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int32_t t0 = 0, t1 = 0;
        const bool h0 = ch.previousSampleTime(t, t0);
        const bool h1 = ch.nextSampleTime(t, t1);
        bool ok = false;
        uint32_t c = count;
        if (ch.interpolation() == awCacheChannel::kPrevious) {
            ok = h0 && readExact(ch, t0, values, c);
        } else if (ch.interpolation() == awCacheChannel::kNext) {
            ok = h1 && readExact(ch, t1, values, c);
        } else if (h0 && h1 && t1 > t0) {
            // The neighbour's count first: blocks are sized for the caller's count only when the samples have it.
            uint32_t c0 = count;
            if (countAt(ch, t0, c0) && c0 != count) {
                count = c0;
                return false;
            }
            std::vector<uint8_t> a, b;
            if (!allocate(a, bytes) || !allocate(b, bytes)) return false;
            uint32_t ca = count, cb = count;
            ok = readExact(ch, t0, a.data(), ca) && readExact(ch, t1, b.data(), cb);
            // When a neighbour could not be read because of its size, that size goes into c and is
            // handed back below instead of a second attempt.
            if (!ok && (ca != count || cb != count)) c = ca != count ? ca : cb;
            // The differences are taken in 64 bits because two 32-bit times can lie further apart
            // than 32 bits hold. With samples at 0 and 250, t = 100 gives u = 0.4.
            const double u = double(int64_t(t) - t0) / double(int64_t(t1) - t0);
            if (ok && ch.interpolation() == awCacheChannel::kLinear) {
                blendLinear(ch.dataType(), n, a.data(), b.data(), u, values);
            } else if (ok) {
                // The outer samples are optional. If one is absent, unreadable or of another size,
                // its block stays empty and the nearer sample stands in for it, so the cubic blend
                // also works in the first and last interval.
                std::vector<uint8_t> p0, p3;
                int32_t tb = 0, ta = 0;
                uint32_t cp = count;
                if (ch.previousSampleTime(t0, tb)) {
                    if (!allocate(p0, bytes) || !readExact(ch, tb, p0.data(), cp)) p0.clear();
                }
                cp = count;
                if (ch.nextSampleTime(t1, ta)) {
                    if (!allocate(p3, bytes) || !readExact(ch, ta, p3.data(), cp)) p3.clear();
                }
                blendCubic(ch.dataType(), n, p0.empty() ? a.data() : p0.data(), a.data(), b.data(),
                           p3.empty() ? b.data() : p3.data(), u, values);
            }
        }
        if (ok) return true;
        if (c != count) {
            count = c;
            return false;
        }
        // A regular channel may have holes the description does not show: learn its real times and try again.
        if (attempt > 0 || ch.samplingType() != awCacheChannel::kRegular) return false;
        // For example, a channel with rate 250 from 0 to 1000 has no sample at 500. A linear read
        // at 600 fails on 500, the scan finds the real times, and the second round blends 250 and
        // 750 with u = 350 / 500 = 0.7. The channel stays irregular from then on.
        int index = -1;
        if (!findChannel(ch.name(), index)) return false;
        ch.setSamplingType(awCacheChannel::kIrregular);
        if (!loadChannelTimes(index) || ch.isEmpty()) return false;
    }
    return false;
}

// An exact sample wins over blending. If the size differs, count gets the real one and the caller
// can enlarge its array and call again, so a wrong size never falls through to interpolation.
bool awCacheFile::readChannel(int index, int32_t t, void* values, uint32_t& count, bool interpolate)
{
    awCacheChannel* ch = channel(index);
    if (ch == nullptr || (count != 0 && values == nullptr)) return false;
    uint32_t c = count;
    if (readExact(*ch, t, values, c)) return true;
    if (c != count) {
        count = c;
        return false;
    }
    if (!interpolate) return false;
    return readInterpolated(*ch, t, values, count);
}

// Finds a time whose sample gives the size for a later readChannel: t itself, the nearer end when
// t lies outside, or else the sample before t. Without interpolate only a sample at t will do.
bool awCacheFile::readSampleCount(int index, int32_t t, uint32_t& count, bool interpolate)
{
    awCacheChannel* ch = channel(index);
    if (ch == nullptr || ch->isEmpty()) return false;
    int32_t at = t;
    if (t < ch->startTime() || t > ch->endTime() || !ch->hasSampleTime(t)) {
        if (!interpolate) return false;
        if (t <= ch->startTime())
            at = ch->startTime();
        else if (t >= ch->endTime())
            at = ch->endTime();
        else if (!ch->previousSampleTime(t, at))
            return false;
    }
    return countAt(*ch, at, count);
}

// Reads just the size from the file and leaves the values, so a caller can allocate before the
// real read. A single double is always one element and needs no file access.
bool awCacheFile::countAt(awCacheChannel& ch, int32_t t, uint32_t& count)
{
    const void* block = nullptr;
    if (ch.getSample(t, block, count)) return true;
    if (fInMemory || !fIO) return false;
    if (ch.dataType() == 1) {
        count = 1;
        return true;
    }
    if (!positionAt(*fIO, t) || !fIO->findChannel(ch.name())) return false;
    const uint32_t size = fIO->readSize();
    if (!fIO->sizeRead()) return false;
    count = size;
    return true;
}

// In memory the sample itself has to be held. Otherwise a known sample time is enough, and the
// file is not opened to confirm it.
bool awCacheFile::hasData(int index, int32_t t) const
{
    const awCacheChannel* ch = channel(index);
    if (ch == nullptr) return false;
    if (fInMemory) return ch->findSample(t) >= 0;
    return ch->hasSampleTime(t);
}

// Works only for irregular channels whose times are still empty. Others return true at once, so
// calling it again costs nothing but does not refresh a list either.
bool awCacheFile::loadChannelTimes(int index)
{
    awCacheChannel* ch = channel(index);
    if (ch == nullptr) return false;
    if (ch->samplingType() != awCacheChannel::kIrregular || !ch->times().empty()) return true;
    // Scanned through an I/O object of its own, so the attached one keeps its place (or its file being written).
    awCacheFileIffIO io(awCacheFileIO::kRead, fFormat);
    if (fCacheType == kOneFilePerFrame) {
        std::vector<int32_t> times;
        if (!frameTimesOnDisk(times)) return false;
        for (int32_t t : times) {
            // A file that does not open or lacks this channel is simply passed over; only a time
            // the channel refuses ends the scan with false.
            if (io.open(frameFileName(t)) && io.findChannelGroup() && io.findChannel(ch->name()) &&
                !ch->addSampleTime(t))
                return false;
            io.close();
        }
        return true;
    }
    if (fCacheType != kOneFile) return false;
    if (!io.open(dataFileName())) return false;
    int32_t t = 0;
    size_t groups = 0;
    // One group per frame: a group's time counts only when the channel occurs in it. The cap on
    // groups bounds the walk through a damaged or huge file, and the times found by then are kept.
    while (io.findChannelGroup() && io.readTime(t)) {
        if (io.findChannel(ch->name()) && !ch->addSampleTime(t)) return false;
        if (!io.leaveGroup() || ++groups > size_t(kMaxFrameFiles)) break;
    }
    return true;
}

// Fills in the type of channels that the description left at 0 by looking at their first sample.
// Channels without samples are skipped and do not count as failures.
bool awCacheFile::resolveUnknownTypes()
{
    bool ok = true;
    for (const auto& ch : fChannels) {
        if (ch->dataType() != 0 || ch->isEmpty()) continue;
        awCacheFileIffIO io(awCacheFileIO::kRead, fFormat);
        int32_t t = ch->startTime();
        // An irregular channel takes its first listed time, because that is where a sample was
        // found.
        if (ch->samplingType() == awCacheChannel::kIrregular) ch->sampleTime(0, t);
        if (positionAt(io, t) && io.findChannel(ch->name())) {
            // The size is read for its effect on io: the type of the array comes with it, and
            // pendingDataType hands it out. sizeRead tells whether that worked.
            io.readSize();
            if (io.sizeRead()) ch->setDataType(io.pendingDataType());
        }
        ok = ch->dataType() != 0 && ok;
    }
    return ok;
}

bool awCacheFile::loadSampleTimes()
{
    bool ok = true;
    // The call stands before ok so that the remaining channels are still loaded after one has
    // failed.
    for (int i = 0; i < channelCount(); ++i) ok = loadChannelTimes(i) && ok;
    return ok;
}

// The flag is stored in either case; the result tells only whether the sample times could be
// loaded.
bool awCacheFile::setFetchFlag(bool flag)
{
    fFetch = flag;
    return loadSampleTimes();
}

// The new channels are built in a local list and swapped in at the end, so a refused description
// changes nothing but fDescriptionError. The description's own time range is not taken over;
// timeRange derives it from the channels.
bool awCacheFile::readDescription()
{
    awCacheDescription description(descriptionFileName());
    fDescriptionError.clear();
    if (!description.read()) {
        fDescriptionError = description.error();
        return false;
    }
    std::vector<std::unique_ptr<awCacheChannel>> channels;
    for (int i = 0; i < description.channelCount(); ++i) {
        awWideString name, interpretation;
        description.channelName(i, name);
        description.channelInterpretation(i, interpretation);
        // The same rule as in addChannel. Comparing with all earlier channels is quadratic, which
        // is of no weight for short channel lists.
        for (const auto& other : channels)
            if (other->nameEquals(name)) {
                fDescriptionError = std::string("channel ") + std::to_string(i) + " repeats the name \""
                                    + name.utf8Text() + "\"";
                return false;
            }
        auto ch = std::make_unique<awCacheChannel>(name, interpretation, description.channelDataType(i));
        ch->setSamplingType(description.channelSamplingType(i));
        ch->setSamplingRate(description.channelSamplingRate(i));
        ch->setStartTime(description.channelStartTime(i));
        ch->setEndTime(description.channelEndTime(i));
        channels.push_back(std::move(ch));
    }
    fChannels.swap(channels);
    fCacheType = description.cacheType();
    fFormat = description.format();
    fTimePerFrame = description.timePerFrame();
    fExtras = description.extras();
    return true;
}

// The time range is left out when no channel has samples. Channel data of type 5 is stored without
// a usable type name, so a reader has to call resolveUnknownTypes to get it back.
bool awCacheFile::writeDescription() const
{
    awCacheDescription description(descriptionFileName());
    description.setCacheType(fCacheType);
    description.setVersion(awWideString(u"2.0"));
    description.setFormat(fFormat);
    description.setTimePerFrame(fTimePerFrame);
    int32_t start = 0, end = 0;
    if (timeRange(start, end)) description.setRange(start, end);
    for (const awWideString& extra : fExtras) description.addExtra(extra);
    for (const auto& ch : fChannels)
        description.addChannel(ch->name(), ch->dataType(), ch->interpretation(), ch->samplingType(),
                               ch->samplingRate(), ch->startTime(), ch->endTime());
    return description.write();
}

// Copies settings and sample times but no values; those go one by one through copySample. A name
// that other already has stops the copy, and the channels added before it remain there.
bool awCacheFile::copyChannelsTo(awCacheFile& other) const
{
    for (const auto& ch : fChannels) {
        int index = 0;
        if (!other.addChannel(ch->name(), ch->interpretation(), ch->dataType(), index)) return false;
        awCacheChannel* copy = other.channel(index);
        copy->setSamplingType(ch->samplingType());
        copy->setSamplingRate(ch->samplingRate());
        copy->setStartTime(ch->startTime());
        copy->setEndTime(ch->endTime());
        copy->setInterpolation(ch->interpolation());
        copy->copyTimes(*ch);
    }
    for (const awWideString& extra : fExtras) other.addExtra(extra);
    return true;
}

// Reads with interpolation, so t need not be a sample time of the source. The destination takes
// the result through writeChannel, which means that its frame for t must be open if it writes
// files.
bool awCacheFile::copySample(int index, int32_t t, awCacheFile& destination, int destinationIndex, int)
{
    awCacheChannel* source = channel(index);
    awCacheChannel* target = destination.channel(destinationIndex);
    if (source == nullptr || target == nullptr || source->dataType() != target->dataType()) return false;
    if (source->dataType() == 1) {
        double value = 0;
        return readDouble(index, t, value) && destination.storeDouble(destinationIndex, t, value);
    }
    // The size is asked for first so that the block fits. An empty sample is fine: the block may
    // then have a null pointer, which readChannel and writeArray accept for a count of 0.
    uint32_t count = 0;
    if (!readSampleCount(index, t, count, true)) return false;
    std::vector<uint8_t> block;
    if (!allocate(block, size_t(count) * awCacheChannel::elementSize(source->dataType()))) return false;
    if (!readChannel(index, t, block.data(), count, true)) return false;
    return destination.writeChannel(destinationIndex, t, block.data(), count);
}

// Smaller sizes are ignored without notice, and the old size stays.
void awCacheFile::setWindowSize(uint32_t frames)
{
    if (frames >= kMinWindowSize) fWindowSize = frames;
}

// Gives up a tenth of the window, at least one frame, and returns how many frames that was: 50
// loses 5 and becomes 45. 0 means the window would fall below kMinWindowSize and was left as it
// is.
uint32_t awCacheFile::shrinkWindow()
{
    const uint32_t tenth = std::max<uint32_t>(fWindowSize / 10, 1);
    if (fWindowSize - tenth < kMinWindowSize) return 0;
    fWindowSize -= tenth;
    return tenth;
}

// The first call also turns the window on; until then windowFrames returns false and
// nextTimeToLoad finds nothing to do.
void awCacheFile::setWindowTime(int32_t t)
{
    fWindowTime = t;
    fWindowInUse = true;
}

// The order is the order of loading: the current time, the frames after it, and last the one
// before it.
bool awCacheFile::windowFrames(std::vector<int32_t>& frames) const
{
    frames.clear();
    if (!fWindowInUse) return false;
    frames.push_back(fWindowTime);
    int32_t t = fWindowTime;
    // Two places are kept for the current and the previous frame, so a size of 10 allows 8
    // following ones. Adding 2 to i avoids the wrap that fWindowSize - 2 would give below 2.
    for (uint32_t i = 0; i + 2 < fWindowSize; ++i) {
        if (!nextSampleTimeAll(t, t)) break;
        frames.push_back(t);
    }
    int32_t previous = 0;
    if (previousSampleTimeAll(fWindowTime, previous)) frames.push_back(previous);
    return true;
}

// Answers the first window frame at which a channel has a sample time but holds no sample. If
// loadFrame then stores nothing, the same time comes out again, so a loading loop has to heed
// loadFrame's result.
bool awCacheFile::nextTimeToLoad(int32_t& t) const
{
    std::vector<int32_t> frames;
    if (!windowFrames(frames)) return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        for (const auto& ch : fChannels) {
            if (!ch->hasSampleTime(frames[i]) || ch->findSample(frames[i]) >= 0) continue;
            t = frames[i];
            // The share is the position in the window: a gap at index 3 of 10 frames reports 30%.
            if (fFillReport && fEmitter != nullptr) {
                const std::string text =
                    "cacheBuffer " + decimal(int64_t(i * 100 / frames.size())) + "% full\n";
                fEmitter->Emit(FbxLogMsg::CreateInfo(text.c_str()));
            }
            return true;
        }
    }
    return false;
}

// Loads the channels stored at t in one pass through the file, in file order. Channels holding
// more than the window size first give up a sample outside the window, which keeps memory bounded
// while the window moves.
bool awCacheFile::loadFrame(int32_t t)
{
    std::vector<int32_t> frames;
    windowFrames(frames);
    for (const auto& ch : fChannels)
        if (ch->heldSampleCount() > fWindowSize) ch->dropOneSampleNotIn(frames);
    // A reader apart from fIO, so filling the window does not move the place where fIO reads or
    // writes.
    if (!fWindowIO) fWindowIO = std::make_unique<awCacheFileIffIO>(awCacheFileIO::kRead, fFormat);
    if (!positionAt(*fWindowIO, t)) return false;
    bool any = false;
    awWideString name;
    while (fWindowIO->readChannelName(name)) {
        int index = -1;
        // An unknown channel name ends the pass, as does a size or array that cannot be read.
        // Channels stored before that stay, and true means that at least one was reached.
        if (!findChannel(name, index)) break;
        awCacheChannel* ch = channel(index);
        const uint32_t count = fWindowIO->readSize();
        if (!fWindowIO->sizeRead()) break;
        std::vector<uint8_t> block;
        if (!allocate(block, size_t(count) * awCacheChannel::elementSize(ch->dataType()))) break;
        if (!readArray(*fWindowIO, ch->dataType(), block.data(), count)) break;
        ch->storeSample(std::move(block), count, t, false);
        any = true;
    }
    return any;
}

} // namespace Tessarine::fbx
