// What the engine makes of every imported scene the bridge and scene tests
// read, as a digest kept in tests/data/imported-scene-digests.txt: a change
// to the import road that should give the same engine data must give the
// same digest.
//
// Each FBX, COLLADA, OBJ, 3DS, DXF, BVH and Alembic file goes through the
// scene road (FBXFile::ImportScene) twice: at scene scale 0.01 as stored,
// and triangulated at scale 1 with Flip Z, Flip UVs and unwelded vertices.
// Cinema 4D documents are made here with the file library's own classes and
// go through the same road; the node kinds only a Cinema 4D scene has are
// built from a bridge tree in memory. Written out per scene:
//   the object   sub-materials (name, colour, textures, uv scales and
//                offsets, normal-map mode), materials, and per layer its
//                points' skin records, polygon data, weight maps, bones,
//                point animation and every render mesh's geometry (the
//                index buffer and vertex streams the build hands the GPU);
//   the nodes    in creation order: name, unique path, reference name,
//                type, parent, children, the layer a mesh node shows, the
//                stored transforms (every take, every frame), the transform
//                envelopes with their keys, light, bone, spline, cloner and
//                effector values and the effectors a node links.
// Numbers are rounded as in the bridge's own digest: below 1 in magnitude
// to 5 decimals, from 1 on to 6 significant digits; -0 prints as 0. Words
// of a vertex stream that are no normal float (packed values) print as hex.
//
// After an intended change: TESS_SCENE_DIGEST_WRITE=1 build/tests/resource_tests
// --gtest_filter='ImportedSceneDigest.*' rewrites the file (and the test
// passes). TESS_SCENE_DIGEST_DUMP=FOLDER writes each scene's text there.

#include "RecordingHandler.h"

#include "c4d/BridgeScenes.h"
#include "c4d/Nodes.h"
#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "platform/os/MemoryPages.h"
#include "resource/C4DFile.h"
#include "resource/FBXFile.h"
#include "resource/Mesh.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "scenegraph/StoredTransform.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/Bone.h"
#include "scenegraph/rigs/SplineNode.h"
#include "sdk/c4dfile/Material.h"
#include "sdk/c4dfile/WeightTagData.h"
#include "support/CornerValues.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <unordered_map>

using namespace TessTest;
namespace SG = Tessarine::Scenegraph;
namespace C4D = Tessarine::TessarineC4D;
namespace Lib = Tessarine::c4dfile;

namespace {

const char* const kSceneDigestFile = "tests/data/imported-scene-digests.txt";

// The ids nest by multiplication: the two effector ids are the effector base times 1759 and times
// 1777, and the base itself is the node type id times 1753. CreateSceneNode compares the id it is
// asked for with these constants, so a constant that drifts from what the import asks for makes
// that kind come back as nullptr.
constexpr uint32_t kDigestEffectorBase = SG::Node::kTypeId * 1753;
constexpr uint32_t kDigestPlainEffector = kDigestEffectorBase * 1759;
constexpr uint32_t kDigestRandomiseEffector = kDigestEffectorBase * 1777;
constexpr uint32_t kDigestFracture = SG::Node::kTypeId * 1783;
constexpr uint32_t kDigestCloner = SG::Node::kTypeId * 1447;

// A node of a type the handler was asked for, with an "Effectors" input
// for cloners and fractures.
class DigestKindNode : public SG::Node {
public:
    // One class stands in for several kinds: the id given here is what GetTypeId reports from then
    // on, and it also decides whether the node shows its effector input.
    explicit DigestKindNode(uint32_t typeId) : m_typeId(typeId) {}
    uint32_t GetTypeId() const override { return m_typeId; }
    // A fracture or cloner puts its own input first and then lets the base add its inputs, so the
    // returned count is the base's plus one. The list receives a pointer to the member, which is
    // valid as long as the node lives. Other kinds hold the member too but do not list it.
    int32_t GetNodeInputs(SG::NodeInputList& out) override
    {
        if (m_typeId != kDigestFracture && m_typeId != kDigestCloner) return SG::Node::GetNodeInputs(out);
        out.PushBack(&m_effectors);
        return 1 + SG::Node::GetNodeInputs(out);
    }
    uint32_t m_typeId;
    SG::NodeInput m_effectors{"Effectors", 1000};
};

// Makes every kind a scene asks for and notes what it is handed, per node.
// The build groups a layer's polygons by the order their materials were
// made in: the handler makes its materials ahead and hands them out in that
// order, so that the order is the order the build asks for them in.
class DigestHandler : public RecordingHandler {
public:
    // Releases just the materials that were never handed out. With three handed out,
    // m_nextMaterial is 3 and entries 3 to 511 are released here; the first three are left to
    // whoever asked for them, and releasing them here as well would drop a reference this class no
    // longer holds.
    ~DigestHandler() override
    {
        for (size_t i = m_nextMaterial; i < m_materials.size(); ++i) m_materials[i]->Release();
    }
    Material* CreateMaterial() override
    {
        // The whole stock is made on the first call, before any material leaves the handler. A
        // handler whose scene asks for no material makes none, and the destructor then has nothing
        // to release.
        if (m_materials.empty()) {
            for (int i = 0; i < 512; ++i) m_materials.push_back(new Material());
        }
        // Past the 512th request the test fails but the import still gets a usable material, so
        // the run goes on to its end. That extra material is not put into m_materials, which means
        // the destructor does not touch it.
        if (m_nextMaterial < m_materials.size()) return m_materials[m_nextMaterial++];
        ADD_FAILURE() << "more materials than the digest's handler holds";
        return new Material();
    }
    SG::Node* CreateSceneNode(uint32_t typeId) override
    {
        if (typeId == SG::CameraNode::kTypeId) return new SG::CameraNode();
        if (typeId == SG::LightNode::kTypeId) return new SG::LightNode();
        if (typeId == SG::SplineNode::kTypeId) return new SG::SplineNode();
        if (typeId == kLwsObjectNodeTypeId || typeId == kDigestPlainEffector || typeId == kDigestRandomiseEffector ||
            typeId == kDigestFracture || typeId == kDigestCloner)
            return new DigestKindNode(typeId);
        // A kind that is not listed above gives no node from here. To cover a new kind in the
        // digest, add its id to this function as well as its values to DigestNodes.
        return nullptr;
    }
    void SetSceneNodeObject(SG::Node* node, Object*, int32_t layer) override
    {
        // Notes are appended, so a node that gets several calls keeps them all in call order, for
        // example " layer 0 skeleton-root own-binds". A change in the order of these calls
        // therefore changes the digest.
        m_notes[node] += " layer " + std::to_string(layer);
    }
    void SetSceneNodeSkeletonRoot(SG::Node* node, SG::Node* root) override
    {
        m_notes[node] += root ? " skeleton-root" : " no-root";
    }
    void SetSceneNodeStoredBindMatrices(SG::Node* node, bool use) override
    {
        m_notes[node] += use ? " stored-binds" : " own-binds";
    }
    bool IsSceneEffectorNode(const SG::Node* node) const override
    {
        // A null node is answered with false, and of the other kinds made here only the plain and
        // the randomise effector count as effectors; fractures and cloners do not.
        return node && (node->GetTypeId() == kDigestPlainEffector || node->GetTypeId() == kDigestRandomiseEffector);
    }
    void SetSceneEffectorValues(SG::Node* node, const SceneEffectorValues& values) override
    {
        // Unlike the notes, values replace what was there: if a node is handed values twice, the
        // digest shows the last ones. The same holds for the cloner values below.
        m_effectors[node] = values;
    }
    void SetSceneClonerValues(SG::Node* node, const SceneClonerValues& values) override { m_cloners[node] = values; }

