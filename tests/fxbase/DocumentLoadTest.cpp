// The project document read by the streaming loader, walked, saved and read
// again; the loader's error paths; referenced documents.

#include "core/math/Keyframe.h"
#include "DocSupport.h"
#include "support/LogCapture.h"

#include "fxbase/application/CuePoint.h"
#include "fxbase/application/DisplayGroup.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "core/system/OutputDisplay.h"
#include "core/system/OutputFeed.h"
#include "fxbase/application/OutputFeedManager.h"
#include "fxbase/application/RenderQueue.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceFolder.h"
#include "fxbase/application/TranscodeRenderQueueItem.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/SelectionSet.h"
#include "fxbase/application/SelectionSetProperties.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/property/PropertyGroup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace Tessarine::FXBase;
using namespace TessTest;

namespace {

// Null stands both for a property that is not found and for one that is not a number, as the cast
// passes null on.
PropertyNumber* Number(Node* node, const char* group, const char* name)
{
    return dynamic_cast<PropertyNumber*>(node->FindProperty(group, name));
}

// Loads project.script anew for each test, so one test's changes to the document cannot reach
// another.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_document = NewDocument();
        // The result is kept rather than asserted here; the tests begin with ASSERT_TRUE(m_loaded)
        // and stop there if the load failed.
        m_loaded = Parse(*m_document, ReadFile(DataPath("project.script")));
    }
    // Looks in the first scene and presumes that the load succeeded.
    Layer* GetLayer(int index) { return m_document->GetScene(0)->GetLayer(index); }

    // As a member it exists before SetUp runs, so it catches what the loader logs. It is declared
    // ahead of the document and thus outlives it.
    LogCapture m_log{true};
    std::unique_ptr<Document> m_document;
    bool m_loaded = false;
};

} // namespace

// Reads back settings of several kinds, including entries the file leaves out or gives out of
// range, which must leave the existing values in place.
TEST_F(ProjectTest, SettingsAreRead)
{
    ASSERT_TRUE(m_loaded);
    const Settings& s = m_document->GetSettings();
    EXPECT_EQ(s.m_title, "Demo & Test");
    EXPECT_EQ(s.m_endBehavior, 0);
    EXPECT_EQ(s.m_pingPong[0], 5);
    EXPECT_EQ(s.m_pingPong[1], 500); // a missing entry keeps its value
    EXPECT_TRUE(s.m_oscEnabled);
    EXPECT_EQ(s.m_oscAddress, "10.0.0.2");
    EXPECT_EQ(s.m_oscPort, 9000);
    EXPECT_FALSE(s.m_networkEnabled);
    EXPECT_EQ(s.m_networkPort, 4000);
    EXPECT_EQ(s.m_playbackDevice, "Speakers");
    EXPECT_EQ(s.m_midiMap[3], 7);
    EXPECT_EQ(s.m_midiMap[2], 2); // index 12 is outside the map and ignored
    // The size is asserted first because the next line indexes the second author.
    ASSERT_EQ(s.m_authors.size(), 2u); // "ADA" equals "Ada" without regard to case
    EXPECT_EQ(s.m_authors[1], "Grace");
}

