#pragma once
// FLIB's doubly linked lists and memory blocks.
//
// Open handles, group contexts, search directories, registered entries and
// every buffer FLIB allocates live in lists of one shape, so that a handle
// frees all its memory at close by walking one list. A record that is listed
// begins with a flibNode; the list head holds two sentinel links, so the head
// acts as the node before the first one and an empty list is one whose first
// node has no successor.
//
// A block is a node header followed by the caller's bytes; callers hold the
// address of the bytes. Memory comes from the library's heap; an allocation
// that cannot be made sets FLIB error 33 and gives null.

#include <cstddef>
#include <cstdint>

namespace Tessarine::fbx {

struct flibLink {
    flibLink* successor = nullptr;
    flibLink* predecessor = nullptr;
};

// The header of every listed record.
struct flibNode : flibLink {
    int32_t value = 0;    // a block's usable size (clamped), a search list's flags, an entry's key
    char* name = nullptr; // owned copy, freed with the node
};

// The list head: `head.successor` is the first node (or &tail when empty),
// `tail.predecessor` the last (or &head), `head.predecessor` and
// `tail.successor` are always null.
struct flibList {
    flibLink head;
    flibLink tail;
};

using flibNodePredicate = bool (*)(flibNode* node, void* user);

void flibListInit(flibList* list);
// A new initialised head on the library's heap (null with error 33 on failure).
flibList* flibListNew();
bool flibListIsEmpty(const flibList* list);

flibNode* flibListFind(flibList* list, flibNodePredicate predicate, void* user);
flibNode* flibListFindBack(flibList* list, flibNodePredicate predicate, void* user);
// The last match walking from the front (the whole list is walked), and the
// last match walking from the back (the front-most match).
flibNode* flibListFindLast(flibList* list, flibNodePredicate predicate, void* user);
flibNode* flibListFindLastBack(flibList* list, flibNodePredicate predicate, void* user);

flibNode* flibListFirst(flibList* list);
flibNode* flibListLast(flibList* list);
// The node after / before `node` in its list, or null at the ends.
flibNode* flibNodeNext(flibNode* node);
flibNode* flibNodePrevious(flibNode* node);

// Frees every node and its name; the list is left empty. The Destroy form
// also frees a head made by flibListNew.
void flibListFreeAll(flibList* list);
void flibListDestroy(flibList* list);

// Moves every node of `source`, in order, to the end of `destination`;
// nothing when either is null or both are the same list.
void flibListAppendList(flibList* destination, flibList* source);

// A node record of `size` bytes (at least sizeof(flibNode)) with links
// cleared, the value and a copy of the name (null for none); the bytes after
// the header are left as allocated by NodeNew and cleared by NodeNewZeroed.
// NodeInit initialises a record in place.
flibNode* flibNodeNew(const char* name, int32_t value, size_t size);
flibNode* flibNodeNewZeroed(const char* name, int32_t value, size_t size);
void flibNodeInit(flibNode* node, const char* name, int32_t value);

// Takes the node out of its list (links cleared). The Clear form also frees
// the name (value and name cleared); the Free form frees the node as well.
void flibNodeUnlink(flibNode* node);
void flibNodeUnlinkClear(flibNode* node);
void flibNodeUnlinkFree(flibNode* node);

void flibListAddHead(flibList* list, flibNode* node);
void flibListAddTail(flibList* list, flibNode* node);
void flibNodeInsertAfter(flibLink* node, flibNode* newNode);

// Blocks. Sizes are byte counts; 0 gives null. The list may be null.
void* flibBlockAlloc(size_t size, flibList* list);
void* flibBlockAllocZeroed(size_t size, flibList* list);
// Zero-filled bytes that themselves begin with a flibNode holding the value
// and a copy of the name (size must be at least sizeof(flibNode)).
void* flibBlockAllocRecord(size_t size, flibList* list, int32_t value, const char* name);
void* flibBlockRealloc(void* block, size_t size, flibList* list);
void* flibBlockEnsure(void* block, size_t size, flibList* list);
void* flibBlockGrow(void* block, size_t size, flibList* list);
void flibBlockFree(void* block);
void flibBlockMove(void* block, flibList* list);
// The usable size of a block (0 for null).
size_t flibBlockSize(const void* block);
// The node header of a block (for walking a handle's memory list).
flibNode* flibBlockNode(void* block);
void* flibBlockFromNode(flibNode* node);

// Registered entries keyed by their value. The handle forms of FLIB and FLIB8
// pass their handle's entry list.
flibNode* flibFindEntry(flibList* list, int32_t key);
flibNode* flibFindEntryBack(flibList* list, int32_t key);
// Frees the entry with the key: 0, or 35 (set as the FLIB error) when none.
int32_t flibRemoveEntry(flibList* entries, int32_t key);
// 10 when an entry with the key exists, 35 when not (set as the FLIB error).
int32_t flibHasEntry(flibList* entries, int32_t key);
// Sets and returns 10.
int32_t flibNotSupported();

} // namespace Tessarine::fbx
