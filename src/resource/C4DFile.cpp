/*
 * Turns a parsed Cinema 4D document into the engine's object and scene nodes by way of the plain
 * ImportedScene form. Opening parses the bytes into a document that the other methods read; meshes
 * and materials are then copied to plain records, with texture projections worked out per corner,
 * and handed to ImportedSceneBuilder. The scene import builds the object first, then the node
 * tree, and links effectors last, because linking searches the finished node list. Node kinds
 * peculiar to Cinema 4D pass through a hooks class that shares the file's node list and name set.
 * Plain records point back into the document, which must outlive their use.
 */
#include "resource/C4DFile.h"

#include "c4d/C4DFile.h"
#include "c4d/Mesh.h"
#include "c4d/Nodes.h"
#include "core/math/Matrix44.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "importscene/UniqueNames.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/ImportedSceneBuilder.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLoadHelpers.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/SplineNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::TessarineResource {

namespace {
const char* const kC4DFileSource = "C4DFile";
using namespace TessarineC4D;
using C4DMesh = TessarineC4D::Mesh;

// Run-time kinds this library meets only through the loader handler: the
// plain and randomise effectors (below their base).
constexpr uint32_t kEffectorBaseTypeId = Scenegraph::Node::kTypeId * 1753;
constexpr uint32_t kPlainEffectorTypeId = kEffectorBaseTypeId * 1759;
constexpr uint32_t kRandomiseEffectorTypeId = kEffectorBaseTypeId * 1777;
// The fracture node whose object pieces its effectors move.
constexpr uint32_t kFractureTypeId = Scenegraph::Node::kTypeId * 1783;
// The cloner node.
constexpr uint32_t kClonerTypeId = Scenegraph::Node::kTypeId * 1447;
// The run-time cloner's mode word for a grid array.
constexpr int32_t kClonerGridMode = 1;

// The cloner node's settings from a bridge cloner; positions and sizes in
// scene units (times the Scene Scale s).
SceneClonerValues ClonerValues(const ClonerNode& source, float s)
{
    SceneClonerValues values;
    values.m_mode = source.m_mode;
    values.m_gridType = source.m_value1203;
    values.m_spawnMode = 1;
    // The half keeps a whole count clear of the boundary when it is compared or cut to an integer:
    // 0 becomes 0.5, which MakesNoClones reports as empty, and 1 becomes 1.5, which passes.
    values.m_numClones = float(source.m_value1270) + 0.5f;
    const float counts[3] = {source.m_vector1200.x, source.m_vector1200.y, source.m_vector1200.z};
    const float sizes[3] = {source.m_vector1201.x, source.m_vector1201.y, source.m_vector1201.z};
    for (int32_t i = 0; i < 3; ++i) {
        values.m_gridCount[i] = counts[i];
        // Only the sizes are lengths and take the scale; the counts above stay as stored.
        values.m_gridSize[i] = sizes[i] * s;
    }
    return values;
}

// Whether a cloner of these settings makes no clone: a grid with an axis
// below one clone, or a count below one in the other modes.
bool MakesNoClones(const SceneClonerValues& values)
{
    // Grid counts carry no added half, so the limit here is 0.5 for each axis: counts of 3, 0, 3
    // make nothing, since one empty axis empties the grid.
    if (values.m_mode == kClonerGridMode)
        return values.m_gridCount[0] < 0.5f || values.m_gridCount[1] < 0.5f || values.m_gridCount[2] < 0.5f;
    return values.m_numClones < 1.0f;
}


void SetEnvelopeValue(Scenegraph::Envelope& envelope, float value)
{
    // Default and current value are set together so that neither keeps an earlier number.
    envelope.SetDefaultValue(value);
    envelope.SetValue(value);
}

// The first count vectors as x, y, z floats, into out.
template <class Floats>
void Flatten(const Float3* vectors, size_t count, Floats& out)
{
    // The caller must keep count within the source array, as nothing is checked here. Vector 2
    // lands in floats 6 to 8, and a count of 0 empties the output without reading the source.
    out.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
        out[i * 3] = vectors[i].x;
        out[i * 3 + 1] = vectors[i].y;
        out[i * 3 + 2] = vectors[i].z;
    }
}

// A bridge track as the plain scene's.
ImportedScene::KeyedTrack PlainTrack(const AnimTrack& track)
{
    ImportedScene::KeyedTrack plain;
    plain.value = track.value;
    plain.keys.reserve(track.keys.size());
    // The key's interpolation is reduced to one flag: 3 sets it, and other values leave it false.
    for (const AnimKey& key : track.keys) plain.keys.push_back({key.time, key.value, key.interpolation == 3});
    return plain;
}

// Longitude and latitude of a direction for the spherical projection.
void SphericalAngles(float x, float y, float z, float& lon, float& lat)
{
    // Longitude runs from -pi/2 to 3pi/2: the arctangent covers the half with positive z, and pi
    // is added for negative z. For x = 0, z = 1 it is 0, and for x = 0, z = -1 it is pi. The cases
    // with z = 0 are split off because x / z would divide by zero.
    const float halfPi = 1.5707964f;
    auto bySign = [&](float v) { return v > 0.0f ? halfPi : v < 0.0f ? -halfPi : 0.0f; };
    if (x != 0.0f && z == 0.0f) {
        lon = x > 0.0f ? -halfPi : halfPi;
    } else if (z != 0.0f) {
        lon = z < 0.0f ? 3.1415927f - std::atan(x / z) : -std::atan(x / z);
    } else {
        // On the vertical axis the longitude is undefined and set to 0; the latitude is a quarter
        // turn up or down, or 0 at the origin itself.
        lon = 0.0f;
        lat = bySign(y);
        return;
    }
    const float root = std::sqrt(x * x + z * z);
    lat = root != 0.0f ? std::atan(y / root) : bySign(y);
}

