// The document's smaller records through save and load: render queue,
// output feeds, display groups, selection sets, presets, cue points, and
// node bins.

#include "DocSupport.h"
#include "support/LogCapture.h"

#include "fxbase/application/CuePoint.h"
#include "fxbase/application/DisplayGroup.h"
#include "fxbase/application/DocumentRenderQueueItem.h"
#include "fxbase/application/ExportVideoProfile.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LayerRenderQueueItem.h"
#include "fxbase/application/NodeBin.h"
#include "fxbase/application/NodeBinDocument.h"
#include "fxbase/application/NodeRenderQueueItem.h"
#include "core/system/OutputDisplay.h"
#include "core/system/OutputFeed.h"
#include "fxbase/application/OutputFeedManager.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/RenderQueue.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/SelectionSet.h"
#include "fxbase/application/SelectionSetProperties.h"
#include "fxbase/application/TranscodeRenderQueueItem.h"
#include "fxbase/property/PropertyGroup.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tessarine::FXBase;
using namespace TessTest;

namespace {

// Gives the tests a current document with one scene, a layer "Main" and an effect node "Box" on
// it, to which they attach records. The usual path is to fill in a record, write the document to
// text, parse that text into a second document and compare the two through their accessors. Some
// tests then go on to edit or delete records in the original. m_layer and m_node are plain
// pointers into m_document, so they are good only while the document still holds those objects.
class RecordsTest : public ::testing::Test {
protected:
    // The document is made current before anything is put into it. The scene and the node each
    // drop their creation reference once their parent has them, so from then on the parent alone
    // keeps them alive.
    void SetUp() override
    {
        m_document = NewDocument();
        Document::SetCurrentDocument(m_document.get());
        Scene* scene = new Scene();
        m_document->AddScene(scene);
        scene->Release();
        m_layer = new Layer();
        m_layer->SetName("Main");
        // Node queue items record this guid as their layerId, so the layer needs one before a test
        // queues its node.
        m_layer->NewGuid();
        scene->AddLayer(m_layer);
        m_node = m_document->CreateEffect(kTestEffectClassId);
        m_node->SetName("Box");
        m_layer->AddNode(m_node);
        m_node->Release();
        m_layer->RebuildNodeMaps();
    }
    // Runs before the members are destroyed, so the current document pointer never refers to a
    // document that is already gone.
    void TearDown() override { Document::SetCurrentDocument(nullptr); }

    // The first layer of a document read back from this one's saved text.
    std::unique_ptr<Document> SaveAndLoad()
    {
        auto again = NewDocument();
        // The whole document is returned and the caller owns it. A failed parse is only recorded
        // here, because the ASSERT macros cannot be used in a function that returns a value;
        // callers therefore check counts before they index.
        EXPECT_TRUE(Parse(*again, SaveToText(*m_document)));
        return again;
    }

    // Declared ahead of m_document, so it is built first and destroyed last, and is still there
    // while the document is taken down.
    LogCapture m_log{true};
    std::unique_ptr<Document> m_document;
    Layer* m_layer = nullptr;
    Node* m_node = nullptr;
};

} // namespace

