/*
 * Loads, saves, copies and creates the tags attached to scene objects, along with the packed
 * texture coordinate format and two ratio tables. RootTag turns a member chunk's id into a tag
 * through AllocTag, and that tag then reads its own chunks. A Read here offers the chunk to its
 * base class first and handles its own id only when the base declines. Array tags hold one owned
 * block and a count, replaced through Adopt, and copy that array before BaseTag::CopyTo checks the
 * types and copies the rest. Plugin tags delegate to a data object from the host or carry their
 * bytes along unread.
 */
#include "sdk/c4dfile/Tags.h"

#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/MaterialTags.h"
#include "sdk/c4dfile/SceneElements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kTagSource = "source\\c4d_file";

// Returns false so that a reader can record the error and leave in one statement; file must not be
// null.
bool OutOfMemory(HyperFile* file)
{
    file->SetError(C4D_FILE_OUT_OF_MEMORY);
    C4D_REPORT_FAILURE(kTagSource);
    return false;
}

// A count read from a file must fit the bytes left: each element takes at
// least `bytesEach` bytes of the record, so nothing larger than the rest of
// the file is allocated for it.
bool CountFitsFile(HyperFile* file, int32_t count, int64_t bytesEach)
{
    // Zero and negative counts pass, and the callers allocate nothing for them. The product is
    // taken in 64 bits: 1000 points need 12000 bytes left in the file.
    if (count <= 0 || int64_t(count) * bytesEach <= file->GetBytesLeft()) return true;
    file->SetError(C4D_FILE_BAD_DATA);
    C4D_REPORT_FAILURE(kTagSource);
    return false;
}

// Smallest bytes per element of each record in a file (arrays of reals may
// be stored as singles; a tagged int32 takes 5 bytes, a bool 2, a vector of
// singles 13).
constexpr int64_t kPointBytes = 3 * 4;
constexpr int64_t kPolygonBytes = 4 * 4;
constexpr int64_t kSegmentBytes = 5 + 2;
constexpr int64_t kTangentBytes = 2 * 13;
// Each element is 12 int16 values.
constexpr int64_t kNormalBytes = 12 * 2;
constexpr int64_t kWeightBytes = 4;
// Each polygon has four corners of two 32-bit words.
constexpr int64_t kUVWBytes = 8 * 4;

// Null means either an empty count or a failed allocation, so callers must rule out n <= 0 before
// they report null as out of memory.
void* NewBlock(int32_t count, int64_t size)
{
    return count > 0 ? HostAllocClear(int64_t(count) * size) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- BaseTag

BaseTag::BaseTag(int32_t type, int32_t pluginId) : BaseList2D(type), m_pluginId(pluginId)
{
    // AllocTag makes this type a plain BaseTag, so its starting entries are set here and not in a
    // subclass.
    if (type == 5676) {
        m_data.SetLink(1001, nullptr);
        m_data.SetLink(1002, nullptr);
        m_data.SetInt32(1003, 1);
    }
}

// The tag owns both the raw plugin bytes and the data object.
BaseTag::~BaseTag()
{
    HostFree(m_unknownData);
    delete m_tagData;
}

// Takes ownership of data and deletes the former object. Passing the current object again is
// harmless, and passing null just drops it.
void BaseTag::SetTagData(NodeData* data)
{
    if (m_tagData != data) delete m_tagData;
    m_tagData = data;
}

// The plugin chunk holds an id, an ignored int32 and a name, then a body. The body goes to the
// data object the host supplies for the id; without one it is kept as raw bytes for Write to put
// back.
bool BaseTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList2D::Read(file, chunkId, level)) return true;
    if (file == nullptr || chunkId != kChunkPluginData) return false;
    int32_t pluginId = 0;
    int32_t unused = 0;
    GeString name;
    if (!file->ReadInt32(pluginId) || !file->ReadInt32(unused) || !file->ReadString(name)) return false;
    m_pluginId = pluginId;
    // A name already read from another chunk wins over the one stored here.
    if (!m_name.HasContent()) m_name = name;
    int32_t known = 0;
    SetTagData(GetHost().AllocTagData(m_pluginId, known));
    // A type the host knows but could not build fails the read; an unknown type without an object
    // goes on to the raw bytes below.
    if (known != 0 && m_tagData == nullptr) return false;
    if (m_tagData != nullptr) {
        // The container is set aside across Init and put back afterwards, so the values held
        // before this chunk win over whatever Init leaves there.
        GeContainer saved;
        m_data.CopyTo(saved, 0, nullptr);
        m_tagData->SetNode(this);
        m_tagData->Init();
        m_data.FreeAll();
        m_data.MergeFrom(&saved);
        m_tagData->SetNode(this);
        if (known != 0 && !m_tagData->ReadData(file, kChunkPluginData, level)) return false;
        // Moves past whatever ReadData left unread, or past the whole body when the host gave an
        // object but did not report the type as known.
        file->SkipToChunkEnd();
        return true;
    }
    HostFree(m_unknownData);
    m_unknownDataSize = 0;
    m_unknownDataLevel = 0;
    // For these files the body is dropped, so a later Write puts out the chunk with its three
    // leading values alone.
    if (file->IsBefore11600()) {
        file->SkipToChunkEnd();
        return true;
    }
    void* bytes = nullptr;
    int32_t size = 0;
    // On success the tag takes over the block and frees it in its destructor or when it reads or
    // receives other bytes.
    if (!file->ReadChunkData(bytes, size, true)) return false;
    m_unknownData = bytes;
    m_unknownDataSize = size;
    // Kept because Write must label the raw body with the level it was read under.
    m_unknownDataLevel = level;
    return true;
}

