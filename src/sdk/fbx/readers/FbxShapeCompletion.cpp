// Shape completion after an FBX 7 read: a file keeps each blend-shape target sparse (base control-point indices with
// one position offset and optionally one normal offset each); the scene wants every target as a whole geometry of
// its base's size with absolute positions and complete normals, and its weight on the channel's "DeformPercent".
//
// Indices come from the file: an index outside the base's control points is dropped from the shape (status code
// 3) and never grows an array. One working copy of the base mesh serves all shapes of that base.
#include "sdk/fbx/readers/FbxShapeCompletion.h"

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Turns each shape that reaches a base geometry through its channel and blend-shape deformer into
// a full-size target, in three steps: positions, normals where the base is a mesh, then the
// weight. Positions must come first: that step saves the sparse entries in a ShapeSparse before
// the shape's arrays are overwritten, and the normal step computes from the finished positions.
// ShapeSparse lasts for one shape, while ShapeWork and its temporary mesh pass from shape to
// shape. A shape without a base is skipped and stays as it was read.
constexpr double kShapeTolerance = 1.0e-6;
constexpr int32_t kMeshAttribute = 4;
// Position-map entries: not named by the shape, or added to the shape by the normal pass.
constexpr int32_t kNotInShape = -2;
constexpr int32_t kAddedToShape = -1;

bool ShapeNearZero(const FbxVec4d& v)
{
    return std::fabs(v.x) <= kShapeTolerance && std::fabs(v.y) <= kShapeTolerance && std::fabs(v.z) <= kShapeTolerance
           && std::fabs(v.w) <= kShapeTolerance;
}

bool ShapeDiffers(const FbxVec4d& a, const FbxVec4d& b)
{
    return std::fabs(a.x - b.x) > kShapeTolerance || std::fabs(a.y - b.y) > kShapeTolerance
           || std::fabs(a.z - b.z) > kShapeTolerance || std::fabs(a.w - b.w) > kShapeTolerance;
}

// The sum over all four components, then x, y and z scaled to unit length (w kept; zero length gives zero).
FbxVec4d ShapeNormalizedSum(const FbxVec4d& a, const FbxVec4d& b)
{
    // Base normal (0, 0, 1) plus offset (1, 0, 0) gives (1, 0, 1), then about (0.707, 0, 0.707).
    FbxVec4d sum;
    sum.x = a.x + b.x;
    sum.y = a.y + b.y;
    sum.z = a.z + b.z;
    sum.w = a.w + b.w;
    const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
    if (length > 0.0) {
        sum.x /= length;
        sum.y /= length;
        sum.z /= length;
    } else {
        sum.x = sum.y = sum.z = 0.0;
    }
    return sum;
}

// A null array or an index below 0 is ignored, so a failed lookup can be passed straight in. The
// upper bound is not tested here.
void ShapeSetNormal(FbxLayerChannelArray* array, int32_t index, const FbxVec4d& value)
{
    if (array != nullptr && index >= 0) array->SetAt(index, &value, kFbxDouble4Type);
}

FbxVec4d ShapeNormalAt(const FbxLayerChannelArray* array, int32_t index)
{
    return (array != nullptr && index >= 0) ? array->GetVec4dAt(index) : FbxVec4d();
}

FbxVec4dChannel* ShapeLayerNormals(FbxGeometryBase& geometry)
{
    FbxGeometryLayer* layer = geometry.GetLayer(0);
    return layer != nullptr ? layer->GetNormals() : nullptr;
}

// The working copy of one base mesh with its tables.
struct ShapeWork {
    FbxMesh* mesh = nullptr;
    const FbxGeometry* base = nullptr;
    FbxControlPointVertexTable pointVertices;
    std::vector<std::vector<int32_t>> neighbours;