TEST_F(RecordsTest, LayerRecordsSurviveSaveAndLoad)
{
    DisplayGroup* group = new DisplayGroup();
    group->SetName("Lights");
    group->SetKey(3);
    group->SetVisible(false);
    m_layer->AddDisplayGroup(group);
    // The node is tied to the group by the group's key. Key 3 was set beforehand, and it is the
    // number the reloaded node must report.
    m_node->SetDisplayGroup(group);
    SelectionSet* set = new SelectionSet();
    set->SetName("Picked");
    set->AddNodeId(m_node->GetGuid());
    set->AddPropertyIds(m_node->GetGuid(), "Attributes", "Opacity");
    m_layer->AddSelectionSet(set);
    SelectionSetProperties* preset = new SelectionSetProperties();
    preset->SetName("Bright");
    preset->AddEntry(m_node->GetGuid(), "Attributes", "Opacity", "0.5");
    m_layer->AddPreset(preset);
    CuePoint* cue = m_layer->AddCuePoint();
    cue->SetName("Drop");
    cue->SetTime(1234);

    auto again = SaveAndLoad();
    Layer* layer = again->GetScene(0)->GetLayer(0);
    // The counts use ASSERT so that a missing record ends the test before index 0 is read.
    ASSERT_EQ(layer->GetNumDisplayGroups(), 1);
    EXPECT_EQ(layer->GetDisplayGroup(0)->GetName(), "Lights");
    EXPECT_EQ(layer->GetDisplayGroup(0)->GetKey(), 3);
    EXPECT_FALSE(layer->GetDisplayGroup(0)->GetVisible());
    // The link comes back as the number 3, the same key the reloaded group carries, so the two can
    // be matched again after a load.
    EXPECT_EQ(layer->GetNode(0)->GetDisplayGroupKey(), 3);
    ASSERT_EQ(layer->GetNumSelectionSets(), 1);
    EXPECT_EQ(layer->GetSelectionSet(0)->m_nodes, set->m_nodes);
    ASSERT_EQ(layer->GetSelectionSet(0)->m_properties.size(), 1u);
    EXPECT_EQ(layer->GetSelectionSet(0)->m_properties[0].m_propertyName, "Opacity");
    ASSERT_EQ(layer->GetNumPresets(), 1);
    ASSERT_EQ(layer->GetPreset(0)->m_entries.size(), 1u);
    EXPECT_EQ(layer->GetPreset(0)->m_entries[0].m_value, "0.5");
    ASSERT_EQ(layer->GetNumCuePoints(), 1);
    EXPECT_EQ(layer->GetCuePoint(0)->GetName(), "Drop");
    EXPECT_EQ(layer->GetCuePoint(0)->GetTime(), 1234);
}

// Four items go into the queue and three come back in the same order, since the layer item without
// a layer writes nothing. The original queue is then reordered and emptied. The test deletes none
// of the items it adds: the queue does that when it drops them.
TEST_F(RecordsTest, RenderQueueSavesLoadsMovesAndDeletes)
{
    RenderQueue* queue = m_document->GetRenderQueue();
    auto* scene = new DocumentRenderQueueItem();
    auto* layerItem = new LayerRenderQueueItem();
    layerItem->SetLayer(m_layer);
    layerItem->m_targetFilename = "layer.mov";
    layerItem->m_profile.m_width = 1280;
    auto* nodeItem = new NodeRenderQueueItem();
    Node* loose = m_document->CreateEffect(kTestEffectClassId);
    nodeItem->m_layerId = "kept";
    nodeItem->SetNode(loose); // no layer: the layer id stays
    EXPECT_EQ(nodeItem->m_layerId, "kept");
    loose->Release();
    // Box sits on a layer, so this call also replaces the id "kept" with that layer's guid.
    nodeItem->SetNode(m_node);
    EXPECT_EQ(nodeItem->m_layerId, m_layer->GetGuid());
    auto* empty = new LayerRenderQueueItem(); // names no layer: written as nothing
    queue->AddItem(scene);
    queue->AddItem(layerItem);
    queue->AddItem(nodeItem);
    queue->AddItem(empty);
    // A null item is logged and takes no place. The queue holds four items after this, which the
    // later count of three relies on.
    queue->AddItem(nullptr);
    EXPECT_TRUE(m_log.Contains("invalid resource"));
    EXPECT_EQ(scene->GetDescription(), "Scene");
    EXPECT_EQ(layerItem->GetDescription(), "Main");
    EXPECT_EQ(nodeItem->GetDescription(), "Box");

    const std::string text = SaveToText(*m_document);
    // The search text fixes the order of the attributes as well as their values, and shows that an
    // empty target file name is still written.
    EXPECT_NE(text.find("<NodeRenderQueueItem enabled=\"1\" layerId=\"" + m_layer->GetGuid() + "\" nodeId=\"" +
                        m_node->GetGuid() + "\" targetFilename=\"\">"),
              std::string::npos);
    auto again = NewDocument();
    ASSERT_TRUE(Parse(*again, text));
    const auto& items = again->GetRenderQueue()->GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetKind(), RenderQueueItem::KIND_DOCUMENT);
    EXPECT_EQ(items[1]->GetKind(), RenderQueueItem::KIND_LAYER);
    EXPECT_EQ(items[1]->m_profile.m_width, 1280);
    EXPECT_EQ(items[1]->m_targetFilename, "layer.mov");
    EXPECT_EQ(items[2]->GetKind(), RenderQueueItem::KIND_NODE);
    Document::SetCurrentDocument(m_document.get()); // items resolve in the current document

    // Moving: to the end after the last; an anchor not queued drops (deletes) the item.
    queue->MoveItemAfter(empty, scene);
    // The anchor is the first argument and the item to move is the second. The order goes from
    // scene, layer, node, empty to layer, node, empty, scene.
    EXPECT_EQ(queue->GetItems().back(), scene);
    // An item used as its own anchor stays where it is, here at the front, and is not dropped.
    queue->MoveItemBefore(layerItem, layerItem);
    EXPECT_EQ(queue->GetItems()[0], layerItem);
    DocumentRenderQueueItem outside;
    queue->MoveItemAfter(&outside, empty);
    // The item "empty" was deleted by the call above, so four items became three and its pointer
    // must not be used again.
    EXPECT_EQ(queue->GetItems().size(), 3u);
    // The layer goes: its items become stale and are deleted, a scene item stays.
    ASSERT_TRUE(m_document->GetScene(0)->DeleteLayer(m_layer));
    // The queue item outlives its layer: it is still queued but no longer finds the layer, so its
    // description falls from "Main" to an empty string. RemoveStaleItems then deletes it and the
    // node item, after which neither pointer may be used.
    EXPECT_EQ(layerItem->GetDescription(), "");
    queue->RemoveStaleItems();
    ASSERT_EQ(queue->GetItems().size(), 1u);
    EXPECT_EQ(queue->GetItems()[0], scene);
    queue->RemoveItem(scene);
    EXPECT_TRUE(queue->GetItems().empty());
}

