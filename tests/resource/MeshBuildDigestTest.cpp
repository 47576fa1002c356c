// The whole build of an object, folded into one 64-bit digest per case and
// checked against the digests of the builder as it stood before its scratch
// records were made smaller: every vertex stream byte, index, corner,
// polygon size, bound, palette, the retained polygon data and the point skin
// records. A change of vertex order, a normal off by one bit or a tangent
// summed in another order all show (the concave polygons of "polygons" and
// "concave_polygon" have the digests of their ears, no longer of their
// fans; the OBJ cases with texture coordinates those of their v turned down
// the picture, "Flip UVs" keeping the file's). Cases: hand-written OBJ edge cases under
// the import options, and some of Debian's assimp test models (OBJ and
// LightWave, whose readers share the builder).

#include "RecordingHandler.h"

#include "resource/Mesh.h"
#include "resource/ObjectLoadHelpers.h"

#include "support/CornerValues.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace TessTest;

class Digest {
public:
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) m_value = (m_value ^ bytes[i]) * 1099511628211ull;
    }
    template <typename T>
    void Value(const T& value) { Bytes(&value, sizeof(value)); }
    template <typename T, typename Allocator>
    void Vector(const std::vector<T, Allocator>& values)
    {
        Value(uint64_t(values.size()));
        if (!values.empty()) Bytes(values.data(), values.size() * sizeof(T));
    }
    void Text(const std::string& text)
    {
        Value(uint64_t(text.size()));
        Bytes(text.data(), text.size());
    }
    uint64_t m_value = 14695981039346656037ull;
};

std::string SubMaterialName(const SubMaterial* subMaterial) { return subMaterial ? subMaterial->m_name : "-"; }

uint64_t DigestObject(const Object& object)
{
    Digest d;
    d.Value(uint64_t(object.m_layers.size()));
    for (const auto& layer : object.m_layers) {
        d.Value(layer->m_numPoints);
        d.Value(uint64_t(layer->m_meshes.size()));
        for (const auto& mesh : layer->m_meshes) {
            d.Text(mesh->m_material && !mesh->m_material->m_subMaterials.empty()
                       ? SubMaterialName(mesh->m_material->m_subMaterials[0])
                       : "-");
            d.Value(mesh->m_boundsMin);
            d.Value(mesh->m_boundsMax);
            d.Value(mesh->m_growTimeRange);
            d.Value(uint64_t(mesh->m_boneReferences.size()));
            for (const MeshBoneReference& bone : mesh->m_boneReferences) d.Text(bone.m_weightMapName);
            d.Value(mesh->GetNumSubdivisionLevels());
            for (const auto& level : mesh->m_levels) {
                d.Value(uint64_t(level->m_geometries.size()));
                for (const auto& geometry : level->m_geometries) {
                    d.Value(geometry->m_numVertices);
                    d.Value(geometry->m_numTriangles);
                    d.Value(geometry->m_firstTriangle);
                    d.Value(geometry->m_vertexBase);
                    d.Value(geometry->m_numPolygons);
                    d.Value(geometry->m_numCorners);
                    d.Vector(geometry->m_corners);
                    d.Vector(geometry->m_polygonSizes);
                    d.Vector(geometry->m_bonePalette);
                    const auto* indices = static_cast<const CpuIndexBuffer*>(geometry->GetIndexBuffer());
                    d.Vector(indices ? indices->Indices() : std::vector<uint32_t>());
                    for (uint32_t slot = 0; slot < MeshGeometry::kNumStreamTypes; ++slot) {
                        const auto* stream = static_cast<const CpuVertexBuffer*>(geometry->GetStream(slot));
                        d.Value(slot);
                        d.Value(stream ? stream->m_count * stream->m_stride : ~0u);
                        if (stream) d.Bytes(&stream->At<uint8_t>(0), size_t(stream->m_count) * stream->m_stride);
                    }
                }
            }
        }
        if (const LayerPolygonData* data = layer->m_polygonData.get()) {
            d.Value(uint64_t(data->m_polygons.size()));
            for (const auto& polygon : data->m_polygons) {
                d.Value(polygon.m_numCorners);
                d.Value(polygon.m_firstCorner);
                d.Text(SubMaterialName(polygon.m_subMaterial));
            }
            d.Vector(data->m_pointIndices);
            // The values as the layer's readers see them, a corner at a time.
            d.Vector(PerCornerValues(*data, data->m_uv0, 2));
            for (const auto& channel : data->m_uv) d.Vector(PerCornerValues(*data, channel, 2));
            d.Vector(PerCornerValues(*data, data->m_normals, 3));
            d.Vector(PerCornerValues(*data, data->m_tangents, 4));
        }
        d.Value(uint64_t(layer->m_pointSkin.size()));
        if (!layer->m_pointSkin.empty())
            d.Bytes(layer->m_pointSkin.data(), layer->m_pointSkin.size() * sizeof(PointSkinRecord));
    }
    return d.m_value;
}

struct Options {
    bool unweld = false;
    bool edgeQuads = false;
    bool flipZ = false;
    bool flipUVs = false;
};

