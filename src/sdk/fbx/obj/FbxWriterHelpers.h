#pragma once
// Routines shared by the 3DS, DXF and OBJ writers: copying texture files next to the exported file (under unique
// names, shortened to 8.3 for 3DS), baking blend shapes and skin deformation into a copy of a geometry's control
// points, and node matrices built from the "Lcl Translation", "Lcl Rotation" and "Lcl Scaling" properties.
//
// Matrix products follow the library's convention: A.Multiply(B) sends a point through B first, then through A,
// so a global matrix is Parent.Multiply(Local).

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxVector.h"

#include <cstdint>
#include <map>
#include <string>

namespace Tessarine::fbx {

class FbxGeometry;
class FbxManager;
class FbxNode;

// The notification entry the interchange writers post their warnings to.
inline constexpr int32_t kInterchangeNotificationEntry = 7;

// Posts the text as a detail of the interchange entry on the manager's notification target; nothing without one.
void PostInterchangeWarning(FbxManager* manager, const char* text);

// A name shorter than 13 characters stays as it is (true). Otherwise the part before the first '.' is cut to at
// most 8 characters (the first 8 when there is no '.' or it lies past position 7) and the rest from that '.' on
// is kept; the answer is false. "LongTextureName.tga" becomes "LongText.tga".
bool ShortenToDosFileName(FbxText& name);

// Copies texture files into the folder of one exported file. Each source file gets one destination name for the
// whole export; two different sources whose names would be the same (two long names cut to one 8.3 name, or the
// same name in two folders) get distinct names, the later ones ending in "~1", "~2"... before the extension (cut
// further to stay 8.3 when names are shortened). A destination file that already exists on disk and was not
// claimed by another source of this export is kept as it is and counts as copied.
class FbxTextureFileCopier {
public:
    // The output file's folder receives the copies; with shortNames the destination names are made 8.3.
    FbxTextureFileCopier(FbxManager* manager, const char* outputFile, bool shortNames);

    // Copies the file at the path (unless its destination exists). outName, when given, receives the destination
    // file name (no folder), also on failure, so the exported file can name it all the same. Failures post
    // "Unable to locate texture file \"path\".\n" or "Error writing texture file \"destination\".\n" and answer
    // false.
    bool CopyTextureFile(const char* texturePath, FbxText* outName = nullptr);

    // The destination file name the path gets (chosen on first use, without copying anything).
    FbxText DestinationName(const char* texturePath);
    const FbxText& GetFolder() const { return mFolder; }

private:
    FbxManager* mManager = nullptr;
    FbxText mFolder;
    bool mShortNames = false;
    // Destination name (lower case, for a comparison without regard to case) -> source path; source -> name.
    std::map<std::string, std::string> mClaimedNames;
    std::map<std::string, FbxText> mNameOfSource;
};

// The matrix with all 16 elements multiplied by the factor.
FbxAffineMatrix& ScaleMatrixElements(FbxAffineMatrix& matrix, double factor);
// The value added to elements (0,0), (1,1), (2,2) and (3,3).
FbxAffineMatrix& AddToMatrixDiagonal(FbxAffineMatrix& matrix, double value);
// The other matrix added element by element.
FbxAffineMatrix& AddMatrixElements(FbxAffineMatrix& matrix, const FbxAffineMatrix& other);

// Translation, XYZ Euler rotation and scaling from the node's static "Lcl" property values (no animation, pivots,
// pre- or post-rotation).
FbxAffineMatrix& LocalMatrixFromLcl(FbxAffineMatrix& out, const FbxNode* node);
// The product of LocalMatrixFromLcl from the root down to the node.
FbxAffineMatrix& GlobalMatrixFromLcl(FbxAffineMatrix& out, const FbxNode* node);

// Adds the blend-shape channels of the geometry to the points (pointCount of them, control-point order). A
// channel's "DeformPercent" w is placed among its targets' full weights F (ascending): 0 < w <= F[0] adds
// w / F[0] of target 0's offsets; F[i] < w <= F[i+1] blends targets i and i+1 linearly; w above the last full
// weight adds the last target at w / F[last]. Offsets are taken against the points as passed, and only for
// points the target actually holds.
void BakeBlendShapesIntoPoints(const FbxGeometry* geometry, FbxVec4d* points, int32_t pointCount);

// How the skin baker finds the current global matrix of a link node or an associate model.
enum class FbxSkinMatrixSource {
    LclProperties,       // GlobalMatrixFromLcl (3DS and DXF writers)
    EvaluatedTransform,  // FbxNode::EvaluateGlobalTransform at the infinite time (OBJ writer)
};

// Linear skinning of the points by the geometry's first skin, with G the global matrix of the geometry's node.
// The first cluster's link mode (0 normalize, 1 additive, 2 total one) applies to all clusters. Control-point
// indices outside 0..pointCount-1 are skipped; points no cluster weighs keep their position.
void BakeSkinIntoPoints(const FbxAffineMatrix& global, const FbxGeometry* geometry, FbxVec4d* points,
                        int32_t pointCount, FbxSkinMatrixSource source = FbxSkinMatrixSource::LclProperties);

} // namespace Tessarine::fbx
