// The IO-settings object and its default trees: every entry of the "Import" and "Export" trees in order with its
// data type, label, flags and default value; look-ups by path with and without the root's name; text and double
// reads with their fallbacks; limits; the readers' own options added after the trees. Then the typed reads and writes
// of every kind, the entries' information records, the motion states with their frame rates, and the user folders.

#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Bit numbers count from 0, so IoBit(6) is 64 and IoBit(16) is 65536. The shift is on an unsigned
// 1, which keeps bit 31 valid; larger numbers are not allowed.
constexpr uint32_t IoBit(int bit) { return 1u << bit; }

// Every entry's own flag bits; bit 16 is on every entry besides these.
constexpr uint32_t kIoOptionFlagBits =
        IoBit(6) | IoBit(15) | IoBit(16) | IoBit(17) | IoBit(18) | IoBit(19) | IoBit(20) | IoBit(21) | IoBit(22);

// What one entry of a default tree must look like. The table of these rows serves two tests: its
// order is checked against a walk of the tree, its contents entry by entry.
struct IoOptionRow {
    // The entry's place below the root with "|" between names; the root's own name is left out.
    const char* path;
    const char* type;
    const char* label;
    uint32_t flags;    // besides bit 16
    // Kept as text for every type and converted by the test according to the type column. An empty
    // string is a real default, namely an empty text, and is checked, while null skips the check.
    const char* value; // null: no default
    // Also 0 for an enum whose list is empty in a new tree, such as the import "Take"; its default
    // of -1 then points at no item.
    int itemCount;     // enum items
    // Compared only when itemCount is above 0, since there is no item 0 otherwise.
    const char* firstItem;
};

