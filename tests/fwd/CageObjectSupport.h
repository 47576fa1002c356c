#pragma once
// Flat cages of polygons for deformer tests, and a cage made into a loaded
// object of one layer through the loader handler.

#include "ObjectDeformReference.h"

#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "resource/Object.h"
#include "resource/SubMaterial.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace TessTest {

using Handler = Tessarine::Fwd::ObjectLoaderHandler;

struct Cage {
    std::vector<DeformReference::F3> points;
    std::vector<std::vector<uint32_t>> polygons;

    uint32_t AddPoint(const DeformReference::F3& p)
    {
        points.push_back(p);
        return uint32_t(points.size() - 1);
    }
    // An axis-aligned square (or rectangle) in the plane z = 0.
    void AddRectangle(float x0, float y0, float x1, float y1)
    {
        const uint32_t a = AddPoint({x0, y0, 0}), b = AddPoint({x1, y0, 0}), c = AddPoint({x1, y1, 0}),
                       d = AddPoint({x0, y1, 0});
        polygons.push_back({a, b, c, d});
    }
};

// A grid of w x h unit quads in the plane z = 0, sharing its points.
inline Cage Grid(uint32_t w, uint32_t h)
{
    Cage cage;
    for (uint32_t y = 0; y <= h; ++y)
        for (uint32_t x = 0; x <= w; ++x) cage.AddPoint({float(x), float(y), 0});
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t a = y * (w + 1) + x;
            cage.polygons.push_back({a, a + 1, a + w + 2, a + w + 1});
        }
    return cage;
}

// The cage as a loaded object of one layer.
struct CageObject {
    CageObject(Handler& handler, const Cage& cage)
    {
        object = handler.CreateObject();
        layer = static_cast<Tessarine::Fwd::ObjectLayer*>(handler.CreateObjectLayer(object));
        surface = handler.CreateSubMaterial();
        surface->SetDefault(&handler);
        layer->m_pointSkin.resize(cage.points.size());
        for (size_t i = 0; i < cage.points.size(); ++i) {
            layer->m_pointSkin[i].SetDefaults();
            std::memcpy(layer->m_pointSkin[i].m_position, cage.points[i].data(), 12);
            layer->m_pointSkin[i].m_normal[2] = 1.0f; // the cages lie in z = 0, turning counter-clockwise
        }
        auto data = std::make_unique<Tessarine::TessarineResource::LayerPolygonData>();
        for (const auto& polygon : cage.polygons) {
            data->m_polygons.push_back({int32_t(polygon.size()), surface, uint32_t(data->m_pointIndices.size())});
            for (uint32_t p : polygon) {
                data->m_pointIndices.push_back(int32_t(p));
                data->m_uv0.insert(data->m_uv0.end(), {0.0f, 0.0f});
            }
        }
        layer->m_numPoints = int32_t(cage.points.size());
        layer->SetPolygonData(std::move(data));
        object->AddLayer(layer);
        layer->Finish();
        // The bounds of the points (a layer without render meshes has none).
        for (int k = 0; k < 3; ++k) {
            layer->m_boundsMin[k] = layer->m_boundsMax[k] = cage.points[0][size_t(k)];
            for (const auto& p : cage.points) {
                layer->m_boundsMin[k] = std::min(layer->m_boundsMin[k], p[size_t(k)]);
                layer->m_boundsMax[k] = std::max(layer->m_boundsMax[k], p[size_t(k)]);
            }
        }
    }
    ~CageObject()
    {
        surface->Release();
        object->Release();
    }
    Tessarine::TessarineResource::Object* object = nullptr;
    Tessarine::Fwd::ObjectLayer* layer = nullptr;
    Tessarine::TessarineResource::SubMaterial* surface = nullptr;
};

} // namespace TessTest
