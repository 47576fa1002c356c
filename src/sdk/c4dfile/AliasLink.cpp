/*
 * Keeps weak links between elements and carries them through copying and file storage. A goal owns
 * a hub listing the cross-links that point at it, and each link owns one cross-link, so either
 * side can die first and the other notices. When elements are copied or read, a TransArray matches
 * links with goals by id in whatever order they arrive: links wait on an entry's placeholder until
 * the real goal connects and takes them over. Resolve ends that process and drops the entries.
 */
#include "sdk/c4dfile/AliasLink.h"

#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ValueLinks.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <cstring>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kLinkSource = "source\\c4d_smart_link";
constexpr char kGoalMagic[6] = {'a', 'g', 'o', 'a', 'l', '1'};
constexpr char kLinkMagic[6] = {'a', 'l', 'i', 'a', 's', '2'};
// Six bytes of magic and eight of id; a link record may add a four-byte length and a name.
constexpr int32_t kRecordBytes = 14;

// The answer of FirstReferrer for a first cross-link whose word is 0.
const int32_t kReferrerMarker = 0;

void PutId(uint8_t* out, GeAliasID id)
{
    // Lowest byte first whatever the machine's byte order, so 0x0102 is stored as 02 01 and six
    // zeros. TakeId is the inverse.
    for (int i = 0; i < 8; ++i) out[i] = uint8_t(id >> (8 * i));
}

GeAliasID TakeId(const uint8_t* in)
{
    GeAliasID id = 0;
    for (int i = 0; i < 8; ++i) id |= GeAliasID(in[i]) << (8 * i);
    return id;
}

// The id a goal's hub is written with in this file (0 without links).
GeAliasID WriteIdOf(const GeAliasGoal* goal, HyperFile& file)
{
    // The id 0 means "not connected" to the readers, so a goal nobody links to takes up no number.
    if (goal == nullptr || !goal->HasLinks()) return 0;
    TransArray* table = TransArray::ForFile(file);
    return table ? table->WriteIdFor(goal->GetHub()) : 0;
}

// Link values (type 133) reach the link class through these.
GeAliasLink* OpsAlloc()
{
    return GeAliasLink::Alloc();
}
void OpsDestroy(GeAliasLink* link)
{
    delete link;
}
GeAliasLink* OpsClone(const GeAliasLink& link, TransArray* table)
{
    return link.Clone(table);
}
void OpsCopyTo(const GeAliasLink& source, GeAliasLink& destination, TransArray* table)
{
    source.CopyTo(destination, table);
}
BaseList2D* OpsGetLink(const GeAliasLink& link)
{
    return link.GetLink();
}
void OpsSetLink(GeAliasLink& link, BaseList2D* element)
{
    link.SetLink(element);
}
bool OpsRead(GeAliasLink& link, HyperFile& file)
{
    return link.ReadRecord(file);
}
bool OpsWrite(const GeAliasLink& link, HyperFile& file)
{
    return link.WriteRecord(file);
}

// Filled by position, so the order must follow the members of AliasLinkOps.
const AliasLinkOps kLinkOps = {OpsAlloc, OpsDestroy, OpsClone, OpsCopyTo, OpsGetLink, OpsSetLink, OpsRead, OpsWrite};

struct LinkOpsInstaller
{
    LinkOpsInstaller() { SetAliasLinkOps(&kLinkOps); }
};
// Constructing this object registers the table during static initialization.
const LinkOpsInstaller g_linkOpsInstaller;

} // namespace

void InstallAliasLinkOps()
{
    if (GetAliasLinkOps() != &kLinkOps) SetAliasLinkOps(&kLinkOps);
}

// ---------------------------------------------------------------- goals

GeAliasGoal::~GeAliasGoal()
{
    // Links that pointed here stay alive without a hub, so their GetGoal returns null instead of a
    // dangling goal.
    DestroyHub();
    m_owner = nullptr;
}

