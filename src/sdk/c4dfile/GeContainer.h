/*
 * Declares a list of typed values keyed by id, together with its entry, path-step and iterator
 * types. Reads look for the first entry with an id, and SetValue updates that entry or appends
 * one. The path templates turn a caller's path type into an array of steps and hand it to
 * GetPathValue or SetPathValue. A change counter moves as entries are edited, so users can notice
 * edits by comparing two readings.
 */
#pragma once

#include "sdk/c4dfile/GeValue.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Tessarine::c4dfile {

// A link of the chain, deleted by the container that holds it. Until it is appended it has id -1
// and no successor.
struct GeContainerEntry {
    std::int32_t id = -1;
    GeValue value;
    GeContainerEntry* next = nullptr;
};

// One level of a parameter path: its id (0 ends the path) and data type.
struct ContainerPathStep {
    std::int32_t id = 0;
    // Decides how the id is followed. The last step's type is not read, since that step only names
    // the entry or vector component to reach.
    std::int32_t dtype = 0;
};

// An id-keyed list of typed values in insertion order. Ids need not be
// unique; lookups take the first entry with an id.
class GeContainer {
public:
    GeContainer() = default;
    explicit GeContainer(std::int32_t containerId) : id(containerId) {}
    GeContainer(const GeContainer& source);
    ~GeContainer() { FreeAll(); }
    // CopyTo returns at once when both sides are the same object, so self-assignment keeps the
    // entries.
    GeContainer& operator=(const GeContainer& source)
    {
        Assign(source);
        return *this;
    }

    // Containers on the heap (clones, values' payloads) live in the host's
    // memory; `new (std::nothrow)` gives null when it runs out.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;

    std::int32_t GetId() const { return id; }
    // Does not advance the change counter, although IsEqual compares this id.
    void SetId(std::int32_t value) { id = value; }
    std::uint16_t GetChangeCount() const { return changeCount; }
    const GeContainerEntry* GetFirst() const { return head; }

    void FreeAll();
    void CopyTo(GeContainer& destination, std::int32_t flags, TransArray* table) const;
    void Assign(const GeContainer& source);
    GeContainer* Clone(TransArray* table) const;

    const GeValue& GetValue(std::int32_t entryId) const;
    void* GetCustomData(std::int32_t entryId, std::int32_t type) const;
    std::int32_t GetIndex(std::int32_t entryId) const;
    std::int32_t GetIdAt(std::int32_t index) const;
    std::int32_t GetCount() const;
    GeContainer* GetContainerInstance(std::int32_t entryId) const;

    std::int32_t GetInt32(std::int32_t entryId, std::int32_t fallback = 0) const;
    bool GetBool(std::int32_t entryId, bool fallback = false) const;
    double GetFloat(std::int32_t entryId, double fallback = 0.0) const;
    std::int64_t GetInt64(std::int32_t entryId, std::int64_t fallback = 0) const;
    GeVector GetVector(std::int32_t entryId, const GeVector& fallback = GeVector()) const;
    GeString GetString(std::int32_t entryId, const GeString& fallback = GeString()) const;
    GeFilename GetFilename(std::int32_t entryId, const GeFilename& fallback = GeFilename()) const;
    BaseList2D* GetLinkedElement(std::int32_t entryId) const;

    GeValue* InsertValue(std::int32_t entryId, const GeValue& value);
    GeValue* SetValue(std::int32_t entryId, const GeValue& value);
    bool RemoveValue(std::int32_t entryId);
    GeContainer* InsertContainer(std::int32_t entryId, const GeContainer& value);
    GeValue* MergeFrom(const GeContainer* source);

    GeValue* SetInt32(std::int32_t entryId, std::int32_t value);
    // Stored as an int32 of 1 or 0, which GetBool reads back by testing for non-zero.
    GeValue* SetBool(std::int32_t entryId, bool value) { return SetInt32(entryId, value ? 1 : 0); }
    GeValue* SetFloat(std::int32_t entryId, double value);
    GeValue* SetInt64(std::int32_t entryId, std::int32_t low, std::int32_t high);
    GeValue* SetTime(std::int32_t entryId, const GeTime& value);
    GeValue* SetVector(std::int32_t entryId, const GeVector& value);
    GeValue* SetMatrix(std::int32_t entryId, const GeMatrix& value);
    GeValue* SetString(std::int32_t entryId, const GeString& value);
    GeValue* SetFilename(std::int32_t entryId, const GeFilename& value);
    GeValue* SetContainer(std::int32_t entryId, const GeContainer& value);
    GeValue* SetLink(std::int32_t entryId, BaseList2D* element);

    bool IsEqual(const GeContainer& other) const;

    // Access along a parameter path: `steps` are the levels up to (not
    // including) the first one whose id is 0.
    bool GetPathValue(const ContainerPathStep* steps, std::int32_t count, GeValue& out) const;
    // False comes only from a missing nested container that could not be created; the outcome of
    // the final SetValue is not passed on.
    bool SetPathValue(const ContainerPathStep* steps, std::int32_t count, const GeValue& value);

    // The same along any path type with GetLevel(i) giving levels with
    // `id` and `dtype` (levels past the end read as id 0).
    template <class Path>
    bool GetParameterValue(const Path& path, GeValue& out) const
    {
        ContainerPathStep steps[kMaxPathLevels];
        return GetPathValue(steps, CollectSteps(path, steps), out);
    }
    template <class Path>
    bool SetParameterValue(const Path& path, const GeValue& value)
    {
        ContainerPathStep steps[kMaxPathLevels];
        return SetPathValue(steps, CollectSteps(path, steps), value);
    }

    static constexpr std::int32_t kMaxPathLevels = 64;

private:
    template <class Path>
    static std::int32_t CollectSteps(const Path& path, ContainerPathStep* steps)
    {
        std::int32_t count = 0;
        // Testing the count first keeps the writes inside the caller's array: a path of 70 levels
        // is cut to its first 64. Levels with ids 12, 1001, 0 give a count of 2.
        while (count < kMaxPathLevels) {
            const auto& level = path.GetLevel(count);
            if (level.id == 0) break;
            steps[count].id = level.id;
            steps[count].dtype = level.dtype;
            ++count;
        }
        return count;
    }
    GeContainerEntry* FindEntry(std::int32_t entryId) const;
    GeContainerEntry* AppendEntry(std::int32_t entryId, const GeValue& value, TransArray* table);
    // Wraps from 65535 to 0, so two readings can be compared only for equality, and exactly 65536
    // changes between them look like none.
    void Touch() { changeCount = static_cast<std::uint16_t>(changeCount + 1); }

    // Null together with tail when the list is empty. Otherwise tail is the last entry, so
    // appending needs no walk.
    GeContainerEntry* head = nullptr;
    GeContainerEntry* tail = nullptr;
    std::int32_t id = -1;
    std::uint16_t changeCount = 0;
};

class GeContainerIterator {
public:
    // A null source gives an iterator whose first GetNext returns false. The const_cast lets
    // GetNext hand out writable values; writing through them does not advance the container's
    // counter.
    explicit GeContainerIterator(const GeContainer* source)
        : current(source ? const_cast<GeContainerEntry*>(source->GetFirst()) : nullptr), container(source)
    {
    }
    bool GetNext(std::int32_t* entryId, GeValue** value);

private:
    // The entry that the next call hands out, or null at the end. It points into the container,
    // which must outlive the iterator's use.
    GeContainerEntry* current;
    const GeContainer* container;
};

} // namespace Tessarine::c4dfile
