// "Ebay Graph Source" and "CSV Graph Source": what a document gives their
// run-time nodes, the recording action (a path chosen in a dialog, the file
// finished when the action runs again or the node goes), and the CSV
// source's return to its start on a reset-state event.
#include "fwdfx/geometry/FwdEbayGraphSourceNode.h"
#include "fwdfx/geometry/FwdJSONGraphSourceNode.h"

#include "core/system/FacialRecordingData.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/PropertyString.h"

#include "NodeTypeDocumentTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

constexpr const char* kGsEbayClassId = "9CCAD0EF-6C15-40A0-8752-43B4B071E2AB";
constexpr const char* kGsCsvClassId = "E30A32B3-AB8A-4A3B-8CE7-965720BE5A2E";

// Text properties use propertyType 0. The value is one channel whatever it contains, so commas in
// it, as in "1, 2,3", stay part of the text. It is not escaped for XML.
std::string GsStringPrp(const std::string& name, const std::string& value)
{
    return "<PRP name=\"" + name + "\" propertyType=\"0\" numChannels=\"1\" value=\"" + value + "\"/>";
}

// A scripted save dialog: "next" is the path it answers, with empty meaning cancelled, and "asked"
// keeps the texts of the last request. Opening is always refused.
struct GsDialog : FXBase::FileDialog {
    bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool ShowSave(void*, const std::string& filter, const std::string& title, const std::string& extension,
                  std::string& path) override
    {
        asked = filter + "|" + title + "|" + extension;
        path = next;
        return !next.empty();
    }
    std::string next, asked;
};

// Reads the whole file untranslated. A file that cannot be opened gives an empty string, so
// callers check the size before looking inside.
std::string GsFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes one 532-byte record with the magic at byte 0, the booth at 8 and the time at 12; the rest
// is zero. The numbers are copied in the machine's own byte order, and memcpy avoids writing
// through misaligned pointers.
std::vector<uint8_t> GsRecord(int32_t booth, float time)
{
    std::vector<uint8_t> record(532, 0);
    const uint32_t magic = 0xAABBCCDDu;
    std::memcpy(&record[0], &magic, 4);
    std::memcpy(&record[8], &booth, 4);
    std::memcpy(&record[12], &time, 4);
    return record;
}

class GraphSourceInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // The dialog lives in the test body and is gone by now, also after an early return from an
    // ASSERT, so the global pointer to it is cleared before the base class tears down.
    void TearDown() override
    {
        FXBase::FileDialog::Set(nullptr);
        NodeTypeDocumentTest::TearDown();
    }
};