// Both trees in depth-first order, children in creation order.
const IoOptionRow kIoOptionRows[] = {
        {"Import", "KString", "Import", IoBit(19), nullptr, 0, ""},
        {"Import|FirstTimeRunNotice", "KString", "Welcome!", IoBit(6) | IoBit(18), nullptr, 0, ""},
        {"Import|FirstTimeRunNotice|FirstTimeRunNotice", "Warning", "FirstTimeRunNotice", 0, "*** Welcome! ***", 0, ""},
        {"Import|PlugInGrp", "KString", "Plugin Information", IoBit(22), nullptr, 0, ""},
        {"Import|PlugInGrp|PlugInUIWidth", "Integer", "Plugin UI Width", IoBit(22), "500", 0, ""},
        {"Import|PlugInGrp|PlugInUIHeight", "Integer", "Plugin UI Height", IoBit(22), "500", 0, ""},
        {"Import|PlugInGrp|PlugInUIXpos", "Integer", "Plugin UI X Position", IoBit(22), "100", 0, ""},
        {"Import|PlugInGrp|PlugInUIYpos", "Integer", "Plugin UI Y Position", IoBit(22), "100", 0, ""},
        {"Import|PlugInGrp|PresetSelected", "KString", "Preset Selected", IoBit(22), "", 0, ""},
        {"Import|PlugInGrp|UILIndex", "Enum", "UI language", IoBit(22), "0", 7, "ENU"},
        {"Import|PlugInGrp|PluginProductFamily", "KString", "Plugin product family", 0, "", 0, ""},
        {"Import|PresetsGrp", "KString", "Presets", IoBit(20), nullptr, 0, ""},
        {"Import|PresetsGrp|Presets", "Presets", "Current Preset", 0, nullptr, 0, ""},
        {"Import|StatisticsGrp", "KString", "Statistics", IoBit(18), nullptr, 0, ""},
        {"Import|StatisticsGrp|Statistics", "Statistics", "Statistics", 0, nullptr, 0, ""},
        {"Import|IncludeGrp", "KString", "Include", IoBit(18), nullptr, 0, ""},
        {"Import|IncludeGrp|MergeMode", "Enum", "File content", 0, "1", 3, "Add"},
        {"Import|IncludeGrp|MergeModeDescription", "TextLine", "MergeModeDescription", IoBit(6), "---", 0, ""},
        {"Import|IncludeGrp|OneClickMerge", "Bool", "One Click Merge", IoBit(6) | IoBit(22), "false", 0, ""},
        {"Import|IncludeGrp|OneClickMergeTexture", "Bool", "One Click Merge for Texture only", IoBit(6) | IoBit(22),
         "false", 0, ""},
        {"Import|IncludeGrp|Geometry", "KString", "Geometry", 0, nullptr, 0, ""},
        {"Import|IncludeGrp|Animation", "Bool", "Animation", IoBit(17), "true", 0, ""},
        {"Import|IncludeGrp|Animation|ExtraGrp", "KString", "Extra Options", 0, nullptr, 0, ""},
        {"Import|IncludeGrp|Animation|ExtraGrp|Take", "Enum", "Animation Take", 0, "-1", 0, ""},
        {"Import|IncludeGrp|Animation|ExtraGrp|KeepFrameRate", "Bool", "Keep file frame", IoBit(6) | IoBit(22), "false",
         0, ""},
        {"Import|IncludeGrp|Animation|ExtraGrp|TimeLine", "Bool", "Fill Timeline", 0, "false", 0, ""},
        {"Import|IncludeGrp|Animation|ExtraGrp|TimeLineSpan", "Bool", "Fill Timeline Span", IoBit(6) | IoBit(22),
         "false", 0, ""},
        {"Import|IncludeGrp|Animation|ExtraGrp|BakeAnimationLayers", "Bool", "Bake Animation Layers", 0, "true", 0, ""},
        {"Import|IncludeGrp|Animation|ExtraGrp|Markers", "Bool", "Optical Markers", 0, "false", 0, ""},
        {"Import|IncludeGrp|Animation|Deformation", "Bool", "Deformations", IoBit(17), "true", 0, ""},
        {"Import|IncludeGrp|Animation|Deformation|Skins", "Bool", "Skins", 0, "true", 0, ""},
        {"Import|IncludeGrp|Animation|Deformation|UseMatrixFromPose", "Bool", "Use Matrix From Pose",
         IoBit(6) | IoBit(22), "false", 0, ""},
        {"Import|IncludeGrp|Animation|SamplingPanel", "KString", "Sampling Rate", IoBit(6) | IoBit(22), nullptr, 0, ""},
        {"Import|IncludeGrp|Animation|SamplingPanel|SamplingRateSelector", "Enum", "Use sampling rate from", 0, "0", 3,
         "Scene"},
        {"Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate", "Number",
         "Convert Animation Curves At: (fps)", 0, "30.0", 0, ""},
        {"Import|IncludeGrp|Animation|CurveFilter", "Bool", "Curve Filters", IoBit(17) | IoBit(22), "false", 0, ""},
        {"Import|IncludeGrp|CameraGrp", "KString", "Cameras", 0, nullptr, 0, ""},
        {"Import|IncludeGrp|CameraGrp|Camera", "Bool", "Cameras", 0, "true", 0, ""},
        {"Import|IncludeGrp|LightGrp", "KString", "Lights", 0, nullptr, 0, ""},
        {"Import|IncludeGrp|LightGrp|Light", "Bool", "Lights", 0, "true", 0, ""},
        {"Import|IncludeGrp|Audio", "Bool", "Audio", IoBit(17), "true", 0, ""},
        {"Import|IncludeGrp|EmbedTexture", "KString", "Embed Media", IoBit(6) | IoBit(22), nullptr, 0, ""},
        {"Import|IncludeGrp|EmbedTexture|ExtractFolder", "KString", "Extract Folder", 0, "", 0, ""},
        {"Import|AdvOptGrp", "KString", "Advanced Options", 0, nullptr, 0, ""},
        {"Import|AdvOptGrp|UnitsGrp", "KString", "Units", 0, nullptr, 0, ""},
        {"Import|AdvOptGrp|UnitsGrp|ScaleConversion", "Bool", "Use Scale Conversion", IoBit(6) | IoBit(22), "true", 0,
         ""},
        {"Import|AdvOptGrp|UnitsGrp|TotalUnitsScale", "TextLine", "Total Units Scale", 0, nullptr, 0, ""},
        {"Import|AdvOptGrp|UnitsGrp|DynamicScaleConversion", "Bool", "Automatic", IoBit(21), "true", 0, ""},
        {"Import|AdvOptGrp|UnitsGrp|UnitsSelector", "Enum", "File units converted to", IoBit(15), "0", 9,
         "Millimeters"},
        {"Import|AdvOptGrp|UnitsGrp|MasterScale", "Number", "Additional Scale Factor", IoBit(6) | IoBit(22), "1.0", 0,
         ""},
        {"Import|AdvOptGrp|UnitsGrp|UnitsScale", "Number", "Units Conversion Factor", IoBit(6) | IoBit(22), "1.0", 0,
         ""},
        {"Import|AdvOptGrp|AxisConvGrp", "KString", "Axis Conversion", IoBit(6) | IoBit(22), nullptr, 0, ""},
        {"Import|AdvOptGrp|AxisConvGrp|AxisConversion", "Bool", "Axis Conversion", 0, "true", 0, ""},
        {"Import|AdvOptGrp|AxisConvGrp|AutoAxis", "Bool", "Auto Axis Conversion", IoBit(6) | IoBit(22), "true", 0, ""},
        {"Import|AdvOptGrp|UI", "KString", "UI", 0, nullptr, 0, ""},
        {"Import|AdvOptGrp|UI|ShowWarningsManager", "Bool", "Show Warning Manager", 0, "true", 0, ""},
        {"Import|AdvOptGrp|UI|GenerateLogData", "Bool", "Generate Log Data", 0, "true", 0, ""},
        {"Import|AdvOptGrp|UI|PluginVersionsURL", "KString", "Plugin Versions URL", IoBit(22), "", 0, ""},
        {"Import|AdvOptGrp|UI|ShowUIMode", "Bool", "Show UI", IoBit(6) | IoBit(22), "true", 0, ""},
        {"Import|AdvOptGrp|Cache", "KString", "Cache", IoBit(6) | IoBit(22), nullptr, 0, ""},
        {"Import|AdvOptGrp|Cache|CacheSize", "Integer", "Cache size", IoBit(6) | IoBit(22), "8", 0, ""},
        {"Import|AdvOptGrp|FileFormat", "KString", "File Format", IoBit(6) | IoBit(22), nullptr, 0, ""},
        {"Import|FBXExtentionsSDK", "KString", "FBX Extensions SDK", IoBit(22), nullptr, 0, ""},
        {"Import|FBXExtentionsSDK|FBXExtentionsSDKWarning", "Warning", "FBX Extensions SDK Warning", 0,
         "Add your custom properties here.", 0, ""},
        {"Export", "KString", "Export", IoBit(19), nullptr, 0, ""},
        {"Export|FirstTimeRunNotice", "KString", "Welcome!", IoBit(6) | IoBit(18), nullptr, 0, ""},
        {"Export|FirstTimeRunNotice|FirstTimeRunNotice", "Warning", "FirstTimeRunNotice", 0, "*** Welcome! ***", 0, ""},
        {"Export|PlugInGrp", "KString", "Plugin Information", IoBit(22), nullptr, 0, ""},
        {"Export|PlugInGrp|PlugInUIWidth", "Integer", "Plugin UI Width", IoBit(22), "500", 0, ""},
        {"Export|PlugInGrp|PlugInUIHeight", "Integer", "Plugin UI Height", IoBit(22), "500", 0, ""},
        {"Export|PlugInGrp|PlugInUIXpos", "Integer", "Plugin UI X Position", IoBit(22), "100", 0, ""},
        {"Export|PlugInGrp|PlugInUIYpos", "Integer", "Plugin UI Y Position", IoBit(22), "100", 0, ""},
        {"Export|PlugInGrp|UILIndex", "Enum", "UI language", IoBit(22), "0", 7, "ENU"},
        {"Export|PlugInGrp|PluginProductFamily", "KString", "Plugin product family", 0, "", 0, ""},
        {"Export|PlugInGrp|PresetSelected", "KString", "Preset Selected", IoBit(22), "", 0, ""},
        {"Export|PlugInGrp|UseTmpFilePeripheral", "Bool", "Use Offload Peripheral", IoBit(6) | IoBit(22), "false", 0,
         ""},
        {"Export|PresetsGrp", "KString", "Presets", IoBit(20), nullptr, 0, ""},
        {"Export|PresetsGrp|Presets", "Presets", "Current Preset", 0, nullptr, 0, ""},
        {"Export|StatisticsGrp", "KString", "Statistics", IoBit(18) | IoBit(22), nullptr, 0, ""},
        {"Export|StatisticsGrp|Statistics", "Statistics", "Statistics", 0, nullptr, 0, ""},
        {"Export|IncludeGrp", "KString", "Include", IoBit(18), nullptr, 0, ""},
        {"Export|IncludeGrp|Geometry", "KString", "Geometry", 0, nullptr, 0, ""},
        {"Export|IncludeGrp|Animation", "Bool", "Animation", IoBit(17), "true", 0, ""},
        {"Export|IncludeGrp|Animation|ExtraGrp", "KString", "Extra Options", 0, nullptr, 0, ""},
        {"Export|IncludeGrp|Animation|ExtraGrp|UseSceneName", "Bool", "Use scene name", 0, "false", 0, ""},
        {"Export|IncludeGrp|Animation|ExtraGrp|RemoveSingleKey", "Bool", "Remove single key", 0, "false", 0, ""},
        {"Export|IncludeGrp|Animation|BakeComplexAnimation", "Bool", "Bake Animation", IoBit(17), "false", 0, ""},
        {"Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStart", "Integer", "Start", 0, "1", 0, ""},
        {"Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd", "Integer", "End", 0, "200", 0, ""},
        {"Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStep", "Integer", "Step", 0, "1", 0, ""},
        {"Export|IncludeGrp|Animation|BakeComplexAnimation|ResampleAnimationCurves", "Bool", "Resample All", 0, "false",
         0, ""},
        {"Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStartNoReset", "Bool", "Bake Frame Start No Reset",
         IoBit(6) | IoBit(22), "false", 0, ""},
        {"Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEndNoReset", "Bool", "Bake Frame End No Reset",
         IoBit(6) | IoBit(22), "false", 0, ""},
        {"Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStepNoReset", "Bool", "Bake Frame Step No Reset",
         IoBit(6) | IoBit(22), "false", 0, ""},
        {"Export|IncludeGrp|Animation|Deformation", "Bool", "Deformations", IoBit(17), "true", 0, ""},
        {"Export|IncludeGrp|Animation|Deformation|Skins", "Bool", "Skins", 0, "true", 0, ""},
        {"Export|IncludeGrp|Animation|CurveFilter", "Bool", "Curve Filters", IoBit(17), "false", 0, ""},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "Bool", "Constant Key Reducer", IoBit(17),
         "false", 0, ""},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterSamplingRate", "Number",
         "Resampling Rate (fps)", IoBit(6) | IoBit(22), "30.0", 0, ""},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedTPrec", "Number",
         "Translation Precision", 0, "9e-05", 0, ""},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec", "Number",
         "Rotation Precision", 0, "0.009", 0, ""},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedSPrec", "Number",
         "Scaling Precision", 0, "0.004", 0, ""},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedOPrec", "Number",
         "Other Precision", 0, "0.009", 0, ""},
        {"Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|AutoTangentsOnly", "Bool",
         "Auto tangents only", 0, "true", 0, ""},
        {"Export|IncludeGrp|CameraGrp", "KString", "Cameras", 0, nullptr, 0, ""},
        {"Export|IncludeGrp|CameraGrp|Camera", "Bool", "Cameras", 0, "true", 0, ""},
        {"Export|IncludeGrp|LightGrp", "KString", "Lights", 0, nullptr, 0, ""},
        {"Export|IncludeGrp|LightGrp|Light", "Bool", "Lights", 0, "true", 0, ""},
        {"Export|IncludeGrp|Audio", "Bool", "Audio", IoBit(17), "true", 0, ""},
        {"Export|IncludeGrp|EmbedTextureGrp", "KString", "Embed Media", 0, nullptr, 0, ""},
        {"Export|IncludeGrp|EmbedTextureGrp|EmbedTexture", "Bool", "Embed Media", 0, "false", 0, ""},
        {"Export|IncludeGrp|BindPose", "Bool", "Bind Pose", IoBit(22), "true", 0, ""},
        {"Export|IncludeGrp|PivotToNulls", "Bool", "Pivot To Null", IoBit(22), "false", 0, ""},
        {"Export|AdvOptGrp", "KString", "Advanced Options", 0, nullptr, 0, ""},
        {"Export|AdvOptGrp|UnitsGrp", "KString", "Units", 0, nullptr, 0, ""},
        {"Export|AdvOptGrp|UnitsGrp|TotalUnitsScale", "TextLine", "Total Units Scale", 0, nullptr, 0, ""},
        {"Export|AdvOptGrp|UnitsGrp|DynamicScaleConversion", "Bool", "Automatic", IoBit(21), "true", 0, ""},
        {"Export|AdvOptGrp|UnitsGrp|UnitsSelector", "Enum", "Scene units converted to", IoBit(15), "0", 0, ""},
        {"Export|AdvOptGrp|UnitsGrp|UnitsScale", "Number", "Unit Scale Factor", IoBit(6) | IoBit(22), "1.0", 0, ""},
        {"Export|AdvOptGrp|UnitsGrp|MasterScale", "Number", "Additional Scale Factor", IoBit(6) | IoBit(22), "1.0", 0,
         ""},
        {"Export|AdvOptGrp|AxisConvGrp", "KString", "Axis Conversion", 0, nullptr, 0, ""},
        {"Export|AdvOptGrp|UI", "KString", "UI", 0, nullptr, 0, ""},
        {"Export|AdvOptGrp|UI|ShowWarningsManager", "Bool", "Show Warning Manager", 0, "true", 0, ""},
        {"Export|AdvOptGrp|UI|GenerateLogData", "Bool", "Generate Log Data", 0, "true", 0, ""},
        {"Export|AdvOptGrp|UI|PluginVersionsURL", "KString", "Plugin Versions URL", IoBit(22), "", 0, ""},
        {"Export|AdvOptGrp|UI|ShowUIMode", "Bool", "Show UI", IoBit(6) | IoBit(22), "true", 0, ""},
        {"Export|AdvOptGrp|Cache", "KString", "Cache", IoBit(6) | IoBit(22), nullptr, 0, ""},
        {"Export|AdvOptGrp|Cache|CacheSize", "Integer", "Cache size", IoBit(6) | IoBit(22), "8", 0, ""},
        {"Export|AdvOptGrp|FileFormat", "KString", "File Format", IoBit(6) | IoBit(22), nullptr, 0, ""},
        {"Export|FBXExtentionsSDK", "KString", "FBX Extensions SDK", IoBit(22), nullptr, 0, ""},
        {"Export|FBXExtentionsSDK|FBXExtentionsSDKWarning", "Warning", "FBX Extensions SDK Warning", 0,
         "Add your custom properties here.", 0, ""},
};

class IoOptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        // Creating the object is enough to fill it: no test here asks for the trees separately
        // before reading them.
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        ASSERT_NE(settings, nullptr);
    }
    // Only the manager is destroyed here, so a test may destroy or replace the settings itself, as
    // some do.
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    // Not fixed for the whole test: IoTypedTest puts another object here, and the skeleton test
    // sets it to null after destroying it.
    FbxIOSettings* settings = nullptr;
};

// The paths of every entry below the property, depth first.
void IoOptionCollect(const FbxObjectProperty& parent, const std::string& prefix, std::vector<std::string>& out)
{
    // An invalid handle ends the chain of siblings, so a property without children adds nothing
    // and ends the recursion.
    for (FbxObjectProperty child = parent.GetChild(); child.IsValid(); child = child.GetSibling()) {
        // The empty prefix at the top avoids a leading separator: the first level gives "Import",
        // the next "Import|PlugInGrp".
        const std::string path = prefix.empty() ? child.GetNameChars() : prefix + "|" + child.GetNameChars();
        // Added before its children are visited, which yields parents first and so the same order
        // as the table of rows.
        out.push_back(path);
        IoOptionCollect(child, path, out);
    }
}

TEST_F(IoOptionTest, DefaultTreesHoldEveryEntryInOrder)
{
    std::vector<std::string> expected;
    for (const IoOptionRow& row : kIoOptionRows) expected.push_back(row.path);
    std::vector<std::string> actual;
    // The walk starts below the root with an empty prefix, so its paths have the same form as the
    // table's.
    IoOptionCollect(settings->RootProperty(), "", actual);
    // The formats' own options below "FileFormat" come from the format registry, not from these trees.
    std::erase_if(actual, [](const std::string& path) { return path.find("|AdvOptGrp|FileFormat|") != std::string::npos; });
    // The filter's pattern ends in "|", so the two "FileFormat" groups themselves stay and must
    // match their rows. Comparing the whole lists catches a missing entry, an extra one and a
    // changed order alike.
    EXPECT_EQ(actual, expected);
}

TEST_F(IoOptionTest, DefaultTreesTypesLabelsFlagsAndValues)
{
    for (const IoOptionRow& row : kIoOptionRows) {
        SCOPED_TRACE(row.path);
        const FbxObjectProperty option = settings->FindOption(row.path);
        // Fatal on purpose: the checks that follow would read from an invalid property.
        ASSERT_TRUE(option.IsValid());
        FbxValueType type;
        option.GetDataType(type);
        EXPECT_STREQ(type.GetName(), row.type);
        EXPECT_STREQ(option.GetLabel().GetChars(), row.label);
        // The mask drops bits that the table does not describe. For "Import" the row gives bit 19,
        // and bit 16 is added because the rows leave it out, so exactly those two may be set among
        // the masked ones.
        EXPECT_EQ(option.GetFlags() & kIoOptionFlagBits, row.flags | IoBit(16));
        EXPECT_EQ(option.GetEnumCount(), row.itemCount);
        if (row.itemCount > 0) {
            EXPECT_STREQ(option.GetEnumValue(0), row.firstItem);
        }
        if (!row.value) continue;
        // A std::string, because comparing two const char pointers with == would compare addresses
        // and not the letters.
        const std::string typeName = row.type;
        // The type name picks the typed read. Names not listed, such as "KString", "TextLine" and
        // "Warning", fall through to the text comparison at the end.
        if (typeName == "Bool") {
            EXPECT_EQ(option.GetBool(), std::string(row.value) == "true");
        } else if (typeName == "Integer" || typeName == "Enum") {
            // An enum's value is the index of its chosen item, so it is read and compared like an
            // integer.
            EXPECT_EQ(option.GetInt(), std::atoi(row.value));
        } else if (typeName == "Number") {
            // Both sides are the double nearest to the decimal text, for example "9e-05", so the
            // comparison allows only for rounding in the last places.
            EXPECT_DOUBLE_EQ(option.GetDouble(), std::strtod(row.value, nullptr));
        } else {
            EXPECT_STREQ(option.GetText().GetChars(), row.value);
        }
    }
    // The enum items in full where they are fixed lists.
    const FbxObjectProperty units = settings->FindOption("Import|AdvOptGrp|UnitsGrp|UnitsSelector");
    const char* const unitNames[] = {"Millimeters", "Centimeters", "Decimeters", "Meters", "Kilometers",
                                     "Inches",      "Feet",        "Yards",      "Miles"};
    // Nine names, matching the item count in the table's row; the table itself checks only the
    // first.
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(units.GetEnumValue(i), unitNames[i]);
    }
    const FbxObjectProperty languages = settings->FindOption("Export|PlugInGrp|UILIndex");
    // The last of seven items, so together with the first in the table both ends of the list are
    // checked.
    EXPECT_STREQ(languages.GetEnumValue(6), "PTB");
    const FbxObjectProperty merge = settings->FindOption("Import|IncludeGrp|MergeMode");
    EXPECT_STREQ(merge.GetEnumValue(2), "Update animation");
}

struct IoPathCase {
    const char* path;
    const char* found; // the entry's hierarchical path below the root, "" for the root, null when not found
};

