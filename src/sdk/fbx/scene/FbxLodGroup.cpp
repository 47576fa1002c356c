/*
 * Keeps the switching thresholds and display settings of a level-of-detail group as numbered child
 * properties under two compounds. Adding is setting at the current count, so both paths meet in
 * one write routine per compound, which creates a child or overwrites it. The child counts are
 * cached, with 0 standing for not yet counted. One boolean property decides whether threshold
 * numbers are distances or percentages; the public threshold calls check it, the private read and
 * write routines do not.
 */
#include "sdk/fbx/scene/FbxLodGroup.h"

#include <cstdio>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxLODGroup, LODGroup);

namespace {

// The name of a level's child property: "Level" and the decimal level number.
struct LevelName {
    // The longest text is "Level-2147483648", 16 characters and the terminator, which fits in 25
    // bytes.
    char text[25];
    explicit LevelName(int32_t level) { std::snprintf(text, sizeof(text), "Level%d", level); }
};

} // namespace

FbxLODGroup* FbxNode::GetLodGroup()
{
    // The cast has no check of its own and relies on the class id passed to the lookup.
    return static_cast<FbxLODGroup*>(FindTypedAttribute(18, FbxRegisteredClassId(FbxClassRow::LODGroup), false));
}

FbxLODGroup::FbxLODGroup(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}

FbxLODGroup::~FbxLODGroup() = default;

FbxObject& FbxLODGroup::Copy(const FbxObject& other)
{
    if (!IsSameClass(other) || &other == this) return *this;
    FbxObject::Copy(other);
    // The copy's levels are its own children: its handles point at its own compounds, and its counts are taken
    // again from them, so nothing of the copy depends on the source staying alive.
    mThresholds = FindProperty("Thresholds", true);
    mDisplayLevels = FindProperty("DisplayLevels", true);
    // Zero makes the next count query walk the copy's children; keeping the old counts would let
    // writes accept or refuse the wrong levels.
    mThresholdCount = 0;
    mDisplayLevelCount = 0;
    return *this;
}

void FbxLODGroup::ConstructProperties(const FbxObject* cloneSource)
{
    FbxNodeAttribute::ConstructProperties(cloneSource);
    // Children already present at this point are counted at the first query.
    mThresholdCount = 0;
    mDisplayLevelCount = 0;
}

void FbxLODGroup::InitPropertyValues(bool force)
{
    FbxNodeAttribute::InitPropertyValues(force);
    const bool no = false;
    const double minimum = -100.0;
    const double maximum = 100.0;
    const FbxValueType& boolean = FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    const FbxValueType& number = FbxDataTypeHandle(FbxDataTypeIndex::Number);
    ThresholdsUsedAsPercentage.StaticInit(this, "ThresholdsUsedAsPercentage", boolean, &no, force);
    MinMaxDistance.StaticInit(this, "MinMaxDistance", boolean, &no, force);
    MinDistance.StaticInit(this, "MinDistance", number, &minimum, force);
    MaxDistance.StaticInit(this, "MaxDistance", number, &maximum, force);
    WorldSpace.StaticInit(this, "WorldSpace", boolean, &no, force);
    const FbxValueType& compound = FbxDataTypeHandle(FbxDataTypeIndex::Compound);
    // The handles are kept so that level access starts at the compound rather than with a search
    // by name from the object.
    mThresholds = FbxObjectProperty::Create(this, compound, "Thresholds", "", true);
    mDisplayLevels = FbxObjectProperty::Create(this, compound, "DisplayLevels", "", true);
}

void FbxLODGroup::GetTypeFlags(FbxStringList& out) const { out.Add("LodGroup"); }

int32_t FbxLODGroup::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::LODGroup); }

// Walks the sibling chain only while the cached count is 0 and relies on the cache afterwards, so
// code that adds or removes a child must keep the count in step. An empty compound is looked at
// again on each call, which costs one failed child lookup.
int32_t FbxLODGroup::CountLevels(const FbxObjectProperty& compound, int32_t& cached)
{
    if (cached == 0) {
        for (FbxObjectProperty child = compound.GetChild(); child.IsValid(); child = child.GetSibling()) ++cached;
    }
    return cached;
}

int32_t FbxLODGroup::GetNumThresholds() const { return CountLevels(mThresholds, mThresholdCount); }

int32_t FbxLODGroup::GetNumDisplayLevels() const { return CountLevels(mDisplayLevels, mDisplayLevelCount); }

bool FbxLODGroup::IsPercentageMode() const
{
    bool percentage = false;
    ThresholdsUsedAsPercentage.Get(percentage);
    return percentage;
}

