#pragma once
// The 3DS chunk tree in memory: one ChunkNode3ds per chunk, mirroring the nesting of the file. A node remembers
// the file it was read from and its position there, so its own data (the bytes between its header and its first
// sub-chunk) is decoded only when asked for and can be dropped and decoded again while that file is open.
//
// Nodes own their first child and their next sibling. Children are kept in the canonical order of the format
// (descending ChunkOrderRank3ds) when inserted with InsertChildInOrder3ds; chunks read from a file keep the
// file's order.

#include "sdk/fbx/3ds/Toolkit3ds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

// The decoded own data of one chunk. Each tag's record derives from it (ChunkData3ds.h).
struct ChunkDataRecord3ds {
    virtual ~ChunkDataRecord3ds() = default;
};

struct ChunkNode3ds {
    ChunkNode3ds() = default;
    // Frees children and following siblings without recursing along sibling chains.
    ~ChunkNode3ds();
    ChunkNode3ds(const ChunkNode3ds&) = delete;
    ChunkNode3ds& operator=(const ChunkNode3ds&) = delete;

    uint32_t tag = 0;
    uint32_t length = 0;
    uint32_t position = 0;
    std::unique_ptr<ChunkDataRecord3ds> data;
    std::unique_ptr<ChunkNode3ds> next;
    std::unique_ptr<ChunkNode3ds> children;
    uint8_t readFile = kNoFile3ds;
    uint8_t writeFile = kNoFile3ds;
};
using Ftk3dsChunk = ChunkNode3ds;

// A list of owned texts: count in use, capacity slots (unused slots empty).
struct TextList3ds {
    uint32_t count = 0;
    uint32_t capacity = 0;
    std::vector<std::string> texts;
};
using Ftk3dsNameList = TextList3ds;

struct NameIndexPair3ds {
    std::string name;
    ChunkNode3ds* chunk = nullptr;
};

// Names with the chunks they name (the chunks are not owned).
struct NameIndex3ds {
    uint32_t count = 0;
    std::vector<NameIndexPair3ds> pairs;
};
using Ftk3dsNameIndex = NameIndex3ds;

// ---- Creation and deletion ---------------------------------------------------------------------------------

// A fresh node (tag 0, no links, file indexes 255) stored in out and returned; a null out is ERR_INVALID_ARG.
ChunkNode3ds* NewChunkNode3ds(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* out);
ChunkNode3ds* NewTaggedChunk3ds(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* out, uint32_t tag);
// A fresh node with the tag and the data record made for it (null for tags without one); returns the record.
ChunkDataRecord3ds* NewChunkWithData3ds(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* out, uint32_t tag);
// Frees the node, its data, its descendants and its following siblings; nulls the pointer.
void DeleteChunkChain3ds(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* node);
void DeleteChunkChainBackward3ds(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* node);
// Frees children and data; tag, length and position 0, file indexes 255; the node keeps its place.
void ResetChunk3ds(Toolkit3ds& tk, ChunkNode3ds* node);

// ---- Search and insertion ----------------------------------------------------------------------------------

// Depth-first, the root first; the root's siblings are not visited. The node (or null) goes to out and is
// returned; a null out is ERR_INVALID_ARG.
ChunkNode3ds* SearchChunk3ds(Toolkit3ds& tk, ChunkNode3ds* root, uint32_t tag, ChunkNode3ds** out);
// The first of first and its following siblings with the tag.
ChunkNode3ds* SearchSiblings3ds(Toolkit3ds& tk, ChunkNode3ds* first, uint32_t tag, ChunkNode3ds** out);
// Puts the child last among the parent's children; returns it.
ChunkNode3ds* AppendChild3ds(Toolkit3ds& tk, ChunkNode3ds* parent, std::unique_ptr<ChunkNode3ds> child);
// Puts the child before the parent's first child of lower rank (after those of equal rank); returns it.
ChunkNode3ds* InsertChildInOrder3ds(Toolkit3ds& tk, ChunkNode3ds* parent, std::unique_ptr<ChunkNode3ds> child);
// Resets and re-tags the parent's first child with the tag, or makes and inserts one; stored in out, returned.
ChunkNode3ds* ReplaceOrAddChild3ds(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag, ChunkNode3ds** out);
// The tag's place in the canonical child order (higher ranks come first).
int ChunkOrderRank3ds(uint32_t tag);

// ---- Copy and data residency -------------------------------------------------------------------------------

// Deep copy of the source and its descendants (not its siblings). Data of a node made in memory is duplicated;
// data of a node read from a file moves to the copy.
ChunkNode3ds* CloneChunk3ds(Toolkit3ds& tk, ChunkNode3ds* source, std::unique_ptr<ChunkNode3ds>* out);
// Decodes the data of the node and its descendants and detaches them from their file (file indexes 255).
void LoadTreeData3ds(Toolkit3ds& tk, ChunkNode3ds* node);
// Frees the node's data when it can be read again from its open file.
void DropReloadableData3ds(Toolkit3ds& tk, ChunkNode3ds* node);
// Sum of the chunk's little-endian 16-bit words as stored in its read file (an odd last byte is a word).
uint32_t SumChunkWords3ds(Toolkit3ds& tk, ChunkNode3ds* node);
// With the current file at the node's own data, moves it to where the node's sub-chunks begin.
void SkipToChildren3ds(Toolkit3ds& tk, ChunkNode3ds* node);
// The length of the node's own data before its first sub-chunk as SkipToChildren3ds steps over it, read from the
// current file positioned at the own data (the file ends after it). False when the own data cannot be measured.
bool OwnDataLength3ds(Toolkit3ds& tk, const ChunkNode3ds& node, uint32_t& length);

