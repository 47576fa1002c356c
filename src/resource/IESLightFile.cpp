/*
 * Turns a photometric text file into plain tables. Load brings the file into memory and hands its
 * bytes to Read, which takes the format from the first line and bracketed keywords from the lines
 * up to the TILT one. What follows TILT=NONE is a single run of numbers taken in a fixed order:
 * the lamp values and both angle counts first, since those counts size the angle lists and candela
 * planes read after them. OnDataLoaded runs last, once the tables are filled.
 */
#include "resource/IESLightFile.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"

#include <locale>
#include <memory>
#include <new>
#include <sstream>

namespace Tessarine::TessarineResource {

namespace {

const char* const kIESLightFileSource = "IESLightFile";

// Reads up to count values while the stream is good; a failed extraction
// still appends (the value before it, or 0) and leaves the stream failed.
void ReadList(std::istream& in, uint32_t count, std::vector<double>& list)
{
    list.clear();
    double value = 0.0;
    // Text that ends early leaves the list shorter than count: "0 45 x" with a count of 5 gives 0,
    // 45, 45, and a list read after that stays empty.
    while (in.good() && list.size() < count) {
        double next;
        if (in >> next) value = next;
        list.push_back(value);
    }
}

// A number here is any run of characters between blanks, so "0 45.5 90" counts 3.
size_t CountNumbers(const std::string& text)
{
    size_t count = 0;
    bool inToken = false;
    for (char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (!space && !inToken) ++count;
        inToken = !space;
    }
    return count;
}

// An angle count beyond the numbers the block holds cannot be met: it is
// cut to that number so that a hostile count allocates nothing more.
uint32_t Bounded(uint32_t count, size_t available, const char* what)
{
    if (count <= available) return count;
    TESS_LOG(1, kIESLightFileSource, "") << "IES: " << what << " angle count " << count << " exceeds the " << available
                             << " numbers of the file";
    // The cast loses nothing, as available is below the 32-bit count here.
    return uint32_t(available);
}

} // namespace

bool IESLightFile::Load(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const uint64_t size = file.GetSize();
    // An empty file still gets one byte, and a failed allocation gives null instead of throwing.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size ? size : 1]);
    if (!buffer) {
        TESS_LOG(2, kIESLightFileSource, "buffer") << "Error: IES file too large: " << path;
        return false;
    }
    const uint64_t read = file.Read(buffer.get(), size);
    file.Close();
    return Read(std::string_view(buffer.get(), size_t(read)));
}

bool IESLightFile::Read(std::string_view text)
{
    Core::MemStream stream;
    stream.Open(const_cast<char*>(text.data()), text.size(), false);

    std::string line;
    stream.ReadLine(line, false);
    if (line.find_first_of("IESNA") == std::string::npos) return false;
    const size_t colon = line.find(':');
    // "IESNA:LM-63-2002" gives "LM-63-2002"; a line without a colon is kept whole.
    m_format = colon == std::string::npos ? line : line.substr(colon + 1);

    std::string numbers;
    std::string pendingKeyword, pendingValue;
    // A keyword is held back until the next one starts or the loop ends, because MORE lines may
    // still lengthen its value. Empty values are not stored, and a repeated keyword keeps its last
    // value.
    auto storePending = [&] {
        if (!pendingValue.empty()) m_keywords[pendingKeyword] = pendingValue;
    };
    while (!stream.IsEndOfStream()) {
        stream.ReadLine(line, false);
        if (line.find("TILT") != std::string::npos) {
            if (line.find("TILT=NONE") != std::string::npos) {
                // Numbers may be separated by commas as well as blanks.
                numbers.assign(text.substr(size_t(stream.Tell())));
                for (char& c : numbers)
                    if (c == ',') c = ' ';
            }
            break;
        }
        const size_t open = line.find('[');
        const size_t close = line.find(']');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        const std::string keyword = line.substr(open + 1, close - open - 1);
        const std::string value = line.substr(close + 1);
        if (line.find("MORE") != std::string::npos || keyword.empty()) {
            pendingValue += " " + value;
        } else {
            storePending();
            pendingKeyword = keyword;
            pendingValue = value;
        }
    }
    storePending();
    if (numbers.empty()) return true;

    std::istringstream in(numbers);
    // The classic locale reads "0.5" with a point whatever the program's global locale is.
    in.imbue(std::locale::classic());
    in >> m_numLamps >> m_lumensPerLamp >> m_candelaMultiplier >> m_numVerticalAngles >> m_numHorizontalAngles
            >> m_photometricType >> m_unitsType >> m_width >> m_length >> m_height >> m_ballastFactor
            >> m_ballastLampPhotometricFactor >> m_inputWatts;
    const size_t available = CountNumbers(numbers);
    // Only these local counts are cut; the members keep the numbers the file gave, so loops over
    // the tables should go by the vectors' sizes.
    const uint32_t vertical = Bounded(m_numVerticalAngles, available, "vertical");
    const uint32_t horizontal = Bounded(m_numHorizontalAngles, available, "horizontal");
    ReadList(in, vertical, m_verticalAngles);
    ReadList(in, horizontal, m_horizontalAngles);
    m_candela.clear();
    m_candela.resize(horizontal);
    for (std::vector<double>& plane : m_candela) ReadList(in, vertical, plane);
    OnDataLoaded();
    return true;
}

} // namespace Tessarine::TessarineResource
