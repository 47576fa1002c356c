/*
 * Flattens a polygon layer or a plain indexed mesh into parallel arrays of positions, corner
 * indices, texture coordinates and surface numbers, then packs them into the byte layouts the GPU
 * buffers take. Triangulate or Assign fills the arrays, starting from an empty object; the Make
 * functions only read them. A rejected polygon or triangle adds to no array, so the per-triangle
 * arrays stay in step. The record makers read an empty optional array as zeros.
 */
#include "fwd/raytrace/LayerTriangles.h"

#include "core/math/Matrix44.h"
#include "core/system/LogMessage.h"
#include "d3d11/ConstantBuffer.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/render/DrawCallBatch.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "resource/ObjectLayer.h"
#include "resource/SubMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// A zero vector is left as it is, so degenerate edges give a zero normal instead of a division by
// zero.
void LayerTrianglesNormalise(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (int a = 0; a < 3; ++a) v[a] /= length;
}

} // namespace

void LayerTriangles::Triangulate(const TessarineResource::ObjectLayer* layer, const Core::Matrix44& m, const char* source)
{
    *this = LayerTriangles();
    // The reset above comes first, so a null layer leaves an empty object and not the last layer's
    // triangles.
    if (!layer) return;
    const size_t points = layer->m_pointSkin.size();
    m_positions.resize(points * 3);
    m_vertexNormals.resize(points * 3);
    for (size_t i = 0; i < points; ++i) {
        const float* p = layer->m_pointSkin[i].m_position;
        for (int c = 0; c < 3; ++c) {
            // Row 3 of the matrix holds the translation. The normals below are copied as stored,
            // without the matrix.
            m_positions[i * 3 + c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
            m_vertexNormals[i * 3 + c] = layer->m_pointSkin[i].m_normal[c];
        }
    }
    if (!layer->m_polygonData) return;
    const TessarineResource::LayerPolygonData& data = *layer->m_polygonData;
    const size_t corners = data.m_pointIndices.size();
    bool refused = false;
    for (const auto& polygon : data.m_polygons) {
        // A negative corner count becomes 0 here, before the cast to an unsigned size, and the
        // next test drops it.
        const size_t first = polygon.m_firstCorner, n = size_t(std::max(polygon.m_numCorners, 0));
        if (n < 3) continue;
        // The corner range is checked before the loop reads the point indices, and the loop stops
        // at the first bad one.
        bool valid = first + n <= corners;
        for (size_t k = 0; valid && k < n; ++k)
            valid = data.m_pointIndices[first + k] >= 0 && size_t(data.m_pointIndices[first + k]) < points;
        if (!valid) {
            if (!refused) TESS_LOG(2, source, "polygon corners") << "a polygon names corners or points the layer lacks; it is left out";
            refused = true;
            continue;
        }
        // A linear search numbers surfaces by first appearance: polygons with surfaces A, B, A get
        // 0, 1, 0. A null surface takes a number too, and its material record stays zero.
        auto surface = std::find(m_surfaces.begin(), m_surfaces.end(), polygon.m_subMaterial);
        if (surface == m_surfaces.end()) surface = m_surfaces.insert(m_surfaces.end(), polygon.m_subMaterial);
        const uint32_t surfaceIndex = uint32_t(surface - m_surfaces.begin());
        // A polygon of n corners gives n - 2 triangles around its first corner. With first = 8 and
        // n = 4 they are (8, 9, 10) and (8, 10, 11).
        for (size_t k = 2; k < n; ++k) {
            const size_t c[3] = {first, first + k - 1, first + k};
            for (size_t j = 0; j < 3; ++j) {
                m_indices.push_back(uint32_t(data.m_pointIndices[c[j]]));
                // Corners without coordinates still push two zeros, because MakeRecord finds a
                // triangle's six floats by its number.
                const float* uv = data.CornerUv(0, c[j]);
                m_uvs.push_back(uv ? uv[0] : 0.0f);
                m_uvs.push_back(uv ? uv[1] : 0.0f);
            }
            m_surfaceIndices.push_back(surfaceIndex);
        }
    }
}

void LayerTriangles::Assign(const float* positions, uint32_t vertexCount, const uint32_t* indices,
                            uint32_t triangleCount, const char* source)
{
    *this = LayerTriangles();
    m_positions.assign(positions, positions + size_t(vertexCount) * 3);
    m_indices.reserve(size_t(triangleCount) * 3);
    for (uint32_t t = 0; t < triangleCount; ++t) {
        // Later triangles move down to fill the gap of a rejected one, so triangle numbers can
        // differ from those of the input.
        if (indices[t * 3] >= vertexCount || indices[t * 3 + 1] >= vertexCount || indices[t * 3 + 2] >= vertexCount) {
            TESS_LOG(2, source, "indices") << "a triangle names a vertex past " << vertexCount << "; it is left out";
            continue;
        }
        m_indices.insert(m_indices.end(), indices + t * 3, indices + t * 3 + 3);
    }
    // Normals, texture coordinates and surface indices stay empty: all zero.
    m_surfaces.assign(1, nullptr);
}

LayerTriangles::GpuTriangle LayerTriangles::MakeRecord(uint32_t t) const
{
    GpuTriangle r;
    const float* v[3] = {Corner(t, 0), Corner(t, 1), Corner(t, 2)};
    float e1n[3], e2n[3];
    for (int a = 0; a < 3; ++a) {
        r.m_v0[a] = v[0][a];
        // The record keeps the full edges, while the copies are normalised for the cross product.
        // Edges (2, 0, 0) and (0, 3, 0) give the normal (0, 0, 1).
        r.m_e1[a] = e1n[a] = v[1][a] - v[0][a];
        r.m_e2[a] = e2n[a] = v[2][a] - v[0][a];
    }
    LayerTrianglesNormalise(e1n);
    LayerTrianglesNormalise(e2n);
    r.m_normal[0] = e1n[1] * e2n[2] - e1n[2] * e2n[1];
    r.m_normal[1] = e1n[2] * e2n[0] - e1n[0] * e2n[2];
    r.m_normal[2] = e1n[0] * e2n[1] - e1n[1] * e2n[0];
    LayerTrianglesNormalise(r.m_normal);
    // The whole group of six must be present: triangle 2 needs 2 * 6 + 6 = 18 floats.
    if (m_uvs.size() >= size_t(t) * 6 + 6)
        std::memcpy(r.m_uv, &m_uvs[size_t(t) * 6], sizeof(r.m_uv));
    else
        std::memset(r.m_uv, 0, sizeof(r.m_uv));
    r.m_surfaceIndex = t < m_surfaceIndices.size() ? m_surfaceIndices[t] : 0;
    r.m_leafIndex = -1;
    return r;
}

std::vector<LayerTriangles::GpuVertex> LayerTriangles::MakeVertexRecords() const
{
    std::vector<GpuVertex> vertices(m_positions.size() / 3);
    for (size_t i = 0; i < vertices.size(); ++i) {
        std::memcpy(vertices[i].m_position, &m_positions[i * 3], 12);
        if (m_vertexNormals.size() >= i * 3 + 3)
            std::memcpy(vertices[i].m_normal, &m_vertexNormals[i * 3], 12);
        else
            std::memset(vertices[i].m_normal, 0, 12);
    }
    return vertices;
}

std::vector<uint8_t> LayerTriangles::MakeMaterialRecords() const
{
    std::vector<uint8_t> bytes(kMaterialBufferSize, 0);
    // 32 records of 144 bytes fill the 4,608 bytes exactly; surfaces past the 32nd get no record.
    for (size_t i = 0; i < std::min<size_t>(m_surfaces.size(), kMaxMaterialRecords); ++i) {
        if (!m_surfaces[i]) continue;
        MaterialShadingState material;
        ConvertMaterial(m_surfaces[i]->m_currentState, material);
        ShaderShared::MaterialProperties record;
        DrawCallBatch(material).WriteRecord(record);
        std::memcpy(&bytes[i * sizeof(record)], &record, sizeof(record));
    }
    return bytes;
}

D3D11::ConstantBuffer* LayerTriangles::MakeMaterialBuffer() const
{
    // The caller owns the returned buffer; the failure path below releases it before returning
    // null.
    auto* buffer = new D3D11::ConstantBuffer();
    if (!buffer->Create(kMaterialBufferSize)) {
        buffer->Release();
        return nullptr;
    }
    if (void* data = buffer->Lock()) {
        const std::vector<uint8_t> bytes = MakeMaterialRecords();
        std::memcpy(data, bytes.data(), bytes.size());
        buffer->Unlock();
    }
    return buffer;
}

} // namespace Tessarine::Fwd
