// Connection endpoints: the ordered source and destination lists that every
// connected property owns, the filters that decide what an endpoint accepts,
// and the filtered views (sub-endpoints) kept in step with their parent so
// that a filtered query is a list look-up.
//
// A two-way connection is recorded at both ends ({source, type} in the
// destination's source list, {destination, type} in the source's destination
// list); a one-way connection (type bit 0x80, made when the destination is
// OneWay) only at the destination. Connections live at top-level endpoints;
// a sub-endpoint's lists are ordered subsequences of its parent's lists.
#pragma once

#include <atomic>
#include <cstdint>

namespace Tessarine::fbx {

class FbxConnectionEndpoint;

// A module-wide count of changes to the kernel's state: it advances on every
// change to any connection list (FbxConnectionList::Insert, RemoveAt, Clear)
// and on every change to a property table's values, flags, definitions or
// structure (entries made or dropped, properties added or removed, instances
// attached or detached, owners set). Reads never advance it, except that a
// read which first makes a filtered view fills that view's lists (which
// changes no answer). An answer computed while the count stayed the same may
// therefore be kept and reused for as long as the count still reads the same:
// nothing it depended on can have changed. The count never returns to an
// earlier value; 0 is never current, so it can mark "nothing kept".
class FbxKernelGeneration {
public:
    static uint64_t Current() { return s_count.load(std::memory_order_relaxed); }
    static void Advance() { s_count.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<uint64_t> s_count{1};
};

// The events told to both ends (and their sub-endpoints) of a connection
// change through FbxConnectionEndpoint::NotifyConnectionEvent.
enum FbxConnectionEvent : int {
    SourceRequest = 0,
    DestinationRequest = 1,
    SourceConnecting = 2,
    DestinationConnecting = 3,
    SourceConnected = 4,
    DestinationConnected = 5,
    SourceDisconnecting = 6,
    DestinationDisconnecting = 7,
    SourceDisconnected = 8,
    DestinationDisconnected = 9,
    ReplaceBeginAtSource = 10,
    ReplaceEndAtSource = 11,
    ReplaceBeginAtDestination = 12,
    ReplaceEndAtDestination = 13,
    SourceMoving = 14,
    SourceMoved = 15,
};

// What an endpoint (or a filtered view) accepts. An endpoint keeps the object
// that Retain answers and gives it back with Release.
class FbxConnectionFilter {
public:
    virtual ~FbxConnectionFilter();
    // The object an endpoint keeps while it uses this filter (the base: itself).
    virtual FbxConnectionFilter* Retain();
    // Ends an endpoint's hold (the base: nothing).
    virtual void Release();
    // Kind of the filter; derived filters compare kinds in IsSame (the base: 0).
    virtual int GetKind() const;
    // Whether the endpoint may be connected here (the base: false).
    virtual bool Accepts(FbxConnectionEndpoint* endpoint);
    // The same for a connection of a given type (the base: Accepts).
    virtual bool AcceptsConnection(FbxConnectionEndpoint* endpoint, int connectionType);
    // Whether the other filter selects the same view (the base: false).
    virtual bool IsSame(FbxConnectionFilter* other);
};

// One ordered list of {endpoint, connection type}. Growth doubles the
// storage; a list that cannot grow answers -1 from Insert and Append and
// false from Reserve, unchanged.
//
// The entries sit in the middle of their storage: a removal or insertion
// moves the shorter side, so that taking entries off either end costs
// constant time. A long list also counts, per endpoint, how many entries it
// holds (an index made when the list grows long and kept up to date by every
// change, so that look-ups only read), so that a look-up of an absent
// endpoint answers at once and one of an endpoint listed once searches from
// both ends.
class FbxConnectionList {
public:
    struct Entry {
        FbxConnectionEndpoint* endpoint;
        int type;
    };

    FbxConnectionList() = default;
    ~FbxConnectionList();
    FbxConnectionList(const FbxConnectionList&) = delete;
    FbxConnectionList& operator=(const FbxConnectionList&) = delete;

