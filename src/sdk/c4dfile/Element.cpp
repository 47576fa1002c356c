/*
 * Reads, writes, copies and identifies document nodes and the lists that hold them. Reading is
 * driven by the file: ReadObject starts ReadChunks, which calls back the object's Read with each
 * chunk id, and a list answers a member id by creating the member and letting it read its own
 * body. Writing nests chunks in the same shape, so ids, levels and field order have to agree on
 * both sides. A copy passes a translation table down to the members it clones, and links are
 * redirected once the outermost copy is complete.
 */
#include "sdk/c4dfile/Element.h"

#include "sdk/c4dfile/DateTime.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/Tracks.h"
#include "sdk/c4dfile/UniqueIds.h"

#include <atomic>
#include <cstring>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kElementSource = "source\\c4d_file";
constexpr const char* kFileSource = "source\\b3d_file";

// Bytes a tagged int32 takes in a file; counts read from a file are checked
// against the bytes left with it before anything is read or allocated.
constexpr int64_t kInt32Bytes = 5;

// Null selects NewUniqueId. The pointer is atomic so that it can be exchanged while other threads
// create elements.
std::atomic<GuidGenerator> g_guidGenerator{nullptr};

void FreshGuid(uint8_t guid[16])
{
    // Loaded once into a local, so a change to null cannot come between the test and the call.
    GuidGenerator generator = g_guidGenerator.load();
    if (generator != nullptr) generator(guid);
    else NewUniqueId(guid);
}

// Refuses a negative count and one the rest of the file cannot hold: 1000 tagged integers need
// 5000 bytes. A refusal also sets the file's error, so callers only have to return false.
bool CountFits(HyperFile& file, int32_t count, int64_t bytesEach)
{
    if (count >= 0 && int64_t(count) * bytesEach <= file.GetBytesLeft()) return true;
    file.SetError(C4D_FILE_BAD_DATA);
    return false;
}

// The word and bit of a node bit number (bits of 128 and above fall back
// into the fourth word).
void NodeBitPosition(int32_t bit, int32_t& word, uint32_t& mask)
{
    // Bit 70 is bit 6 of word 2. Bit 130 falls back to bit 2 of word 3, the same place as bit 98.
    word = bit >= 96 ? 3 : bit >= 64 ? 2 : bit >= 32 ? 1 : 0;
    mask = 1u << (uint32_t(int64_t(bit) - 32 * word) & 31u);
}

} // namespace

void SetGuidGenerator(GuidGenerator generator)
{
    g_guidGenerator.store(generator);
}

// ---------------------------------------------------------------- PrivateChunk

bool PrivateChunk::Read(HyperFile*, int32_t, int32_t)
{
    // False says the chunk was not handled, which is the answer of a class with no chunks of its
    // own.
    return false;
}

void PrivateChunk::Write(HyperFile*)
{
}

bool PrivateChunk::CopyTo(PrivateChunk*, int32_t, TransArray*)
{
    // Having nothing to copy counts as success, so a class without data does not make a larger
    // copy fail.
    return true;
}

bool PrivateChunk::GetParameter(const ParameterId&, GeValue&)
{
    return false;
}

bool PrivateChunk::SetParameter(const ParameterId&, const GeValue&)
{
    return false;
}

// Pass readStart as true when the object's start tag is still in the file, and false when the
// caller has already consumed the chunk header. An end tag in place of a start is accepted as an
// object with no content.
bool PrivateChunk::ReadObject(HyperFile* file, bool readStart)
{
    if (file == nullptr) return false;
    // A list's body recurses only through its members' bodies (and lists
    // inside its own list chunk), which count themselves.
    const bool counts = !IsRootList();
    // Returning here leaves out LeaveNesting, which pairs only with an entry that succeeded. Past
    // this point there is no early return, so the count is given back after failures as well.
    if (counts && !file->EnterNesting()) return false;
    bool result = true;
    if (readStart) {
        int32_t tag = 0;
        if (!file->ReadValueTag(tag)) {
            result = false;
        } else if (tag == HF_TAG_CHUNK_START) {
            int32_t id = 0;
            int32_t level = 0;
            result = file->ReadChunkHeader(id, level) && file->ReadChunks(*this, true);
        } else if (tag != HF_TAG_CHUNK_END) {
            file->SetError(C4D_FILE_BAD_DATA);
            C4D_REPORT_FAILURE(kFileSource);
            result = false;
        }
    } else {
        result = file->ReadChunks(*this, true);
    }
    if (counts) file->LeaveNesting();
    // An error left in the file by any nested read makes the result false, even if the calls
    // themselves answered true.
    return result && file->GetError() == 0;
}

