#pragma once
// The geometry, layer element, deformer and shape records that the FBX 7 and FBX 6 writers share. One
// FbxGeomRecordWriter writes the bodies of these records for one writer: the FBX 7 form holds a list of numbers
// as one array value and leaves an empty list out; the FBX 6 form writes the same numbers as a run of single
// values, most fields even when empty. The object header, the progress step and the property block around a
// record stay with the writer that calls these bodies.
//
// Every array is read within its own bounds: a count or order that promises more values than an array holds
// writes 0 for each missing value and emits one warning through the manager's message emitter.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxBlendShapeChannel;
class FbxBoundary;
class FbxCluster;
class FbxDocument;
class FbxFieldFile;
class FbxGeometry;
class FbxGeometryBase;
class FbxGeometryWeightedMap;
class FbxLayerChannel;
class FbxLayerChannelArray;
class FbxLine;
class FbxManager;
class FbxMesh;
class FbxNode;
class FbxNodeAttribute;
class FbxNurbs;
class FbxNurbsCurve;
class FbxNurbsSurface;
class FbxPatch;
class FbxShape;
class FbxSkin;
class FbxSubDiv;
class FbxTrimNurbsSurface;

// Typed index under which each layer element was written, for the "Layer" records of one geometry.
using FbxLayerElementTable = std::unordered_map<const FbxLayerChannel*, int32_t>;

// count values of an array that holds `readable` of them, the rest 0. True when values were missing.
template <typename T>
bool FbxBoundedCopy(std::vector<T>& out, const T* data, int32_t count, int32_t readable)
{
    const int32_t wanted = count > 0 ? count : 0;
    out.assign(static_cast<size_t>(wanted), T{});
    int32_t n = data != nullptr && readable > 0 ? readable : 0;
    if (n > wanted) n = wanted;
    for (int32_t i = 0; i < n; ++i) out[static_cast<size_t>(i)] = data[i];
    return n < wanted;
}

// The numeric form of a writer's version text ("FBX201400" -> 201400); 0 when it holds no number.
int32_t FbxGeomVersionNumber(const char* versionText);

// The mapping and reference tokens of layer elements (any code outside the tables gives the first token).
const char* FbxMappingToken(int32_t mode);
const char* FbxReferenceToken(int32_t mode);

class FbxGeomRecordWriter {
public:
    // fileVersion is the numeric version of the writer's version text (201100, 201400 ...); the version text
    // itself selects the FBX 6 smoothing form.
    FbxGeomRecordWriter(FbxFieldFile& file, FbxManager* manager, bool fbx6, int32_t fileVersion,
                        const char* versionText);

    // The FBX 6 material and texture elements index the materials and textures of this node (the current model,
    // else the geometry's first node).
    void SetModel(FbxNode* model) { mModel = model; }

    // ---- geometry bodies ----
    bool Mesh(FbxMesh& mesh);
    bool Nurbs(FbxNurbs& nurbs);
    bool NurbsSurface(FbxNurbsSurface& surface);
    bool NurbsCurve(FbxNurbsCurve& curve);
    bool TrimNurbsSurface(FbxTrimNurbsSurface& trim);
    bool Boundary(FbxBoundary& boundary);
    bool Line(FbxLine& line);
    bool Patch(FbxPatch& patch);
    bool Subdiv(FbxSubDiv& subdiv);
    void GeometryCommon(FbxGeometryBase& geometry);
    static const char* PatchTypeName(int32_t type);

    // ---- layer elements ----
    void NormalElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void BinormalElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void TangentElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    bool MaterialElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void PolygonGroupElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void ColorElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void UVElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void SmoothingElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void UserDataElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void VisibilityElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void EdgeCreaseElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void VertexCreaseElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void HoleElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void TextureElements(FbxGeometryBase& geometry, FbxLayerElementTable& table);
    void Layers(FbxGeometryBase& geometry, const FbxLayerElementTable& table);

    // ---- deformers and shapes ----
    void SkinBody(const FbxSkin& skin);
    void ClusterBody(const FbxCluster& cluster);
    void BlendShapeChannelBody(const FbxBlendShapeChannel& channel);
    // The shape's arrays relative to base. nested: inside a "Shape" field named name (FBX 7.1 geometry records
    // and every FBX 6 file); otherwise after a "Version" field. False, nothing written, without a base.
    bool ShapeBody(const FbxShape& shape, const char* name, const FbxGeometry* base, bool nested);
    void GeometryWeightedMapBody(const FbxGeometryWeightedMap& map);

    // ---- number lists ----
    void IntList(const char* name, const std::vector<int32_t>& values, bool fbx6Always);
    void DoubleList(const char* name, const std::vector<double>& values, bool fbx6Always);
    void Matrix(const char* name, const FbxAffineMatrix& matrix);

    // Emits a warning through the manager's message emitter (the write goes on).
    void Warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t GetWarningCount() const { return mWarnings; }

private:
    // "Vertices" (three values a point) or "Points" (four) of the points, through the geometry's pivot.
    void PointArray(const FbxGeometryBase& geometry, const FbxVec4d* points, int32_t count, bool fourValues);
    void SurfaceKnots(const std::vector<double>* knots);
    void VectorElements(FbxGeometryBase& geometry, FbxLayerElementTable& table, int32_t type, const char* data,
                        const char* weights, const char* index);
    void ElementHeader(const char* recordName, int32_t typedIndex, int32_t version, const FbxLayerChannel& element);
    void DirectDoubles(const char* name, const FbxLayerChannelArray* array, bool fbx6Always);
    void DirectBools(const char* name, const FbxLayerChannelArray* array, bool fbx6Always);
    void IndexInts(const char* name, const FbxLayerChannelArray* array, bool fbx6Always);
    void BoolList(const char* name, const std::vector<bool>& values, bool fbx6Always);
    void FloatList(const char* name, const std::vector<float>& values, bool fbx6Always);
    void ConvertSmoothingToEdges(FbxMesh& mesh, FbxLayerChannel& element);

    FbxFieldFile& mFile;
    FbxManager* mManager;
    bool mFbx6;
    int32_t mFileVersion;
    FbxText mVersionText;
    FbxNode* mModel = nullptr;
    int32_t mWarnings = 0;
};

} // namespace Tessarine::fbx