bool GeAliasGoal::HasLinks() const
{
    // A hub can outlive its last link, so its existence alone does not prove that there are links.
    return m_hub != nullptr && !m_hub->links.IsEmpty();
}

int32_t GeAliasGoal::CountLinks() const
{
    return m_hub ? m_hub->links.CountMembers() : 0;
}

GeAliasID GeAliasGoal::GetId() const
{
    // The id is the hub's address, unique only while the hub lives. Files get numbers from
    // WriteIdFor instead.
    return HasLinks() ? GeAliasID(reinterpret_cast<uintptr_t>(m_hub)) : 0;
}

// The hub is created when first needed, so an element without links costs none. Null means that
// memory ran out.
GeAliasHub* GeAliasGoal::MakeHub()
{
    if (m_hub == nullptr) {
        m_hub = new (std::nothrow) GeAliasHub;
        if (m_hub != nullptr) m_hub->goal = this;
    }
    return m_hub;
}

void GeAliasGoal::DestroyHub()
{
    if (m_hub == nullptr) return;
    GeAliasHub* hub = m_hub;
    m_hub = nullptr;
    hub->goal = nullptr;
    // The cross-links belong to their links: unlink them, never delete.
    while (GeAliasXLink* link = hub->links.GetFirst()) {
        link->Remove();
        link->m_hub = nullptr;
    }
    delete hub;
}

bool GeAliasGoal::MoveLinksTo(GeAliasGoal* goal)
{
    if (goal == nullptr) return false;
    // Moving onto itself must stop here: the loop below would put each link back into the list it
    // is emptying and never end.
    if (goal == this) return true;
    if (m_hub != nullptr && !m_hub->links.IsEmpty()) {
        // The target hub is secured before any link moves, so a failure leaves both goals
        // unchanged.
        GeAliasHub* target = goal->MakeHub();
        if (target == nullptr) return false;
        // Moved in reverse so that the order within the hub is kept.
        while (GeAliasXLink* link = m_hub->links.GetLast()) {
            link->Remove();
            link->m_hub = target;
            target->links.InsertFirst(link);
        }
    }
    DestroyHub();
    return true;
}

uintptr_t GeAliasGoal::FirstReferrer(GeAliasXLink*& next, bool owner) const
{
    next = nullptr;
    if (m_hub == nullptr) return 0;
    GeAliasXLink* first = m_hub->links.GetFirst();
    if (first == nullptr) return 0;
    // The second link is handed back so that the caller can continue from it.
    next = first->GetNextMember();
    if (owner) return reinterpret_cast<uintptr_t>(first->m_hub && first->m_hub->goal ? first->m_hub->goal->m_owner : nullptr);
    // A word of 0 is answered with the marker's address, because a plain 0 already means that
    // there is no referrer.
    return first->m_word != 0 ? uintptr_t(uint32_t(first->m_word)) : reinterpret_cast<uintptr_t>(&kReferrerMarker);
}

void GeAliasGoal::Connect(TransArray& table, GeAliasID id)
{
    // Links held so far are dropped, even for id 0, since the goal takes on the identity stored
    // under the id.
    DestroyHub();
    if (id == 0) return;
    bool created = false;
    TransEntry* entry = table.FindOrCreate(id, &created);
    if (entry == nullptr) return;
    GeAliasGoal* current = entry->entryLink.GetGoal();
    if (current == nullptr) {
        // The goal this id stood for has died since: nothing to join.
        C4D_REPORT_FAILURE(kLinkSource);
        return;
    }
    // For a new or waiting entry this moves everything off the placeholder, including the entry's
    // own entryLink. From then on entryLink leads to this goal, so links arriving later under the
    // same id join it directly.
    current->MoveLinksTo(this);
}

void GeAliasGoal::CopyTo(GeAliasGoal& destination, TransArray* table) const
{
    if (table == nullptr || &destination == this) return;
    // The source's id is the key that copied links use too. A source without links gives 0, which
    // only clears the destination's hub.
    destination.Connect(*table, GetId());
}