bool PrivateChunk::CopyWithTranslation(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    if (destination == nullptr) return false;
    // With a table from outside, or the flag set, resolving the links is left to the caller. That
    // matters in nested copies: a link may point to an element that is cloned later, so it can be
    // redirected only when everything has been copied.
    if (table != nullptr || (flags & kCopyCallerTranslates) != 0) return CopyTo(destination, flags, table);
    TransArray* own = TransArray::Create();
    if (own == nullptr) return false;
    const bool copied = CopyTo(destination, flags, own);
    // Links whose targets were copied follow the copies; the others keep
    // the targets they had.
    if (copied) own->Resolve(true);
    TransArray::Free(own);
    return copied;
}

// ---------------------------------------------------------------- GeListNode

GeListNode::GeListNode()
{
    m_goal.Bind(this);
}

GeListNode::~GeListNode()
{
    // Links to this node resolve to null from here on.
    m_goal.SetAlive(0);
}

bool GeListNode::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (chunkId != kChunkNodeRecord || file == nullptr) return false;
    // A failure that set the file's error still counts as handled. False remains for foreign
    // chunks and for failures the file did not record.
    return ReadNodeRecord(file, level) || file->GetError() != 0;
}

bool GeListNode::ReadNodeRecord(HyperFile* file, int32_t level)
{
    int32_t n = 0;
    if (!file->ReadInt32(n) || !CountFits(*file, n, kInt32Bytes)) return false;
    for (int32_t i = 0; i < n; ++i) {
        int32_t word = 0;
        if (!file->ReadInt32(word)) return false;
        // Words beyond the fourth are read and dropped, which keeps the file position right. If
        // fewer than four are stored, the remaining words keep their values.
        if (i < 4) m_nbits[i] = uint32_t(word);
    }
    if (level >= 2) {
        uint8_t hasGoal = 0;
        if (!file->ReadUInt8(hasGoal)) return false;
        if (hasGoal != 0 && !m_goal.ReadRecord(*file)) return false;
    }
    // Anything after the known fields is skipped, so a longer record does not disturb the chunk
    // that follows.
    file->SkipToChunkEnd();
    return true;
}

void GeListNode::WriteNodeRecord(HyperFile* file)
{
    // Level 2 promises the goal flag that ReadNodeRecord looks for from that level up.
    file->WriteChunkStart(kChunkNodeRecord, 2);
    file->WriteInt32(4);
    for (uint32_t word : m_nbits) file->WriteInt32(int32_t(word));
    // A named element writes its goal with its element record.
    const bool goalHere = !IsBaseList() && m_goal.HasLinks();
    // The flag is written even without a goal, because the reader expects it at this level.
    file->WriteUInt8(goalHere ? 1 : 0);
    if (goalHere) m_goal.WriteRecord(*file);
    file->WriteChunkEnd();
}

void GeListNode::Write(HyperFile* file)
{
    if (file != nullptr) WriteNodeRecord(file);
}

bool GeListNode::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    // The cast also turns away a null destination.
    auto* node = dynamic_cast<GeListNode*>(destination);
    if (node == nullptr) return false;
    if (node == this) return true;
    std::memcpy(node->m_nbits, m_nbits, sizeof(m_nbits));
    if ((flags & kCopyNoGoal) == 0) m_goal.CopyTo(node->m_goal, table);
    return true;
}

int32_t GeListNode::TestNodeBit(int32_t bit) const
{
    // Bits -4 to -1 do not name single bits but return whole words: -4 gives word 0 and -1 gives
    // word 3.
    if (bit >= -4 && bit <= -1) return int32_t(m_nbits[bit + 4]);
    if (bit < 0) {
        ReportFailure(871, kElementSource);
        return 0;
    }
    int32_t word = 0;
    uint32_t mask = 0;
    NodeBitPosition(bit, word, mask);
    return (m_nbits[word] & mask) != 0 ? 1 : 0;
}

