// Global settings: the property table (names, types, defaults, flags, enum words, creation order), the axis,
// unit, time-mode and protocol fall-backs, time markers stored as text (64-bit times exact near 2^62, malformed
// texts refused) and Copy keeping the selected marker.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"

using namespace Tessarine::fbx;

namespace {

// One expected property of the table. Rows stand in creation order, value is compared with what
// SettingsValueText makes of the live property, and enumWords stays empty for a property that
// isn't an enum.
struct SettingsPropertyRow {
    const char* name;
    const char* type;
    std::string value; // the default as text
    std::vector<std::string> enumWords;
};

// Picks the getter by basic type, not by type name, so a "Color" property goes through the
// three-double branch. std::to_string prints doubles with six decimals, which is why the expected
// rows build their numbers with the same call: 1.0 has to read "1.000000" on both sides.
std::string SettingsValueText(const FbxObjectProperty& property)
{
    const int32_t basic = property.GetBasicType();
    if (basic == kFbxDouble3Type) {
        double v[3];
        property.GetDouble3(v);
        return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]);
    }
    if (basic == kFbxTimeType) return std::to_string(property.GetTime().Get());
    if (basic == kFbxDoubleType) return std::to_string(property.GetDouble());
    if (basic == kFbxTextType) return property.GetText().GetChars();
    // Enums are read as their index, so "TimeProtocol" compares as "2", the position of
    // "DefaultProtocol" in its word list.
    if (basic == kFbxInt32Type || basic == kFbxEnumType) return std::to_string(property.GetInt());
    return "";
}

// Gives each test a fresh manager and settings object. The time mode and protocol are
// process-wide, so they are saved and put back here; otherwise a test that changes them would
// alter the fall-backs seen by later tests.
class SettingsGlobalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMode = FbxTickTime::GetGlobalTimeMode();
        savedProtocol = FbxTickTime::GetGlobalTimeProtocol();
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        settings = FbxGlobalSettings::Create(manager, "Settings");
        ASSERT_NE(settings, nullptr);
    }
    void TearDown() override
    {
        manager->Destroy();
        // A saved mode of 0 is written back as eFrames30, so the process may leave a test with an
        // explicit mode where it had the default one.
        FbxTickTime::SetGlobalTimeMode(savedMode == 0 ? FbxTickTime::eFrames30 : savedMode);
        FbxTickTime::SetGlobalTimeProtocol(savedProtocol);
    }

    FbxManager* manager = nullptr;
    FbxGlobalSettings* settings = nullptr;
    int savedMode = 0;
    int savedProtocol = 0;
};

