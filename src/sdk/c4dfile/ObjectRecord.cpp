// Object records in a HyperFile: what an object's chunk holds and how each
// file version lays it out.
#include "sdk/c4dfile/BaseObject.h"

#include "sdk/c4dfile/Crc32.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/Rotation.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"

#include <bit>
#include <cstring>
#include <utility>

namespace Tessarine::c4dfile
{

namespace
{

// The stored type of polygon data, whose chunks follow the object record.
constexpr int32_t kPolygonDataStoredType = 1001091;
// Polygon data of this type is written inside the object data chunk, while other types write it
// after the object record. Read therefore skips loose polygon chunks for it instead of passing
// them to the node data.
constexpr int32_t kJointObjectType = 1019362;
// The level written with each object record. ReadObjectRecord keeps the stored rotation order only
// from level 9 on, so a lower number here would lose it on reading.
constexpr int32_t kObjectRecordLevel = 9;

// An older record's second matrix says which axes the scale mirrors.
void ApplyMirror(const GeMatrix& m, GeVector& scale)
{
    // Only the diagonal is tested, with some tolerance for rounding: an axis1.x of -1.0 turns a
    // scale.x of 2 into -2, while 0 or -0.5 leaves it alone.
    if (m.axis1.x < -0.9) scale.x = -scale.x;
    if (m.axis2.y < -0.9) scale.y = -scale.y;
    if (m.axis3.z < -0.9) scale.z = -scale.z;
}

// Feeds `count` values as little-endian bytes, through a small buffer on
// hosts of the other byte order.
template <typename T> void CrcLittleEndian(Crc32& crc, const T* values, int64_t count)
{
    // Both branches feed the same byte sequence, so equal geometry gives the same checksum on
    // either kind of host.
    if constexpr (std::endian::native == std::endian::little) {
        crc.Update(values, count * int64_t(sizeof(T)));
    } else {
        uint8_t buffer[sizeof(T)];
        for (int64_t i = 0; i < count; ++i) {
            std::memcpy(buffer, &values[i], sizeof(T));
            // Reverses the bytes in place by swapping from both ends: for an 8-byte double b runs
            // from 0 to 3 and swaps 0 with 7, 1 with 6, 2 with 5 and 3 with 4.
            for (size_t b = 0; b < sizeof(T) / 2; ++b) std::swap(buffer[b], buffer[sizeof(T) - 1 - b]);
            crc.Update(buffer, sizeof(T));
        }
    }
}

} // namespace

// Runs one CRC over the point coordinates and then the polygon indices, so the order of the two
// blocks is part of the result. Types other than 5100 answer 0, and an empty array adds nothing.
uint32_t BaseObject::GeometryChecksum() const
{
    if (GetType() != 5100) return 0;
    Crc32 crc;
    const GeVector* points = GetPoints(this);
    const int32_t pointCount = GetPointCount(this);
    // Both arrays are hashed as flat runs of numbers starting at their first member. Padding or an
    // extra field would break the counts of 3 and 4 per element.
    static_assert(sizeof(GeVector) == 3 * sizeof(double) && sizeof(CPolygon) == 4 * sizeof(int32_t));
    if (points != nullptr && pointCount > 0) CrcLittleEndian(crc, &points[0].x, int64_t(pointCount) * 3);
    const CPolygon* polygons = GetPolygons(this);
    const int32_t polygonCount = GetPolygonCount(this);
    if (polygons != nullptr && polygonCount > 0) CrcLittleEndian(crc, &polygons[0].a, int64_t(polygonCount) * 4);
    return crc.GetValue();
}

// The base class gets each chunk first, and only what it declines is matched here. True means the
// chunk was taken, even if reading it left an error in the file; for an unknown id the answer is
// false.
bool BaseObject::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList2D::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    switch (chunkId) {
    case kChunkRootList: {
        if (m_children == nullptr) {
            RootObject* children = GetHost().NewRootObject();
            if (children == nullptr) {
                // Without a list the chunk cannot be taken: the read fails
                // rather than going on out of step with the stream.
                file->SetError(C4D_FILE_OUT_OF_MEMORY);
                return true;
            }
            SetChildren(children);
            children->SetOwnerObject(this);
        }
        m_children->ReadObject(file, false);
        return true;
    }
    case kChunkObjectTags: m_tags.ReadObject(file, false); return true;
    case kChunkObjectData: return ReadClassData(file, level);
    case kChunkObjectRecord: return ReadObjectRecord(file, level);
    default: break;
    }
    // These chunks can only be taken once ReadClassData has created the node data, so the object
    // data chunk has to come before them in the file.
    if (m_nodeData != nullptr && m_nodeData->GetStoredType() == kPolygonDataStoredType) {
        if (GetType() == 5100) return m_nodeData->ReadData(file, chunkId, level);
        if (GetType() == kJointObjectType) {
            file->SkipToChunkEnd();
            return true;
        }
    }
    return false;
}