bool GeListNode::ChangeNodeBit(int32_t bit, int32_t mode)
{
    int32_t word = 0;
    uint32_t mask = 0;
    NodeBitPosition(bit, word, mask);
    // Bits 4 to 7 of the mode are ignored, so 0x21 acts as 1. Mode 1 sets, 2 clears and 3 toggles;
    // the result tells whether the bit changed, so setting a bit that is already set answers
    // false.
    switch (mode & ~0xF0) {
    case 1:
        if ((m_nbits[word] & mask) != 0) return false;
        m_nbits[word] |= mask;
        return true;
    case 2:
        if ((m_nbits[word] & mask) == 0) return false;
        m_nbits[word] &= ~mask;
        return true;
    case 3:
        m_nbits[word] ^= mask;
        return true;
    default:
        return false;
    }
}

void GeListNode::Remove()
{
    GeToolNode2D::Remove();
}

BaseList2D* GeListNode::Clone(int32_t, TransArray*)
{
    // A plain node cannot be cloned. RootList2D::CopyTo treats the null as a failure of the whole
    // list copy.
    return nullptr;
}

// ---------------------------------------------------------------- RootList2D

RootList2D::~RootList2D()
{
    FlushAll();
}

BaseList2D* RootList2D::GetFirst() const
{
    // The cast relies on the list holding nothing but BaseList2D elements, which is all that the
    // insertions here put in.
    return static_cast<BaseList2D*>(m_list.GetFirst());
}

BaseList2D* RootList2D::GetLast() const
{
    return static_cast<BaseList2D*>(m_list.GetLast());
}

bool RootList2D::InsertLast(BaseList2D* element)
{
    if (element == nullptr) return false;
    m_list.InsertLast(element);
    element->SetOwnerList(this);
    return true;
}

void RootList2D::FlushAll()
{
    m_list.FlushAll();
}

BaseList2D* RootList2D::AllocElement(int32_t)
{
    // The base list knows no member types, so it leaves member chunks unhandled until a subclass
    // overrides this.
    return nullptr;
}

int32_t RootList2D::MemberIdFor(const BaseList2D& member) const
{
    // The id written for a member is the one AllocElement gets when the file is read again, so an
    // override has to produce ids that AllocElement accepts.
    return member.GetStoredType();
}

bool RootList2D::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    // A chunk that failed part way counts as handled: the file keeps its
    // first error and nothing tries to skip past it.
    const bool handled = ReadListChunk(file, chunkId, level);
    return handled || (file != nullptr && file->GetError() != 0);
}

bool RootList2D::ReadListChunk(HyperFile* file, int32_t chunkId, int32_t level)
{
    (void)level;
    if (file == nullptr) return false;
    // The same method receives the list's own chunk and, through ReadChunks, each of its members;
    // the id tells them apart.
    if (chunkId == kChunkRootList) {
        // The members' bodies count towards the nesting bound; a list chunk
        // counts only when it stands inside one of the same list, so a
        // hierarchy costs one level per generation.
        const bool nested = m_readingList;
        if (nested && !file->EnterNesting()) return false;
        m_readingList = true;
        // Reading replaces the current members instead of adding to them.
        FlushAll();
        // Every member chunk comes back to this Read with its member id.
        file->ReadChunks(*this, true);
        // Goes back to the earlier value, not simply to false, so that an outer read of the same
        // list still knows it is running.
        m_readingList = nested;
        if (nested) file->LeaveNesting();
        return true;
    }
    BaseList2D* member = AllocElement(chunkId);
    if (member == nullptr) return false;
    // The member's chunk header has already been consumed to learn its id, so only the body is
    // read.
    const bool read = member->ReadObject(file, false);
    // Unless the list drops failed members, a member that was read only in part still joins it
    // below.
    if (!read && DropsFailedMembers()) {
        delete member;
        return false;
    }
    // InsertLast also makes this list the member's owner; the other branch links the member
    // without setting an owner.
    if (OwnsReadMembers()) InsertLast(member);
    else m_list.InsertLast(member);
    return true;
}

void RootList2D::WriteMembers(HyperFile* file)
{
    file->WriteChunkStart(kChunkRootList, 0);
    for (BaseList2D* member = GetFirst(); member != nullptr; member = member->GetNext()) {
        file->WriteChunkStart(MemberIdFor(*member), 0);
        member->Write(file);
        file->WriteChunkEnd();
    }
    file->WriteChunkEnd();
}

