// Connections between properties and objects: the six-kind protocol that asks and tells both owner
// objects, and the source and destination reads, filtered by queries.

#include <cstring>

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectKernel.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxObjectProperty.h"

namespace Tessarine::fbx {

namespace {

// Links FBX properties and objects by asking their owners first, and reads the links back through
// filtered views. Connects and disconnects go through RunConnection, which brings in both owners
// around the change made by ObjectKernel; bulk disconnects walk a view and send its entries down
// the same path one at a time. Counting, indexing and finding first build a ConnectionView (side
// plus optional filter), then pass it to ViewCount, ViewAt or ViewFind. Object calls are the
// property calls applied to an object's root property. The only state kept here is the cached
// queries behind the object and property views; the connections themselves are held by the kernel.
enum class ConnectionSide { Sources, Destinations };

// Which entries a read sees: every entry, or the entries a query matches (the query is also the
// filter under which the table keeps the view, so repeated reads reuse one filtered list).
struct ConnectionView {
    ConnectionSide side = ConnectionSide::Sources;
    // Tells a view with no filter from one whose filter could not be had. Both leave `filter`
    // null, but the first reads every entry and the second must read as empty.
    bool filtered = false;
    // Borrowed: the caller's criteria or a cached query below.
    FbxConnectionFilter* filter = nullptr;
};

int32_t ViewCount(const FbxObjectProperty& property, const ConnectionView& view)
{
    if (!property.IsValid()) return 0;
    FbxConnectionFilter* filter = view.filter;
    // Handed to the kernel, this null would count every entry, and DisconnectView would then undo
    // connections that the criteria did not select.
    if (view.filtered && filter == nullptr) return 0;
    return view.side == ConnectionSide::Sources ? ObjectKernel::SourceCount(property, filter)
                                                : ObjectKernel::DestinationCount(property, filter);
}

FbxObjectProperty ViewAt(const FbxObjectProperty& property, const ConnectionView& view, int32_t index)
{
    // Only the lower bound is tested here; an index at or past the count goes on to the kernel.
    if (!property.IsValid() || index < 0) return {};
    FbxConnectionFilter* filter = view.filter;
    if (view.filtered && filter == nullptr) return {};
    return view.side == ConnectionSide::Sources ? ObjectKernel::SourceAt(property, index, filter)
                                                : ObjectKernel::DestinationAt(property, index, filter);
}

// Linear search for the first entry at or after `start` whose name is equal byte for byte, so case
// matters. `start` counts positions in the view, not in the whole list: if 3 of 10 entries match
// the filter, start 2 looks at the last match alone. A negative start means 0, and a start past
// the end finds nothing.
FbxObjectProperty ViewFind(const FbxObjectProperty& property, const ConnectionView& view, const char* name,
                           int32_t start)
{
    if (!property.IsValid() || name == nullptr) return {};
    const int32_t count = ViewCount(property, view);
    for (int32_t i = start < 0 ? 0 : start; i < count; ++i) {
        FbxObjectProperty entry = ViewAt(property, view, i);
        if (std::strcmp(entry.GetNameChars(), name) == 0) return entry;
    }
    return {};
}

// Turns the empty property that a read gives for a missing entry into a null object, so the object
// getters need no check of their own.
FbxObject* OwnerOrNull(const FbxObjectProperty& entry) { return entry.IsValid() ? entry.GetOwnerObject() : nullptr; }

// Asks both owners (source first), tells both, acts on the tables, tells both again.
bool RunConnection(const FbxObjectProperty& source, const FbxObjectProperty& destination, int32_t direction,
                   bool connect, int32_t type)
{
    if (!source.IsValid() || !destination.IsValid()) return false;
    FbxObject* sourceOwner = source.GetOwnerObject();
    FbxObject* destinationOwner = destination.GetOwnerObject();
    // Both ends must belong to objects: the protocol needs both owners.
    if (sourceOwner == nullptr || destinationOwner == nullptr) return false;
    FbxConnectEvent event;
    // Records which end the call was made on: FromDestination for the Src calls, FromSource for
    // the Dst calls. The source and destination fields keep their roles either way.
    event.direction = direction;
    event.source = source;
    event.destination = destination;
    event.kind = connect ? FbxConnectEvent::ConnectRequest : FbxConnectEvent::DisconnectRequest;
    // Either owner can stop the change here, before the tables are touched and before a Connecting
    // or Disconnecting event goes out. When the source's owner refuses, the destination's owner is
    // not asked at all.
    if (!sourceOwner->ConnectNotify(event)) return false;
    if (!destinationOwner->ConnectNotify(event)) return false;
    // From here on the owners are told, not asked: the answers of ConnectNotify are ignored, so a
    // veto has to come at the request stage.
    event.kind = connect ? FbxConnectEvent::Connecting : FbxConnectEvent::Disconnecting;
    sourceOwner->ConnectNotify(event);
    destinationOwner->ConnectNotify(event);
    // The type matters for a connect only; a disconnect names just the two ends, which is why its
    // callers pass 0. This result is what the caller gets back.
    const bool done =
            connect ? ObjectKernel::Connect(source, destination, type) : ObjectKernel::Disconnect(source, destination);
    event.kind = connect ? FbxConnectEvent::Connected : FbxConnectEvent::Disconnected;
    sourceOwner->ConnectNotify(event);
    destinationOwner->ConnectNotify(event);
    return done;
}

// Disconnects every entry of the view, last first; false when any stays.
bool DisconnectView(const FbxObjectProperty& property, const ConnectionView& view)
{
    if (!property.IsValid()) return false;
    bool all = true;
    // Going from the end keeps the lower positions valid as entries leave the view. A refused
    // entry stays and the loop steps past it: with 5 entries and a refusal at 2, entries 4, 3, 1
    // and 0 still go and the answer is false. An empty view answers true.
    for (int32_t i = ViewCount(property, view) - 1; i >= 0; --i) {
        // A handler may have changed the list meanwhile.
        const int32_t count = ViewCount(property, view);
        // With i at 4 and only 2 entries left, i drops to 1, the new last entry; with none left it
        // becomes -1 and the loop ends. Since i is never raised, the loop ends even if handlers
        // add entries.
        if (i >= count) i = count - 1;
        if (i < 0) break;
        FbxObjectProperty entry = ViewAt(property, view, i);
        const bool done = view.side == ConnectionSide::Sources
                                  ? RunConnection(entry, property, FbxConnectEvent::FromDestination, false, 0)
                                  : RunConnection(property, entry, FbxConnectEvent::FromSource, false, 0);
        if (!done) all = false;
    }
    return all;
}

// The "objects" query, alone or joined with one criteria, as last built: loops over one view do
// not rebuild the query at each step. A cached query holds its operands, so a criteria pointer
// cannot be reused by another query while it is the key.
struct ObjectQueryCache {
    // Part of the key together with `criteria`: a different class record makes the cached query
    // stale.
    const FbxClassRecord* objectClass = nullptr;
    // Null in the slot for plain object reads. Compared by address, so an equal query built
    // separately counts as a different key.
    const FbxQueryBase* criteria = nullptr;
    FbxObjectQuery query;
};

// Whether the query matches only root properties of objects: a class query whose class is an object class.
bool SelectsOnlyObjects(const FbxQueryBase* query, const FbxClassHandle& objectClass)
{
    // The kind is checked first because it decides which static_cast is valid. Other kinds,
    // compound queries included, answer false, which costs an extra match per entry but does not
    // change which entries are seen. The query must not be null.
    switch (query->GetKind()) {
    case FbxQueryClassId::kKind:
        return static_cast<const FbxQueryClassId*>(query)->GetClassId().Is(objectClass);
    case FbxQueryExactClassId::kKind:
        return static_cast<const FbxQueryExactClassId*>(query)->GetClassId().Is(objectClass);
    default:
        return false;
    }
}

FbxConnectionFilter* ObjectsFilter(const FbxObjectQuery* criteria)
{
    static ObjectQueryCache caches[2];
    const FbxQueryBase* key = criteria != nullptr ? criteria->Get() : nullptr;
    // No criteria at all means every object, but criteria holding no query give a null filter,
    // which the view reads as matching nothing.
    if (criteria != nullptr && key == nullptr) return nullptr;
    const FbxClassHandle objectClass = FbxObject::StaticClassId();
    // Such criteria need no "objects" query beside them: the view is theirs alone, so each entry is matched once
    // rather than twice, and the object reads share the view with the plain reads of the same criteria.
    if (key != nullptr && SelectsOnlyObjects(key, objectClass)) return criteria->GetFilter();
    // Slot 0 holds the plain objects query and slot 1 the joined one, so a loop that mixes
    // GetSrcObjectCount with GetSrcObjectMatching does not evict its own query. Alternating
    // between two different criteria does rebuild slot 1 each time.
    ObjectQueryCache& cache = caches[criteria != nullptr ? 1 : 0];
    // The IsEmpty test covers the first use: a fresh slot 0 already has the null criteria that is
    // its key, so the key alone cannot show that nothing has been built.
    if (cache.query.IsEmpty() || cache.objectClass != objectClass.GetRecord() || cache.criteria != key) {
        // Only root properties of objects; the caller's criteria on the right.
        FbxObjectQuery objects = FbxObjectQuery::ObjectType(objectClass);
        cache.query = criteria != nullptr ? FbxObjectQuery::And(objects, *criteria) : objects;
        cache.objectClass = objectClass.GetRecord();
        cache.criteria = key;
    }
    return cache.query.GetFilter();
}

// The two arguments give four views: neither reads every entry, criteria alone the matching
// entries, objectsOnly alone the objects, and both the objects that match. The view borrows its
// filter, so it must not outlive the criteria; the callers here build it and use it within one
// call.
ConnectionView MakeView(ConnectionSide side, bool objectsOnly, const FbxObjectQuery* criteria)
{
    ConnectionView view;
    view.side = side;
    if (objectsOnly) {
        // Set before the filter is known, so that a null answer from ObjectsFilter gives an empty
        // view, not an unfiltered one.
        view.filtered = true;
        view.filter = ObjectsFilter(criteria);
    } else if (criteria != nullptr) {
        view.filtered = true;
        view.filter = ObjectKernel::FilterOf(*criteria);
    }
    return view;
}

ConnectionView Sources(bool objectsOnly = false, const FbxObjectQuery* criteria = nullptr)
{
    return MakeView(ConnectionSide::Sources, objectsOnly, criteria);
}

ConnectionView Destinations(bool objectsOnly = false, const FbxObjectQuery* criteria = nullptr)
{
    return MakeView(ConnectionSide::Destinations, objectsOnly, criteria);
}

ConnectionView PropertiesOnly(ConnectionSide side)
{
    ConnectionView view;
    view.side = side;
    view.filtered = true;
    // Built on the first call and kept until the program ends, so later calls reuse the same
    // filter object and the borrowed pointer stays valid.
    static const FbxObjectQuery isProperty = FbxObjectQuery::IsProperty();
    view.filter = isProperty.GetFilter();
    return view;
}

} // namespace

int32_t FbxObjectProperty::CompleteConnectionType(int32_t type)
{
    // Fills in a default for each of two bit groups that is wholly unset and leaves other bits
    // alone. Type 0 becomes 2, then 6; type 1 becomes 5; type 8 becomes 10; type 17 has a bit in
    // both groups and stays 17.
    if ((type & (1 | 2)) == 0) type |= 2;
    if ((type & (4 | 8 | 16)) == 0) type |= 4;
    return type;
}

// --- properties ---

bool FbxObjectProperty::ConnectSrc(const FbxObjectProperty& source, int32_t type)
{
    // This property is the destination, so the argument goes first. The type is completed here
    // because RunConnection passes it to the kernel as given.
    return RunConnection(source, *this, FbxConnectEvent::FromDestination, true, CompleteConnectionType(type));
}

bool FbxObjectProperty::ConnectDst(const FbxObjectProperty& destination, int32_t type)
{
    return RunConnection(*this, destination, FbxConnectEvent::FromSource, true, CompleteConnectionType(type));
}

bool FbxObjectProperty::DisconnectSrc(const FbxObjectProperty& source)
{
    return RunConnection(source, *this, FbxConnectEvent::FromDestination, false, 0);
}

bool FbxObjectProperty::DisconnectDst(const FbxObjectProperty& destination)
{
    return RunConnection(*this, destination, FbxConnectEvent::FromSource, false, 0);
}

bool FbxObjectProperty::DisconnectAllSrc() { return DisconnectView(*this, Sources()); }

bool FbxObjectProperty::DisconnectAllDst() { return DisconnectView(*this, Destinations()); }

bool FbxObjectProperty::DisconnectAllSrcMatching(const FbxObjectQuery& criteria)
{
    return DisconnectView(*this, Sources(false, &criteria));
}

bool FbxObjectProperty::DisconnectAllDstMatching(const FbxObjectQuery& criteria)
{
    return DisconnectView(*this, Destinations(false, &criteria));
}

bool FbxObjectProperty::IsConnectedSrc(const FbxObjectProperty& source) const
{
    // Tests one direction only, from `source` to this property, and asks the kernel directly
    // without involving the owners.
    return IsValid() && source.IsValid() && ObjectKernel::IsConnected(source, *this);
}

bool FbxObjectProperty::IsConnectedDst(const FbxObjectProperty& destination) const
{
    return IsValid() && destination.IsValid() && ObjectKernel::IsConnected(*this, destination);
}

// Counts objects and plain properties alike, since an object is connected through its root
// property.
int32_t FbxObjectProperty::GetSrcCount() const { return ViewCount(*this, Sources()); }
int32_t FbxObjectProperty::GetDstCount() const { return ViewCount(*this, Destinations()); }

int32_t FbxObjectProperty::GetSrcCountMatching(const FbxObjectQuery& criteria) const
{
    return ViewCount(*this, Sources(false, &criteria));
}

int32_t FbxObjectProperty::GetDstCountMatching(const FbxObjectQuery& criteria) const
{
    return ViewCount(*this, Destinations(false, &criteria));
}

FbxObjectProperty FbxObjectProperty::GetSrc(int32_t index) const { return ViewAt(*this, Sources(), index); }
FbxObjectProperty FbxObjectProperty::GetDst(int32_t index) const { return ViewAt(*this, Destinations(), index); }

FbxObjectProperty FbxObjectProperty::GetSrcMatching(const FbxObjectQuery& criteria, int32_t index) const
{
    // The index runs over the matching entries: if the list is A, B, C and only B and C match,
    // index 0 gives B. Valid indices end at GetSrcCountMatching minus 1 for the same criteria.
    return ViewAt(*this, Sources(false, &criteria), index);
}

FbxObjectProperty FbxObjectProperty::GetDstMatching(const FbxObjectQuery& criteria, int32_t index) const
{
    return ViewAt(*this, Destinations(false, &criteria), index);
}

FbxObjectProperty FbxObjectProperty::FindSrcMatching(const FbxObjectQuery& criteria, const char* name,
                                                     int32_t start) const
{
    return ViewFind(*this, Sources(false, &criteria), name, start);
}

FbxObjectProperty FbxObjectProperty::FindDstMatching(const FbxObjectQuery& criteria, const char* name,
                                                     int32_t start) const
{
    return ViewFind(*this, Destinations(false, &criteria), name, start);
}

int32_t FbxObjectProperty::GetSrcPropertyCount() const
{
    // Indices for GetSrcProperty, and `start` in FindSrcProperty, refer to this same
    // properties-only view and do not fit GetSrc.
    return ViewCount(*this, PropertiesOnly(ConnectionSide::Sources));
}

int32_t FbxObjectProperty::GetDstPropertyCount() const
{
    return ViewCount(*this, PropertiesOnly(ConnectionSide::Destinations));
}

FbxObjectProperty FbxObjectProperty::GetSrcProperty(int32_t index) const
{
    return ViewAt(*this, PropertiesOnly(ConnectionSide::Sources), index);
}

FbxObjectProperty FbxObjectProperty::GetDstProperty(int32_t index) const
{
    return ViewAt(*this, PropertiesOnly(ConnectionSide::Destinations), index);
}

FbxObjectProperty FbxObjectProperty::FindSrcProperty(const char* name, int32_t start) const
{
    return ViewFind(*this, PropertiesOnly(ConnectionSide::Sources), name, start);
}

FbxObjectProperty FbxObjectProperty::FindDstProperty(const char* name, int32_t start) const
{
    return ViewFind(*this, PropertiesOnly(ConnectionSide::Destinations), name, start);
}

void FbxObjectProperty::ClearConnectionCache() const
{
    if (IsValid()) ObjectKernel::ClearConnectionCache(*this);
}

// --- objects ---

bool FbxObjectProperty::ConnectSrcObject(FbxObject* object, int32_t type)
{
    // A null object answers false before its root property is asked for; the other object calls
    // that take a pointer do the same.
    return object != nullptr && ConnectSrc(object->RootProperty(), type);
}

bool FbxObjectProperty::ConnectDstObject(FbxObject* object, int32_t type)
{
    return object != nullptr && ConnectDst(object->RootProperty(), type);
}

bool FbxObjectProperty::DisconnectSrcObject(FbxObject* object)
{
    return object != nullptr && DisconnectSrc(object->RootProperty());
}

bool FbxObjectProperty::DisconnectDstObject(FbxObject* object)
{
    return object != nullptr && DisconnectDst(object->RootProperty());
}

bool FbxObjectProperty::IsConnectedSrcObject(const FbxObject* object) const
{
    return object != nullptr && IsConnectedSrc(object->RootProperty());
}

bool FbxObjectProperty::IsConnectedDstObject(const FbxObject* object) const
{
    return object != nullptr && IsConnectedDst(object->RootProperty());
}

// Sources that are plain properties stay connected; DisconnectAllSrc removes those as well.
bool FbxObjectProperty::DisconnectAllSrcObject() { return DisconnectView(*this, Sources(true)); }

bool FbxObjectProperty::DisconnectAllDstObject() { return DisconnectView(*this, Destinations(true)); }

bool FbxObjectProperty::DisconnectAllSrcObjectMatching(const FbxObjectQuery& criteria)
{
    return DisconnectView(*this, Sources(true, &criteria));
}

bool FbxObjectProperty::DisconnectAllDstObjectMatching(const FbxObjectQuery& criteria)
{
    return DisconnectView(*this, Destinations(true, &criteria));
}

int32_t FbxObjectProperty::GetSrcObjectCount() const { return ViewCount(*this, Sources(true)); }
int32_t FbxObjectProperty::GetDstObjectCount() const { return ViewCount(*this, Destinations(true)); }

int32_t FbxObjectProperty::GetSrcObjectCountMatching(const FbxObjectQuery& criteria) const
{
    return ViewCount(*this, Sources(true, &criteria));
}

int32_t FbxObjectProperty::GetDstObjectCountMatching(const FbxObjectQuery& criteria) const
{
    return ViewCount(*this, Destinations(true, &criteria));
}

FbxObject* FbxObjectProperty::GetSrcObject(int32_t index) const
{
    // The view holds root properties, so the object is the owner of the entry found; an entry that
    // is not valid gives null.
    return OwnerOrNull(ViewAt(*this, Sources(true), index));
}

FbxObject* FbxObjectProperty::GetDstObject(int32_t index) const
{
    return OwnerOrNull(ViewAt(*this, Destinations(true), index));
}

FbxObject* FbxObjectProperty::GetSrcObjectMatching(const FbxObjectQuery& criteria, int32_t index) const
{
    return OwnerOrNull(ViewAt(*this, Sources(true, &criteria), index));
}

FbxObject* FbxObjectProperty::GetDstObjectMatching(const FbxObjectQuery& criteria, int32_t index) const
{
    return OwnerOrNull(ViewAt(*this, Destinations(true, &criteria), index));
}

FbxObject* FbxObjectProperty::FindSrcObject(const char* name, int32_t start) const
{
    return OwnerOrNull(ViewFind(*this, Sources(true), name, start));
}

FbxObject* FbxObjectProperty::FindDstObject(const char* name, int32_t start) const
{
    return OwnerOrNull(ViewFind(*this, Destinations(true), name, start));
}

FbxObject* FbxObjectProperty::FindSrcObjectMatching(const FbxObjectQuery& criteria, const char* name,
                                                    int32_t start) const
{
    // `start` counts among the objects that meet the criteria, the same numbering as
    // GetSrcObjectMatching.
    return OwnerOrNull(ViewFind(*this, Sources(true, &criteria), name, start));
}

FbxObject* FbxObjectProperty::FindDstObjectMatching(const FbxObjectQuery& criteria, const char* name,
                                                    int32_t start) const
{
    return OwnerOrNull(ViewFind(*this, Destinations(true, &criteria), name, start));
}

} // namespace Tessarine::fbx
