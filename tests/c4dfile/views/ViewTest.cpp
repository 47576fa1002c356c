// Views and view panels: construction, records, round trips, copies and
// damaged input.

#include "../elements/ElementFiles.h"

#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/ViewPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace C4DElementTest;

namespace
{

// Keeps the FixedGuid generator installed for as long as the object lives. Because the destructor
// takes it out again, a test that an ASSERT ends early still does not leave it behind for the next
// one. Declare it before the first element is made, so that the elements are created under it.
struct VwGuidScope
{
    VwGuidScope()
    {
        // The counter outlives a test, so it goes back to the same start here; the guids then do
        // not depend on which tests ran before.
        g_nextGuid = 0x40;
        SetGuidGenerator(FixedGuid);
    }
    ~VwGuidScope() { SetGuidGenerator(nullptr); }
};

// The ids of the chunks directly inside a chunk, in order, with levels.
struct VwChunkLister : PrivateChunk
{
    // Since no chunk is entered, chunks nested deeper never reach the list.
    bool Read(HyperFile*, int32_t chunkId, int32_t level) override
    {
        chunks.push_back({chunkId, level});
        return false; // skipped whole
    }
    std::vector<std::pair<int32_t, int32_t>> chunks;
};

std::vector<std::pair<int32_t, int32_t>> VwChunksOf(const Bytes& bytes)
{
    VwChunkLister lister;
    // Skipping every chunk still counts as a successful read, hence 0. This has to be an EXPECT:
    // an ASSERT returns without a value and does not compile in a function that returns one.
    EXPECT_EQ(ReadFromChunk(lister, bytes), 0);
    return lister.chunks;
}

// A panel holding two views, one changed in every part the records carry.
std::unique_ptr<ViewPanel> VwPanelWithViews()
{
    auto panel = std::make_unique<ViewPanel>();
    auto* first = new BaseDraw;
    auto* second = new BaseDraw;
    // Nothing in these tests deletes the two views after this point; they are reached through the
    // panel's list from here on.
    panel->GetViews().InsertLast(first);
    panel->GetViews().InsertLast(second);
    panel->SetName(GeString("Panel", EncodingCodePage));
    panel->GetSettings().SetInt32(7, 3);
    first->SetName(GeString("Front", EncodingCodePage));
    first->GetDataContainer().SetInt32(1003, 4);
    first->GetCamera()->GetDataContainer().SetFloat(500, 50.0);
    // Position, scale and rotation get three different vectors, so a reader that took them in the
    // wrong order would be noticed.
    first->GetCamera()->SetAbsPos(GeVector(1.0, 2.0, 3.0));
    first->GetCamera()->SetAbsScale(GeVector(1.0, 2.0, 1.0));
    first->GetCamera()->SetAbsRot(GeVector(0.5, 0.25, 0.0));
    // The link points forward, to a view later in the list. A reader that makes the views in list
    // order meets the link before its target exists and has to resolve it afterwards.
    first->GetCameraLink().SetLink(second);
    first->GetDisplayPrefs().p1014 = 1920.0;
    first->GetDisplayPrefs().p1105 = 5.5;
    first->GetDisplayPrefs().p1081 = 1;
    first->GetDisplayPrefs().p1011.SetName(GeString("back.jpg", EncodingCodePage));
    return panel;
}

// Passes the WithoutCamera tag to the base constructor, which gives a view whose GetCamera() is
// null.
class VwCameralessView : public BaseDraw
{
public:
    VwCameralessView() : BaseDraw(WithoutCamera{}) {}
};

} // namespace

