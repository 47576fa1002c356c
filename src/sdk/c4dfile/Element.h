#pragma once

// The element framework: every item of a scene that is read from or written
// to a HyperFile is an element, a node of an intrusive list that reads the
// sub-chunks of its own chunk, writes them, copies itself and answers
// parameter queries. Host classes derive from these classes and override
// single virtual operations, so the order of the virtual operations below
// is part of the interface:
//
//   0 destructor, 1 IsInstanceOf, 2 Read, 3 IsRootList, 4 GetType, 5 Write,
//   6 CopyTo, 7 GetParameter, 8 SetParameter, 9 GetStoredLevel,
//   10 IsBaseList, 11 TestNodeBit, 12 ChangeNodeBit, 13 GetStoredType,
//   14 Remove, 15 Clone, then per class.
//
// Class data (NodeData) keeps 0..9 and continues with Init, ReadData,
// Execute and GetStoredType.

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/ParameterId.h"
#include "sdk/c4dfile/ToolList.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseDocument;
class BaseObject;
class BaseList2D;
class GeValue;
class HyperFile;
class RootList2D;
class TransArray;
class UniqueIDArray;

// Chunk ids of the element records.
enum : int32_t {
    kChunkElementRecord = 110050,
    kChunkUniqueIds = 110068,
    kChunkNodeRecord = 110069,
    kChunkRootList = 110100,
    kChunkShaders = 110131,
    kChunkTracks = 110417,
};

// Copy flags.
enum : int32_t {
    kCopyCallerTranslates = 0x01,
    kCopyNoChildShaders = 0x04,
    kCopyNoTracks = 0x08,
    kCopyNoBits = 0x10,
    kCopyNoPreview = 0x20,
    kCopyNoShaders = 0x80,
    kCopyNoGoal = 0x100,
};

// The application id that names an element's own GUID among its unique ids.
constexpr int32_t kUniqueIdGuid = 200000219;

class PrivateChunk : public GeTempPublicNode2D<PrivateChunk>
{
public:
    PrivateChunk() = default;
    ~PrivateChunk() override = default;

    virtual bool IsInstanceOf(int32_t type) const { return type == 0; }
    // Handles one chunk of the element's body; false: not this class's
    // chunk, the caller skips it.
    virtual bool Read(HyperFile* file, int32_t chunkId, int32_t level);
    virtual bool IsRootList() const { return false; }
    virtual int32_t GetType() const { return 0; }
    virtual void Write(HyperFile* file);
    virtual bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table);
    virtual bool GetParameter(const ParameterId& id, GeValue& out);
    virtual bool SetParameter(const ParameterId& id, const GeValue& value);
    virtual int32_t GetStoredLevel() const { return 0; }

    // Reads the element's body: with readStart the element's own chunk
    // header first. Element bodies nest at most kHyperFileMaxNesting deep.
    bool ReadObject(HyperFile* file, bool readStart);
    // CopyTo with a translation table of its own unless one is given or
    // the caller translates (flag 0x01).
    bool CopyWithTranslation(PrivateChunk* destination, int32_t flags, TransArray* table);
};

class GeListNode : public PrivateChunk
{
public:
    GeListNode();
    ~GeListNode() override;

    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;

    virtual bool IsBaseList() const { return false; }
    // Bits -4..-1 answer whole words 0..3; other negative bits report a
    // failure and answer 0.
    virtual int32_t TestNodeBit(int32_t bit) const;
    // Mode 1 sets, 2 clears, 3 toggles (bits 0xF0 of the mode ignored).
    virtual bool ChangeNodeBit(int32_t bit, int32_t mode);
    virtual int32_t GetStoredType() const { return GetType(); }
    // Unlinks the element from its list.
    virtual void Remove();
    virtual BaseList2D* Clone(int32_t flags, TransArray* table);

    GeAliasGoal& GetGoal() { return m_goal; }
    const GeAliasGoal& GetGoal() const { return m_goal; }
    uint32_t GetNodeBitWord(int32_t word) const { return (word >= 0 && word < 4) ? m_nbits[word] : 0; }

protected:
    // The node record (chunk 110069); a plain list node writes its goal
    // record here when one is due.
    void WriteNodeRecord(HyperFile* file);
    bool ReadNodeRecord(HyperFile* file, int32_t level);

    GeAliasGoal m_goal;
    uint32_t m_nbits[4] = {0, 0, 0, 0};

    friend class BaseList2D;
};

// A list of elements that belongs to an owner. Emptying or destroying it
// deletes every member.
class RootList2D : public PrivateChunk
{
public:
    RootList2D() = default;
    ~RootList2D() override;

    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    bool IsRootList() const override { return true; }
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;

