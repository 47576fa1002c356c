// The 3D Studio naming rule: name space removed, cut to the field, counters for names already taken.

#include "sdk/fbx/3ds/FbxNameShortener3ds.h"

#include "sdk/fbx/core/FbxObject.h"

#include <algorithm>

namespace Tessarine::fbx {

FbxNameShortener3ds::~FbxNameShortener3ds() = default;

void FbxNameShortener3ds::Reset() { mNames.clear(); }

bool FbxNameShortener3ds::Rename(FbxNameRecord& record)
{
    FbxText name(record.GetCurrentName());
    const bool counted = ShortenName(name, kObjectNameLength);
    record.SetCurrentName(name.GetChars());
    return counted;
}

FbxNameRenamer* FbxNameShortener3ds::Clone() const { return new FbxNameShortener3ds(); }

FbxNameShortener3ds::Entry* FbxNameShortener3ds::Find(const std::string& name)
{
    for (Entry& entry : mNames) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

bool FbxNameShortener3ds::IsTaken(const std::string& name) const
{
    for (const Entry& entry : mNames) {
        if (entry.name == name) return true;
    }
    return false;
}

bool FbxNameShortener3ds::ShortenName(FbxText& text, int limit)
{
    if (limit < 1) limit = 1;
    std::string name = text.GetChars();
    const size_t space = name.find("::");
    if (space != std::string::npos) name.erase(0, space + 2);

    if (name.size() > static_cast<size_t>(limit)) {
        name.resize(static_cast<size_t>(limit));
        // Room for a counter of up to three digits when the cut name is taken.
        if (Find(name) != nullptr) name.resize(static_cast<size_t>(limit > 3 ? limit - 3 : 1));
    }

    bool counted = false;
    if (Entry* entry = Find(name)) {
        // The counter skips values whose name was handed out some other way ("Box1" given as a name of its own).
        std::string candidate;
        do {
            ++entry->count;
            candidate = entry->name + std::to_string(entry->count);
        } while (Find(candidate) != nullptr);
        if (candidate.size() <= static_cast<size_t>(limit)) {
            name = candidate;
            counted = true;
        } else {
            // A counter would not fit the field (the file keeps only the field's characters, and two objects of
            // one name replace each other): the name is cut shorter and counted from there.
            --entry->count;
            const size_t base = static_cast<size_t>(limit > 3 ? limit - 3 : 1);
            std::string cut = name.substr(0, std::min(base, name.size() - 1));
            if (Entry* shorter = Find(cut)) {
                do {
                    ++shorter->count;
                    candidate = shorter->name + std::to_string(shorter->count);
                } while (Find(candidate) != nullptr);
                cut = candidate;
                counted = true;
            }
            name = cut;
        }
    }
    mNames.push_back(Entry{name, 0});
    text = name.c_str();
    return counted;
}

} // namespace Tessarine::fbx
