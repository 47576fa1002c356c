// Point, polygon and spline objects: geometry accessors, selection sets,
// id-list tables and resizing a polygon object's tags in step.
#include "sdk/c4dfile/SceneElements.h"

#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/Tags.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kObjectSource = "source\\c4d_file";
constexpr int32_t kChunkIdListTable = 110133;
// A tagged int32 in a file.
constexpr int64_t kInt32Bytes = 5;

// Null covers three cases: no object, no tag of that type, or a tag of that type that is of
// another class. The accessors below turn each of them into a count of 0 or a null pointer.
template <typename Tag> Tag* FindDataTag(const BaseObject* object, int32_t type)
{
    return object != nullptr ? dynamic_cast<Tag*>(object->FindTag(type)) : nullptr;
}

// Returns false so that a reader can record the error and leave in one statement. The file must
// not be null.
bool BadData(HyperFile* file)
{
    file->SetError(C4D_FILE_BAD_DATA);
    C4D_REPORT_FAILURE(kObjectSource);
    return false;
}

} // namespace

// ---------------------------------------------------------------- accessors

int32_t GetPointCount(const BaseObject* object)
{
    const auto* tag = FindDataTag<PointTag>(object, kTagPoint);
    return tag ? tag->GetCount() : 0;
}

GeVector* GetPoints(const BaseObject* object)
{
    const auto* tag = FindDataTag<PointTag>(object, kTagPoint);
    return tag ? tag->GetPoints() : nullptr;
}

int32_t GetPolygonCount(const BaseObject* object)
{
    const auto* tag = FindDataTag<PolygonTag>(object, kTagPolygon);
    return tag ? tag->GetCount() : 0;
}

CPolygon* GetPolygons(const BaseObject* object)
{
    const auto* tag = FindDataTag<PolygonTag>(object, kTagPolygon);
    return tag ? tag->GetPolygons() : nullptr;
}

int32_t GetSegmentCount(const BaseObject* object)
{
    const auto* tag = FindDataTag<SegmentTag>(object, kTagSegment);
    return tag ? tag->GetCount() : 0;
}

int32_t GetTangentCount(const BaseObject* object)
{
    const auto* tag = FindDataTag<TangentTag>(object, kTagTangent);
    return tag ? tag->GetCount() : 0;
}

Tangent* GetTangents(const BaseObject* object)
{
    const auto* tag = FindDataTag<TangentTag>(object, kTagTangent);
    return tag ? tag->GetTangents() : nullptr;
}

BaseList2D* BaseObject::MakeTag(int32_t type)
{
    // The tag is linked only once it exists, so a failed allocation leaves the tag list as it was.
    // It goes in front of the tags already there.
    BaseTag* tag = AllocTag(type);
    if (tag == nullptr) return nullptr;
    m_tags.InsertFirst(tag);
    tag->SetObject(this);
    return tag;
}

bool RootTag::InsertFirst(BaseList2D* tag)
{
    // Null is refused before the list is touched. The owner is set after linking, so that the tag
    // can find the list it belongs to.
    if (tag == nullptr) return false;
    m_list.InsertFirst(tag);
    tag->SetOwnerList(this);
    return true;
}

// ---------------------------------------------------------------- splines

SplineObject::SplineObject() : PointObject(5101)
{
    // These values are in place from construction, before Read runs.
    m_data.SetInt32(1000, 0);
    m_data.SetInt32(1001, 3);
    m_data.SetFloat(1005, 5.0);
    m_data.SetInt32(1002, 0);
    m_data.SetInt32(1003, 8);
    m_data.SetFloat(1004, 0.08726646259971647);
}

bool SplineObject::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (!BaseObject::Read(file, chunkId, level)) return false;
    // The fallback name is set only after the element record itself has been read and only if that
    // left the name empty, so a name from the file is kept.
    if (chunkId == kChunkElementRecord && m_name.GetLength() == 0) m_name = GeString(u"Spline", -1);
    return true;
}

void SplineObject::Write(HyperFile* file)
{
    BaseObject::Write(file);
    // The node data follows the base record. The base call receives the file even when it is null;
    // the test here covers only the node data.
    if (m_nodeData != nullptr && file != nullptr) m_nodeData->Write(file);
}

// ---------------------------------------------------------------- id lists