// Tags of a built-in type add nothing after the base data. For plugin tags the three leading
// values must stay in the order Read expects, with 0 in the place that Read ignores.
void BaseTag::Write(HyperFile* file)
{
    BaseList2D::Write(file);
    if (GetStoredType() != kTagPlugin) return;
    file->WriteChunkStart(kChunkPluginData, m_tagData ? m_tagData->GetStoredLevel() : m_unknownDataLevel);
    file->WriteInt32(m_pluginId);
    file->WriteInt32(0);
    file->WriteString(m_name);
    if (m_tagData != nullptr) m_tagData->Write(file);
    else if (m_unknownData != nullptr) file->WriteChunkData(m_unknownData, m_unknownDataSize);
    file->WriteChunkEnd();
}

// CopyTo calls this once the types are known to match; a plain tag has nothing further to copy, so
// it reports success.
bool BaseTag::CopyData(BaseTag*, int32_t, TransArray*)
{
    return true;
}

// Needs a destination of the same type. The type test comes after the base copy, so a false result
// can leave the destination partly changed.
bool BaseTag::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<BaseTag*>(destination);
    if (dest == nullptr || !BaseList2D::CopyTo(destination, flags, table)) return false;
    if (dest->GetType() != GetType()) return false;
    if (!CopyData(dest, flags, table)) return false;
    if (GetStoredType() != kTagPlugin) return true;
    if (m_tagData != nullptr) {
        // A differing plugin id is reported and corrected, and the copy goes on.
        if (dest->m_pluginId != m_pluginId) {
            ReportFailure(8100, kTagSource);
            dest->m_pluginId = m_pluginId;
        }
        // The old object goes first, so if the host supplies no usable replacement the destination
        // ends up without one and the copy still succeeds.
        dest->SetTagData(nullptr);
        int32_t known = 0;
        NodeData* data = GetHost().AllocTagData(GetType(), known);
        if (data != nullptr && known != 0) {
            data->SetNode(dest);
            // The destination owns the object before Init runs, so a failed Init is undone by
            // setting null, which deletes it.
            dest->SetTagData(data);
            if (!data->Init()) {
                dest->SetTagData(nullptr);
                return false;
            }
            m_tagData->CopyTo(data, flags, table);
        } else {
            delete data;
        }
        return true;
    }
    if (dest->m_type != m_type) {
        ReportFailure(8128, kTagSource);
        dest->m_type = m_type;
    }
    if (dest->m_pluginId != m_pluginId) {
        ReportFailure(8133, kTagSource);
        dest->m_pluginId = m_pluginId;
    }
    HostFree(dest->m_unknownData);
    // Size and level are copied ahead of the bytes; the size returns to 0 below when no block goes
    // with it, so that Write and later copies never trust a length without data.
    dest->m_unknownDataSize = m_unknownDataSize;
    dest->m_unknownDataLevel = m_unknownDataLevel;
    if (m_unknownDataSize > 0 && m_unknownData != nullptr) {
        dest->m_unknownData = HostAlloc(m_unknownDataSize);
        if (dest->m_unknownData == nullptr) {
            dest->m_unknownDataSize = 0;
            return false;
        }
        std::memcpy(dest->m_unknownData, m_unknownData, size_t(m_unknownDataSize));
    } else {
        dest->m_unknownDataSize = 0;
    }
    return true;
}

// The data object answers first, and the base class sees the id only when the object declines it
// or there is no object.
bool BaseTag::GetParameter(const ParameterId& id, GeValue& out)
{
    if (m_tagData != nullptr && m_tagData->GetParameter(id, out)) return true;
    return BaseList2D::GetParameter(id, out);
}

// Same order as GetParameter, so a value the data object accepts does not also reach the base
// class.
bool BaseTag::SetParameter(const ParameterId& id, const GeValue& value)
{
    if (m_tagData != nullptr && m_tagData->SetParameter(id, value)) return true;
    return BaseList2D::SetParameter(id, value);
}