TEST_F(SettingsGlobalFixture, PropertyTableInCreationOrder)
{
    // Position is the enum value: "Default" is 0, "PAL" 10, "Custom" 14. Inserting or reordering a
    // word shifts the meaning of stored numbers, and the closing "TimeModeCount" is expected as a
    // word too.
    const std::vector<std::string> modes = {"Default",        "Frames120",      "Frames100",    "Frames60",
                                            "Frames50",       "Frames48",       "Frames30",     "Frames30_DROP",
                                            "NTSC_DropFrame", "NTSC_FullFrame", "PAL",          "Frames24",
                                            "Frames1000",     "Film_FullFrame", "Custom",       "Frames96",
                                            "Frames72",       "Frames5994",     "TimeModeCount"};
    const std::vector<SettingsPropertyRow> rows = {
            {"UpAxis", "Integer", "1", {}},
            {"UpAxisSign", "Integer", "1", {}},
            {"FrontAxis", "Integer", "2", {}},
            {"FrontAxisSign", "Integer", "1", {}},
            {"CoordAxis", "Integer", "0", {}},
            {"CoordAxisSign", "Integer", "1", {}},
            {"OriginalUpAxis", "Integer", "-1", {}},
            {"OriginalUpAxisSign", "Integer", "1", {}},
            {"UnitScaleFactor", "Number", std::to_string(1.0), {}},
            {"OriginalUnitScaleFactor", "Number", std::to_string(1.0), {}},
            {"AmbientColor", "Color", std::to_string(0.0) + "," + std::to_string(0.0) + "," + std::to_string(0.0), {}},
            {"DefaultCamera", "KString", "Producer Perspective", {}},
            {"TimeMode", "Enum", "0", modes},
            {"TimeProtocol", "Enum", "2", {"SMPTE", "FrameCount", "DefaultProtocol"}},
            {"SnapOnFrameMode", "Enum", "0", {"NoSnap", "SnapOnFrame", "PlayOnFrame", "SnapAndPlayOnFrame"}},
            {"TimeSpanStart", "Time", "0", {}},
            {"TimeSpanStop", "Time", "46186158000", {}},
            {"CustomFrameRate", "Number", std::to_string(-1.0), {}},
            {"TimeMarker", "Compound", "", {}},
            {"CurrentTimeMarker", "Integer", "-1", {}},
    };
    // Comparing the complete name lists catches an extra, missing or moved property. The per-row
    // loop further down looks properties up by name and would notice neither an extra one nor a
    // change of order.
    std::vector<std::string> order;
    for (FbxObjectPropertyIterator it(settings); it.IsValid(); it.Next()) order.push_back(it.Current().GetNameChars());
    std::vector<std::string> expected;
    for (const auto& row : rows) expected.push_back(row.name);
    EXPECT_EQ(order, expected);

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FbxObjectProperty property = settings->FindProperty(row.name);
        ASSERT_TRUE(property.IsValid());
        FbxValueType type;
        property.GetDataType(type);
        EXPECT_STREQ(type.GetName(), row.type);
        EXPECT_EQ(SettingsValueText(property), row.value);
        // Flag 1 is required on each row except TimeMarker, for which it may be set or clear. The
        // next check masks that bit out and demands that no other flag is set.
        EXPECT_TRUE(property.GetFlag(1) || std::string(row.name) == "TimeMarker");
        EXPECT_EQ(property.GetFlags() & ~1u, 0u);
        std::vector<std::string> words;
        for (int32_t i = 0; i < property.GetEnumCount(); ++i) words.push_back(property.GetEnumValue(i));
        EXPECT_EQ(words, row.enumWords);
    }
    // A second object of the class shares the table's shape and defaults.
    FbxGlobalSettings* second = FbxGlobalSettings::CreateIn(settings, "Second");
    // This object is created inside another settings object instead of on the manager, so both
    // creation routes must yield the same property count. A null container gives null.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPropertyCount(), settings->GetPropertyCount());
    EXPECT_EQ(second->ReadDefaultCameraName(), "Producer Perspective");
    EXPECT_EQ(FbxGlobalSettings::CreateIn(nullptr, "None"), nullptr);
    EXPECT_TRUE(settings->GetObjectFlags(FbxObject::FlagPropertyNotify));
}

