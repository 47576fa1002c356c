#pragma once
// One bridge node per object of a document: what the engine's importer
// needs once the library's document is gone (identity, world matrix,
// transform tracks with their keys, texture record, place in the tree and
// the fields of its kind). The importer dispatches on Kind().

#include "c4d/Records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::c4dfile
{
class BaseList2D;
class BaseObject;
} // namespace Tessarine::c4dfile

namespace Tessarine::TessarineC4D
{

class C4DFile;
class Mesh;

enum NodeKind : int32_t {
    kNodeBase = 0,
    kNodeNull = 1,
    kNodePolygonObject = 2,
    kNodePrimitiveObject = 3,
    kNodeCamera = 4,
    kNodeLight = 5,
    kNodeSymmetry = 6,
    kNodeCloner = 7,
    kNodeBaseEffector = 8,
    kNodePlainEffector = 9,
    kNodeRandomiseEffector = 10,
    kNodeFracture = 11,
    kNodeSpline = 12,
    kNodeInstance = 13,
};

struct AnimKey
{
    float time = 0.0f; // seconds
    float leftTangentTime = 0.0f;
    float rightTangentTime = 0.0f;
    float value = 0.0f;
    float leftTangentValue = 0.0f;
    float rightTangentValue = 0.0f;
    // As the file stores it; the four tangent fields are set only for 1
    // (spline keys).
    int32_t interpolation = 0;
};

struct AnimTrack
{
    std::string name; // the track found, else empty
    float value = 0.0f;
    std::vector<AnimKey> keys;

    // Name and keys of a value track (keys of other tracks are skipped).
    bool ReadKeys(c4dfile::BaseList2D* track);
    // value = staticValue x factor; the object's track of that name, when
    // there is one, with its key values (not tangents) times the factor.
    void Load(c4dfile::BaseList2D* object, float staticValue, const char* trackName, float factor);
};

// Indices of the nine transform tracks.
enum TransformTrack : int32_t {
    kTrackPositionX, kTrackPositionY, kTrackPositionZ,
    kTrackRotationH, kTrackRotationP, kTrackRotationB,
    kTrackScaleX, kTrackScaleY, kTrackScaleZ,
    kTransformTrackCount
};

// The first of the element's tracks whose name is exactly the text.
c4dfile::BaseList2D* FindTrackByName(const c4dfile::BaseList2D* element, const char* name);

class BaseNode
{
public:
    BaseNode() = default;
    virtual ~BaseNode() = default;
    BaseNode(const BaseNode&) = delete;
    BaseNode& operator=(const BaseNode&) = delete;

    // Fills the node from the object; `source` is the polygon object that
    // supplies geometry (a cache's, or null).
    virtual bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source);
    virtual int32_t Kind() const { return kNodeBase; }
    virtual void CollectMeshes(C4DFile&) {}

    const std::string& GetObjectName() const { return m_objectName; }
    // The object's unique id as text: what other nodes refer to it by.
    const std::string& GetLinkName() const { return m_uniqueId; }
    BaseNode* GetParent() const { return m_parent; }
    const std::vector<BaseNode*>& GetChildren() const { return m_children; }
    const AnimTrack& GetTrack(int32_t index) const { return m_tracks[index]; }
    const TextureRecord* GetTextureRecord() const { return m_textureRecord.get(); }

    int32_t m_typeId = 0;
    std::string m_typeName;
    std::string m_objectName;
    std::string m_uniqueId;
    int32_t m_uniqueIdKind = 0;
    // Row-major: X, Y and Z axis rows (each then 0), position row (then 1).
    float m_worldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Position x, y, z; rotation h, p, b (negated); scale x, y, z.
    AnimTrack m_tracks[kTransformTrackCount];
    BaseNode* m_parent = nullptr;
    std::vector<BaseNode*> m_children; // not owned
    std::unique_ptr<TextureRecord> m_textureRecord;
};

class NullNode : public BaseNode
{
public:
    int32_t Kind() const override { return kNodeNull; }
};

class CameraNode : public BaseNode
{
public:
    bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source) override;
    int32_t Kind() const override { return kNodeCamera; }

    float m_value1008 = 0.0f;
    float m_value1000 = 0.0f;
    float m_value500 = 0.0f;
};