bool GeAliasGoal::ReadRecord(HyperFile& file)
{
    void* block = nullptr;
    int32_t size = 0;
    if (!file.ReadMemory(block, size)) return false;
    GeAliasID id = 0;
    // A block of another size or magic counts as id 0 and the read still succeeds; only a failed
    // block read returns false.
    if (size == kRecordBytes && std::memcmp(block, kGoalMagic, 6) == 0) id = TakeId(static_cast<uint8_t*>(block) + 6);
    HostFree(block);
    if (TransArray* table = TransArray::ForFile(file)) Connect(*table, id);
    return true;
}

bool GeAliasGoal::WriteRecord(HyperFile& file) const
{
    uint8_t record[kRecordBytes];
    std::memcpy(record, kGoalMagic, 6);
    PutId(record + 6, WriteIdOf(this, file));
    return file.WriteMemory(record, kRecordBytes);
}

// ---------------------------------------------------------------- links

GeAliasLink::GeAliasLink(const GeAliasLink& source)
    : m_word(source.m_word)
{
    // m_word is set before this call because CopyTo stamps the destination's word on the new
    // cross-link. Assignment, by contrast, keeps the destination's own word.
    source.CopyTo(*this, nullptr);
}

GeAliasLink& GeAliasLink::operator=(const GeAliasLink& source)
{
    if (&source != this) source.CopyTo(*this, nullptr);
    return *this;
}

GeAliasLink::~GeAliasLink()
{
    Clear();
    FreeName();
}

GeAliasLink* GeAliasLink::Alloc()
{
    return new (std::nothrow) GeAliasLink;
}

GeAliasLink* GeAliasLink::Clone(TransArray* table) const
{
    GeAliasLink* link = Alloc();
    if (link != nullptr) CopyTo(*link, table);
    return link;
}

void GeAliasLink::Clear()
{
    // The cross-link is owned here even while it sits in a hub's list.
    delete m_crossLink; // unlinks itself from its hub
    m_crossLink = nullptr;
}

void GeAliasLink::FreeName()
{
    delete m_name;
    m_name = nullptr;
}

bool GeAliasLink::SetName(const GeString& name)
{
    if (m_name == nullptr) {
        m_name = new (std::nothrow) GeString;
        if (m_name == nullptr) return false;
    }
    *m_name = name;
    return true;
}

void GeAliasLink::SetLink(BaseList2D* element)
{
    if (element == nullptr) Clear();
    else LinkToGoal(&element->GetGoal());
}

void GeAliasLink::LinkToGoal(GeAliasGoal* goal)
{
    if (goal == nullptr) {
        Clear();
        return;
    }
    if (m_crossLink == nullptr) {
        m_crossLink = new (std::nothrow) GeAliasXLink;
        if (m_crossLink == nullptr) return;
        m_crossLink->m_word = m_word;
    }
    // A cross-link can be in one list at a time, so it leaves the old hub first. If no new hub can
    // be made, the link ends up empty rather than on its former goal.
    m_crossLink->Remove();
    m_crossLink->m_hub = nullptr;
    GeAliasHub* hub = goal->MakeHub();
    if (hub == nullptr) return;
    m_crossLink->m_hub = hub;
    hub->links.InsertFirst(m_crossLink);
}

GeAliasGoal* GeAliasLink::GetGoal() const
{
    if (m_crossLink == nullptr || m_crossLink->m_hub == nullptr) return nullptr;
    return m_crossLink->m_hub->goal;
}

GeListNode* GeAliasLink::GetLinkNode() const
{
    GeAliasGoal* goal = GetGoal();
    // A goal can exist without being alive; such a link reads as empty but stays connected.
    if (goal == nullptr || goal->IsAlive() == 0) return nullptr;
    return goal->GetOwner();
}

