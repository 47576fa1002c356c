#pragma once
// Curve storage in FBX field files: a KFCurve written into and read from the fields of its owner's block.
//
// Fields: "Default" (double), then for a curve with keys "KeyVer" and either the per-key list ("KeyCount" and one
// "Key" field, key versions below 4007) or the arrays ("KeyTime", "KeyValueFloat", "KeyAttrFlags",
// "KeyAttrDataFloat", "KeyAttrRefCount", key versions 4007 and later), the "Pre-Extrapolation" and
// "Post-Extrapolation" blocks when not constant, and "Color" when asked for.
//
// Reading is tolerant: every inconsistency reports "Corrupted animation data." (code 1) on the file's error state
// and the read goes on with what is sound; keys that cannot be read are dropped. Counts written in the file are never
// trusted for allocation: the keys reserved are bounded by the values actually present.
//
// The array form keeps attribute data words bit-exact in both the binary and the text form (the text form of key
// versions above 4007 writes them as ints).

namespace Tessarine::fbx {

class FbxFieldFile;
class KFCurve;

// Key version of the animation curves (arrays); 4007 is the older array form, 4004 and 4005 the per-key list of
// the legacy channels.
inline constexpr int kKFCurveKeyVersion = 4009;
inline constexpr int kKFCurveKeyVersionArrays = 4007;
// Message reported for every inconsistency found while reading.
inline constexpr const char* kKFCurveCorruptedMessage = "Corrupted animation data.";

// Writes the curve's fields into the open block; only the default value (and the colour when asked) with
// onlyDefault. Always true.
bool KFCurveFbxStore(const KFCurve& curve, FbxFieldFile& file, bool onlyDefault, bool writeColor, int keyVersion);
// The array fields ("KeyTime" ... "KeyAttrRefCount") of a curve with keys.
void KFCurveFbxStoreArrays(const KFCurve& curve, FbxFieldFile& file, int keyVersion);

// False (curve untouched) when the block has no "Default" field; otherwise KFCurveFbxRetrieveBody.
bool KFCurveFbxRetrieve(KFCurve& curve, FbxFieldFile& file, bool onlyDefault, bool readColor);
// Clears the curve and reads it from the block; the keys read are not announced to the callbacks. True.
bool KFCurveFbxRetrieveBody(KFCurve& curve, FbxFieldFile& file, bool onlyDefault, bool readColor);
// Reads the array fields of a key version of 4007 or later into the (cleared) curve.
void KFCurveFbxRetrieveArrays(KFCurve& curve, FbxFieldFile& file, int keyVersion);
// Reads the "Pre-Extrapolation" and "Post-Extrapolation" blocks when present.
void KFCurveFbxRetrieveExtrapolation(KFCurve& curve, FbxFieldFile& file);

// A new curve read from the block, null when it has no "Default" field.
KFCurve* KFCurveCreateFromFile(FbxFieldFile& file, bool onlyDefault, bool readColor);
// Reads into the given curve (cleared first) or, when null, into a new one; null when the block has no "Default"
// field (a new curve is then not created).
KFCurve* KFCurveRetrieveInto(FbxFieldFile& file, KFCurve* curve, bool onlyDefault, bool readColor);

} // namespace Tessarine::fbx