TEST_F(GraphSourceInDocument, EbaySourcePushesItsSettings)
{
    const std::string properties = "<GRP name=\"Attributes\">" + TessTest::NumberPrp("Booth", "4") +
                                   TessTest::NumberPrp("Use Emotion Data", "1") +
                                   "</GRP><GRP name=\"Expression Weights\">" + TessTest::NumberPrp("Smirk", "0.5") +
                                   "</GRP><GRP name=\"Expression Labels\">" + GsStringPrp("Smile", "Grin") +
                                   "</GRP><GRP name=\"Emotion Labels\">" + GsStringPrp("Anger", "Rage") + "</GRP>";
    auto* node = LoadNode<FwdEbayGraphSourceNode>(
        TessTest::LayerDocument(TessTest::EffectElement(kGsEbayClassId, properties)));
    ASSERT_NE(node, nullptr);
    node->ApplyProperties(nullptr);
    const Fwd::EbayGraphSourceNode& source = node->GetSourceNode();
    // 4 has no entry on the page and is still pushed as it is.
    EXPECT_EQ(source.m_booth, 4);
    EXPECT_EQ(source.m_useEmotionData, 1);
    // Names in the document become fixed slots in the run-time arrays: "Smirk" is weight 12,
    // "Smile" label 0 and "Anger" label 4. Slot 0 has no saved weight and shows the default of 1,
    // while "Attention" and "Engagement" default to 0. Reordering the slots would attach weights
    // and labels to the wrong expressions.
    EXPECT_FLOAT_EQ(source.m_expressionWeights[0], 1.0f);
    EXPECT_FLOAT_EQ(source.m_expressionWeights[12], 0.5f);
    EXPECT_FLOAT_EQ(source.m_expressionWeights[14], 0.0f) << "Attention";
    EXPECT_FLOAT_EQ(source.m_emotionWeights[8], 0.0f) << "Engagement";
    EXPECT_EQ(source.m_expressionLabels[0], "Grin");
    EXPECT_EQ(source.m_expressionLabels[1], "Brow Raise");
    EXPECT_EQ(source.m_expressionLabels[6], "");
    EXPECT_EQ(source.m_expressionLabels[13], "Eye Close");
    EXPECT_EQ(source.m_emotionLabels[4], "Rage");
    EXPECT_EQ(source.m_emotionLabels[7], "Valence");
    // No recording is named in the document, so there is none to play back.
    EXPECT_EQ(source.m_playbackRecording, nullptr);

    FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_WIDGET_KIND,
                                    node->FindProperty("Attributes", "Booth"));
    ASSERT_TRUE(node->DescribeProperty(request));
    EXPECT_EQ(request.m_widgetKind, FXBase::PropertyRequest::WIDGET_DROPDOWN);
}

TEST_F(GraphSourceInDocument, RecordActionStartsAndFinishesTheFile)
{
    TessTest::TempFolder folder;
    // The node is made directly, without a document, and given up through Release instead of
    // delete. The folder is declared first and so destroyed last: a recording still running at an
    // early return can be finished while its folder exists.
    std::unique_ptr<FwdEbayGraphSourceNode, void (*)(FwdEbayGraphSourceNode*)> held(
        new FwdEbayGraphSourceNode(), [](FwdEbayGraphSourceNode* n) { n->Release(); });
    FwdEbayGraphSourceNode& node = *held;
    EXPECT_EQ(node.GetName(), "Ebay Graph Source");
    EXPECT_EQ(node.GetColour(), 0xE6DC8A);
    std::vector<FXBase::NodeAction> actions;
    node.ListActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Record Data");

    GsDialog dialog;
    FXBase::FileDialog::Set(&dialog);
    // Cancelled: nothing recorded.
    node.RunAction("Record Data", nullptr);
    EXPECT_FALSE(node.IsRecording());
    EXPECT_EQ(dialog.asked, "Record Facial Data Files (*.frecord)|Record Facial Data|.frecord");
    // Another name, or the name in other letters, does nothing.
    dialog.next = folder.Disk("other.frecord");
    node.RunAction("record data", nullptr);
    EXPECT_FALSE(node.IsRecording());
    EXPECT_FALSE(folder.Exists("other.frecord"));

    dialog.next = folder.Disk("two.frecord");
    node.RunAction("Record Data", nullptr);
    // The same action both starts and finishes, so the test has to be sure of the state here;
    // otherwise the second run below would start a recording instead of ending one.
    ASSERT_TRUE(node.IsRecording());
    // Booths differ and the second time, 0.25, is earlier than the first, 0.5, yet both records
    // are expected in the file: neither filters what is recorded. A Step follows each record
    // before the next one is handed over.
    for (const auto& r : {GsRecord(1, 0.5f), GsRecord(3, 0.25f)}) {
        ASSERT_TRUE(node.GetSourceNode().SetLatestRecord(r.data(), r.size()));
        node.GetSourceNode().Step(0.0f);
    }
    node.RunAction("Record Data", nullptr);
    EXPECT_FALSE(node.IsRecording());
    Core::FacialRecordingData data;
    // Loaded only after the recording was finished, because the record count at the head of the
    // file has to be complete.
    ASSERT_TRUE(data.Load(dialog.next));
    EXPECT_EQ(data.GetNumRecords(), 2);
    // The layout is a four-byte count followed by the records without padding: 4 + 2 * 532 = 1068
    // bytes.
    EXPECT_EQ(GsFileBytes(dialog.next).size(), 4u + 2u * 532u);

    // A folder that does not exist: not recording, nothing said.
    dialog.next = folder.Disk("missing/three.frecord");
    node.RunAction("Record Data", nullptr);
    EXPECT_FALSE(node.IsRecording());
}