// Replaces the node data with one made for the stored type and lets it read the rest of the chunk.
// When the host has none for that type, the remaining bytes are kept so that Write can put them
// back unchanged.
bool BaseObject::ReadClassData(HyperFile* file, int32_t level)
{
    int32_t type = 0;
    int32_t ignored = 0;
    GeString name;
    // The header goes into locals first, so a failure here leaves the object as it was.
    if (!file->ReadInt32(type) || !file->ReadInt32(ignored) || !file->ReadString(name)) return false;
    m_type = type;
    // A name the object already has wins over the one in this chunk.
    if (m_name.GetLength() == 0) m_name = name;

    delete m_nodeData;
    // Cleared at once because the failure return below would otherwise leave a pointer to deleted
    // data.
    m_nodeData = nullptr;
    int32_t known = 0;
    NodeData* data = GetHost().AllocNodeData(type, known);
    // A known type without data is a failure, whereas an unknown type without data goes on to the
    // code that keeps the raw bytes.
    if (known != 0 && data == nullptr) return false;
    if (data != nullptr) {
        data->SetNode(this);
        m_nodeData = data;
        // The defaults of Init must not override what the element record
        // brought.
        GeContainer saved;
        m_data.CopyTo(saved, 0, nullptr);
        data->Init();
        // The container is emptied before the merge, so what Init put there is dropped and the
        // saved settings alone remain.
        m_data.FreeAll();
        m_data.MergeFrom(&saved);
        // Data that comes with known 0 keeps its Init state, and the rest of its chunk is skipped.
        if (known != 0 && !data->ReadData(file, kChunkObjectData, level)) return false;
        file->SkipToChunkEnd();
        return true;
    }
    // Must run before the new buffer is stored, since the assignment below overwrites the old
    // pointer.
    FreeUnknownData();
    if (file->IsBefore11600()) {
        file->SkipToChunkEnd();
        return true;
    }
    void* bytes = nullptr;
    int32_t size = 0;
    if (file->ReadChunkData(bytes, size, true)) {
        m_unknownData = bytes;
        m_unknownDataSize = size;
    }
    // Write opens the chunk with this level when there is no node data, so the kept bytes go out
    // under the level they were read with.
    m_unknownDataLevel = level;
    return true;
}

// False when the list cannot be made (the file then holds the error) or
// its chunk fails.
bool BaseObject::ReadCacheList(HyperFile* file, RootObject*& list)
{
    // The list is passed by reference, so one made here stays in the caller's member even if its
    // chunk then fails.
    if (list == nullptr) {
        list = GetHost().NewRootObject();
        if (list == nullptr) {
            file->SetError(C4D_FILE_OUT_OF_MEMORY);
            return false;
        }
    }
    list->SetOwnerObject(this);
    return list->ReadObject(file, true);
}

