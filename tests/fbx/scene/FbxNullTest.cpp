/*
 * Fills an FbxNull by copying from a second one and then resets it, checking its property rows,
 * attribute type and type flag beforehand. The order matters: eNone and 3.0 differ from the
 * defaults, so the final reset has something to undo.
 */
#include <gtest/gtest.h>

#include "FbxAttrsRows.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/scene/FbxNull.h"

using namespace Tessarine::fbx;
using namespace AttrsTest;

namespace {

TEST(FbxNullAttr, PropertyTableResetAndCopy)
{
    AttrsManager manager;
    FbxNull* null = FbxNull::Create(manager.Get(), "null");
    ASSERT_NE(null, nullptr);
    AttrsCheckRows(*null, {
                                  {"Color", "Color", AttrsKind::Color, {0.8, 0.8, 0.8}, 0, {}},
                                  {"Size", "Number", AttrsKind::Number, {100}, 0, {}},
                                  {"Look", "Enum", AttrsKind::Enum, {1}, 0, {"None", "Cross"}},
                          });
    EXPECT_EQ(null->GetAttributeType(), 1);
    FbxStringList flags;
    null->GetTypeFlags(flags);
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Null");

    // The object copy runs after the reset: a source with no look gives no look.
    FbxNull* source = FbxNull::Create(manager.Get(), "source");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->Look.Set(FbxNull::eNone));
    ASSERT_TRUE(source->Size.Set(3.0));
    null->Copy(*source);
    // Both variables start away from the copied values, so a Get that returned true without
    // writing would still fail the comparisons below.
    int32_t look = -1;
    double size = 0.0;
    ASSERT_TRUE(null->Look.Get(look));
    ASSERT_TRUE(null->Size.Get(size));
    EXPECT_EQ(look, FbxNull::eNone);
    EXPECT_EQ(size, 3.0);

    // Look and Size both held copied values up to here, and both must return to their defaults.
    null->Reset();
    ASSERT_TRUE(null->Look.Get(look));
    ASSERT_TRUE(null->Size.Get(size));
    EXPECT_EQ(look, FbxNull::eCross);
    EXPECT_EQ(size, FbxNull::GetSizeDefault());
}

} // namespace
