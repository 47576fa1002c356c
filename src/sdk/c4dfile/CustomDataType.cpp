#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/SplineCurveData.h"

#include "sdk/c4dfile/BlendLayers.h"
#include "sdk/c4dfile/ColorProfile.h"
#include "sdk/c4dfile/CustomMembers.h"
#include "sdk/c4dfile/DateTime.h"
#include "sdk/c4dfile/GradientData.h"
#include "sdk/c4dfile/IESLight.h"
#include "sdk/c4dfile/LensEffects.h"
#include "sdk/c4dfile/SkyObjects.h"
#include "sdk/c4dfile/StructuredData.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <algorithm>
#include <array>
#include <new>

namespace Tessarine::c4dfile {

namespace {

struct KnownCustomId {
    std::int32_t id;
    std::int32_t level;
};

// Every custom data id the library knows, with the level of its record.
// Float64 arrays and sky object lists write level 1: their readers take the
// values (the array's, the list's next index) only from records of that
// level.
constexpr std::array<KnownCustomId, 18> kKnownIds = {{
        {1000481, 1},
        {1000997, 0},
        {1009060, 9},
        {1009290, 2},
        {1009369, 0},
        {1009398, 0},
        {1011131, 2},
        {1011153, 7},
        {1018397, 0},
        {1019655, 1},
        {1019660, 3},
        {1024869, 0},
        {1029123, 0},
        {100004811, 0},
        {180000104, 1},
        {200000266, 2},
        {200000275, 0},
        {450000019, 1},
}};

// Unknown ids whose bytes files older than 11600 keep.
constexpr std::array<std::int32_t, 16> kKeptInOldFiles = {
        1000486, 1001053,   1009372,   1009617,   1011188,   1011190,   1019870,   1019918,
        1020497, 180000106, 200000027, 200000044, 200000157, 200000266, 465001521, 465001527};

std::int32_t IndexOf(std::int32_t id)
{
    for (std::size_t i = 0; i < kKnownIds.size(); ++i)
        if (kKnownIds[i].id == id) return static_cast<std::int32_t>(i);
    return -1;
}

void* CreateFlagPair() { return detail::NewValueObject<CustomFlagPair>(); }
void ReleaseFlagPair(void* object) { detail::DeleteValueObject(static_cast<CustomFlagPair*>(object)); }
std::int32_t CopyFlagPair(const void* source, void* destination, TransArray*)
{
    if (!source || !destination) return 0;
    *static_cast<CustomFlagPair*>(destination) = *static_cast<const CustomFlagPair*>(source);
    return 1;
}
std::int32_t CompareFlagPair(const void* first, const void* second)
{
    const auto* a = static_cast<const CustomFlagPair*>(first);
    const auto* b = static_cast<const CustomFlagPair*>(second);
    if (!a || !b) return 0;
    return a->first == b->first && a->second == b->second && a->flag == b->flag;
}

void* CreateDateTime() { return NewDateTimeValue(); }
void ReleaseDateTime(void* object) { DeleteDateTimeValue(static_cast<DateTimeValue*>(object)); }
std::int32_t CopyDateTime(const void* source, void* destination, TransArray*)
{
    return CopyDateTimeValue(static_cast<const DateTimeValue*>(source), static_cast<DateTimeValue*>(destination));
}
std::int32_t CompareDateTime(const void* first, const void* second)
{
    if (!first || !second) return 0;
    return !DateTimeValue::IsDifferent(static_cast<const DateTimeValue*>(first),
                                       static_cast<const DateTimeValue*>(second));
}

struct Registry {
    std::array<CustomDataType, 18> types{};

    Registry()
    {
        for (std::size_t i = 0; i < kKnownIds.size(); ++i) types[i].id = kKnownIds[i].id;
        CustomDataType flagPair;
        flagPair.id = kCustomFlagPairId;
        flagPair.create = CreateFlagPair;
        flagPair.release = ReleaseFlagPair;
        flagPair.copy = CopyFlagPair;
        flagPair.compare = CompareFlagPair;
        flagPair.read = ReadCustomFlagPair;
        flagPair.write = WriteCustomFlagPair;
        types[static_cast<std::size_t>(IndexOf(kCustomFlagPairId))] = flagPair;
        CustomDataType dateTime;
        dateTime.id = kDateTimeDataId;
        dateTime.create = CreateDateTime;
        dateTime.release = ReleaseDateTime;
        dateTime.copy = CopyDateTime;
        dateTime.compare = CompareDateTime;
        dateTime.read = ReadDateTimeCustom;
        dateTime.write = WriteDateTimeCustom;
        types[static_cast<std::size_t>(IndexOf(kDateTimeDataId))] = dateTime;
        types[static_cast<std::size_t>(IndexOf(kColorProfileDataId))] = ColorProfileDataType();
        types[static_cast<std::size_t>(IndexOf(kLensGlowDataId))] = LensGlowDataType();
        types[static_cast<std::size_t>(IndexOf(kSplineCurveDataId))] = SplineCurveDataType();
        types[static_cast<std::size_t>(IndexOf(kUnitScaleDataId))] = UnitScaleDataType();
        types[static_cast<std::size_t>(IndexOf(kGradientDataId))] = GradientDataType();
        types[static_cast<std::size_t>(IndexOf(kLinkTreeDataId))] = LinkTreeDataType();
        types[static_cast<std::size_t>(IndexOf(kLinkedBitmapDataId))] = LinkedBitmapDataType();
        types[static_cast<std::size_t>(IndexOf(kGroupedItemDataId))] = GroupedItemDataType();
        types[static_cast<std::size_t>(IndexOf(kBlendDataId))] = BlendDataType();
        for (const CustomDataType& member : {LinkListDataType(), NamedValueListDataType(),
                                             SelectionValueListDataType(), PointKeyDataType(), PointKeyDataExType(),
                                             Float64ArrayDataType(), SkyObjectsDataType()})
            types[static_cast<std::size_t>(IndexOf(member.id))] = member;
        // Lights take their profiles and gradients from here.
        InstallLightProfileServices();
    }
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

[[maybe_unused]] Registry& g_registryAtStartup = TheRegistry();

} // namespace

bool IsKnownCustomDataId(std::int32_t id) { return IndexOf(id) >= 0; }

std::int32_t CustomDataLevel(std::int32_t id)
{
    const std::int32_t index = IndexOf(id);
    return index < 0 ? -1 : kKnownIds[static_cast<std::size_t>(index)].level;
}

const CustomDataType* FindCustomDataType(std::int32_t id)
{
    const std::int32_t index = IndexOf(id);
    if (index < 0) return nullptr;
    const CustomDataType& type = TheRegistry().types[static_cast<std::size_t>(index)];
    if (!type.create || !type.release || !type.copy || !type.compare) return nullptr;
    return &type;
}

bool RegisterCustomDataType(const CustomDataType& type)
{
    const std::int32_t index = IndexOf(type.id);
    if (index < 0) return false;
    TheRegistry().types[static_cast<std::size_t>(index)] = type;
    return true;
}

bool KeepsUnknownCustomBytesInOldFiles(std::int32_t id)
{
    return std::find(kKeptInOldFiles.begin(), kKeptInOldFiles.end(), id) != kKeptInOldFiles.end();
}

} // namespace Tessarine::c4dfile
