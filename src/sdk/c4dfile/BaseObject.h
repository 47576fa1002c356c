#pragma once

// Objects of a scene: a named element with a transform, child objects,
// tags, a class-data object for its kind, and two cache lists a file may
// carry. Objects live in RootObject lists (the document's object list, every
// object's children and its caches).

#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeVector.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

// Chunk ids of an object's body.
enum : int32_t {
    kChunkObjectData = 110064,
    kChunkObjectTags = 110108,
    kChunkObjectRecord = 110052,
    kChunkObjectListContents = 110063,
};

// The data-container id of the geometry checksum written with an object.
constexpr int32_t kObjectGeometryChecksumId = 1020800;
// The tag type that protects an object's transform.
constexpr int32_t kProtectionTagType = 5629;

// Frozen-transform flags.
enum : uint32_t {
    kFrozenPosition = 0x2,
    kFrozenRotation = 0x4,
    kFrozenScale = 0x8,
    kFrozenAny = 0xE,
};

class BaseObject : public BaseList4D
{
public:
    // Type 5154 (a plug-in object). Both constructors make the child list
    // through the host's list factory (null when that fails).
    BaseObject();
    explicit BaseObject(int32_t type);
    ~BaseObject() override;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    // Copies into an object of the same class; children and caches are not
    // copied (Clone copies children).
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    // The class data's stored type, or 5154 without class data.
    int32_t GetStoredType() const override;
    // A new object of the same type with the copied values; children too
    // unless flag 0x04 is given. Null on failure.
    BaseList2D* Clone(int32_t flags, TransArray* table) override;
    // The class data's Execute; false without class data.
    virtual bool Execute();

    // ---- class data and preserved data
    NodeData* GetNodeData() const { return m_nodeData; }
    // Deletes a different earlier data object; the caller sets the data's
    // node.
    void SetNodeData(NodeData* data);
    // SetNodeData, links the data back and runs its Init; false (the data
    // deleted) when Init refuses.
    bool AttachNodeData(NodeData* data);
    // The library's class data for a type: `known` 0 for kinds without one.
    static NodeData* NewNodeData(int32_t type, int32_t& known);
    // The raw class-data bytes of a kind without a class (null for none).
    const void* GetUnknownData() const { return m_unknownData; }
    int32_t GetUnknownDataSize() const { return m_unknownDataSize; }
    int32_t GetUnknownDataLevel() const { return m_unknownDataLevel; }
    // Replaces the raw bytes (copied); false when memory runs out.
    bool SetUnknownData(const void* bytes, int32_t size, int32_t level);

    // ---- hierarchy, tags and caches
    // The parent object: the owner object of the list holding this one.
    BaseObject* GetUp() const;
    RootObject* GetChildObjects() const;
    BaseObject* GetDown() const;
    BaseObject* GetNextObject() const;
    // Links the object in last among the children (making the child list
    // when needed); false when it cannot be made.
    bool InsertChildLast(BaseObject* child);
    RootTag& GetTags() { return m_tags; }
    const RootTag& GetTags() const { return m_tags; }
    BaseList2D* GetFirstTag() const;
    // The first tag whose type is `type`; a plug-in tag (5691) also matches
    // when its IsInstanceOf answers true for `type` (its plug-in id).
    BaseList2D* FindTag(int32_t type) const;
    // A new tag from the tag factory, linked in before every other tag;
    // defined with the tag classes.
    BaseList2D* MakeTag(int32_t type);
    // The first member of a cache list, null without one.
    BaseObject* GetPrimaryCache() const;
    BaseObject* GetSecondaryCache() const;
    RootObject* GetPrimaryCacheList() const { return m_primaryCache; }
    RootObject* GetSecondaryCacheList() const { return m_secondaryCache; }
    // Takes the list (deleting an earlier one) and becomes its owner.
    void SetPrimaryCacheList(RootObject* list);
    void SetSecondaryCacheList(RootObject* list);