void RootList2D::Write(HyperFile* file)
{
    if (file == nullptr || !WritesRecord()) return;
    // An empty list normally leaves no chunk at all.
    if (m_list.IsEmpty() && !WritesWhenEmpty()) return;
    WriteMembers(file);
}

bool RootList2D::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    if ((flags & kCopyNoShaders) != 0) return true;
    auto* list = dynamic_cast<RootList2D*>(destination);
    if (list == nullptr) return false;
    if (list == this) return true;
    list->FlushAll();
    for (BaseList2D* member = GetFirst(); member != nullptr; member = member->GetNext()) {
        // kCopyNoChildShaders is taken out before the flags reach the members, so it does not
        // affect their own copies.
        BaseList2D* clone = member->Clone(flags & ~kCopyNoChildShaders, table);
        if (clone == nullptr) {
            // A member that cannot be cloned empties the destination, so no half-copied list
            // remains.
            list->FlushAll();
            return false;
        }
        list->InsertLast(clone);
    }
    return true;
}

// Tracks take their list type from the member id; other members of these
// lists are skipped whole. (Shaders come from their own file.)
BaseList2D* RootCTrack::AllocElement(int32_t type)
{
    // Null stands for an unsupported type and for lack of memory alike; ReadListChunk answers
    // false to both.
    if (type != kTrackType && type != kPluginTrackType) return nullptr;
    return new (std::nothrow) CTrack(type);
}

BaseList2D* RootCKey::AllocElement(int32_t type)
{
    return type == kKeyType ? new (std::nothrow) CKey : nullptr;
}

// ---------------------------------------------------------------- BaseList2D

BaseList2D::BaseList2D()
{
    InstallAliasLinkOps();
    // An element has a GUID from the start. Reading a record that stores one replaces it.
    FreshGuid(m_guid);
}

BaseList2D::BaseList2D(int32_t type)
    : BaseList2D()
{
    m_type = type;
}

BaseList2D::~BaseList2D()
{
    // The extra ids belong to the element. The array is created on demand, so this is often a
    // delete of null, which does nothing.
    delete m_uniqueIds;
    m_uniqueIds = nullptr;
    m_owner = nullptr;
    m_tracks.FlushAll();
    m_shaders.FlushAll();
}

BaseList2D* BaseList2D::GetNext() const
{
    return static_cast<BaseList2D*>(NextMember());
}

BaseList2D* BaseList2D::GetPrev() const
{
    return static_cast<BaseList2D*>(PrevMember());
}

BaseList2D* BaseList2D::GetFirstTrack() const
{
    return m_tracks.GetFirst();
}

BaseList2D* BaseList2D::GetFirstShader() const
{
    return m_shaders.GetFirst();
}

void BaseList2D::SetGuid(const uint8_t guid[16])
{
    std::memcpy(m_guid, guid, 16);
}

void BaseList2D::Remove()
{
    GeToolNode2D::Remove();
}

BaseList2D* BaseList2D::Clone(int32_t, TransArray*)
{
    return nullptr;
}

bool BaseList2D::GetParameter(const ParameterId& id, GeValue& out)
{
    return m_data.GetParameterValue(id, out);
}

bool BaseList2D::SetParameter(const ParameterId& id, const GeValue& value)
{
    return m_data.SetParameterValue(id, value);
}

bool BaseList2D::GetParameterById(int32_t id, GeValue& out)
{
    // Wraps the id in a one-level path and goes through the virtual GetParameter, so overrides see
    // this call too.
    return GetParameter(ParameterId(ParameterLevel{id, 0, 0}), out);
}

BaseList2D* BaseList2D::GetLinkParameter(int32_t id) const
{
    return m_data.GetValue(id).GetLinkedElement();
}

bool BaseList2D::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    // The node record gets the first chance; only chunks it does not handle reach the cases below.
    if (GeListNode::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    switch (chunkId) {
    case kChunkElementRecord: return ReadElementRecord(file, level) || file->GetError() != 0;
    case kChunkUniqueIds: return ReadUniqueIds(file) || file->GetError() != 0;
    case kChunkShaders:
        // The result is ignored on purpose of the handled rule: a failed list keeps its error in
        // the file, where ReadObject checks it.
        m_shaders.ReadObject(file, false);
        return true;
    case kChunkTracks:
        m_tracks.ReadObject(file, false);
        return true;
    default: return false;
    }
}

