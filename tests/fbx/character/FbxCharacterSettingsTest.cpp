/*
 * Checks the table of character settings, the properties made from it, and the legacy parameter
 * table that maps older names onto settings. The plain tests read the static tables only, while
 * the fixture's tests create objects and compare their properties with the rows, row by row and in
 * order. Much of this rests on order: the properties follow the table, and each roll switch
 * directly follows its distribution. Adding, moving or renaming a setting therefore means changing
 * the counts, indexes and neighbours expected here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterSettings.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"

using namespace Tessarine::fbx;

namespace {

using SettingsKind = FbxCharacterSettings::Kind;

// Indexes the rows by name. A repeated name would overwrite the earlier one, so a map as large as
// the table proves the names unique. The values point at the rows GetSettingRow returns, which
// lets a caller compare their positions.
std::map<std::string, const FbxCharacterSettings::SettingRow*> SettingsByName()
{
    std::map<std::string, const FbxCharacterSettings::SettingRow*> rows;
    for (int32_t i = 0; i < FbxCharacterSettings::kSettingCount; ++i) {
        const FbxCharacterSettings::SettingRow* row = FbxCharacterSettings::GetSettingRow(i);
        rows[row->name] = row;
    }
    return rows;
}

TEST(CharacterSettingsTable, CountsNamesAndFlags)
{
    EXPECT_EQ(FbxCharacterSettings::GetSettingRow(-1), nullptr);
    // Valid indexes run from 0 to 319, so -1 and 320 are the nearest ones outside and must give
    // null.
    EXPECT_EQ(FbxCharacterSettings::GetSettingRow(320), nullptr);
    const auto rows = SettingsByName();
    EXPECT_EQ(rows.size(), 320u); // names unique
    EXPECT_STREQ(FbxCharacterSettings::GetSettingRow(0)->name, "SourceObject");
    EXPECT_STREQ(FbxCharacterSettings::GetSettingRow(319)->name, "SnSReachHead");

    // Flags: one hidden, two not written, and the "Number" settings that are not animatable are exactly the foot
    // and hand geometry, the finger and toe tips and "HikVersion".
    std::set<std::string> hidden;
    std::set<std::string> notWritten;
    std::set<std::string> fixedNumbers;
    int rollSwitches = 0;
    for (const auto& [name, row] : rows) {
        // Bit 32 marks a hidden setting, bit 64 one that is not written, and bit 2 one that can be
        // animated.
        if (row->flags & 32) hidden.insert(name);
        if (row->flags & 64) notWritten.insert(name);
        if (row->kind == SettingsKind::Number && !(row->flags & 2)) fixedNumbers.insert(name);
        // Only numbers and vectors may carry the animatable bit; a switch, integer, enum or object
        // setting with it fails here.
        if (row->kind != SettingsKind::Number && row->kind != SettingsKind::Vector) {
            EXPECT_EQ(row->flags & 2, 0u) << name;
        }
        // Picks the roll switches by name and kind. The length test comes first because size() is
        // unsigned and subtracting 4 from a shorter name would wrap around.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "Mode") == 0 && row->kind == SettingsKind::Bool
            && name.find("Roll") != std::string::npos) {
            ++rollSwitches;
            EXPECT_EQ(row->value, 1.0) << name;
            // Dropping the four letters of "Mode" gives the distribution:
            // "LeafRightForeArmRoll5Mode" belongs to "LeafRightForeArmRoll5".
            const auto distribution = rows.find(name.substr(0, name.size() - 4));
            ASSERT_NE(distribution, rows.end()) << name;
            EXPECT_EQ(distribution->second + 1, row) << name; // each switch follows its distribution
        }
    }
    EXPECT_EQ(rollSwitches, 56);
    EXPECT_EQ(hidden, (std::set<std::string>{"SyncMode"}));
    EXPECT_EQ(notWritten, (std::set<std::string>{"LockXForm", "LockPick"}));
    std::set<std::string> expectedFixed = {
            "FootBottomToAnkle", "FootBackToAnkle", "FootMiddleToAnkle", "FootFrontToMiddle", "FootInToAnkle",
            "FootOutToAnkle",    "FootContactSize", "HandBottomToWrist", "HandBackToWrist",   "HandMiddleToWrist",
            "HandFrontToMiddle", "HandInToWrist",   "HandOutToWrist",    "HandContactSize",   "HikVersion"};
    // Four sides with six digits each add 24 tips to the 15 names above, so 39 numbers are
    // expected without the animatable bit.
    for (const char* side : {"LeftHand", "RightHand", "LeftFoot", "RightFoot"}) {
        for (const char* digit : {"Thumb", "Index", "Middle", "Ring", "Pinky", "ExtraFinger"}) {
            expectedFixed.insert(std::string(side) + digit + "Tip");
        }
    }
    EXPECT_EQ(fixedNumbers, expectedFixed);
}

// A fixture with a manager only; each test makes the object it needs. Just the constraint
// allocators are installed, as no control set is used here.
class CharacterSettingsCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
        FbxInstallConstraintClassAllocators(rows);
        for (int row = 0; row < FbxRegisteredClassCount; ++row) {
            const FbxClassRow classRow = static_cast<FbxClassRow>(row);
            // Skips rows the installer left empty and rows that already have an allocator, so that
            // TearDown clears nothing it did not set.
            if (rows[row] == nullptr || FbxRegisteredClassAllocator(classRow) != nullptr) continue;
            FbxSetRegisteredClassAllocator(classRow, rows[row]);
            installed[row] = true;
        }
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        // Objects are destroyed with their manager before the allocators are withdrawn.
        manager->Destroy();
        for (int row = 0; row < FbxRegisteredClassCount; ++row)
            if (installed[row]) FbxSetRegisteredClassAllocator(static_cast<FbxClassRow>(row), nullptr);
    }
    FbxManager* manager = nullptr;
    bool installed[FbxRegisteredClassCount] = {};
};

TEST_F(CharacterSettingsCase, PropertiesAreCreatedInOrderWithTheirDefaults)
{
    // A plain object is used, not a character, so the properties found below come from
    // InitPropertyValues alone.
    FbxObject* holder = FbxObject::Create(manager, "holder");
    ASSERT_NE(holder, nullptr);
    FbxCharacterSettings::InitPropertyValues(holder, false);
    int32_t previous = 0;
    for (int32_t i = 0; i < FbxCharacterSettings::kSettingCount; ++i) {
        const FbxCharacterSettings::SettingRow* row = FbxCharacterSettings::GetSettingRow(i);
        const FbxObjectProperty property = holder->RootProperty().FindChild(row->name);
        ASSERT_TRUE(property.IsValid()) << row->name;
        // Indexes must rise strictly with the table. Starting from 0 also requires the first
        // setting to lie above index 0.
        EXPECT_GT(property.GetIndex(), previous) << row->name;
        previous = property.GetIndex();
        // Bit 0 is left out of the comparison; all other flag bits must equal those of the row.
        EXPECT_EQ(property.GetFlags() & ~1u, row->flags) << row->name;
        // A row stores its default as a double whatever its kind, so it is converted to the
        // property's type before comparing: non-zero means true, and integers and enums are cast.
        switch (row->kind) {
        case SettingsKind::Number:
            EXPECT_EQ(property.GetDouble(), row->value) << row->name;
            break;
        case SettingsKind::Bool:
            EXPECT_EQ(property.GetBool(), row->value != 0.0) << row->name;
            break;
        case SettingsKind::Integer:
        case SettingsKind::Enum:
            EXPECT_EQ(property.GetInt(), static_cast<int32_t>(row->value)) << row->name;
            break;
        case SettingsKind::Vector: {
            // Starts at ones so that a read that writes nothing leaves a sum of 3 and fails.
            double value[3] = {1, 1, 1};
            property.GetDouble3(value);
            EXPECT_EQ(value[0] + value[1] + value[2], 0.0) << row->name;
            break;
        }
        case SettingsKind::Object:
            // An object setting has no default value to compare; it must simply start without
            // connections.
            EXPECT_EQ(property.GetSrcObjectCount(), 0) << row->name;
            break;
        }
        // The word list ends with a null pointer. A row without a list counts 0 words, so its
        // property must report no enum values either.
        int32_t words = 0;
        while (row->enumWords != nullptr && row->enumWords[words] != nullptr) ++words;
        EXPECT_EQ(property.GetEnumCount(), words) << row->name;
    }
}

TEST_F(CharacterSettingsCase, CharacterAnswersTheDefaultsAndKeepsValuesUnlessForced)
{
    FbxCharacter* character = FbxCharacter::Create(manager, "hero");
    ASSERT_NE(character, nullptr);
    struct Expected {
        const char* name;
        double value;
    };
    // A sample of defaults written out by hand, so that a changed table row shows up here even
    // though the test above, which compares with the table itself, would still pass.
    const Expected expected[] = {
            {"PullIterationCount", 10},
            {"ScaleCompensationMode", 1},
            {"LeftLegRoll", 60},
            {"LeftLegRollEx", 80},
            {"LeafRightForeArmRoll5", 50},
            {"LeafRightForeArmRoll5Mode", 1},
            {"FootBackToAnkle", 4.5},
            {"CtrlEnforceGravity", 60},
            {"ExtraCollarRatio", 50},
            {"HikVersion", 1},
            {"FingerSolving", 1},
            {"FootFingerContactMode", 1},
            {"SnSNeckFreedom", 10},
            {"StretchStopArmsAndLegs", 110},
            {"LeftArmMaxExtensionAngle", 180},
    };
    for (const Expected& row : expected) {
        const FbxObjectProperty property = character->RootProperty().FindChild(row.name);
        ASSERT_TRUE(property.IsValid()) << row.name;
        // GetDouble is used for every kind, so switches and enums answer with their number, such
        // as 1 for "FingerSolving".
        EXPECT_EQ(property.GetDouble(), row.value) << row.name;
    }
    const FbxObjectProperty pivot = character->RootProperty().FindChild("HandFloorPivot");
    ASSERT_EQ(pivot.GetEnumCount(), 3);
    EXPECT_STREQ(pivot.GetEnumValue(2), "Toes");

    // The settings follow the constraint's "Weight" in table order and come before the first link property.
    FbxObjectProperty p = character->FindProperty("Weight");
    ASSERT_TRUE(p.IsValid());
    for (int32_t i = 0; i < FbxCharacterSettings::kSettingCount; ++i) {
        p = character->GetNextProperty(p);
        ASSERT_TRUE(p.IsValid()) << i;
        EXPECT_EQ(p.GetName(), FbxText(FbxCharacterSettings::GetSettingRow(i)->name)) << i;
    }
    EXPECT_EQ(character->GetNextProperty(p).GetName(), FbxText("HipsLink"));
    // The character's own handles are the settings themselves.
    EXPECT_EQ(character->LeftLegRoll, character->FindProperty("LeftLegRoll"));
    double roll = 0.0;
    ASSERT_TRUE(character->LeftLegRoll.Get(roll));
    EXPECT_EQ(roll, 60.0);

    // The handle is fetched once and read after both calls, so it must stay usable when the
    // settings are initialised again.
    FbxObjectProperty count = character->RootProperty().FindChild("PullIterationCount");
    count.SetInt(3);
    // Without force an existing value is kept, here 3; with force it returns to the table's 10.
    FbxCharacterSettings::InitPropertyValues(character, false);
    EXPECT_EQ(count.GetInt(), 3);
    FbxCharacterSettings::InitPropertyValues(character, true);
    EXPECT_EQ(count.GetInt(), 10);
}

TEST(CharacterSettingsTable, LegacyRowsMapOntoSettings)
{
    EXPECT_EQ(FbxCharacterSettings::GetParameterCount(), 243);
    const auto settings = SettingsByName();
    // Keeps the index at which each legacy name first appears. As emplace ignores a name already
    // there, the size counts distinct names: 243 rows give 242.
    std::map<std::string, int> firstRow;
    for (int32_t i = 0; i < FbxCharacterSettings::GetParameterCount(); ++i) {
        const char* name = nullptr;
        const char* mode = nullptr;
        const char* value = nullptr;
        int32_t component = -1;
        int32_t unit = -1;
        ASSERT_TRUE(FbxCharacterSettings::GetParameterInfo(i, name, mode, value, component, unit)) << i;
        ASSERT_NE(name, nullptr);
        firstRow.emplace(name, i);
        // Either part may be null, but a row that names neither a mode nor a value would lead to
        // no setting.
        EXPECT_TRUE(mode != nullptr || value != nullptr) << name;
        EXPECT_GE(unit, 0) << name;
        EXPECT_LE(unit, 6) << name;
        // The mode must name an existing setting that works as a switch or a choice.
        if (mode != nullptr) {
            const auto found = settings.find(mode);
            ASSERT_NE(found, settings.end()) << name << " mode " << mode;
            EXPECT_TRUE(found->second->kind == SettingsKind::Bool || found->second->kind == SettingsKind::Enum) << name;
        }
        if (value != nullptr) {
            const auto found = settings.find(value);
            ASSERT_NE(found, settings.end()) << name << " value " << value;
            // A component selects one axis of a vector setting; for any other kind it has no use
            // and must be 0.
            if (found->second->kind != SettingsKind::Vector) {
                EXPECT_EQ(component, 0) << name;
            }
            // Unit 5 is reserved for values held in an enum setting.
            if (unit == 5) {
                EXPECT_EQ(found->second->kind, SettingsKind::Enum) << name;
            }
        }
    }
    EXPECT_EQ(firstRow.size(), 242u); // "ShoulderCorrection" is the one name given twice

    struct LegacyCase {
        const char* name;
        const char* mode;
        const char* value;
        int32_t component;
        int32_t unit;
    };
    // Covers the shapes a row can take: value only, mode only, both, the same setting as mode and
    // value, and one axis of a vector. "ChestTOffsetZ", for example, is component 2 of
    // "ChestTOffset".
    const LegacyCase cases[] = {
            {"ContactSize", nullptr, "FootContactSize", 0, 6},
            {"ShoulderCorrection", nullptr, "RealisticShoulder", 0, 1}, // the first of its two rows
            {"ScaleCompensation", "ScaleCompensationMode", "ScaleCompensation", 0, 6},
            {"Mirror", "MirrorMode", nullptr, 0, 0},
            {"FloorContact", "FootFloorContact", "FootFloorContact", 0, 0},
            {"ChestTOffsetZ", nullptr, "ChestTOffset", 2, 3},
            {"LeafLeftArmRoll3", "LeafLeftArmRoll3Mode", "LeafLeftArmRoll3", 0, 1},
            {"Orientation", "OrientationDampingMode", "OrientationDamping", 0, 2},
            {"AnkleStabilizationAngularPerimeter", "AnkleStabilizationAngularPerimeterMode",
             "AnkleStabilizationAngularPerimeter", 0, 4},
    };
    for (const LegacyCase& row : cases) {
        // The outputs start with a text instead of null, so an expected null proves that the call
        // wrote it.
        const char* mode = "untouched";
        const char* value = "untouched";
        int32_t component = -1;
        int32_t unit = -1;
        ASSERT_TRUE(FbxCharacterSettings::FindParameterInfo(row.name, mode, value, component, unit)) << row.name;
        // A std::string cannot be built from a null pointer, so null is turned into "none" before
        // comparing.
        EXPECT_EQ(mode == nullptr ? std::string("none") : std::string(mode),
                  row.mode == nullptr ? std::string("none") : std::string(row.mode))
                << row.name;
        EXPECT_EQ(value == nullptr ? std::string("none") : std::string(value),
                  row.value == nullptr ? std::string("none") : std::string(row.value))
                << row.name;
        EXPECT_EQ(component, row.component) << row.name;
        EXPECT_EQ(unit, row.unit) << row.name;
    }

    const char* name = nullptr;
    const char* mode = nullptr;
    const char* value = nullptr;
    int32_t component = -1;
    int32_t unit = -1;
    // The character answers through the same table.
    EXPECT_EQ(FbxCharacter::GetParameterCount(), 243);
    // Row 43 is the Y axis of a vector setting, hence component 1.
    ASSERT_TRUE(FbxCharacter::GetParameterInfo(43, name, mode, value, component, unit));
    EXPECT_STREQ(name, "HipsTOffsetY");
    EXPECT_STREQ(value, "HipsTOffset");
    EXPECT_EQ(component, 1);
    // Row 176 is the second "ShoulderCorrection", with unit 6. A search by name stops at the
    // first, with unit 1, so this one is reached by index only.
    ASSERT_TRUE(FbxCharacterSettings::GetParameterInfo(176, name, mode, value, component, unit));
    EXPECT_STREQ(name, "ShoulderCorrection");
    EXPECT_EQ(unit, 6);
    ASSERT_TRUE(FbxCharacter::FindParameterInfo("ContactSize", mode, value, component, unit));
    EXPECT_EQ(mode, nullptr);
    EXPECT_STREQ(value, "FootContactSize");
    // Indexes end at 242, so 243, the count itself, must be refused.
    EXPECT_FALSE(FbxCharacter::GetParameterInfo(243, name, mode, value, component, unit));
}

TEST(CharacterSettingsTable, OutOfRangeAndUnknownLeaveOutputsUntouched)
{
    const char* sentinel = "untouched";
    for (int32_t index : {-1, 243, 1 << 30}) {
        const char* name = sentinel;
        const char* mode = sentinel;
        const char* value = sentinel;
        int32_t component = 7;
        int32_t unit = 7;
        EXPECT_FALSE(FbxCharacterSettings::GetParameterInfo(index, name, mode, value, component, unit)) << index;
        // Both sides are const char pointers, so this compares addresses: the output must still be
        // the very pointer it was given.
        EXPECT_EQ(name, sentinel);
        EXPECT_EQ(mode, sentinel);
        EXPECT_EQ(value, sentinel);
        // Both were 7, so a sum of 14 shows that neither was changed.
        EXPECT_EQ(component + unit, 14);
    }
    // Names must match exactly, so a different case or a trailing space finds nothing, and null is
    // refused too. The cast keeps every list element a const char pointer, which the loop needs to
    // deduce the list's type.
    for (const char* unknown : {"contactsize", "", "ShoulderCorrection ", static_cast<const char*>(nullptr)}) {
        const char* mode = sentinel;
        const char* value = sentinel;
        int32_t component = 7;
        int32_t unit = 7;
        EXPECT_FALSE(FbxCharacterSettings::FindParameterInfo(unknown, mode, value, component, unit));
        EXPECT_EQ(mode, sentinel);
        EXPECT_EQ(value, sentinel);
        EXPECT_EQ(component + unit, 14);
    }
}

} // namespace
