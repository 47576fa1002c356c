// Typed arrays and the fixed-layout arrays of older files.
#include "sdk/c4dfile/HyperFile.h"

#include "sdk/c4dfile/Host.h"
#include "platform/os/ByteReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::c4dfile
{

namespace
{

// Bytes per element of kinds 1..6; 0 for any other kind.
int32_t ArrayElementSize(int32_t kind)
{
    // Slot 0 is a filler so that the kind indexes the table directly. Callers take a size of 0 as
    // the mark of an unknown kind; HF_ARRAY_REAL (7) also gives 0, which is why ReadArray and
    // WriteArray turn it into HF_ARRAY_DOUBLE before asking.
    static const int32_t sizes[] = {0, 1, 2, 4, 8, 4, 8};
    return kind >= 1 && kind <= 6 ? sizes[kind] : 0;
}

// Floats and doubles stand in for one another because ArrayStore converts between them. Integer
// kinds must agree exactly: stored int16 values are refused for an int32 destination, so
// ArrayStore can copy integers by the stored size alone.
bool ArrayKindsMatch(int32_t stored, int32_t wanted)
{
    const bool storedReal = stored == HF_ARRAY_FLOAT || stored == HF_ARRAY_DOUBLE;
    const bool wantedReal = wanted == HF_ARRAY_FLOAT || wanted == HF_ARRAY_DOUBLE;
    return stored == wanted || (storedReal && wantedReal);
}

void ArraySwap(uint8_t* bytes, int32_t elementSize, int64_t count)
{
    Platform::ByteReader::BeToHostInPlace(bytes, size_t(elementSize), size_t(count));
}

// Reals read straight into place: only the non-finite ones are rewritten.
template <typename T> void ZeroNonFinite(uint8_t* bytes, int64_t count)
{
    // The values must already be in machine order, or the finite test would judge the wrong bits.
    // Clearing the bytes gives +0.0, and memcpy keeps the access valid when the buffer is not
    // aligned for T.
    for (int64_t i = 0; i < count; ++i) {
        T v;
        std::memcpy(&v, bytes + i * int64_t(sizeof(T)), sizeof(T));
        if (!std::isfinite(v)) std::memset(bytes + i * int64_t(sizeof(T)), 0, sizeof(T));
    }
}

// Converts `count` stored elements (already in machine order) of the stored
// kind into the wanted kind at the destination's stride, sanitising reals.
// The copies below move host-order values ArraySwap has already decoded.
void ArrayStore(const uint8_t* in, int32_t storedKind, uint8_t* out, int32_t wantedKind, int32_t stride,
                int64_t count)
{
    // The value passes through a local, so in and out may be the same buffer, as they are when
    // WriteArray calls. With a stride of 32, bytes 8 to 31 of a destination record are left alone.
    if (storedKind == HF_ARRAY_DOUBLE && wantedKind == HF_ARRAY_DOUBLE) {
        // The common case of point arrays: a constant-size copy per element.
        for (int64_t i = 0; i < count; ++i) {
            double v;
            std::memcpy(&v, in + i * 8, 8);
            if (!std::isfinite(v)) v = 0.0;
            std::memcpy(out + i * int64_t(stride), &v, 8);
        }
        return;
    }
    const int32_t inSize = ArrayElementSize(storedKind);
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* src = in + i * inSize;
        uint8_t* dst = out + i * int64_t(stride);
        if (storedKind == HF_ARRAY_FLOAT || storedKind == HF_ARRAY_DOUBLE) {
            double v;
            if (storedKind == HF_ARRAY_FLOAT) {
                float f;
                std::memcpy(&f, src, 4);
                v = f;
            } else {
                std::memcpy(&v, src, 8);
            }
            if (!std::isfinite(v)) v = 0.0;
            // 1e300 is finite as a double but becomes infinity as a float, so the narrowed value
            // is tested again and stored as 0.
            if (wantedKind == HF_ARRAY_FLOAT) {
                float f = float(v);
                if (!std::isfinite(f)) f = 0.0f;
                std::memcpy(dst, &f, 4);
            } else {
                // Reached with a stored float and a wanted double; a pair of doubles took the loop
                // at the top.
                std::memcpy(dst, &v, 8);
            }
        } else if (inSize == 4) {
            // Integers need no conversion, since ArrayKindsMatch let through equal kinds alone.
            // The constant sizes spare a variable-length copy per element; the last branch is left
            // with one-byte elements.
            std::memcpy(dst, src, 4);
        } else if (inSize == 2) {
            std::memcpy(dst, src, 2);
        } else if (inSize == 8) {
            std::memcpy(dst, src, 8);
        } else {
            std::memcpy(dst, src, size_t(inSize));
        }
    }
}
} // namespace