// Pins the whole state of a fresh view. A changed default or a moved id changes what is written
// for every new view, so the ids are compared by position and not just looked up.
TEST(C4DView, NewViewHasItsOwnCameraAndDefaults)
{
    BaseDraw view;
    EXPECT_EQ(view.GetType(), 110305);
    EXPECT_EQ(view.GetStoredType(), 110305);
    EXPECT_TRUE(view.IsInstanceOf(110305));
    // Id 0 matches as well, while 110306, the type a panel reports, does not: a view is no kind of
    // panel.
    EXPECT_TRUE(view.IsInstanceOf(0));
    EXPECT_FALSE(view.IsInstanceOf(110306));
    EXPECT_TRUE(view.GetCameraLink().IsEmpty());
    BaseObject* camera = view.GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetType(), 5103);
    EXPECT_NE(dynamic_cast<CameraObjectData*>(camera->GetNodeData()), nullptr);
    EXPECT_EQ(camera->GetDataContainer().GetInt32(1123), 1);
    EXPECT_EQ(camera->GetDataContainer().GetFloat(500), 36.0);
    EXPECT_TRUE(IsEqual(camera->GetAbsPos(), GeVector(600.0001, 300.0, -600.0)));
    // The angles are radians: pi/4 is 45 degrees and -pi/9 is -20 degrees.
    EXPECT_TRUE(IsEqual(camera->GetAbsRot(), GeVector(0.7853981633974483, -0.3490658503988659, 0.0)));

    // The view's own parameters in the order they are written.
    std::vector<int32_t> ids = {1019, 1020, 1021, 1007, 1022, 1023, 1024, 1028, 1029, 1078, 1038, 1037, 1044, 1045,
                                1046, 1047, 1048, 1049, 1050, 1051, 1064, 1081, 1052, 1053, 1054, 1056, 1058, 1059,
                                1060, 1061, 1062, 1079, 3026, 3028, 1065, 1067, 1066, 1068, 1070, 1071, 1072, 1080,
                                2003, 2004, 2002, 2007, 2001, 3001, 3002, 3003, 3004, 3005, 3027};
    // This run adds 15 ids, 3007 to 3022 without 3013. With the 53 above and the 17 below, a new
    // view carries 85 parameters.
    for (int32_t id = 3007; id <= 3022; ++id) {
        if (id != 3013) ids.push_back(id);
    }
    for (int32_t id : {3023, 3024, 3025, 3031, 3029, 3032, 6000, 6021, 6025, 6024, 6022, 6023, 6041, 6031, 6097,
                       6098, 6091})
        ids.push_back(id);
    const GeContainer& data = view.GetDataContainer();
    // The count is asserted first, so the loop below never asks for a position past the end, and
    // an extra id at the end cannot slip through.
    ASSERT_EQ(data.GetCount(), int32_t(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(data.GetIdAt(int32_t(i)), ids[i]) << "position " << i;
    // Spot checks of each kind of value.
    EXPECT_EQ(data.GetValue(1038).GetInt32(), 10);
    EXPECT_EQ(data.GetValue(1023).GetType(), ValueFloat);
    // This is the float 0.1f widened to double; the plain double 0.1 would fail the exact
    // comparison.
    EXPECT_EQ(data.GetFloat(1066), 0.10000000149011612);
    EXPECT_TRUE(IsEqual(data.GetVector(2007), GeVector(1.0, 0.67, 0.1)));
    EXPECT_TRUE(IsEqual(data.GetVector(6023), GeVector(0.0, 1.0, 0.0)));
    EXPECT_EQ(data.GetInt32(6024), 4);
    EXPECT_EQ(data.GetIndex(3013), -1);
}

// A panel without views writes no 110124 chunk at all, rather than an empty one.
TEST(C4DView, NewPanelWritesItsSettingsOnly)
{
    ViewPanel panel;
    EXPECT_EQ(panel.GetType(), 110306);
    EXPECT_TRUE(panel.GetViews().IsEmpty());
    const Bytes bytes = WriteInChunk(panel);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{110050, 7}, {110069, 2}, {110306, 0}};
    EXPECT_EQ(VwChunksOf(bytes), expected);

    ViewPanel back;
    // A value is planted before the read to show that the settings are replaced: it is gone
    // afterwards. The camera's container behaves differently and is merged.
    back.GetSettings().SetInt32(1, 1);
    EXPECT_EQ(ReadFromChunk(back, bytes), 0);
    EXPECT_EQ(back.GetSettings().GetCount(), 0);
}

