/*
 * Fills a settings object with the default import or export options, as a tree of named entries.
 * Each tree is a constant table whose first row is the root; the small constexpr functions build
 * the rows, and BuildTree passes them in table order to BuildRow. BuildRow finds the row's parent
 * by path, creates the entry through the settings object, then sets its remaining flags and its
 * enum names. Table order matters, because a row whose parent does not exist yet is dropped. A
 * tree whose root is already present is left as it is.
 */
#include "sdk/fbx/core/FbxIOOptionTrees.h"

#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"

#include <cstdint>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// Property flag bits of the tree entries besides the one every entry carries.
constexpr uint32_t F6 = 1u << 6;
// Like F6 and F22, this is one of the three switch bits: BuildRow does not set it on the entry
// itself but passes it, inverted, to the call that creates the entry.
constexpr uint32_t F15 = 1u << 15;
// F17 to F21 are not switch bits. BuildRow sets them with ModifyFlag once the entry exists, which
// works for roots, groups and options alike.
constexpr uint32_t F17 = 1u << 17;
constexpr uint32_t F18 = 1u << 18;
constexpr uint32_t F19 = 1u << 19;
constexpr uint32_t F20 = 1u << 20;
constexpr uint32_t F21 = 1u << 21;
// A switch bit has an effect on groups and options only. AddRoot takes no switches and BuildRow
// masks these bits out of the rest, so F22 on a root row would be lost.
constexpr uint32_t F22 = 1u << 22;

// Selects the creating call: AddRoot, AddGroup or AddOption. A root row takes no parent, and a
// group row ignores the value fields.
enum class EntryKind : uint8_t { Root, Group, Option };
// Tells which value field of the row BuildRow reads. None and TextAfter both create the option
// without a default, but for TextAfter the text is set on the finished option.
enum class ValueKind : uint8_t { None, Int, Bool, Double, Text, TextAfter };

// One entry of a tree. The parent is the path below the tree's root entry ("" for the root's own children);
// entries are made in table order, so a parent always comes before its children.
struct TreeRow {
    // Path pieces are joined by "|" and leave out the root's name: "IncludeGrp|Animation" in the
    // import table is looked up as "Import|IncludeGrp|Animation". Renaming an entry therefore
    // means changing this column in the rows below it too.
    const char* parent;
    const char* name;
    EntryKind kind;
    // Looked up with GetDataTypeFromName, whose result is used without a test, so this has to be a
    // type name that the manager knows.
    const char* type;
    const char* label;
    ValueKind valueKind;
    // Serves three kinds of option: the number of an integer, the default choice of an enum, and 0
    // or 1 for a Bool.
    int32_t intValue;
    double doubleValue;
    // Used by Text and TextAfter rows, null in the others. A TextAfter row passes it to SetText
    // unchanged, while for a Text row null would become an empty text.
    const char* textValue;
    uint32_t flags;
    // Names of an enum's choices, ended by a null pointer. A null list adds no names, as in the
    // "Take" row, whose default is -1.
    const char* const* items = nullptr;
    // When set, the option is created with the two bounds below; otherwise they are ignored.
    // Limited is the one row function that sets it.
    bool limited = false;
    double minimum = 0.0;
    double maximum = 0.0;
};

// The parent is empty because a root hangs below nothing; BuildRow does not read it for this kind.
constexpr TreeRow Root(const char* name, const char* label, uint32_t flags)
{
    return {"", name, EntryKind::Root, "KString", label, ValueKind::None, 0, 0.0, nullptr, flags};
}

constexpr TreeRow Group(const char* parent, const char* name, const char* label, uint32_t flags = 0)
{
    return {parent, name, EntryKind::Group, "KString", label, ValueKind::None, 0, 0.0, nullptr, flags};
}

// An option without a default value.
constexpr TreeRow Bare(const char* parent, const char* name, const char* type, const char* label, uint32_t flags = 0)
{
    return {parent, name, EntryKind::Option, type, label, ValueKind::None, 0, 0.0, nullptr, flags};
}

