// The whole imported scene of every file the bridge tests read, as a digest
// kept in tests/data/fbx/bridge-digests.txt: a change to the reader that
// should give the same scene must give the same digest.
//
// Each fixture is loaded through FBXFile::Load as the importer does it, once
// as the file stores its polygons and once triangulated, and written out as
// text in four parts, each hashed (FNV-1a, 64 bits) and counted:
//   nodes      every node in creation order: name, kind, parent, mesh record,
//              rest transform;
//   frames     take names, frame rate, end time, every node's baked tracks;
//   meshes     every mesh record: points, polygons, corners, normals, UV and
//              colour sets, clusters with their links and bind matrices, the
//              polygons' materials, dropped polygons;
//   materials  every material record: name, the channels' colours, textures,
//              UV sets, scales and offsets.
// Numbers are rounded so that float noise of an equivalent evaluation order
// does not change the text: below 1 in magnitude to 5 decimals (1e-5), from 1
// on to 6 significant digits (1e-5 relative); -0 prints as 0.
//
// After an intended change: TESS_BRIDGE_DIGEST_WRITE=1 build/tests/fbx_bridge_tests
// --gtest_filter='FBXBridgeDigest.*' rewrites the file (and the test passes).
// TESS_BRIDGE_DIGEST_DUMP=FOLDER writes each fixture's text there, to compare
// two builds with diff.
#include "BridgeFixtures.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <type_traits>
#include <unordered_map>

namespace {

using namespace FBXBridgeTest;

const char* const kDigestFile = "tests/data/fbx/bridge-digests.txt";
const char* const kParts[] = {"nodes", "frames", "meshes", "materials"};

struct Fixture {
    const char* path; // below the checkout, or absolute
    const char* name; // the file name Load is given (its extension picks the reader)
};

// Every file the bridge tests load.
const Fixture kFixtures[] = {
        {"tests/data/fbx/skinned_box_74.fbx", "skinned_box_74.fbx"},
        {"tests/data/fbx/clusters_21_74.fbx", "clusters_21_74.fbx"},
        {"tests/data/fbx/metal_twice_74.fbx", "metal_twice_74.fbx"},
        {"tests/data/fbx/alpha_128_74.fbx", "alpha_128_74.fbx"},
        {"tests/data/fbx/static_model_74.fbx", "static_model_74.fbx"},
        {"tests/data/fbx/two_takes_74.fbx", "two_takes_74.fbx"},
        {"tests/data/fbx/unnamed_uvs_74.fbx", "unnamed_uvs_74.fbx"},
        {"tests/data/fbx/test1_from_3ds.fbx", "test1_from_3ds.fbx"},
        {"/usr/share/assimp/models/FBX/box.fbx", "box.fbx"},
        {"tests/data/collada/placed_nodes.dae", "placed_nodes.dae"},
        {"tests/data/collada/blender_keys.dae", "blender_keys.dae"},
        {"tests/data/3ds/scene_full.3ds", "scene_full.3ds"},
        {"tests/data/motion/blender_walk.bvh", "blender_walk.bvh"},
        {"tests/data/alembic/cube_moving.abc", "cube_moving.abc"},
        // A mesh of thousands of quads with normals and indexed UVs, whose arrays inflate ahead.
        {"tests/data/fbx/dense_sphere_74.fbx", "dense_sphere_74.fbx"},
};

// The text of one part, hashed as it grows.
class PartText {
public:
    explicit PartText(bool keep) : m_keep(keep) {}

    void Word(const std::string& word) { Append(word.data(), word.size()); }
    void Number(double value)
    {
        char text[40];
        if (!std::isfinite(value)) {
            std::snprintf(text, sizeof text, " %s", std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf");
        } else if (std::fabs(value) < 1.0) {
            double rounded = std::round(value * 1e5) / 1e5;
            if (rounded == 0.0) rounded = 0.0; // -0
            std::snprintf(text, sizeof text, " %.5f", rounded);
        } else {
            std::snprintf(text, sizeof text, " %.6g", value);
        }
        Append(text, std::strlen(text));
    }
    void Integer(int64_t value)
    {
        char text[32];
        std::snprintf(text, sizeof text, " %" PRId64, value);
        Append(text, std::strlen(text));
    }
    void Matrix(const Tessarine::Core::Matrix44& matrix)
    {
        for (int i = 0; i < 16; ++i) Number(matrix.Element(i));
    }
    // A line of the label and the values (floats as numbers, integers as they are).
    template <typename Values>
    void List(const std::string& label, const Values& values)
    {
        using T = typename Values::value_type;
        Word(label);
        for (const T value : values) {
            if constexpr (std::is_floating_point_v<T>)
                Number(value);
            else
                Integer(int64_t(value));
        }
        EndLine();
    }
    void EndLine()
    {
        Append("\n", 1);
        ++m_lines;
    }

    uint64_t Hash() const { return m_hash; }
    int64_t Lines() const { return m_lines; }
    const std::string& Text() const { return m_text; }

private:
    void Append(const char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            m_hash ^= uint8_t(data[i]);
            m_hash *= 0x100000001b3ull;
        }
        if (m_keep) m_text.append(data, size);
    }

