// Growable value arrays and arrays of owned objects: growth in steps of
// twenty that keeps the stored pointers, swapping, sizing for a count,
// copies that skip empty slots, the object array's file record, and
// operations an array does not support.

#include "values/ValueTestSupport.h"

#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ObjectArrays.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace
{

struct OaItem
{
    int32_t value = 0;
};

// Counts the items it makes and destroys; reads and writes one int32.
class OaItems : public CDynamicObjectArray<OaItem>
{
public:
    ~OaItems() override { FreeAll(); }
    OaItem* CreateElement() override
    {
        ++made;
        return new OaItem;
    }
    void DestroyElement(OaItem** element) override
    {
        ++destroyed;
        delete *element;
        *element = nullptr;
    }
    OaItem* CloneElement(const OaItem* element, TransArray*) const override
    {
        if (element->value < 0) return nullptr;
        return new OaItem{element->value};
    }
    bool ReadElement(HyperFile& file, OaItem* element, int32_t level) override
    {
        lastLevel = level;
        return file.ReadInt32(element->value);
    }
    bool WriteElement(HyperFile& file, const OaItem* element) const override
    {
        return file.WriteInt32(element->value);
    }

    int32_t made = 0;
    int32_t destroyed = 0;
    int32_t lastLevel = -1;
};

// Records the failures the arrays report.
class OaHost : public Host
{
public:
    void ReportFailure(int32_t line, const char*) override { lines.push_back(line); }
    std::vector<int32_t> lines;
};

} // namespace

// Appending past twenty pointers grows the storage to forty and keeps
// every pointer; growth fills new slots with the fill value when set.
TEST(C4DObjectArrays, GrowthKeepsElements)
{
    CDynArray<OaItem*> pointers;
    std::vector<std::unique_ptr<OaItem>> items;
    for (int32_t i = 0; i < 21; ++i) {
        items.push_back(std::make_unique<OaItem>(OaItem{i}));
        ASSERT_TRUE(pointers.Append(items.back().get()));
        EXPECT_EQ(pointers.GetCapacity(), i < 20 ? 20 : 40) << i;
    }
    for (int32_t i = 0; i < 21; ++i) EXPECT_EQ(pointers[i], items[size_t(i)].get()) << i;

    CDynArray<double> values;
    const double fill = -1.0;
    values.SetFillValue(&fill);
    ASSERT_TRUE(values.Grow(3, 5));
    EXPECT_EQ(values.GetCapacity(), 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(values[i], -1.0);
    // Room enough: nothing changes.
    double* storage = values.GetData();
    ASSERT_TRUE(values.Grow(5));
    EXPECT_EQ(values.GetData(), storage);

    // Sizing for a count discards the contents; zero-filled when asked.
    ASSERT_TRUE(values.Append(4.0));
    ASSERT_TRUE(values.MakeRoom(4, true));
    EXPECT_EQ(values.GetCount(), 0);
    EXPECT_EQ(values.GetData(), storage);
    EXPECT_EQ(values[0], 0.0);
    ASSERT_TRUE(values.MakeRoom(0, false));
    EXPECT_FALSE(values.MakeRoom(-1, false));
}

// Swap exchanges everything: swapping with an empty array empties this one.
TEST(C4DObjectArrays, SwapAndUnsupportedOperations)
{
    CDynArray<double> full;
    ASSERT_TRUE(full.Append(1.0));
    ASSERT_TRUE(full.Append(2.0));
    CDynArray<double> empty;
    full.Swap(empty);
    EXPECT_EQ(full.GetCount(), 0);
    EXPECT_EQ(full.GetCapacity(), 0);
    EXPECT_EQ(full.GetData(), nullptr);
    ASSERT_EQ(empty.GetCount(), 2);
    EXPECT_EQ(empty[1], 2.0);

    OaHost host;
    SetHost(&host);
    EXPECT_EQ(empty.Unsupported4(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(empty.Unsupported3(nullptr, nullptr, nullptr), 0);
    SetHost(nullptr);
    EXPECT_EQ(host.lines, (std::vector<int32_t>{1120, 1127}));
    EXPECT_EQ(empty.GetCount(), 2);
}

// Copies clone the source's elements in order, skipping empty slots; an
// empty source leaves an empty destination; a failing clone fails the copy.
TEST(C4DObjectArrays, CopiesCloneTheElements)
{
    OaItems source;
    for (int32_t value : {1, 2, 3}) ASSERT_TRUE(source.Append(new OaItem{value}));
    delete source.Get(1);
    source.GetPointers()[1] = nullptr;

    OaItems destination;
    ASSERT_TRUE(destination.Append(new OaItem{99}));
    ASSERT_TRUE(source.CopyTo(destination, nullptr, false));
    EXPECT_EQ(destination.destroyed, 1);
    ASSERT_EQ(destination.GetCount(), 2);
    EXPECT_EQ(destination.Get(0)->value, 1);
    EXPECT_EQ(destination.Get(1)->value, 3);
    EXPECT_NE(destination.Get(0), source.Get(0));

    OaItems nothing;
    ASSERT_TRUE(nothing.CopyTo(destination, nullptr, false));
    EXPECT_EQ(destination.GetCount(), 0);
    EXPECT_EQ(destination.destroyed, 3);

    source.Get(2)->value = -1;
    EXPECT_FALSE(source.CopyTo(destination, nullptr, false));
}

// The record: count, element level, each element; reading empties the
// array first, and a short record keeps the elements read before it.
TEST(C4DObjectArrays, FileRecord)
{
    OaItems items;
    for (int32_t value : {5, 6, 7}) ASSERT_TRUE(items.Append(new OaItem{value}));
    const std::vector<uint8_t> bytes = WriteToMemory([&](HyperFile& file) { items.WriteElements(file, 4); });

    OaItems back;
    ASSERT_TRUE(back.Append(new OaItem{1}));
    {
        HyperFile file;
        ASSERT_TRUE(OpenForReading(file, bytes));
        ASSERT_TRUE(back.ReadElements(file, true));
    }
    EXPECT_EQ(back.lastLevel, 4);
    EXPECT_EQ(back.destroyed, 1);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.Get(2)->value, 7);

    const std::vector<uint8_t> shortRecord = WriteToMemory([](HyperFile& file) {
        file.WriteInt32(3);
        file.WriteInt32(0);
        file.WriteInt32(8);
    });
    OaItems partial;
    HyperFile file;
    ASSERT_TRUE(OpenForReading(file, shortRecord));
    EXPECT_FALSE(partial.ReadElements(file, true));
    ASSERT_EQ(partial.GetCount(), 1);
    EXPECT_EQ(partial.Get(0)->value, 8);
    EXPECT_EQ(partial.made - partial.destroyed, 1);
}