// The tag's projection: the inverse of diag(size) x R(y, x, z) with the
// position (times the scene scale) as translation.
Core::Matrix44 ProjectionMatrix(const TextureRecord& tag, float scale)
{
    Core::Matrix44 rotation;
    rotation.SetRotationXYZ(tag.vector1013.y, tag.vector1013.x, tag.vector1013.z);
    const float size[3] = {tag.vector1012.x, tag.vector1012.y, tag.vector1012.z};
    Core::Matrix44 m = rotation;
    // Points are row vectors here (see Transform), so scaling row i stretches axis i before the
    // rotation. Scaling the columns would stretch after it and give a sheared projection for a
    // turned tag with uneven sizes.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] *= size[i];
    m.m[3][0] = tag.offset1011.x * scale;
    m.m[3][1] = tag.offset1011.y * scale;
    m.m[3][2] = tag.offset1011.z * scale;
    m.m[3][3] = 1.0f;
    Core::Matrix44 inverse;
    inverse.SetInverse(m, false, nullptr);
    return inverse;
}

// Multiplies a row vector by the matrix, with the translation in row 3. The output must be a
// separate array, because the input is read again for each component.
void Transform(const Core::Matrix44& m, const float p[3], float out[3])
{
    for (int j = 0; j < 3; ++j) out[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
}

// A fracture counts as an object even when it names effectors; C4DNodeHooks decides later whether
// it becomes a node with pieces instead. Instances are absent because FillNode must look up their
// target first.
bool IsObjectNodeKind(int32_t kind)
{
    return kind == kNodePolygonObject || kind == kNodePrimitiveObject || kind == kNodeFracture;
}

bool IsEffectorKind(int32_t kind)
{
    return kind == kNodePlainEffector || kind == kNodeRandomiseEffector;
}

// The mesh settings of a polygon object: corners and normals as stored
// under Flip Z, no coordinate-set names, weight lists only where a joint
// weighs a point (any weight but zero), bones named after their joints.
ImportedScene::MeshSettings PolygonObjectSettings()
{
    ImportedScene::MeshSettings settings;
    settings.mirrorUnderFlipZ = false;
    settings.nameUVSets = false;
    settings.weightListOnEveryPoint = false;
    settings.positiveWeightsOnly = false;
    settings.resolveBoneNames = true;
    return settings;
}

// The kinds only a Cinema 4D scene has: symmetry halves, effectors, splines,
// cloners and fractures whose pieces effectors move.
class C4DNodeHooks : public ImportedSceneNodeHooks {
public:
    // Holds references to the file's node list and name set, so it must not outlive the C4DFile.
    // BuildNodes makes one for each walk.
    C4DNodeHooks(std::vector<Scenegraph::Node*>& nodes, ImportedScene::UniqueNameSet& names, float scale)
        : m_nodes(nodes), m_names(names), m_scale(scale)
    {
    }

    // Makes the node for the kinds handled here and returns null for others. It also leaves state
    // for PlaceNode, which must therefore be called for the same node before the next MakeNode.
    Scenegraph::Node* MakeNode(const ImportedScene::Node& plain, BaseObjectLoaderHandler* handler) override
    {
        const auto* child = static_cast<const BaseNode*>(plain.source);
        m_pieces = false;
        m_left = m_right = nullptr;
        if (!child) return nullptr;
        const int32_t kind = child->Kind();
        // A fracture that names effectors keeps its objects as pieces for
        // them to move; without effectors (or a fracture node) it is one
        // object of its merged pieces.
        if (kind == kNodeFracture && !static_cast<const FractureNode*>(child)->m_objectIds.empty()) {
            Scenegraph::Node* n = handler->CreateSceneNode(kFractureTypeId);
            // Pieces are kept only if the handler really made a fracture node; PlaceNode reads
            // this to decide about the children.
            m_pieces = n != nullptr;
            return n;
        }
        // The fracture test has to come before this line, since FillNode marks fractures as mesh
        // nodes and not as special ones.
        if (plain.kind != ImportedScene::kNodeSpecial) return nullptr;
        if (kind == kNodeSymmetry) {
            auto* n = new Scenegraph::Node();
            m_left = new Scenegraph::Node();
            m_right = new Scenegraph::Node();
            // Plane 1 mirrors x, 2 mirrors y and any other value mirrors z, by a scale of -1 on
            // the right half. With plane 1, a point at (2, 1, 0) shows again at (-2, 1, 0).
            const int32_t mirror = static_cast<const SymmetryNode*>(child)->m_mirrorPlane;
            const int32_t axis = mirror == 1 ? Scenegraph::Node::kScaleX
                                 : mirror == 2 ? Scenegraph::Node::kScaleY
                                               : Scenegraph::Node::kScaleZ;
            SetEnvelopeValue(m_right->m_transformEnvelopes[axis], -1.0f);
            return n;
        }
        if (IsEffectorKind(kind))
            return handler->CreateSceneNode(kind == kNodePlainEffector ? kPlainEffectorTypeId : kRandomiseEffectorTypeId);
        if (kind == kNodeSpline) {
            Scenegraph::Node* n = handler->CreateSceneNode(Scenegraph::SplineNode::kTypeId);
            // The handler may return null or a node of another class; such a node is passed on
            // without knots.
            if (auto* spline = dynamic_cast<Scenegraph::SplineNode*>(n)) {
                const auto* source = static_cast<const SplineNode*>(child);
                spline->m_looping = source->m_flag1002 != 0;
                const std::vector<Scenegraph::SplineKnot> knots = C4DFile::BuildSplineKnots(*source, m_scale);
                spline->SetKnots(knots.data(), int32_t(knots.size()));
            }
            return n;
        }
        if (kind == kNodeCloner) {
            Scenegraph::Node* n = handler->CreateSceneNode(kClonerTypeId);
            if (n) {
                const SceneClonerValues values = ClonerValues(*static_cast<const ClonerNode*>(child), m_scale);
                // An empty cloner is only logged: its node is still created and still gets its
                // values, so the scene keeps its place in the tree.
                if (MakesNoClones(values))
                    TESS_LOG(1, kC4DFileSource, "") << "cloner \"" << child->GetObjectName() << "\" makes no clones";
                handler->SetSceneClonerValues(n, values);
            }
            return n;
        }
        return nullptr;
    }

    // Finishes the node and returns the one its children belong under: the left half for a
    // symmetry with children, otherwise the node itself. Null is returned for a fracture without
    // pieces, whose merged mesh already contains its objects.
    Scenegraph::Node* PlaceNode(const ImportedScene::Node& plain, Scenegraph::Node* n,
                                BaseObjectLoaderHandler* handler) override
    {
        const auto* child = static_cast<const BaseNode*>(plain.source);
        if (!child) return n;
        const int32_t kind = child->Kind();
        if (IsEffectorKind(kind) && handler->IsSceneEffectorNode(n)) {
            const auto* source = static_cast<const BaseEffectorNode*>(child);
            const float s = m_scale;
            SceneEffectorValues values;
            const Float3* vectors[3] = {&source->m_position, &source->m_rotation, &source->m_scale};
            float* targets[3] = {values.m_position, values.m_rotation, values.m_scale};
            for (int32_t v = 0; v < 3; ++v) {
                // Only the position is a length. With a scale of 0.01 a position of 200 becomes 2,
                // while a rotation of 0.5 and a scale of 1 stay as they are.
                const float factor = v == 0 ? s : 1.0f;
                targets[v][0] = vectors[v]->x * factor;
                targets[v][1] = vectors[v]->y * factor;
                targets[v][2] = vectors[v]->z * factor;
            }
            values.m_space = source->m_value1070;
            values.m_falloffMode = source->m_effectorMode;
            values.m_linearFalloffAxis = source->m_value5126;
            values.m_falloff = source->m_value5102 * s;
            values.m_falloffSize[0] = source->m_vector5103.x * s;
            values.m_falloffSize[1] = source->m_vector5103.y * s;
            values.m_falloffSize[2] = source->m_vector5103.z * s;
            // The bits do not follow the flags' numbers: 1060 gives 1, 1062 gives 2 and 1061 gives
            // 4. Flags 1060 and 1061 together make 5.
            values.m_activeChannels = (source->m_flag1060 ? 1 : 0) | (source->m_flag1062 ? 2 : 0) |
                                      (source->m_flag1061 ? 4 : 0);
            handler->SetSceneEffectorValues(n, values);
        }
        if (m_left && m_right) {
            Scenegraph::Node* left = m_left;
            Scenegraph::Node* right = m_right;
            // Cleared before the halves join the tree, because from then on the destructor must
            // not delete them.
            m_left = m_right = nullptr;
            left->SetUniquePath(child->GetLinkName() + "_left");
            right->SetUniquePath(child->GetLinkName() + "_right");
            // The names are registered so that later unique names do not collide with the halves.
            m_names.Add(left->GetUniquePath());
            m_names.Add(right->GetUniquePath());
            // Left goes in before right: FinishNode finds the halves by these positions, 0 and 1.
            n->AddChild(left);
            n->AddChild(right);
            // Being in the node list makes the halves visible to whatever walks it later, as
            // LinkNamedEffectors does.
            m_nodes.push_back(left);
            m_nodes.push_back(right);
            return child->GetChildren().empty() ? n : left;
        }
        if (kind == kNodeFracture && !m_pieces) return nullptr;
        return n;
    }

    // A symmetry's children are the left half's; the right half shows them
    // too.
    void FinishNode(const ImportedScene::Node& plain, Scenegraph::Node* n) override
    {
        const auto* child = static_cast<const BaseNode*>(plain.source);
        if (!child || child->Kind() != kNodeSymmetry || n->GetNumChildren() < 2) return;
        Scenegraph::BaseNode* left = n->GetChild(0);
        Scenegraph::BaseNode* right = n->GetChild(1);
        if (!left || !right) return;
        // The children are shared and not copied, so one node has both halves as parents and a
        // change to it shows on both sides. The HasChild test keeps a second call from adding a
        // child twice.
        for (uint32_t c = 0; c < left->GetNumChildren(); ++c)
            if (Scenegraph::BaseNode* shared = left->GetChild(c); shared && !right->HasChild(shared))
                right->AddChild(shared);
    }

    ~C4DNodeHooks() override
    {
        // Halves of a symmetry whose node the walk did not keep.
        delete m_left;
        delete m_right;
    }

private:
    std::vector<Scenegraph::Node*>& m_nodes;
    ImportedScene::UniqueNameSet& m_names;
    float m_scale;
    bool m_pieces = false;
    // Owned by this class only between MakeNode and PlaceNode; null at other times.
    Scenegraph::Node* m_left = nullptr;
    Scenegraph::Node* m_right = nullptr;
};
} // namespace

