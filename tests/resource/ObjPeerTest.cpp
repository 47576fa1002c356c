// The OBJ files of Debian's assimp-testmodels read by our reader and by
// assimp: polygons, positions, bounds and material names compared.

#include "AssimpExport.h"
#include "RecordingHandler.h"

#include "resource/Mesh.h"
#include "resource/ObjFile.h"

#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

namespace {

using namespace TessTest;

const std::string kObjModels = "/usr/share/assimp/models/";

struct OursLoaded {
    bool loaded = false;
    std::set<Triple> usedPositions;
    size_t polygons = 0;
    size_t triangles = 0;
    std::set<std::string> materials;
    float min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
};

OursLoaded LoadOurs(const std::string& file)
{
    OursLoaded out;
    RecordingHandler* handler = new RecordingHandler();
    Object* object = handler->LoadObject(file);
    if (object) {
        out.loaded = true;
        const ObjectLayer& layer = *object->m_layers[0];
        for (int k = 0; k < 3; ++k) {
            out.min[k] = layer.m_boundsMin[k];
            out.max[k] = layer.m_boundsMax[k];
        }
        for (const auto& mesh : layer.m_meshes) {
            out.materials.insert(mesh->m_material->m_subMaterials[0]->m_name);
            for (const auto& geometry : mesh->m_levels[0]->m_geometries) {
                out.polygons += geometry->m_numPolygons;
                out.triangles += geometry->m_numTriangles;
            }
        }
        const Tessarine::Platform::Os::UnzeroedVector<int32_t> none;
        for (int32_t point : layer.m_polygonData ? layer.m_polygonData->m_pointIndices : none) {
            const PointSkinRecord& skin = layer.m_pointSkin[size_t(point)];
            out.usedPositions.insert({{skin.m_position[0], skin.m_position[1], skin.m_position[2]}});
        }
        object->Release();
    }
    handler->Release();
    return out;
}

// Differences by design, not compared:
// - material names, in five files: the engine keeps the spaces around a
//   name (box_mat_with_spaces, space_in_material_name) and an empty name
//   (empty_mat), and a "g" line starts again from "DefaultMaterial"
//   (regr01, regr_3429812); assimp trims names, names an empty one
//   "DefaultMaterial" and carries the material over to later groups. Both
//   give each face the "usemtl" line before it, under "o", "g" or neither;
// - lines ("l") and points ("p") are not polygons here: their positions are
//   compared with the file's positions instead;
// - malformed.obj: assimp refuses the file for its out-of-range indices; the
//   engine leaves those faces out and keeps the others (including the one
//   with a relative index);
// - box_UTF16BE.obj: assimp exports an empty scene; the engine finds no
//   positions and refuses the file.
TEST(ObjPeerTest, AssimpTestModelsReadAlike)
{
    TessTest::LogCapture log(true);
    enum Compare { kAll, kNotMaterials, kLinesOrPoints, kOnlyOursLoads, kOnlyAssimpLoads };
    struct Case {
        const char* file;
        Compare compare;
    };
    const Case cases[] = {
        {"OBJ/box.obj", kAll},
        {"OBJ/box_without_lineending.obj", kAll},
        {"OBJ/box_longline.obj", kAll},
        {"OBJ/box_mat_with_spaces.obj", kNotMaterials},
        {"OBJ/number_formats.obj", kAll},
        {"OBJ/multiple_spaces.obj", kAll},
        {"OBJ/testline.obj", kLinesOrPoints},
        {"OBJ/testpoints.obj", kLinesOrPoints},
        {"OBJ/testmixed.obj", kAll},
        {"OBJ/point_cloud.obj", kAll},
        {"OBJ/cube_usemtl.obj", kAll},
        {"OBJ/cube_mtllib_after_g.obj", kAll},
        {"OBJ/cube_with_vertexcolors.obj", kAll},
        {"OBJ/cube_with_vertexcolors_uni.obj", kAll},
        {"OBJ/space_in_material_name.obj", kNotMaterials},
        {"OBJ/concave_polygon.obj", kAll},
        {"OBJ/empty_mat.obj", kNotMaterials},
        {"OBJ/regr01.obj", kNotMaterials},
        {"OBJ/regr_3429812.obj", kNotMaterials},
        {"OBJ/spider.obj", kAll},
        {"OBJ/WusonOBJ.obj", kAll},
        {"OBJ/box_UTF16BE.obj", kOnlyAssimpLoads},
        {"invalid/empty.obj", kAll},
        {"invalid/malformed.obj", kOnlyOursLoads},
        {"invalid/malformed2.obj", kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        const AssimpExport theirs = Export(kObjModels + c.file, folder);
        const OursLoaded ours = LoadOurs(kObjModels + c.file);
        if (c.compare == kOnlyOursLoads || c.compare == kOnlyAssimpLoads) {
            EXPECT_EQ(ours.loaded, c.compare == kOnlyOursLoads);
            EXPECT_TRUE(theirs.positions.empty());
            continue;
        }
        ASSERT_EQ(ours.loaded, theirs.loaded);
        EXPECT_EQ(ours.polygons, theirs.polygons);
        EXPECT_EQ(ours.triangles, theirs.triangles);
        if (c.compare == kLinesOrPoints) {
            ObjFile file;
            ASSERT_TRUE(file.Load(kObjModels + c.file));
            std::set<Triple> positions;
            for (uint32_t i = 0; i < file.GetNumPositions(); ++i)
                positions.insert({{file.m_positions[3 * i], file.m_positions[3 * i + 1], file.m_positions[3 * i + 2]}});
            EXPECT_TRUE(SamePositions(positions, theirs.positions));
            continue;
        }
        EXPECT_TRUE(SamePositions(ours.usedPositions, theirs.positions));
        if (c.compare == kAll) {
            EXPECT_EQ(ours.materials, theirs.materials);
        }
    }
}

} // namespace
