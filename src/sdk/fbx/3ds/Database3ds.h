#pragma once
// The 3DS chunk database: a chunk tree under one root, loaded from a file or from memory (headers only; the data
// of each chunk is decoded on first use) and saved to a file, with name indexes of the named objects, materials
// and keyframer nodes, and the generic copy and delete of objects and nodes.
//
// Loading checks every chunk before it is used: a length below the 6 header bytes or one that runs past the
// enclosing chunk (or the file) is ERR_INVALID_CHUNK, and chunks nest at most kMaxChunkDepth3ds deep. Nothing is
// allocated from a length read in the file before that check.
//
// Kinds of database, from the root tag: 1 mesh file (M3DMAGIC), 2 project (CMAGIC), 3 material library
// (MLIBMAGIC), 0 anything else or no root.

#include "sdk/fbx/3ds/ChunkTree3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"

#include <cstdint>
#include <memory>

namespace Tessarine::fbx {

// Deepest chunk nesting a file may have (the format itself nests about eight deep).
constexpr int kMaxChunkDepth3ds = 64;

struct Ftk3dsDatabase {
    std::unique_ptr<ChunkNode3ds> root;
    uint8_t objectsDirty = 1;
    uint8_t materialsDirty = 1;
    uint8_t nodesDirty = 1;
    std::unique_ptr<NameIndex3ds> objectIndex;
    std::unique_ptr<NameIndex3ds> materialIndex;
    std::unique_ptr<NameIndex3ds> nodeIndex;
};
using Database3ds = Ftk3dsDatabase;

enum DatabaseKind3ds : int32_t {
    kDatabaseNone3ds = 0,
    kDatabaseMesh3ds = 1,
    kDatabaseProject3ds = 2,
    kDatabaseMaterials3ds = 3
};

// ---- Databases -------------------------------------------------------------------------------------------------

// Allocates the database when null, otherwise empties it; all indexes dirty.
void Ftk3dsInitDatabase(Toolkit3ds& tk, std::unique_ptr<Ftk3dsDatabase>* database);
// Frees the tree, the indexes and the record; nulls the pointer.
void Ftk3dsReleaseDatabase(Toolkit3ds& tk, std::unique_ptr<Ftk3dsDatabase>* database);
// A new root of the kind (1, 2, 3; any other kind leaves tag 0) stamped with release 2.
void Ftk3dsCreateDatabase(Toolkit3ds& tk, Ftk3dsDatabase* database, int32_t kind);
// Reads the chunk headers of the file into the database (replacing its tree). A root tag other than the three
// magics is kept without children (kind 0). Failures end in ERR_CREATING_DATABASE.
void Ftk3dsLoadDatabase(Toolkit3ds& tk, Ftk3dsFile* file, Ftk3dsDatabase* database);
// Stamps release 2 and writes the tree into a file opened for writing. Failures end in ERR_WRITING_DATABASE.
void Ftk3dsSaveDatabase(Toolkit3ds& tk, Ftk3dsFile* file, Ftk3dsDatabase* database);
int32_t Ftk3dsDatabaseType(const Ftk3dsDatabase* database);
// The target's tree becomes a deep copy of the source's.
void Ftk3dsCopyDatabase(Toolkit3ds& tk, Ftk3dsDatabase* source, Ftk3dsDatabase* target);
// Decodes every chunk's data and detaches the tree from its files.
void Ftk3dsReadWholeDatabase(Toolkit3ds& tk, Ftk3dsDatabase* database);

inline int32_t GetDatabaseKind3ds(const Database3ds* database) { return Ftk3dsDatabaseType(database); }

// ---- Chunk tree reading and writing ----------------------------------------------------------------------------

// Reads the sub-chunk headers of a chunk whose header was read (position, length, read file set), recursively.
void Ftk3dsReadChunkChildren(Toolkit3ds& tk, ChunkNode3ds* chunk);
// The same for an extension entry: only the extension tags are kept.
void Ftk3dsReadXdataChildren(Toolkit3ds& tk, ChunkNode3ds* chunk);
// Writes the chunk, its data and its children into the file of that index; cleared and PARENT_NAME chunks are
// skipped with their subtree. A length that changed is patched in place.
void Ftk3dsWriteChunkTree(Toolkit3ds& tk, ChunkNode3ds* chunk, uint8_t fileIndex);

// ---- Indexes and lookup ----------------------------------------------------------------------------------------

void Ftk3dsUpdateObjectList(Toolkit3ds& tk, Ftk3dsDatabase* database);
// The NAMED_OBJECT chunk of that name (the first in file order), or null.
ChunkNode3ds* Ftk3dsFindNamedObject(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name,
                                    ChunkNode3ds** out);
void Ftk3dsMarkObjectsDirty(Ftk3dsDatabase* database);
void Ftk3dsUpdateMaterialList(Toolkit3ds& tk, Ftk3dsDatabase* database);
// The MAT_ENTRY chunk of that name, or null.
ChunkNode3ds* Ftk3dsFindMaterial(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name, ChunkNode3ds** out);
ChunkNode3ds* Ftk3dsMaterialByIndex(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t index);
void Ftk3dsMarkMaterialsDirty(Ftk3dsDatabase* database);
void Ftk3dsUpdateNodeList(Toolkit3ds& tk, Ftk3dsDatabase* database);
// The keyframer node of that tag and (composed) name, or null.
ChunkNode3ds* Ftk3dsFindNode(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name, uint32_t tag);
// The keyframer node of 0-based rank index among those with the tag, or null.
ChunkNode3ds* Ftk3dsNthNode(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t index, uint32_t tag);
void Ftk3dsMarkNodesDirty(Ftk3dsDatabase* database);
// The NAMED_OBJECT of rank index among the objects whose subtree holds the tag (DL_SPOTLIGHT: only inside the
// object's N_DIRECT_LIGHT), or null.
ChunkNode3ds* Ftk3dsFindNthObjectOfKind(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t tag, uint32_t index);
// The number of named objects whose subtree holds the tag, counted as Ftk3dsFindNthObjectOfKind counts them.
uint32_t Ftk3dsCountObjectsOfKind(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t tag);

inline void RefreshNameIndex3ds(Toolkit3ds& tk, Database3ds* database) { Ftk3dsUpdateNodeList(tk, database); }
inline ChunkNode3ds* FindNamedObject3ds(Toolkit3ds& tk, Database3ds* database, const char* name, uint32_t tag)
{
    return Ftk3dsFindNode(tk, database, name, tag);
}
// The keyframer node with that name and tag stored in out (null when none).
ChunkNode3ds* Ftk3dsFindNodeChunk(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name, uint32_t tag,
                                  ChunkNode3ds** out);
// The KFDATA child of the root, created and inserted when missing.
ChunkNode3ds* Ftk3dsKeyframerSection(Toolkit3ds& tk, Ftk3dsDatabase* database, ChunkNode3ds** out);

// ---- Generic editing -------------------------------------------------------------------------------------------

void Ftk3dsDeleteObjectByIndex(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t tag, uint32_t index);
void Ftk3dsDeleteObjectByName(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name);
void Ftk3dsCopyObjectByName(Toolkit3ds& tk, Ftk3dsDatabase* target, Ftk3dsDatabase* source, const char* name);
void Ftk3dsCopyObjectByIndex(Toolkit3ds& tk, Ftk3dsDatabase* target, Ftk3dsDatabase* source, uint32_t tag,
                             uint32_t index);
void Ftk3dsDeleteNodeByIndex(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t index, uint32_t tag);
void Ftk3dsDeleteNodeByName(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name, uint32_t tag);
void Ftk3dsCopyNodeByIndex(Toolkit3ds& tk, Ftk3dsDatabase* target, Ftk3dsDatabase* source, uint32_t index,
                           uint32_t tag);
void Ftk3dsCopyNodeByName(Toolkit3ds& tk, Ftk3dsDatabase* target, Ftk3dsDatabase* source, const char* name,
                          uint32_t tag);
// When a node with that name and tag exists: a deep copy of its XDATA_SECTION goes to out (when it has one) and
// the node is cleared.
void Ftk3dsRemoveNode(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name, uint32_t tag,
                      std::unique_ptr<ChunkNode3ds>* extension);

} // namespace Tessarine::fbx
