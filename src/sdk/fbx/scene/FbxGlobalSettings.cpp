/*
 * Keeps a scene's axes, units, ambient colour, default camera, time settings and time markers in
 * properties, with typed reads and writes over them. InitPropertyValues binds the handles the
 * other methods need, and ConstructProperties then sets defaults or takes over a source's state.
 * Two members shadow the properties, the axis values and the marker count, and must be kept in
 * step with them. A marker is one text child of the marker compound, named by its index and laid
 * out as name, time and loop flag. Marker calls report failure through an optional status object.
 */
#include "sdk/fbx/scene/FbxGlobalSettings.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"

namespace Tessarine::fbx {

namespace {

constexpr int32_t kStatusUnknown = 1;
constexpr int32_t kStatusIndexOutOfRange = 4;

// Order matters, because names are added in array order and the settings store positions: the
// TimeProtocol default of 2 is "DefaultProtocol", and "Custom" stands at 14 among the time modes.
const char* const kTimeModeNames[] = {"Default",  "Frames120", "Frames100",     "Frames60",       "Frames50",
                                      "Frames48", "Frames30",  "Frames30_DROP", "NTSC_DropFrame", "NTSC_FullFrame",
                                      "PAL",      "Frames24",  "Frames1000",    "Film_FullFrame", "Custom",
                                      "Frames96", "Frames72",  "Frames5994",    "TimeModeCount"};
const char* const kTimeProtocolNames[] = {"SMPTE", "FrameCount", "DefaultProtocol"};
const char* const kSnapModeNames[] = {"NoSnap", "SnapOnFrame", "PlayOnFrame", "SnapAndPlayOnFrame"};

const FbxValueType& SettingsType(FbxDataTypeIndex index) { return FbxDataTypeHandle(index); }

template <size_t N>
void AddEnumNames(FbxObjectProperty& property, const char* const (&names)[N])
{
    // Running the initialisation again on a property that already has its names would otherwise
    // append the list a second time.
    if (property.GetEnumCount() != 0) return;
    for (const char* name : names) property.AddEnumValue(name);
}

void SetStatus(FbxErrorState* status, int32_t code)
{
    if (status != nullptr) status->SetCode(code);
}

// Sixteen characters are enough for any index: the longest 32-bit value, -2147483648, takes 11 and
// the terminator.
void MarkerChildName(int32_t index, char (&out)[16]) { std::snprintf(out, sizeof out, "%d", index); }

// Out-of-range axes fall back to 0, so 7 becomes 0. A sign is reduced to -1 or 1, with 0 counting
// as positive.
int32_t AxisOrZero(int32_t axis) { return axis < 0 || axis > 2 ? 0 : axis; }
int32_t SignOf(int32_t sign) { return sign < 0 ? -1 : 1; }

} // namespace

FBX_IMPLEMENT_CLASS(FbxGlobalSettings, GlobalSettings);

FbxGlobalSettings::FbxGlobalSettings(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxGlobalSettings::~FbxGlobalSettings() = default;

void FbxGlobalSettings::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    const int32_t one = 1;
    const int32_t two = 2;
    const int32_t zero = 0;
    const int32_t minusOne = -1;
    const double unit = 1.0;
    const double black[3] = {0.0, 0.0, 0.0};
    const FbxText producer("Producer Perspective");
    const FbxTickTime start(0);
    // The default time span is one second long, starting at zero.
    const FbxTickTime stop(FbxTickTime::kTicksPerSecond);
    const double noRate = -1.0;
    const FbxValueType& integer = SettingsType(FbxDataTypeIndex::Integer);
    const FbxValueType& number = SettingsType(FbxDataTypeIndex::Number);
    const FbxValueType& enumType = SettingsType(FbxDataTypeIndex::Enum);

    UpAxis.StaticInit(this, "UpAxis", integer, &one, force);
    UpAxisSign.StaticInit(this, "UpAxisSign", integer, &one, force);
    FrontAxis.StaticInit(this, "FrontAxis", integer, &two, force);
    FrontAxisSign.StaticInit(this, "FrontAxisSign", integer, &one, force);
    CoordAxis.StaticInit(this, "CoordAxis", integer, &zero, force);
    CoordAxisSign.StaticInit(this, "CoordAxisSign", integer, &one, force);
    // The default -1 means that no original up axis was recorded; ReadOriginalUpAxis returns the
    // same value for that case.
    OriginalUpAxis.StaticInit(this, "OriginalUpAxis", integer, &minusOne, force);
    OriginalUpAxisSign.StaticInit(this, "OriginalUpAxisSign", integer, &one, force);
    UnitScaleFactor.StaticInit(this, "UnitScaleFactor", number, &unit, force);
    OriginalUnitScaleFactor.StaticInit(this, "OriginalUnitScaleFactor", number, &unit, force);
    AmbientColor.StaticInit(this, "AmbientColor", SettingsType(FbxDataTypeIndex::Color), black, force);
    DefaultCamera.StaticInit(this, "DefaultCamera", SettingsType(FbxDataTypeIndex::KString), &producer, force);
    TimeMode.StaticInit(this, "TimeMode", enumType, &zero, force);
    TimeProtocol.StaticInit(this, "TimeProtocol", enumType, &two, force);
    SnapOnFrameMode.StaticInit(this, "SnapOnFrameMode", enumType, &zero, force);
    TimeSpanStart.StaticInit(this, "TimeSpanStart", SettingsType(FbxDataTypeIndex::Time), &start, force);
    TimeSpanStop.StaticInit(this, "TimeSpanStop", SettingsType(FbxDataTypeIndex::Time), &stop, force);
    CustomFrameRate.StaticInit(this, "CustomFrameRate", number, &noRate, force);
    TimeMarkers = FbxObjectProperty::Create(this, SettingsType(FbxDataTypeIndex::Compound), "TimeMarker", "");
    CurrentTimeMarker.StaticInit(this, "CurrentTimeMarker", integer, &minusOne, force);

    // The names can be added only once the enum handles above are bound.
    AddEnumNames(TimeMode, kTimeModeNames);
    AddEnumNames(TimeProtocol, kTimeProtocolNames);
    AddEnumNames(SnapOnFrameMode, kSnapModeNames);
}

void FbxGlobalSettings::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    mAxis = FbxAxisConventionValues();
    // Zero makes CountTimeMarkers walk the children again, so a clone that already sees its
    // source's markers gets the right count.
    mMarkerCount = 0;
    if (cloneSource == nullptr) {
        ResetPropertiesToDefaults();
        WriteAxisConvention(mAxis);
        CurrentTimeMarker.Set(-1);
        ClearTimeMarkers();
        CurrentTimeMarker.Set(-1);
        return;
    }
    // The const is cast away because counting and reading markers may update the source's cached
    // count.
    auto* source = const_cast<FbxGlobalSettings*>(dynamic_cast<const FbxGlobalSettings*>(cloneSource));
    if (source == nullptr) return;
    mAxis = source->mAxis;
    CopyMarkersFrom(*source);
}

