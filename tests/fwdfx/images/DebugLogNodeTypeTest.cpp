// "Debug Log": its one property through a document, the mode reaching the
// run-time node, its answers, and a mode out of the list drawing nothing.
#include "NodeTypeDocumentTest.h"

#include "core/system/LogMessage.h"
#include "fwd/images/DebugTextNode.h"
#include "fwdfx/images/FwdDebugTextNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Loads the debug log node from a one-effect document and checks that its log mode survives
// saving, reaches the embedded run-time node and is offered as a list. LoadWith builds the
// document around the given property groups, and each further load in a test is preceded by Open.
// The last test works on the embedded node directly, with a mode that the list does not contain.
constexpr const char* kDebugLogClassId = "39B7BAFD-89C8-4148-BC43-7CC86F428FB2";

class DebugLogInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // An empty string gives an effect without any property element, so the mode then comes from
    // the default.
    FwdDebugTextNode* LoadWith(const std::string& properties)
    {
        return LoadNode<FwdDebugTextNode>(TessTest::LayerDocument(TessTest::EffectElement(kDebugLogClassId, properties)));
    }
};

TEST_F(DebugLogInDocument, TheLogModeReachesTheRuntimeNodeAndReadsBack)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Open();
        // Mode 0 is not written into the document at all, so its pass covers the default, while 1
        // and 2 cover given values.
        const std::string properties =
                mode ? "<GRP name=\"Attributes\">" + TessTest::NumberPrp("Log Mode", std::to_string(mode)) + "</GRP>" : "";
        FwdDebugTextNode* node = LoadWith(properties);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetDescriptor().m_name, "Debug Log");
        EXPECT_EQ(node->GetDescriptor().m_group, "Nodes");
        EXPECT_STREQ(node->GetTypeName(), "Debug Text");
        EXPECT_EQ(node->GetEmbeddedNode().m_logMode, mode);
        Open();
        // Saves from a freshly loaded node, so the text being tested does not come from the node
        // inspected above.
        FwdDebugTextNode* again = LoadWith(properties);
        ASSERT_NE(again, nullptr);
        const std::string saved = Save(*again);
        Open();
        auto* read = LoadNode<FwdDebugTextNode>(TessTest::LayerDocument(saved));
        ASSERT_NE(read, nullptr) << saved;
        EXPECT_EQ(read->GetEmbeddedNode().m_logMode, mode);
    }
}

TEST_F(DebugLogInDocument, TheModeIsAList)
{
    FwdDebugTextNode* node = LoadWith("");
    ASSERT_NE(node, nullptr);
    FXBase::PropertyRequest list(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES, node->FindProperty("Attributes", "Log Mode"));
    ASSERT_NE(list.m_property, nullptr);
    EXPECT_TRUE(node->DescribeProperty(list));
    const std::vector<std::string> labels = {"Log (History of important messages)", "Debug (Per-frame messages)",
                                             "Device Info"};
    // Asserted before the loop, which indexes both lists with the same i.
    ASSERT_EQ(list.m_listEntries.size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(list.m_listEntries[i].m_displayText, labels[i]);
    // Reuses the property found for the list request, which was checked for null above.
    FXBase::PropertyRequest widget(FXBase::PropertyRequest::REQUEST_WIDGET_KIND, list.m_property);
    EXPECT_TRUE(node->DescribeProperty(widget));
    EXPECT_EQ(widget.m_widgetKind, 3);
}

TEST_F(DebugLogInDocument, AModeOutOfTheListDrawsNothing)
{
    FwdDebugTextNode* node =
            LoadWith("<GRP name=\"Attributes\">" + TessTest::NumberPrp("Log Mode", "5") + "</GRP>");
    ASSERT_NE(node, nullptr);
    // A record is sent through the callback first, so the empty result is not expected of a log
    // that was given nothing.
    Fwd::DebugTextLogCallback(0, "", 0, "", "a record");
    std::vector<Fwd::DebugTextNode::PlacedLine> lines;
    node->GetEmbeddedNode().CollectLines(lines);
    EXPECT_TRUE(lines.empty());
    // With no lines to draw, the call has to return without needing its argument; null would
    // otherwise be used as a drawing target.
    node->GetEmbeddedNode().DrawText(nullptr);
    // The callback is a free function and not tied to the node's lifetime, so it is taken off the
    // log here.
    Core::UnregisterLogCallback(&Fwd::DebugTextLogCallback);
}

} // namespace