    void Renew(FbxMesh& baseMesh, int32_t pointCount)
    {
        // Consecutive shapes of one base reuse the copy and its tables. That works because the
        // normal step changes the copy's positions and normals but not its polygons or edges. A
        // change of base rebuilds everything, also when an earlier base comes back.
        if (base == &baseMesh) return;
        base = &baseMesh;
        mesh->Copy(baseMesh);
        pointVertices.Clear();
        pointVertices.Fill(mesh);
        neighbours.assign(static_cast<size_t>(pointCount), {});
        // Each edge is entered both ways: edge 3-7 puts 7 in the list of 3 and 3 in the list of 7.
        // Edges with an end outside the base's points are left out, so list entries can be used as
        // indices unchecked.
        for (int32_t edge = 0; edge < mesh->EdgeCount(); ++edge) {
            int32_t start = -1;
            int32_t end = -1;
            mesh->EdgeVertices(edge, start, end);
            if (start < 0 || end < 0 || start >= pointCount || end >= pointCount) continue;
            neighbours[static_cast<size_t>(start)].push_back(end);
            neighbours[static_cast<size_t>(end)].push_back(start);
        }
    }
};

// index, offset and filePosition run in parallel; position has one entry per base point. For a
// base of 8 points and the file list 5, 99, 2, 5: index is 5, 2, 5, filePosition is 0, 2, 3,
// position[5] is 0, position[2] is 1 and the rest are kNotInShape.
struct ShapeSparse {
    std::vector<int32_t> index;
    std::vector<FbxVec4d> offset;
    // The entry's position in the file's index list (where its normal offset is).
    std::vector<int32_t> filePosition;
    // Base control point -> first sparse position naming it, kAddedToShape or kNotInShape.
    std::vector<int32_t> position;
};

// Absolute positions of the base's size. Indices outside the base are dropped from the shape (code 3).
void CompleteShapePositions(FbxShape& shape, const FbxGeometry& base, ShapeSparse& sparse, FbxErrorState* status)
{
    const int32_t count = base.GetControlPointsCount();
    const int32_t n = shape.GetControlPointIndicesCount();
    const int32_t* indices = shape.GetControlPointIndices();
    sparse.position.assign(static_cast<size_t>(count), kNotInShape);
    bool dropped = false;
    // The offsets are stored in the shape's own control points, so they must be copied out before
    // InitControlPoints below sets that array up anew.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t index = indices[i];
        if (index < 0 || index >= count) {
            dropped = true;
            continue;
        }
        sparse.index.push_back(index);
        sparse.offset.push_back(shape.GetControlPointAt(i));
        sparse.filePosition.push_back(i);
    }
    if (dropped) {
        if (status != nullptr)
            status->SetError(FbxErrorState::InvalidParameter, "Shape %s names control points outside its base",
                             shape.GetName());
        // The shape's index list is cut to the kept entries. The normal offsets are not cut with
        // it, which is why filePosition is needed to find them.
        shape.SetControlPointIndicesCount(static_cast<int32_t>(sparse.index.size()));
        if (!sparse.index.empty())
            std::memcpy(shape.GetControlPointIndices(), sparse.index.data(), sparse.index.size() * sizeof(int32_t));
    }
    // For a point named twice the first entry is the one remembered here.
    for (size_t i = 0; i < sparse.index.size(); ++i) {
        int32_t& first = sparse.position[static_cast<size_t>(sparse.index[i])];
        if (first == kNotInShape) first = static_cast<int32_t>(i);
    }

    shape.InitControlPoints(count);
    FbxVec4d* points = shape.GetControlPoints();
    const FbxVec4d* basePoints = base.GetControlPoints();
    if (points == nullptr) return;
    if (basePoints != nullptr) std::memcpy(points, basePoints, static_cast<size_t>(count) * sizeof(FbxVec4d));
    // Every entry is added, duplicates included: a base point at x = 10 named twice with offsets 2
    // and 3 ends at 15. Points the shape does not name stay at the base position, and w stays the
    // base's.
    for (size_t i = 0; i < sparse.index.size(); ++i) {
        FbxVec4d& p = points[sparse.index[i]];
        p.x += sparse.offset[i].x;
        p.y += sparse.offset[i].y;
        p.z += sparse.offset[i].z;
    }
}

