#pragma once

// The class data of a joint object, the bone of a character rig. The
// joint's settings live in the owner's data container; the class computes
// the bone length on demand, moves the neighbouring joint when the length
// is set, and keeps an editable display mesh of the bone (a pyramid or a
// box) in the owner's point and polygon tags. Its record holds the mesh
// checksums, a stashed mesh, an edited mesh's rest pose and an alias link.
//
// JointBone computes bone frames and lengths from the joint's place in the
// object tree and appends the two shapes to a polygon object.

#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/Tags.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseObject;
class GeAliasLink;
class JointObjectData;

constexpr int32_t kTypeJoint = 1019362;

// Joint parameter ids.
enum : int32_t {
    kJointFlagPair = 2001,
    kJointAxis = 2002,        // 0 X, 1 Y, 2 Z
    kJointShape = 2003,       // 1 or 3 pyramid, 2 box, 4 editable mesh, else none
    kJointFixedWidth = 2004,
    kJointLength = 2007,
    kJointLengthMode = 2008,  // 0 fixed, 1 to the parent, 2 to the children, 3 none
    kJointWidthMode = 2009,   // 0 fixed, 1 length x 0.08, else 0
};

enum : int32_t {
    kJointShapePyramid = 1,
    kJointShapeBox = 2,
    kJointShapePyramidAlt = 3,
    kJointShapeMesh = 4,
};

// The level the joint writes its record at.
constexpr int32_t kJointRecordLevel = 5;
// The checksum value that means "no mesh generated".
constexpr uint32_t kJointNoChecksum = 0xFFFFFFFFu;

class JointBone
{
public:
    // The data of the first child of `object` that is a joint; null when
    // there is none.
    JointObjectData* FirstChildJoint() const;
    // The data of the next joint after `joint` in its list; null at the end.
    static JointObjectData* NextJointSibling(const BaseObject* joint);
    // Turns the frame so that its Z axis is dir (a unit vector), keeping the
    // other axes as close to the old ones as the axis rule allows.
    static void OrientFrame(GeMatrix& frame, int32_t axis, const GeVector& dir);
    // The bone from a joint with global matrix m towards `child` (length 0
    // and frame m without a child).
    static void GetChildFrame(BaseObject* child, GeMatrix& frame, double& length, int32_t axis, const GeMatrix& m);
    // The bone frame and length; mode or axis -1 takes the stored value.
    void GetFrame(int32_t mode, int32_t axis, GeMatrix& frame, double& length) const;
    double GetLength() const;
    // Moves the neighbouring joint (by the length mode) to the given
    // distance.
    void SetLength(double length) const;
    // The bone width for a length.
    double GetWidth(double length) const;
    // Replaces the mesh of `target` with the joint's shapes (in the joint's
    // own coordinates).
    void BuildDisplay(BaseObject* target, int32_t shape) const;
    // Appends one shape; nothing for a length of 0 or an unknown shape.
    void AddShape(BaseObject* target, const GeMatrix& frame, double length, int32_t shape) const;

    BaseObject* object = nullptr;
    GeContainer* data = nullptr;
};

// The CRC-32 of an object's polygon tag data, its point tag data and then
// both counts (missing tags count as empty).
uint32_t JointMeshChecksum(const BaseObject* object);

class JointObjectData : public NodeData
{
public:
    JointObjectData() = default;
    ~JointObjectData() override;
    JointObjectData(const JointObjectData&) = delete;
    JointObjectData& operator=(const JointObjectData&) = delete;

    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    int32_t GetStoredLevel() const override { return kJointRecordLevel; }
    bool Init() override;
    bool ReadData(HyperFile* file, int32_t chunkId, int32_t level) override;
    bool Execute() override { return false; }
    // Joints are stored as polygon objects, so readers that do not know
    // them still see the display mesh.
    int32_t GetStoredType() const override { return 1001091; }
    virtual void ReleaseLinks();

    // Keeps the display mesh in the owner's tags up to date with the shape
    // and bone; false when memory runs out.
    bool UpdateDisplayMesh(BaseObject* joint);

    JointBone& GetBone() { return m_bone; }
    GeAliasLink* GetLink() const { return m_link; }
    int32_t GetDiskLevel() const { return m_diskLevel; }
    int32_t GetChangeCount() const { return m_changeCount; }
    uint32_t GetMeshChecksum() const { return m_meshChecksum; }
    int32_t GetBaseShape() const { return m_baseShape; }
    uint32_t GetRestChecksum() const { return m_restChecksum; }
    const GeMatrix& GetRestFrame() const { return m_restFrame; }
    double GetRestLength() const { return m_restLength; }
    const GeVector* GetCachedPoints() const { return m_cachedPoints; }
    int32_t GetCachedPointCount() const { return m_cachedPointCount; }
    const CPolygon* GetCachedPolygons() const { return m_cachedPolygons; }
    int32_t GetCachedPolygonCount() const { return m_cachedPolygonCount; }
    const GeVector* GetRestPoints() const { return m_restPoints; }
    int32_t GetRestPointCount() const { return m_restPointCount; }

private:
    void FreeCaches();
    // Takes the current bone as the rest frame and length.
    void TakeRestFrame(BaseObject* joint);

    int32_t m_diskLevel = kJointRecordLevel;
    int32_t m_changeCount = 0;
    uint32_t m_meshChecksum = kJointNoChecksum;
    int32_t m_baseShape = 0;
    GeVector* m_cachedPoints = nullptr;
    CPolygon* m_cachedPolygons = nullptr;
    GeVector* m_restPoints = nullptr;
    int32_t m_restPointCount = 0;
    uint32_t m_restChecksum = kJointNoChecksum;
    GeMatrix m_restFrame;
    double m_restLength = 0.0;
    int32_t m_cachedPointCount = 0;
    int32_t m_cachedPolygonCount = 0;
    JointBone m_bone;
    GeAliasLink* m_link = nullptr;
};

// Vector and integer arrays of the rig records: an int32 count, then the
// components as typed arrays. Reads allocate from the host (zeroed).
bool ReadCountedVectorArray(HyperFile* file, GeVector*& vectors, int32_t* count);
bool WriteCountedVectorArray(HyperFile* file, const GeVector* vectors, int32_t count);
// Files before version 11600 store a memory block of 32-bit float triples.
bool ReadLegacyVectorArray(HyperFile* file, GeVector*& vectors, int32_t* count);
bool ReadCountedInt16Array(HyperFile* file, int16_t*& values, int32_t* count);
bool WriteCountedInt16Array(HyperFile* file, const int16_t* values, int32_t count);
bool ReadMemoryBlock(HyperFile* file, void*& block, int32_t& length);

} // namespace Tessarine::c4dfile
