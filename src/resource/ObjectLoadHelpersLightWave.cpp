// The LightWave polygon conversion and the curve builder of the object load
// helpers.

#include "core/math/Matrix44.h"
#include "core/system/StringUtils.h"
#include "resource/LayerCurves.h"
#include "resource/LoadDiagnostics.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/SubMaterial.h"
#include "resource/lightwave/LwoObject.h"

#include <cmath>
#include <cstring>

namespace Tessarine::TessarineResource::ObjectLoadHelpers {

namespace {
const char* const kObjectLoadHelpersLightWaveSource = "ObjectLoadHelpers";
constexpr uint32_t kUvProjection = 5;

bool ObjectLoadHelpersLightWaveSameNoCase(const std::string& a, const char* b) { return Core::CompareNoCase(a, b) == 0; }

const LwoVertexMap* MapOf(const VertexMapNode* node) { return static_cast<const LwoVertexMap*>(node->m_map); }

// The value of the first node of the list (point first, then corner) whose
// map has the name; the corner's wins.
const float* FindNamedValue(const VertexMapNode* pointList, const VertexMapNode* cornerList, const std::string& name,
                            uint32_t& dimension)
{
    const float* found = nullptr;
    for (const VertexMapNode* list : {pointList, cornerList}) {
        const float* inList = nullptr;
        for (const VertexMapNode* node = list; node && !inList; node = node->m_next)
            if (MapOf(node)->m_name == name) {
                inList = MapOf(node)->GetValue(node->m_valueIndex);
                dimension = MapOf(node)->m_dimension;
            }
        if (inList) found = inList;
    }
    return found;
}

void TakePointValues(LoadPoint& point, LightWavePoint& extra, const LwoPoint& source)
{
    for (const LwoVertexMapRef& ref : source.m_maps) {
        const LwoVertexMap& map = *ref.m_map;
        if (map.m_dimension == 0) continue;
        const float value = map.GetValue(ref.m_index)[0];
        const int32_t kind = GetVertexMapKind(map);
        if (kind == 4) {
            point.m_extraMap = value;
            continue;
        }
        if (kind != 0) continue;
        if (ObjectLoadHelpersLightWaveSameNoCase(map.m_name, "grow") || ObjectLoadHelpersLightWaveSameNoCase(map.m_name, "backs") || ObjectLoadHelpersLightWaveSameNoCase(map.m_name, "rgow")
            || ObjectLoadHelpersLightWaveSameNoCase(map.m_name, "grow1"))
            extra.m_growValue = value;
        else if (ObjectLoadHelpersLightWaveSameNoCase(map.m_name, "hairspawn")) point.m_hairSpawn = value;
        else if (ObjectLoadHelpersLightWaveSameNoCase(map.m_name, "X")) point.m_x = value;
        else if (ObjectLoadHelpersLightWaveSameNoCase(map.m_name, "bounce") && value > 0.0f) point.m_extraBone = -1;
    }
}

void AddNeighbour(ObjectLoadTemporaryBuffers& scratch, LightWavePoint& point, LoadPoint* neighbour)
{
    for (PointNeighbour* n = point.m_neighbours; n; n = n->m_next)
        if (n->m_point == neighbour) return;
    PointNeighbour* node = scratch.AllocateNeighbour();
    node->m_point = neighbour;
    node->m_next = point.m_neighbours;
    point.m_neighbours = node;
}

float Weight(int i, float d)
{
    const float d2 = d * d, d3 = d2 * d;
    switch (i) {
    case 0:
        return -0.5f * d3 + d2 - 0.5f * d;
    case 1:
        return 1.5f * d3 - 2.5f * d2 + 1.0f;
    case 2:
        return -1.5f * d3 + 2.0f * d2 + 0.5f * d;
    default:
        return 0.5f * d3 - 0.5f * d2;
    }
}

float WeightDerivative(int i, float d)
{
    const float d2 = d * d;
    switch (i) {
    case 0:
        return -1.5f * d2 + 2.0f * d - 0.5f;
    case 1:
        return 4.5f * d2 - 5.0f * d;
    case 2:
        return -4.5f * d2 + 4.0f * d + 0.5f;
    default:
        return 1.5f * d2 - d;
    }
}

void EvaluateCurve(const CurveRecord& curve, float t, const Core::Matrix44& m, float out[3], bool derivative)
{
    out[0] = out[1] = out[2] = 0.0f;
    const uint32_t n = curve.m_numControlPoints;
    if (n < 4 || !curve.m_controlPoints) return;
    const float s = t * float(n - 3);
    const float e = std::trunc(s);
    const float d = s - e;
    const int64_t first = int64_t(e);
    for (int i = 0; i < 4; ++i) {
        const int64_t raw = (first + i) % int64_t(n);
        const float* p = &curve.m_controlPoints[size_t(raw < 0 ? raw + n : raw) * 3];
        const float w = derivative ? WeightDerivative(i, d) : Weight(i, d);
        for (int k = 0; k < 3; ++k) {
            const float transformed = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
            out[k] += transformed * w;
        }
    }
}
} // namespace

void EvaluateCurvePosition(const CurveRecord& curve, float t, const Core::Matrix44& transform, float out[3])
{
    EvaluateCurve(curve, t, transform, out, false);
}

void EvaluateCurveTangent(const CurveRecord& curve, float t, const Core::Matrix44& transform, float out[3])
{
    // Directions do not move with the translation.
    Core::Matrix44 linear = transform;
    linear.m[3][0] = linear.m[3][1] = linear.m[3][2] = 0.0f;
    EvaluateCurve(curve, t, linear, out, true);
    Normalise(out);
}

bool BuildCurves(CurveList& curves, const LwoLayer& lwLayer, const LwoPolygonChunk& chunk)
{
    const LwoPolygonList& list = lwLayer.m_polygons;
    constexpr uint32_t kSamples = CurveRecord::kSamples;
    Core::Matrix44 identity;
    identity.SetIdentity();
    std::vector<float> lengths(kSamples);
    for (uint32_t k = chunk.m_firstPolygon; k < chunk.m_firstPolygon + chunk.m_polygonCount; ++k) {
        const LwoPolygon& polygon = list.m_polygons[k];
        if (polygon.m_vertexCount < 4) continue;
        CurveRecord curve;
        curve.m_numControlPoints = polygon.m_vertexCount;
        curve.m_controlPoints.reset(new float[size_t(polygon.m_vertexCount) * 3]);
        for (uint32_t i = 0; i < polygon.m_vertexCount; ++i)
            std::memcpy(&curve.m_controlPoints[size_t(i) * 3],
                        lwLayer.m_points[list.m_vertices[polygon.m_firstVertex + i].m_point].m_position, 12);
        curves.m_numControlPoints += polygon.m_vertexCount;

        float previous[3], sample[3];
        EvaluateCurvePosition(curve, 0.0f, identity, previous);
        lengths[0] = 0.0f;
        for (uint32_t i = 1; i < kSamples; ++i) {
            EvaluateCurvePosition(curve, float(i) / kSamples, identity, sample);
            const float d[3] = {sample[0] - previous[0], sample[1] - previous[1], sample[2] - previous[2]};
            lengths[i] = lengths[i - 1] + std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            std::memcpy(previous, sample, 12);
        }
        const float total = lengths[kSamples - 1];
        if (total > 0.0f)
            for (float& length : lengths) length /= total;

        curve.m_parameters.reset(new float[kSamples]);
        float p = 0.0f;
        uint32_t i = 0;
        for (uint32_t j = 0; j < kSamples; ++j) {
            while (i < kSamples && uint32_t(lengths[i] * kSamples) < j) {
                ++i;
                p += 1.0f / kSamples;
            }
            curve.m_parameters[j] = p;
        }

        curve.m_upVectors.reset(new float[size_t(kSamples) * 3]);
        float up[3] = {0, 1, 0};
        for (uint32_t s = 0; s < kSamples; ++s) {
            float t[3];
            EvaluateCurveTangent(curve, float(s) / kSamples, identity, t);
            float side[3] = {up[1] * t[2] - up[2] * t[1], up[2] * t[0] - up[0] * t[2], up[0] * t[1] - up[1] * t[0]};
            Normalise(side);
            up[0] = t[1] * side[2] - t[2] * side[1];
            up[1] = t[2] * side[0] - t[0] * side[2];
            up[2] = t[0] * side[1] - t[1] * side[0];
            Normalise(up);
            std::memcpy(&curve.m_upVectors[size_t(s) * 3], up, 12);
        }
        curves.m_curves.push_back(std::move(curve));
    }
    for (const CurveRecord& curve : curves.m_curves)
        curves.m_controlPoints.insert(curves.m_controlPoints.end(), curve.m_controlPoints.get(),
                                      curve.m_controlPoints.get() + size_t(curve.m_numControlPoints) * 3);
    return !curves.m_curves.empty();
}

void ConvertLightWavePolygons(ObjectLayer* layer, PolygonList& list, const LwoObject& object, const LwoLayer& lwLayer,
                              const LwoPolygonChunk& chunk, LoadPoint* points, LightWavePoint* maps,
                              int32_t groupNumber, bool noWeld)
{
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!scratch || !layer) return;
    const LwoPolygonList& source = lwLayer.m_polygons;