// The name set exists from construction on, so the methods that use it need no null test.
C4DFile::C4DFile() : m_uniqueNames(std::make_unique<ImportedScene::UniqueNameSet>()) {}

C4DFile::~C4DFile() = default;

bool C4DFile::Open(const std::string& path, Core::Stream& stream)
{
    const uint64_t size = stream.GetSize();
    // The length is capped because OpenFromMemory takes a signed size.
    std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(size, uint64_t(INT64_MAX))));
    // A short read stops here, before any parsing, and leaves its own message for GetRefusal. An
    // empty stream is passed on, and the parser decides about it.
    if (!bytes.empty() && stream.Read(bytes.data(), bytes.size()) != bytes.size()) {
        m_readFailure = "the file cannot be read whole";
        return false;
    }
    return OpenFromMemory(path, bytes.data(), int64_t(bytes.size()));
}

std::string C4DFile::GetRefusal() const
{
    // A read failure comes first, as the document then knows nothing of it. Without a failure or a
    // document the text is empty.
    if (!m_readFailure.empty()) return m_readFailure;
    return m_document ? m_document->GetRefusal() : std::string();
}

bool C4DFile::OpenFromMemory(const std::string& path, const void* data, int64_t size)
{
    m_readFailure.clear();
    // Each load starts a new document, which ends the life of meshes and materials handed out from
    // the former one. It is kept even when parsing fails, so that GetRefusal can ask it for the
    // reason.
    m_document = std::make_unique<TessarineC4D::C4DFile>();
    const bool ok = m_document->LoadFromMemory(data, size);
    m_path = path;
    return ok;
}