void CompleteShapeNormals(FbxShape& shape, FbxMesh& base, ShapeSparse& sparse, ShapeWork& work)
{
    const int32_t count = base.GetControlPointsCount();
    if (shape.GetLayer(0) == nullptr) shape.CreateLayer();
    FbxGeometryLayer* layer = shape.GetLayer(0);
    if (layer == nullptr) return;
    if (layer->GetNormals() == nullptr) {
        if (FbxVec4dChannel* created = CreateNormalChannel(&shape, "")) layer->StoreNormalElement(created);
    }
    FbxVec4dChannel* normals = layer->GetNormals();
    if (normals == nullptr) return;
    const FbxVec4dChannel* baseNormals = ShapeLayerNormals(base);
    // A base without normals is handled as if mapped by control point.
    const bool byPoint = baseNormals == nullptr || baseNormals->GetMappingMode() == FbxLayerChannel::eByVertice;
    normals->SetMappingMode(baseNormals ? baseNormals->GetMappingMode() : FbxLayerChannel::eByVertice);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);

    // The file's normal offsets, one per sparse position of the file's index list.
    std::vector<FbxVec4d> offsets;
    // Copied out now because CopyValuesFrom below overwrites this same array with complete
    // normals. An array of another element type counts as having no offsets.
    FbxLayerChannelArray* shapeArray = normals->GetDirectArray();
    if (shapeArray != nullptr && shapeArray->GetElementType() == kFbxDouble4Type) {
        const int32_t size = shapeArray->GetCount();
        for (int32_t k = 0; k < size; ++k) offsets.push_back(shapeArray->GetVec4dAt(k));
    }
    // Stays true for an empty list, so a shape without normal offsets is handled like one whose
    // offsets are all 0.
    bool zeroOffsets = true;
    for (const FbxVec4d& d : offsets) zeroOffsets = zeroOffsets && ShapeNearZero(d);
    // The normal offset of sparse entry j.
    const auto offsetAt = [&offsets, &sparse](int32_t j) {
        // Goes through the file position: with file list 5, 99, 2 the entry for point 2 is sparse
        // entry 1, but its normal offset is number 2. A list too short for that gives a default
        // vector.
        if (j < 0 || static_cast<size_t>(j) >= sparse.filePosition.size()) return FbxVec4d();
        const size_t at = static_cast<size_t>(sparse.filePosition[static_cast<size_t>(j)]);
        return at < offsets.size() ? offsets[at] : FbxVec4d();
    };

    // Renew has to run before the shape's positions go in, since its Copy brings in the base's
    // points. The point array is fetched after it for the same reason.
    work.Renew(base, count);
    FbxVec4d* workPoints = work.mesh->GetControlPoints();
    const FbxVec4d* shapePoints = shape.GetControlPoints();
    if (workPoints != nullptr && shapePoints != nullptr && work.mesh->GetControlPointsCount() == count)
        std::memcpy(workPoints, shapePoints, static_cast<size_t>(count) * sizeof(FbxVec4d));
    work.mesh->GenerateNormals(true, byPoint, false);

    FbxVec4dChannel* generated = ShapeLayerNormals(*work.mesh);
    const FbxLayerChannelArray* ga = generated ? generated->GetDirectArray() : nullptr;
    // Without base normals the generated ones also serve as the reference the offsets are added
    // to.
    const FbxLayerChannelArray* ba = baseNormals ? baseNormals->GetDirectArray() : ga;
    if (shapeArray == nullptr) return;

    // One normal per control point: the array index is the point index. All points take the
    // generated normal first; if the file has real offsets, the points it names then get base
    // normal plus offset instead.
    if (byPoint) {
        if (ga != nullptr) shapeArray->CopyValuesFrom(*ga);
        if (zeroOffsets) return;
        for (size_t i = 0; i < sparse.index.size(); ++i) {
            const int32_t index = sparse.index[i];
            ShapeSetNormal(shapeArray, index,
                           ShapeNormalizedSum(ShapeNormalAt(ba, index), offsetAt(static_cast<int32_t>(i))));
        }
        return;
    }

    const bool same = work.mesh->SmoothNormalsFromReference(&base);
    // The moved points, then their edge neighbours.
    std::vector<int32_t> ring;
    // Moving a point tilts the faces around it, which also changes normals at points the shape
    // does not name, so the search for changed normals takes in the edge neighbours.
    std::vector<bool> inRing(static_cast<size_t>(count), false);
    for (int32_t index : sparse.index) {
        inRing[static_cast<size_t>(index)] = true;
        ring.push_back(index);
    }
    // The count is fixed before neighbours are appended to the same vector; otherwise the loop
    // would go on to neighbours of neighbours and spread over the mesh.
    const size_t moved = ring.size();
    for (size_t r = 0; r < moved; ++r) {
        const int32_t index = ring[r];
        if (static_cast<size_t>(index) >= work.neighbours.size()) continue;
        for (int32_t neighbour : work.neighbours[static_cast<size_t>(index)]) {
            if (inRing[static_cast<size_t>(neighbour)]) continue;
            inRing[static_cast<size_t>(neighbour)] = true;
            ring.push_back(neighbour);
        }
    }
    // From here on work is per polygon vertex. The copy has the base's polygons, so one index pv
    // serves the generated normals, the base normals and the base's vertex list alike.
    std::vector<int32_t> polygonVertices;
    for (int32_t index : ring) {
        if (index >= work.pointVertices.GetCount()) continue;
        if (const FbxDynArray<int32_t>* list = work.pointVertices.GetList(index)) {
            for (int32_t pv : *list) polygonVertices.push_back(pv);
        }
    }

    // Starting from the base normals lets every polygon vertex the loop below does not set keep
    // the base's normal.
    if (ba != nullptr) shapeArray->CopyValuesFrom(*ba);
    const int32_t* baseVertices = base.GetPolygonVertices();
    const int32_t baseVertexCount = base.GetPolygonVertexCount();
    const auto pointOf = [&](int32_t pv) {
        const int32_t cp = (baseVertices != nullptr && pv >= 0 && pv < baseVertexCount) ? baseVertices[pv] : -1;
        return (cp >= 0 && cp < count) ? cp : -1;
    };
    for (int32_t pv : polygonVertices) {
        const int32_t cp = pointOf(pv);
        const int32_t j = cp >= 0 ? sparse.position[static_cast<size_t>(cp)] : kNotInShape;
        if (same) {
            const FbxVec4d g = ShapeNormalAt(ga, pv);
            const FbxVec4d b = ShapeNormalAt(ba, pv);
            // A normal within 1e-6 of the base's on each component keeps the copied base value,
            // and its point is not added to the shape.
            if (!ShapeDiffers(g, b)) continue;
            ShapeSetNormal(shapeArray, pv, g);
            if (cp < 0) continue;
            // The normal changed at a point the file did not name, so the shape has to list it.
            // The mark stops the point's other polygon vertices from adding it again, and being
            // negative it never passes for a sparse position.
            if (j == kNotInShape) {
                shape.AddControlPointIndex(cp);
                sparse.position[static_cast<size_t>(cp)] = kAddedToShape;
            } else if (j >= 0 && !zeroOffsets && !ShapeNearZero(offsetAt(j))) {
                ShapeSetNormal(shapeArray, pv, ShapeNormalizedSum(b, offsetAt(j)));
            }
        } else if (!zeroOffsets && j >= 0) {
            ShapeSetNormal(shapeArray, pv, ShapeNormalizedSum(ShapeNormalAt(ba, pv), offsetAt(j)));
        }
    }
}

} // namespace

