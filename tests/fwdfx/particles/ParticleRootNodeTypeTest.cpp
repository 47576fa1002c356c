// "Particle Root": the particle count of a "Num Particles" value and of
// every entry of its list, its settings through a document (saved, read
// back, pushed into the run-time particle system), its answers about its
// properties, and its actions without a device (nothing is written, paths
// that climb out of their folder are refused).
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwdfx/particles/FwdParticleGPUNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/Property.h"
#include "scenegraph/RenderContext.h"

#include "NodeTypeDocumentTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using TessTest::NumberPrp;

namespace {

// The base b is the value with its lowest bit cleared, and that bit chooses between b x b and b x
// 2b. So 9 gives 8 x 16 = 128, while 8 gives 8 x 8 = 64. The result is then held between 64 and
// 16,777,216. Zero and negative values end at the minimum, and for INT_MAX the product must not
// wrap round before it is limited.
TEST(ParticleRootCountTest, NumParticlesValueToCount)
{
    const struct {
        int32_t value;
        uint32_t count;
    } cases[] = {
        {256, 65536},          // even: b x b
        {257, 131072},         // odd: b x 2b
        {6, 64},               // 36, raised to the minimum
        {7, 72},               // 6 x 12
        {8, 64},
        {9, 128},
        {1, 64},               // b = 0
        {0, 64},
        {-7, 64},
        {4096, 16777216},      // the list's largest
        {4097, 16777216},      // 33,554,432 held to the largest
        {INT_MAX, 16777216},   // no overflow
    };
    for (const auto& c : cases) EXPECT_EQ(FwdParticleGPUNode::ParticleCountOf(c.value), c.count) << c.value;
}

// Ask() puts one question about a property in the "Attributes" group and returns the filled
// request. Load() gives a node that has not been activated, so tests that need the run-time
// system's job call Activate() themselves.
class ParticleRootInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    FwdParticleGPUNode* Load(const std::string& properties)
    {
        return LoadNode<FwdParticleGPUNode>(
            TessTest::LayerDocument(TessTest::EffectElement(FwdParticleGPUNode::kClassId, properties)));
    }
    static Request Ask(FwdParticleGPUNode& node, int32_t code, const char* name)
    {
        Request request(code, node.FindProperty("Attributes", name));
        // This is an EXPECT because ASSERT can only be used in functions that return void. A wrong
        // name is reported with its text, and the caller still gets a request back.
        EXPECT_NE(request.m_property, nullptr) << name;
        node.DescribeProperty(request);
        return request;
    }
};

// The labels are rounded names and the true counts are powers of two: "125" stands for 128 and "1
// Million" for 1,048,576. What an entry stores is the encoded value, not the count, so it goes
// through ParticleCountOf() before the comparison. The entry for 128, for instance, has to store
// 9.
TEST_F(ParticleRootInDocument, TheListedCountsAreThoseOfTheirValues)
{
    FwdParticleGPUNode* node = Load("");
    ASSERT_NE(node, nullptr);
    const Request list = Ask(*node, Request::REQUEST_LIST_ENTRIES, "Num Particles");
    const struct {
        const char* label;
        uint32_t particles;
    } expected[] = {{"64", 64},           {"125", 128},         {"250", 256},         {"500", 512},
                    {"1 000", 1024},      {"2 000", 2048},      {"4 000", 4096},      {"8 000", 8192},
                    {"16 000", 16384},    {"32 000", 32768},    {"64 000", 65536},    {"125 000", 131072},
                    {"250 000", 262144},  {"500 000", 524288},  {"1 Million", 1048576}, {"2 Million", 2097152},
                    {"4 Million", 4194304}, {"8 Million", 8388608}, {"16 Million", 16777216}};
    // The sizes must agree before the loop, since it indexes both lists with the same counter.
    ASSERT_EQ(list.m_listEntries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(list.m_listEntries[i].m_displayText, expected[i].label);
        EXPECT_EQ(FwdParticleGPUNode::ParticleCountOf(list.m_listEntries[i].m_value), expected[i].particles)
            << expected[i].label;
    }
}

