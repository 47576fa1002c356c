/*
 * Turns the objects of a document being loaded into bridge nodes. CreateNodeForType picks the
 * class from the type id, and Build then runs the shared BaseNode part before reading the
 * parameters of its own kind. Polygon and primitive nodes also make a mesh, which goes to the
 * loading scene while the node keeps a plain pointer. Material records must exist and m_parent
 * must be set before Build, because texture lookup goes through both, and CollectMeshes needs the
 * children built and linked. Build appends to key and point lists, so it is meant to run once per
 * node.
 */
#include "c4d/Nodes.h"

#include "c4d/BridgeSupport.h"
#include "c4d/C4DFile.h"
#include "c4d/HostClasses.h"
#include "c4d/Mesh.h"
#include "c4d/MeshSources.h"

#include "core/system/LogMessage.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"

namespace Tessarine::TessarineC4D
{

using namespace c4dfile;

namespace
{

constexpr int32_t kNodesTagTexture = 5616;

// The name has to equal the track's own name exactly, spaces around the dot included, because
// FindTrackByName compares whole strings.
struct TrackSpec
{
    const char* name;
    float factor;
};

// Rows follow the TransformTrack enum and the statics array in BaseNode::Build. All three are
// walked with one index, so reordering one alone would pair values with the wrong tracks.
// Rotations change sign: a "Rotation . H" value of 0.5 is kept as -0.5.
constexpr TrackSpec kTransformTracks[kTransformTrackCount] = {
    {"Position . X", 1.0f}, {"Position . Y", 1.0f}, {"Position . Z", 1.0f},
    {"Rotation . H", -1.0f}, {"Rotation . P", -1.0f}, {"Rotation . B", -1.0f},
    {"Scale . X", 1.0f},    {"Scale . Y", 1.0f},    {"Scale . Z", 1.0f},
};

// A mapping table entry of a code read from a parameter.
struct CodeMapping
{
    int32_t from;
    int32_t to;
};

// A code that the table does not list leaves `out` untouched, so the field's default stands. With
// kClonerModes, code 3 gives 1, while code 4 leaves m_mode at 0.
template <size_t N> void MapCode(const CodeMapping (&table)[N], int32_t code, int32_t& out)
{
    for (const CodeMapping& entry : table)
        if (entry.from == code) {
            out = entry.to;
            return;
        }
}

// Several codes fall together: 1, 2, 5 and 6 give 2, codes 3 and 4 give 0, and 7 to 9 give 3. An
// unlisted code keeps LightNode's default of 1, the same result as code 0.
constexpr CodeMapping kLightKinds[] = {{0, 1}, {1, 2}, {5, 2}, {6, 2}, {2, 2}, {3, 0}, {4, 0}, {7, 3}, {8, 3}, {9, 3}};
constexpr CodeMapping kClonerModes[] = {{0, 3}, {1, 0}, {2, 2}, {3, 1}};
// An unlisted code keeps m_effectorMode at 0, which is also what 1019543 maps to.
constexpr CodeMapping kEffectorModes[] = {{1019543, 0}, {1019544, 1}, {1019545, 6}, {1019546, 4},
                                          {1019547, 5}, {1019548, 7}, {1019549, 3}, {1019550, 8}};

// The static parameter decides whether the angle exists at all: when it cannot be read, the track
// is not looked up either and both value and keys keep their defaults. Values and keys are stored
// unscaled, unlike those that go through AnimTrack::Load.
void ReadAngle(BaseObject* object, int32_t id, const char* trackName, AnimTrack& track)
{
    float value = 0.0f;
    if (!ReadFloatParameter(object, id, value)) return;
    track.value = value;
    if (BaseList2D* found = FindTrackByName(object, trackName)) track.ReadKeys(found);
}

// Walks the subtree depth first, the starting node included, and adds one part for each polygon
// node that has a mesh. The parts only borrow the meshes, and two nodes sharing one mesh give two
// parts with their own matrices.
void CollectPolygonParts(const BaseNode* node, std::vector<MeshPart>& parts)
{
    if (node->Kind() == kNodePolygonObject) {
        // The cast relies on Kind(): only PolygonObjectNode may return kNodePolygonObject.
        const auto* polygonNode = static_cast<const PolygonObjectNode*>(node);
        if (polygonNode->m_mesh != nullptr) {
            MeshPart part;
            part.mesh = polygonNode->m_mesh;
            for (int i = 0; i < 16; ++i) part.worldMatrix[i] = node->m_worldMatrix[i];
            parts.push_back(part);
        }
    }
    for (const BaseNode* child : node->m_children) CollectPolygonParts(child, parts);
}

} // namespace

// A null element or name counts as "no such track", so callers need no check of their own. When
// names repeat, the first track in list order wins.
BaseList2D* FindTrackByName(const BaseList2D* element, const char* name)
{
    if (element == nullptr || name == nullptr) return nullptr;
    for (BaseList2D* track = element->GetFirstTrack(); track != nullptr; track = track->GetNext())
        if (ToStdString(track->GetName()) == name) return track;
    return nullptr;
}

void AnimTrack::Load(BaseList2D* object, float staticValue, const char* trackName, float factor)
{
    // Set before the track lookup, so an object without this track still has its static value. The
    // factor is applied here and to the key values below, which keeps the two in the same sign and
    // scale.
    value = staticValue * factor;
    BaseList2D* track = FindTrackByName(object, trackName);
    if (track == nullptr) return;
    ReadKeys(track);
    for (AnimKey& key : keys) key.value *= factor;
}

// The part shared by all kinds; the overrides call it first because they test the m_typeId it
// sets. It fails only for a null object and does not use the second parameter.
bool BaseNode::Build(BaseObject* object, BaseObject*)
{
    if (object == nullptr) return false;
    m_typeId = object->GetType();
    m_typeName = GetTypeName(m_typeId);
    m_objectName = ToStdString(object->GetName());
    GetUniqueIdString(object, m_uniqueId, m_uniqueIdKind);
    StoreMatrix(object->GetGlobalMatrix(), m_worldMatrix);
    const GeVector& pos = object->GetRelPos();
    const GeVector& rot = object->GetRelRot();
    const GeVector& scale = object->GetRelScale();
    // Rotation x, y and z land in the H, P and B slots, in the order of kTransformTracks.
    const double statics[kTransformTrackCount] = {pos.x, pos.y, pos.z, rot.x, rot.y, rot.z, scale.x, scale.y, scale.z};
    for (int32_t i = 0; i < kTransformTrackCount; ++i)
        m_tracks[i].Load(object, float(statics[i]), kTransformTracks[i].name, kTransformTracks[i].factor);
    LogAnimationInfo(object);
    // The loop ends at the first texture tag whose material was resolved; later texture tags are
    // not read.
    for (BaseList2D* member = object->GetFirstTag(); member != nullptr && !m_textureRecord; member = member->GetNext()) {
        auto* tag = dynamic_cast<BaseTag*>(member);
        if (tag == nullptr || tag->GetType() != kNodesTagTexture) continue;
        TextureRecord record;
        record.Read(tag);
        // A tag whose material has no record is dropped instead of stored. Stored, it would stop
        // FindTextureRecord at this node and hide a usable record of an ancestor.
        if (record.material != nullptr) m_textureRecord = std::make_unique<TextureRecord>(record);
    }
    return true;
}

bool CameraNode::Build(BaseObject* object, BaseObject* source)
{
    if (!BaseNode::Build(object, source)) return false;
    if (m_typeId == 5103) {
        ReadFloatParameter(object, 1008, m_value1008);
        ReadFloatParameter(object, 1000, m_value1000);
        ReadFloatParameter(object, 500, m_value500);
    }
    return true;
}

bool LightNode::Build(BaseObject* object, BaseObject* source)
{
    if (!BaseNode::Build(object, source)) return false;
    // An object of another type is still a valid node; it just keeps the default light fields.
    if (m_typeId != 5102) return true;
    ReadVectorParameter(object, 90000, m_colour);
    ReadFloatParameter(object, 90001, m_intensity);
    int32_t code = 0;
    if (ReadIntParameter(object, 90002, code)) MapCode(kLightKinds, code, m_lightKind);
    ReadAngle(object, 90010, "Inner Angle", m_innerAngle);
    ReadAngle(object, 90011, "Outer Angle", m_outerAngle);
    return true;
}

// Takes the geometry from `source` when there is one, but identity, matrix and tracks from
// `object`. A wrong type, no loading scene or a failed conversion leaves m_mesh null and still
// returns true, so users of the node must expect a null mesh.
bool PolygonObjectNode::Build(BaseObject* object, BaseObject* source)
{
    if (!BaseNode::Build(object, source)) return false;
    BaseObject* polygonObject = source != nullptr ? source : object;
    if (polygonObject == nullptr || polygonObject->GetType() != 5100) {
        TESS_LOG(Core::LogLevel::Error, "C4D\\Nodes", "polyOp != 0 && polyOp->GetType() == 5100");
        return true;
    }
    auto* data = dynamic_cast<AlienPolygonObjectData*>(polygonObject->GetNodeData());
    // The converted mesh is remembered on the polygon object's data, so a second node built from
    // the same polygon object shares it instead of converting again. The shared mesh keeps the
    // texture record that was found for the first node.
    if (data != nullptr && data->m_convertedMesh != nullptr) {
        m_mesh = data->m_convertedMesh;
        return true;
    }
    // Meshes belong to the scene being loaded; without one there is no
    // owner and no mesh.
    C4DFile* scene = C4DFile::GetLoadingScene();
    if (scene == nullptr) return true;
    auto mesh = std::make_unique<Mesh>();
    // The texture record may come from an ancestor, which is why m_parent has to be linked by now.
    // On failure the new mesh is freed on return and nothing is remembered, so a later node would
    // try the conversion again.
    if (!mesh->Convert(polygonObject, FindTextureRecord(this))) return true;
    // The plain pointer is taken before the move below empties the unique_ptr.
    m_mesh = mesh.get();
    if (data != nullptr) data->m_convertedMesh = m_mesh;
    scene->AddMesh(std::move(mesh));
    return true;
}

// Parameter ids differ by type, so each case maps its own ids onto the common m_size and
// m_segments fields.
bool PrimitiveObjectNode::Build(BaseObject* object, BaseObject* source)
{
    if (!BaseNode::Build(object, source)) return false;
    switch (m_typeId) {
    case 5159: {
        m_primitiveKind = 1;
        ReadVectorParameter(object, 1100, m_size);
        ReadIntParameter(object, 1102, m_segments[0]);
        ReadIntParameter(object, 1103, m_segments[1]);
        ReadIntParameter(object, 1104, m_segments[2]);
        break;
    }
    case 5160:
        m_primitiveKind = 2;
        ReadFloatParameter(object, 1110, m_size.x);
        ReadIntParameter(object, 1111, m_segments[0]);
        break;
    case 5162:
        m_primitiveKind = 3;
        ReadFloatParameter(object, 1131, m_size.x);
        ReadFloatParameter(object, 1132, m_size.y);
        ReadFloatParameter(object, 1130, m_size.z);
        ReadIntParameter(object, 1135, m_segments[0]);
        ReadIntParameter(object, 1133, m_segments[1]);
        ReadIntParameter(object, 1134, m_segments[2]);
        break;
    case 5165:
        m_primitiveKind = 4;
        ReadFloatParameter(object, 1170, m_size.x);
        ReadFloatParameter(object, 1172, m_size.y);
        ReadFloatParameter(object, 1171, m_size.z);
        ReadIntParameter(object, 1176, m_segments[0]);
        ReadIntParameter(object, 1174, m_segments[1]);
        ReadIntParameter(object, 1175, m_segments[2]);
        break;
    // Reads no parameters, so m_size stays at 1, 1, 1 and the box below gets half extents of 0.5.
    case 5164: m_primitiveKind = 5; break;
    default: break;
    }
    auto mesh = std::make_unique<Mesh>();
    // BuildBox receives half of each m_size component: a size of 200, 100, 50 is passed as 100,
    // 50, 25.
    mesh->BuildBox(m_size.x * 0.5f, m_size.y * 0.5f, m_size.z * 0.5f, FindTextureRecord(this));
    // Without a loading scene nobody would own the mesh, so it is freed on return and m_mesh stays
    // null.
    if (C4DFile* scene = C4DFile::GetLoadingScene()) {
        m_mesh = mesh.get();
        scene->AddMesh(std::move(mesh));
    }
    return true;
}

bool SymmetryNode::Build(BaseObject* object, BaseObject* source)
{
    if (!BaseNode::Build(object, source)) return false;
    if (m_typeId == 5142) ReadIntParameter(object, 1000, m_mirrorPlane);
    return true;
}

bool ClonerNode::Build(BaseObject* object, BaseObject* source)
{
    if (!BaseNode::Build(object, source)) return false;
    if (m_typeId != 1018544) return true;
    int32_t code = 0;
    if (ReadIntParameter(object, 2010, code)) MapCode(kClonerModes, code, m_mode);
    ReadIntParameter(object, 1021, m_flag1021);
    ReadIntParameter(object, 1270, m_value1270);
    ReadIntParameter(object, 1203, m_value1203);
    ReadFloatParameter(object, 1272, m_value1272);
    ReadVectorParameter(object, 1273, m_vector1273);
    ReadVectorParameter(object, 1274, m_vector1274);
    ReadVectorParameter(object, 1275, m_vector1275);
    ReadVectorParameter(object, 1200, m_vector1200);
    ReadVectorParameter(object, 1201, m_vector1201);
    ReadLinkListIds(object, 2009, m_objectIds);
    return true;
}

bool FractureNode::Build(BaseObject* object, BaseObject* source)
{
    if (!BaseNode::Build(object, source)) return false;
    if (m_typeId == 1018791) ReadLinkListIds(object, 2009, m_objectIds);
    return true;
}

// Needs the whole subtree built first. When no polygon mesh is found, m_mergedMesh stays null and
// a later call searches again; after a merge, further calls do nothing.
void FractureNode::CollectMeshes(C4DFile& scene)
{
    if (m_mergedMesh != nullptr) return; // merged and handed over once
    std::vector<MeshPart> parts;
    CollectPolygonParts(this, parts);
    if (parts.empty()) return;
    auto merged = std::make_unique<Mesh>();
    merged->Merge(parts.data(), int32_t(parts.size()));
    m_mergedMesh = merged.get();
    scene.AddMesh(std::move(merged));
}

bool BaseEffectorNode::Build(BaseObject* object, BaseObject* source)
{
    if (!BaseNode::Build(object, source)) return false;
    ReadVectorParameter(object, 1010, m_position);
    // Negated only after a successful read, to match the sign of the object rotation tracks.
    if (ReadVectorParameter(object, 1012, m_rotation)) m_rotation = Float3{-m_rotation.x, -m_rotation.y, -m_rotation.z};
    ReadVectorParameter(object, 1011, m_scale);
    int32_t uniform = 0;
    float uniformScale = 0.0f;
    // A uniform scale replaces the vector read above, but only when the switch is on and its value
    // can be read. With 1017 set to 1 and 1018 at 0.5, m_scale becomes 0.5, 0.5, 0.5.
    if (ReadIntParameter(object, 1017, uniform) && uniform != 0 && ReadFloatParameter(object, 1018, uniformScale))
        m_scale = Float3{uniformScale, uniformScale, uniformScale};
    ReadIntParameter(object, 1016, m_value1016);
    ReadIntParameter(object, 1070, m_value1070);
    int32_t code = 0;
    if (ReadIntParameter(object, 5105, code)) MapCode(kEffectorModes, code, m_effectorMode);
    ReadIntParameter(object, 5126, m_value5126);
    ReadVectorParameter(object, 5103, m_vector5103);
    ReadFloatParameter(object, 5102, m_value5102);
    int32_t flag = 0;
    // Reduced to 0 or 1, so a stored 5 becomes 1; a flag that cannot be read keeps its default of
    // 0.
    if (ReadIntParameter(object, 1060, flag)) m_flag1060 = flag != 0 ? 1 : 0;
    if (ReadIntParameter(object, 1061, flag)) m_flag1061 = flag != 0 ? 1 : 0;
    if (ReadIntParameter(object, 1062, flag)) m_flag1062 = flag != 0 ? 1 : 0;
    return true;
}

// Unlike the other kinds, this one returns false for an object of a different type, although the
// shared fields have been filled by then.
bool SplineNode::Build(BaseObject* object, BaseObject* source)
{
    BaseNode::Build(object, source);
    if (object == nullptr || m_typeId != 5101) return false;
    int32_t closed = 0;
    ReadIntParameter(object, 1002, closed);
    m_flag1002 = closed != 0 ? 1 : 0;
    ReadIntParameter(object, 1000, m_splineType);
    const GeVector* points = GetPoints(object);
    const int32_t pointCount = GetPointCount(object);
    // The null test sits in the loop condition, so a missing array gives an empty list whatever
    // the count says.
    for (int32_t i = 0; points != nullptr && i < pointCount; ++i) m_points.push_back(ToFloat3(points[i]));
    const Tangent* tangents = GetTangents(object);
    const int32_t tangentCount = GetTangentCount(object);
    for (int32_t i = 0; tangents != nullptr && i < tangentCount; ++i) {
        m_leftTangents.push_back(ToFloat3(tangents[i].left));
        m_rightTangents.push_back(ToFloat3(tangents[i].right));
    }
    return true;
}

// Keeps both the linked element and its id text. The pointer serves during loading only, while the
// text can later be matched with another node's GetLinkName().
bool InstanceNode::Build(BaseObject* object, BaseObject* source)
{
    if (!BaseNode::Build(object, source)) return false;
    if (m_typeId != 5126) return true;
    m_referencedElement = ReadLinkParameter(object, 1001);
    int32_t kind = 0;
    if (m_referencedElement != nullptr) GetUniqueIdString(m_referencedElement, m_referencedId, kind);
    return true;
}

// Never returns null: an unknown type, or a null element taken as type 0, gives a plain BaseNode
// that still carries name, matrix, tracks and children. A type added here also has to pass the
// type test in the Build of its class, or its own fields stay at their defaults.
std::unique_ptr<BaseNode> CreateNodeForType(const BaseList2D* element)
{
    const int32_t type = element != nullptr ? element->GetType() : 0;
    switch (type) {
    case 5100: return std::make_unique<PolygonObjectNode>();
    case 5101: return std::make_unique<SplineNode>();
    case 5102: return std::make_unique<LightNode>();
    case 5103: return std::make_unique<CameraNode>();
    case 5126: return std::make_unique<InstanceNode>();
    case 5140: return std::make_unique<NullNode>();
    case 5142: return std::make_unique<SymmetryNode>();
    case 5159:
    case 5160:
    case 5162:
    case 5164:
    case 5165: return std::make_unique<PrimitiveObjectNode>();
    case 1018544: return std::make_unique<ClonerNode>();
    case 1018643: return std::make_unique<RandomiseEffectorNode>();
    case 1018791: return std::make_unique<FractureNode>();
    case 1021337: return std::make_unique<PlainEffectorNode>();
    default: return std::make_unique<BaseNode>();
    }
}

} // namespace Tessarine::TessarineC4D
