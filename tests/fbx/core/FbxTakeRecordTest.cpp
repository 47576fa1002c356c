// Take record: defaults, copies with independent layer entries, self-assignment.

#include "sdk/fbx/core/FbxTakeRecord.h"

#include <gtest/gtest.h>

using namespace Tessarine::fbx;

TEST(FbxTakeRecordTest, NewRecordDefaults)
{
    FbxTakeRecord record;
    EXPECT_TRUE(record.name.IsEmpty());
    EXPECT_TRUE(record.importName.IsEmpty());
    EXPECT_TRUE(record.description.IsEmpty());
    EXPECT_TRUE(record.select);
    EXPECT_EQ(record.localTimeSpan.GetStart().Get(), 0);
    EXPECT_EQ(record.localTimeSpan.GetStop().Get(), 0);
    EXPECT_EQ(record.referenceTimeSpan.GetStop().Get(), 0);
    EXPECT_EQ(record.importOffset.Get(), 0);
    EXPECT_EQ(record.importOffsetMode, 1);
    EXPECT_EQ(record.GetLayerCount(), 0);
    // No layer is current while the list is empty, and asking for an index outside the list gives
    // null.
    EXPECT_EQ(record.currentLayer, -1);
    EXPECT_EQ(record.GetLayer(0), nullptr);
}

// Sets the source to values that differ from the defaults, so that a checked field missed by a
// copy would still show its default. Copy construction and assignment then go through the same
// checks.
TEST(FbxTakeRecordTest, CopiesOwnTheirLayerEntries)
{
    FbxTakeRecord source;
    source.name = "Take 001";
    source.importName = "Take 001";
    source.description = "walk cycle";
    source.select = false;
    source.localTimeSpan.Set(FbxTickTime(10), FbxTickTime(46186158000));
    source.referenceTimeSpan.Set(FbxTickTime(-5), FbxTickTime(5));
    source.importOffset = FbxTickTime(77);
    source.importOffsetMode = 0;
    // AddLayer() answers the index of the new entry.
    EXPECT_EQ(source.AddLayer("Base", 1), 0);
    EXPECT_EQ(source.AddLayer("Upper", 2), 1);
    // A null name is stored as empty text, as the check on layer 2 at the end shows.
    EXPECT_EQ(source.AddLayer(nullptr, 3), 2);
    source.currentLayer = 1;

    FbxTakeRecord copy(source);
    FbxTakeRecord assigned;
    // Has to disappear in the assignment, or the layer count would be 4 instead of 3.
    assigned.AddLayer("stale", 9);
    assigned = source;
    for (const FbxTakeRecord* record : {&copy, &assigned}) {
        EXPECT_STREQ(record->name.GetChars(), "Take 001");
        EXPECT_STREQ(record->description.GetChars(), "walk cycle");
        EXPECT_FALSE(record->select);
        EXPECT_EQ(record->localTimeSpan, source.localTimeSpan);
        EXPECT_EQ(record->referenceTimeSpan, source.referenceTimeSpan);
        EXPECT_EQ(record->importOffset.Get(), 77);
        EXPECT_EQ(record->importOffsetMode, 0);
        EXPECT_EQ(record->currentLayer, 1);
        // Fatal on a mismatch, because the loop dereferences the three entries.
        ASSERT_EQ(record->GetLayerCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(record->GetLayer(i), source.GetLayer(i)) << "a copy makes new entries";
            EXPECT_STREQ(record->GetLayer(i)->name.GetChars(), source.GetLayer(i)->name.GetChars());
            EXPECT_EQ(record->GetLayer(i)->value, source.GetLayer(i)->value);
        }
    }
    // Renames an entry and then drops them all: a copy that shared entries would read "changed" or
    // a removed object.
    source.layers[0]->name = "changed";
    source.ClearLayers();
    EXPECT_STREQ(copy.GetLayer(0)->name.GetChars(), "Base");
    EXPECT_STREQ(assigned.GetLayer(0)->name.GetChars(), "Base");

    // Assigns the record to itself; an assignment that cleared its own layers first would have
    // nothing left to copy.
    FbxTakeRecord& alias = assigned;
    assigned = alias;
    EXPECT_EQ(assigned.GetLayerCount(), 3) << "self-assignment changes nothing";
    EXPECT_STREQ(assigned.GetLayer(2)->name.GetChars(), "");
    EXPECT_STREQ(assigned.name.GetChars(), "Take 001");
}
