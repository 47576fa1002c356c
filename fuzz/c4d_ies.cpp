// Reads LM-63 photometric profile text into a light's profile, evaluates it
// in a few directions, and writes its record, reads that back and copies it.
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/IESLight.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Tessarine::c4dfile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The 1 MiB limit also keeps the size within the int32_t that SetMemoryBlock takes.
    if (size > (1u << 20)) return 0;
    // SetMemoryBlock is given a writable pointer, so it gets a copy of the const input, declared
    // before the name so that it outlives it.
    std::vector<uint8_t> bytes(data, data + size);
    GeFilename name;
    name.SetMemoryBlock(bytes.data(), int32_t(bytes.size()));
    IESLight profile;
    if (profile.LoadFile(name) != 1) return 0;
    // Both vertical directions, two horizontal ones and an oblique one of unit length: 0.36 +
    // 0.2304 + 0.4096 = 1.
    static const double kDirections[][3] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0.6, 0.48, -0.64}};
    for (const auto& d : kDirections) (void)profile.Evaluate(d[0], d[1], d[2]);

    MemoryBlock block;
    block.flags = MemoryBlockWrite | MemoryBlockOwned;
    std::vector<uint8_t> record;
    {
        // The inner scope destroys the writer before the block's bytes are taken.
        HyperFile file;
        if (file.OpenMemoryWrite(kHyperFileSceneIdent, block)) {
            profile.Write(&file);
            file.Close();
        }
    }
    record = GetMemoryBlockBytes(block);
    // The record holds its own copy of the bytes, so the block can go before the read below.
    ReleaseMemoryBlock(block);
    HyperFile file;
    if (file.OpenMemory(kHyperFileSceneIdent, record.data(), int64_t(record.size()))) {
        IESLight back;
        if (back.Read(&file))
            if (IESLight* copy = back.Clone()) delete copy;
    }
    return 0;
}