// GetType leads AllocTag to the class and plugin id of this tag. A copy that fails halfway is
// deleted, so the caller gets a complete tag or null, and owns it.
BaseList2D* BaseTag::Clone(int32_t flags, TransArray* table)
{
    BaseTag* copy = AllocTag(GetType());
    if (copy == nullptr) return nullptr;
    if (!CopyWithTranslation(copy, flags, table)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Types without a case still get a tag, with the type kept as plugin id, so null means that memory
// ran out. RootTag::Read relies on this when it reports the error.
BaseTag* AllocTag(int32_t type)
{
    switch (type) {
    case kTagPoint: return new (std::nothrow) PointTag;
    case kTagPolygon: return new (std::nothrow) PolygonTag;
    case kTagTangent: return new (std::nothrow) TangentTag;
    case kTagUVW: return new (std::nothrow) UVWTag;
    case kTagSegment: return new (std::nothrow) SegmentTag;
    // One class serves the three selection kinds, so it has to be told which type it is.
    case kTagPolygonSelection:
    case kTagPointSelection:
    case kTagEdgeSelection: return new (std::nothrow) SelectionTag(type);
    case kTagVertexMap: return new (std::nothrow) VertexMapTag;
    case kTagNormal: return new (std::nothrow) NormalTag;
    case 5613: return new (std::nothrow) DisplayTag;
    // These classes need no type argument, unlike the plain tags below, which differ by type
    // number alone and carry plugin id -1.
    case 5616: return new (std::nothrow) TextureTag;
    case 5637: return new (std::nothrow) CompositingTag;
    case 5608:
    case 5612:
    case 5629:
    case 5636:
    case 5647:
    case 5675:
    case 5676:
    case 5677:
    case 5679:
    case 5683:
    case 5684:
    case 5690:
    case 5691:
    case 5693: return new (std::nothrow) BaseTag(type, -1);
    // This plugin type gets its data object at creation instead of waiting for its plugin chunk.
    // Without one from the host it remains a plugin tag with no object.
    case 1019365: {
        auto* tag = new (std::nothrow) BaseTag(kTagPlugin, type);
        if (tag == nullptr) return nullptr;
        int32_t known = 0;
        NodeData* data = GetHost().AllocTagData(type, known);
        if (data != nullptr) {
            data->SetNode(tag);
            tag->SetTagData(data);
            data->Init();
        }
        return tag;
    }
    default: return new (std::nothrow) BaseTag(kTagPlugin, type);
    }
}

// ---------------------------------------------------------------- RootTag

bool RootTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (file == nullptr) return false;
    if (chunkId == kChunkRootList) return RootList2D::Read(file, chunkId, level);
    // The list has no use for this record, so it is consumed and reported as handled; otherwise
    // its id would be taken for a tag type below.
    if (chunkId == kChunkNodeRecord) {
        file->SkipToChunkEnd();
        return true;
    }
    // Any other chunk id is the type of a member tag.
    BaseTag* tag = AllocTag(chunkId);
    if (tag == nullptr) return OutOfMemory(file);
    if (!tag->ReadObject(file, false)) {
        // The member's chunk has been read through its end: the list goes on
        // with the next member (or stops at the file's error).
        delete tag;
        return true;
    }
    // The cast is unchecked: the owner of a tag list must be an object or null.
    tag->SetObject(static_cast<BaseObject*>(GetOwner()));
    InsertLast(tag);
    return true;
}

BaseList2D* RootTag::AllocElement(int32_t type)
{
    return AllocTag(type);
}

// ---------------------------------------------------------------- arrays

template <int32_t S> void ArrayTag<S>::FreeElements()
{
    HostFree(m_elements);
    m_count = 0;
}

// Keeps the leading elements that fit the new size. The new block is made before the old one is
// freed, so a failed allocation leaves the array as it was. Going from 3 to 5 elements of 24 bytes
// copies 72 bytes into a block of 120.
template <int32_t S> bool ArrayTag<S>::ResizeElements(int32_t n)
{
    if (n <= 0) {
        FreeElements();
        return true;
    }
    if (n == m_count && m_elements != nullptr) return true;
    void* block = HostAllocClear(int64_t(n) * S);
    if (block == nullptr) return false;
    if (m_elements != nullptr) std::memcpy(block, m_elements, size_t(int64_t(std::min(n, m_count)) * S));
    HostFree(m_elements);
    m_elements = block;
    m_count = n;
    return true;
}

// Takes ownership of a block that HostFree can release and that holds count elements of S bytes. A
// null block forces the count to 0, so a positive count goes with a real block.
template <int32_t S> void ArrayTag<S>::Adopt(void* elements, int32_t count)
{
    HostFree(m_elements);
    m_elements = elements;
    m_count = elements != nullptr ? count : 0;
}

// The template bodies live in this source file, so a tag with another element size links only
// after its size is added to this list.
template class ArrayTag<4>;
template class ArrayTag<8>;
template class ArrayTag<16>;
template class ArrayTag<24>;
template class ArrayTag<32>;
template class ArrayTag<48>;

// ---------------------------------------------------------------- points

bool PointTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) return true;
    if (file == nullptr || chunkId != kTagPoint) return false;
    if (level >= 0) {
        // Later files store a count and then one array per component; earlier ones store whole
        // vectors, which are adopted as read.
        if (file->GetFileVersion() > 11924) {
            int32_t n = 0;
            if (!file->ReadInt32(n) || !CountFitsFile(file, n, kPointBytes)) return false;
            if (n > 0) {
                void* block = NewBlock(n, kElementSize);
                if (block == nullptr) return OutOfMemory(file);
                // The tag owns the block before it is filled, so a failed read below leaks nothing
                // but leaves a partly filled array in the tag.
                Adopt(block, n);
                auto* p = GetPoints();
                // The step of 24 bytes goes from one point's x to the next point's x. For two
                // points the order is x0 x1, y0 y1, z0 z1.
                if (!file->ReadArray(&p->x, HF_ARRAY_REAL, 24, n) || !file->ReadArray(&p->y, HF_ARRAY_REAL, 24, n) ||
                    !file->ReadArray(&p->z, HF_ARRAY_REAL, 24, n))
                    return false;
            }
        } else {
            double* vectors = nullptr;
            int32_t n = 0;
            if (!file->ReadVectorArray(vectors, n)) return false;
            Adopt(vectors, n);
        }
    }
    file->SkipToChunkEnd();
    return true;
}

