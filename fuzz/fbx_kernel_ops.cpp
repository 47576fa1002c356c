// Runs operation sequences on FBX property tables and connection endpoints
// and checks the kernel's invariants after every step: the property tree of
// each table (indexes rising, never 0 from iteration, parents existing and
// smaller), instance lists and references agreeing, name look-ups equal to a
// plain scan (name cache on or off), two-way connections recorded at both
// ends, and filtered views being ordered subsequences of their parents.
//
// Each input byte sequence is read as steps: one byte picks the operation,
// the following bytes its operands. Tables live in eight slots, bare
// endpoints in eight more; filters come from a fixed set. The same bytes then
// drive a long source list against a plain model, and object operations.

#include "sdk/fbx/core/FbxConnectionEndpoint.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxValueConvert.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fbx_kernel_objects.h"

using namespace Tessarine::fbx;

namespace {

// Names the broken invariant before stopping, so a crash file tells which.
#define KERNEL_CHECK(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition)) KernelFail(__LINE__, #condition);                                                            \
    } while (0)

[[noreturn]] void KernelFail(int line, const char* condition)
{
    std::fprintf(stderr, "fbx_kernel_ops: invariant broken at line %d: %s\n", line, condition);
    std::abort();
}

constexpr int kTableSlots = 8;
constexpr int kEndpointSlots = 8;
// Alpha comes in three spellings, so look-ups with and without case can give different answers.
// Steps index this array and kTypes with Pick(6), so a new entry needs those counts changed with
// it.
const char* const kNames[] = {"Alpha", "alpha", "Beta", "Gamma", "ALPHA", "Delta"};
const int32_t kTypes[] = {kFbxDoubleType, kFbxInt32Type, kFbxBoolType, kFbxDouble3Type, kFbxEnumType, 0};

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // The remainder bounds the result to 0 to count - 1. A count of 0 or less gives 0 and uses no
    // byte, and past the end of the input every pick is 0. One byte reaches no further than 255,
    // so with a count of 301 the results are 0 to 255.
    int Pick(int count) { return count > 0 ? Byte() % count : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Accepts endpoints by their address bits and, for some kinds, one type only.
class KernelFilter : public FbxConnectionFilter {
public:
    explicit KernelFilter(int kind) : m_kind(kind) {}
    int GetKind() const override { return m_kind; }
    bool Accepts(FbxConnectionEndpoint* endpoint) override
    {
        const FbxPropertyRef property = FbxPropertyTable::PropertyOfEndpoint(endpoint);
        // Bare endpoints carry their slot number as owner data; views carry none.
        const uintptr_t key = property.IsValid() ? uintptr_t(property.GetIndex())
                                                 : reinterpret_cast<uintptr_t>(endpoint->GetOwnerData());
        // A bare endpoint with owner number 1 has key 1: kind 0 gives 1 % 3 = 1 and accepts it,
        // kind 2 gives 3 % 3 = 0 and rejects it. The key is the property index or the owner
        // number, not the address, so the same input gets the same answers when it is run again.
        return (key + uintptr_t(m_kind)) % 3 != 0;
    }
    bool AcceptsConnection(FbxConnectionEndpoint* endpoint, int type) override
    {
        // Kinds 0 and 1 ignore the type. Kinds 2 and 3 also turn down odd types, so an endpoint
        // connected with types 0, 1 and 2 shows up in such a view at most twice.
        return Accepts(endpoint) && (m_kind < 2 || (type & 1) == 0);
    }
    bool IsSame(FbxConnectionFilter* other) override { return other != nullptr && other->GetKind() == m_kind; }

private:
    int m_kind;
};

struct World {
    FbxPropertyTable* tables[kTableSlots] = {};
    FbxConnectionEndpoint* endpoints[kEndpointSlots] = {};
    FbxPropertyTable* dataType = nullptr;
    KernelFilter* filters[4] = {};

    // Indexes seen from a table: 0 (when present) and what iteration yields.
    static std::vector<int32_t> Indexes(FbxPropertyTable* table)
    {
        std::vector<int32_t> indexes;
        // Iteration must not yield the root, so index 0 is asked for by itself. The limit of 4096
        // ends the loop if iteration should run in a circle; CheckTable then fails on the first
        // index that does not rise.
        if (table->FindEntry(0) != nullptr) indexes.push_back(0);
        for (int32_t index = table->GetNextIndex(-1); index != -1 && indexes.size() < 4096;
             index = table->GetNextIndex(index))
            indexes.push_back(index);
        return indexes;
    }

    FbxPropertyTable* PickTable(Input& in)
    {
        FbxPropertyTable* table = tables[in.Pick(kTableSlots)];
        return table;
    }

    // The table must not be null. An empty table gives -1, which steps such as 5 hand on, so the
    // table's calls also get an index that names nothing.
    int32_t PickIndex(Input& in, FbxPropertyTable* table)
    {
        const std::vector<int32_t> indexes = Indexes(table);
        if (indexes.empty()) return -1;
        return indexes[size_t(in.Pick(int(indexes.size())))];
    }

    void DestroyTable(int slot)
    {
        FbxPropertyTable* table = tables[slot];
        if (table == nullptr) return;
        table->Destroy();
        tables[slot] = nullptr;
    }
};

// Checks one endpoint: both ends of two-way entries agree, views follow the
// parent's order.
void CheckEndpoint(FbxConnectionEndpoint* endpoint)
{
    for (int i = 0; i < endpoint->GetSourceCount(); ++i) {
        FbxConnectionEndpoint* source = endpoint->GetSource(i);
        KERNEL_CHECK(source != nullptr && source != endpoint);
        if (endpoint->GetSourceType(i) & FbxConnectionEndpoint::kOneWayType) continue;
        int here = 0, there = 0;
        for (int k = 0; k < endpoint->GetSourceCount(); ++k)
            here += endpoint->GetSource(k) == source && !(endpoint->GetSourceType(k) & 0x80);
        // The same pair may be connected more than once, so numbers are compared, not mere
        // presence: two-way entries of types 0, 1 and 2 from one source need three destination
        // entries there.
        for (int k = 0; k < source->GetDestinationCount(); ++k) there += source->GetDestination(k) == endpoint;
        KERNEL_CHECK(here == there);
    }
    for (int i = 0; i < endpoint->GetDestinationCount(); ++i) {
        FbxConnectionEndpoint* destination = endpoint->GetDestination(i);
        KERNEL_CHECK(destination != nullptr && destination->FindSourceIndex(endpoint) >= 0);
    }
    for (int v = 0; v < endpoint->GetSubEndpointCount(); ++v) {
        FbxConnectionEndpoint* sub = endpoint->GetSubEndpointAt(v);
        KERNEL_CHECK(sub->GetParent() == endpoint && sub != endpoint);
        // Walks view and parent side by side, and the cursor moves past each match so that no
        // parent entry serves twice. For a parent A, B, A, C a view A, C passes; a view C, A
        // fails, since nothing is left after C. Taking the earliest match is enough: a later one
        // could only leave fewer entries for the rest.
        int cursor = 0;
        for (int k = 0; k < sub->GetSourceCount(); ++k) {
            while (cursor < endpoint->GetSourceCount() && endpoint->GetSource(cursor) != sub->GetSource(k)) ++cursor;
            KERNEL_CHECK(cursor < endpoint->GetSourceCount());
            ++cursor;
        }
        cursor = 0;
        for (int k = 0; k < sub->GetDestinationCount(); ++k) {
            while (cursor < endpoint->GetDestinationCount()
                   && endpoint->GetDestination(cursor) != sub->GetDestination(k))
                ++cursor;
            KERNEL_CHECK(cursor < endpoint->GetDestinationCount());
            ++cursor;
        }
    }
}

// Folds A to Z itself, so the result does not depend on the locale, and reads bytes as unsigned,
// so those above 127 compare as positive numbers. Equal strings end at their shared zero with 0;
// "Beta" against "Gamma" gives 98 - 103 = -5.
int CompareNoCaseC(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb || ca == 0) return ca - cb;
    }
}