int32_t C4DFile::GetNumPolygonObjects() const
{
    // Returns 0 without a document. The index tests in GetPolygonObject depend on that: no index
    // passes them, so the null document is not reached.
    return m_document ? int32_t(m_document->GetMeshes().size()) : 0;
}

int32_t C4DFile::GetNumMaterials() const
{
    return m_document ? int32_t(m_document->GetMaterials().size()) : 0;
}

const C4DMesh* C4DFile::GetPolygonObject(int32_t index) const
{
    if (index < 0 || index >= GetNumPolygonObjects()) return nullptr;
    return m_document->GetMeshes()[size_t(index)].get();
}

const MaterialRecord* C4DFile::GetMaterial(int32_t index) const
{
    if (index < 0 || index >= GetNumMaterials()) return nullptr;
    return m_document->GetMaterials()[size_t(index)].get();
}

int32_t C4DFile::FindPolygonObjectIndex(const C4DMesh* mesh) const
{
    // Gives -1 for null or for a mesh not in the list. The loop does not stop at a match, so the
    // last one would win if a mesh were listed twice.
    int32_t found = -1;
    if (mesh)
        for (int32_t i = 0; i < GetNumPolygonObjects(); ++i)
            if (GetPolygonObject(i) == mesh) found = i;
    return found;
}

// ---- the object ----------------------------------------------------------

const ImportedScene::Material* C4DFile::GetPlainMaterial(const MaterialRecord* record)
{
    if (!record) return nullptr;
    // The lookup adds an empty entry for a new record, which is filled once below. Later calls
    // return the same pointer, so a polygon's material and the entry in BuildObject's list are the
    // same object and can be matched by address.
    std::unique_ptr<ImportedScene::Material>& plain = m_plainMaterials[record];
    if (!plain) {
        // Colour (channel 0) with its texture, and the normal map of the
        // last channel, which the shading state keeps loaded but unused.
        plain = std::make_unique<ImportedScene::Material>();
        plain->name = record->name;
        ImportedScene::ColourChannel& colour = plain->channels[ImportedScene::kChannelDiffuse];
        const MaterialChannel& source = record->channels[0];
        colour.colour[0] = source.colour.x;
        colour.colour[1] = source.colour.y;
        colour.colour[2] = source.colour.z;
        colour.colour[3] = 1.0f;
        colour.texture = source.textureName;
        plain->channels[ImportedScene::kChannelBump].texture = record->channels[kMaterialChannelCount - 1].textureName;
        plain->normalMapMode = 0;
    }
    return plain.get();
}