FbxObject& FbxGlobalSettings::Copy(const FbxObject& other)
{
    // Equal class ids are what make the static cast below valid.
    if (&other == this || GetClassId() != other.GetClassId()) return *this;
    FbxObject::Copy(other);
    auto& source = const_cast<FbxGlobalSettings&>(static_cast<const FbxGlobalSettings&>(other));
    WriteAxisConvention(source.mAxis);
    WriteAmbientColor(source.ReadAmbientColor());
    DefaultCamera.Set(source.ReadDefaultCameraName());
    // GetTimeMode resolves the default mode, so the copy stores a concrete one: if both the source
    // and the global mode are default, the copy gets 30 frames.
    WriteTimeMode(source.GetTimeMode());
    FbxTickTimeSpan span;
    source.ReadTimelineSpan(span);
    WriteTimelineSpan(span);
    double rate = -1.0;
    // The property is read directly because ReadCustomFrameRate answers -1 unless the time mode is
    // custom, which would lose a stored rate.
    source.CustomFrameRate.Get(rate);
    WriteCustomFrameRate(rate);
    // CopyMarkersFrom overwrites or appends but never removes. Without this, a target with five
    // markers copying a source with two would keep its old markers 2 to 4.
    ClearTimeMarkers();
    CopyMarkersFrom(source);
    return *this;
}

// The markers first, then the current marker: selecting it before the markers exist would always be refused.
// Marker i goes to the child named i; a clone sharing the source's table already sees those children and has them
// overwritten instead of gaining a second copy after them.
void FbxGlobalSettings::CopyMarkersFrom(FbxGlobalSettings& source)
{
    const int32_t count = source.CountTimeMarkers();
    for (int32_t i = 0; i < count; ++i) {
        FbxErrorState status;
        FbxTimeMarker marker = source.ReadTimeMarker(i, &status);
        // Text that cannot be parsed is left out, so this object can end up with fewer markers
        // than the source.
        if (status.GetCode() != 0) continue;
        if (i < CountTimeMarkers()) {
            OverwriteTimeMarker(i, marker);
        } else {
            AppendTimeMarker(marker);
        }
    }
    const int32_t current = source.ReadSelectedTimeMarker();
    // The index is checked against this object's own count, which may be lower than the source's;
    // -1 selects no marker.
    if (current >= -1 && current < CountTimeMarkers()) CurrentTimeMarker.Set(current);
}

