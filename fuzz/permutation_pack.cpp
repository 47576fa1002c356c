// Fuzz target: bytes read as a permutation pack record by record, every
// second record's data skipped; a pack that reads whole is written back in
// the current version and must read back to the same records. The bytes are
// also read as a list of used permutations.

#include "MemoryInput.h"

#include "fwd/render/PermutationPack.h"

#include <cstdlib>

namespace {

struct Record {
    Tessarine::Fwd::ShaderPermutationKey key;
    std::vector<uint8_t> data;
};

bool ReadAll(Tessarine::Core::Stream& stream, std::vector<Record>& records, bool skipSome)
{
    Tessarine::Fwd::PermutationPackReader reader(stream);
    if (!reader.ReadHeader()) return false;
    for (uint32_t i = 0; i < reader.GetCount(); ++i) {
        Record record;
        uint32_t size = 0;
        if (!reader.NextRecord(record.key, size)) return false;
        if (skipSome && (i & 1)) {
            if (!reader.SkipData(size)) return false;
        } else if (!reader.ReadData(size, record.data)) {
            return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream stream;
    OpenCopy(stream, data, size);
    std::vector<Record> records;
    if (ReadAll(stream, records, false)) {
        Tessarine::Core::MemStream written;
        Tessarine::Fwd::WritePermutationPackHeader(written, uint32_t(records.size()));
        for (const Record& r : records)
            Tessarine::Fwd::WritePermutationPackRecord(written, r.key, r.data.data(), uint32_t(r.data.size()));
        written.Seek(0, Tessarine::Core::Stream::SeekSet);
        std::vector<Record> again;
        if (!ReadAll(written, again, false) || again.size() != records.size()) std::abort();
        for (size_t i = 0; i < again.size(); ++i)
            if (!(again[i].key == records[i].key) || again[i].data != records[i].data) std::abort();
    }
    stream.Seek(0, Tessarine::Core::Stream::SeekSet);
    records.clear();
    ReadAll(stream, records, true);
    Tessarine::Fwd::ParsePermutationList(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