TEST_F(IoOptionTest, FindByPathWithAndWithoutTheRoot)
{
    // The root's name may lead a path, but only once. Names must match in letter case, and an
    // empty part anywhere, at the start, at the end or between two separators, makes the whole
    // path fail rather than being skipped.
    const IoPathCase cases[] = {
            {"IOSRoot", ""},
            {"IOSRoot|Import", "Import"},
            {"Import", "Import"},
            {"IOSRoot|Import|AdvOptGrp|Cache|CacheSize", "Import|AdvOptGrp|Cache|CacheSize"},
            {"Import|AdvOptGrp|Cache|CacheSize", "Import|AdvOptGrp|Cache|CacheSize"},
            {"Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd",
             "Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd"},
            {"Import|AdvOptGrp|FileFormat", "Import|AdvOptGrp|FileFormat"},
            {"Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", nullptr},
            {"import|AdvOptGrp", nullptr},
            {"IOSRoot|", nullptr},
            {"IOSRootX|Import", nullptr},
            {"|Import", nullptr},
            {"Import|", nullptr},
            {"Import||AdvOptGrp", nullptr},
            {"IOSRoot|IOSRoot|Import", nullptr},
            {"", nullptr},
            {nullptr, nullptr},
    };
    for (const IoPathCase& c : cases) {
        // A null path is one of the cases, and the trace needs printable text for it.
        SCOPED_TRACE(c.path ? c.path : "(null)");
        const FbxObjectProperty option = settings->FindOption(c.path);
        if (!c.found) {
            EXPECT_FALSE(option.IsValid());
        } else if (!*c.found) {
            // An empty expected path stands for the root itself, which the look-up returns when
            // the path is just the root's name.
            EXPECT_TRUE(option.IsRoot());
        } else {
            ASSERT_TRUE(option.IsValid());
            std::string path;
            // Rebuilds the path from the entry upwards, so it does not rely on the look-up under
            // test. "CacheSize" grows to "Cache|CacheSize" and on to
            // "Import|AdvOptGrp|Cache|CacheSize"; the loop stops at the root, whose name therefore
            // never gets in.
            for (FbxObjectProperty at = option; !at.IsRoot(); at = at.GetParent()) {
                path = path.empty() ? std::string(at.GetNameChars()) : std::string(at.GetNameChars()) + "|" + path;
            }
            EXPECT_EQ(path, c.found);
        }
    }
    // Every new tree holds the options of the registered formats below "FileFormat", the motion formats' among
    // them, at their registered defaults.
    EXPECT_TRUE(settings->FindOption("Import|AdvOptGrp|FileFormat").GetChild().IsValid());
    // The fallback passed here and in the reads below differs from the expected value, so an
    // absent option could not pass by way of its fallback.
    EXPECT_EQ(settings->GetIntOption("Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount", -1), 0);
    EXPECT_TRUE(settings->GetBoolOption("Import|AdvOptGrp|FileFormat|Biovision_BVH|MotionCreateReferenceNode", false));
    // The registered default of the rate is not a fixed number but the frame rate of the global
    // time mode, so the expectation is computed too.
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate", -1.0),
                     FbxTickTime::GetFrameRate(FbxTickTime::GetGlobalTimeMode()));
    EXPECT_TRUE(settings->GetBoolOption("Export|AdvOptGrp|FileFormat|Acclaim_AMC|MotionFrameRange", false));
}

TEST_F(IoOptionTest, ReadsWithFallbacksAndLimits)
{
    EXPECT_TRUE(settings->FindOption("Import|IncludeGrp|Animation").GetBool());
    EXPECT_EQ(settings->FindOption("Import|IncludeGrp|Animation|ExtraGrp|Take").GetInt(), -1);
    // Stored as an integer and read as a double: 8 arrives as 8.0, and the fallback of -5.0 is not
    // used because the option exists.
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption("Import|AdvOptGrp|Cache|CacheSize", -5.0), 8.0);
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption("IOSRoot|Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd"),
                     200.0);
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption("Import|AdvOptGrp|Nothing", 2.5), 2.5);
    EXPECT_STREQ(settings->GetTextOption("Import|IncludeGrp|MergeModeDescription", "x").GetChars(), "---");
    // An option that holds an empty text counts as present. Its own "" comes back and not the "x",
    // which is kept for absent paths as in the next line.
    EXPECT_STREQ(settings->GetTextOption("Import|AdvOptGrp|UI|PluginVersionsURL", "x").GetChars(), "");
    EXPECT_STREQ(settings->GetTextOption("Import|Nothing", "fallback").GetChars(), "fallback");
    // A null fallback is allowed and gives an empty text, so the caller can use the characters
    // without a null check.
    EXPECT_STREQ(settings->GetTextOption("Import|Nothing", nullptr).GetChars(), "");

    // Endings of the four precision options, which share one long path prefix and the same limits
    // of 0 and 1.
    const char* const precisions[] = {"TPrec", "RPrec", "SPrec", "OPrec"};
    for (const char* name : precisions) {
        const std::string path =
                std::string("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRed")
                + name;
        SCOPED_TRACE(path);
        const FbxObjectProperty option = settings->FindOption(path.c_str());
        // Fatal, since the bound values read below mean something only when a bound is set.
        ASSERT_TRUE(option.HasLowerBound());
        ASSERT_TRUE(option.HasUpperBound());
        EXPECT_DOUBLE_EQ(option.GetLowerBound(), 0.0);
        EXPECT_DOUBLE_EQ(option.GetUpperBound(), 1.0);
    }
    // The counterpart: an option without limits must not report an upper bound, or writes to it
    // would be clamped.
    EXPECT_FALSE(settings->FindOption("Export|AdvOptGrp|UnitsGrp|UnitsScale").HasUpperBound());
}

TEST_F(IoOptionTest, BuildingRefusesBadEntriesAndFillsOnce)
{
    const FbxValueType& text = *FbxManager::GetDataTypeFromName("KString");
    const FbxValueType& number = *FbxManager::GetDataTypeFromName("Number");
    // The four refusals that start here cover a null name, an empty name, a type that is not valid
    // and a parent that is not valid. Each answers with an invalid property instead of a partly
    // made entry.
    EXPECT_FALSE(settings->AddRoot(nullptr, text).IsValid());
    EXPECT_FALSE(settings->AddRoot("", text).IsValid());
    EXPECT_FALSE(settings->AddRoot("Other", FbxValueType()).IsValid());
    EXPECT_FALSE(settings->AddGroup(FbxObjectProperty(), "Orphan", text).IsValid());
    // A parent of another object is refused.
    FbxIOSettings* other = FbxIOSettings::Create(manager, "Other");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(settings->AddGroup(other->FindOption("Import"), "Stranger", text).IsValid());
    // Each object holds its own tree.
    ASSERT_TRUE(other->FindOption("Import|AdvOptGrp|Cache|CacheSize").SetInt(3));
    // The object named "Other" now holds 3 while this one still reads the default 8, so a write
    // stays in the tree it was made in.
    EXPECT_EQ(settings->FindOption("Import|AdvOptGrp|Cache|CacheSize").GetInt(), 8);
    other->Destroy();
    EXPECT_EQ(settings->FindOption("Import|AdvOptGrp|Cache|CacheSize").GetInt(), 8);
    // Created after the write of 3 to another object, and it must still start at 8: a write may
    // not leak into the defaults that later objects are given.
    FbxIOSettings* third = FbxIOSettings::Create(manager, "Third");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->FindOption("Import|AdvOptGrp|Cache|CacheSize").GetInt(), 8);

    const FbxObjectProperty group =
            settings->AddGroup(settings->FindOption("Import"), "Mine", text, "Mine", false, true, false);
    ASSERT_TRUE(group.IsValid());
    // The three trailing arguments false, true, false give bits 22 and 15 on top of bit 16. The
    // opposite set used for "Ratio" below, true, false, true, gives bit 6 instead.
    EXPECT_EQ(group.GetFlags() & kIoOptionFlagBits, IoBit(16) | IoBit(22) | IoBit(15));
    // A default is handed over by address, and the variable's type has to fit the option's data
    // type: a double for "Number".
    const double half = 0.5;
    const FbxObjectProperty limited =
            settings->AddOptionWithLimits(group, "Ratio", number, "Ratio", &half, -1.0, 2.0, true, false, true);
    EXPECT_EQ(limited.GetFlags() & kIoOptionFlagBits, IoBit(16) | IoBit(6));
    // An added option can be read by path at once, with the root's name in front as for the
    // built-in ones.
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption("IOSRoot|Import|Mine|Ratio"), 0.5);
    EXPECT_DOUBLE_EQ(limited.GetLowerBound(), -1.0);

    // The trees are made once: filling again adds nothing.
    std::vector<std::string> before;
    IoOptionCollect(settings->RootProperty(), "", before);
    // The call is made with both values of its second argument; neither may add an entry to an
    // object already filled by its creation.
    manager->FillIOSettings(*settings, true);
    manager->FillIOSettings(*settings, false);
    std::vector<std::string> after;
    IoOptionCollect(settings->RootProperty(), "", after);
    EXPECT_EQ(after, before);
}

// A global counter, because the fill function is a plain function that gets the settings and
// nothing else to carry the test's state in.
int gIoReaderFills = 0;