// --- axes and units ---

void FbxGlobalSettings::WriteAxisConvention(const FbxAxisConventionValues& convention)
{
    // The values are cached and stored as given. Range correction happens in GetAxisSystem.
    mAxis = convention;
    UpAxis.Set(mAxis.upAxis);
    UpAxisSign.Set(mAxis.upSign);
    FrontAxis.Set(mAxis.frontAxis);
    FrontAxisSign.Set(mAxis.frontSign);
    CoordAxis.Set(mAxis.coordAxis);
    CoordAxisSign.Set(mAxis.coordSign);
}

FbxAxisConventionValues FbxGlobalSettings::GetAxisSystem()
{
    // These starting values remain for a property that cannot be read. The corrected result
    // refreshes the cached axes but is not written back to the properties.
    int32_t values[6] = {0, 1, 0, 1, 0, 1};
    UpAxis.Get(values[0]);
    UpAxisSign.Get(values[1]);
    FrontAxis.Get(values[2]);
    FrontAxisSign.Get(values[3]);
    CoordAxis.Get(values[4]);
    CoordAxisSign.Get(values[5]);
    mAxis.upAxis = AxisOrZero(values[0]);
    mAxis.upSign = SignOf(values[1]);
    mAxis.frontAxis = AxisOrZero(values[2]);
    mAxis.frontSign = SignOf(values[3]);
    mAxis.coordAxis = AxisOrZero(values[4]);
    mAxis.coordSign = SignOf(values[5]);
    return mAxis;
}

void FbxGlobalSettings::WriteOriginalUpAxis(const FbxAxisConventionValues& convention)
{
    OriginalUpAxis.Set(convention.upAxis);
    OriginalUpAxisSign.Set(convention.upSign);
}

int32_t FbxGlobalSettings::ReadOriginalUpAxis() const
{
    int32_t axis = -1;
    if (!OriginalUpAxis.Get(axis)) return -1;
    // An axis outside 0 to 2 reads as "not recorded" here, while GetAxisSystem turns it into axis
    // 0.
    return axis >= 0 && axis <= 2 ? axis : -1;
}

// The factor is stored without a range check; a scene modelled in metres uses 100.
void FbxGlobalSettings::WriteSystemUnit(double centimetresPerUnit) { UnitScaleFactor.Set(centimetresPerUnit); }

double FbxGlobalSettings::GetSystemUnit() const
{
    double factor = 1.0;
    UnitScaleFactor.Get(factor);
    return factor;
}

void FbxGlobalSettings::WriteOriginalUnit(double centimetresPerUnit)
{
    OriginalUnitScaleFactor.Set(centimetresPerUnit);
}

double FbxGlobalSettings::ReadOriginalUnit() const
{
    double factor = 1.0;
    OriginalUnitScaleFactor.Get(factor);
    return factor;
}

// --- colour and camera ---

void FbxGlobalSettings::WriteAmbientColor(const FbxRgbaValue& color)
{
    const double rgb[3] = {color.red, color.green, color.blue};
    AmbientColor.Set(rgb);
}

FbxRgbaValue FbxGlobalSettings::ReadAmbientColor() const
{
    double rgb[3] = {0.0, 0.0, 0.0};
    AmbientColor.Get(rgb);
    // The property holds three components, so alpha is dropped on writing and comes back as 1.
    return FbxRgbaValue{rgb[0], rgb[1], rgb[2], 1.0};
}

bool FbxGlobalSettings::WriteDefaultCameraName(const char* name)
{
    // Null is refused and keeps the old name, while an empty name is accepted.
    if (name == nullptr) return false;
    DefaultCamera.Set(FbxText(name));
    return true;
}

FbxText FbxGlobalSettings::ReadDefaultCameraName() const
{
    FbxText name;
    DefaultCamera.Get(name);
    return name;
}

// --- time ---

void FbxGlobalSettings::WriteTimeMode(int32_t mode) { TimeMode.Set(mode); }