// The properties accept any integer; correction happens when GetAxisSystem reads them. The test
// therefore stores bad values directly through the properties and checks the combined result.
TEST_F(SettingsGlobalFixture, AxisAndUnitFallBacks)
{
    FbxAxisConventionValues axis = settings->GetAxisSystem();
    EXPECT_EQ(axis, FbxAxisConventionValues());
    settings->UpAxis.Set(7);
    settings->UpAxisSign.Set(0);
    settings->FrontAxis.Set(-3);
    settings->FrontAxisSign.Set(-5);
    settings->CoordAxis.Set(2);
    axis = settings->GetAxisSystem();
    // Fields run up, up sign, front, front sign, coord, coord sign. Axis 7 and axis -3 lie outside
    // 0 to 2 and become 0; sign 0 becomes 1 and sign -5 becomes -1. CoordAxis 2 is valid and
    // passes unchanged.
    EXPECT_EQ(axis, (FbxAxisConventionValues{0, 1, 0, -1, 2, 1}));

    const FbxAxisConventionValues zUp{2, 1, 1, -1, 0, 1};
    settings->WriteAxisConvention(zUp);
    EXPECT_EQ(settings->GetAxisSystem(), zUp);
    int32_t frontSign = 0;
    // Reads the raw property, past the correction in GetAxisSystem, to show that
    // WriteAxisConvention really stored -1.
    settings->FrontAxisSign.Get(frontSign);
    EXPECT_EQ(frontSign, -1);

    // Here -1 means that no original up axis is known. Only the up axis of the convention is taken
    // (2 from zUp), and an out-of-range 3 reads as -1, not as 0 like the axes of GetAxisSystem.
    EXPECT_EQ(settings->ReadOriginalUpAxis(), -1);
    settings->WriteOriginalUpAxis(zUp);
    EXPECT_EQ(settings->ReadOriginalUpAxis(), 2);
    settings->OriginalUpAxis.Set(3);
    EXPECT_EQ(settings->ReadOriginalUpAxis(), -1);

    EXPECT_DOUBLE_EQ(settings->GetSystemUnit(), 1.0);
    settings->WriteSystemUnit(100.0);
    settings->WriteOriginalUnit(2.54);
    EXPECT_DOUBLE_EQ(settings->GetSystemUnit(), 100.0);
    EXPECT_DOUBLE_EQ(settings->ReadOriginalUnit(), 2.54);

    // The property holds three doubles, so the alpha of 0.1 is dropped and reads back as 1.0.
    settings->WriteAmbientColor({0.25, 0.5, 0.75, 0.1});
    EXPECT_EQ(settings->ReadAmbientColor(), (FbxRgbaValue{0.25, 0.5, 0.75, 1.0}));
    EXPECT_FALSE(settings->WriteDefaultCameraName(nullptr));
    EXPECT_TRUE(settings->WriteDefaultCameraName("Camera1"));
    EXPECT_EQ(settings->ReadDefaultCameraName(), "Camera1");
}

// Follows the lookup chain for mode and protocol: the object's own value, then the process-wide
// one, then a fixed choice of eFrames30 and eFrameCount.
TEST_F(SettingsGlobalFixture, TimeFallBacks)
{
    FbxTickTime::SetGlobalTimeMode(FbxTickTime::eDefaultMode);
    FbxTickTime::SetGlobalTimeProtocol(FbxTickTime::eDefaultProtocol);
    // These must be fatal: the fixed choices can be reached only if the process-wide values really
    // are the defaults.
    ASSERT_EQ(FbxTickTime::GetGlobalTimeMode(), FbxTickTime::eDefaultMode);
    ASSERT_EQ(FbxTickTime::GetGlobalTimeProtocol(), FbxTickTime::eDefaultProtocol);
    EXPECT_EQ(settings->GetTimeMode(), FbxTickTime::eFrames30);
    EXPECT_EQ(settings->ReadTimeProtocol(), FbxTickTime::eFrameCount);
    // The settings object still holds its defaults, so a later change of the process-wide values
    // must show at once; nothing may be cached from the reads above.
    FbxTickTime::SetGlobalTimeMode(FbxTickTime::ePal);
    FbxTickTime::SetGlobalTimeProtocol(FbxTickTime::eSMPTE);
    EXPECT_EQ(settings->GetTimeMode(), FbxTickTime::ePal);
    EXPECT_EQ(settings->ReadTimeProtocol(), FbxTickTime::eSMPTE);
    // The object's own values now win, although the process-wide ones are still ePal and eSMPTE.
    settings->WriteTimeMode(FbxTickTime::eFrames24);
    settings->WriteTimeProtocol(FbxTickTime::eFrameCount);
    EXPECT_EQ(settings->GetTimeMode(), FbxTickTime::eFrames24);
    EXPECT_EQ(settings->ReadTimeProtocol(), FbxTickTime::eFrameCount);

    // The rate is stored straight away but reads as -1 until the mode is eCustom. Switching the
    // mode afterwards reveals the 12.5 written earlier, so the write must not be discarded.
    settings->WriteCustomFrameRate(12.5);
    EXPECT_DOUBLE_EQ(settings->ReadCustomFrameRate(), -1.0);
    settings->WriteTimeMode(FbxTickTime::eCustom);
    EXPECT_DOUBLE_EQ(settings->ReadCustomFrameRate(), 12.5);

    settings->WriteSnapOnFrameMode(3);
    EXPECT_EQ(settings->ReadSnapOnFrameMode(), 3);
    FbxTickTimeSpan span;
    settings->ReadTimelineSpan(span);
    // The default span lasts one second: kTicksPerSecond is the 46186158000 that the property
    // table lists for TimeSpanStop.
    EXPECT_EQ(span, FbxTickTimeSpan(0, FbxTickTime::kTicksPerSecond));
    // A negative start is legal, and a stop of 2^40 would be cut off if any step used 32 bits.
    settings->WriteTimelineSpan(FbxTickTimeSpan(-5, int64_t{1} << 40));
    settings->ReadTimelineSpan(span);
    EXPECT_EQ(span, FbxTickTimeSpan(-5, int64_t{1} << 40));
}

