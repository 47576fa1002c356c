/*
 * Reads and writes C3D marker recordings, converting between the file's units and axes and the
 * scene's marker frames. Reading runs in a fixed order: Open or OpenMemory, ReadHeader,
 * ReadMarkerNames, then ReadFrame per frame. ReadMarkerNames also derives the unit factor and axis
 * map that ReadFrame applies, and leaves the stream at the first frame. Writing goes Open,
 * WriteHeader, WriteMarkerNames, WriteFrame, EndWrite, Close; the data goes to a temporary file
 * that Close renames over the destination only after a successful EndWrite. The sign of the scale
 * picks the point form in both directions: negative means floats, otherwise 16-bit integers.
 */
#include "sdk/fbx/motion/FbxC3dFile.h"

#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/io/FbxIOSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace Tessarine::fbx {

namespace {

const char kMotionStart[] = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart";

std::string TrimRight(const char* text, size_t length)
{
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
    return std::string(text, length);
}

// Sign and axis code of an X_SCREEN or Y_SCREEN text ("+X", "-Z"...); false when it names no axis.
bool ParseScreenAxis(const FbxC3dArray* value, int32_t& sign, int32_t& axis)
{
    if (!value || value->type != eC3dChar) return false;
    const char* text = value->GetText();
    // The text is bounded by its held bytes and not by a terminator. "-Z" gives sign -1 and axis
    // 3, a bare "Y" gives sign 1 and axis 2. The sign may already be changed when false is
    // returned, so callers must ignore both outputs then.
    size_t n = value->heldBytes;
    size_t i = 0;
    sign = 1;
    if (i < n && text[i] == '-') { sign = -1; ++i; }
    else if (i < n && text[i] == '+') ++i;
    if (i >= n) return false;
    switch (std::toupper(static_cast<unsigned char>(text[i]))) {
    case 'X': axis = 1; return true;
    case 'Y': axis = 2; return true;
    case 'Z': axis = 3; return true;
    default: return false;
    }
}

} // namespace

// ---- point ----

bool FbxC3dPoint::Read(FbxC3dStream& stream, float scale, int32_t skipAfter, double unitFactor)
{
    if (scale >= 0.0f) {
        uint16_t w[3];
        char r = 0, c = 0;
        for (uint16_t& v : w)
            if (!stream.GetWord(v)) return false;
        if (!stream.GetByte(r) || !stream.GetByte(c)) return false;
        const double q = static_cast<double>(scale) * unitFactor;
        // The cast to int16_t restores the sign of the raw word: 0xFFFF is -1 scale unit, not
        // 65535.
        x = static_cast<int16_t>(w[0]) * q;
        y = static_cast<int16_t>(w[1]) * q;
        z = static_cast<int16_t>(w[2]) * q;
        residual = static_cast<unsigned char>(r) * unitFactor;
        cameraMask = static_cast<uint16_t>(static_cast<unsigned char>(c) & 0x3F);
        // The top bit of the second byte marks an invalid point: 0x80 gives valid 0, 0x05 gives
        // valid 1.
        valid = (static_cast<unsigned char>(c) & 0x80) == 0 ? 1 : 0;
    } else {
        float v[4];
        for (float& f : v)
            if (!stream.GetFloat(f)) return false;
        x = v[0] * unitFactor;
        y = v[1] * unitFactor;
        z = v[2] * unitFactor;
        residual = 0.0;
        cameraMask = 0;
        // The residual truncated to an integer and taken as a signed 16-bit value: negative marks occlusion.
        const double r = std::trunc(static_cast<double>(v[3]));
        // Converting an out-of-range double to an integer is undefined, so the range is tested
        // first. NaN fails both comparisons and also becomes 0, which counts as valid.
        const int32_t wide = (r > -2147483648.0 && r < 2147483648.0) ? static_cast<int32_t>(r) : 0;
        // Only the low 16 bits decide: -1.0 is invalid, -0.5 truncates to 0 and is valid, and
        // 40000 wraps to -25536 and is invalid.
        valid = static_cast<int16_t>(static_cast<uint16_t>(wide)) >= 0 ? 1 : 0;
    }
    return skipAfter <= 0 || stream.SkipBytes(skipAfter) == skipAfter;
}