// The properties are loaded, saved, loaded again in a new document and only then compared with the
// run-time system. Some settings arrive as envelopes and need evaluating, others as plain
// integers. "Num Particles" is checked last, through the size that the pre-render job was asked
// for.
TEST_F(ParticleRootInDocument, SavedValuesReadBackAndReachTheRuntimeSystem)
{
    const std::string properties =
        "<GRP name=\"Attributes\">" + NumberPrp("Num Particles", "9") + NumberPrp("Pre-roll Time", "2") +
        NumberPrp("Emission Update Active", "0.25") + NumberPrp("Physics Velocity Dampening", "0.5") +
        NumberPrp("Fixed Update Rate Enabled", "1") + NumberPrp("Fixed Update Framerate", "24") +
        NumberPrp("Fixed Update Mode", "1") + NumberPrp("Shading Smoothing", "0.3") +
        NumberPrp("Motion Smoothing", "0.7") + NumberPrp("Terminal Velocity", "12") +
        NumberPrp("Master Size Scale", "3") + NumberPrp("Master Alpha Scale", "0.6") +
        NumberPrp("Master Brightness Scale", "1.5") + NumberPrp("Master Update Enabled", "0") +
        NumberPrp("Deterministic", "1") + NumberPrp("Show Metrics", "1") + "</GRP>";
    FwdParticleGPUNode* loaded = Load(properties);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetTypeName(), "Particle Root");
    const std::string saved = Save(*loaded);

    Open();
    FwdParticleGPUNode* node = LoadNode<FwdParticleGPUNode>(TessTest::LayerDocument(saved));
    ASSERT_NE(node, nullptr) << saved;
    // Activation comes before the run-time values are read, because it is what gives the system
    // its size and its pre-render job. Without it the job checks at the end would have nothing to
    // look at.
    ASSERT_TRUE(node->Activate());
    Fwd::ParticleGPUNode& runtime = node->GetParticleNode();
    Scenegraph::RenderContext frame;
    // One evaluation at time 0 brings the envelopes up to date for the GetValue() calls in the
    // loop below.
    runtime.EvaluateEnvelopes(&frame, 0.0f, false);
    const struct {
        Scenegraph::Envelope* envelope;
        float value;
    } envelopes[] = {
        {&runtime.m_prerollTime, 2.0f},
        {&runtime.m_emissionUpdateActive, 0.25f},
        {&runtime.m_physicsVelocityDampening, 0.5f},
        {&runtime.m_fixedUpdateRate, 24.0f},
        {&runtime.m_shadingSmoothing, 0.3f},
        {&runtime.m_motionSmoothing, 0.7f},
        {&runtime.m_terminalVelocity, 12.0f},
        {&runtime.m_masterSizeScale, 3.0f},
        {&runtime.m_masterAlphaScale, 0.6f},
        {&runtime.m_masterBrightnessScale, 1.5f},
        {&runtime.m_masterUpdateEnabled, 0.0f},
    };
    // The envelope's own name is added to the message, because the loop would otherwise not tell
    // which of the settings failed.
    for (const auto& e : envelopes) EXPECT_FLOAT_EQ(e.envelope->GetValue(), e.value) << e.envelope->GetName();
    EXPECT_EQ(runtime.m_fixedUpdateEnabled, 1);
    EXPECT_EQ(runtime.m_fixedUpdateMode, 1);
    EXPECT_EQ(runtime.m_deterministic, 1);
    EXPECT_EQ(runtime.m_showMetrics, 1);
    EXPECT_EQ(runtime.m_sortEmitters, 0) << "no property sets it";
    // The document names no shader, so the system must be using its default update shader and not
    // a null one.
    EXPECT_EQ(runtime.GetUpdateShader(), runtime.GetDefaultUpdateShader()) << "no shader resource";
    ASSERT_NE(runtime.GetPreRenderJob(), nullptr) << "activation sizes the system";
    // The saved value was 9, which is odd: 8 x 16 = 128 particles.
    EXPECT_EQ(runtime.GetPreRenderJob()->m_requestedCount, 128u);
}