void CheckTable(World& world, FbxPropertyTable* table)
{
    const std::vector<int32_t> indexes = World::Indexes(table);
    int32_t previous = -1;
    for (int32_t index : indexes) {
        KERNEL_CHECK(index > previous);
        previous = index;
        const int32_t parent = table->GetParent(index);
        // Parents come before their children (the root has none; so may a
        // property added with no parent).
        KERNEL_CHECK(index == 0 ? parent == -1 : (parent >= -1 && parent < index));
        // (A removed property's children stay, under an index that is gone.)
        // (An instance's local copy of a value may outlive the property
        // removed from its template: seen, but without a definition.)
        if (table->GetDefinition(index) == nullptr) KERNEL_CHECK(table->GetName(index)[0] == '\0');
        KERNEL_CHECK(index < table->GetIndexEnd());
        FbxPropertyTable* holder = nullptr;
        FbxPropertyEndpoint* endpoint = table->GetEndpoint(index, &holder);
        // holder tells whose endpoint this is. One held by another table would name that table and
        // not this one, so the identity test applies to the table's own endpoints.
        if (endpoint != nullptr && holder == table) {
            KERNEL_CHECK(endpoint->GetTable() == table && endpoint->GetIndex() == index);
            CheckEndpoint(endpoint);
        }
    }
    for (int32_t i = 0; i < table->GetInstanceCount(); ++i)
        KERNEL_CHECK(table->GetInstance(i)->GetReferenceTable() == table);
    if (table->GetReferenceTable() != nullptr) {
        bool listed = false;
        FbxPropertyTable* reference = table->GetReferenceTable();
        for (int32_t i = 0; i < reference->GetInstanceCount(); ++i) listed |= reference->GetInstance(i) == table;
        KERNEL_CHECK(listed);
    }
    (void)world;
}