// Copies the mesh into its plain form; the target must be fresh, because clusters, frames and the
// coordinate set are appended. Points and frames are copied unscaled and unflipped: scale and
// flipZ only affect the face normals and the projection matrix worked out here.
void C4DFile::FillMesh(const C4DMesh& mesh, float scale, bool flipZ, ImportedScene::Mesh& plain)
{
    const int32_t numPoints = mesh.GetPointCount();
    const int32_t numPolygons = mesh.GetPolygonCount();
    const int32_t numCorners = mesh.GetCornerCount();
    plain.name = mesh.m_name;
    plain.pointCount = numPoints;
    plain.polygonCount = numPolygons;
    plain.cornerCount = numCorners;
    plain.polygonSizes.assign(mesh.m_cornersPerPolygon.begin(), mesh.m_cornersPerPolygon.end());
    plain.cornerIndices.assign(mesh.m_cornerIndices.begin(), mesh.m_cornerIndices.end());
    plain.settings = PolygonObjectSettings();
    Flatten(mesh.m_points.data(), size_t(std::max(numPoints, 0)), plain.points);
    // Normals are taken only when there is one for each corner. A shorter list is left out as a
    // whole, as it would run out partway through the polygons.
    if (mesh.HasNormals() && int32_t(mesh.m_cornerNormals.size()) >= numCorners)
        Flatten(mesh.m_cornerNormals.data(), size_t(std::max(numCorners, 0)), plain.normals);

    // One bone per joint of the object's weight tags; each point a joint
    // weighs lists it.
    for (const PointMap& map : mesh.m_pointMaps) {
        if (!map.jointWeights) continue;
        ImportedScene::SkinCluster& cluster = plain.clusters.emplace_back();
        cluster.name = map.name;
        // Points into the source mesh, which must stay alive as long as the plain one is used.
        cluster.source = &map;
        // The weight list may be shorter or longer than the point list; only the common part is
        // read.
        const int32_t count = std::min(numPoints, int32_t(map.values.size()));
        for (int32_t p = 0; p < count; ++p)
            if (map.values[size_t(p)] != 0.0f) {
                // Values of 0, 0.5 and -0.2 list points 1 and 2: negative weights stay, in line
                // with positiveWeightsOnly being off. A joint that weighs nothing still leaves an
                // empty cluster, so it keeps its bone.
                cluster.indices.push_back(p);
                cluster.weights.push_back(map.values[size_t(p)]);
            }
    }
    for (const PlaFrame& frame : mesh.m_plaFrames) {
        ImportedScene::PointFrame& out = plain.pointFrames.emplace_back();
        out.time = frame.time;
        // Points beyond the mesh's own count are dropped, and a frame with fewer points stays
        // shorter.
        Flatten(frame.points.data(), std::min<size_t>(size_t(std::max(numPoints, 0)), frame.points.size()), out.points);
    }

    // One coordinate set: the stored per-corner coordinates, or where the
    // polygon's texture tag projects the corner's point; the polygon's
    // material is its tag's.
    const bool hasUVs = mesh.HasUVWs() && int32_t(mesh.m_cornerUVWs.size()) >= numCorners;
    ImportedScene::UVSet& set = plain.uvSets.emplace_back();
    // Filled with zeros first, so corners of polygons skipped below still have a valid coordinate.
    set.uvs.assign(size_t(std::max(numCorners, 0)) * 2, 0.0f);
    plain.polygonMaterials.assign(size_t(std::max(numPolygons, 0)), nullptr);
    // The points as the object's layer holds them: the cubic projection
    // picks its plane by their face normal.
    const auto position = [&](int32_t i, float out[3]) {
        // Scales the point and negates z under Flip Z, as the face normal must match the finished
        // layer. The index is not checked here; the caller does that before.
        const Float3& v = mesh.m_points[size_t(i)];
        out[0] = v.x * scale;
        out[1] = v.y * scale;
        out[2] = flipZ ? -(v.z * scale) : v.z * scale;
    };
    // The projection of the last texture tag met (polygons mostly share one).
    const TextureRecord* projectionTag = nullptr;
    Core::Matrix44 projection;
    int32_t r = 0; // the polygon's first corner
    // The corner offset advances in the loop header so that each continue below still moves it on.
    // Sizes 4, 3, 4 start at corners 0, 4 and 7, and a negative size counts as 0.
    for (int32_t p = 0; p < numPolygons; r += std::max(mesh.m_cornersPerPolygon[size_t(p)], 0), ++p) {
        const int32_t n = mesh.m_cornersPerPolygon[size_t(p)];
        if (n <= 0 || r + n > numCorners) continue;
        const int32_t* indices = mesh.m_cornerIndices.data() + r;
        bool inRange = true;
        // One bad point index drops the whole polygon from this pass: its material stays null and
        // its coordinates stay zero.
        for (int32_t j = 0; j < n; ++j) inRange = inRange && indices[j] >= 0 && indices[j] < numPoints;
        if (!inRange) continue;

        // The polygon's own tag comes first, then the mesh's first tag, then none, in which case
        // the polygon has no material.
        const TextureRecord* tag = size_t(p) < mesh.m_polygonTextureRecords.size() && mesh.m_polygonTextureRecords[size_t(p)]
                                           ? mesh.m_polygonTextureRecords[size_t(p)]
                                       : !mesh.m_textureRecords.empty() ? mesh.m_textureRecords[0]
                                                                        : nullptr;
        plain.polygonMaterials[size_t(p)] = tag ? GetPlainMaterial(tag->material) : nullptr;

        float faceNormal[3] = {0, 0, 0};
        // Fewer than three corners span no plane. The normal then stays zero, and mapping 3 ends
        // in its last branch.
        if (n > 2) {
            float a[3], b[3], c[3];
            position(indices[0], a);
            position(indices[1], b);
            position(indices[2], c);
            ObjectLoadHelpers::FaceNormal(a, b, c, false, faceNormal);
        }
        // The matrix is rebuilt only when the tag changes, which saves an inversion for each
        // polygon in a run that shares one.
        if (tag && tag != projectionTag) {
            projection = ProjectionMatrix(*tag, scale);
            projectionTag = tag;
        }

        for (int32_t j = 0; j < n; ++j) {
            const int32_t i = indices[j];
            float u = 0.0f, v = 0.0f;
            // Stored coordinates are the starting value. A mapping from 0 to 4 replaces them
            // below, and any other value keeps them; without stored ones the corner stays at 0, 0.
            if (hasUVs) {
                u = mesh.m_cornerUVWs[size_t(r + j)].x;
                v = mesh.m_cornerUVWs[size_t(r + j)].y;
            }
            if (tag) {
                const Float3& stored = mesh.m_points[size_t(i)];
                const float x[3] = {stored.x, stored.y, stored.z};
                float X[3];
                Transform(projection, x, X);
                // Mappings 0, 1 and 3 use the projected point X, while 2 and 4 use the stored
                // point x directly.
                switch (tag->mapping) {
                case 0: {
                    float lon = 0.0f, lat = 0.0f;
                    SphericalAngles(-X[0], X[1], X[2], lon, lat);
                    // A projected point of (0, 0, 1) has longitude and latitude 0 and gets u = 1,
                    // v = 0.5. Straight up, the latitude is pi/2 and v is 0.
                    u = 1.0f - lon / 6.2831855f;
                    v = 0.5f - lat / 3.1415927f;
                    break;
                }
                case 1:
                    // The angle around the y axis gives u from -0.5 to 0.5: a projected point of
                    // (-1, 0, 0) lies a quarter turn round and gets 0.25. Heights from -0.5 to 0.5
                    // become v from 0 to 1.
                    u = std::atan2(-X[0], X[2]) / 6.2831855f;
                    v = X[1] + 0.5f;
                    break;
                case 2:
                    u = x[0];
                    v = x[2];
                    break;
                case 3:
                    // An axis is chosen only if it is strictly the largest. A normal of (0.7, 0.7,
                    // 0) is a tie, so it falls to the last branch and takes x and y.
                    if (std::fabs(faceNormal[0]) > std::fabs(faceNormal[1]) &&
                        std::fabs(faceNormal[0]) > std::fabs(faceNormal[2])) {
                        u = X[2];
                        v = X[1];
                    } else if (std::fabs(faceNormal[1]) > std::fabs(faceNormal[0]) &&
                               std::fabs(faceNormal[1]) > std::fabs(faceNormal[2])) {
                        u = X[2];
                        v = X[0];
                    } else {
                        u = X[0];
                        v = X[1];
                    }
                    break;
                case 4:
                    u = x[0];
                    v = x[1];
                    break;
                default:
                    break;
                }
            }
            // Two floats per corner: corner 1 of a polygon that starts at corner 4 writes to 10
            // and 11.
            set.uvs[size_t(r + j) * 2] = u;
            set.uvs[size_t(r + j) * 2 + 1] = v;
        }
    }
}