// Two header layouts exist. From version 11904 the length comes first and counts the kind byte;
// before that the kind comes first and the length covers the elements alone. Ten floats are thus
// (41, 5) in the newer layout and (5, 40) in the older one, and both give bytes = 40. WriteArray
// produces the newer layout.
bool HyperFile::ReadArrayHeader(int32_t& kind, int64_t& bytes)
{
    uint8_t kindByte = 0;
    if (m_version >= 11904) {
        int32_t l = 0;
        if (!m_file.ReadInt32(l)) return TakeFileError();
        if (l < 1) return Fail(C4D_FILE_BAD_DATA, __LINE__);
        if (m_file.Read(&kindByte, 1) != 1) return TakeFileError();
        bytes = int64_t(l) - 1;
    } else {
        int32_t l = 0;
        if (m_file.Read(&kindByte, 1) != 1 || !m_file.ReadInt32(l)) return TakeFileError();
        if (l < 0) return Fail(C4D_FILE_BAD_DATA, __LINE__);
        bytes = l;
    }
    // The size comes from the file and drives the reads and skips that follow, so it is held to
    // what the file still has.
    if (bytes > m_file.GetBytesLeft()) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    kind = kindByte;
    return true;
}

// The caller must know the element count beforehand, as the stored count has to equal it. Equal
// layouts are read straight into place; a different stride or real size goes through a scratch
// buffer and ArrayStore.
bool HyperFile::ReadArray(void* destination, int32_t kind, int32_t stride, int32_t count)
{
    if (!Ready()) return false;
    if (kind == HF_ARRAY_REAL) kind = HF_ARRAY_DOUBLE;
    if (ArrayElementSize(kind) == 0) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    if (!ExpectValueTag(HF_TAG_ARRAY)) return false;
    int32_t storedKind = 0;
    int64_t bytes = 0;
    if (!ReadArrayHeader(storedKind, bytes)) return false;
    // An expected count of 0 steps over the payload whatever its kind or size. This comes before
    // the destination test, so null is accepted here.
    if (count <= 0) return SkipBytes(bytes);
    const int32_t storedSize = ArrayElementSize(storedKind);
    // Rounded down: 43 bytes of floats hold 10 elements, and the 3 bytes over are skipped at the
    // end so that the next value's tag follows. An unknown stored kind counts as 0 elements and
    // fails against count, which is positive here.
    const int64_t storedCount = storedSize ? bytes / storedSize : 0;
    if (storedCount != count || !ArrayKindsMatch(storedKind, kind)) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    if (!destination || stride < ArrayElementSize(kind)) return Fail(C4D_FILE_BAD_DATA, __LINE__);

    auto* out = static_cast<uint8_t*>(destination);
    const bool bigEndian = m_file.GetByteOrder() == 1;
    if (storedKind == kind && stride == storedSize) {
        // The stored layout is the memory layout: one read, one swap.
        const int64_t total = storedCount * storedSize;
        // A read that stops midway may leave elements partly filled or not yet in machine order,
        // so the destination is cleared.
        if (!m_file.ReadSwapped(out, storedSize, storedCount)) {
            std::memset(out, 0, size_t(total));
            return TakeFileError();
        }
        if (kind == HF_ARRAY_FLOAT) ZeroNonFinite<float>(out, count);
        if (kind == HF_ARRAY_DOUBLE) ZeroNonFinite<double>(out, count);
    } else {
        uint8_t scratch[8192];
        // 8192 is a multiple of every element size, so no element is split between pieces. A piece
        // holds 1024 doubles: 2500 of them arrive as 1024, 1024 and 452.
        const int64_t perPiece = int64_t(sizeof scratch) / storedSize;
        for (int64_t i = 0; i < storedCount; i += perPiece) {
            const int64_t n = std::min(perPiece, storedCount - i);
            if (m_file.Read(scratch, int32_t(n * storedSize)) != int32_t(n * storedSize)) return TakeFileError();
            // Read delivers the bytes as stored, unlike ReadSwapped above, so they are swapped
            // here, before ArrayStore tests and converts the numbers.
            if (bigEndian) ArraySwap(scratch, storedSize, n);
            ArrayStore(scratch, storedKind, out + i * int64_t(stride), kind, stride, n);
        }
    }
    return SkipBytes(bytes - storedCount * storedSize);
}

