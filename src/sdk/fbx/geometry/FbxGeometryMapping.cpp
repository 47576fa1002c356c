// Weighted maps between geometries: relations from the control points of a mesh, NURBS, NURBS surface or patch to
// those of a mesh (through the mesh's UVs on the surface's knot ranges, or by casting each point along its normal
// onto the source's triangles), followed by the transfer of the skin and blend shapes across them.

#include "sdk/fbx/geometry/FbxMeshConversion.h"

#include "sdk/fbx/core/FbxNurbsEval.h"
#include "sdk/fbx/geometry/FbxGeometryAccess.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace Tessarine::fbx {

namespace {

constexpr double kMapEpsilon = 1e-6;

// One direction of a surface for the UV walk: order, count, form, knots.
struct MapAxis {
    int32_t order;
    int32_t count;
    int32_t form;
    const double* knots;
    int32_t knotCount;

    bool Valid() const { return order >= 1 && count >= 1 && knots != nullptr && knotCount >= order; }
    double Low() const { return knots[order - 1]; }
    double High() const { return knots[knotCount - order]; }

    // The first influencing control index and the order basis values at u; false when the knots around the span
    // are not all there.
    bool Influence(double u, int32_t& first, double* basis) const
    {
        const int32_t span = count < knotCount && u == knots[count]
                                     ? count - 1
                                     : FbxMeshConversion::FindKnotSpan(
                                             u, knots, std::min(count + order - 1, knotCount - 1) + 1 - order, order);
        if (span < order - 1 || span + order - 1 >= knotCount) return false;
        first = span - order + 1;
        FbxMeshConversion::ComputeBasisFunctions(u, span, knots, order, basis);
        return true;
    }

    // The stored index of basis index i, or -1 when an open direction ends before it.
    int32_t Wrap(int32_t i) const
    {
        if (i < 0) return -1;
        if (i < count) return i;
        return form == FbxNurbsSurface::eOpen ? -1 : i % count;
    }
};

} // namespace

int32_t FbxMeshConversion::FindKnotSpan(double parameter, const double* knots, int32_t start, int32_t order)
{
    if (knots == nullptr || order < 1) return -1;
    // The largest k from start + order - 1 downwards with knots[k] <= parameter, stopping at 0.
    int32_t k = start + order - 1;
    while (k > 0 && !(knots[k] <= parameter)) --k;
    return k;
}

void FbxMeshConversion::ComputeBasisFunctions(double parameter, int32_t span, const double* knots, int32_t order,
                                              double* values)
{
    if (values == nullptr || order < 1) return;
    for (int32_t i = 0; i < order; ++i) values[i] = 0.0;
    // The span's basis functions read knots[span - order + 2 .. span + order - 1] only; a zero knot difference
    // contributes 0.
    FbxNurbsBasisFunctions(span, kFbxNurbsPeriodic, order - 1, span, parameter, knots, span + order + 1, values);
}

bool FbxMeshConversion::IntersectRayTriangle(const FbxVec4d& point, const FbxVec4d& direction, const FbxVec4d& a,
                                             const FbxVec4d& b, const FbxVec4d& c, double weights[3], double& distance)
{
    const FbxVec4d e1 = b - a;
    const FbxVec4d e2 = c - a;
    const FbxVec4d h = direction.CrossProduct(e2);
    const double det = e1.DotProduct(h);
    if (det > -kMapEpsilon && det < kMapEpsilon) return false;
    const double f = 1.0 / det;
    const FbxVec4d s = point - a;
    const double u = f * s.DotProduct(h);
    if (u < 0.0 || u > 1.0) return false;
    const FbxVec4d q = s.CrossProduct(e1);
    const double v = f * direction.DotProduct(q);
    if (v < 0.0 || u + v > 1.0) return false;
    distance = f * e2.DotProduct(q);
    weights[0] = 1.0 - u - v;
    weights[1] = u;
    weights[2] = v;
    return true;
}

bool FbxMeshConversion::IntersectLineTriangle(const FbxVec4d& point, const FbxVec4d& direction, const FbxVec4d& a,
                                              const FbxVec4d& b, const FbxVec4d& c, double weights[3])
{
    double distance = 0.0;
    return IntersectRayTriangle(point, direction, a, b, c, weights, distance);
}