uint64_t BuildDigest(const std::string& path, const Options& options)
{
    RecordingHandler* handler = new RecordingHandler();
    handler->m_properties.m_unweldVertices = options.unweld;
    handler->m_properties.m_convertEdgesToQuads = options.edgeQuads;
    handler->m_properties.m_flipZAxis = options.flipZ;
    handler->m_properties.m_flipUVs = options.flipUVs;
    Object* object = handler->LoadObject(path);
    const uint64_t digest = object ? DigestObject(*object) : 0;
    if (object) object->Release();
    handler->Release();
    return digest;
}

// Hand-written OBJ edge cases.
const char* const kSharedNormals = "v 0 0 0\nv 1 0 0\nv 1 1 0.2\nv 0 1 0\nv 0.5 0.5 0.6\n"
                                   "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 0.5\n"
                                   "f 1/1 2/2 5/5\nf 2/2 3/3 5/5\nf 3/3 4/4 5/5\nf 4/4 1/1 5/5\n";
// A hard edge along x = 1 (a fold of 90 degrees) and a soft one at the apex.
const char* const kSplitNormals = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 1 0 -1\nv 1 1 -1\nv 0.5 0.5 0.1\n"
                                  "f 1 2 7\nf 2 3 7\nf 3 4 7\nf 4 1 7\nf 2 5 6\nf 2 6 3\n";
// File normals, some shared, some split; a missing normal index on one face.
const char* const kFileNormals = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 1\n"
                                 "vn 0 0 1\nvn 0 0.6 0.8\nvn 1 0 0\n"
                                 "f 1//1 2//1 3//2\nf 1//1 3//2 4//2\nf 2//3 5//3 3//3\nf 4 3 5\n";
// Smoothing groups and several groups, materials interleaved.
const char* const kGroups = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                            "g one\nusemtl red\ns 1\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n"
                            "g two\nusemtl blue\ns off\nf 1/1 2/2 6/3\nf 1/1 6/3 5/4\n"
                            "g three\nusemtl red\ns 2\nf 4/4 3/3 6/1\n"
                            "g one\nusemtl red\nf 2/2 6/3 3/1\n";
// Texture coordinates on some corners only, and none at all on a face.
const char* const kMissingTexture = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 2 0\n"
                                    "vt 0.25 0.75\nvt 1 0\n"
                                    "f 1/1 2/2 3\nf 1 3 4\nf 4 3 5\n";
// Negative (relative) indices, on positions, texture coordinates and normals.
const char* const kNegative = "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
                              "f -3/-3/-1 -2/-2/-1 -1/-1/-1\n"
                              "v 0 1 0.5\nvt 0 1\nf 1/1 -2/3 -1/-1\n";
// Polygons: a quad, a pentagon, a concave hexagon, a point used twice in a
// face, a line and a point (kept as corners, no triangles), one face out of
// range.
const char* const kPolygons = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 1 3 0\nv 1 1 0.5\nv 3 1 0\nv 3 3 1\n"
                              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 1\n"
                              "f 1/1 2/2 3/3 4/4\nf 4/4 3/3 5/5 6/1 1/2\nf 2 7 8 3 6 1\n"
                              "f 1 2 1\nf 2/2 7/3\nf 8\nf 1 2 99\n";
// Duplicate welded corners: the same point with equal and with different
// texture coordinates.
const char* const kSeams = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                           "vt 0 0\nvt 0.5 0\nvt 0.5 1\nvt 0 1\nvt 1 0\nvt 1 1\nvt 0 0.5\n"
                           "f 1/1 2/2 3/3 4/4\nf 2/7 5/5 6/6 3/3\n";