TEST_F(RecordsTest, TranscodeItemHoldsItsResource)
{
    ResourceImporter* importer = m_document->CreateResourceImporter(kTestImporterClassId);
    importer->FindProperty("", "Filename")->FromText("C:\\clips\\clip.mov");
    Resource* resource = nullptr;
    importer->CreateResource(&resource);
    importer->Release();
    // The id is set before the resource is added and saved, because the check at the end looks the
    // resource up by this number in the reloaded document.
    resource->SetId(2);
    m_document->GetResourceManager()->AddResource(resource);
    auto* item = new TranscodeRenderQueueItem();
    item->SetResource(resource);
    // The folder is cut from the path, and the space at the end is part of the expected
    // description.
    EXPECT_EQ(item->GetDescription(), "clip.mov ");
    resource->Release();
    m_document->GetRenderQueue()->AddItem(item);
    auto again = SaveAndLoad();
    ASSERT_EQ(again->GetRenderQueue()->GetItems().size(), 1u);
    auto* read = static_cast<TranscodeRenderQueueItem*>(again->GetRenderQueue()->GetItems()[0]);
    // Compares pointers: the item must refer to the very resource the reloaded manager holds under
    // id 2, not to one of its own.
    EXPECT_EQ(read->GetResource(), again->GetResourceManager()->FindResource(2));
}

