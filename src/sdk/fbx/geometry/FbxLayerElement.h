#pragma once
// Layer elements: one kind of per-component data of a geometry (normals, UVs, colours, materials, smoothing,
// creases, holes, visibility, user data, textures). An element says which components its values belong to (the
// mapping mode), whether they are stored directly or reached through indices (the reference mode), and holds them
// in two typed arrays: the direct array of the kind's value type and the index array of 32-bit ints.
//
// Elements live on the SDK heap. They are owned by the layer container that registered them (SetOwner), not by
// the layers whose slots point at them; Release or the container's ClearLayers ends them.

#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

class FbxLayerChannelArray;
class FbxLayerContainer;
class FbxStream;

// Layer types: the slot of an element in a layer. 1..13 are the element kinds, 14..30 the texture channels (a UV
// element and a texture element per channel); type 6 is the diffuse channel's (14) UV element.
enum FbxLayerElementType : int32_t {
    kFbxLayerUnknown = 0,
    kFbxLayerNormal = 1,
    kFbxLayerBinormal = 2,
    kFbxLayerTangent = 3,
    kFbxLayerMaterial = 4,
    kFbxLayerPolygonGroup = 5,
    kFbxLayerUV = 6,
    kFbxLayerVertexColor = 7,
    kFbxLayerSmoothing = 8,
    kFbxLayerVertexCrease = 9,
    kFbxLayerEdgeCrease = 10,
    kFbxLayerHole = 11,
    kFbxLayerUserData = 12,
    kFbxLayerVisibility = 13,
    kFbxLayerTextureDiffuse = 14,
    kFbxLayerTextureDiffuseFactor = 15,
    kFbxLayerTextureEmissive = 16,
    kFbxLayerTextureEmissiveFactor = 17,
    kFbxLayerTextureAmbient = 18,
    kFbxLayerTextureAmbientFactor = 19,
    kFbxLayerTextureSpecular = 20,
    kFbxLayerTextureSpecularFactor = 21,
    kFbxLayerTextureShininess = 22,
    kFbxLayerTextureNormalMap = 23,
    kFbxLayerTextureBump = 24,
    kFbxLayerTextureTransparency = 25,
    kFbxLayerTextureTransparencyFactor = 26,
    kFbxLayerTextureReflection = 27,
    kFbxLayerTextureReflectionFactor = 28,
    kFbxLayerTextureDisplacement = 29,
    kFbxLayerTextureVectorDisplacement = 30,
};
inline constexpr int32_t kFbxLayerFirstChannel = 14;
inline constexpr int32_t kFbxLayerLastChannel = 30;
inline constexpr int32_t kFbxLayerChannelCount = kFbxLayerLastChannel - kFbxLayerFirstChannel + 1;
inline constexpr int32_t kFbxLayerTypeCount = kFbxLayerLastChannel + 1;
// True for the texture channels 14..30.
inline constexpr bool FbxIsLayerChannel(int32_t type)
{
    return type >= kFbxLayerFirstChannel && type <= kFbxLayerLastChannel;
}

// The name of a kind (types 1..13) or of a channel's UV element (14..30) in the files' layer tables; the
// texture-element name of a channel (14..30) with the texture flag. Null for other types.
const char* FbxLayerElementFileName(int32_t type, bool texture = false);
// The material-channel data type name of a texture channel ("Diffuse" .. "VectorDisplacement"); null outside
// 14..30.
const char* FbxLayerChannelTypeName(int32_t channel);

// The C++ class of an element, so typed look-ups can check what a slot holds.
enum class FbxLayerChannelClass : int32_t {
    Vec4d,
    Color,
    UV,
    Double,
    Int,
    Material,
    Bool,
    Texture,
    UserData,
};

class FbxLayerChannel {
public:
    enum MappingInformationType : int32_t {
        eNoMappingInformation = 0,
        eByVertice = 1,
        eByPolygonVertex = 2,
        eByPolygon = 3,
        eByEdge = 4,
        eAllSame = 5,
    };
    enum ReferenceInformationType : int32_t {
        eDirect = 0,
        eIndex = 1,
        eIndexToDirect = 2,
    };

