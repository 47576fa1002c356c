#pragma once

// Alias links between scene elements. A link never holds a pointer to its
// target: every element embeds a goal, links attach to the goal's hub, and
// when the target dies its goal cuts the hub loose so that every link
// resolves to nothing. In a file, goals and links carry a 64-bit id that
// a translation table joins again after loading, whatever order they come
// in; the same table re-targets links when elements are copied.
//
// Ids written to a file are handed out per file from a counter (1, 2, ...)
// and stored little-endian, so a file written twice is byte-identical.

#include "sdk/c4dfile/DynArray.h"
#include "sdk/c4dfile/ToolList.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseList2D;
class GeAliasGoal;
class GeAliasLink;
class GeListNode;
class GeString;
class HyperFile;
class TransArray;

using GeAliasID = uint64_t;

class GeAliasXLink;

// The links of one goal: owned by the goal, created on the first link.
struct GeAliasHub
{
    GeAliasGoal* goal = nullptr;
    GeTempPublicList2D<GeAliasXLink> links;
};

// A link's node in its goal's hub.
class GeAliasXLink : public GeTempPublicNode2D<GeAliasXLink>
{
public:
    GeAliasHub* m_hub = nullptr;
    int32_t m_word = 0;
};

class GeAliasGoal
{
public:
    GeAliasGoal() = default;
    // Destroys the hub: every link to this goal then resolves to null.
    virtual ~GeAliasGoal();
    virtual int32_t IsAlive() const { return m_alive; }
    virtual int32_t Reserved1() const { return 0; }
    virtual int32_t Reserved2() const { return 0; }

    GeAliasGoal(const GeAliasGoal&) = delete;
    GeAliasGoal& operator=(const GeAliasGoal&) = delete;

    void Bind(GeListNode* owner) { m_owner = owner; }
    GeListNode* GetOwner() const { return m_owner; }
    void SetAlive(int32_t alive) { m_alive = alive; }
    GeAliasHub* GetHub() const { return m_hub; }
    // True when at least one link points at the goal (a goal record is due).
    bool HasLinks() const;
    int32_t CountLinks() const;

    // The in-memory id used while copying: the hub's address when links
    // point at the goal, else 0.
    GeAliasID GetId() const;

    // Goal record: "agoal1" and the 8-byte id. Reading connects the goal
    // through the file's translation table; false only when no memory block
    // could be read.
    bool ReadRecord(HyperFile& file);
    bool WriteRecord(HyperFile& file) const;

    // 0 without links; else the first cross-link's word (or a non-zero
    // marker when that word is 0), or with `owner` set the goal's owner;
    // `next` receives the second cross-link.
    uintptr_t FirstReferrer(GeAliasXLink*& next, bool owner) const;
    // With a table, the destination is connected as a goal read with this
    // goal's id, so copied links follow it.
    void CopyTo(GeAliasGoal& destination, TransArray* table) const;
    // Moves every link of this goal into the given goal; false for null.
    bool MoveLinksTo(GeAliasGoal* goal);
    // Cuts every link loose and frees the hub.
    void DestroyHub();
    // The hub, created when missing; null when memory runs out.
    GeAliasHub* MakeHub();

    // Connects this goal to the table's entry for an id (0: none).
    void Connect(TransArray& table, GeAliasID id);

private:
    GeListNode* m_owner = nullptr;
    int32_t m_alive = 1;
    GeAliasHub* m_hub = nullptr;
};

class GeAliasLink
{
public:
    GeAliasLink() = default;
    GeAliasLink(const GeAliasLink& source);
    GeAliasLink& operator=(const GeAliasLink& source);
    virtual ~GeAliasLink();
    // A new link copied from this one (see CopyTo); null when memory runs
    // out.
    virtual GeAliasLink* Clone(TransArray* table) const;
    // With a table the destination is joined through it (its goal follows
    // a copy of this link's goal); without one both links point at the
    // same goal. The name is copied in both cases.
    virtual void CopyTo(GeAliasLink& destination, TransArray* table) const;

    static GeAliasLink* Alloc();

    void SetLink(BaseList2D* element);
    void LinkToGoal(GeAliasGoal* goal);
    // Removes and deletes the cross-link: the link becomes empty.
    void Clear();
    // The element the link points at, or null.
    BaseList2D* GetLink() const;
    GeListNode* GetLinkNode() const;
    GeAliasGoal* GetGoal() const;
    bool IsEmpty() const { return GetGoal() == nullptr; }

    // The target's name as saved with the link (null for none).
    const GeString* GetName() const { return m_name; }
    bool SetName(const GeString& name);

    // Link record: "alias2", the goal's 8-byte id and optionally the name.
    // Reading connects through the file's translation table; a record whose
    // name length does not fit its block is refused (-100).
    bool ReadRecord(HyperFile& file);
    bool WriteRecord(HyperFile& file) const;

    int32_t m_word = 0;

private:
    void FreeName();

    GeString* m_name = nullptr;
    GeAliasXLink* m_crossLink = nullptr;
};

// One id of a translation table: a placeholder goal that links wait on
// until the real goal arrives, the entry link that follows the id's current
// goal, and the source link that remembers the goal a copied link had.
struct TransEntry
{
    GeAliasID id = 0;
    GeAliasGoal placeholder;
    GeAliasLink entryLink;
    GeAliasLink sourceLink;
};

class TransArray : public GeTempDynSortSearchArray
{
public:
    TransArray();
    // Resolves without fallback and frees every entry.
    ~TransArray() override;

    static TransArray* Create();
    static void Free(TransArray*& table);
    // The table of a file, made on first use (null when memory runs out).
    static TransArray* ForFile(HyperFile& file);

    int32_t CompareEntries(const void* a, const void* b) override;
    int32_t CompareKey(const void* key, const void* entry) override;

    // The entry of an id, made when missing; null when memory runs out.
    TransEntry* FindOrCreate(GeAliasID id, bool* created = nullptr, int32_t* index = nullptr);
    // Links whose goal never arrived follow their source goal when
    // `fallback` is set, else stay empty; then all entries are freed.
    void Resolve(bool fallback);
    // The same, as copies call it (mode non-zero: with fallback).
    void Finish(int32_t mode) { Resolve(mode != 0); }

    TransEntry* GetTransEntry(int32_t index) const { return static_cast<TransEntry*>(GetEntry(index)); }

    // The id a hub is written with in this file: 1, 2, ... in the order
    // hubs are first written; 0 for a null hub or when memory runs out.
    GeAliasID WriteIdFor(const GeAliasHub* hub);

private:
    void FreeEntries();

    struct WrittenHub
    {
        const GeAliasHub* hub;
        GeAliasID id;
    };
    class WrittenHubs : public GeTempDynSortSearchArray
    {
    public:
        WrittenHubs() : GeTempDynSortSearchArray(16, 0) {}
        ~WrittenHubs() override;
        int32_t CompareEntries(const void* a, const void* b) override;
        int32_t CompareKey(const void* key, const void* entry) override;
    };
    WrittenHubs m_written;
    GeAliasID m_nextWriteId = 1;
};

// Lets link values (type 133) make, copy, read and write links.
void InstallAliasLinkOps();

} // namespace Tessarine::c4dfile