    BaseList2D* GetFirst() const;
    BaseList2D* GetLast() const;
    // Links the element in last (unlinking it from any list first) and
    // makes this list its owner; true.
    bool InsertLast(BaseList2D* element);
    void FlushAll();
    void FreeAll() { FlushAll(); }
    int32_t GetCount() const { return m_list.CountMembers(); }
    bool IsEmpty() const { return m_list.IsEmpty(); }

    // A new member for a member id read from the file; null skips the
    // member's chunk. The base knows no member ids.
    virtual BaseList2D* AllocElement(int32_t type);

    void SetOwner(void* owner) { m_owner = owner; }
    void* GetOwner() const { return m_owner; }

protected:
    // Whether the list writes a record at all (the plain list does not).
    virtual bool WritesRecord() const { return false; }
    // The member id a member is written under.
    virtual int32_t MemberIdFor(const BaseList2D& member) const;
    // Whether an empty list writes an empty 110100 chunk.
    virtual bool WritesWhenEmpty() const { return true; }
    // Whether the list sets `owner` of the members it reads.
    virtual bool OwnsReadMembers() const { return true; }
    // Whether a member whose read failed is deleted instead of appended.
    virtual bool DropsFailedMembers() const { return false; }
    void WriteMembers(HyperFile* file);
    bool ReadListChunk(HyperFile* file, int32_t chunkId, int32_t level);

    GeTempPublicList2D<PrivateChunk> m_list;
    void* m_owner = nullptr;
    // Set while the list reads its own list chunk.
    bool m_readingList = false;
};

class RootShader : public RootList2D
{
public:
    BaseList2D* AllocElement(int32_t type) override;

protected:
    bool WritesRecord() const override { return true; }
    int32_t MemberIdFor(const BaseList2D&) const override { return 5707; }
};

class RootCTrack : public RootList2D
{
public:
    BaseList2D* AllocElement(int32_t type) override;

protected:
    bool WritesRecord() const override { return true; }
};

class RootCKey : public RootList2D
{
public:
    BaseList2D* AllocElement(int32_t type) override;

protected:
    bool WritesRecord() const override { return true; }
    int32_t MemberIdFor(const BaseList2D&) const override { return 5352; }
};

class BaseList2D : public GeListNode
{
public:
    BaseList2D();
    explicit BaseList2D(int32_t type);
    ~BaseList2D() override;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == m_type; }
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetType() const override { return m_type; }
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    bool IsBaseList() const override { return true; }
    void Remove() override;
    BaseList2D* Clone(int32_t flags, TransArray* table) override;

    bool GetBit(int32_t mask) const { return (m_bits & mask) != 0; }
    void SetBit(int32_t mask) { m_bits |= mask; }
    void ClearBit(int32_t mask) { m_bits &= ~mask; }
    void SetAllBits(int32_t value) { m_bits = value; }
    int32_t GetAllBits() const { return m_bits; }

    const GeString& GetName() const { return m_name; }
    void SetName(const GeString& name) { m_name = name; }
    GeContainer& GetDataContainer() { return m_data; }
    const GeContainer& GetDataContainer() const { return m_data; }
    GeContainer& GetAuxData() { return m_auxData; }
    void SetType(int32_t type) { m_type = type; }
    BaseList2D* GetNext() const;
    BaseList2D* GetPrev() const;
    BaseList2D* GetFirstTrack() const;
    BaseList2D* GetFirstShader() const;
    RootShader& GetShaders() { return m_shaders; }
    RootCTrack& GetTracks() { return m_tracks; }
    GeAliasLink& GetAuxLink() { return m_auxLink; }
    BaseList2D* GetAuxLinkTarget() const { return m_auxLink.GetLink(); }
    bool GetParameterById(int32_t id, GeValue& out);
    BaseList2D* GetLinkParameter(int32_t id) const;

    const uint8_t* GetGuid() const { return m_guid; }
    void SetGuid(const uint8_t guid[16]);
    BaseDocument* GetDocument() const { return m_document; }
    void SetDocument(BaseDocument* document) { m_document = document; }
    RootList2D* GetOwnerList() const { return m_owner; }
    void SetOwnerList(RootList2D* owner) { m_owner = owner; }

    // Unique ids: the GUID counts as entry 0 (application id 200000219).
    bool FindUniqueID(int32_t appId, const uint8_t*& bytes, int32_t& size);
    int32_t GetUniqueIDCount() const;
    bool GetUniqueIDByIndex(int32_t index, int32_t& appId, const uint8_t*& bytes, int32_t& size) const;
    // Adds or replaces the identity block of an application (not the GUID's
    // id); false when memory runs out or the id is reserved.
    bool AddUniqueID(int32_t appId, const void* bytes, int32_t size);
    UniqueIDArray* GetUniqueIDArray() const { return m_uniqueIds; }