bool C4DFile::BuildObject(Object& object, BaseObjectLoaderHandler* handler)
{
    const ObjectImportProperties* properties = RequireProperties(handler, kC4DFileSource);
    if (!properties) return false;
    std::vector<const ImportedScene::Material*> materials;
    // Materials go in document order, including those no polygon uses.
    for (int32_t m = 0; m < GetNumMaterials(); ++m) materials.push_back(GetPlainMaterial(GetMaterial(m)));
    // Sized once before the loop, because the list below keeps pointers to the elements and growth
    // would move them.
    std::vector<ImportedScene::Mesh> plain(static_cast<size_t>(GetNumPolygonObjects()));
    std::vector<const ImportedScene::Mesh*> meshes;
    for (int32_t i = 0; i < GetNumPolygonObjects(); ++i) {
        FillMesh(*GetPolygonObject(i), properties->m_sceneScale, properties->m_flipZAxis != 0, plain[size_t(i)]);
        meshes.push_back(&plain[size_t(i)]);
    }
    std::deque<BoneRecord> bones;
    // The callback frees the geometry of mesh i when the builder asks, so the plain copies need
    // not all last until the end. It refers to the local vector and is valid only during this
    // call.
    return ImportedSceneBuilder::BuildObject(object, meshes, materials, m_path, bones, handler, kC4DFileSource,
                                             [&plain](size_t i) { ImportedScene::ReleaseGeometry(plain[i]); });
}

void C4DFile::BuildPolygons(ObjectLayer* layer, PolygonList& list, const C4DMesh& mesh, int32_t layerIndex,
                            LoadPoint* points, bool unweld, bool flipUVs, BaseObjectLoaderHandler* handler)
{
    const ObjectImportProperties* properties = RequireProperties(handler, kC4DFileSource);
    if (!properties || !layer) return;
    ImportedScene::Mesh plain;
    const bool flipZ = properties->m_flipZAxis != 0;
    // The mesh is converted anew on each call; nothing is kept between calls except the materials
    // in the cache.
    FillMesh(mesh, properties->m_sceneScale, flipZ, plain);
    ImportedSceneBuilder::BuildPolygons(layer, list, plain, layerIndex, points, unweld, flipUVs, flipZ, kC4DFileSource);
}

void C4DFile::BuildPointAnimation(ObjectLayer* layer, const C4DMesh& mesh, BaseObjectLoaderHandler* handler)
{
    const ObjectImportProperties* properties = RequireProperties(handler, kC4DFileSource);
    // Tested before the conversion, so a mesh without frames costs nothing.
    if (!properties || !layer || mesh.m_plaFrames.empty()) return;
    ImportedScene::Mesh plain;
    FillMesh(mesh, properties->m_sceneScale, properties->m_flipZAxis != 0, plain);
    // The frames are still in file units at this point, so the scale is passed along for the
    // builder.
    ImportedSceneBuilder::BuildPointAnimation(layer, plain.pointFrames, mesh.GetPointCount(), properties->m_sceneScale,
                                              handler);
}