// Fields follow one another without names, so their order is fixed and each has to be consumed
// even when its value is unused. The chunk level says how many groups of fields are present, and
// the file version adds or removes some.
bool BaseList2D::ReadElementRecord(HyperFile* file, int32_t level)
{
    int32_t bits = 0;
    int32_t reserved = 0;
    if (!file->ReadInt32(bits) || !file->ReadInt32(reserved)) return false;
    m_bits = bits;
    // For these files only the bits are taken; the rest of the record is skipped and the other
    // members keep their values.
    if (file->GetFileVersion() < 7500) {
        file->SkipToChunkEnd();
        return true;
    }
    if (!file->ReadContainer(m_data, false)) return false;
    uint8_t hasGoal = 0;
    if (!file->ReadUInt8(hasGoal)) return false;
    if (hasGoal != 0 && !m_goal.ReadRecord(*file)) return false;
    if (!file->ReadString(m_name)) return false;
    if (level >= 1) {
        int32_t hasAux = 0;
        if (!file->ReadInt32(hasAux)) return false;
        if (hasAux > 0 && !file->ReadContainer(m_auxData, true)) return false;
    }
    if (level >= 2) {
        int32_t format = 0;
        if (!file->ReadInt32(format)) return false;
        // Format 1 is a counted row of chunks. They are skipped whole, but each start tag is
        // checked so that damaged data stops the read here.
        if (format == 1) {
            int32_t count = 0;
            // A complete chunk takes at least ten bytes.
            if (!file->ReadInt32(count) || !CountFits(*file, count, 10)) return false;
            for (int32_t i = 0; i < count; ++i) {
                int32_t tag = 0;
                if (!file->ReadValueTag(tag)) return false;
                if (tag != HF_TAG_CHUNK_START) {
                    file->SetError(C4D_FILE_BAD_DATA);
                    return false;
                }
                int32_t id = 0;
                int32_t chunkLevel = 0;
                if (!file->ReadChunkHeader(id, chunkLevel) || !file->SkipToChunkEnd()) return false;
            }
        }
    }
    // Older files carry these extra fields. Their values are dropped, but without reading them the
    // link record below would start at the wrong place.
    if (file->GetFileVersion() < 11600) {
        if (level >= 3) {
            int32_t legacy = 0;
            if (!file->ReadInt32(legacy)) return false;
        }
        if (level >= 4) {
            int32_t count = 0;
            if (!file->ReadInt32(count) || !CountFits(*file, count, kInt32Bytes)) return false;
            for (int32_t i = 0; i < count; ++i) {
                int32_t legacy = 0;
                if (!file->ReadInt32(legacy)) return false;
            }
        }
    }
    if (level >= 5 && !m_auxLink.ReadRecord(*file)) return false;
    if (level >= 6) {
        uint8_t ignored = 0;
        if (!file->ReadUInt8(ignored)) return false;
        void* block = nullptr;
        int32_t size = 0;
        if (!file->ReadMemory(block, size)) return false;
        // At most 16 bytes are taken. An 8-byte block replaces the first half of the GUID and
        // leaves the second half as it was.
        if (block != nullptr) std::memcpy(m_guid, block, size_t(size < 16 ? size : 16));
        HostFree(block);
    }
    // This also passes over the closing bool that WriteElementRecord puts after the GUID.
    file->SkipToChunkEnd();
    return true;
}