    FbxLayerChannel(const FbxLayerChannel&) = delete;
    FbxLayerChannel& operator=(const FbxLayerChannel&) = delete;

    // On the SDK heap; a failed allocation makes the new-expression answer null.
    static void* operator new(std::size_t size) noexcept { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    // --- virtual operations, in slot order ---
    // Clears both arrays; true when either array reports success afterwards (true without arrays).
    virtual bool ClearArrays();
    virtual ~FbxLayerChannel();
    // Leaves the old owner's element list, takes the new owner and joins its list.
    virtual void SetOwner(FbxLayerContainer* owner, int32_t nodeIndex = 0);
    // Bytes of the element's data in the content format (0 without arrays).
    virtual int64_t ContentSize() const;
    // Direct count and values, index count and values, mapping, reference, name length and name; false on the
    // first incomplete transfer.
    virtual bool WriteContent(FbxStream* stream) const;
    // The same format. Counts are checked against the bytes the stream still holds before anything is sized:
    // a count larger than that fails with nothing allocated.
    virtual bool ReadContent(FbxStream* stream);
    // Creates the direct array (the data type's base type) and the index array (ints); false when either
    // cannot be made.
    virtual bool AllocateArrays();

    // --- common state ---
    MappingInformationType GetMappingMode() const { return mMappingMode; }
    void SetMappingMode(MappingInformationType mode) { mMappingMode = mode; }
    ReferenceInformationType GetReferenceMode() const { return mReferenceMode; }
    void SetReferenceMode(ReferenceInformationType mode) { mReferenceMode = mode; }
    const char* GetName() const { return mName.GetChars(); }
    const FbxText& GetNameText() const { return mName; }
    void SetName(const char* name) { mName = name; }
    const FbxValueType& GetDataType() const { return mDataType; }
    void SetDataType(const FbxValueType& type) { mDataType = type; }
    FbxLayerContainer* GetOwner() const { return mOwner; }
    int32_t GetRefCount() const { return mRefCount; }
    void IncRefCount() { ++mRefCount; }
    FbxLayerChannelClass GetChannelClass() const { return mClass; }
    // The base type code of the direct array's values (15, 13, 12, 10, 20 or 9).
    int32_t GetValueType() const { return mValueType; }

    // Null before AllocateArrays.
    FbxLayerChannelArray* GetDirectArray() const { return mDirect; }
    FbxLayerChannelArray* GetIndexArray() const { return mIndex; }

    // Leaves the owner's element list; the reference count drops by one (not below 0) and at 0 the element is
    // destroyed. The element must not be used after a Release that ended it.
    void Release();

    // Copies the direct array when the other's reference mode is Direct or IndexToDirect, the index array when it
    // is Index or IndexToDirect, then the two modes. Name, data type and owner stay. False for another class or
    // when this element has no arrays.
    bool CopyFrom(const FbxLayerChannel& other);

    // Turns a "ByPolygon" element into a "ByPolygonVertex" one by repeating each polygon's index once per vertex
    // of that polygon of the owning mesh. 0 for a null element or index array or an owner that is not a mesh,
    // -1 for a Direct element or another current mode, 1 when done or when nothing is to do.
    static int32_t RemapByPolygonToByPolygonVertex(FbxLayerChannel* element, MappingInformationType newMode,
                                                   FbxLayerChannelArray* indexArray);

protected:
    FbxLayerChannel(FbxLayerChannelClass channelClass, int32_t valueType);
    void FreeArrays();
    // Reads the direct values of the content into the direct array (the user-data kind keeps its own fields).
    virtual bool ReadDirectValues(FbxStream* stream, int32_t count);

    MappingInformationType mMappingMode = eNoMappingInformation;
    ReferenceInformationType mReferenceMode = eDirect;
    FbxText mName;
    FbxValueType mDataType;
    FbxLayerContainer* mOwner = nullptr;
    int32_t mRefCount = 0;
    FbxLayerChannelArray* mDirect = nullptr;
    FbxLayerChannelArray* mIndex = nullptr;
    FbxLayerChannelClass mClass;
    int32_t mValueType;

private:
    friend class FbxLayerContainer;
    // The container's end of an element: arrays cleared, one reference dropped, destroyed at 0 (owner forgotten).
    static void ReleaseFromContainer(FbxLayerChannel* element);
};

// Normals, binormals and tangents: FbxVec4d values (base type 15).
class FbxVec4dChannel : public FbxLayerChannel {
public:
    FbxVec4dChannel() : FbxLayerChannel(FbxLayerChannelClass::Vec4d, 15) {}
};

// Vertex colours: FbxRgbaValue values (base type 15).
class FbxColorChannel : public FbxLayerChannel {
public:
    FbxColorChannel() : FbxLayerChannel(FbxLayerChannelClass::Color, 15) {}
};

// UVs: FbxVec2d values (base type 13).
class FbxUVChannel : public FbxLayerChannel {
public:
    FbxUVChannel() : FbxLayerChannel(FbxLayerChannelClass::UV, 13) {}
    // A new UV element registered with the owner; null when allocation fails.
    static FbxUVChannel* Create(FbxLayerContainer* owner, const char* name);
};

// Vertex and edge creases: doubles (base type 12).
class FbxDoubleChannel : public FbxLayerChannel {
public:
    FbxDoubleChannel() : FbxLayerChannel(FbxLayerChannelClass::Double, 12) {}
};

// Polygon groups and smoothing: 32-bit ints (base type 10).
class FbxIntChannel : public FbxLayerChannel {
public:
    FbxIntChannel() : FbxLayerChannel(FbxLayerChannelClass::Int, 10) {}
};

// Holes and visibility: booleans (base type 9).
class FbxBoolChannel : public FbxLayerChannel {
public:
    FbxBoolChannel() : FbxLayerChannel(FbxLayerChannelClass::Bool, 9) {}
};

// Materials: material object pointers (base type 20). The direct array's storage follows the materials
// connected to the owner's node of the element's node index.
class FbxMaterialChannel : public FbxLayerChannel {
public:
    FbxMaterialChannel() : FbxLayerChannel(FbxLayerChannelClass::Material, 20) {}
    void SetOwner(FbxLayerContainer* owner, int32_t nodeIndex = 0) override;
    bool AllocateArrays() override;
    // SetOwner with the current owner and the new node index.
    virtual void SetNodeIndex(int32_t nodeIndex);
    int32_t GetNodeIndex() const { return mNodeIndex; }

private:
    int32_t mNodeIndex = 0;
};

// Textures of one channel: texture object pointers (base type 20), with a blend mode and an alpha. Starts in
// "IndexToDirect" reference mode.
class FbxTextureChannel : public FbxLayerChannel {
public:
    FbxTextureChannel() : FbxLayerChannel(FbxLayerChannelClass::Texture, 20) { mReferenceMode = eIndexToDirect; }
    int64_t ContentSize() const override;