// Walks the loaded tree from the scene down to segments, sub-nodes and the layer's own lists.
// Counts are asserted before elements are fetched, so a short list ends the test instead of being
// indexed past its end.
TEST_F(ProjectTest, ScenesLayersSegmentsAndNodes)
{
    ASSERT_TRUE(m_loaded);
    ASSERT_EQ(m_document->GetNumScenes(), 1);
    Scene* scene = m_document->GetScene(0);
    EXPECT_EQ(scene->GetName(), "Main");
    EXPECT_EQ(scene->GetId(), 7);
    // Loading id 7 has to push the counter past it, or a scene created later could get the same
    // id. The check is "at least 8" because the counter belongs to the class, and other scenes may
    // have moved it further.
    EXPECT_GE(Scene::GetNextId(), 8);
    ASSERT_EQ(scene->GetNumLayers(), 2);

    Layer* background = GetLayer(0);
    EXPECT_EQ(background->GetName(), "Background");
    EXPECT_EQ(background->GetGuid(), "6f1c2a80-1111-11ee-8000-0242ac120002");
    EXPECT_EQ(background->GetColour(), 255);
    ASSERT_EQ(background->GetTime().GetNumSegments(), 2);
    EXPECT_EQ(background->GetTime().GetSegment(0)->GetName(), "Intro");
    EXPECT_EQ(background->GetTime().GetSegment(1)->GetLocalOffset(), 200);
    EXPECT_TRUE(GetLayer(1)->GetSolo());
    EXPECT_FALSE(GetLayer(1)->GetVisible());

    // The node of an unknown class is passed over with its nested node.
    ASSERT_EQ(background->GetNumNodes(), 1);
    EXPECT_TRUE(m_log.Contains("unable to create effect"));
    // The nested node must not surface in the layer either: with its parent skipped, there is no
    // place for it.
    EXPECT_EQ(m_document->GetScene(0)->GetLayer(0)->FindNodeByGuid("6f1c2a80-6666-11ee-8000-0242ac120002"), nullptr);

    Node* box = background->GetNode(0);
    // The name comes back unescaped, with real angle brackets.
    EXPECT_EQ(box->GetName(), "Box <1>");
    EXPECT_EQ(box->GetExdesc(), "main box");
    EXPECT_EQ(box->GetGuid(), "6f1c2a80-2222-11ee-8000-0242ac120002");
    EXPECT_EQ(box->GetDisplayGroupKey(), 4);
    EXPECT_EQ(box->GetOwnGraphRect(), (Node::GraphRect{10, 20, 110, 70}));
    EXPECT_EQ(box->GetKeyframeColour(), 16711680);
    ASSERT_EQ(box->GetTime().GetNumSegments(), 1);
    EXPECT_EQ(box->GetTime().GetSegment(0)->GetStart(), 100);
    EXPECT_EQ(box->GetTime().GetSegment(0)->GetEnd(), 900);
    EXPECT_EQ(box->GetTime().GetSegment(0)->GetAnchors(), 3);

    // Sub-node record written with the long attribute names.
    ASSERT_EQ(box->GetNumChildNodes(), 1);
    // The record describes a child by name, uid and rectangle. It is separate from the real
    // sub-node object read further down with GetSubNode.
    const Node::ChildNode* record = box->GetChildNode(0);
    EXPECT_EQ(record->m_name, "Wheel");
    EXPECT_EQ(record->m_uid, "wheel-1");
    EXPECT_EQ(record->m_rect, (Node::GraphRect{5, 35, 135, 65}));
    ASSERT_EQ(record->m_childLinks.size(), 1u);
    ASSERT_EQ(box->GetNumChildLinks(), 1);
    ASSERT_EQ(box->GetNumInputLinks(), 1);
    EXPECT_EQ(box->GetInputLink(0).m_inputName, "Source");
    EXPECT_TRUE(box->GetInputLink(0).m_nodeInputName.empty()); // written, not read back

    // A nested node belongs to its parent, which is why the layer above counts one node.
    ASSERT_EQ(box->GetNumSubNodes(), 1u);
    Node* child = box->GetSubNode(0);
    EXPECT_FALSE(child->GetVisible());
    // An integer property read through the same channel accessor, which returns a double.
    EXPECT_EQ(Number(child, "Attributes", "Count")->GetChannelValue(0), 12.0);

    // A second segment of one node overwrites the first, range as a whole.
    Node* overlay = GetLayer(1)->GetNode(0);
    ASSERT_EQ(overlay->GetTime().GetNumSegments(), 1);
    EXPECT_EQ(overlay->GetTime().GetSegment(0)->GetStart(), 50);
    EXPECT_EQ(overlay->GetTime().GetSegment(0)->GetEnd(), 80);
    EXPECT_EQ(overlay->GetTime().GetSegment(0)->GetName(), "Late");
    EXPECT_EQ(overlay->GetOwnGraphRect().m_left, -40);

    ASSERT_EQ(background->GetNumDisplayGroups(), 1);
    // Key 4 is the one the box gave as its display group above, which is how the two are tied
    // together.
    EXPECT_EQ(background->GetDisplayGroup(0)->GetKey(), 4);
    ASSERT_EQ(background->GetNumSelectionSets(), 1);
    // A selection set refers to its nodes by name, so the name has to be unescaped here in the
    // same way as on the node.
    EXPECT_EQ(background->GetSelectionSet(0)->m_nodes.front(), "Box <1>");
    ASSERT_EQ(background->GetNumPresets(), 1);
    EXPECT_EQ(background->GetPreset(0)->m_entries.front().m_value, "0.5");
    ASSERT_EQ(background->GetNumCuePoints(), 1);
    EXPECT_EQ(background->GetCuePoint(0)->GetTime(), 1234);
}