    int GetCount() const { return m_count; }
    // Null (type 0) for an index out of range.
    FbxConnectionEndpoint* GetEndpoint(int index) const;
    int GetType(int index) const;
    // First index of the endpoint, -1 when absent.
    int Find(const FbxConnectionEndpoint* endpoint) const;
    // Index of the n-th (0-based) entry equal to {endpoint, type}, -1 when absent.
    int FindEntry(const FbxConnectionEndpoint* endpoint, int type, int occurrence = 0) const;
    // Makes room for `extra` more entries so that the next inserts cannot fail.
    bool Reserve(int extra);
    // Inserts before `index` (at the end when the index is out of range);
    // answers the position, -1 when the list cannot grow.
    int Insert(int index, FbxConnectionEndpoint* endpoint, int type);
    int Append(FbxConnectionEndpoint* endpoint, int type) { return Insert(m_count, endpoint, type); }
    // Removes one entry; the caller checks the index.
    void RemoveAt(int index);
    // Frees the storage.
    void Clear();

private:
    struct CountSlot {
        const FbxConnectionEndpoint* endpoint; // null: free
        int count;
    };

    // How many entries hold the endpoint; -1 when the list keeps no index
    // (short, or the index could not be made).
    int Occurrences(const FbxConnectionEndpoint* endpoint) const;
    bool BuildIndex();
    void DropIndex();
    bool GrowIndex();
    void CountAdded(const FbxConnectionEndpoint* endpoint);
    void CountRemoved(const FbxConnectionEndpoint* endpoint);
    int ScanForward(const FbxConnectionEndpoint* endpoint, const int* type, int occurrence) const;
    // The one entry of an endpoint listed once, searched from both ends.
    int ScanBothEnds(const FbxConnectionEndpoint* endpoint) const;

    Entry* m_entries = nullptr; // storage; the entries start at m_start
    int m_start = 0;
    int m_count = 0;
    int m_capacity = 0;
    CountSlot* m_counts = nullptr; // open addressing, power-of-two size
    int m_countCapacity = 0;
    int m_countUsed = 0;
};

// The pair of lists of an endpoint: sources, then destinations.
class FbxConnectionLists {
public:
    FbxConnectionList sources;
    FbxConnectionList destinations;
    void Clear()
    {
        sources.Clear();
        destinations.Clear();
    }
};

class FbxConnectionEndpoint {
public:
    enum Flag : int {
        HoldsSources = 0x01,
        HoldsDestinations = 0x02,
        OneWay = 0x04,
        SubEndpoint = 0x08,
        OwnedByParent = 0x10,
    };
    // Added by the endpoint to the type of a connection made to a OneWay destination.
    static constexpr int kOneWayType = 0x80;
    // Parent chains deeper than this are refused by SetParent, so that events
    // forwarded up a chain stay within a bounded depth.
    static constexpr int kMaxParentDepth = 1000;

    explicit FbxConnectionEndpoint(void* ownerData = nullptr);
    // Disconnects everything (top-level endpoints, with events), destroys the
    // owned sub-endpoints, releases the filter and leaves its parent's list.
    virtual ~FbxConnectionEndpoint();
    FbxConnectionEndpoint(const FbxConnectionEndpoint&) = delete;
    FbxConnectionEndpoint& operator=(const FbxConnectionEndpoint&) = delete;

    // A base endpoint from the SDK allocator; null when it cannot be allocated.
    static FbxConnectionEndpoint* Create(void* ownerData);
    // Destructs and frees an endpoint made by Create (or any derived endpoint
    // placed in SDK-allocated memory). Nothing for null.
    static void Destroy(FbxConnectionEndpoint* endpoint);

    // Asked of the source after a disconnect: true skips the settled hooks.
    // The base asks the parent; false without one.
    virtual bool DefersConnectionsSettled(FbxConnectionEndpoint* destination, FbxConnectionEndpoint* source);
    // The base forwards to the parent unless OwnedByParent; true when there is
    // no parent or the endpoint is owned.
    virtual bool NotifyConnectionEvent(int event, FbxConnectionEndpoint* endpoint, int index,
                                       FbxConnectionEndpoint* other, int connectionType, FbxConnectionEndpoint* extra);
    // After a completed disconnect and after a replace; the base forwards to the parent.
    virtual void OnConnectionsSettled(FbxConnectionEndpoint* endpoint);
    // False when the parent is already the given one, or when it would make a
    // cycle or a chain deeper than kMaxParentDepth (or the parent's list cannot grow).
    virtual bool SetParent(FbxConnectionEndpoint* parent);

