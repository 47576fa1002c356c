// "OSC Output" in a document: its channel name registers with the OSC
// handler as the document loads, and its run-time node sends the animated
// "Value" while "Send Active" is above one half.
#include "NodeTypeDocumentTest.h"

#include "core/system/OscHandler.h"
#include "fwdfx/input/FwdOSCOutputNode.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyString.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;

namespace {

constexpr const char* kOscOutputClassId = "0CC4263A-2640-4361-A104-F2976900DDCA";

// "Value" is fixed at 0.75, which the tests look for in what was sent. The channel is written out
// by hand as a string property of type 0, unescaped, so it must not hold quotes or ampersands.
std::string OscOutputDocument(const std::string& channel, const std::string& sendActive)
{
    return TessTest::LayerDocument(TessTest::EffectElement(
        kOscOutputClassId, "<GRP name=\"Attributes\">" + TessTest::NumberPrp("Value", "0.75") +
                               TessTest::NumberPrp("Send Active", sendActive) +
                               "<PRP name=\"OSC Channel Name\" propertyType=\"0\" numChannels=\"1\" value=\"" +
                               channel + "\"/></GRP>"));
}

class OSCOutputInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // The node loaded, updated once (time bar, active flag) and activated.
    FwdFX::FwdOSCOutputNode* LoadOutput(const std::string& channel, const std::string& sendActive)
    {
        // A failed load gives null, which the tests stop on with their own ASSERT.
        auto* node = LoadNode<FwdFX::FwdOSCOutputNode>(OscOutputDocument(channel, sendActive));
        if (!node) return nullptr;
        EXPECT_TRUE(node->Activate());
        FXBase::UpdateContext context;
        node->Update(context);
        return node;
    }
    // One frame of the run-time node as the scene runs it; what it sent.
    std::vector<Core::OscHandler::OutgoingFloat> RunFrame(FwdFX::FwdOSCOutputNode& node)
    {
        // Evaluate and then ProcessFrame, with the same context, make up one frame. Taking the
        // outgoing list empties it, so each call returns only what its own frame sent.
        Scenegraph::RenderContext context;
        node.GetOutputNode().Evaluate(nullptr, &context);
        node.GetOutputNode().ProcessFrame(&context, nullptr);
        std::vector<Core::OscHandler::OutgoingFloat> sent;
        m_handler.TakeOutgoing(sent);
        return sent;
    }

    // Lives as long as the fixture, so it is there before a test loads a document and registers a
    // channel, and it can still be asked after m_instance has been cleared.
    Core::OscHandler m_handler;
};

TEST_F(OSCOutputInDocument, SendsItsValueWhileSendActiveIsAboveOneHalf)
{
    struct Case {
        const char* sendActive;
        bool sends;
    };
    // The limit is strict: exactly 0.5 sends nothing, while 0.51 does.
    for (const Case& c : {Case{"1", true}, Case{"0.51", true}, Case{"0.5", false}, Case{"0", false}}) {
        SCOPED_TRACE(c.sendActive);
        Open();
        FwdFX::FwdOSCOutputNode* node = LoadOutput("/tess/value", c.sendActive);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "OSC Output");
        // Checked for the rows that do not send too: registration comes with the channel name and
        // does not depend on "Send Active".
        EXPECT_TRUE(m_handler.IsRegistered("/tess/value"));
        const auto sent = RunFrame(*node);
        // Fatal, so that sent[0] is read only when it exists.
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(sent[0].m_address, "/tess/value");
            EXPECT_FLOAT_EQ(sent[0].m_value, 0.75f);
        }
    }
}

TEST_F(OSCOutputInDocument, RenamingRegistersTheNewChannelAndAnEmptyOneSendsNothing)
{
    FwdFX::FwdOSCOutputNode* node = LoadOutput("/first", "1");
    ASSERT_NE(node, nullptr);
    // The cast gives null both for a missing property and for one that is not a string.
    auto* channel = dynamic_cast<FXBase::PropertyString*>(node->FindProperty("Attributes", "OSC Channel Name"));
    ASSERT_NE(channel, nullptr);
    channel->FromString("/second");
    node->OnPropertyChanged(channel);
    // Renaming adds the new channel and leaves the old one registered, but the frame below sends
    // to the new address only.
    EXPECT_TRUE(m_handler.IsRegistered("/first"));
    EXPECT_TRUE(m_handler.IsRegistered("/second"));
    auto sent = RunFrame(*node);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_address, "/second");

    // "Send Active" is still 1, so it is the empty name alone that stops the sending.
    channel->FromString("");
    node->OnPropertyChanged(channel);
    EXPECT_TRUE(RunFrame(*node).empty());
    EXPECT_FALSE(m_handler.IsRegistered(""));
}

TEST_F(OSCOutputInDocument, WithoutAHandlerNothingIsRegisteredOrSent)
{
    // Only the shared pointer is cleared. The fixture's handler still exists, so it can show that
    // nothing reached it.
    Core::OscHandler::m_instance = nullptr; // as when the project has no OSC
    FwdFX::FwdOSCOutputNode* node = LoadOutput("/tess/value", "1");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(m_handler.IsRegistered("/tess/value"));
    EXPECT_TRUE(RunFrame(*node).empty());
    // Puts the pointer back so that the fixture ends in the state it began in.
    Core::OscHandler::m_instance = &m_handler;
}

} // namespace