TEST_F(RecordsTest, OutputFeedsEditSaveAndDelete)
{
    OutputFeedManager* feeds = m_document->GetOutputFeedManager();
    ASSERT_EQ(feeds->GetNumGroups(), 2);
    EXPECT_EQ(feeds->GetGroup(0)->GetName(), "Displays");
    EXPECT_EQ(feeds->GetGroup(1)->GetName(), "Feed Regions");
    for (const char* name : {"A", "B", "C"}) {
        OutputDisplay* display = new OutputDisplay();
        display->m_name = name;
        feeds->AddDisplay(display);
    }
    OutputFeed* feed = new OutputFeed();
    // A feed names its display by position, so 1 means "B" as long as the list is A, B, C.
    feed->m_displayIndex = 1;
    feeds->AddFeed(feed);

    Property* target = feeds->FindProperty("Feed Regions", "Target Display");
    EXPECT_EQ(target, nullptr); // inside the sub-group
    PropertyGroup* region = feeds->GetGroup(1)->FindSubGroup("Feed Region 0");
    ASSERT_NE(region, nullptr);
    PropertyRequest list(PropertyRequest::REQUEST_LIST_ENTRIES, region->FindProperty("Target Display"));
    EXPECT_TRUE(feeds->DescribeProperty(list));
    // The values are list positions in the order the displays were added, and the entry for no
    // display, with -1, comes last.
    EXPECT_EQ(list.m_listEntries, (std::vector<PropertyListEntry>{
                                      {0, "A", "A"}, {1, "B", "B"}, {2, "C", "C"}, {-1, "<None>", "<None>"}}));
    PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND, region->FindProperty("Remove"));
    EXPECT_TRUE(feeds->DescribeProperty(widget));
    EXPECT_EQ(widget.m_widgetKind, PropertyRequest::WIDGET_BUTTON);

    // Editing the width moves the right edge.
    Property* width = feeds->GetGroup(0)->FindSubGroup("Display 0")->FindProperty("Width");
    width->FromText("1920");
    // Called by hand so that the manager carries the property's new value into the display record.
    // A right edge of 1920 for a width of 1920 corresponds to a left edge at 0.
    feeds->OnPropertyChanged(width);
    EXPECT_EQ(feeds->GetDisplays()[0]->m_right, 1920);
    // "Remove" on the second display: two left, the third renumbered.
    Property* remove = feeds->GetGroup(0)->FindSubGroup("Display 1")->FindProperty("Remove");
    // Passing the "Remove" property is what triggers the removal. Sub-groups are named by
    // position, so "C" moves from "Display 2" to "Display 1", and the checks look the groups up
    // again by name instead of keeping earlier pointers.
    feeds->OnPropertyChanged(remove);
    ASSERT_EQ(feeds->GetDisplays().GetCount(), 2);
    EXPECT_EQ(feeds->GetDisplays()[1]->m_name, "C");
    EXPECT_NE(feeds->GetGroup(0)->FindSubGroup("Display 1"), nullptr);
    EXPECT_EQ(feeds->GetGroup(0)->FindSubGroup("Display 2"), nullptr);

    auto again = SaveAndLoad();
    OutputFeedManager* read = again->GetOutputFeedManager();
    ASSERT_EQ(read->GetDisplays().GetCount(), 2);
    EXPECT_EQ(read->GetDisplays()[0]->m_right, 1920);
    ASSERT_EQ(read->GetFeeds().GetCount(), 1);
    // The feed's index is still 1 after the removal, and the display at that position is now "C".
    EXPECT_EQ(read->GetFeeds()[0]->m_displayIndex, 1);

    // The device sees the same lists through the core manager; a removal
    // through it still rebuilds the properties and deletes the record
    // (the sanitiser build would see a leak).
    Tessarine::Core::OutputFeedManager* core = feeds;
    EXPECT_EQ(core->GetDisplays().GetCount(), 2);
    // Zero means the feed was found and removed. The record is deleted by this call, so the
    // pointer "feed" is dead afterwards.
    EXPECT_EQ(core->RemoveFeed(feeds->GetFeeds()[0]), 0u);
    EXPECT_EQ(feeds->GetFeeds().GetCount(), 0);
    EXPECT_EQ(feeds->GetGroup(1)->FindSubGroup("Feed Region 0"), nullptr);
    OutputFeed stranger;
    // A feed that is not in the list is answered with kNotFound and left alone, which is why one
    // on the stack can be passed.
    EXPECT_EQ(core->RemoveFeed(&stranger), Tessarine::Core::OutputFeedManager::kNotFound);
}

