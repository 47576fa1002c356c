#pragma once

// Tags: elements attached to one object. Plain tags keep their parameters
// in the element's data container; plug-in tags (stored type 5691) carry
// their real kind as a plug-in id and either class data that reads their
// record or, for kinds nobody here understands, the record's raw bytes,
// written back unchanged. The data tags own one array of fixed-size
// elements: an object's points, polygons, segments, tangents, normals,
// weights and UVW coordinates.

#include "sdk/c4dfile/BaseSelect.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeVector.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseObject;

enum : int32_t {
    kTagPlugin = 5691,
    kTagPoint = 5600,
    kTagPolygon = 5604,
    kTagTangent = 5617,
    kTagUVW = 5671,
    kTagSegment = 5672,
    kTagPolygonSelection = 5673,
    kTagPointSelection = 5674,
    kTagEdgeSelection = 5701,
    kTagVertexMap = 5682,
    kTagNormal = 5711,
    kChunkPluginData = 110064,
};

class BaseTag : public BaseList2D
{
public:
    explicit BaseTag(int32_t type, int32_t pluginId = -1);
    ~BaseTag() override;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == GetType() || type == m_type; }
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetType() const override { return m_type == kTagPlugin ? m_pluginId : m_type; }
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    int32_t GetStoredLevel() const override { return 0; }
    int32_t GetStoredType() const override { return m_type; }
    BaseList2D* Clone(int32_t flags, TransArray* table) override;
    // The class-specific part of a copy; true for every tag class here.
    virtual bool CopyData(BaseTag* destination, int32_t flags, TransArray* table);

    // Attaches class data (deleting a different earlier one).
    void SetTagData(NodeData* data);
    NodeData* GetTagData() const { return m_tagData; }
    int32_t GetPluginId() const { return m_pluginId; }
    void SetPluginId(int32_t pluginId) { m_pluginId = pluginId; }
    BaseObject* GetObject() const { return m_object; }
    void SetObject(BaseObject* object) { m_object = object; }
    const void* GetUnknownData() const { return m_unknownData; }
    int32_t GetUnknownDataSize() const { return m_unknownDataSize; }
    int32_t GetUnknownDataLevel() const { return m_unknownDataLevel; }

protected:
    // Whether the chunk is the tag's own data chunk after the common ones
    // were offered to BaseTag::Read.
    void* m_unknownData = nullptr;
    int32_t m_unknownDataSize = 0;
    int32_t m_unknownDataLevel = 0;
    int32_t m_pluginId = -1;
    BaseObject* m_object = nullptr;
    NodeData* m_tagData = nullptr;
};

// The tag factory: the tag class of a type id; null when memory runs out.
BaseTag* AllocTag(int32_t type);

// A tag that owns an array of `count` elements of ElementSize bytes (host
// memory, null while empty).
template <int32_t ElementSize> class ArrayTag : public BaseTag
{
public:
    static constexpr int32_t kElementSize = ElementSize;
    using BaseTag::BaseTag;
    ~ArrayTag() override { FreeElements(); }

    int32_t GetCount() const { return m_count; }
    void* GetElements() const { return m_elements; }
    // Frees the array; count 0.
    void FreeElements();
    // A block of n elements (first min(count, n) kept, the rest zero); n <= 0
    // empties the tag. False when memory runs out (nothing changed).
    bool ResizeElements(int32_t n);
    // Replaces the array with a block the tag takes over (host memory).
    void Adopt(void* elements, int32_t count);

protected:
    void* m_elements = nullptr;
    int32_t m_count = 0;
};

class PointTag : public ArrayTag<24>
{
public:
    PointTag() : ArrayTag(kTagPoint) {}
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool Resize(int32_t n) { return ResizeElements(n); }
    GeVector* GetPoints() const { return static_cast<GeVector*>(m_elements); }
};

struct CPolygon
{
    int32_t a = 0, b = 0, c = 0, d = 0;
};

class PolygonTag : public ArrayTag<16>
{
public:
    PolygonTag() : ArrayTag(kTagPolygon) {}
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    // n <= 0 changes nothing (use ResizeElements to empty the tag).
    bool Resize(int32_t n) { return n <= 0 ? true : ResizeElements(n); }
    CPolygon* GetPolygons() const { return static_cast<CPolygon*>(m_elements); }
};

struct Segment
{
    int32_t segValue = 0;
    int32_t segFlag = 0;
};

class SegmentTag : public ArrayTag<8>
{
public:
    SegmentTag() : ArrayTag(kTagSegment) {}
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    Segment* GetSegments() const { return static_cast<Segment*>(m_elements); }
};

struct Tangent
{
    GeVector left;
    GeVector right;
};

class TangentTag : public ArrayTag<48>
{
public:
    TangentTag() : ArrayTag(kTagTangent) {}
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    // Frees the array and allocates n elements (zeroed).
    bool SetCount(int32_t n);
    Tangent* GetTangents() const { return static_cast<Tangent*>(m_elements); }
};

// Twelve int16 values per polygon.
class NormalTag : public ArrayTag<24>
{
public:
    NormalTag() : ArrayTag(kTagNormal) {}
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    int16_t* GetNormals() const { return static_cast<int16_t*>(m_elements); }
};

class VertexMapTag : public ArrayTag<4>
{
public:
    VertexMapTag() : ArrayTag(kTagVertexMap) {}
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    float* GetWeights() const { return static_cast<float*>(m_elements); }
};

// A UVW coordinate packed into two words: the 2D form (w exactly 0; u and v
// as singles, v's low bit clear) or the 3D form (low bit of w1 set; 16-bit
// sign-and-mantissa per component, 5-bit exponents).
struct PackedUVW
{
    uint32_t w0 = 0;
    uint32_t w1 = 0;
};

PackedUVW PackUVW(const GeVector& uvw);
GeVector UnpackUVW(const PackedUVW& packed);
// The 16-bit packed real of older files: sign, scale index, magnitude.
double DecodePackedReal16(int16_t value);

class UVWTag : public ArrayTag<32>
{
public:
    UVWTag() : ArrayTag(kTagUVW) {}
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    bool Resize(int32_t n) { return ResizeElements(n); }
    // Four corners a, b, c, d per polygon.
    PackedUVW* GetCorners() const { return static_cast<PackedUVW*>(m_elements); }
    GeVector GetCorner(int32_t polygon, int32_t corner) const;
    void SetCorner(int32_t polygon, int32_t corner, const GeVector& uvw);
    int32_t GetSetting1000() const { return m_setting1000; }

private:
    int32_t m_setting1000 = 0;
};

class SelectionTag : public BaseTag
{
public:
    explicit SelectionTag(int32_t type) : BaseTag(type) {}
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    BaseSelect& GetSelection() { return m_selection; }

private:
    BaseSelect m_selection;
};

// Aspect tables of the texture tag: index 1..7 to ratio (0 otherwise), and
// a ratio to the first index within 0.001 of it (0 when none is).
double FilmAspectRatio(int32_t index);
int32_t FilmAspectIndex(double ratio);
double PixelAspectRatio(int32_t index);
int32_t PixelAspectIndex(double ratio);

} // namespace Tessarine::c4dfile