// ---- Owned containers --------------------------------------------------------------------------------------

void NewTextList3ds(Toolkit3ds& tk, std::unique_ptr<TextList3ds>* list, uint32_t count);
void AppendTextList3ds(Toolkit3ds& tk, std::unique_ptr<TextList3ds>* list, const char* text);
void DeleteTextList3ds(Toolkit3ds& tk, std::unique_ptr<TextList3ds>* list);
void NewNameIndex3ds(Toolkit3ds& tk, std::unique_ptr<NameIndex3ds>* index, uint32_t count);
void DeleteNameIndex3ds(Toolkit3ds& tk, std::unique_ptr<NameIndex3ds>* index);

// ---- The same operations under the names the record conversions use -------------------------------------

inline ChunkNode3ds* Ftk3dsNewChunk(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* out)
{
    return NewChunkNode3ds(tk, out);
}
inline ChunkNode3ds* Ftk3dsNewChunkWithTag(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* out, uint32_t tag)
{
    return NewTaggedChunk3ds(tk, out, tag);
}
inline ChunkDataRecord3ds* Ftk3dsNewChunkWithPayload(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* out,
                                                     uint32_t tag)
{
    return NewChunkWithData3ds(tk, out, tag);
}
inline void Ftk3dsFreeChunk(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* node) { DeleteChunkChain3ds(tk, node); }
inline void Ftk3dsClearChunk(Toolkit3ds& tk, ChunkNode3ds* node) { ResetChunk3ds(tk, node); }
inline ChunkNode3ds* Ftk3dsFindChunk(Toolkit3ds& tk, ChunkNode3ds* chunk, uint32_t tag, ChunkNode3ds** out)
{
    return SearchChunk3ds(tk, chunk, tag, out);
}
inline ChunkNode3ds* Ftk3dsFindSibling(Toolkit3ds& tk, ChunkNode3ds* chunk, uint32_t tag, ChunkNode3ds** out)
{
    return SearchSiblings3ds(tk, chunk, tag, out);
}
inline ChunkNode3ds* Ftk3dsAppendChild(Toolkit3ds& tk, ChunkNode3ds* parent, std::unique_ptr<ChunkNode3ds> child)
{
    return AppendChild3ds(tk, parent, std::move(child));
}
inline ChunkNode3ds* Ftk3dsInsertChild(Toolkit3ds& tk, ChunkNode3ds* parent, std::unique_ptr<ChunkNode3ds> child)
{
    return InsertChildInOrder3ds(tk, parent, std::move(child));
}
inline ChunkNode3ds* Ftk3dsReplaceChild(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag, ChunkNode3ds** out)
{
    return ReplaceOrAddChild3ds(tk, parent, tag, out);
}
inline ChunkNode3ds* Ftk3dsCopyChunk(Toolkit3ds& tk, ChunkNode3ds* chunk, std::unique_ptr<ChunkNode3ds>* out)
{
    return CloneChunk3ds(tk, chunk, out);
}
inline void Ftk3dsReadAllPayloads(Toolkit3ds& tk, ChunkNode3ds* chunk) { LoadTreeData3ds(tk, chunk); }
inline void Ftk3dsReleaseFilePayload(Toolkit3ds& tk, ChunkNode3ds* chunk) { DropReloadableData3ds(tk, chunk); }
inline void Ftk3dsSkipChunkData(Toolkit3ds& tk, ChunkNode3ds* chunk) { SkipToChildren3ds(tk, chunk); }
inline void Ftk3dsCreateNameList(Toolkit3ds& tk, std::unique_ptr<TextList3ds>* list, uint32_t count)
{
    NewTextList3ds(tk, list, count);
}
inline void Ftk3dsReleaseNameList(Toolkit3ds& tk, std::unique_ptr<TextList3ds>* list) { DeleteTextList3ds(tk, list); }
inline void Ftk3dsAppendName(Toolkit3ds& tk, std::unique_ptr<TextList3ds>* list, const char* text)
{
    AppendTextList3ds(tk, list, text);
}
inline void Ftk3dsCreateNameIndex(Toolkit3ds& tk, std::unique_ptr<NameIndex3ds>* index, uint32_t count)
{
    NewNameIndex3ds(tk, index, count);
}
inline void Ftk3dsReleaseNameIndex(Toolkit3ds& tk, std::unique_ptr<NameIndex3ds>* index)
{
    DeleteNameIndex3ds(tk, index);
}
// Makes a node with the tag, inserts it in order under the parent and returns it.
ChunkNode3ds* Ftk3dsAddChild(Toolkit3ds& tk, uint32_t tag, ChunkNode3ds* parent);
// Reads a chunk header from the current file into the chunk's tag and length.
void Ftk3dsReadChunkHeader(Toolkit3ds& tk, ChunkNode3ds* chunk);

} // namespace Tessarine::fbx