    void* GetOwnerData() const { return m_ownerData; }
    void SetOwnerData(void* ownerData) { m_ownerData = ownerData; }
    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }
    FbxConnectionEndpoint* GetParent() const { return m_parent; }
    FbxConnectionFilter* GetFilter() const { return m_filter; }
    FbxConnectionLists& GetLists() { return m_lists; }
    const FbxConnectionLists& GetLists() const { return m_lists; }

    // Disconnects every source and destination (with events) unless this is a
    // sub-endpoint, then destroys the sub-endpoints.
    void ClearConnections();
    // Drops every connection without events: this endpoint is removed from
    // the lists of the other ends (and of their views) that record it, both
    // lists are freed, then the sub-endpoints are destroyed. The other ends
    // are not asked and not told, and stay valid whether they go as well or
    // live on.
    void DiscardConnections();
    void DestroySubEndpoints();

    int GetSourceCount() const { return m_lists.sources.GetCount(); }
    int GetDestinationCount() const { return m_lists.destinations.GetCount(); }
    FbxConnectionEndpoint* GetSource(int index) const { return m_lists.sources.GetEndpoint(index); }
    FbxConnectionEndpoint* GetDestination(int index) const { return m_lists.destinations.GetEndpoint(index); }
    int GetSourceType(int index) const { return m_lists.sources.GetType(index); }
    int GetDestinationType(int index) const { return m_lists.destinations.GetType(index); }
    int FindSourceIndex(const FbxConnectionEndpoint* endpoint) const { return m_lists.sources.Find(endpoint); }
    int FindDestinationIndex(const FbxConnectionEndpoint* endpoint) const
    {
        return m_lists.destinations.Find(endpoint);
    }
    bool IsConnectedSource(const FbxConnectionEndpoint* endpoint) const { return FindSourceIndex(endpoint) >= 0; }
    bool IsConnectedDestination(const FbxConnectionEndpoint* endpoint) const
    {
        return FindDestinationIndex(endpoint) >= 0;
    }
    bool CanHoldSource(FbxConnectionEndpoint* endpoint);
    bool CanHoldDestination(FbxConnectionEndpoint* endpoint);
    bool CanHoldSourceOfType(FbxConnectionEndpoint* endpoint, int connectionType);
    bool CanHoldDestinationOfType(FbxConnectionEndpoint* endpoint, int connectionType);
    bool RequestSource(FbxConnectionEndpoint* endpoint, int connectionType);
    bool RequestDestination(FbxConnectionEndpoint* endpoint, int connectionType);

    bool ConnectSource(FbxConnectionEndpoint* source, int connectionType);
    bool ConnectDestination(FbxConnectionEndpoint* destination, int connectionType);
    bool InsertSource(int index, FbxConnectionEndpoint* source, int connectionType);
    bool InsertDestination(int index, FbxConnectionEndpoint* destination, int connectionType);
    static bool Connect(FbxConnectionEndpoint* source, FbxConnectionEndpoint* destination, int connectionType);
    static bool ConnectAt(FbxConnectionEndpoint* source, int destinationIndex, FbxConnectionEndpoint* destination,
                          int sourceIndex, int connectionType);
    // destinationBefore: an entry of the source's destination list, sourceBefore:
    // an entry of the destination's source list; null (or not found) for the end.
    // A connect that fails leaves both ends (and their views) unchanged.
    static bool ConnectPositioned(FbxConnectionEndpoint* source, FbxConnectionEndpoint* destinationBefore,
                                  FbxConnectionEndpoint* destination, FbxConnectionEndpoint* sourceBefore,
                                  int connectionType);