void C4DFile::FillMaterial(MaterialShadingState& state, const MaterialRecord& material,
                           BaseObjectLoaderHandler* handler)
{
    ImportedSceneBuilder::FillMaterial(state, *GetPlainMaterial(&material), handler, m_path);
}

// ---- the scene -------------------------------------------------------------

bool C4DFile::ImportScene(BaseObjectLoaderHandler* handler)
{
    // The object has to exist before the nodes, since BuildNodes passes m_object to the builder.
    if (!ImportObject(handler, GetNumPolygonObjects() > 0, kC4DFileSource)) return false;
    if (m_document) {
        BuildNodes(m_document->GetRoot(), &m_rootNode, handler);
        // Must follow BuildNodes: an effector may stand anywhere in the tree, even after the
        // cloner that names it, and is found only once the node list is complete.
        LinkEffectors(m_document->GetRoot(), handler);
    }
    return true;
}

std::string C4DFile::MakeUniqueName(const std::string& name)
{
    return m_uniqueNames->MakeUnique(name);
}

void C4DFile::CopyTrack(Scenegraph::Envelope& envelope, const AnimTrack& track, float factor)
{
    // The end time passed here is the same member BuildNodes hands to the builder, so both work on
    // one value for the scene.
    ImportedSceneBuilder::CopyTrack(envelope, PlainTrack(track), factor, &m_endTime);
}

std::vector<Scenegraph::SplineKnot> C4DFile::BuildSplineKnots(const SplineNode& spline, float scale)
{
    const int32_t k = int32_t(spline.m_points.size());
    std::vector<Scenegraph::SplineKnot> knots;
    knots.resize(size_t(k));
    // Without points there is no first knot for a closed spline to return to.
    if (k == 0) return knots;
    const bool closed = spline.m_flag1002 != 0;
    // The factor for the stored tangents, by spline type. Type 0 gets 0, which wipes out its
    // tangents; types 3 and 4 get 4. For other types a tangent of 3 at scale 1 becomes about 10.
    const float f = spline.m_splineType == 0 ? 0.0f
                    : spline.m_splineType == 3 || spline.m_splineType == 4 ? 4.0f
                                                                            : 3.333333f;
    for (int32_t i = 0; i < k; ++i) {
        Scenegraph::SplineKnot& knot = knots[size_t(i)];
        const Float3& p = spline.m_points[size_t(i)];
        knot.position = Core::Vector3(p.x * scale, p.y * scale, p.z * scale);
        knot.scale = Core::Vector3(1.0f, 1.0f, 1.0f);
        knot.tcb = Core::Vector3(0.0f, 0.0f, 0.0f);
        knot.up = Core::Vector3(0.0f, 1.0f, 0.0f);
        // Starting values, which remain on the knots that have no stored tangent pair.
        knot.tangent = Core::Vector3(f, 0.0f, 0.0f);
        knot.nextTangent = Core::Vector3(f, 0.0f, 0.0f);
        // Each knot covers one unit of time, so knot 2 runs from 2 to 3.
        knot.startTime = float(i);
        knot.endTime = float(i + 1);
    }
    for (int32_t i = 0; i < k; ++i) {
        // With three points, knot 2 of a closed spline leads back to point 0; in an open one it
        // leads to itself, so its span has no length.
        const int32_t next = i + 1 < k ? i + 1 : closed ? 0 : i;
        knots[size_t(i)].nextPosition = knots[size_t(next)].position;
    }
    // Tangents come in pairs per point; a spline may carry more or fewer
    // than it has points.
    const int32_t t = std::min<int32_t>(
        k, int32_t(std::min(spline.m_leftTangents.size(), spline.m_rightTangents.size())));
    for (int32_t i = 0; i < t; ++i) {
        const Float3& right = spline.m_rightTangents[size_t(i)];
        // A knot describes the span to the next point, so it pairs its own right tangent with the
        // next point's left one. With three pairs, knot 2 takes left tangent 0.
        const Float3& left = spline.m_leftTangents[size_t(i + 1 < t ? i + 1 : 0)];
        knots[size_t(i)].tangent = Core::Vector3(right.x * scale * f, right.y * scale * f, right.z * scale * f);
        // The minus turns the left tangent round, so that both tangents of the span are given in
        // the same sense.
        knots[size_t(i)].nextTangent = Core::Vector3(left.x * scale * -f, left.y * scale * -f, left.z * scale * -f);
    }
    return knots;
}