BaseList2D* GeAliasLink::GetLink() const
{
    GeListNode* node = GetLinkNode();
    // The cast is valid only after IsBaseList has confirmed the node's kind.
    return (node != nullptr && node->IsBaseList()) ? static_cast<BaseList2D*>(node) : nullptr;
}

namespace
{

// Attaches a link to the table's entry for an id (0: leaves it empty).
void JoinThroughTable(GeAliasLink& link, TransArray& table, GeAliasID id, TransEntry** entryOut)
{
    // The old target is dropped first, so id 0 or a failed allocation leaves an empty link.
    link.Clear();
    if (entryOut) *entryOut = nullptr;
    if (id == 0) return;
    TransEntry* entry = table.FindOrCreate(id);
    if (entry == nullptr) return;
    // This is the placeholder while the real goal is still to come, and the real goal afterwards.
    link.LinkToGoal(entry->entryLink.GetGoal());
    // A plain join has no original to fall back on; CopyTo sets the source again after this call.
    entry->sourceLink.Clear();
    if (entryOut) *entryOut = entry;
}

} // namespace

void GeAliasLink::CopyTo(GeAliasLink& destination, TransArray* table) const
{
    if (&destination == this) return;
    // With a table the copy does not point at the original's goal yet. It waits for that goal's
    // own copy to connect, and sourceLink remembers the original in case none does.
    if (table != nullptr) {
        GeAliasGoal* goal = GetGoal();
        const GeAliasID id = goal ? goal->GetId() : 0;
        TransEntry* entry = nullptr;
        JoinThroughTable(destination, *table, id, &entry);
        if (entry != nullptr) entry->sourceLink.LinkToGoal(goal);
    } else {
        destination.Clear();
        // Without a table the copy joins the same hub and so points at the same element.
        if (m_crossLink != nullptr && m_crossLink->m_hub != nullptr) {
            destination.m_crossLink = new (std::nothrow) GeAliasXLink;
            if (destination.m_crossLink != nullptr) {
                destination.m_crossLink->m_word = destination.m_word;
                destination.m_crossLink->m_hub = m_crossLink->m_hub;
                m_crossLink->m_hub->links.InsertFirst(destination.m_crossLink);
            }
        }
    }
    destination.FreeName();
    if (m_name != nullptr && m_name->HasContent()) destination.SetName(*m_name);
}

bool GeAliasLink::ReadRecord(HyperFile& file)
{
    void* block = nullptr;
    int32_t size = 0;
    if (!file.ReadMemory(block, size)) return false;
    const auto* bytes = static_cast<const uint8_t*>(block);
    // The size is tested before the magic so that a short block is not read past its end. An
    // unknown block is skipped as a success and leaves the link unchanged.
    if (size <= 13 || std::memcmp(bytes, kLinkMagic, 6) != 0) {
        HostFree(block);
        return true;
    }
    // The name's length must fit the block exactly; a record that claims
    // more (or a partial length field) is damaged.
    bool hasName = false;
    uint32_t nameLength = 0;
    if (size > kRecordBytes) {
        if (size < kRecordBytes + 4) {
            HostFree(block);
            file.SetError(C4D_FILE_BAD_DATA);
            return false;
        }
        // The length is stored highest byte first, unlike the id.
        nameLength = uint32_t(bytes[14]) << 24 | uint32_t(bytes[15]) << 16 | uint32_t(bytes[16]) << 8 | bytes[17];
        // A four-character name makes a block of 22 bytes: 22 - 14 - 4 = 4. The 64-bit comparison
        // keeps a huge length from turning negative.
        if (int64_t(nameLength) != int64_t(size) - kRecordBytes - 4) {
            HostFree(block);
            file.SetError(C4D_FILE_BAD_DATA);
            return false;
        }
        hasName = true;
    }
    const GeAliasID id = TakeId(bytes + 6);
    // The goal's record may come before or after this one; the file's shared table joins them
    // either way.
    if (TransArray* table = TransArray::ForFile(file)) JoinThroughTable(*this, *table, id, nullptr);
    if (hasName) {
        GeString name;
        name.SetCString(reinterpret_cast<const char*>(bytes + 18), int32_t(nameLength), EncodingCodePage);
        SetName(name);
    }
    // The id and name are read straight from the block, so it is freed only after both have been
    // taken.
    HostFree(block);
    return true;
}

