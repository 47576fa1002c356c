// The IO-settings object and its default trees: every entry of the "Import" and "Export" trees in order with its
// data type, label, flags and default value; look-ups by path with and without the root's name; text and double
// reads with their fallbacks; limits; the readers' own options added after the trees.

#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxValueType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

constexpr uint32_t IoBit(int bit) { return 1u << bit; }

// Every entry's own flag bits; bit 16 is on every entry besides these.
constexpr uint32_t kIoOptionFlagBits =
        IoBit(6) | IoBit(15) | IoBit(16) | IoBit(17) | IoBit(18) | IoBit(19) | IoBit(20) | IoBit(21) | IoBit(22);

struct IoOptionRow {
    const char* path;
    const char* type;
    const char* label;
    uint32_t flags;    // besides bit 16
    const char* value; // null: no default
    int itemCount;     // enum items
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
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        ASSERT_NE(settings, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
};

// The paths of every entry below the property, depth first.
void IoOptionCollect(const FbxObjectProperty& parent, const std::string& prefix, std::vector<std::string>& out)
{
    for (FbxObjectProperty child = parent.GetChild(); child.IsValid(); child = child.GetSibling()) {
        const std::string path = prefix.empty() ? child.GetNameChars() : prefix + "|" + child.GetNameChars();
        out.push_back(path);
        IoOptionCollect(child, path, out);
    }
}

TEST_F(IoOptionTest, DefaultTreesHoldEveryEntryInOrder)
{
    std::vector<std::string> expected;
    for (const IoOptionRow& row : kIoOptionRows) expected.push_back(row.path);
    std::vector<std::string> actual;
    IoOptionCollect(settings->RootProperty(), "", actual);
    EXPECT_EQ(actual, expected);
}

TEST_F(IoOptionTest, DefaultTreesTypesLabelsFlagsAndValues)
{
    for (const IoOptionRow& row : kIoOptionRows) {
        SCOPED_TRACE(row.path);
        const FbxObjectProperty option = settings->FindOption(row.path);
        ASSERT_TRUE(option.IsValid());
        FbxValueType type;
        option.GetDataType(type);
        EXPECT_STREQ(type.GetName(), row.type);
        EXPECT_STREQ(option.GetLabel().GetChars(), row.label);
        EXPECT_EQ(option.GetFlags() & kIoOptionFlagBits, row.flags | IoBit(16));
        EXPECT_EQ(option.GetEnumCount(), row.itemCount);
        if (row.itemCount > 0) {
            EXPECT_STREQ(option.GetEnumValue(0), row.firstItem);
        }
        if (!row.value) continue;
        const std::string typeName = row.type;
        if (typeName == "Bool") {
            EXPECT_EQ(option.GetBool(), std::string(row.value) == "true");
        } else if (typeName == "Integer" || typeName == "Enum") {
            EXPECT_EQ(option.GetInt(), std::atoi(row.value));
        } else if (typeName == "Number") {
            EXPECT_DOUBLE_EQ(option.GetDouble(), std::strtod(row.value, nullptr));
        } else {
            EXPECT_STREQ(option.GetText().GetChars(), row.value);
        }
    }
    // The enum items in full where they are fixed lists.
    const FbxObjectProperty units = settings->FindOption("Import|AdvOptGrp|UnitsGrp|UnitsSelector");
    const char* const unitNames[] = {"Millimeters", "Centimeters", "Decimeters", "Meters", "Kilometers",
                                     "Inches",      "Feet",        "Yards",      "Miles"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(units.GetEnumValue(i), unitNames[i]);
    }
    const FbxObjectProperty languages = settings->FindOption("Export|PlugInGrp|UILIndex");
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
        SCOPED_TRACE(c.path ? c.path : "(null)");
        const FbxObjectProperty option = settings->FindOption(c.path);
        if (!c.found) {
            EXPECT_FALSE(option.IsValid());
        } else if (!*c.found) {
            EXPECT_TRUE(option.IsRoot());
        } else {
            ASSERT_TRUE(option.IsValid());
            std::string path;
            for (FbxObjectProperty at = option; !at.IsRoot(); at = at.GetParent()) {
                path = path.empty() ? std::string(at.GetNameChars()) : std::string(at.GetNameChars()) + "|" + path;
            }
            EXPECT_EQ(path, c.found);
        }
    }
    EXPECT_FALSE(settings->FindOption("Import|AdvOptGrp|FileFormat").GetChild().IsValid());
}