TEST(MeshBuildDigestTest, BuiltObjectsMatchTheBuilderBefore)
{
    struct Case {
        const char* name;
        const char* text;  // null: the path is a file of its own
        const char* path;
        Options options;
        uint64_t digest;
    };
    const std::string models = "/usr/share/assimp/models/";
    const Options plain, unweld{true}, quads{false, true}, flipped{false, false, true, true};
    // clang-format off
    const Case cases[] = {
        {"shared", kSharedNormals, nullptr, plain, 0x576063518141fb9bull},
        {"shared quads", kSharedNormals, nullptr, quads, 0x61a6f2049528a6bfull},
        {"shared flipped", kSharedNormals, nullptr, flipped, 0x890592af14e64e89ull},
        {"split", kSplitNormals, nullptr, plain, 0x5a12236394884e31ull},
        {"file normals", kFileNormals, nullptr, plain, 0xbfc6e228c3a5377full},
        {"file normals flipped", kFileNormals, nullptr, flipped, 0xb8da0d0ba9bf7bd8ull},
        {"groups", kGroups, nullptr, plain, 0x6dc6ab071b061eb9ull},
        {"groups quads", kGroups, nullptr, quads, 0xac700811762339f7ull},
        {"missing texture", kMissingTexture, nullptr, plain, 0xa139187a48e195d9ull},
        {"negative", kNegative, nullptr, plain, 0xb08d60759048d258ull},
        {"polygons", kPolygons, nullptr, plain, 0x14ccae7bc6f17db9ull},
        {"polygons quads flipped", kPolygons, nullptr, {false, true, true, true}, 0x24e5baccb0dedd6cull},
        {"seams", kSeams, nullptr, plain, 0x15bd6ecd7d214133ull},
        {"seams unweld", kSeams, nullptr, unweld, 0xc4f7b50c70d704e0ull},
        {"spider", nullptr, "OBJ/spider.obj", plain, 0xf50e453ac46f51f6ull},
        {"regr01", nullptr, "OBJ/regr01.obj", plain, 0x736042a9e4d74421ull},
        {"WusonOBJ quads", nullptr, "OBJ/WusonOBJ.obj", quads, 0x62b1ee251be4d4f9ull},
        {"concave_polygon", nullptr, "OBJ/concave_polygon.obj", flipped, 0x7b24b0616344dc03ull},
        // Its faces use three materials, each named by a "usemtl" line of its own within one group.
        {"cube_usemtl", nullptr, "OBJ/cube_usemtl.obj", plain, 0xdc1fc321a70c4dc6ull},
        {"LWO hierarchy smoothed", nullptr, "LWO/LWO2/hierarchy_smoothed.lwo", unweld, 0x59f7ec7999448e85ull},
        {"LWO gradient", nullptr, "LWO/LWO2/sphere_with_gradient.lwo", plain, 0xde60da240edb21b0ull},
        {"LWO two UV", nullptr, "LWO/LWO2/box_2uv_1unused.lwo", quads, 0xfdda8a9919cc5999ull},
    };
    // clang-format on
    TempFolder folder;
    for (const Case& c : cases) {
        std::string path;
        if (c.text) {
            folder.Write("model.obj", c.text);
            path = folder.Engine("model.obj");
        } else {
            path = models + c.path;
            if (!std::filesystem::exists(path)) GTEST_SKIP() << "no assimp test models: " << path;
        }
        const uint64_t digest = BuildDigest(path, c.options);
        EXPECT_NE(digest, 0u) << c.name;
        EXPECT_EQ(digest, c.digest) << c.name << std::hex << ": 0x" << digest;
    }
}

// The build splits its loops over polygons, points and vertices into
// parallel ranges only for large models (tens of thousands of items a
// range). With every loop split into its most ranges, Blender's, assimp's
// and LightWave models are built into the same bytes as by one walk, models
// of several materials in one mesh among them (their render meshes follow the
// order the materials were made in, the same on every load). Both builds
// also give the digest of the one polygon walk the scene meshes had before
// theirs ran in ranges (welded, unwelded and flipped).
TEST(MeshBuildDigestTest, LoopsSplitIntoRangesBuildTheSameObject)
{
    struct Case {
        const char* name;
        std::string path;
        Options options;
        uint64_t oneWalk;
    };
    const std::string models = "/usr/share/assimp/models/";
    const Options plain, unweld{true}, quads{false, true}, flipped{false, false, true, true};
    const std::string blender = TestDataDir() + "/fbx/";
    const Case cases[] = {
        {"Blender dense sphere", blender + "dense_sphere_74.fbx", plain, 0xfee31c2bcfa63229ull},
        {"Blender dense sphere flipped", blender + "dense_sphere_74.fbx", flipped, 0xde3ae734dd779ab0ull},
        {"Blender dense sphere unwelded", blender + "dense_sphere_74.fbx", unweld, 0xb580b94dbd31c016ull},
        {"Blender skinned shapes", blender + "blender_skin_shapes_74.fbx", plain, 0x3e05cd6e54060dfbull},
        {"spider unwelded", models + "OBJ/spider.obj", unweld, 0x87ede2696fd2b274ull},
        {"several materials", blender + "test1_from_3ds.fbx", plain, 0xf1fbbae1422ac36eull},
        {"Blender textured, several materials", blender + "blender_textured_74.fbx", plain, 0xb5a39f847edd2d81ull},
        {"concave_polygon", models + "OBJ/concave_polygon.obj", flipped, 0x7b24b0616344dc03ull},
        {"WusonOBJ quads", models + "OBJ/WusonOBJ.obj", quads, 0x62b1ee251be4d4f9ull},
        {"LWO two UV", models + "LWO/LWO2/box_2uv_1unused.lwo", plain, 0x36d4815ffcda75ebull},
        {"assimp spider FBX", models + "FBX/spider.fbx", plain, 0xadc313463d827a40ull},
        {"assimp spider FBX flipped unwelded", models + "FBX/spider.fbx", {true, false, true, true}, 0x78908f49d78fc05dull},
    };
    struct Restore {
        ~Restore() { ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    for (const Case& c : cases) {
        if (!std::filesystem::exists(c.path)) GTEST_SKIP() << "no model: " << c.path;
        ObjectLoadHelpers::SetRangeMinimumOverride(0);
        const uint64_t whole = BuildDigest(c.path, c.options);
        ObjectLoadHelpers::SetRangeMinimumOverride(1);
        const uint64_t split = BuildDigest(c.path, c.options);
        EXPECT_EQ(whole, c.oneWalk) << c.name << std::hex << ": 0x" << whole;
        EXPECT_EQ(split, whole) << c.name;
    }
}

} // namespace
