/*
 * Gives tests two readings of a fixture that can be compared: the bridge reader's own records
 * through LoadFixture, and the scene that ReadAssxml picks out of an .assxml text. Both find their
 * file through FixturePath and take it whole through ReadBytes, whose empty result stands for a
 * file that could not be read. NodeNamed and NodeGlobals work on a loaded file and hand out
 * pointers to nodes it owns, so the file must outlive their results. Affine and Then do the matrix
 * products for NodeGlobals in double.
 */
#pragma once
// The FBX bridge tests' shared helpers: Blender's fixtures loaded through the
// bridge reader, and what assimp's dumps (.assxml) of the same files say.

#include "core/system/Stream.h"
#include "fbx/FBXFile.h"
#include "support/TestPaths.h"

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace FBXBridgeTest
{

namespace Bridge = Tessarine::TessarineFBX;

inline std::string FixturePath(const std::string& name)
{
    return TessTest::SourceDir() + "/tests/data/fbx/" + name;
}

// Gives an empty string both for an empty file and for one that does not open, so callers test
// empty() for either. Binary mode keeps the bytes as stored.
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The tab-separated fields of each line of a table file, less empty lines
// and comments ("#").
inline std::vector<std::vector<std::string>> ReadTableFields(const std::string& path)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(ReadBytes(path));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        // Empty fields between tabs are kept, but a tab at the line's end adds none: "a", tab,
        // tab, "b" gives three fields, while "a", tab gives one.
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        lines.push_back(std::move(fields));
    }
    return lines;
}

// The fixture through Load, as the importer does it; null when Load fails.
inline std::unique_ptr<Bridge::FBXFile> LoadFixture(const std::string& name, bool triangulate = false,
                                                    int64_t sampleLimit = 0)
{
    // Stays alive until the function returns, so the memory under the stream is valid for the
    // whole of Load.
    const std::string bytes = ReadBytes(FixturePath(name));
    if (bytes.empty()) return nullptr;
    auto file = std::make_unique<Bridge::FBXFile>();
    // Must come before Load, which does the baking. The limit is shared by the nodes: 43 samples
    // over 4 nodes leave 10 frames each. Zero or less keeps the reader's own limit.
    if (sampleLimit > 0) file->SetSampleLimit(sampleLimit);
    Tessarine::Core::MemStream stream;
    stream.Open(const_cast<char*>(bytes.data()), bytes.size(), false);
    if (!file->Load(name, stream, triangulate)) return nullptr;
    return file;
}

// Where several nodes share a name, the first in creation order is returned.
inline const Bridge::FBXBaseNode* NodeNamed(const Bridge::FBXFile& file, const std::string& name)
{
    for (const auto& node : file.GetNodes())
        if (node->GetName() == name) return node.get();
    return nullptr;
}

// ---- poses ----

