#pragma once
// The node attribute of a level-of-detail group: one threshold per level change (a distance, or a percentage when
// "ThresholdsUsedAsPercentage" is set), a display setting per level and an optional distance range. Thresholds and
// display levels are dynamic children "Level0", "Level1", ... of the compound properties "Thresholds" and
// "DisplayLevels", so files store any number of levels as ordinary properties. Levels are appended one at a time
// and overwritten in place; a level beyond the current count is refused.

#include <cstdint>

#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

class FbxLODGroup : public FbxNodeAttribute {
public:
    FBX_DECLARE_CLASS(FbxLODGroup);

    ~FbxLODGroup() override;
    // Same class only: the object copy, then the copy's handles bound to its own compounds and its counts taken
    // again from its own children.
    FbxObject& Copy(const FbxObject& other) override;
    // The base construction, then both counts 0.
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetAttributeType() const override;

    int32_t GetNumThresholds() const;
    int32_t GetNumDisplayLevels() const;

    // Distance thresholds: refused in percentage mode.
    bool AddThreshold(const FbxLengthValue& distance);
    bool SetThreshold(int32_t level, const FbxLengthValue& distance);
    // Percentage thresholds (stored as centimetre distances): refused outside percentage mode.
    bool AddThresholdPercentage(double percentage);
    bool SetThresholdPercentage(int32_t level, double percentage);
    // out is written whenever the level exists; the result is true only in the matching mode.
    bool GetThreshold(int32_t level, FbxLengthValue& out) const;
    bool GetThresholdPercentage(int32_t level, double& out) const;

    bool AddDisplayLevel(int32_t value);
    bool SetDisplayLevel(int32_t level, int32_t value);
    bool GetDisplayLevel(int32_t level, int32_t& out) const;

    FbxBoolProperty ThresholdsUsedAsPercentage;
    FbxBoolProperty MinMaxDistance;
    FbxDoubleProperty MinDistance;
    FbxDoubleProperty MaxDistance;
    FbxBoolProperty WorldSpace;

protected:
    friend class FbxObject;
    FbxLODGroup(FbxManager* manager, const char* name);

private:
    bool ReadThresholdValue(int32_t level, FbxLengthValue& out) const;
    bool WriteThresholdValue(int32_t level, const FbxLengthValue& value);
    bool WriteDisplayLevelValue(int32_t level, int32_t value);
    bool IsPercentageMode() const;
    static int32_t CountLevels(const FbxObjectProperty& compound, int32_t& cached);

    mutable int32_t mThresholdCount = 0;
    FbxObjectProperty mThresholds;
    mutable int32_t mDisplayLevelCount = 0;
    FbxObjectProperty mDisplayLevels;
};

// Fills the LOD group's and the generic node's creation routines into their rows of a table of callbacks.
void FbxInstallConvClassAllocators(FbxAllocateCallback* rows);

} // namespace Tessarine::fbx
