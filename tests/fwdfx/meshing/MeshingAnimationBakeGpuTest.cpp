// "Baked Meshing" and the meshing-animation bake: the type made from its
// catalogue row with its two resource properties; the bake's step and frame
// counts over time bars; a bake of a node's time bar whose frames are
// recorded by hand, read back through the file format; the dialog
// cancelled, a file that cannot be created, and a grid that changes
// between recorded frames.
#include "fwd/meshing/BakedSurfaceNetNode.h"
#include "fwd/meshing/SurfaceNetBakeRecorder.h"
#include "fwdfx/RegisterPlugin.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/base/RenderLayerFrame.h"
#include "fwdfx/meshing/FwdBakedSurfaceNetNode.h"
#include "fwdfx/meshing/MeshingAnimationBake.h"
#include "fwdfx/ResourceTestSupport.h"
#include "d3d11/StructuredBuffer.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/Property.h"
#include "resource/BakedSurfaceNet.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::LogCapture;
using TessTest::TempFolder;

namespace {

// Bakes run here with frames filled in by hand, so the expected cells of the written file can be
// computed exactly. A bake steps through the node's time bar, calls the recorder functor on the
// frames it keeps and writes them out; the functor is passed by reference so that its count can be
// read afterwards. The tests of the type, the step counts and the layer step use a plain fixture,
// while those that lock a frame buffer need the device fixture. That fixture also clears the file
// dialog, which is shared between tests.
const char* const kBakedMeshingClass = "674DC802-F9A5-4808-8429-8EDAA57AB2FE";

// Document nodes are given up through Release and not deleted, so the smart pointer needs this
// deleter; a plain delete would bypass the reference count.
struct BakedMeshingRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};
using HeldBakedMeshing = std::unique_ptr<FXBase::Effect, BakedMeshingRelease>;

// Builds the node through the type registry and replaces its time bars with a single one, because
// the length of the bake follows from that bar. Times are in hundredths of a second, so 0 to 100
// is one second. The result is null when the type cannot be built, which callers check first.
HeldBakedMeshing MakeBakedMeshing(int32_t start, int32_t end)
{
    HeldBakedMeshing node(dynamic_cast<FXBase::Effect*>(CreateBuiltNode("FwdBakedSurfaceNetNode")));
    if (node) {
        node->GetTime().Clear();
        auto* segment = new FXBase::TimeSegment();
        segment->SetRange(start, end);
        node->GetTime().AddSegment(segment);
    }
    return node;
}

// Records frame k of a bake by hand: the cells of the plane x = k + 1
// (and the grid of the case), with the mask's low bits below it inside.
struct BakedMeshingHandRecorder {
    uint32_t m_size[3] = {8, 8, 8};
    int32_t m_recorded = 0;
    // The default of -1 never matches, since m_recorded starts at 0 and only grows; the grid then
    // keeps its 8 x 8 x 8 size throughout.
    int32_t m_changeSizeAt = -1;
    void operator()(Fwd::SurfaceNetBakeRecorder& recorder)
    {
        // Widens the grid just before the buffer for that frame is requested. The recorder is then
        // asked for a size that differs from the frames before it, and a null buffer makes this
        // call return without counting a frame.
        if (m_recorded == m_changeSizeAt) m_size[0] = 16;
        D3D11::StructuredBuffer* buffer = recorder.GetFrameBuffer(m_size[0], m_size[1], m_size[2]);
        if (!buffer) return;
        auto* values = static_cast<uint32_t*>(buffer->Lock());
        ASSERT_NE(values, nullptr);
        for (uint32_t i = 0; i < m_size[0] * m_size[1] * m_size[2]; ++i) {
            const uint32_t x = i % m_size[0];
            // Columns before the plane get a full mask, the plane itself 0x55 and the rest 0. In
            // frame 8 the plane is 8 % 7 = 1, so x = 0 holds 255, x = 1 holds 0x55 and x = 2 to 7
            // hold 0. Only the plane's mask is mixed, which gives 8 x 8 = 64 surface cells a
            // frame.
            values[i] = x < uint32_t(m_recorded % 7) ? 255 : x == uint32_t(m_recorded % 7) ? 0x55 : 0;
        }
        buffer->Unlock();
        // Counted after the unlock, so the total covers frames that were really filled and the
        // next frame moves the plane on by one.
        ++m_recorded;
    }
};

// Counts the out-of-range events it is sent.
class BakedMeshingEventCounter : public FwdBakedSurfaceNetNode {
public:
    void OnEvent(FXBase::Event& event) override
    {
        // The count is taken before the event is passed on, and the base class still handles it as
        // usual.
        if (event.GetType() == FXBase::EVENT_OUTOFRANGE) ++m_outOfRange;
        FwdBakedSurfaceNetNode::OnEvent(event);
    }
    int m_outOfRange = 0;
};