// The components must go out in the order Read takes them, each gathered with the 24-byte step of
// a point. An empty tag writes just its count.
void PointTag::Write(HyperFile* file)
{
    BaseTag::Write(file);
    file->WriteChunkStart(GetType(), 0);
    file->WriteInt32(m_count);
    if (m_count > 0) {
        const GeVector* p = GetPoints();
        file->WriteArray(&p->x, HF_ARRAY_REAL, 24, m_count);
        file->WriteArray(&p->y, HF_ARRAY_REAL, 24, m_count);
        file->WriteArray(&p->z, HF_ARRAY_REAL, 24, m_count);
    }
    file->WriteChunkEnd();
}

namespace
{

// Point and polygon arrays: dest takes exactly the source's elements (an
// empty source empties dest).
template <typename Tag> bool CopyResizedArray(const Tag& source, Tag& dest)
{
    // An equal count keeps the destination's block and overwrites it. When allocation fails, the
    // destination keeps its old elements.
    if (!dest.ResizeElements(source.GetCount())) return false;
    if (source.GetCount() > 0 && source.GetElements() != nullptr && dest.GetElements() != nullptr)
        std::memcpy(dest.GetElements(), source.GetElements(), size_t(int64_t(source.GetCount()) * Tag::kElementSize));
    return true;
}

} // namespace

// The array is replaced before the base copy, so a later failure there leaves the new points in
// the destination.
bool PointTag::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<PointTag*>(destination);
    if (dest == nullptr || !CopyResizedArray(*this, *dest)) return false;
    return BaseTag::CopyTo(destination, flags, table);
}

// ---------------------------------------------------------------- polygons

bool PolygonTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) return true;
    if (file == nullptr || chunkId != kTagPolygon) return false;
    if (level >= 0) {
        if (file->GetFileVersion() > 11924) {
            int32_t n = 0;
            if (!file->ReadInt32(n) || !CountFitsFile(file, n, kPolygonBytes)) return false;
            if (n > 0) {
                void* block = NewBlock(n, kElementSize);
                if (block == nullptr) return OutOfMemory(file);
                Adopt(block, n);
                auto* p = GetPolygons();
                // Each index is read for all polygons in turn: the step of 16 bytes skips the
                // polygon's other three indices.
                if (!file->ReadArray(&p->a, HF_ARRAY_INT32, 16, n) || !file->ReadArray(&p->b, HF_ARRAY_INT32, 16, n) ||
                    !file->ReadArray(&p->c, HF_ARRAY_INT32, 16, n) || !file->ReadArray(&p->d, HF_ARRAY_INT32, 16, n))
                    return false;
            }
        } else {
            FreeElements();
            int32_t* polygons = nullptr;
            int32_t n = 0;
            if (!file->ReadPolygonArray(polygons, n)) return false;
            // The earlier format gives whole polygons of four int32 values, which already match
            // the memory layout.
            Adopt(polygons, n);
        }
    }
    file->SkipToChunkEnd();
    return true;
}

void PolygonTag::Write(HyperFile* file)
{
    BaseTag::Write(file);
    file->WriteChunkStart(GetType(), 0);
    file->WriteInt32(m_count);
    if (m_count > 0) {
        const CPolygon* p = GetPolygons();
        file->WriteArray(&p->a, HF_ARRAY_INT32, 16, m_count);
        file->WriteArray(&p->b, HF_ARRAY_INT32, 16, m_count);
        file->WriteArray(&p->c, HF_ARRAY_INT32, 16, m_count);
        file->WriteArray(&p->d, HF_ARRAY_INT32, 16, m_count);
    }
    file->WriteChunkEnd();
}

bool PolygonTag::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<PolygonTag*>(destination);
    if (dest == nullptr || !CopyResizedArray(*this, *dest)) return false;
    return BaseTag::CopyTo(destination, flags, table);
}

// ---------------------------------------------------------------- segments

