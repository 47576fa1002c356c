// Property tables: templates built by the first instance and promoted,
// copy on write with check-equal writes, flags over templates, a template
// destroyed under its instances, index counters shared by families, the name
// cache changing no look-up, interned names, enum lists, connections between tables; the flag
// sets and value blocks under them.

#include "sdk/fbx/core/FbxNameSymbol.h"
#include "sdk/fbx/core/FbxPropertyFlagSet.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/core/FbxValueConvert.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

double PtDouble(FbxPropertyTable* table, int32_t index)
{
    double value = -1.0;
    EXPECT_TRUE(table->GetValue(index, &value, kFbxDoubleType));
    return value;
}

bool PtHasLocal(FbxPropertyTable* table, int32_t index)
{
    FbxPropertyTable* holder = nullptr;
    return table->FindEntry(index, &holder) != nullptr && holder == table;
}

TEST(FbxPropertyFlagSet, BitsMasksAndResolve)
{
    FbxPropertyFlagSet flags(0x6, 0);
    flags.SetBits(0x3, 0x1);
    EXPECT_EQ(flags.GetValues(), 0x5u);
    EXPECT_EQ(flags.GetSetMask(), 0x3u);
    EXPECT_EQ(flags.Resolve(0xF0), 0xF5u);

    FbxPropertyFlagSet cleared;
    cleared.SetFlag(0x4, false);
    EXPECT_FALSE(cleared.IsInherited(0x4));
    EXPECT_EQ(cleared.Resolve(0xFF) & 0x4, 0u);

    FbxPropertyFlagSet kept;
    kept.SetFlag(0x4, true);
    kept.MarkInherited(0x4);
    EXPECT_TRUE(kept.IsInherited(0x4));
    EXPECT_EQ(kept.Resolve(0) & 0x4, 0x4u);

    EXPECT_EQ(FbxPropertyFlagSet(0x9), FbxPropertyFlagSet(0x9, 0x9));
    EXPECT_TRUE(FbxPropertyFlagSet(0x9).EqualUnder(FbxPropertyFlagSet(0x1), 0x1));
    EXPECT_FALSE(FbxPropertyFlagSet(0x9).EqualUnder(FbxPropertyFlagSet(0x1), 0x8));
}

TEST(FbxPropertyValueBlock, StorageConversionAndCounts)
{
    FbxPropertyValueBlock* none = FbxPropertyValueBlock::Create(nullptr, kFbxUndefinedType);
    ASSERT_NE(none, nullptr);
    int32_t out = 0;
    EXPECT_FALSE(none->GetValue(&out, kFbxInt32Type));
    EXPECT_FALSE(none->SetValue(&out, kFbxInt32Type));
    FbxPropertyValueBlock::Delete(none);

    const double initial = 2.75;
    FbxPropertyValueBlock* block = FbxPropertyValueBlock::Create(&initial, kFbxDoubleType);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetRefCount(), 0);
    EXPECT_EQ(block->GetValueSize(), sizeof(double));
    EXPECT_EQ(block->GetComponentCount(), 1);
    ASSERT_TRUE(block->GetValue(&out, kFbxInt32Type));
    EXPECT_EQ(out, 2);
    FbxPropertyValueBlock* copy = block->Clone();
    const int32_t seven = 7;
    ASSERT_TRUE(copy->SetValue(&seven, kFbxInt32Type));
    double read = 0;
    ASSERT_TRUE(block->GetValue(&read, kFbxDoubleType));
    EXPECT_EQ(read, 2.75);
    EXPECT_TRUE(copy->EqualsValue(&seven, kFbxInt32Type));
    copy->AddRef();
    copy->AddRef();
    copy->Release();
    EXPECT_EQ(copy->GetRefCount(), 1);
    copy->Release(); // freed once
    block->AddRef();
    block->Release();

    // References always start empty.
    void* pointer = &read;
    FbxPropertyValueBlock* reference = FbxPropertyValueBlock::Create(&pointer, kFbxReferenceType);
    FbxPropertyValueBlock::Delete(reference);
}

// A class template built the way the first object of a class builds it: the
// object's table instantiates a fresh template, declares its properties with
// the name cache on and promotes them into the template.
struct PtClass {
    FbxPropertyTable* templ = nullptr;
    FbxPropertyTable* first = nullptr;
    int32_t size = -1, color = -1, red = -1, mode = -1;