// Picks one of three layouts by file version: below 7500, 7500 to 11599, and 11600 upward. Fields
// carry no ids, so the order of the reads is the format. Every path returns true, which says the
// chunk was handled and not that each read succeeded.
bool BaseObject::ReadObjectRecord(HyperFile* file, int32_t level)
{
    const int32_t version = file->GetFileVersion();
    if (version < 7500) {
        GeMatrix dropped, mirror;
        GeString name;
        file->ReadContainer(m_data, true);
        file->ReadVector(m_relPos);
        file->ReadVector(m_relScale);
        file->ReadVector(m_relRot);
        m_matrixDirty = 1;
        // Read only to move the stream on to the mirror matrix.
        file->ReadMatrix(dropped);
        // Has to happen before m_relScale is copied to m_absScale, so that both carry the mirrored
        // signs.
        if (file->ReadMatrix(mirror)) ApplyMirror(mirror, m_relScale);
        if (file->ReadString(name)) m_name = name;
        if (level >= 1) {
            file->ReadInt32(m_setting901);
            file->ReadInt32(m_setting902);
            file->ReadInt32(m_setting906);
        }
        // This layout has no frozen part, so the absolute values equal the relative ones.
        m_absRot = m_relRot;
        m_absPos = m_relPos;
        m_absScale = m_relScale;
        m_rotationMatrix = HPBToMatrix(m_relRot, kRotationOrderHPB);
        file->SkipToChunkEnd();
        return true;
    }

    if (version < 11600) {
        GeMatrix dropped, mirror;
        file->ReadVector(m_relPos);
        file->ReadVector(m_relScale);
        file->ReadVector(m_relRot);
        m_matrixDirty = 1;
        file->ReadMatrix(dropped);
        if (file->ReadMatrix(mirror)) ApplyMirror(mirror, m_relScale);
        file->ReadInt32(m_setting901);
        file->ReadInt32(m_setting902);
        file->ReadInt32(m_setting906);
        // Each level adds its fields behind those of the level before, so a level 3 record runs
        // through the checks for 1, 2 and 3 and stops there. The checks must stay in ascending
        // order.
        if (level >= 1) {
            int32_t unused = 0;
            file->ReadBool(m_setting909);
            // The value is not used, but leaving out the read would shift every field after it.
            file->ReadBool(unused);
            file->ReadVector(m_displayColor);
        }
        if (level >= 2) file->ReadInt32(m_displayColorMode);
        if (level >= 3) {
            file->ReadVector(m_vector912);
            file->ReadInt32(m_setting913);
        }
        if (level >= 4) file->ReadMatrix(m_auxMatrix);
        if (level >= 5) {
            // A cache that fails leaves its error in the file, which ends
            // the read.
            int32_t hasCache = 0;
            if (file->ReadBool(hasCache) && hasCache != 0 && !ReadCacheList(file, m_primaryCache)) return true;
            hasCache = 0;
            if (file->ReadBool(hasCache) && hasCache != 0 && !ReadCacheList(file, m_secondaryCache)) return true;
        }
        m_rotationMatrix = HPBToMatrix(m_relRot, kRotationOrderHPB);
        m_matrixDirty = 1;
        if (level >= 6) {
            file->ReadUInt32(m_frozenFlags);
            // A frozen record stores its own absolute values, so it returns before the code below
            // that copies them from the relative ones.
            if ((m_frozenFlags & kFrozenAny) != 0) {
                file->ReadVector(m_frozenPos);
                file->ReadVector(m_frozenScale);
                file->ReadVector(m_frozenRot);
                file->ReadVector(m_absPos);
                file->ReadVector(m_absScale);
                file->ReadVector(m_absRot);
                UpdateFrozenMatrices(kRotationOrderHPB);
                file->SkipToChunkEnd();
                return true;
            }
            m_frozenRotMatrix = GeMatrix();
            m_frozenRotInverse = GeMatrix();
        }
        m_absRot = m_relRot;
        m_absPos = m_relPos;
        m_absScale = m_relScale;
        file->SkipToChunkEnd();
        return true;
    }

    // From here the fields must match WriteObjectRecord one for one, including the condition on
    // the frozen block.
    file->ReadVector(m_relPos);
    file->ReadVector(m_relScale);
    file->ReadVector(m_relRot);
    file->ReadInt32(m_setting901);
    file->ReadInt32(m_setting902);
    file->ReadInt32(m_setting906);
    file->ReadBool(m_setting909);
    file->ReadVector(m_displayColor);
    file->ReadInt32(m_displayColorMode);
    file->ReadVector(m_vector912);
    file->ReadInt32(m_setting913);
    file->ReadMatrix(m_auxMatrix);
    int32_t hasCache = 0;
    if (file->ReadBool(hasCache) && hasCache != 0 && !ReadCacheList(file, m_primaryCache)) return true;
    hasCache = 0;
    if (file->ReadBool(hasCache) && hasCache != 0 && !ReadCacheList(file, m_secondaryCache)) return true;
    file->ReadUInt32(m_frozenFlags);
    const bool frozen = (m_frozenFlags & kFrozenAny) != 0;
    if (frozen) {
        file->ReadVector(m_frozenPos);
        file->ReadVector(m_frozenScale);
        file->ReadVector(m_frozenRot);
        file->ReadVector(m_absPos);
        file->ReadVector(m_absScale);
        file->ReadVector(m_absRot);
    }
    if (level >= 8) {
        int32_t order = m_rotationOrder;
        // A level 8 record holds an order that is read but not kept; level 9 replaces the object's
        // own, and level 7 has none to read.
        if (file->ReadInt32(order) && level >= 9) m_rotationOrder = order;
    }
    if (frozen) {
        UpdateFrozenMatrices(kRotationOrderHPB);
    } else {
        m_frozenRotMatrix = GeMatrix();
        m_frozenRotInverse = GeMatrix();
        m_absRot = m_relRot;
        m_absPos = m_relPos;
        m_absScale = m_relScale;
    }
    if (level >= 8) {
        m_rotationMatrix = HPBToMatrix(m_relRot, m_rotationOrder);
        // Replaces the matrices made above with the HPB order, which stay final only for records
        // below level 8.
        if (frozen) UpdateFrozenMatrices(m_rotationOrder);
    } else {
        m_rotationMatrix = HPBToMatrix(m_relRot, kRotationOrderHPB);
    }
    m_matrixDirty = 1;
    file->SkipToChunkEnd();
    return true;
}

