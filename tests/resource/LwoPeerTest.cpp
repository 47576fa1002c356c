// The LightWave objects of Debian's assimp-testmodels read by our reader and
// by assimp: polygons, triangles and positions compared.

#include "AssimpExport.h"
#include "RecordingHandler.h"

#include "resource/Mesh.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace TessTest;

// Each listed file is read twice, once through assimp by Export and once through the engine's own
// handler by Load, and the two summaries are compared. Load boils the object down to counts and
// sets, so vertex order and the way corners are shared or split do not affect the result.
// Positions need one more step, because assimp's z axis points the other way and its set is
// mirrored first.
const std::string kModels = "/usr/share/assimp/models/";

// Holds plain copies only, so it stays valid after Load has released the object and the handler.
// With loaded false the counts are zero and the sets empty.
struct Ours {
    bool loaded = false;
    std::set<Triple> usedPositions;
    size_t polygons = 0;
    size_t triangles = 0;
    size_t layers = 0;
    std::set<std::string> materials; // without the file-name prefix
};

Ours Load(const std::string& file)
{
    Ours out;
    RecordingHandler* handler = new RecordingHandler();
    Object* object = handler->LoadObject(file);
    if (object) {
        out.loaded = true;
        out.layers = object->m_layers.size();
        for (const auto& layer : object->m_layers) {
            for (const auto& mesh : layer->m_meshes) {
                // The name is cut after its first dot, so "ship.Body" gives "Body". A name without
                // a dot stays whole, because npos + 1 wraps to 0.
                const std::string& name = mesh->m_material->m_subMaterials[0]->m_name;
                out.materials.insert(name.substr(name.find('.') + 1));
                // Only level 0 is counted, summed over the meshes of every layer.
                for (const auto& geometry : mesh->m_levels[0]->m_geometries) {
                    out.polygons += geometry->m_numPolygons;
                    out.triangles += geometry->m_numTriangles;
                }
            }
            const Tessarine::Platform::Os::UnzeroedVector<int32_t> none;
            // Going through the polygon indices leaves out points that no polygon uses. A layer
            // without polygon data loops over the empty vector.
            for (int32_t point : layer->m_polygonData ? layer->m_polygonData->m_pointIndices : none) {
                const PointSkinRecord& skin = layer->m_pointSkin[size_t(point)];
                out.usedPositions.insert({{skin.m_position[0], skin.m_position[1], skin.m_position[2]}});
            }
        }
        // The object is released before the handler that loaded it, and the handler is released
        // even when loading failed.
        object->Release();
    }
    handler->Release();
    return out;
}

TEST(LwoPeerTest, AssimpTestModelsReadAlike)
{
    TessTest::LogCapture log(true);
    const char* const files[] = {
            "LWO/LWO2/MappingModes/earth_cylindrical_x.lwo",
            "LWO/LWO2/MappingModes/earth_cylindrical_x_scale_222_wrap_21.lwo",
            "LWO/LWO2/MappingModes/earth_cylindrical_y.lwo",
            "LWO/LWO2/MappingModes/earth_cylindrical_y_scale_111.lwo",
            "LWO/LWO2/MappingModes/earth_cylindrical_y_scale_111_wrap_21.lwo",
            "LWO/LWO2/MappingModes/earth_cylindrical_z.lwo",
            "LWO/LWO2/MappingModes/earth_planar_x.lwo",
            "LWO/LWO2/MappingModes/earth_planar_y.lwo",
            "LWO/LWO2/MappingModes/earth_planar_z.lwo",
            "LWO/LWO2/MappingModes/earth_planar_z_scale_111.lwo",
            "LWO/LWO2/MappingModes/earth_spherical_x.lwo",
            "LWO/LWO2/MappingModes/earth_spherical_x_scale_222_wrap_22.lwo",
            "LWO/LWO2/MappingModes/earth_spherical_y.lwo",
            "LWO/LWO2/MappingModes/earth_spherical_z.lwo",
            "LWO/LWO2/MappingModes/earth_spherical_z_wrap_22.lwo",
            "LWO/LWO2/MappingModes/earth_uv_cylindrical_y.lwo",
            "LWO/LWO2/ModoExport_vertNormals.lwo",
            "LWO/LWO2/Subdivision.lwo",
            "LWO/LWO2/UglyVertexColors.lwo",
            "LWO/LWO2/box_2uv_1unused.lwo",
            "LWO/LWO2/box_2vc_1unused.lwo",
            "LWO/LWO2/boxuv.lwo",
            "LWO/LWO2/concave_polygon.lwo",
            "LWO/LWO2/concave_self_intersecting.lwo",
            "LWO/LWO2/hierarchy.lwo",
            "LWO/LWO2/hierarchy_smoothed.lwo",
            "LWO/LWO2/nonplanar_polygon.lwo",
            "LWO/LWO2/shader_test/CellShader.lwo",
            "LWO/LWO2/shader_test/SuperCellShader.lwo",
            "LWO/LWO2/shader_test/fastFresnel.lwo",
            "LWO/LWO2/shader_test/realFresnel.lwo",
            "LWO/LWO2/sphere_with_gradient.lwo",
            "LWO/LWO2/sphere_with_mat_gloss_10pc.lwo",
            "LWO/LWO2/transparency.lwo",
            "LWO/LWO2/uvtest.lwo",
            "LWS/simple_cube.lwo",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        TempFolder folder;
        const AssimpExport theirs = Export(kModels + file, folder);
        const Ours ours = Load(kModels + file);
        // A failed load ends the whole test here, while the comparisons below only record a
        // failure and go on to the next file.
        ASSERT_TRUE(theirs.loaded);
        ASSERT_TRUE(ours.loaded);
        EXPECT_EQ(ours.polygons, theirs.polygons);
        EXPECT_EQ(ours.triangles, theirs.triangles);
        EXPECT_EQ(ours.materials, theirs.materials);
        // assimp turns LightWave's left-handed space into a right-handed one.
        std::set<Triple> mirrored;
        // Set elements are const, so each triple is copied, changed and put into a new set: (1, 2,
        // 3) becomes (1, 2, -3).
        for (Triple t : theirs.positions) {
            t.v[2] = -t.v[2];
            mirrored.insert(t);
        }
        EXPECT_TRUE(SamePositions(ours.usedPositions, mirrored));
    }
}

} // namespace