constexpr TreeRow Int(const char* parent, const char* name, const char* label, int32_t value, uint32_t flags = 0)
{
    return {parent, name, EntryKind::Option, "Integer", label, ValueKind::Int, value, 0.0, nullptr, flags};
}

// The value is kept as 1 or 0 in the integer field, and BuildRow turns it back into a real bool
// before handing it over.
constexpr TreeRow Bool(const char* parent, const char* name, const char* label, bool value, uint32_t flags = 0)
{
    return {parent, name, EntryKind::Option, "Bool", label, ValueKind::Bool, value ? 1 : 0, 0.0, nullptr, flags};
}

constexpr TreeRow Number(const char* parent, const char* name, const char* label, double value, uint32_t flags = 0)
{
    return {parent, name, EntryKind::Option, "Number", label, ValueKind::Double, 0, value, nullptr, flags};
}

// The row is initialised by position, so the flags and the item list must be given as 0 and null
// to reach the limits behind them. With flags of 0 all three switches are on.
constexpr TreeRow Limited(const char* parent, const char* name, const char* label, double value, double minimum,
                          double maximum)
{
    return {parent,  name, EntryKind::Option, "Number", label, ValueKind::Double, 0, value, nullptr, 0,
            nullptr, true, minimum,           maximum};
}

constexpr TreeRow Text(const char* parent, const char* name, const char* type, const char* label, const char* value,
                       uint32_t flags = 0)
{
    return {parent, name, EntryKind::Option, type, label, ValueKind::Text, 0, 0.0, value, flags};
}

// A "Warning" option whose text is written once the option exists.
constexpr TreeRow Notice(const char* parent, const char* name, const char* label, const char* text)
{
    // The text goes in as TextAfter, not Text, so AddOption gets no default value and the text is
    // set afterwards.
    return {parent, name, EntryKind::Option, "Warning", label, ValueKind::TextAfter, 0, 0.0, text, 0};
}

// The default is stored as a plain integer beside the names. Reordering a list therefore changes
// what an existing default or stored number selects.
constexpr TreeRow Enum(const char* parent, const char* name, const char* label, int32_t value, const char* const* items,
                       uint32_t flags = 0)
{
    return {parent, name, EntryKind::Option, "Enum", label, ValueKind::Int, value, 0.0, nullptr, flags, items};
}

// The closing null is what stops the loop in BuildRow that adds the names, so a new language goes
// before it. Appending at the end keeps the numbers of the others.
const char* const kLanguages[] = {"ENU", "DEU", "FRA", "JPN", "KOR", "CHS", "PTB", nullptr};
// The import tree's "MergeMode" starts at 1, which counted from zero is "Add and update
// animation".
const char* const kMergeModes[] = {"Add", "Add and update animation", "Update animation", nullptr};
// "SamplingRateSelector" starts at 0, so the scene's rate has to stay first for the default to
// keep its meaning.
const char* const kSamplingSources[] = {"Scene", "File", "Custom", nullptr};
// The nine length units of the unit presets, in preset order.
const char* const kLengthUnits[] = {"Millimeters", "Centimeters", "Decimeters", "Meters", "Kilometers",
                                    "Inches",      "Feet",        "Yards",      "Miles",  nullptr};

// Where readers and writers may look for newer plug-in versions: no address is configured.
const char* const kPluginVersionsUrl = "";