    // ---- transform
    const GeVector& GetRelPos() const { return m_relPos; }
    const GeVector& GetRelRot() const { return m_relRot; }
    const GeVector& GetRelScale() const { return m_relScale; }
    const GeVector& GetAbsPos() const { return m_absPos; }
    const GeVector& GetAbsRot() const { return m_absRot; }
    const GeVector& GetAbsScale() const { return m_absScale; }
    const GeVector& GetFrozenPos() const { return m_frozenPos; }
    const GeVector& GetFrozenRot() const { return m_frozenRot; }
    const GeVector& GetFrozenScale() const { return m_frozenScale; }
    uint32_t GetFrozenFlags() const { return m_frozenFlags; }
    int32_t GetRotationOrder() const { return m_rotationOrder; }
    const GeMatrix& GetRotationMatrix() const { return m_rotationMatrix; }
    const GeMatrix& GetFrozenRotMatrix() const { return m_frozenRotMatrix; }
    const GeMatrix& GetFrozenRotInverse() const { return m_frozenRotInverse; }
    const GeMatrix& GetAuxMatrix() const { return m_auxMatrix; }
    void SetAuxMatrix(const GeMatrix& m) { m_auxMatrix = m; }
    bool IsMatrixDirty() const { return m_matrixDirty != 0; }
    // True while the object carries a protection tag: the transform
    // setters then change nothing.
    bool IsProtected() const;

    // The local matrix, rebuilt first when a value changed.
    const GeMatrix& GetLocalMatrix();
    GeMatrix GetGlobalMatrix();
    // The parent's global matrix, the identity without a parent.
    GeMatrix GetParentGlobalMatrix();
    void SetGlobalMatrix(const GeMatrix& m);
    void SetLocalMatrix(const GeMatrix& m);
    void SetRelMatrix(const GeMatrix& m);
    void SetRelPos(const GeVector& v);
    void SetRelRot(const GeVector& v);
    void SetRelScale(const GeVector& v);
    void SetAbsPos(const GeVector& v);
    void SetAbsRot(const GeVector& v);
    void SetAbsScale(const GeVector& v);
    void SetFrozenPos(const GeVector& v);
    void SetFrozenRot(const GeVector& v);
    void SetFrozenScale(const GeVector& v);
    // Keeps the rotation and changes its angles; codes outside 0..6 are
    // refused.
    void SetRotationOrder(int32_t order);

    // ---- display settings (stored as given)
    const GeVector& GetDisplayColor() const { return m_displayColor; }
    int32_t GetDisplayColorMode() const { return m_displayColorMode; }

protected:
    // The object record (chunk 110052) in each file version's layout.
    bool ReadObjectRecord(HyperFile* file, int32_t level);
    bool ReadClassData(HyperFile* file, int32_t level);
    bool ReadCacheList(HyperFile* file, RootObject*& list);
    void WriteObjectRecord(HyperFile* file);
    // The CRC-32 of a polygon object's point array (three little-endian
    // doubles each) and then its polygon array (four little-endian int32
    // each); 0 for other objects.
    virtual uint32_t GeometryChecksum() const;

    // Brings absPos / absRot / absScale in step: frozen form when the
    // frozen test holds, else the relative values.
    void UpdateAbsPos(bool frozen);
    void UpdateAbsRot(bool frozen);
    void UpdateAbsScale(bool frozen);
    // Both frozen matrices from frozenRot in an order.
    void UpdateFrozenMatrices(int32_t order);
    void FreeUnknownData();

    GeMatrix m_localMatrix;
    int32_t m_matrixDirty = 1;
    void* m_unknownData = nullptr;
    int32_t m_unknownDataSize = 0;
    int32_t m_unknownDataLevel = 0;
    GeVector m_relPos;
    GeVector m_relRot;
    GeVector m_relScale{1.0, 1.0, 1.0};
    GeVector m_frozenPos;
    GeVector m_frozenScale{1.0, 1.0, 1.0};
    GeVector m_frozenRot;
    GeVector m_absRot;
    GeVector m_absPos;
    GeVector m_absScale{1.0, 1.0, 1.0};
    GeMatrix m_frozenRotMatrix;
    GeMatrix m_frozenRotInverse;
    uint32_t m_frozenFlags = 0;
    int32_t m_rotationOrder = 6;
    GeMatrix m_rotationMatrix;
    GeMatrix m_auxMatrix;
    RootTag m_tags;
    int32_t m_setting901 = 2;
    int32_t m_setting902 = 2;
    int32_t m_setting906 = 0;
    int32_t m_setting909 = 0;
    GeVector m_displayColor{1.0, 1.0, 1.0};
    int32_t m_displayColorMode = 0;
    int32_t m_setting913 = 0;
    GeVector m_vector912;
    RootObject* m_primaryCache = nullptr;
    RootObject* m_secondaryCache = nullptr;
    NodeData* m_nodeData = nullptr;
};

} // namespace Tessarine::c4dfile