bool HyperFile::WriteArray(const void* source, int32_t kind, int32_t stride, int32_t count)
{
    if (!Ready()) return false;
    if (kind == HF_ARRAY_REAL) kind = HF_ARRAY_DOUBLE;
    const int32_t size = ArrayElementSize(kind);
    if (size == 0) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    if (count < 0) count = 0;
    // The extra 1 is the kind byte, which the length covers. The sum is made in 64 bits and then
    // limited to what the int32 length can hold: 268435455 doubles give 2147483641 and pass, one
    // more gives 2147483649 and is refused.
    const int64_t bytes = int64_t(count) * size + 1;
    if (bytes > INT32_MAX || (count > 0 && (!source || stride < size))) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    // The arguments are checked before this point, so a refused array leaves no stray tag in the
    // file.
    if (!WriteTag(HF_TAG_ARRAY)) return false;
    const uint8_t kindByte = uint8_t(kind);
    if (!m_file.WriteInt32(int32_t(bytes)) || !m_file.Write(&kindByte, 1)) return TakeFileError();
    const auto* in = static_cast<const uint8_t*>(source);
    const bool real = kind == HF_ARRAY_FLOAT || kind == HF_ARRAY_DOUBLE;
    const bool bigEndian = m_file.GetByteOrder() == 1;
    uint8_t scratch[8192];
    const int64_t perPiece = int64_t(sizeof scratch) / size;
    for (int64_t i = 0; i < count; i += perPiece) {
        const int64_t n = std::min(perPiece, int64_t(count) - i);
        if (stride == size) {
            std::memcpy(scratch, in + i * size, size_t(n * size));
        } else {
            for (int64_t k = 0; k < n; ++k)
                std::memcpy(scratch + k * size, in + (i + k) * int64_t(stride), size_t(size));
        }
        // Reals are sanitised in the scratch copy, so the source stays as it was. This has to come
        // before the swap, because the finite test needs machine order.
        if (real) ArrayStore(scratch, kind, scratch, kind, size, n);
        if (bigEndian) ArraySwap(scratch, size, n);
        if (!m_file.Write(scratch, int32_t(n * size))) return TakeFileError();
    }
    return true;
}

// The stored length counts a real as 4 bytes even when the file holds 8-byte ones. A length of 36
// means 3 vectors, which take 36 bytes in the file with 4-byte reals and 72 with 8-byte ones;
// hence the unit of 1 or 2 given to ReadLength. An empty array succeeds with null and 0.
bool HyperFile::ReadVectorArray(double*& vectors, int32_t& count)
{
    vectors = nullptr;
    count = 0;
    if (!ExpectValueTag(HF_TAG_VECTOR_ARRAY)) return false;
    const int64_t real = m_floatMode ? 4 : 8;
    int32_t l = 0;
    if (!ReadLength(l, real / 4)) return false;
    const int64_t n = l / 12;
    if (n > 0) {
        auto* out = static_cast<double*>(HostAllocClear(n * 24));
        if (!out) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
        for (int64_t i = 0; i < n * 3; ++i) {
            if (!ReadRealPayload(out[i])) {
                HostFree(out);
                return false;
            }
        }
        vectors = out;
        count = int32_t(n);
    }
    // The rest is worked out in file bytes: a length of 40 with 8-byte reals leaves 80 - 72 = 8
    // bytes to step over.
    if (SkipBytes(int64_t(l) * (real / 4) - n * 3 * real)) return true;
    HostFree(vectors);
    count = 0;
    return false;
}

