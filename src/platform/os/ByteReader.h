#pragma once
// Bounds-checked reading of bytes from files and blobs: little-endian
// integers and floats (big-endian where a format says so), read in sequence
// or at an offset. A read that does not fit leaves the position where it
// was, yields zero and sets the failure flag, which stays set; callers read
// a whole record and check Ok() once.
//
// Every binary decoder reads its file bytes through this class; the typed
// forms (Le<T>, Be<T>, LeAt<T>, BeAt<T>, LeArray) take any integer, float or
// double, the short names are the common cases. Sub() gives a reader over a
// part of the bytes (a chunk, a record) whose offsets start at that part.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tessarine::Platform {

namespace ByteOrder {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
inline constexpr bool kLittleHost = false;
#else
inline constexpr bool kLittleHost = true;
#endif
} // namespace ByteOrder

class ByteReader {
public:
    ByteReader() : ByteReader(nullptr, 0) {}
    ByteReader(const void* data, size_t size)
        : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0)
    {
    }

    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }
    size_t Size() const { return m_size; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }
    const uint8_t* Data() const { return m_data; }
    const uint8_t* Here() const { return m_data + m_pos; }
    // Whether `count` bytes from `offset` lie inside; a check only, the failure flag does not change.
    bool Has(size_t offset, size_t count) const { return offset <= m_size && count <= m_size - offset; }
    bool Seek(size_t position)
    {
        if (position > m_size) return m_ok = false;
        m_pos = position;
        return true;
    }
    bool Skip(size_t count) { return Fits(m_pos, count) ? (m_pos += count, true) : false; }
    // The next `count` bytes, or null when fewer remain.
    const uint8_t* Take(size_t count)
    {
        if (!Fits(m_pos, count)) return nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += count;
        return p;
    }
    // `count` bytes at `offset`, or null when they do not fit; the position does not move.
    const uint8_t* BytesAt(size_t offset, size_t count) { return Fits(offset, count) ? m_data + offset : nullptr; }
    // Copies the next `count` bytes as they are (names, signatures, opaque blocks).
    bool Read(void* out, size_t count)
    {
        const uint8_t* p = Take(count);
        if (!p) return false;
        if (count) std::memcpy(out, p, count);
        return true;
    }
    // A reader over `count` bytes at `offset`; an empty, failed reader when they do not fit (this one fails too).
    ByteReader Sub(size_t offset, size_t count)
    {
        if (!Fits(offset, count)) {
            ByteReader none;
            none.m_ok = false;
            return none;
        }
        return ByteReader(m_data + offset, count);
    }

    template <typename T>
    T Le()
    {
        return Next<T>(false);
    }
    template <typename T>
    T Be()
    {
        return Next<T>(true);
    }
    template <typename T>
    T LeAt(size_t offset)
    {
        return Fits(offset, sizeof(T)) ? Decode<T>(m_data + offset, false) : T{};
    }
    template <typename T>
    T BeAt(size_t offset)
    {
        return Fits(offset, sizeof(T)) ? Decode<T>(m_data + offset, true) : T{};
    }
    // `count` little-endian values into `out`; on failure nothing is written and the position stays.
    template <typename T>
    bool LeArray(T* out, size_t count)
    {
        if (count > m_size / sizeof(T)) return m_ok = false;
        const uint8_t* p = Take(count * sizeof(T));
        if (!p) return false;
        if constexpr (ByteOrder::kLittleHost) {
            if (count) std::memcpy(out, p, count * sizeof(T)); // already in host order: a plain copy
        } else {
            for (size_t i = 0; i < count; ++i) out[i] = Decode<T>(p + i * sizeof(T), false);
        }
        return true;
    }

    uint8_t U8() { return Le<uint8_t>(); }
    int8_t I8() { return Le<int8_t>(); }
    uint16_t U16() { return Le<uint16_t>(); }
    int16_t I16() { return Le<int16_t>(); }
    uint32_t U32() { return Le<uint32_t>(); }
    int32_t I32() { return Le<int32_t>(); }
    uint64_t U64() { return Le<uint64_t>(); }
    int64_t I64() { return Le<int64_t>(); }
    float F32() { return Le<float>(); }
    double F64() { return Le<double>(); }
    uint16_t U16BE() { return Be<uint16_t>(); }
    int16_t I16BE() { return Be<int16_t>(); }
    uint32_t U32BE() { return Be<uint32_t>(); }
    int32_t I32BE() { return Be<int32_t>(); }
    uint64_t U64BE() { return Be<uint64_t>(); }
    float F32BE() { return Be<float>(); }
    double F64BE() { return Be<double>(); }

    // At a byte offset from the start; the position does not move.
    uint8_t U8At(size_t offset) { return LeAt<uint8_t>(offset); }
    uint16_t U16At(size_t offset) { return LeAt<uint16_t>(offset); }
    int16_t I16At(size_t offset) { return LeAt<int16_t>(offset); }
    uint32_t U32At(size_t offset) { return LeAt<uint32_t>(offset); }
    uint64_t U64At(size_t offset) { return LeAt<uint64_t>(offset); }
    int32_t I32At(size_t offset) { return LeAt<int32_t>(offset); }
    int64_t I64At(size_t offset) { return LeAt<int64_t>(offset); }
    float F32At(size_t offset) { return LeAt<float>(offset); }
    double F64At(size_t offset) { return LeAt<double>(offset); }
    uint16_t U16BEAt(size_t offset) { return BeAt<uint16_t>(offset); }
    uint32_t U32BEAt(size_t offset) { return BeAt<uint32_t>(offset); }
    uint64_t U64BEAt(size_t offset) { return BeAt<uint64_t>(offset); }

    // `count` big-endian values of T that were read into place, each turned
    // into host order where it lies (a bulk array its reader sized itself).
    template <typename T>
    static void BeToHostInPlace(uint8_t* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const T v = Decode<T>(bytes + i * sizeof(T), true);
            std::memcpy(bytes + i * sizeof(T), &v, sizeof(T));
        }
    }

    // The same for values of 2, 4 or 8 bytes chosen at run time (others stay as they are).
    static void BeToHostInPlace(uint8_t* bytes, size_t unitSize, size_t count)
    {
        if (unitSize == 2) BeToHostInPlace<uint16_t>(bytes, count);
        else if (unitSize == 4) BeToHostInPlace<uint32_t>(bytes, count);
        else if (unitSize == 8) BeToHostInPlace<uint64_t>(bytes, count);
    }

    // Decoding of bytes the caller has already checked (a bulk array it sized itself).
    template <typename T>
    static T DecodeLe(const uint8_t* p)
    {
        return Decode<T>(p, false);
    }
    template <typename T>
    static T DecodeBe(const uint8_t* p)
    {
        return Decode<T>(p, true);
    }

