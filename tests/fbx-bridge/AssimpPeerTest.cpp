// The bridge reader against assimp 5.2 on every FBX, COLLADA, 3DS, DXF and
// OBJ file of Debian's assimp-testmodels: for each file, what the player gets
// from FBXFile::Load and what libassimp reads from the same bytes.
//
// Quantities, each compared per file:
//   read       whether the reader gives a scene at all ("yes" / "no");
//   polygons   faces of every mesh a node draws (a mesh drawn by two nodes
//              counts twice), read without triangulation; assimp's point and
//              line faces count as faces;
//   corners    the corners of those faces;
//   triangles  the three-cornered faces after triangulation (the bridge's
//              Load with triangulate, assimp's aiProcess_Triangulate);
//   box        the world-space box of the mesh points that faces use, each
//              point times its node's global matrix as the player first
//              shows it: ours the first frame of take 0, the rest transform
//              where the take gave a node no frame or the file has no take;
//              assimp's the mTransformation chain of its node tree;
//   posed      the same box at one time of the first animation (only for
//              files where either side moves a node): the time is a key of
//              assimp's first animation (the middle key of its busiest
//              channel, so that no key interpolation enters), else the middle
//              frame of our take 0. Times count from the first key on both
//              sides: our take starts there (a COLLADA file without a clip),
//              or at 0 where its first key is (the FBX and 3DS files here),
//              while assimp's key times are the file's. Ours is the frame of
//              take 0 nearest to the time at the file's frame rate; assimp's
//              node transforms at the time come from its channels' keys
//              (linear position and scaling, spherical rotation), the other
//              nodes keeping their transform.
//
// Conventions applied:
//   - FBX and OBJ: both sides keep the file's coordinates and units (assimp's
//     FBX reader notes the unit in its metadata only; aiProcess_GlobalScale is
//     not asked for; neither turns the axes).
//   - COLLADA: assimp's reader turns a Z-up or X-up document to Y-up and
//     scales by its <unit meter> in its root node's transform (the root node
//     is the visual scene, which holds nothing else). The library keeps the
//     document's axes and unit (it only notes them in the scene's global
//     settings), so assimp's boxes are taken without its root's transform.
//   - DXF: assimp turns the drawing's Z-up to Y-up, (x, y, z) to (x, z, -y),
//     in its root node; the library stores points the same way but its
//     "Fbx_Root" reference node turns them back, so the bridge's nodes give
//     the drawing's own axes: assimp's boxes are taken without its root's
//     transform.
//   - 3DS: both turn the file's Z-up to Y-up by (x, y, z) to (x, z, -y)
//     (assimp in its root node, kept), and the library's 3DS reader rescales
//     lengths from inches to centimetres (x 2.54, its "Rescaling" option, the
//     files' master scale being 1): assimp's boxes are multiplied by 2.54.
//     assimp's 3DS animations give no tick rate: their ticks are the file's
//     frames, taken at the library's frame rate (30).
//   - assimp is asked for no stand-in mesh of a file without meshes
//     (AI_CONFIG_IMPORT_NO_SKELETON_MESHES), which it would build from the
//     node tree (the COLLADA camera and light files).
//   - Skin deformation is applied on neither side: a skinned mesh's box is
//     that of its points times its node's matrix.
//   - Boxes agree when every bound is within 1e-3 of the larger box extent
//     (plus 1e-6 for points).
//
// Every difference is a row of tests/data/fbx/assimp-peer-differences.txt
// (file, quantity, ours, assimp, reason; tab-separated): a difference
// without a row fails, and so does a row whose difference no longer occurs
// or whose numbers changed. A file either reader cannot read is a "read" row
// whatever the other does. The files of each format are listed below and the
// folder must hold exactly those. With TESS_ASSIMP_PEER_WRITE=<path> the
// test appends the differences it finds to <path> in the table's format
// (reasons taken from the table where a row already exists) and fails on
// none: tests/tools/assimp_peer_table.py builds the new table from that.

#include "AssimpReading.h"

#include "support/LogCapture.h"

#include <assimp/anim.h>
#include <assimp/cimport.h>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{

using namespace FBXBridgeTest;