    // These maps are ordered by node address, which differs from run to run. DigestNodes looks
    // nodes up in them and does not walk them, so that order never reaches the text; a loop over
    // one of them would make the digest unstable.
    std::map<const SG::Node*, std::string> m_notes;
    std::map<const SG::Node*, SceneEffectorValues> m_effectors;
    std::map<const SG::Node*, SceneClonerValues> m_cloners;
    std::vector<Material*> m_materials; // in the order they were made
    size_t m_nextMaterial = 0;
};

// The text of one scene, hashed as it grows.
class DigestText {
public:
    // With keep false only the hash and the line count are held, and Text() stays empty. The hash
    // is the same either way, so turning the dump on does not change a result.
    explicit DigestText(bool keep) : m_keep(keep) {}

    // Each item brings its own leading space, so neighbouring items cannot run together: 1
    // followed by 23 hashes differently from 12 followed by 3.
    void Word(const std::string& word) { Append(" " + word); }
    void Number(double value)
    {
        char text[40];
        // Non-finite values get fixed words, since printf's own spelling of them can vary between
        // C libraries and may carry a sign for NaN.
        if (!std::isfinite(value)) {
            std::snprintf(text, sizeof text, " %s", std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf");
        } else if (std::fabs(value) < 1.0) {
            // Rounding comes before printing so that tiny noise around zero ends up as one text.
            // For example -0.000004 times 1e5 is -0.4, which rounds to -0; the next line compares
            // equal to zero and stores a plain 0, and the text is 0.00000 without a minus sign.
            double rounded = std::round(value * 1e5) / 1e5;
            if (rounded == 0.0) rounded = 0.0; // -0
            std::snprintf(text, sizeof text, " %.5f", rounded);
        } else {
            // Six significant digits keep the tolerance relative for large values: 123.456789
            // prints as 123.457 and 1234567 as 1.23457e+06.
            std::snprintf(text, sizeof text, " %.6g", value);
        }
        Append(text);
    }
    void Integer(int64_t value) { Append(" " + std::to_string(value)); }
    void Numbers(const float* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i) Number(values[i]);
    }
    void Matrix(const Tessarine::Core::Matrix44& matrix)
    {
        for (int i = 0; i < 16; ++i) Number(matrix.Element(i));
    }
    // A 4-byte word of a vertex stream: a normal float rounded, else its bits.
    void StreamWord(uint32_t bits)
    {
        // Bits 23 to 30 are the exponent of an IEEE single. 0x3f800000 has exponent 127 and prints
        // as the number 1, while 0x000000ff has exponent 0 and prints as x000000ff. Exponent 0
        // also covers both zeros, which is why they are let through by name, and exponent 0xff
        // covers infinity and NaN, which stay hex.
        const uint32_t exponent = (bits >> 23) & 0xff;
        if (bits == 0 || bits == 0x80000000u || (exponent != 0 && exponent != 0xff)) {
            Number(std::bit_cast<float>(bits));
            return;
        }
        char text[16];
        std::snprintf(text, sizeof text, " x%08x", bits);
        Append(text);
    }
    // The allocator is a template parameter so that vectors with an allocator of their own are
    // accepted too. The label is written even for an empty list, so an empty list and a list that
    // was left out give different digests.
    template <typename T, typename Allocator>
    void Ints(const std::string& label, const std::vector<T, Allocator>& values)
    {
        Word(label);
        for (const T value : values) Integer(int64_t(value));
        EndLine();
    }
    void Floats(const std::string& label, const std::vector<float>& values)
    {
        Word(label);
        Numbers(values.data(), values.size());
        EndLine();
    }
    // The line break is hashed like any other character, so moving a value from one line to the
    // next changes the hash. The count goes up once per call and is kept beside the hash, where a
    // different count shows at once that data was added or lost.
    void EndLine()
    {
        Append("\n");
        ++m_lines;
    }

    uint64_t Hash() const { return m_hash; }
    int64_t Lines() const { return m_lines; }
    const std::string& Text() const { return m_text; }

private:
    // This is 64-bit FNV-1a: xor with the byte first, then multiply by the prime, wrapping at 64
    // bits. The cast to uint8_t matters because char may be signed; a byte from 0x80 up, as in a
    // UTF-8 name, would otherwise be sign-extended and flip the upper bits too.
    void Append(const std::string& text)
    {
        for (const char c : text) {
            m_hash ^= uint8_t(c);
            m_hash *= 0x100000001b3ull;
        }
        if (m_keep) m_text += text;
    }

    bool m_keep;
    uint64_t m_hash = 0xcbf29ce484222325ull;
    int64_t m_lines = 0;
    std::string m_text;
};

// Turns a pointer into its position in the list, because an address would differ on every run. The
// result is -1 if the item is not in the list. The search is linear and runs for each polygon,
// which is fine for lists as short as a scene's materials.
template <typename T>
int64_t DigestIndexOf(const std::vector<T*>& list, const void* item)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) return int64_t(i);
    return -1;
}

