#pragma once
// FbxSymbol: a number for a pair of texts (name, realm) from one table shared by the whole program. The first
// time a pair is seen it gets the next number (the first pair gets 1); the same pair gives the same number for the
// rest of the run. The realm keeps families of names apart ("UVChannel_1" of "UVMapName" is not "UVChannel_1" of
// another realm). The table is locked, so symbols can be made from any thread; it is never emptied.

#include <cstdint>

namespace Tessarine::fbx {

class FbxSymbol {
public:
    // Null texts count as empty. When the table cannot grow the symbol is 0, which no pair has.
    FbxSymbol(const char* name, const char* realm);
    // Nothing to release: the pair stays in the table.
    ~FbxSymbol() = default;
    FbxSymbol(const FbxSymbol&) = default;
    FbxSymbol& operator=(const FbxSymbol&) = default;

    int32_t GetId() const { return mId; }
    operator int32_t() const { return mId; }
    bool operator==(const FbxSymbol& other) const { return mId == other.mId; }

private:
    int32_t mId;
};

} // namespace Tessarine::fbx