TEST_F(SettingsGlobalFixture, MarkersRoundTripAsText)
{
    FbxErrorState status;
    EXPECT_EQ(settings->CountTimeMarkers(), 0);
    // Index -1 clears the selection and is valid even with no markers, while 0 needs an existing
    // marker and fails with code 4.
    EXPECT_TRUE(settings->SelectTimeMarker(-1, &status));
    EXPECT_FALSE(settings->SelectTimeMarker(0, &status));
    EXPECT_EQ(status.GetCode(), 4);

    // Doubles near 2^62 are 1024 apart, so a detour through one would lose the final 1.
    const int64_t big = (int64_t{1} << 62) + 1; // not representable as a double
    // The times include both ends of the 64-bit range. The name "a|b" contains the separator
    // itself, so reading has to find the time and loop fields from the right-hand end of the text.
    const std::vector<FbxTimeMarker> markers = {
            {"Start", FbxTickTime(1000), true},      {"Far", FbxTickTime(big), false},
            {"Before", FbxTickTime(-big - 2), true}, {"a|b", FbxTickTime(INT64_MAX), false},
            {"", FbxTickTime(INT64_MIN), true},
    };
    for (const auto& marker : markers) {
        settings->AppendTimeMarker(marker, &status);
        // The status still holds code 4 from the refused selection, so this also proves that a
        // successful append resets it.
        EXPECT_EQ(status.GetCode(), 0);
    }
    EXPECT_EQ(settings->CountTimeMarkers(), static_cast<int32_t>(markers.size()));
    // Markers are children of the compound, named by their index, with the text laid out as name,
    // time in ticks, then loop as 1 or 0.
    EXPECT_EQ(settings->TimeMarkers.FindChild("0").GetText(), "Start|1000|1");
    EXPECT_EQ(settings->TimeMarkers.FindChild("1").GetText(), "Far|4611686018427387905|0");
    for (size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE(i);
        FbxTimeMarker read = settings->ReadTimeMarker(static_cast<int32_t>(i), &status);
        EXPECT_EQ(status.GetCode(), 0);
        EXPECT_EQ(read.name, markers[i].name);
        EXPECT_EQ(read.time.Get(), markers[i].time.Get());
        EXPECT_EQ(read.loop, markers[i].loop);
    }

    settings->OverwriteTimeMarker(1, {"Mid", FbxTickTime(big - 1), true}, &status);
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_EQ(settings->ReadTimeMarker(1).time.Get(), big - 1);
    // With five markers, 5 is one past the end: overwriting never appends.
    settings->OverwriteTimeMarker(5, {"Out", FbxTickTime(1), false}, &status);
    EXPECT_EQ(status.GetCode(), 4);
    settings->ReadTimeMarker(-1, &status);
    EXPECT_EQ(status.GetCode(), 4);

    // Malformed texts read back as empty markers with code 1; an out-of-range time is refused, not wrapped.
    const std::vector<const char*> malformed = {"abc", "noBars", "one|1", "x|99999999999999999999|1", "y||0"};
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        // Writes the child's text directly, since AppendTimeMarker would only produce well-formed
        // ones. The cases lack one or both bars, exceed the 64-bit maximum of 9223372036854775807,
        // or leave the time field blank.
        settings->TimeMarkers.FindChild("0").SetText(text);
        FbxTimeMarker read = settings->ReadTimeMarker(0, &status);
        EXPECT_EQ(status.GetCode(), 1);
        EXPECT_EQ(read.time.Get(), 0);
        EXPECT_EQ(read.name, "");
    }

    // Selects the last marker first, so that clearing has a selection to reset; otherwise index 4
    // would point at nothing.
    EXPECT_TRUE(settings->SelectTimeMarker(4, &status));
    settings->ClearTimeMarkers();
    EXPECT_EQ(settings->CountTimeMarkers(), 0);
    EXPECT_EQ(settings->ReadSelectedTimeMarker(), -1);
}