bool IdListTable::SetCount(int32_t n)
{
    if (n == count) return true;
    if (n <= 0) {
        Free();
        return true;
    }
    // The new array is obtained before anything is released, so when memory runs out the table
    // keeps its old lists and count.
    auto* fresh = static_cast<IdList*>(HostAllocClear(int64_t(n) * int64_t(sizeof(IdList))));
    if (fresh == nullptr) return false;
    const int32_t kept = std::min(n, count);
    // Copying an entry hands its ids pointer over to the new array; the ids themselves are not
    // duplicated. Shrinking from 5 to 3 moves lists 0 to 2 and frees the ids of 3 and 4. Growing
    // from 3 to 5 frees no ids and leaves two cleared entries with a null pointer and a count of
    // 0.
    for (int32_t i = 0; i < kept; ++i) fresh[i] = entries[i];
    for (int32_t i = kept; i < count; ++i) HostFree(entries[i].ids);
    HostFree(entries);
    entries = fresh;
    count = n;
    return true;
}

void IdListTable::Free()
{
    // The ids of each list are released first, because the array about to be freed holds the only
    // pointers to them here.
    for (int32_t i = 0; entries != nullptr && i < count; ++i) {
        HostFree(entries[i].ids);
        entries[i].idCount = 0;
    }
    HostFree(entries);
    count = 0;
}

bool IdListTable::CopyTo(IdListTable& destination) const
{
    // Without this test, copying a table to itself would free its lists before they are read.
    if (&destination == this) return true;
    destination.Free();
    if (entries == nullptr || count <= 0) return true;
    auto* fresh = static_cast<IdList*>(HostAllocClear(int64_t(count) * int64_t(sizeof(IdList))));
    if (fresh == nullptr) return false;
    for (int32_t i = 0; i < count; ++i) {
        // Lists without ids are skipped but keep their place as cleared entries, so list i of the
        // copy still corresponds to list i here.
        if (entries[i].ids == nullptr || entries[i].idCount <= 0) continue;
        auto* ids = static_cast<uint32_t*>(HostAlloc(int64_t(entries[i].idCount) * 4));
        if (ids == nullptr) continue;
        std::memcpy(ids, entries[i].ids, size_t(entries[i].idCount) * 4);
        fresh[i].ids = ids;
        fresh[i].idCount = entries[i].idCount;
    }
    destination.entries = fresh;
    destination.count = count;
    return true;
}

// ---------------------------------------------------------------- selections

bool PointObjectData::ReadSelectionChunk(HyperFile* file, BaseSelect& selection)
{
    // The counterpart of WriteSelectionChunk, which wraps the selection's own chunk in an outer
    // one. The caller has read the outer header, so the next tag must open the inner chunk or
    // close the outer one; anything else is bad data.
    int32_t tag = 0;
    if (!file->ReadValueTag(tag)) return false;
    // A chunk that ends at once: its own end is read, the parent's stays.
    if (tag == HF_TAG_CHUNK_END) return true;
    if (tag != HF_TAG_CHUNK_START) return BadData(file);
    int32_t id = 0;
    int32_t level = 0;
    if (!file->ReadChunkHeader(id, level)) return false;
    if (!selection.Read(file, id, level)) {
        // The nested record is passed over so that the caller's skip ends
        // at this chunk's own end.
        if (file->GetError() == 0) file->SkipToChunkEnd();
        return false;
    }
    file->SkipToChunkEnd();
    return true;
}

void PointObjectData::WriteSelectionChunk(HyperFile* file, int32_t id, const BaseSelect& selection)
{
    // An empty selection leaves no chunk in the file, so on reading, a missing chunk is normal and
    // the selection keeps its current state.
    if (selection.GetSegmentCount() <= 0) return;
    file->WriteChunkStart(id, 0);
    selection.Write(file);
    file->WriteChunkEnd();
}

void PointObjectData::Write(HyperFile* file)
{
    if (file == nullptr) return;
    WriteSelectionChunk(file, 110117, selection110117);
    WriteSelectionChunk(file, 110118, selection110118);
}

bool PointObjectData::ReadData(HyperFile* file, int32_t chunkId, int32_t)
{
    if (file == nullptr) return false;
    if (chunkId == 110117) return ReadSelectionChunk(file, selection110117);
    if (chunkId == 110118) return ReadSelectionChunk(file, selection110118);
    // False stands both for an id that is not handled here and for a failed read. The derived
    // ReadData tries its own ids after either, and since it has no case for 110117 or 110118, a
    // failure on those still ends as false.
    return false;
}

bool PointObjectData::CopyTo(PrivateChunk* destination, int32_t, TransArray*)
{
    // The destination has to be of this class or derived from it; otherwise nothing is copied.
    auto* dest = dynamic_cast<PointObjectData*>(destination);
    if (dest == nullptr) return false;
    selection110117.CopyTo(dest->selection110117);
    selection110118.CopyTo(dest->selection110118);
    return true;
}

