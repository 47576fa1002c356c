#pragma once
// FbxNameShortener3ds: keeps object names inside the short name fields of 3D Studio files. A name loses its
// leading name space (everything up to the first "::"), is cut to the field's length and, when the result is
// already taken, gets a decimal counter ("Box", "Box1", "Box2"). A cut name that is taken is cut three characters
// shorter first, so that the counter still fits; so is a name whose counter would pass the field. Every name
// handed out is remembered, so one shortener keeps all the names of one file distinct.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/scene/FbxNameClash.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxNameShortener3ds : public FbxNameRenamer {
public:
    // The field length Rename uses (object names of the mesh section).
    static constexpr int kObjectNameLength = 10;

    FbxNameShortener3ds() = default;
    ~FbxNameShortener3ds() override;

    // Forgets every name handed out.
    void Reset() override;
    // Shortens the record's current name for an object name field; true when a counter was added.
    bool Rename(FbxNameRecord& record) override;
    // A new, empty shortener.
    FbxNameRenamer* Clone() const override;

    // Shortens name in place to at most limit characters (plus a counter when the name is taken) and records the
    // result. True when a counter was added. A limit below 1 is taken as 1.
    bool ShortenName(FbxText& name, int limit);

    // Whether the exact name was handed out already.
    bool IsTaken(const std::string& name) const;

private:
    struct Entry {
        std::string name;
        int32_t count = 0;
    };
    Entry* Find(const std::string& name);
    std::vector<Entry> mNames;
};

} // namespace Tessarine::fbx
