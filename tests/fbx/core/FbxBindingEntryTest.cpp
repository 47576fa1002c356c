// Binding entries: a new entry is empty with the unknown kind on both ends;
// copies and assignments are independent of their source.

#include "sdk/fbx/core/FbxBindingEntry.h"

#include <gtest/gtest.h>

#include <string>

using Tessarine::fbx::FbxBindingEntry;

TEST(FbxBindingEntry, NewEntryIsEmptyOfUnknownKind)
{
    const FbxBindingEntry entry;
    EXPECT_STREQ(entry.GetSource(), "");
    EXPECT_STREQ(entry.GetDestination(), "");
    EXPECT_STREQ(entry.GetSideType(true), "FbxUnknownEntry");
    EXPECT_STREQ(entry.GetSideType(false), "FbxUnknownEntry");
    EXPECT_EQ(entry.GetUserValue(), 0);
}

TEST(FbxBindingEntry, CopiesAreIndependent)
{
    FbxBindingEntry entry;
    entry.SetSourceText("diffuseColor");
    entry.SetDestinationText("Maya|DiffuseColor");
    entry.SetSideType(true, "FbxPropertyEntry");
    entry.SetSideType(false, "FbxSemanticEntry");
    entry.SetUserValue(-7);

    FbxBindingEntry copy(entry);
    FbxBindingEntry assigned;
    assigned = entry;
    for (const FbxBindingEntry* e : {&copy, &assigned}) {
        EXPECT_STREQ(e->GetSource(), "diffuseColor");
        EXPECT_STREQ(e->GetDestination(), "Maya|DiffuseColor");
        EXPECT_STREQ(e->GetSideType(true), "FbxPropertyEntry");
        EXPECT_STREQ(e->GetSideType(false), "FbxSemanticEntry");
        EXPECT_EQ(e->GetUserValue(), -7);
    }

    copy.SetSourceText("specular");
    copy.SetSideType(true, "FbxConstantEntry");
    assigned.SetDestinationText(nullptr);
    EXPECT_STREQ(entry.GetSource(), "diffuseColor");
    EXPECT_STREQ(entry.GetSideType(true), "FbxPropertyEntry");
    EXPECT_STREQ(entry.GetDestination(), "Maya|DiffuseColor");
    EXPECT_STREQ(copy.GetSource(), "specular");
    EXPECT_STREQ(assigned.GetDestination(), "");

    // A null source empties the text, as the text type does.
    entry.SetSourceText(nullptr);
    EXPECT_STREQ(entry.GetSource(), "");
    // Self-assignment keeps the entry.
    FbxBindingEntry& self = copy;
    copy = self;
    EXPECT_STREQ(copy.GetSource(), "specular");
}
