#pragma once
// Checks an object's property table against rows of expected values: name, data type, default, flags, enum words
// and bounds, and the order the properties were declared in.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "../core/FbxTestClass.h"

namespace AttrsTest {

enum class AttrsKind { Bool, Enum, Number, Float, Color, Text };

struct AttrsRow {
    const char* name;
    const char* dataType;
    AttrsKind kind;
    double value[3]; // default (one value unless the kind is Color)
    uint32_t flags;  // expected among flags 2 (animatable), 32 (hidden) and 64
    std::vector<const char*> enumWords;
    bool bounded = false;
    double lower = 0.0;
    double upper = 0.0;
};

inline void AttrsCheckRows(const Tessarine::fbx::FbxObject& object, const std::vector<AttrsRow>& rows)
{
    using namespace Tessarine::fbx;
    // Declaration order: every property of the object, in table order, must be the rows' names.
    std::vector<std::string> names;
    for (FbxObjectPropertyIterator it(&object); it.IsValid(); it.Next())
        names.emplace_back(it.Current().GetNameChars());
    std::vector<std::string> expected;
    for (const AttrsRow& row : rows) expected.emplace_back(row.name);
    EXPECT_EQ(names, expected);

    for (const AttrsRow& row : rows) {
        SCOPED_TRACE(row.name);
        const FbxObjectProperty property = object.FindProperty(row.name);
        ASSERT_TRUE(property.IsValid());
        FbxValueType dataType;
        property.GetDataType(dataType);
        EXPECT_STREQ(dataType.GetName(), row.dataType);
        EXPECT_TRUE(property.GetFlag(1));
        for (uint32_t mask : {2u, 32u, 64u}) EXPECT_EQ(property.GetFlag(mask), (row.flags & mask) != 0) << mask;
        switch (row.kind) {
        case AttrsKind::Bool: {
            bool value = !row.value[0];
            EXPECT_TRUE(property.GetValue(&value, kFbxBoolType));
            EXPECT_EQ(value, row.value[0] != 0.0);
            break;
        }
        case AttrsKind::Enum: {
            int32_t value = -1;
            EXPECT_TRUE(property.GetValue(&value, kFbxEnumType));
            EXPECT_EQ(value, static_cast<int32_t>(row.value[0]));
            break;
        }
        case AttrsKind::Number: {
            double value = -1.0;
            EXPECT_TRUE(property.GetValue(&value, kFbxDoubleType));
            EXPECT_EQ(value, row.value[0]);
            break;
        }
        case AttrsKind::Float: {
            float value = -1.0f;
            EXPECT_TRUE(property.GetValue(&value, kFbxFloatType));
            EXPECT_EQ(value, static_cast<float>(row.value[0]));
            break;
        }
        case AttrsKind::Color: {
            double value[3] = {-1.0, -1.0, -1.0};
            EXPECT_TRUE(property.GetValue(value, kFbxDouble3Type));
            for (int i = 0; i < 3; ++i) EXPECT_EQ(value[i], row.value[i]) << i;
            break;
        }
        case AttrsKind::Text: {
            FbxText value("x");
            EXPECT_TRUE(property.GetValue(&value, kFbxTextType));
            EXPECT_STREQ(value.GetChars(), "");
            break;
        }
        }
        ASSERT_EQ(property.GetEnumCount(), static_cast<int32_t>(row.enumWords.size()));
        for (size_t i = 0; i < row.enumWords.size(); ++i)
            EXPECT_STREQ(property.GetEnumValue(static_cast<int32_t>(i)), row.enumWords[i]);
        EXPECT_EQ(property.HasLowerBound(), row.bounded);
        EXPECT_EQ(property.HasUpperBound(), row.bounded);
        if (row.bounded) {
            EXPECT_EQ(property.GetLowerBound(), row.lower);
            EXPECT_EQ(property.GetUpperBound(), row.upper);
        }
    }
}

// A manager for the length of a test.
class AttrsManager {
public:
    // Tests of other folders put stand-ins in place of the node class and clear the slot afterwards; the node's
    // own creation routine is put back first.
    AttrsManager() : mManager(Tessarine::fbx::FbxManager::Create()) {}
    ~AttrsManager()
    {
        if (mManager) mManager->Destroy();
    }
    AttrsManager(const AttrsManager&) = delete;
    AttrsManager& operator=(const AttrsManager&) = delete;
    Tessarine::fbx::FbxManager* operator->() const { return mManager; }
    Tessarine::fbx::FbxManager* Get() const { return mManager; }

private:
    Tessarine::fbx::FbxManager* mManager;
};

// A stand-in for a class built later (or elsewhere), installed for the length of a scope; the former creation
// routine comes back afterwards.
template <Tessarine::fbx::FbxClassRow Row>
class AttrsStandIn {
public:
    AttrsStandIn() : mFormer(Tessarine::fbx::FbxRegisteredClassAllocator(Row))
    {
        Tessarine::fbx::FbxSetRegisteredClassAllocator(Row,
                                                       &Tessarine::fbx::FbxObject::AllocateObject<FbxTestStandIn<Row>>);
    }
    ~AttrsStandIn() { Tessarine::fbx::FbxSetRegisteredClassAllocator(Row, mFormer); }
    AttrsStandIn(const AttrsStandIn&) = delete;
    AttrsStandIn& operator=(const AttrsStandIn&) = delete;

private:
    Tessarine::fbx::FbxAllocateCallback mFormer;
};

} // namespace AttrsTest