// Writes a panel, reads it into a new one, checks the parts and writes it again. The guid scope
// covers both writes.
TEST(C4DView, PanelsWithViewsWriteReadWriteTheSameBytes)
{
    VwGuidScope guids;
    auto panel = VwPanelWithViews();
    const Bytes bytes = WriteInChunk(*panel);
    ASSERT_FALSE(bytes.empty());
    // Compared with an empty panel there is one more chunk, 110124 for the views, and it stands
    // before the settings chunk 110306.
    const std::vector<std::pair<int32_t, int32_t>> panelChunks = {
        {110050, 7}, {110069, 2}, {110124, 0}, {110306, 0}};
    EXPECT_EQ(VwChunksOf(bytes), panelChunks);

    ViewPanel back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    ASSERT_EQ(back.GetViews().GetCount(), 2);
    auto* first = dynamic_cast<BaseDraw*>(back.GetViews().GetFirst());
    ASSERT_NE(first, nullptr);
    auto* second = dynamic_cast<BaseDraw*>(first->GetNext());
    ASSERT_NE(second, nullptr);
    // The views are in the panel's list and still report no owner list.
    EXPECT_EQ(first->GetOwnerList(), nullptr);
    EXPECT_EQ(back.GetSettings().GetInt32(7), 3);
    EXPECT_EQ(first->GetDataContainer().GetInt32(1003), 4);
    EXPECT_EQ(first->GetCamera()->GetDataContainer().GetFloat(500), 50.0);
    // Id 500 was already among the camera's defaults, so changing it added no entry. Equal counts
    // show that the read replaced the value in place and did not append a second one.
    EXPECT_EQ(first->GetCamera()->GetDataContainer().GetCount(), second->GetCamera()->GetDataContainer().GetCount());
    EXPECT_TRUE(IsEqual(first->GetCamera()->GetAbsPos(), GeVector(1.0, 2.0, 3.0)));
    EXPECT_TRUE(IsEqual(first->GetCamera()->GetAbsScale(), GeVector(1.0, 2.0, 1.0)));
    EXPECT_TRUE(IsEqual(first->GetCamera()->GetAbsRot(), GeVector(0.5, 0.25, 0.0)));
    // The target is the second view of the panel just read, not the one in the panel that was
    // written.
    EXPECT_EQ(first->GetCameraLink().GetLink(), second);
    EXPECT_EQ(first->GetDisplayPrefs().p1014, 1920.0);
    EXPECT_EQ(first->GetDisplayPrefs().p1105, 5.5);
    EXPECT_EQ(first->GetDisplayPrefs().p1081, 1);
    EXPECT_EQ(first->GetDisplayPrefs().p1011.GetName().Compare(GeString("back.jpg", EncodingCodePage)), 0);
    EXPECT_TRUE(second->GetCameraLink().IsEmpty());

    // Comparing all bytes also covers the values not checked one by one: whatever the read loses
    // is missing from the second write.
    EXPECT_EQ(WriteInChunk(back), bytes);
}

TEST(C4DView, ViewRecordOfLevelZeroLeavesTheLinkEmpty)
{
    BaseDraw target;
    BaseDraw source;
    // The source has a real link target, so the link record written below is not an empty one; the
    // view's link stays empty because of the record's level.
    source.GetCameraLink().SetLink(&target);
    source.GetCamera()->GetDataContainer().SetFloat(1000, 3.0);
    // The level-0 record: string, container, three vectors; an extra value
    // after it is skipped with the chunk's end.
    const Bytes bytes = WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        file.WriteChunkStart(110305, 0);
        // Nothing below checks this string. It fills the first position of the record, because the
        // values are read in a fixed order and the container comes second.
        file.WriteString(GeString("ignored", EncodingCodePage));
        file.WriteContainer(source.GetCamera()->GetDataContainer());
        file.WriteVector(GeVector(4.0, 5.0, 6.0));
        file.WriteVector(GeVector(2.0, 2.0, 2.0));
        file.WriteVector(GeVector(0.0, 1.0, 0.0));
        source.GetCameraLink().WriteRecord(file);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
    BaseDraw view;
    ASSERT_EQ(ReadFromChunk(view, bytes), 0);
    EXPECT_TRUE(view.GetCameraLink().IsEmpty());
    EXPECT_EQ(view.GetCamera()->GetDataContainer().GetFloat(1000), 3.0);
    EXPECT_TRUE(IsEqual(view.GetCamera()->GetAbsPos(), GeVector(4.0, 5.0, 6.0)));
    EXPECT_TRUE(IsEqual(view.GetCamera()->GetAbsScale(), GeVector(2.0, 2.0, 2.0)));
    EXPECT_TRUE(IsEqual(view.GetCamera()->GetAbsRot(), GeVector(0.0, 1.0, 0.0)));
}

