/*
 * Rebuilds the source layers as one object in world space whose vertices carry light-map
 * coordinates. For each source, the triangles are first cut from the polygons and given a bake-set
 * number, then BuildBakedGeometry turns them into new vertices and kept triangles, and the result
 * is written out as a layer with polygons and meshes. A triangle's number is looked up by its
 * centre among the laid-out triangles, and its facing decides when nothing lies there. Index lists
 * tie the steps together: new vertex to source point, and kept triangle to gathered triangle to
 * source polygon, which is how skin data and surfaces are carried over.
 */
#include "fwd/lights/GameplayBakedLevel.h"

#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Material.h"
#include "resource/Mesh.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/SubMaterial.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd::GameplayBake {

namespace {

using TessarineResource::LayerPolygonData;
using TessarineResource::Material;
using TessarineResource::Object;
using TessarineResource::ObjectLayer;
using TessarineResource::SubMaterial;

// Points are row vectors here: row 3 of the matrix is the translation, and no division by w takes
// place, so the matrix must be affine.
void TransformPoint(const Core::Matrix44& m, const float p[3], float out[3])
{
    for (int k = 0; k < 3; ++k) out[k] = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
}

// A direction through the matrix, made unit length (zero stays zero).
void TransformDirection(const Core::Matrix44& m, const float d[3], float out[3])
{
    // Row 3 is left out, so moving a node does not change its normals.
    for (int k = 0; k < 3; ++k) out[k] = d[0] * m.m[0][k] + d[1] * m.m[1][k] + d[2] * m.m[2][k];
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (length > 0.0f)
        for (int k = 0; k < 3; ++k) out[k] /= length;
}

// The material of the source object that holds the sub-material, or null.
Material* FindMaterialOf(const ObjectLayer& layer, const SubMaterial* subMaterial)
{
    // A layer that belongs to an object is searched through the object's materials; its own list
    // counts only when it has no object.
    const std::vector<Material*>& materials = layer.m_object ? layer.m_object->m_materials : layer.m_materials;
    for (Material* material : materials)
        if (material && std::find(material->m_subMaterials.begin(), material->m_subMaterials.end(), subMaterial) !=
                            material->m_subMaterials.end())
            return material;
    return nullptr;
}

// The source layer's triangles (fans of its valid polygons) in world space.
struct SourceTriangles {
    std::vector<float> m_positions; // 3 per point, world space
    std::vector<float> m_normals;   // 3 per point, world space
    std::vector<uint32_t> m_indices;
    // Index of the source polygon the triangle was cut from; it leads back to the polygon's
    // surface after triangles have been dropped.
    std::vector<uint32_t> m_polygon; // per triangle
    // Per triangle, parallel to m_polygon; 0 marks a triangle that is not to be baked.
    std::vector<uint32_t> m_bakeSets;
};

// The laid-out triangles' bake sets by the centre of each, found again from
// a triangle's centre within a tolerance of the level's size.
class LaidOutSets {
public:
    explicit LaidOutSets(const std::vector<BakeTriangle>* laidOut)
    {
        // Without a layout the list stays empty, so Find answers 0 and the facing decides for each
        // triangle.
        if (!laidOut) return;
        // Starting at 1 keeps the tolerance at 0.0001 or more for tiny levels. With the farthest
        // centre coordinate at 500 the tolerance becomes 0.05.
        float extent = 1.0f;
        for (const BakeTriangle& t : *laidOut) {
            Entry e;
            for (int k = 0; k < 3; ++k) {
                e.m_centre[k] = (t.m_corners[0][k] + t.m_corners[1][k] + t.m_corners[2][k]) / 3.0f;
                extent = std::max(extent, std::fabs(e.m_centre[k]));
            }
            e.m_bakeSet = t.m_bakeSet;
            m_entries.push_back(e);
        }
        m_tolerance = extent * 1e-4f;
        // Find does a binary search on x, so the entries must stay in this order.
        std::sort(m_entries.begin(), m_entries.end(),
                  [] (const Entry& a, const Entry& b) { return a.m_centre[0] < b.m_centre[0]; });
    }