bool SegmentTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) return true;
    if (file == nullptr || chunkId != kTagSegment) return false;
    if (level >= 0) {
        int32_t n = 0;
        if (!file->ReadInt32(n)) return false;
        // Freed before the count is checked, so a bad count leaves the tag empty and not with its
        // former segments.
        FreeElements();
        if (!CountFitsFile(file, n, kSegmentBytes)) return false;
        if (n > 0) {
            void* block = NewBlock(n, kElementSize);
            if (block == nullptr) return OutOfMemory(file);
            Adopt(block, n);
            Segment* s = GetSegments();
            // The two fields differ in type, so they are read one by one and not as a strided
            // array. Two segments take 14 bytes in the file, whatever their size in memory.
            for (int32_t i = 0; i < n; ++i)
                if (!file->ReadInt32(s[i].segValue) || !file->ReadBool(s[i].segFlag)) return false;
        }
    }
    file->SkipToChunkEnd();
    return true;
}

void SegmentTag::Write(HyperFile* file)
{
    BaseTag::Write(file);
    file->WriteChunkStart(GetType(), 0);
    file->WriteInt32(m_count);
    const Segment* s = GetSegments();
    for (int32_t i = 0; s != nullptr && i < m_count; ++i) {
        file->WriteInt32(s[i].segValue);
        file->WriteBool(s[i].segFlag);
    }
    file->WriteChunkEnd();
}

namespace
{

// Segment, tangent, normal and weight arrays: dest is emptied and takes a
// fresh copy.
template <typename Tag> bool CopyFreshArray(const Tag& source, Tag& dest)
{
    // Unlike CopyResizedArray, this empties the destination first, so a failed allocation leaves
    // it with no elements.
    dest.FreeElements();
    const int32_t n = source.GetCount();
    if (n <= 0) return true;
    void* block = HostAllocClear(int64_t(n) * Tag::kElementSize);
    if (block == nullptr) return false;
    if (source.GetElements() != nullptr)
        std::memcpy(block, source.GetElements(), size_t(int64_t(n) * Tag::kElementSize));
    dest.Adopt(block, n);
    return true;
}

} // namespace

bool SegmentTag::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<SegmentTag*>(destination);
    if (dest == nullptr || !CopyFreshArray(*this, *dest)) return false;
    return BaseTag::CopyTo(destination, flags, table);
}

// ---------------------------------------------------------------- tangents

bool TangentTag::SetCount(int32_t n)
{
    // Old tangents are not carried over, even when the count stays the same. Zero or a negative
    // count just empties the tag and succeeds.
    FreeElements();
    if (n <= 0) return true;
    void* block = NewBlock(n, kElementSize);
    if (block == nullptr) return false;
    Adopt(block, n);
    return true;
}

bool TangentTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) return true;
    if (file == nullptr || chunkId != GetType()) return false;
    if (level >= 0) {
        int32_t n = 0;
        if (!file->ReadInt32(n) || !CountFitsFile(file, n, kTangentBytes)) return false;
        if (!SetCount(n)) return OutOfMemory(file);
        Tangent* t = GetTangents();
        // Runs to m_count and not n, because SetCount turns a negative n into an empty array.
        for (int32_t i = 0; i < m_count; ++i)
            if (!file->ReadVector(t[i].left) || !file->ReadVector(t[i].right)) return false;
    }
    file->SkipToChunkEnd();
    return true;
}

void TangentTag::Write(HyperFile* file)
{
    BaseTag::Write(file);
    file->WriteChunkStart(GetType(), 0);
    file->WriteInt32(m_count);
    const Tangent* t = GetTangents();
    for (int32_t i = 0; t != nullptr && i < m_count; ++i) {
        file->WriteVector(t[i].left);
        file->WriteVector(t[i].right);
    }
    file->WriteChunkEnd();
}

bool TangentTag::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<TangentTag*>(destination);
    if (dest == nullptr || !CopyFreshArray(*this, *dest)) return false;
    return BaseTag::CopyTo(destination, flags, table);
}

// ---------------------------------------------------------------- normals

bool NormalTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) return true;
    if (file == nullptr || chunkId != GetType()) return false;
    if (level >= 0) {
        if (file->GetFileVersion() > 11924) {
            int32_t n = 0;
            if (!file->ReadInt32(n) || !CountFitsFile(file, n, kNormalBytes)) return false;
            if (n > 0) {
                void* block = NewBlock(n, kElementSize);
                if (block == nullptr) return OutOfMemory(file);
                // The block is adopted only after a full read, so on failure it must be freed here
                // and the tag keeps its former normals.
                if (!file->ReadArray(block, HF_ARRAY_INT16, 2, 12 * n)) {
                    HostFree(block);
                    return false;
                }
                Adopt(block, n);
            }
        } else {
            int16_t* values = nullptr;
            int32_t n = 0;
            if (!file->ReadInt16Array(values, n)) return false;
            // The earlier format counts single values, 12 to an element: 30 values give 2 elements
            // and the last 6 are ignored.
            Adopt(values, n / 12);
            // Fewer than 12 values leave an adopted block with a count of 0, which is released
            // here.
            if (m_count == 0) FreeElements();
        }
    }
    file->SkipToChunkEnd();
    return true;
}