bool GeAliasLink::WriteRecord(HyperFile& file) const
{
    const GeAliasID id = WriteIdOf(GetGoal(), file);
    int32_t nameLength = 0;
    char* name = nullptr;
    if (m_name != nullptr && m_name->HasContent()) {
        name = m_name->GetCStringCopy(EncodingCodePage);
        if (name == nullptr) return false;
        nameLength = int32_t(std::strlen(name));
    }
    // A name that encodes to no bytes gives the short 14-byte form, which is read back as having
    // no name.
    const int32_t size = nameLength > 0 ? kRecordBytes + 4 + nameLength : kRecordBytes;
    auto* record = static_cast<uint8_t*>(HostAllocClear(size));
    if (record == nullptr) {
        detail::ValueFreeVar(name);
        return false;
    }
    std::memcpy(record, kLinkMagic, 6);
    PutId(record + 6, id);
    if (nameLength > 0) {
        // A length of 300 is written as 00 00 01 2C.
        record[14] = uint8_t(uint32_t(nameLength) >> 24);
        record[15] = uint8_t(uint32_t(nameLength) >> 16);
        record[16] = uint8_t(uint32_t(nameLength) >> 8);
        record[17] = uint8_t(nameLength);
        std::memcpy(record + 18, name, size_t(nameLength));
    }
    detail::ValueFreeVar(name);
    const bool written = file.WriteMemory(record, size);
    HostFree(record);
    return written;
}

// ---------------------------------------------------------------- table

TransArray::TransArray()
    : GeTempDynSortSearchArray(1, 0)
{
}

TransArray::~TransArray()
{
    // Without fallback, links still waiting become empty when their placeholders are deleted with
    // the entries.
    Resolve(false);
}

TransArray* TransArray::Create()
{
    return new (std::nothrow) TransArray;
}

void TransArray::Free(TransArray*& table)
{
    delete table;
    table = nullptr;
}

TransArray* TransArray::ForFile(HyperFile& file)
{
    if (TransArray* table = file.GetAliasTable()) return table;
    TransArray* table = Create();
    if (table == nullptr) return nullptr;
    // The table is handed to the file with its deleter, so all records of one file share the same
    // ids and callers must not free it.
    file.SetAliasTable(table, [](TransArray* t) { delete t; });
    return file.GetAliasTable();
}

int32_t TransArray::CompareEntries(const void* a, const void* b)
{
    const GeAliasID x = static_cast<const TransEntry*>(a)->id;
    const GeAliasID y = static_cast<const TransEntry*>(b)->id;
    // Compared rather than subtracted, since a 64-bit difference may not fit the result.
    // CompareKey must keep the same order, or searches would miss entries.
    return x < y ? -1 : (x > y ? 1 : 0);
}

int32_t TransArray::CompareKey(const void* key, const void* entry)
{
    const GeAliasID x = *static_cast<const GeAliasID*>(key);
    const GeAliasID y = static_cast<const TransEntry*>(entry)->id;
    return x < y ? -1 : (x > y ? 1 : 0);
}