    PtClass()
    {
        templ = FbxPropertyTable::ConstructRoot("PtThing", 0);
        first = FbxPropertyTable::ConstructInstance(templ);
        first->BeginNameCache();
        size = first->AddPropertyOfBasicType(0, "Size", kFbxDoubleType);
        color = first->AddPropertyOfBasicType(0, "Color", kFbxDouble3Type);
        red = first->AddPropertyOfBasicType(color, "Red", kFbxDoubleType);
        mode = first->AddPropertyOfBasicType(0, "Mode", kFbxEnumType);
        const double one = 1.5;
        first->SetValue(size, &one, kFbxDoubleType, false);
        first->SetFlag(size, 0x2, true, true);
        first->SetLabel(size, "Size label");
        first->AddEnumValue(mode, "Off");
        first->AddEnumValue(mode, "On");
        first->EndNameCache();
        first->PromoteToReference();
    }
    ~PtClass()
    {
        if (first != nullptr) first->Destroy();
        if (templ != nullptr) templ->Destroy();
    }
};

TEST(FbxPropertyTable, FirstInstanceBuildsAndPromotesTheTemplate)
{
    PtClass cls;
    // Everything moved into the template; the first table holds nothing local.
    for (int32_t index : {0, cls.size, cls.color, cls.red, cls.mode}) {
        EXPECT_FALSE(PtHasLocal(cls.first, index)) << index;
        EXPECT_TRUE(PtHasLocal(cls.templ, index)) << index;
    }
    EXPECT_STREQ(cls.templ->GetName(cls.size), "Size");
    EXPECT_STREQ(cls.templ->GetLabel(cls.size), "Size label");
    EXPECT_EQ(PtDouble(cls.templ, cls.size), 1.5);
    EXPECT_EQ(cls.templ->GetEffectiveFlags(cls.size) & 0x2, 0x2u);
    EXPECT_EQ(cls.templ->GetParent(cls.red), cls.color);
    EXPECT_EQ(cls.templ->GetEnumCount(cls.mode), 2);

    // A second object instantiates the template and sees the same.
    FbxPropertyTable* second = FbxPropertyTable::ConstructInstance(cls.templ);
    EXPECT_EQ(second->GetIndexEnd(), cls.templ->GetIndexEnd());
    EXPECT_EQ(PtDouble(second, cls.size), 1.5);
    EXPECT_EQ(second->FindChild(cls.color, "Red", nullptr, true), cls.red);
    EXPECT_EQ(second->FindByPath(0, "Color|Red", nullptr, true, "|"), cls.red);
    EXPECT_EQ(second->FindByPath(0, "color|RED", nullptr, false, "|"), cls.red);
    EXPECT_EQ(second->FindByPath(0, "Color|Blue", nullptr, true, "|"), -1);

    // Iteration never yields the root; the children of the root in order.
    std::vector<int32_t> seen;
    for (int32_t index = second->GetNextIndex(-1); index != -1; index = second->GetNextIndex(index))
        seen.push_back(index);
    EXPECT_EQ(seen, (std::vector<int32_t>{cls.size, cls.color, cls.red, cls.mode}));
    std::vector<int32_t> children;
    for (int32_t c = second->GetFirstChild(0); c != -1; c = second->GetNextSibling(c)) children.push_back(c);
    EXPECT_EQ(children, (std::vector<int32_t>{cls.size, cls.color, cls.mode}));
    EXPECT_EQ(second->GetFirstDescendant(cls.color), cls.red);
    EXPECT_TRUE(second->IsDescendant(cls.red, cls.color));
    EXPECT_FALSE(second->IsDescendant(cls.size, cls.color));

    // Promotion needs a reference table.
    EXPECT_FALSE(cls.templ->PromoteToReference());
    EXPECT_FALSE(FbxPropertyRef(cls.templ, 1).PromoteToReference());
    second->Destroy();
}