TEST_F(GraphSourceInDocument, RecordingRunningWhenTheNodeGoesIsFinished)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("left.frecord");
    {
        // The inner block ends the node's life before the file is read. The deleter's Release is
        // what finishes the recording here, as the action is not run a second time.
        std::unique_ptr<FwdEbayGraphSourceNode, void (*)(FwdEbayGraphSourceNode*)> held(
            new FwdEbayGraphSourceNode(), [](FwdEbayGraphSourceNode* n) { n->Release(); });
        // Starts with a path directly, so this test needs no dialog.
        ASSERT_TRUE(held->StartRecording(path));
        const std::vector<uint8_t> record = GsRecord(0, 1.0f);
        ASSERT_TRUE(held->GetSourceNode().SetLatestRecord(record.data(), record.size()));
        held->GetSourceNode().Step(0.0f);
    }
    const std::string bytes = GsFileBytes(path);
    // The assertion guards the four-byte copy below, which would read past the end of a shorter
    // file. One record gives 4 + 532 = 536 bytes.
    ASSERT_EQ(bytes.size(), 4u + 532u);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 1u) << "the count is written when the node goes";
}

TEST_F(GraphSourceInDocument, CsvSourceTakesItsTextAndResetsOnResetState)
{
    const std::string properties = "<GRP name=\"Attributes\">" + TessTest::NumberPrp("Duration", "2") +
                                   TessTest::NumberPrp("Value Range Max", "50") +
                                   GsStringPrp("JSON String", "1, 2,3") + "</GRP>";
    auto* node = LoadNode<FwdJSONGraphSourceNode>(
        TessTest::LayerDocument(TessTest::EffectElement(kGsCsvClassId, properties)));
    ASSERT_NE(node, nullptr);
    node->ApplyProperties(nullptr);
    Fwd::JSONGraphSourceNode& source = node->GetSourceNode();
    // The text "1, 2,3" gives three samples, so the space after the first comma does no harm. The
    // size is asserted before index 2 is read.
    ASSERT_EQ(source.GetSamples().size(), 3u);
    EXPECT_FLOAT_EQ(source.GetSamples()[2], 3.0f);
    // Duration and range are envelopes and need an Evaluate before GetValue.
    source.m_duration.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(source.m_duration.GetValue(), 2.0f);
    source.m_valueRangeMax.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(source.m_valueRangeMax.GetValue(), 50.0f);

    // The position is a fraction of the duration: a step of 1 in a duration of 2 gives 0.5. This
    // moves it off the start, so that the checks below can tell a restart from no change.
    source.Step(1.0f);
    EXPECT_FLOAT_EQ(source.m_playPosition, 0.5f);
    // Pushing the same text again does not restart it.
    node->ApplyProperties(nullptr);
    EXPECT_FLOAT_EQ(source.m_playPosition, 0.5f);
    // A time event does not either; a reset-state event does.
    FXBase::TimeEvent time;
    node->OnEvent(time);
    EXPECT_FLOAT_EQ(source.m_playPosition, 0.5f);
    FXBase::ResetStateEvent reset;
    // The only call in this test that may send the position back to 0; the push and the time event
    // before it had to leave it at 0.5.
    node->OnEvent(reset);
    EXPECT_FLOAT_EQ(source.m_playPosition, 0.0f);
}

} // namespace