void DigestGeometry(DigestText& out, const MeshGeometry& geometry)
{
    out.Word("geometry");
    for (const uint32_t v : {geometry.m_numTriangles, geometry.m_numPolygons, geometry.m_numVertices,
                             geometry.m_numSourcePoints, geometry.m_numCorners, geometry.m_vertexBase,
                             geometry.m_firstTriangle, geometry.m_word, geometry.m_lastWord})
        out.Integer(v);
    out.EndLine();
    // The cast gives null both for a missing buffer and for a buffer of another class, and then no
    // line is written. The geometry's own index list on the next line is written in either case.
    if (const auto* indices = dynamic_cast<const CpuIndexBuffer*>(geometry.GetIndexBuffer()))
        out.Ints("index-buffer", indices->Indices());
    out.Ints("indices", geometry.m_indices);
    out.Ints("corners", geometry.m_corners);
    out.Ints("polygon-sizes", geometry.m_polygonSizes);
    out.Ints("bone-palette", geometry.m_bonePalette);
    // Slots without a CPU-side buffer are skipped. The slot number is part of the line, so the
    // same data moved from one slot to another still shows as a difference.
    for (uint32_t slot = 0; slot < MeshGeometry::kNumStreamSlots; ++slot) {
        const auto* stream = dynamic_cast<const CpuVertexBuffer*>(geometry.GetStream(slot));
        if (!stream) continue;
        out.Word("stream");
        out.Integer(slot);
        out.Integer(stream->m_count);
        out.Integer(stream->m_stride);
        // Count times stride is the size in bytes, and the stream is read as 4-byte words: 3
        // vertices of 32 bytes give 96 bytes or 24 words. The words run on without a break between
        // vertices.
        const uint32_t words = stream->m_count * stream->m_stride / 4;
        for (uint32_t w = 0; w < words; ++w) out.StreamWord(stream->At<uint32_t>(w));
        out.EndLine();
    }
}

void DigestObject(DigestText& out, const Object* object)
{
    // A missing object still leaves one line, so a scene that loses its object cannot be mistaken
    // for one that was not digested.
    if (!object) {
        out.Word("no object");
        out.EndLine();
        return;
    }
    out.Word("object " + object->m_name);
    out.Integer(int64_t(object->m_subMaterials.size()));
    out.Integer(int64_t(object->m_materials.size()));
    out.Integer(int64_t(object->m_layers.size()));
    out.EndLine();
    // Sub-materials come first because their place in this list is the number that the materials,
    // layers and polygons below use to refer to them. Reordering the list therefore changes all of
    // those lines as well.
    for (const SubMaterial* sub : object->m_subMaterials) {
        const MaterialShadingState& state = sub->m_currentState;
        out.Word("sub-material " + sub->m_name);
        out.Numbers(state.m_colour, 4);
        out.Numbers(state.m_uvScale, 2);
        out.Numbers(state.m_uvOffset, 2);
        out.Numbers(state.m_diffuseUvScale, 2);
        out.Numbers(state.m_diffuseUvOffset, 2);
        out.Word("normal-map-mode");
        out.Integer(state.m_normalMapMode);
        // Only slots that hold a texture are written, each with its number, so a material with no
        // textures adds nothing here.
        for (int32_t slot = 0; slot < MaterialShadingState::kNumTextureSlots; ++slot)
            if (const auto* texture = state.m_textures[slot].m_texture) {
                out.Word("texture");
                out.Integer(slot);
                out.Word(texture->GetName());
            }
        out.EndLine();
    }
    for (const Material* material : object->m_materials) {
        out.Word("material");
        for (const SubMaterial* sub : material->m_subMaterials) out.Integer(DigestIndexOf(object->m_subMaterials, sub));
        out.EndLine();
    }
    // Each optional part of a layer (polygon data, weight maps, point animation) is skipped when
    // its pointer is null, without a placeholder. Its labels are then absent from the text, and
    // the line count drops with them.
    for (const auto& layerPointer : object->m_layers) {
        const ObjectLayer& layer = *layerPointer;
        out.Word("layer " + layer.m_name);
        out.Integer(layer.m_layerId);
        out.Integer(layer.m_numPoints);
        for (const std::string& name : layer.m_uvSetNames) out.Word("uvs:" + name);
        out.Integer(layer.m_diffuseUvChannel);
        out.Integer(layer.m_ambientUvChannel);
        out.Numbers(layer.m_boundsMin, 3);
        out.Numbers(layer.m_boundsMax, 3);
        out.Word("sub-materials");
        for (const SubMaterial* sub : layer.m_subMaterials) out.Integer(DigestIndexOf(object->m_subMaterials, sub));
        out.Word("materials");
        for (const Material* material : layer.m_materials) out.Integer(DigestIndexOf(object->m_materials, material));
        out.EndLine();
        for (const PointSkinRecord& point : layer.m_pointSkin) {
            out.Word("point");
            out.Numbers(point.m_position, 3);
            out.Numbers(point.m_normal, 3);
            out.Integer(point.m_colour);
            out.Numbers(point.m_weights, 4);
            for (const int16_t bone : point.m_bones) out.Integer(bone);
            out.EndLine();
        }
        if (const LayerPolygonData* polygons = layer.m_polygonData.get()) {
            out.Word("polygons");
            // Three numbers per polygon, all on one line: the corner count, the sub-material's
            // index, and where its corners begin. An index of -1 means that the polygon's
            // sub-material is not in the object's list.
            for (const auto& polygon : polygons->m_polygons) {
                out.Integer(polygon.m_numCorners);
                out.Integer(DigestIndexOf(object->m_subMaterials, polygon.m_subMaterial));
                out.Integer(polygon.m_firstCorner);
            }
            out.EndLine();
            out.Ints("point-indices", polygons->m_pointIndices);
            // The values as the layer's readers see them, a corner at a time.
            out.Floats("uv0", PerCornerValues(*polygons, polygons->m_uv0, 2));
            // The last argument is the number of floats per value: 2 for UVs, 3 for normals, 4 for
            // tangents. Extra UV sets share the label "uv" and are told apart by their order.
            for (const auto& uv : polygons->m_uv) out.Floats("uv", PerCornerValues(*polygons, uv, 2));
            out.Floats("normals", PerCornerValues(*polygons, polygons->m_normals, 3));
            out.Floats("tangents", PerCornerValues(*polygons, polygons->m_tangents, 4));
        }
        if (const WeightMapTable* maps = layer.m_weightMaps.get()) {
            out.Ints("weight-points", maps->m_pointEntries);
            out.Ints("weight-entries", maps->m_entries);
            out.Word("weight-maps");
            for (const std::string& name : maps->m_names) out.Word(name);
            out.EndLine();
        }
        // The bones are written twice on purpose: here as the layer lists them, and below as each
        // render mesh lists them. The labels differ, \"layer-bone\" and \"bone\", so a dump shows
        // which of the two lists changed.
        for (const MeshBoneReference& bone : layer.m_boneReferences) {
            out.Word("layer-bone " + bone.m_name + " / " + bone.m_weightMapName);
            out.Matrix(bone.m_bindMatrix);
            out.EndLine();
        }
        if (const PointLevelAnimation* animation = layer.m_pointAnimation.get()) {
            out.Word("point-animation");
            out.Integer(animation->m_numPoints);
            out.Integer(animation->m_numFrames);
            out.EndLine();
            out.Floats("frame-times", animation->m_frameTimes);
            out.Floats("frame-points", animation->m_positions);
        }
        for (const auto& mesh : layer.m_meshes) {
            out.Word("mesh material");
            out.Integer(DigestIndexOf(object->m_materials, mesh->m_material));
            out.Integer(mesh->m_boneInfluences);
            out.Numbers(mesh->m_boundsMin, 3);
            out.Numbers(mesh->m_boundsMax, 3);
            out.EndLine();
            for (const MeshBoneReference& bone : mesh->m_boneReferences) {
                out.Word("bone " + bone.m_name + " / " + bone.m_weightMapName);
                out.Matrix(bone.m_bindMatrix);
                out.EndLine();
            }
            // Detail levels and geometries are flattened into one run, with no line to mark where
            // a level begins.
            for (const auto& level : mesh->m_levels)
                for (const auto& geometry : level->m_geometries) DigestGeometry(out, *geometry);
        }
    }
}