// Rows with the same parent should stay together, since BuildRow looks a parent up again whenever
// the path changes. An option can be a parent as well as a group can: "Animation" is a Bool that
// holds groups and further options. Names are lookup keys and must keep their spelling, including
// "FBXExtentionsSDK"; labels are not used for lookup.
const TreeRow kImportTree[] = {
        Root("Import", "Import", F19),
        Group("", "FirstTimeRunNotice", "Welcome!", F6 | F18),
        Notice("FirstTimeRunNotice", "FirstTimeRunNotice", "FirstTimeRunNotice", "*** Welcome! ***"),
        Group("", "PlugInGrp", "Plugin Information", F22),
        Int("PlugInGrp", "PlugInUIWidth", "Plugin UI Width", 500, F22),
        Int("PlugInGrp", "PlugInUIHeight", "Plugin UI Height", 500, F22),
        Int("PlugInGrp", "PlugInUIXpos", "Plugin UI X Position", 100, F22),
        Int("PlugInGrp", "PlugInUIYpos", "Plugin UI Y Position", 100, F22),
        Text("PlugInGrp", "PresetSelected", "KString", "Preset Selected", "", F22),
        Enum("PlugInGrp", "UILIndex", "UI language", 0, kLanguages, F22),
        Text("PlugInGrp", "PluginProductFamily", "KString", "Plugin product family", ""),
        Group("", "PresetsGrp", "Presets", F20),
        Bare("PresetsGrp", "Presets", "Presets", "Current Preset"),
        Group("", "StatisticsGrp", "Statistics", F18),
        Bare("StatisticsGrp", "Statistics", "Statistics", "Statistics"),
        Group("", "IncludeGrp", "Include", F18),
        Enum("IncludeGrp", "MergeMode", "File content", 1, kMergeModes),
        Text("IncludeGrp", "MergeModeDescription", "TextLine", "MergeModeDescription", "---", F6),
        Bool("IncludeGrp", "OneClickMerge", "One Click Merge", false, F6 | F22),
        Bool("IncludeGrp", "OneClickMergeTexture", "One Click Merge for Texture only", false, F6 | F22),
        Group("IncludeGrp", "Geometry", "Geometry"),
        Bool("IncludeGrp", "Animation", "Animation", true, F17),
        Group("IncludeGrp|Animation", "ExtraGrp", "Extra Options"),
        Enum("IncludeGrp|Animation|ExtraGrp", "Take", "Animation Take", -1, nullptr),
        Bool("IncludeGrp|Animation|ExtraGrp", "KeepFrameRate", "Keep file frame", false, F6 | F22),
        Bool("IncludeGrp|Animation|ExtraGrp", "TimeLine", "Fill Timeline", false),
        Bool("IncludeGrp|Animation|ExtraGrp", "TimeLineSpan", "Fill Timeline Span", false, F6 | F22),
        Bool("IncludeGrp|Animation|ExtraGrp", "BakeAnimationLayers", "Bake Animation Layers", true),
        Bool("IncludeGrp|Animation|ExtraGrp", "Markers", "Optical Markers", false),
        Bool("IncludeGrp|Animation", "Deformation", "Deformations", true, F17),
        Bool("IncludeGrp|Animation|Deformation", "Skins", "Skins", true),
        Bool("IncludeGrp|Animation|Deformation", "UseMatrixFromPose", "Use Matrix From Pose", false, F6 | F22),
        Group("IncludeGrp|Animation", "SamplingPanel", "Sampling Rate", F6 | F22),
        Enum("IncludeGrp|Animation|SamplingPanel", "SamplingRateSelector", "Use sampling rate from", 0,
             kSamplingSources),
        Number("IncludeGrp|Animation|SamplingPanel", "CurveFilterSamplingRate", "Convert Animation Curves At: (fps)",
               30.0),
        Bool("IncludeGrp|Animation", "CurveFilter", "Curve Filters", false, F17 | F22),
        Group("IncludeGrp", "CameraGrp", "Cameras"),
        Bool("IncludeGrp|CameraGrp", "Camera", "Cameras", true),
        Group("IncludeGrp", "LightGrp", "Lights"),
        Bool("IncludeGrp|LightGrp", "Light", "Lights", true),
        Bool("IncludeGrp", "Audio", "Audio", true, F17),
        Group("IncludeGrp", "EmbedTexture", "Embed Media", F6 | F22),
        Text("IncludeGrp|EmbedTexture", "ExtractFolder", "KString", "Extract Folder", ""),
        Group("", "AdvOptGrp", "Advanced Options"),
        Group("AdvOptGrp", "UnitsGrp", "Units"),
        Bool("AdvOptGrp|UnitsGrp", "ScaleConversion", "Use Scale Conversion", true, F6 | F22),
        Bare("AdvOptGrp|UnitsGrp", "TotalUnitsScale", "TextLine", "Total Units Scale"),
        Bool("AdvOptGrp|UnitsGrp", "DynamicScaleConversion", "Automatic", true, F21),
        Enum("AdvOptGrp|UnitsGrp", "UnitsSelector", "File units converted to", 0, kLengthUnits, F15),
        Number("AdvOptGrp|UnitsGrp", "MasterScale", "Additional Scale Factor", 1.0, F6 | F22),
        Number("AdvOptGrp|UnitsGrp", "UnitsScale", "Units Conversion Factor", 1.0, F6 | F22),
        Group("AdvOptGrp", "AxisConvGrp", "Axis Conversion", F6 | F22),
        Bool("AdvOptGrp|AxisConvGrp", "AxisConversion", "Axis Conversion", true),
        Bool("AdvOptGrp|AxisConvGrp", "AutoAxis", "Auto Axis Conversion", true, F6 | F22),
        Group("AdvOptGrp", "UI", "UI"),
        Bool("AdvOptGrp|UI", "ShowWarningsManager", "Show Warning Manager", true),
        Bool("AdvOptGrp|UI", "GenerateLogData", "Generate Log Data", true),
        Text("AdvOptGrp|UI", "PluginVersionsURL", "KString", "Plugin Versions URL", kPluginVersionsUrl, F22),
        Bool("AdvOptGrp|UI", "ShowUIMode", "Show UI", true, F6 | F22),
        Group("AdvOptGrp", "Cache", "Cache", F6 | F22),
        Int("AdvOptGrp|Cache", "CacheSize", "Cache size", 8, F6 | F22),
        Group("AdvOptGrp", "FileFormat", "File Format", F6 | F22),
        Group("", "FBXExtentionsSDK", "FBX Extensions SDK", F22),
        Notice("FBXExtentionsSDK", "FBXExtentionsSDKWarning", "FBX Extensions SDK Warning",
               "Add your custom properties here."),
};

