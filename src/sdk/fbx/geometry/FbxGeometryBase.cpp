/*
 * Holds the control points of a geometry and gives access to the normals, tangents, binormals, UV
 * sets and other elements stored in its layers. The points sit in one contiguous array that
 * copying and streaming move as raw bytes, while elements are found through a layer and a type
 * code. The vector helpers for normals, tangents and binormals funnel into ResetVectorElement,
 * CopyVectorElementFrom and VectorArray. The bounding box is kept in properties and changes when
 * ComputeBBox runs, so it must be called again after points are edited.
 */
#include "sdk/fbx/geometry/FbxGeometryBase.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <vector>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxGeometryBase, GeometryBase);

namespace {

constexpr size_t kPointBytes = sizeof(FbxVec4d);
// Points are copied and streamed as raw bytes, so this size is part of the stream layout: 10
// points take 320 bytes.
static_assert(kPointBytes == 32, "control points are four doubles");

// The least a layer's content takes: a type and a presence byte for each of its 47 records.
constexpr int64_t kMinLayerContentBytes = 47 * 5;

} // namespace

FbxGeometryBase::FbxGeometryBase(FbxManager* manager, const char* name) : FbxLayerContainer(manager, name) {}

FbxGeometryBase::~FbxGeometryBase() = default;

FbxObject& FbxGeometryBase::Copy(const FbxObject& other)
{
    // The class check is what allows the static cast below, and copying onto itself is a no-op.
    if (!IsSameClass(other) || &other == this) return *this;
    FbxLayerContainer::Copy(other);
    const auto& source = static_cast<const FbxGeometryBase&>(other);
    AssignControlPoints(source.mControlPoints.GetData(), source.mControlPoints.GetCount());
    return *this;
}

// The layout is an int32 point count, the raw points, an int32 layer count, then the content of
// the layers in index order. ReadContent expects the same sequence, so both must change together.
// The first short write stops the method with false, leaving what was already written in the
// stream.
bool FbxGeometryBase::WriteContent(FbxStream* stream) const
{
    if (stream == nullptr) return false;
    const int32_t count = mControlPoints.GetCount();
    const size_t bytes = static_cast<size_t>(count) * kPointBytes;
    if (stream->Write(&count, sizeof(count)) != sizeof(count)) return false;
    if (bytes > 0 && stream->Write(mControlPoints.GetData(), bytes) != bytes) return false;
    const int32_t layers = GetLayerCount();
    if (stream->Write(&layers, sizeof(layers)) != sizeof(layers)) return false;
    for (int32_t i = 0; i < layers; ++i) {
        if (!GetLayer(i)->WriteContent(stream)) return false;
    }
    return true;
}

bool FbxGeometryBase::ReadContent(FbxStream* stream)
{
    if (stream == nullptr) return false;
    int32_t count = 0;
    if (stream->Read(&count, sizeof(count)) != sizeof(count) || count < 0) return false;
    std::vector<uint8_t> bytes;
    // The byte size is computed in 64 bits because a valid int32 count can exceed 32 bits once
    // multiplied: 100,000,000 points are 3,200,000,000 bytes. The bytes are read in full before
    // the current points are replaced, so a short read leaves those points as they were.
    if (!FbxReadCountedBytes(stream, static_cast<int64_t>(count) * static_cast<int64_t>(kPointBytes), bytes)) {
        return false;
    }
    if (!AssignControlPoints(bytes.data(), count)) return false;
    int32_t layers = 0;
    if (stream->Read(&layers, sizeof(layers)) != sizeof(layers) || layers < 0) return false;
    // Every layer's content has a known least size: a count the stream cannot hold makes no layers at all.
    const int64_t left = FbxStreamBytesLeft(stream);
    // A layer needs at least 47 * 5 = 235 bytes, so a count of 10 with 2,000 bytes left is
    // refused, as it needs 2,350. A negative remainder skips the test.
    if (left >= 0 && static_cast<int64_t>(layers) * kMinLayerContentBytes > left) return false;
    for (int32_t i = 0; i < layers; ++i) {
        FbxGeometryLayer* layer = GetLayer(i);
        // Layers that already exist are filled in place, and a layer is created just when the
        // index has none.
        if (layer == nullptr) layer = GetLayer(CreateLayer());
        if (layer == nullptr || !layer->ReadContent(stream)) return false;
    }
    return true;
}

