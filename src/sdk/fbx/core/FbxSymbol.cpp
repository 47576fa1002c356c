#include "sdk/fbx/core/FbxSymbol.h"

#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace Tessarine::fbx {

namespace {

struct SymbolTable {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, int32_t> ids;
    int32_t last = 0;
};

// Made on first use and kept for the life of the program, so symbols made by static objects and during exit
// still find it.
SymbolTable& Symbols()
{
    static SymbolTable* table = new SymbolTable();
    return *table;
}

} // namespace

FbxSymbol::FbxSymbol(const char* name, const char* realm) : mId(0)
{
    SymbolTable& table = Symbols();
    try {
        std::pair<std::string, std::string> key(name ? name : "", realm ? realm : "");
        std::lock_guard<std::mutex> hold(table.lock);
        auto [at, added] = table.ids.try_emplace(std::move(key), table.last + 1);
        if (added) ++table.last;
        mId = at->second;
    } catch (const std::bad_alloc&) {
        mId = 0;
    }
}

} // namespace Tessarine::fbx
