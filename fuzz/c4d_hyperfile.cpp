// Reads a Cinema 4D container file given as bytes: every chunk, value,
// container and array with the library's own readers, unknown chunks
// skipped or kept as raw data.
#include "sdk/c4dfile/BaseTime.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

bool WalkValues(HyperFile& in, int32_t depth);

// Takes every other chunk and walks it; leaves the rest to be skipped.
struct FuzzChunkHandler {
    int32_t depth;
    int32_t count = 0;
    bool Read(HyperFile* hf, int32_t id, int32_t level)
    {
        // The counter advances for refused chunks too, so equal neighbours alternate: with id 1
        // and level 0, count 0 gives 1 and is refused, then count 1 gives 0 and is walked.
        if (((id ^ level ^ count++) & 1) != 0) return false;
        if (!hf->EnterNesting()) return false;
        const bool ok = WalkValues(*hf, depth + 1);
        // Leaves the nesting level whether or not the walk succeeded, so each successful
        // EnterNesting is paired before the result goes back.
        hf->LeaveNesting();
        return ok;
    }
};

// Walks values up to the end of the current chunk.
bool WalkValues(HyperFile& in, int32_t depth)
{
    BufferedFile& file = in.GetFile();
    for (int32_t steps = 0; steps < 100000; ++steps) {
        if (in.GetError() != 0 || in.GetBytesLeft() <= 0) return false;
        // Reading the tag moves the position, while the typed readers below expect to start at the
        // tag itself; the saved position lets them be called from there.
        const int64_t start = in.GetPosition();
        int32_t tag = 0;
        if (!in.ReadValueTag(tag)) return false;
        if (tag == HF_TAG_CHUNK_END) return true;
        if (tag == HF_TAG_CHUNK_START) {
            int32_t id = 0, level = 0;
            if (!in.ReadChunkHeader(id, level)) return false;
            if (id == HF_TAG_CONTAINER) {
                // Goes back before the chunk start, because ReadContainer reads the chunk header
                // again itself.
                file.Seek(start, 0);
                GeContainer c;
                if (!in.ReadContainer(c, true)) return false;
                continue;
            }
            // The low two bits of the id choose how a chunk is consumed: 0 takes it as raw data, 1
            // goes through ReadChunks and the handler, 2 and 3 recurse directly. Among the raw
            // ones bit 2 sets the last argument, so id 4 passes true and id 8 false.
            if ((id & 3) == 0) {
                void* data = nullptr;
                int32_t length = 0;
                // The result is not tested here; an error the reader records stops the walk at the
                // top of the next step.
                in.ReadChunkData(data, length, (id & 4) != 0);
                HostFree(data);
                continue;
            }
            if ((id & 3) == 1) {
                FuzzChunkHandler handler{depth};
                if (!in.ReadChunks(handler, (level & 1) != 0)) return false;
                continue;
            }
            // Recursion goes through the file's own nesting count, so a refusal there ends the
            // walk before the stack grows further.
            if (!in.EnterNesting()) return false;
            const bool ok = WalkValues(in, depth + 1);
            in.LeaveNesting();
            if (!ok) return false;
            continue;
        }
        file.Seek(start, 0);
        bool ok = true;
        switch (tag) {
        case HF_TAG_BOOL: {
            int32_t v;
            ok = in.ReadBool(v);
            break;
        }
        case HF_TAG_UINT8: {
            uint8_t v;
            ok = in.ReadUInt8(v);
            break;
        }
        case HF_TAG_INT32: {
            int32_t v;
            ok = in.ReadInt32(v);
            break;
        }
        case HF_TAG_UINT32: {
            uint32_t v;
            ok = in.ReadUInt32(v);
            break;
        }
        case HF_TAG_INT64: {
            int64_t v;
            ok = in.ReadInt64(v);
            break;
        }
        case HF_TAG_REAL: {
            double v;
            ok = in.ReadReal(v);
            break;
        }
        case HF_TAG_DOUBLE: {
            double v;
            ok = in.ReadDouble(v);
            break;
        }
        case HF_TAG_TIME: {
            BaseTime v;
            ok = in.ReadTime(v);
            break;
        }
        case HF_TAG_VECTOR: {
            GeVector v;
            ok = in.ReadVector(v);
            break;
        }
        case HF_TAG_MATRIX: {
            GeMatrix v;
            ok = in.ReadMatrix(v);
            break;
        }
        // The reader hands its buffer to the caller, who frees it with HostFree, on failure as
        // well. The vector, polygon, int16 and float array cases below follow the same rule.
        case HF_TAG_MEMORY:
        case HF_TAG_LARGE_MEMORY: {
            void* data = nullptr;
            int32_t size = 0;
            ok = in.ReadMemory(data, size);
            HostFree(data);
            break;
        }
        case HF_TAG_STRING: {
            GeString v;
            ok = in.ReadString(v);
            break;
        }
        case HF_TAG_FILENAME: {
            GeFilename v;
            ok = in.ReadFilename(v);
            break;
        }
        case HF_TAG_CONTAINER: {
            GeContainer c;
            ok = in.ReadContainer(c, (start & 1) != 0);
            // The parity of the tag's position varies the flag, so both settings are reached
            // without spending an input byte on it.
            break;
        }
        case HF_TAG_ARRAY: {
            // Asks for the count the header states when it is modest.
            uint8_t header[6] = {};
            // Steps over the one-byte tag to peek at the five bytes after it, then returns to the
            // tag because ReadArray starts there.
            file.Seek(1, 2);
            if (file.Read(header, 5) != 5) return false;
            file.Seek(start, 0);
            const bool newLayout = in.GetFileVersion() >= 11904;
            const uint8_t kind = newLayout ? header[4] : header[0];
            const uint8_t* l = newLayout ? header : header + 1;
            // The length is big-endian. From version 11904 it comes before the kind byte and
            // counts it, hence the minus one: 00 00 00 09 03 gives 8 bytes of kind 3, or two
            // elements of 4. The older order, 03 00 00 00 08, gives the same two.
            int64_t bytes = (int64_t(l[0]) << 24 | int64_t(l[1]) << 16 | int64_t(l[2]) << 8 | l[3]) - (newLayout ? 1 : 0);
            static const int32_t sizes[] = {0, 1, 2, 4, 8, 4, 8, 8};
            const int32_t size = kind < 8 ? sizes[kind] : 1;
            const int64_t count = size ? bytes / (size ? size : 1) : 0;
            // A new-layout length of 0 becomes -1 and can give a negative count. Such arrays, and
            // those over 1048576 elements, are skipped, so a declared length cannot force a huge
            // allocation.
            if (count < 0 || count > (1 << 20)) {
                ok = in.SkipBytes(1) && in.SkipValue(tag);
                break;
            }
            // Eight bytes per element fit the widest size in the table and match the 8 passed to
            // ReadArray; the extra eight keep the buffer non-empty when the count is 0.
            std::vector<uint8_t> out(size_t(count) * 8 + 8);
            // Kind 5 is requested as kind 6, which the table sizes at 8 bytes instead of 4, so the
            // requested kind differs from the stored one.
            ok = in.ReadArray(out.data(), kind == 5 ? 6 : kind, 8, int32_t(count));
            break;
        }
        case HF_TAG_VECTOR_ARRAY: {
            double* v = nullptr;
            int32_t n = 0;
            ok = in.ReadVectorArray(v, n);
            HostFree(v);
            break;
        }
        case HF_TAG_POLYGON_ARRAY: {
            int32_t* v = nullptr;
            int32_t n = 0;
            ok = in.ReadPolygonArray(v, n);
            HostFree(v);
            break;
        }
        case HF_TAG_INT16_ARRAY: {
            int16_t* v = nullptr;
            int32_t n = 0;
            ok = in.ReadInt16Array(v, n);
            HostFree(v);
            break;
        }
        case HF_TAG_FLOAT_ARRAY: {
            float* v = nullptr;
            int32_t n = 0;
            ok = in.ReadFloatArray(v, n);
            HostFree(v);
            break;
        }
        default:
            // SkipValue is given the tag as an argument, so the tag byte is stepped over first.
            ok = in.SkipBytes(1) && in.SkipValue(tag);
            break;
        }
        if (!ok) return false;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The scene identifier, or 0 for the "XC4D" form written without one.
    const int32_t ident = size >= 8 && data[4] == 0 && data[5] == 0 && data[6] == 0 && data[7] == 0
                              ? 0
                              : kHyperFileSceneIdent;
    HyperFile in;
    if (!in.OpenMemory(ident, data, int64_t(size))) return 0;
    // The walk's result is ignored: after a stray chunk end or a failed value, the next walk
    // resumes where the last one stopped, until an error is recorded or the bytes run out.
    while (in.GetError() == 0 && in.GetBytesLeft() > 0) {
        const int64_t before = in.GetPosition();
        WalkValues(in, 0);
        // A walk that consumed nothing would repeat forever, so an unchanged position ends the
        // loop.
        if (in.GetPosition() == before) break;
    }
    // Skipping the whole stream as one chunk's content as well.
    HyperFile skip;
    // Uses a second reader, since the first has already moved through the data and may hold an
    // error.
    if (skip.OpenMemory(ident, data, int64_t(size))) skip.SkipToChunkEnd();
    return 0;
}