// A level equal to the count appends, a lower one overwrites and a higher one is refused, so the
// numbering gets no gaps. With two children, level 2 creates "Level2" and the count becomes 3,
// while level 4 would still return false.
bool FbxLODGroup::WriteThresholdValue(int32_t level, const FbxLengthValue& value)
{
    const int32_t count = GetNumThresholds();
    if (!mThresholds.IsValid() || level < 0 || level > count) return false;
    const LevelName name(level);
    FbxObjectProperty child = mThresholds.FindChild(name.text, true);
    if (!child.IsValid() && level == count) {
        child = FbxObjectProperty::CreateChild(mThresholds, FbxDataTypeHandle(FbxDataTypeIndex::Distance), name.text,
                                               "", true);
        // The count is raised by hand because a nonzero cache is not recounted.
        if (child.IsValid()) ++mThresholdCount;
    }
    if (!child.IsValid()) return false;
    child.SetValue(&value, kFbxDistanceType, true);
    return true;
}

// Same append-or-overwrite scheme as WriteThresholdValue, but the value is a plain enum number and
// the threshold mode plays no part.
bool FbxLODGroup::WriteDisplayLevelValue(int32_t level, int32_t value)
{
    const int32_t count = GetNumDisplayLevels();
    if (!mDisplayLevels.IsValid() || level < 0 || level > count) return false;
    const LevelName name(level);
    FbxObjectProperty child = mDisplayLevels.FindChild(name.text, true);
    if (!child.IsValid() && level == count) {
        child = FbxObjectProperty::CreateChild(mDisplayLevels, FbxDataTypeHandle(FbxDataTypeIndex::Enum), name.text, "",
                                               true);
        if (child.IsValid()) ++mDisplayLevelCount;
    }
    if (!child.IsValid()) return false;
    child.SetValue(&value, kFbxEnumType, true);
    return true;
}

bool FbxLODGroup::ReadThresholdValue(int32_t level, FbxLengthValue& out) const
{
    if (!mThresholds.IsValid() || level < 0 || level >= GetNumThresholds()) return false;
    const LevelName name(level);
    const FbxObjectProperty child = mThresholds.FindChild(name.text, true);
    return child.IsValid() && child.GetValue(&out, kFbxDistanceType);
}

bool FbxLODGroup::AddThreshold(const FbxLengthValue& distance)
{
    return !IsPercentageMode() && WriteThresholdValue(GetNumThresholds(), distance);
}

bool FbxLODGroup::SetThreshold(int32_t level, const FbxLengthValue& distance)
{
    return !IsPercentageMode() && WriteThresholdValue(level, distance);
}

bool FbxLODGroup::AddThresholdPercentage(double percentage)
{
    // An append in distance mode is refused by the mode check in SetThresholdPercentage.
    return SetThresholdPercentage(GetNumThresholds(), percentage);
}

bool FbxLODGroup::SetThresholdPercentage(int32_t level, double percentage)
{
    // The percentage is narrowed to float on the way in, so 0.1 goes in as about 0.1000000015 and
    // later comparisons need a tolerance.
    return IsPercentageMode() && WriteThresholdValue(level, FbxLengthValue(static_cast<float>(percentage), 1.0, 1.0));
}

bool FbxLODGroup::GetThreshold(int32_t level, FbxLengthValue& out) const
{
    FbxLengthValue value;
    if (!ReadThresholdValue(level, value)) return false;
    out = value;
    // Callers must test the result before using out, since a percentage stored in the same child
    // is copied to it as well.
    return !IsPercentageMode();
}

bool FbxLODGroup::GetThresholdPercentage(int32_t level, double& out) const
{
    FbxLengthValue value;
    if (!ReadThresholdValue(level, value)) return false;
    out = value.Value();
    return IsPercentageMode();
}

bool FbxLODGroup::AddDisplayLevel(int32_t value) { return WriteDisplayLevelValue(GetNumDisplayLevels(), value); }

bool FbxLODGroup::SetDisplayLevel(int32_t level, int32_t value) { return WriteDisplayLevelValue(level, value); }

bool FbxLODGroup::GetDisplayLevel(int32_t level, int32_t& out) const
{
    if (level < 0 || level > GetNumDisplayLevels() || !mDisplayLevels.IsValid()) return false;
    const LevelName name(level);
    const FbxObjectProperty child = mDisplayLevels.FindChild(name.text, true);
    return child.IsValid() && child.GetValue(&out, kFbxEnumType);
}

} // namespace Tessarine::fbx
