// The OBJ group conversion of the object load helpers.

#include "resource/LoadDiagnostics.h"
#include "resource/Material.h"
#include "resource/ObjFile.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/SubMaterial.h"

#include <cmath>
#include <cstring>

namespace Tessarine::TessarineResource::ObjectLoadHelpers {

namespace {
const char* const kObjectLoadHelpersObjSource = "ObjectLoadHelpers";

Material* FindGroupMaterial(const Object* object, const std::string& name)
{
    if (!object || object->m_materials.empty()) return nullptr;
    Material* found = nullptr;
    for (Material* material : object->m_materials)
        if (!material->m_subMaterials.empty() && material->m_subMaterials[0]->m_name == name) found = material;
    return found ? found : object->m_materials[0];
}
} // namespace

void ConvertOBJGroup(ObjectLayer* layer, PolygonList& list, const ObjFile& file, uint32_t groupIndex,
                     LoadPoint* points, uint32_t numPoints, bool noWeld, bool flipV, bool flipZ)
{
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!scratch || !layer || groupIndex >= file.m_groups.size()) return;
    const ObjGroup& group = file.m_groups[groupIndex];

    Material* material = FindGroupMaterial(layer->m_object, group.m_materialName);
    if (material && !material->m_subMaterials.empty()) layer->AddSubMaterial(material->m_subMaterials[0]);
    const int32_t materialSlot = 0;

    const uint32_t numAllocated = list.m_numPolygons;
    const uint32_t lastNormal = uint32_t(file.m_normals.size() / 3) - 1;
    const uint32_t lastTexture = uint32_t(file.m_textureCoords.size() / 2) - 1;
    uint32_t written = 0;
    uint32_t cornerOffset = 0;
    bool overflow = false;
    // The pieces of a face split by the reader share its normal, made once.
    auto split = file.m_splitFaces.begin();
    const auto splitEnd = file.m_splitFaces.end();

    for (uint32_t f = 0; f < group.m_faces.size(); ++f) {
        const ObjFace& face = group.m_faces[f];
        const uint32_t n = uint32_t(face.m_numCorners);
        if (n == 0 || uint64_t(uint32_t(face.m_firstCorner)) + n > file.m_corners.size()) continue;
        const ObjCorner* corners = file.m_corners.data() + face.m_firstCorner;
        bool inRange = true;
        for (uint32_t i = 0; i < n; ++i) inRange = inRange && uint32_t(corners[i].m_position) < numPoints;
        if (!inRange) continue;

        float faceNormal[3] = {0, 0, 0};
        while (split != splitEnd && (split->m_group < groupIndex ||
                                     (split->m_group == groupIndex && split->m_firstFace + split->m_numFaces <= f)))
            ++split;
        if (split != splitEnd && split->m_group == groupIndex && split->m_firstFace <= f) {
            // As the file has it; mirrored in z with the points.
            for (int k = 0; k < 3; ++k) faceNormal[k] = split->m_normal[k];
            if (flipZ) faceNormal[2] = -faceNormal[2];
        } else if (n > 2) {
            FaceNormal(points[corners[0].m_position].m_position, points[corners[1].m_position].m_position,
                       points[corners[2].m_position].m_position, flipZ, faceNormal);
        }

        scratch->BeginPolygonCorners();
        for (uint32_t i = 0; i < n; ++i) {
            const ObjCorner& c = corners[i];
            LoadPoint& point = points[c.m_position];
            PointCorner* corner = scratch->AddCorner(point);
            if (c.m_normal == 0) {
                for (int k = 0; k < 3; ++k) corner->m_normal[k] = faceNormal[k];
            } else {
                const uint32_t index = c.m_normal < 0 || uint32_t(c.m_normal) > lastNormal ? lastNormal : uint32_t(c.m_normal);
                for (int k = 0; k < 3; ++k) corner->m_normal[k] = file.m_normals[size_t(index) * 3 + k];
                UnitFileNormal(corner->m_normal);
                MirrorNormal(corner->m_normal, flipZ);
            }
            const uint32_t uvIndex = c.m_texture < 0 || uint32_t(c.m_texture) > lastTexture ? lastTexture : uint32_t(c.m_texture);
            CornerValues& values = scratch->GetCornerValues(point);
            values.m_uv[0][0] = file.m_textureCoords[size_t(uvIndex) * 2];
            // An OBJ's v runs up the picture, a texture's rows down it: the
            // picture shows as its author saw it, and "Flip UVs" turns it over.
            // A corner that names no coordinate keeps (0, 0).
            const float v = file.m_textureCoords[size_t(uvIndex) * 2 + 1];
            values.m_uv[0][1] = flipV || uvIndex == 0 ? v : 1.0f - v;
            for (float& component : values.m_colour) component = 1.0f;
        }
        if (n < 3) continue;

        for (uint32_t i = 1; i + 1 < n; ++i) {
            LoadPoint* fan[3] = {&points[corners[0].m_position], &points[corners[i].m_position],
                                 &points[corners[i + 1].m_position]};
            ComputeTriangleTangents(fan[0], fan[1], fan[2]);
            for (LoadPoint* point : fan) {
                Normalise(point->m_corners->m_tangent);
                Normalise(point->m_corners->m_bitangent);
            }
        }

        // The list was sized by the group's faces and corners; a face that
        // does not fit is left out.
        LoadPolygon* polygon = nullptr;
        if (!BeginListPolygon(list, written, cornerOffset, n, polygon)) {
            overflow = true;
            continue;
        }
        polygon->m_material = material;
        polygon->m_materialSlot = materialSlot;
        for (uint32_t i = 0; i < n; ++i) {
            const ObjCorner& c = corners[MirroredCorner(i, n, flipZ)];
            VertexInstance* instance =
                AddCornerInstance(points[c.m_position], int32_t(groupIndex), 1, materialSlot, noWeld, int32_t(written));
            polygon->m_pointIndices[i] = c.m_position;
            polygon->m_vertexIds[i] = instance->m_poolIndex;
        }
        cornerOffset += n;
        ++written;
    }
    if (overflow || written > numAllocated) Check(false, kObjectLoadHelpersObjSource, "polyList.m_numPolygons >= numPolys", "error: polygon overflow");
    list.m_numPolygons = written;
}

} // namespace Tessarine::TessarineResource::ObjectLoadHelpers
