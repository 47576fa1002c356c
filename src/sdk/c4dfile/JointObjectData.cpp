// The joint's parameters, its record and the arrays of the rig records.
#include "sdk/c4dfile/JointObjectData.h"

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstring>

namespace Tessarine::c4dfile
{

namespace
{

// Passed to C4D_REPORT_FAILURE where ReadData finds an array from before version 11600 shorter
// than its count.
constexpr const char* kJointSource = "source\\c4d_joint";

// Parameters whose change the joint counts.
bool CountsChange(int32_t id)
{
    switch (id) {
    case 2002:
    case 2007:
    case 2008:
    case 3015:
    case 3022: return true;
    // Two closed runs with gaps between them: 3014, 3016 and 3021 are not counted.
    default: return (id >= 3009 && id <= 3013) || (id >= 3017 && id <= 3020);
    }
}

// Parameters after whose change the display mesh is brought up to date.
bool UpdatesMesh(int32_t id)
{
    return id >= 2002 && id <= 2009 && id != 2005;
}

// A count of elements that can be in the bytes left of the file: each
// element takes at least `minBytes` there.
bool CountFitsFile(HyperFile* file, int64_t count, int64_t minBytes)
{
    return count >= 0 && count * minBytes <= file->GetBytesLeft();
}

} // namespace

// ---------------------------------------------------------------- arrays

bool ReadCountedVectorArray(HyperFile* file, GeVector*& vectors, int32_t* count)
{
    vectors = nullptr;
    int32_t n = 0;
    if (!file->ReadInt32(n)) return false;
    if (count != nullptr) *count = n;
    if (n == 0) return true;
    if (!CountFitsFile(file, n, 24)) {
        if (count != nullptr) *count = 0;
        file->SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    auto* block = static_cast<GeVector*>(HostAllocClear(int64_t(n) * 24));
    if (block == nullptr) {
        if (count != nullptr) *count = 0;
        return false;
    }
    // The components lie in the file as three runs, first every x, then every y, then every z. The
    // stride of 24 bytes spreads each run over the vectors in memory, so the order here must match
    // WriteCountedVectorArray.
    if (!file->ReadArray(&block[0].x, HF_ARRAY_DOUBLE, 24, n) || !file->ReadArray(&block[0].y, HF_ARRAY_DOUBLE, 24, n) ||
        !file->ReadArray(&block[0].z, HF_ARRAY_DOUBLE, 24, n)) {
        HostFree(block);
        if (count != nullptr) *count = 0;
        return false;
    }
    vectors = block;
    return true;
}

bool WriteCountedVectorArray(HyperFile* file, const GeVector* vectors, int32_t count)
{
    // A null array is written as a bare count of 0 whatever `count` says, so the reader does not
    // look for components that were never written.
    if (vectors == nullptr || count <= 0) return file->WriteInt32(0);
    return file->WriteInt32(count) && file->WriteArray(&vectors[0].x, HF_ARRAY_DOUBLE, 24, count) &&
           file->WriteArray(&vectors[0].y, HF_ARRAY_DOUBLE, 24, count) &&
           file->WriteArray(&vectors[0].z, HF_ARRAY_DOUBLE, 24, count);
}

// Newer files go to ReadCountedVectorArray. For older ones the vector count comes from the block
// length, and `count` is set only on success.
bool ReadLegacyVectorArray(HyperFile* file, GeVector*& vectors, int32_t* count)
{
    if (!file->IsBefore11600()) return ReadCountedVectorArray(file, vectors, count);
    vectors = nullptr;
    void* block = nullptr;
    int32_t length = 0;
    if (!file->ReadMemory(block, length)) return false;
    // Each triple takes 12 bytes and a trailing partial one is ignored: a block of 40 bytes gives
    // 3 vectors and leaves 4 bytes unused.
    const int32_t n = length / 12;
    if (n > 0) {
        vectors = static_cast<GeVector*>(HostAllocClear(int64_t(n) * 24));
        if (vectors == nullptr) {
            HostFree(block);
            return false;
        }
        const auto* bytes = static_cast<const uint8_t*>(block);
        for (int32_t i = 0; i < n; ++i) {
            float triple[3];
            // Copied out bytewise because the block is raw memory; the floats are then widened to
            // the doubles of GeVector.
            std::memcpy(triple, bytes + int64_t(i) * 12, sizeof triple);
            vectors[i] = GeVector(triple[0], triple[1], triple[2]);
        }
    }
    HostFree(block);
    if (count != nullptr) *count = n;
    return true;
}

// Same contract as ReadCountedVectorArray, with one run of 2-byte values instead of three
// component runs.
bool ReadCountedInt16Array(HyperFile* file, int16_t*& values, int32_t* count)
{
    values = nullptr;
    int32_t n = 0;
    if (!file->ReadInt32(n)) return false;
    if (count != nullptr) *count = n;
    if (n == 0) return true;
    if (!CountFitsFile(file, n, 2)) {
        if (count != nullptr) *count = 0;
        file->SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    auto* block = static_cast<int16_t*>(HostAllocClear(int64_t(n) * 2));
    if (block == nullptr || !file->ReadArray(block, HF_ARRAY_INT16, 2, n)) {
        HostFree(block);
        if (count != nullptr) *count = 0;
        return false;
    }
    values = block;
    return true;
}

bool WriteCountedInt16Array(HyperFile* file, const int16_t* values, int32_t count)
{
    if (values == nullptr || count <= 0) return file->WriteInt32(0);
    return file->WriteInt32(count) && file->WriteArray(values, HF_ARRAY_INT16, 2, count);
}

bool ReadMemoryBlock(HyperFile* file, void*& block, int32_t& length)
{
    return file->ReadMemory(block, length);
}

// ---------------------------------------------------------------- joint data

JointObjectData::~JointObjectData()
{
    delete m_link;
    m_link = nullptr;
    FreeCaches();
    HostFree(m_restPoints);
}

// Drops the stashed mesh only; the rest points are released separately. The counts go to 0 with
// the blocks so that Write and CopyTo see an empty mesh.
void JointObjectData::FreeCaches()
{
    HostFree(m_cachedPoints);
    HostFree(m_cachedPolygons);
    m_cachedPointCount = 0;
    m_cachedPolygonCount = 0;
}

// The object stays usable without a link: Write then stores an empty link record, CopyTo skips the
// link, and Init or ReadData allocates a new one.
void JointObjectData::ReleaseLinks()
{
    delete m_link;
    m_link = nullptr;
}

// Needs m_node to be set. It connects m_bone to the owner's container; until then GetParameter and
// SetParameter have no data to work on and return false.
bool JointObjectData::Init()
{
    if (m_node == nullptr) return false;
    GeContainer& data = m_node->GetDataContainer();
    GeValue pair;
    // If the pair type cannot be created, kJointFlagPair stays unset and Init carries on.
    if (pair.InitType(kCustomFlagPairId)) {
        if (auto* p = static_cast<CustomFlagPair*>(pair.GetCustomData(kCustomFlagPairId))) {
            p->first = 2;
            p->second = 0;
        }
        data.SetValue(kJointFlagPair, pair);
    }
    // A link from an earlier Init is kept, so repeated calls do not leak one.
    if (m_link == nullptr) {
        m_link = GeAliasLink::Alloc();
        if (m_link == nullptr) return false;
    }
    m_changeCount = 0;
    m_bone.object = dynamic_cast<BaseObject*>(m_node);
    // Points into the owner's own container, not at a copy, so it is valid only as long as that
    // container is.
    m_bone.data = &data;
    // The defaults go straight into the container, not through this class's SetParameter. Together
    // they give a pyramid along Z whose length runs to the children and whose width is 0.08 of
    // that length.
    data.SetInt32(2008, 2);
    data.SetFloat(2006, 5.0);
    data.SetFloat(2004, 5.0);
    data.SetInt32(2003, 1);
    data.SetInt32(2002, 2);
    data.SetInt32(3000, 1);
    data.SetFloat(3001, 1.0);
    data.SetFloat(3009, 1.0);
    data.SetFloat(3017, 1.0);
    data.SetVector(3018, GeVector(0.0, 0.0, 0.0));
    data.SetFloat(3019, 1.0);
    data.SetInt32(3020, 1);
    data.SetFloat(3022, 1.0);
    data.SetInt32(2005, 1);
    data.SetInt32(2019, 0);
    data.SetVector(2024, GeVector(1.0, 0.0, 0.0));
    data.SetFloat(2025, 0.25);
    data.SetInt32(2009, 1);
    data.SetInt32(2010, 1);
    m_node->SetParameter(ParameterId(909), GeValue(int32_t(1)));
    m_node->SetParameter(ParameterId(907), GeValue(int32_t(2)));
    // The components are given as fractions of 255, so 204 becomes 0.8.
    m_node->SetParameter(ParameterId(908), GeValue(GeVector(204.0 / 255.0, 214.0 / 255.0, 224.0 / 255.0)));
    return true;
}

// Answers only for the length, and only when its mode is not fixed; false leaves `out` untouched.
// Reading has a side effect: the computed length is also stored in the container.
bool JointObjectData::GetParameter(const ParameterId& id, GeValue& out)
{
    if (id.GetLevel(0).id != kJointLength || m_bone.data == nullptr) return false;
    const int32_t mode = m_bone.data->GetInt32(kJointLengthMode);
    if (mode == 0) return false;
    const double length = mode == 3 ? 0.0 : m_bone.GetLength();
    out = GeValue(length);
    m_bone.data->SetFloat(kJointLength, length);
    return true;
}

// True means the change was dealt with completely here. False is also the normal result after the
// shape was stored or the mesh updated, so it does not signal an error.
bool JointObjectData::SetParameter(const ParameterId& id, const GeValue& value)
{
    const int32_t parameter = id.GetLevel(0).id;
    // Counted before the null check and before the mode is looked at, so even a length that mode 3
    // discards raises the count.
    if (CountsChange(parameter)) ++m_changeCount;
    GeContainer* data = m_bone.data;
    if (data == nullptr) return false;
    if (parameter == kJointShape) {
        // The old shape must be read before the next line overwrites it; m_baseShape then
        // remembers which shape the editable mesh came from.
        if (value.GetInt32() == kJointShapeMesh) m_baseShape = data->GetInt32(kJointShape);
        data->SetInt32(kJointShape, value.GetInt32());
    }
    if (parameter == kJointLength) {
        const int32_t mode = data->GetInt32(kJointLengthMode);
        if (mode == 3) return true;
        // In the computed modes setting a length moves the neighbouring joint, and the early
        // return skips the mesh update below. In fixed mode, 0, the length falls through to that
        // update and the result is false.
        if (mode != 0) {
            m_bone.SetLength(value.GetFloat());
            data->SetFloat(kJointLength, value.GetFloat());
            return true;
        }
    }
    if (parameter == kJointLengthMode && value.GetInt32() == 3) data->SetFloat(kJointLength, 0.0);
    if (UpdatesMesh(parameter) && m_bone.object != nullptr) UpdateDisplayMesh(m_bone.object);
    return false;
}

// Copies the stashed mesh deeply, so each object frees its own blocks. When an allocation fails
// the checksum and base shape have already been taken over, but each count is set only after its
// block is filled and so never describes a missing one.
bool JointObjectData::CopyTo(PrivateChunk* destination, int32_t, TransArray* table)
{
    if (destination == this) return true;
    auto* dest = dynamic_cast<JointObjectData*>(destination);
    if (dest == nullptr || dest->m_node == nullptr || dest->m_node->GetType() != kTypeJoint) return false;
    dest->m_meshChecksum = m_meshChecksum;
    dest->m_baseShape = m_baseShape;
    dest->FreeCaches();
    if (m_cachedPolygons != nullptr && m_cachedPolygonCount > 0) {
        const int64_t bytes = int64_t(m_cachedPolygonCount) * int64_t(sizeof(CPolygon));
        dest->m_cachedPolygons = static_cast<CPolygon*>(HostAlloc(bytes));
        if (dest->m_cachedPolygons == nullptr) return false;
        std::memcpy(dest->m_cachedPolygons, m_cachedPolygons, size_t(bytes));
        dest->m_cachedPolygonCount = m_cachedPolygonCount;
    }
    if (m_cachedPoints != nullptr && m_cachedPointCount > 0) {
        const int64_t bytes = int64_t(m_cachedPointCount) * int64_t(sizeof(GeVector));
        dest->m_cachedPoints = static_cast<GeVector*>(HostAlloc(bytes));
        if (dest->m_cachedPoints == nullptr) return false;
        std::memcpy(dest->m_cachedPoints, m_cachedPoints, size_t(bytes));
        dest->m_cachedPointCount = m_cachedPointCount;
    }
    if (m_link != nullptr && dest->m_link != nullptr) m_link->CopyTo(*dest->m_link, table);
    return true;
}

// Stores the fields in the order ReadData takes them at the current level; a change here needs the
// matching change there. After the first failure the remaining writes are skipped and the error is
// set once at the end.
void JointObjectData::Write(HyperFile* file)
{
    if (file == nullptr) return;
    // Polygons are counted in the file as single integers, four to each: 6 polygons are stored as
    // a count of 24.
    const int32_t polygonInts = m_cachedPolygons != nullptr ? 4 * m_cachedPolygonCount : 0;
    bool ok = file->WriteUInt32(m_meshChecksum) && file->WriteInt32(m_baseShape) && file->WriteInt32(polygonInts);
    if (ok && polygonInts > 0) ok = file->WriteArray(m_cachedPolygons, HF_ARRAY_INT32, 4, polygonInts);
    ok = ok && WriteCountedVectorArray(file, m_cachedPoints, m_cachedPointCount);
    ok = ok && file->WriteMatrix(m_restFrame) && file->WriteReal(m_restLength) && file->WriteUInt32(m_restChecksum);
    ok = ok && WriteCountedVectorArray(file, m_restPoints, m_restPointCount);
    if (ok) {
        if (m_link != nullptr) {
            ok = m_link->WriteRecord(*file);
        } else {
            // The record always ends with a link, because ReadData expects one from level 4 on.
            const GeAliasLink empty;
            ok = empty.WriteRecord(*file);
        }
    }
    if (!ok) file->SetError(C4D_FILE_SHORT_WRITE);
}

// Levels add up: 1 brings the checksum and base shape, 2 the stashed mesh, 3 the rest pose and 4
// the link. Fields above the stored level keep their present values.
bool JointObjectData::ReadData(HyperFile* file, int32_t, int32_t level)
{
    if (file == nullptr) return false;
    m_diskLevel = level;
    if (level >= 1) {
        if (!file->ReadUInt32(m_meshChecksum) || !file->ReadInt32(m_baseShape)) return false;
        if (level <= 4) {
            GeVector ignored;
            // Records of levels 1 to 4 hold three vectors here that are no longer used; they must
            // still be read to reach the next field.
            for (int i = 0; i < 3; ++i)
                if (!file->ReadVector(ignored)) return false;
        }
    }
    // The array layout depends on the file version, not on the record level, so both are checked
    // separately.
    const bool current = !file->IsBefore11600();
    if (level >= 2) {
        FreeCaches();
        if (current) {
            int32_t n = 0;
            if (!file->ReadInt32(n)) return false;
            if (n > 0) {
                if (!CountFitsFile(file, n, 4)) {
                    file->SetError(C4D_FILE_BAD_DATA);
                    return false;
                }
                // Whole polygons only; a trailing partial one is read and
                // dropped.
                auto* block = static_cast<int32_t*>(HostAllocClear((int64_t(n) + 3) / 4 * 16));
                if (block == nullptr) return false;
                if (!file->ReadArray(block, HF_ARRAY_INT32, 4, n)) {
                    HostFree(block);
                    return false;
                }
                m_cachedPolygons = reinterpret_cast<CPolygon*>(block);
                // With n of 10 the block has 48 bytes, 40 of them are filled, and 2 polygons
                // count.
                m_cachedPolygonCount = n / 4;
                // One to three integers make no whole polygon, so the block is not kept.
                if (m_cachedPolygonCount == 0) HostFree(m_cachedPolygons);
            }
            if (!ReadCountedVectorArray(file, m_cachedPoints, &m_cachedPointCount)) return false;
        } else {
            int32_t count = 0;
            if (!file->ReadInt32(count)) return false;
            if (count != 0) {
                void* block = nullptr;
                int32_t length = 0;
                if (!file->ReadMemory(block, length)) return false;
                // Each polygon takes 16 bytes, so a count of 5 needs a block of at least 80. A
                // longer block is accepted and its surplus ignored.
                if (count < 0 || int64_t(length) < int64_t(count) * 16) {
                    HostFree(block);
                    C4D_REPORT_FAILURE(kJointSource);
                    return false;
                }
                // The block is taken over without a copy and from here on belongs to this object.
                m_cachedPolygons = static_cast<CPolygon*>(block);
                m_cachedPolygonCount = count;
            }
            if (!file->ReadInt32(count)) return false;
            if (count != 0) {
                int32_t stored = 0;
                if (!ReadLegacyVectorArray(file, m_cachedPoints, &stored)) return false;
                // The count stored ahead of the block decides; the block may hold more points but
                // not fewer.
                if (count < 0 || stored < count) {
                    HostFree(m_cachedPoints);
                    C4D_REPORT_FAILURE(kJointSource);
                    return false;
                }
                m_cachedPointCount = count;
            }
        }
    }
    if (level >= 3) {
        if (!file->ReadMatrix(m_restFrame) || !file->ReadReal(m_restLength) || !file->ReadUInt32(m_restChecksum))
            return false;
        HostFree(m_restPoints);
        m_restPointCount = 0;
        if (current) {
            if (!ReadCountedVectorArray(file, m_restPoints, &m_restPointCount)) return false;
        } else {
            int32_t count = 0;
            if (!file->ReadInt32(count)) return false;
            if (count != 0) {
                int32_t stored = 0;
                if (!ReadLegacyVectorArray(file, m_restPoints, &stored)) return false;
                if (count < 0 || stored < count) {
                    HostFree(m_restPoints);
                    C4D_REPORT_FAILURE(kJointSource);
                    return false;
                }
                m_restPointCount = count;
            }
        }
    }
    if (level >= 4) {
        // The link is missing if ReleaseLinks ran or Init has not, so one is made before its
        // record is read.
        if (m_link == nullptr) m_link = GeAliasLink::Alloc();
        if (m_link == nullptr || !m_link->ReadRecord(*file)) return false;
    }
    return true;
}

} // namespace Tessarine::c4dfile