// Checks one animated property in depth, then plain numbers, text, a sub-group and a property the
// node does not have. The file's keyframe data is partly incomplete, and incomplete entries must
// leave the key's defaults untouched.
TEST_F(ProjectTest, PropertiesAndKeyframes)
{
    ASSERT_TRUE(m_loaded);
    Node* box = GetLayer(0)->GetNode(0);

    // Found by its older name "Location".
    PropertyNumber* position = Number(box, "Attributes", "Position");
    // Number returns null on a failed lookup, so this has to come before the first use.
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(position->GetNumChannels(), 3);
    // Animated: once the node is activated the track (first key 4, 0, 0)
    // decides the values, not the saved 1.5, 2, -3.25.
    EXPECT_FLOAT_EQ(position->GetChannelValue(0), 4.0f);
    EXPECT_FLOAT_EQ(position->GetChannelValue(2), 0.0f);
    EXPECT_TRUE(position->GetLocked());

    const Tessarine::Core::Keyframe* track = position->GetKeyframe();
    ASSERT_NE(track, nullptr);
    // Behaviour before the first key and after the last one are separate values; 1 and 2 show that
    // they are not swapped.
    EXPECT_EQ(track->GetPreBehaviour(), 1);
    EXPECT_EQ(track->GetPostBehaviour(), 2);
    ASSERT_EQ(track->GetNumKeys(), 2u);
    const Tessarine::Core::KeyframeKey& first = *track->GetKey(0); // keys in time order
    EXPECT_EQ(first.GetTime(), 0);
    // All three channels are compared: the file gives fewer values than the property has channels,
    // and the others have to be 0.
    EXPECT_EQ(std::vector<float>(first.m_values, first.m_values + 3),
              (std::vector<float>{4.0f, 0.0f, 0.0f}));    // short value: nothing read past it
    EXPECT_EQ(first.m_inTangent[0], 0.0f);               // one tangent: left unchanged
    EXPECT_EQ(first.m_tension, 0.0f);                    // one tcb entry: left unchanged
    const Tessarine::Core::KeyframeKey& second = *track->GetKey(1);
    EXPECT_EQ(second.m_interpolation, 3);
    EXPECT_FLOAT_EQ(second.m_outTangent[0], 0.2f);
    EXPECT_FLOAT_EQ(second.m_bias, -0.5f);

    EXPECT_TRUE(position->IsExported());
    EXPECT_EQ(position->GetExposedName(), "Box position");
    EXPECT_EQ(position->GetUniqueId(), "box-pos");

    // A float beyond its slider range widens the range; the modifier's
    // settings (0.25) never reach the node.
    PropertyNumber* opacity = Number(box, "Attributes", "Opacity");
    // The value 2.5 lies above the slider's maximum, so the maximum rises to 2.5 instead of the
    // value being cut. The user's own limit of 4 is kept apart from it.
    EXPECT_DOUBLE_EQ(opacity->GetChannelValue(0), 2.5);
    EXPECT_FLOAT_EQ(opacity->GetMaxValue(), 2.5f);
    EXPECT_TRUE(opacity->GetUseUserMinMax());
    EXPECT_FLOAT_EQ(opacity->GetUserMax(), 4.0f);
    EXPECT_TRUE(opacity->GetRecordValues());

    std::string text;
    box->FindProperty("Attributes", "Text")->ToString(text);
    // The quotes and the cent sign must stay distinct. A quote is stored as the single byte 0xA2,
    // while the cent sign in UTF-8 is C2 A2 and ends in that same byte, so a plain byte
    // replacement would break it.
    EXPECT_EQ(text, "Say \"hi\" \xC2\xA2 \xE2\x80\x93 caf\xC3\xA9 & <co>");
    EXPECT_FALSE(box->FindProperty("Attributes", "Text")->GetGroupVisible());

    EXPECT_EQ(Number(box, "Transform", "Scale"), nullptr); // Transform is a sub-group
    // Sub-groups are reached through their parent group; a lookup from the node by "Transform"
    // finds nothing, as the line above shows.
    PropertyGroup* transform = box->FindGroup("Attributes")->FindSubGroup("Transform");
    std::string scale;
    transform->FindProperty("Scale")->ToString(scale);
    EXPECT_EQ(scale, "2.000000");

    // A property unknown to the node costs a log record, not the load.
    EXPECT_TRUE(m_log.Contains("unable to find property: Vanished"));
}

// Checks that resources, the folders that sort them, output feeds and the render queue are read
// and refer to the same objects.
TEST_F(ProjectTest, ResourcesFoldersFeedsAndQueue)
{
    ASSERT_TRUE(m_loaded);
    ResourceManager* resources = m_document->GetResourceManager();
    ASSERT_EQ(resources->GetNumResources(), 2);
    Resource* logo = resources->FindResource(1);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetName(), "images\\logo.png");
    ASSERT_EQ(logo->GetNumSubResources(), 1);
    EXPECT_EQ(logo->GetSubResource(0)->GetName(), "images\\logo_mask.png");
    // The id is 131073, with 2 in the upper 16 bits and 1 in the lower. It has to lead to the
    // sub-resource and not to the logo itself, whose plain id is 1.
    EXPECT_EQ(resources->GetResourceById((2 << 16) | 1), logo->GetSubResource(0));
    Resource* sky = resources->FindResource(3); // class GUID in other letter case
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetExtraDescription(), "background");
    EXPECT_FALSE(sky->IsOffline());
    EXPECT_TRUE(sky->HasOfflineProperty());

    ASSERT_EQ(resources->GetFolders().size(), 1u);
    const ResourceFolder* images = resources->GetFolders()[0];
    EXPECT_EQ(images->GetName(), "Images");
    ASSERT_EQ(images->GetFolders().size(), 1u);
    // Pointer comparison: folders refer to the resources the manager holds, they do not hold
    // copies.
    EXPECT_EQ(images->GetFolders()[0]->GetResources().front(), sky);
    EXPECT_EQ(images->GetResources().front(), logo);

    OutputFeedManager* feeds = m_document->GetOutputFeedManager();
    ASSERT_EQ(feeds->GetDisplays().GetCount(), 1);
    EXPECT_EQ(feeds->GetDisplays()[0]->m_name, "Left wall");
    EXPECT_EQ(feeds->GetDisplays()[0]->m_right, 1920);
    ASSERT_EQ(feeds->GetFeeds().GetCount(), 1);
    EXPECT_FLOAT_EQ(feeds->GetFeeds()[0]->m_srcRight, 960.0f);

    const auto& items = m_document->GetRenderQueue()->GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetKind(), RenderQueueItem::KIND_LAYER);
    EXPECT_EQ(items[0]->m_profile.m_width, 1280);
    EXPECT_EQ(items[0]->m_profile.m_quality, 800);
    EXPECT_EQ(items[0]->m_profile.m_maxFrames, 16777216); // not given: a new profile's value
    // Asserted, not just expected, because the static_cast on the next line is valid for this kind
    // alone.
    ASSERT_EQ(items[1]->GetKind(), RenderQueueItem::KIND_TRANSCODE);
    // The item names its resource by id; 3 is the sky resource from above.
    EXPECT_EQ(static_cast<TranscodeRenderQueueItem*>(items[1])->GetResource()->GetId(), 3);
    EXPECT_FALSE(items[1]->m_enabled);
}

