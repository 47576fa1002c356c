/*
 * Turns a colour table's text into RGBA floats, four for each entry. Load reads the file into
 * memory, picks a reader by the extension, and calls the hook once the reader is done. Both
 * readers go line by line: until a line gives the size, no entry is stored, because SetSize must
 * first allocate the table that SetEntry writes into. Entries then fill it in file order, and a
 * wrong number of entry lines is logged but does not fail the load.
 */
#include "resource/CubeLUTFile.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace Tessarine::TessarineResource {

namespace {

const char* const kCubeLUTFileSource = "CubeLUTFile";

bool StartsWith(const std::string& line, const char* keyword)
{
    return Core::CompareNoCaseRaw(line.c_str(), keyword, std::char_traits<char>::length(keyword)) == 0;
}

// Up to three tokens of the line split at any of the separators; the number
// of tokens found (at most three).
int SplitTokens(const std::string& line, const char* separators, std::string tokens[3])
{
    // After the last token end is npos, and searching from npos finds nothing, so the next pass
    // leaves the loop. Tokens not found keep the caller's value.
    int found = 0;
    size_t p = 0;
    while (found < 3) {
        p = line.find_first_not_of(separators, p);
        if (p == std::string::npos) break;
        const size_t end = line.find_first_of(separators, p);
        tokens[found++] = line.substr(p, end == std::string::npos ? std::string::npos : end - p);
        p = end;
    }
    return found;
}

// Counts runs of other characters, so repeated or trailing separators add nothing: "0  64 " gives
// 2.
int CountTokens(const std::string& line, char separator)
{
    int count = 0;
    bool inToken = false;
    for (char c : line) {
        if (c == separator) {
            inToken = false;
        } else if (!inToken) {
            inToken = true;
            ++count;
        }
    }
    return count;
}

// The line from the character after the keyword and one separator.
const char* After(const std::string& line, size_t offset) { return line.size() > offset ? line.c_str() + offset : ""; }

uint64_t BytesLeft(Core::Stream& stream)
{
    // The comparison keeps the unsigned difference from wrapping to a huge count, which would
    // defeat the size check in SetSize.
    const uint64_t size = stream.GetSize(), position = stream.Tell();
    return position < size ? size - position : 0;
}

} // namespace

bool CubeLUTFile::Load(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const uint64_t size = file.GetSize();
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!data) {
        TESS_LOG(2, kCubeLUTFileSource, "buffer") << "Error: LUT file too large: " << path;
        return false;
    }
    const uint64_t read = file.Read(data.get(), size);
    file.Close();
    Core::MemStream text;
    text.Open(data.release(), read, true);
    const bool is3dl = Core::CompareNoCase(Core::GetExtension(path), ".3dl") == 0;
    const bool result = is3dl ? Read3dl(text) : ReadCube(text);
    // The hook runs even when the reader returned false, so an override can meet an empty table;
    // its own result is dropped.
    OnDataLoaded();
    return result;
}

bool CubeLUTFile::SetSize(int32_t dimensions, int32_t size, const char* format, uint64_t maxEntries)
{
    const int32_t limit = dimensions == 1 ? kMaxSize1D : kMaxSize3D;
    if (size <= 0) return false;
    if (size > limit) {
        TESS_LOG(1, kCubeLUTFileSource, "") << format << " Lut: size " << size << " larger than " << limit;
        return false;
    }
    // Multiplied in 64 bits for the comparison below; the limit of 256 keeps the 32-bit product
    // further down at 16777216 at most.
    const uint64_t entries = dimensions == 1 ? uint64_t(size) : uint64_t(size) * uint64_t(size) * uint64_t(size);
    if (entries > uint64_t(kAlwaysAllowedEntries) && entries > maxEntries) {
        TESS_LOG(1, kCubeLUTFileSource, "") << format << " Lut: size " << size << " needs more lines than the file holds";
        return false;
    }
    // Members change only after every check has passed, so a refused size leaves them as they
    // were.
    m_dimensions = dimensions;
    m_size = size;
    m_entryCount = dimensions == 1 ? size : size * size * size;
    m_entries.assign(size_t(m_entryCount) * 4, 0.0f);
    return true;
}