// Replaces the points with count * 32 bytes read from the given address, which must hold that
// many. A count of zero or less empties the array, counts as success and does not touch the
// address, so it may then be null.
bool FbxGeometryBase::AssignControlPoints(const void* points, int32_t count)
{
    if (count <= 0) {
        mControlPoints.Free();
        return true;
    }
    if (!mControlPoints.Resize(count)) return false;
    std::memcpy(static_cast<void*>(mControlPoints.GetData()), points, static_cast<size_t>(count) * kPointBytes);
    return true;
}

void FbxGeometryBase::Compact() { mControlPoints.Resize(mControlPoints.GetCount()); }

void FbxGeometryBase::InitPropertyValues(bool force)
{
    FbxLayerContainer::InitPropertyValues(force);
    // The box starts as a zero box at the origin and stays so until ComputeBBox fills it; the
    // three visibility and shadow flags start as true.
    const double zero[3] = {0.0, 0.0, 0.0};
    const bool yes = true;
    BBoxMin.StaticInit(this, "BBoxMin", FbxDataTypeHandle(FbxDataTypeIndex::Vector), zero, force);
    BBoxMax.StaticInit(this, "BBoxMax", FbxDataTypeHandle(FbxDataTypeIndex::Vector), zero, force);
    PrimaryVisibility.StaticInit(this, "Primary Visibility", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &yes, force);
    CastShadows.StaticInit(this, "Casts Shadows", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &yes, force);
    ReceiveShadows.StaticInit(this, "Receive Shadows", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &yes, force);
}

void FbxGeometryBase::ClearContent()
{
    FbxLayerContainer::ClearContent();
    mControlPoints.Free();
    ClearLayers();
}

// ---- control points ----

void FbxGeometryBase::InitControlPoints(int32_t n)
{
    mControlPoints.Free();
    if (n > 0) mControlPoints.Resize(n);
}

// Makes room for n points that the caller means to fill itself. The old points are dropped in
// every case, and on failure the array is left empty, so the count does not cover points that were
// not provided.
bool FbxGeometryBase::InitControlPointsForOverwrite(int32_t n)
{
    mControlPoints.Free();
    if (n <= 0) return true;
    if (mControlPoints.ResizeForOverwrite(n)) return true;
    mControlPoints.Free();
    return false;
}

bool FbxGeometryBase::SetControlPointAt(const FbxVec4d& point, int32_t index)
{
    if (index < 0) return false;
    // Appending one at a time grows geometrically; a gap is zero-filled.
    while (mControlPoints.GetCount() < index) {
        if (mControlPoints.Add(FbxVec4d()) < 0) return false;
    }
    // After the gap is filled, the index is at most the count: equal means append, below means
    // replace. With 3 points and index 5, zero points go in at 3 and 4 and the new point is
    // appended at 5.
    if (index == mControlPoints.GetCount()) return mControlPoints.Add(point) >= 0;
    mControlPoints[index] = point;
    return true;
}

void FbxGeometryBase::SetControlPointAndNormalAt(const FbxVec4d& point, const FbxVec4d& normal, int32_t index,
                                                 bool reuse)
{
    // Layer 0 is checked first, so without it neither the point nor the normal is stored. A layer
    // without normals still takes the point.
    FbxGeometryLayer* layer = GetLayer(0);
    if (layer == nullptr) return;
    if (!SetControlPointAt(point, index)) return;
    if (layer->GetNormals() != nullptr) SetControlPointNormalAt(normal, index, reuse);
}