TEST_F(RecordsTest, NodeBinsRoundTrip)
{
    ResourceImporter* importer = m_document->CreateResourceImporter(kTestImporterClassId);
    importer->FindProperty("", "Filename")->FromText("tex.png");
    Resource* resource = nullptr;
    importer->CreateResource(&resource);
    importer->Release();
    resource->SetId(4);
    m_document->GetResourceManager()->AddResource(resource);
    resource->Release();
    // The property holds the resource's id, not a pointer, so 4 must match the id set above. Both
    // property values are set before the layer is cloned, so that the clone carries them.
    static_cast<PropertyResource*>(m_node->FindProperty("Attributes", "Image"))->SetValue(4);
    m_node->FindProperty("Attributes", "Opacity")->FromText("0.25");

    NodeBinDocument bins;
    NodeBin* bin = new NodeBin(&bins);
    bin->m_name = "Boxes";
    bin->m_category = "Geometry";
    bin->SetLayer(m_layer->Clone(true));
    EXPECT_FALSE(bin->m_guid.empty());
    // The cloned layer still names its image by the document's id 4. The remap needs the layer in
    // place and has to come before the save, so that the bin document's own resource manager has
    // the image to write.
    bin->RemapResourceIds(m_document->GetResourceManager(), bins.GetResourceManager());
    bins.AddBin(bin);
    bins.AddBin(new NodeBin(&bins)); // no layer: left out, the save still succeeds
    NodeBin* copy = bin->Clone();
    EXPECT_EQ(copy->m_name, "Boxes Copy");
    EXPECT_NE(copy->m_guid, bin->m_guid);
    EXPECT_NE(copy->GetLayer(), bin->GetLayer());
    // This copy was never added to the bin document, so the test must delete it; the added bins
    // are left to the document.
    delete copy;

    auto* stream = new Tessarine::Core::MemStream();
    SaveContext context(stream);
    ASSERT_TRUE(bins.Save(&context));
    // The length comes from GetSize, not from a closing zero. The string is a copy, kept for the
    // comparison with the second save.
    const std::string text(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));

    NodeBinDocument read;
    ASSERT_TRUE(read.Load(text.data(), text.size()));
    ASSERT_EQ(read.GetNumBins(), 1);
    NodeBin* loaded = read.GetBin(0);
    EXPECT_EQ(loaded->m_name, "Boxes");
    EXPECT_EQ(loaded->m_category, "Geometry");
    EXPECT_EQ(loaded->m_guid, bin->m_guid);
    ASSERT_NE(loaded->GetLayer(), nullptr);
    ASSERT_EQ(loaded->GetLayer()->GetNumNodes(), 1);
    Node* node = loaded->GetLayer()->GetNode(0);
    std::string opacity;
    node->FindProperty("Attributes", "Opacity")->ToString(opacity);
    EXPECT_EQ(opacity, "0.250000");
    ASSERT_EQ(read.GetResourceManager()->GetNumResources(), 1);
    // The id is read from the loaded property instead of being taken as 4, since the remap may
    // have given the image another number.
    const int32_t id = static_cast<PropertyResource*>(node->FindProperty("Attributes", "Image"))->GetValue();
    ASSERT_NE(read.GetResourceManager()->GetResourceById(id), nullptr);
    EXPECT_EQ(read.GetResourceManager()->GetResourceById(id)->GetName(), "tex.png");

    // Saved again, the same text.
    auto* stream2 = new Tessarine::Core::MemStream();
    SaveContext context2(stream2);
    ASSERT_TRUE(read.Save(&context2));
    // Equal text shows that loading kept everything the save writes, including guids, order and
    // resource ids.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream2->GetData()), size_t(stream2->GetSize())), text);
}

