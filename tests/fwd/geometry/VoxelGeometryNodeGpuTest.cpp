// The voxel geometry node on a device, over a linked box model: the first
// frame builds a voxelisation of the grid asked for and the next frames
// build nothing; a new grid size rebuilds over the same layer; a grid the
// device cannot hold is refused (no generator, logged) until the size
// changes back; a first link that is not an object node, or no link,
// deletes the generator.
#include "FwdTestSupport.h"

#include "fwd/geometry/VoxelGeometryNode.h"
#include "fwd/geometry/VoxelGenerator.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "resource/ObjectImportProperties.h"

#include <gtest/gtest.h>

using namespace TessTest;
using Tessarine::Fwd::VoxelGeometryNode;

namespace {

class VoxelGeometryNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_handler = new Fwd::ObjectLoaderHandler();
        m_handler->SetImportProperties(&m_properties);
        m_context->m_renderManager = m_manager;
    }
    void TearDown() override
    {
        m_voxels.reset();
        m_object.reset();
        m_handler->Release();
        FwdGpuFixture::TearDown();
    }
    void Frame() { m_voxels->Render(m_context.get(), m_manager); }

    Tessarine::TessarineResource::ObjectImportProperties m_properties;
    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    std::unique_ptr<Fwd::ObjectNode> m_object = std::make_unique<Fwd::ObjectNode>();
    std::unique_ptr<VoxelGeometryNode> m_voxels = std::make_unique<VoxelGeometryNode>();
};

TEST(VoxelGeometryGridTest, GridsTheDeviceCannotHoldAreRefused)
{
    struct Case {
        int32_t size, depth;
        bool fits;
    } cases[] = {
        {128, 128, true},   {1024, 1024, true}, {64, 2048, true},   {4096, 64, true},
        {0, 128, false},    {128, 0, false},    {-64, 128, false},  {4097, 1, false},
        {64, 2049, false},  {2048, 2048, false}, {1 << 30, 1, false}, {1025, 1024, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoxelGeometryNode::GridFits(c.size, c.depth), c.fits) << c.size << " x " << c.depth;
}

TEST_F(VoxelGeometryNodeGpuTest, RebuiltOnlyWhenTheLayerOrTheGridChanges)
{
    auto handle = m_handler->LoadObject("/usr/share/assimp/models/OBJ/box.obj", 0);
    ASSERT_NE(handle, nullptr);
    m_object->SetObject(m_handler, handle);
    ASSERT_NE(m_object->GetCurrentLayer(), nullptr);

    // Nothing linked: nothing built.
    Frame();
    EXPECT_EQ(m_voxels->GetVoxelGenerator(), nullptr);
    EXPECT_EQ(m_voxels->GetBuildCount(), 0u);

    m_voxels->m_objectInput.AddLink(m_object.get());
    m_voxels->m_gridSize = 16;
    m_voxels->m_gridDepth = 8;
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_NE(m_voxels->GetVoxelGenerator(), nullptr);
    EXPECT_EQ(m_voxels->GetBuildCount(), 1u);
    EXPECT_EQ(m_voxels->GetVoxelisedLayer(),
              static_cast<Tessarine::TessarineResource::ObjectLayer*>(m_object->GetCurrentLayer()));
    EXPECT_EQ(m_voxels->GetVoxelGenerator()->GetWidth(), 16u);
    EXPECT_EQ(m_voxels->GetVoxelGenerator()->GetDepth(), 8u);
    EXPECT_GT(m_voxels->GetVoxelGenerator()->GetVoxelCount(), 0u);

    m_voxels->m_gridSize = 32;
    Frame();
    Frame();
    EXPECT_EQ(m_voxels->GetBuildCount(), 2u);
    EXPECT_EQ(m_voxels->GetVoxelGenerator()->GetWidth(), 32u);

    // Too large: refused, and not tried again every frame.
    m_voxels->m_gridSize = 100000;
    Frame();
    Frame();
    EXPECT_EQ(m_voxels->GetVoxelGenerator(), nullptr);
    EXPECT_EQ(m_voxels->GetBuildCount(), 2u);
    m_voxels->m_gridSize = 16;
    Frame();
    ASSERT_NE(m_voxels->GetVoxelGenerator(), nullptr);
    EXPECT_EQ(m_voxels->GetBuildCount(), 3u);

    // A first link that is not an object node counts as none.
    Tessarine::Scenegraph::Node other;
    m_voxels->m_objectInput.ClearLinks();
    m_voxels->m_objectInput.AddLink(&other);
    Frame();
    EXPECT_EQ(m_voxels->GetVoxelGenerator(), nullptr);
    EXPECT_EQ(m_voxels->GetVoxelisedLayer(), nullptr);
    m_voxels->m_objectInput.ClearLinks();
    Frame();
    EXPECT_EQ(m_voxels->GetBuildCount(), 3u);
}

} // namespace