// The weight is looked up as a property with the shape's name, on the geometry first and then on
// its first node. If neither has it, the channel's "DeformPercent" stays as it is.
void MoveShapeWeightProperty(FbxScene& scene, const char* shapeName, FbxBlendShapeChannel& channel,
                             FbxGeometry& geometry)
{
    FbxObjectProperty weight = geometry.FindProperty(shapeName, true);
    if (!weight.IsValid()) {
        if (FbxNode* node = geometry.GetNode(0)) weight = node->FindProperty(shapeName, true);
    }
    if (!weight.IsValid()) return;
    channel.DeformPercent.CopyValue(weight);
    for (FbxAnimStack* stack : ReaderSourcesOf<FbxAnimStack>(scene)) {
        for (FbxAnimLayer* layer : ReaderSourcesOf<FbxAnimLayer>(*stack)) {
            auto* from = static_cast<FbxAnimCurveNode*>(weight.GetCurveNodeInLayer(layer, false));
            if (from == nullptr) continue;
            auto* to = static_cast<FbxAnimCurveNode*>(channel.DeformPercent.GetCurveNodeInLayer(layer, true));
            if (to == nullptr) continue;
            const int32_t channels = static_cast<int32_t>(from->GetChannelsCount());
            // Value and curves are moved channel by channel. The value is set even where curves
            // exist, and a source channel that is not valid counts as 0.
            for (int32_t i = 0; i < channels; ++i) {
                const float value = from->GetChannel(i).IsValid() ? from->GetChannelValue(i, 0.0f) : 0.0f;
                FbxObjectProperty target = to->GetChannel(i);
                if (target.IsValid()) target.SetValue(&value, kFbxFloatType, true);
                // Curve 0 is taken each time because disconnecting it moves the next one to the
                // front; the count is read once, before the list shrinks. A curve that cannot be
                // disconnected ends the loop, so it is not connected to both nodes.
                for (int32_t left = from->CountCurves(i); left > 0; --left) {
                    FbxAnimCurve* curve = from->GetCurve(i, 0);
                    if (curve == nullptr || !from->DisconnectFromChannel(curve, i)) break;
                    to->ConnectToChannel(curve, i);
                }
            }
            // Destroyed after its curves have been connected to the new node.
            from->Destroy();
        }
    }
    // Must stay behind the loop, which looks up the curve nodes through this property.
    weight.Destroy();
}