// ---------------------------------------------------------------- polygon data

PolygonObjectData::~PolygonObjectData()
{
    delete m_idListTable;
}

IdListTable* PolygonObjectData::GetIdListTable()
{
    // The table is created on first request, so calling this changes the object. The result is
    // null only when memory runs out. An empty table made this way is not written to the file.
    if (m_idListTable == nullptr) m_idListTable = new (std::nothrow) IdListTable;
    return m_idListTable;
}

void PolygonObjectData::Write(HyperFile* file)
{
    if (file == nullptr) return;
    PointObjectData::Write(file);
    WriteSelectionChunk(file, 110119, selection110119);
    WriteSelectionChunk(file, 110120, selection110120);
    WriteSelectionChunk(file, 110128, selection110128);
    WriteSelectionChunk(file, 110129, selection110129);
    WriteSelectionChunk(file, 110132, selection110132);
    if (m_idListTable == nullptr || m_idListTable->count <= 0) return;
    file->WriteChunkStart(kChunkIdListTable, 1);
    // The chunk holds the number of lists, then for each list its length and its ids. Lists of 7,
    // 9 and of nothing are written as 2, 2, 7, 9, 0.
    file->WriteInt32(m_idListTable->count);
    for (int32_t i = 0; i < m_idListTable->count; ++i) {
        const IdList& list = m_idListTable->entries[i];
        // A list without ids is written with length 0 whatever its stored count, so the length
        // always agrees with the values that follow.
        const int32_t n = list.ids != nullptr ? list.idCount : 0;
        file->WriteInt32(n);
        for (int32_t k = 0; k < n; ++k) file->WriteUInt32(list.ids[k]);
    }
    file->WriteChunkEnd();
}