// Ends no line: the caller does, so that several envelopes can share one. Keys are written only
// when the envelope has a track, each as time, first value and interpolation; an envelope without
// a track gives just its default and current value.
void DigestEnvelope(DigestText& out, const Tessarine::Core::Envelope& envelope)
{
    out.Number(envelope.GetDefaultValue());
    out.Number(envelope.GetValue());
    if (const Tessarine::Core::Keyframe* keys = envelope.GetTrack()) {
        out.Word("keys");
        for (uint32_t k = 0; k < keys->GetNumKeys(); ++k) {
            const Tessarine::Core::KeyframeKey* key = keys->GetKey(k);
            out.Integer(key->GetTime());
            out.Number(key->m_values[0]);
            out.Integer(key->m_interpolation);
        }
    }
}

void DigestNodes(DigestText& out, const std::vector<SG::Node*>& nodes, const SG::Node& root,
                 const DigestHandler& handler)
{
    // Nodes are named by their place in creation order, the file's root by -1 and a pointer
    // outside the list by -2. The map has to be complete before the first node is written, since a
    // node's children can come later in the list than the node itself.
    std::unordered_map<const Tessarine::Core::BaseNode*, int64_t> index{{&root, -1}};
    for (size_t i = 0; i < nodes.size(); ++i) index[nodes[i]] = int64_t(i);
    auto indexOf = [&](const Tessarine::Core::BaseNode* node) {
        const auto found = index.find(node);
        return found == index.end() ? int64_t(-2) : found->second;
    };
    // Reference names as the order they first appear in: a document made
    // here gets fresh unique ids every run.
    std::map<std::string, std::string> references{{"", ""}};
    // The size is taken before the insertion, and the empty name already fills one place, so the
    // first new name becomes r1 and the next r2. A name seen again is not inserted and uses up no
    // number: A, B, A gives A the value r1 and B the value r2. Nodes without a reference name
    // print nothing after ref.
    for (const SG::Node* node : nodes)
        references.emplace(node->GetReferenceName(), "r" + std::to_string(references.size()));
    for (const SG::Node* node : nodes) {
        out.Word("node " + node->GetName() + " path " + node->GetUniquePath() + " ref " +
                 references[node->GetReferenceName()]);
        out.Integer(node->GetTypeId());
        out.Word("parents");
        for (uint32_t p = 0; p < node->GetNumParents(); ++p) out.Integer(indexOf(node->GetParent(p)));
        out.Word("children");
        for (uint32_t c = 0; c < node->GetNumChildren(); ++c) out.Integer(indexOf(node->GetChild(c)));
        // The note already starts with a space of its own, so a dump shows two spaces here. Nodes
        // the handler was told nothing about have no entry and add nothing.
        if (const auto note = handler.m_notes.find(node); note != handler.m_notes.end()) out.Word(note->second);
        out.Word("stored");
        out.Integer(node->m_useStoredTransforms);
        out.EndLine();
        for (uint32_t s = 0; s < node->GetNumStoredTransforms(); ++s) {
            const SG::StoredTransform* stored = node->GetStoredTransformAt(s);
            out.Word("take");
            out.Integer(stored->m_id);
            out.Integer(stored->m_frameCount);
            out.Number(stored->m_frameRate);
            out.Matrix(stored->m_current);
            out.EndLine();
            // Each frame gets a line of 16 numbers below the take's own line, so a take with 3
            // frames adds 4 lines. A difference in a dump then points at the frame.
            for (int32_t f = 0; f < stored->m_frameCount; ++f) {
                out.Matrix(stored->m_frames[f]);
                out.EndLine();
            }
        }
        out.Word("envelopes");
        for (const auto& envelope : node->m_transformEnvelopes) DigestEnvelope(out, envelope);
        out.EndLine();
        // The kinds are found by dynamic_cast and not by type id, so a class derived from one of
        // them is written as well. The tests are independent of each other and a node passes
        // through all of them.
        if (const auto* light = dynamic_cast<const SG::LightNode*>(node)) {
            out.Word("light");
            out.Integer(light->m_lightKind);
            for (const auto* envelope : {&light->m_brightness, &light->m_colourR, &light->m_colourG, &light->m_colourB})
                DigestEnvelope(out, *envelope);
            out.EndLine();
        }
        if (const auto* bone = dynamic_cast<const SG::Bone*>(node)) {
            out.Word("bone " + bone->m_weightMapName);
            out.Integer(bone->m_weightMapOnly);
            out.EndLine();
        }
        if (const auto* spline = dynamic_cast<const SG::SplineNode*>(node)) {
            out.Word("spline");
            out.Integer(spline->m_looping);
            out.EndLine();
            for (int32_t k = 0; k < spline->GetNumKnots(); ++k) {
                const SG::SplineKnot& knot = spline->GetKnot(k);
                out.Word("knot");
                for (const Tessarine::Core::Vector3* v : {&knot.position, &knot.nextPosition, &knot.scale, &knot.tcb,
                                                          &knot.up, &knot.tangent, &knot.nextTangent}) {
                    out.Number(v->x);
                    out.Number(v->y);
                    out.Number(v->z);
                }
                out.Number(knot.startTime);
                out.Number(knot.endTime);
                out.EndLine();
            }
        }
        // Present only for nodes the import handed cloner values to. A cloner node that got none
        // has no such line, which keeps a lost call visible.
        if (const auto cloner = handler.m_cloners.find(node); cloner != handler.m_cloners.end()) {
            const SceneClonerValues& v = cloner->second;
            out.Word("cloner");
            out.Integer(v.m_mode);
            out.Integer(v.m_gridType);
            out.Integer(v.m_spawnMode);
            out.Number(v.m_numClones);
            out.Numbers(v.m_gridCount, 3);
            out.Numbers(v.m_gridSize, 3);
            out.EndLine();
        }
        if (const auto effector = handler.m_effectors.find(node); effector != handler.m_effectors.end()) {
            const SceneEffectorValues& v = effector->second;
            out.Word("effector");
            out.Numbers(v.m_position, 3);
            out.Numbers(v.m_rotation, 3);
            out.Numbers(v.m_scale, 3);
            out.Integer(v.m_space);
            out.Integer(v.m_falloffMode);
            out.Integer(v.m_linearFalloffAxis);
            out.Number(v.m_falloff);
            out.Numbers(v.m_falloffSize, 3);
            out.Integer(v.m_activeChannels);
            out.EndLine();
        }
        // Links are written as node indices in link order. A fracture or cloner whose links were
        // all lost drops this line altogether, and a link to a node outside the list shows as -2.
        if (const auto* kind = dynamic_cast<const DigestKindNode*>(node); kind && kind->m_effectors.GetNumLinks() > 0) {
            out.Word("effector-links");
            for (uint32_t l = 0; l < kind->m_effectors.GetNumLinks(); ++l) out.Integer(indexOf(kind->m_effectors.GetNode(l)));
            out.EndLine();
        }
    }
}