const std::string kModels = "/usr/share/assimp/models/";
const std::string kTable = "tests/data/fbx/assimp-peer-differences.txt";

// ---- what one reader gives ----

struct Reading
{
    bool read = false;
    int64_t polygons = 0;
    int64_t corners = 0;
    int64_t triangles = 0;
    Box rest;
    bool animated = false;
    Box posed;
};

std::unique_ptr<Bridge::FBXFile> LoadOurs(const std::string& relative, const std::string& bytes, bool triangulate)
{
    auto file = std::make_unique<Bridge::FBXFile>();
    if (!file->LoadFromMemory(std::filesystem::path(relative).filename().string(), bytes.data(),
                              int64_t(bytes.size()), triangulate))
        return nullptr;
    return file;
}

// Whether take 0 moves any node.
bool OursAnimated(const Bridge::FBXFile& file)
{
    for (const auto& node : file.GetNodes()) {
        const Bridge::TakeTrack* track = node->FindTakeTrack(0);
        if (!track) continue;
        for (const Tessarine::Core::Matrix44& frame : track->frames)
            for (int i = 0; i < 16; ++i)
                if (std::fabs(frame.Element(i) - track->frames[0].Element(i)) > 1e-6f) return true;
    }
    return false;
}

int64_t OurFrameCount(const Bridge::FBXFile& file)
{
    size_t frames = 0;
    for (const auto& node : file.GetNodes())
        if (const Bridge::TakeTrack* track = node->FindTakeTrack(0)) frames = std::max(frames, track->frames.size());
    return int64_t(frames);
}

// ---- assimp ----
// ---- assimp ----

template <typename Key>
double KeyTime(const Key* keys, unsigned count, unsigned i)
{
    return i < count ? keys[i].mTime : 0.0;
}

// The value of the keys at the time: the first before it, the last after
// it, else the blend of its two neighbours (linear for vectors, spherical
// for rotations).
aiVector3D Blend(const aiVector3D& a, const aiVector3D& b, float s) { return a + (b - a) * s; }

aiQuaternion Blend(const aiQuaternion& a, const aiQuaternion& b, float s)
{
    aiQuaternion out;
    aiQuaternion::Interpolate(out, a, b, s);
    return out.Normalize();
}

template <typename Key>
auto ValueAt(const Key* keys, unsigned count, double time) -> decltype(keys[0].mValue)
{
    if (time <= keys[0].mTime) return keys[0].mValue;
    for (unsigned i = 1; i < count; ++i)
        if (time <= keys[i].mTime) {
            const double span = keys[i].mTime - keys[i - 1].mTime;
            const float s = span > 0 ? float((time - keys[i - 1].mTime) / span) : 1.0f;
            return Blend(keys[i - 1].mValue, keys[i].mValue, s);
        }
    return keys[count - 1].mValue;
}

bool AssimpAnimated(const aiScene* scene)
{
    if (scene->mNumAnimations == 0) return false;
    const aiAnimation* animation = scene->mAnimations[0];
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
        const aiNodeAnim* channel = animation->mChannels[c];
        if (channel->mNumPositionKeys > 1 || channel->mNumRotationKeys > 1 || channel->mNumScalingKeys > 1)
            return true;
    }
    return false;
}

// The middle key of the busiest channel of the first animation, in ticks.
double AssimpPoseTicks(const aiScene* scene)
{
    const aiAnimation* animation = scene->mAnimations[0];
    const aiNodeAnim* busiest = nullptr;
    unsigned most = 0;
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
        const aiNodeAnim* channel = animation->mChannels[c];
        const unsigned keys = std::max({channel->mNumPositionKeys, channel->mNumRotationKeys, channel->mNumScalingKeys});
        if (keys > most) {
            most = keys;
            busiest = channel;
        }
    }
    if (!busiest) return 0.0;
    if (busiest->mNumRotationKeys == most) return KeyTime(busiest->mRotationKeys, most, most / 2);
    if (busiest->mNumPositionKeys == most) return KeyTime(busiest->mPositionKeys, most, most / 2);
    return KeyTime(busiest->mScalingKeys, most, most / 2);
}