// The registry gets this function together with the reader below. It runs while a settings object
// is being created, at a point where "Import|AdvOptGrp|FileFormat" can already be found, as it
// hangs its own group there.
void IoAddReaderOptions(FbxIOSettings& settings)
{
    ++gIoReaderFills;
    const FbxValueType& text = *FbxManager::GetDataTypeFromName("KString");
    const FbxObjectProperty fbx = settings.AddGroup(settings.FindOption("Import|AdvOptGrp|FileFormat"), "Fbx", text);
    // A local that ends with this function. The test reads "Walk" back only later, through the
    // finished settings.
    const FbxText take("Walk");
    settings.AddOption(fbx, "Current_Take_Name", text, "Current take", &take);
}

// Answers the registry's questions about the format. The lists are static because the caller gets
// pointers to them, and each ends with a null entry that marks its end. Any other request is
// answered with null.
void* IoReaderInfo(int request, int)
{
    static const char* const extensions[] = {"ioopt", nullptr};
    static const char* const descriptions[] = {"Options test (*.ioopt)", nullptr};
    if (request == FbxInfoExtensions) return const_cast<char**>(extensions);
    if (request == FbxInfoDescriptions) return const_cast<char**>(descriptions);
    return nullptr;
}

TEST_F(IoOptionTest, ReadersAddTheirOptionsBelowFileFormat)
{
    int first = -1;
    int count = 0;
    // Settings objects made after this call get the reader's options. The fixture's own object was
    // made before it, which is why the test creates another one.
    ASSERT_TRUE(manager->GetFormatRegistry()->RegisterReaders(nullptr, IoReaderInfo, first, count, IoAddReaderOptions,
                                                              false));
    // Set back after the registration, so the count of 1 below belongs to the creation of "Filled"
    // alone.
    gIoReaderFills = 0;
    FbxIOSettings* filled = FbxIOSettings::Create(manager, "Filled");
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(gIoReaderFills, 1);
    EXPECT_STREQ(filled->GetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name").GetChars(), "Walk");
    // The object's name is "Filled", yet the path still starts with "IOSRoot": the prefix is the
    // root's fixed name and not the name given to Create.
    EXPECT_STREQ(filled->GetTextOption("IOSRoot|Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name").GetChars(), "Walk");
    // An object destroyed by the caller leaves the manager's reference too.
    manager->SetIOSettings(filled);
    filled->Destroy();
    // Shows that the manager's reference is cleared and does not go on pointing at the destroyed
    // object.
    EXPECT_EQ(manager->GetIOSettings(), nullptr);
}

// ---- Typed reads and writes ----

enum class IoKind { Bool, Int, Double, Text, Enum, Time };

// One option taken through read, write and read again. A double carries the values of all kinds,
// which is exact for the integers, indices and tick counts used in the rows.
struct IoTypedRow {
    const char* path;
    // The kind used for access, which need not be the option's stored type: one row goes through
    // the double calls on the integer CacheSize.
    IoKind kind;
    double before; // the value the tree holds (texts: ignored)
    double set;    // written, then read back as `after`
    // Differs from `set` when the write is clamped, and equals `before` when it is refused.
    double after;
    bool written; // what the write answers
};

// Reads the option as its kind, with a default that no row holds (-99; a bool option answers -99 when the two
// defaults come back).
double IoRead(const FbxIOSettings& settings, const char* path, IoKind kind)
{
    switch (kind) {
    case IoKind::Bool:
        // A bool has no spare value to mark an absent option, so it is read twice. A stored true
        // gives true both times and 1.0; a stored false ends at the first read with 0.0; an absent
        // option returns true and then false, its two fallbacks, and gives -99.
        return settings.GetBoolOption(path, true) ? (settings.GetBoolOption(path, false) ? 1.0 : -99.0) : 0.0;
    case IoKind::Int:
        return settings.GetIntOption(path, -99);
    case IoKind::Double:
        return settings.GetDoubleOption(path, -99.0);
    case IoKind::Text:
        // The text is turned back into a number, so "12" gives 12 and an absent option gives -99
        // from its fallback text.
        return std::atof(settings.GetTextOption(path, "-99").GetChars());
    case IoKind::Enum:
        return settings.GetEnumOption(path, -99);
    case IoKind::Time:
        // Tick counts are 64-bit; those in the rows are small enough for a double to hold without
        // loss.
        return double(settings.GetTimeOption(path, FbxTickTime(-99)).Get());
    }
    return 0.0;
}

// Passes the value on in the form its kind needs and returns the setter's own answer, so that
// refusals reach the table.
bool IoWrite(FbxIOSettings& settings, const char* path, IoKind kind, double value)
{
    switch (kind) {
    case IoKind::Bool:
        return settings.SetBoolOption(path, value != 0.0);
    case IoKind::Int:
        return settings.SetIntOption(path, int(value));
    case IoKind::Double:
        return settings.SetDoubleOption(path, value);
    case IoKind::Text:
        // Cut to an integer first, because std::to_string of a double would write "34.000000" and
        // not "34".
        return settings.SetTextOption(path, std::to_string(int(value)).c_str());
    case IoKind::Enum:
        return settings.SetEnumOption(path, int(value));
    case IoKind::Time:
        return settings.SetTimeOption(path, FbxTickTime(int64_t(value)));
    }
    return false;
}

// Settings with a text, a time and a bounded int option of a reader's.
FbxIOSettings* IoTypedSettings(FbxManager* manager)
{
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "Typed");
    // The options go into the "FileFormat" group, where readers put theirs, and so leave the two
    // default trees' own entries as they are.
    const FbxObjectProperty group = settings->FindOption("Import|AdvOptGrp|FileFormat");
    const FbxText text("12");
    // The variables' types follow the options' data types: int64_t for "Time", int32_t for
    // "Integer", FbxText for "KString". They are passed by address, so a mismatch would not be
    // noticed by the compiler if the parameter is untyped.
    const int64_t ticks = 4000;
    const int32_t level = 5;
    settings->AddOption(group, "Note", *FbxManager::GetDataTypeFromName("KString"), "Note", &text);
    settings->AddOption(group, "Start", *FbxManager::GetDataTypeFromName("Time"), "Start", &ticks);
    // The limits are doubles even for an integer option. The default of 5 lies inside 1 to 10, so
    // only the writes in the rows test the bounds.
    settings->AddOptionWithLimits(group, "Level", *FbxManager::GetDataTypeFromName("Integer"), "Level", &level, 1.0,
                                  10.0);
    return settings;
}

// Reuses the manager of the parent fixture but swaps the settings for an object with the three
// extra options, so its tests see each kind of value.
class IoTypedTest : public IoOptionTest {
protected:
    void SetUp() override
    {
        // Has to come first: it makes the manager, which the replacement below needs.
        IoOptionTest::SetUp();
        settings->Destroy();
        settings = IoTypedSettings(manager);
        // "Level" is the last option added, so finding it shows that the helper got to its end.
        ASSERT_TRUE(settings->FindOption("Import|AdvOptGrp|FileFormat|Level").IsValid());
    }
};