void NormalTag::Write(HyperFile* file)
{
    BaseTag::Write(file);
    file->WriteChunkStart(GetType(), 0);
    file->WriteInt32(m_count);
    if (m_count > 0) file->WriteArray(m_elements, HF_ARRAY_INT16, 2, 12 * m_count);
    file->WriteChunkEnd();
}

bool NormalTag::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<NormalTag*>(destination);
    if (dest == nullptr || !CopyFreshArray(*this, *dest)) return false;
    return BaseTag::CopyTo(destination, flags, table);
}

// ---------------------------------------------------------------- weights

bool VertexMapTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) return true;
    if (file == nullptr || chunkId != GetType()) return false;
    if (level >= 0) {
        if (file->GetFileVersion() > 11924) {
            int32_t n = 0;
            if (!file->ReadInt32(n) || !CountFitsFile(file, n, kWeightBytes)) return false;
            if (n > 0) {
                void* block = NewBlock(n, kElementSize);
                if (block == nullptr) return OutOfMemory(file);
                if (!file->ReadArray(block, HF_ARRAY_FLOAT, 4, n)) {
                    HostFree(block);
                    return false;
                }
                // As with normals, the old weights stay in place until the new ones have been read
                // completely.
                Adopt(block, n);
            }
        } else {
            GeString name;
            // The name comes ahead of the weights, so it has to be read even when the version
            // check below ignores it.
            if (!file->ReadString(name)) return false;
            if (file->IsLegacyVersion()) m_name = name;
            float* values = nullptr;
            int32_t n = 0;
            if (!file->ReadFloatArray(values, n)) return false;
            Adopt(values, n);
        }
    }
    file->SkipToChunkEnd();
    return true;
}

void VertexMapTag::Write(HyperFile* file)
{
    BaseTag::Write(file);
    file->WriteChunkStart(GetType(), 0);
    file->WriteInt32(m_count);
    if (m_count > 0) file->WriteArray(m_elements, HF_ARRAY_FLOAT, 4, m_count);
    file->WriteChunkEnd();
}

bool VertexMapTag::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<VertexMapTag*>(destination);
    if (dest == nullptr || !CopyFreshArray(*this, *dest)) return false;
    return BaseTag::CopyTo(destination, flags, table);
}

// ---------------------------------------------------------------- UVW

namespace
{

// Limits a coordinate to the range that the packed exponent can hold: 100000 lies between 2^16 and
// 2^17, which is the top exponent step.
float ClampUVW(double v)
{
    // NaN is the one value unequal to itself; clamp would let it through, so it becomes 0.
    if (!(v == v)) return 0.0f;
    return float(std::clamp(v, -100000.0, 100000.0));
}

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Sign and the 15 highest mantissa bits, and the exponent field - 112.
void SplitSingle(float f, uint32_t& m, uint32_t& e)
{
    // For 1.0 the exponent field is 127, which gives e = 15 and m = 0. Magnitudes below 2^-15 get
    // e = 0 and keep their mantissa bits, so their size is not preserved.
    const uint32_t bits = FloatBits(f);
    m = ((bits >> 16) & 0x8000u) | ((bits >> 8) & 0x7FFFu);
    const int32_t exponent = int32_t((bits >> 23) & 0xFFu) - 112;
    e = uint32_t(std::clamp(exponent, 0, 31));
}

// Reverses SplitSingle, with the 8 lowest mantissa bits set to 0. m = 0 and e = 15 give 127 back
// as the exponent and so 1.0, while m = 0 and e = 0 give 2^-15.
float JoinSingle(uint32_t m, uint32_t e)
{
    return BitsFloat(((m & 0x8000u) << 16) | ((e + 112u) << 23) | ((m & 0x7FFFu) << 8));
}

} // namespace

PackedUVW PackUVW(const GeVector& uvw)
{
    PackedUVW packed;
    const float u = ClampUVW(uvw.x);
    const float v = ClampUVW(uvw.y);
    // With no third coordinate, u and v are stored as full singles. Bit 0 of the second word marks
    // the format, so v gives up its lowest mantissa bit to keep that bit 0.
    if (uvw.z == 0.0) {
        packed.w0 = FloatBits(u);
        packed.w1 = FloatBits(v) & ~1u;
        return packed;
    }
    const float w = ClampUVW(uvw.z);
    uint32_t mu, eu, mv, ev, mw, ew;
    SplitSingle(u, mu, eu);
    SplitSingle(v, mv, ev);
    SplitSingle(w, mw, ew);
    packed.w0 = (mu << 16) | mv;
    // Packs w's sign and mantissa, three 5-bit exponents and the marker bit. For (0.5, 0.25, 1.0)
    // the exponents are 14, 13 and 15 and the mantissas 0, so w0 is 0 and w1 is 0x735F.
    packed.w1 = (mw << 16) | (eu << 11) | (ev << 6) | (ew << 1) | 1u;
    return packed;
}