TransEntry* TransArray::FindOrCreate(GeAliasID id, bool* created, int32_t* index)
{
    if (created) *created = false;
    int32_t at = -1;
    if (auto* found = static_cast<TransEntry*>(SearchEntryInsertIndex(&id, at))) {
        if (index) *index = at;
        return found;
    }
    auto* entry = new (std::nothrow) TransEntry;
    if (entry == nullptr) return nullptr;
    entry->id = id;
    // Linking the entry to its own placeholder gives that goal a hub, so links can gather there
    // before the real goal is known.
    entry->entryLink.LinkToGoal(&entry->placeholder);
    // An entry that could not be linked or inserted is deleted, so the table holds no half-built
    // ones.
    if (entry->entryLink.GetGoal() == nullptr || !InsertAt(entry, at < 0 ? 0 : at)) {
        delete entry;
        return nullptr;
    }
    // The insertion kept the order.
    m_sorted = 1;
    if (index) *index = at < 0 ? 0 : at;
    if (created) *created = true;
    return entry;
}

// Call this once everything has been copied or read. With fallback, links whose goal was not
// copied are moved to the original goal; entries whose real goal has connected need nothing.
void TransArray::Resolve(bool fallback)
{
    for (int32_t i = 0; i < m_count; ++i) {
        TransEntry* entry = GetTransEntry(i);
        if (entry == nullptr) continue;
        GeAliasGoal* goal = entry->entryLink.GetGoal();
        if (goal != nullptr && goal != &entry->placeholder && goal->HasLinks()) continue;
        if (!fallback || goal == nullptr) continue;
        GeAliasGoal* source = entry->sourceLink.GetGoal();
        if (source == nullptr || !source->HasLinks()) continue;
        GeAliasHub* target = source->GetHub();
        GeAliasHub* waiting = goal->GetHub();
        // Moving a hub's links into itself would never empty it.
        if (waiting == nullptr || waiting == target) continue;
        while (GeAliasXLink* link = waiting->links.GetLast()) {
            link->Remove();
            link->m_hub = target;
            target->links.InsertFirst(link);
        }
    }
    // Deleting an entry also deletes its two helper links, which leave the hubs they had joined.
    FreeEntries();
}

void TransArray::FreeEntries()
{
    for (int32_t i = 0; i < m_count; ++i) delete GetTransEntry(i);
    GeToolDynArray::Free();
    m_sorted = 0;
}

// Numbers hubs in the order they are first written, so a goal and its links carry the same id
// whichever is written first. Failure gives 0, which is read back as no connection.
GeAliasID TransArray::WriteIdFor(const GeAliasHub* hub)
{
    if (hub == nullptr) return 0;
    int32_t at = -1;
    if (auto* found = static_cast<WrittenHub*>(m_written.SearchEntryInsertIndex(&hub, at))) return found->id;
    auto* written = new (std::nothrow) WrittenHub{hub, m_nextWriteId};
    if (written == nullptr) return 0;
    if (!m_written.InsertAt(written, at < 0 ? 0 : at)) {
        delete written;
        return 0;
    }
    m_written.m_sorted = 1;
    // The counter advances only after the insertion succeeded, so a failed attempt uses up no
    // number.
    return m_nextWriteId++;
}

TransArray::WrittenHubs::~WrittenHubs()
{
    // Only the records are owned here; the hubs belong to their goals.
    for (int32_t i = 0; i < m_count; ++i) delete static_cast<WrittenHub*>(m_items[i]);
}

int32_t TransArray::WrittenHubs::CompareEntries(const void* a, const void* b)
{
    const auto x = reinterpret_cast<uintptr_t>(static_cast<const WrittenHub*>(a)->hub);
    const auto y = reinterpret_cast<uintptr_t>(static_cast<const WrittenHub*>(b)->hub);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int32_t TransArray::WrittenHubs::CompareKey(const void* key, const void* entry)
{
    // The key is the address of a hub pointer, as WriteIdFor passes &hub, so it is dereferenced
    // once before the addresses are compared.
    const auto x = reinterpret_cast<uintptr_t>(*static_cast<const GeAliasHub* const*>(key));
    const auto y = reinterpret_cast<uintptr_t>(static_cast<const WrittenHub*>(entry)->hub);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace Tessarine::c4dfile