TEST_F(IoTypedTest, EveryKindReadsWritesAndFallsBack)
{
    // This option has the bounds 0 and 1, so writing 2.0 leaves 1.0 and writing -1.0 leaves 0.0.
    const char* const tprec =
            "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedTPrec";
    const IoTypedRow rows[] = {
            {"Import|IncludeGrp|Animation", IoKind::Bool, 1, 0, 0, true},
            {"IOSRoot|Export|IncludeGrp|Animation|ExtraGrp|UseSceneName", IoKind::Bool, 0, 1, 1, true},
            {"Import|AdvOptGrp|Cache|CacheSize", IoKind::Int, 8, 32, 32, true},
            {"Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd", IoKind::Int, 200, -7, -7, true},
            {"Import|AdvOptGrp|UnitsGrp|MasterScale", IoKind::Double, 1.0, 2.5, 2.5, true},
            {"Import|AdvOptGrp|FileFormat|Note", IoKind::Text, 12, 34, 34, true},
            {"Import|AdvOptGrp|UnitsGrp|UnitsSelector", IoKind::Enum, 0, 8, 8, true},
            {"Import|AdvOptGrp|FileFormat|Start", IoKind::Time, 4000, -123456789, -123456789, true},
            // Limits: numbers are clamped into the bounds.
            {tprec, IoKind::Double, 9e-05, 2.0, 1.0, true},
            {tprec, IoKind::Double, 9e-05, -1.0, 0.0, true},
            {"Import|AdvOptGrp|FileFormat|Level", IoKind::Int, 5, 50, 10, true},
            {"Import|AdvOptGrp|FileFormat|Level", IoKind::Int, 5, -3, 1, true},
            // An enum with items takes only an item's index; one without items takes any value.
            {"Import|AdvOptGrp|UnitsGrp|UnitsSelector", IoKind::Enum, 0, 9, 0, false},
            {"Import|AdvOptGrp|UnitsGrp|UnitsSelector", IoKind::Enum, 0, -1, 0, false},
            {"Import|IncludeGrp|Animation|ExtraGrp|Take", IoKind::Enum, -1, 3, 3, true},
            // Reads convert between the number kinds.
            {"Import|AdvOptGrp|Cache|CacheSize", IoKind::Double, 8, 3.0, 3, true},
            // Absent paths give the default and take nothing.
            {"Import|AdvOptGrp|Cache|Nothing", IoKind::Bool, -99, 1, -99, false},
            {"Import|AdvOptGrp|Cache|Nothing", IoKind::Int, -99, 1, -99, false},
            {"Import|AdvOptGrp|Cache|Nothing", IoKind::Double, -99, 1, -99, false},
            {"Import|AdvOptGrp|Cache|Nothing", IoKind::Text, -99, 1, -99, false},
            {"Import|AdvOptGrp|Cache|Nothing", IoKind::Enum, -99, 1, -99, false},
            {"Import|AdvOptGrp|Cache|Nothing", IoKind::Time, -99, 1, -99, false},
            {"Import||Cache", IoKind::Int, -99, 1, -99, false},
            {"", IoKind::Int, -99, 1, -99, false},
            {nullptr, IoKind::Int, -99, 1, -99, false},
    };
    for (const IoTypedRow& row : rows) {
        // A std::string must not be built from a null pointer, hence the replacement text for the
        // null path. The kind is printed as its number, counting from 0 for Bool.
        SCOPED_TRACE(std::string(row.path ? row.path : "(null)") + " kind " + std::to_string(int(row.kind)));
        // Each row starts from fresh settings.
        FbxIOSettings* fresh = IoTypedSettings(manager);
        // The list of paths is taken before and after the write to show that writing to an absent
        // path does not create an entry.
        std::vector<std::string> before;
        IoOptionCollect(fresh->RootProperty(), "", before);
        EXPECT_DOUBLE_EQ(IoRead(*fresh, row.path, row.kind), row.before);
        // A clamped write counts as done and answers true: 50 into "Level" stores 10. An enum
        // index is not clamped but refused: UnitsSelector has nine items, 0 to 8, so 9 answers
        // false and the old 0 stays.
        EXPECT_EQ(IoWrite(*fresh, row.path, row.kind, row.set), row.written);
        EXPECT_DOUBLE_EQ(IoRead(*fresh, row.path, row.kind), row.after);
        std::vector<std::string> after;
        IoOptionCollect(fresh->RootProperty(), "", after);
        EXPECT_EQ(after, before);
        // Rows change values, and several use the same option, so the object is not kept for the
        // next one.
        fresh->Destroy();
    }
}

TEST_F(IoTypedTest, TextsNanAndTheOptionProperty)
{
    // The text is kept exactly as given; the backslash comes back unchanged.
    EXPECT_TRUE(settings->SetTextOption("Import|IncludeGrp|EmbedTexture|ExtractFolder", "C:\\media"));
    EXPECT_STREQ(settings->GetTextOption("Import|IncludeGrp|EmbedTexture|ExtractFolder", "x").GetChars(), "C:\\media");
    // Null is accepted as a text and stores an empty one. The next read returns "" and not its
    // fallback, so the option still counts as present.
    EXPECT_TRUE(settings->SetTextOption("Import|IncludeGrp|EmbedTexture|ExtractFolder", nullptr));
    EXPECT_STREQ(settings->GetTextOption("Import|IncludeGrp|EmbedTexture|ExtractFolder", "x").GetChars(), "");
    EXPECT_FALSE(settings->SetTextOption("Import|IncludeGrp|EmbedTexture|Nothing", "x"));

    // NaN cannot lie between bounds; an unbounded option takes it.
    const char* const rprec =
            "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec";
    EXPECT_FALSE(settings->SetDoubleOption(rprec, std::numeric_limits<double>::quiet_NaN()));
    // The refused NaN must leave the earlier value in place, here the default.
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption(rprec), 0.009);
    EXPECT_TRUE(settings->SetDoubleOption("Import|AdvOptGrp|UnitsGrp|UnitsScale",
                                          std::numeric_limits<double>::quiet_NaN()));
    // NaN is unequal to everything, itself included, so an ordinary comparison would fail even if
    // the value was stored.
    EXPECT_TRUE(std::isnan(settings->GetDoubleOption("Import|AdvOptGrp|UnitsGrp|UnitsScale")));

    // Two ways to the same entry: the handles must compare equal, whether or not the path begins
    // with the root's name.
    EXPECT_EQ(settings->GetOptionProperty("IOSRoot|Export|AdvOptGrp|Cache|CacheSize"),
              settings->FindOption("Export|AdvOptGrp|Cache|CacheSize"));
    EXPECT_FALSE(settings->GetOptionProperty("Export|AdvOptGrp|Fbx|Embedded_Skipped_Properties").IsValid());
}

TEST_F(IoTypedTest, EveryEntryCarriesItsInformationRecord)
{
    std::vector<std::string> paths;
    // Nothing is filtered out this time, so the formats' options and the three added by the helper
    // need a record as well.
    IoOptionCollect(settings->RootProperty(), "", paths);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const FbxObjectProperty entry = settings->FindOption(path.c_str());
        const FbxIOSettingsPropertyInfo* info = settings->GetPropertyInfo(entry);
        ASSERT_NE(info, nullptr);
        // The number of texts is the same for each entry; places without a text hold an empty
        // string, as index 6 shows below.
        EXPECT_EQ(info->texts.GetCount(), FbxIOSettingsPropertyInfo::kTextCount);
        // Place 0 holds the entry's label as it was when the record was attached; a later SetLabel
        // does not change it until the record is attached again.
        EXPECT_STREQ(info->texts.GetStringAt(0), entry.GetLabel(true).GetChars());
        EXPECT_STREQ(info->texts.GetStringAt(6), "");
        // Combining the three with "or" gives 0 only if each of them is 0, so one check covers all
        // three fields.
        EXPECT_EQ(info->fields[0] | info->fields[1] | info->fields[2], 0);
    }
    // Without a label the record holds the name.
    const FbxObjectProperty bare = settings->AddGroup(settings->FindOption("Export"), "Unlabelled",
                                                      *FbxManager::GetDataTypeFromName("KString"));
    ASSERT_NE(settings->GetPropertyInfo(bare), nullptr);
    EXPECT_STREQ(settings->GetPropertyInfo(bare)->texts.GetStringAt(0), "Unlabelled");

    // Attaching again replaces the record and takes the label as it is now.
    FbxObjectProperty cache = settings->FindOption("Import|AdvOptGrp|Cache|CacheSize");
    // Changing the label alone is not enough for the record, so the entry is attached once more
    // after this.
    ASSERT_TRUE(cache.SetLabel("Cache (MB)"));
    FbxIOSettingsPropertyInfo* again = settings->AttachPropertyInfo(cache);
    ASSERT_NE(again, nullptr);
    // The look-up must return the new record. The pointer to an earlier one should not be kept
    // across an attach.
    EXPECT_EQ(settings->GetPropertyInfo(cache), again);
    EXPECT_STREQ(again->texts.GetStringAt(0), "Cache (MB)");

    // Entries of other objects and invalid handles get none.
    FbxIOSettings* other = FbxIOSettings::Create(manager, "Other");
    ASSERT_NE(other, nullptr);
    // The path exists in both objects, so the refusal depends on whose entry it is and not on its
    // name.
    EXPECT_EQ(settings->AttachPropertyInfo(other->FindOption("Import")), nullptr);
    EXPECT_EQ(settings->GetPropertyInfo(other->FindOption("Import")), nullptr);
    EXPECT_EQ(settings->GetPropertyInfo(FbxObjectProperty()), nullptr);
    other->Destroy();
}