    int32_t GetBlendMode() const { return mBlendMode; }
    void SetBlendMode(int32_t mode) { mBlendMode = mode; }
    double GetAlpha() const { return mAlpha; }
    void SetAlpha(double alpha) { mAlpha = alpha; }
    // CopyFrom plus the blend mode and the alpha.
    bool CopyTextureFrom(const FbxTextureChannel& other);

private:
    int32_t mBlendMode = 0;
    double mAlpha = 1.0;
};

// User data: one field array per field (base types 9, 10, 11 and 12 get one, other types none), held as
// pointers in the direct array; field names and data types beside them.
class FbxUserDataChannel : public FbxLayerChannel {
public:
    FbxUserDataChannel() : FbxLayerChannel(FbxLayerChannelClass::UserData, 20) {}
    ~FbxUserDataChannel() override;
    // Destroys the field arrays, names and data types as well; true.
    bool ClearArrays() override;
    int64_t ContentSize() const override;
    // The direct array plus one field array per field of a supported type.
    bool AllocateArrays() override;

    int32_t GetId() const { return mId; }
    int32_t GetFieldCount() const { return mFieldTypes.GetCount(); }
    // Null / invalid / null outside the fields.
    const char* GetFieldName(int32_t field) const;
    FbxValueType GetFieldType(int32_t field) const;
    FbxLayerChannelArray* GetFieldArray(int32_t field) const;
    // The number of values in the field's array; -1 outside the fields or for a field whose base type is not bool,
    // int, float or double (9 to 12). The writers bound their reads of a field by it.
    int32_t GetColumnValueCount(int32_t field) const;
    // Sets every field array's count (fields without an array are skipped).
    void ResizeAllFields(int32_t count);

private:
    friend FbxUserDataChannel* CreateUserDataChannel(FbxLayerContainer*, const char*, int32_t, const FbxValueType*,
                                                     const char* const*, int32_t);
    friend FbxUserDataChannel* CloneUserDataChannel(FbxLayerContainer*, const FbxUserDataChannel&);
    void DestroyFields();
    bool ReadDirectValues(FbxStream* stream, int32_t count) override;

