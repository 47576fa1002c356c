#pragma once

// The element classes the type factories create: objects with their class
// data and materials. They carry the common element records and the type
// rules; the records of their own classes are added by their own parts of
// the library.

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/BaseSelect.h"
#include "sdk/c4dfile/CameraObjectData.h"
#include "sdk/c4dfile/LightObjectData.h"
#include "sdk/c4dfile/Tags.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/CloudData.h"
#include "sdk/c4dfile/JointObjectData.h"
#include "sdk/c4dfile/Material.h"
#include "sdk/c4dfile/SkinObjectData.h"
#include "sdk/c4dfile/SkyShaderObjectData.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class PointObject : public BaseObject
{
public:
    PointObject() : BaseObject(5156) {}
    explicit PointObject(int32_t type) : BaseObject(type) {}
    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == 5156 || type == m_type; }
    int32_t GetType() const override { return 5156; }
    int32_t GetStoredType() const override { return 5156; }
};

class PolygonObject : public PointObject
{
public:
    PolygonObject() : PointObject(5100) {}
    bool IsInstanceOf(int32_t type) const override
    {
        return type == 0 || type == 5100 || type == 5156 || type == m_type;
    }
    // Joints are stored as polygon objects; one whose class-data record
    // names it a joint answers the joint's type, so that it is written back
    // as a joint.
    int32_t GetType() const override { return m_type == kTypeJoint ? kTypeJoint : 5100; }
    int32_t GetStoredType() const override { return 1001091; }
};

class SplineObject : public PointObject
{
public:
    // Fills `data` with the spline defaults (type, interpolation, ...).
    SplineObject();
    bool IsInstanceOf(int32_t type) const override
    {
        return type == 0 || type == 5101 || type == 5156 || type == m_type;
    }
    int32_t GetType() const override { return 5101; }
    int32_t GetStoredType() const override { return 5101; }
    // An element record without a name names the spline "Spline".
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    // The object, then the class data's chunks once more at the object
    // level.
    void Write(HyperFile* file) override;
};

// Geometry of any object that carries the data tags: counts 0 and null
// arrays without the tag. The arrays belong to the tags.
int32_t GetPointCount(const BaseObject* object);
GeVector* GetPoints(const BaseObject* object);
int32_t GetPolygonCount(const BaseObject* object);
CPolygon* GetPolygons(const BaseObject* object);
int32_t GetSegmentCount(const BaseObject* object);
int32_t GetTangentCount(const BaseObject* object);
Tangent* GetTangents(const BaseObject* object);

// One list of ids per entry of a polygon object's id-list table.
struct IdList
{
    uint32_t* ids = nullptr;
    int32_t idCount = 0;
};

class IdListTable
{
public:
    IdListTable() = default;
    IdListTable(const IdListTable&) = delete;
    IdListTable& operator=(const IdListTable&) = delete;
    ~IdListTable() { Free(); }

    // n entries: the first min(count, n) keep their lists, new ones are
    // empty; n <= 0 empties the table. False when memory runs out
    // (nothing changed).
    bool SetCount(int32_t n);
    void Free();
    // dest becomes a copy (an entry whose list cannot be copied stays
    // empty); false when the entries cannot be made.
    bool CopyTo(IdListTable& destination) const;

    IdList* entries = nullptr;
    int32_t count = 0;
};

// Class data of the object kinds the library knows.
// Selection sets of point objects, written and read by chunk id.
class PointObjectData : public NodeData
{
public:
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool ReadData(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetStoredType() const override { return 5156; }

    BaseSelect selection110117;
    BaseSelect selection110118;

protected:
    // A selection chunk: one nested selection record (an empty chunk is
    // taken as it is).
    static bool ReadSelectionChunk(HyperFile* file, BaseSelect& selection);
    // Written only when the selection has ranges.
    static void WriteSelectionChunk(HyperFile* file, int32_t id, const BaseSelect& selection);
};

// Polygon objects add five selections and a table of id lists, and keep
// their per-point and per-polygon tags in step when resized.
class PolygonObjectData : public PointObjectData
{
public:
    PolygonObjectData() = default;
    ~PolygonObjectData() override;

    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool ReadData(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetStoredType() const override { return 1001091; }

    // The table, made empty when absent; null when that fails.
    IdListTable* GetIdListTable();
    IdListTable* FindIdListTable() const { return m_idListTable; }

    // Points, polygons and id-list entries of the owner object; a negative
    // count leaves that part as it is.
    bool ResizeObject(int32_t pointCount, int32_t polygonCount, int32_t idListCount);
    bool ResizePoints(int32_t count);
    static bool ResizeVertexMap(BaseTag* tag, int32_t count);
    static bool ResizePointVectors(BaseTag* tag, int32_t count);

    BaseSelect selection110119;
    BaseSelect selection110120;
    BaseSelect selection110128;
    BaseSelect selection110129;
    BaseSelect selection110132;

private:
    IdListTable* m_idListTable = nullptr;
};

} // namespace Tessarine::c4dfile