    const LwoSurface* currentSurface = nullptr;
    bool first = true;
    Material* material = nullptr;
    int32_t materialSlot = -1;
    const LwoTexture* textures[4] = {nullptr, nullptr, nullptr, nullptr};
    uint32_t written = 0;
    uint32_t cornerOffset = 0;
    bool overflow = false;
    std::vector<LoadPoint*> corners;

    for (uint32_t k = chunk.m_firstPolygon; k < chunk.m_firstPolygon + chunk.m_polygonCount; ++k) {
        const LwoPolygon& polygon = source.m_polygons[k];
        const uint32_t n = polygon.m_vertexCount;
        if (n == 0) continue;
        if (first || polygon.m_surface != currentSurface) {
            first = false;
            currentSurface = polygon.m_surface;
            material = object.m_surfaces.empty() ? nullptr : layer->m_object->FindMaterialBySurface(currentSurface);
            materialSlot = -1;
            if (material) {
                materialSlot = 0;
                bool found = false;
                for (size_t i = 0; i < material->m_subMaterials.size() && !found; ++i)
                    if (material->m_subMaterials[i]->m_sourceSurface == currentSurface) {
                        materialSlot = int32_t(i);
                        found = true;
                    }
                Check(found, kObjectLoadHelpersLightWaveSource, "0");
                if (!material->m_subMaterials.empty())
                    layer->AddSubMaterial(material->m_subMaterials[size_t(materialSlot)]);
            }
            for (int ch = 0; ch < 4; ++ch) textures[ch] = GetChannelTexture(object, currentSurface, ch);
        }

        corners.clear();
        scratch->BeginPolygonCorners();
        for (uint32_t i = 0; i < n; ++i) {
            const LwoPolygonVertex& vertex = source.m_vertices[polygon.m_firstVertex + i];
            LoadPoint& point = points[vertex.m_point];
            LightWavePoint& extra = maps[vertex.m_point];
            VertexMapNode* const* pointMaps = extra.m_maps;
            corners.push_back(&point);
            PointCorner* corner = scratch->AddCorner(point);
            // Smoothing compares the polygon's first word (its tag) with
            // the instance's group, as it always has.
            corner->m_smoothingGroup = int32_t(polygon.m_tag);
            std::memcpy(corner->m_normal, vertex.m_normal, 12);
            CornerValues& values = scratch->GetCornerValues(point);
            for (float& component : values.m_colour) component = 1.0f;
            // The polygon's own map values of this corner, by kind; read
            // only here, while the corner is made.
            VertexMapNode* cornerMaps[7] = {};
            for (const LwoVertexMapRef& ref : vertex.m_maps) {
                if (ref.m_map->m_dimension == 0) continue;
                VertexMapNode* node = scratch->AllocateNode();
                const int32_t kind = GetVertexMapKind(*ref.m_map);
                *node = VertexMapNode{ref.m_map, ref.m_index, cornerMaps[kind]};
                cornerMaps[kind] = node;
            }

            if (extra.m_source) TakePointValues(point, extra, *static_cast<const LwoPoint*>(extra.m_source));
            uint32_t dimension = 0;
            for (int ch = 0; ch < 4; ++ch) {
                if (!textures[ch] || textures[ch]->m_projection != kUvProjection) continue;
                const float* uv = FindNamedValue(pointMaps[2], cornerMaps[2], textures[ch]->m_uvMap, dimension);
                if (uv && dimension >= 2) {
                    values.m_uv[ch][0] = uv[0];
                    values.m_uv[ch][1] = 1.0f - uv[1];
                }
            }
            if (currentSurface && !currentSurface->m_colourMap.empty()) {
                const float* colour =
                        FindNamedValue(pointMaps[1], cornerMaps[1], currentSurface->m_colourMap, dimension);
                if (colour)
                    for (uint32_t c = 0; c < std::min(dimension, 4u); ++c) values.m_colour[c] = colour[c];
            }
            if (currentSurface && !currentSurface->m_normalMap.empty()) {
                const float* normal =
                        FindNamedValue(pointMaps[5], cornerMaps[5], currentSurface->m_normalMap, dimension);
                if (normal && dimension >= 3) std::memcpy(corner->m_normal, normal, 12);
            }
        }
        for (uint32_t i = 0; i < n && n > 1; ++i) {
            LightWavePoint& extra = maps[corners[i] - points];
            AddNeighbour(*scratch, extra, corners[(i + 1) % n]);
            if (n != 2) AddNeighbour(*scratch, extra, corners[(i + n - 1) % n]);
        }
        if (n < 3) continue;

        for (uint32_t i = 1; i + 1 < n; ++i) {
            LoadPoint* fan[3] = {corners[0], corners[i], corners[i + 1]};
            for (int ch = 0; ch < 4; ++ch) {
                if (!textures[ch] || textures[ch]->m_projection == kUvProjection) continue;
                float uv[3][2];
                for (auto& pair : uv) pair[0] = pair[1] = 0.0f;
                ProjectTriangleUV(*textures[ch], fan[0]->m_position, fan[1]->m_position, fan[2]->m_position, uv[0],
                                  uv[1], uv[2]);
                for (int j = 0; j < 3; ++j) {
                    float* cornerUv = scratch->GetCornerValues(*fan[j]).m_uv[ch];
                    cornerUv[0] = uv[j][0];
                    cornerUv[1] = 1.0f - uv[j][1];
                }
            }
            ComputeTriangleTangents(fan[0], fan[1], fan[2]);
        }
        for (LoadPoint* point : corners) {
            Normalise(point->m_corners->m_tangent);
            Normalise(point->m_corners->m_bitangent);
        }

        LoadPolygon* out = nullptr;
        if (!BeginListPolygon(list, written, cornerOffset, n, out)) {
            overflow = true;
            continue;
        }
        out->m_material = material;
        out->m_materialSlot = materialSlot;
        for (uint32_t i = 0; i < n; ++i) {
            VertexInstance* instance = AddCornerInstance(*corners[i], groupNumber, polygon.m_smoothingGroup,
                                                         materialSlot, noWeld, int32_t(written));
            out->m_pointIndices[i] = int32_t(source.m_vertices[polygon.m_firstVertex + i].m_point);
            out->m_vertexIds[i] = instance->m_poolIndex;
        }
        cornerOffset += n;
        ++written;
    }
    if (overflow) Check(false, kObjectLoadHelpersLightWaveSource, "polyList.m_numPolygons >= numPolys", "error: polygon overflow");
    list.m_numPolygons = written;
}

} // namespace Tessarine::TessarineResource::ObjectLoadHelpers