int32_t FbxGlobalSettings::GetTimeMode() const
{
    int32_t mode = 0;
    TimeMode.Get(mode);
    // The scene's own mode wins, then the global one, then 30 frames, so a caller gets a concrete
    // mode to compute with.
    if (mode != FbxTickTime::eDefaultMode) return mode;
    const int32_t global = FbxTickTime::GetGlobalTimeMode();
    return global != FbxTickTime::eDefaultMode ? global : FbxTickTime::eFrames30;
}

void FbxGlobalSettings::WriteTimeProtocol(int32_t protocol) { TimeProtocol.Set(protocol); }

int32_t FbxGlobalSettings::ReadTimeProtocol() const
{
    int32_t protocol = FbxTickTime::eDefaultProtocol;
    TimeProtocol.Get(protocol);
    // Same order as for the time mode, ending in the frame count protocol.
    if (protocol != FbxTickTime::eDefaultProtocol) return protocol;
    const int32_t global = FbxTickTime::GetGlobalTimeProtocol();
    return global != FbxTickTime::eDefaultProtocol ? global : FbxTickTime::eFrameCount;
}

void FbxGlobalSettings::WriteSnapOnFrameMode(int32_t mode) { SnapOnFrameMode.Set(mode); }

int32_t FbxGlobalSettings::ReadSnapOnFrameMode() const
{
    int32_t mode = 0;
    SnapOnFrameMode.Get(mode);
    return mode;
}

void FbxGlobalSettings::WriteTimelineSpan(const FbxTickTimeSpan& span)
{
    TimeSpanStart.Set(span.GetStart());
    TimeSpanStop.Set(span.GetStop());
}

void FbxGlobalSettings::ReadTimelineSpan(FbxTickTimeSpan& out) const
{
    FbxTickTime start;
    FbxTickTime stop;
    TimeSpanStart.Get(start);
    TimeSpanStop.Get(stop);
    out.Set(start, stop);
}

void FbxGlobalSettings::WriteCustomFrameRate(double rate) { CustomFrameRate.Set(rate); }

double FbxGlobalSettings::ReadCustomFrameRate() const
{
    // The test uses the resolved mode, so a default mode with a custom global mode also counts as
    // custom. A rate stored while another mode is active stays in the property but reads as -1.
    if (GetTimeMode() != FbxTickTime::eCustom) return -1.0;
    double rate = -1.0;
    CustomFrameRate.Get(rate);
    return rate;
}

// --- time markers ---

int32_t FbxGlobalSettings::CountTimeMarkers()
{
    // Zero means both "empty" and "not counted yet", so an empty table is walked on each call.
    // Code that adds or removes marker children must update or reset this count, or later range
    // checks use a stale one.
    if (mMarkerCount != 0) return mMarkerCount;
    int32_t count = 0;
    if (TimeMarkers.IsValid()) {
        for (FbxObjectProperty child = TimeMarkers.GetChild(); child.IsValid(); child = child.GetSibling()) ++count;
    }
    mMarkerCount = count;
    return count;
}

FbxTimeMarker FbxGlobalSettings::ReadTimeMarker(int32_t index, FbxErrorState* status)
{
    // Clearing first lets a caller such as CopyMarkersFrom take a zero code afterwards as success.
    if (status != nullptr) status->Clear();
    if (!TimeMarkers.IsValid()) {
        SetStatus(status, kStatusUnknown);
        return {};
    }
    if (index < 0 || index >= CountTimeMarkers()) {
        SetStatus(status, kStatusIndexOutOfRange);
        return {};
    }
    char childName[16];
    MarkerChildName(index, childName);
    FbxObjectProperty child = TimeMarkers.FindChild(childName, true);
    if (!child.IsValid()) return {};
    FbxText text;
    FbxTextProperty(child).Get(text);
    const char* chars = text.GetChars();
    const size_t length = std::strlen(chars);
    // The shortest text with all parts has four characters, "|0|0", a marker with an empty name.
    if (length <= 3) {
        SetStatus(status, kStatusUnknown);
        return {};
    }
    // The text is split from the right because a name may itself contain bars: "A|B|500|1" gives
    // loop 1, time 500 and name "A|B".
    const char* loopBar = std::strrchr(chars, '|');
    if (loopBar == nullptr) {
        SetStatus(status, kStatusUnknown);
        return {};
    }
    // Only the number 1 means looping; other numbers or no digits give false.
    const bool loop = std::strtol(loopBar + 1, nullptr, 10) == 1;
    // Cutting off the loop part makes the time's bar the last one, so the same search finds it.
    const FbxText head(chars, static_cast<int>(loopBar - chars));
    const char* headChars = head.GetChars();
    const char* timeBar = std::strrchr(headChars, '|');
    if (timeBar == nullptr) {
        SetStatus(status, kStatusUnknown);
        return {};
    }
    // The time is a 64-bit integer: read it as one, exactly, and refuse what does not fit.
    errno = 0;
    char* end = nullptr;
    const long long ticks = std::strtoll(timeBar + 1, &end, 10);
    // An end pointer still at the start means there were no digits. The range test relies on errno
    // being zeroed first, since strtoll does not reset it on success.
    if (errno == ERANGE || end == timeBar + 1) {
        SetStatus(status, kStatusUnknown);
        return {};
    }
    FbxTimeMarker marker;
    marker.name = FbxText(headChars, static_cast<int>(timeBar - headChars));
    marker.time = FbxTickTime(static_cast<int64_t>(ticks));
    marker.loop = loop;
    return marker;
}