TEST(FbxPropertyTable, CopyOnWriteAndCheckEqualWrites)
{
    PtClass cls;
    FbxPropertyTable* object = FbxPropertyTable::ConstructInstance(cls.templ);

    // The inherited value written again with the check: false, nothing made.
    const double same = 1.5;
    EXPECT_FALSE(object->SetValue(cls.size, &same, kFbxDoubleType, true));
    EXPECT_FALSE(PtHasLocal(object, cls.size));
    EXPECT_TRUE(object->GetValueInheritType(cls.size, false));

    // A different value: a local copy; the template keeps its own.
    const double other = 4.0;
    EXPECT_TRUE(object->SetValue(cls.size, &other, kFbxDoubleType, true));
    EXPECT_TRUE(PtHasLocal(object, cls.size));
    EXPECT_EQ(PtDouble(object, cls.size), 4.0);
    EXPECT_EQ(PtDouble(cls.templ, cls.size), 1.5);
    EXPECT_FALSE(object->GetValueInheritType(cls.size, false));
    EXPECT_TRUE(object->GetReferenceValue(cls.size, nullptr, kFbxDoubleType) == false);
    double reference = 0;
    EXPECT_TRUE(object->GetReferenceValue(cls.size, &reference, kFbxDoubleType));
    EXPECT_EQ(reference, 1.5);

    // Writing the template's value back with the check reverts: no local entry.
    EXPECT_TRUE(object->SetValue(cls.size, &same, kFbxDoubleType, true));
    EXPECT_FALSE(PtHasLocal(object, cls.size));

    // Inherit states: 0 localises, 1 reverts, 2 is refused.
    EXPECT_TRUE(object->SetValueInheritType(cls.size, 0));
    EXPECT_TRUE(PtHasLocal(object, cls.size));
    EXPECT_TRUE(object->SetValueInheritType(cls.size, 1));
    EXPECT_FALSE(PtHasLocal(object, cls.size));
    EXPECT_FALSE(object->SetValueInheritType(cls.size, 2));

    // Flags over the template: an equal write changes nothing, a different one
    // is local, and setting it back to the template's state reverts it.
    EXPECT_TRUE(object->SetFlag(cls.size, 0x2, true, true));
    EXPECT_FALSE(PtHasLocal(object, cls.size));
    EXPECT_TRUE(object->SetFlag(cls.size, 0x2, false, true));
    EXPECT_EQ(object->GetEffectiveFlags(cls.size) & 0x2, 0u);
    EXPECT_EQ(object->GetFlagInheritType(cls.size, 0x2, false), 0);
    EXPECT_EQ(cls.templ->GetEffectiveFlags(cls.size) & 0x2, 0x2u);
    EXPECT_TRUE(object->SetFlag(cls.size, 0x2, true, true));
    EXPECT_EQ(object->GetFlagInheritType(cls.size, 0x2, false), 1);
    EXPECT_FALSE(PtHasLocal(object, cls.size));
    EXPECT_TRUE(object->SetFlagInheritType(cls.size, 0x10, 0));
    EXPECT_EQ(object->GetFlagInheritType(cls.size, 0x10, false), 0);
    EXPECT_TRUE(object->SetFlagInheritType(cls.size, 0x10, 1));
    EXPECT_FALSE(PtHasLocal(object, cls.size));

    // Limits and labels live on the shared definition.
    const double low = -2.0;
    EXPECT_TRUE(object->SetLimit(cls.size, 0, &low, kFbxDoubleType));
    EXPECT_TRUE(cls.templ->HasLimit(cls.size, 0));
    int32_t lowInt = 0;
    EXPECT_TRUE(cls.templ->GetLimit(cls.size, 0, &lowInt, kFbxInt32Type));
    EXPECT_EQ(lowInt, -2);
    EXPECT_FALSE(object->HasLimit(cls.size, 2));
    EXPECT_FALSE(object->SetLimit(cls.size, 4, &low, kFbxDoubleType));
    object->Destroy();
}