// Many paths match the import tree, but not all of them. Embedding is the option
// "IncludeGrp|EmbedTextureGrp|EmbedTexture" here, while on import "IncludeGrp|EmbedTexture" is a
// group holding the extract folder. "UnitsSelector" gets no names from this table, although the
// import table gives it the nine length units. The bake range hangs below the Bool
// "BakeComplexAnimation", and the four key reducer precisions are the rows limited to 0 to 1.
const TreeRow kExportTree[] = {
        Root("Export", "Export", F19),
        Group("", "FirstTimeRunNotice", "Welcome!", F6 | F18),
        Notice("FirstTimeRunNotice", "FirstTimeRunNotice", "FirstTimeRunNotice", "*** Welcome! ***"),
        Group("", "PlugInGrp", "Plugin Information", F22),
        Int("PlugInGrp", "PlugInUIWidth", "Plugin UI Width", 500, F22),
        Int("PlugInGrp", "PlugInUIHeight", "Plugin UI Height", 500, F22),
        Int("PlugInGrp", "PlugInUIXpos", "Plugin UI X Position", 100, F22),
        Int("PlugInGrp", "PlugInUIYpos", "Plugin UI Y Position", 100, F22),
        Enum("PlugInGrp", "UILIndex", "UI language", 0, kLanguages, F22),
        Text("PlugInGrp", "PluginProductFamily", "KString", "Plugin product family", ""),
        Text("PlugInGrp", "PresetSelected", "KString", "Preset Selected", "", F22),
        Bool("PlugInGrp", "UseTmpFilePeripheral", "Use Offload Peripheral", false, F6 | F22),
        Group("", "PresetsGrp", "Presets", F20),
        Bare("PresetsGrp", "Presets", "Presets", "Current Preset"),
        Group("", "StatisticsGrp", "Statistics", F18 | F22),
        Bare("StatisticsGrp", "Statistics", "Statistics", "Statistics"),
        Group("", "IncludeGrp", "Include", F18),
        Group("IncludeGrp", "Geometry", "Geometry"),
        Bool("IncludeGrp", "Animation", "Animation", true, F17),
        Group("IncludeGrp|Animation", "ExtraGrp", "Extra Options"),
        Bool("IncludeGrp|Animation|ExtraGrp", "UseSceneName", "Use scene name", false),
        Bool("IncludeGrp|Animation|ExtraGrp", "RemoveSingleKey", "Remove single key", false),
        Bool("IncludeGrp|Animation", "BakeComplexAnimation", "Bake Animation", false, F17),
        Int("IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStart", "Start", 1),
        Int("IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameEnd", "End", 200),
        Int("IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStep", "Step", 1),
        Bool("IncludeGrp|Animation|BakeComplexAnimation", "ResampleAnimationCurves", "Resample All", false),
        Bool("IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStartNoReset", "Bake Frame Start No Reset", false,
             F6 | F22),
        Bool("IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameEndNoReset", "Bake Frame End No Reset", false,
             F6 | F22),
        Bool("IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStepNoReset", "Bake Frame Step No Reset", false,
             F6 | F22),
        Bool("IncludeGrp|Animation", "Deformation", "Deformations", true, F17),
        Bool("IncludeGrp|Animation|Deformation", "Skins", "Skins", true),
        Bool("IncludeGrp|Animation", "CurveFilter", "Curve Filters", false, F17),
        Bool("IncludeGrp|Animation|CurveFilter", "CurveFilterApplyCstKeyRed", "Constant Key Reducer", false, F17),
        Number("IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterSamplingRate",
               "Resampling Rate (fps)", 30.0, F6 | F22),
        Limited("IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedTPrec",
                "Translation Precision", 9e-05, 0.0, 1.0),
        Limited("IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedRPrec",
                "Rotation Precision", 0.009, 0.0, 1.0),
        Limited("IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedSPrec",
                "Scaling Precision", 0.004, 0.0, 1.0),
        Limited("IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedOPrec",
                "Other Precision", 0.009, 0.0, 1.0),
        Bool("IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "AutoTangentsOnly", "Auto tangents only",
             true),
        Group("IncludeGrp", "CameraGrp", "Cameras"),
        Bool("IncludeGrp|CameraGrp", "Camera", "Cameras", true),
        Group("IncludeGrp", "LightGrp", "Lights"),
        Bool("IncludeGrp|LightGrp", "Light", "Lights", true),
        Bool("IncludeGrp", "Audio", "Audio", true, F17),
        Group("IncludeGrp", "EmbedTextureGrp", "Embed Media"),
        Bool("IncludeGrp|EmbedTextureGrp", "EmbedTexture", "Embed Media", false),
        Bool("IncludeGrp", "BindPose", "Bind Pose", true, F22),
        Bool("IncludeGrp", "PivotToNulls", "Pivot To Null", false, F22),
        Group("", "AdvOptGrp", "Advanced Options"),
        Group("AdvOptGrp", "UnitsGrp", "Units"),
        Bare("AdvOptGrp|UnitsGrp", "TotalUnitsScale", "TextLine", "Total Units Scale"),
        Bool("AdvOptGrp|UnitsGrp", "DynamicScaleConversion", "Automatic", true, F21),
        Enum("AdvOptGrp|UnitsGrp", "UnitsSelector", "Scene units converted to", 0, nullptr, F15),
        Number("AdvOptGrp|UnitsGrp", "UnitsScale", "Unit Scale Factor", 1.0, F6 | F22),
        Number("AdvOptGrp|UnitsGrp", "MasterScale", "Additional Scale Factor", 1.0, F6 | F22),
        Group("AdvOptGrp", "AxisConvGrp", "Axis Conversion"),
        Group("AdvOptGrp", "UI", "UI"),
        Bool("AdvOptGrp|UI", "ShowWarningsManager", "Show Warning Manager", true),
        Bool("AdvOptGrp|UI", "GenerateLogData", "Generate Log Data", true),
        Text("AdvOptGrp|UI", "PluginVersionsURL", "KString", "Plugin Versions URL", kPluginVersionsUrl, F22),
        Bool("AdvOptGrp|UI", "ShowUIMode", "Show UI", true, F6 | F22),
        Group("AdvOptGrp", "Cache", "Cache", F6 | F22),
        Int("AdvOptGrp|Cache", "CacheSize", "Cache size", 8, F6 | F22),
        Group("AdvOptGrp", "FileFormat", "File Format", F6 | F22),
        Group("", "FBXExtentionsSDK", "FBX Extensions SDK", F22),
        Notice("FBXExtentionsSDK", "FBXExtentionsSDKWarning", "FBX Extensions SDK Warning",
               "Add your custom properties here."),
};