bool BaseList2D::ReadUniqueIds(HyperFile* file)
{
    int32_t count = 0;
    // An entry is an int32 and a memory block of at least five bytes each.
    if (!file->ReadInt32(count) || !CountFits(*file, count, 2 * kInt32Bytes)) return false;
    // A count of 0 leaves any ids the element already has in place; a larger count replaces them.
    if (count > 0) {
        if (m_uniqueIds != nullptr) {
            m_uniqueIds->Clear();
        } else {
            m_uniqueIds = new (std::nothrow) UniqueIDArray;
            if (m_uniqueIds == nullptr) return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            int32_t appId = 0;
            void* bytes = nullptr;
            int32_t size = 0;
            if (!file->ReadInt32(appId) || !file->ReadMemory(bytes, size)) return false;
            // The GUID's application id names the element's own GUID.
            if (appId == kUniqueIdGuid) {
                // The GUID lives in m_guid and is not kept twice. The block still has to be freed,
                // as no entry takes it over.
                HostFree(bytes);
                continue;
            }
            UniqueIDEntry* entry = m_uniqueIds->NewEntry();
            if (entry == nullptr) {
                HostFree(bytes);
                return false;
            }
            entry->appId = appId;
            // The entry takes over the block that ReadMemory allocated, so it is not freed here.
            entry->bytes = static_cast<uint8_t*>(bytes);
            entry->size = size;
        }
    }
    file->SkipToChunkEnd();
    return true;
}

void BaseList2D::WriteElementRecord(HyperFile* file)
{
    // The order below must match ReadElementRecord for this level. The fields read only for
    // versions below 11600 are not written.
    file->WriteChunkStart(kChunkElementRecord, 7);
    file->WriteInt32(m_bits);
    file->WriteInt32(0);
    file->WriteContainer(m_data);
    // The goal goes here for named elements; WriteNodeRecord then writes a zero flag, so it is not
    // stored twice.
    const bool goalDue = m_goal.HasLinks();
    file->WriteUInt8(goalDue ? 1 : 0);
    if (goalDue) m_goal.WriteRecord(*file);
    file->WriteString(m_name);
    // An id of -1 at index 0 is taken to mean that the container is empty.
    const bool hasAux = m_auxData.GetIdAt(0) != -1;
    file->WriteInt32(hasAux ? 1 : 0);
    if (hasAux) file->WriteContainer(m_auxData);
    // Format 1 with a count of 0: the skipped row of chunks is written empty.
    file->WriteInt32(1);
    file->WriteInt32(0);
    m_auxLink.WriteRecord(*file);
    file->WriteUInt8(1);
    file->WriteMemory(m_guid, 16);
    file->WriteBool(0);
    file->WriteChunkEnd();
}

void BaseList2D::Write(HyperFile* file)
{
    if (file == nullptr) return;
    if (!m_tracks.IsEmpty()) {
        file->WriteChunkStart(kChunkTracks, 0);
        m_tracks.Write(file);
        file->WriteChunkEnd();
    }
    WriteElementRecord(file);
    if (m_uniqueIds != nullptr) {
        file->WriteChunkStart(kChunkUniqueIds, 1);
        file->WriteInt32(m_uniqueIds->GetCount());
        for (int32_t i = 0; i < m_uniqueIds->GetCount(); ++i) {
            const UniqueIDEntry* entry = m_uniqueIds->GetUniqueEntry(i);
            // A missing entry is still written, as id 0 with an empty block, because the count
            // before the loop has promised it.
            file->WriteInt32(entry ? entry->appId : 0);
            file->WriteMemory(entry ? entry->bytes : nullptr, entry ? entry->size : 0);
        }
        file->WriteChunkEnd();
    }
    WriteNodeRecord(file);
}

bool BaseList2D::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* element = dynamic_cast<BaseList2D*>(destination);
    if (element == nullptr) return false;
    if (element == this) return true;
    if ((flags & kCopyNoBits) == 0) element->m_bits = m_bits;
    m_data.CopyTo(element->m_data, flags, table);
    // The copy is an element of its own and gets a new GUID. The extra unique ids are not carried
    // over.
    FreshGuid(element->m_guid);
    m_auxLink.CopyTo(element->m_auxLink, table);
    element->m_name = m_name;
    // The node's fields are copied directly, without calling GeListNode::CopyTo, so a field added
    // to the node must be copied here as well.
    std::memcpy(element->m_nbits, m_nbits, sizeof(m_nbits));
    if ((flags & kCopyNoGoal) == 0) m_goal.CopyTo(element->m_goal, table);
    // No table is passed, so this container takes no part in the link translation.
    m_auxData.CopyTo(element->m_auxData, 0, nullptr);
    // If the table is null and the caller has not set kCopyCallerTranslates, shaders and tracks
    // each get a table of their own, and links from one list into the other are not redirected.
    // Starting with CopyWithTranslation on the element gives both the same table.
    if ((flags & kCopyNoShaders) == 0 && !m_shaders.CopyWithTranslation(&element->m_shaders, flags, table))
        return false;
    if ((flags & kCopyNoTracks) == 0 && !m_tracks.CopyWithTranslation(&element->m_tracks, flags, table))
        return false;
    return true;
}

