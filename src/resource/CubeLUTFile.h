#pragma once
// Colour look-up tables from ".cube" and ".3dl" text files, read into one
// table of RGBA float entries in file order. The renderer's subclass turns
// the table into a texture in OnDataLoaded.

#include "core/system/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class CubeLUTFile : public Core::RefCounter {
public:
    // Larger tables are refused.
    static constexpr int32_t kMaxSize1D = 65536;
    static constexpr int32_t kMaxSize3D = 256;
    // Tables up to this many entries are kept even when the file runs short
    // of entry lines; larger ones must have room for their lines.
    static constexpr int32_t kAlwaysAllowedEntries = 65 * 65 * 65;

    ~CubeLUTFile() override = default;

    // Called once at the end of every load whose file could be opened.
    virtual bool OnDataLoaded() { return true; }

    // ".3dl" (any case) selects the ".3dl" reader, anything else ".cube".
    // False when the file does not open or its size is 0 or too large.
    bool Load(const std::string& path);

    // The two readers on the whole file's text; the hook is not called.
    bool ReadCube(Core::Stream& stream);
    bool Read3dl(Core::Stream& stream);

    std::string m_title;
    int32_t m_dimensions = 0; // 0 before loading, 1 or 3
    int32_t m_size = 0;       // entries per axis
    int32_t m_entryCount = 0;
    std::vector<float> m_entries; // entry count x RGBA

private:
    // Sets the size and allocates the zeroed table; false when the size is
    // not positive, above the limit, or needs more entries than the rest of
    // the file could hold (so that a short file cannot claim a large table).
    bool SetSize(int32_t dimensions, int32_t size, const char* format, uint64_t maxEntries);
    void SetEntry(int32_t index, float r, float g, float b);
};

} // namespace Tessarine::TessarineResource