// Load refuses in two steps. The first case has the bin element under a wrong root and fails on
// the root; the second has the right root but no bin element and fails on that. Either way the
// document stays empty.
TEST(NodeBinTest, FilesThatAreNotBinsAreRefused)
{
    LogCapture log(true);
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{"<Other><NodeBinDocument/></Other>", "not a valid Tessarine document"},
                          Case{"<Tessarine><Scene/></Tessarine>", "not a valid Tessarine Node Bin document"}}) {
        SCOPED_TRACE(c.text);
        // Without this, a message left from the first case could satisfy the check for the second.
        log.Clear();
        NodeBinDocument bins;
        EXPECT_FALSE(bins.Load(c.text, strlen(c.text)));
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(bins.GetNumBins(), 0);
    }
    {
        // A layer opened inside a node of the bin's layer is passed over.
        RegisterTestClasses();
        const std::string text = std::string("<Tessarine><NodeBinDocument><NodeBin name=\"b\"><Layer name=\"l\">") +
                                 "<Effect classId=\"" + kTestEffectClassId + "\"><Layer name=\"inner\"/></Effect>" +
                                 "</Layer></NodeBin></NodeBinDocument></Tessarine>";
        NodeBinDocument bins;
        EXPECT_TRUE(bins.Load(text.data(), text.size()));
        ASSERT_EQ(bins.GetNumBins(), 1);
        // Had the nested element replaced the bin's layer, the name here would be "inner".
        EXPECT_EQ(bins.GetBin(0)->GetLayer()->GetName(), "l");
        EXPECT_EQ(bins.GetBin(0)->GetLayer()->GetNumNodes(), 1);
    }
    NodeBinDocument bins;
    bins.MakeFilePath("Lights", "C:\\Bins");
    const std::string first = bins.GetFilePath();
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test.
    EXPECT_EQ(first.rfind("C:\\Bins\\Lights_", 0), 0u);
    EXPECT_EQ(first.substr(first.size() - 7), ".tfxbin");
    bins.MakeFilePath("Lights", "C:\\Bins");
    // The same name and folder give a different path on the second call, so two bins of one name
    // do not share a file.
    EXPECT_NE(bins.GetFilePath(), first);
}

namespace {
// Runs one save into a memory stream and returns what was written, so a test can compare a
// record's exact text. The save is passed as a callable because the records' Save methods take
// different arguments. A failed save is recorded, and the text written so far is still returned.
std::string Written(const std::function<bool(SaveContext*)>& save)
{
    auto* stream = new Tessarine::Core::MemStream();
    SaveContext context(stream);
    EXPECT_TRUE(save(&context));
    return std::string(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));
}
} // namespace

TEST(ExportVideoProfileTest, DefaultsNamesAndTheElement)
{
    ExportVideoProfile profile;
    profile.m_text = "kept";
    profile.m_number = 5;
    profile.m_quality = 10;
    // Reset puts the numbers back, with quality going from 10 to 900 and m_number from 5 to 0, but
    // leaves m_text as it was.
    profile.Reset();
    EXPECT_EQ(profile.m_text, "kept");
    EXPECT_EQ(profile.m_number, 0);
    // The 2 is the indent, seen as two tabs. Attributes are written even at their default values,
    // while m_text and m_number do not appear in the element.
    EXPECT_EQ(Written([&](SaveContext* c) { return profile.Save(c, 2); }),
              "\t\t<ExportVideoProfile width=\"0\" height=\"0\" maxFrames=\"16777216\" fps=\"30.000000\" "
              "exportType=\"0\" codec=\"0\" quality=\"900\" startTime=\"0\" endTime=\"0\" alphaEnabled=\"0\" "
              "audioEnabled=\"0\" audioOffset=\"0\" motionBlurFrames=\"0\" simulationRateScale=\"1\" aaFrames=\"0\" "
              "motionBlurAmount=\"0.000000\" allowLooping=\"0\" />\r\n");
    const std::pair<int32_t, const char*> names[] = {{0, "Quicktime GPU (.mov)"},
                                                     {1, "Quicktime for Windows (.mov)"},
                                                     {2, "Windows Media (.avi)"},
                                                     {3, "Image Frame Sequence (.png, .jpg, .bmp)"},
                                                     {4, "Animated Gif (.gif)"},
                                                     {5, "Unknown"},
                                                     {-1, "Unknown"}};
    for (const auto& [type, name] : names) EXPECT_STREQ(ExportVideoProfile::GetExportTypeName(type), name);
    const char* const only[] = {"fps", "24.5"};
    // The count is the number of strings, not of pairs: one name and its value make 2.
    profile.ReadAttributes(2, only);
    EXPECT_EQ(profile.m_fps, 24.5);
    profile.m_fps = 30.0;
    // With fps put back to 30, the profile equals a new one, so attributes missing from the list
    // were left untouched. The m_text set above does not stop the match.
    EXPECT_TRUE(profile == ExportVideoProfile());
}