TEST_F(IoTypedTest, ClonesKeepValuesAndRecordsApart)
{
    // A value other than the default of 8, so that a clone which merely rebuilt the default tree
    // would be noticed.
    ASSERT_TRUE(settings->SetIntOption("Import|AdvOptGrp|Cache|CacheSize", 21));
    const FbxObjectProperty cache = settings->FindOption("Import|AdvOptGrp|Cache|CacheSize");
    // Held across both rounds, to compare with the clones' records and to check that it outlives
    // them.
    const FbxIOSettingsPropertyInfo* own = settings->GetPropertyInfo(cache);
    ASSERT_NE(own, nullptr);
    // Runs through the two clone types 0 and 1, which must behave alike in what is checked here.
    for (int type = 0; type < 2; ++type) {
        SCOPED_TRACE(type);
        auto* clone = static_cast<FbxIOSettings*>(settings->Clone(type));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetIntOption("Import|AdvOptGrp|Cache|CacheSize"), 21);
        // A clone never answers with, nor frees, the source's records.
        EXPECT_NE(clone->GetPropertyInfo(clone->FindOption("Import|AdvOptGrp|Cache|CacheSize")), own);
        clone->Destroy();
        // Checked after the clone is gone: destroying it must leave the source's record attached,
        // and reading the text next shows that its contents are intact as well.
        EXPECT_EQ(settings->GetPropertyInfo(cache), own);
        EXPECT_STREQ(own->texts.GetStringAt(0), "Cache size");
    }
}

// ---- Motion states ----

int gIoSkeletonReleases = 0;
void IoReleaseSkeleton(FbxAsfSkeleton*) { ++gIoSkeletonReleases; }

// Makes a pointer out of a local variable's address. It serves as an identity only and must not be
// followed, since no skeleton lies behind it; two variables give two different skeletons.
FbxAsfSkeleton* IoSkeleton(int& holder) { return reinterpret_cast<FbxAsfSkeleton*>(&holder); }

class IoMotionTest : public IoOptionTest {
protected:
    void SetUp() override
    {
        IoOptionTest::SetUp();
        // The counter is global and would otherwise carry over the releases of an earlier test.
        gIoSkeletonReleases = 0;
        // The motion formats' options are in every new tree.
        ASSERT_TRUE(settings->FindOption(kImportRate).IsValid());
        ASSERT_TRUE(settings->FindOption(kExportRate).IsValid());
    }

    // The frame rate is kept in an ordinary option, so it can also be written directly past the
    // motion state, which the test of unusable rates does.
    static constexpr const char* kImportRate = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
    static constexpr const char* kExportRate = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
    // Holds whether the import side's skeleton is owned. The state writes it when a skeleton is
    // set and reads it again at a reset.
    static constexpr const char* kImportOwned = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned";
};

// The first two fields go into SetImportFrameRate; the other three are what the mode, the rate
// option and the frame period must then show.
struct IoRateRow {
    int mode;
    double rate;
    int storedMode;
    double storedRate;
    int64_t period; // ticks
};

// A mode that has a frame rate wins over the rate passed with it: 60 frames with 12.0 stores 60.0.
// With mode 0 the rate looks for a mode within 0.001, so 24.0004 selects 24 frames, and 24.002,
// which is 0.002 off, selects none.
TEST_F(IoMotionTest, FrameRatesSelectModesAndPeriods)
{
    const int64_t second = FbxTickTime::kTicksPerSecond;
    const IoRateRow rows[] = {
            {FbxTickTime::eFrames60, 12.0, FbxTickTime::eFrames60, 60.0, second / 60},
            {FbxTickTime::ePal, 0.0, FbxTickTime::ePal, 25.0, second / 25},
            {0, 30.0, FbxTickTime::eFrames30, 30.0, second / 30},
            {0, 24.0004, FbxTickTime::eFrames24, 24.0004, second / 24},
            {0, 120.0, FbxTickTime::eFrames120, 120.0, second / 120},
            // Mode 7 has no frames: the rate decides.
            {FbxTickTime::eFrames30Drop, 50.0, FbxTickTime::eFrames50, 50.0, second / 50},
            // No mode within 0.001: the rate alone, one frame = 1 / rate seconds.
            {0, 23.5, 0, 23.5, int64_t(std::llround(double(second) / 23.5))},
            {0, 24.002, 0, 24.002, int64_t(std::llround(double(second) / 24.002))},
    };
    for (const IoRateRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + " " + std::to_string(row.rate));
        settings->SetImportFrameRate(row.mode, row.rate);
        EXPECT_EQ(settings->ImportMotionState().GetTimeMode(), row.storedMode);
        // For 24.0004 the option keeps the rate as given although the mode became 24 frames; the
        // period then follows the mode, one 24th of a second, and not the stored rate.
        EXPECT_DOUBLE_EQ(settings->GetDoubleOption(kImportRate, -1.0), row.storedRate);
        // One tick of tolerance, because a period worked out from a rate such as 23.5 is rounded
        // to whole ticks.
        EXPECT_NEAR(double(settings->GetImportFramePeriod().Get()), double(row.period), 1.0);
    }
    // The export state is the other direction's: still its registered default, the default time mode's rate.
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption(kExportRate, -1.0),
                     FbxTickTime::GetFrameRate(FbxTickTime::GetGlobalTimeMode()));
    // Mode 0 leaves the choice to the rate on the export side too, and 48.0 matches a mode
    // exactly.
    settings->SetExportFrameRate(0, 48.0);
    EXPECT_EQ(settings->ExportMotionState().GetTimeMode(), FbxTickTime::eFrames48);
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption(kExportRate, -1.0), 48.0);
    EXPECT_EQ(settings->GetExportFramePeriod().Get(), second / 48);
    // Still the rate of the last table row, so setting the export side did not touch the import
    // side.
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption(kImportRate, -1.0), 24.002);

    // A zero, negative or endless rate with mode 0 changes nothing.
    const double bad[] = {0.0, -30.0, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    for (const double rate : bad) {
        settings->SetImportFrameRate(0, rate);
        // Mode 0 and the rate 24.002 are what the last row left. Both must survive each of the bad
        // values, so a refused call changes neither half.
        EXPECT_EQ(settings->ImportMotionState().GetTimeMode(), 0);
        EXPECT_DOUBLE_EQ(settings->GetDoubleOption(kImportRate, -1.0), 24.002);
    }
}

TEST_F(IoMotionTest, PeriodWithoutAUsableRateIsOneDefaultFrame)
{
    const int64_t defaultFrame = FbxTickTime::TicksPerFrame(FbxTickTime::eDefaultMode);
    // Guards the comparisons below: with a default frame of 0 ticks, a missing period would look
    // correct.
    ASSERT_GT(defaultFrame, 0);
    // Mode 0 and a rate of 0 in the option, as a motion format might leave it.
    ASSERT_TRUE(settings->SetDoubleOption(kImportRate, 0.0));
    EXPECT_EQ(settings->ImportMotionState().GetTimeMode(), 0);
    EXPECT_EQ(settings->GetImportFramePeriod().Get(), defaultFrame);
    // A negative rate is as unusable as 0, since dividing a second by it would give a period that
    // runs backwards.
    ASSERT_TRUE(settings->SetDoubleOption(kImportRate, -5.0));
    EXPECT_EQ(settings->GetImportFramePeriod().Get(), defaultFrame);
    // Without the motion options at all.
    FbxIOSettings* plain = FbxIOSettings::Create(manager, "Plain");
    ASSERT_NE(plain, nullptr);
    // Removes the group with the options in it, so the state has no place left to keep a rate.
    ASSERT_TRUE(plain->FindOption("Import|AdvOptGrp|FileFormat|Motion_Base").DestroyRecursive());
    ASSERT_FALSE(plain->FindOption(kImportRate).IsValid());
    // 23.5 matches no mode, so it could be kept only as a rate, and the option for that is gone.
    // The call must come through this without harm, and the period falls back to one default
    // frame.
    plain->SetImportFrameRate(0, 23.5);
    EXPECT_EQ(plain->ImportMotionState().GetTimeMode(), 0);
    EXPECT_EQ(plain->GetImportFramePeriod().Get(), defaultFrame);
    // A mode lives in the state and not in the option. The period therefore follows it even here:
    // 100 frames give a hundredth of a second.
    plain->SetImportFrameRate(FbxTickTime::eFrames100, 0.0);
    EXPECT_EQ(plain->GetImportFramePeriod().Get(), FbxTickTime::kTicksPerSecond / 100);
    plain->Destroy();
}