    bool m_keep;
    uint64_t m_hash = 0xcbf29ce484222325ull;
    int64_t m_lines = 0;
    std::string m_text;
};

// The four parts of a loaded file, in kParts' order.
std::vector<PartText> DigestScene(const Bridge::FBXFile& file, bool keep)
{
    std::vector<PartText> parts(4, PartText(keep));
    PartText& nodes = parts[0];
    PartText& frames = parts[1];
    PartText& meshes = parts[2];
    PartText& materials = parts[3];

    std::unordered_map<const Bridge::FBXBaseNode*, int64_t> nodeIndex{{&file.GetRoot(), -1}};
    for (size_t i = 0; i < file.GetNodes().size(); ++i) nodeIndex[file.GetNodes()[i].get()] = int64_t(i);
    auto indexOf = [&](const Bridge::FBXBaseNode* node) {
        const auto found = nodeIndex.find(node);
        return found == nodeIndex.end() ? int64_t(-2) : found->second;
    };
    std::unordered_map<const Bridge::MeshRecord*, int64_t> meshIndex;
    for (size_t i = 0; i < file.GetMeshes().size(); ++i) meshIndex[file.GetMeshes()[i].get()] = int64_t(i);
    std::unordered_map<const Bridge::MaterialRecord*, int64_t> materialIndex;
    for (size_t i = 0; i < file.GetMaterials().size(); ++i) materialIndex[file.GetMaterials()[i].get()] = int64_t(i);

    nodes.Word("root children");
    for (const Bridge::FBXBaseNode* child : file.GetRoot().GetChildren()) nodes.Integer(indexOf(child));
    nodes.EndLine();
    for (const auto& node : file.GetNodes()) {
        nodes.Word("node " + node->GetName() + " kind");
        nodes.Integer(node->Kind());
        nodes.Word(" parent");
        nodes.Integer(indexOf(node->GetParent()));
        nodes.Word(" children");
        for (const Bridge::FBXBaseNode* child : node->GetChildren()) nodes.Integer(indexOf(child));
        nodes.Word(" mesh");
        const auto mesh = meshIndex.find(node->GetMeshRecord());
        nodes.Integer(mesh == meshIndex.end() ? -1 : mesh->second);
        nodes.EndLine();
        nodes.Word("rest");
        nodes.Matrix(node->m_restTransform);
        nodes.EndLine();
    }

    frames.Word("rate");
    frames.Number(file.GetFrameRate());
    frames.Word(" end");
    frames.Number(file.GetEndTime());
    frames.EndLine();
    for (const std::string& take : file.GetTakeNames()) {
        frames.Word("take " + take);
        frames.EndLine();
    }
    for (const auto& node : file.GetNodes()) {
        for (const Bridge::TakeTrack& track : node->GetTakeTracks()) {
            frames.Word("track " + node->GetName() + " take");
            frames.Integer(track.take);
            frames.Integer(int64_t(track.frames.size()));
            frames.EndLine();
            for (const Tessarine::Core::Matrix44& matrix : track.frames) {
                frames.Matrix(matrix);
                frames.EndLine();
            }
        }
    }

    for (const auto& record : file.GetMeshes()) {
        meshes.Word("mesh " + record->name);
        meshes.Integer(record->pointCount);
        meshes.Integer(record->polygonCount);
        meshes.Integer(record->cornerCount);
        meshes.Word(" dropped");
        meshes.Integer(record->droppedPolygons);
        meshes.EndLine();
        meshes.List("sizes", record->polygonSizes);
        meshes.List("corners", record->cornerIndices);
        meshes.List("points", record->points);
        meshes.List("normals", record->normals);
        for (const Bridge::UVSet& set : record->uvSets) meshes.List("uvs " + set.name, set.uvs);
        for (const std::vector<uint32_t>& set : record->colourSets) meshes.List("colours", set);
        for (const Bridge::SkinCluster& cluster : record->clusters) {
            meshes.Word("cluster link");
            meshes.Integer(indexOf(cluster.link));
            meshes.Integer(cluster.influenceCount);
            meshes.Word(" bind");
            meshes.Matrix(cluster.bindMatrix);
            meshes.EndLine();
            meshes.Word("influences");
            for (size_t i = 0; i < cluster.indices.size(); ++i) {
                meshes.Integer(cluster.indices[i]);
                meshes.Number(i < cluster.weights.size() ? cluster.weights[i] : -1.0);
            }
            meshes.EndLine();
        }
        meshes.Word("materials");
        for (const Bridge::MaterialRecord* material : record->polygonMaterials) {
            const auto found = materialIndex.find(material);
            meshes.Integer(found == materialIndex.end() ? -1 : found->second);
        }
        meshes.EndLine();
    }

    for (const auto& record : file.GetMaterials()) {
        materials.Word("material " + record->name);
        materials.EndLine();
        for (const Bridge::ChannelRecord& channel : record->channels) {
            materials.Word("channel");
            for (float v : channel.colour) materials.Number(v);
            materials.Word(" texture " + channel.texture + " uvs " + channel.uvSet + " at");
            for (float v : channel.scale) materials.Number(v);
            for (float v : channel.offset) materials.Number(v);
            materials.EndLine();
        }
    }
    return parts;
}

std::string DigestKey(const Fixture& fixture, bool triangulate, const char* part)
{
    return std::string(fixture.name) + (triangulate ? " triangulated " : " as stored ") + part;
}

// key -> "hash lines"
std::map<std::string, std::string> ReadDigests(const std::string& path)
{
    std::map<std::string, std::string> digests;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        digests[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return digests;
}

TEST(FBXBridgeDigest, EveryFixtureGivesItsKeptScene)
{
    const std::string digestPath = TessTest::SourceDir() + "/" + kDigestFile;
    const char* writeFlag = std::getenv("TESS_BRIDGE_DIGEST_WRITE");
    const bool write = writeFlag && std::string(writeFlag) == "1";
    const char* dumpFolder = std::getenv("TESS_BRIDGE_DIGEST_DUMP");
    const bool dump = dumpFolder && *dumpFolder;
    const std::map<std::string, std::string> kept =
            write ? std::map<std::string, std::string>() : ReadDigests(digestPath);
    if (!write) {
        ASSERT_FALSE(kept.empty()) << "no digests in " << digestPath << " (TESS_BRIDGE_DIGEST_WRITE=1 makes them)";
    }

    std::string written =
            "# The bridge's imported scene per fixture: fixture, polygons, part, then its FNV-1a hash and line count.\n"
            "# Made by tests/fbx-bridge/BridgeDigestTest.cpp; remake with\n"
            "#   TESS_BRIDGE_DIGEST_WRITE=1 build/tests/fbx_bridge_tests --gtest_filter='FBXBridgeDigest.*'\n";
    for (const Fixture& fixture : kFixtures) {
        const std::string path =
                fixture.path[0] == '/' ? std::string(fixture.path) : TessTest::SourceDir() + "/" + fixture.path;
        const std::string bytes = ReadBytes(path);
        ASSERT_FALSE(bytes.empty()) << "cannot read " << path;
        for (const bool triangulate : {false, true}) {
            SCOPED_TRACE(std::string(fixture.name) + (triangulate ? " triangulated" : " as stored"));
            Bridge::FBXFile file;
            Tessarine::Core::MemStream stream;
            stream.Open(const_cast<char*>(bytes.data()), bytes.size(), false);
            ASSERT_TRUE(file.Load(fixture.name, stream, triangulate));
            const std::vector<PartText> parts = DigestScene(file, dump);
            for (size_t p = 0; p < parts.size(); ++p) {
                const std::string key = DigestKey(fixture, triangulate, kParts[p]);
                char value[64];
                std::snprintf(value, sizeof value, "%016" PRIx64 " %" PRId64, parts[p].Hash(), parts[p].Lines());
                written += key + "\t" + value + "\n";
                if (dump) {
                    std::filesystem::create_directories(dumpFolder);
                    std::ofstream(std::string(dumpFolder) + "/" + fixture.name + (triangulate ? ".tri." : ".")
                                  + kParts[p] + ".txt")
                            << parts[p].Text();
                }
                if (write) continue;
                const auto found = kept.find(key);
                if (found == kept.end()) {
                    ADD_FAILURE() << key << ": no kept digest";
                } else {
                    EXPECT_EQ(found->second, value) << key << " differs (kept hash and lines, then this build's)";
                }
            }
        }
    }
    if (write) {
        std::ofstream(digestPath) << written;
        std::printf("wrote %s\n", digestPath.c_str());
    }
}

TEST(FBXBridgeDigest, MeshesReadInPartsGiveTheSameRecords)
{
    // The fixtures whose meshes have the most polygons, read with their
    // corner normals made in four parts, against the read in one.
    for (const char* name : {"dense_sphere_74.fbx", "skinned_box_74.fbx", "test1_from_3ds.fbx"}) {
        const std::string bytes = ReadBytes(TessTest::SourceDir() + "/tests/data/fbx/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        for (const bool triangulate : {false, true}) {
            SCOPED_TRACE(std::string(name) + (triangulate ? " triangulated" : " as stored"));
            std::string meshes[2];
            for (const size_t part : {size_t(0), size_t(1)}) {
                Bridge::MeshRecord::SetNormalPartOverride(part);
                Bridge::FBXFile file;
                Tessarine::Core::MemStream stream;
                stream.Open(const_cast<char*>(bytes.data()), bytes.size(), false);
                const bool loaded = file.Load(name, stream, triangulate);
                Bridge::MeshRecord::SetNormalPartOverride(0);
                ASSERT_TRUE(loaded);
                ASSERT_FALSE(file.GetMeshes().empty());
                meshes[part] = DigestScene(file, true)[2].Text();
            }
            EXPECT_TRUE(meshes[0] == meshes[1]);
        }
    }
}

} // namespace
