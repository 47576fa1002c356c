/*
 * Reads and writes TRC marker files as columns on top of FbxMotionTextFile and plugs that file
 * class into the optical reader and writer. Reading goes ReadHeader, ReadMarkerNames, then
 * ReadFrame for each row, because the header sets mMarkerCount for the names and each later step
 * starts by loading a new line. Writing goes WriteHeader, WriteMarkerNames, WriteFrame, then
 * EndWrite, which puts the finished file in place. Positions are centimetres in memory and
 * millimetres in written files. The reader's default options can also take a start time from a .tc
 * file beside the motion file.
 */
#include "sdk/fbx/motion/FbxTrcFile.h"

#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxFileReaderOptical.h"
#include "sdk/fbx/motion/FbxFileWriterOptical.h"
#include "sdk/fbx/motion/FbxMotionFormats.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

namespace Tessarine::fbx {

namespace {

// The blank is left out so that a marker name with blanks stays one token. With both line-end
// characters in the set, NextLine treats empty lines as blank, also when lines end in CR LF.
constexpr const char* kTrcSeparators = "\t\r\n";

bool IsTrcSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The token is consumed even when it does not match, so callers give up on false instead of trying
// another word.
bool ReadTrcWord(FbxMotionTextFile& file, const char* word)
{
    char token[64];
    return file.ReadToken(token, 63) && strcasecmp(token, word) == 0;
}

// Restores the separators and delimiters when the frame read ends, whichever way it ends.
class TrcSeparatorScope {
public:
    // With empty sets the number readers leave the cursor on the column break behind each number.
    // ReadFrame depends on this: skipping runs of tabs would hide the empty columns that mark an
    // occluded marker.
    explicit TrcSeparatorScope(FbxMotionTextFile& file) : mFile(file)
    {
        mSeparators = file.SetSeparators("");
        mDelimiters = file.SetDelimiters("");
    }
    ~TrcSeparatorScope()
    {
        mFile.SetSeparators(mSeparators);
        mFile.SetDelimiters(mDelimiters);
    }
    TrcSeparatorScope(const TrcSeparatorScope&) = delete;
    TrcSeparatorScope& operator=(const TrcSeparatorScope&) = delete;

private:
    FbxMotionTextFile& mFile;
    const char* mSeparators;
    const char* mDelimiters;
};

// A name as one column: the characters that would break the column layout become "_".
std::string TrcColumnName(const FbxText& name)
{
    std::string out = name.GetChars();
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = '_';
    return out;
}

// Both flags are shared by all readers in the process, and both must be on before a .tc file is
// opened. As confirmation starts off, none is read by default.
std::atomic<bool> gTrcTimeCodeLookup{true};
std::atomic<bool> gTrcTimeCodeConfirmed{false};

} // namespace

FbxTrcFile::FbxTrcFile() : FbxMotionTextFile("TRC", kTrcSeparators, "", true, false) {}

FbxTrcFile::~FbxTrcFile() { Close(); }

bool FbxTrcFile::Open(const char* path, const char* mode) { return FbxMotionTextFile::Open(path, mode); }

bool FbxTrcFile::OpenMemory(const void* data, size_t size) { return FbxMotionTextFile::OpenMemory(data, size); }

bool FbxTrcFile::Close() { return FbxMotionTextFile::Close(); }

bool FbxTrcFile::ReadHeader(int32_t& markerCount, FbxTickTime& start, int32_t& frameCount, double& frameRate,
                            double& unitFactor)
{
    if (!Rewind()) return false;
    int type = 0;
    if (!ReadTrcWord(*this, "PathFileType") || !ReadInt(type) || (type != 3 && type != 4)) return false;
    if (!ReadTrcWord(*this, "(X/Y/Z)") || !NextLine()) return false;
    static const char* const kWords[] = {"DataRate",     "CameraRate",         "NumFrames",    "NumMarkers",
                                         "Units",        "OrigDataRate",       "OrigDataStartFrame",
                                         "OrigNumFrames"};
    // Type 4 has three more columns than type 3, here and in the row of values below.
    const int wordCount = type == 4 ? 8 : 5;
    for (int i = 0; i < wordCount; ++i)
        if (!ReadTrcWord(*this, kWords[i])) return false;
    if (!NextLine()) return false;

    double rate = 0.0, cameraRate = 0.0;
    int frames = 0, markers = 0;
    char units[16];
    // Written as a negated test so that NaN is refused too; the rate is a divisor further down.
    if (!ReadDouble(rate, 1.0) || !(rate > 0.0) || !std::isfinite(rate)) return false;
    if (!ReadDouble(cameraRate, 1.0)) return false;
    if (!ReadInt(frames) || frames < 0 || !ReadInt(markers) || markers < 0) return false;
    if (!ReadToken(units, 15)) return false;
    // The factor turns file units into centimetres: 125 mm times 0.1 is 12.5.
    double scale = 0.0;
    if (strcasecmp(units, "m") == 0) scale = 100.0;
    else if (strcasecmp(units, "cm") == 0) scale = 1.0;
    else if (strcasecmp(units, "mm") == 0) scale = 0.1;
    else return false;
    if (type == 4) {
        double originalRate = 0.0;
        int firstFrame = 0, originalFrames = 0;
        if (!ReadDouble(originalRate, 1.0) || !ReadInt(firstFrame) || !ReadInt(originalFrames)) return false;
        // Frame numbers start at 1: first frame 61 at rate 60 gives a start of 1 second. For type
        // 3 start is left as the caller set it.
        start.SetSecondsDouble((double(firstFrame) - 1.0) / rate);
    }
    // Results are stored only after every column has parsed, so a failed call changes none of
    // them.
    mMarkerCount = markers;
    markerCount = markers;
    frameCount = frames;
    frameRate = rate;
    unitFactor = scale;
    return true;
}

// Needs the mMarkerCount of a preceding ReadHeader. A run of tabs counts as one separator, so the
// empty columns behind each name vanish. Names may go on over further lines.
bool FbxTrcFile::ReadMarkerNames(std::vector<FbxText>& names, bool)
{
    if (!NextLine() || !ReadTrcWord(*this, "Frame#") || !ReadTrcWord(*this, "Time")) return false;
    names.clear();
    // One name per declared marker, each taken from the file: the list grows only as names are found.
    for (int32_t i = 0; i < mMarkerCount; ++i) {
        FbxText token;
        while (!ReadTokenText(token))
            if (!NextLine()) return false;
        std::string name = token.GetChars();
        for (char& c : name)
            if (c == ' ') c = '_';
        // Any name containing "Unnamed" is replaced by one built from its position, so the third
        // marker becomes "*Unnamed_3".
        if (name.find("Unnamed") != std::string::npos) {
            name = "*Unnamed_";
            name += std::to_string(int64_t(i) + 1);
        }
        names.emplace_back(name.c_str());
    }
    if (!NextLine()) return false;
    static const char kAxes[3] = {'X', 'Y', 'Z'};
    // Only the first letter of each label is checked, in the cycle X, Y, Z. The count is 64-bit
    // because three times a large marker count can exceed 32 bits.
    for (int64_t j = 0; j < 3 * int64_t(mMarkerCount); ++j) {
        char word[64];
        while (!ReadToken(word, 63))
            if (!NextLine()) return false;
        if (std::toupper(static_cast<unsigned char>(word[0])) != kAxes[j % 3]) return false;
    }
    return true;
}

// Markers are appended to frame, and their number is not compared with the header's. counter and
// time are set only on success.
bool FbxTrcFile::ReadFrame(FbxMarkerFrame& frame, int32_t, FbxTickTime& time, int32_t& counter, FbxTickTime,
                           bool)
{
    if (!NextLine()) return false;
    // Must follow NextLine, which needs the normal separators to pass over blank lines and leading
    // tabs.
    TrcSeparatorScope scope(*this);
    int number = 0;
    double seconds = 0.0;
    char c = 0;
    if (!ReadInt(number) || !GetChar(c) || !IsTrcSpace(c)) return false;
    if (!ReadDouble(seconds, 1.0) || !GetChar(c) || !IsTrcSpace(c)) return false;
    for (;;) {
        double xyz[3] = {0.0, 0.0, 0.0};
        double occluded = 0.0;
        bool taken = true;
        for (int axis = 0; axis < 3 && taken; ++axis) {
            // White space where a number should start is an empty column. For an occluded marker
            // the first two breaks are consumed below and the third is only looked at, since it
            // also separates the next marker.
            if (PeekChar(c) && IsTrcSpace(c)) {
                occluded = 1.0;
            } else if (!ReadDouble(xyz[axis], 1.0)) {
                taken = false;
                break;
            }
            if (axis < 2 && !(GetChar(c) && IsTrcSpace(c))) taken = false;
        }
        // A group that is cut short, such as the nothing behind a trailing blank, adds no marker
        // and does not fail the frame.
        if (taken) frame.emplace_back(xyz[0], xyz[1], xyz[2], occluded);
        if (!PeekChar(c) || !IsTrcSpace(c)) break;
        GetChar(c);
    }
    counter = number;
    time.SetSecondsDouble(seconds);
    return true;
}

bool FbxTrcFile::WriteHeader(int32_t markerCount, FbxTickTime start, int32_t frameCount, double frameRate, double)
{
    // The inverse of the start time in ReadHeader, rounded to the nearest frame: 1 second at rate
    // 60 gives 61.5, cut to 61.
    const double first = std::floor(start.GetSecondsDouble() * frameRate + 1.0 + 0.5);
    // Clamped before the cast, because converting a double outside the int range is undefined. A
    // start that is not finite becomes frame 1.
    const int firstFrame = std::isfinite(first) ? int(std::fmax(double(INT_MIN), std::fmin(double(INT_MAX), first)))
                                                : 1;
    mMarkerCount = markerCount;
    PrintIndented(0, "PathFileType\t4\t(X/Y/Z)\tRuvezud\t\n");
    PrintIndented(0, "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\t"
                     "OrigNumFrames\t\n");
    // Write errors are remembered, so this last answer also covers the two lines before it.
    return PrintIndented(0, "%.2f\t%.2f\t%d\t%d\tmm\t%.2f\t%d\t%d\t\n", frameRate, frameRate, frameCount, markerCount,
                         frameRate, firstFrame, frameCount);
}

bool FbxTrcFile::WriteMarkerNames(const std::vector<FbxText>& names)
{
    PrintIndented(0, "Frame#\tTime\t");
    // Each name spans three columns, matching its X, Y and Z labels in the next row.
    for (const FbxText& name : names) PrintIndented(0, "%s\t\t\t", TrcColumnName(name).c_str());
    PrintIndented(0, "\n\t\t");
    for (size_t i = 1; i <= names.size(); ++i) PrintIndented(0, "X%zu\tY%zu\tZ%zu\t", i, i, i);
    return PrintIndented(0, "\n\n");
}

bool FbxTrcFile::WriteFrame(const FbxVec4d* entries, int32_t count, FbxTickTime time, int32_t frameNumber)
{
    PrintIndented(0, "%d\t%.3f", frameNumber, time.GetSecondsDouble());
    for (int32_t i = 0; i < count; ++i) {
        // A w of 0.5 or less means visible. Values are scaled to millimetres, so 12.5 is written
        // as 125.00000.
        if (entries[i].w <= 0.5)
            PrintIndented(0, "\t%.5f\t%.5f\t%.5f", entries[i].x * 10.0, entries[i].y * 10.0, entries[i].z * 10.0);
        else
            PrintIndented(0, "\t\t\t");
    }
    // The blank before the newline matters: if the last marker is occluded, ReadFrame needs white
    // space there to recognise its empty Z column.
    return PrintIndented(0, " \n");
}

bool FbxTrcFile::EndWrite()
{
    const bool good = !HasWriteError();
    // Close comes first in the condition so that it runs even after a write error and removes the
    // temporary file.
    return Close() && good;
}

// ---- The TRC reader and writer ----

FbxFileReaderTrc::FbxFileReaderTrc(FbxManager& manager, int readerId, FbxErrorState* status)
    : FbxFileReaderOptical(manager, readerId, status, "Motion Analysis TRC File Importer", "TRC")
{
}

std::unique_ptr<FbxMarkerMotionFile> FbxFileReaderTrc::NewMarkerFile() { return std::make_unique<FbxTrcFile>(); }

void FbxFileReaderTrc::SetTimeCodeLookup(bool on) { gTrcTimeCodeLookup = on; }
bool FbxFileReaderTrc::GetTimeCodeLookup() { return gTrcTimeCodeLookup; }
void FbxFileReaderTrc::SetTimeCodeLoadConfirmed(bool on) { gTrcTimeCodeConfirmed = on; }
bool FbxFileReaderTrc::GetTimeCodeLoadConfirmed() { return gTrcTimeCodeConfirmed; }

// The path must already be set, as the .tc name is derived from it. Without settings nothing
// happens.
void FbxFileReaderTrc::SetDefaultOptions()
{
    FbxIOSettings* settings = IOSettingsObject();
    if (settings == nullptr) return;
    settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Motion_Base|MotionAsOpticalSegments", true);
    settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Motion_Base|MotionSetOccludedToLastValidPos", true);

    // The time code of the ".tc" file beside the TRC file; every problem with it is silent.
    if (!GetTimeCodeLookup() || GetPath().IsEmpty()) return;
    const FbxText companion = FbxPathTools::ChangeExtension(GetPath().GetChars(), ".tc");
    if (companion.IsEmpty() || !FbxFileTools::Exists(companion.GetChars()) || !GetTimeCodeLoadConfirmed()) return;
    FILE* file = FbxFileTools::OpenFile(companion.GetChars(), "rb");
    if (file == nullptr) return;
    // Three short lines: more than a few kilobytes is not a time-code file.
    char text[4096];
    const size_t size = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    FbxTickTime time;
    if (ParseTimeCode(text, size, time))
        settings->SetTimeOption("Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart", time);
}

bool FbxFileReaderTrc::ParseTimeCode(const char* text, size_t size, FbxTickTime& out)
{
    if (text == nullptr) return false;
    // Three lines of at most 254 characters each (a longer line continues as the next one).
    std::string lines[3];
    size_t at = 0;
    for (std::string& line : lines) {
        if (at >= size) return false;
        while (at < size && line.size() < 254) {
            const char c = text[at++];
            line += c;
            if (c == '\n') break;
        }
    }
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    const char* cursor = lines[0].c_str();
    int* const fields[4] = {&hours, &minutes, &seconds, &frames};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*cursor != ':') return false;
            ++cursor;
        }
        if (!ParseIntText(cursor, *fields[i], &cursor)) return false;
    }
    double rateValue = 0.0;
    if (!ParseDoubleText(lines[2].c_str(), rateValue)) return false;
    const float rate = float(rateValue);
    if (!std::isfinite(rate)) return false;
    int mode = 0;
    // Only the whole part of the rate selects the mode: 29.97 takes case 29 and gives mode 8. An
    // unlisted rate gives 0, which the System Clock branch refuses.
    switch (int64_t(std::floor(rate))) {
    case 24: mode = 11; break;
    case 25: mode = 10; break;
    case 29: mode = 8; break;
    case 30: mode = 6; break;
    case 50: mode = 4; break;
    case 60: mode = 3; break;
    case 72: mode = 16; break;
    case 96: mode = 15; break;
    case 100: mode = 2; break;
    case 120: mode = 1; break;
    case 1000: mode = 12; break;
    default: mode = 0; break;
    }
    const std::string& standard = lines[1];
    if (standard.compare(0, 5, "SMPTE") == 0) {
        if (frames < 0 || float(frames) > rate) return false;
    } else if (standard.compare(0, 3, "EBU") == 0) {
        if (frames < 0 || frames > 24) return false;
        // EBU fixes the mode whatever the rate line says, though that line must still parse.
        mode = 10;
    } else if (standard.size() >= 12 && strncasecmp(standard.c_str(), "System Clock", 12) == 0) {
        if (float(frames) > rate || mode == 0) return false;
    } else {
        return false;
    }
    out.SetTimeCodeInt(hours, minutes, seconds, frames, 0, mode);
    return true;
}

FbxFileWriterTrc::FbxFileWriterTrc(FbxManager& manager, int writerId, FbxErrorState* status)
    : FbxFileWriterOptical(manager, writerId, status, "Motion Analysis TRC File Exporter")
{
}

std::unique_ptr<FbxMarkerMotionFile> FbxFileWriterTrc::NewMarkerFile() { return std::make_unique<FbxTrcFile>(); }

bool FbxFileWriterTrc::SetDefaultOptions()
{
    FbxIOSettings* settings = OptionsObject();
    if (settings == nullptr) return false;
    settings->SetBoolOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionGapsAsValidData", false);
    settings->SetBoolOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFromGlobalPosition", false);
    return true;
}

FbxFileReader* CreateTrcReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    // The new object is not kept here, so whoever receives the pointer takes charge of it. Without
    // an importer the reader gets a null status.
    if (manager == nullptr) return nullptr;
    return new FbxFileReaderTrc(*manager, formatIndex, importer ? &importer->GetStatus() : nullptr);
}

FbxFileWriter* CreateTrcWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    return new FbxFileWriterTrc(*manager, formatIndex, exporter ? &exporter->GetStatus() : nullptr);
}

} // namespace Tessarine::fbx