TEST_F(SettingsGlobalFixture, CopyKeepsMarkersAndSelection)
{
    FbxGlobalSettings* target = FbxGlobalSettings::Create(manager, "Target");
    ASSERT_NE(target, nullptr);
    // The target starts with a marker of its own. The count of 3 after Copy shows that the
    // source's markers replace it and are not added to it.
    target->AppendTimeMarker({"Old", FbxTickTime(5), false});
    const int64_t big = (int64_t{1} << 62) + 3;
    settings->AppendTimeMarker({"A", FbxTickTime(1), false});
    settings->AppendTimeMarker({"B", FbxTickTime(big), true});
    settings->AppendTimeMarker({"C", FbxTickTime(-7), false});
    ASSERT_TRUE(settings->SelectTimeMarker(2));
    settings->WriteAxisConvention({2, -1, 0, 1, 1, -1});
    settings->WriteTimeMode(FbxTickTime::ePal);
    settings->WriteAmbientColor({0.1, 0.2, 0.3, 1.0});
    settings->WriteDefaultCameraName("Cam");
    settings->WriteTimelineSpan(FbxTickTimeSpan(10, 20));

    target->Copy(*settings);
    EXPECT_EQ(target->CountTimeMarkers(), 3);
    EXPECT_EQ(target->ReadSelectedTimeMarker(), 2);
    EXPECT_EQ(target->ReadTimeMarker(1).time.Get(), big);
    EXPECT_EQ(target->ReadTimeMarker(0).name, "A");
    EXPECT_EQ(target->GetAxisSystem(), (FbxAxisConventionValues{2, -1, 0, 1, 1, -1}));
    EXPECT_EQ(target->GetTimeMode(), FbxTickTime::ePal);
    EXPECT_EQ(target->ReadAmbientColor(), (FbxRgbaValue{0.1, 0.2, 0.3, 1.0}));
    EXPECT_EQ(target->ReadDefaultCameraName(), "Cam");
    FbxTickTimeSpan span;
    target->ReadTimelineSpan(span);
    EXPECT_EQ(span, FbxTickTimeSpan(10, 20));

    // Clones of both kinds carry the markers once each and the selection.
    for (int32_t cloneType : {0, 1}) {
        SCOPED_TRACE(cloneType);
        auto* clone = static_cast<FbxGlobalSettings*>(settings->Clone(cloneType));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->CountTimeMarkers(), 3);
        EXPECT_EQ(clone->ReadSelectedTimeMarker(), 2);
        EXPECT_EQ(clone->ReadTimeMarker(1).time.Get(), big);
        EXPECT_EQ(clone->GetAxisSystem(), (FbxAxisConventionValues{2, -1, 0, 1, 1, -1}));
    }
}

} // namespace