// ---- the scenes ----------------------------------------------------------

struct DigestFbxFixture {
    const char* path; // below tests/data, or absolute
};

// Every file the bridge and scene tests read through the FBX bridge.
const DigestFbxFixture kDigestFbxFixtures[] = {
    {"fbx/skinned_box_74.fbx"},    {"fbx/clusters_21_74.fbx"},     {"fbx/metal_twice_74.fbx"},
    {"fbx/alpha_128_74.fbx"},      {"fbx/static_model_74.fbx"},    {"fbx/two_takes_74.fbx"},
    {"fbx/unnamed_uvs_74.fbx"},    {"fbx/test1_from_3ds.fbx"},     {"/usr/share/assimp/models/FBX/box.fbx"},
    {"fbx/dense_sphere_74.fbx"},   {"fbx/blender_camera_light_74.fbx"}, {"fbx/blender_skin_shapes_74.fbx"},
    {"fbx/blender_rig_74.fbx"},    {"fbx/blender_textured_74.fbx"}, {"fbx/blender_ngons.obj"},
    {"collada/placed_nodes.dae"},  {"collada/blender_keys.dae"},   {"collada/blender_camera_light.dae"},
    {"3ds/scene_full.3ds"},        {"3ds/assimp_box.3ds"},         {"dxf/blender_polyface.dxf"},
    {"dxf/layers.dxf"},            {"motion/blender_walk.bvh"},    {"alembic/cube_moving.abc"},
};

struct DigestSettings {
    // Becomes part of the key in the kept file, so renaming a label orphans the digests stored
    // under the old one until the file is written again.
    const char* label;
    float scale;
    bool flipped; // Flip Z, Flip UVs, unwelded, triangulated
};
const DigestSettings kDigestSettings[] = {{"as stored", 0.01f, false}, {"flipped", 1.0f, true}};

// A file that cannot be opened gives an empty string and no error; the caller asserts on that.
// Binary mode keeps the bytes as they are on platforms that translate line ends.
std::string DigestBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Must run before the import starts, because the handler carries these settings into it. One flag
// drives four of the properties together, so the flipped pass tests them in combination and cannot
// tell which one caused a difference.
void DigestApply(DigestHandler& handler, const DigestSettings& settings)
{
    handler.m_properties.m_sceneScale = settings.scale;
    handler.m_properties.m_flipZAxis = settings.flipped;
    handler.m_properties.m_flipUVs = settings.flipped;
    handler.m_properties.m_unweldVertices = settings.flipped;
    handler.m_properties.m_triangulate = settings.flipped;
    handler.m_properties.m_retainVertexData = 1;
}

// ---- Cinema 4D documents ----

Lib::Material* DigestMaterial(const char* name, double r, double g, double b, const char* bitmapName)
{
    auto* material = new Lib::Material;
    material->SetName(C4DBridgeTest::Named(name));
    material->SetChannelState(0, 1);
    material->GetDataContainer().SetVector(2100, Lib::GeVector(r, g, b));
    material->GetDataContainer().SetFloat(2101, 1.0);
    // Without a bitmap name the material has a colour alone. With one, the same shader object goes
    // into the material's shader list and is the target of the link in entry 8000, so it has to
    // exist before either step.
    if (bitmapName) {
        auto* bitmap = new Lib::BaseShader;
        Lib::GeFilename file;
        file.SetName(C4DBridgeTest::Named(bitmapName));
        bitmap->GetDataContainer().SetFilename(Lib::kShaderBitmapFilename, file);
        material->GetShaders().InsertLast(bitmap);
        material->GetDataContainer().SetLink(8000, bitmap);
    }
    return material;
}