void FbxGlobalSettings::WriteMarker(int32_t index, const FbxTimeMarker& marker, bool add, FbxErrorState* status)
{
    if (status != nullptr) status->Clear();
    if (!TimeMarkers.IsValid()) {
        SetStatus(status, kStatusUnknown);
        return;
    }
    // When adding, the index passed in only has to be non-negative, as it is replaced below;
    // AppendTimeMarker passes 0.
    if (index < 0 || (!add && index >= CountTimeMarkers())) {
        SetStatus(status, kStatusIndexOutOfRange);
        return;
    }
    const char* name = marker.name.GetChars();
    // The first pass only measures, so names of any practical length fit. A looping marker "Start"
    // at time 0 becomes "Start|0|1", nine characters, and the buffer gets ten.
    const int needed = std::snprintf(nullptr, 0, "%s|%" PRId64 "|%d", name, marker.time.Get(), marker.loop ? 1 : 0);
    if (needed < 0) {
        SetStatus(status, kStatusUnknown);
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%s|%" PRId64 "|%d", name, marker.time.Get(), marker.loop ? 1 : 0);
    const FbxText text(buffer.data());
    // The new marker takes the next free number: with children 0 to 2 it is named "3".
    if (add) index = CountTimeMarkers();
    char childName[16];
    MarkerChildName(index, childName);
    FbxObjectProperty child = TimeMarkers.FindChild(childName, true);
    // An existing child is simply rewritten. A missing one is created only when adding;
    // overwriting reports an error instead.
    if (!child.IsValid()) {
        if (!add) {
            SetStatus(status, kStatusUnknown);
            return;
        }
        child = FbxObjectProperty::CreateChild(TimeMarkers, SettingsType(FbxDataTypeIndex::KString), childName, "");
        if (!child.IsValid()) {
            SetStatus(status, kStatusUnknown);
            return;
        }
        // The cached count moves only after the child really exists, so a failed creation leaves
        // it correct.
        mMarkerCount = index + 1;
    }
    FbxTextProperty(child).Set(text, false);
}

void FbxGlobalSettings::AppendTimeMarker(const FbxTimeMarker& marker, FbxErrorState* status)
{
    WriteMarker(0, marker, true, status);
}

void FbxGlobalSettings::OverwriteTimeMarker(int32_t index, const FbxTimeMarker& marker, FbxErrorState* status)
{
    WriteMarker(index, marker, false, status);
}

// The selection is reset with the children because its index would otherwise point at a marker
// that is gone.
void FbxGlobalSettings::ClearTimeMarkers()
{
    if (TimeMarkers.IsValid()) TimeMarkers.DestroyChildren();
    mMarkerCount = 0;
    CurrentTimeMarker.Set(-1);
}

bool FbxGlobalSettings::SelectTimeMarker(int32_t index, FbxErrorState* status)
{
    if (status != nullptr) status->Clear();
    // With three markers the accepted values are -1 to 2, where -1 selects none. A refused index
    // leaves the current selection as it was.
    if (index < -1 || index >= CountTimeMarkers()) {
        SetStatus(status, kStatusIndexOutOfRange);
        return false;
    }
    CurrentTimeMarker.Set(index);
    return true;
}

int32_t FbxGlobalSettings::ReadSelectedTimeMarker() const
{
    // The stored index is returned without comparing it to the marker count, and -1 stands in when
    // it cannot be read.
    int32_t current = -1;
    CurrentTimeMarker.Get(current);
    return current;
}

} // namespace Tessarine::fbx