    int32_t mId = 0;
    FbxDynArray<FbxValueType> mFieldTypes;
    FbxDynArray<FbxText*> mFieldNames;
};

// Bytes the stream still holds after its position; -1 when it cannot tell (it does not seek).
int64_t FbxStreamBytesLeft(FbxStream* stream);
// Reads `size` bytes of counted data into `out`. Fails at once, with nothing allocated, when the size is negative or
// larger than the bytes the stream still holds; a stream that cannot tell is read in bounded chunks, so memory
// follows the bytes that actually arrive. False on a short read.
bool FbxReadCountedBytes(FbxStream* stream, int64_t size, std::vector<uint8_t>& out);

// Creation functions, one per kind: a new element with the name (null counts as ""), the kind's data type and
// its arrays, registered with the owner (which may be null) at node index 0; null when allocation fails.
FbxVec4dChannel* CreateNormalChannel(FbxLayerContainer* owner, const char* name);
FbxVec4dChannel* CreateBinormalChannel(FbxLayerContainer* owner, const char* name);
FbxVec4dChannel* CreateTangentChannel(FbxLayerContainer* owner, const char* name);
FbxMaterialChannel* CreateMaterialChannel(FbxLayerContainer* owner, const char* name);
FbxIntChannel* CreatePolygonGroupChannel(FbxLayerContainer* owner, const char* name);
FbxColorChannel* CreateVertexColorChannel(FbxLayerContainer* owner, const char* name);
FbxIntChannel* CreateSmoothingChannel(FbxLayerContainer* owner, const char* name);
// Vertex and edge creases alike.
FbxDoubleChannel* CreateCreaseChannel(FbxLayerContainer* owner, const char* name);
FbxBoolChannel* CreateHoleChannel(FbxLayerContainer* owner, const char* name);
FbxBoolChannel* CreateVisibilityChannel(FbxLayerContainer* owner, const char* name);
// Data type "LayerElementTexture".
FbxTextureChannel* CreateTextureChannel(FbxLayerContainer* owner, const char* name);
// Fields from parallel lists of data types and names (count entries each; null names count as "").
FbxUserDataChannel* CreateUserDataChannel(FbxLayerContainer* owner, const char* name, int32_t id,
                                          const FbxValueType* fieldTypes, const char* const* fieldNames,
                                          int32_t fieldCount);
// A copy of the source's id, fields, field values, modes and (for Index / IndexToDirect) indices, with the empty
// name, registered with the owner.
FbxUserDataChannel* CloneUserDataChannel(FbxLayerContainer* owner, const FbxUserDataChannel& source);

// A new element of a layer type (1..30; 14..30 give a UV element, or a texture element with the texture flag),
// with the empty name, registered with the owner; null for type 12 (user data needs its fields) and other types.
FbxLayerChannel* CreateLayerChannelOfType(FbxLayerContainer* owner, int32_t type, bool texture, const char* name);

} // namespace Tessarine::fbx
