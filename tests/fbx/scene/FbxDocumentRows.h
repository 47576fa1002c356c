/*
 * Compares an object's properties with a hand-written table and ties a manager's lifetime to a
 * test's scope. DocCheckRows gathers the properties in iteration order, builds each name with
 * DocPathOf and lets the row's kind choose how the value is compared. The functions are inline so
 * that several test files can include them.
 */
#pragma once
// Property-row checks shared by the document and collection tests: each row names a property (children as
// "Parent|Child"), its data type, its default and its flag word; the object's properties must match the rows in
// order, one for one.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace DocTest {

using namespace Tessarine::fbx;

enum class DocKind { Text, Bool, Number, Color, DateTime, Object, Compound };

// The kind decides which fields are read: Bool and Number use value[0], Color uses all three
// values, Text uses text, and the remaining kinds use neither.
struct DocRow {
    const char* path;
    const char* type;
    DocKind kind;
    double value[3];
    const char* text;
    uint32_t flags;
};

// A manager for one test.
class DocManager {
public:
    DocManager() : mManager(FbxManager::Create()) {}
    ~DocManager()
    {
        if (mManager != nullptr) mManager->Destroy();
    }
    // The destructor destroys the manager, so a copy would destroy the same one twice.
    DocManager(const DocManager&) = delete;
    DocManager& operator=(const DocManager&) = delete;
    FbxManager* Get() const { return mManager; }
    FbxManager* operator->() const { return mManager; }

private:
    FbxManager* mManager;
};

inline std::string DocPathOf(const FbxObjectProperty& property)
{
    std::string path = property.GetNameChars();
    // Climbs towards the root, putting each parent's name in front, and stops before the root so
    // that its name stays out: ApplicationName below Original becomes "Original|ApplicationName".
    for (FbxObjectProperty parent = property.GetParent(); parent.IsValid() && !parent.IsRoot();
         parent = parent.GetParent()) {
        path = std::string(parent.GetNameChars()) + "|" + path;
    }
    return path;
}

inline void DocCheckRows(const FbxObject& object, const std::vector<DocRow>& rows)
{
    std::vector<FbxObjectProperty> properties;
    for (FbxObjectPropertyIterator it(&object); it.IsValid(); it.Next()) properties.push_back(it.Current());
    // The loop indexes both vectors with i, so unequal sizes must end the check here. This returns
    // from the helper only; the calling test carries on.
    ASSERT_EQ(properties.size(), rows.size()) << object.GetName();
    for (size_t i = 0; i < rows.size(); ++i) {
        const DocRow& row = rows[i];
        const FbxObjectProperty& property = properties[i];
        SCOPED_TRACE(row.path);
        EXPECT_EQ(DocPathOf(property), row.path);
        FbxValueType type;
        property.GetDataType(type);
        EXPECT_STREQ(type.GetName(), row.type);
        EXPECT_EQ(property.GetFlags(), row.flags);
        switch (row.kind) {
        case DocKind::Text:
            EXPECT_STREQ(property.GetText().GetChars(), row.text);
            break;
        case DocKind::Bool:
            EXPECT_EQ(property.GetBool(), row.value[0] != 0.0);
            break;
        case DocKind::Number:
            EXPECT_DOUBLE_EQ(property.GetDouble(), row.value[0]);
            break;
        case DocKind::Color: {
            double color[3] = {};
            property.GetDouble3(color);
            for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(color[k], row.value[k]);
            break;
        }
        case DocKind::DateTime:
            EXPECT_TRUE(property.GetDateTime() == FbxDateTimeValue());
            break;
        case DocKind::Object:
            EXPECT_EQ(property.GetSrcObjectCount(), 0);
            break;
        // A compound has no value of its own to compare; its children have their own rows.
        case DocKind::Compound:
            break;
        }
    }
}

} // namespace DocTest