// Coordinates come from v; of the point itself only the valid flag is used.
bool FbxC3dPoint::Write(FbxC3dStream& stream, float scale, const FbxVec4d& v, double unitFactor) const
{
    if (scale >= 0.0f) {
        const double q = static_cast<double>(scale) * unitFactor;
        int16_t words[3];
        for (int i = 0; i < 3; ++i) {
            // Inverse of the scaling in Read, truncated toward zero, so up to one scale unit is
            // lost. The negated range test below also refuses NaN.
            const double units = std::trunc(v[i] / q);
            // The integer form holds -32768 to 32767 scale units; anything else would wrap.
            if (!(units >= -32768.0 && units <= 32767.0)) return false;
            words[i] = static_cast<int16_t>(units);
        }
        // Nothing is written until all three coordinates have passed, so a refused point leaves no
        // partial record in the stream.
        for (int16_t w : words) stream.WriteWord(static_cast<uint16_t>(w));
        stream.WriteByte(0);
        stream.WriteByte(valid ? 0x00 : 0x80);
    } else {
        for (int i = 0; i < 3; ++i) stream.WriteDecFloat(static_cast<float>(v[i] / unitFactor));
        // A residual of -1 is what Read's sign test takes as invalid.
        stream.WriteDecFloat(valid ? 0.0f : -1.0f);
    }
    return true;
}

// ---- file ----

FbxC3dFile::~FbxC3dFile()
{
    Close();
}

// Returns false so that callers can record the message and fail in one expression, as in
// "WriteOk() || Fail(...)".
bool FbxC3dFile::Fail(const char* message)
{
    mError = message;
    return false;
}

bool FbxC3dFile::Open(const char* path, const char* mode)
{
    // Must come before the state is reset: Close finishes or discards a previous write according
    // to the flags and the temporary name still held here.
    Close();
    mError.clear();
    if (!path || !mode) return false;
    mWriting = std::strchr(mode, 'w') != nullptr;
    mEndWritten = false;
    mFrameFailed = false;
    if (!mWriting) {
        FILE* file = FbxFileTools::OpenFile(path, "rb");
        if (!file) return Fail("cannot open the file");
        BindFile(file);
        return true;
    }
    // Written to a temporary file beside the destination, renamed over it by a complete EndWrite.
    mPath = path;
    // Sharing the destination's folder keeps the final rename within one directory. A path without
    // a folder uses the current one.
    FbxText folder = FbxPathTools::GetFolderName(path);
    if (folder.IsEmpty()) folder = ".";
    mTemporary = FbxPathTools::GenerateTempFileName(folder.GetChars(), "c3dw");
    if (mTemporary.IsEmpty()) return Fail("cannot create a temporary file");
    // Read access as well: the header words are rewritten in place at the end.
    FILE* file = FbxFileTools::OpenFile(mTemporary.GetChars(), "w+b");
    if (!file) return Fail("cannot create a temporary file");
    BindFile(file);
    return true;
}

bool FbxC3dFile::OpenMemory(const void* data, size_t size)
{
    Close();
    mError.clear();
    mWriting = false;
    BindMemory(data, size);
    return true;
}

bool FbxC3dFile::Close()
{
    FILE* file = mFile;
    BindFile(nullptr);
    bool ok = true;
    // The result of fclose counts because buffered data may only reach the disk, and fail, at this
    // point. The rename follows it, since some platforms refuse to rename an open file.
    if (file) ok = std::fclose(file) == 0;
    if (mWriting && !mTemporary.IsEmpty()) {
        // A write that did not complete leaves the destination as it was.
        ok = ok && mEndWritten && WriteOk();
        if (ok) ok = FbxFileTools::Rename(mTemporary.GetChars(), mPath.GetChars());
        if (!ok) FbxFileTools::Remove(mTemporary.GetChars());
        // With the name cleared, a second Close neither renames nor removes anything.
        mTemporary = FbxText();
    }
    mWriting = false;
    // False as well when no file handle was open, so a false result alone does not mean that data
    // was lost.
    return file != nullptr && ok;
}