class MeshingAnimationBakeGpuTest : public TessTest::RenderDeviceFixture {
protected:
    void TearDown() override
    {
        // The dialog a test installs is a local of its body. Clearing the pointer here also covers
        // a body ended early by a failed assertion, so no later test can ask a dialog that is
        // gone.
        FXBase::FileDialog::Set(nullptr);
        TessTest::RenderDeviceFixture::TearDown();
    }
};

TEST(BakedMeshingNodeType, IsMadeFromItsRowWithTwoResourceProperties)
{
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    HeldBakedMeshing node(dynamic_cast<FXBase::Effect*>(factory.CreateEffect(kBakedMeshingClass)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Baked Meshing Node");
    EXPECT_EQ(node->GetColour(), 0x508AFF);
    auto* type = dynamic_cast<FwdBakedSurfaceNetNode*>(node.get());
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetTypeName(), "Baked Meshing");
    ASSERT_NE(node->GetRuntimeNode(), nullptr);
    EXPECT_EQ(node->GetRuntimeNode()->GetTypeId(), 3u * 1453u);
    EXPECT_TRUE(node->GetRuntimeNode()->IsKindOf(Scenegraph::Node::kTypeId));

    const struct {
        const char* property;
        const char* accepted;
    } resources[] = {
            {"Shader", "758CADC4-212C-43dc-BC58-25A46F00C252"},
            {"Meshing Animation", "C7F48E4B-72A0-4EB3-B073-0DB1AF6E28AD"},
    };
    for (const auto& c : resources) {
        FXBase::Property* property = node->FindProperty("Attributes", c.property);
        ASSERT_NE(property, nullptr) << c.property;
        EXPECT_EQ(property->GetDefaultText(), "0");
        FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES, property);
        ASSERT_TRUE(node->DescribeProperty(request)) << c.property;
        // The size is asserted before the first entry is read, and it also shows that the property
        // accepts exactly one kind of resource.
        ASSERT_EQ(request.m_allowedResourceTypes.size(), 1u);
        EXPECT_EQ(request.m_allowedResourceTypes[0], c.accepted);
    }
    // No resource chosen: the run-time node plays nothing, with its own effect.
    ASSERT_TRUE(node->Activate());
    auto& runtime = type->GetMeshingNode();
    EXPECT_EQ(runtime.GetBakedSurfaceNet(), nullptr);
    EXPECT_EQ(runtime.m_shader, nullptr);

    std::vector<FXBase::NodeAction> actions;
    ListMeshingBakeAction(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Bake Sequence");
    EXPECT_EQ(actions[0].m_flag1, 1);
}

TEST(MeshingAnimationBake, StepsAccumulateAtSixtyASecondAndRecordEveryFourth)
{
    // A step is 100/60 = 1.667 time units, and a step is counted while its time is below the end.
    // For 0 to 5 the times are 0, 1.667 and 3.333, so three steps. Frames are the steps divided by
    // four, rounded up, because the first step is recorded: 3 gives 1, 60 gives 15 and 601 gives
    // 151.
    const struct {
        int32_t start, end, steps, frames;
    } cases[] = {
            {0, 100, 60, 15},    // 1 s: t = 0, 1.667, ..., 98.333
            {0, 5, 3, 1},        // 0.05 s
            {0, 1000, 601, 151}, // t after 600 additions is still just below 1000
            {50, 50, 0, 0},      // an end not after the start: no steps
            {80, 20, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        EXPECT_EQ(CountMeshingBakeSteps(c.start, c.end), c.steps);
        EXPECT_EQ(CountMeshingBakeFrames(c.start, c.end), c.frames);
    }
    // A step that answers false is the last one.
    std::vector<double> times;
    // The callback answers false on its third call, and the returned count includes that call. The
    // third time is two steps from the start, 2 x 100/60 = 3.333.
    EXPECT_EQ(ForEachMeshingBakeStep(0, 100,
                                     [&](double t, int32_t) {
                                         times.push_back(t);
                                         return times.size() < 3;
                                     }),
              3);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[2], 100.0 / 30.0, 1e-12);
}

TEST(MeshingAnimationBake, AStepUpdatesTheLayerAndTellsNodesOutOfRange)
{
    FXBase::Layer layer;
    auto* inRange = new BakedMeshingEventCounter();
    auto* past = new BakedMeshingEventCounter();
    // Both bars start at 0, and only their ends differ. At time 50 the first node is inside its
    // bar and the second has been past its end for 40 units.
    const struct {
        BakedMeshingEventCounter* node;
        int32_t start, end;
    } bars[] = {{inRange, 0, 1000}, {past, 0, 10}};
    for (const auto& b : bars) {
        b.node->GetTime().Clear();
        auto* segment = new FXBase::TimeSegment();
        segment->SetRange(b.start, b.end);
        b.node->GetTime().AddSegment(segment);
        ASSERT_TRUE(layer.AddNode(b.node));
        b.node->Release(); // the layer holds it
    }
    // The step is given just one node, yet the other one is told as well: it works on the whole
    // layer that holds the node.
    StepLayerAtTime(*inRange, 50.0, 1.0 / 60.0, 7);
    EXPECT_TRUE(inRange->GetUpdatedThisFrame());
    EXPECT_EQ(inRange->GetLastPass(), 7) << "the step's frame number";
    EXPECT_EQ(inRange->m_outOfRange, 0);
    EXPECT_FALSE(past->GetUpdatedThisFrame());
    EXPECT_EQ(past->m_outOfRange, 1);
}

TEST_F(MeshingAnimationBakeGpuTest, ABakeOfOneSecondWritesFifteenRecordedFrames)
{
    TempFolder folder;
    HeldBakedMeshing node = MakeBakedMeshing(0, 100);
    ASSERT_NE(node, nullptr);
    BakedMeshingHandRecorder hand;
    TessTest::SaveDialog dialog;
    dialog.m_answer = folder.Disk("sphere.mba");
    FXBase::FileDialog::Set(&dialog);
    // One second makes 60 steps, of which 15 are recorded. The functor goes in through std::ref; a
    // copy would leave hand.m_recorded at 0 for the check below.
    ASSERT_TRUE(BakeMeshingAnimation(*node, std::ref(hand)));
    EXPECT_EQ(dialog.m_title, "Bake Meshing Animation");
    EXPECT_EQ(dialog.m_extension, ".mba");
    EXPECT_EQ(hand.m_recorded, 15);

    TessarineResource::BakedSurfaceNet net;
    std::string bytes = folder.Read("sphere.mba");
    Core::MemStream stream;
    stream.Open(bytes.data(), bytes.size(), false);
    ASSERT_TRUE(net.Load(stream));
    EXPECT_EQ(net.m_numFrames, 15);
    EXPECT_EQ(net.m_frameRate, 15);
    EXPECT_EQ(net.m_gridSize[0], 8);
    EXPECT_FALSE(net.m_hasShades);
    // Frame k: the 64 cells of the plane x = k mod 7, mask 0x55, in z, y, x order.
    int32_t first = 0;
    // Cells of all frames lie in one array, so frame k starts at 64k. Frame 8 starts at cell 512
    // with (1, 0, 0) and ends at cell 575 with (1, 7, 7), since x is fixed within a frame and only
    // y and z run.
    for (int32_t k = 0; k < 15; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(net.m_frames[size_t(k)].m_firstCell, first);
        ASSERT_EQ(net.m_frames[size_t(k)].m_numCells, 64);
        EXPECT_EQ(net.m_cells[size_t(first)],
                  TessarineResource::BakedSurfaceNet::PackCell(uint32_t(k % 7), 0, 0, 0x55));
        EXPECT_EQ(net.m_cells[size_t(first) + 63],
                  TessarineResource::BakedSurfaceNet::PackCell(uint32_t(k % 7), 7, 7, 0x55));
        first += 64;
    }
}

TEST_F(MeshingAnimationBakeGpuTest, CancelledUncreatableAndChangedGridsWriteNothing)
{
    TempFolder folder;
    HeldBakedMeshing node = MakeBakedMeshing(0, 100);
    ASSERT_NE(node, nullptr);
    {
        SCOPED_TRACE("cancelled");
        TessTest::SaveDialog dialog; // answers "cancelled"
        FXBase::FileDialog::Set(&dialog);
        BakedMeshingHandRecorder hand;
        EXPECT_FALSE(BakeMeshingAnimation(*node, std::ref(hand)));
        // One question asked and no frame recorded shows that the file name is settled before the
        // layer is stepped.
        EXPECT_EQ(dialog.m_asked, 1);
        EXPECT_EQ(hand.m_recorded, 0) << "nothing is stepped";
        FXBase::FileDialog::Set(nullptr);
    }
    {
        SCOPED_TRACE("uncreatable");
        LogCapture log;
        BakedMeshingHandRecorder hand;
        const std::string path = folder.Disk("missing-folder/out.mba");
        // This entry takes the path directly, so no dialog is involved and the failure comes from
        // creating the file in a folder that does not exist.
        EXPECT_FALSE(BakeMeshingAnimationTo(*node, path, std::ref(hand)));
        EXPECT_TRUE(log.Contains("baked meshing animation could not be created")) << log.Output();
        EXPECT_TRUE(log.Contains(path)) << log.Output();
    }
    {
        SCOPED_TRACE("grid changed");
        LogCapture log;
        BakedMeshingHandRecorder hand;
        // Frames 0, 1 and 2 are recorded at width 8; the fourth request asks for width 16 and is
        // turned down. The frames already recorded must not remain as a partial file.
        hand.m_changeSizeAt = 3;
        EXPECT_FALSE(BakeMeshingAnimationTo(*node, folder.Disk("changed.mba"), std::ref(hand)));
        EXPECT_EQ(hand.m_recorded, 3) << "the bake stops at the changed frame";
        EXPECT_FALSE(folder.Exists("changed.mba"));
        EXPECT_TRUE(log.Contains("between recorded frames")) << log.Output();
        EXPECT_TRUE(log.Contains("bake stopped")) << log.Output();
    }
}

} // namespace