// The returned pointer leads into the element's own storage and is not a copy. It must not be
// freed, and it should not be kept once the element or the id changes.
bool BaseList2D::FindUniqueID(int32_t appId, const uint8_t*& bytes, int32_t& size)
{
    bytes = nullptr;
    size = 0;
    if (appId == kUniqueIdGuid) {
        bytes = m_guid;
        size = 16;
        return true;
    }
    if (m_uniqueIds == nullptr) return false;
    UniqueIDEntry* entry = m_uniqueIds->Find(appId);
    if (entry == nullptr) return false;
    bytes = entry->bytes;
    size = entry->size;
    return true;
}

int32_t BaseList2D::GetUniqueIDCount() const
{
    // The GUID counts as the first id, so an element with two extra ids reports 3, at indices 0 to
    // 2.
    return (m_uniqueIds ? m_uniqueIds->GetCount() : 0) + 1;
}

bool BaseList2D::GetUniqueIDByIndex(int32_t index, int32_t& appId, const uint8_t*& bytes, int32_t& size) const
{
    if (index == 0) {
        appId = kUniqueIdGuid;
        bytes = m_guid;
        size = 16;
        return true;
    }
    if (m_uniqueIds == nullptr) return false;
    // Index 0 is the GUID, which shifts the stored entries by one: index 1 is entry 0.
    const UniqueIDEntry* entry = m_uniqueIds->GetUniqueEntry(index - 1);
    if (entry == nullptr) return false;
    appId = entry->appId;
    bytes = entry->bytes;
    size = entry->size;
    return true;
}

bool BaseList2D::AddUniqueID(int32_t appId, const void* bytes, int32_t size)
{
    // The GUID cannot be changed this way; SetGuid does that.
    if (appId == kUniqueIdGuid || size < 0) return false;
    if (m_uniqueIds == nullptr) {
        m_uniqueIds = new (std::nothrow) UniqueIDArray;
        if (m_uniqueIds == nullptr) return false;
    }
    // An id already present gets new bytes, so an application has at most one entry through this
    // method.
    if (UniqueIDEntry* existing = m_uniqueIds->Find(appId)) return UniqueIDArray::SetBytes(*existing, bytes, size);
    UniqueIDEntry* entry = m_uniqueIds->NewEntry();
    if (entry == nullptr) return false;
    entry->appId = appId;
    if (UniqueIDArray::SetBytes(*entry, bytes, size)) return true;
    // Undo the entry so that no empty block stands for the application.
    const int32_t last = m_uniqueIds->GetCount() - 1;
    // The entry is deleted while its index still leads to it; after RemoveAt it could no longer be
    // reached.
    delete m_uniqueIds->GetUniqueEntry(last);
    m_uniqueIds->RemoveAt(last);
    return false;
}

// ---------------------------------------------------------------- BaseList4D

BaseList4D::~BaseList4D()
{
    delete m_children;
    m_children = nullptr;
    m_owner = nullptr;
}

void BaseList4D::Remove()
{
    // Beyond unlinking, the element forgets its document and owner, so it does not keep pointing
    // at a document it has left.
    GeToolNode2D::Remove();
    m_document = nullptr;
    m_owner = nullptr;
}

BaseList2D* BaseList4D::GetFirstChild() const
{
    return m_children ? m_children->GetFirst() : nullptr;
}

void BaseList4D::SetChildren(RootList2D* children)
{
    // Passing the current list again must stop here, or the next line would delete the list that
    // is meant to stay.
    if (children == m_children) return;
    delete m_children;
    // The element now owns the list and deletes it on the next change or in its destructor. Null
    // is allowed and leaves the element without children.
    m_children = children;
    if (m_children != nullptr) m_children->SetOwner(this);
}

// ---------------------------------------------------------------- NodeData

bool NodeData::ReadData(HyperFile*, int32_t, int32_t)
{
    // By default no chunk is recognised; a subclass with stored data overrides this.
    return false;
}

} // namespace Tessarine::c4dfile