bool FbxC3dFile::ReadHeader(int32_t& markerCount, FbxTickTime& start, int32_t& frameCount, double& frameRate,
                            double& unitScale)
{
    fileProcessor = ReadProcessorType();
    if (fileProcessor < eC3dIntel || fileProcessor > eC3dMips) fileProcessor = eC3dIntel;
    if (!ReadHeaderBlock()) return Fail("bad C3D header");
    if (pointCount <= 0) return Fail("no markers");
    // The counts of the header must be backed by bytes: every frame holds every point and its analog samples.
    const int64_t real = scale < 0.0f ? 2 : 1;
    // An integer point takes 8 bytes (three words, two bytes), a real one 16 (four floats); analog
    // samples take 2 or 4. With 40 points and 12 samples a frame is 344 or 688 bytes. The 64-bit
    // arithmetic keeps large header counts from overflowing.
    const int64_t frameBytes = static_cast<int64_t>(pointCount) * 8 * real + static_cast<int64_t>(analogPerFrame) * 2 * real;
    // Both ends are included: frames 1 to 100 are 100 frames.
    const int64_t frames = static_cast<int64_t>(lastFrame) - firstFrame + 1;
    const int64_t size = InputSize();
    // Block numbers start at 1, so block 3 begins two blocks into the file. A negative input size
    // skips this whole test, which is why ReadMarkerNames checks dataStart again.
    if (size >= 0 && (dataStart < 1 || static_cast<int64_t>(dataStart - 1) * kBlockSize + frames * frameBytes > size))
        return Fail("the frames declared by the header are not in the file");
    markerCount = pointCount;
    start.SetSecondsDouble(firstFrame / static_cast<double>(rate));
    frameCount = static_cast<int32_t>(frames);
    frameRate = rate;
    // Stays 1 because ReadFrame already applies the file's units through unitFactor.
    unitScale = 1.0;
    if (parameterBlock < 1 || !SeekBlock(parameterBlock - 1, 0)) return Fail("no parameter section");
    return true;
}

bool FbxC3dFile::ReadMarkerNames(std::vector<FbxText>& names, bool actorPrefix)
{
    pointGroup = 1;
    usesPrefixes = false;
    // Millimetres are assumed and brought to centimetres. UNITS multiplies this base: "cm" gives
    // 1, "m" gives 100, "in" gives 2.54. It is reset on each call so that factors do not
    // accumulate.
    unitFactor = 0.1;
    // Entry k holds the output axis, 1 to 3 and signed, for file axis k. By default the file's y
    // goes to z and its z to y.
    axisMap[0] = 1;
    axisMap[1] = 3;
    axisMap[2] = 2;
    size_t labelsRead = 0;
    // One name per marker; the header's count is backed by the frame bytes (ReadHeader checked it).
    if (names.size() < static_cast<size_t>(std::max(0, pointCount))) names.resize(static_cast<size_t>(pointCount));
    const size_t markers = names.size();
    char skip = 0;
    for (int i = 0; i < 4; ++i) GetByte(skip);
    while (std::unique_ptr<FbxC3dParameter> record = ReadParameter()) {
        const char* name = record->Name();
        if (std::strcmp(name, "POINT") == 0) pointGroup = record->GroupNumber();
        const FbxC3dArray* value = record->Value();
        if (!record->IsParameter()) continue;
        if (std::strcmp(name, "USES_PREFIXES") == 0) {
            if (actorPrefix) usesPrefixes = true;
        } else if (std::strcmp(name, "UNITS") == 0) {
            if (value && value->type == eC3dChar && value->heldBytes > 0) {
                const char* t = value->GetText();
                switch (std::tolower(static_cast<unsigned char>(t[0]))) {
                case 'c': unitFactor *= 10.0; break;
                case 'f': unitFactor *= 304.8; break;
                case 'i': unitFactor *= 25.4; break;
                case 'm':
                    if (!(value->heldBytes > 1 && std::tolower(static_cast<unsigned char>(t[1])) == 'm')) unitFactor *= 1000.0;
                    break;
                default: break;
                }
            }
        } else if (std::strcmp(name, "X_SCREEN") == 0 || std::strcmp(name, "Y_SCREEN") == 0) {
            const int slot = name[0] == 'X' ? 0 : 1;
            int32_t s = 1, a = 0;
            if (ParseScreenAxis(value, s, a)) {
                for (int i = 0; i < 3; ++i) {
                    if (std::abs(axisMap[i]) == a) {
                        // The entry that held the requested axis takes over the slot's old one, so
                        // the map remains a permutation: X_SCREEN "+Y" turns {1, 3, 2} into {2, 3,
                        // 1}.
                        axisMap[i] = s * std::abs(axisMap[slot]);
                        axisMap[slot] = s * a;
                        break;
                    }
                }
            }
        } else if (std::strstr(name, "LABELS") && record->GroupNumber() == pointGroup && value &&
                   value->type == eC3dChar) {
            const bool table = value->dimensionCount >= 2;
            const int32_t rows = table ? std::min<int32_t>(value->dims[0], 255) : 1;
            // labelsRead carries on across records, so a further matching record such as "LABELS2"
            // continues the list. Labels beyond the marker count are ignored.
            for (int32_t r = 0; r < rows && labelsRead < markers; ++r) {
                FbxC3dArray view;
                if (table) {
                    if (!value->Row(view, r)) break;
                } else {
                    view = *value;
                }
                names[labelsRead++] = FbxText(TrimRight(view.GetText(), view.heldBytes).c_str());
            }
        }
    }
    for (size_t i = 0; i < markers; ++i) {
        std::string n = i < labelsRead ? std::string(names[i].GetChars()) : std::string();
        if (i >= labelsRead) {
            char buffer[16];
            // Markers without a label are named by their zero-based index: index 7 becomes "0007".
            std::snprintf(buffer, sizeof buffer, "%04d", static_cast<int>(i));
            n = buffer;
        }
        if (!usesPrefixes) {
            const size_t colon = n.find(':');
            if (colon != std::string::npos) n.erase(0, colon + 1);
        }
        // Runs after the prefix is stripped: "A:B:C" becomes "B_C", or "A_B_C" when prefixes are
        // kept.
        std::replace(n.begin(), n.end(), ':', '_');
        names[i] = FbxText(n.c_str());
    }
    if (dataStart < 1 || !SeekBlock(dataStart - 1, 0)) return Fail("no frame data");
    return true;
}

