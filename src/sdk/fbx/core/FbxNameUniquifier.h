#pragma once
// Makes names unique within one reader's or writer's run: the first use of a name keeps it, the k-th repeat
// becomes the name followed by k ("Box", "Box1", "Box2"). Names are compared case-sensitively; a numbered name
// that is itself already in use is passed over for the next number, so every answer differs from all earlier ones.

#include "sdk/fbx/core/FbxText.h"

#include <string>
#include <unordered_map>

namespace Tessarine::fbx {

class FbxNameRecord;

class FbxNameUniquifier {
public:
    FbxNameUniquifier() = default;
    virtual ~FbxNameUniquifier() = default;
    FbxNameUniquifier(const FbxNameUniquifier&) = delete;
    FbxNameUniquifier& operator=(const FbxNameUniquifier&) = delete;

    // True when the name was in use and has been changed to a numbered form; false when it is registered as is.
    bool MakeUnique(FbxText& name);
    // The same on the record's current name.
    virtual bool MakeUnique(FbxNameRecord& record);
    // Forgets every registered name.
    void Clear() { mRepeats.clear(); }

private:
    // Name -> how many repeats it has had.
    std::unordered_map<std::string, int> mRepeats;
};

} // namespace Tessarine::fbx