TEST(FbxPropertyTable, TemplateDestroyedUnderItsInstances)
{
    PtClass cls;
    FbxPropertyTable* a = FbxPropertyTable::ConstructInstance(cls.templ);
    FbxPropertyTable* b = FbxPropertyTable::ConstructInstance(cls.templ);
    const double local = 9.0;
    ASSERT_TRUE(a->SetValue(cls.size, &local, kFbxDoubleType, false));
    ASSERT_TRUE(b->SetFlag(cls.size, 0x40, true, true));
    const double limit = 3.0;
    ASSERT_TRUE(cls.templ->SetLimit(cls.size, 2, &limit, kFbxDoubleType));
    EXPECT_EQ(cls.templ->GetInstanceCount(), 3);

    cls.templ->Destroy();
    cls.templ = nullptr;
    for (FbxPropertyTable* table : {a, b, cls.first}) {
        EXPECT_EQ(table->GetReferenceTable(), nullptr);
        EXPECT_STREQ(table->GetName(cls.size), "Size");
        EXPECT_STREQ(table->GetLabel(cls.size), "Size label");
        EXPECT_EQ(table->GetEnumCount(cls.mode), 2);
        EXPECT_TRUE(table->HasLimit(cls.size, 2));
        EXPECT_EQ(table->GetEffectiveFlags(cls.size) & 0x2, 0x2u);
        EXPECT_EQ(table->FindChild(0, "Color", nullptr, true), cls.color);
        EXPECT_EQ(table->GetParent(cls.red), cls.color);
    }
    EXPECT_EQ(PtDouble(a, cls.size), 9.0);
    EXPECT_EQ(PtDouble(b, cls.size), 1.5);
    EXPECT_EQ(b->GetEffectiveFlags(cls.size) & 0x40, 0x40u);
    EXPECT_EQ(a->GetEffectiveFlags(cls.size) & 0x40, 0u);
    // The copies are each table's own.
    const double two = 2.0;
    ASSERT_TRUE(b->SetValue(cls.size, &two, kFbxDoubleType, false));
    EXPECT_EQ(PtDouble(cls.first, cls.size), 1.5);
    a->Destroy();
    b->Destroy();
}

TEST(FbxPropertyTable, FamiliesShareOneIndexCounter)
{
    FbxPropertyTable* root = FbxPropertyTable::ConstructRoot("PtRoot", 0);
    FbxPropertyTable* i1 = FbxPropertyTable::ConstructInstance(root);
    FbxPropertyTable* i2 = FbxPropertyTable::ConstructInstance(i1);
    FbxPropertyTable* i3 = FbxPropertyTable::ConstructInstance(root);
    EXPECT_EQ(i2->FindEntry(0) != nullptr, true);
    EXPECT_EQ(i2->GetIndexEnd(), 1);
    std::set<int32_t> indexes;
    int added = 0;
    for (int round = 0; round < 5; ++round) {
        for (FbxPropertyTable* table : {root, i1, i2, i3}) {
            const int32_t index = table->AddPropertyOfBasicType(0, "P", kFbxInt32Type);
            ASSERT_GT(index, 0);
            indexes.insert(index);
            ++added;
        }
    }
    EXPECT_EQ(int(indexes.size()), added);
    // An instance sees its chain, not its siblings'.
    const int32_t inI3 = i3->AddPropertyOfBasicType(0, "S", kFbxInt32Type);
    EXPECT_EQ(i2->FindEntry(inI3), nullptr);
    EXPECT_EQ(i3->GetIndexEnd(), inI3 + 1);
    EXPECT_LT(i2->GetIndexEnd(), inI3 + 1);
    // A property shared through the chain cannot be removed through one instance, inherited or overridden there:
    // the template and every other instance keep it. An instance's own property and the template's go.
    const int32_t inRoot = root->AddPropertyOfBasicType(0, "Q", kFbxInt32Type);
    FbxPropertyRef through(i2, inRoot);
    EXPECT_FALSE(FbxPropertyTable::RemoveProperty(through));
    EXPECT_TRUE(through.IsValid());
    const int32_t seven = 7;
    ASSERT_TRUE(i1->SetValue(inRoot, &seven, kFbxInt32Type, false));
    ASSERT_FALSE(i1->GetValueInheritType(inRoot, false));
    FbxPropertyRef overridden(i1, inRoot);
    EXPECT_FALSE(overridden.Destroy());
    for (FbxPropertyTable* table : {root, i1, i2, i3}) EXPECT_NE(table->FindEntry(inRoot), nullptr);
    FbxPropertyRef own(i3, inI3);
    EXPECT_TRUE(own.Destroy());
    EXPECT_EQ(i3->FindEntry(inI3), nullptr);
    FbxPropertyRef atTemplate(root, inRoot);
    EXPECT_TRUE(FbxPropertyTable::RemoveProperty(atTemplate));
    EXPECT_FALSE(atTemplate.IsValid());
    EXPECT_EQ(root->FindEntry(inRoot), nullptr);
    EXPECT_EQ(i3->FindEntry(inRoot), nullptr);
    FbxPropertyRef gone(i3, inRoot);
    EXPECT_FALSE(gone.Destroy());
    // The counter outlives the root while its family lives.
    root->Destroy();
    EXPECT_GT(i3->AddPropertyOfBasicType(0, "R", kFbxInt32Type), inRoot);
    i2->Destroy();
    i1->Destroy();
    i3->Destroy();
}