bool FbxC3dFile::ReadFrame(FbxMarkerFrame& frame, int32_t markerCount, FbxTickTime& time, int32_t& counter,
                           FbxTickTime period, bool)
{
    for (int32_t i = 0; i < markerCount; ++i) {
        FbxC3dPoint point;
        if (!point.Read(*this, scale, 0, unitFactor)) return Fail("the frame data ends early");
        const double c[3] = {point.x, point.y, point.z};
        // w carries the occlusion: 0 for a valid point, 1 for an invalid one. WriteFrame splits
        // the two at 0.5.
        FbxVec4d out(0.0, 0.0, 0.0, point.valid ? 0.0 : 1.0);
        for (int k = 0; k < 3; ++k) {
            const int32_t m = axisMap[k];
            const int32_t slot = std::abs(m) - 1;
            if (slot < 0 || slot > 2) continue;
            // x is mirrored by a positive code, y and z by a negative one.
            const bool negate = k == 0 ? m > 0 : m < 0;
            // With the default map a scaled point (1, 2, 3) becomes (-1, 3, 2).
            out[slot] = negate ? -c[k] : c[k];
        }
        frame.push_back(out);
    }
    // Analog samples are not kept, but they must be skipped for the next call to start on a point.
    const int32_t analogBytes = analogPerFrame * (scale >= 0.0f ? 2 : 4);
    if (SkipBytes(analogBytes) != analogBytes) return Fail("the frame data ends early");
    counter += 1;
    time = FbxTickTime(time.Get() + period.Get());
    return true;
}

bool FbxC3dFile::WriteHeader(int32_t markerCount, FbxTickTime start, int32_t frameCount, double frameRate,
                             double factor)
{
    pointCount = markerCount;
    analogPerFrame = 0;
    maxGap = 0;
    if (factor >= 0.0) {
        // The scale is given as a bit pattern and copied with memcpy, so the stored float is exact
        // and no aliasing rule is broken.
        const uint32_t bits = 0x3E1460BEu;
        std::memcpy(&scale, &bits, 4);
    } else {
        scale = -1.0f;
    }
    // Not known yet; WriteMarkerNames computes it once the labels are out, and EndWrite patches it
    // into the header.
    dataStart = 0;
    analogSamplesPerFrame = 1;
    rate = static_cast<float>(frameRate);
    eventCount = 0;
    events.clear();
    const double t = start.GetSecondsDouble() * frameRate;
    const double whole = std::floor(t);
    // Rounds half up: 12.5 gives frame 13, 12.4 gives 12.
    const double first = whole + (t - whole >= 0.5 ? 1.0 : 0.0);
    // The last frame is inclusive: 100 frames from 10 end at 109. The range is tested on doubles,
    // before the casts to integers.
    const double last = first + frameCount - 1;
    if (frameCount <= 0 || !(first >= 0.0 && last <= 65535.0))
        return Fail("Vicon C3D only support frame range [0, 65536]");
    firstFrame = static_cast<int32_t>(first);
    lastFrame = static_cast<int32_t>(last);
    if (!WriteHeaderBlock(mFile)) return Fail("cannot write the file");
    parameterBlock = 2;
    // Fills the rest of the first block so that the parameters begin at block 2, as parameterBlock
    // states.
    WriteZeros(kBlockSize - static_cast<int32_t>(Tell()));
    return WriteOk() || Fail("cannot write the file");
}