protected:
    // Reads the element record (chunk 110050) and the unique ids (110068).
    bool ReadElementRecord(HyperFile* file, int32_t level);
    bool ReadUniqueIds(HyperFile* file);
    void WriteElementRecord(HyperFile* file);

    GeString m_name;
    GeAliasLink m_auxLink;
    uint8_t m_guid[16] = {};
    UniqueIDArray* m_uniqueIds = nullptr;
    GeContainer m_auxData;
    int32_t m_type = 0;
    RootShader m_shaders;
    int32_t m_bits = 0;
    BaseDocument* m_document = nullptr;
    RootCTrack m_tracks;
    GeContainer m_data;
    RootList2D* m_owner = nullptr;
};

class BaseList4D : public BaseList2D
{
public:
    using BaseList2D::BaseList2D;
    ~BaseList4D() override;

    void Remove() override;

    // The first child, or null.
    BaseList2D* GetFirstChild() const;
    RootList2D* GetChildren() const { return m_children; }
    // Gives the element a child list (the element owns it from then on,
    // deleting an earlier one).
    void SetChildren(RootList2D* children);

protected:
    RootList2D* m_children = nullptr;
};

// The class-specific data object of an object or plug-in tag.
class NodeData : public PrivateChunk
{
public:
    NodeData() = default;
    ~NodeData() override = default;

    // Fills the owner's `data` with the class defaults.
    virtual bool Init() { return true; }
    // The owner's class-data chunk (110064).
    virtual bool ReadData(HyperFile* file, int32_t chunkId, int32_t level);
    virtual bool Execute() { return false; }
    virtual int32_t GetStoredType() const { return 5154; }

    void SetNode(BaseList2D* node) { m_node = node; }
    BaseList2D* GetNode() const { return m_node; }

protected:
    BaseList2D* m_node = nullptr;
};

// The root lists whose members are written under their stored types; the
// object, layer, tag, material and render-settings lists write nothing at
// all when empty.
class RootElementList : public RootList2D
{
protected:
    bool WritesRecord() const override { return true; }
    int32_t MemberIdFor(const BaseList2D& member) const override { return member.GetStoredType(); }
    bool WritesWhenEmpty() const override { return false; }
};

// A list of objects. Its owner object is the object whose children or cache
// it holds (null for a document's own list).
class RootObject : public RootElementList
{
public:
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    // Maps the member id (5101 and 5137 splines, 1001091 polygon objects)
    // and asks the host's element factory.
    BaseList2D* AllocElement(int32_t type) override;

    BaseObject* GetOwnerObject() const { return m_ownerObject; }
    // Sets the typed owner and the list's plain owner.
    void SetOwnerObject(BaseObject* owner);
    BaseObject* GetFirstObject() const;

private:
    BaseObject* m_ownerObject = nullptr;
};

// Layers and render settings come from the host's factories.
class RootLayer : public RootElementList
{
public:
    // A layer from the host's layer factory for member id 100004801.
    BaseList2D* AllocElement(int32_t type) override;

protected:
    bool DropsFailedMembers() const override { return true; }
};

// The tags of an object (owner: the object); members come from the tag
// factory (Tags.h) and learn their object.
class RootTag : public RootElementList
{
public:
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    BaseList2D* AllocElement(int32_t type) override;
    // Links the tag in before every other one (unlinking it first).
    bool InsertFirst(BaseList2D* tag);
};

class RootRenderData : public RootElementList
{
public:
    // Render settings from the host's factory for member id 110304.
    BaseList2D* AllocElement(int32_t type) override;

protected:
    bool DropsFailedMembers() const override { return true; }
};

class RootMaterial : public RootElementList
{
public:
    // The library's material factory for ids 5703 and 5705.
    BaseList2D* AllocElement(int32_t type) override;

protected:
    bool OwnsReadMembers() const override { return false; }
    bool DropsFailedMembers() const override { return true; }
};

// The document's view panels and a panel's views (defined with the view
// classes). Their members keep a null owner; a member whose read fails is
// deleted and fails the list's read.
class RootViewPanel : public RootList2D
{
public:
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;

protected:
    bool WritesRecord() const override { return true; }
};

class RootBaseDraw : public RootList2D
{
public:
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;

protected:
    bool WritesRecord() const override { return true; }
    int32_t MemberIdFor(const BaseList2D&) const override { return 110305; }
};

class RootMultipass : public RootList2D
{
public:
    BaseList2D* AllocElement(int32_t type) override;

protected:
    bool WritesRecord() const override { return true; }
    int32_t MemberIdFor(const BaseList2D&) const override { return 300001048; }
};

class RootVideoPost : public RootList2D
{
public:
    BaseList2D* AllocElement(int32_t type) override;

protected:
    bool WritesRecord() const override { return true; }
    int32_t MemberIdFor(const BaseList2D&) const override { return 110066; }
};

// The generator of element GUIDs (the system's UUIDs by default); null
// brings the default back. Tests inject fixed GUIDs through it.
using GuidGenerator = void (*)(uint8_t guid[16]);
void SetGuidGenerator(GuidGenerator generator);

} // namespace Tessarine::c4dfile