// A property's first child, wherever in the chain the child was added and however long after its parent: added
// later to a leaf of the template (seen by its instances), to an instance's own or inherited leaf (seen by that
// instance and those below it only), and none under a leaf nothing was ever added to.
TEST(FbxPropertyTable, FirstChildFoundWhereverItWasAdded)
{
    FbxPropertyTable* root = FbxPropertyTable::ConstructRoot("PcRoot", 0);
    FbxPropertyTable* instance = FbxPropertyTable::ConstructInstance(root);
    FbxPropertyTable* deeper = FbxPropertyTable::ConstructInstance(instance);
    std::vector<int32_t> leaves;
    for (int n = 0; n < 40; ++n) leaves.push_back(root->AddPropertyOfBasicType(0, "L", kFbxInt32Type));
    for (FbxPropertyTable* table : {root, instance, deeper}) EXPECT_EQ(table->GetFirstChild(leaves[3]), -1);
    const int32_t inTemplate = root->AddPropertyOfBasicType(leaves[3], "T", kFbxInt32Type);
    const int32_t onInherited = instance->AddPropertyOfBasicType(leaves[5], "I", kFbxInt32Type);
    const int32_t own = deeper->AddPropertyOfBasicType(0, "O", kFbxInt32Type);
    const int32_t onOwn = deeper->AddPropertyOfBasicType(own, "C", kFbxInt32Type);
    struct Row {
        FbxPropertyTable* table;
        int32_t parent;
        int32_t child;
    } rows[] = {{root, leaves[3], inTemplate},   {instance, leaves[3], inTemplate}, {deeper, leaves[3], inTemplate},
                {root, leaves[5], -1},           {instance, leaves[5], onInherited}, {deeper, leaves[5], onInherited},
                {deeper, own, onOwn},            {deeper, leaves[39], -1},           {deeper, inTemplate, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.parent);
        EXPECT_EQ(row.table->GetFirstChild(row.parent), row.child);
    }
    deeper->Destroy();
    instance->Destroy();
    root->Destroy();
}

TEST(FbxPropertyTable, NameCacheChangesNoLookUp)
{
    FbxPropertyTable* base = FbxPropertyTable::ConstructRoot("PtNames", 0);
    const char* names[] = {"Alpha", "alpha", "Beta", "Gamma", "Beta", "Delta"};
    std::vector<int32_t> top;
    for (const char* name : names) top.push_back(base->AddPropertyOfBasicType(0, name, kFbxInt32Type));
    const int32_t nested = base->AddPropertyOfBasicType(top[2], "Alpha", kFbxInt32Type);
    FbxPropertyTable* table = FbxPropertyTable::ConstructInstance(base);
    table->AddPropertyOfBasicType(0, "Epsilon", kFbxInt32Type);
    (void)nested;

    struct Query {
        int32_t parent;
        const char* name;
        bool caseSensitive;
    };
    const Query queries[] = {{0, "Alpha", true},      {0, "alpha", true},       {0, "ALPHA", true},
                             {0, "ALPHA", false},     {0, "beta", false},       {0, "Beta", true},
                             {top[2], "Alpha", true}, {top[2], "alpha", false}, {0, "Epsilon", true},
                             {0, "Zeta", true},       {0, "zeta", false},       {top[5], "Alpha", true}};
    auto run = [&] {
        std::vector<int32_t> answers;
        for (const Query& q : queries) answers.push_back(table->FindChild(q.parent, q.name, nullptr, q.caseSensitive));
        answers.push_back(table->FindByPath(0, "beta|ALPHA", nullptr, false, "|"));
        return answers;
    };
    const std::vector<int32_t> uncached = run();
    EXPECT_EQ(uncached[0], top[0]);
    EXPECT_EQ(uncached[1], top[1]);
    EXPECT_EQ(uncached[2], -1);
    EXPECT_EQ(uncached[3], top[0]);
    EXPECT_EQ(uncached[5], top[2]);

    table->BeginNameCache();
    EXPECT_TRUE(table->IsNameCacheActive());
    EXPECT_EQ(run(), uncached);
    // Properties added while the cache is on, here and in the reference, are found.
    const int32_t late = table->AddPropertyOfBasicType(0, "Zeta", kFbxInt32Type);
    const int32_t lateBase = base->AddPropertyOfBasicType(0, "Eta", kFbxInt32Type);
    EXPECT_EQ(table->FindChild(0, "Zeta", nullptr, true), late);
    EXPECT_EQ(table->FindChild(0, "Eta", nullptr, true), lateBase);
    // A removed property is not found through a stale cache entry; one shared with the template stays.
    FbxPropertyRef removed(table, late);
    ASSERT_TRUE(FbxPropertyTable::RemoveProperty(removed));
    EXPECT_EQ(table->FindChild(0, "Zeta", nullptr, true), -1);
    FbxPropertyRef shared(table, top[3]);
    EXPECT_FALSE(FbxPropertyTable::RemoveProperty(shared));
    EXPECT_EQ(table->FindChild(0, "Gamma", nullptr, true), top[3]);
    // Nested brackets keep the cache until the last end.
    table->BeginNameCache();
    table->EndNameCache();
    EXPECT_TRUE(table->IsNameCacheActive());
    const std::vector<int32_t> cached = run();
    table->EndNameCache();
    EXPECT_FALSE(table->IsNameCacheActive());
    EXPECT_EQ(run(), cached);
    table->Destroy();
    base->Destroy();
}