// The first key of the first animation, in ticks.
double AssimpFirstTicks(const aiScene* scene)
{
    const aiAnimation* animation = scene->mAnimations[0];
    double first = 0.0;
    bool any = false;
    auto take = [&](double time) {
        first = any ? std::min(first, time) : time;
        any = true;
    };
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
        const aiNodeAnim* channel = animation->mChannels[c];
        if (channel->mNumPositionKeys) take(channel->mPositionKeys[0].mTime);
        if (channel->mNumRotationKeys) take(channel->mRotationKeys[0].mTime);
        if (channel->mNumScalingKeys) take(channel->mScalingKeys[0].mTime);
    }
    return first;
}

// A rate of 0 (assimp's 3DS animations) leaves the ticks the file's frames.
double AssimpTicksPerSecond(const aiScene* scene, double fileFrameRate)
{
    const double rate = scene->mNumAnimations ? scene->mAnimations[0]->mTicksPerSecond : 0.0;
    return rate > 0 ? rate : fileFrameRate;
}

// Every animated node's local matrix at the time (ticks) of the first
// animation.
std::map<const aiNode*, aiMatrix4x4> AssimpPose(const aiScene* scene, double ticks)
{
    std::map<const aiNode*, aiMatrix4x4> posed;
    if (scene->mNumAnimations == 0 || !scene->mRootNode) return posed;
    const aiAnimation* animation = scene->mAnimations[0];
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
        const aiNodeAnim* channel = animation->mChannels[c];
        const aiNode* node = scene->mRootNode->FindNode(channel->mNodeName);
        if (!node) continue;
        aiVector3D scaling, position;
        aiQuaternion rotation;
        node->mTransformation.Decompose(scaling, rotation, position);
        if (channel->mNumPositionKeys) position = ValueAt(channel->mPositionKeys, channel->mNumPositionKeys, ticks);
        if (channel->mNumRotationKeys) rotation = ValueAt(channel->mRotationKeys, channel->mNumRotationKeys, ticks);
        if (channel->mNumScalingKeys) scaling = ValueAt(channel->mScalingKeys, channel->mNumScalingKeys, ticks);
        posed[node] = aiMatrix4x4(scaling, rotation, position);
    }
    return posed;
}

struct AssimpCounts
{
    int64_t faces = 0;
    int64_t corners = 0;
    int64_t triangles = 0;
};

AssimpCounts CountAssimp(const aiScene* scene)
{
    AssimpCounts counts;
    WalkAssimpScene(scene, false, {}, [&](const aiNode* node, const aiMatrix4x4&) {
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
            counts.faces += mesh->mNumFaces;
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
                counts.corners += mesh->mFaces[f].mNumIndices;
                counts.triangles += mesh->mFaces[f].mNumIndices == 3 ? 1 : 0;
            }
        }
    });
    return counts;
}

// ---- one file, both readers ----

struct Format
{
    const char* folder; // below kModels, with its sub-folders
    // assimp's root node holds an axis and unit conversion that the library
    // does not make: its boxes are taken without it.
    bool skipAssimpRoot;
    // The library's unit conversion, applied to assimp's boxes.
    double assimpScale;
    std::vector<std::string> files;
};

struct Pair
{
    Reading ours;
    Reading assimp;
};

