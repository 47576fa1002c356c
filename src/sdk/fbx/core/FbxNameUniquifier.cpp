/*
 * Numbers repeated names from a map that holds both the names first seen and the numbered ones
 * handed out.
 */
#include "sdk/fbx/core/FbxNameUniquifier.h"

#include "sdk/fbx/core/FbxObject.h"

namespace Tessarine::fbx {

bool FbxNameUniquifier::MakeUnique(FbxText& name)
{
    const std::string base = name.GetChars();
    auto found = mRepeats.find(base);
    if (found == mRepeats.end()) {
        mRepeats.emplace(base, 0);
        return false;
    }
    std::string candidate;
    do {
        // After "Box1" and "Box", a second "Box" tries 1, finds it taken and becomes "Box2".
        ++found->second;
        candidate = base + std::to_string(found->second);
    } while (mRepeats.count(candidate) != 0);
    // Registered too, so a later literal "Box2" becomes "Box21".
    mRepeats.emplace(candidate, 0);
    name = candidate.c_str();
    return true;
}

bool FbxNameUniquifier::MakeUnique(FbxNameRecord& record)
{
    FbxText name = record.GetCurrentName();
    const bool changed = MakeUnique(name);
    if (changed) record.SetCurrentName(name.GetChars());
    return changed;
}

} // namespace Tessarine::fbx