// The row's parent: the tree's root entry for an empty parent path, else the entry below it.
FbxObjectProperty ParentOf(const FbxIOSettings& settings, const char* rootName, const char* parent)
{
    // For the root "Export" and the parent "AdvOptGrp|UI" the path becomes "Export|AdvOptGrp|UI".
    // An empty parent leaves just "Export", so the root itself is found.
    FbxText path(rootName);
    if (*parent) {
        path += "|";
        path += parent;
    }
    return settings.FindOption(path.GetChars());
}

// The last row's parent entry: rows of one parent follow each other, so it is looked up once for them.
struct ParentCache {
    // Null means that nothing has been looked up yet. An empty string cannot serve for that,
    // because it is the valid path of the root's own children.
    const char* path = nullptr;
    // May be invalid when the lookup failed. That result is kept too, so the following rows of the
    // same parent are dropped without another search.
    FbxObjectProperty entry;
};

// Creates one entry in two stages: the call that adds it takes the type, label, default and
// switches, and the remaining flags, the late text and the enum names are applied to the finished
// entry. Failures are silent, and the row is simply left out of the tree.
void BuildRow(FbxIOSettings& settings, const char* rootName, const TreeRow& row, ParentCache& parents)
{
    const FbxValueType& type = *FbxManager::GetDataTypeFromName(row.type);
    // The three switches carry bits 22, 6 and 15; the other bits are set on the entry afterwards.
    const bool switchA = (row.flags & FbxIOSettings::kSwitchAFlag) == 0;
    // The bits work in reverse: a bit that is present turns its switch off. F6 | F22 gives switchA
    // and switchB false and switchC true, and a row without flags has all three on.
    const bool switchB = (row.flags & FbxIOSettings::kSwitchBFlag) == 0;
    const bool switchC = (row.flags & FbxIOSettings::kSwitchCFlag) == 0;
    // What is left once the switch bits are masked out. The import tree's "CurveFilter" has F17 |
    // F22: F22 turns switchA off, and F17 alone remains here.
    const uint32_t extra =
            row.flags & ~(FbxIOSettings::kSwitchAFlag | FbxIOSettings::kSwitchBFlag | FbxIOSettings::kSwitchCFlag);

    FbxObjectProperty entry;
    if (row.kind == EntryKind::Root) {
        entry = settings.AddRoot(row.name, type, row.label);
    } else {
        // Compares the text and not the pointers, since equal string literals in different rows
        // need not share one address. The null test comes first because strcmp must not be given
        // null.
        if (parents.path == nullptr || std::strcmp(parents.path, row.parent) != 0) {
            // Keeps the row's pointer without copying the text, which works because the tables
            // hold string literals that last as long as the program.
            parents.path = row.parent;
            parents.entry = ParentOf(settings, rootName, row.parent);
        }
        const FbxObjectProperty parent = parents.entry;
        // A missing parent drops the row, and with it the rows further down that branch, because
        // their own parent paths then lead to nothing.
        if (!parent.IsValid()) return;
        if (row.kind == EntryKind::Group) {
            entry = settings.AddGroup(parent, row.name, type, row.label, switchA, switchB, switchC);
        } else {
            // AddOption takes the default through an untyped pointer, so the object behind it must
            // have exactly the type that the option expects. Each kind gets its own local, and
            // they stay alive until the call has returned.
            const int32_t intValue = row.intValue;
            // A separate bool is needed, because a pointer to the 32-bit integer would be read as
            // the wrong type.
            const bool boolValue = row.intValue != 0;
            const double doubleValue = row.doubleValue;
            const FbxText textValue(row.textValue ? row.textValue : "");
            // Stays null for the None and TextAfter kinds, which tells AddOption that there is no
            // default value.
            const void* value = nullptr;
            switch (row.valueKind) {
            case ValueKind::Int:
                value = &intValue;
                break;
            case ValueKind::Bool:
                value = &boolValue;
                break;
            case ValueKind::Double:
                value = &doubleValue;
                break;
            case ValueKind::Text:
                // Points at the FbxText object, not at its characters.
                value = &textValue;
                break;
            case ValueKind::None:
            case ValueKind::TextAfter:
                break;
            }
            // The limits go in with the creating call, together with the default.
            // "CurveFilterCstKeyRedRPrec", for example, is created with 0.009 and the bounds 0 and
            // 1.
            entry = row.limited
                            ? settings.AddOptionWithLimits(parent, row.name, type, row.label, value, row.minimum,
                                                           row.maximum, switchA, switchB, switchC)
                            : settings.AddOption(parent, row.name, type, row.label, value, switchA, switchB, switchC);
            // Needs the finished entry, so it runs after AddOption and only if that call
            // succeeded.
            if (entry.IsValid() && row.valueKind == ValueKind::TextAfter) entry.SetText(row.textValue);
        }
    }
    if (!entry.IsValid()) return;
    // Only switches bits on; flags that the creating call set itself stay as they are.
    if (extra) entry.ModifyFlag(extra, true);
    // Names are added in list order up to the closing null, after the default number was already
    // given to AddOption.
    if (row.items) {
        for (const char* const* item = row.items; *item; ++item) entry.AddEnumValue(*item);
    }
}

// Taking the table by reference to an array lets the compiler supply its length, so rows can be
// added without keeping a count anywhere.
template <size_t N>
void BuildTree(FbxIOSettings& settings, const TreeRow (&rows)[N])
{
    // The first row names the root, and the parent paths of the other rows are resolved below it.
    // The root row must therefore stay at index 0.
    const char* rootName = rows[0].name;
    // A second call for the same tree ends here, so entries are not created twice and values
    // changed since the first call survive. It also means that rows missing from an existing tree
    // are not added later.
    if (settings.FindOption(rootName).IsValid()) return;
    // Lives for one tree only. Parent paths leave out the root, so "IncludeGrp" names different
    // entries in the import and export trees and must not be carried from one to the other.
    ParentCache parents;
    for (const TreeRow& row : rows) BuildRow(settings, rootName, row, parents);
}

} // namespace

// Builds just the requested tree. The roots are named "Import" and "Export", so one settings
// object can hold both after a call for each, in either order.
void FbxFillDefaultOptionTree(FbxIOSettings& settings, bool import)
{
    if (import) {
        BuildTree(settings, kImportTree);
    } else {
        BuildTree(settings, kExportTree);
    }
}

} // namespace Tessarine::fbx
