#pragma once
// Test support: what `assimp export` writes of a model as an OBJ file
// (positions, polygons of three or more corners, material names), and the
// comparison of position sets within printing precision.

#include "support/Command.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>

namespace TessTest {

struct Triple {
    float v[3];
    bool operator<(const Triple& o) const
    {
        for (int k = 0; k < 3; ++k)
            if (v[k] != o.v[k]) return v[k] < o.v[k];
        return false;
    }
};

// What assimp exports of a file: positions, polygons of three or more
// corners and the material of each polygon group.
struct AssimpExport {
    bool loaded = false;
    std::set<Triple> positions;
    size_t polygons = 0;
    size_t triangles = 0;
    std::set<std::string> materials;
};

inline AssimpExport Export(const std::string& file, const TempFolder& folder)
{
    AssimpExport out;
    const std::string target = folder.Disk("export.obj");
    if (RunCommand("assimp export '" + file + "' '" + target + "'") != 0) return out;
    out.loaded = true;
    std::istringstream lines(folder.Read("export.obj"));
    std::string line, material;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "v") {
            Triple t;
            in >> t.v[0] >> t.v[1] >> t.v[2];
            out.positions.insert(t);
        } else if (kind == "usemtl") {
            in >> std::ws;
            std::getline(in, material);
        } else if (kind == "f") {
            size_t corners = 0;
            std::string corner;
            while (in >> corner) ++corners;
            if (corners >= 3) {
                ++out.polygons;
                out.triangles += corners - 2;
                out.materials.insert(material);
            }
        }
    }
    return out;
}

inline bool Near(const Triple& a, const Triple& b)
{
    for (int k = 0; k < 3; ++k)
        if (std::fabs(a.v[k] - b.v[k]) > 1e-4f * std::max(1.0f, std::fabs(a.v[k]))) return false;
    return true;
}

// Every exported position is one of ours, within printing precision.
inline bool SamePositions(const std::set<Triple>& ours, const std::set<Triple>& theirs)
{
    if (ours.size() != theirs.size()) return false;
    for (const Triple& t : theirs) {
        bool found = false;
        for (auto it = ours.lower_bound({{t.v[0] - 1e-3f, -INFINITY, -INFINITY}}); it != ours.end() && !found; ++it) {
            if (it->v[0] > t.v[0] + 1e-3f) break;
            found = Near(*it, t);
        }
        if (!found) return false;
    }
    return true;
}

} // namespace TessTest