FbxVec4d FbxGeometryBase::GetControlPointAt(int32_t index) const
{
    // An index out of range yields a default vector, which looks the same as a real point with
    // those values; callers that must tell them apart compare the index with the count.
    if (index < 0 || index >= mControlPoints.GetCount()) return FbxVec4d();
    return mControlPoints[index];
}

bool FbxGeometryBase::SetControlPointNormalAt(const FbxVec4d& normal, int32_t index, bool reuse)
{
    FbxGeometryLayer* layer = GetLayer(0);
    FbxVec4dChannel* element = layer != nullptr ? layer->GetNormals() : nullptr;
    if (element == nullptr || index < 0) return false;
    FbxLayerChannelArray* direct = element->GetDirectArray();
    FbxLayerChannelArray* indices = element->GetIndexArray();
    if (direct == nullptr || indices == nullptr) return false;
    // In direct mode the normal's slot is the control point index itself, and the array grows to
    // reach it.
    if (element->GetReferenceMode() == FbxLayerChannel::eDirect) {
        if (index >= direct->GetCount() && !direct->Resize(index + 1)) return false;
        return direct->SetAt(index, &normal, kFbxDouble4Type);
    }
    // In the indexed modes the normal goes into the direct array and its position into the index
    // array. With reuse, an equal normal already at position 2 is shared: for index 5 the index
    // array grows to 6 entries and entry 5 becomes 2. Without reuse a new value is appended each
    // time, even if an equal one exists.
    int32_t position = reuse ? direct->FindValue(&normal, kFbxDouble4Type) : -1;
    if (position < 0) position = direct->Add(&normal, kFbxDouble4Type);
    if (position < 0) return false;
    if (index >= indices->GetCount() && !indices->Resize(index + 1)) return false;
    return indices->SetAt(index, &position, kFbxInt32Type);
}

int32_t FbxGeometryBase::GetControlPointsCount() const { return mControlPoints.GetCount(); }

// The pointer leads into the array's own storage, so it must be fetched again after a call that
// frees or resizes the points.
FbxVec4d* FbxGeometryBase::GetControlPoints() { return mControlPoints.GetData(); }

// Unlike InitControlPoints, this resizes the array without freeing it first, except that zero or
// less empties it.
void FbxGeometryBase::SetControlPointCount(int32_t n)
{
    if (n <= 0) {
        mControlPoints.Free();
        return;
    }
    mControlPoints.Resize(n);
}

int64_t FbxGeometryBase::MemoryUsage() const
{
    // Counts a fixed 168 bytes plus the points in use, so 10 points give 488 before the layers add
    // their own usage.
    int64_t usage = 168 + static_cast<int64_t>(kPointBytes) * mControlPoints.GetCount();
    for (int32_t i = 0; i < GetLayerCount(); ++i) usage += GetLayer(i)->MemoryUsage();
    return usage;
}

void FbxGeometryBase::ComputeBBox()
{
    // Without loaded content the stored box is left as it is, not overwritten with zeros.
    if (!IsContentLoaded()) return;
    double low[3] = {0.0, 0.0, 0.0};
    double high[3] = {0.0, 0.0, 0.0};
    if (mControlPoints.GetCount() > 0) {
        for (int k = 0; k < 3; ++k) {
            // The limits start at the opposite extremes so that the first point sets them.
            // Starting from zero would pull the origin into the box: x values 2 and 5 must give 2
            // to 5, not 0 to 5. A geometry without points skips this and gets the zero box. The
            // fourth component plays no part.
            low[k] = DBL_MAX;
            high[k] = -DBL_MAX;
        }
        for (const FbxVec4d& point : mControlPoints) {
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], point[k]);
                high[k] = std::max(high[k], point[k]);
            }
        }
    }
    BBoxMin.Set(low);
    BBoxMax.Set(high);
}

// ---- normals, tangents and binormals ----

