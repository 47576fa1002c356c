// Mesh geometry and layer elements of FBX 7 and FBX 6 "Geometry" records.
//
// Both versions share one implementation: FBX 7 keeps numbers in array values, FBX 6 lists them as separate
// values (`arrays` below tells which). Indices from the file are checked against what they address: a polygon
// vertex outside the control points and a layer index outside its element's values are skipped with status code 3.
#include "sdk/fbx/readers/FbxReaderMesh.h"

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxRanges.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderMeshValues.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

namespace Tessarine::fbx {

namespace {

// The element kinds other than UV and texture elements, in the order their records are read; the layer type of
// each is its slot.
enum MeshKind : int {
    kKindMaterial,
    kKindNormal,
    kKindBinormal,
    kKindTangent,
    kKindColor,
    kKindPolygonGroup,
    kKindSmoothing,
    kKindUserData,
    kKindVisibility,
    kKindEdgeCrease,
    kKindVertexCrease,
    kKindHole,
    kKindCount
};
// The layer type (slot) of each kind; its record name is the layer table's file name of that type.
constexpr int32_t kKindLayerTypes[kKindCount] = {
        kFbxLayerMaterial,    kFbxLayerNormal,       kFbxLayerBinormal,     kFbxLayerTangent,
        kFbxLayerVertexColor, kFbxLayerPolygonGroup, kFbxLayerSmoothing,    kFbxLayerUserData,
        kFbxLayerVisibility,  kFbxLayerEdgeCrease,   kFbxLayerVertexCrease, kFbxLayerHole,
};
const char* KindRecordName(int kind) { return FbxLayerElementFileName(kKindLayerTypes[kind]); }
// The UV record (FBX 7 and 6) and the texture record (FBX 6) of a texture channel 14..30.
const char* UVRecordName(int channel) { return FbxLayerElementFileName(channel, false); }
const char* TextureRecordName(int channel) { return FbxLayerElementFileName(channel, true); }
// The order in which "LayerElement" types are matched against the kinds.
constexpr MeshKind kMatchOrder[kKindCount] = {kKindMaterial,     kKindNormal,       kKindBinormal,  kKindTangent,
                                              kKindColor,        kKindPolygonGroup, kKindSmoothing, kKindEdgeCrease,
                                              kKindVertexCrease, kKindHole,         kKindUserData,  kKindVisibility};

// What one geometry's layer read needs: the container, how numbers are stored, the status and the manager.
struct LayerReader {
    FbxFieldFile& file;
    bool arrays;
    FbxErrorState* status;
    FbxLayerContainer& geometry;
    std::vector<FbxLayerChannel*> kinds[kKindCount];
    std::vector<FbxLayerChannel*> uvs[kFbxLayerChannelCount];
    std::vector<FbxLayerChannel*> textures[kFbxLayerChannelCount];
};

void ReportIndexOutOfRange(FbxErrorState* status, const char* what)
{
    if (status != nullptr) status->SetError(3, "Index out of range in %s", what);
}

// Arrays of at least this many bytes are large: filled on a few threads (FillElements) and prepared (PrepareArray)
// before their values are at hand.
constexpr size_t kLargeArrayBytes = size_t{16} << 20;

// Calls fill(elements[i], i) for every i below count. A fill that touches nothing but its own element (apart) runs
// over a large array on a few threads, each over its own range: writing tens of megabytes of fresh memory is
// mostly the system handing its pages over, which one core does no faster than several.
template <typename Element, typename Fill>
void FillElements(Element* elements, int32_t count, Fill& fill, bool apart)
{
    const bool large = apart && static_cast<size_t>(count) * sizeof(Element) >= kLargeArrayBytes;
    // A large array in as many ranges as there are threads to be had; any other in one.
    FbxForEachRange(count, large ? 1 : int64_t(count) + 1, [&](int32_t, int64_t first, int64_t last) {
        for (auto i = static_cast<int32_t>(first); i < last; ++i) fill(elements[i], i);
    });
}

// Gives a large array's storage, emptied, the room of count elements, its fresh pages handed over (zeroed) on a few
// threads while the caller waits for the values (a long array still inflating): FillArray of that count then
// writes into memory the system has already cleared. Smaller arrays are left to FillArray.
void PrepareArray(FbxLayerChannelArray* array, int32_t count)
{
    if (array == nullptr || count <= 0) return;
    FbxLayerChannelStorage* storage = array->GetStorage();
    if (storage == nullptr) return;
    const int32_t blocks = count / 4 + (count % 4 != 0);
    const size_t bytes = static_cast<size_t>(blocks) * 4 * storage->GetStride();
    if (bytes < kLargeArrayBytes) return;
    array->Clear();
    if (array->IsInUse() || !storage->FitBlocks(blocks, false)) return;
    uint8_t* elements = storage->Elements();
    constexpr int64_t kStep = int64_t{2} << 20;
    FbxForEachRange(int64_t(bytes / kStep) + 1, 1, [&](int32_t, int64_t first, int64_t last) {
        const size_t from = static_cast<size_t>(first) * kStep;
        const size_t to = std::min(bytes, static_cast<size_t>(last) * kStep);
        if (to > from) std::memset(elements + from, 0, to - from);
    });
}

// Writes count values of the array's element type from the source (converted per element by the callback; see
// FillElements for apart).
template <typename Element, typename Fill>
void FillArray(FbxLayerChannelArray* array, int32_t count, Fill fill, bool apart = false)
{
    if (array == nullptr) return;
    FbxLayerChannelStorage* storage = array->GetStorage();
    const int32_t blocks = count / 4 + (count % 4 != 0);
    // Storage PrepareArray sized for this count is written as it is (its elements past the count zeroed again).
    const bool prepared = count > 0 && storage != nullptr && storage->HasBlock() && storage->GetCount() == 0
                          && storage->GetCapacityBlocks() == blocks && !array->IsInUse()
                          && static_cast<size_t>(blocks) * 4 * storage->GetStride() >= kLargeArrayBytes;
    if (!prepared) {
        array->Clear();
        if (count <= 0) return;
        // Every element is written below: of the new space only what lies behind the count is zeroed (Resize, or
        // zeroing the block as it is made, would write the same bytes once more, which on large arrays costs as
        // much as filling them). The array was just cleared, so only a lock can be in the way.
        if (storage == nullptr || array->IsInUse()) return;
        const int32_t oldCapacity = storage->GetCapacityBlocks();
        if (!storage->FitBlocks(blocks, false)) return;
        const size_t stride = storage->GetStride();
        const size_t tail = static_cast<size_t>(std::max(count, oldCapacity * 4)) * stride;
        const size_t end = static_cast<size_t>(blocks) * 4 * stride;
        if (end > tail) std::memset(storage->Elements() + tail, 0, end - tail);
    } else {
        const size_t stride = storage->GetStride();
        const size_t end = static_cast<size_t>(blocks) * 4 * stride;
        std::memset(storage->Elements() + static_cast<size_t>(count) * stride, 0,
                    end - static_cast<size_t>(count) * stride);
    }
    storage->SetCountRaw(count);
    // The read-write lock hands the zeroed elements out as they are.
    void* data = array->LockData(3, array->GetElementType());
    if (data == nullptr) return;
    FillElements(static_cast<Element*>(data), count, fill, apart);
    array->UnlockData(&data, array->GetElementType());
}

// Arrays inflated into at least this many bytes are stored in the block they were inflated into (StoreArray and
// the mesh's own arrays).
constexpr size_t kAdoptBytes = size_t{1} << 20;
// The fewest elements a range of the in-place widening below runs on a thread of its own.
constexpr int64_t kWidenRange = int64_t{1} << 16;

// Elements as wide as their values, written over them one head further on (WidenInPlace): runs of kWidenRange
// elements side by side, each in blocks from its last down, a block's values copied out before its elements are
// written (over bytes of its own values and of the blocks above, read already). A run's last block lands over the
// first head bytes of the run above, and the run below over its own: those bytes of every run are copied aside
// before any is written, and read from there.
template <typename Element, int per, typename Source, typename Convert>
void ShiftInPlace(uint8_t* base, size_t head, int32_t n, Convert& convert)
{
    constexpr size_t kSize = sizeof(Element);
    static_assert(kSize == sizeof(Source) * per, "same-size elements only");
    constexpr int64_t kBlock = 512;
    const int64_t runs = (int64_t(n) + kWidenRange - 1) / kWidenRange;
    const size_t runBytes = static_cast<size_t>(kWidenRange) * kSize;
    MemBytes aside;
    if (runs > 1 && head <= runBytes) aside = MemTryAllocateBytes(static_cast<size_t>(runs) * head);
    const bool apart = bool(aside);
    for (int64_t r = 1; apart && r < runs; ++r)
        std::memcpy(aside.get() + static_cast<size_t>(r) * head, base + static_cast<size_t>(r) * runBytes, head);
    // Run r's elements [first, end) (without runs apart, all of them as one run).
    const auto run = [&](int64_t r, int64_t first, int64_t end) {
        Source values[kBlock * per];
        for (int64_t blockEnd = end; blockEnd > first;) {
            const int64_t blockStart = std::max(first, blockEnd - kBlock);
            const size_t bytes = static_cast<size_t>(blockEnd - blockStart) * kSize;
            // A run's first head bytes are the run below's to write: they are read from the copy alone.
            const size_t set = r > 0 && blockStart == first ? std::min(head, bytes) : 0;
            if (set != 0) std::memcpy(values, aside.get() + static_cast<size_t>(r) * head, set);
            std::memcpy(reinterpret_cast<uint8_t*>(values) + set, base + static_cast<size_t>(blockStart) * kSize + set,
                        bytes - set);
            for (int64_t i = blockStart; i < blockEnd; ++i)
                convert(*reinterpret_cast<Element*>(base + head + static_cast<size_t>(i) * kSize),
                        values + static_cast<size_t>(i - blockStart) * per, int32_t(i));
            blockEnd = blockStart;
        }
    };
    if (!apart) return run(0, 0, n);
    FbxForEachRange(runs, 1, [&](int32_t, int64_t firstRun, int64_t lastRun) {
        for (int64_t r = firstRun; r < lastRun; ++r)
            run(r, r * kWidenRange, std::min<int64_t>(int64_t(n), (r + 1) * kWidenRange));
    });
}

// Writes n elements, each made by convert(element, values, i) from `per` values of the source (handed over as a
// copy), over the values they are made of: the values lie from the block's start, element i at head + i elements
// (no narrower than its values). Elements as wide as their values are each written a head further on
// (ShiftInPlace), or where they lie without a head.
template <typename Element, int per, typename Source, typename Convert>
void WidenInPlace(uint8_t* base, size_t head, int32_t n, Convert& convert)
{
    constexpr size_t kSource = sizeof(Source) * per;
    constexpr size_t kElement = sizeof(Element);
    static_assert(kElement >= kSource, "elements are widened in place, never narrowed");
    if constexpr (kElement == kSource) {
        if (head != 0) return ShiftInPlace<Element, per, Source>(base, head, n, convert);
    }
    const auto one = [&](int64_t i) {
        Source in[per];
        std::memcpy(in, base + static_cast<size_t>(i) * kSource, kSource);
        convert(*reinterpret_cast<Element*>(base + head + static_cast<size_t>(i) * kElement), in, int32_t(i));
    };
    const auto range = [&](int64_t first, int64_t last) {
        FbxForEachRange(last - first, kWidenRange, [&](int32_t, int64_t a, int64_t b) {
            for (int64_t i = first + a; i < first + b; ++i) one(i);
        });
    };
    if (kElement == kSource) {
        range(0, n);
        return;
    }
    // Wider elements, written from the last: the elements [first, end) lie past every value not yet read
    // (head + kElement * first >= kSource * end), so each such run is written on a few threads at once; the last
    // short run goes from its end down, where each element lands past the values of those before it.
    int64_t end = n;
    while (end > 0) {
        const int64_t below = int64_t(kSource) * end - int64_t(head);
        const int64_t first = below <= 0 ? 0 : (below + int64_t(kElement) - 1) / int64_t(kElement);
        if (end - first < kWidenRange) {
            for (int64_t i = end - 1; i >= 0; --i) one(i);
            return;
        }
        range(first, end);
        end = first;
    }
}

// The block the values of the current field were inflated into, resized to hold n elements after head bytes and
// written with them (WidenInPlace); empty, the values as they were, when they are not such a block (stored
// uncompressed, converted or small).
template <typename Element, int per, typename Source, typename Convert>
MemBytes TakeWidened(FbxFieldFile& file, const Source* values, int32_t n, size_t head, size_t capacity,
                     Convert& convert)
{
    if (n <= 0 || static_cast<size_t>(n) * sizeof(Source) * per < kAdoptBytes) return {};
    MemBytes block = file.FieldTakeArrayBlock(values, head + capacity * sizeof(Element));
    if (block) WidenInPlace<Element, per, Source>(block.get(), head, n, convert);
    return block;
}

// The block a large compressed array of count integers was inflated into, as an array of them; empty when the
// values are not such a block.
FbxDynArray<int32_t> TakeInflatedInts(FbxFieldFile& file, const int32_t* values, size_t count)
{
    FbxDynArray<int32_t> taken;
    if (count * sizeof(int32_t) < kAdoptBytes || count > size_t(INT32_MAX)) return taken;
    if (MemBytes block = file.FieldTakeArrayBlock(values, count * sizeof(int32_t)))
        taken.Adopt(reinterpret_cast<int32_t*>(block.release()), int32_t(count), int32_t(count));
    return taken;
}

// Makes the block a compressed array was inflated into the array's storage, its n elements written over the values
// they are made of (TakeWidened): the pages the inflater filled hold the elements, rather than a fresh block
// written beside them while both are held. False, with the array cleared and the values as they were, when they are
// not such a block or the array is in use.
template <typename Element, int per, typename Source, typename Convert>
bool AdoptInflated(FbxFieldFile& file, FbxLayerChannelArray* array, const Source* values, int32_t n, Convert& convert)
{
    constexpr size_t kHead = FbxLayerChannelStorage::kHeadBytes;
    if (n <= 0 || static_cast<size_t>(n) * sizeof(Source) * per < kAdoptBytes) return false;
    FbxLayerChannelStorage* storage = array->GetStorage();
    if (storage == nullptr || storage->GetStride() != sizeof(Element)) return false;
    array->Clear();
    if (array->IsInUse()) return false;
    const int32_t blocks = n / 4 + (n % 4 != 0);
    const size_t capacity = static_cast<size_t>(blocks) * 4;
    MemBytes block = TakeWidened<Element, per>(file, values, n, kHead, capacity, convert);
    if (!block) return false;
    std::memset(block.get() + kHead + static_cast<size_t>(n) * sizeof(Element), 0,
                (capacity - static_cast<size_t>(n)) * sizeof(Element));
    storage->AdoptBlock(block.release(), blocks, n);
    return true;
}

// Stores n elements made by convert(element, values + per * i, i) in the array: in the block the values were
// inflated into when it can be had (AdoptInflated), else written into the array's own storage (FillArray; on a few
// threads for a large array, which the conversion must allow).
template <typename Element, int per, typename Source, typename Convert>
void StoreArray(FbxFieldFile& file, FbxLayerChannelArray* array, const Source* values, int32_t n, Convert convert)
{
    if (array == nullptr) return;
    if (AdoptInflated<Element, per>(file, array, values, n, convert)) return;
    FillArray<Element>(
            array, n, [&](Element& out, int32_t i) { convert(out, values + static_cast<size_t>(i) * per, i); }, true);
}

// The index field into the element's index array. Values outside the direct array (when `limit` >= 0) are stored
// as -1, so they address nothing, and reported once with code 3.
void ReadIndexField(LayerReader& reader, const char* name, FbxLayerChannel& element, int32_t limit)
{
    // Written from the ranges of a large array at once.
    std::atomic<bool> bad{false};
    UseNamedField<int32_t>(reader.file, name, [&](const int32_t* values, size_t count) {
        StoreArray<int32_t, 1>(reader.file, element.GetIndexArray(), values, static_cast<int32_t>(count),
                               [&](int32_t& out, const int32_t* in, int32_t) {
                                   const int32_t value = in[0];
                                   const bool outside = limit >= 0 && (value < 0 || value >= limit);
                                   if (outside) bad.store(true, std::memory_order_relaxed);
                                   out = outside ? -1 : value;
                               });
    });
    if (bad.load(std::memory_order_relaxed)) ReportIndexOutOfRange(reader.status, name);
}

// Steps shared by the records of every kind once the element exists and the block is entered: version, name and
// modes. Returns the version.
int32_t ReadElementHeader(LayerReader& reader, FbxLayerChannel& element, bool nameAlways, bool keepReference)
{
    FbxFieldFile& file = reader.file;
    const int32_t version = file.FieldReadIntField("Version", 0);
    if (version > 100 || nameAlways) element.SetName(FbxObject::StripNamePrefix(file.FieldReadTextField("Name", "")));
    const std::string mapping = file.FieldReadTextField("MappingInformationType", "");
    const int32_t mode = MappingModeFromText(mapping.c_str());
    // A mapping no reader knows maps nothing: the element's values go unused (code 3).
    if (mode == 0 && !mapping.empty() && reader.status != nullptr) {
        reader.status->SetError(3, "Unknown mapping \"%s\" of a layer element: its values are not used",
                                mapping.c_str());
    }
    element.SetMappingMode(static_cast<FbxLayerChannel::MappingInformationType>(mode));
    const int32_t reference = ReferenceModeFromText(file.FieldReadTextField("ReferenceInformationType", ""));
    if (keepReference) element.SetReferenceMode(static_cast<FbxLayerChannel::ReferenceInformationType>(reference));
    return version;
}

// Vectors (normals, tangents, binormals): xyz triples with w 0; FBX 7 adds the W values from version 102.
void ReadVectorData(LayerReader& reader, FbxLayerChannel& element, int32_t version, const char* dataName,
                    const char* wName, const char* indexName, const char* mismatch)
{
    // The W values are another field: read them first so the vectors can be taken straight from their array.
    std::vector<double> w;
    const bool wPresent = reader.arrays && version > 101 && ReadNamedField(reader.file, wName, w, ReadFieldDoubles);
    UseNamedField<double>(
            reader.file, dataName,
            [&](const double* values, size_t count) {
                const int32_t n = static_cast<int32_t>(count / 3);
                if (wPresent && w.size() != static_cast<size_t>(n) && reader.status != nullptr) {
                    reader.status->SetError(3, "%s", mismatch);
                }
                StoreArray<FbxVec4d, 3>(reader.file, element.GetDirectArray(), values, n,
                                        [&](FbxVec4d& out, const double* in, int32_t i) {
                                            out.x = in[0];
                                            out.y = in[1];
                                            out.z = in[2];
                                            out.w = wPresent && static_cast<size_t>(i) < w.size()
                                                            ? w[static_cast<size_t>(i)]
                                                            : 0.0;
                                        });
            },
            [&](uint32_t declared) {
                // Values inflated into a block of their own are stored there: nothing to make room in.
                if (declared / 3 <= static_cast<uint32_t>(INT32_MAX) && !reader.file.FieldReadPeekInflates('d'))
                    PrepareArray(element.GetDirectArray(), static_cast<int32_t>(declared / 3));
            });
    if (element.GetReferenceMode() != FbxLayerChannel::eDirect) {
        ReadIndexField(reader, indexName, element, element.GetDirectArray()->GetCount());
    }
}

void ReadIntData(LayerReader& reader, FbxLayerChannel& element, const char* name)
{
    std::vector<int32_t> values;
    if (!ReadNamedField(reader.file, name, values, ReadFieldInts)) return;
    FillArray<int32_t>(element.GetDirectArray(), static_cast<int32_t>(values.size()),
                       [&](int32_t& out, int32_t i) { out = values[static_cast<size_t>(i)]; });
}

void ReadBoolData(LayerReader& reader, FbxLayerChannel& element, const char* name)
{
    std::vector<uint8_t> values;
    if (!ReadNamedField(reader.file, name, values, ReadFieldBools)) return;
    FillArray<bool>(element.GetDirectArray(), static_cast<int32_t>(values.size()),
                    [&](bool& out, int32_t i) { out = values[static_cast<size_t>(i)] != 0; });
}

void ReadDoubleData(LayerReader& reader, FbxLayerChannel& element, const char* name)
{
    std::vector<double> values;
    if (!ReadNamedField(reader.file, name, values, ReadFieldDoubles)) return;
    FillArray<double>(element.GetDirectArray(), static_cast<int32_t>(values.size()),
                      [&](double& out, int32_t i) { out = values[static_cast<size_t>(i)]; });
}

FbxLayerChannel* CreateKindElement(LayerReader& reader, int kind)
{
    FbxLayerContainer* owner = &reader.geometry;
    switch (kind) {
    case kKindMaterial:
        return CreateMaterialChannel(owner, "");
    case kKindNormal:
        return CreateNormalChannel(owner, "");
    case kKindBinormal:
        return CreateBinormalChannel(owner, "");
    case kKindTangent:
        return CreateTangentChannel(owner, "");
    case kKindColor:
        return CreateVertexColorChannel(owner, "");
    case kKindPolygonGroup:
        return CreatePolygonGroupChannel(owner, "");
    case kKindSmoothing:
        return CreateSmoothingChannel(owner, "");
    case kKindVisibility:
        return CreateVisibilityChannel(owner, "");
    case kKindEdgeCrease:
    case kKindVertexCrease:
        return CreateCreaseChannel(owner, "");
    case kKindHole:
        return CreateHoleChannel(owner, "");
    default:
        return nullptr;
    }
}

// The content of one record of a kind (the block is entered).
void ReadKindContent(LayerReader& reader, int kind, FbxLayerChannel& element)
{
    const bool creaseOrHole = kind == kKindEdgeCrease || kind == kKindVertexCrease || kind == kKindHole;
    const bool keepReference = !creaseOrHole && kind != kKindSmoothing;
    const int32_t version = ReadElementHeader(reader, element, creaseOrHole, keepReference);
    switch (kind) {
    case kKindMaterial:
        ReadIndexField(reader, "Materials", element, -1);
        break;
    case kKindNormal:
        ReadVectorData(reader, element, version, "Normals", "NormalsW", "NormalsIndex",
                       "Data array size mismatch (NormalsW)");
        break;
    case kKindTangent:
        ReadVectorData(reader, element, version, "Tangents", "TangentsW", "TangentsIndex",
                       "Data array size mismatch (TangentsW)");
        break;
    case kKindBinormal:
        ReadVectorData(reader, element, version, "Binormals", "BinormalsW", "BinormalsIndex",
                       "Data array size mismatch (BinormalsW)");
        break;
    case kKindColor: {
        std::vector<double> values;
        if (ReadNamedField(reader.file, "Colors", values, ReadFieldDoubles)) {
            FillArray<FbxRgbaValue>(element.GetDirectArray(), static_cast<int32_t>(values.size() / 4),
                                    [&](FbxRgbaValue& out, int32_t i) {
                                        const size_t k = static_cast<size_t>(i) * 4;
                                        out.red = values[k];
                                        out.green = values[k + 1];
                                        out.blue = values[k + 2];
                                        out.alpha = values[k + 3];
                                    });
        }
        if (element.GetReferenceMode() == FbxLayerChannel::eIndexToDirect) {
            ReadIndexField(reader, "ColorIndex", element, element.GetDirectArray()->GetCount());
        }
        break;
    }
    case kKindPolygonGroup:
        ReadIndexField(reader, "PolygonGroup", element, -1);
        break;
    case kKindSmoothing:
        if (version > 101) {
            ReadIntData(reader, element, "Smoothing");
        } else {
            std::vector<uint8_t> values;
            if (ReadNamedField(reader.file, "Smoothing", values, ReadFieldBools)) {
                FillArray<int32_t>(element.GetDirectArray(), static_cast<int32_t>(values.size()),
                                   [&](int32_t& out, int32_t i) { out = values[static_cast<size_t>(i)] ? 1 : 0; });
            }
        }
        break;
    case kKindVisibility:
        ReadBoolData(reader, element, "Visibility");
        break;
    case kKindEdgeCrease:
        ReadDoubleData(reader, element, "EdgeCrease");
        break;
    case kKindVertexCrease:
        ReadDoubleData(reader, element, "VertexCrease");
        break;
    case kKindHole:
        ReadBoolData(reader, element, "Hole");
        break;
    default:
        break;
    }
}

// Every record of a kind (not user data) into its list.
void ReadKindRecords(LayerReader& reader, int kind)
{
    FbxFieldFile& file = reader.file;
    while (file.FieldReadBegin(KindRecordName(kind))) {
        FbxLayerChannel* element = CreateKindElement(reader, kind);
        if (element != nullptr && file.FieldReadBlockBegin()) {
            ReadKindContent(reader, kind, *element);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
        reader.kinds[kind].push_back(element);
    }
}

bool IsUserDataType(int32_t type) { return type == 9 || type == 10 || type == 11 || type == 12; }

// One column's "UserData" values into the element's field array (the column's block is entered).
int32_t ReadUserDataColumn(LayerReader& reader, FbxUserDataChannel& element, int32_t column)
{
    FbxLayerChannelArray* array = element.GetFieldArray(column);
    const int32_t type = element.GetFieldType(column).GetType();
    if (!IsUserDataType(type) || !reader.file.FieldReadBegin("UserData")) return 0;
    int32_t count = 0;
    if (type == 9) {
        std::vector<uint8_t> values;
        ReadFieldBools(reader.file, values);
        count = static_cast<int32_t>(values.size());
        FillArray<bool>(array, count, [&](bool& out, int32_t i) { out = values[static_cast<size_t>(i)] != 0; });
    } else if (type == 10) {
        std::vector<int32_t> values;
        ReadFieldInts(reader.file, values);
        count = static_cast<int32_t>(values.size());
        FillArray<int32_t>(array, count, [&](int32_t& out, int32_t i) { out = values[static_cast<size_t>(i)]; });
    } else {
        std::vector<double> values;
        if (type == 11 && NextValueIsArray(reader.file)) {
            int n = 0;
            const float* floats = reader.file.FieldReadFloatArray(n);
            if (floats != nullptr && n > 0) values.assign(floats, floats + n);
        } else {
            ReadFieldDoubles(reader.file, values);
        }
        count = static_cast<int32_t>(values.size());
        if (type == 11) {
            FillArray<float>(array, count,
                             [&](float& out, int32_t i) { out = static_cast<float>(values[static_cast<size_t>(i)]); });
        } else {
            FillArray<double>(array, count, [&](double& out, int32_t i) { out = values[static_cast<size_t>(i)]; });
        }
    }
    reader.file.FieldReadEnd();
    return count;
}

void ReadUserDataRecords(LayerReader& reader)
{
    FbxFieldFile& file = reader.file;
    while (file.FieldReadBegin("LayerElementUserData")) {
        FbxUserDataChannel* element = nullptr;
        if (!file.FieldReadBlockBegin()) {
            file.FieldReadEnd();
            reader.kinds[kKindUserData].push_back(nullptr);
            continue;
        }
        const int32_t id = file.FieldReadIntField("UserDataId", 0);
        std::vector<FbxValueType> types;
        std::vector<FbxText> names;
        bool supported = true;
        while (file.FieldReadBegin("UserDataArray")) {
            if (file.FieldReadBlockBegin()) {
                names.emplace_back(file.FieldReadTextField("UserDataName", ""));
                const FbxValueType* type = FbxManager::GetDataTypeFromName(file.FieldReadTextField("UserDataType", ""));
                types.push_back(type ? *type : FbxValueType());
                if (!IsUserDataType(types.back().GetType())) supported = false;
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
        if (supported) {
            std::vector<const char*> namePointers;
            for (const FbxText& name : names) namePointers.push_back(name.GetChars());
            element = CreateUserDataChannel(&reader.geometry, "", id, types.data(), namePointers.data(),
                                            static_cast<int32_t>(types.size()));
        }
        if (element != nullptr) {
            ReadElementHeader(reader, *element, false, true);
            file.FieldReadRewindBlock();
            int32_t column = 0;
            while (file.FieldReadBegin("UserDataArray")) {
                if (column < element->GetFieldCount() && file.FieldReadBlockBegin()) {
                    const int32_t count = ReadUserDataColumn(reader, *element, column);
                    element->ResizeAllFields(count);
                    file.FieldReadBlockEnd();
                }
                ++column;
                file.FieldReadEnd();
            }
            if (element->GetReferenceMode() == FbxLayerChannel::eIndexToDirect) {
                const int32_t limit = element->GetFieldCount() > 0 ? element->GetFieldArray(0)->GetCount() : 0;
                ReadIndexField(reader, "UserDataIndex", *element, limit);
            }
        }
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        if (element != nullptr) reader.kinds[kKindUserData].push_back(element);
    }
}

void ReadUVRecords(LayerReader& reader, int channel)
{
    FbxFieldFile& file = reader.file;
    const char* name = UVRecordName(channel);
    while (file.FieldReadBegin(name)) {
        FbxUVChannel* element = FbxUVChannel::Create(&reader.geometry, "");
        if (element != nullptr && file.FieldReadBlockBegin()) {
            ReadElementHeader(reader, *element, false, true);
            UseNamedField<double>(file, "UV", [&](const double* values, size_t count) {
                StoreArray<FbxVec2d, 2>(file, element->GetDirectArray(), values, static_cast<int32_t>(count / 2),
                                        [](FbxVec2d& out, const double* in, int32_t) {
                                            out.x = in[0];
                                            out.y = in[1];
                                        });
            });
            if (element->GetReferenceMode() == FbxLayerChannel::eIndexToDirect) {
                ReadIndexField(reader, "UVIndex", *element, element->GetDirectArray()->GetCount());
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
        reader.uvs[channel - kFbxLayerFirstChannel].push_back(element);
    }
}

// FBX 6 texture elements of a channel; only records with texture ids join the list.
void ReadTextureRecords(LayerReader& reader, int channel)
{
    FbxFieldFile& file = reader.file;
    const char* name = TextureRecordName(channel);
    while (file.FieldReadBegin(name)) {
        FbxTextureChannel* element = CreateTextureChannel(&reader.geometry, "");
        bool keep = false;
        if (element != nullptr && file.FieldReadBlockBegin()) {
            ReadElementHeader(reader, *element, false, true);
            element->SetBlendMode(BlendModeFromText(file.FieldReadTextField("BlendMode", "")));
            double alpha = file.FieldReadDoubleField("TextureAlpha", 0.0);
            element->SetAlpha(alpha < 0.0 ? 0.0 : (alpha > 1.0 ? 1.0 : alpha));
            if (element->GetReferenceMode() != FbxLayerChannel::eDirect && file.FieldReadBegin("TextureId")) {
                const int count = file.FieldValueCount();
                FbxLayerChannelArray* indices = element->GetIndexArray();
                for (int i = 0; i < count; ++i) {
                    const int32_t id = file.FieldReadInt();
                    indices->Add(&id, 10);
                }
                keep = count > 0;
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
        if (keep) reader.textures[channel - kFbxLayerFirstChannel].push_back(element);
    }
}

template <typename T>
T* ListEntry(const std::vector<T*>& list, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
}

// One "LayerElement" of a "Layer" (its block entered).
void AttachLayerElement(LayerReader& reader, int32_t layerNumber)
{
    FbxFieldFile& file = reader.file;
    FbxLayerContainer& geometry = reader.geometry;
    if (geometry.GetLayer(layerNumber) == nullptr) geometry.CreateLayer();
    FbxGeometryLayer* layer = geometry.GetLayer(layerNumber);
    const FbxText type = file.FieldReadTextField("Type", "");
    const int32_t typedIndex = file.FieldReadIntField("TypedIndex", 0);
    if (layer == nullptr || typedIndex < 0) return;
    for (MeshKind kind : kMatchOrder) {
        if (std::strcmp(type.GetChars(), KindRecordName(kind)) != 0) continue;
        FbxLayerChannel* element = ListEntry(reader.kinds[kind], typedIndex);
        if (element != nullptr) {
            layer->StoreElementOfType(element, kKindLayerTypes[kind]);
        } else if (kind == kKindMaterial && typedIndex == 0 && reader.kinds[kind].empty()) {
            FbxMaterialChannel* placeholder = CreateMaterialChannel(&geometry, "");
            if (placeholder != nullptr) {
                placeholder->SetMappingMode(FbxLayerChannel::eAllSame);
                placeholder->SetReferenceMode(FbxLayerChannel::eDirect);
                layer->SetMaterials(placeholder);
            }
        }
        return;
    }
    for (int channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        if (std::strcmp(type.GetChars(), TextureRecordName(channel)) == 0) {
            const auto& list = reader.textures[channel - kFbxLayerFirstChannel];
            if (FbxLayerChannel* element = ListEntry(list, typedIndex)) {
                layer->SetTextures(channel, static_cast<FbxTextureChannel*>(element));
            } else if (typedIndex == 0 && list.empty()) {
                FbxTextureChannel* placeholder = CreateTextureChannel(&geometry, "");
                if (placeholder != nullptr) {
                    placeholder->SetMappingMode(FbxLayerChannel::eAllSame);
                    placeholder->SetReferenceMode(FbxLayerChannel::eDirect);
                    layer->SetTextures(channel, placeholder);
                }
            }
            return;
        }
        if (std::strcmp(type.GetChars(), UVRecordName(channel)) == 0) {
            if (FbxLayerChannel* element = ListEntry(reader.uvs[channel - kFbxLayerFirstChannel], typedIndex)) {
                layer->StoreUVElement(static_cast<FbxUVChannel*>(element), channel);
            }
            return;
        }
    }
}

bool ReadLayersWith(FbxFieldFile& file, bool arrays, FbxErrorState* status, FbxLayerContainer& geometry)
{
    LayerReader reader{file, arrays, status, geometry, {}, {}, {}};
    for (int kind :
         {kKindMaterial, kKindNormal, kKindBinormal, kKindTangent, kKindColor, kKindPolygonGroup, kKindSmoothing}) {
        ReadKindRecords(reader, kind);
    }
    ReadUserDataRecords(reader);
    for (int kind : {kKindVisibility, kKindEdgeCrease, kKindVertexCrease, kKindHole}) ReadKindRecords(reader, kind);
    for (int channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        if (!arrays) ReadTextureRecords(reader, channel);
        ReadUVRecords(reader, channel);
    }
    while (file.FieldReadBegin("Layer")) {
        const int32_t layerNumber = file.FieldReadInt();
        if (file.FieldReadBlockBegin()) {
            while (file.FieldReadBegin("LayerElement")) {
                if (file.FieldReadBlockBegin()) {
                    AttachLayerElement(reader, layerNumber);
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    return true;
}

void ReadSubdivisionSettings(FbxFieldFile& file, FbxMesh& mesh)
{
    if (!file.FieldReadBegin("Smoothness")) return;
    mesh.SetSmoothness(file.FieldReadInt());
    file.FieldReadEnd();
    if (file.FieldReadBegin("PreviewDivisionLevels")) {
        mesh.SetPreviewDivisionLevels(file.FieldReadInt());
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("RenderDivisionLevels")) {
        mesh.SetRenderDivisionLevels(file.FieldReadInt());
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("DisplaySubdivisions")) {
        mesh.SetDisplaySubdivisions(file.FieldReadInt() != 0);
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("BoundaryRule")) {
        mesh.SetBoundaryRule(file.FieldReadInt());
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("PreserveBorders")) {
        mesh.SetPreserveBorders(file.FieldReadBool());
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("PreserveHardEdges")) {
        mesh.SetPreserveHardEdges(file.FieldReadBool());
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("PropagateEdgeHardness")) {
        mesh.SetPropagateEdgeHardness(file.FieldReadBool());
        file.FieldReadEnd();
    }
}

// "Vertices", "PolygonVertexIndex" and "Edges". Polygon vertices outside the control points are left out of their
// polygon (code 3).
void ReadMeshArrays(FbxFieldFile& file, FbxErrorState* status, FbxMesh& mesh)
{
    UseNamedField<double>(file, "Vertices", [&](const double* points, size_t count) {
        const int32_t n = static_cast<int32_t>(count / 3);
        const auto convert = [](FbxVec4d& point, const double* in, int32_t) {
            point = FbxVec4d(in[0], in[1], in[2], 0.0);
        };
        // The block the points were inflated into becomes the mesh's, its values widened into points in place.
        if (MemBytes block = TakeWidened<FbxVec4d, 3>(file, points, n, 0, static_cast<size_t>(n), convert)) {
            FbxDynArray<FbxVec4d> taken;
            taken.Adopt(reinterpret_cast<FbxVec4d*>(block.release()), n, n);
            mesh.SwapControlPoints(taken);
            return;
        }
        // Every point is written below, on a few threads when there are many.
        if (!mesh.InitControlPointsForOverwrite(n)) return;
        FbxVec4d* out = mesh.GetControlPoints();
        if (out == nullptr || mesh.GetControlPointsCount() != n) return;
        auto fill = [&](FbxVec4d& point, int32_t i) { convert(point, points + static_cast<size_t>(i) * 3, i); };
        FillElements(out, n, fill, true);
    });
    bool bad = false;
    UseNamedField<int32_t>(file, "PolygonVertexIndex", [&](const int32_t* indices, size_t count) {
        if (count == 0) return;
        const int32_t limit = mesh.GetControlPointsCount();
        // The block the list was inflated into becomes the polygon vertices, written over it; kept for the reads
        // below when the mesh does not take it.
        FbxDynArray<int32_t> entries = TakeInflatedInts(file, indices, count);
        if (!entries.IsEmpty()) {
            if (mesh.SetPolygonsFromVertexList(entries, limit, bad)) return;
            indices = entries.GetData();
        }
        if (mesh.SetPolygonsFromVertexList(indices, count, limit, bad)) return;
        mesh.BeginPolygon(-1, -1, -1, true);
        for (size_t i = 0; i < count; ++i) {
            const int32_t v = indices[i];
            const bool closes = v < 0;
            const int32_t point = closes ? (v == INT32_MIN ? INT32_MAX - 1 : -v - 1) : v;
            if (point < limit) {
                mesh.AddPolygon(point, -1);
            } else {
                bad = true;
            }
            if (closes) {
                mesh.EndPolygon();
                if (i + 1 < count) mesh.BeginPolygon(-1, -1, -1, true);
            }
        }
    });
    if (bad) ReportIndexOutOfRange(status, "PolygonVertexIndex");
    UseNamedField<int32_t>(file, "Edges", [&](const int32_t* edges, size_t count) {
        // The block the edges were inflated into becomes the mesh's.
        FbxDynArray<int32_t> taken = TakeInflatedInts(file, edges, count);
        if (!taken.IsEmpty()) {
            mesh.SwapEdges(taken);
            return;
        }
        if (count > 0 && mesh.SetEdgeCount(static_cast<int32_t>(count))) {
            std::memcpy(mesh.EdgeArrayData(), edges, count * sizeof(int32_t));
        }
    });
}

} // namespace

int32_t MappingModeFromText(const char* text)
{
    static const char* const kTexts[] = {"ByVertice", "ByPolygonVertex", "ByPolygon", "ByEdge", "AllSame"};
    if (text == nullptr) return 0;
    for (int32_t i = 0; i < 5; ++i) {
        if (std::strcmp(text, kTexts[i]) == 0) return i + 1;
    }
    return 0;
}

int32_t ReferenceModeFromText(const char* text)
{
    if (text == nullptr) return 0;
    if (std::strcmp(text, "Index") == 0) return 1;
    if (std::strcmp(text, "IndexToDirect") == 0) return 2;
    return 0;
}

int32_t BlendModeFromText(const char* text)
{
    // Files name the modes 1 ("Add") to 31 ("MaxBlend"); "Translucent" is not read.
    if (text == nullptr) return 5;
    for (int32_t i = 1; i < kBlendModeNameCount; ++i) {
        if (std::strcmp(text, BlendModeName(i)) == 0) return i;
    }
    return 5;
}

bool ReadLayers7(FbxFileReader7Private& reader, FbxLayerContainer& geometry)
{
    return ReadLayersWith(*reader.container, true, reader.status, geometry);
}

bool ReadLayers6(FbxReaderContext6& reader, FbxLayerContainer& geometry)
{
    return ReadLayersWith(*reader.container, false, reader.status, geometry);
}

bool ReadMeshContent7(FbxFileReader7Private& reader, FbxMesh& mesh)
{
    FbxFieldFile& file = *reader.container;
    ReadSubdivisionSettings(file, mesh);
    ReadMeshArrays(file, reader.status, mesh);
    ReadLayers7(reader, mesh);
    ReadLinks7(reader, mesh);
    ReadShapes7(reader, mesh);
    return true;
}

bool ReadMeshContent6(FbxReaderContext6& reader, FbxMesh& mesh)
{
    FbxFieldFile& file = *reader.container;
    file.FieldReadIntField("GeometryVersion", 0);
    ReadSubdivisionSettings(file, mesh);
    ReadMeshArrays(file, reader.status, mesh);
    ReadLayers6(reader, mesh);
    ReadLinks6(reader, mesh);
    ReadShapes6(reader, mesh);
    return true;
}

bool ReadMesh7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    auto* mesh = FbxDeformCast<FbxMesh>(&object);
    reader.container->FieldReadIntField("GeometryVersion", 0);
    reader.AdvanceProgress(&object);
    ReadProperties70(reader, &object);
    if (mesh != nullptr) ReadMeshContent7(reader, *mesh);
    return true;
}

bool ReadMesh6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    auto* mesh = FbxDeformCast<FbxMesh>(&object);
    reader.AdvanceProgress(&object);
    ReadProperties6(reader, object);
    if (mesh != nullptr) ReadMeshContent6(reader, *mesh);
    return true;
}

} // namespace Tessarine::fbx