void C4DFile::FillNode(const BaseNode& node, ImportedScene::Node& plain) const
{
    plain.name = node.GetObjectName();
    plain.referenceName = node.GetLinkName();
    // The hooks cast this pointer back to the bridge classes, so the document must stay loaded
    // while the plain tree is in use.
    plain.source = &node;
    plain.tracks.resize(size_t(kTransformTrackCount));
    for (int32_t i = 0; i < kTransformTrackCount; ++i) plain.tracks[size_t(i)] = PlainTrack(node.GetTrack(i));
    const int32_t kind = node.Kind();
    const C4DMesh* layerMesh = nullptr;
    if (kind == kNodePolygonObject) layerMesh = static_cast<const PolygonObjectNode&>(node).m_mesh;
    if (kind == kNodePrimitiveObject) layerMesh = static_cast<const PrimitiveObjectNode&>(node).m_mesh;
    if (kind == kNodeFracture) layerMesh = static_cast<const FractureNode&>(node).m_mergedMesh;
    bool objectNode = IsObjectNodeKind(kind);
    if (kind == kNodeInstance && m_document) {
        const BaseNode* target = m_document->FindByLinkName(static_cast<const InstanceNode&>(node).m_referencedId);
        // Only an instance of a polygon object becomes a mesh node, sharing its target's mesh
        // index. With another target, or none, the plain node keeps its default kind.
        if (target && target->Kind() == kNodePolygonObject) {
            layerMesh = static_cast<const PolygonObjectNode*>(target)->m_mesh;
            objectNode = true;
        }
    }
    if (objectNode) {
        plain.kind = ImportedScene::kNodeMesh;
        // The index is -1 if the node has no mesh or its mesh is not in the document's list.
        plain.meshIndex = FindPolygonObjectIndex(layerMesh);
    } else if (kind == kNodeCamera) {
        plain.kind = ImportedScene::kNodeCamera;
    } else if (kind == kNodeLight) {
        const auto& light = static_cast<const LightNode&>(node);
        plain.kind = ImportedScene::kNodeLight;
        plain.hasLight = true;
        plain.light.kind = light.m_lightKind;
        plain.light.intensity = light.m_intensity;
        plain.light.colour[0] = light.m_colour.x;
        plain.light.colour[1] = light.m_colour.y;
        plain.light.colour[2] = light.m_colour.z;
    } else if (kind == kNodeSymmetry || IsEffectorKind(kind) || kind == kNodeSpline || kind == kNodeCloner) {
        // Marks the kinds C4DNodeHooks builds itself. A kind added there needs an entry here too,
        // or MakeNode returns null before reaching it.
        plain.kind = ImportedScene::kNodeSpecial;
    }
}

void C4DFile::BuildNodes(const BaseNode& bridgeNode, Scenegraph::Node* parent, BaseObjectLoaderHandler* handler)
{
    const ObjectImportProperties* properties = RequireProperties(handler, kC4DFileSource);
    if (!properties || !parent) return;

    // The bridge subtree as the plain tree, without recursion.
    const ImportedScene::NodeTree tree = ImportedScene::NodeTree::FromBridge(
        bridgeNode, [&](const BaseNode& node, ImportedScene::Node& plain) { FillNode(node, plain); });

    // The hooks and the context below share the same node list, names and scale, so nodes made by
    // either end up in one list under one set of names.
    C4DNodeHooks hooks(m_nodes, *m_uniqueNames, properties->m_sceneScale);
    ImportedSceneNodeContext context;
    context.path = m_path;
    context.settings.bakedMotion = false;
    context.settings.uniquePathIsName = false;
    context.settings.camerasAndLightsFromHandler = true;
    context.settings.skinnedMeshNodes = false;
    context.settings.turnCameraAndLightAxes = false;
    context.logSource = kC4DFileSource;
    context.scale = properties->m_sceneScale;
    context.object = m_object;
    context.nodes = &m_nodes;
    context.uniqueNames = m_uniqueNames.get();
    context.endTime = &m_endTime;
    context.hooks = &hooks;
    // Tree, hooks and context are locals passed by reference or address and are gone after this
    // call.
    ImportedSceneBuilder::BuildNodes(tree, 0, parent, handler, context);
}

void C4DFile::LinkEffectors(const BaseNode& bridgeNode, BaseObjectLoaderHandler* handler)
{
    // The given node itself is not tested, only its children and theirs in turn, so the call
    // starts at the root.
    for (BaseNode* child : bridgeNode.GetChildren()) {
        if (!child) continue;
        if (child->Kind() == kNodeCloner)
            LinkNamedEffectors(child->GetLinkName(), static_cast<const ClonerNode*>(child)->m_objectIds, handler);
        if (child->Kind() == kNodeFracture)
            LinkNamedEffectors(child->GetLinkName(), static_cast<const FractureNode*>(child)->m_objectIds, handler);
        LinkEffectors(*child, handler);
    }
}

void C4DFile::LinkNamedEffectors(const std::string& linkName, const std::vector<std::string>& effectorNames,
                                 BaseObjectLoaderHandler* handler)
{
    // An empty name would match nodes that have no reference name and link effectors to unrelated
    // ones.
    if (!handler || linkName.empty()) return;
    // Every node made for the link name takes every effector node of each
    // name listed (several nodes may carry one name).
    for (Scenegraph::Node* node : m_nodes) {
        if (!node || node->GetReferenceName() != linkName) continue;
        Core::NodeInput* effectors = node->FindNodeInput("Effectors");
        if (!effectors) continue;
        // Old links are removed first, so linking again replaces the list and does not double it.
        effectors->ClearLinks();
        for (const std::string& name : effectorNames) {
            if (name.empty()) continue;
            // Links follow the order of the names, not of the nodes: for the names B, A the
            // effectors called B are linked before those called A. Nodes that bear the name but
            // are no effectors are passed over.
            for (Scenegraph::Node* effector : m_nodes)
                if (effector && effector->GetReferenceName() == name && handler->IsSceneEffectorNode(effector))
                    effectors->AddLink(effector);
        }
    }
}

} // namespace Tessarine::TessarineResource
