// Value conversion between basic types: a jump over the source code, then
// over the destination code. Plain numeric pairs allocate nothing; the text,
// blob and half-float destinations may.
#include "sdk/fbx/core/FbxValueConvert.h"

#include "sdk/fbx/core/FbxModule.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxTypeNames.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <string>

namespace Tessarine::fbx {

namespace {

// Copying the bytes avoids any demand on the alignment of src and any aliasing trouble from
// reading through a cast pointer.
template <typename T>
T Load(const void* src)
{
    T value;
    std::memcpy(&value, src, sizeof(T));
    return value;
}

// The number of bytes written is the size of the argument's static type, so the casts at the call
// sites decide the width. Dropping one could write past a narrow destination.
template <typename T>
void Store(void* dst, T value)
{
    std::memcpy(dst, &value, sizeof(T));
}

// SetChars takes an int length, so a longer text is refused rather than cut. dst must already hold
// a constructed FbxText.
bool SetText(void* dst, const char* chars, size_t length)
{
    if (length > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    return static_cast<FbxText*>(dst)->SetChars(static_cast<int>(length), chars);
}

bool SetText(void* dst, const std::string& text) { return SetText(dst, text.c_str(), text.size()); }

// Replaces a null character pointer with an empty string, so callers can use strlen and strcmp on
// the result directly.
const char* TextChars(const void* src)
{
    const char* chars = static_cast<const FbxText*>(src)->GetChars();
    return chars ? chars : "";
}

// The attribute makes the compiler check the arguments against the format string, as it does for
// printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into a small stack buffer first and repeats the work in a string of the exact size when
// the text is longer. A failed format gives an empty string.
std::string Format(const char* format, ...)
{
    char small[64];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so the second pass needs its own copy, taken beforehand.
    // Each path below has to end it.
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (needed < 0) {
        va_end(again);
        return out;
    }
    // The returned length leaves out the terminator, so 63 characters still fit the 64-byte buffer
    // and 64 do not. "%f" of 1e300 needs 308 characters and takes the second pass.
    if (static_cast<size_t>(needed) < sizeof small) {
        out.assign(small, static_cast<size_t>(needed));
    } else {
        out.resize(static_cast<size_t>(needed));
        // The extra byte is the string's own terminator position, where writing a zero is allowed.
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    return out;
}

// Components printed with "%f" and joined by ",".
std::string JoinDoubles(const double* values, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        out += Format("%f", values[i]);
    }
    return out;
}

bool SetBlob(void* dst, const void* bytes, size_t size)
{
    // Sizes here are those of one basic value or of a text; a text past the
    // blob's 32-bit size cannot be held.
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    // The new content is built on the side, so a failed allocation leaves the destination blob
    // untouched. A size of zero skips the copy and stores an empty blob.
    FbxBlobValue fresh;
    if (size && !fresh.Assign(bytes, static_cast<int32_t>(size))) return false;
    *static_cast<FbxBlobValue*>(dst) = fresh;
    return true;
}

void Broadcast(void* dst, int count, double value)
{
    for (int i = 0; i < count; ++i) Store(static_cast<char*>(dst) + i * sizeof(double), value);
}

// Enumerations and string lists count as integers because they are stored as 32-bit signed values.
// FbxValueConvert uses this test to send all of these sources to FromInteger.
bool IsIntegerLike(int32_t type)
{
    switch (type) {
    case kFbxInt8Type:
    case kFbxUInt8Type:
    case kFbxInt16Type:
    case kFbxUInt16Type:
    case kFbxUInt32Type:
    case kFbxInt64Type:
    case kFbxUInt64Type:
    case kFbxBoolType:
    case kFbxInt32Type:
    case kFbxEnumType:
    case kFbxStringListType:
        return true;
    default:
        return false;
    }
}

// Decides whether the widened bits are read as int64_t or uint64_t when a double is formed. Bool
// and the unsigned types give false.
bool IsSigned(int32_t type)
{
    return type == kFbxInt8Type || type == kFbxInt16Type || type == kFbxInt64Type || type == kFbxInt32Type
           || type == kFbxEnumType || type == kFbxStringListType;
}

// The integer source widened to 64 bits: sign-extended for the signed types,
// zero-extended for the others.
uint64_t LoadInteger(const void* src, int32_t type)
{
    switch (type) {
    case kFbxInt8Type:
        return static_cast<uint64_t>(static_cast<int64_t>(Load<int8_t>(src)));
    case kFbxUInt8Type:
        return Load<uint8_t>(src);
    case kFbxBoolType:
        // Any non-zero byte becomes 1, so later conversions to numbers or text see only 0 or 1.
        return Load<uint8_t>(src) ? 1 : 0;
    case kFbxInt16Type:
        return static_cast<uint64_t>(static_cast<int64_t>(Load<int16_t>(src)));
    case kFbxUInt16Type:
        return Load<uint16_t>(src);
    case kFbxUInt32Type:
        return Load<uint32_t>(src);
    case kFbxInt32Type:
    case kFbxEnumType:
    case kFbxStringListType:
        return static_cast<uint64_t>(static_cast<int64_t>(Load<int32_t>(src)));
    default:
        // Reached for the two 64-bit types, whose bits need no extension whatever their sign.
        return Load<uint64_t>(src);
    }
}

// Integer (and bool) sources. Which narrow destinations a source reaches
// depends on its width: 8-bit targets only from 8-bit, bool and 32-bit signed
// sources, 16-bit targets not from the wider unsigned or 64-bit sources.
bool FromInteger(void* dst, int32_t dstType, const void* src, int32_t srcType)
{
    // An int8 of -1 widens to 64 one bits, from which each integer destination takes the low part
    // it needs. The double is formed from the signed view and gives -1.0; an unsigned byte of 255
    // gives 255.0.
    const uint64_t bits = LoadInteger(src, srcType);
    const bool isSigned = IsSigned(srcType);
    const bool is64 = srcType == kFbxInt64Type || srcType == kFbxUInt64Type;
    const double asDouble = isSigned ? static_cast<double>(static_cast<int64_t>(bits)) : static_cast<double>(bits);
    switch (dstType) {
    case kFbxInt8Type:
    case kFbxUInt8Type:
        // Accepted 32-bit sources are not range-checked: only the low 8 bits are kept, so 300
        // stores 44.
        if (srcType == kFbxInt16Type || srcType == kFbxUInt16Type || srcType == kFbxUInt32Type || is64) return false;
        // Bool to byte is a byte copy.
        if (srcType == kFbxBoolType) Store(dst, Load<uint8_t>(src));
        else Store(dst, static_cast<uint8_t>(bits));
        return true;
    case kFbxInt16Type:
        // An unsigned 16-bit source is refused here, while the unsigned destination below accepts
        // a signed 16-bit one. A 32-bit signed source is cut to its low 16 bits, so 70000 stores
        // 4464.
        if (srcType == kFbxUInt16Type || srcType == kFbxUInt32Type || is64) return false;
        Store(dst, static_cast<uint16_t>(bits));
        return true;
    case kFbxUInt16Type:
        if (srcType == kFbxUInt32Type || is64) return false;
        Store(dst, static_cast<uint16_t>(bits));
        return true;
    case kFbxUInt32Type:
    case kFbxInt32Type:
    case kFbxEnumType:
    case kFbxStringListType:
        // Signed and unsigned destinations receive the same 32 bits, so one store serves all four
        // types. A 64-bit source loses its upper half: 4294967296 stores 0.
        Store(dst, static_cast<uint32_t>(bits));
        return true;
    case kFbxInt64Type:
    case kFbxUInt64Type:
        Store(dst, bits);
        return true;
    case kFbxHalfFloatType:
        Store(dst, FbxHalfFloat(static_cast<float>(asDouble)));
        return true;
    case kFbxBoolType:
        // A bool source keeps its byte as it is, so 2 stays 2; from other integers the result is 0
        // or 1.
        if (srcType == kFbxBoolType) Store(dst, Load<uint8_t>(src));
        else Store(dst, static_cast<uint8_t>(bits != 0));
        return true;
    case kFbxFloatType:
        // 64-bit sources have no conversion to float, yet they do convert to double, where
        // magnitudes above 2^53 may be rounded.
        if (is64) return false;
        Store(dst, static_cast<float>(asDouble));
        return true;
    case kFbxDoubleType:
        Store(dst, asDouble);
        return true;
    case kFbxDouble2Type:
        // One number fills all components, so the integer 3 becomes (3, 3).
        Broadcast(dst, 2, asDouble);
        return true;
    case kFbxDouble3Type:
        Broadcast(dst, 3, asDouble);
        return true;
    case kFbxTextType:
        if (srcType == kFbxBoolType) return SetText(dst, bits ? std::string("true") : std::string("false"));
        // 64-bit values print in full; an unsigned 32-bit value prints its
        // bits as signed ("-1" for 4294967295), which the text parse of that
        // type reads back.
        if (srcType == kFbxInt64Type) return SetText(dst, Format("%" PRId64, static_cast<int64_t>(bits)));
        if (srcType == kFbxUInt64Type) return SetText(dst, Format("%" PRIu64, bits));
        return SetText(dst, Format("%d", static_cast<int32_t>(static_cast<uint32_t>(bits))));
    case kFbxBlobType:
        // The blob receives the source's own bytes in the machine's byte order: 1, 2, 4 or 8 of
        // them, depending on the source type.
        return SetBlob(dst, src, ValueByteSize(srcType));
    default:
        return false;
    }
}

// Float, double and half sources.
bool FromFloating(void* dst, int32_t dstType, const void* src, int32_t srcType)
{
    double value;
    if (srcType == kFbxFloatType) value = Load<float>(src);
    else if (srcType == kFbxDoubleType) value = Load<double>(src);
    else value = Load<FbxHalfFloat>(src).ToFloat();

    // A half source reaches only the floating types, the vectors of two and three doubles, text
    // and blob. Integers and bool are refused before the shared switch below, which would
    // otherwise accept them.
    if (srcType == kFbxHalfFloatType) {
        switch (dstType) {
        case kFbxHalfFloatType:
        case kFbxFloatType:
        case kFbxDoubleType:
        case kFbxDouble2Type:
        case kFbxDouble3Type:
        case kFbxTextType:
        case kFbxBlobType:
            break;
        default:
            return false;
        }
    }
    switch (dstType) {
    case kFbxInt8Type:
    case kFbxUInt8Type:
        // The number is first brought to 32 bits and then cut to its low byte, so a 32-bit result
        // of 300 stores 44. The 16-bit case below works the same way with two bytes.
        Store(dst, static_cast<uint8_t>(FbxSaturateCast<int32_t>(value)));
        return true;
    case kFbxInt16Type:
    case kFbxUInt16Type:
        Store(dst, static_cast<uint16_t>(FbxSaturateCast<int32_t>(value)));
        return true;
    case kFbxUInt32Type:
        Store(dst, FbxSaturateCast<uint32_t>(value));
        return true;
    case kFbxInt64Type:
        Store(dst, FbxSaturateCast<int64_t>(value));
        return true;
    case kFbxUInt64Type:
        Store(dst, FbxSaturateCast<uint64_t>(value));
        return true;
    case kFbxInt32Type:
    case kFbxEnumType:
    case kFbxStringListType:
        Store(dst, FbxSaturateCast<int32_t>(value));
        return true;
    case kFbxHalfFloatType:
        // Copying the bits avoids a trip through float, which would not keep every pattern:
        // HalfToFloat and FloatToHalf together turn the NaN 0x7E01 into 0x7FFF.
        if (srcType == kFbxHalfFloatType) Store(dst, Load<FbxHalfFloat>(src));
        else Store(dst, FbxHalfFloat(static_cast<float>(value)));
        return true;
    case kFbxBoolType:
        // A NaN compares unequal to zero and so gives 1; negative zero gives 0.
        Store(dst, static_cast<uint8_t>(value != 0.0));
        return true;
    case kFbxFloatType:
        Store(dst, static_cast<float>(value));
        return true;
    case kFbxDoubleType:
        Store(dst, value);
        return true;
    case kFbxDouble2Type:
        Broadcast(dst, 2, value);
        return true;
    case kFbxDouble3Type:
        Broadcast(dst, 3, value);
        return true;
    case kFbxTextType:
        // "%f" keeps six decimals, so text does not preserve every value: 0.0000001 prints as
        // 0.000000.
        return SetText(dst, Format("%f", value));
    case kFbxBlobType:
        return SetBlob(dst, src, ValueByteSize(srcType));
    default:
        return false;
    }
}

bool FromVector(void* dst, int32_t dstType, const void* src, int32_t srcType)
{
    const int count = ValueComponentCount(srcType);
    // Sixteen doubles hold the largest source, the 4x4 matrix. Working from a local copy also
    // allows dst and src to be the same address.
    double values[16];
    std::memcpy(values, src, sizeof(double) * static_cast<size_t>(count));
    switch (dstType) {
    // Only the first component survives, whichever vector or matrix type the source has.
    case kFbxDoubleType:
        Store(dst, values[0]);
        return true;
    case kFbxDouble3Type:
        // Four doubles lose their last component here; two doubles and matrices are refused.
        if (srcType != kFbxDouble3Type && srcType != kFbxDouble4Type) return false;
        std::memcpy(dst, values, 3 * sizeof(double));
        return true;
    case kFbxDouble4Type:
        // Three doubles fill the first three components and keep the fourth.
        if (srcType != kFbxDouble3Type && srcType != kFbxDouble4Type) return false;
        std::memcpy(dst, values, static_cast<size_t>(count) * sizeof(double));
        return true;
    case kFbxDouble2Type:
    case kFbxDouble4x4Type:
        // Pairs and matrices convert only to their own type, so this case is a plain copy of 2 or
        // 16 doubles.
        if (dstType != srcType) return false;
        std::memcpy(dst, values, static_cast<size_t>(count) * sizeof(double));
        return true;
    case kFbxTextType:
        // A matrix prints its first row only.
        return SetText(dst, JoinDoubles(values, count > 4 ? 4 : count));
    case kFbxBlobType:
        return SetBlob(dst, src, ValueByteSize(srcType));
    default:
        return false;
    }
}

bool FromText(void* dst, int32_t dstType, const void* src)
{
    // Numeric parsers write straight into dst and their result is passed on, so the caller learns
    // whether the text was accepted. Destinations without a case, among them float, half and the
    // vectors, give false.
    const FbxText& text = *static_cast<const FbxText*>(src);
    const char* chars = TextChars(src);
    switch (dstType) {
    case kFbxInt8Type:
        return ParseTextAsChar(*static_cast<int8_t*>(dst), text);
    case kFbxUInt8Type:
        return ParseTextAsUChar(*static_cast<uint8_t*>(dst), text);
    case kFbxInt16Type:
        return ParseTextAsShort(*static_cast<int16_t*>(dst), text);
    case kFbxUInt16Type:
        return ParseTextAsUShort(*static_cast<uint16_t*>(dst), text);
    case kFbxUInt32Type:
        return ParseTextAsUInt(*static_cast<uint32_t*>(dst), text);
    case kFbxInt64Type:
        return ParseTextAsLongLong(*static_cast<int64_t*>(dst), text);
    case kFbxUInt64Type:
        return ParseTextAsULongLong(*static_cast<uint64_t*>(dst), text);
    case kFbxBoolType: {
        // The conversion reports success whatever the parser returns. Starting from false means
        // that text the parser leaves unhandled stores 0.
        bool value = false;
        ParseTextAsBool(value, text);
        Store(dst, static_cast<uint8_t>(value));
        return true;
    }
    case kFbxInt32Type:
    case kFbxEnumType:
    case kFbxStringListType:
        return ParseTextAsInt(*static_cast<int32_t*>(dst), text);
    case kFbxDoubleType:
        return ParseTextAsDouble(*static_cast<double*>(dst), text);
    case kFbxTextType:
        if (dst != src) *static_cast<FbxText*>(dst) = *static_cast<const FbxText*>(src);
        return true;
    case kFbxBlobType:
        // The blob takes the characters without the terminator, so "abc" becomes 3 bytes.
        return SetBlob(dst, chars, std::strlen(chars));
    case kFbxDateTimeType:
        return static_cast<FbxDateTimeValue*>(dst)->FromChars(chars);
    default:
        return false;
    }
}

bool FromTime(void* dst, int32_t dstType, const void* src)
{
    const FbxTickTime& time = *static_cast<const FbxTickTime*>(src);
    switch (dstType) {
    case kFbxDoubleType:
        Store(dst, time.GetSecondsDouble());
        return true;
    case kFbxTextType: {
        char buffer[128];
        time.FormatTimeCodeChars(buffer, sizeof buffer, 5, FbxTickTime::eDefaultMode, FbxTickTime::eDefaultProtocol);
        // Guarantees a terminator inside the buffer, so the strlen below cannot run past it.
        buffer[sizeof buffer - 1] = '\0';
        return SetText(dst, buffer, std::strlen(buffer));
    }
    case kFbxTimeType:
        *static_cast<FbxTickTime*>(dst) = time;
        return true;
    case kFbxBlobType:
        // Stores the leading eight bytes of the time object, the same span that ValuesEqual
        // compares.
        return SetBlob(dst, src, sizeof(int64_t));
    default:
        return false;
    }
}

// Numeric destinations get the number in the length's own unit; no conversion takes place and the
// unit is dropped. Text keeps both, so 2.5 prints as 2.500000 followed by the unit's name.
// Integer, bool and blob destinations are refused.
bool FromDistance(void* dst, int32_t dstType, const void* src)
{
    const FbxLengthValue& length = *static_cast<const FbxLengthValue*>(src);
    switch (dstType) {
    case kFbxHalfFloatType:
        Store(dst, FbxHalfFloat(length.Value()));
        return true;
    case kFbxFloatType:
        Store(dst, length.Value());
        return true;
    case kFbxDoubleType:
        Store(dst, static_cast<double>(length.Value()));
        return true;
    case kFbxTextType:
        return SetText(dst, Format("%f %s", static_cast<double>(length.Value()), length.UnitName()));
    case kFbxDistanceType:
        *static_cast<FbxLengthValue*>(dst) = length;
        return true;
    default:
        return false;
    }
}

} // namespace

// Both pointers must address values of the stated types, and a destination of class type must
// already be constructed because it is assigned to. False means that the pair has no conversion or
// that the conversion failed.
bool FbxValueConvert(void* dst, int32_t dstType, const void* src, int32_t srcType)
{
    if (!dst || !src) return false;
    // Integer sources are picked out first, so the switch below only has to deal with the
    // remaining types.
    if (IsIntegerLike(srcType)) return FromInteger(dst, dstType, src, srcType);
    switch (srcType) {
    case kFbxHalfFloatType:
    case kFbxFloatType:
    case kFbxDoubleType:
        return FromFloating(dst, dstType, src, srcType);
    case kFbxDouble2Type:
    case kFbxDouble3Type:
    case kFbxDouble4Type:
    case kFbxDouble4x4Type:
        return FromVector(dst, dstType, src, srcType);
    case kFbxTextType:
        return FromText(dst, dstType, src);
    case kFbxTimeType:
        return FromTime(dst, dstType, src);
    case kFbxBlobType:
        // The content is never printed; every blob gives the same fixed text, so this direction
        // cannot be reversed.
        if (dstType == kFbxTextType) return SetText(dst, std::string("<blob>"));
        if (dstType != kFbxBlobType) return false;
        if (dst != src) *static_cast<FbxBlobValue*>(dst) = *static_cast<const FbxBlobValue*>(src);
        return true;
    case kFbxDistanceType:
        return FromDistance(dst, dstType, src);
    case kFbxDateTimeType:
        if (dstType == kFbxTextType) {
            char buffer[48];
            // A date that is not valid gives length 0, so the destination becomes an empty text
            // and the conversion still succeeds.
            const size_t length = static_cast<const FbxDateTimeValue*>(src)->ToChars(buffer, sizeof buffer);
            return SetText(dst, buffer, length);
        }
        if (dstType != kFbxDateTimeType) return false;
        *static_cast<FbxDateTimeValue*>(dst) = *static_cast<const FbxDateTimeValue*>(src);
        return true;
    default:
        return false; // undefined, references and unknown codes
    }
}

// ---- Type system -----------------------------------------------------------

size_t ValueByteSize(int32_t type)
{
    // For class types this is the size of the object itself, not of the text or bytes it refers
    // to. Zero marks a code that has no storage; NewValue and DeleteValue use it to refuse such
    // codes.
    switch (type) {
    case kFbxInt8Type:
    case kFbxUInt8Type:
    case kFbxBoolType:
        return 1;
    case kFbxInt16Type:
    case kFbxUInt16Type:
    case kFbxHalfFloatType:
        return 2;
    case kFbxUInt32Type:
    case kFbxInt32Type:
    case kFbxFloatType:
    case kFbxEnumType:
    case kFbxStringListType:
        return 4;
    case kFbxInt64Type:
    case kFbxUInt64Type:
    case kFbxDoubleType:
        return 8;
    case kFbxDouble2Type:
        return 16;
    case kFbxDouble3Type:
        return 24;
    case kFbxDouble4Type:
        return 32;
    case kFbxDouble4x4Type:
        return 128;
    case kFbxTextType:
        return sizeof(FbxText);
    case kFbxTimeType:
        return sizeof(FbxTickTime);
    case kFbxReferenceType:
        return sizeof(void*);
    case kFbxBlobType:
        return sizeof(FbxBlobValue);
    case kFbxDistanceType:
        return sizeof(FbxLengthValue);
    case kFbxDateTimeType:
        return sizeof(FbxDateTimeValue);
    default:
        return 0;
    }
}

int ValueComponentCount(int32_t type)
{
    switch (type) {
    case kFbxDouble2Type:
        return 2;
    case kFbxDouble3Type:
        return 3;
    case kFbxDouble4Type:
        return 4;
    case kFbxDouble4x4Type:
        return 16;
    case kFbxEnumType:
    case kFbxStringListType:
        return 1;
    default:
        // Treats the codes from kFbxInt8Type to kFbxDoubleType as one run of scalars, so the order
        // of the codes matters here. Codes outside it that have no case above, such as one added
        // after the run, count 0 components.
        return type >= kFbxInt8Type && type <= kFbxDoubleType ? 1 : 0;
    }
}

// Returns a constructed value that belongs to the caller, or null for a code without storage or
// when memory runs out. It has to go back through DeleteValue with the same type code.
void* NewValue(int32_t type)
{
    const size_t size = ValueByteSize(type);
    if (!size) return nullptr;
    // The alignment passed here must match the one given to operator delete in DeleteValue. The
    // nothrow form answers null instead of throwing.
    void* block = ::operator new(size, std::align_val_t(alignof(std::max_align_t)), std::nothrow);
    if (!block) return nullptr;
    switch (type) {
    case kFbxTextType:
        return new (block) FbxText();
    case kFbxTimeType:
        return new (block) FbxTickTime();
    case kFbxBlobType:
        return new (block) FbxBlobValue();
    case kFbxDistanceType:
        return new (block) FbxLengthValue();
    case kFbxDateTimeType:
        return new (block) FbxDateTimeValue();
    default:
        // Types without a constructor call start as all zero bytes: numbers as 0 and bool as
        // false.
        std::memset(block, 0, size);
        return block;
    }
}

// The type code selects the destructor, so it must be the one the value was created with. An
// unknown code gives false and frees nothing, while a null value with a known code counts as done.
bool DeleteValue(int32_t type, void* value)
{
    if (!ValueByteSize(type)) return false;
    if (!value) return true;
    switch (type) {
    case kFbxTextType:
        static_cast<FbxText*>(value)->~FbxText();
        break;
    case kFbxTimeType:
        static_cast<FbxTickTime*>(value)->~FbxTickTime();
        break;
    case kFbxBlobType:
        static_cast<FbxBlobValue*>(value)->~FbxBlobValue();
        break;
    case kFbxDistanceType:
        static_cast<FbxLengthValue*>(value)->~FbxLengthValue();
        break;
    default:
        break;
    }
    ::operator delete(value, std::align_val_t(alignof(std::max_align_t)));
    return true;
}

// Both values must be of the given type. References and unknown codes compare as unequal, even
// when both pointers are the same.
bool ValuesEqual(const void* a, const void* b, int32_t type)
{
    if (!a || !b) return false;
    switch (type) {
    case kFbxInt8Type:
    case kFbxUInt8Type:
    case kFbxBoolType:
    case kFbxInt16Type:
    case kFbxUInt16Type:
    case kFbxHalfFloatType:
    case kFbxUInt32Type:
    case kFbxInt32Type:
    case kFbxEnumType:
    case kFbxStringListType:
    case kFbxInt64Type:
    case kFbxUInt64Type:
        // Half floats are compared by bits as well, so +0 and -0 differ and a NaN equals an
        // identical NaN. Float and double below compare as numbers, with the opposite outcome in
        // both cases.
        return std::memcmp(a, b, ValueByteSize(type)) == 0;
    case kFbxFloatType:
        return Load<float>(a) == Load<float>(b);
    case kFbxDoubleType:
    case kFbxDouble2Type:
    case kFbxDouble3Type:
    case kFbxDouble4Type:
    case kFbxDouble4x4Type:
        for (int i = 0; i < ValueComponentCount(type); ++i) {
            const size_t at = static_cast<size_t>(i) * sizeof(double);
            if (Load<double>(static_cast<const char*>(a) + at) != Load<double>(static_cast<const char*>(b) + at)) {
                return false;
            }
        }
        return true;
    case kFbxTextType:
        // Compares up to the first zero byte. A text without characters equals an empty one,
        // because TextChars maps null to "".
        return std::strcmp(TextChars(a), TextChars(b)) == 0;
    case kFbxTimeType:
        return Load<int64_t>(a) == Load<int64_t>(b);
    case kFbxBlobType:
        return *static_cast<const FbxBlobValue*>(a) == *static_cast<const FbxBlobValue*>(b);
    case kFbxDistanceType:
        return *static_cast<const FbxLengthValue*>(a) == *static_cast<const FbxLengthValue*>(b);
    case kFbxDateTimeType:
        return *static_cast<const FbxDateTimeValue*>(a) == *static_cast<const FbxDateTimeValue*>(b);
    default:
        return false;
    }
}

// ---- Value objects ----------------------------------------------------------

uint16_t FbxHalfFloat::FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Moves the sign from bit 31 to bit 15; the rest of the conversion works on the magnitude
    // alone.
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    const uint32_t exponent = magnitude >> 23;
    const uint32_t mantissa = magnitude & 0x7FFFFFu;
    // 0x47800000 is 65536.0, the first power of two beyond the half range. From there on the
    // result is infinity, except that every NaN becomes the single pattern 0x7FFF with its sign
    // kept.
    if (magnitude >= 0x47800000u) {
        if (exponent == 255 && mantissa != 0) return static_cast<uint16_t>(sign | 0x7FFFu);
        return static_cast<uint16_t>(sign | 0x7C00u);
    }
    // Normal range: the exponent bias drops from 127 to 15, hence the 112, and the lowest 13
    // mantissa bits are cut without rounding. 1.5 has exponent 127 and mantissa 0x400000, which
    // gives 0x3C00 | 0x200 = 0x3E00. In the same way 65520 is cut down to 65504.
    if (exponent >= 113) return static_cast<uint16_t>(sign | ((exponent - 112) << 10) | (mantissa >> 13));
    // Subnormal halves: the implicit leading one is made explicit and shifted into place. 2^-15
    // has exponent 112, so the shift is 14 and the result 0x200; 2^-24 has exponent 103, shifts by
    // 23 and gives 1, the smallest step.
    if (exponent >= 103) return static_cast<uint16_t>(sign | ((0x800000u | mantissa) >> (126 - exponent)));
    // Anything smaller becomes zero with the sign preserved.
    return sign;
}

float FbxHalfFloat::HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 31) {
        // Every NaN half turns into one NaN pattern apart from the sign, so its payload is lost.
        bits = sign | (mantissa ? 0x7FFFFFFFu : 0x7F800000u);
    } else if (exponent != 0) {
        // The reverse of the normal case in FloatToHalf: 0x3E00 has exponent 15 and mantissa
        // 0x200, which give 127 and 0x400000, that is 1.5.
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // Denormal half: normalise into a float.
        uint32_t e = 113;
        // Shifts until the leading one reaches bit 10, lowering the exponent once per step. It
        // ends because a zero mantissa was handled above. A mantissa of 1 takes ten steps and
        // leaves exponent 103, which is 2^-24.
        while (!(mantissa & 0x400u)) {
            mantissa <<= 1;
            --e;
        }
        bits = sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Creates a zero-filled buffer with its own reference count. A size of zero or less allocates
// nothing.
FbxBlobValue::FbxBlobValue(int32_t size)
{
    if (size <= 0) return;
    auto* count = new (std::nothrow) int32_t(1);
    auto* data = new (std::nothrow) uint8_t[static_cast<size_t>(size)]();
    // The count and the buffer are needed together; if either allocation fails the other is given
    // back, and deleting a null pointer has no effect.
    if (!count || !data) {
        delete count;
        delete[] data;
        return;
    }
    count_ = count;
    data_ = data;
    size_ = size;
}

// Copies share one buffer and only raise the count, so the cost does not depend on the size. The
// count is a plain integer without atomic updates, so sharing blobs between threads needs outside
// locking.
FbxBlobValue::FbxBlobValue(const FbxBlobValue& other) : count_(other.count_), data_(other.data_), size_(other.size_)
{
    if (count_) ++*count_;
}

FbxBlobValue& FbxBlobValue::operator=(const FbxBlobValue& other)
{
    // Equal count pointers mean the same buffer or two empty blobs; either way nothing has to
    // change.
    if (this == &other || count_ == other.count_) return *this;
    // Giving up the old buffer first is harmless, because the counts differ and other keeps its
    // own reference to its buffer.
    Release();
    count_ = other.count_;
    data_ = other.data_;
    size_ = other.size_;
    if (count_) ++*count_;
    return *this;
}

bool FbxBlobValue::Assign(const void* bytes, int32_t size)
{
    // Nothing to store is not a failure: the blob becomes empty and the call succeeds.
    if (size <= 0 || !bytes) {
        Release();
        return true;
    }
    // Copy before releasing: the bytes may be this blob's own buffer.
    auto* count = new (std::nothrow) int32_t(1);
    auto* data = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    if (!count || !data) {
        delete count;
        delete[] data;
        // On failure the old content is dropped as well, so false leaves an empty blob.
        Release();
        return false;
    }
    std::memcpy(data, bytes, static_cast<size_t>(size));
    Release();
    count_ = count;
    data_ = data;
    size_ = size;
    return true;
}

void FbxBlobValue::Release()
{
    // Only the last owner frees the buffer and the count; the others merely lower the number.
    if (count_ && --*count_ == 0) {
        delete count_;
        delete[] data_;
    }
    // Clearing the members makes a second Release do nothing.
    count_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

void* FbxBlobValue::Modify()
{
    // Copy on write: a buffer shared with other blobs is replaced by a private one, so that writes
    // stay invisible to them. A sole owner gets its present buffer. Write before copying the blob
    // again, since the copy would share this buffer.
    if (count_ && *count_ > 1) {
        FbxBlobValue copy;
        // A failed copy answers null and leaves this blob sharing the old buffer. An empty blob
        // also answers null, from the return below.
        if (!copy.Assign(data_, size_)) return nullptr;
        *this = copy;
    }
    return data_;
}

bool FbxBlobValue::operator==(const FbxBlobValue& other) const
{
    if (size_ != other.size_) return false;
    // Blobs that share a buffer are equal without looking at the bytes; the size test also keeps
    // memcmp away from empty blobs.
    if (size_ == 0 || data_ == other.data_) return true;
    return std::memcmp(data_, other.data_, static_cast<size_t>(size_)) == 0;
}

namespace {

// Names of the predefined units, in FbxUnitPresetIndex order.
struct UnitNames {
    // GetUnitName returns the abbreviation or the full name, while FromUnitName matches the
    // abbreviation and the spellings. The full name therefore has to appear among the spellings
    // too.
    const char* abbreviation;
    const char* full;
    // Unused places are null, and FromUnitName skips them.
    const char* spellings[4];
};
// Row i is paired with FbxUnitPresets()[i] by index alone, so adding or moving a preset means
// changing the same row here.
const UnitNames kUnitNames[FbxUnitPresetCount] = {
        {"mm", "millimeter", {"millimeter", "millimetre", "millimeters", "millimetres"}},
        {"cm", "centimeter", {"centimeter", "centimetre", "centimeters", "centimetres"}},
        {"dm", "decimeter", {"decimeter", "decimetre", "decimeters", "decimetres"}},
        {"m", "meter", {"meter", "metre", "meters", "metres"}},
        {"km", "kilometer", {"kilometer", "kilometre", "kilometers", "kilometres"}},
        {"in", "inch", {"inch", "\"", "inches", nullptr}},
        {"ft", "foot", {"foot", "'", "feet", nullptr}},
        {"yd", "yard", {"yard", "yards", nullptr, nullptr}},
        {"mi", "mile", {"mile", "miles", nullptr, nullptr}},
};

} // namespace

double FbxUnitScale::GetConversionFactorTo(const FbxUnitScale& other) const
{
    constexpr double kTiny = 2.220446049250313e-16; // 2^-52
    double numerator = centimetresPerUnit;
    // Pushes a numerator very close to zero out to kTiny, so the quotient does not start from
    // zero.
    if (std::fabs(numerator) <= kTiny) numerator = numerator > 0.0 ? kTiny : -kTiny;
    return numerator / other.centimetresPerUnit;
}

const char* FbxUnitScale::GetUnitName(bool abbreviate) const
{
    const FbxUnitPreset* presets = FbxUnitPresets();
    for (int i = 0; i < FbxUnitPresetCount; ++i) {
        // Both the scale and the multiplier have to match within the tolerance of operator==, so a
        // preset scale with another multiplier is reported as a custom unit.
        if (*this == FbxUnitScale(presets[i].centimetresPerUnit, presets[i].multiplier))
            return abbreviate ? kUnitNames[i].abbreviation : kUnitNames[i].full;
    }
    return "custom unit";
}

bool FbxUnitScale::operator==(const FbxUnitScale& other) const
{
    // Absolute tolerances absorb rounding in computed scales. Equality is therefore not
    // transitive: units 0.0000008 apart are equal, but two such steps in a row are not.
    return std::fabs(centimetresPerUnit - other.centimetresPerUnit) <= 1e-6
           && std::fabs(multiplier - other.multiplier) <= 1e-6;
}

// An unknown or null name is not reported; the value is then taken to be in units of one
// centimetre. The first matching row wins.
FbxLengthValue FbxLengthValue::FromUnitName(float value, const char* unitName)
{
    if (unitName) {
        const FbxUnitPreset* presets = FbxUnitPresets();
        for (int i = 0; i < FbxUnitPresetCount; ++i) {
            bool match = FbxCompareNoCase(unitName, kUnitNames[i].abbreviation) == 0;
            for (const char* spelling : kUnitNames[i].spellings)
                match = match || (spelling && FbxCompareNoCase(unitName, spelling) == 0);
            if (match) return FbxLengthValue(value, presets[i].centimetresPerUnit, 1.0);
        }
    }
    return FbxLengthValue(value, 1.0, 1.0);
}

float FbxLengthValue::ValueInUnit(const FbxUnitScale& target) const
{
    // The product is formed in double and narrowed once at the end, so the factor keeps its full
    // precision.
    return static_cast<float>(static_cast<double>(value_) * unit_.GetConversionFactorTo(target));
}

float FbxLengthValue::ValueInInches() const
{
    return ValueInUnit(FbxUnitScale(FbxUnitPresets()[static_cast<int>(FbxUnitPresetIndex::Inch)].centimetresPerUnit));
}

bool FbxLengthValue::operator==(const FbxLengthValue& other) const
{
    // The numbers must match exactly and the units within their tolerance. Equal lengths in
    // different units are unequal: 1 in a unit of 2.54 centimetres is not equal to 2.54 in one of
    // 1.
    return value_ == other.value_ && unit_ == other.unit_;
}

FbxDateTimeValue FbxDateTimeValue::FromFields(int dayOfMonth, int monthOfYear, int yearNumber, int hours, int minutes,
                                              int seconds, int milliseconds)
{
    FbxDateTimeValue value;
    // The date has to come first, because SetTime checks the whole value and clears it when the
    // date is not valid. If SetDate fails, the cleared value is returned.
    if (value.SetDate(dayOfMonth, monthOfYear, yearNumber)) value.SetTime(hours, minutes, seconds, milliseconds);
    return value;
}

FbxDateTimeValue FbxDateTimeValue::Now()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm parts {};
    gmtime_r(&now.tv_sec, &parts);
    // gmtime_r gives UTC with months counted from 0 and years from 1900, so tm_mon 0 and tm_year
    // 124 mean January 2024. A leap second, reported as 60, is lowered to 59 because SetTime would
    // refuse it; nanoseconds are cut to whole milliseconds.
    return FromFields(parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                      parts.tm_sec > 59 ? 59 : parts.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
}

bool FbxDateTimeValue::SetDate(int dayOfMonth, int monthOfYear, int yearNumber)
{
    // Out-of-range numbers are refused before they are narrowed into the fields (300 would wrap to a valid day).
    const bool fits = dayOfMonth >= 1 && dayOfMonth <= 31 && monthOfYear >= 1 && monthOfYear <= 12 && yearNumber >= 0
                      && yearNumber <= std::numeric_limits<int16_t>::max();
    if (fits) {
        day = static_cast<int8_t>(dayOfMonth);
        month = static_cast<int8_t>(monthOfYear);
        year = static_cast<int16_t>(yearNumber);
    }
    // IsValid looks at the time fields as well, so a date can also fail because of the time
    // already stored. Any failure clears the whole value, not just the date.
    if (!fits || !IsValid()) {
        Clear();
        return false;
    }
    return true;
}

bool FbxDateTimeValue::SetTime(int hours, int minutes, int seconds, int milliseconds)
{
    const bool fits = hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59
                      && milliseconds >= 0 && milliseconds <= 999;
    if (fits) {
        hour = static_cast<int8_t>(hours);
        minute = static_cast<int8_t>(minutes);
        second = static_cast<int8_t>(seconds);
        millisecond = static_cast<int16_t>(milliseconds);
    }
    // Needs a valid date to be present already; otherwise even a correct time clears the value.
    if (!fits || !IsValid()) {
        Clear();
        return false;
    }
    return true;
}

bool FbxDateTimeValue::IsValid() const
{
    // Each field is tested against its own range. day and month start at 1, so a value with either
    // at zero is never valid.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 0 && hour >= 0 && hour <= 23 && minute >= 0
           && minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 && millisecond <= 999;
}

// Writes day/month/year and a 24-hour time, such as "05/03/2024 14:07:09.042". Returns the number
// of characters stored, or 0 with an empty string when the value is not valid. A four-digit year
// needs 24 bytes with the terminator, a five-digit one 25.
size_t FbxDateTimeValue::ToChars(char* buffer, size_t capacity) const
{
    if (!buffer || !capacity) return 0;
    buffer[0] = '\0';
    if (!IsValid()) return 0;
    const int written = std::snprintf(buffer, capacity, "%02d/%02d/%04d %02d:%02d:%02d.%03d", day, month, year, hour,
                                      minute, second, millisecond);
    if (written < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // snprintf returns the length the full text would have had, so after truncation the stored
    // length is capacity - 1 instead.
    return static_cast<size_t>(written) < capacity ? static_cast<size_t>(written) : capacity - 1;
}

// Reads the layout written by ToChars and changes this value only once the whole text has been
// accepted. Milliseconds are read as a plain number, so ".5" means 5, not 500.
bool FbxDateTimeValue::FromChars(const char* text)
{
    if (!text) return false;
    // Field widths bound every number, so no field can overflow an int.
    int fields[7];
    int end = 0;
    // "%n" stores how many characters were read but does not count as a field, so a full match
    // returns 7.
    if (std::sscanf(text, "%2d/%2d/%5d %2d:%2d:%2d.%3d%n", &fields[0], &fields[1], &fields[2], &fields[3], &fields[4],
                    &fields[5], &fields[6], &end)
        != 7) {
        return false;
    }
    // Only blanks may follow: "00.1000" is not millisecond 100.
    for (const char* rest = text + end; *rest; ++rest)
        if (!std::isspace(static_cast<unsigned char>(*rest))) return false;
    // Five digits can hold up to 99999, so the year is checked before it is narrowed; 40000 would
    // otherwise wrap to a negative number. The other fields have at most three digits and fit
    // their types.
    if (fields[2] > std::numeric_limits<int16_t>::max()) return false;
    FbxDateTimeValue value;
    value.day = static_cast<int8_t>(fields[0]);
    value.month = static_cast<int8_t>(fields[1]);
    value.year = static_cast<int16_t>(fields[2]);
    value.hour = static_cast<int8_t>(fields[3]);
    value.minute = static_cast<int8_t>(fields[4]);
    value.second = static_cast<int8_t>(fields[5]);
    value.millisecond = static_cast<int16_t>(fields[6]);
    // The field widths still let through numbers such as month 13 or hour 99, which are refused
    // here.
    if (!value.IsValid()) return false;
    *this = value;
    return true;
}

bool FbxDateTimeValue::operator==(const FbxDateTimeValue& other) const
{
    return millisecond == other.millisecond && year == other.year && month == other.month && day == other.day
           && hour == other.hour && minute == other.minute && second == other.second;
}

} // namespace Tessarine::fbx