// The camera record is merged into the camera's container: ids the file
// does not carry keep their defaults, in their places.
TEST(C4DView, ViewRecordMergesIntoTheCameraDefaults)
{
    // One id the camera already has and one it does not, to show both outcomes of the merge.
    GeContainer partial;
    partial.SetFloat(500, 80.0);
    partial.SetInt32(99999, 5);
    const Bytes bytes = WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        file.WriteChunkStart(110305, 0);
        file.WriteString(GeString());
        file.WriteContainer(partial);
        for (int i = 0; i < 3; ++i) file.WriteVector(GeVector());
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
    BaseDraw view;
    const int32_t defaults = view.GetCamera()->GetDataContainer().GetCount();
    ASSERT_EQ(ReadFromChunk(view, bytes), 0);
    const GeContainer& data = view.GetCamera()->GetDataContainer();
    // Id 500 is overwritten and 99999 is added, so the count grows by exactly one.
    EXPECT_EQ(data.GetCount(), defaults + 1);
    EXPECT_EQ(data.GetFloat(500), 80.0);
    // Index 1 is the second place, where 500 stands by default; removing and adding it again would
    // have moved it to the end.
    EXPECT_EQ(data.GetIndex(500), 1);
    EXPECT_EQ(data.GetFloat(1006), 36.0);
    EXPECT_EQ(data.GetInt32(1123), 1);
    EXPECT_EQ(data.GetInt32(99999), 5);
}

// A view record needs the view's camera: a view without one fails its read
// with an error code instead of dropping the camera's values.
TEST(C4DView, ViewWithoutCameraFailsItsRead)
{
    BaseDraw source;
    const Bytes bytes = WriteInChunk(source);
    VwCameralessView view;
    // If this view had a camera, the read below would succeed and the test would show nothing, so
    // it stops here.
    ASSERT_EQ(view.GetCamera(), nullptr);
    EXPECT_EQ(ReadFromChunk(view, bytes), C4D_FILE_OUT_OF_MEMORY);
    // It still writes a record that a whole view reads.
    BaseDraw back;
    EXPECT_EQ(ReadFromChunk(back, WriteInChunk(view)), 0);
    // 36.0 is the default of a new camera: the record of the view without a camera brought no
    // other value.
    EXPECT_EQ(back.GetCamera()->GetDataContainer().GetFloat(500), 36.0);
    // And it cannot be copied into or out of.
    BaseDraw whole;
    EXPECT_FALSE(view.CopyTo(&whole, 0, nullptr));
    EXPECT_FALSE(whole.CopyTo(&view, 0, nullptr));
}

