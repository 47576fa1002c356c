/*
 * Maps a limit kind to one of the three limit records a node gives out by reference, and reads or
 * writes that record's minimum and maximum as one pair. Both accessors go through GetLimitRecord,
 * which does all the checking, so they fail the same way and before touching anything.
 */
#include "sdk/fbx/animation/FbxNodeLimitsHelper.h"

#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

FbxTransformLimits* FbxNodeLimitsHelper::GetLimitRecord(int32_t kind) const
{
    if (mNode == nullptr) return nullptr;
    switch (kind) {
    case eTranslation:
        return &mNode->GetTranslationLimits();
    case eRotation:
        return &mNode->GetRotationLimits();
    case eScaling:
        return &mNode->GetScalingLimits();
    default:
        return nullptr;
    }
}

bool FbxNodeLimitsHelper::GetLimits(int32_t kind, FbxVec4d& minimum, FbxVec4d& maximum) const
{
    const FbxTransformLimits* limits = GetLimitRecord(kind);
    if (limits == nullptr) return false;
    minimum = limits->MinVector();
    maximum = limits->MaxVector();
    return true;
}

bool FbxNodeLimitsHelper::SetLimits(int32_t kind, const FbxVec4d& minimum, const FbxVec4d& maximum)
{
    FbxTransformLimits* limits = GetLimitRecord(kind);
    if (limits == nullptr) return false;
    limits->AssignMinVector(minimum);
    limits->AssignMaxVector(maximum);
    // Row order must follow ELimit, since kind indexes the table directly. GetLimitRecord has
    // already ruled out a null node and a kind outside 0 to 2.
    FbxDouble3Property* properties[3][2] = {{&mNode->TranslationMin, &mNode->TranslationMax},
                                            {&mNode->RotationMin, &mNode->RotationMax},
                                            {&mNode->ScalingMin, &mNode->ScalingMax}};
    const double low[3] = {minimum.x, minimum.y, minimum.z};
    const double high[3] = {maximum.x, maximum.y, maximum.z};
    properties[kind][0]->SetValue(low, kFbxDouble3Type);
    properties[kind][1]->SetValue(high, kFbxDouble3Type);
    return true;
}

} // namespace Tessarine::fbx
