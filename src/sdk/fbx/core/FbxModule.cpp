/*
 * Holds constant tables and lazily built values that callers share by pointer or reference. The
 * tables are fixed at compile time, whereas each angle, matrix and vector is a function-local
 * static built on the first call, so it does not depend on the initialisation order of other
 * sources.
 */
#include "sdk/fbx/core/FbxModule.h"

#include <cmath>

namespace Tessarine::fbx {

namespace {

// Rows are found by position, so they must follow FbxUnitPresetIndex: Foot is 6 and reaches 30.48,
// twelve times the 2.54 of Inch at 5.
const FbxUnitPreset kUnitPresets[FbxUnitPresetCount] = {
        {0.1, 1.0},  {1.0, 1.0},   {10.0, 1.0},  {100.0, 1.0},    {100000.0, 1.0},
        {2.54, 1.0}, {30.48, 1.0}, {91.44, 1.0}, {160934.4, 1.0},
};

// The closing null lets a caller walk the names without the count.
const char* const kTextureChannels[FbxTextureChannelCount + 1] = {
        "DiffuseColor",
        "DiffuseFactor",
        "EmissiveColor",
        "EmissiveFactor",
        "AmbientColor",
        "AmbientFactor",
        "SpecularColor",
        "SpecularFactor",
        "ShininessExponent",
        "NormalMap",
        "Bump",
        "TransparentColor",
        "TransparencyFactor",
        "ReflectionColor",
        "ReflectionFactor",
        "DisplacementColor",
        "VectorDisplacementColor",
        nullptr,
};

// Not wholly alphabetical (MYCH precedes DBLA), so a binary search would not work here.
const char* const kMayaCacheTags[FbxMayaCacheTagCount + 1] = {
        "BOOL", "CACH", "CHNM", "MYCH", "DBLA", "DVCA", "ETIM", "FBCA",
        "FVCA", "INT3", "INTA", "SIZE", "STIM", "TIME", "VRSN", nullptr,
};

} // namespace

const FbxUnitPreset* FbxUnitPresets() { return kUnitPresets; }

double FbxSmallAngleSine()
{
    static const double value = std::sin(FbxSmallAngle);
    return value;
}

double FbxSmallAngleCosine()
{
    // About 1 - 1.5e-14, which a double still tells apart from 1.
    static const double value = std::cos(FbxSmallAngle);
    return value;
}

double FbxSmallAngleSineSquared()
{
    // About 3.05e-14; calling the sine function first ensures its static is built.
    static const double value = FbxSmallAngleSine() * FbxSmallAngleSine();
    return value;
}

double FbxSmallAngleCosineSquared()
{
    static const double value = FbxSmallAngleCosine() * FbxSmallAngleCosine();
    return value;
}

const FbxMatrix4x4& FbxIdentityMatrix4x4()
{
    // Nothing is set here: the value is what the default constructor builds.
    static const FbxMatrix4x4 identity;
    return identity;
}

const FbxAffineMatrix& FbxIdentityAffineMatrix()
{
    static const FbxAffineMatrix identity;
    return identity;
}

const FbxVec4d& FbxVec4dOnes()
{
    static const FbxVec4d ones(1.0, 1.0, 1.0, 1.0);
    return ones;
}

const FbxVec4d& FbxVec4dPoint()
{
    static const FbxVec4d point(0.0, 0.0, 0.0, 1.0);
    return point;
}

const FbxVec4d& FbxVec4dZero()
{
    static const FbxVec4d zero;
    return zero;
}

const char* const* FbxTextureChannelNames() { return kTextureChannels; }

const char* const* FbxMayaCacheTags() { return kMayaCacheTags; }

} // namespace Tessarine::fbx
