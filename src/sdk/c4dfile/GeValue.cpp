/*
 * Implements a tagged value: a type id selects which payload member is in use, and numbers and raw
 * pointers sit in the value while larger types live in an object it owns. InitType builds a
 * default payload, CopyTo makes deep copies and Free releases by type, so constructors,
 * assignments and setters rest on these three. An empty value has type 0 and a null payload, and
 * failed allocations and copies fall back to that state. Typed getters check the id and answer
 * with shared defaults, zero or null on a mismatch. Links and custom types are handled through
 * operation tables looked up when needed.
 */
#include "sdk/c4dfile/GeValue.h"

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

namespace Tessarine::c4dfile {

namespace {

using detail::kValueSource;
using detail::ReportValueFailure;

constexpr std::int32_t kSiteUnknownType = 3495;
constexpr std::int32_t kSiteNoMemory = 3503;

// Constant-initialised, so static initialisers in other files can already store or load it. Only
// the pointer is kept, so the table it names must stay alive as long as link values are used.
std::atomic<const AliasLinkOps*> g_linkOps{nullptr};

// The fallbacks of the typed getters, built before any value is used.
struct ValueDefaults {
    // Returned by reference through EmptyValue. It is shared by the whole process, so nobody may
    // cast away const and change it; the same goes for the other members.
    GeValue empty;
    GeVector vector;
    GeMatrix matrix;
    GeTime time;
    GeString string;
    GeFilename filename;
    ByteBlock byteBlock;
};

// The function-local static is built on the first call, so a static initialiser in another file
// that reads a value early still gets finished defaults.
const ValueDefaults& Defaults()
{
    static const ValueDefaults defaults{};
    return defaults;
}

// Forces the defaults to be built during static initialisation at the latest, rather than on the
// first failed getter call.
[[maybe_unused]] const ValueDefaults& g_defaultsAtStartup = Defaults();

// Translates alternative ids into the ones the switches here handle; other ids pass through.
// InitType(7), for example, produces a value whose stored type is ValueString, 130. Only InitType
// applies this, so comparisons with the stored type must use the translated id.
std::int32_t MapOlderType(std::int32_t type)
{
    switch (type) {
    case 3:
        return ValueVector;
    case 7:
    case 12:
        return ValueString;
    case 400006001:
        return ValueInt32;
    default:
        return type;
    }
}

// False (silently) for an empty value, false with a report for another type.
bool Accepts(std::int32_t held, std::int32_t wanted, std::int32_t site)
{
    // The match is on the exact id. Getters that convert between Int32 and Float must therefore
    // test for the other type before they call this.
    if (held == wanted) return true;
    if (held != ValueEmpty) ReportValueFailure(site, kValueSource);
    return false;
}

// Returns a block the caller owns, or null when an allocation fails. A source with zero length or
// null data still gives a block, with length 0 and null data, so null means failure only.
ByteBlock* CopyByteBlock(const ByteBlock& source)
{
    auto* block = detail::NewValueObject<ByteBlock>();
    if (!block) return nullptr;
    if (source.length != 0 && source.data) {
        block->data = static_cast<std::uint8_t*>(detail::ValueAllocClear(source.length));
        if (!block->data) {
            detail::DeleteValueObject(block);
            return nullptr;
        }
        // Set only once the buffer exists, so length and data agree at each point where the block
        // can be handed on.
        block->length = source.length;
        std::memcpy(block->data, source.data, source.length);
    }
    return block;
}

// ByteBlock has no destructor, so its bytes must be released before the block itself; deleting
// only the block would leak them.
void DeleteByteBlock(ByteBlock* block)
{
    if (!block) return;
    detail::ValueFreeVar(block->data);
    detail::DeleteValueObject(block);
}

// Same contract as CopyByteBlock. The type id and level are copied even when there are no bytes,
// so a record whose bytes were dropped keeps its identity.
KeptCustomData* CopyKept(const KeptCustomData& source)
{
    auto* kept = detail::NewValueObject<KeptCustomData>();
    if (!kept) return nullptr;
    kept->typeId = source.typeId;
    kept->level = source.level;
    if (source.length > 0 && source.data) {
        kept->data = static_cast<std::uint8_t*>(detail::ValueAllocClear(source.length));
        if (!kept->data) {
            detail::DeleteValueObject(kept);
            return nullptr;
        }
        kept->length = source.length;
        std::memcpy(kept->data, source.data, static_cast<std::size_t>(source.length));
    }
    return kept;
}

void DeleteKept(KeptCustomData* kept)
{
    if (!kept) return;
    detail::ValueFreeVar(kept->data);
    detail::DeleteValueObject(kept);
}

GeContainer* CloneContainer(const GeContainer& source, TransArray* table) { return source.Clone(table); }

// Containers are created with operator new instead of the value allocator, so they need a plain
// delete and must not go through DeleteValueObject.
void DeleteContainer(GeContainer* container)
{
    if (!container) return;
    container->FreeAll();
    delete container;
}

// Returns null when no table or no clone operation is available, which callers treat like a failed
// allocation.
GeAliasLink* CloneLink(const GeAliasLink& link, TransArray* table)
{
    const AliasLinkOps* ops = detail::UsableAliasLinkOps();
    return (ops && ops->clone) ? ops->clone(link, table) : nullptr;
}

void DestroyLink(GeAliasLink* link)
{
    const AliasLinkOps* ops = detail::UsableAliasLinkOps();
    if (link && ops && ops->destroy) ops->destroy(link);
}

} // namespace

// Stores the table without copying it. After null is stored, the next call of UsableAliasLinkOps
// runs the installer again.
void SetAliasLinkOps(const AliasLinkOps* ops) { g_linkOps.store(ops); }

const AliasLinkOps* GetAliasLinkOps() { return g_linkOps.load(); }

// Installs the table on first need, so link values work without a set-up call. The pointer is
// loaded again after installing and may still be null, which is why callers test both the table
// and the operation they want.
const AliasLinkOps* detail::UsableAliasLinkOps()
{
    if (!g_linkOps.load()) InstallAliasLinkOps();
    return g_linkOps.load();
}

const GeValue& EmptyValue() { return Defaults().empty; }

GeValue::GeValue(std::int32_t value) : type(ValueInt32) { payload.i32 = value; }

GeValue::GeValue(std::int64_t value) : type(ValueInt64) { payload.i64 = value; }

GeValue::GeValue(double value) : type(ValueFloat) { payload.f64 = value; }

GeValue::GeValue(void* pointer) : type(ValuePointer) { payload.ptr = pointer; }

// Here and in the constructors below, a failed allocation leaves the value empty instead of
// throwing. Callers who care must check the type afterwards.
GeValue::GeValue(const GeVector& value)
{
    if (InitType(ValueVector)) *static_cast<GeVector*>(payload.ptr) = value;
}

GeValue::GeValue(const GeMatrix& value)
{
    if (InitType(ValueMatrix)) *static_cast<GeMatrix*>(payload.ptr) = value;
}

GeValue::GeValue(const GeTime& value)
{
    if (InitType(ValueTime)) *static_cast<GeTime*>(payload.ptr) = value;
}

GeValue::GeValue(const GeContainer& value)
{
    auto* copy = new (std::nothrow) GeContainer;
    if (!copy) return;
    value.CopyTo(*copy, 0, nullptr);
    type = ValueContainer;
    payload.ptr = copy;
}

GeValue::GeValue(const ByteBlock& value)
{
    ByteBlock* copy = CopyByteBlock(value);
    if (!copy) return;
    type = ValueByteBlock;
    payload.ptr = copy;
}

GeValue::GeValue(const GeString& value)
{
    if (InitType(ValueString)) static_cast<GeString*>(payload.ptr)->Assign(value);
}

GeValue::GeValue(const GeFilename& value)
{
    auto* copy = detail::NewValueObject<GeFilename>(value);
    if (!copy) return;
    type = ValueFilename;
    payload.ptr = copy;
}

GeValue::GeValue(const GeAliasLink& link)
{
    GeAliasLink* copy = CloneLink(link, nullptr);
    if (!copy) return;
    type = ValueLink;
    payload.ptr = copy;
}

// Takes the custom object itself, as returned by GetCustomData, not the holder around it. An
// unknown id, a null object or a failed copy leaves the value empty.
GeValue::GeValue(std::int32_t customType, const void* customObject)
{
    if (!IsKnownCustomDataId(customType) || !InitType(customType)) {
        Free();
        return;
    }
    const CustomDataType* ops = FindCustomDataType(customType);
    auto* holder = static_cast<CustomHolder*>(payload.ptr);
    if (!ops || !customObject || !ops->copy(customObject, holder->object, nullptr)) Free();
}

// The default member initialisers have already made this value empty, so CopyTo finds nothing to
// release.
GeValue::GeValue(const GeValue& source) { source.CopyTo(*this, nullptr); }

// Takes over the payload without copying. The source becomes empty with a null payload, so its
// destructor does not release the object a second time.
GeValue::GeValue(GeValue&& source) noexcept : type(std::exchange(source.type, ValueEmpty))
{
    payload = source.payload;
    source.payload.ptr = nullptr;
}

GeValue& GeValue::operator=(GeValue&& source) noexcept
{
    // Without this test, moving a value onto itself would free the payload it is about to take.
    if (this != &source) {
        Free();
        type = std::exchange(source.type, ValueEmpty);
        payload = source.payload;
        source.payload.ptr = nullptr;
    }
    return *this;
}

// The result of InitType is not passed on; when it fails, the returned value is empty.
GeValue GeValue::OfType(std::int32_t valueType)
{
    GeValue value;
    value.InitType(valueType);
    return value;
}

// Drops the old content first, even if the new type is the same or turns out to be unavailable. On
// false the value is empty.
bool GeValue::InitType(std::int32_t newType)
{
    // Must run before type is overwritten, because Free picks the way to release the payload by
    // the old type.
    if (type != ValueEmpty) Free();
    newType = MapOlderType(newType);
    type = newType;
    // Clears the payload before anything is allocated, so an early return or a failure never
    // leaves a stale pointer behind.
    payload.ptr = nullptr;
    switch (newType) {
    case ValueEmpty:
    case ValuePointer:
    case ValueInt32:
    case ValueKeptCustom:
        return true;
    case ValueFloat:
        payload.f64 = 0.0;
        return true;
    case ValueInt64:
        payload.i64 = 0;
        return true;
    case ValueTime:
        payload.ptr = detail::NewValueObject<GeTime>();
        break;
    case ValueVector:
        payload.ptr = detail::NewValueObject<GeVector>();
        break;
    case ValueMatrix:
        payload.ptr = detail::NewValueObject<GeMatrix>();
        break;
    case ValueByteBlock:
        payload.ptr = detail::NewValueObject<ByteBlock>();
        break;
    case ValueString:
        payload.ptr = detail::NewValueObject<GeString>();
        break;
    case ValueFilename:
        payload.ptr = detail::NewValueObject<GeFilename>();
        break;
    case ValueContainer:
        payload.ptr = new (std::nothrow) GeContainer;
        break;
    case ValueLink: {
        const AliasLinkOps* ops = detail::UsableAliasLinkOps();
        payload.ptr = (ops && ops->alloc) ? ops->alloc() : nullptr;
        break;
    }
    case ValueIdentifier:
        payload.ptr = detail::ValueAllocClear(16);
        break;
    default:
        // An unlisted id below 1000000 is reported but still counts as success, and the value
        // keeps that id with a null payload. CopyTo does not carry such a value over: the
        // destination ends empty and the call returns false.
        if (newType < ValueFirstCustom) {
            ReportValueFailure(kSiteUnknownType, kValueSource);
            return true;
        }
        // A custom id without a registration gives an empty value and false, with no report.
        if (!IsKnownCustomDataId(newType)) {
            type = ValueEmpty;
            return false;
        }
        {
            const CustomDataType* ops = FindCustomDataType(newType);
            auto* holder = detail::NewValueObject<CustomHolder>();
            if (holder) {
                // The holder goes into the payload before its object is checked, so that Free can
                // release it if create fails.
                payload.ptr = holder;
                holder->object = ops ? ops->create() : nullptr;
            }
            if (!holder || !holder->object) {
                ReportValueFailure(kSiteNoMemory, kValueSource);
                Free();
                return false;
            }
            return true;
        }
    }
    // Shared exit for the types whose payload is a single allocated object; the types stored in
    // the value itself have returned above.
    if (!payload.ptr) {
        ReportValueFailure(kSiteNoMemory, kValueSource);
        Free();
        return false;
    }
    return true;
}

// Releases the payload by type and leaves the value empty, so a second call does nothing. Type and
// payload must belong together when it is called.
void GeValue::Free()
{
    void* object = payload.ptr;
    switch (type) {
    case ValueTime:
        detail::DeleteValueObject(static_cast<GeTime*>(object));
        break;
    case ValueVector:
        detail::DeleteValueObject(static_cast<GeVector*>(object));
        break;
    case ValueMatrix:
        detail::DeleteValueObject(static_cast<GeMatrix*>(object));
        break;
    case ValueIdentifier:
        detail::ValueFree(object);
        break;
    case ValueByteBlock:
        DeleteByteBlock(static_cast<ByteBlock*>(object));
        break;
    case ValueString:
        detail::DeleteValueObject(static_cast<GeString*>(object));
        break;
    case ValueFilename:
        detail::DeleteValueObject(static_cast<GeFilename*>(object));
        break;
    case ValueContainer:
        DeleteContainer(static_cast<GeContainer*>(object));
        break;
    case ValueLink:
        DestroyLink(static_cast<GeAliasLink*>(object));
        break;
    case ValueKeptCustom:
        DeleteKept(static_cast<KeptCustomData*>(object));
        break;
    // Numbers and ValuePointer end here without any release: the target of a raw pointer is not
    // owned by the value.
    default:
        if (type >= ValueFirstCustom && object) {
            auto* holder = static_cast<CustomHolder*>(object);
            const CustomDataType* ops = FindCustomDataType(type);
            // The object is released through its own type's operations first, since the holder has
            // no destructor that would do it.
            if (holder->object && ops) ops->release(holder->object);
            detail::DeleteValueObject(holder);
        }
        break;
    }
    // Both fields are reset together, which keeps the rule that an empty value has a null payload.
    // CopyTo relies on it when it compares payloads.
    type = ValueEmpty;
    payload.ptr = nullptr;
}

// Works in two stages: reuse the destination's object when the types match, otherwise free it and
// build a new one. On each false return the destination is empty, so its old content is lost. The
// table is handed on to containers, links and custom data; the other types ignore it.
bool GeValue::CopyTo(GeValue& destination, TransArray* table) const
{
    if (&destination == this) return true;
    const std::int32_t t = type;
    const void* object = payload.ptr;
    const bool hasObject = object != nullptr;

    // Links are excluded, so they are always cloned afresh. The payload test also sees numbers:
    // copying Int32 0 over Int32 5 finds null against non-null and takes the lower path, which
    // still ends with 0.
    if (destination.type == t && t != ValueLink && (destination.payload.ptr != nullptr) == hasObject) {
        void* target = destination.payload.ptr;
        switch (t) {
        case ValuePointer:
        case ValueInt32:
        case ValueFloat:
        case ValueInt64:
            destination.payload = payload;
            return true;
        case ValueTime:
            *static_cast<GeTime*>(target) = *static_cast<const GeTime*>(object);
            return true;
        case ValueVector:
            *static_cast<GeVector*>(target) = *static_cast<const GeVector*>(object);
            return true;
        case ValueMatrix:
            *static_cast<GeMatrix*>(target) = *static_cast<const GeMatrix*>(object);
            return true;
        case ValueIdentifier:
            std::memcpy(target, object, 16);
            return true;
        case ValueByteBlock: {
            auto* block = static_cast<ByteBlock*>(target);
            const auto* from = static_cast<const ByteBlock*>(object);
            detail::ValueFreeVar(block->data);
            // Reset before the new bytes are allocated, so an empty source leaves a block of
            // length 0.
            block->length = 0;
            if (from->length != 0 && from->data) {
                block->data = static_cast<std::uint8_t*>(detail::ValueAllocClear(from->length));
                if (!block->data) {
                    destination.Free();
                    return false;
                }
                block->length = from->length;
                std::memcpy(block->data, from->data, from->length);
            }
            return true;
        }
        case ValueString:
            static_cast<GeString*>(target)->Assign(*static_cast<const GeString*>(object));
            return true;
        case ValueFilename:
            static_cast<GeFilename*>(target)->Assign(*static_cast<const GeFilename*>(object));
            return true;
        case ValueContainer: {
            DeleteContainer(static_cast<GeContainer*>(target));
            destination.payload.ptr = CloneContainer(*static_cast<const GeContainer*>(object), table);
            if (!destination.payload.ptr) {
                destination.type = ValueEmpty;
                return false;
            }
            return true;
        }
        case ValueKeptCustom: {
            KeptCustomData* copy = CopyKept(*static_cast<const KeptCustomData*>(object));
            if (!copy) {
                destination.Free();
                return false;
            }
            DeleteKept(static_cast<KeptCustomData*>(target));
            destination.payload.ptr = copy;
            return true;
        }
        default:
            if (t >= ValueFirstCustom && hasObject) {
                const CustomDataType* ops = FindCustomDataType(t);
                const auto* from = static_cast<const CustomHolder*>(object);
                auto* to = static_cast<CustomHolder*>(target);
                if (ops && from->object && to->object && ops->copy(from->object, to->object, table)) return true;
                // A failed copy may have left the target object partly written, so it is discarded
                // rather than kept.
                destination.Free();
                return false;
            }
            // Two empty values arrive here and succeed; an id without a case of its own is emptied
            // and fails.
            destination.Free();
            return t == ValueEmpty;
        }
    }

    destination.Free();
    // Set before the payload, because Free in the custom branch below needs the id to find the
    // matching operations.
    destination.type = t;
    switch (t) {
    case ValuePointer:
    case ValueInt32:
    case ValueFloat:
    case ValueInt64:
        destination.payload = payload;
        return true;
    case ValueTime:
        destination.payload.ptr = detail::NewValueObject<GeTime>(*static_cast<const GeTime*>(object));
        break;
    case ValueVector:
        destination.payload.ptr = detail::NewValueObject<GeVector>(*static_cast<const GeVector*>(object));
        break;
    case ValueMatrix:
        destination.payload.ptr = detail::NewValueObject<GeMatrix>(*static_cast<const GeMatrix*>(object));
        break;
    case ValueIdentifier:
        destination.payload.ptr = detail::ValueAllocClear(16);
        if (destination.payload.ptr) std::memcpy(destination.payload.ptr, object, 16);
        break;
    case ValueByteBlock:
        destination.payload.ptr = CopyByteBlock(*static_cast<const ByteBlock*>(object));
        break;
    case ValueString:
        destination.payload.ptr = detail::NewValueObject<GeString>(*static_cast<const GeString*>(object));
        break;
    case ValueFilename:
        destination.payload.ptr = detail::NewValueObject<GeFilename>(*static_cast<const GeFilename*>(object));
        break;
    case ValueContainer:
        destination.payload.ptr = CloneContainer(*static_cast<const GeContainer*>(object), table);
        break;
    case ValueLink:
        destination.payload.ptr = CloneLink(*static_cast<const GeAliasLink*>(object), table);
        break;
    case ValueKeptCustom:
        destination.payload.ptr = CopyKept(*static_cast<const KeptCustomData*>(object));
        break;
    default:
        if (t >= ValueFirstCustom && hasObject) {
            const CustomDataType* ops = FindCustomDataType(t);
            const auto* from = static_cast<const CustomHolder*>(object);
            auto* holder = detail::NewValueObject<CustomHolder>();
            // Leaves the payload null, so the check after the switch turns the destination into an
            // empty value.
            if (!holder) break;
            destination.payload.ptr = holder;
            holder->object = ops ? ops->create() : nullptr;
            // The order of the tests matters: a non-null holder object proves that ops is
            // non-null, so ops->copy can be called last.
            if (!holder->object || !from->object || !ops->copy(from->object, holder->object, table)) {
                destination.Free();
                return false;
            }
            return true;
        }
        destination.type = ValueEmpty;
        return t == ValueEmpty;
    }
    // Shared failure check for the allocations and clones above; the numeric types have already
    // returned.
    if (!destination.payload.ptr) {
        destination.type = ValueEmpty;
        return false;
    }
    return true;
}

// The reference points into this value, or to the shared default on a mismatch. It is good only
// until the value is changed, freed or destroyed; the other reference getters work the same way.
const ByteBlock& GeValue::GetByteBlock() const
{
    if (Accepts(type, ValueByteBlock, 4753) && payload.ptr) return *static_cast<const ByteBlock*>(payload.ptr);
    return Defaults().byteBlock;
}

// Only Int32 counts here. A Float 1.0 is reported and reads as false, although GetInt32 would
// convert it.
bool GeValue::GetBool() const { return Accepts(type, ValueInt32, 4760) && payload.i32 != 0; }

std::int32_t GeValue::GetInt32() const
{
    if (type == ValueInt32) return payload.i32;
    if (type == ValueFloat) return detail::TruncateToInt32(payload.f64);
    // Called only for its report: the accepted types have returned, so this is silent for an empty
    // value and reports any other type.
    Accepts(type, ValueInt32, 4768);
    return 0;
}

// Does not widen: an Int32 5 is reported and reads as 0.
std::int64_t GeValue::GetInt64() const { return Accepts(type, ValueInt64, 4775) ? payload.i64 : 0; }

double GeValue::GetFloat() const
{
    if (type == ValueFloat) return payload.f64;
    if (type == ValueInt32) return static_cast<double>(payload.i32);
    Accepts(type, ValueFloat, 4783);
    return 0.0;
}

const GeVector& GeValue::GetVector() const
{
    if (Accepts(type, ValueVector, 4800) && payload.ptr) return *static_cast<const GeVector*>(payload.ptr);
    return Defaults().vector;
}

const GeString& GeValue::GetString() const
{
    if (Accepts(type, ValueString, 4807) && payload.ptr) return *static_cast<const GeString*>(payload.ptr);
    return Defaults().string;
}

// The value keeps ownership of the container, so the caller must not delete it. Null means a
// mismatch.
GeContainer* GeValue::GetContainer() const
{
    return Accepts(type, ValueContainer, 4821) ? static_cast<GeContainer*>(payload.ptr) : nullptr;
}

const GeMatrix& GeValue::GetMatrix() const
{
    if (Accepts(type, ValueMatrix, 4828) && payload.ptr) return *static_cast<const GeMatrix*>(payload.ptr);
    return Defaults().matrix;
}

const GeTime& GeValue::GetTime() const
{
    if (Accepts(type, ValueTime, 4836) && payload.ptr) return *static_cast<const GeTime*>(payload.ptr);
    return Defaults().time;
}

const GeFilename& GeValue::GetFilename() const
{
    if (Accepts(type, ValueFilename, 4844) && payload.ptr) return *static_cast<const GeFilename*>(payload.ptr);
    return Defaults().filename;
}

GeAliasLink* GeValue::GetLink() const { return type == ValueLink ? static_cast<GeAliasLink*>(payload.ptr) : nullptr; }

// Resolves the link to the element it points to. Unlike most getters it does not report a wrong
// type; it just returns null.
BaseList2D* GeValue::GetLinkedElement() const
{
    const AliasLinkOps* ops = detail::UsableAliasLinkOps();
    if (type != ValueLink || !payload.ptr || !ops || !ops->getLink) return nullptr;
    return ops->getLink(*static_cast<const GeAliasLink*>(payload.ptr));
}

// Gives direct access to the stored data, without conversion or a report. The wanted id must equal
// the stored one, and built-in types not listed below, such as Int64 or ByteBlock, give null.
void* GeValue::GetCustomData(std::int32_t wanted) const
{
    if (wanted != type) return nullptr;
    switch (type) {
    case ValueInt32:
    case ValueFloat:
        // Numbers have no object of their own, so this is an address inside the value itself and
        // goes stale when the value is destroyed.
        return const_cast<void*>(static_cast<const void*>(&payload));
    case ValuePointer:
    case ValueTime:
    case ValueVector:
    case ValueMatrix:
    case ValueString:
        return payload.ptr;
    default:
        if (type >= ValueFirstCustom && payload.ptr) return static_cast<CustomHolder*>(payload.ptr)->object;
        return nullptr;
    }
}

const std::uint8_t* GeValue::GetIdentifier() const
{
    return type == ValueIdentifier ? static_cast<const std::uint8_t*>(payload.ptr) : nullptr;
}

bool GeValue::SetIdentifier(const std::uint8_t id[16])
{
    // An existing identifier is overwritten in place. Any other type is replaced, and if that
    // allocation fails the value ends empty.
    if (type != ValueIdentifier && !InitType(ValueIdentifier)) return false;
    std::memcpy(payload.ptr, id, 16);
    return true;
}

const KeptCustomData* GeValue::GetKeptCustomData() const
{
    return type == ValueKeptCustom ? static_cast<const KeptCustomData*>(payload.ptr) : nullptr;
}

bool GeValue::SetKeptCustomData(std::int32_t typeId, std::int32_t level, std::uint8_t* data, std::int32_t length)
{
    // Releases the old record first, so data must not be the bytes this value already holds.
    Free();
    auto* kept = detail::NewValueObject<KeptCustomData>();
    if (!kept) {
        // The bytes belong to this call from the start, so they are released on failure too; the
        // caller must not free them in either case.
        detail::ValueFree(data);
        return false;
    }
    kept->typeId = typeId;
    kept->level = level;
    kept->data = data;
    // Keeps the length in line with the bytes: a length of -5 becomes 0, and null data gives 0
    // whatever was passed.
    kept->length = data ? (length < 0 ? 0 : length) : 0;
    type = ValueKeptCustom;
    payload.ptr = kept;
    return true;
}

// Updates an existing link object in place when the table has copyTo, so pointers from GetLink
// stay good. Otherwise the link is replaced by a clone, and if cloning fails the value ends empty.
void GeValue::SetLink(const GeAliasLink& link)
{
    const AliasLinkOps* ops = detail::UsableAliasLinkOps();
    if (type == ValueLink && payload.ptr && ops && ops->copyTo) {
        if (&link != payload.ptr) ops->copyTo(link, *static_cast<GeAliasLink*>(payload.ptr), nullptr);
        return;
    }
    // Cloned before Free because the given link may be the one this value owns, which Free would
    // destroy before it was read.
    GeAliasLink* copy = CloneLink(link, nullptr);
    Free();
    if (!copy) return;
    type = ValueLink;
    payload.ptr = copy;
}

// Int32 and Float compare across types by value, so 3 equals 3.0, but Int64 matches only Int64.
// Types without a case here, among them empty, identifier and kept custom values, compare as
// unequal even with the same content.
bool GeValue::IsEqual(const GeValue& other) const
{
    const void* a = payload.ptr;
    const void* b = other.payload.ptr;
    switch (type) {
    case ValuePointer:
        return other.type == ValuePointer && a == b;
    case ValueInt32:
        if (other.type == ValueInt32) return payload.i32 == other.payload.i32;
        return other.type == ValueFloat && other.payload.f64 == static_cast<double>(payload.i32);
    case ValueFloat:
        if (other.type == ValueFloat) return payload.f64 == other.payload.f64;
        return other.type == ValueInt32 && payload.f64 == static_cast<double>(other.payload.i32);
    case ValueTime:
        return other.type == ValueTime && a && b
               && static_cast<const GeTime*>(a)->IsEqual(*static_cast<const GeTime*>(b));
    case ValueVector:
        return other.type == ValueVector && a && b
               && c4dfile::IsEqual(*static_cast<const GeVector*>(a), *static_cast<const GeVector*>(b));
    case ValueMatrix:
        return other.type == ValueMatrix && a && b
               && c4dfile::IsEqual(*static_cast<const GeMatrix*>(a), *static_cast<const GeMatrix*>(b));
    case ValueInt64:
        return other.type == ValueInt64 && payload.i64 == other.payload.i64;
    case ValueByteBlock: {
        if (other.type != ValueByteBlock || !a || !b) return false;
        const auto* x = static_cast<const ByteBlock*>(a);
        const auto* y = static_cast<const ByteBlock*>(b);
        if (x->length != y->length) return false;
        if (x->length == 0) return true;
        // Reached with equal, non-zero lengths. If either pointer is null, the blocks match only
        // when both are, and memcmp is not given a null pointer.
        if (!x->data || !y->data) return x->data == y->data;
        return std::memcmp(x->data, y->data, x->length) == 0;
    }
    case ValueString:
        return other.type == ValueString && a && b
               && static_cast<const GeString*>(a)->Compare(*static_cast<const GeString*>(b)) == 0;
    case ValueFilename:
        return other.type == ValueFilename && a && b
               && static_cast<const GeFilename*>(a)->GetName().CompareNoCase(
                          static_cast<const GeFilename*>(b)->GetName())
                          == 0;
    case ValueContainer:
        return other.type == ValueContainer && a && b
               && static_cast<const GeContainer*>(a)->IsEqual(*static_cast<const GeContainer*>(b));
    // Links are equal when they lead to the same element, not when the link objects match. Two
    // links that both resolve to null are therefore equal. Without a getLink operation only the
    // same link object matches.
    case ValueLink: {
        if (other.type != ValueLink) return false;
        const AliasLinkOps* ops = detail::UsableAliasLinkOps();
        if (!ops || !ops->getLink) return a == b;
        BaseList2D* x = a ? ops->getLink(*static_cast<const GeAliasLink*>(a)) : nullptr;
        BaseList2D* y = b ? ops->getLink(*static_cast<const GeAliasLink*>(b)) : nullptr;
        return x == y;
    }
    default:
        if (type >= ValueFirstCustom && other.type == type && a && b) {
            const CustomDataType* ops = FindCustomDataType(type);
            const void* x = static_cast<const CustomHolder*>(a)->object;
            const void* y = static_cast<const CustomHolder*>(b)->object;
            // A non-zero result from compare means equal here, the opposite of the string Compare
            // used above, where 0 means equal.
            return ops && x && y && ops->compare(x, y) != 0;
        }
        return false;
    }
}

} // namespace Tessarine::c4dfile