// The index is not checked here; the readers stay below m_entryCount. Alpha becomes 1, while
// entries never set keep 0 in all four floats.
void CubeLUTFile::SetEntry(int32_t index, float r, float g, float b)
{
    float* entry = &m_entries[size_t(index) * 4];
    entry[0] = r;
    entry[1] = g;
    entry[2] = b;
    entry[3] = 1.0f;
}

bool CubeLUTFile::ReadCube(Core::Stream& stream)
{
    bool success = true;
    bool sized = false;
    int32_t stored = 0;
    int64_t entryLines = 0;
    std::string line;
    while (success && !stream.IsEndOfStream()) {
        stream.ReadLine(line, false);
        if (line.empty() || StartsWith(line, "DOMAIN")) continue;
        if (!sized) {
            if (StartsWith(line, "TITLE")) {
                m_title = After(line, 6);
            } else if (StartsWith(line, "LUT_1D_SIZE") || StartsWith(line, "LUT_3D_SIZE")) {
                // Character 4 is the digit of the keyword, and the number starts at 12, after 11
                // characters and a separator: "LUT_3D_SIZE 33" gives 33 and 35937 entries.
                const int32_t dimensions = line[4] == '1' ? 1 : 3;
                // Every entry line holds two numbers at least ("0 0").
                success = SetSize(dimensions, std::atoi(After(line, 12)), "CUBE", (BytesLeft(stream) + 1) / 4);
                sized = success;
            }
            continue;
        }
        std::string tokens[3];
        const int found = SplitTokens(line, " \t", tokens);
        if (found < 2) continue;
        ++entryLines;
        // Surplus lines are counted for the mismatch message but not stored, as they would run
        // past the table.
        if (stored >= m_entryCount) continue;
        SetEntry(stored++, float(std::atof(tokens[0].c_str())), float(std::atof(tokens[1].c_str())),
                 found > 2 ? float(std::atof(tokens[2].c_str())) : 0.0f);
    }
    if (success && entryLines != m_entryCount) TESS_LOG(1, kCubeLUTFileSource, "") << "CUBE Lut: Point count mismatch";
    return success;
}

bool CubeLUTFile::Read3dl(Core::Stream& stream)
{
    bool gridRead = false;
    int32_t stored = 0;
    int64_t entryLines = 0;
    std::string line;
    while (!stream.IsEndOfStream()) {
        stream.ReadLine(line, false);
        if (line.empty() || line[0] == '#') continue;
        if (!gridRead) {
            if (StartsWith(line, "3DMESH") || StartsWith(line, "LUT8") || StartsWith(line, "gamma")
                || StartsWith(line, "Mesh"))
                continue;
            // Only the number of grid values matters: it is the size.
            const int count = CountTokens(line, ' ');
            // A line of spaces only is not the grid.
            if (count == 0) continue;
            gridRead = true;
            // Every entry line holds one number at least.
            if (!SetSize(3, count, "3DL", (BytesLeft(stream) + 1) / 2)) return false;
            continue;
        }
        ++entryLines;
        if (stored >= m_entryCount) continue;
        std::string tokens[3];
        SplitTokens(line, " ", tokens);
        // Integers are scaled by 4096, so 2048 becomes 0.5 and 4095 stays just below 1. A missing
        // token is empty and reads as 0.
        SetEntry(stored++, float(std::atoi(tokens[0].c_str())) / 4096.0f, float(std::atoi(tokens[1].c_str())) / 4096.0f,
                 float(std::atoi(tokens[2].c_str())) / 4096.0f);
    }
    if (entryLines != m_entryCount) TESS_LOG(1, kCubeLUTFileSource, "") << "CUBE Lut: Point count mismatch";
    return true;
}

} // namespace Tessarine::TessarineResource