bool FbxMeshConversion::MapSurfaceToMesh(FbxNurbsSurface* surface, FbxMesh* mesh, FbxWeightedMapping* mapping,
                                         bool scaleToKnotRange, bool exchangeUV)
{
    if (surface == nullptr || mesh == nullptr || mapping == nullptr) return false;
    FbxGeometryLayer* layer0 = mesh->GetLayer(0);
    const FbxUVChannel* uvs = layer0 != nullptr ? layer0->GetUVs(kFbxLayerTextureDiffuse) : nullptr;
    if (uvs == nullptr || uvs->GetDirectArray() == nullptr) return false;
    const MapAxis axes[2] = {
            {surface->GetUOrder(), surface->GetUCount(), surface->GetNurbsUType(), surface->UKnotArray(),
             surface->UKnotCount()},
            {surface->GetVOrder(), surface->GetVCount(), surface->GetNurbsVType(), surface->VKnotArray(),
             surface->VKnotCount()},
    };
    if (!axes[0].Valid() || !axes[1].Valid()) return false;
    if (static_cast<int64_t>(axes[0].count) * axes[1].count > surface->GetControlPointsCount()) return false;

    const FbxLayerChannelArray* direct = uvs->GetDirectArray();
    const int32_t uvCount = direct->GetCount();
    const int32_t controlPoints = mesh->GetControlPointsCount();
    std::unordered_set<int32_t> uvSeen;
    std::vector<uint8_t> pointSeen(static_cast<size_t>(controlPoints > 0 ? controlPoints : 0), 0);
    std::vector<double> basisU(static_cast<size_t>(axes[0].order));
    std::vector<double> basisV(static_cast<size_t>(axes[1].order));
    direct->ReadLock();
    for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p) {
        for (int32_t k = 0; k < mesh->PolygonSize(p); ++k) {
            const int32_t point = mesh->GetPolygonVertex(p, k);
            int32_t uvIndex = -1;
            if (point < 0 || point >= controlPoints || !mesh->ElementValueIndex(uvs, p, k, uvIndex)) continue;
            if (uvIndex < 0 || uvIndex >= uvCount || pointSeen[static_cast<size_t>(point)] != 0) continue;
            if (!uvSeen.insert(uvIndex).second) continue;
            pointSeen[static_cast<size_t>(point)] = 1;
            FbxVec2d uv;
            direct->GetAt(uvIndex, &uv, 0);
            double st[2] = {uv.x, uv.y};
            if (exchangeUV) std::swap(st[0], st[1]);
            if (scaleToKnotRange) {
                for (int32_t d = 0; d < 2; ++d) st[d] = st[d] * (axes[d].High() - axes[d].Low()) + axes[d].Low();
            }
            int32_t firstU = 0, firstV = 0;
            if (!axes[0].Influence(st[0], firstU, basisU.data()) || !axes[1].Influence(st[1], firstV, basisV.data()))
                continue;
            for (int32_t j = 0; j < axes[0].order; ++j) {
                for (int32_t l = 0; l < axes[1].order; ++l) {
                    const double weight = basisU[static_cast<size_t>(j)] * basisV[static_cast<size_t>(l)];
                    if (weight == 0.0) continue;
                    const int32_t u = axes[0].Wrap(firstU + j);
                    const int32_t v = axes[1].Wrap(firstV + l);
                    if (u < 0 || v < 0) continue;
                    mapping->Add(u + v * axes[0].count, point, weight);
                }
            }
        }
    }
    direct->ReadUnlock();
    return mapping->GetElementCount(FbxWeightedMapping::eDestination) == controlPoints;
}

bool FbxMeshConversion::MapPatchToMesh(FbxPatch* patch, FbxMesh* mesh, FbxWeightedMapping* mapping,
                                       bool scaleToKnotRange)
{
    if (patch == nullptr || mesh == nullptr || mapping == nullptr) return false;
    if (patch->GetControlPointsCount() == 0 || mesh->GetControlPointsCount() == 0) return false;
    FbxNurbsSurface* surface = BuildNurbsSurfaceFromPatch(patch);
    if (surface == nullptr) return false;
    const bool mapped = MapSurfaceToMesh(surface, mesh, mapping, scaleToKnotRange, false);
    surface->Destroy();
    return mapped;
}