// A referenced document numbers its resources on its own, so its ids could clash with those of the
// document that refers to it. The test follows one resource through the renumbering: the resource,
// the property that uses it, and the lookup from outside.
TEST_F(ProjectTest, ReferencedDocumentLoadsAfterTheResources)
{
    ASSERT_TRUE(m_loaded);
    ASSERT_EQ(m_document->GetNumReferences(), 1);
    Document* reference = m_document->GetReference(0);
    // Its ids go above every id of the referencing document (highest 3).
    ASSERT_EQ(reference->GetResourceManager()->GetNumResources(), 1);
    // The highest id in use is 3, so the first resource of the reference becomes 4.
    EXPECT_EQ(reference->GetResourceManager()->GetResource(0)->GetId(), 4);
    Layer* precomp = m_document->FindLayerByGuidWithReferences("9a9a9a9a-1111-11ee-8000-0242ac120002");
    ASSERT_NE(precomp, nullptr);
    // The plain search stays within the document itself; the variant used above also goes through
    // the references.
    EXPECT_EQ(m_document->FindLayerByGuid("9a9a9a9a-1111-11ee-8000-0242ac120002"), nullptr);
    std::string image;
    precomp->GetNode(0)->FindProperty("Attributes", "Image")->ToString(image);
    // The property's text has to change along with the id, or the node would point to a different
    // resource.
    EXPECT_EQ(image, "4");
    // The referencing document resolves the id 4 although the resource lies in the reference.
    EXPECT_EQ(m_document->GetResourceManager()->GetResourceById(4)->GetName(), "shared\\clip.png");
    // Loading the reference must not leave it behind as the current document.
    EXPECT_EQ(Document::GetCurrentDocument(), m_document.get());
}

// Two properties, one in each layer, share the unique id "box-pos" and form one entry with two
// targets. Writing to the entry reaches the targets the layer filter lets through, guarded by a
// sequence number.
TEST_F(ProjectTest, ExposedPropertiesGatherOneEntryPerUniqueId)
{
    ASSERT_TRUE(m_loaded);
    ASSERT_EQ(m_document->GetNumExposedProperties(), 1); // SelectLayersSeparately is off
    const int32_t index = m_document->FindExposedPropertyIndex("box-pos");
    ASSERT_EQ(index, 0);
    auto* entry = static_cast<Document::ExposedProperty*>(m_document->GetExposedProperty(index));
    ASSERT_EQ(entry->m_targets.GetCount(), 2);
    EXPECT_EQ(entry->m_name, "Box position");
    // The type name is written into the caller's buffer; three channels give "float3".
    char type[16];
    ASSERT_TRUE(m_document->GetExposedPropertyTypeName(index, type));
    EXPECT_STREQ(type, "float3");
    EXPECT_TRUE(m_document->IsExposedPropertyInLayer(index, "6f1c2a80-7777-11ee-8000-0242ac120002"));

    // A layer filter sets only that layer's property; an older sequence
    // number changes nothing.
    Layer* foreground = GetLayer(1);
    // Taken before the write, so the later comparison shows that the background property did not
    // move.
    const float background = Number(GetLayer(0)->GetNode(0), "Attributes", "Position")->GetChannelValue(0);
    // Sequence number 5 is the mark the next write is measured against.
    EXPECT_TRUE(m_document->SetExposedPropertyText(index, "7,8,9", 5, foreground));
    EXPECT_DOUBLE_EQ(Number(foreground->GetNode(0), "Attributes", "Position")->GetChannelValue(0), 7.0);
    EXPECT_EQ(Number(GetLayer(0)->GetNode(0), "Attributes", "Position")->GetChannelValue(0), background);
    // 4 is older than 5, so the text is dropped, yet the call still returns true. The return value
    // therefore does not tell whether anything was written.
    EXPECT_TRUE(m_document->SetExposedPropertyText(index, "1,1,1", 4, nullptr));
    EXPECT_DOUBLE_EQ(Number(foreground->GetNode(0), "Attributes", "Position")->GetChannelValue(0), 7.0);
    int32_t offset = 0;
    ASSERT_TRUE(m_document->GetExposedPropertyDmxOffset(index, &offset));
    EXPECT_EQ(offset, 0); // the first target's
}

