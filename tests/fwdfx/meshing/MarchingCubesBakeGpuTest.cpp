// "Bake Sequence" of "Marching Cubes Meshing" on a loaded document: the
// type lists the action and runs it by name (a cancelled dialog bakes
// nothing); a sphere moving along x for one second, meshed at 32^3, bakes
// 15 frames whose file reads back equal to the masks the root recorded,
// with the sphere moving from frame to frame.
#include "fwd/FwdTestSupport.h"

#include "fwd/meshing/SurfaceNetBakeRecorder.h"
#include "fwdfx/ResourceTestSupport.h"
#include "fwdfx/meshing/FwdMarchingCubesMeshingNode.h"
#include "fwdfx/meshing/MeshingAnimationBake.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "fxbase/effect/NodeAction.h"
#include "resource/BakedSurfaceNet.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::TempFolder;

namespace {

// A root, a "Marching Cubes Meshing" of 32^3 over the node's bar of one
// second, and a sphere of radius 0.3 moving from x = -0.4 to 0.4.
const char* const kMcBakeDocument = R"(<Tessarine version="1">
<Scene name="Bake" id="1"><Layer name="Mesh" guid="9b0c0000-0000-4000-8000-000000000000">
<Time><Segment start="0" end="100" localOffset="0" anchors="0"/></Time>
<Effect classId="D8716FA9-188C-4B31-BF77-BD48D6BF39B0" name="Root Node" guid="9b0c0000-0000-4000-8000-000000000001" rect="0 0 130 22">
<Time><Segment start="0" end="100"/></Time>
<CLS><ChildLink guid="9b0c0000-0000-4000-8000-000000000002" subNodeId=""/></CLS>
<PropertyManager><GRP name="Attributes"><PRP name="Deferred Rendering" propertyType="1" numChannels="1" value="1"/></GRP></PropertyManager>
</Effect>
<Effect classId="57D5D9EE-1E0B-4b5b-8D78-23F50FB62947" name="Marching Cubes Meshing" guid="9b0c0000-0000-4000-8000-000000000002" rect="160 0 290 22">
<Time><Segment start="0" end="100"/></Time>
<CLS><ChildLink guid="9b0c0000-0000-4000-8000-000000000003" subNodeId=""/></CLS>
<PropertyManager><GRP name="Attributes">
<PRP name="Grid Width" propertyType="1" numChannels="1" value="32"/>
<PRP name="Grid Height" propertyType="1" numChannels="1" value="32"/>
<PRP name="Grid Depth" propertyType="1" numChannels="1" value="32"/>
</GRP></PropertyManager>
</Effect>
<Effect classId="A09C00B7-A12F-46a4-8DD6-E14C74197E7B" name="Sphere" guid="9b0c0000-0000-4000-8000-000000000003" rect="320 0 450 22">
<Time><Segment start="0" end="100"/></Time>
<PropertyManager>
<GRP name="Transform"><PRP name="Position X" propertyType="1" numChannels="1" value="-0.4">
<Keyframe pre="1" post="1"><Key time="0" value="-0.4" interp="3"/><Key time="100" value="0.4" interp="3"/></Keyframe>
</PRP></GRP>
<GRP name="Attributes">
<PRP name="Primitive Type" propertyType="1" numChannels="1" value="2"/>
<PRP name="Sphere Radius" propertyType="1" numChannels="1" value="0.3"/>
</GRP></PropertyManager>
</Effect>
</Layer></Scene></Tessarine>
)";

// Fixture that loads the document above onto the draw fixture's device and finds its meshing node,
// so each test starts with a freshly parsed scene.
class MarchingCubesBakeGpuTest : public TessTest::DrawGpuFixture {
protected:
    // The base comes first because the viewport call needs its device. A fatal failure in here
    // makes GoogleTest skip the test body, which is why the tests use m_node without checking it.
    void SetUp() override
    {
        DrawGpuFixture::SetUp();
        m_device->SetViewportRect(0, 0, kSize, kSize);
        m_document = std::make_unique<TessTest::EngineDocument>();
        ASSERT_TRUE(m_document->Parse(kMcBakeDocument));
        // Takes the last scene in the document, so any scene ahead of the parsed one would not
        // matter.
        FXBase::Layer* layer = m_document->Get().GetScene(m_document->Get().GetNumScenes() - 1)->GetLayer(0);
        // The node is picked by its class, not by its place in the layer, so reordering the
        // effects in the document does no harm.
        for (int32_t i = 0; i < int32_t(layer->GetNumNodes()); ++i)
            if (auto* node = dynamic_cast<FwdMarchingCubesMeshingNode*>(layer->GetNode(i))) m_node = node;
        ASSERT_NE(m_node, nullptr);
    }
    // Undoes SetUp in reverse. The dialog is a local of the test body and is already destroyed by
    // now, so the global pointer to it is cleared first; the document goes while the base fixture
    // is still up. GoogleTest also runs this after a failed SetUp.
    void TearDown() override
    {
        FXBase::FileDialog::Set(nullptr);
        m_node = nullptr;
        m_document.reset();
        DrawGpuFixture::TearDown();
    }