TEST_F(RecordsTest, DisplayGroupKeysAndVisibility)
{
    DisplayGroup a, b, c;
    // Keys are compared with each other, not with fixed numbers, because the counter is shared by
    // all groups in the process and other tests use it too.
    EXPECT_EQ(b.GetKey(), a.GetKey() + 1);
    EXPECT_EQ(c.GetKey(), a.GetKey() + 2);
    b.SetKey(c.GetKey() + 40);
    DisplayGroup d;
    // If a has key k, then c has k+2 and b is set to k+42, so the next new group gets k+43, which
    // is c's key plus 41.
    EXPECT_EQ(d.GetKey(), c.GetKey() + 41) << "a key set from a document is not handed out again";
    b.SetKey(1);
    DisplayGroup e;
    // Setting a low key does not pull the counter back: e gets k+44, one past d.
    EXPECT_EQ(e.GetKey(), d.GetKey() + 1);

    a.SetName("Lights");
    // The return value is the state after the toggle, so a new group starts out visible.
    EXPECT_FALSE(a.ToggleVisible());
    EXPECT_EQ(Written([&](SaveContext* s) { return a.Save(s); }),
              "\t\t\t<DisplayGroup name=\"Lights\" visible=\"0\" key=\"" + std::to_string(a.GetKey()) +
                  "\">\r\n\t\t\t</DisplayGroup>\r\n");
    EXPECT_TRUE(a.ToggleVisible());
    a.GetTime().AddSegment(new TimeSegment());
    // GetTime gives access to the group's own object: a segment added through one call is counted
    // through the next.
    EXPECT_EQ(a.GetTime().GetNumSegments(), 1);
}

TEST_F(RecordsTest, SelectionSetsByNodeAndProperty)
{
    Node* other = m_document->CreateEffect(kTestEffectClassId);
    // Makes the second node a child of Box, so that SetFromLayer can be seen to reach nodes below
    // the top level.
    m_node->AddSubNode(other);
    Property* opacity = m_node->FindProperty("Attributes", "Opacity");
    Property* scale = m_node->FindGroup("Attributes")->FindSubGroup("Transform")->FindProperty("Scale");
    ASSERT_TRUE(opacity && scale);

    SelectionSet set;
    set.AddNode(m_node);
    set.AddNode(m_node);
    EXPECT_EQ(set.m_nodes.size(), 1u);
    // AddNode skips a node already in the set, but AddNodeId appends without looking. The count
    // goes 1, then 2 here, then 3 with the other node.
    set.AddNodeId(m_node->GetGuid());
    set.AddNode(other);
    EXPECT_EQ(set.m_nodes.size(), 3u);
    set.RemoveNode(m_node);
    EXPECT_EQ(set.m_nodes, std::vector<std::string>{other->GetGuid()}) << "every entry of the node goes";
    EXPECT_FALSE(set.ContainsNode(m_node));
    EXPECT_TRUE(set.ContainsNode(other));

    set.AddProperty(opacity);
    set.AddProperty(opacity);
    set.AddProperty(scale);
    ASSERT_EQ(set.m_properties.size(), 2u);
    EXPECT_EQ(set.m_properties[1].m_groupName, "Transform") << "the parent group, a sub-group here";
    EXPECT_TRUE(set.ContainsProperty(scale));
    EXPECT_TRUE(set.ContainsPropertyIds(m_node->GetGuid(), "Attributes", "Opacity"));
    PropertyNumber loose;
    loose.CreateFloat("Loose", "1", nullptr);
    set.AddProperty(&loose);
    EXPECT_FALSE(set.ContainsProperty(&loose)) << "a property of no node has no triple";
    // Appended although an equal triple is there, giving Opacity, Scale, Opacity. Removing the
    // first match leaves Scale, Opacity, so index 1 is Opacity.
    set.AddPropertyIds(m_node->GetGuid(), "Attributes", "Opacity");
    set.RemoveProperty(opacity);
    ASSERT_EQ(set.m_properties.size(), 2u) << "only the first equal triple goes";
    EXPECT_EQ(set.m_properties[1].m_propertyName, "Opacity");

    std::unique_ptr<SelectionSet> copy(set.Clone());
    // A clone takes the contents but belongs to no layer, and the caller owns it.
    EXPECT_EQ(copy->GetLayer(), nullptr);
    EXPECT_EQ(copy->GetFlag(), 1);
    EXPECT_EQ(copy->m_properties, set.m_properties);

    // Replaces the contents instead of adding to them: the set ends with exactly the two nodes,
    // parent before child, and their properties.
    set.SetFromLayer(m_layer);
    EXPECT_EQ(set.GetLayer(), m_layer);
    EXPECT_EQ(set.m_nodes, (std::vector<std::string>{m_node->GetGuid(), other->GetGuid()}));
    std::vector<Property*> all;
    m_node->CollectProperties(all);
    // The second call appends to the same vector, so its size is the total for both nodes.
    other->CollectProperties(all);
    EXPECT_EQ(set.m_properties.size(), all.size());
    EXPECT_TRUE(set.ContainsProperty(scale));
    other->Release();
}

