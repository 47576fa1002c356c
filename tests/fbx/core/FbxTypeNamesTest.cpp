// Data-type handles, the built-in type of each basic code and the older type
// names the writers emit.

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTypeNames.h"
#include "sdk/fbx/core/FbxValueType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Registers the built-in data types into their module-wide handles for the
// test when no manager has done so, and clears them again afterwards.
class TypeNameRegistry {
public:
    TypeNameRegistry()
    {
        // Row i of the table and handle i stand for the same type, so one index serves both.
        const FbxDataTypeRow* rows = FbxDataTypeRows();
        for (int i = 0; i < FbxDataTypeCount; ++i) {
            FbxValueType& handle = FbxDataTypeHandle(static_cast<FbxDataTypeIndex>(i));
            // A handle that is already valid was registered elsewhere. Skipping it keeps its index
            // out of made_, so the destructor leaves it alone.
            if (handle.IsValid()) continue;
            handle = FbxValueType::CreateDefinition(rows[i].name, rows[i].basicType);
            made_.push_back(i);
        }
    }
    ~TypeNameRegistry()
    {
        for (int i : made_) FbxDataTypeHandle(static_cast<FbxDataTypeIndex>(i)).DestroyDefinition();
    }
    // A copy would carry the same indexes and destroy the same definitions a second time.
    TypeNameRegistry(const TypeNameRegistry&) = delete;
    TypeNameRegistry& operator=(const TypeNameRegistry&) = delete;

private:
    std::vector<int> made_;
};

TEST(FbxTypeNames, HandlesNameTheirTableAndBasicType)
{
    // A default-constructed handle still answers queries: its type is 0 and its name is empty
    // rather than null.
    FbxValueType undefined;
    EXPECT_FALSE(undefined.IsValid());
    EXPECT_EQ(undefined.GetType(), 0);
    EXPECT_STREQ(undefined.GetName(), "");
    EXPECT_TRUE(undefined.TypeNameText().IsEmpty());

    FbxValueType vector = FbxValueType::CreateDefinition("Test Vector", 14);
    ASSERT_TRUE(vector.IsValid());
    EXPECT_EQ(vector.GetIndex(), 0);
    EXPECT_EQ(vector.GetType(), 14);
    EXPECT_STREQ(vector.TypeNameText().GetChars(), "Test Vector");

    // A derived definition takes its basic type from the parent, here 14, yet compares unequal to
    // it. Equality follows the definition, not the basic type, which is why the plain copy below
    // does compare equal.
    FbxValueType derived = FbxValueType::CreateDerivedDefinition("Test Colour", vector);
    ASSERT_TRUE(derived.IsValid());
    EXPECT_EQ(derived.GetType(), 14);
    EXPECT_STREQ(derived.GetName(), "Test Colour");
    EXPECT_NE(derived, vector);
    const FbxValueType copy = vector;
    EXPECT_EQ(copy, vector);
    // An undefined parent yields an invalid handle, so this line leaves nothing to destroy.
    EXPECT_FALSE(FbxValueType::CreateDerivedDefinition("Orphan", undefined).IsValid());

    // The derived type goes before the one it was made from. Destroying also resets the handle it
    // is called on, so vector reads as type 0 again.
    EXPECT_TRUE(derived.DestroyDefinition());
    EXPECT_TRUE(vector.DestroyDefinition());
    EXPECT_FALSE(vector.IsValid());
    EXPECT_EQ(vector.GetType(), 0);
}

