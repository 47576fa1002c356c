// Opens bytes as a binary FBX field file (both parser variants), walks every record with the typed reads and the
// array reads, then writes what was read and reads it again: the two record trees must be equal.
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/io/FbxFieldFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Drives the file's read cursor by the record tree already parsed from it: the tree supplies the
// names and children, the file does the reading. Recursion follows the nesting of blocks.
void WalkBlock(FbxFieldFile& file, const std::vector<FbxFieldRecord>& records)
{
    for (size_t n = 0; n < records.size(); ++n) {
        if (!file.FieldReadBeginAt(records[n].name.c_str(), 0)) continue;
        const int values = file.FieldValueCount();
        for (int v = 0; v < values; ++v) {
            int count = 0;
            // The peeked type picks the matching read for each value, so one field may mix arrays,
            // raw bytes, text and scalars. The counts and results are dropped.
            switch (file.FieldReadPeekType()) {
            case 'd':
                file.FieldReadDoubleArray(count);
                break;
            case 'f':
                file.FieldReadFloatArray(count);
                break;
            case 'i':
                file.FieldReadIntArray(count);
                break;
            case 'l':
                file.FieldReadInt64Array(count);
                break;
            case 'b':
                file.FieldReadBoolArray(count);
                break;
            case 'c':
                file.FieldReadByteArray(count);
                break;
            case 'R':
                file.FieldReadBytes(count);
                break;
            case 'S':
                file.FieldReadText();
                break;
            default:
                file.FieldReadDouble();
                break;
            }
        }
        // A field without a block skips the descent. Each successful begin is matched by its end,
        // inner block before field, so the cursor is back at this level for the next record.
        if (file.FieldReadBlockBegin()) {
            WalkBlock(file, records[n].children);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}

// Equal names, blocks, value kinds and stored bytes (arrays are compared as stored, compressed or not).
bool SameRecords(const std::vector<FbxFieldRecord>& a, const std::vector<FbxFieldRecord>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t n = 0; n < a.size(); ++n) {
        if (a[n].name != b[n].name || a[n].hasBlock != b[n].hasBlock || a[n].values.size() != b[n].values.size())
            return false;
        for (size_t v = 0; v < a[n].values.size(); ++v) {
            const FbxFieldValue& x = a[n].values[v];
            const FbxFieldValue& y = b[n].values[v];
            if (x.type != y.type || x.count != y.count || x.encoding != y.encoding || x.storedSize != y.storedSize)
                return false;
            // The stored sizes were found equal above, so one length serves both buffers.
            if (x.data && std::memcmp(x.data, y.data, static_cast<size_t>(x.storedSize)) != 0) return false;
            // Values without a buffer are compared by their bits, not as numbers, so a NaN matches
            // an identical NaN while 0.0 and -0.0 differ.
            if (!x.data && std::memcmp(&x.scalar, &y.scalar, sizeof(x.scalar)) != 0) return false;
        }
        if (!SameRecords(a[n].children, b[n].children)) return false;
    }
    return true;
}

bool Open(FbxFieldFile& file, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    // The extra zero is left out of the size given to Attach, so it sits just past the reported
    // end. It also gives an empty input a non-null pointer.
    bytes.push_back(0);
    FbxMemoryFileAccess access;
    if (!access.Attach(bytes.data(), size)) return false;
    FbxFileHeaderRecord header;
    return file.OpenFileObject(&access, nullptr, &header);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int variant : {0, 1}) {
        FbxErrorState status;
        FbxFieldFile file(variant, &status);
        if (!Open(file, data, size)) continue;
        // Section numbers start at -1 while Sections() starts at 0, hence the + 1 below: with two
        // extension sections, -1, 0 and 1 use entries 0, 1 and 2.
        for (int section = -1; section < file.ExtensionSectionCount(); ++section) {
            if (!file.OpenExtensionSection(section)) continue;
            WalkBlock(file, file.Sections()[static_cast<size_t>(section + 1)].records);
            file.CloseProject();
        }
        uint32_t version = 0;
        // Text files are the other target's: only binary files are written back.
        if (!FbxIsBinaryFieldFile(data, size, &version)) continue;
        FbxBinaryWriteOptions options;
        options.version = version;
        std::vector<uint8_t> written;
        // A refused write only ends this variant. Once bytes have been written, they must open
        // again and match, or the run aborts.
        if (!FbxWriteBinaryFieldFile(file.Sections(), options, written)) continue;
        FbxFieldFile again(variant, &status);
        if (!Open(again, written.data(), written.size())) std::abort();
        // Checked before the loop, which indexes both section lists with the same n.
        if (again.Sections().size() != file.Sections().size()) std::abort();
        for (size_t n = 0; n < file.Sections().size(); ++n)
            if (!SameRecords(file.Sections()[n].records, again.Sections()[n].records)) std::abort();
    }
    return 0;
}