TEST(C4DView, TruncatedPanelsFailWithAnErrorCode)
{
    VwGuidScope guids;
    auto panel = VwPanelWithViews();
    const Bytes bytes = WriteInChunk(*panel);
    // A file with nothing in it is as long as the file header, which tells where the body begins.
    const Bytes header = WriteFile([](HyperFile&) {});
    ASSERT_GT(bytes.size(), header.size() + 10);
    // Every cut inside the body, coarsely: each fails with an error code and
    // nothing leaks.
    for (size_t length = header.size() + 1; length < bytes.size(); length += 7) {
        // Cuts are 7 bytes apart. An odd step moves through 2, 4 and 8 byte values at changing
        // offsets, so they are cut in the middle as well as at their edges.
        const Bytes cut(bytes.begin(), bytes.begin() + long(length));
        // Each cut gets a new panel, so nothing half read from one is carried into the next.
        ViewPanel back;
        EXPECT_LT(ReadFromChunk(back, cut), 0) << "cut at " << length;
    }
    // A tag other than a chunk inside the views chunk is refused.
    const Bytes bad = WriteFile([](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        file.WriteChunkStart(110124, 0);
        // A bare integer stands where the reader expects a view's chunk to start.
        file.WriteInt32(5);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
    ViewPanel back;
    EXPECT_EQ(ReadFromChunk(back, bad), C4D_FILE_BAD_DATA);
}

// An empty views chunk ends at once; the panel's later chunks still read.
TEST(C4DView, EmptyViewsChunkKeepsThePanelInStep)
{
    GeContainer settings;
    settings.SetInt32(2, 9);
    // Chunks 110050 and 110069, which a written panel has, are left out, and the read still
    // succeeds. If the end of the empty views chunk were missed, the settings chunk would be taken
    // for a view.
    const Bytes bytes = WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        file.WriteChunkStart(110124, 0);
        file.WriteChunkEnd();
        file.WriteChunkStart(110306, 0);
        file.WriteContainer(settings);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
    ViewPanel back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    EXPECT_EQ(back.GetSettings().GetInt32(2), 9);
    EXPECT_TRUE(back.GetViews().IsEmpty());
}

TEST(C4DView, CopiesAndClones)
{
    VwGuidScope guids;
    auto panel = VwPanelWithViews();
    auto* first = static_cast<BaseDraw*>(panel->GetViews().GetFirst());
    auto* second = static_cast<BaseDraw*>(first->GetNext());

    // Flag 0x10 (no bits) still copies the camera whole.
    first->SetAllBits(0x5);
    BaseDraw copy;
    ASSERT_TRUE(first->CopyTo(&copy, kCopyNoBits, nullptr));
    // The copy keeps its own zero bits and does not take over the 5.
    EXPECT_EQ(copy.GetAllBits(), 0);
    EXPECT_EQ(copy.GetCamera()->GetDataContainer().GetFloat(500), 50.0);
    EXPECT_TRUE(IsEqual(copy.GetCamera()->GetAbsPos(), GeVector(1.0, 2.0, 3.0)));
    EXPECT_EQ(copy.GetDisplayPrefs().p1014, 1920.0);
    EXPECT_EQ(copy.GetDataContainer().GetInt32(1003), 4);
    // Copied alone, the link keeps its target.
    EXPECT_EQ(copy.GetCameraLink().GetLink(), second);
    // The camera's values are copied into the copy's own camera; the two views never share one.
    EXPECT_NE(copy.GetCamera(), first->GetCamera());

    // A cloned panel: its views are new, and a link between them follows the
    // copies.
    std::unique_ptr<BaseList2D> clone(panel->Clone(0, nullptr));
    // The unique_ptr owns the clone, and the cast pointer only borrows it.
    auto* panelClone = dynamic_cast<ViewPanel*>(clone.get());
    ASSERT_NE(panelClone, nullptr);
    ASSERT_EQ(panelClone->GetViews().GetCount(), 2);
    auto* firstClone = static_cast<BaseDraw*>(panelClone->GetViews().GetFirst());
    auto* secondClone = static_cast<BaseDraw*>(firstClone->GetNext());
    // Here the target was cloned in the same call, so the link moves to the new second view. For
    // the single copy above the target was not copied, and the link stayed with the old one.
    EXPECT_EQ(firstClone->GetCameraLink().GetLink(), secondClone);
    EXPECT_EQ(panelClone->GetSettings().GetInt32(7), 3);
    EXPECT_EQ(firstClone->GetCamera()->GetDataContainer().GetFloat(500), 50.0);
}