// Boxes with texture tags of every projection and placement, a UVW tag,
// two materials, a tagless object and a skinned quad with two joints.
std::vector<uint8_t> DigestC4DDocument()
{
    using namespace C4DBridgeTest;
    Lib::BaseDocument document;
    Lib::Material* red = DigestMaterial("Red", 1.0, 0.0, 0.0, "red.png");
    Lib::Material* blue = DigestMaterial("Blue", 0.1, 0.2, 0.9, nullptr);
    document.GetMaterials()->InsertLast(red);
    document.GetMaterials()->InsertLast(blue);

    std::vector<Lib::GeVector> points;
    // The three low bits of i choose the sign along x, y and z. For i = 5, binary 101, the point
    // is (100, -100, 100). The face table below relies on this numbering.
    for (int32_t i = 0; i < 8; ++i)
        points.emplace_back(i & 1 ? 100.0 : -100.0, i & 2 ? 100.0 : -100.0, i & 4 ? 100.0 : -100.0);
    const int32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    std::vector<Lib::CPolygon> quads;
    for (const auto& f : faces) quads.push_back(Lib::CPolygon{f[0], f[1], f[2], f[3]});
    std::vector<Lib::CPolygon> triangles;
    // A triangle is a four-index polygon whose last two indices are equal. The face {0, 1, 3, 2}
    // is split into {0, 1, 3, 3} and {0, 3, 2, 2}, which share the diagonal from 0 to 3 and keep
    // the winding.
    for (const auto& f : faces) {
        triangles.push_back(Lib::CPolygon{f[0], f[1], f[2], f[2]});
        triangles.push_back(Lib::CPolygon{f[0], f[2], f[3], f[3]});
    }

    // Odd values get the 12 triangles and even ones the 6 quads, so both polygon shapes pass
    // through the projections. Box6 uses quads, which is what lets its UVW tag be sized for
    // exactly 6 polygons.
    for (int32_t mapping = 0; mapping <= 6; ++mapping) {
        const std::string name = "Box" + std::to_string(mapping);
        Lib::BaseObject* box = MakePolygonObject(name.c_str(), points, mapping % 2 ? triangles : quads);
        if (mapping == 6) {
            auto* uvw = static_cast<Lib::UVWTag*>(AddTag(box, Lib::kTagUVW));
            uvw->Resize(6);
            // The lower edge of each face starts at 0.25 times its index, which makes the
            // coordinates of the six faces differ. Face 2 gets (0, 0.5), (1, 0.5), (1, 1) and (0,
            // 1), so a mix-up between faces or corners shows in the digest.
            for (int32_t f = 0; f < 6; ++f)
                for (int32_t c = 0; c < 4; ++c)
                    uvw->SetCorner(f, c, Lib::GeVector(c == 1 || c == 2 ? 1.0 : 0.0, c >= 2 ? 1.0 : 0.25 * f, 0.0));
        }
        auto* tag = static_cast<Lib::TextureTag*>(AddTag(box, 5616));
        // Boxes 2 and 5 get the blue material, the others the red one with its bitmap. The vectors
        // below change with the loop value too, so no two boxes have the same tag.
        tag->SetMaterial(mapping % 3 == 2 ? blue : red);
        tag->GetDataContainer().SetInt32(1004, mapping);
        tag->GetDataContainer().SetVector(1011, Lib::GeVector(10.0 * mapping, -20.0, 5.0));
        tag->GetDataContainer().SetVector(1012, Lib::GeVector(150.0, 120.0 + mapping, 90.0));
        tag->GetDataContainer().SetVector(1013, Lib::GeVector(0.3, -0.2 * mapping, 0.1));
        document.GetObjects()->InsertLast(box);
    }
    document.GetObjects()->InsertLast(MakePolygonObject("Plain", points, quads));

    Lib::BaseObject* quad = MakePolygonObject("Skinned", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}},
                                              {Lib::CPolygon{0, 1, 2, 3}});
    // The weights live in the tag's data object, not in the tag. If it is not of the expected
    // class the function returns no bytes, and the caller's check on an empty document fails the
    // test; the other early returns below work the same way.
    auto* data = dynamic_cast<Lib::WeightTagData*>(AddTag(quad, 1019365)->GetTagData());
    if (!data) return {};
    document.GetObjects()->InsertLast(quad);
    // Pairs of point index and 16-bit weight, one list per joint. Point 0 is held by both joints
    // with 65535 + 32768 = 98303, more than one full weight; point 1 has a partial weight only;
    // point 2 is listed with weight 0; point 3 belongs to the second joint alone.
    const std::vector<std::pair<int32_t, uint16_t>> weights[2] = {{{0, 65535}, {1, 16384}, {2, 0}},
                                                                  {{0, 32768}, {3, 65535}}};
    for (int32_t j = 0; j < 2; ++j) {
        const std::string name = "J" + std::to_string(j);
        Lib::BaseObject* joint = MakeObject(1019362, name.c_str());
        document.GetObjects()->InsertLast(joint);
        if (!data->GetJoints().Append()) return {};
        // The entry is fetched by the loop's index, which holds because the list starts empty and
        // grows by one per pass. MakeLinks has to succeed before jointLink is used on the lines
        // below.
        Lib::WeightTagJoint* entry = data->GetJoints().Get(j);
        if (!entry->MakeLinks()) return {};
        entry->jointLink->SetLink(joint);
        std::vector<int32_t> pointList;
        std::vector<uint16_t> values;
        // SetWeights takes two parallel arrays and one count, so the pairs are split here in step.
        for (const auto& [point, value] : weights[j]) {
            pointList.push_back(point);
            values.push_back(value);
        }
        if (!entry->weights.SetWeights(pointList.data(), values.data(), int32_t(pointList.size()))) return {};
    }
    return SaveDocument(document);
}

// A bridge tree of every kind of node a Cinema 4D scene has, with tracks.
struct DigestC4DTree {
    C4D::NullNode root;
    std::vector<std::unique_ptr<C4D::BaseNode>> nodes;
    std::vector<std::unique_ptr<C4D::Mesh>> meshes;