    // The set of the laid-out triangle centred at the point, 0 when none.
    uint32_t Find(const float centre[3]) const
    {
        // Starts at the first entry whose x is not below the tolerance band and walks until x
        // leaves it; y and z are compared only inside that band. If several centres match, the
        // first in x order is taken, not the nearest.
        auto at = std::lower_bound(m_entries.begin(), m_entries.end(), centre[0] - m_tolerance,
                                   [] (const Entry& e, float x) { return e.m_centre[0] < x; });
        for (; at != m_entries.end() && at->m_centre[0] <= centre[0] + m_tolerance; ++at)
            if (std::fabs(at->m_centre[1] - centre[1]) <= m_tolerance &&
                std::fabs(at->m_centre[2] - centre[2]) <= m_tolerance)
                return at->m_bakeSet;
        return 0;
    }

private:
    struct Entry {
        float m_centre[3];
        uint32_t m_bakeSet;
    };
    std::vector<Entry> m_entries;
    float m_tolerance = 0.0f;
};

// Transforms the points once, then cuts each valid polygon into a fan. The indices still refer to
// the source's points, so a vertex made from them can be traced back to its skin record.
SourceTriangles GatherTriangles(const ObjectLayer& layer, const Core::Matrix44& world, const LaidOutSets& laidOut)
{
    SourceTriangles out;
    const size_t n = layer.m_pointSkin.size();
    out.m_positions.resize(n * 3);
    out.m_normals.resize(n * 3);
    for (size_t i = 0; i < n; ++i) {
        TransformPoint(world, layer.m_pointSkin[i].m_position, &out.m_positions[i * 3]);
        TransformDirection(world, layer.m_pointSkin[i].m_normal, &out.m_normals[i * 3]);
    }
    const LayerPolygonData& data = *layer.m_polygonData;
    for (size_t p = 0; p < data.m_polygons.size(); ++p) {
        const LayerPolygonData::Polygon& polygon = data.m_polygons[p];
        // The sum is made in 64 bits so that a large first corner cannot wrap round and pass the
        // range test; a negative corner count is taken as 0.
        const uint64_t end = uint64_t(polygon.m_firstCorner) + uint32_t(std::max(polygon.m_numCorners, 0));
        if (polygon.m_numCorners < 3 || end > data.m_pointIndices.size()) continue;
        bool valid = true;
        // One point index out of range drops the whole polygon, since a fan with a missing corner
        // would have another shape.
        for (uint64_t c = polygon.m_firstCorner; c < end; ++c)
            valid = valid && data.m_pointIndices[c] >= 0 && size_t(data.m_pointIndices[c]) < n;
        if (!valid) continue;
        // All triangles share the first corner: five corners give (0,1,2), (0,2,3) and (0,3,4).
        for (int32_t k = 1; k + 1 < polygon.m_numCorners; ++k) {
            const uint32_t corners[3] = {uint32_t(data.m_pointIndices[polygon.m_firstCorner]),
                                         uint32_t(data.m_pointIndices[polygon.m_firstCorner + uint32_t(k)]),
                                         uint32_t(data.m_pointIndices[polygon.m_firstCorner + uint32_t(k) + 1])};
            const float* a = &out.m_positions[corners[0] * 3];
            const float* b = &out.m_positions[corners[1] * 3];
            const float* c = &out.m_positions[corners[2] * 3];
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            // The points' normals tell which side the surface faces.
            float side = 0.0f;
            // Only the sign of this sum matters. Adding up all three corners lets a single odd
            // normal be outvoted.
            for (uint32_t corner : corners)
                for (int j = 0; j < 3; ++j) side += face[j] * out.m_normals[corner * 3 + size_t(j)];
            const float length = std::sqrt(face[0] * face[0] + face[1] * face[1] + face[2] * face[2]);
            uint32_t bakeSet = 0; // a triangle without area is dropped
            if (length > 0.0f) {
                // Normalises the face normal and turns it to the side of the point normals in one
                // go; ChooseBakeSet needs a unit vector for its threshold.
                for (float& f : face) f *= (side < 0.0f ? -1.0f : 1.0f) / length;
                const float centre[3] = {(a[0] + b[0] + c[0]) / 3.0f, (a[1] + b[1] + c[1]) / 3.0f,
                                         (a[2] + b[2] + c[2]) / 3.0f};
                // The laid-out set comes first because the atlas rectangles were sized for those
                // triangles; choosing by facing could give a different set.
                bakeSet = laidOut.Find(centre);
                if (bakeSet == 0) bakeSet = ChooseBakeSet(face);
            }
            // A triangle with set 0 is added as well, which keeps three indices, one polygon and
            // one bake set per triangle in step.
            out.m_indices.insert(out.m_indices.end(), corners, corners + 3);
            out.m_polygon.push_back(uint32_t(p));
            out.m_bakeSets.push_back(bakeSet);
        }
    }
    return out;
}

} // namespace