// Row-vector affine matrices in double, as the bridge's.
struct Affine
{
    // Identity until filled. With row vectors the translation lies in m[12] to m[14].
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

inline Affine FromMatrix44(const Tessarine::Core::Matrix44& matrix)
{
    Affine out;
    for (int i = 0; i < 16; ++i) out.m[i] = matrix.Element(i);
    return out;
}

// a then b.
inline Affine Then(const Affine& a, const Affine& b)
{
    // With row vectors the transform applied first stands on the left. If a moves x by 1 and b
    // scales x by 2, m[12] is 1 * 2 = 2; the other order would give 1.
    Affine r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    return r;
}

// The bridge's nodes' global matrices, from the rest transforms (frame < 0) or from take
// 0's frame (the rest transform where the take gave a node no frame).
inline std::map<const Bridge::FBXBaseNode*, Affine> NodeGlobals(const Bridge::FBXFile& file, int64_t frame)
{
    std::map<const Bridge::FBXBaseNode*, Affine> globals;
    for (const auto& node : file.GetNodes()) {
        Affine local = FromMatrix44(node->m_restTransform);
        if (frame >= 0) {
            // A frame past the track's end takes its last one: frame 40 of a 31-frame track reads
            // frames[30].
            if (const Bridge::TakeTrack* track = node->FindTakeTrack(0); track && !track->frames.empty())
                local = FromMatrix44(track->frames[size_t(std::min<int64_t>(frame, int64_t(track->frames.size()) - 1))]);
        }
        // Relies on GetNodes listing parents before children. A node whose parent is not in the
        // map yet keeps its local matrix as its global one, which is right for the children of the
        // root, as the root itself is not in the list.
        const auto parent = globals.find(node->GetParent());
        globals[node.get()] = parent == globals.end() ? local : Then(local, parent->second);
    }
    return globals;
}

// ---- assimp's dump ----

struct AssBone
{
    std::string name;
    float matrix[16] = {};                 // as printed: rows, translation in the last column
    std::vector<std::pair<int, float>> weights; // vertex, weight
};

struct AssMesh
{
    std::vector<int> faceSizes;
    // The corners of all faces in one run: with sizes 4 and 3, the second face is entries 4 to 6.
    std::vector<int> faceVertices;
    // Positions, each UV set and each colour set are indexed by the same vertex number, the one
    // faceVertices and the bones' weights hold.
    std::vector<std::array<float, 3>> positions;
    std::vector<std::string> uvNames;
    std::vector<std::vector<std::array<float, 2>>> uvs;
    std::vector<std::vector<std::array<float, 4>>> colours;
    std::vector<AssBone> bones;
    // Index into AssScene::materials, so both lists must keep the dump's order.
    int material = -1;
};

struct AssMaterial
{
    std::string name;
    float diffuse[3] = {};
    std::string diffuseTexture;
};

struct AssScene
{
    std::vector<AssMesh> meshes;
    std::vector<AssMaterial> materials;
    std::vector<std::string> animations;
};

// Finds the key as plain text, so it must not also be the tail of an earlier attribute's name on
// the line. A missing attribute gives an empty string, on which the std::stoi calls below throw.
inline std::string AssAttribute(const std::string& line, const std::string& key)
{
    const std::string marker = key + "=\"";
    const size_t at = line.find(marker);
    if (at == std::string::npos) return {};
    const size_t start = at + marker.size();
    return line.substr(start, line.find('"', start) - start);
}

// Runs from the first quote to the last, so quotes inside the value are kept. Fewer than two
// quotes give an empty string.
inline std::string AssQuoted(const std::string& line)
{
    const size_t first = line.find('"');
    const size_t last = line.rfind('"');
    return first == std::string::npos || last <= first ? std::string() : line.substr(first + 1, last - first - 1);
}

// Scans line by line instead of parsing XML: a tag and its attributes must share a line, and
// values are read from the lines after it. The mesh, bone and material opened last receive what
// follows.
inline AssScene ReadAssxml(const std::string& name)
{
    AssScene scene;
    std::istringstream in(ReadBytes(FixturePath(name)));
    std::string line;
    // Reads on across line ends from the same stream as the main loop. If fewer than count numbers
    // follow, the failed read also ends that loop, and the scene keeps what was read so far.
    auto numbers = [&](int count) {
        std::vector<float> values;
        float v;
        while (int(values.size()) < count && in >> v) values.push_back(v);
        return values;
    };
    AssMesh* mesh = nullptr;
    AssMaterial* material = nullptr;
    AssBone* bone = nullptr;
    std::string key;
    while (std::getline(in, line)) {
        // The space after the tag name keeps longer names with the same beginning from matching;
        // the closing bracket in "<Material>" does the same.
        if (line.find("<Mesh ") != std::string::npos) {
            scene.meshes.emplace_back();
            mesh = &scene.meshes.back();
            mesh->material = std::stoi(AssAttribute(line, "material_index"));
            // Without this, a matrix or weight line before the new mesh's first bone would go to
            // the previous mesh's bone.
            bone = nullptr;
        } else if (line.find("<Material>") != std::string::npos) {
            scene.materials.emplace_back();
            material = &scene.materials.back();
        } else if (line.find("<Animation ") != std::string::npos) {
            scene.animations.push_back(AssAttribute(line, "name"));
        } else if (mesh && line.find("<Bone ") != std::string::npos) {
            mesh->bones.emplace_back();
            bone = &mesh->bones.back();
            bone->name = AssAttribute(line, "name");
        } else if (bone && line.find("<Matrix4>") != std::string::npos) {
            const auto values = numbers(16);
            for (size_t i = 0; i < values.size(); ++i) bone->matrix[i] = values[i];
        } else if (bone && line.find("<Weight ") != std::string::npos) {
            const auto values = numbers(1);
            bone->weights.push_back({std::stoi(AssAttribute(line, "index")), values.empty() ? 0.0f : values[0]});
        } else if (mesh && line.find("<Face ") != std::string::npos) {
            const int count = std::stoi(AssAttribute(line, "num"));
            mesh->faceSizes.push_back(count);
            // Indices pass through float, which holds whole numbers exactly up to 16,777,216.
            for (float v : numbers(count)) mesh->faceVertices.push_back(int(v));
        } else if (mesh && line.find("<Positions ") != std::string::npos) {
            const int count = std::stoi(AssAttribute(line, "num"));
            // The tag counts vertices, not floats: num="8" asks for 24 values here, 16 for UVs and
            // 32 for colours.
            const auto values = numbers(count * 3);
            for (int i = 0; i + 2 < int(values.size()); i += 3)
                mesh->positions.push_back({values[i], values[i + 1], values[i + 2]});
        } else if (mesh && line.find("<TextureCoords ") != std::string::npos) {
            const int count = std::stoi(AssAttribute(line, "num"));
            mesh->uvNames.push_back(AssAttribute(line, "name"));
            mesh->uvs.emplace_back();
            const auto values = numbers(count * 2);
            for (int i = 0; i + 1 < int(values.size()); i += 2) mesh->uvs.back().push_back({values[i], values[i + 1]});
        } else if (mesh && line.find("<Colors ") != std::string::npos) {
            const int count = std::stoi(AssAttribute(line, "num"));
            mesh->colours.emplace_back();
            const auto values = numbers(count * 4);
            for (int i = 0; i + 3 < int(values.size()); i += 4)
                mesh->colours.back().push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
        } else if (material && line.find("<MatProperty ") != std::string::npos) {
            key = AssAttribute(line, "key");
            // Taking the type line here leaves the stream at the property's value, so the branches
            // below need just one more getline for a text or numbers(3) for a colour. It must
            // therefore run for every property, before the key is tested.
            const std::string usage = [&] {
                std::string next;
                std::getline(in, next); // the type line carries the usage
                return AssAttribute(next, "tex_usage");
            }();
            if (key == "?mat.name") {
                std::getline(in, line);
                material->name = AssQuoted(line);
            } else if (key == "$clr.diffuse") {
                const auto values = numbers(3);
                for (size_t i = 0; i < values.size(); ++i) material->diffuse[i] = values[i];
            } else if (key == "$tex.file" && usage == "Diffuse") {
                std::getline(in, line);
                material->diffuseTexture = AssQuoted(line);
            }
        }
    }
    return scene;
}

} // namespace FBXBridgeTest