    template <class T>
    T* Add(C4D::BaseNode* parent, const std::string& name, const std::string& link)
    {
        auto node = std::make_unique<T>();
        node->m_objectName = name;
        node->m_uniqueId = link;
        node->m_parent = parent;
        // Gives a node unit scale on all three axes before its caller sets anything. The loop
        // relies on the three scale tracks being neighbours in the enumeration.
        for (int32_t i = C4D::kTrackScaleX; i <= C4D::kTrackScaleZ; ++i) node->m_tracks[i].value = 1.0f;
        // The plain pointer is taken before the move, since the unique_ptr is empty afterwards. It
        // stays valid when the vector grows, because only the owning pointers are moved and not
        // the nodes.
        T* made = node.get();
        parent->m_children.push_back(made);
        nodes.push_back(std::move(node));
        return made;
    }

    DigestC4DTree()
    {
        C4D::BaseNode* group = Add<C4D::NullNode>(&root, "Group", "a0");
        group->m_tracks[C4D::kTrackPositionX].value = 200.0f;
        C4D::AnimKey key;
        // One key object is filled twice per pass, so both tracks share times and interpolation.
        // The passes give times 0, 0.5 and 1, positions 0, 30 and 60, and rotations 0, 0.1 and
        // 0.2; the middle key has interpolation 3 and the outer ones 2.
        for (int32_t k = 0; k < 3; ++k) {
            key.time = 0.5f * float(k);
            key.value = 30.0f * float(k);
            key.interpolation = k == 1 ? 3 : 2;
            group->m_tracks[C4D::kTrackPositionY].keys.push_back(key);
            key.value = 0.1f * float(k);
            group->m_tracks[C4D::kTrackRotationH].keys.push_back(key);
        }
        group->m_tracks[C4D::kTrackScaleY].value = 2.0f;
        // Two siblings with the same name but different ids, so the unique paths in the digest
        // show how equal names are kept apart.
        Add<C4D::NullNode>(group, "Cube", "a1");
        Add<C4D::NullNode>(group, "Cube", "a2");
        auto* polygon = Add<C4D::PolygonObjectNode>(group, "Mesh", "a3");
        // The mesh is left as constructed, with no data filled in. The list owns it and the node
        // only points to it.
        meshes.push_back(std::make_unique<C4D::Mesh>());
        polygon->m_mesh = meshes.back().get();
        Add<C4D::CameraNode>(&root, "Camera", "b0")->m_tracks[C4D::kTrackPositionZ].value = -500.0f;
        auto* light = Add<C4D::LightNode>(&root, "Light", "b1");
        light->m_lightKind = 2;
        light->m_intensity = 0.75f;
        light->m_colour = {0.9f, 0.8f, 0.2f};
        auto* symmetry = Add<C4D::SymmetryNode>(&root, "Mirror", "c0");
        symmetry->m_mirrorPlane = 1;
        Add<C4D::NullNode>(symmetry, "Half", "c1");
        auto* cloner = Add<C4D::ClonerNode>(&root, "Cloner", "d0");
        cloner->m_mode = 1;
        cloner->m_value1203 = 2;
        cloner->m_value1270 = 7;
        cloner->m_vector1200 = {3.0f, 2.0f, 1.0f};
        cloner->m_vector1201 = {100.0f, 50.0f, 25.0f};
        // The ids e0 and e1 belong to effectors that are added further down, so they can be
        // resolved only once the whole tree has been built. The third id matches no node in the
        // tree and covers the case of a reference that leads nowhere.
        cloner->m_objectIds = {"e0", "e1", "missing"};
        Add<C4D::NullNode>(cloner, "Clone", "d1");
        auto* plain = Add<C4D::PlainEffectorNode>(&root, "Plain", "e0");
        plain->m_position = {10.0f, 20.0f, 30.0f};
        plain->m_rotation = {0.1f, 0.2f, 0.3f};
        plain->m_scale = {1.5f, 1.0f, 0.5f};
        plain->m_value1070 = 1;
        plain->m_effectorMode = 2;
        plain->m_value5126 = 1;
        plain->m_value5102 = 40.0f;
        plain->m_vector5103 = {200.0f, 100.0f, 50.0f};
        plain->m_flag1060 = 1;
        plain->m_flag1061 = 1;
        auto* random = Add<C4D::RandomiseEffectorNode>(&root, "Random", "e1");
        random->m_position = {-5.0f, 0.0f, 5.0f};
        random->m_flag1062 = 1;
        auto* fracture = Add<C4D::FractureNode>(&root, "Fracture", "f0");
        fracture->m_objectIds = {"e1"};
        Add<C4D::NullNode>(fracture, "Piece", "f1");
        // A fracture with a child but no effector ids, as the counterpart to the one above that
        // links e1.
        auto* merged = Add<C4D::FractureNode>(&root, "Merged", "f2");
        Add<C4D::NullNode>(merged, "Hidden", "f3");
        auto* spline = Add<C4D::SplineNode>(&root, "Path", "g0");
        spline->m_splineType = 3;
        spline->m_flag1002 = 1;
        // Three points but only two tangents on each side, so the last point has none of its own.
        spline->m_points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
        spline->m_leftTangents = {{-10, 0, 0}, {0, -10, 0}};
        spline->m_rightTangents = {{10, 0, 0}, {0, 10, 0}};
        // Refers to the polygon node by its id, a3, which was added earlier in the tree.
        Add<C4D::InstanceNode>(&root, "Instance", "h0")->m_referencedId = "a3";
    }
};

// One scene's digest line(s), compared with the kept file or written to it.
struct DigestRun {
    // Maps a key such as \"box.fbx flipped\" to its value text, the hash and the line count
    // separated by a space.
    std::map<std::string, std::string> kept;
    std::string written;
    bool write = false;
    const char* dumpFolder = nullptr;

    void Check(const std::string& key, const DigestText& text)
    {
        char value[64];
        // Sixteen hex digits with leading zeros, then the line count in decimal. The comparison
        // below is between texts, so a change to this format makes every kept value differ.
        std::snprintf(value, sizeof value, "%016" PRIx64 " %" PRId64, text.Hash(), text.Lines());
        // Collected in both modes, although it is saved only in write mode. The order of the lines
        // is the order of the calls.
        written += key + "\t" + value + "\n";
        if (dumpFolder && *dumpFolder) {
            std::filesystem::create_directories(dumpFolder);
            std::string file = key;
            for (char& c : file)
                if (c == '/' || c == ' ') c = '_';
            std::ofstream(std::string(dumpFolder) + "/" + file + ".txt") << text.Text();
        }
        // In write mode nothing is compared, so new or changed scenes pass. Otherwise a missing or
        // different digest is a non-fatal failure, and the remaining scenes are still checked in
        // the same run.
        if (write) return;
        const auto found = kept.find(key);
        if (found == kept.end())
            ADD_FAILURE() << key << ": no kept digest";
        else
            EXPECT_EQ(found->second, value) << key << " differs (kept hash and lines, then this build's)";
    }
};

} // namespace

