// "Field Root": made from its catalogue class, the values it pushes into its
// field node, the envelopes it binds, what it accepts as inputs, which of
// its properties are enabled, and the events that clear the field.
#include "fwd/fields/FieldNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/fields/FwdFieldRootNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Changes properties on a field root and follows them into the `FieldNode` it holds.
// `SetFieldRootProperty` writes a value and reports the change; a later `ApplyProperties` is
// followed by the comparison of plain members and evaluated envelopes. The second test needs no
// property values: it asks which type ids may be connected and sends events, watching
// `m_needsReset` on the field. Both tests call `Activate` before they touch the field, and hold
// the node in a pointer whose deleter calls `Release`.
struct FieldRootRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
using HeldFieldRoot = std::unique_ptr<FwdFieldRootNode, FieldRootRelease>;

// Writes channel 0 and then tells the node, because setting the number alone does not call the
// node. A missing name ends only this helper, as a fatal assertion returns from the function it
// stands in; that is also why the return type is void.
void SetFieldRootProperty(FXBase::Node& node, const char* name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

TEST(FieldRootNode, IsMadeFromItsClassAndPushesItsValuesAndEnvelopes)
{
    HeldFieldRoot node(dynamic_cast<FwdFieldRootNode*>(CreateBuiltNode("FwdFieldRootNode")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Field Root");
    EXPECT_STREQ(node->GetTypeName(), "Field Root");
    ASSERT_TRUE(node->Activate());
    Fwd::FieldNode& field = node->GetFieldNode();
    // Type ids are written as products: 3 * 1489 = 4467. The same product appears among the
    // refused inputs in the next test.
    EXPECT_EQ(field.GetTypeId(), 3u * 1489u);
    // The document's defaults, not the run-time node's.
    EXPECT_EQ(field.m_width, 256);
    EXPECT_EQ(field.m_height, 256);
    EXPECT_EQ(field.m_depth, 1);
    EXPECT_EQ(field.m_wrapAtEdges, 1);

    // Pointers to members let one loop set the properties and another check the results, so a new
    // setting needs just a new row. Values are floats because that is what a property channel
    // takes.
    const struct {
        const char* name;
        float value;
        int32_t Fwd::FieldNode::*member;
    } ints[] = {
        {"Width", 64, &Fwd::FieldNode::m_width},
        {"Height", 0, &Fwd::FieldNode::m_height},
        {"Depth", 700, &Fwd::FieldNode::m_depth},
        {"Lock Update Rate", 1, &Fwd::FieldNode::m_lockUpdateRate},
        {"Wrap Update At Edges", 0, &Fwd::FieldNode::m_wrapAtEdges},
        {"Clear Every Frame", 1, &Fwd::FieldNode::m_clearEveryFrame},
        {"Visualise Field", 1, &Fwd::FieldNode::m_visualise},
        {"Density Field Mode", 2, &Fwd::FieldNode::m_densityFieldMode},
    };
    for (const auto& c : ints) SetFieldRootProperty(*node, c.name, c.value);
    const struct {
        const char* name;
        float value;
        Scenegraph::Envelope Fwd::FieldNode::*envelope;
    } floats[] = {
        {"Colour Fade", 0.25f, &Fwd::FieldNode::m_colourFade},
        {"Velocity Dampening", 0.75f, &Fwd::FieldNode::m_velocityDampening},
        {"Temperature Fade", 2.5f, &Fwd::FieldNode::m_temperatureCoolingRate},
        {"Updraft Velocity", 3.0f, &Fwd::FieldNode::m_updraftVelocity},
        {"Locked Update Framerate", 12.0f, &Fwd::FieldNode::m_lockedUpdateFramerate},
    };
    for (const auto& c : floats) SetFieldRootProperty(*node, c.name, c.value);
    // One push carries all thirteen values, eight integers and five floats, so a setting that
    // disturbed another would show up in the checks.
    node->ApplyProperties(nullptr);
    // Sizes are clamped by the push, to the volume's 1..512 (a height of 0
    // becomes 1, a depth of 700 becomes 512); the rest go as they are.
    for (const auto& c : ints) {
        // The member pointer picks out the two rows whose value is clamped. Width 64 matches
        // neither test and falls through to the plain cast.
        const int32_t expected = c.member == &Fwd::FieldNode::m_height  ? 1
                                 : c.member == &Fwd::FieldNode::m_depth ? Fwd::FieldNode::kMaxSize3D
                                                                        : int32_t(c.value);
        EXPECT_EQ(field.*c.member, expected) << c.name;
    }
    for (const auto& c : floats) {
        (field.*c.envelope).Evaluate(0.0f);
        EXPECT_FLOAT_EQ((field.*c.envelope).GetValue(), c.value) << c.name;
    }

    // The enabled state follows the lock and the density mode.
    const struct {
        const char* name;
        const char* switchName;
        float off, on;
    } enabled[] = {
        {"Locked Update Framerate", "Lock Update Rate", 0, 1},
        {"Temperature Fade", "Density Field Mode", 1, 2},
        {"Updraft Velocity", "Density Field Mode", 0, 2},
    };
    for (const auto& c : enabled)
        for (float value : {c.off, c.on}) {
            // No `ApplyProperties` follows, so the enabled answer has to reflect the property as
            // soon as it is changed.
            SetFieldRootProperty(*node, c.switchName, value);
            FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_ENABLED,
                                            node->FindProperty("Attributes", c.name));
            ASSERT_TRUE(node->DescribeProperty(request)) << c.name;
            EXPECT_EQ(request.m_enabled, value == c.on) << c.name << " with " << c.switchName << " " << value;
        }
    FXBase::PropertyRequest list(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                 node->FindProperty("Attributes", "Density Field Mode"));
    ASSERT_TRUE(node->DescribeProperty(list));
    // Three entries fit the mode values 0 to 2 used above.
    ASSERT_EQ(list.m_listEntries.size(), 3u);
}

TEST(FieldRootNode, AcceptsTheFieldFamiliesAndPlainNodesAndClearsOnEvents)
{
    HeldFieldRoot node(new FwdFieldRootNode());
    ASSERT_TRUE(node->Activate());
    // Being a multiple of 3 does not decide the answer: 3 is accepted but 9 is not, and 13 * 5 =
    // 65 is accepted without that factor. An extra factor can be harmless, as in 3 * 1493 * 7. The
    // field root's own id, 3 * 1489, is refused.
    const struct {
        uint32_t typeId;
        bool accepted;
    } inputs[] = {
        {3, true},         {3 * 1499, true}, {3 * 1493 * 7, true}, {3 * 1511, true}, {3 * 1823, true},
        {431, true},       {3 * 421, true},  {3 * 1867, true},     {13 * 5, true},   {1, false},
        {3 * 1489, false}, {3 * 577, false}, {9, false},
    };
    for (const auto& c : inputs) EXPECT_EQ(node->AcceptsInputType(c.typeId), c.accepted) << c.typeId;

    Fwd::FieldNode& field = node->GetFieldNode();
    const struct {
        const char* what;
        // The events are held by move-only pointers, so the loop below must take its rows by
        // reference.
        std::unique_ptr<FXBase::Event> event;
        bool resets;
    } events[] = {
        {"time 0", std::make_unique<FXBase::TimeEvent>(), true},
        {"time 50", std::make_unique<FXBase::TimeEvent>(), false},
        {"out of range", std::make_unique<FXBase::OutOfRangeEvent>(), true},
        {"reset state", std::make_unique<FXBase::ResetStateEvent>(), true},
    };
    // Index 1 is the "time 50" row, so this line depends on the order of the table. The first row
    // keeps the time its event was constructed with.
    events[1].event->SetTime(50.0);
    for (const auto& c : events) {
        // Cleared before each event; otherwise the mark left by "time 0" would still be set when
        // "time 50" is checked, and that row would fail.
        field.m_needsReset = 0;
        node->OnEvent(*c.event);
        EXPECT_EQ(field.m_needsReset, c.resets ? 1 : 0) << c.what;
    }
}

} // namespace