Pair ReadBoth(const Format& format, const std::string& relative)
{
    Pair pair;
    const std::string path = kModels + relative;
    const std::string bytes = ReadBytes(path);

    AssimpScene plain(path, 0);
    AssimpScene triangulated(path, aiProcess_Triangulate);
    std::unique_ptr<Bridge::FBXFile> ours;
    std::unique_ptr<Bridge::FBXFile> oursTriangulated;
    {
        TessTest::LogCapture quiet(true);
        ours = LoadOurs(relative, bytes, false);
        oursTriangulated = LoadOurs(relative, bytes, true);
    }

    if (plain.scene && plain.scene->mRootNode) {
        Reading& a = pair.assimp;
        a.read = true;
        const AssimpCounts counts = CountAssimp(plain.scene);
        a.polygons = counts.faces;
        a.corners = counts.corners;
        a.triangles = triangulated.scene ? CountAssimp(triangulated.scene).triangles : -1;
        a.rest = Scaled(AssimpBox(plain.scene, format.skipAssimpRoot, {}), format.assimpScale);
        a.animated = AssimpAnimated(plain.scene);
    }
    if (ours) {
        Reading& o = pair.ours;
        o.read = true;
        for (const auto& node : ours->GetNodes()) {
            const Bridge::MeshRecord* mesh = node->GetMeshRecord();
            if (node->Kind() != Bridge::kNodeMesh || !mesh) continue;
            o.polygons += mesh->polygonCount;
            o.corners += mesh->cornerCount;
        }
        o.triangles = oursTriangulated ? 0 : -1;
        if (oursTriangulated) {
            for (const auto& node : oursTriangulated->GetNodes()) {
                const Bridge::MeshRecord* mesh = node->GetMeshRecord();
                if (node->Kind() != Bridge::kNodeMesh || !mesh) continue;
                o.triangles += std::count(mesh->polygonSizes.begin(), mesh->polygonSizes.end(), 3);
            }
        }
        o.rest = OurBox(*ours, 0);
        o.animated = OursAnimated(*ours);
    }
    if (pair.ours.read && pair.assimp.read && (pair.ours.animated || pair.assimp.animated)) {
        // One time, counted from the first key: our frame and assimp's ticks
        // at it.
        const double rate = ours->GetFrameRate();
        const double ticksPerSecond = AssimpTicksPerSecond(plain.scene, rate);
        double ticks = 0.0;
        int64_t frame = OurFrameCount(*ours) / 2;
        if (pair.assimp.animated) {
            ticks = AssimpPoseTicks(plain.scene);
            frame = std::llround((ticks - AssimpFirstTicks(plain.scene)) / ticksPerSecond * rate);
        }
        pair.ours.posed = OurBox(*ours, frame);
        pair.assimp.posed =
            Scaled(AssimpBox(plain.scene, format.skipAssimpRoot, AssimpPose(plain.scene, ticks)), format.assimpScale);
    }
    return pair;
}

// ---- the table ----

struct Row
{
    std::string file;
    std::string quantity;
    std::string ours;
    std::string assimp;
    std::string reason;
};

std::vector<Row> ReadTable()
{
    std::vector<Row> rows;
    std::istringstream in(ReadBytes(TessTest::SourceDir() + "/" + kTable));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Row row;
        std::istringstream fields(line);
        std::getline(fields, row.file, '\t');
        std::getline(fields, row.quantity, '\t');
        std::getline(fields, row.ours, '\t');
        std::getline(fields, row.assimp, '\t');
        std::getline(fields, row.reason);
        rows.push_back(row);
    }
    return rows;
}

// The quantities of a pair as (quantity, ours, assimp, agree).
struct Found
{
    std::string quantity;
    std::string ours;
    std::string assimp;
    bool agree;
};

std::string YesNo(bool value) { return value ? "yes" : "no"; }

std::vector<Found> Compare(const Pair& pair)
{
    std::vector<Found> found;
    found.push_back({"read", YesNo(pair.ours.read), YesNo(pair.assimp.read), pair.ours.read && pair.assimp.read});
    if (!pair.ours.read || !pair.assimp.read) return found;
    auto count = [&](const char* quantity, int64_t ours, int64_t assimp) {
        found.push_back({quantity, std::to_string(ours), std::to_string(assimp), ours == assimp});
    };
    count("polygons", pair.ours.polygons, pair.assimp.polygons);
    count("corners", pair.ours.corners, pair.assimp.corners);
    count("triangles", pair.ours.triangles, pair.assimp.triangles);
    found.push_back({"box", BoxText(pair.ours.rest), BoxText(pair.assimp.rest),
                     BoxesAgree(pair.ours.rest, pair.assimp.rest)});
    if (pair.ours.animated || pair.assimp.animated)
        found.push_back({"posed", BoxText(pair.ours.posed), BoxText(pair.assimp.posed),
                         BoxesAgree(pair.ours.posed, pair.assimp.posed)});
    return found;
}

