// The keyframer node hierarchy of a 3DS database. In a file each node chunk has a NODE_ID and its NODE_HDR names
// the parent by that number; in memory nodes name their parent through a PARENT_NAME chunk under NODE_HDR, so
// nodes can be added, removed and reordered freely. After a load the numbers become names
// (ResolveParentNames3ds); before a save the nodes are numbered afresh and the names become numbers again
// (ResolveParentIds3ds). Both work through the toolkit's node list (Toolkit3ds::mKfNodes), which is empty between
// operations.
#pragma once

#include <cstdint>
#include <cstdio>

#include "sdk/fbx/3ds/Database3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"

namespace Tessarine::fbx {

// Parent numbers to PARENT_NAME texts, after a database is read.
void ResolveParentNames3ds(Toolkit3ds& tk, Database3ds* db);
// Fresh node numbers and PARENT_NAME texts to parent numbers, before a database is written. The renumbered
// NODE_ID and NODE_HDR records are detached from the file they were read from, so the written hierarchy is the
// new one.
void ResolveParentIds3ds(Toolkit3ds& tk, Database3ds* db);

// List building and lookup.
void CollectKfNodes3ds(Toolkit3ds& tk, Database3ds* db);
void WriteParentNames3ds(Toolkit3ds& tk, Database3ds* db);
void AssignNodeIds3ds(Toolkit3ds& tk, Database3ds* db);
void AddKfNodeFromChunk3ds(Toolkit3ds& tk, ChunkNode3ds* node);
KfNodeEntry3ds* AddKfNodeEntry3ds(Toolkit3ds& tk);
void RenumberKfNodes3ds(Toolkit3ds& tk);
KfNodeEntry3ds* FindKfNodeById3ds(Toolkit3ds& tk, int16_t id);
KfNodeEntry3ds* FindKfNodeByName3ds(Toolkit3ds& tk, const char* text);
bool IsKfNodeTag3ds(uint32_t tag);
int16_t GetNodeId3ds(Toolkit3ds& tk, ChunkNode3ds* node);
void SetNodeId3ds(Toolkit3ds& tk, ChunkNode3ds* node, int16_t value);
void FreeKfNodeList3ds(Toolkit3ds& tk);
void DropKfNodeList3ds(Toolkit3ds& tk);

// Printing of the list and of the tree it describes.
void PrintKfNodeList3ds(Toolkit3ds& tk, FILE* file);
void PrintKfNodeTree3ds(Toolkit3ds& tk, FILE* file);
void PrintKfNodeBranch3ds(Toolkit3ds& tk, FILE* file, const KfNodeEntry3ds& entry, int depth);

}  // namespace Tessarine::fbx
