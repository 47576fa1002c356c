/*
 * Keeps one heap copy of each distinct text in a counted, ordered set, and symbols hold bare
 * pointers to those copies. CreatePool must run before any text is interned.
 */
#include "sdk/fbx/core/FbxNameSymbol.h"

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxTreeMap.h"

#include <cstring>
#include <new>

namespace Tessarine::fbx {

namespace {

struct NameSymbolTextLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Keys are heap copies owned by the pool.
using NameSymbolPool = FbxTreeSet<const char*, NameSymbolTextLess>;

NameSymbolPool* g_pool = nullptr;
int32_t g_poolUsers = 0;

const char* Intern(const char* text)
{
    if (!text || !g_pool) return nullptr;
    // Looking first means that a copy is made only for a new text, which the set then keeps.
    if (NameSymbolPool::Node* node = g_pool->Find(text)) return node->key;
    return g_pool->Insert(MemDuplicateChars(text)).first->key;
}

} // namespace

FbxNameSymbol::FbxNameSymbol(const char* text) : m_text(Intern(text)) {}

FbxNameSymbol& FbxNameSymbol::operator=(const char* text)
{
    m_text = Intern(text);
    return *this;
}

void FbxNameSymbol::CreatePool()
{
    if (!g_pool) {
        g_pool = ::new (MemAllocate(sizeof(NameSymbolPool))) NameSymbolPool();
        g_poolUsers = 0;
    }
    ++g_poolUsers;
}

void FbxNameSymbol::DestroyPool()
{
    // After two CreatePool calls the first DestroyPool leaves a count of 1 and returns; the second
    // frees everything, and symbols still holding text then dangle.
    if (!g_pool || --g_poolUsers > 0) return;
    for (NameSymbolPool::Node& node : *g_pool) MemRelease(const_cast<char*>(node.key));
    // Placement new on a MemAllocate block needs this explicit destructor call before the release.
    g_pool->~NameSymbolPool();
    MemRelease(g_pool);
    g_pool = nullptr;
    g_poolUsers = 0;
}

bool FbxNameSymbol::HasPool() { return g_pool != nullptr; }

int32_t FbxNameSymbol::GetPoolSize() { return g_pool ? g_pool->GetCount() : 0; }

} // namespace Tessarine::fbx