TEST(FbxTypeNames, EachBasicCodeHasItsBuiltInType)
{
    // The lookups below expect valid handles, so the built-in types must be registered first.
    const TypeNameRegistry registry;
    const struct {
        int32_t code;
        const char* name;
    } rows[] = {
            {1, "Byte"},      {2, "UByte"},     {3, "Short"},      {4, "UShort"},   {5, "UInteger"},  {6, "LongLong"},
            {7, "ULongLong"}, {8, "HalfFloat"}, {9, "Bool"},       {10, "Integer"}, {11, "Float"},    {12, "Number"},
            {13, "Vector2"},  {14, "Vector"},   {15, "Vector4"},   {16, "Matrix"},  {17, "Enum"},     {-17, "Enum"},
            {18, "KString"},  {19, "Time"},     {20, "Reference"}, {21, "Blob"},    {22, "Distance"}, {23, "DateTime"},
    };
    // The two enum codes, 17 and -17, must both lead to the type named "Enum".
    for (const auto& row : rows) {
        const FbxValueType& type = GetDataTypeForCode(row.code);
        ASSERT_TRUE(type.IsValid()) << row.code;
        EXPECT_STREQ(type.GetName(), row.name) << row.code;
    }
    // 0 and 24 lie just outside the range 1 to 23. -1 and -16 show that a negative code is not
    // simply read as its positive twin.
    for (int32_t code : {0, 24, -1, -16, 1000}) EXPECT_FALSE(GetDataTypeForCode(code).IsValid()) << code;
}

TEST(FbxTypeNames, LegacyNamesFromTheTypeItselfThenItsBasicCode)
{
    const TypeNameRegistry registry;
    ASSERT_EQ(GetLegacyTypeNameCount(), 40);
    // Valid rows are 0 to 39; an index outside them gives null instead of a name.
    EXPECT_EQ(GetLegacyTypeNameAt(40), nullptr);
    EXPECT_EQ(GetLegacyTypeNameAt(-1), nullptr);

    // Every row's own type gets the row's name.
    int rows = 0;
    for (int row = 0; row < GetLegacyTypeNameCount(); ++row) {
        const char* registered = nullptr;
        const char* legacy = GetLegacyTypeNameAt(row, &registered);
        ASSERT_TRUE(legacy && registered);
        const FbxValueType* type = nullptr;
        const FbxDataTypeRow* table = FbxDataTypeRows();
        for (int i = 0; i < FbxDataTypeCount && !type; ++i) {
            // The std::string makes this a comparison of characters, not of pointers. The loop
            // condition stops the search at the first match.
            if (std::string(table[i].name) == registered) type = &FbxDataTypeHandle(static_cast<FbxDataTypeIndex>(i));
        }
        ASSERT_NE(type, nullptr) << registered;
        EXPECT_STREQ(GetLegacyTypeName(*type), legacy) << registered;
        ++rows;
    }
    EXPECT_EQ(rows, 40);
    EXPECT_STREQ(GetLegacyTypeName(GetDataTypeForCode(14)), "Vector3D");
    EXPECT_STREQ(GetLegacyTypeName(GetDataTypeForCode(12)), "double");
    EXPECT_STREQ(GetLegacyTypeName(GetDataTypeForCode(9)), "bool");
    EXPECT_STREQ(GetLegacyTypeName(GetDataTypeForCode(16)), "matrix4x4");

    // Types not in the table take the first row of their basic code.
    FbxValueType fromVector = FbxValueType::CreateDerivedDefinition("Test Derived", GetDataTypeForCode(14));
    FbxValueType fromBool = FbxValueType::CreateDerivedDefinition("Test Flag", GetDataTypeForCode(9));
    FbxValueType text = FbxValueType::CreateDefinition("Test Text", 18);
    FbxValueType odd = FbxValueType::CreateDefinition("Test Odd", 99);
    // Vector itself has its own row and gave "Vector3D" above. A type derived from it has none, so
    // the search falls back to basic code 14, whose first row says "ColorRGB". Bool and "Action"
    // differ in the same way, so the row order of the table matters.
    EXPECT_STREQ(GetLegacyTypeName(fromVector), "ColorRGB");
    EXPECT_STREQ(GetLegacyTypeName(fromBool), "Action");
    EXPECT_STREQ(GetLegacyTypeName(text), "KString");
    // No row has basic code 99, so both steps of the lookup fail.
    EXPECT_STREQ(GetLegacyTypeName(odd), "unknown");
    // The undefined handle has basic code 0, which does lead to a name and not to "unknown".
    EXPECT_STREQ(GetLegacyTypeName(FbxValueType()), "event");
    // These four are not in the registry's list, so they are destroyed by hand, while the types
    // they derive from still exist.
    fromVector.DestroyDefinition();
    fromBool.DestroyDefinition();
    text.DestroyDefinition();
    odd.DestroyDefinition();
}

} // namespace