// A row's numbers against the current ones: boxes within the tolerance.
bool SameValue(const std::string& quantity, const std::string& row, const std::string& now)
{
    if (quantity != "box" && quantity != "posed") return row == now;
    Box a, b;
    return ParseBox(row, a) && ParseBox(now, b) && BoxesAgree(a, b);
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    static const std::set<std::string> kNotModels = {".jpg", ".png", ".tga", ".mtl", ".txt"};
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kModels + folder)) {
        if (!entry.is_regular_file()) continue;
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (kNotModels.count(extension)) continue;
        files.push_back(std::filesystem::relative(entry.path(), kModels).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void CheckFormat(const Format& format)
{
    if (!std::filesystem::exists(kModels + format.folder)) GTEST_SKIP() << "assimp-testmodels is not installed";
    std::vector<std::string> expected = format.files;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListFolder(format.folder), expected) << "the files of " << format.folder
                                                   << " changed: update the list and the table";

    const std::vector<Row> table = ReadTable();
    const std::string prefix = std::string(format.folder) + "/";
    std::map<std::pair<std::string, std::string>, const Row*> rows;
    for (const Row& row : table) {
        if (row.file.compare(0, prefix.size(), prefix) != 0) continue;
        EXPECT_TRUE(rows.emplace(std::make_pair(row.file, row.quantity), &row).second)
            << "two rows for " << row.file << " " << row.quantity;
        EXPECT_NE(std::find(expected.begin(), expected.end(), row.file), expected.end())
            << "a row names a file that is not in the set: " << row.file;
    }

    const char* writePath = std::getenv("TESS_ASSIMP_PEER_WRITE");
    std::ofstream write;
    if (writePath && *writePath) write.open(writePath, std::ios::app);

    int agreeing = 0;
    for (const std::string& file : expected) {
        SCOPED_TRACE(file);
        const Pair pair = ReadBoth(format, file);
        bool allAgree = true;
        for (const Found& f : Compare(pair)) {
            const auto found = rows.find({file, f.quantity});
            const Row* row = found == rows.end() ? nullptr : found->second;
            if (row) rows.erase(found);
            // A file that one reader cannot read is always a row.
            const bool listed = !f.agree || (f.quantity == "read" && (!pair.ours.read || !pair.assimp.read));
            allAgree = allAgree && f.agree;
            if (write.is_open()) {
                if (listed)
                    write << file << '\t' << f.quantity << '\t' << f.ours << '\t' << f.assimp << '\t'
                          << (row ? row->reason : "?") << '\n';
                continue;
            }
            if (listed) {
                EXPECT_TRUE(row) << f.quantity << " differs without a row: ours " << f.ours << ", assimp "
                                 << f.assimp;
                if (row) {
                    EXPECT_TRUE(SameValue(f.quantity, row->ours, f.ours) && SameValue(f.quantity, row->assimp, f.assimp))
                        << f.quantity << ": the row says ours " << row->ours << ", assimp " << row->assimp
                        << "; now ours " << f.ours << ", assimp " << f.assimp;
                }
            } else {
                EXPECT_FALSE(row) << f.quantity << " agrees now (" << f.ours << "): remove its row";
            }
        }
        agreeing += allAgree ? 1 : 0;
    }
    if (!write.is_open()) {
        for (const auto& [key, row] : rows)
            ADD_FAILURE() << "a row whose quantity this file no longer has: " << key.first << " " << key.second;
    }
    std::printf("%s: %d of %zu files agree with assimp on every quantity\n", format.folder, agreeing,
                expected.size());
}

// ---- the set, one suite per format ----

TEST(AssimpFbxPeer, EveryFileAsAssimpReadsIt)
{
    CheckFormat({"FBX",
                 false,
                 1.0,
                 {"FBX/animation_with_skeleton.fbx", "FBX/box.fbx", "FBX/boxWithCompressedCTypeArray.FBX",
                  "FBX/boxWithUncompressedCTypeArray.FBX", "FBX/box_orphant_embedded_texture.fbx",
                  "FBX/close_to_identity_transforms.fbx", "FBX/cubes_nonames.fbx",
                  "FBX/cubes_with_mirroring_and_pivot.fbx", "FBX/cubes_with_names.fbx",
                  "FBX/cubes_with_outofrange_float.fbx", "FBX/embedded_ascii/box.FBX",
                  "FBX/embedded_ascii/box_embedded_texture_fragmented.fbx", "FBX/global_settings.fbx",
                  "FBX/huesitos.fbx", "FBX/maxPbrMaterial_metalRough.fbx", "FBX/maxPbrMaterial_specGloss.fbx",
                  "FBX/phong_cube.fbx", "FBX/spider.fbx", "FBX/transparentTest.fbx"}});
}

TEST(AssimpColladaPeer, EveryFileAsAssimpReadsIt)
{
    CheckFormat({"Collada",
                 true,
                 1.0,
                 {"Collada/AsXML.xml",
                  "Collada/COLLADA.dae",
                  "Collada/COLLADA_triangulate.dae",
                  "Collada/Cinema4D.dae",
                  "Collada/ConcavePolygon.dae",
                  "Collada/anims_with_full_rotations_between_keys.DAE",
                  "Collada/box_nested_animation.dae",
                  "Collada/cameras.dae",
                  "Collada/cube_UTF16LE.dae",
                  "Collada/cube_UTF8BOM.dae",
                  "Collada/cube_emptyTags.dae",
                  "Collada/cube_triangulate.dae",
                  "Collada/cube_tristrips.dae",
                  "Collada/cube_with_2UVs.DAE",
                  "Collada/cube_xmlspecialchars.dae",
                  "Collada/duck.dae",
                  "Collada/duck.zae",
                  "Collada/duck_nomanifest.zae",
                  "Collada/duck_triangulate.dae",
                  "Collada/earthCylindrical.DAE",
                  "Collada/human.zae",
                  "Collada/kwxport_test_vcolors.dae",
                  "Collada/library_animation_clips.dae",
                  "Collada/lights.dae",
                  "Collada/regr01.dae",
                  "Collada/sphere.dae",
                  "Collada/sphere_triangulate.dae",
                  "Collada/teapot_instancenodes.DAE",
                  "Collada/teapots.DAE"}});
}

TEST(Assimp3dsPeer, EveryFileAsAssimpReadsIt)
{
    CheckFormat({"3DS",
                 false,
                 2.54,
                 {"3DS/CameraRollAnim.3ds", "3DS/CameraRollAnimWithChildObject.3ds", "3DS/RotatingCube.3DS",
                  "3DS/TargetCameraAnim.3ds", "3DS/cube_with_diffuse_texture.3DS",
                  "3DS/cube_with_specular_texture.3DS", "3DS/cubes_with_alpha.3DS", "3DS/fels.3ds",
                  "3DS/test1.3ds", "3DS/testFormatDetection"}});
}

TEST(AssimpDxfPeer, EveryFileAsAssimpReadsIt)
{
    CheckFormat({"DXF",
                 true,
                 1.0,
                 {"DXF/PinkEggFromLW.dxf", "DXF/issue_2229.dxf", "DXF/lineTest", "DXF/lineTest.dxf",
                  "DXF/wuson.dxf"}});
}

TEST(AssimpObjPeer, EveryFileAsAssimpReadsIt)
{
    CheckFormat({"OBJ",
                 false,
                 1.0,
                 {"OBJ/WusonOBJ.obj",
                  "OBJ/box.obj",
                  "OBJ/box_UTF16BE.obj",
                  "OBJ/box_longline.obj",
                  "OBJ/box_mat_with_spaces.obj",
                  "OBJ/box_without_lineending.obj",
                  "OBJ/concave_polygon.obj",
                  "OBJ/cube_mtllib_after_g.obj",
                  "OBJ/cube_usemtl.obj",
                  "OBJ/cube_with_vertexcolors.obj",
                  "OBJ/cube_with_vertexcolors_uni.obj",
                  "OBJ/empty_mat.obj",
                  "OBJ/multiple_spaces.obj",
                  "OBJ/number_formats.obj",
                  "OBJ/point_cloud.obj",
                  "OBJ/regr01.obj",
                  "OBJ/regr_3429812.obj",
                  "OBJ/space_in_material_name.obj",
                  "OBJ/spider.obj",
                  "OBJ/testline.obj",
                  "OBJ/testmixed.obj",
                  "OBJ/testpoints.obj"}});
}

} // namespace