TEST_F(IoOptionTest, ReadsWithFallbacksAndLimits)
{
    EXPECT_TRUE(settings->FindOption("Import|IncludeGrp|Animation").GetBool());
    EXPECT_EQ(settings->FindOption("Import|IncludeGrp|Animation|ExtraGrp|Take").GetInt(), -1);
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption("Import|AdvOptGrp|Cache|CacheSize", -5.0), 8.0);
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption("IOSRoot|Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd"),
                     200.0);
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption("Import|AdvOptGrp|Nothing", 2.5), 2.5);
    EXPECT_STREQ(settings->GetTextOption("Import|IncludeGrp|MergeModeDescription", "x").GetChars(), "---");
    EXPECT_STREQ(settings->GetTextOption("Import|AdvOptGrp|UI|PluginVersionsURL", "x").GetChars(), "");
    EXPECT_STREQ(settings->GetTextOption("Import|Nothing", "fallback").GetChars(), "fallback");
    EXPECT_STREQ(settings->GetTextOption("Import|Nothing", nullptr).GetChars(), "");

    const char* const precisions[] = {"TPrec", "RPrec", "SPrec", "OPrec"};
    for (const char* name : precisions) {
        const std::string path =
                std::string("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRed")
                + name;
        SCOPED_TRACE(path);
        const FbxObjectProperty option = settings->FindOption(path.c_str());
        ASSERT_TRUE(option.HasLowerBound());
        ASSERT_TRUE(option.HasUpperBound());
        EXPECT_DOUBLE_EQ(option.GetLowerBound(), 0.0);
        EXPECT_DOUBLE_EQ(option.GetUpperBound(), 1.0);
    }
    EXPECT_FALSE(settings->FindOption("Export|AdvOptGrp|UnitsGrp|UnitsScale").HasUpperBound());
}

TEST_F(IoOptionTest, BuildingRefusesBadEntriesAndFillsOnce)
{
    const FbxValueType& text = *FbxManager::GetDataTypeFromName("KString");
    const FbxValueType& number = *FbxManager::GetDataTypeFromName("Number");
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
    EXPECT_EQ(settings->FindOption("Import|AdvOptGrp|Cache|CacheSize").GetInt(), 8);
    other->Destroy();
    EXPECT_EQ(settings->FindOption("Import|AdvOptGrp|Cache|CacheSize").GetInt(), 8);
    FbxIOSettings* third = FbxIOSettings::Create(manager, "Third");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->FindOption("Import|AdvOptGrp|Cache|CacheSize").GetInt(), 8);

    const FbxObjectProperty group =
            settings->AddGroup(settings->FindOption("Import"), "Mine", text, "Mine", false, true, false);
    ASSERT_TRUE(group.IsValid());
    EXPECT_EQ(group.GetFlags() & kIoOptionFlagBits, IoBit(16) | IoBit(22) | IoBit(15));
    const double half = 0.5;
    const FbxObjectProperty limited =
            settings->AddOptionWithLimits(group, "Ratio", number, "Ratio", &half, -1.0, 2.0, true, false, true);
    EXPECT_EQ(limited.GetFlags() & kIoOptionFlagBits, IoBit(16) | IoBit(6));
    EXPECT_DOUBLE_EQ(settings->GetDoubleOption("IOSRoot|Import|Mine|Ratio"), 0.5);
    EXPECT_DOUBLE_EQ(limited.GetLowerBound(), -1.0);

    // The trees are made once: filling again adds nothing.
    std::vector<std::string> before;
    IoOptionCollect(settings->RootProperty(), "", before);
    manager->FillIOSettings(*settings, true);
    manager->FillIOSettings(*settings, false);
    std::vector<std::string> after;
    IoOptionCollect(settings->RootProperty(), "", after);
    EXPECT_EQ(after, before);
}

int gIoReaderFills = 0;

void IoAddReaderOptions(FbxIOSettings& settings)
{
    ++gIoReaderFills;
    const FbxValueType& text = *FbxManager::GetDataTypeFromName("KString");
    const FbxObjectProperty fbx = settings.AddGroup(settings.FindOption("Import|AdvOptGrp|FileFormat"), "Fbx", text);
    const FbxText take("Walk");
    settings.AddOption(fbx, "Current_Take_Name", text, "Current take", &take);
}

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
    ASSERT_TRUE(manager->GetFormatRegistry()->RegisterReaders(nullptr, IoReaderInfo, first, count, IoAddReaderOptions,
                                                              false));
    gIoReaderFills = 0;
    FbxIOSettings* filled = FbxIOSettings::Create(manager, "Filled");
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(gIoReaderFills, 1);
    EXPECT_STREQ(filled->GetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name").GetChars(), "Walk");
    EXPECT_STREQ(filled->GetTextOption("IOSRoot|Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name").GetChars(), "Walk");
    // An object destroyed by the caller leaves the manager's reference too.
    manager->SetIOSettings(filled);
    filled->Destroy();
    EXPECT_EQ(manager->GetIOSettings(), nullptr);
}

} // namespace
