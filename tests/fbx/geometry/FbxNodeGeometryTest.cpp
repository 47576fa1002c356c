// A node's geometry accessors over the geometry classes: the default attribute as a geometry, the kinds found
// by default and then among all attributes, and a default attribute of another kind hiding nothing.

#include <gtest/gtest.h>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/scene/FbxNode.h"

using namespace Tessarine::fbx;

TEST(NodeGeometryAccess, DefaultGeometryAndKindsAmongAllAttributes)
{
    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    FbxNode* node = FbxNode::Create(manager, "node");
    FbxMesh* mesh = FbxMesh::Create(manager, "mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(node->GetGeometry(), nullptr); // a fresh node
    EXPECT_EQ(node->GetMesh(), nullptr);

    node->SetNodeAttribute(mesh);
    EXPECT_EQ(node->GetGeometry(), mesh);
    EXPECT_EQ(node->GetMesh(), mesh);
    EXPECT_EQ(node->GetNurbsCurve(), nullptr);
    EXPECT_EQ(node->GetLine(), nullptr);

    // A camera as the default: no geometry, yet the mesh and a line found among all attributes, and the camera
    // only through its own accessor.
    FbxNode* other = FbxNode::Create(manager, "other");
    FbxCamera* camera = FbxCamera::Create(manager, "camera");
    FbxMesh* second = FbxMesh::Create(manager, "second");
    FbxLine* line = FbxLine::Create(manager, "line");
    ASSERT_NE(line, nullptr);
    other->SetNodeAttribute(camera);
    other->AddNodeAttribute(second);
    other->AddNodeAttribute(line);
    EXPECT_EQ(other->GetGeometry(), nullptr);
    EXPECT_EQ(other->GetMesh(), second);
    EXPECT_EQ(other->GetLine(), line);
    EXPECT_EQ(other->GetCamera(), camera);
    EXPECT_EQ(other->GetNurbsCurve(), nullptr);

    // An optical reference is found as the default attribute only.
    FbxOpticalReference* optical = FbxOpticalReference::Create(manager, "optical");
    ASSERT_NE(optical, nullptr);
    other->AddNodeAttribute(optical);
    EXPECT_EQ(other->GetOpticalReference(), nullptr);
    FbxNode* marker = FbxNode::Create(manager, "marker");
    marker->SetNodeAttribute(FbxOpticalReference::Create(manager, "optical2"));
    EXPECT_NE(marker->GetOpticalReference(), nullptr);
    EXPECT_EQ(marker->GetGeometry(), nullptr);
    manager->Destroy();
}