// A change to the count must reach the job once, and a change to some other property must not
// resize the system again. The test follows one job through both cases and reads the size
// requested from it.
TEST_F(ParticleRootInDocument, AChangedCountIsAppliedOnce)
{
    FwdParticleGPUNode* node = Load("");
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->Activate());
    // Activation has already used the initial count, so no change may be waiting when the test
    // starts to edit properties.
    EXPECT_FALSE(node->IsCountChanged());
    FXBase::Property* count = node->FindProperty("Attributes", "Num Particles");
    ASSERT_NE(count, nullptr);
    // The same job pointer is used for the rest of the test, so the checks after each change see
    // what was written to this job.
    Fwd::ParticleGPUPreRender* job = node->GetParticleNode().GetPreRenderJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->m_requestedCount, 65536u) << "the default 256";
    count->FromString("7");
    // FromString() changes the property, and the test then tells the node about it through this
    // call. The node reacts to the call by applying the new count.
    node->OnPropertyChanged(count);
    // The node is active: the change is applied at once and the flag taken.
    EXPECT_FALSE(node->IsCountChanged());
    // The value 7 is odd, so its base is 6 and the count is 6 x 12 = 72.
    EXPECT_EQ(job->m_requestedCount, 72u);
    // Zero serves as a marker. A count is never below 64, so any resize would overwrite it with
    // something else, and finding it unchanged later proves that no resize took place.
    job->m_requestedCount = 0;
    FXBase::Property* other = node->FindProperty("Attributes", "Show Metrics");
    other->FromString("1");
    node->OnPropertyChanged(other);
    EXPECT_FALSE(node->IsCountChanged());
    EXPECT_EQ(node->GetParticleNode().m_showMetrics, 1);
    EXPECT_EQ(job->m_requestedCount, 0u) << "an unchanged count does not resize";
}

// The cases separate ordinary playback from jumps. A step of 5 s goes on with the simulation.
// Jumps of 60 s forward and 35 s back restart it, and so do a rewind to the start, an out-of-range
// event and a reset. A play state event does not.
TEST_F(ParticleRootInDocument, TimeEventsRestartTheSimulation)
{
    FwdParticleGPUNode* node = Load("");
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->Activate());
    Fwd::ParticleGPUPreRender* job = node->GetParticleNode().GetPreRenderJob();
    ASSERT_NE(job, nullptr);
    // Event times are the node's own hundredths; the system last rendered at 0 s.
    FXBase::TimeEvent rewind, step, jump, backJump;
    // Times are in hundredths of a second, so 500 is 5 s, 6000 is 60 s and -3500 is 35 s before
    // the start. No frame is rendered between the events, so each of them is measured from 0 s and
    // not from the event before it.
    step.m_time = 500;
    jump.m_time = 6000;
    backJump.m_time = -3500;
    FXBase::OutOfRangeEvent outOfRange;
    FXBase::ResetStateEvent reset;
    FXBase::StateEvent state;
    const struct {
        const char* name;
        FXBase::Event* event;
        bool restarts;
    } cases[] = {{"rewind to 0", &rewind, true},     {"5 s on", &step, false},        {"60 s on", &jump, true},
                 {"35 s back", &backJump, true},     {"out of range", &outOfRange, true}, {"reset", &reset, true},
                 {"play state", &state, false}};
    for (const auto& c : cases) {
        // The flag is cleared before each event. Without this, one restart would stay visible and
        // make the following cases look like restarts too.
        job->m_reset = 0;
        node->OnEvent(*c.event);
        EXPECT_EQ(job->m_reset, c.restarts ? 1 : 0) << c.name;
    }
}

