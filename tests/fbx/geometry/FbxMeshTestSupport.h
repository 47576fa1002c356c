#pragma once
// Fixture of the mesh tests: a manager whose "FbxMesh" row creates meshes, destroyed with the test, and meshes
// built from lists of polygons.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxMesh.h"

namespace MeshTest {

// Closes a polygon of the control point indices for each list, in order.
inline void AddPolygons(Tessarine::fbx::FbxMesh& mesh, std::initializer_list<std::vector<int32_t>> polygons)
{
    for (const std::vector<int32_t>& polygon : polygons) {
        mesh.BeginPolygon(-1, -1, -1, false);
        for (int32_t point : polygon) mesh.AddPolygon(point);
        mesh.EndPolygon();
    }
}

class MeshEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Until the mesh's row is in the geometry class list, the test gives it its creation routine.
        Tessarine::fbx::FbxInstallClassAllocators();
        manager = Tessarine::fbx::FbxManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    // A mesh of `controlPoints` points (all at the origin) and the polygons.
    Tessarine::fbx::FbxMesh* Make(int32_t controlPoints, std::initializer_list<std::vector<int32_t>> polygons)
    {
        Tessarine::fbx::FbxMesh* mesh = Tessarine::fbx::FbxMesh::Create(manager, "mesh");
        EXPECT_NE(mesh, nullptr);
        mesh->InitControlPoints(controlPoints);
        AddPolygons(*mesh, polygons);
        return mesh;
    }

    Tessarine::fbx::FbxManager* manager = nullptr;
};

} // namespace MeshTest