bool FbxGeometryBase::ResetVectorElement(int32_t type, int32_t n, int32_t layerIndex, const char* name)
{
    FbxGeometryLayer* layer = GetLayer(layerIndex);
    if (layer == nullptr) layer = GetLayer(CreateLayer());
    if (layer == nullptr) return false;
    auto* element = static_cast<FbxVec4dChannel*>(layer->ElementOfType(type));
    // The name is used just for a newly created element; an existing one is reused and keeps its
    // name.
    if (element == nullptr) {
        element = static_cast<FbxVec4dChannel*>(CreateLayerChannelOfType(this, type, false, name));
        if (element == nullptr) return false;
        layer->StoreElementOfType(element, type);
    }
    const int32_t points = mControlPoints.GetCount();
    // The mapping follows from the size asked for. With 8 control points, n = 24 gives one vector
    // per polygon vertex, while n = 8 or n = 0 gives one per control point, 8 in all.
    element->SetMappingMode((n > 0 && n != points) ? FbxLayerChannel::eByPolygonVertex : FbxLayerChannel::eByVertice);
    const int32_t size = n > 0 ? n : points;
    // Old indices are cleared before the switch to direct mode, so that none remain that refer to
    // the values dropped below.
    if (element->GetReferenceMode() != FbxLayerChannel::eDirect) element->GetIndexArray()->Clear();
    element->SetReferenceMode(FbxLayerChannel::eDirect);
    element->GetDirectArray()->Clear();
    return element->GetDirectArray()->Resize(size);
}

bool FbxGeometryBase::ResetNormalElement(int32_t n) { return ResetVectorElement(kFbxLayerNormal, n, 0, ""); }

bool FbxGeometryBase::ResetTangentElement(int32_t n, int32_t layer, const char* name)
{
    return ResetVectorElement(kFbxLayerTangent, n, layer, name);
}

bool FbxGeometryBase::ResetBinormalElement(int32_t n, int32_t layer, const char* name)
{
    return ResetVectorElement(kFbxLayerBinormal, n, layer, name);
}

bool FbxGeometryBase::CopyVectorElementFrom(int32_t type, const FbxGeometryBase& other, int32_t layerIndex)
{
    const FbxGeometryLayer* sourceLayer = other.GetLayer(layerIndex);
    const FbxLayerChannel* source = sourceLayer != nullptr ? sourceLayer->ElementOfType(type) : nullptr;
    // The source is checked before this geometry is touched, so a failed lookup creates no layer
    // or element here.
    if (source == nullptr) return false;
    FbxGeometryLayer* layer = GetLayer(layerIndex);
    if (layer == nullptr) layer = GetLayer(CreateLayer());
    if (layer == nullptr) return false;
    FbxLayerChannel* element = layer->ElementOfType(type);
    if (element == nullptr) {
        // A normal element is created unnamed, as ResetNormalElement does, while tangents and
        // binormals take the source's name.
        const char* name = type == kFbxLayerNormal ? "" : source->GetName();
        element = CreateLayerChannelOfType(this, type, false, name);
        if (element == nullptr) return false;
        layer->StoreElementOfType(element, type);
    }
    return element->CopyFrom(*source);
}

bool FbxGeometryBase::CopyNormalElementFrom(const FbxGeometryBase& other)
{
    return CopyVectorElementFrom(kFbxLayerNormal, other, 0);
}

bool FbxGeometryBase::CopyTangentElementFrom(const FbxGeometryBase& other, int32_t layer)
{
    return CopyVectorElementFrom(kFbxLayerTangent, other, layer);
}

bool FbxGeometryBase::CopyBinormalElementFrom(const FbxGeometryBase& other, int32_t layer)
{
    return CopyVectorElementFrom(kFbxLayerBinormal, other, layer);
}

bool FbxGeometryBase::VectorArray(int32_t type, int32_t layerIndex, bool index, FbxLayerChannelArray** out) const
{
    // Apart from a null out, the result pointer is cleared before any lookup, so after false the
    // caller finds null there, not an old array.
    if (out == nullptr) return false;
    *out = nullptr;
    const FbxGeometryLayer* layer = GetLayer(layerIndex);
    const FbxLayerChannel* element = layer != nullptr ? layer->ElementOfType(type) : nullptr;
    if (element == nullptr) return false;
    // Direct elements are not addressed through indices, so asking for the index array fails. A
    // caller can take that false as the sign to index the direct array itself, once it knows the
    // element exists.
    if (index && element->GetReferenceMode() == FbxLayerChannel::eDirect) return false;
    *out = index ? element->GetIndexArray() : element->GetDirectArray();
    return *out != nullptr;
}