private:
    // Inlined into every read; the failure is kept off the hot path.
    bool Fits(size_t offset, size_t count)
    {
        if (__builtin_expect(offset <= m_size && count <= m_size - offset, 1)) return true;
        return Refuse();
    }
    [[gnu::cold, gnu::noinline]] bool Refuse()
    {
        m_ok = false;
        return false;
    }
    template <typename T>
    static T Decode(const uint8_t* p, bool bigEndian)
    {
        static_assert(std::is_arithmetic_v<T>, "ByteReader decodes numbers");
        using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
                                        std::conditional_t<sizeof(T) == 2, uint16_t,
                                                           std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
        static_assert(sizeof(Bits) == sizeof(T), "ByteReader decodes 1, 2, 4 or 8 byte values");
        Bits bits;
        std::memcpy(&bits, p, sizeof bits);
        if constexpr (sizeof(T) > 1) {
            if (bigEndian == ByteOrder::kLittleHost) bits = Swap(bits);
        }
        T value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    static uint16_t Swap(uint16_t v) { return __builtin_bswap16(v); }
    static uint32_t Swap(uint32_t v) { return __builtin_bswap32(v); }
    static uint64_t Swap(uint64_t v) { return __builtin_bswap64(v); }
    template <typename T>
    T Next(bool bigEndian)
    {
        if (!Fits(m_pos, sizeof(T))) return T{};
        T v = Decode<T>(m_data + m_pos, bigEndian);
        m_pos += sizeof(T);
        return v;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace Tessarine::Platform