// Saves, loads the result and saves again. The two saved texts are compared with each other and
// not with project.script, because the loader accepts forms, such as older names, that the writer
// need not repeat.
TEST_F(ProjectTest, WrittenAndReadAgainIsTheSameDocument)
{
    ASSERT_TRUE(m_loaded);
    // The reference has no reference file name: it is not written back.
    const std::string first = SaveToText(*m_document);
    // Without this, two empty texts would count as equal.
    ASSERT_FALSE(first.empty());
    auto again = NewDocument();
    ASSERT_TRUE(Parse(*again, first));
    const std::string second = SaveToText(*again);
    EXPECT_EQ(first, second);

    // Equal texts would also result if a field were never written, so the loaded objects are
    // compared directly as well.
    EXPECT_EQ(again->GetSettings(), m_document->GetSettings());
    Node* box = again->GetScene(0)->GetLayer(0)->GetNode(0);
    std::string text;
    box->FindProperty("Attributes", "Text")->ToString(text);
    EXPECT_EQ(text, "Say \"hi\" \xC2\xA2 \xE2\x80\x93 caf\xC3\xA9 & <co>");
    const Tessarine::Core::Keyframe* reread = Number(box, "Attributes", "Position")->GetKeyframe();
    const Tessarine::Core::Keyframe* original = Number(GetLayer(0)->GetNode(0), "Attributes", "Position")->GetKeyframe();
    // Both tracks are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(reread && original);
    ASSERT_EQ(reread->GetNumKeys(), original->GetNumKeys());
    // Exact comparison is intended, also for the floats: a value must survive the way through text
    // without drift.
    for (uint32_t k = 0; k < original->GetNumKeys(); ++k) {
        EXPECT_EQ(reread->GetKey(k)->GetTime(), original->GetKey(k)->GetTime());
        EXPECT_EQ(std::vector<float>(reread->GetKey(k)->m_values, reread->GetKey(k)->m_values + 3),
                  std::vector<float>(original->GetKey(k)->m_values, original->GetKey(k)->m_values + 3));
        EXPECT_EQ(reread->GetKey(k)->m_interpolation, original->GetKey(k)->m_interpolation);
        EXPECT_EQ(reread->GetKey(k)->m_bias, original->GetKey(k)->m_bias);
    }
    // The double quote is stored as the byte 0xA2, the rest escaped.
    EXPECT_NE(first.find("value=\"Say \xA2hi\xA2 \xC2\xA2"), std::string::npos);
    EXPECT_NE(first.find("&amp; &lt;co&gt;"), std::string::npos);
    EXPECT_NE(first.find("name=\"Box &lt;1&gt;\""), std::string::npos);
}

// The title is changed first, so that the comparison cannot succeed merely because both documents
// hold default settings.
TEST(SettingsTest, NewRecordRoundTripsAndModeTwoSkipsSettings)
{
    auto document = NewDocument();
    document->GetSettings().m_title = "Changed";
    const std::string saved = SaveToText(*document);
    auto fresh = NewDocument();
    ASSERT_TRUE(Parse(*fresh, saved));
    EXPECT_EQ(fresh->GetSettings(), document->GetSettings());
    EXPECT_EQ(fresh->GetSettings().m_webGuiPort, 8910);
    EXPECT_EQ(fresh->GetSettings().m_ncamPort, 38860);
    EXPECT_EQ(fresh->GetSettings().m_motivePort, 1511);

    // Mode 2: no settings child applies, authors do.
    auto second = NewDocument();
    // The same file gives the title "Demo & Test" in the default mode; here the title has to stay
    // that of a new record.
    ASSERT_TRUE(Parse(*second, ReadFile(DataPath("project.script")), DocXmlInterface::MODE_FULL_WITHOUT_SETTINGS));
    EXPECT_EQ(second->GetSettings().m_title, "Untitled Project");
    EXPECT_EQ(second->GetSettings().m_authors.size(), 2u);
}

// This mode reads the settings and then ends the parse. The result is false although nothing went
// wrong, so a caller has to look at the settings rather than at the return value.
TEST(SettingsTest, SettingsOnlyModeStopsAfterTheSettings)
{
    LogCapture log(true);
    auto document = NewDocument();
    EXPECT_FALSE(Parse(*document, ReadFile(DataPath("project.script")), DocXmlInterface::MODE_SETTINGS_ONLY));
    EXPECT_EQ(document->GetSettings().m_title, "Demo & Test");
    EXPECT_EQ(document->GetNumScenes(), 0);
    EXPECT_EQ(document->GetNumReferences(), 0);
}

// Attributes arrive as a flat array of alternating names and values, and the count is that of the
// strings, so one attribute means 2.
TEST(SettingsTest, SingleValueElementsNeedTheirAttributeFirst)
{
    Settings settings;
    const char* wrong[] = {"enabled", "0"};
    // The first attribute is not "value", so the element is ignored and the flag stays true.
    settings.ReadElement("ShowSetup", 2, wrong);
    EXPECT_TRUE(settings.m_showSetup);
    const char* right[] = {"VALUE", "0"};
    // Element and attribute names match in any letter case; this time the "0" is taken.
    settings.ReadElement("showsetup", 2, right);
    EXPECT_FALSE(settings.m_showSetup);
    settings.AddAuthor("Lin");
    // Equal to "Lin" apart from case, hence not added a second time.
    settings.AddAuthor("LIN");
    EXPECT_EQ(settings.m_authors.size(), 1u);
}