TEST(FbxPropertyTable, DataTypesEnumsAndReferences)
{
    // A data type with two children; a property of that type gets them expanded.
    FbxPropertyTable* vec = FbxPropertyTable::ConstructRoot("PtVec", kFbxDouble3Type);
    vec->AddPropertyOfBasicType(0, "X", kFbxDoubleType);
    vec->AddPropertyOfBasicType(0, "Y", kFbxDoubleType);
    FbxPropertyTable* derived = FbxPropertyTable::ConstructRootOfType("PtVecDerived", vec);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->GetBasicType(0), kFbxDouble3Type);
    EXPECT_EQ(derived->GetDataType(0), vec);
    EXPECT_NE(derived->FindChild(0, "Y", nullptr, true), -1);

    FbxPropertyRef root = FbxPropertyRef::CreateRoot("PtHost", 0);
    FbxPropertyRef child = root.CreateChild("Pos", FbxPropertyRef(derived, 0));
    ASSERT_TRUE(child.IsValid());
    EXPECT_EQ(child.GetBasicType(), kFbxDouble3Type);
    EXPECT_EQ(child.GetDataTypeTable(), FbxPropertyRef(derived, 0));
    FbxPropertyRef x = child.FindChild("X", FbxPropertyRef(), true);
    EXPECT_TRUE(x.IsChildOf(child));
    EXPECT_TRUE(x.IsDescendantOf(root));
    EXPECT_EQ(child.FindByPath("Y", FbxPropertyRef(), true, nullptr), child.FindChild("Y", FbxPropertyRef(), true));

    // A type containing itself expands a bounded number of levels.
    FbxPropertyRef selfChild = FbxPropertyRef(vec, 0).CreateChild("Self", FbxPropertyRef(vec, 0));
    EXPECT_TRUE(selfChild.IsValid());
    EXPECT_TRUE(FbxPropertyRef(vec, 0).CreateChild("Again", FbxPropertyRef(vec, 0)).IsValid());

    // Enums: an existing name refused for 17, appended for -17.
    FbxPropertyRef mode = root.CreateChild("Mode", FbxPropertyRef());
    EXPECT_EQ(mode.AddEnumValue("A"), -1); // basic type 0 has no list
    const int32_t modeIndex = root.GetTable()->AddPropertyOfBasicType(0, "Mode17", kFbxEnumType);
    const int32_t listIndex = root.GetTable()->AddPropertyOfBasicType(0, "List", kFbxStringListType);
    FbxPropertyRef e(root.GetTable(), modeIndex), l(root.GetTable(), listIndex);
    EXPECT_EQ(e.AddEnumValue("A"), 0);
    EXPECT_EQ(e.AddEnumValue("A"), -1);
    EXPECT_EQ(e.InsertEnumValue(0, "A"), 0);
    EXPECT_EQ(e.InsertEnumValue(0, "B"), 0);
    EXPECT_STREQ(e.GetEnumValue(1), "A");
    EXPECT_EQ(e.SetEnumValue(1, "C"), 1);
    EXPECT_EQ(e.GetEnumValue(5), nullptr);
    EXPECT_TRUE(e.RemoveEnumValue(0));
    EXPECT_STREQ(e.GetEnumValue(0), "C");
    EXPECT_EQ(l.AddEnumValue("A"), 0);
    EXPECT_EQ(l.AddEnumValue("A"), 1);
    EXPECT_EQ(l.GetEnumCount(), 2);

    // Neutral answers of a null reference.
    FbxPropertyRef invalid;
    EXPECT_STREQ(invalid.GetName(), "");
    EXPECT_EQ(invalid.GetEnumValue(0), invalid.GetLabel());
    EXPECT_EQ(invalid.AddEnumValue("A"), -1);
    EXPECT_FALSE(invalid.SetValue(&modeIndex, kFbxInt32Type, false));
    EXPECT_FALSE(invalid.GetFirstChild().IsValid());
    EXPECT_LT(FbxPropertyRef(nullptr, 3), root);

    EXPECT_TRUE(root.Destroy());
    EXPECT_FALSE(root.IsValid());
    derived->Destroy();
    vec->Destroy();
}