bool FbxGeometryBase::NormalDirectArray(FbxLayerChannelArray** out) const
{
    return VectorArray(kFbxLayerNormal, 0, false, out);
}
bool FbxGeometryBase::NormalIndexArray(FbxLayerChannelArray** out) const
{
    return VectorArray(kFbxLayerNormal, 0, true, out);
}
bool FbxGeometryBase::TangentDirectArray(FbxLayerChannelArray** out, int32_t layer) const
{
    return VectorArray(kFbxLayerTangent, layer, false, out);
}
bool FbxGeometryBase::TangentIndexArray(FbxLayerChannelArray** out, int32_t layer) const
{
    return VectorArray(kFbxLayerTangent, layer, true, out);
}
bool FbxGeometryBase::BinormalDirectArray(FbxLayerChannelArray** out, int32_t layer) const
{
    return VectorArray(kFbxLayerBinormal, layer, false, out);
}
bool FbxGeometryBase::BinormalIndexArray(FbxLayerChannelArray** out, int32_t layer) const
{
    return VectorArray(kFbxLayerBinormal, layer, true, out);
}

// ---- layer elements by kind ----

#define FBX_GEOMETRY_KIND_FAMILY(Kind, Class, Type)                                                                    \
    Class* FbxGeometryBase::Add##Kind##Element() { return static_cast<Class*>(AddElementOfType(Type)); }               \
    bool FbxGeometryBase::Drop##Kind##Element(const Class* element) { return DropElementOfType(Type, element); }       \
    Class* FbxGeometryBase::Nth##Kind##Element(int32_t n) { return static_cast<Class*>(NthElementOfType(Type, n)); }   \
    const Class* FbxGeometryBase::Nth##Kind##Element(int32_t n) const                                                  \
    {                                                                                                                  \
        return static_cast<const Class*>(NthElementOfType(Type, n));                                                   \
    }                                                                                                                  \
    int32_t FbxGeometryBase::Kind##ElementCount() const { return ElementCountOfType(Type); }                           \
    static_assert(true, "")

// Each use defines the add, drop, n-th (plain and const) and count methods of one kind. The casts
// are unchecked, so the class named here must be the one the layer stores for that type code. The
// static_assert that ends the macro takes the semicolon.
FBX_GEOMETRY_KIND_FAMILY(Normal, FbxVec4dChannel, kFbxLayerNormal);
FBX_GEOMETRY_KIND_FAMILY(Binormal, FbxVec4dChannel, kFbxLayerBinormal);
FBX_GEOMETRY_KIND_FAMILY(Tangent, FbxVec4dChannel, kFbxLayerTangent);
FBX_GEOMETRY_KIND_FAMILY(Material, FbxMaterialChannel, kFbxLayerMaterial);
FBX_GEOMETRY_KIND_FAMILY(PolygonGroup, FbxIntChannel, kFbxLayerPolygonGroup);
FBX_GEOMETRY_KIND_FAMILY(VertexColor, FbxColorChannel, kFbxLayerVertexColor);
// Kinds may share a class, as smoothing and polygon groups do with FbxIntChannel, so the type code
// alone keeps them apart.
FBX_GEOMETRY_KIND_FAMILY(Smoothing, FbxIntChannel, kFbxLayerSmoothing);
FBX_GEOMETRY_KIND_FAMILY(VertexCrease, FbxDoubleChannel, kFbxLayerVertexCrease);
FBX_GEOMETRY_KIND_FAMILY(EdgeCrease, FbxDoubleChannel, kFbxLayerEdgeCrease);
FBX_GEOMETRY_KIND_FAMILY(Hole, FbxBoolChannel, kFbxLayerHole);
FBX_GEOMETRY_KIND_FAMILY(UserData, FbxUserDataChannel, kFbxLayerUserData);
FBX_GEOMETRY_KIND_FAMILY(Visibility, FbxBoolChannel, kFbxLayerVisibility);