bool HyperFile::ReadPolygonArray(int32_t*& polygons, int32_t& count)
{
    polygons = nullptr;
    count = 0;
    if (!ExpectValueTag(HF_TAG_POLYGON_ARRAY)) return false;
    int32_t l = 0, shortFlag = 0;
    // ReadLength records its own error, while a failed m_file read leaves it in the byte file,
    // from where TakeFileError has to fetch it.
    if (!ReadLength(l) || !m_file.ReadInt32(shortFlag)) return m_error ? false : TakeFileError();
    const int64_t recordSize = shortFlag ? 8 : 16;
    // The length also covers the 4-byte flag, too little to add a record to a whole number of
    // them. Two long records have length 36, and 36 / 16 = 2; two short ones have length 20, and
    // 20 / 8 = 2.
    const int64_t n = l / recordSize;
    if (n * recordSize > m_file.GetBytesLeft()) return Fail(C4D_FILE_BAD_DATA, __LINE__);
    if (n > 0) {
        auto* out = static_cast<int32_t*>(HostAllocClear(n * 16));
        if (!out) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
        bool ok = true;
        if (shortFlag) {
            for (int64_t i = 0; ok && i < n * 4; ++i) {
                int16_t v = 0;
                ok = m_file.ReadInt16(v);
                // Short indices are unsigned: the cast through uint16_t turns the bytes FF FE into
                // 65534, where plain widening would give -2.
                out[i] = int32_t(uint16_t(v));
            }
        } else {
            ok = m_file.ReadSwapped(out, 4, n * 4);
        }
        if (!ok) {
            HostFree(out);
            return TakeFileError();
        }
        polygons = out;
        count = int32_t(n);
    }
    // The flag and the records are taken off the length: 36 - 4 - 32 = 0 for two long records. A
    // length of 32 gives -4, which is accepted with nothing to skip.
    const int64_t rest = int64_t(l) - 4 - n * recordSize;
    if (rest <= 0 || SkipBytes(rest)) return true;
    HostFree(polygons);
    count = 0;
    return false;
}

bool HyperFile::ReadInt16Array(int16_t*& values, int32_t& count)
{
    values = nullptr;
    count = 0;
    if (!ExpectValueTag(HF_TAG_INT16_ARRAY)) return false;
    int32_t l = 0;
    if (!ReadLength(l)) return false;
    // An odd length is tolerated: 7 bytes give 3 values and 1 byte to skip.
    const int64_t n = l / 2;
    if (n > 0) {
        auto* out = static_cast<int16_t*>(HostAllocClear(n * 2));
        if (!out) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
        if (!m_file.ReadSwapped(out, 2, n)) {
            HostFree(out);
            return TakeFileError();
        }
        values = out;
        count = int32_t(n);
    }
    if (SkipBytes(l - n * 2)) return true;
    HostFree(values);
    count = 0;
    return false;
}

bool HyperFile::ReadFloatArray(float*& values, int32_t& count)
{
    values = nullptr;
    count = 0;
    if (!ExpectValueTag(HF_TAG_FLOAT_ARRAY)) return false;
    int32_t l = 0;
    if (!ReadLength(l)) return false;
    // These elements are 4 bytes wide whatever the float mode, unlike the reals of
    // ReadVectorArray.
    const int64_t n = l / 4;
    if (n > 0) {
        auto* out = static_cast<float*>(HostAllocClear(n * 4));
        if (!out) return Fail(C4D_FILE_OUT_OF_MEMORY, __LINE__);
        if (!m_file.ReadSwapped(out, 4, n)) {
            HostFree(out);
            return TakeFileError();
        }
        // ReadSwapped has put the values in machine order, so they can be tested in place.
        for (int64_t i = 0; i < n; ++i)
            if (!std::isfinite(out[i])) out[i] = 0.0f;
        values = out;
        count = int32_t(n);
    }
    if (SkipBytes(l - n * 4)) return true;
    HostFree(values);
    count = 0;
    return false;
}

} // namespace Tessarine::c4dfile