// ---- error paths ------------------------------------------------------------

namespace {

// One faulty input, the expected return value of the parse, and the trace it must leave in the
// log.
struct ErrorCase {
    const char* name;
    std::string text;
    // True where the loader reports the problem and goes on, false where it gives up.
    bool result;
    const char* condition; // a record with this condition (or message) must be there
};

// Builds evenly nested elements around inner: "<a>" and "</a>" with depth 2 give "<a><a></a></a>".
std::string Nested(const char* open, const char* close, int depth, const char* inner = "")
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// The two halves frame a fragment so that it stands inside a layer, the place where nodes and
// segments are expected.
const std::string kLayerOpen = "<Tessarine><Scene name=\"s\"><Layer name=\"l\">";
const std::string kLayerClose = "</Layer></Scene></Tessarine>";

} // namespace

class LoaderErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Runs once per table row. A row passes when both the return value and the log agree, since a
// parse may well fail for some reason other than the one the row is about.
TEST_P(LoaderErrorTest, StopsOrGoesOnWithARecord)
{
    LogCapture log(true);
    auto document = NewDocument();
    const ErrorCase& c = GetParam();
    EXPECT_EQ(Parse(*document, c.text), c.result) << c.name;
    bool found = false;
    // The text is searched for as a part of the failed condition or of the message, so a row can
    // name either one.
    for (const LogRecord& r : log.Records())
        found |= r.condition.find(c.condition) != std::string::npos || r.message.find(c.condition) != std::string::npos;
    EXPECT_TRUE(found) << c.name << ": no record " << c.condition;
}

// Two groups of cases share the table. Broken structure ends the parse with false; an unknown
// importer, an unknown node class or a reference cycle is logged and the load still succeeds. The
// depth cases go just past their limits: 33 groups against 32, and 1100 elements against 1024.
// With 1030 folders the element stack fills up first, as each folder is an element too, so that
// row accepts whichever condition contains "< 1024".
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderErrorTest,
    ::testing::Values(
        ErrorCase{"unquoted attribute", "<Tessarine><Scene name=s></Scene></Tessarine>", false, "XML error"},
        ErrorCase{"missing closing quote", "<Tessarine><Scene name=\"s></Scene></Tessarine>", false, "XML error"},
        ErrorCase{"second root", "<Tessarine></Tessarine><Tessarine></Tessarine>", false, "Multiple doc root nodes"},
        ErrorCase{"duplicate resource",
                  "<Tessarine><ResourceManager>"
                  "<Resource id=\"1\" classId=\"A3C0F1B2-9D84-4E6A-8B1C-7E2D5F6A4B90\"></Resource>"
                  "<Resource id=\"1\" classId=\"A3C0F1B2-9D84-4E6A-8B1C-7E2D5F6A4B90\"></Resource>"
                  "</ResourceManager></Tessarine>",
                  false, "m_resourceImporter && m_resourceId >= 0"},
        ErrorCase{"unknown importer", "<Tessarine><Resource id=\"1\" classId=\"X\"></Resource></Tessarine>", true,
                  "unable to create resourceImporter: X"},
        ErrorCase{"unknown node class",
                  kLayerOpen + "<Effect classId=\"00000000-0000-0000-0000-000000000000\"><PropertyManager>"
                               "<GRP name=\"a\"></GRP></PropertyManager></Effect>" + kLayerClose,
                  true, "unable to create effect"},
        ErrorCase{"segment with one attribute", kLayerOpen + "<Segment start=\"5\"/>" + kLayerClose, false,
                  "No node for timesegment"},
        ErrorCase{"layer outside a scene", "<Tessarine><Layer name=\"l\"></Layer></Tessarine>", false,
                  "No scene or bin for layer"},
        ErrorCase{"key without a property", kLayerOpen + "<Key time=\"1\"/>" + kLayerClose, false, "0"},
        ErrorCase{"too many end tags", "<Tessarine></Tessarine></Tessarine>", false, "m_elementStackPosition >= 0"},
        ErrorCase{"elements deeper than 1024", Nested("<a>", "</a>", 1100), false, "m_elementStackPosition < 1024"},
        ErrorCase{"groups deeper than 32",
                  kLayerOpen + "<Effect classId=\"5E1D6C3A-7B42-4C1E-9A8D-2F6B0C9E1A77\"><PropertyManager>" +
                      Nested("<GRP name=\"g\">", "</GRP>", 33) + "</PropertyManager></Effect>" + kLayerClose,
                  false, "m_propertyGroupStackPosition < 32"},
        ErrorCase{"folders deeper than 1024 (elements first)",
                  "<Tessarine><ResourceManager>" + Nested("<Folder>", "</Folder>", 1030) + "</ResourceManager></Tessarine>",
                  false, "< 1024"},
        ErrorCase{"resource opened inside a resource's property",
                  "<Tessarine><Resource id=\"1\" classId=\"A3C0F1B2-9D84-4E6A-8B1C-7E2D5F6A4B90\"><PropertyManager>"
                  "<GRP name=\"\"><Resource id=\"2\" classId=\"A3C0F1B2-9D84-4E6A-8B1C-7E2D5F6A4B90\"/>"
                  "<PRP name=\"Filename\" value=\"x\"/></GRP></PropertyManager></Resource></Tessarine>",
                  false, "No property manager to exit from"},
        ErrorCase{"parse stopped inside a render-queue item",
                  "<Tessarine><Scene name=\"s\"><Layer name=\"l\" guid=\"g\"></Layer></Scene><RenderQueue>"
                  "<LayerRenderQueueItem layerId=\"g\"><Segment/></LayerRenderQueueItem></RenderQueue></Tessarine>",
                  false, "No node for timesegment"},
        ErrorCase{"referenced document that references itself", ReadFile(DataPath("cycle_a.script")), true,
                  "references itself"}),
    [](const ::testing::TestParamInfo<ErrorCase>& c) {
        // Test names may hold only letters, digits and underscores, so other characters are
        // replaced: "second root" becomes "second_root". Row names must stay distinct after this.
        // The cast is needed because isalnum is undefined for negative char values.
        std::string name;
        for (const char* p = c.param.name; *p; ++p)
            name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
        return name;
    });

