// Splitting a mesh so that every polygon vertex has a control point of its own, finding coincident control points,
// and merging a split mesh back onto representative control points. Normals, one UV set, edges, skin weights and
// blend-shape targets follow the control points.

#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshInternal.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"

#include <unordered_map>
#include <vector>

namespace Tessarine::fbx {

namespace {

using Channel = FbxLayerChannel;

// Stores a value at element i of an array, growing it to i + 1 elements when needed.
void StoreGrowing(FbxLayerChannelArray* array, int32_t index, const void* value, int32_t code)
{
    // A null array and a negative index are both ignored, so callers need not test for either. The
    // index can come out of an element's index array, where nothing here guarantees that it is
    // zero or more.
    if (array == nullptr || index < 0) return;
    // Storing at 7 in an array of 5 makes it 8 long, and elements 5 and 6 then hold whatever
    // Resize leaves there.
    if (index >= array->GetCount()) array->Resize(index + 1);
    array->SetAt(index, value, code);
}

// One key for both directions of the edge between two control points.
int64_t PairKey(int32_t a, int32_t b, int32_t count)
{
    // Sorting the two numbers first makes a to b and b to a give the same key.
    const int32_t lo = a < b ? a : b;
    const int32_t hi = a < b ? b : a;
    // The widening comes before the multiplication, so the product is formed in 64 bits. With a
    // count of 100 the edge between 7 and 3 gives 3 * 100 + 7 = 307. Keys are unique only while
    // both numbers lie in 0 to count - 1, which the callers check before they ask.
    return static_cast<int64_t>(lo) * count + hi;
}

// Every target shape of every channel of every blend shape of the geometry.
std::vector<FbxShape*> TargetShapes(FbxGeometry& geometry)
{
    // The pointers are borrowed from the channels. Duplicates are not filtered out, so a shape
    // reached through two channels is visited twice by the loops that use this list.
    std::vector<FbxShape*> shapes;
    const int32_t count = geometry.GetDeformerCount(FbxGeometry::eBlendShape);
    for (int32_t d = 0; d < count; ++d) {
        auto* blendShape = static_cast<FbxBlendShape*>(geometry.GetDeformer(d, FbxGeometry::eBlendShape));
        if (blendShape == nullptr) continue;
        for (int32_t c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
            FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            if (channel == nullptr) continue;
            for (int32_t t = 0; t < channel->TargetShapeCount(); ++t) {
                if (FbxShape* shape = channel->GetTargetShape(t)) shapes.push_back(shape);
            }
        }
    }
    return shapes;
}

} // namespace

// Works in two passes. The first only reads: it gathers one SplitRecord for each polygon vertex,
// grouped by control point, with its normal, its UV and the edge it starts. The second writes
// points, values and polygon vertices from those records, so it may overwrite arrays the first
// pass read. Two triangles 0 1 2 and 0 2 3 over 4 points become 0 1 2 and 4 5 3 over 6 points: the
// second use of 0 gets number 4 and the second use of 2 gets 5.
bool FbxMesh::SplitPoints(int32_t channel)
{
    FbxGeometryLayer* layer = GetLayer(0);
    const int32_t n = GetControlPointsCount();
    // These refusals, and the vertex check that follows, come before anything is changed.
    if (layer == nullptr || n <= 0) return false;
    if (channel < kFbxLayerFirstChannel || channel > kFbxLayerLastChannel) return false;
    // A vertex outside the control points would come to name one of the new points; such a mesh is refused
    // (RemoveBadPolygons cleans it first).
    for (int32_t c : m_polygonVertices) {
        if (c < 0 || c >= n) return false;
    }
    // The look-up caches would describe the control points before the split.
    EndEdgeBuilding();
    EndEdgeVertexLookup();
    FbxVec4dChannel* normals = layer->GetNormals();
    FbxUVChannel* uvs = layer->GetUVs(channel);

    // The first edge starting at each polygon vertex.
    const int32_t vertexCount = m_polygonVertices.GetCount();
    // An entry of m_edges is the polygon vertex at which that edge starts, and this table is the
    // reverse look-up. It stays -1 where no edge starts.
    std::vector<int32_t> edgeAt(static_cast<std::size_t>(vertexCount), -1);
    // Walking down from the last edge lets the lowest index overwrite the others when several
    // edges start at the same polygon vertex.
    for (int32_t k = m_edges.GetCount() - 1; k >= 0; --k) {
        const int32_t s = m_edges[k];
        if (s >= 0 && s < vertexCount) edgeAt[static_cast<std::size_t>(s)] = k;
    }

    // The first edge joining each pair of control points, as FindEdgeIndex would find it.
    std::unordered_map<int64_t, int32_t> edgeOfPair;
    for (int32_t k = 0; k < m_edges.GetCount(); ++k) {
        int32_t a = -1;
        int32_t b = -1;
        // Both ends start at -1, so an edge for which EdgeVertices sets no ends fails the range
        // test below and is left out.
        EdgeVertices(k, a, b);
        // An existing key is left alone by emplace, so the lowest edge index wins for a pair. The
        // range test also keeps PairKey unique.
        if (a >= 0 && a < n && b >= 0 && b < n) edgeOfPair.emplace(PairKey(a, b, n), k);
    }

    // Indexed by the control point's number before the split. A list stays empty for a point that
    // no polygon uses.
    std::vector<std::vector<SplitRecord>> lists(static_cast<std::size_t>(n));
    int32_t next = n;
    for (int32_t p = 0; p < m_polygons.GetCount(); ++p) {
        const PolygonRecord& r = m_polygons[p];
        for (int32_t k = 0; k < r.size; ++k) {
            const int32_t s = r.first + k;
            const int32_t c = m_polygonVertices[s];
            // The record is value-initialised, so a corner without a normal or UV keeps those
            // initial values.
            SplitRecord record{};
            record.polygonVertex = s;
            int32_t index = -1;
            if (normals != nullptr && normals->GetDirectArray() != nullptr && ElementValueIndex(normals, p, k, index)
                && index >= 0) {
                record.normal = normals->GetDirectArray()->GetVec4dAt(index);
            }
            if (uvs != nullptr && uvs->GetDirectArray() != nullptr && ElementValueIndex(uvs, p, k, index)) {
                if (index >= 0) {
                    const FbxVec2d uv = uvs->GetDirectArray()->GetVec2dAt(index);
                    record.uv[0] = uv.x;
                    record.uv[1] = uv.y;
                }
            }
            std::vector<SplitRecord>& list = lists[static_cast<std::size_t>(c)];
            // The first polygon vertex met at a control point keeps the old number, and each later
            // one takes the next free number from n upwards. The second pass relies on this: the
            // front record of a list is always the point itself.
            record.newControlPoint = list.empty() ? c : next++;
            record.edge = edgeAt[static_cast<std::size_t>(s)];
            if (record.edge < 0) {
                // The edge may be stored under the neighbouring polygon, so it is looked up by its
                // two control points. The last corner wraps round to the first. This reads the
                // numbers from before the split, which is why m_polygonVertices is not rewritten
                // until the second pass.
                const int32_t d = m_polygonVertices[k + 1 < r.size ? s + 1 : r.first];
                const auto found = edgeOfPair.find(PairKey(c, d, n));
                if (found != edgeOfPair.end()) record.edge = found->second;
            }
            list.push_back(record);
        }
    }

    // Skin weights: every new control point takes the weights of the point it was split from.
    if (auto* skin = static_cast<FbxSkin*>(GetDeformer(0, FbxGeometry::eSkin))) {
        for (int32_t i = 0; i < skin->GetClusterCount(); ++i) {
            FbxCluster* cluster = skin->GetCluster(i);
            if (cluster == nullptr) continue;
            // The pair count is taken before the loop, so that pairs appended inside it are not
            // visited in turn.
            const int32_t pairs = cluster->GetControlPointIndicesCount();
            for (int32_t j = 0; j < pairs; ++j) {
                // The arrays are fetched again for each pair because AddControlPointIndex below
                // adds to them, and a pointer held across that call could go stale.
                const int32_t c = cluster->GetControlPointIndices()[j];
                const double weight = cluster->GetControlPointWeights()[j];
                if (c < 0 || c >= n) continue;
                const std::vector<SplitRecord>& list = lists[static_cast<std::size_t>(c)];
                // Starts at 1 because record 0 keeps the old control point, which already has its
                // weight.
                for (std::size_t k = 1; k < list.size(); ++k)
                    cluster->AddControlPointIndex(list[k].newControlPoint, weight);
            }
        }
    }

    const int32_t finalCount = next;
    // The positions are copied out before the count changes, since SetControlPointCount may move
    // the storage and the loops below still read the old points.
    const std::vector<FbxVec4d> original(GetControlPoints(), GetControlPoints() + n);
    const FbxVec4d* points = original.data();
    SetControlPointCount(finalCount);
    FbxLayerChannelArray* uvValues = uvs != nullptr ? uvs->GetDirectArray() : nullptr;
    if (uvValues != nullptr) {
        // The UV values can be discarded here because the records already hold the UV of each
        // corner. From now on the array has one entry for each control point.
        uvValues->Clear();
        uvValues->Resize(finalCount);
    }
    FbxLayerChannelArray* normalValues = normals != nullptr ? normals->GetDirectArray() : nullptr;
    // Normals stored once per polygon do not depend on control points, so they keep their values
    // and mapping throughout.
    const bool normalsByPolygon = normals != nullptr && normals->GetMappingMode() == Channel::eByPolygon;

    std::vector<char> needsEntry(static_cast<std::size_t>(vertexCount), 0);
    const bool hadEdges = !m_edges.IsEmpty();
    // Decides whether a polygon vertex needs an edge entry of its own. If the edge found for it is
    // stored at this very vertex, that entry still serves. Otherwise the edge was shared with
    // another corner, and the split has pulled the two apart. In the two-triangle example with
    // edges stored at vertices 0, 1, 2, 4 and 5, vertex 3 finds edge 2 through the pair 0 and 2;
    // that edge is stored at vertex 2, so vertex 3 is flagged and the edges grow from 5 to 6.
    auto decideEdge = [&](const SplitRecord& record) {
        const bool registered =
                record.edge >= 0 && record.edge < m_edges.GetCount() && m_edges[record.edge] == record.polygonVertex;
        needsEntry[static_cast<std::size_t>(record.polygonVertex)] = registered ? 0 : 1;
    };

    for (int32_t c = 0; c < n; ++c) {
        const std::vector<SplitRecord>& list = lists[static_cast<std::size_t>(c)];
        if (list.empty()) continue;
        const SplitRecord& first = list.front();
        if (normals != nullptr && normalValues != nullptr) {
            const bool direct = normals->GetReferenceMode() == Channel::eDirect;
            FbxLayerChannelArray* indices = normals->GetIndexArray();
            if (normals->GetMappingMode() == Channel::eByVertice) {
                // An indexed element is written through its index, so the value lands where this
                // control point already looks for it.
                const int32_t at = direct || indices == nullptr || c >= indices->GetCount() ? c : indices->GetIntAt(c);
                StoreGrowing(normalValues, at, &first.normal, kFbxDouble4Type);
            } else if (normals->GetMappingMode() == Channel::eByPolygonVertex) {
                // The element is turned from one entry per polygon vertex to one per control
                // point, so index c is made to point at value c. Overwriting values in place loses
                // nothing, because the normals were read in the first pass.
                if (!direct && indices != nullptr) {
                    if (normalValues->GetCount() < n) normalValues->Resize(n);
                    StoreGrowing(indices, c, &c, kFbxInt32Type);
                }
                StoreGrowing(normalValues, c, &first.normal, kFbxDouble4Type);
            }
        }
        if (uvValues != nullptr) {
            const FbxVec2d uv(first.uv[0], first.uv[1]);
            StoreGrowing(uvValues, c, &uv, kFbxDouble2Type);
        }
        if (hadEdges) decideEdge(first);
        for (std::size_t k = 1; k < list.size(); ++k) {
            const SplitRecord& record = list[k];
            if (normals != nullptr && !normalsByPolygon) {
                SetControlPointAndNormalAt(points[c], record.normal, record.newControlPoint);
            } else {
                SetControlPointAt(points[c], record.newControlPoint);
            }
            if (uvValues != nullptr) {
                const FbxVec2d uv(record.uv[0], record.uv[1]);
                StoreGrowing(uvValues, record.newControlPoint, &uv, kFbxDouble2Type);
            }
            // Only later records are rewritten, as the front record keeps its number.
            m_polygonVertices[record.polygonVertex] = record.newControlPoint;
            if (hadEdges) decideEdge(record);
        }
    }

    if (hadEdges && vertexCount > 0) {
        // New entries go after the existing ones, so the old edge indices stay valid.
        int32_t at = m_edges.GetCount();
        int32_t needed = 0;
        for (char flag : needsEntry) needed += flag;
        m_edges.Resize(at + needed);
        for (int32_t s = 0; s < vertexCount; ++s) {
            if (needsEntry[static_cast<std::size_t>(s)] != 0) m_edges[at++] = s;
        }
        // Smoothing by edge or polygon no longer matches the split topology.
        if (FbxGeometryLayer* smoothingLayer = GetLayerOfType(0, kFbxLayerSmoothing, false)) {
            if (FbxIntChannel* smoothing = smoothingLayer->SmoothingElement()) {
                smoothing->ClearArrays();
                smoothingLayer->StoreSmoothingElement(nullptr);
            }
        }
    }

    // Blend-shape targets: every new point repeats its source point's position, normal and UV.
    for (FbxShape* shape : TargetShapes(*this)) {
        const int32_t shapeCount = shape->GetControlPointsCount();
        // Positions and normals are copied before the resize, as both arrays are written in place
        // afterwards.
        std::vector<FbxVec4d> shapePoints(shape->GetControlPoints(), shape->GetControlPoints() + shapeCount);
        std::vector<FbxVec4d> shapeNormals;
        FbxGeometryLayer* shapeLayer = shape->GetLayer(0);
        FbxVec4dChannel* shapeNormalElement = shapeLayer != nullptr ? shapeLayer->GetNormals() : nullptr;
        if (shapeNormalElement != nullptr && shapeNormalElement->GetDirectArray() != nullptr) {
            for (int32_t i = 0; i < shapeNormalElement->GetDirectArray()->GetCount(); ++i) {
                shapeNormals.push_back(shapeNormalElement->GetDirectArray()->GetVec4dAt(i));
            }
        }
        shape->SetControlPointCount(finalCount);
        FbxLayerChannelArray* shapeNormalValues = nullptr;
        if (shapeNormalElement != nullptr) {
            shapeNormalValues = shapeNormalElement->GetDirectArray();
            if (shapeNormalValues != nullptr) shapeNormalValues->Resize(finalCount);
        }
        // A target may have fewer points than the mesh, so both counts bound the loop.
        for (int32_t c = 0; c < n && c < shapeCount; ++c) {
            const std::vector<SplitRecord>& list = lists[static_cast<std::size_t>(c)];
            // The front record writes the point back onto itself, and the others fill the new
            // places.
            for (const SplitRecord& record : list) {
                shape->SetControlPointAt(shapePoints[static_cast<std::size_t>(c)], record.newControlPoint);
                if (shapeNormalValues != nullptr && c < static_cast<int32_t>(shapeNormals.size())) {
                    shapeNormalValues->SetAt(record.newControlPoint, &shapeNormals[static_cast<std::size_t>(c)],
                                             kFbxDouble4Type);
                }
            }
        }
    }

    // The modes change last because ElementValueIndex and the branches above depend on the old
    // mapping.
    if (normals != nullptr && !normalsByPolygon) normals->SetMappingMode(Channel::eByVertice);
    if (uvs != nullptr) {
        uvs->SetMappingMode(Channel::eByVertice);
        uvs->SetReferenceMode(Channel::eDirect);
    }
    return true;
}

// Compares every pair of points, so the time grows with the square of the count. On return each
// entry names the lowest-numbered point of a group, and that point maps to itself, as
// MergeControlPoints requires.
bool FbxMesh::FindCoincidentControlPoints(FbxDynArray<int32_t>& map) const
{
    const int32_t count = GetControlPointsCount();
    // False here means that the map could not be sized, while false at the end means a filled map
    // with no coincident points.
    if (!map.Resize(count)) return false;
    for (int32_t& entry : map) entry = -1;
    const FbxVec4d* points = GetControlPoints();
    bool found = false;
    for (int32_t i = 0; i < count; ++i) {
        // Once the outer loop reaches i its entry is final, since later steps write only to
        // entries above i. This is why a representative can never be mapped elsewhere afterwards.
        if (map[i] == -1) map[i] = i;
        for (int32_t j = i + 1; j < count; ++j) {
            const double dx = points[i].x - points[j].x;
            const double dy = points[i].y - points[j].y;
            const double dz = points[i].z - points[j].z;
            // The squared distance is compared, so points closer than 0.0001 units count as
            // coincident.
            if (dx * dx + dy * dy + dz * dz < 1e-8) {
                // Taking the entry of i, not i itself, chains groups together. Points at x = 0,
                // 0.00008 and 0.00016 all map to 0, although the first and the last are too far
                // apart to match directly.
                map[j] = map[i];
                found = true;
            }
        }
    }
    return found;
}

bool FbxMesh::MergeControlPoints(const FbxDynArray<int32_t>& map)
{
    const int32_t count = GetControlPointsCount();
    const int32_t vertexCount = m_polygonVertices.GetCount();
    // Only a split mesh merges: one polygon vertex per control point, a map onto representatives that stay.
    if (count <= 0 || map.GetCount() != count || vertexCount != count) return false;
    // The reverse of m_polygonVertices. With equal counts and no repeats allowed, the loop fills
    // each entry exactly once, so the later look-ups never meet -1.
    std::vector<int32_t> vertexOf(static_cast<std::size_t>(count), -1);
    for (int32_t s = 0; s < vertexCount; ++s) {
        const int32_t c = m_polygonVertices[s];
        if (c < 0 || c >= count || vertexOf[static_cast<std::size_t>(c)] != -1) return false;
        vertexOf[static_cast<std::size_t>(c)] = s;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t target = map[i];
        // A representative must map to itself: a map of 0, 0, 1 is refused because entry 2 names
        // point 1, which itself goes to 0.
        if (target < 0 || target >= count || map[target] != target) return false;
    }
    FbxGeometryLayer* layer = GetLayer(0);
    FbxVec4dChannel* normals = layer != nullptr ? layer->GetNormals() : nullptr;
    FbxLayerChannelArray* normalValues = normals != nullptr ? normals->GetDirectArray() : nullptr;
    if (normals != nullptr) {
        // This is the last refusal. Up to here the mesh is untouched, and from here on the merge
        // runs to its end.
        if (normalValues == nullptr || normalValues->GetCount() < count) return false;
    }

    EndEdgeBuilding();
    EndEdgeVertexLookup();

    // Normals into polygon-vertex order, polygon vertices onto the representatives.
    std::vector<FbxVec4d> scratch(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = vertexOf[static_cast<std::size_t>(i)];
        if (normalValues != nullptr) {
            int32_t at = i;
            if (normals->GetReferenceMode() != Channel::eDirect && normals->GetIndexArray() != nullptr
                && i < normals->GetIndexArray()->GetCount()) {
                at = normals->GetIndexArray()->GetIntAt(i);
            }
            scratch[static_cast<std::size_t>(s)] = normalValues->GetVec4dAt(at);
        }
        // Polygon vertices now name representatives, but still by their old numbers. The edge step
        // below needs this state, and the final renumbering comes after the points have moved.
        m_polygonVertices[s] = map[i];
    }
    if (normalValues != nullptr) {
        for (int32_t i = 0; i < count; ++i)
            normalValues->SetAt(i, &scratch[static_cast<std::size_t>(i)], kFbxDouble4Type);
        if (normals->GetReferenceMode() != Channel::eDirect && normals->GetIndexArray() != nullptr) {
            FbxLayerChannelArray* indices = normals->GetIndexArray();
            for (int32_t i = 0; i < count && i < indices->GetCount(); ++i) indices->SetAt(i, &i, kFbxInt32Type);
        }
    }

    // Edges: an edge stays when it is the first one joining its two control points.
    if (!m_edges.IsEmpty()) {
        FbxDynArray<int32_t> kept;
        // The first edge cannot have an earlier twin, so it is kept untested. The loop fills a
        // separate list because the result of FindEdgeIndex is compared with positions in the
        // unchanged m_edges.
        kept.Add(m_edges[0]);
        for (int32_t i = 1; i < m_edges.GetCount(); ++i) {
            int32_t a = -1;
            int32_t b = -1;
            EdgeVertices(i, a, b);
            bool reversed = false;
            if (FindEdgeIndex(a, b, reversed, -1) == i) kept.Add(m_edges[i]);
        }
        m_edges = std::move(kept);
    }

    // The new number of every control point that stays.
    std::vector<int32_t> renumber(static_cast<std::size_t>(count), -1);
    int32_t kept = 0;
    for (int32_t g = 0; g < count; ++g) {
        // Numbers are given in rising order: a map of 0, 0, 2 gives 0, -1, 1, with two points kept
        // and one removed.
        if (map[g] == g) renumber[static_cast<std::size_t>(g)] = kept++;
    }
    const int32_t removed = count - kept;

    // Skin: pairs of the points that stay, renumbered; the pairs of merged points go with them.
    if (auto* skin = static_cast<FbxSkin*>(GetDeformer(0, FbxGeometry::eSkin))) {
        for (int32_t i = 0; i < skin->GetClusterCount(); ++i) {
            FbxCluster* cluster = skin->GetCluster(i);
            if (cluster == nullptr) continue;
            const int32_t pairs = cluster->GetControlPointIndicesCount();
            std::vector<int32_t> indices;
            std::vector<double> weights;
            for (int32_t j = 0; j < pairs; ++j) {
                const int32_t c = cluster->GetControlPointIndices()[j];
                // A merged point's own weights are dropped and not added to its representative,
                // which keeps just the pairs it already had.
                if (c < 0 || c >= count || renumber[static_cast<std::size_t>(c)] < 0) continue;
                indices.push_back(renumber[static_cast<std::size_t>(c)]);
                weights.push_back(cluster->GetControlPointWeights()[j]);
            }
            // The kept pairs sit in local vectors because this call resizes the arrays they were
            // read from.
            cluster->SetControlPointIWCount(static_cast<int32_t>(indices.size()));
            for (std::size_t j = 0; j < indices.size(); ++j) {
                cluster->GetControlPointIndices()[j] = indices[j];
                cluster->GetControlPointWeights()[j] = weights[j];
            }
        }
    }

    // Control points: the representatives, in order; polygon vertices follow their renumbering.
    FbxVec4d* points = GetControlPoints();
    for (int32_t g = 0; g < count; ++g) {
        const int32_t to = renumber[static_cast<std::size_t>(g)];
        // A new number is never above the old one, so moving upwards in place reads each point
        // before its slot is overwritten.
        if (to >= 0) points[to] = points[g];
    }
    SetControlPointCount(kept);
    for (int32_t s = 0; s < vertexCount; ++s) {
        // Each polygon vertex holds a representative here, so the look-up cannot give -1.
        m_polygonVertices[s] = renumber[static_cast<std::size_t>(m_polygonVertices[s])];
    }

    // Blend-shape targets lose the same points.
    for (FbxShape* shape : TargetShapes(*this)) {
        // Points are moved only when the target matches the mesh's old count. A target of another
        // size is just set to the new count.
        if (shape->GetControlPointsCount() == count) {
            FbxVec4d* shapePoints = shape->GetControlPoints();
            for (int32_t g = 0; g < count; ++g) {
                const int32_t to = renumber[static_cast<std::size_t>(g)];
                if (to >= 0) shapePoints[to] = shapePoints[g];
            }
        }
        shape->SetControlPointCount(kept);
        FbxGeometryLayer* shapeLayer = shape->GetLayer(0);
        FbxVec4dChannel* shapeNormals = shapeLayer != nullptr ? shapeLayer->GetNormals() : nullptr;
        if (shapeNormals != nullptr && shapeNormals->GetDirectArray() != nullptr) {
            FbxLayerChannelArray* values = shapeNormals->GetDirectArray();
            if (values->GetCount() == count) {
                for (int32_t g = 0; g < count; ++g) {
                    const int32_t to = renumber[static_cast<std::size_t>(g)];
                    if (to >= 0 && to != g) {
                        const FbxVec4d normal = values->GetVec4dAt(g);
                        values->SetAt(to, &normal, kFbxDouble4Type);
                    }
                }
            }
            // The array is only ever shortened, so one that is already small enough keeps its
            // length.
            if (values->GetCount() > kept) values->Resize(kept);
        }
    }

    if (removed > 0 && normals != nullptr) normals->SetMappingMode(Channel::eByPolygonVertex);
    return true;
}

} // namespace Tessarine::fbx