    bool DisconnectSource(FbxConnectionEndpoint* source) { return Disconnect(source, this); }
    bool DisconnectDestination(FbxConnectionEndpoint* destination) { return Disconnect(this, destination); }
    bool DisconnectSourceAt(int index);
    bool DisconnectDestinationAt(int index);
    static bool Disconnect(FbxConnectionEndpoint* source, FbxConnectionEndpoint* destination);
    void DisconnectAllSources();
    void DisconnectAllDestinations();

    bool ReplaceSource(FbxConnectionEndpoint* oldSource, FbxConnectionEndpoint* newSource, int indexInNew);
    bool ReplaceDestination(FbxConnectionEndpoint* oldDestination, FbxConnectionEndpoint* newDestination,
                            int indexInNew);
    bool ReplaceSourceAt(int index, FbxConnectionEndpoint* newSource);
    bool ReplaceDestinationAt(int index, FbxConnectionEndpoint* newDestination);

    // Moves source entry `from` before position `before` (0..count).
    bool MoveSource(int from, int before);
    // Moves source entry `from` so that it ends at index `to`.
    bool MoveSourceToIndex(int from, int to);
    bool MoveSourceToIndexOf(FbxConnectionEndpoint* endpoint, FbxConnectionEndpoint* other);
    bool SwapSources(int a, int b);
    // Removes one source entry with no events and no change at the other end.
    bool RemoveSourceEntry(int index);

    // The view for a filter: this endpoint for null, else the existing
    // sub-endpoint whose filter IsSame, else a new owned one (null when it
    // cannot be made).
    FbxConnectionEndpoint* GetSubEndpoint(FbxConnectionFilter* filter);
    FbxConnectionEndpoint* FindSubEndpoint(FbxConnectionFilter* filter);
    int GetSubEndpointCount() const { return m_subCount; }
    FbxConnectionEndpoint* GetSubEndpointAt(int index) const;
    bool AddSubEndpoint(FbxConnectionEndpoint* sub);
    bool RemoveSubEndpoint(FbxConnectionEndpoint* sub);
    // Appends this endpoint's accepted entries to the sub-endpoint's lists; no events.
    bool FillSubEndpoint(FbxConnectionEndpoint* sub);
    // subEndpointFlag is 0 or SubEndpoint.
    bool SetFilter(FbxConnectionFilter* filter, int subEndpointFlag);
    bool AttachChild(FbxConnectionEndpoint* child);
    bool DetachChild(FbxConnectionEndpoint* child);
    // Where in this (sub-endpoint's) list an entry inserted at `position` of
    // the parent's list goes, keeping the parent's order.
    int SubSourcePosition(const FbxConnectionEndpoint* parent, int position) const;
    int SubDestinationPosition(const FbxConnectionEndpoint* parent, int position) const;

private:
    static bool LinkPositioned(FbxConnectionEndpoint* source, FbxConnectionEndpoint* destinationBefore,
                               FbxConnectionEndpoint* destination, FbxConnectionEndpoint* sourceBefore,
                               int connectionType);
    static int SubPosition(const FbxConnectionList& sub, const FbxConnectionList& parent, int position);
    // Removes this endpoint from every other end that still records it (after
    // the disconnects with events, which a filter may refuse, or instead of
    // them when connections are discarded), so that no list keeps a pointer
    // to an endpoint that is gone.
    void UnlinkRemaining();
    bool AppendSub(FbxConnectionEndpoint* sub);
    static void SendReplaceEvents(FbxConnectionEndpoint* destinationSide, int destinationEvent,
                                  FbxConnectionEndpoint* sourceSide, int sourceEvent, FbxConnectionEndpoint* extra);

    void* m_ownerData;
    int m_flags;
    FbxConnectionEndpoint* m_parent;
    FbxConnectionLists m_lists;
    // The destinations this endpoint is a one-way source of: not part of its
    // lists (a one-way source is not changed), kept only to be unlinked when
    // this endpoint goes.
    FbxConnectionList m_oneWayTargets;
    FbxConnectionEndpoint** m_subs;
    int m_subCount;
    int m_subCapacity;
    FbxConnectionFilter* m_filter;
};

} // namespace Tessarine::fbx