// A node's time holds one segment: a second one sets its range and its
// name, an absent name giving the empty one.
// A resource whose importer this program does not have: the load goes on,
// the log names the class, and the resource stays as a placeholder that is
// written back with its class and settings as they were read.
TEST(LoaderTest, AResourceOfAnUnknownImporterIsKeptAndWrittenBackAsRead)
{
    // Starts before the parse, to catch the record that names the missing importer.
    LogCapture log(true);
    auto document = NewDocument();
    // The scene comes after the resource, so finding it later shows that reading went on past the
    // unknown class.
    const std::string text =
            "<Tessarine version=\"1\"><ResourceManager numResources=\"1\">"
            "<Resource id=\"7\" classId=\"11111111-2222-3333-4444-555555555555\"><PropertyManager>"
            "<GRP name=\"\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"data/x.bin\"/>"
            "<PRP name=\"Rate\" propertyType=\"1\" numChannels=\"1\" value=\"25\"/></GRP>"
            "</PropertyManager></Resource></ResourceManager>"
            "<Scene name=\"s\" id=\"1\"></Scene></Tessarine>";
    ASSERT_TRUE(Parse(*document, text));
    EXPECT_TRUE(log.Contains("unable to create resourceImporter: 11111111-2222-3333-4444-555555555555"));
    // The placeholder is registered under its own id, so whatever refers to resource 7 still finds
    // something.
    ASSERT_NE(document->GetResourceManager()->FindResource(7), nullptr);
    EXPECT_EQ(document->GetNumScenes(), 1);
    const std::string saved = SaveToText(*document);
    EXPECT_NE(saved.find("classId=\"11111111-2222-3333-4444-555555555555\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("value=\"data/x.bin\""), std::string::npos) << saved;
    // No importer declares "Rate" here, so the property can only have been kept from the file.
    EXPECT_NE(saved.find("name=\"Rate\""), std::string::npos) << saved;
}

// Loads a node with two segments, where the second replaces start, end and name of the first.
TEST(LoaderTest, SecondSegmentOfANodeSetsTheName)
{
    // The first case has no name attribute: the name "Intro" of the first segment must not linger.
    // The second case gives a new name.
    struct Case {
        const char* second;
        const char* name;
    } cases[] = {
        {"<Segment start=\"50\" end=\"80\" localOffset=\"0\" anchors=\"0\"/>", ""},
        {"<Segment start=\"50\" end=\"80\" name=\"Outro\"/>", "Outro"},
    };
    for (const Case& c : cases) {
        // Adds the segment's text to any failure inside the loop, since both rounds run the same
        // checks.
        SCOPED_TRACE(c.second);
        auto document = NewDocument();
        const std::string text = kLayerOpen + "<Effect classId=\"" + kTestEffectClassId +
                                 "\" name=\"n\"><Segment start=\"0\" end=\"10\" name=\"Intro\"/>" + c.second +
                                 "</Effect>" + kLayerClose;
        ASSERT_TRUE(Parse(*document, text));
        Node* node = document->GetScene(0)->GetLayer(0)->GetNode(0);
        ASSERT_EQ(node->GetTime().GetNumSegments(), 1);
        const TimeSegment* segment = node->GetTime().GetSegment(0);
        EXPECT_EQ(segment->GetStart(), 50);
        EXPECT_EQ(segment->GetEnd(), 80);
        EXPECT_EQ(segment->GetName(), c.name);
    }
}