bool FbxMeshConversion::MapMeshToMesh(FbxMesh* source, FbxMesh* destination, FbxWeightedMapping* mapping)
{
    if (source == nullptr || destination == nullptr || mapping == nullptr) return false;
    const int32_t sourceCount = source->GetControlPointsCount();
    const int32_t count = destination->GetControlPointsCount();
    if (sourceCount == 0 || count == 0) return false;
    FbxLayerChannelArray* normals = nullptr;
    if (!destination->NormalDirectArray(&normals) || normals == nullptr) return false;
    FbxLayerChannelArray* normalIndices = nullptr;
    destination->NormalIndexArray(&normalIndices);
    const bool indexed = normalIndices != nullptr && normalIndices->GetCount() == count;

    const FbxVec4d* a = source->GetControlPoints();
    const FbxVec4d* b = destination->GetControlPoints();
    std::vector<int32_t> unresolved;
    normals->ReadLock();
    for (int32_t t = 0; t < count; ++t) {
        const FbxVec4d normal = normals->GetVec4dAt(indexed ? normalIndices->GetIntAt(t) : t);
        bool hit = false;
        for (int32_t p = 0; p < source->GetPolygonCount() && !hit; ++p) {
            if (source->PolygonSize(p) != 3) {
                normals->ReadUnlock();
                return false;
            }
            int32_t corner[3];
            bool inside = true;
            for (int32_t k = 0; k < 3; ++k) {
                corner[k] = source->GetPolygonVertex(p, k);
                inside = inside && corner[k] >= 0 && corner[k] < sourceCount;
            }
            double weights[3];
            if (!inside || !IntersectLineTriangle(b[t], normal, a[corner[0]], a[corner[1]], a[corner[2]], weights))
                continue;
            hit = true;
            for (int32_t k = 0; k < 3; ++k) {
                if (weights[k] > kMapEpsilon)
                    mapping->Add(corner[k], t, weights[k] > 1.0 - kMapEpsilon ? 1.0 : weights[k]);
            }
        }
        if (!hit) unresolved.push_back(t);
    }
    normals->ReadUnlock();

    if (!unresolved.empty()) {
        FbxControlPointVertexTable uses;
        uses.Fill(destination);
        const int32_t* vertices = destination->GetPolygonVertices();
        std::vector<int32_t> neighbours;
        std::vector<FbxWeightedMapping::Element> relations;
        for (const int32_t t : unresolved) {
            // Every other control point sharing a polygon with t, once each, in polygon order.
            neighbours.clear();
            const FbxDynArray<int32_t>* list = uses.GetList(t);
            for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i) {
                int32_t polygon = -1;
                for (int32_t p = 0; p < destination->GetPolygonCount(); ++p) {
                    const int32_t first = destination->PolygonFirstVertexIndex(p);
                    if ((*list)[i] >= first && (*list)[i] < first + destination->PolygonSize(p)) {
                        polygon = p;
                        break;
                    }
                }
                if (polygon < 0) continue;
                const int32_t first = destination->PolygonFirstVertexIndex(polygon);
                for (int32_t k = 0; k < destination->PolygonSize(polygon); ++k) {
                    const int32_t other = vertices[first + k];
                    if (other == t || other < 0 || other >= count) continue;
                    if (std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
                        neighbours.push_back(other);
                }
            }
            double total = 0.0;
            for (const int32_t k : neighbours) total += b[k].DistanceTo(b[t]);
            if (total <= 0.0) continue;
            for (const int32_t k : neighbours) {
                const double share = 1.0 - (total - b[k].DistanceTo(b[t])) / total;
                relations.clear();
                for (int32_t r = 0; r < mapping->GetRelationCount(FbxWeightedMapping::eDestination, k); ++r)
                    relations.push_back(*mapping->GetRelation(FbxWeightedMapping::eDestination, k, r));
                for (const FbxWeightedMapping::Element& e : relations) mapping->Add(e.mIndex, t, e.mWeight * share);
            }
        }
    }
    return mapping->GetElementCount(FbxWeightedMapping::eDestination) == count;
}

bool FbxMeshConversion::ComputeGeometryWeightedMap(FbxNodeAttribute* source, FbxNodeAttribute* destination,
                                                   FbxWeightedMapping* mapping, bool scaleToKnotRange)
{
    if (source == nullptr || destination == nullptr || mapping == nullptr) return false;
    FbxMesh* mesh = AsMesh(destination);
    if (mesh == nullptr) return false;
    FbxGeometry* from = AsGeometry(source);
    FbxNurbsSurface* converted = nullptr;
    bool mapped = false;
    if (FbxMesh* sourceMesh = AsMesh(source)) {
        mapped = MapMeshToMesh(sourceMesh, mesh, mapping);
    } else if (FbxNurbs* nurbs = AsNurbs(source)) {
        converted = ConvertNurbsToNurbsSurface(nurbs);
        from = converted;
        mapped = converted != nullptr && MapSurfaceToMesh(converted, mesh, mapping, scaleToKnotRange, false);
    } else if (FbxNurbsSurface* surface = AsNurbsSurface(source)) {
        mapped = MapSurfaceToMesh(surface, mesh, mapping, scaleToKnotRange, false);
    } else if (FbxPatch* patch = AsPatch(source)) {
        mapped = MapPatchToMesh(patch, mesh, mapping, scaleToKnotRange);
    }
    if (mapped && from != nullptr) {
        TransferSkin(from, mesh, mapping);
        TransferShapesThroughMapping(from, mesh, mapping);
    }
    // The surface converted from a NURBS served the map only.
    if (converted != nullptr) converted->Destroy();
    return mapped;
}

} // namespace Tessarine::fbx
