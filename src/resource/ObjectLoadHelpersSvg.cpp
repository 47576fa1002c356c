// The SVG triangle conversion of the object load helpers.

#include "resource/LoadDiagnostics.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/SVGLoader.h"
#include "resource/SubMaterial.h"

#include <cmath>
#include <cstring>

namespace Tessarine::TessarineResource::ObjectLoadHelpers {

namespace {
// Turns the triangles of a loaded SVG into list polygons, with flat normals and the colour of
// their shape range. Each triangle first gets three fresh corners in the shared scratch store,
// then tangents, and last a polygon whose vertex ids come from the corner instances. The scratch
// store must already exist, as it is looked up here and not acquired.
const char* const kObjectLoadHelpersSvgSource = "ObjectLoadHelpers";
} // namespace

void ConvertSVGTriangles(ObjectLayer* layer, PolygonList& list, const SVGLoader& loader, LoadPoint* points,
                         uint32_t numPoints, bool noWeld, bool flip)
{
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!scratch || !layer) return;

    Material* material = nullptr;
    int32_t materialSlot = -1;
    if (layer->m_object && !layer->m_object->m_materials.empty()) {
        material = layer->m_object->m_materials[0];
        materialSlot = 0;
        if (!material->m_subMaterials.empty()) layer->AddSubMaterial(material->m_subMaterials[0]);
    }

    // On entry the count is the room in the list; at the end it is replaced by the number of
    // polygons written.
    const uint32_t numAllocated = list.m_numPolygons;
    uint32_t written = 0;
    bool overflow = false;
    for (int32_t r = 0; r < loader.m_shapeRanges.GetCount(); ++r) {
        const SVGShapeRange& range = loader.m_shapeRanges[r];
        for (int32_t i = 0; i < range.m_triangleCount; ++i) {
            const int32_t t = range.m_firstTriangle + i;
            if (t < 0 || t >= loader.m_triangles.GetCount()) continue;
            const SVGTriangle& triangle = loader.m_triangles[t];
            bool inRange = true;
            for (int32_t index : triangle.indices) inRange = inRange && index >= 0 && uint32_t(index) < numPoints;
            if (!inRange) continue;

            LoadPoint* corners[3];
            // Drops the previous triangle's corner values, so the store holds those of one
            // triangle at a time.
            scratch->BeginPolygonCorners();
            for (int k = 0; k < 3; ++k) {
                LoadPoint& point = points[triangle.indices[k]];
                PointCorner* corner = scratch->AddCorner(point);
                corner->m_normal[2] = flip ? -1.0f : 1.0f;
                // Valid only until the next AddCorner, which may grow the array it points into.
                float* colour = scratch->GetCornerValues(point).m_colour;
                colour[0] = range.m_colour[0];
                colour[1] = range.m_colour[1];
                colour[2] = range.m_colour[2];
                colour[3] = range.m_alpha;
                corners[k] = &point;
            }
            // Needs all three corners in place, since it writes to each point's most recent one.
            // It writes nothing when two indices name the same point.
            ComputeTriangleTangents(corners[0], corners[1], corners[2]);
            for (LoadPoint* point : corners) {
                Normalise(point->m_corners->m_tangent);
                Normalise(point->m_corners->m_bitangent);
            }

            LoadPolygon* polygon = nullptr;
            // Polygon 2 starts at corner 6. A refused polygon only sets the flag, so the failure
            // is reported once after the loop.
            if (!BeginListPolygon(list, written, written * 3, 3, polygon)) {
                overflow = true;
                continue;
            }
            polygon->m_material = material;
            polygon->m_materialSlot = materialSlot;
            for (int k = 0; k < 3; ++k) {
                VertexInstance* instance =
                    AddCornerInstance(*corners[k], 0, 1, materialSlot, noWeld, int32_t(written));
                polygon->m_pointIndices[k] = triangle.indices[k];
                polygon->m_vertexIds[k] = instance->m_poolIndex;
            }
            // Advances only for stored polygons, so skipped triangles leave no gaps in the list.
            ++written;
        }
    }
    if (overflow || written > numAllocated) Check(false, kObjectLoadHelpersSvgSource, "polyList.m_numPolygons >= numPolys", "error: polygon overflow");
    list.m_numPolygons = written;
}

} // namespace Tessarine::TessarineResource::ObjectLoadHelpers