// Names are interned: equal names of unrelated tables are one text, which stays valid as long as any table lives,
// with or without a manager; the pool goes with the last table.
TEST(FbxPropertyTable, NamesAreInternedAndLiveWithTheTables)
{
    const bool hadPool = FbxNameSymbol::HasPool();
    FbxPropertyTable* a = FbxPropertyTable::ConstructRoot("PtRoot", kFbxDoubleType);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(FbxNameSymbol::HasPool());
    std::string built = "Pt";
    built += "Shared";
    const int32_t inA = a->AddPropertyOfBasicType(0, built.c_str(), kFbxDoubleType);
    FbxPropertyTable* b = FbxPropertyTable::ConstructRoot("PtOther", kFbxInt32Type);
    const int32_t inB = b->AddPropertyOfBasicType(0, "PtShared", kFbxInt32Type);
    EXPECT_EQ(a->GetName(inA), b->GetName(inB));
    EXPECT_STREQ(a->GetName(inA), "PtShared");
    EXPECT_EQ(a->FindChild(0, "PtShared", nullptr, true), inA);
    EXPECT_EQ(a->FindChild(0, "ptshared", nullptr, false), inA);
    EXPECT_EQ(a->FindChild(0, "PtShare", nullptr, true), -1);

    // An instance outliving its template keeps the shared definitions, names included.
    FbxPropertyTable* instance = FbxPropertyTable::ConstructInstance(a);
    ASSERT_NE(instance, nullptr);
    a->Destroy();
    b->Destroy();
    EXPECT_STREQ(instance->GetName(inA), "PtShared");
    EXPECT_EQ(instance->FindChild(0, "PtShared", nullptr, true), inA);
    instance->Destroy();
    EXPECT_EQ(FbxNameSymbol::HasPool(), hadPool);
}

TEST(FbxPropertyTable, LongChainsEnd)
{
    // 100,000 tables, each instantiating the one before.
    std::vector<FbxPropertyTable*> chain{FbxPropertyTable::ConstructRoot("PtChain", 0)};
    const int32_t size = chain[0]->AddPropertyOfBasicType(0, "Size", kFbxDoubleType);
    const double seven = 7.0;
    ASSERT_TRUE(chain[0]->SetValue(size, &seven, kFbxDoubleType, false));
    for (int i = 1; i < 100000; ++i) chain.push_back(FbxPropertyTable::ConstructInstance(chain.back()));
    EXPECT_EQ(PtDouble(chain.back(), size), 7.0);
    EXPECT_EQ(chain.back()->FindChild(0, "Size", nullptr, true), size);
    EXPECT_TRUE(chain.back()->GetValueInheritType(size, true));
    // The root goes first: the next table takes its own copies and so on.
    for (FbxPropertyTable* table : chain) {
        if (table->GetReferenceTable() == nullptr && table != chain.back()) {
            EXPECT_EQ(PtDouble(table, size), 7.0);
        }
        table->Destroy();
    }

    // Properties nested 100,000 deep.
    FbxPropertyTable* deep = FbxPropertyTable::ConstructRoot("PtDeep", 0);
    int32_t parent = 0;
    for (int i = 0; i < 100000; ++i) parent = deep->AddPropertyOfBasicType(parent, "Level", kFbxInt32Type);
    EXPECT_TRUE(deep->IsDescendant(parent, 1));
    EXPECT_EQ(deep->GetFirstDescendant(parent), -1);
    EXPECT_EQ(deep->FindChild(parent - 1, "Level", nullptr, true), parent);
    deep->Destroy();
}