    std::unique_ptr<TessTest::EngineDocument> m_document;
    // Points into m_document, which owns the node; it is cleared before the document is reset.
    FwdMarchingCubesMeshingNode* m_node = nullptr;
};

TEST_F(MarchingCubesBakeGpuTest, TheActionIsListedAndRunByName)
{
    std::vector<FXBase::NodeAction> actions;
    m_node->ListActions(actions);
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Bake Sequence");
    EXPECT_EQ(actions[0].m_flag1, 1);

    TessTest::SaveDialog dialog; // cancels
    FXBase::FileDialog::Set(&dialog);
    // "Bake" is the beginning of the real name, so this also shows that the whole name has to
    // match.
    m_node->RunAction("Bake", nullptr);
    EXPECT_EQ(dialog.m_asked, 0) << "another name does nothing";
    m_node->RunAction("Bake Sequence", nullptr);
    // The counter runs over both calls, so 1 means that only the second one opened the dialog.
    EXPECT_EQ(dialog.m_asked, 1);
    EXPECT_EQ(dialog.m_title, "Bake Meshing Animation");
    EXPECT_EQ(dialog.m_extension, ".mba");
}

TEST_F(MarchingCubesBakeGpuTest, AMovingSphereBakesFifteenFramesReadBackAsRecorded)
{
    TempFolder folder;
    TessTest::SaveDialog dialog;
    // An answer set here makes the dialog return this path instead of cancelling, and the bake
    // writes its file there.
    dialog.m_answer = folder.Disk("moving.mba");
    FXBase::FileDialog::Set(&dialog);
    // The bake as the action runs it, with each recorded frame also kept
    // in a recorder of the test's.
    Fwd::SurfaceNetBakeRecorder kept;
    Fwd::MarchingCubesMeshingNode& root = m_node->GetMeshingNode();
    // The callback runs once per baked frame. Both recordings happen inside the same call, with
    // the sphere at the same position, so the recorder behind the file and the test's own one must
    // hold equal masks.
    ASSERT_TRUE(FwdFX::BakeMeshingAnimation(*m_node, [&](Fwd::SurfaceNetBakeRecorder& recorder) {
        root.RecordBakeFrame(recorder);
        root.RecordBakeFrame(kept);
    }));
    // Fetches the masks still outstanding, so it has to come before the frames are counted and
    // read. One second at 15 frames per second gives the 15.
    kept.ReadBackPending();
    ASSERT_EQ(kept.GetFrameCount(), 15u);

    std::string bytes = folder.Read("moving.mba");
    Core::MemStream stream;
    stream.Open(bytes.data(), bytes.size(), false);
    TessarineResource::BakedSurfaceNet net;
    ASSERT_TRUE(net.Load(stream));
    // Fatal, since the loop below indexes m_frames up to 14.
    ASSERT_EQ(net.m_numFrames, 15);
    EXPECT_EQ(net.m_frameRate, 15);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(net.m_gridSize[k], 32);

    double firstX = 0.0, lastX = 0.0;
    for (size_t f = 0; f < 15; ++f) {
        SCOPED_TRACE(f);
        // One byte per cell of the 32^3 grid, with x running fastest, then y, then z. Index 1058 =
        // 1024 + 32 + 2 is the cell x 2, y 1, z 1.
        const std::vector<uint8_t>& masks = kept.GetFrame(f);
        std::vector<uint32_t> expected;
        // Masks 0 and 255 have all eight bits alike, so no surface passes through those cells and
        // they are left out. The list is built in ascending index order, and the comparison below
        // expects the file's cells in that same order.
        for (uint32_t i = 0; i < masks.size(); ++i)
            if (masks[i] != 0 && masks[i] != 255)
                expected.push_back(TessarineResource::BakedSurfaceNet::PackCell(i % 32, i / 32 % 32, i / 1024, masks[i]));
        const auto& range = net.m_frames[f];
        // Must be fatal: std::equal gets no end for its second range and reads as many cells from
        // the file as expected holds. All frames share m_cells, and m_firstCell marks where this
        // one begins.
        ASSERT_EQ(size_t(range.m_numCells), expected.size());
        ASSERT_GT(expected.size(), 200u) << "the sphere crosses many cells";
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), net.m_cells.begin() + range.m_firstCell));
        double x = 0.0;
        // The low byte of a packed cell is its x. The mean over the surface cells follows the
        // sphere's centre along the grid.
        for (uint32_t cell : expected) x += double(cell & 0xFF);
        x /= double(expected.size());
        if (f == 0) firstX = x;
        if (f == 14) lastX = x;
    }
    // 0.8 of the 2.125 units 32 cells span, over 56 of the 60 steps: about
    // 11 cells.
    EXPECT_GT(lastX - firstX, 6.0);
    // In numbers: 0.8 * 56 / 60 is about 0.747 units, and a cell is 2.125 / 32, about 0.066 units
    // wide, which gives 11.2 cells. The 56 steps are the 14 gaps between 15 frames, 4 steps each.
    EXPECT_LT(lastX - firstX, 13.0);
}

} // namespace