bool PolygonObjectData::ReadData(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (PointObjectData::ReadData(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    switch (chunkId) {
    case 110119: return ReadSelectionChunk(file, selection110119);
    case 110120: return ReadSelectionChunk(file, selection110120);
    case 110128: return ReadSelectionChunk(file, selection110128);
    case 110129: return ReadSelectionChunk(file, selection110129);
    case 110132: return ReadSelectionChunk(file, selection110132);
    case kChunkIdListTable: break;
    default: return false;
    }
    // Negative counts leave points and polygons alone, so this call only makes sure that a table
    // exists. The one list it asks for is dropped by the Free below.
    if (m_idListTable == nullptr && !ResizeObject(-1, -1, 1)) return false;
    IdListTable* table = m_idListTable;
    if (table == nullptr) return false;
    table->Free();
    // A chunk of another level is skipped to its end and leaves the table empty.
    if (level == 1) {
        int32_t n = 0;
        if (!file->ReadInt32(n)) return false;
        // Each list needs at least its tagged length, so n lists take 5 * n bytes or more: a count
        // of 1000 with under 5000 bytes left is rejected before memory is requested. A negative
        // count passes this test and SetCount turns it into an empty table.
        if (n > 0 && int64_t(n) * kInt32Bytes > file->GetBytesLeft()) return BadData(file);
        if (n != 0) {
            if (!table->SetCount(n)) {
                file->SetError(C4D_FILE_OUT_OF_MEMORY);
                return false;
            }
            for (int32_t i = 0; i < table->count; ++i) {
                int32_t k = 0;
                if (!file->ReadInt32(k)) return false;
                if (k < 0 || int64_t(k) * kInt32Bytes > file->GetBytesLeft()) return BadData(file);
                if (k == 0) continue;
                auto* ids = static_cast<uint32_t*>(HostAllocClear(int64_t(k) * 4));
                if (ids == nullptr) {
                    file->SetError(C4D_FILE_OUT_OF_MEMORY);
                    return false;
                }
                // The array is attached to the table before its ids are read, so if a read fails
                // midway the table still owns it. Ids not yet read are 0 from the cleared
                // allocation.
                table->entries[i].ids = ids;
                table->entries[i].idCount = k;
                for (int32_t j = 0; j < k; ++j)
                    if (!file->ReadUInt32(ids[j])) return false;
            }
        }
    }
    file->SkipToChunkEnd();
    return true;
}

bool PolygonObjectData::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<PolygonObjectData*>(destination);
    if (dest == nullptr || !PointObjectData::CopyTo(destination, flags, table)) return false;
    selection110119.CopyTo(dest->selection110119);
    selection110120.CopyTo(dest->selection110120);
    selection110128.CopyTo(dest->selection110128);
    selection110129.CopyTo(dest->selection110129);
    selection110132.CopyTo(dest->selection110132);
    // With flag 0x800 set, or with no lists here, the destination's own table is left as it is.
    if ((flags & 0x800) == 0 && m_idListTable != nullptr && m_idListTable->count > 0) {
        IdListTable* target = dest->GetIdListTable();
        if (target == nullptr || !m_idListTable->CopyTo(*target)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- resizing

namespace
{

BaseObject* OwnerObject(const NodeData& data)
{
    // Null when the data is not attached to a node or the node is not a BaseObject.
    return dynamic_cast<BaseObject*>(data.GetNode());
}

// A new data tag of the kind, linked in first among the object's tags.
template <typename Tag> Tag* AddFirstTag(BaseObject& object)
{
    auto* tag = new (std::nothrow) Tag;
    if (tag == nullptr) return nullptr;
    object.GetTags().InsertFirst(tag);
    tag->SetObject(&object);
    return tag;
}

template <typename Tag> bool ResizeArrayTag(BaseTag* tag, int32_t count)
{
    auto* data = dynamic_cast<Tag*>(tag);
    // A tag of another class than expected counts as success and is passed over; only a failed
    // resize stops the caller.
    return data == nullptr || data->ResizeElements(count);
}

} // namespace

bool PolygonObjectData::ResizeVertexMap(BaseTag* tag, int32_t count)
{
    return ResizeArrayTag<VertexMapTag>(tag, count);
}

bool PolygonObjectData::ResizePointVectors(BaseTag* tag, int32_t count)
{
    return ResizeArrayTag<NormalTag>(tag, count);
}

bool PolygonObjectData::ResizePoints(int32_t count)
{
    // A negative count means no change. Without an owner there is nowhere to store points, so only
    // a count of 0 succeeds.
    if (count < 0) return true;
    BaseObject* owner = OwnerObject(*this);
    if (owner == nullptr) return count == 0;
    auto* points = dynamic_cast<PointTag*>(owner->FindTag(kTagPoint));
    // Nothing to remove, so no point tag is created just to hold zero points.
    if (count == 0 && (points == nullptr || points->GetCount() == 0)) return true;
    if (points == nullptr && (points = AddFirstTag<PointTag>(*owner)) == nullptr) return false;
    if (!points->ResizeElements(count)) return false;
    // Vertex maps and normal tags hold data that must stay in step with the points: for 8 points
    // each of them is resized to 8 as well. The points go first, and a failure partway returns
    // false without restoring the tags already resized.
    for (BaseList2D* tag = owner->GetFirstTag(); tag != nullptr; tag = tag->GetNext()) {
        if (tag->GetType() == kTagVertexMap && !ResizeVertexMap(static_cast<BaseTag*>(tag), count)) return false;
        if (tag->GetType() == kTagNormal && !ResizePointVectors(static_cast<BaseTag*>(tag), count)) return false;
    }
    return true;
}

bool PolygonObjectData::ResizeObject(int32_t pointCount, int32_t polygonCount, int32_t idListCount)
{
    // Points are resized before polygons, so if they fail the polygons and the table are
    // untouched.
    if (pointCount >= 0 && !ResizePoints(pointCount)) return false;
    if (polygonCount >= 0) {
        BaseObject* owner = OwnerObject(*this);
        auto* polygons = owner ? dynamic_cast<PolygonTag*>(owner->FindTag(kTagPolygon)) : nullptr;
        if (polygonCount == 0 && (polygons == nullptr || polygons->GetCount() == 0)) return true;
        if (owner == nullptr) return false;
        if (polygons == nullptr && (polygons = AddFirstTag<PolygonTag>(*owner)) == nullptr) return false;
        if (!polygons->ResizeElements(polygonCount)) return false;
        // UVW tags follow the polygon count, not the point count, and an object may carry several,
        // so the whole tag list is walked.
        for (BaseList2D* tag = owner->GetFirstTag(); tag != nullptr; tag = tag->GetNext())
            if (tag->GetType() == kTagUVW && !ResizeArrayTag<UVWTag>(static_cast<BaseTag*>(tag), polygonCount))
                return false;
    }
    if (m_idListTable == nullptr) {
        // Zero or less asks for no table, so none is created.
        if (idListCount <= 0) return true;
        m_idListTable = new (std::nothrow) IdListTable;
        return m_idListTable != nullptr && m_idListTable->SetCount(idListCount);
    }
    // A negative count leaves the table as it is.
    if (idListCount == 0) {
        delete m_idListTable;
        m_idListTable = nullptr;
    }
    return true;
}

} // namespace Tessarine::c4dfile