// The editor learns how to show a property by asking the node, one request code at a time. The
// test goes through the widget kinds, the list entries, the accepted resource type and the enabled
// state, the last of which depends on another property's value.
TEST_F(ParticleRootInDocument, AnswersAboutItsProperties)
{
    FwdParticleGPUNode* node = Load("");
    ASSERT_NE(node, nullptr);
    const struct {
        const char* name;
        int32_t kind;
    } widgets[] = {{"Num Particles", Request::WIDGET_DROPDOWN},
                   {"Fixed Update Mode", Request::WIDGET_DROPDOWN},
                   {"Fixed Update Rate Enabled", Request::WIDGET_CHECKBOX},
                   {"Show Metrics", Request::WIDGET_CHECKBOX},
                   {"Deterministic", Request::WIDGET_CHECKBOX}};
    for (const auto& w : widgets) EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, w.name).m_widgetKind, w.kind) << w.name;

    const Request modes = Ask(*node, Request::REQUEST_LIST_ENTRIES, "Fixed Update Mode");
    // The entries are indexed next, so their number is asserted first.
    ASSERT_EQ(modes.m_listEntries.size(), 2u);
    EXPECT_EQ(modes.m_listEntries[0].m_displayText, "Lock Update Delta");
    EXPECT_EQ(modes.m_listEntries[1].m_value, 1);
    EXPECT_EQ(modes.m_listEntries[1].m_displayText, "Interpolate");
    // This property is shown as a checkbox, yet it also answers the list request, with "No" before
    // "Yes" to match the values 0 and 1.
    const Request yesNo = Ask(*node, Request::REQUEST_LIST_ENTRIES, "Fixed Update Rate Enabled");
    ASSERT_EQ(yesNo.m_listEntries.size(), 2u);
    EXPECT_EQ(yesNo.m_listEntries[0].m_displayText, "No");
    EXPECT_EQ(yesNo.m_listEntries[1].m_displayText, "Yes");

    const Request shader = Ask(*node, Request::REQUEST_RESOURCE_TYPES, "Shader");
    ASSERT_EQ(shader.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(shader.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
    EXPECT_FALSE(Ask(*node, Request::REQUEST_FLAG15, "Num Particles").m_flag15);

    // The fixed-rate settings are editable only while fixed updating is on.
    FXBase::Property* enabled = node->FindProperty("Attributes", "Fixed Update Rate Enabled");
    // Both directions are tried on the same node, so the answer has to follow the current value
    // and cannot be fixed when the node is loaded. The node is told of the change before it is
    // asked.
    for (const char* on : {"0", "1"}) {
        enabled->FromString(on);
        node->OnPropertyChanged(enabled);
        for (const char* name : {"Fixed Update Mode", "Fixed Update Framerate"})
            EXPECT_EQ(Ask(*node, Request::REQUEST_ENABLED, name).m_enabled, std::string(on) == "1") << name << on;
    }
}

// This stands in for the file dialog, so the actions run without a window. ShowSave() records what
// it was asked and answers with the path in next. An empty next counts as a cancelled dialog.
// ShowOpen() refuses without recording anything.
struct FixedDialog : FXBase::FileDialog {
    bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool ShowSave(void*, const std::string& filter, const std::string& title, const std::string& extension,
                  std::string& path) override
    {
        // The three texts are joined with bars, so one string comparison covers the filter, the
        // title and the extension together with the order of the calls.
        asked.push_back(filter + "|" + title + "|" + extension);
        path = next;
        return !next.empty();
    }
    std::vector<std::string> asked;
    std::string next;
};

// The test moves through the states of the system: not activated, then sized but never rendered.
// The order matters, because Activate() gives the node a job and the earlier results could not be
// seen after it. After each attempt the folder is checked for files.
TEST_F(ParticleRootInDocument, ActionsAskForTheirFilesAndWriteNothingWithoutARunningSystem)
{
    FwdParticleGPUNode* node = Load("");
    ASSERT_NE(node, nullptr);
    std::vector<FXBase::NodeAction> actions;
    node->ListActions(actions);
    const char* const names[] = {"Export to Lightwave (.LWO)", "Write Particle Cache", "Export Data to Realflow",
                                 "Bake Sequence for Android", "Export Data to Blender Cache"};
    ASSERT_EQ(actions.size(), std::size(names));
    for (size_t i = 0; i < actions.size(); ++i) EXPECT_EQ(actions[i].m_name, names[i]);

    FixedDialog dialog;
    // The dialog is a local object and is installed by address, so it has to be taken out again
    // before the test ends.
    FXBase::FileDialog::Set(&dialog);
    TessTest::TempFolder folder;
    // The path in next is still empty, so each action asks its question and stops there. This
    // collects the five dialog texts compared below in the order of the actions.
    for (const char* name : names) node->RunAction(name, nullptr); // cancelled
    EXPECT_EQ(dialog.asked,
              (std::vector<std::string>{"Lightwave Object Files (*.lwo)|Lightwave Object Files|.lwo",
                                        "Particle Cache Files (*.pcache)|Particle Cache Files|.pcache",
                                        "Realflow Files (*.bin)|Realflow Files|.bin",
                                        "Particle Baked Animation Files (*.pba)|Bake Particle Animation|.pba",
                                        "Blender Cache Files (*.bphys)|Blender Cache Files|.bphys"}));
    // Without a layer to render or a system to read, nothing is written.
    dialog.next = folder.Disk("out/points.lwo");
    // Now the dialog returns a real path, so the action gets past the question and must stop for
    // lack of something to export.
    node->RunAction(names[0], nullptr);
    EXPECT_FALSE(folder.Exists("out/points.lwo"));
    // The dialog is removed as soon as no action needs it. Between the two Set() calls only EXPECT
    // checks are used, so a failed check cannot leave the function early with the local object
    // still installed.
    FXBase::FileDialog::Set(nullptr);

    // Before the system is sized there is no job: success, nothing written.
    {
        FwdParticleGPUNode* fresh = new FwdParticleGPUNode();
        // A node without a job has nothing to export and reports success. The sized but unrendered
        // node further down reports failure for the same kind of file, so the result alone does
        // not say that a file exists.
        EXPECT_TRUE(fresh->ExportFile(folder.Disk("early.lwo")));
        // This node was made outside a document, so the test gives up its own reference with
        // Release() and does not use delete.
        fresh->Release();
    }
    EXPECT_FALSE(folder.Exists("early.lwo"));
    // Sized but never rendered: nothing to read, and the object is not written.
    ASSERT_TRUE(node->Activate());
    EXPECT_FALSE(node->ExportFile(folder.Disk("empty.lwo")));
    EXPECT_FALSE(folder.Exists("empty.lwo"));
    // RealFlow files are not written one at a time.
    EXPECT_FALSE(node->ExportFile(folder.Disk("frame00001.bin")));
    // An extension without an exporter also returns true and leaves no file. RealFlow's ".bin",
    // which is known but cannot be written this way, returns false.
    EXPECT_TRUE(node->ExportFile(folder.Disk("other.txt")));
    EXPECT_FALSE(folder.Exists("other.txt"));
    // Both kinds of slash are tried. The first path would end inside the folder again once its
    // ".." is resolved, but it is refused all the same. The check for b.pcache after the loop
    // looks at the place where that file would have landed.
    for (const char* climbing : {"a/../b.pcache", "..\\b.pcache"}) {
        EXPECT_FALSE(node->WriteParticleCache(folder.Disk(climbing))) << climbing;
        EXPECT_FALSE(node->BakeSequence(folder.Disk(climbing))) << climbing;
    }
    EXPECT_FALSE(folder.Exists("b.pcache"));
}

} // namespace