#undef FBX_GEOMETRY_KIND_FAMILY

// ---- UV sets ----

FbxUVChannel* FbxGeometryBase::AddUVElement(const char* name, int32_t channel)
{
    if (!FbxIsLayerChannel(channel)) return nullptr;
    if (name == nullptr) name = "";
    // A name is refused if a UV set of this geometry is already found under it, because
    // UVElementByName looks sets up by name. A null name is looked up as an empty one.
    if (FindUVElementByName(name) != nullptr) return nullptr;
    auto* element = static_cast<FbxUVChannel*>(AddElementOfType(channel));
    if (element != nullptr) element->SetName(name);
    return element;
}

bool FbxGeometryBase::DropUVElement(const FbxUVChannel* element)
{
    if (element == nullptr) return false;
    for (int32_t i = 0; i < GetLayerCount(); ++i) {
        FbxGeometryLayer* layer = GetLayer(i);
        for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
            // The element is matched by address, not by name, so a same-named set of another
            // geometry is not dropped. Storing null empties the slot, and the layer itself stays
            // even if nothing else is in it.
            if (layer->GetUVs(channel) != element) continue;
            layer->StoreUVElement(nullptr, channel);
            return true;
        }
    }
    return false;
}

FbxUVChannel* FbxGeometryBase::NthUVElement(int32_t n, int32_t channel)
{
    return const_cast<FbxUVChannel*>(static_cast<const FbxGeometryBase*>(this)->NthUVElement(n, channel));
}

const FbxUVChannel* FbxGeometryBase::NthUVElement(int32_t n, int32_t channel) const
{
    if (n < 0) return nullptr;
    // Channel 0 stands for all UV channels; any other value must be a valid channel, and n then
    // counts that channel's elements alone.
    if (channel != 0) {
        if (!FbxIsLayerChannel(channel)) return nullptr;
        return static_cast<const FbxUVChannel*>(NthElementOfType(channel, n));
    }
    int32_t seen = 0;
    for (int32_t i = 0; i < GetLayerCount(); ++i) {
        const FbxGeometryLayer* layer = GetLayer(i);
        for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel; ++c) {
            const FbxUVChannel* element = layer->GetUVs(c);
            // The counter advances only on slots that hold a set, since the null test comes first.
            // If layer 0 has two sets and layer 1 has one, n = 2 gives the set of layer 1.
            if (element != nullptr && seen++ == n) return element;
        }
    }
    return nullptr;
}

int32_t FbxGeometryBase::UVElementCount(int32_t channel) const
{
    // Takes channel 0 as all channels, like NthUVElement, so valid n run from 0 to this count
    // minus 1. An invalid channel counts as 0.
    if (channel != 0) return FbxIsLayerChannel(channel) ? ElementCountOfType(channel) : 0;
    int32_t count = 0;
    for (int32_t i = 0; i < GetLayerCount(); ++i) count += GetLayer(i)->UVSetCount();
    return count;
}

FbxUVChannel* FbxGeometryBase::UVElementByName(const char* name) { return FindUVElementByName(name); }

const FbxUVChannel* FbxGeometryBase::UVElementByName(const char* name) const { return FindUVElementByName(name); }

void FbxGeometryBase::UVSetNames(FbxStringList& out) const
{
    // Earlier content of the list is discarded. Names are added layer by layer, then by channel,
    // the order in which NthUVElement walks the sets for channel 0.
    out.Clear();
    for (int32_t i = 0; i < GetLayerCount(); ++i) {
        const FbxGeometryLayer* layer = GetLayer(i);
        for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
            if (const FbxUVChannel* element = layer->GetUVs(channel)) out.Add(element->GetName(), 0);
        }
    }
}

} // namespace Tessarine::fbx