// Every scene's digest against the kept ones (or written to them, but for
// a run with unwrittenFill: the fill of arrays sized without zeroing, see
// Platform::Os::SetUnwrittenFill, 0 for none).
static void CheckEveryImportedScene(unsigned char unwrittenFill)
{
    // A failed ASSERT returns from this function at once. The destructor sets the fill back to 0
    // on that path too; without it the pattern would stay on for tests that run later in the
    // process.
    struct Restore {
        ~Restore() { Tessarine::Platform::Os::SetUnwrittenFill(0); }
    } restore;
    Tessarine::Platform::Os::SetUnwrittenFill(unwrittenFill);
    const std::string digestPath = TessTest::SourceDir() + "/" + kSceneDigestFile;
    DigestRun run;
    const char* writeFlag = std::getenv("TESS_SCENE_DIGEST_WRITE");
    // Only the run without a fill may write, so the run over patterned memory compares even when
    // the flag is set. In the usual order it then reads the file that the first test has just
    // rewritten.
    run.write = !unwrittenFill && writeFlag && std::string(writeFlag) == "1";
    run.dumpFolder = std::getenv("TESS_SCENE_DIGEST_DUMP");
    const bool keep = run.dumpFolder && *run.dumpFolder;
    if (!run.write) {
        std::ifstream in(digestPath);
        std::string line;
        while (std::getline(in, line)) {
            // Comment lines and blank lines are passed over. The split is at the first tab,
            // because the key itself contains spaces; a line without a tab is ignored.
            if (line.empty() || line[0] == '#') continue;
            const size_t tab = line.find('\t');
            if (tab != std::string::npos) run.kept[line.substr(0, tab)] = line.substr(tab + 1);
        }
        ASSERT_FALSE(run.kept.empty()) << "no digests in " << digestPath << " (TESS_SCENE_DIGEST_WRITE=1 makes them)";
    }
    run.written =
        "# The engine's object and scene nodes per imported scene: scene, settings, then the FNV-1a hash and line\n"
        "# count of its digest. Made by tests/resource/ImportedSceneDigestTest.cpp; remake with\n"
        "#   TESS_SCENE_DIGEST_WRITE=1 build/tests/resource_tests --gtest_filter='ImportedSceneDigest.*'\n";

    for (const DigestFbxFixture& fixture : kDigestFbxFixtures) {
        // A path that starts with a slash is used as it stands, any other is taken below the test
        // data folder.
        const std::string path =
            fixture.path[0] == '/' ? std::string(fixture.path) : TestDataDir() + "/" + fixture.path;
        const std::string bytes = DigestBytes(path);
        ASSERT_FALSE(bytes.empty()) << "cannot read " << path;
        for (const DigestSettings& settings : kDigestSettings) {
            SCOPED_TRACE(std::string(fixture.path) + " " + settings.label);
            DigestHandler& handler = *new DigestHandler();
            DigestApply(handler, settings);
            // The key uses the file name without its folder, so a new fixture needs a name that no
            // other fixture has; with two equal names both would be checked against a single kept
            // line.
            const std::string name = std::filesystem::path(fixture.path).filename().string();
            DigestText text(keep);
            {
                FBXFile file;
                ASSERT_TRUE(file.OpenFromMemory(name, bytes.data(), int64_t(bytes.size()), settings.flipped));
                ASSERT_TRUE(file.ImportScene(&handler));
                DigestObject(text, file.GetObject());
                DigestNodes(text, file.GetNodes(), file.GetRootNode(), handler);
            }
            handler.Release();
            run.Check(name + " " + settings.label, text);
        }
    }

    // The bytes are made once and imported under both settings, so the two digests describe the
    // same document.
    const std::vector<uint8_t> document = DigestC4DDocument();
    ASSERT_FALSE(document.empty());
    for (const DigestSettings& settings : kDigestSettings) {
        SCOPED_TRACE(std::string("document.c4d ") + settings.label);
        DigestHandler& handler = *new DigestHandler();
        DigestApply(handler, settings);
        DigestText text(keep);
        {
            C4DFile file;
            ASSERT_TRUE(file.OpenFromMemory("document.c4d", document.data(), int64_t(document.size())));
            ASSERT_TRUE(file.ImportScene(&handler));
            DigestObject(text, file.GetObject());
            DigestNodes(text, file.GetNodes(), file.GetRootNode(), handler);
        }
        handler.Release();
        run.Check(std::string("document.c4d ") + settings.label, text);
    }

    for (const DigestSettings& settings : kDigestSettings) {
        SCOPED_TRACE(std::string("c4d tree ") + settings.label);
        DigestC4DTree tree;
        DigestHandler& handler = *new DigestHandler();
        DigestApply(handler, settings);
        DigestText text(keep);
        {
            C4DFile file;
            // No document is opened here: the tree goes straight into the node building step under
            // the file's own root, and only the nodes are digested. Effectors are linked in a
            // second pass because the cloner comes before the effectors it names.
            file.BuildNodes(tree.root, &file.GetRootNode(), &handler);
            file.LinkEffectors(tree.root, &handler);
            DigestNodes(text, file.GetNodes(), file.GetRootNode(), handler);
        }
        handler.Release();
        run.Check(std::string("c4d-tree ") + settings.label, text);
    }

    // Reached only when no ASSERT above has returned early, so a fixture that cannot be read or
    // imported leaves the old file in place and does not cut it short.
    if (run.write) {
        std::ofstream(digestPath) << run.written;
        std::printf("wrote %s\n", digestPath.c_str());
    }
}

TEST(ImportedSceneDigest, EveryImportedSceneGivesItsKeptEngineData) { CheckEveryImportedScene(0); }

// The arrays a build sizes without zeroing, made over memory that holds a
// pattern: every scene gives the same data, so no element is read before
// its maker writes it.
TEST(ImportedSceneDigest, EveryImportedSceneGivesItsKeptEngineDataOverStaleMemory) { CheckEveryImportedScene(0xA5); }