uint32_t ChooseBakeSet(const float normal[3])
{
    // The views are tried in number order and the first that fits wins, even when a later one
    // faces the triangle more squarely. For unit vectors 0.5 is the cosine of 60 degrees, so the
    // normal must lie within 60 degrees of the direction back towards the view.
    for (uint32_t i = 0; i < kBakeSetCount; ++i) {
        float d[3], up[3];
        BakeSetDirection(i, d, up);
        // View i is bake set i + 1, because 0 stands for no bake set.
        if (-(normal[0] * d[0] + normal[1] * d[1] + normal[2] * d[2]) > 0.5f) return i + 1;
    }
    return kCatchAllBakeSet;
}

Object* BuildBakedLevel(TessarineResource::BaseObjectLoaderHandler* handler, const AtlasLayout& atlas,
                        const std::vector<BakeSourceLayer>& sources, std::vector<uint32_t>& sourceOfLayer,
                        const std::vector<BakeTriangle>* laidOut)
{
    // Cleared before any early return, so a failed call leaves no indices of an earlier build
    // behind.
    sourceOfLayer.clear();
    const LaidOutSets laidOutSets(laidOut);
    if (!handler) return nullptr;
    Object* object = handler->CreateObject();
    if (!object) return nullptr;
    object->m_name = "Baked level geometry";
    for (size_t s = 0; s < sources.size(); ++s) {
        const ObjectLayer* source = sources[s].m_layer;
        if (!source || source->m_pointSkin.empty() || !source->m_polygonData) continue;
        const SourceTriangles triangles = GatherTriangles(*source, sources[s].m_world, laidOutSets);
        const BakedGeometry baked =
            BuildBakedGeometry(atlas, triangles.m_positions, triangles.m_indices, triangles.m_bakeSets);
        // A source that keeps no triangle makes no layer. From then on layer numbers and source
        // numbers differ, which is why sourceOfLayer is needed.
        if (baked.m_indices.empty()) continue;
        ObjectLayer* layer = handler->CreateObjectLayer(object);
        if (!layer) continue;
        layer->m_layerId = int32_t(object->m_layers.size());
        layer->m_name = source->m_name;
        const size_t vertices = baked.m_sourceVertex.size();
        layer->m_pointSkin.resize(vertices);
        layer->m_numPoints = int32_t(vertices);
        // The box starts inside out, so the first vertex sets both ends.
        float boundsMin[3] = {3.4e38f, 3.4e38f, 3.4e38f}, boundsMax[3] = {-3.4e38f, -3.4e38f, -3.4e38f};
        for (size_t v = 0; v < vertices; ++v) {
            const uint32_t from = baked.m_sourceVertex[v];
            TessarineResource::PointSkinRecord& record = layer->m_pointSkin[v];
            // The whole record is copied first, then position and normal are replaced by their
            // world-space values; the other fields stay as in the source.
            record = source->m_pointSkin[from];
            for (int k = 0; k < 3; ++k) {
                record.m_position[k] = triangles.m_positions[size_t(from) * 3 + size_t(k)];
                record.m_normal[k] = triangles.m_normals[size_t(from) * 3 + size_t(k)];
                boundsMin[k] = std::min(boundsMin[k], record.m_position[k]);
                boundsMax[k] = std::max(boundsMax[k], record.m_position[k]);
            }
        }
        auto data = std::make_unique<LayerPolygonData>();
        const size_t kept = baked.m_sourceTriangle.size();
        std::vector<SubMaterial*> surfaces;
        for (size_t t = 0; t < kept; ++t) {
            LayerPolygonData::Polygon polygon;
            polygon.m_numCorners = 3;
            // Corners are not shared between polygons: triangle 2 owns corners 6 to 8 of the
            // index, coordinate and normal lists.
            polygon.m_firstCorner = uint32_t(t * 3);
            // Two steps back: the kept triangle gives the gathered triangle, and that gives the
            // source polygon whose surface is wanted.
            const uint32_t sourcePolygon = triangles.m_polygon[baked.m_sourceTriangle[t]];
            polygon.m_subMaterial = source->m_polygonData->m_polygons[sourcePolygon].m_subMaterial;
            if (polygon.m_subMaterial &&
                std::find(surfaces.begin(), surfaces.end(), polygon.m_subMaterial) == surfaces.end())
                surfaces.push_back(polygon.m_subMaterial);
            data->m_polygons.push_back(polygon);
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = baked.m_indices[t * 3 + size_t(c)];
                data->m_pointIndices.push_back(int32_t(v));
                // The coordinates are stored per vertex in the baked geometry but per corner in
                // the layer, so a vertex used by several triangles has its pair written several
                // times.
                data->m_uv0.push_back(baked.m_lightmapUV[size_t(v) * 2]);
                data->m_uv0.push_back(baked.m_lightmapUV[size_t(v) * 2 + 1]);
                data->m_normals.insert(data->m_normals.end(), layer->m_pointSkin[v].m_normal,
                                       layer->m_pointSkin[v].m_normal + 3);
            }
        }
        layer->SetPolygonData(std::move(data));
        // One mesh per material carries the layer's bounds and material
        // list (and what a ".dob" file keeps of them).
        std::vector<Material*> materials;
        for (SubMaterial* surface : surfaces) {
            layer->AddSubMaterial(surface);
            Material* material = FindMaterialOf(*source, surface);
            if (material && std::find(object->m_materials.begin(), object->m_materials.end(), material) ==
                                object->m_materials.end())
                object->AddMaterial(material);
            // A surface found in none of the materials is put on the object directly, with a
            // reference taken for it. The index test stops a surface shared by several layers from
            // being added again.
            if (!material && object->FindSubMaterialIndex(surface) < 0) {
                surface->AddRef();
                object->AddSubMaterial(surface);
            }
            if (std::find(materials.begin(), materials.end(), material) == materials.end()) materials.push_back(material);
        }
        // A layer without any surface still gets one mesh, with a null material, so that its
        // bounds are kept.
        if (materials.empty()) materials.push_back(nullptr);
        for (Material* material : materials) {
            TessarineResource::Mesh* mesh = handler->CreateMesh(layer);
            if (!mesh) continue;
            mesh->m_material = material;
            // Each mesh gets the bounds of the whole layer, not just of the triangles with its
            // material.
            std::copy(boundsMin, boundsMin + 3, mesh->m_boundsMin);
            std::copy(boundsMax, boundsMax + 3, mesh->m_boundsMax);
            layer->AddMesh(mesh);
        }
        layer->Finish();
        object->AddLayer(layer);
        // Pushed together with AddLayer, so entry i belongs to layer i of the object.
        sourceOfLayer.push_back(uint32_t(s));
    }
    // Drops the reference from CreateObject, as the caller receives nothing to release.
    if (object->m_layers.empty()) {
        object->Release();
        return nullptr;
    }
    return object;
}

} // namespace Tessarine::Fwd::GameplayBake