bool FbxC3dFile::WriteMarkerNames(const std::vector<FbxText>& names)
{
    WritePointGroup();
    std::vector<std::string> labels;
    labels.reserve(names.size());
    for (const FbxText& n : names) labels.emplace_back(n.GetChars());
    WriteC3dLabels(*this, labels);
    const int32_t end = RoundUpToMultiple(static_cast<int32_t>(Tell()), kBlockSize);
    // One-based: if the parameters end after three blocks, the frames start in block 4.
    dataStart = end / kBlockSize + 1;
    WriteZeros(end - static_cast<int32_t>(Tell()));
    return WriteOk() || Fail("cannot write the file");
}

bool FbxC3dFile::WriteFrame(const FbxVec4d* entries, int32_t count, FbxTickTime, int32_t)
{
    for (int32_t i = 0; i < count; ++i) {
        const FbxVec4d& e = entries[i];
        FbxC3dPoint point;
        point.valid = e.w <= 0.5 ? 1 : 0;
        // Undoes the default mapping of ReadFrame: (-1, 3, 2) is stored as (1, 2, 3), and the
        // factor 0.1 turns centimetres back into millimetres.
        if (!point.Write(*this, scale, FbxVec4d(-e.x, e.z, e.y, 0.0), 0.1)) {
            // Stays set until the next Open, so EndWrite refuses and Close drops the temporary
            // file even if later frames succeed.
            mFrameFailed = true;
            return Fail("a marker coordinate is out of the range of the C3D integer form (use the real form)");
        }
    }
    return WriteOk() || Fail("cannot write the file");
}

bool FbxC3dFile::EndWrite()
{
    if (mFrameFailed) return false;
    if (!word1Patch || !dataStartPatch) return Fail("no header written");
    // The block number goes in the low bits: block 2 gives 0x5002.
    RewritePatch(*word1Patch, static_cast<uint16_t>(parameterBlock | 0x5000));
    RewritePatch(*dataStartPatch, static_cast<uint16_t>(dataStart));
    if (dataStartParamPatch) RewritePatch(*dataStartParamPatch, static_cast<uint16_t>(dataStart));
    Seek(0, SEEK_END);
    if (mFile && std::fflush(mFile) != 0) return Fail("cannot write the file");
    if (!WriteOk()) return Fail("cannot write the file");
    // Set only after the patches and the flush have succeeded, because Close renames on the
    // strength of this flag.
    mEndWritten = true;
    return true;
}

// Expects the stream at the start of the parameter section, where ReadHeader leaves it. Finding no
// TIMECODES record is not a failure; false means that the position could not be read or restored.
bool FbxC3dFile::ReadTimecode(FbxIOSettings* settings)
{
    const int64_t offset = Tell();
    if (offset < 0) return false;
    SkipBytes(4);
    bool found = false;
    FbxTickTime code;
    while (std::unique_ptr<FbxC3dParameter> record = ReadParameter()) {
        if (record->IsParameter() && std::strcmp(record->Name(), "TIMECODES") == 0 && record->Value()) {
            const FbxC3dArray& v = *record->Value();
            // Hours, minutes, seconds and frames; missing elements count as 0.
            code.SetTimeCode(v.Get<int16_t>(0), v.Get<int16_t>(1), v.Get<int16_t>(2), v.Get<int16_t>(3), 0);
            found = true;
            break;
        }
    }
    if (found && settings) {
        const FbxTickTime current = settings->GetTimeOption(kMotionStart, FbxTickTime());
        // Added to the start already stored in the settings, so each call that finds a timecode
        // shifts it again.
        settings->SetTimeOption(kMotionStart, FbxTickTime(current.Get() + code.Get()));
    }
    // Back to the parameter section's first block; the importer reads the header again before the names.
    const int32_t block = static_cast<int32_t>(offset / kBlockSize);
    if (!SeekBlock(block, 0)) return false;
    return SkipBytes(static_cast<int32_t>(offset % kBlockSize)) == static_cast<int32_t>(offset % kBlockSize);
}

} // namespace Tessarine::fbx