// The object data chunk goes out before the children, tags and object record, and loose polygon
// data comes last, because Read needs the node data in place before it can take those chunks.
void BaseObject::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList2D::Write(file);
    m_data.SetInt32(kObjectGeometryChecksumId, static_cast<int32_t>(GeometryChecksum()));

    // Guards both the start and the end of the chunk, so the two stay paired.
    const bool writesData = GetStoredType() != 5101;
    if (writesData) {
        file->WriteChunkStart(kChunkObjectData, m_nodeData != nullptr ? m_nodeData->GetStoredLevel() : m_unknownDataLevel);
        file->WriteInt32(GetType());
        // Fills the slot that ReadClassData reads and ignores.
        file->WriteInt32(0);
        file->WriteString(m_name);
    }
    if (m_nodeData != nullptr) {
        if (m_nodeData->GetStoredType() != kPolygonDataStoredType || GetType() == kJointObjectType)
            m_nodeData->Write(file);
    } else if (m_unknownData != nullptr && m_unknownDataSize > 0) {
        // The kept bytes begin after the type, the ignored number and the name, which is why those
        // three are written afresh in front of them.
        file->WriteChunkData(m_unknownData, m_unknownDataSize);
    }
    if (writesData) file->WriteChunkEnd();

    if (m_children != nullptr && !m_children->IsEmpty()) {
        file->WriteChunkStart(kChunkRootList, 0);
        m_children->Write(file);
        file->WriteChunkEnd();
    }
    if (!m_tags.IsEmpty()) {
        file->WriteChunkStart(kChunkObjectTags, 0);
        m_tags.Write(file);
        file->WriteChunkEnd();
    }
    WriteObjectRecord(file);
    if (m_nodeData != nullptr && m_nodeData->GetStoredType() == kPolygonDataStoredType && GetType() != kJointObjectType)
        m_nodeData->Write(file);
}

void BaseObject::WriteObjectRecord(HyperFile* file)
{
    file->WriteChunkStart(kChunkObjectRecord, kObjectRecordLevel);
    file->WriteVector(m_relPos);
    file->WriteVector(m_relScale);
    file->WriteVector(m_relRot);
    file->WriteInt32(m_setting901);
    file->WriteInt32(m_setting902);
    file->WriteInt32(m_setting906);
    file->WriteBool(m_setting909);
    file->WriteVector(m_displayColor);
    file->WriteInt32(m_displayColorMode);
    file->WriteVector(m_vector912);
    file->WriteInt32(m_setting913);
    file->WriteMatrix(m_auxMatrix);
    // Caches are made again by whoever reads the file.
    file->WriteBool(0);
    // Both flags stay in the record although they are 0, since the reader expects one for each
    // cache list.
    file->WriteBool(0);
    file->WriteUInt32(m_frozenFlags);
    // The same test as in ReadObjectRecord: without a frozen bit the rotation order directly
    // follows the flags, with one the six vectors come between.
    if ((m_frozenFlags & kFrozenAny) != 0) {
        file->WriteVector(m_frozenPos);
        file->WriteVector(m_frozenScale);
        file->WriteVector(m_frozenRot);
        file->WriteVector(m_absPos);
        file->WriteVector(m_absScale);
        file->WriteVector(m_absRot);
    }
    file->WriteInt32(m_rotationOrder);
    file->WriteChunkEnd();
}

} // namespace Tessarine::c4dfile
