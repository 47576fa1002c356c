#pragma once
// Chunk-level helpers shared by the record conversions (SceneRecords3ds.cpp, MeshRecords3ds.cpp,
// KeyframerRecords3ds.cpp): database checks, child lookup, typed chunk creation, colour and percentage
// containers and name cutting. Not part of the toolkit's interface.

#include "sdk/fbx/3ds/ChunkData3ds.h"
#include "sdk/fbx/3ds/ChunkNames3ds.h"
#include "sdk/fbx/3ds/ChunkTree3ds.h"
#include "sdk/fbx/3ds/Database3ds.h"
#include "sdk/fbx/3ds/KeyframerData3ds.h"
#include "sdk/fbx/3ds/Records3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx::records3ds {

// Kinds a conversion accepts (bits 1 << kind).
constexpr uint32_t kMeshKinds = (1u << kDatabaseMesh3ds) | (1u << kDatabaseProject3ds);
constexpr uint32_t kMeshFileOnly = 1u << kDatabaseMesh3ds;
constexpr uint32_t kAllKinds = kMeshKinds | (1u << kDatabaseMaterials3ds);

// The root of the database when it exists (else code 5) and has one of the kinds (else code 6); null on error.
ChunkNode3ds* CheckedRoot(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t kinds);

// The first direct child of the node with the tag, or null.
ChunkNode3ds* ChildWithTag(const ChunkNode3ds* node, uint32_t tag);
// The first node with the tag in the subtree of node (node itself first), or null.
ChunkNode3ds* FindInTree(ChunkNode3ds* node, uint32_t tag);

// The mesh section of the root, made (in order) when missing and create is set; null when absent.
ChunkNode3ds* MeshSection(Toolkit3ds& tk, ChunkNode3ds* root, bool create);

// A new chunk with the tag inserted in order under the parent; null when stopped.
ChunkNode3ds* AddChunk(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag);
// A new chunk with the tag and a fresh record of its layout inserted in order under the parent; the record, or
// null when stopped or when the tag's layout is not T.
template <typename T>
T* AddChunkData(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag)
{
    ChunkNode3ds* node = AddChunk(tk, parent, tag);
    if (node == nullptr || Stopped3ds(tk)) {
        return nullptr;
    }
    return dynamic_cast<T*>(AllocChunkData3ds(tk, node));
}
// The parent's first child with the tag cleared and given a fresh record, or a new such child; its record.
template <typename T>
T* ReplaceChunkData(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag)
{
    ChunkNode3ds* node = nullptr;
    ReplaceOrAddChild3ds(tk, parent, tag, &node);
    if (node == nullptr || Stopped3ds(tk)) {
        return nullptr;
    }
    return dynamic_cast<T*>(AllocChunkData3ds(tk, node));
}
// The node's decoded record when it has layout T, else null. The record stays with the node.
template <typename T>
T* Data(Toolkit3ds& tk, ChunkNode3ds* node)
{
    return node != nullptr ? LoadChunkDataAs3ds<T>(tk, node) : nullptr;
}
// Drops the node's record again when it can be decoded anew from its file.
inline void Drop(Toolkit3ds& tk, ChunkNode3ds* node)
{
    if (node != nullptr) {
        DropReloadableData3ds(tk, node);
    }
}

// Adds a container of the tag holding a COLOR_F and a LIN_COLOR_F child, both the colour.
void AddFloatColorPair(Toolkit3ds& tk, ChunkNode3ds* container, const Ftk3dsColor& color);
// The colour of a COLOR_F or LIN_COLOR_F chunk.
bool ReadFloatColor(Toolkit3ds& tk, ChunkNode3ds* chunk, Ftk3dsColor& out);
// The colour of a 24-bit colour chunk, each byte times the scale.
bool ReadByteColor(Toolkit3ds& tk, ChunkNode3ds* chunk, float scale, Ftk3dsColor& out);
// A 24-bit colour chunk's record filled from the colour (components times 255, truncated, clamped to 0..255).
void FillByteColor(Color24Data3ds& data, const Ftk3dsColor& color);

// A text cut to at most max characters.
inline std::string Cut(const std::string& text, std::size_t max)
{
    return text.size() > max ? text.substr(0, max) : text;
}
// The text of a text chunk, cut to max characters ("" when the chunk has none).
std::string ChunkText(Toolkit3ds& tk, ChunkNode3ds* chunk, std::size_t max);

// A 0..1 fraction as a whole percentage: value × 100 truncated (round adds 0.5 first), kept within 16 bits.
int16_t Percent(float fraction, bool round);

// Named objects of the mesh section (from the object index), filtered by kind.
enum class ObjectKind { Mesh, AnyLight, Omnilight, Spotlight, Camera };
bool IsObjectOfKind(Toolkit3ds& tk, ChunkNode3ds* object, ObjectKind kind);
// The objects of the kind in index order, each with its index name.
struct NamedChunk {
    std::string name;
    ChunkNode3ds* chunk = nullptr;
};
std::vector<NamedChunk> ObjectsOfKind(Toolkit3ds& tk, Ftk3dsDatabase& db, ObjectKind kind);
// How many objects of the kind there are, and the one of the 0-based rank (null past the last); neither copies
// anything, so walking all objects by rank stays cheap.
uint32_t CountObjectsOfKind(Toolkit3ds& tk, Ftk3dsDatabase& db, ObjectKind kind);
ChunkNode3ds* NthObjectOfKind(Toolkit3ds& tk, Ftk3dsDatabase& db, ObjectKind kind, uint32_t rank);

// Replaces (same name) or adds the named object for a putter: returns the NAMED_OBJECT chunk carrying the name,
// with the extension section of a replaced object in extension; null on error.
ChunkNode3ds* PrepareNamedObject(Toolkit3ds& tk, Ftk3dsDatabase& db, ChunkNode3ds* root, const std::string& name,
                                 std::unique_ptr<ChunkNode3ds>& extension);
// Puts a kept extension section back under the chunk (nothing for none).
void RestoreExtension(Toolkit3ds& tk, ChunkNode3ds* parent, std::unique_ptr<ChunkNode3ds>& extension);

} // namespace Tessarine::fbx::records3ds
