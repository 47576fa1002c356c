#pragma once
// One level of a render mesh: its geometry chunks, owned.

#include <memory>
#include <vector>

namespace Tessarine::TessarineResource {

class MeshGeometry;

class SubdivisionLevel {
public:
    SubdivisionLevel() = default;
    virtual ~SubdivisionLevel();
    SubdivisionLevel(const SubdivisionLevel&) = delete;
    SubdivisionLevel& operator=(const SubdivisionLevel&) = delete;

    void AddGeometry(MeshGeometry* geometry) { m_geometries.emplace_back(geometry); }

    std::vector<std::unique_ptr<MeshGeometry>> m_geometries;
};

} // namespace Tessarine::TessarineResource