void CompleteShapes(FbxFileReader7Private& reader, FbxScene* scene)
{
    if (scene == nullptr) return;
    const std::vector<FbxShape*> shapes = ReaderSourcesOf<FbxShape>(*scene);
    // Leaving here spares a scene without shapes the temporary mesh.
    if (shapes.empty()) return;
    ShapeWork work;
    work.mesh = FbxMesh::Create(scene->GetManager(), "tempWork");
    if (work.mesh == nullptr) return;
    for (FbxShape* shape : shapes) {
        FbxBlendShapeChannel* channel = shape->GetBlendShapeChannel();
        FbxBlendShape* blendShape = channel ? channel->GetBlendShapeDeformer() : nullptr;
        FbxGeometry* base = blendShape ? blendShape->GetGeometry() : nullptr;
        if (base == nullptr) continue;
        ShapeSparse sparse;
        CompleteShapePositions(*shape, *base, sparse, reader.status);
        // Type code and class are both tested before the cast. Other geometry gets absolute
        // positions but no normals.
        if (base->GetAttributeType() == kMeshAttribute && base->Is(FbxMesh::StaticClassId()))
            CompleteShapeNormals(*shape, static_cast<FbxMesh&>(*base), sparse, work);
        // channel cannot be null here, because base was reached through it.
        MoveShapeWeightProperty(*scene, shape->GetName(), *channel, *base);
    }
    // The mesh was created for this call alone and would otherwise outlive it.
    work.mesh->Destroy();
}

} // namespace Tessarine::fbx