// A look-up by name answers the first matching child in index order.
void CheckFindChild(FbxPropertyTable* table, int32_t parent, const char* name, bool caseSensitive)
{
    // Finds the answer by a plain walk, so FindChild is held to the same result whether the name
    // cache is on or off. With children Alpha at 1 and alpha at 2, a search for alpha gives 2 with
    // case and 1 without. No match must give -1.
    int32_t expected = -1;
    for (int32_t child = table->GetFirstChild(parent); child != -1; child = table->GetNextSibling(child)) {
        const char* childName = table->GetName(child);
        if (caseSensitive ? std::strcmp(childName, name) == 0 : CompareNoCaseC(childName, name) == 0) {
            expected = child;
            break;
        }
    }
    KERNEL_CHECK(table->FindChild(parent, name, nullptr, caseSensitive) == expected);
}

void Step(World& world, Input& in)
{
    // 23 is the one value without a case of its own and goes to default. Changing the count
    // changes what a byte stands for, so stored inputs then run other steps: byte 26 is operation
    // 0 now, but would be 26 with one more.
    const int op = in.Pick(26);
    switch (op) {
    case 0: {
        const int slot = in.Pick(kTableSlots);
        if (world.tables[slot] == nullptr) world.tables[slot] = FbxPropertyTable::ConstructRoot("Root", 0);
        break;
    }
    case 1: {
        FbxPropertyTable* reference = world.PickTable(in);
        const int slot = in.Pick(kTableSlots);
        if (world.tables[slot] == nullptr && reference != nullptr)
            world.tables[slot] = FbxPropertyTable::ConstructInstance(reference);
        break;
    }
    case 2:
        world.DestroyTable(in.Pick(kTableSlots));
        break;
    case 3:
    case 4: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table == nullptr) break;
        const int32_t parent = world.PickIndex(in, table);
        const char* name = kNames[in.Pick(6)];
        if (op == 3) table->AddPropertyOfBasicType(parent, name, kTypes[in.Pick(6)]);
        else table->AddPropertyOfType(parent, name, world.dataType);
        break;
    }
    case 5: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table == nullptr) break;
        const int32_t index = world.PickIndex(in, table);
        const double value = double(in.Pick(4));
        const bool checkEqual = in.Pick(2) != 0;
        const bool written = table->SetValue(index, &value, kFbxDoubleType, checkEqual);
        double read = -1;
        // The value is read back only if the property itself is a double. A write of 3 to a bool
        // property may succeed, yet that property could not give 3 back.
        if (written && table->GetBasicType(index) == kFbxDoubleType) {
            KERNEL_CHECK(table->GetValue(index, &read, kFbxDoubleType) && read == value);
        }
        break;
    }
    case 6: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table != nullptr) table->SetValueInheritType(world.PickIndex(in, table), in.Pick(3));
        break;
    }
    case 7: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table == nullptr) break;
        const int32_t index = world.PickIndex(in, table);
        const uint32_t bits = 1u << in.Pick(8);
        const bool state = in.Pick(2) != 0;
        if (table->SetFlag(index, bits, state, in.Pick(2) != 0))
            KERNEL_CHECK((table->GetEffectiveFlags(index) & bits) == (state ? bits : 0u));
        break;
    }
    case 8: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table != nullptr) table->SetFlagInheritType(world.PickIndex(in, table), 1u << in.Pick(8), in.Pick(3));
        break;
    }
    case 9: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table == nullptr) break;
        FbxPropertyRef property(table, world.PickIndex(in, table));
        if (property.GetIndex() > 0) FbxPropertyTable::RemoveProperty(property);
        break;
    }
    case 10: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table == nullptr) break;
        // The cache is switched at any point in a table's life, so it has to pick up the
        // properties already there as well as those that come later.
        if (in.Pick(2) != 0) table->BeginNameCache();
        else table->EndNameCache();
        break;
    }
    case 11: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table != nullptr) table->PromoteToReference();
        break;
    }
    case 12:
    case 13:
    case 14: {
        FbxPropertyTable* source = world.PickTable(in);
        FbxPropertyTable* destination = world.PickTable(in);
        if (source == nullptr || destination == nullptr) break;
        const int32_t s = world.PickIndex(in, source);
        const int32_t d = world.PickIndex(in, destination);
        if (op == 12) {
            const bool connected = source->Connect(s, destination, d, in.Pick(8));
            if (connected) KERNEL_CHECK(source->IsConnected(s, destination, d));
        } else if (op == 13) {
            source->Disconnect(s, destination, d);
        } else {
            FbxConnectionFilter* filter = in.Pick(2) ? world.filters[in.Pick(4)] : nullptr;
            // With a filter or without, each index below count must give a property and count
            // itself must not, so counting and look-up have to follow the same rule.
            const int32_t count = destination->GetSourceCount(d, filter);
            for (int32_t i = 0; i < count; ++i) KERNEL_CHECK(destination->GetSource(d, filter, i).IsValid());
            KERNEL_CHECK(!destination->GetSource(d, filter, count).IsValid());
        }
        break;
    }
    case 15: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table == nullptr) break;
        const int32_t index = world.PickIndex(in, table);
        FbxConnectionFilter* filter = in.Pick(2) ? world.filters[in.Pick(4)] : nullptr;
        const int32_t count = table->GetSourceCount(index, filter);
        table->MoveSourceToIndex(index, filter, in.Pick(count + 1), in.Pick(count + 1));
        if (in.Pick(4) == 0) table->ClearConnectionCache(index);
        break;
    }
    case 16: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table == nullptr) break;
        const int32_t parent = in.Pick(4) == 0 ? -1 : world.PickIndex(in, table);
        CheckFindChild(table, parent, kNames[in.Pick(6)], in.Pick(2) != 0);
        break;
    }
    case 17: {
        FbxPropertyTable* table = world.PickTable(in);
        if (table == nullptr) break;
        const int32_t index = world.PickIndex(in, table);
        const double limit = double(in.Pick(16));
        table->SetLimit(index, in.Pick(5), &limit, kFbxDoubleType);
        // These calls go to properties of any type, not just enums, so a refusal is normal here.
        // Only an index of 0 or more must lead to a stored value.
        const int32_t at = table->AddEnumValue(index, kNames[in.Pick(6)]);
        if (at >= 0) KERNEL_CHECK(table->GetEnumValue(index, at) != nullptr);
        table->InsertEnumValue(index, in.Pick(4) - 1, kNames[in.Pick(6)]);
        table->RemoveEnumValue(index, in.Pick(4));
        table->SetLabel(index, kNames[in.Pick(6)]);
        break;
    }
    // Bare endpoints.
    case 18: {
        const int slot = in.Pick(kEndpointSlots);
        if (world.endpoints[slot] == nullptr) {
            // The owner number is slot + 1, never 0, so no bare endpoint shares key 0 with an
            // endpoint that has no owner data. A slot in use is destroyed instead, with its
            // connections and views still in place, and the next CheckWorld looks at the endpoints
            // that were joined to it.
            world.endpoints[slot] = FbxConnectionEndpoint::Create(reinterpret_cast<void*>(uintptr_t(slot + 1)));
            if (in.Pick(4) == 0) world.endpoints[slot]->SetFlags(world.endpoints[slot]->GetFlags() | 0x4);
        } else {
            FbxConnectionEndpoint::Destroy(world.endpoints[slot]);
            world.endpoints[slot] = nullptr;
        }
        break;
    }
    case 19:
    case 20: {
        FbxConnectionEndpoint* a = world.endpoints[in.Pick(kEndpointSlots)];
        FbxConnectionEndpoint* b = world.endpoints[in.Pick(kEndpointSlots)];
        if (a == nullptr || b == nullptr) break;
        // Sometimes through a view of either end.
        if (in.Pick(3) == 0) a = a->GetSubEndpoint(world.filters[in.Pick(4)]);
        if (in.Pick(3) == 0) b = b->GetSubEndpoint(world.filters[in.Pick(4)]);
        // GetSubEndpoint may have given null, so both ends are tested again. They may also be one
        // endpoint, or a view and its own parent.
        if (a == nullptr || b == nullptr) break;
        if (op == 19) FbxConnectionEndpoint::ConnectAt(a, in.Pick(4), b, in.Pick(4), in.Pick(4));
        else FbxConnectionEndpoint::Disconnect(a, b);
        break;
    }
    case 21: {
        FbxConnectionEndpoint* a = world.endpoints[in.Pick(kEndpointSlots)];
        if (a == nullptr) break;
        const int count = a->GetSourceCount();
        switch (in.Pick(4)) {
        case 0:
            // Positions run from -1 to count, one step outside the list on either side: with three
            // sources, from -1 to 3.
            a->MoveSource(in.Pick(count + 2) - 1, in.Pick(count + 2) - 1);
            break;
        case 1:
            a->MoveSourceToIndex(in.Pick(count + 1), in.Pick(count + 1));
            break;
        case 2:
            a->SwapSources(in.Pick(count + 1), in.Pick(count + 1));
            break;
        default: {
            FbxConnectionEndpoint* sub = a->GetSubEndpoint(world.filters[in.Pick(4)]);
            // count is the parent's. The view may hold fewer sources, so positions beyond its end
            // are tried here too.
            if (sub != nullptr) sub->MoveSourceToIndex(in.Pick(count + 1), in.Pick(count + 1));
        }
        }
        break;
    }
    case 22: {
        FbxConnectionEndpoint* a = world.endpoints[in.Pick(kEndpointSlots)];
        FbxConnectionEndpoint* n = world.endpoints[in.Pick(kEndpointSlots)];
        if (a == nullptr || n == nullptr) break;
        switch (in.Pick(4)) {
        case 0:
            a->ReplaceSourceAt(in.Pick(4), n);
            break;
        case 1:
            a->ReplaceDestinationAt(in.Pick(4), n);
            break;
        case 2:
            a->DisconnectAllSources();
            break;
        default:
            a->DestroySubEndpoints();
        }
        break;
    }
    case 24: {
        // Copy on write and revert of each aspect.
        FbxPropertyTable* table = world.PickTable(in);
        if (table == nullptr) break;
        const int32_t index = world.PickIndex(in, table);
        const int mode = in.Pick(3);
        switch (in.Pick(3)) {
        case 0: {
            FbxPropertyDefinition* definition = table->AccessDefinition(index, mode);
            // After an access with mode 0 the definition handed out must be the very object the
            // table now reads, or changes made through it would not show in the table.
            if (mode == 0 && definition != nullptr) KERNEL_CHECK(definition == table->GetDefinition(index));
            break;
        }
        case 1:
            table->AccessValue(index, mode);
            break;
        default:
            table->AccessFlags(index, mode);
        }
        break;
    }
    case 25: {
        // Paths walk one child per part.
        FbxPropertyTable* table = world.PickTable(in);
        if (table == nullptr) break;
        const int32_t first = table->FindChild(0, kNames[in.Pick(6)], nullptr, true);
        if (first < 0) break;
        const char* second = kNames[in.Pick(6)];
        char path[64];
        // A path must give the same answer as one exact child search per part. The names have at
        // most five letters, so "Alpha|Gamma" needs 12 bytes with its closing zero and fits.
        std::snprintf(path, sizeof(path), "%s|%s", table->GetName(first), second);
        KERNEL_CHECK(table->FindByPath(0, path, nullptr, true, "|") == table->FindChild(first, second, nullptr, true));
        double reference = 0;
        table->GetReferenceValue(first, &reference, kFbxDoubleType);
        break;
    }
    default: {
        // A view of a view.
        FbxConnectionEndpoint* a = world.endpoints[in.Pick(kEndpointSlots)];
        if (a == nullptr) break;
        FbxConnectionEndpoint* sub = a->GetSubEndpoint(world.filters[in.Pick(4)]);
        if (sub != nullptr && in.Pick(2) == 0) sub->GetSubEndpoint(world.filters[in.Pick(4)]);
        break;
    }
    }
}