// Accepts properties named "Wanted".
class PtWantedFilter : public FbxConnectionFilter {
public:
    int GetKind() const override { return 42; }
    bool Accepts(FbxConnectionEndpoint* endpoint) override
    {
        const FbxPropertyRef property = FbxPropertyTable::PropertyOfEndpoint(endpoint);
        return property.IsValid() && std::string(property.GetName()) == "Wanted";
    }
    bool IsSame(FbxConnectionFilter* other) override { return other != nullptr && other->GetKind() == 42; }
};

TEST(FbxPropertyTable, ConnectionsBetweenTables)
{
    PtWantedFilter filter;
    PtClass cls;
    FbxPropertyTable* a = FbxPropertyTable::ConstructInstance(cls.templ);
    FbxPropertyTable* b = FbxPropertyTable::ConstructInstance(cls.templ);
    FbxPropertyTable* c = FbxPropertyTable::ConstructRoot("Wanted", 0);

    ASSERT_TRUE(a->Connect(cls.size, b, cls.color, 6));
    ASSERT_TRUE(c->Connect(0, b, cls.color, 6));
    EXPECT_TRUE(a->IsConnected(cls.size, b, cls.color));
    EXPECT_EQ(b->GetSourceCount(cls.color, nullptr), 2);
    EXPECT_EQ(b->GetSource(cls.color, nullptr, 0), FbxPropertyRef(a, cls.size));
    EXPECT_EQ(a->GetDestination(cls.size, nullptr, 0), FbxPropertyRef(b, cls.color));
    EXPECT_EQ(b->GetSourceCount(cls.color, &filter), 1);
    EXPECT_EQ(b->GetSource(cls.color, &filter, 0), FbxPropertyRef(c, 0));
    // The template and other instances have no endpoint of their own.
    EXPECT_EQ(cls.templ->GetSourceCount(cls.color, nullptr), 0);
    EXPECT_EQ(cls.first->GetSourceCount(cls.color, nullptr), 0);
    // Reorder through the view.
    ASSERT_TRUE(b->MoveSourceToIndex(cls.color, nullptr, 1, 0));
    EXPECT_EQ(b->GetSource(cls.color, nullptr, 0), FbxPropertyRef(c, 0));

    // A connect refused by the endpoint leaves no endpoint behind.
    EXPECT_FALSE(a->Connect(cls.red, a, cls.red, 6));
    EXPECT_EQ(a->GetEndpoint(cls.red), nullptr);
    EXPECT_FALSE(PtHasLocal(a, cls.red));

    b->ClearConnectionCache(cls.color);
    EXPECT_TRUE(a->Disconnect(cls.size, b, cls.color));
    EXPECT_FALSE(a->IsConnected(cls.size, b, cls.color));
    EXPECT_EQ(b->GetSourceCount(cls.color, nullptr), 1);

    // Destroying a table drops its connections at the other ends.
    c->Destroy();
    EXPECT_EQ(b->GetSourceCount(cls.color, nullptr), 0);
    // Released in bulk, endpoints leave the other ends silently: one that lives on keeps working.
    ASSERT_TRUE(a->Connect(cls.size, b, cls.color, 6));
    FbxPropertyTable::SetBulkRelease(true);
    a->Destroy();
    FbxPropertyTable::SetBulkRelease(false);
    EXPECT_EQ(b->GetSourceCount(cls.color, nullptr), 0);
    EXPECT_FALSE(b->GetSource(cls.color, nullptr, 0).IsValid());
    b->Destroy();
}

} // namespace