TEST_F(IoMotionTest, ResetAndSkeletonOwnership)
{
    int first = 0;
    int second = 0;
    // A reference into the settings object, so it is good only until that object is destroyed near
    // the end of this test.
    FbxMotionIOState& state = settings->ImportMotionState();
    EXPECT_FALSE(state.IsExport());
    EXPECT_TRUE(settings->ExportMotionState().IsExport());

    // Moves the state away from its defaults first: mode 0 and 23.5 would both show if the reset
    // left them.
    settings->SetImportFrameRate(0, 23.5);
    state.Reset(false);
    // After the reset the mode is the global one, and the rate option holds the default mode's
    // rate.
    EXPECT_EQ(state.GetTimeMode(), FbxTickTime::GetGlobalTimeMode());
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption(kImportRate), FbxTickTime::GetFrameRate(FbxTickTime::eDefaultMode));

    // Owned: released by the reset, once.
    state.SetAsfSkeleton(IoSkeleton(first), true, IoReleaseSkeleton);
    // The second argument of the setter ends up in the option, where a caller can read or change
    // it later.
    EXPECT_TRUE(settings->GetBoolOption(kImportOwned, false));
    EXPECT_EQ(state.GetAsfSkeleton(), IoSkeleton(first));
    state.Reset(false);
    EXPECT_EQ(gIoSkeletonReleases, 1);
    EXPECT_EQ(state.GetAsfSkeleton(), nullptr);
    // The second reset finds no skeleton, so the count must stay at 1; a repeated release would
    // count 2.
    state.Reset(false);
    EXPECT_EQ(gIoSkeletonReleases, 1);

    // Not owned: let go, never released.
    state.SetAsfSkeleton(IoSkeleton(first), false, IoReleaseSkeleton);
    // Read with the opposite fallback, so the false must come from the option itself.
    EXPECT_FALSE(settings->GetBoolOption(kImportOwned, true));
    state.Reset(false);
    EXPECT_EQ(gIoSkeletonReleases, 1);
    EXPECT_EQ(state.GetAsfSkeleton(), nullptr);

    // Handed over as owned, then the option says the caller keeps it: not released.
    state.SetAsfSkeleton(IoSkeleton(first), true, IoReleaseSkeleton);
    ASSERT_TRUE(settings->SetBoolOption(kImportOwned, false));
    // Ownership is looked up at the moment of the reset: the option's false overrides the true
    // given to the setter, and the count stays at 1.
    state.Reset(false);
    EXPECT_EQ(gIoSkeletonReleases, 1);

    // A new description releases the owned one held before; the same one again does not.
    state.SetAsfSkeleton(IoSkeleton(first), true, IoReleaseSkeleton);
    // Setting the held skeleton again must not release it, or the state would go on holding one
    // that is already freed.
    state.SetAsfSkeleton(IoSkeleton(first), true, IoReleaseSkeleton);
    EXPECT_EQ(gIoSkeletonReleases, 1);
    state.SetAsfSkeleton(IoSkeleton(second), true, IoReleaseSkeleton);
    EXPECT_EQ(gIoSkeletonReleases, 2);
    EXPECT_EQ(state.GetAsfSkeleton(), IoSkeleton(second));

    // An owned description still held goes with the settings.
    settings->ExportMotionState().SetAsfSkeleton(IoSkeleton(first), true, IoReleaseSkeleton);
    // Two skeletons are held at this point, the second one by the import state and the first by
    // the export state. Both are owned, so the count goes from 2 to 4.
    settings->Destroy();
    // Keeps the fixture's pointer from leading to the destroyed object; TearDown uses only the
    // manager.
    settings = nullptr;
    EXPECT_EQ(gIoSkeletonReleases, 4);

    // Without the option the reset counts the description as owned.
    FbxIOSettings* plain = FbxIOSettings::Create(manager, "Plain");
    ASSERT_NE(plain, nullptr);
    plain->ImportMotionState().SetAsfSkeleton(IoSkeleton(first), true, IoReleaseSkeleton);
    plain->ImportMotionState().Reset(false);
    EXPECT_EQ(gIoSkeletonReleases, 5);
    plain->Destroy();
}

// ---- User folders ----

class IoUserFolderTest : public ::testing::Test {
protected:
    // Has to stay the first member. Members are initialised in the order they are declared, and
    // the two variables below build their values from this folder.
    TessTest::TempFolder root;
    TessTest::ScopedEnv home{"HOME", root.Disk("home").c_str()};
    // Points at a folder outside "home", so the tests can tell a file found through this variable
    // from one found through the default ".config".
    TessTest::ScopedEnv config{"XDG_CONFIG_HOME", root.Disk("config").c_str()};
    // Given no value, so the data folder is expected at its default, ".local/share" below the home
    // folder.
    TessTest::ScopedEnv data{"XDG_DATA_HOME", nullptr};
};

std::string IoFolder(FbxUserFolder kind) { return FbxIOSettings::GetUserFolder(kind).GetChars(); }

TEST_F(IoUserFolderTest, UserDirsFileThenDefaults)
{
    // Each line tries one rule. "$HOME" is replaced only as a whole name, so "$HOMEX/no" falls
    // back to the default, as do the relative path, the line without a closing quote and the
    // commented one. Leading blanks, escaped quotes and a closing slash are handled. The last
    // line's longer key must not replace the documents folder, although it starts with the same
    // letters.
    root.Write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                        "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
                                        "  XDG_MUSIC_DIR=\"/srv/music/\"\n"
                                        "XDG_PICTURES_DIR=\"relative/ignored\"\n"
                                        "XDG_VIDEOS_DIR=\"$HOME\"\n"
                                        "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n"
                                        "XDG_DOWNLOAD_DIR=\"$HOMEX/no\"\n"
                                        "XDG_TEMPLATES_DIR=\"/unclosed\n"
                                        "#XDG_PUBLICSHARE_DIR=\"/commented\"\n"
                                        "XDG_DOCUMENTS_DIRS=\"/longer/key\"\n");
    const struct {
        FbxUserFolder kind;
        // In the engine's form of a path, with a drive and backslashes: "/srv/music/" in the file
        // is expected as "C:\srv\music", its closing slash dropped.
        std::string expected;
    } rows[] = {
            {FbxUserFolder::Documents, root.Engine("home/Docs")},
            {FbxUserFolder::Music, "C:\\srv\\music"},
            {FbxUserFolder::Pictures, root.Engine("home/Pictures")},
            {FbxUserFolder::Videos, root.Engine("home")},
            {FbxUserFolder::Desktop, root.Engine("home/My \"Desk\"")},
            {FbxUserFolder::Download, root.Engine("home/Downloads")},
            {FbxUserFolder::Templates, root.Engine("home/Templates")},
            {FbxUserFolder::PublicShare, root.Engine("home/Public")},
            {FbxUserFolder::Config, root.Engine("config")},
            {FbxUserFolder::Data, root.Engine("home/.local/share")},
    };
    for (const auto& row : rows) {
        // The kind is a scoped enum, which does not convert to a number by itself, so the trace
        // prints it through a cast.
        SCOPED_TRACE(int(row.kind));
        EXPECT_EQ(IoFolder(row.kind), row.expected);
    }
}

TEST_F(IoUserFolderTest, BaseFoldersFromTheEnvironment)
{
    // No file: every user folder is its default below the home folder.
    EXPECT_EQ(IoFolder(FbxUserFolder::Documents), root.Engine("home/Documents"));
    {
        // Relative base folders are ignored: the defaults below the home folder count, and the file is read there.
        TessTest::ScopedEnv relativeConfig("XDG_CONFIG_HOME", "relative/config");
        TessTest::ScopedEnv relativeData("XDG_DATA_HOME", "relative/data");
        // Written below "home/.config" and not below "config": finding "Papers" shows that the
        // file is looked up in the base folder that is really used, after the relative one was
        // turned down.
        root.Write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
        EXPECT_EQ(IoFolder(FbxUserFolder::Config), root.Engine("home/.config"));
        EXPECT_EQ(IoFolder(FbxUserFolder::Data), root.Engine("home/.local/share"));
        EXPECT_EQ(IoFolder(FbxUserFolder::Documents), root.Engine("home/Papers"));
    }
    TessTest::ScopedEnv absoluteData("XDG_DATA_HOME", root.Disk("data/").c_str());
    // The variable's value ends in a slash and the expected folder has none, so the closing
    // separator is dropped from base folders too.
    EXPECT_EQ(IoFolder(FbxUserFolder::Data), root.Engine("data"));
    // The home folder's trailing separator does not double.
    TessTest::ScopedEnv slashed("HOME", root.Disk("home/").c_str());
    EXPECT_EQ(IoFolder(FbxUserFolder::Music), root.Engine("home/Music"));
}

} // namespace