class LightNode : public BaseNode
{
public:
    bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source) override;
    int32_t Kind() const override { return kNodeLight; }

    Float3 m_colour{1.0f, 1.0f, 1.0f};
    float m_intensity = 1.0f;
    int32_t m_lightKind = 1;
    AnimTrack m_innerAngle;
    AnimTrack m_outerAngle;
};

class PolygonObjectNode : public BaseNode
{
public:
    bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source) override;
    int32_t Kind() const override { return kNodePolygonObject; }

    Mesh* m_mesh = nullptr; // the scene owns it
};

class PrimitiveObjectNode : public BaseNode
{
public:
    bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source) override;
    int32_t Kind() const override { return kNodePrimitiveObject; }

    Mesh* m_mesh = nullptr; // the scene owns it
    int32_t m_primitiveKind = 0;
    Float3 m_size{1.0f, 1.0f, 1.0f};
    int32_t m_segments[3] = {1, 1, 1};
};

class SymmetryNode : public BaseNode
{
public:
    bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source) override;
    int32_t Kind() const override { return kNodeSymmetry; }

    int32_t m_mirrorPlane = 0;
};

class ClonerNode : public BaseNode
{
public:
    bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source) override;
    int32_t Kind() const override { return kNodeCloner; }

    int32_t m_mode = 0;
    int32_t m_value1203 = 0;
    int32_t m_flag1021 = 0;
    int32_t m_value1270 = 0;
    Float3 m_vector1200;
    Float3 m_vector1201{1.0f, 1.0f, 1.0f};
    float m_value1272 = 1.0f;
    Float3 m_vector1273;
    Float3 m_vector1274;
    Float3 m_vector1275{1.0f, 1.0f, 1.0f};
    // Link names of the effectors the cloner lists.
    std::vector<std::string> m_objectIds;
};

class FractureNode : public BaseNode
{
public:
    bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source) override;
    int32_t Kind() const override { return kNodeFracture; }
    // Merges the meshes of the polygon nodes below into one, once, and
    // hands it to the scene.
    void CollectMeshes(C4DFile& scene) override;

    std::vector<std::string> m_objectIds;
    Mesh* m_mergedMesh = nullptr; // the scene owns it
};

class BaseEffectorNode : public BaseNode
{
public:
    bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source) override;
    int32_t Kind() const override { return kNodeBaseEffector; }

    Float3 m_position;
    Float3 m_rotation; // negated as object rotations are
    Float3 m_scale;
    int32_t m_value1016 = 0;
    int32_t m_value1070 = 0;
    int32_t m_effectorMode = 0;
    int32_t m_value5126 = 0;
    float m_value5102 = 1.0f;
    Float3 m_vector5103{1.0f, 1.0f, 1.0f};
    uint8_t m_flag1060 = 0;
    uint8_t m_flag1062 = 0;
    uint8_t m_flag1061 = 0;
};

class PlainEffectorNode : public BaseEffectorNode
{
public:
    int32_t Kind() const override { return kNodePlainEffector; }
};

class RandomiseEffectorNode : public BaseEffectorNode
{
public:
    int32_t Kind() const override { return kNodeRandomiseEffector; }
};

class SplineNode : public BaseNode
{
public:
    bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source) override;
    int32_t Kind() const override { return kNodeSpline; }

    std::vector<Float3> m_points;
    std::vector<Float3> m_leftTangents;
    std::vector<Float3> m_rightTangents;
    int32_t m_splineType = 0;
    int32_t m_flag1002 = 0; // closed
};

class InstanceNode : public BaseNode
{
public:
    bool Build(c4dfile::BaseObject* object, c4dfile::BaseObject* source) override;
    int32_t Kind() const override { return kNodeInstance; }

    // Valid only while the document loads.
    c4dfile::BaseList2D* m_referencedElement = nullptr;
    std::string m_referencedId;
};

// An unbuilt node of the class that the element's type id asks for.
std::unique_ptr<BaseNode> CreateNodeForType(const c4dfile::BaseList2D* element);

} // namespace Tessarine::TessarineC4D
