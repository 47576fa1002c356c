#pragma once

#include "sdk/c4dfile/BaseTime.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/ValueLinks.h"

#include <cstdint>

namespace Tessarine::c4dfile {

class GeContainer;

// Type ids of typed values.
enum ValueType : std::int32_t {
    ValueEmpty = 0,
    ValuePointer = 14,
    ValueInt32 = 15,
    ValueFloat = 19,
    ValueTime = 22,
    ValueVector = 23,
    ValueMatrix = 25,
    ValueInt64 = 26,
    ValueByteBlock = 128,
    ValueString = 130,
    ValueFilename = 131,
    ValueContainer = 132,
    ValueLink = 133,
    ValueIdentifier = 256,
    ValueKeptCustom = 257,
    ValueFirstCustom = 1000000,
};

struct ByteBlock {
    std::uint32_t length = 0;
    std::uint8_t* data = nullptr;
};

// Custom data of an id the library does not know, kept as the bytes of its
// chunk (end marker included) so that it writes back unchanged; level -1
// when the bytes were dropped.
struct KeptCustomData {
    std::int32_t typeId = 0;
    std::int32_t level = -1;
    std::int32_t length = 0;
    std::uint8_t* data = nullptr;
};

// A type id and its payload. A value owns its payload object: copies are
// deep, and Free releases it.
class GeValue {
public:
    GeValue() noexcept {}
    GeValue(std::int32_t value);
    GeValue(std::int64_t value);
    GeValue(double value);
    GeValue(void* pointer);
    GeValue(const GeVector& value);
    GeValue(const GeMatrix& value);
    GeValue(const GeTime& value);
    GeValue(const GeContainer& value);
    GeValue(const ByteBlock& value);
    GeValue(const GeString& value);
    GeValue(const GeFilename& value);
    GeValue(const GeAliasLink& link);
    // InitType of a custom id, then a copy of the given object.
    GeValue(std::int32_t type, const void* customObject);
    GeValue(const GeValue& source);
    GeValue(GeValue&& source) noexcept;
    ~GeValue() { Free(); }

    GeValue& operator=(const GeValue& source)
    {
        Assign(source);
        return *this;
    }
    GeValue& operator=(GeValue&& source) noexcept;

    // A value holding the default payload of a type.
    static GeValue OfType(std::int32_t type);

    void Assign(const GeValue& source) { source.CopyTo(*this, nullptr); }
    bool InitType(std::int32_t type);
    void Free();
    bool CopyTo(GeValue& destination, TransArray* table) const;

    // The type; kept custom data (257) reads as 0.
    std::int32_t GetType() const { return type == ValueKeptCustom ? 0 : type; }
    // The stored type, 257 included.
    std::int32_t GetStoredType() const { return type; }

    const ByteBlock& GetByteBlock() const;
    bool GetBool() const;
    std::int32_t GetInt32() const;
    std::int64_t GetInt64() const;
    double GetFloat() const;
    const GeVector& GetVector() const;
    const GeString& GetString() const;
    GeContainer* GetContainer() const;
    const GeMatrix& GetMatrix() const;
    const GeTime& GetTime() const;
    const GeFilename& GetFilename() const;
    GeAliasLink* GetLink() const;
    BaseList2D* GetLinkedElement() const;
    void* GetCustomData(std::int32_t type) const;
    // The 16 bytes of an identifier value (type 256); null otherwise.
    const std::uint8_t* GetIdentifier() const;
    bool SetIdentifier(const std::uint8_t id[16]);
    // The record of kept custom data (type 257); null otherwise.
    const KeptCustomData* GetKeptCustomData() const;
    // Makes this value kept custom data owning the given bytes (from the
    // value allocator); the value takes them over.
    bool SetKeptCustomData(std::int32_t typeId, std::int32_t level, std::uint8_t* data, std::int32_t length);

    void SetLink(const GeAliasLink& link);

    bool IsEqual(const GeValue& other) const;
    bool IsNotEqual(const GeValue& other) const { return !IsEqual(other); }

    // The value record in a container file.
    bool Read(HyperFile& file);
    bool Write(HyperFile& file) const;

private:
    struct CustomHolder {
        void* object = nullptr;
    };

    std::int32_t type = ValueEmpty;
    union {
        std::int32_t i32;
        double f64;
        std::int64_t i64;
        void* ptr = nullptr;
    } payload;
};

// The process-wide empty value answered for absent ids.
const GeValue& EmptyValue();

} // namespace Tessarine::c4dfile