void CheckWorld(World& world)
{
    for (FbxPropertyTable* table : world.tables)
        if (table != nullptr) CheckTable(world, table);
    for (FbxConnectionEndpoint* endpoint : world.endpoints)
        if (endpoint != nullptr) CheckEndpoint(endpoint);
}

// The same bytes as a workout of one long source list: a hub with two views
// and up to 100 distinct leaf endpoints (so the list is long enough to be
// indexed), connected at chosen positions, disconnected by endpoint, from
// either end or by discarding the leaf, and moved; the hub's list must equal a
// plain model after every step and each view must hold exactly the model's
// entries its filter accepts.
void ListOps(const uint8_t* data, size_t size, KernelFilter* filters)
{
    struct Item {
        FbxConnectionEndpoint* endpoint;
        int type;
    };
    Input in(data, size);
    const int leafCount = 40 + in.Pick(61);
    std::vector<FbxConnectionEndpoint*> leaves(size_t(leafCount), nullptr);
    for (int i = 0; i < leafCount; ++i)
        leaves[size_t(i)] = FbxConnectionEndpoint::Create(reinterpret_cast<void*>(uintptr_t(i + 1)));
    FbxConnectionEndpoint* hub = FbxConnectionEndpoint::Create(nullptr);
    // The views are made while the hub is still empty, so their entries come from keeping up with
    // each change. View 0 goes by the endpoint alone; view 1, of kind 2, also turns down odd
    // types.
    FbxConnectionEndpoint* views[2] = {hub->GetSubEndpoint(&filters[0]), hub->GetSubEndpoint(&filters[2])};
    KernelFilter* viewFilters[2] = {&filters[0], &filters[2]};
    std::vector<Item> model;
    auto firstOf = [&model](const FbxConnectionEndpoint* endpoint) {
        for (size_t k = 0; k < model.size(); ++k)
            if (model[k].endpoint == endpoint) return int(k);
        return -1;
    };
    // A few hundred connects first, so that the list grows long.
    for (int i = 0; i < 3 * leafCount; ++i) {
        FbxConnectionEndpoint* leaf = leaves[size_t(i % leafCount)];
        // Each leaf is offered three times, with types 0, 1 and 2: with 40 leaves, i = 85 is leaf
        // 5 with type 2. The model takes in only what Connect accepted, so a refusal does not
        // upset the comparison.
        const int type = i / leafCount;
        if (FbxConnectionEndpoint::Connect(leaf, hub, type)) model.push_back(Item{leaf, type});
    }
    for (int steps = 0; in.More() && steps < 2000; ++steps) {
        const int op = in.Pick(6);
        const int which = in.Pick(leafCount);
        FbxConnectionEndpoint* leaf = leaves[size_t(which)];
        const int count = int(model.size());
        switch (op) {
        case 0: {
            const int before = in.Pick(count + 1);
            const int type = in.Pick(4);
            // Inserted before the first entry of the endpoint found at `before`.
            const int at = before < count ? firstOf(model[size_t(before)].endpoint) : count;
            // For sources A, B, A and before = 2, the endpoint found is A, whose first entry is at
            // 0, so the new entry goes to 0, not 2. A before equal to count appends. The place is
            // worked out ahead of the insert because it refers to the old order.
            if (FbxConnectionEndpoint::ConnectAt(leaf, 0, hub, before, type))
                model.insert(model.begin() + at, Item{leaf, type});
            break;
        }
        case 1: {
            const int at = firstOf(leaf);
            KERNEL_CHECK(hub->DisconnectSource(leaf) == (at >= 0));
            if (at >= 0) model.erase(model.begin() + at);
            break;
        }
        case 2:
        case 3: {
            if (count == 0) break;
            FbxConnectionEndpoint* end = model[op == 2 ? 0 : size_t(count - 1)].endpoint;
            const int at = firstOf(end);
            // The position picks the endpoint, not the entry. With A, B, A the last position is 2
            // and names A, but the entry that goes is the first A, at 0, and the model does the
            // same.
            KERNEL_CHECK(hub->DisconnectSourceAt(op == 2 ? 0 : count - 1));
            model.erase(model.begin() + at);
            break;
        }
        case 4: {
            // The leaf goes silently and comes back new.
            leaf->DiscardConnections();
            FbxConnectionEndpoint::Destroy(leaf);
            std::vector<Item> kept;
            for (const Item& item : model)
                if (item.endpoint != leaf) kept.push_back(item);
            model.swap(kept);
            // The new leaf gets the old owner number, so the filters judge it as they did the one
            // before. It has no connections until step 0 picks it again.
            leaves[size_t(which)] = FbxConnectionEndpoint::Create(reinterpret_cast<void*>(uintptr_t(which + 1)));
            break;
        }
        default: {
            const int from = in.Pick(count + 1);
            const int to = in.Pick(count + 1);
            // The target position counts in the list after the entry was taken out: moving 0 to 2
            // in A, B, C, D gives B, C, A, D. Either pick may equal count, and the call has to
            // return false then, as the model is indexed here without a test of its own.
            if (hub->MoveSourceToIndex(from, to)) {
                const Item item = model[size_t(from)];
                model.erase(model.begin() + from);
                model.insert(model.begin() + to, item);
            }
        }
        }
        KERNEL_CHECK(hub->GetSourceCount() == int(model.size()));
        for (size_t k = 0; k < model.size(); ++k) {
            KERNEL_CHECK(hub->GetSource(int(k)) == model[k].endpoint);
            KERNEL_CHECK(hub->GetSourceType(int(k)) == model[k].type);
        }
        // Reads the leaf from leaves again, because step 4 may have replaced it and the local
        // pointer would then name the destroyed one.
        KERNEL_CHECK(hub->FindSourceIndex(leaves[size_t(which)]) == firstOf(leaves[size_t(which)]));
        for (int v = 0; v < 2; ++v) {
            // k counts the model entries that the filter takes, which makes it the expected
            // position in the view. The count test after the loop catches entries the view holds
            // beyond those.
            int k = 0;
            for (const Item& item : model) {
                if (!viewFilters[v]->AcceptsConnection(item.endpoint, item.type)) continue;
                if (!(views[v]->GetSource(k) == item.endpoint && views[v]->GetSourceType(k) == item.type))
                    std::fprintf(stderr, "step %d op %d view %d k %d count %d\n", steps, op, v, k, int(model.size()));
                KERNEL_CHECK(views[v]->GetSource(k) == item.endpoint && views[v]->GetSourceType(k) == item.type);
                ++k;
            }
            KERNEL_CHECK(views[v]->GetSourceCount() == k);
        }
        // CheckEndpoint goes through the whole list for each two-way source, so its cost grows
        // with the square of the length: 300 entries mean at least 90,000 comparisons. In the
        // steps between, the hub is held to the model alone.
        if (steps % 16 == 0) CheckEndpoint(hub);
    }
    // Half the leaves discard (the hub loses their entries silently), then the hub goes with events.
    for (int i = 0; i < leafCount; i += 2) {
        leaves[size_t(i)]->DiscardConnections();
        FbxConnectionEndpoint::Destroy(leaves[size_t(i)]);
        leaves[size_t(i)] = nullptr;
    }
    CheckEndpoint(hub);
    FbxConnectionEndpoint::Destroy(hub);
    for (FbxConnectionEndpoint* leaf : leaves) {
        if (leaf == nullptr) continue;
        // The leaves left here may still have been connected when the hub was destroyed, so this
        // demands that destroying the hub clears the other end too.
        KERNEL_CHECK(leaf->GetDestinationCount() == 0);
        FbxConnectionEndpoint::Destroy(leaf);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KernelFilter filters[4] = {KernelFilter(0), KernelFilter(1), KernelFilter(2), KernelFilter(3)};
    World world;
    for (int i = 0; i < 4; ++i) world.filters[i] = &filters[i];
    world.dataType = FbxPropertyTable::ConstructRoot("KernelVector", kFbxDouble3Type);
    world.dataType->AddPropertyOfBasicType(0, "X", kFbxDoubleType);
    world.dataType->AddPropertyOfBasicType(0, "Y", kFbxDoubleType);

    Input in(data, size);
    // Each step uses at least the byte that picks the operation, so the loop ends with the input
    // or after 2000 steps.
    for (int steps = 0; in.More() && steps < 2000; ++steps) {
        Step(world, in);
        CheckWorld(world);
    }

    for (int slot = 0; slot < kTableSlots; ++slot) world.DestroyTable(slot);
    for (FbxConnectionEndpoint*& endpoint : world.endpoints) {
        FbxConnectionEndpoint::Destroy(endpoint);
        endpoint = nullptr;
    }
    // Goes after the tables, whose properties from step 4 were made from this type.
    world.dataType->Destroy();

    // Both calls read the same bytes again from the start, each with a reader of its own, and
    // share no tables, endpoints or objects with the steps above.
    ListOps(data, size, filters);
    FbxKernelObjectOps(data, size);
    return 0;
}