GeVector UnpackUVW(const PackedUVW& packed)
{
    // The marker bit picks the format; the shifts below must match those in PackUVW.
    if ((packed.w1 & 1u) == 0) return GeVector(BitsFloat(packed.w0), BitsFloat(packed.w1), 0.0);
    const float u = JoinSingle(packed.w0 >> 16, (packed.w1 >> 11) & 31u);
    const float v = JoinSingle(packed.w0 & 0xFFFFu, (packed.w1 >> 6) & 31u);
    const float w = JoinSingle(packed.w1 >> 16, (packed.w1 >> 1) & 31u);
    return GeVector(u, v, w);
}

// Bit 15 is the sign, bits 13 and 14 choose the scale and the low 13 bits are the magnitude.
// 0x1388 is 5000 at 0.0002, so 1.0; 0x9388 is -1.0. The largest magnitude is 8191 * 0.2 = 1638.2.
double DecodePackedReal16(int16_t value)
{
    static const double scales[] = {0.0002, 0.002, 0.02, 0.2};
    const uint16_t bits = uint16_t(value);
    const double magnitude = double(bits & 0x1FFFu) * scales[(bits >> 13) & 3u];
    return (bits & 0x8000u) ? -magnitude : magnitude;
}

// Corners lie in one run, four to a polygon, so polygon 2, corner 1 is entry 9. An index out of
// range gives a default vector.
GeVector UVWTag::GetCorner(int32_t polygon, int32_t corner) const
{
    if (polygon < 0 || polygon >= m_count || corner < 0 || corner > 3 || m_elements == nullptr) return GeVector();
    return UnpackUVW(GetCorners()[int64_t(polygon) * 4 + corner]);
}

// An index out of range is ignored. The stored value is what PackUVW keeps, so reading it back can
// differ slightly from what was set.
void UVWTag::SetCorner(int32_t polygon, int32_t corner, const GeVector& uvw)
{
    if (polygon < 0 || polygon >= m_count || corner < 0 || corner > 3 || m_elements == nullptr) return;
    GetCorners()[int64_t(polygon) * 4 + corner] = PackUVW(uvw);
}

// Turns several stored layouts into packed corners. The file version picks the branch and the
// chunk level picks the layout within it, so the same level number means different things in the
// two branches.
bool UVWTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) {
        // Once the element record has been read without giving a name, the tag gets a default one.
        if (chunkId == kChunkElementRecord && !m_name.HasContent()) m_name = GeString(u"UVW", -1);
        return true;
    }
    if (file == nullptr || chunkId != kTagUVW) return false;
    if (level < 0) {
        file->SkipToChunkEnd();
        return true;
    }
    if (!file->IsBefore11600()) {
        if (level == 2) {
            float* values = nullptr;
            int32_t n = 0;
            if (!file->ReadFloatArray(values, n)) return false;
            // Eight singles make one polygon, two words for each of its four corners. The words
            // are adopted as packed corners without conversion.
            Adopt(values, n / 8);
            if (m_count == 0) FreeElements();
            if (!file->ReadBool(m_setting1000)) return false;
        } else {
            int32_t n = 0;
            if (!file->ReadInt32(n)) return false;
            FreeElements();
            if (!CountFitsFile(file, n, kUVWBytes)) return false;
            if (n > 0) {
                void* block = NewBlock(n, kElementSize);
                if (block == nullptr) return OutOfMemory(file);
                if (!file->ReadArray(block, HF_ARRAY_INT32, 4, 8 * n)) {
                    HostFree(block);
                    // The read can fail without the file recording an error; it is then reported
                    // as out of memory, so that the failure is not silent.
                    if (file->GetError() == 0) return OutOfMemory(file);
                    return false;
                }
                Adopt(block, n);
            }
            // In this branch levels 0 and 1 carry no such value, and the tag keeps the one it has.
            if (level >= 3 && !file->ReadBool(m_setting1000)) return false;
        }
    } else {
        FreeElements();
        int16_t* values = nullptr;
        int32_t n = 0;
        if (!file->ReadInt16Array(values, n)) return false;
        if (level == 0) {
            // Twelve 16-bit values make a polygon: four corners of three. Corner 1 of polygon 1 is
            // entry 5 and starts at value 15.
            const int32_t polygons = n / 12;
            if (polygons > 0) {
                void* block = NewBlock(polygons, kElementSize);
                if (block == nullptr) {
                    HostFree(values);
                    return OutOfMemory(file);
                }
                auto* corners = static_cast<PackedUVW*>(block);
                for (int64_t i = 0; i < int64_t(polygons) * 4; ++i)
                    corners[i] = PackUVW(GeVector(DecodePackedReal16(values[i * 3]), DecodePackedReal16(values[i * 3 + 1]),
                                                  DecodePackedReal16(values[i * 3 + 2])));
                Adopt(block, polygons);
            }
            HostFree(values);
        } else {
            // From level 1 on the 16-bit array is read only to get past it; the coordinates come
            // from the vectors that follow.
            HostFree(values);
            double* vectors = nullptr;
            int32_t nv = 0;
            if (!file->ReadVectorArray(vectors, nv)) {
                if (file->GetError() == 0) return OutOfMemory(file);
                return false;
            }
            // One vector per corner, so 10 vectors give 2 polygons and the last 2 are ignored.
            const int32_t polygons = nv / 4;
            if (polygons > 0) {
                void* block = NewBlock(polygons, kElementSize);
                if (block == nullptr) {
                    HostFree(vectors);
                    return OutOfMemory(file);
                }
                auto* corners = static_cast<PackedUVW*>(block);
                for (int64_t i = 0; i < int64_t(polygons) * 4; ++i)
                    corners[i] = PackUVW(GeVector(vectors[i * 3], vectors[i * 3 + 1], vectors[i * 3 + 2]));
                Adopt(block, polygons);
            }
            HostFree(vectors);
        }
        if (level >= 2 && !file->ReadBool(m_setting1000)) return false;
    }
    file->SkipToChunkEnd();
    return true;
}

