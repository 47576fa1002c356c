#pragma once
// Which world axis points up, which points to the front and the handedness of a scene's frame, and the conversion
// of a scene from one such convention to another. The conversion re-expresses the top-level nodes (their
// translations, translation curves, pre-rotations, rotation offsets and translation limits), the cameras and skin
// clusters below them and the scene's poses, then stores the new convention in the scene's global settings.
//
// Axes are 0 X, 1 Y, 2 Z; signs +1 or -1. Interface codes: the up vector 1 X, 2 Y, 3 Z (negative for the negative
// direction); the front vector 1 for the first and 2 for the second of the two axes left once the up axis is
// removed (in X, Y, Z order), negative for the negative direction; the coordinate system 0 right-handed, any other
// value left-handed.

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxNode;
class FbxScene;

// |code| - 1: an up or front vector code as an index.
int32_t AxisCodeToIndex(int32_t code);
// |value|, the most negative int giving the largest int.
int32_t SaturatingAbs(int32_t value);
// Multiplies every key value and key derivative of a curve with keys by the factor, inside a key-modify bracket
// when asked. Nothing for a null curve or one without keys.
void FbxScaleCurveKeys(FbxAnimCurve* curve, float factor, bool bracket);
// Rewrites the entries of every pose of a scene, walked from the last to the first: an entry with a global
// matrix, or with a local one when topLevelLocal is set and its node's parent is the scene's root node, takes
// conversion x matrix, is removed and added back for its node as a global entry, so the rewritten entries end after
// the others in reverse order. Other local entries stay as they are.
void FbxConvertPoseEntries(FbxScene* scene, const FbxMatrix4x4& conversion, bool topLevelLocal);
// Every skin cluster of the node's geometry takes conversion x matrix for its transform, transform-link and
// associate-model matrices. Nothing for a node without geometry.
void FbxConvertClusterMatrices(FbxNode* node, const FbxAffineMatrix& conversion);
// A three-double property as a vector (w 1) and back.
FbxVec4d FbxReadDouble3(const FbxDouble3Property& property);
void FbxWriteDouble3(FbxDouble3Property& property, const FbxVec4d& value);

class FbxAxisConvention : public FbxAxisConventionValues {
public:
    // Presets 0 and 2 Z up right-handed, 1, 3 and 4 Y up right-handed, 5 and 6 Y up left-handed.
    static constexpr int32_t kPresetCount = 7;
    static constexpr int32_t kDefaultPreset = 3;

    // Preset 3: Y up, front Z +1, X +1.
    FbxAxisConvention();
    FbxAxisConvention(const FbxAxisConventionValues& values) : FbxAxisConventionValues(values) {}
    // From the interface codes (see the file comment).
    FbxAxisConvention(int32_t upCode, int32_t frontCode, int32_t coordSystem);
    // An index outside 0 to 6 gives preset 3.
    static FbxAxisConvention FromPreset(int32_t index);

    bool operator==(const FbxAxisConvention& other) const;
    bool operator!=(const FbxAxisConvention& other) const { return !(*this == other); }

    // Up code: 1 for X, 3 for Z, else 2; sign receives the up sign.
    int32_t GetUpVector(int32_t& sign) const;
    // Front code: X gives 1, Z gives 2, Y gives 1 when X is up and 2 otherwise; sign receives the front sign.
    int32_t GetFrontVector(int32_t& sign) const;
    // 0 right-handed, 1 left-handed, recomputed from the six values.
    int32_t GetCoordSystem() const;
    // The basis matrix: row 0 holds the coordinate sign in the coordinate axis's column, row 1 the up sign in
    // the up axis's column, row 2 the front sign in the front axis's column.
    void GetMatrix(FbxAffineMatrix& out) const;
    // The matrix that takes values of the source convention into this one: GetMatrix(this) x inverse(GetMatrix
    // (source)).
    FbxAffineMatrix GetConversionMatrix(const FbxAxisConvention& source) const;
    FbxMatrix4x4 GetConversionMatrix4x4(const FbxAxisConvention& source) const;
    // Per target axis +1 or -1: the sign a value takes when it moves from the source convention into this one.
    void GetSignFactors(const FbxAxisConvention& source, int32_t factors[3]) const;
    // A three-component value of the source convention in this one (w kept).
    FbxVec4d ConvertVector(const FbxAxisConvention& source, const FbxVec4d& value) const;

    // Converts the scene from the convention its global settings hold into this one and stores this one there.
    // Nothing for a null scene or when the scene already has this convention.
    void ConvertScene(FbxScene* scene) const;
    // For a root node whose name contains "Fbx_Root": the node takes the conversion as its "Lcl Rotation", the
    // cameras and clusters below it and the poses are converted, and this convention is stored. Nothing for null
    // arguments, another node or a scene that already has this convention.
    void ConvertSceneWithRoot(FbxScene* scene, FbxNode* root) const;
    // The top-level conversion of the node's children and everything below them, from the source convention.
    void ConvertChildren(FbxNode* root, const FbxAxisConvention& source) const;

    // The steps of the conversions. With camerasAndClustersOnly the direct children are not converted.
    void ConvertNodes(FbxNode* root, const FbxAxisConvention& source, bool camerasAndClustersOnly) const;
    // Every pose entry with a global matrix takes matrix := conversion x matrix and moves to the end of its pose
    // (walked from the last entry, so the moved ones end in reverse order).
    static void ConvertPoses(FbxScene* scene, const FbxMatrix4x4& conversion);
};

} // namespace Tessarine::fbx
