#pragma once
// Test helper: element records through in-memory HyperFiles, and a small
// element class with its list.

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace C4DElementTest
{

using namespace Tessarine::c4dfile;
using Bytes = std::vector<uint8_t>;

// The bytes a writer function puts into a fresh scene file (empty when
// the file recorded an error).
inline Bytes WriteFile(const std::function<void(HyperFile&)>& body)
{
    MemoryBlock block;
    Bytes bytes;
    bool ok = false;
    {
        HyperFile file;
        if (file.OpenMemoryWrite(kHyperFileSceneIdent, block)) {
            body(file);
            ok = file.GetError() == 0;
            file.Close();
        }
    }
    if (ok) bytes = GetMemoryBlockBytes(block);
    ReleaseMemoryBlock(block);
    return ok ? bytes : Bytes();
}

// Opens bytes for reading as a file of the given version.
inline bool OpenRead(HyperFile& file, const Bytes& bytes, int32_t version = kHyperFileWriteVersion)
{
    if (!file.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size()))) return false;
    file.SetFileVersion(version);
    return true;
}

// The bytes after the file header (the header's length is that of an
// empty file).
inline Bytes Body(const Bytes& bytes)
{
    static const size_t header = WriteFile([](HyperFile&) {}).size();
    return bytes.size() >= header ? Bytes(bytes.begin() + long(header), bytes.end()) : Bytes();
}

// Fixed GUIDs: 0x10, 0x11, ... in the first byte, per element made.
inline uint8_t g_nextGuid = 0x10;
inline void FixedGuid(uint8_t guid[16])
{
    std::memset(guid, 0, 16);
    guid[0] = g_nextGuid++;
    guid[15] = 0xEE;
}

constexpr int32_t kThingType = 4242;

class Thing : public BaseList4D
{
public:
    Thing() : BaseList4D(kThingType) {}
    BaseList2D* Clone(int32_t flags, TransArray* table) override
    {
        auto* copy = new Thing;
        if (!CopyWithTranslation(copy, flags, table)) {
            delete copy;
            return nullptr;
        }
        return copy;
    }
    // Reads and writes one extra chunk of its own after the common records,
    // and its children in chunk 4301.
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    bool ReadLinks(HyperFile* file)
    {
        for (int32_t i = 0; i < 2; ++i) {
            if (!links[i].ReadRecord(*file)) return false;
        }
        file->SkipToChunkEnd();
        return true;
    }
    void Write(HyperFile* file) override
    {
        BaseList4D::Write(file);
        file->WriteChunkStart(4300, 0);
        for (const GeAliasLink& link : links) link.WriteRecord(*file);
        file->WriteChunkEnd();
        if (m_children != nullptr) {
            file->WriteChunkStart(4301, 0);
            m_children->Write(file);
            file->WriteChunkEnd();
        }
    }
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override
    {
        auto* thing = dynamic_cast<Thing*>(destination);
        if (thing == nullptr || !BaseList4D::CopyTo(destination, flags, table)) return false;
        for (int32_t i = 0; i < 2; ++i) links[i].CopyTo(thing->links[i], table);
        return true;
    }
    GeAliasLink links[2];
};

class ThingList : public RootObject
{
public:
    BaseList2D* AllocElement(int32_t type) override { return type == kThingType ? new Thing : nullptr; }
};

inline bool Thing::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList4D::Read(file, chunkId, level)) return true;
    if (chunkId == 4300) return ReadLinks(file);
    if (chunkId != 4301) return false;
    if (m_children == nullptr) SetChildren(new ThingList);
    m_children->ReadObject(file, false);
    return true;
}

// Writes a list (or element) as the body of one chunk, as a document holds it.
inline Bytes WriteInChunk(PrivateChunk& chunk, int32_t id = 1000)
{
    return WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(id, 0);
        chunk.Write(&file);
        file.WriteChunkEnd();
    });
}

// Reads a chunk written by WriteInChunk into `chunk`; the file's error.
inline int32_t ReadFromChunk(PrivateChunk& chunk, const Bytes& bytes, int32_t version = kHyperFileWriteVersion)
{
    HyperFile file;
    if (!OpenRead(file, bytes, version)) return file.GetError() != 0 ? file.GetError() : -1;
    chunk.ReadObject(&file, true);
    return file.GetError();
}

inline Thing* NthThing(const RootList2D& list, int n)
{
    BaseList2D* element = list.GetFirst();
    while (element != nullptr && n-- > 0) element = element->GetNext();
    return static_cast<Thing*>(element);
}

} // namespace C4DElementTest
