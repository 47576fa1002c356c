#pragma once
// Module-wide values of the FBX core that exist before any object: the length-unit presets, numeric tolerances,
// geometric defaults, the texture channel names of materials and the chunk tags of the Maya cache format. The
// class ids and data-type handles are those of FbxClassRecords.h and FbxDataTypes.h; the registry of named value
// types is the curve-node type registry (FbxCurveNodeTypes.h).

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxVector.h"

#include <cstdint>

namespace Tessarine::fbx {

// A length unit as centimetres per unit and a multiplier.
struct FbxUnitPreset {
    double centimetresPerUnit;
    double multiplier;
};

enum class FbxUnitPresetIndex : int {
    Millimetre,
    Centimetre,
    Decimetre,
    Metre,
    Kilometre,
    Inch,
    Foot,
    Yard,
    Mile,
    Count
};
inline constexpr int FbxUnitPresetCount = static_cast<int>(FbxUnitPresetIndex::Count);

// The nine presets, in FbxUnitPresetIndex order.
const FbxUnitPreset* FbxUnitPresets();

// Numeric tolerances.
inline constexpr double FbxTolerance = 1e-12;
inline constexpr double FbxToleranceSquared = 1e-24;
inline constexpr double FbxTolerance5 = 1e-5;
inline constexpr float FbxFloatTolerance6 = 1e-6f;
inline constexpr float FbxFloatTolerance12 = 1e-12f;
// One hundred-thousandth of a degree in radians.
inline constexpr double FbxSmallAngle = 1.7453292519943297e-7;
double FbxSmallAngleSine();
double FbxSmallAngleCosine();
double FbxSmallAngleSineSquared();
double FbxSmallAngleCosineSquared();

// Geometric defaults.
const FbxMatrix4x4& FbxIdentityMatrix4x4();
const FbxAffineMatrix& FbxIdentityAffineMatrix();
// (1, 1, 1, 1): default geometric scaling.
const FbxVec4d& FbxVec4dOnes();
// (0, 0, 0, 1): default pivot vector.
const FbxVec4d& FbxVec4dPoint();
// (0, 0, 0, 0).
const FbxVec4d& FbxVec4dZero();

// The material properties a material converter walks, in order; FbxTextureChannelCount names.
inline constexpr int FbxTextureChannelCount = 17;
const char* const* FbxTextureChannelNames();

// Chunk tags of the Maya cache format.
inline constexpr int FbxMayaCacheTagCount = 15;
const char* const* FbxMayaCacheTags();

} // namespace Tessarine::fbx