// Writes packed corners as they are, eight words to a polygon. Level 3 must stay in step with the
// layout: it tells Read to take an int32 array and then the closing bool.
void UVWTag::Write(HyperFile* file)
{
    BaseTag::Write(file);
    file->WriteChunkStart(kTagUVW, 3);
    file->WriteInt32(m_count);
    file->WriteArray(m_elements, HF_ARRAY_INT32, 4, 8 * m_count);
    file->WriteBool(m_setting1000);
    file->WriteChunkEnd();
}

bool UVWTag::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<UVWTag*>(destination);
    if (dest == nullptr || !CopyResizedArray(*this, *dest)) return false;
    dest->m_setting1000 = m_setting1000;
    return BaseTag::CopyTo(destination, flags, table);
}

bool UVWTag::GetParameter(const ParameterId& id, GeValue& out)
{
    // Only the first level of the id is compared, so deeper ids that start with 1000 are answered
    // here too, ahead of any data object.
    if (id.GetLevelCount() >= 1 && id.GetLevel(0).id == 1000) {
        out = GeValue(m_setting1000);
        return true;
    }
    return BaseTag::GetParameter(id, out);
}

bool UVWTag::SetParameter(const ParameterId& id, const GeValue& value)
{
    // Stored as an int32, though Write saves it as a bool.
    if (id.GetLevelCount() >= 1 && id.GetLevel(0).id == 1000) {
        m_setting1000 = value.GetInt32();
        return true;
    }
    return BaseTag::SetParameter(id, value);
}

// ---------------------------------------------------------------- selections

bool SelectionTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) return true;
    // The selection sits in a chunk with BaseSelect's id, not the tag's type, so the same test
    // serves all three selection types.
    if (file == nullptr || chunkId != BaseSelect::kChunkId) return false;
    m_selection.Read(file, chunkId, level);
    return true;
}

void SelectionTag::Write(HyperFile* file)
{
    BaseTag::Write(file);
    // The selection brings its own chunk, so none is opened here.
    m_selection.Write(file);
}

bool SelectionTag::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<SelectionTag*>(destination);
    // The selection is copied before the base class confirms that both tags are of the same
    // selection type.
    if (dest == nullptr || !m_selection.CopyTo(dest->m_selection)) return false;
    return BaseTag::CopyTo(destination, flags, table);
}

// ---------------------------------------------------------------- aspect tables

namespace
{

const double kFilmRatios[8] = {0.0, 1.0, 1.3333333333333333, 1.7777777777777777, 1.5, 1.5555555555555556, 1.85185,
                               2.38888888};
const double kPixelRatios[8] = {0.0, 1.0, 0.9, 1.066666666666, 1.2, 1.3333333333333, 1.422222222222, 2.0};

int32_t IndexOfRatio(const double* ratios, double ratio)
{
    // Entry 0 is left out, since 0 means no match. Neighbouring ratios lie more than twice the
    // tolerance apart, so at most one fits: 1.333 finds film index 2, while 1.33 is 0.0033 off and
    // gives 0.
    for (int32_t i = 1; i <= 7; ++i)
        if (std::fabs(ratios[i] - ratio) <= 0.001) return i;
    return 0;
}

} // namespace

// An index outside 1 to 7 gives 0.0, and FilmAspectIndex turns 0.0 back into 0.
double FilmAspectRatio(int32_t index) { return index >= 1 && index <= 7 ? kFilmRatios[index] : 0.0; }
int32_t FilmAspectIndex(double ratio) { return IndexOfRatio(kFilmRatios, ratio); }
// The pixel table has its own order, so an index from one table must not be used with the other: 2
// is 0.9 here but 1.333 for film.
double PixelAspectRatio(int32_t index) { return index >= 1 && index <= 7 ? kPixelRatios[index] : 0.0; }
int32_t PixelAspectIndex(double ratio) { return IndexOfRatio(kPixelRatios, ratio); }

} // namespace Tessarine::c4dfile
