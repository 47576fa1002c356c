// Walks bytes as an IFF chunk file with both widths (32-bit "FOR4" and 64-bit "FOR8" forms): from a memory
// block and from a file descriptor, entering every group, reading data chunks whole, into new blocks, in pieces
// and through pointers, skipping unknown sizes, and through the parse walk. Sizes are checked against their
// groups and the input; nesting is bounded.
#include "sdk/fbx/components/iff/awIffFile.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Tessarine::fbx;

template <class File>
void Walk(File& file, int style)
{
    int depth = 0;
    for (int step = 0; step < 4096; ++step) {
        awIffTag tag;
        typename File::Offset size = 0;
        const int code = file.nextChunk(tag, size);
        if (code == flibChunkIsGroup) {
            awIffTag type;
            if (file.enterGroup(type) != 0) return;
            ++depth;
        } else if (code == 0) {
            switch ((style + step) % 4) {
            case 0:
                if (!file.readChunk(tag, size)) file.endChunkRead();
                break;
            case 1:
                if (void* block = file.readChunkAlloc(tag, size)) MemRelease(block);
                else file.endChunkRead();
                break;
            case 2: {
                char piece[16];
                file.readChunkBytes(piece, sizeof piece);
                file.unreadChunkBytes(piece, 4);
                file.chunkData(8);
                if (file.endChunkRead() != 0) return;
                break;
            }
            default:
                file.readPointer(12);
                if (file.endChunkRead() != 0) return;
                break;
            }
        } else if (code == flibEndOfGroup) {
            if (depth == 0) return;
            if (file.exitGroup() != 0) return;
            --depth;
        } else {
            return;
        }
    }
}

int CountChunk(awIffFile4&, awIffTag, int32_t size) { return size > 1000000 ? 47 : 0; }
int CountGroup(awIffFile4&, awIffTag, awIffTag) { return 0; }

template <class File>
void WalkBoth(const std::string& name)
{
    for (int style = 0; style < 4; ++style) {
        File file;
        if (!file.open(name.c_str(), "r", flibNameAllowKinds)) return;
        Walk(file, style);
        file.close();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    const std::string memory =
            "mem:" + std::to_string(reinterpret_cast<uintptr_t>(copy.data())) + "," + std::to_string(copy.size());
    WalkBoth<awIffFile4>(memory);
    WalkBoth<awIffFile8>(memory);
    {
        awIffFile4 file;
        if (file.open(memory.c_str(), "r", flibNameAllowKinds)) {
            file.fChunk = CountChunk;
            file.fFormBegin = CountGroup;
            file.fListBegin = CountGroup;
            file.parse();
        }
    }
    // The same bytes as a file, through the stream code.
    const int descriptor = ::memfd_create("iff_chunks", MFD_CLOEXEC);
    if (descriptor < 0) return 0;
    if (size > 0 && ::write(descriptor, data, size) != static_cast<ssize_t>(size)) {
        ::close(descriptor);
        return 0;
    }
    for (int width = 0; width < 2; ++width) {
        ::lseek(descriptor, 0, SEEK_SET);
        const int own = ::dup(descriptor);
        const std::string name = "fd:" + std::to_string(own);
        if (width == 0) {
            awIffFile4 file;
            if (file.open(name.c_str(), "r", flibNameAllowKinds)) Walk(file, int(size % 4));
        } else {
            awIffFile8 file;
            if (file.open(name.c_str(), "r", flibNameAllowKinds)) Walk(file, int(size % 4));
        }
    }
    ::close(descriptor);
    return 0;
}
