#include "sdk/fbx/components/iff/flibList.h"

#include "sdk/fbx/components/iff/flibFile.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

namespace Tessarine::fbx {

namespace {

// The header in front of a block's bytes: its list node and its usable size.
// Aligned so that the bytes after it suit any type.
struct alignas(alignof(std::max_align_t)) flibBlockHeader {
    flibNode node;
    size_t size = 0;
};

flibBlockHeader* blockHeader(const void* block)
{
    return reinterpret_cast<flibBlockHeader*>(const_cast<char*>(static_cast<const char*>(block))) - 1;
}

void* blockBytes(flibBlockHeader* header) { return header + 1; }

int32_t clampedValue(size_t size)
{
    return size > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                           : static_cast<int32_t>(size);
}

// The heap request for a block of `size` usable bytes; 0 when it cannot be represented.
size_t blockRequest(size_t size)
{
    if (size > std::numeric_limits<size_t>::max() - sizeof(flibBlockHeader)) return 0;
    return size + sizeof(flibBlockHeader);
}

// Allocates without stopping the process on failure (sizes may come from files).
void* tryAllocate(size_t bytes)
{
    void* memory = bytes != 0 ? MemReallocate(nullptr, bytes) : nullptr;
    if (memory == nullptr) flibSetError(flibErrMemory);
    return memory;
}

void freeName(flibNode* node)
{
    if (node->name != nullptr) MemRelease(node->name);
    node->name = nullptr;
}

bool isLinked(const flibLink* node) { return node->successor != nullptr && node->predecessor != nullptr; }

} // namespace

void flibListInit(flibList* list)
{
    if (list == nullptr) return;
    list->head.successor = &list->tail;
    list->head.predecessor = nullptr;
    list->tail.successor = nullptr;
    list->tail.predecessor = &list->head;
}

flibList* flibListNew()
{
    void* memory = tryAllocate(sizeof(flibList));
    if (memory == nullptr) return nullptr;
    auto* list = new (memory) flibList;
    flibListInit(list);
    return list;
}

bool flibListIsEmpty(const flibList* list)
{
    return list == nullptr || list->head.successor == nullptr || list->head.successor->successor == nullptr;
}

flibNode* flibListFind(flibList* list, flibNodePredicate predicate, void* user)
{
    if (flibListIsEmpty(list)) return nullptr;
    for (flibLink* link = list->head.successor; link->successor != nullptr;) {
        flibLink* next = link->successor;
        auto* node = static_cast<flibNode*>(link);
        if (predicate(node, user)) return node;
        link = next;
    }
    return nullptr;
}

flibNode* flibListFindBack(flibList* list, flibNodePredicate predicate, void* user)
{
    if (flibListIsEmpty(list)) return nullptr;
    for (flibLink* link = list->tail.predecessor; link->predecessor != nullptr;) {
        flibLink* previous = link->predecessor;
        auto* node = static_cast<flibNode*>(link);
        if (predicate(node, user)) return node;
        link = previous;
    }
    return nullptr;
}

flibNode* flibListFindLast(flibList* list, flibNodePredicate predicate, void* user)
{
    if (flibListIsEmpty(list)) return nullptr;
    flibNode* found = nullptr;
    for (flibLink* link = list->head.successor; link->successor != nullptr;) {
        flibLink* next = link->successor;
        auto* node = static_cast<flibNode*>(link);
        if (predicate(node, user)) found = node;
        link = next;
    }
    return found;
}

flibNode* flibListFindLastBack(flibList* list, flibNodePredicate predicate, void* user)
{
    if (flibListIsEmpty(list)) return nullptr;
    flibNode* found = nullptr;
    for (flibLink* link = list->tail.predecessor; link->predecessor != nullptr;) {
        flibLink* previous = link->predecessor;
        auto* node = static_cast<flibNode*>(link);
        if (predicate(node, user)) found = node;
        link = previous;
    }
    return found;
}

flibNode* flibListFirst(flibList* list)
{
    return flibListIsEmpty(list) ? nullptr : static_cast<flibNode*>(list->head.successor);
}

flibNode* flibListLast(flibList* list)
{
    return flibListIsEmpty(list) ? nullptr : static_cast<flibNode*>(list->tail.predecessor);
}

flibNode* flibNodeNext(flibNode* node)
{
    if (node == nullptr || node->successor == nullptr || node->successor->successor == nullptr) return nullptr;
    return static_cast<flibNode*>(node->successor);
}

flibNode* flibNodePrevious(flibNode* node)
{
    if (node == nullptr || node->predecessor == nullptr || node->predecessor->predecessor == nullptr) return nullptr;
    return static_cast<flibNode*>(node->predecessor);
}

void flibListFreeAll(flibList* list)
{
    if (list == nullptr) return;
    if (list->head.successor != nullptr) {
        for (flibLink* link = list->head.successor; link->successor != nullptr;) {
            flibLink* next = link->successor;
            auto* node = static_cast<flibNode*>(link);
            freeName(node);
            MemRelease(node);
            link = next;
        }
    }
    flibListInit(list);
}

void flibListDestroy(flibList* list)
{
    if (list == nullptr) return;
    flibListFreeAll(list);
    MemRelease(list);
}

void flibListAppendList(flibList* destination, flibList* source)
{
    if (destination == nullptr || source == nullptr || destination == source) return;
    if (destination->head.successor == nullptr) flibListInit(destination);
    if (flibListIsEmpty(source)) {
        if (source->head.successor == nullptr) flibListInit(source);
        return;
    }
    flibLink* first = source->head.successor;
    flibLink* last = source->tail.predecessor;
    flibLink* destinationLast = destination->tail.predecessor;
    destinationLast->successor = first;
    first->predecessor = destinationLast;
    last->successor = &destination->tail;
    destination->tail.predecessor = last;
    flibListInit(source);
}

void flibNodeInit(flibNode* node, const char* name, int32_t value)
{
    if (node == nullptr) return;
    node->successor = nullptr;
    node->predecessor = nullptr;
    node->value = value;
    node->name = name != nullptr ? MemDuplicateChars(name) : nullptr;
}

static flibNode* newNode(const char* name, int32_t value, size_t size, bool zeroed)
{
    if (size < sizeof(flibNode)) size = sizeof(flibNode);
    void* memory = tryAllocate(size);
    if (memory == nullptr) return nullptr;
    if (zeroed) std::memset(memory, 0, size);
    auto* node = new (memory) flibNode;
    flibNodeInit(node, name, value);
    return node;
}

flibNode* flibNodeNew(const char* name, int32_t value, size_t size) { return newNode(name, value, size, false); }

flibNode* flibNodeNewZeroed(const char* name, int32_t value, size_t size) { return newNode(name, value, size, true); }

void flibNodeUnlink(flibNode* node)
{
    if (node == nullptr) return;
    if (isLinked(node)) {
        node->predecessor->successor = node->successor;
        node->successor->predecessor = node->predecessor;
    }
    node->successor = nullptr;
    node->predecessor = nullptr;
}

void flibNodeUnlinkClear(flibNode* node)
{
    if (node == nullptr) return;
    flibNodeUnlink(node);
    freeName(node);
    node->value = 0;
}

void flibNodeUnlinkFree(flibNode* node)
{
    if (node == nullptr) return;
    flibNodeUnlinkClear(node);
    MemRelease(node);
}

void flibNodeInsertAfter(flibLink* node, flibNode* newNode)
{
    if (node == nullptr || newNode == nullptr || node == newNode || node->successor == nullptr) return;
    flibNodeUnlink(newNode);
    newNode->successor = node->successor;
    newNode->predecessor = node;
    node->successor->predecessor = newNode;
    node->successor = newNode;
}

void flibListAddHead(flibList* list, flibNode* node)
{
    if (list == nullptr || node == nullptr) return;
    if (list->head.successor == nullptr) flibListInit(list);
    if (list->head.successor == node) return;
    flibNodeInsertAfter(&list->head, node);
}

void flibListAddTail(flibList* list, flibNode* node)
{
    if (list == nullptr || node == nullptr) return;
    if (list->head.successor == nullptr) flibListInit(list);
    if (list->tail.predecessor == node) return;
    flibNodeUnlink(node);
    flibNodeInsertAfter(list->tail.predecessor, node);
}

static void* allocateBlock(size_t size, flibList* list, bool zeroed)
{
    if (size == 0) return nullptr;
    size_t request = blockRequest(size);
    void* memory = request != 0 ? tryAllocate(request) : nullptr;
    if (memory == nullptr) {
        flibSetError(flibErrMemory);
        return nullptr;
    }
    auto* header = new (memory) flibBlockHeader;
    header->size = size;
    header->node.value = clampedValue(size);
    if (zeroed) std::memset(blockBytes(header), 0, size);
    if (list != nullptr) flibListAddHead(list, &header->node);
    return blockBytes(header);
}

void* flibBlockAlloc(size_t size, flibList* list) { return allocateBlock(size, list, false); }

void* flibBlockAllocZeroed(size_t size, flibList* list) { return allocateBlock(size, list, true); }

void* flibBlockAllocRecord(size_t size, flibList* list, int32_t value, const char* name)
{
    if (size < sizeof(flibNode)) size = sizeof(flibNode);
    void* bytes = allocateBlock(size, list, true);
    if (bytes == nullptr) return nullptr;
    auto* record = new (bytes) flibNode;
    flibNodeInit(record, name, value);
    return bytes;
}

void flibBlockFree(void* block)
{
    if (block == nullptr) return;
    flibBlockHeader* header = blockHeader(block);
    flibNodeUnlinkClear(&header->node);
    MemRelease(header);
}

void* flibBlockRealloc(void* block, size_t size, flibList* list)
{
    if (size == 0) {
        flibBlockFree(block);
        return nullptr;
    }
    if (block == nullptr) return flibBlockAlloc(size, list);
    flibBlockHeader* header = blockHeader(block);
    flibNodeUnlink(&header->node);
    size_t request = blockRequest(size);
    void* moved = request != 0 ? MemReallocate(header, request) : nullptr;
    if (moved == nullptr) {
        flibBlockFree(block);
        flibSetError(flibErrMemory);
        return nullptr;
    }
    header = static_cast<flibBlockHeader*>(moved);
    header->node.successor = nullptr;
    header->node.predecessor = nullptr;
    header->size = size;
    header->node.value = clampedValue(size);
    if (list != nullptr) flibListAddHead(list, &header->node);
    return blockBytes(header);
}

void* flibBlockEnsure(void* block, size_t size, flibList* list)
{
    if (block != nullptr && size != 0 && flibBlockSize(block) >= size) return block;
    flibBlockFree(block);
    return size != 0 ? flibBlockAlloc(size, list) : nullptr;
}

void* flibBlockGrow(void* block, size_t size, flibList* list)
{
    if (block != nullptr && size != 0 && flibBlockSize(block) >= size) return block;
    return flibBlockRealloc(block, size, list);
}

void flibBlockMove(void* block, flibList* list)
{
    if (block == nullptr) return;
    flibBlockHeader* header = blockHeader(block);
    flibNodeUnlink(&header->node);
    if (list != nullptr) flibListAddTail(list, &header->node);
}

size_t flibBlockSize(const void* block) { return block != nullptr ? blockHeader(block)->size : 0; }

flibNode* flibBlockNode(void* block) { return block != nullptr ? &blockHeader(block)->node : nullptr; }

void* flibBlockFromNode(flibNode* node)
{
    return node != nullptr ? blockBytes(reinterpret_cast<flibBlockHeader*>(node)) : nullptr;
}

static bool hasKey(flibNode* node, void* user) { return node->value == *static_cast<int32_t*>(user); }

flibNode* flibFindEntry(flibList* list, int32_t key) { return flibListFind(list, hasKey, &key); }

flibNode* flibFindEntryBack(flibList* list, int32_t key) { return flibListFindBack(list, hasKey, &key); }

int32_t flibRemoveEntry(flibList* entries, int32_t key)
{
    flibNode* entry = flibFindEntry(entries, key);
    if (entry == nullptr) {
        flibSetError(flibErrEntry);
        return flibErrEntry;
    }
    flibNodeUnlinkFree(entry);
    return 0;
}

int32_t flibHasEntry(flibList* entries, int32_t key)
{
    int32_t code = flibFindEntry(entries, key) != nullptr ? flibErrNotSupported : flibErrEntry;
    flibSetError(code);
    return code;
}

int32_t flibNotSupported()
{
    flibSetError(flibErrNotSupported);
    return flibErrNotSupported;
}

} // namespace Tessarine::fbx
