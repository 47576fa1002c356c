// The typed value's record in a container file: the type id, then the
// payload in the file's value encodings.
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/DateTime.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <cstring>

namespace Tessarine::c4dfile {

namespace {

// Expects the file right after the type id, at the chunk's start tag. The chunk goes to the type's
// own reader if one is registered, otherwise its bytes are kept raw. On success the file stands
// behind the end tag; on a false return GeValue::Read empties the value.
bool ReadCustomRecord(GeValue& value, HyperFile& file, std::int32_t typeId)
{
    if (!file.ExpectValueTag(HF_TAG_CHUNK_START)) return false;
    std::int32_t chunkId = 0;
    std::int32_t level = 0;
    if (!file.ReadChunkHeader(chunkId, level)) return false;

    const CustomDataType* ops = FindCustomDataType(typeId);
    // A type without a read function, or one that InitType refuses, is no error here: it falls
    // through to the raw copy below.
    if (ops && ops->read && value.InitType(typeId)) {
        void* object = value.GetCustomData(typeId);
        if (!object || !ops->read(object, file, level)) return false;
        // The type's reader need not consume the whole chunk. The skip takes the values it left
        // unread and the end tag, so the reader has to stop between two values and not inside a
        // nested chunk.
        return file.SkipToChunkEnd();
    }

    // An id without a type here: the rest of the chunk, end marker
    // included, is kept so that the record writes back unchanged.
    void* data = nullptr;
    std::int32_t length = 0;
    // The false keeps the end tag among the bytes, which is why Write adds none of its own behind
    // them.
    if (!file.ReadChunkData(data, length, false)) return false;
    auto* bytes = static_cast<std::uint8_t*>(data);
    // Below version 11600 the bytes are dropped unless the type is exempt. Level -1 marks this
    // case, and Write then produces a chunk without content.
    if (file.GetFileVersion() < 11600 && !KeepsUnknownCustomBytesInOldFiles(typeId)) {
        detail::ValueFreeVar(bytes);
        length = 0;
        level = -1;
    }
    return value.SetKeptCustomData(typeId, level, bytes, length);
}

} // namespace

// Reads the type id, then the payload that belongs to it. The old content is released first, and a
// failed payload ends in Free, so a half-read value does not stay behind. Where a reader fills the
// object at payload.ptr, InitType has to run before it, since the pointer is dereferenced at once.
bool GeValue::Read(HyperFile& file)
{
    Free();
    std::int32_t id = 0;
    if (!file.ReadInt32(id)) return false;
    bool ok = false;
    switch (id) {
    case ValueEmpty:
        return true;
    case ValuePointer:
        // A pointer has no stored payload; the id is the whole record.
        ok = InitType(id);
        break;
    case ValueInt32:
        ok = InitType(id) && file.ReadInt32(payload.i32);
        break;
    case ValueFloat:
        ok = InitType(id) && file.ReadReal(payload.f64);
        break;
    case ValueTime:
        ok = InitType(id) && file.ReadTime(*static_cast<GeTime*>(payload.ptr));
        break;
    case ValueVector:
        ok = InitType(id) && file.ReadVector(*static_cast<GeVector*>(payload.ptr));
        break;
    case ValueMatrix:
        ok = InitType(id) && file.ReadMatrix(*static_cast<GeMatrix*>(payload.ptr));
        break;
    case ValueInt64:
        ok = InitType(id) && file.ReadInt64(payload.i64);
        break;
    case ValueString:
        ok = InitType(id) && file.ReadString(*static_cast<GeString*>(payload.ptr));
        break;
    case ValueFilename:
        ok = InitType(id) && file.ReadFilename(*static_cast<GeFilename*>(payload.ptr));
        break;
    case ValueContainer:
        ok = InitType(id) && file.ReadContainer(*static_cast<GeContainer*>(payload.ptr), true);
        break;
    case ValueByteBlock: {
        void* data = nullptr;
        std::int32_t length = 0;
        // The bytes are read before the value is set up, so they belong to this function until the
        // block takes them, and a failure of either step frees them. A stored length of 0 gives
        // null data and still succeeds.
        if (!file.ReadMemory(data, length) || !InitType(id)) {
            detail::ValueFree(data);
            break;
        }
        auto* block = static_cast<ByteBlock*>(payload.ptr);
        block->data = static_cast<std::uint8_t*>(data);
        block->length = data ? static_cast<std::uint32_t>(length) : 0;
        ok = true;
        break;
    }
    case ValueLink: {
        const AliasLinkOps* ops = detail::UsableAliasLinkOps();
        if (!ops || !ops->alloc || !ops->read || !ops->destroy) break;
        GeAliasLink* temporary = ops->alloc();
        if (!temporary) break;
        // The link is read into a temporary and handed over by SetLink. The type check afterwards
        // makes sure that the value really became a link. The temporary is destroyed whether or
        // not the read worked.
        if (ops->read(*temporary, file)) {
            SetLink(*temporary);
            ok = type == ValueLink;
        }
        ops->destroy(temporary);
        break;
    }
    default:
        // An id below ValueFirstCustom without a case above leaves ok false and fails the read.
        if (id >= ValueFirstCustom) ok = ReadCustomRecord(*this, file, id);
        break;
    }
    if (!ok) Free();
    return ok;
}

// The counterpart of Read: the id, then the payload in the encoding Read expects for that id. The
// two switches have to change together.
bool GeValue::Write(HyperFile& file) const
{
    if (type == ValueKeptCustom) {
        const auto* kept = static_cast<const KeptCustomData*>(payload.ptr);
        if (!kept) return false;
        // The original type id is written, not ValueKeptCustom, so a program that knows the type
        // can read the record normally.
        if (!file.WriteInt32(kept->typeId) || !file.WriteChunkStart(0, kept->level)) return false;
        // The kept bytes already finish with the chunk's end tag. With level -1 or without bytes
        // the tag has to be written separately.
        if (kept->level != -1 && kept->data && kept->length > 0) return file.WriteChunkData(kept->data, kept->length);
        return file.WriteChunkEnd();
    }
    if (!file.WriteInt32(type)) return false;
    const void* object = payload.ptr;
    switch (type) {
    case ValueInt32:
        return file.WriteInt32(payload.i32);
    case ValueFloat:
        return file.WriteReal(payload.f64);
    case ValueTime:
        return file.WriteTime(*static_cast<const GeTime*>(object));
    case ValueVector:
        return file.WriteVector(*static_cast<const GeVector*>(object));
    case ValueMatrix:
        return file.WriteMatrix(*static_cast<const GeMatrix*>(object));
    case ValueInt64:
        return file.WriteInt64(payload.i64);
    case ValueByteBlock: {
        const auto* block = static_cast<const ByteBlock*>(object);
        // WriteMemory takes a signed 32-bit size; 2147483648 bytes would turn negative in the
        // cast.
        if (block->length > 0x7FFFFFFFu) return false;
        return file.WriteMemory(block->data, block->data ? static_cast<std::int32_t>(block->length) : 0);
    }
    case ValueString:
        return file.WriteString(*static_cast<const GeString*>(object));
    case ValueFilename:
        return file.WriteFilename(*static_cast<const GeFilename*>(object));
    case ValueContainer:
        return !object || file.WriteContainer(*static_cast<const GeContainer*>(object));
    case ValueLink: {
        const AliasLinkOps* ops = detail::UsableAliasLinkOps();
        return object && ops && ops->write && ops->write(*static_cast<const GeAliasLink*>(object), file);
    }
    default:
        break;
    }
    if (type >= ValueFirstCustom) {
        const CustomDataType* ops = FindCustomDataType(type);
        const void* custom = GetCustomData(type);
        if (!ops || !ops->write || !custom) return false;
        if (!file.WriteChunkStart(0, CustomDataLevel(type))) return false;
        // The end tag is attempted even when the type's writer fails, which keeps start and end
        // tags paired. The result is still false in that case.
        const bool written = ops->write(custom, file) != 0;
        return file.WriteChunkEnd() && written;
    }
    // A type without a payload, such as ValuePointer, ends here with just its id written.
    return true;
}

// The file holds second before first, and WriteCustomFlagPair uses the same order. After a failed
// read the members read before it are already overwritten.
std::int32_t ReadCustomFlagPair(void* object, HyperFile& file, std::int32_t)
{
    auto* pair = static_cast<CustomFlagPair*>(object);
    if (!pair) return 0;
    std::int32_t flag = 0;
    if (!file.ReadInt32(pair->second) || !file.ReadInt32(pair->first) || !file.ReadBool(flag)) return 0;
    pair->flag = flag != 0 ? 1 : 0;
    return 1;
}

std::int32_t WriteCustomFlagPair(const void* object, HyperFile& file)
{
    const auto* pair = static_cast<const CustomFlagPair*>(object);
    if (!pair) return 0;
    return file.WriteInt32(pair->second) && file.WriteInt32(pair->first) && file.WriteBool(pair->flag);
}

// ReadInt32 leaves its target untouched when it fails, so a field that could not be read keeps its
// earlier number. Callers learn of a failure from the file's error, not from the result.
bool ReadDateTimeValue(DateTimeValue& value, HyperFile& file)
{
    std::int32_t* fields[] = {&value.year, &value.month, &value.day, &value.hour, &value.minute, &value.second};
    for (std::int32_t* field : fields) file.ReadInt32(*field);
    return true;
}

// The field order must stay the same as in ReadDateTimeValue, because the six integers carry no
// names in the file.
bool WriteDateTimeValue(const DateTimeValue& value, HyperFile& file)
{
    const std::int32_t fields[] = {value.year, value.month, value.day, value.hour, value.minute, value.second};
    for (std::int32_t field : fields) file.WriteInt32(field);
    return true;
}

std::int32_t ReadDateTimeCustom(void* object, HyperFile& file, std::int32_t)
{
    if (!object) return 0;
    ReadDateTimeValue(*static_cast<DateTimeValue*>(object), file);
    // The reader answers true; a damaged record still leaves its error in
    // the file, which fails the enclosing record.
    return file.GetError() == 0;
}

// The outcome comes from the file's error state, as WriteDateTimeValue returns true in any case.
std::int32_t WriteDateTimeCustom(const void* object, HyperFile& file)
{
    if (!object) return 0;
    WriteDateTimeValue(*static_cast<const DateTimeValue*>(object), file);
    return file.GetError() == 0;
}

} // namespace Tessarine::c4dfile