// Two documents refer to each other. The loader must break the circle without failing the outer
// load and without leaking a half-loaded document.
TEST(LoaderTest, ReferenceCycleLeavesNoDocumentBehind)
{
    LogCapture log(true);
    auto document = NewDocument();
    document->SetFileName("cycle_a.script"); // named as its references name it
    // Counted after the first document exists, so the growth of one at the end is the referenced
    // document alone; a leaked third one would make it two.
    const int32_t before = Document::GetNumDocuments();
    EXPECT_TRUE(Parse(*document, ReadFile(DataPath("cycle_a.script"))));
    // a references b, b's reference back to a is refused: b stays, without it.
    ASSERT_EQ(document->GetNumReferences(), 1);
    EXPECT_EQ(document->GetReference(0)->GetNumReferences(), 0);
    EXPECT_EQ(Document::GetNumDocuments(), before + 1);
    EXPECT_TRUE(log.Contains("Loading XRef document cycle_a.script failed"));
}

// While the first document is alive, a second one loads resources with the same ids. Sharing needs
// more than an equal id: resource 1 has the same file name and gives the same object, resource 3
// has another file name and gets an object of its own.
TEST(LoaderTest, SecondPlayerSharesOnlyEqualResources)
{
    auto first = NewDocument();
    ASSERT_TRUE(Parse(*first, ReadFile(DataPath("project.script"))));
    const std::string same =
        "<Tessarine><ResourceManager><Resource id=\"1\" classId=\"A3C0F1B2-9D84-4E6A-8B1C-7E2D5F6A4B90\">"
        "<PropertyManager><GRP name=\"\"><PRP name=\"Filename\" value=\"images\\logo.png\"/></GRP></PropertyManager>"
        "</Resource><Resource id=\"3\" classId=\"A3C0F1B2-9D84-4E6A-8B1C-7E2D5F6A4B90\">"
        "<PropertyManager><GRP name=\"\"><PRP name=\"Filename\" value=\"other.png\"/></GRP></PropertyManager>"
        "</Resource></ResourceManager></Tessarine>";
    auto second = NewDocument();
    // The mode matters here: the sharing is tested for a document loaded without settings, as the
    // test's name has it for a second player.
    ASSERT_TRUE(Parse(*second, same, DocXmlInterface::MODE_FULL_WITHOUT_SETTINGS));
    EXPECT_EQ(second->GetResourceManager()->FindResource(1), first->GetResourceManager()->FindResource(1));
    EXPECT_NE(second->GetResourceManager()->FindResource(3), first->GetResourceManager()->FindResource(3));
    // The second document must see its own file name, not the one held by the first document's
    // resource 3.
    EXPECT_EQ(second->GetResourceManager()->FindResource(3)->GetName(), "other.png");
}

// A compiled project is refused when merging. The second half loads a plain document in the
// default mode, with element names in mixed case.
TEST(LoaderTest, MergeModeRefusesCompiledProjects)
{
    LogCapture log(true);
    auto document = NewDocument();
    EXPECT_FALSE(Parse(*document, "<Tessarine version=\"1\" isCompiledProject=\"1\" ></Tessarine>",
                       DocXmlInterface::MODE_MERGE));
    auto plain = NewDocument();
    EXPECT_TRUE(Parse(*plain, "<TESSARINE><scene name=\"x\"><LAYER name=\"y\"></LAYER></scene></TESSARINE>"));
    ASSERT_EQ(plain->GetNumScenes(), 1); // element names in any letter case
    EXPECT_EQ(plain->GetScene(0)->GetNumLayers(), 1);
    EXPECT_FALSE(plain->GetScene(0)->GetLayer(0)->GetGuid().empty()); // no guid: a new one
}

// ---- the saved document against a real XML parser --------------------------

TEST(DocumentPeerTest, SavedDocumentIsWellFormedXml)
{
    // Uses the full project file, so that the external check covers most kinds of element the
    // writer produces.
    auto document = NewDocument();
    ASSERT_TRUE(Parse(*document, ReadFile(DataPath("project.script"))));
    // A stored double quote is the byte 0xA2, which is no UTF-8 on its own:
    // the peer gets a text without one.
    Node* box = document->GetScene(0)->GetLayer(0)->GetNode(0);
    // Keeps characters that need escaping, along with a two-byte UTF-8 letter and single quotes.
    box->FindProperty("Attributes", "Text")->FromText("caf\xC3\xA9 & <co> 'x'");
    document->GetSettings().m_title = "A <b> & \"c\"";
    const std::string text = SaveToText(*document);
    // mkstemp overwrites the six X characters with a unique suffix, so this has to be a writable
    // array and not a pointer to a literal.
    char path[] = "/tmp/tess_doc_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The stream takes over the descriptor, so the fclose below closes both.
    FILE* file = fdopen(fd, "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    // Closing also flushes the buffer; xmllint would otherwise read an incomplete file.
    std::fclose(file);
    const std::string command = std::string("xmllint --noout ") + path + " 2>&1";
    // xmllint has to be installed: a command that cannot be run gives a non-zero status, just as
    // malformed XML does.
    const int status = std::system(command.c_str());
    // Removed before the check, so that a failing test leaves no file behind either.
    std::remove(path);
    EXPECT_EQ(status, 0);
}