TEST_F(RecordsTest, PresetsCaptureAndApply)
{
    const std::string guid = m_node->GetGuid();
    SelectionSet set;
    set.AddPropertyIds(guid, "Attributes", "Opacity");
    set.AddPropertyIds(guid, "Attributes", "Opacity");  // the same again: skipped
    set.AddPropertyIds(guid, "Transform", "Scale");     // a sub-group: not found at the top
    set.AddPropertyIds("no-such-node", "Attributes", "Opacity");
    set.AddPropertyIds(guid, "Attributes", "Count");
    m_node->FindProperty("Attributes", "Opacity")->FromText("0.25");

    SelectionSetProperties preset;
    preset.AddEntry("x", "y", "z", "old");
    // Capture drops the "old" entry, then reads the current value for each triple in the set. Five
    // triples give two entries: the repeat is skipped, and the sub-group and the unknown node are
    // not found, which leaves Opacity and Count.
    preset.Capture(&set, m_layer);
    ASSERT_EQ(preset.m_entries.size(), 2u);
    EXPECT_EQ(preset.m_entries[0].m_propertyName, "Opacity");
    EXPECT_EQ(std::stod(preset.m_entries[0].m_value), 0.25);
    EXPECT_EQ(preset.m_entries[1].m_propertyName, "Count");

    preset.AddEntry(guid, "Attributes", "Count", "9");
    EXPECT_EQ(preset.m_entries.size(), 2u) << "the same triple as the last entry keeps the first value";
    // The node still has the captured 0.25, so the stored value is changed to make the effect of
    // Apply visible.
    preset.m_entries[0].m_value = "0.75";
    // An entry for a node the layer does not have is kept in the preset, and Apply passes over it.
    preset.AddEntry("missing", "Attributes", "Opacity", "1");
    preset.Apply(m_layer);
    std::string text;
    m_node->FindProperty("Attributes", "Opacity")->ToString(text);
    EXPECT_EQ(std::stod(text), 0.75);

    std::unique_ptr<SelectionSetProperties> copy(preset.Clone());
    // The three entries are Opacity, Count and the one for the missing node.
    EXPECT_EQ(copy->m_entries.size(), 3u);
    EXPECT_EQ(copy->m_entries[0].m_value, "0.75");

    CuePoint cue;
    cue.SetTime(77);
    std::unique_ptr<CuePoint> cueCopy(cue.Clone());
    EXPECT_EQ(cueCopy->GetTime(), 77);
    // An empty name is still written as an attribute, and the element ends with a carriage return
    // and line feed.
    EXPECT_EQ(Written([&](SaveContext* s) { return cue.Save(s); }), "\t\t\t<CuePoint name=\"\" time=\"77\" />\r\n");
}
