// "Geometry Exporter" and "Background Wave" in a document: the exporter's
// file-name check, the document's export steps switching its run-time node
// on and off, its property answers; the wave's properties reaching its
// run-time node.
#include "fwdfx/geometry/FwdBackgroundWave.h"
#include "fwdfx/geometry/FwdDesktopWindowGrabberNode.h"
#include "fwdfx/geometry/FwdGeometryExporterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/DocumentExport.h"

#include "NodeTypeDocumentTest.h"
#include "support/LogCapture.h"
#include "support/NoDisplay.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace TessTest;
using Tessarine::FwdFX::FwdBackgroundWave;
using Tessarine::FwdFX::FwdDesktopWindowGrabberNode;
using Tessarine::FwdFX::FwdGeometryExporterNode;
using Request = Tessarine::FXBase::PropertyRequest;

namespace {

constexpr const char* kExporterClassId = "C5D507E5-BAFD-4119-99CA-9CE1D2CE398A";
constexpr const char* kWaveClassId = "7315C7F0-013E-4798-BC0E-2E6879662E72";
constexpr const char* kGrabberClassId = "F4E112CD-A6C7-4816-B1F5-D209C5FAEA26";

// Builds a document with one exporter. Filename is written by hand as a text property
// (propertyType 0), while the other two go through NumberPrp. FPS is 12 in all of them, so tests
// vary only the name and the sequence switch. The filename is not escaped for XML.
std::string ExporterDocument(const std::string& filename, int animation)
{
    return LayerDocument(EffectElement(
        kExporterClassId, "<GRP name=\"Attributes\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"" +
                              filename + "\"/>" + NumberPrp("Export Animation Sequence", std::to_string(animation)) +
                              NumberPrp("FPS", "12") + "</GRP>"));
}

class GeometryExporterInDocument : public NodeTypeDocumentTest {
protected:
    // GoogleTest makes a new fixture object for each test, so files written by one test are not
    // seen through another's folder.
    TempFolder m_folder;
};

TEST_F(GeometryExporterInDocument, OnlyAbsolutePathsIntoExistingFoldersWithAnExtensionAreWritable)
{
    // This one file serves three cases below: it is the existing target, its folder "sub" is the
    // place for a new mesh.ply, and it poses as a folder in "sub/existing.obj/mesh.obj".
    m_folder.Write("sub/existing.obj", "x");
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {m_folder.Disk("mesh.obj"), true},                // absolute, without a drive
        {m_folder.Engine("mesh.obj"), true},              // a drive, as the engine writes paths
        {m_folder.Disk("sub/existing.obj"), true},        // an existing file is overwritten
        {m_folder.Engine("sub\\mesh.ply"), true},
        {"export.obj", false},                            // relative: where the program runs
        {"sub/mesh.obj", false},
        {m_folder.Disk("mesh"), false},                   // no extension
        {m_folder.Disk("mesh."), false},
        {m_folder.Disk("missing/mesh.obj"), false},       // no such folder
        {m_folder.Disk("sub/existing.obj/mesh.obj"), false}, // the folder is a file
        {m_folder.Disk() + "/", false},                   // no file name
        {"", false},
    };
    // The check is a static function of the name alone, so no document is loaded. EXPECT rather
    // than ASSERT lets the remaining names be tried after a mismatch.
    for (const Case& c : cases) EXPECT_EQ(FwdGeometryExporterNode::IsWritableFilename(c.name), c.valid) << c.name;
}

TEST_F(GeometryExporterInDocument, ExportStepsSwitchTheRuntimeNodeOnlyWithAWritableName)
{
    // The cases are a sequence export, a single export, a name that is not writable, and a good
    // name on a disabled node. The last two both refuse to begin but differ in what they log.
    struct Case {
        std::string filename;
        int animation;
        bool disabled;
        bool begins;
    } cases[] = {
        {m_folder.Disk("mesh.obj"), 1, false, true},
        {m_folder.Engine("mesh.obj"), 0, false, true},
        {"export.obj", 0, false, false},
        {m_folder.Disk("mesh.obj"), 0, true, false},
    };
    for (const Case& c : cases) {
        Open();
        FwdGeometryExporterNode* node = LoadNode<FwdGeometryExporterNode>(ExporterDocument(c.filename, c.animation));
        ASSERT_NE(node, nullptr) << c.filename;
        EXPECT_STREQ(node->GetTypeName(), "Geometry Exporter");
        ASSERT_TRUE(node->Activate());
        // Availability depends on the name and not on the enabled switch, which is only changed
        // below. The disabled case has a good name, so true is expected there although its export
        // will not begin; only "export.obj" gives false.
        EXPECT_EQ(node->IsSourceAvailable(), c.begins || c.disabled) << c.filename;
        Tessarine::Fwd::GeometryExporterNode& runtime = node->GetExporterNode();
        // Any value but 0 would do: it makes the reset by Begin visible, since a counter that was
        // already 0 would prove nothing.
        runtime.m_frameCounter = 7;
        // Written straight to the run-time node, after Activate, so that it is the state Begin
        // finds.
        runtime.m_enabled = c.disabled ? 0 : 1;

        Tessarine::FXBase::DocumentExport exporting;
        // Must exist before Begin, because the message looked for is logged during that call.
        LogCapture log;
        // The document holds one exporter, so Begin answers 1 when it starts and 0 when it is
        // refused.
        EXPECT_EQ(exporting.Begin(m_engine->Get()), c.begins ? 1 : 0) << c.filename;
        // A name that cannot be written is said; a disabled node is quiet.
        EXPECT_EQ(log.Contains("no geometry export to"), !c.begins && !c.disabled) << c.filename;
        EXPECT_EQ(runtime.m_exportEnabled, c.begins) << c.filename;
        // The counter, filename and frame-number switch are set up on a successful start, so they
        // are compared only then. An animation value of 1 expects frame numbers in the file names,
        // 0 expects none.
        if (c.begins) {
            EXPECT_EQ(runtime.m_frameCounter, 0u);
            EXPECT_EQ(runtime.m_filename, c.filename);
            EXPECT_EQ(runtime.m_appendFrameNumber, c.animation != 0);
        }
        // Frame and End also run for the cases that never began, so both must cope with an
        // exporter that is not exporting. After End the switch must be off in all four cases.
        exporting.Frame(0);
        exporting.End();
        EXPECT_FALSE(runtime.m_exportEnabled) << c.filename;
    }
}

TEST_F(GeometryExporterInDocument, PageShowsACheckboxAButtonAndADisabledFps)
{
    // The relative name could not be exported to, but that does not matter here: the page's
    // answers are asked of a loaded node that is neither activated nor exporting.
    FwdGeometryExporterNode* node = LoadNode<FwdGeometryExporterNode>(ExporterDocument("export.obj", 0));
    ASSERT_NE(node, nullptr);
    Request checkbox(Request::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", "Export Animation Sequence"));
    ASSERT_TRUE(node->DescribeProperty(checkbox));
    EXPECT_EQ(checkbox.m_widgetKind, Request::WIDGET_CHECKBOX);
    Request button(Request::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", "Export Properties"));
    ASSERT_TRUE(node->DescribeProperty(button));
    EXPECT_EQ(button.m_widgetKind, 8);
    Request fps(Request::REQUEST_ENABLED, node->FindProperty("Attributes", "FPS"));
    // The return value only says that the request was answered. The answer itself is in m_enabled,
    // here false for a document that saves the sequence switch as 0.
    ASSERT_TRUE(node->DescribeProperty(fps));
    EXPECT_FALSE(fps.m_enabled);
}

TEST_F(GeometryExporterInDocument, BackgroundWaveTakesItsModeAndAnswersForItsResources)
{
    FwdBackgroundWave* node = LoadNode<FwdBackgroundWave>(
        LayerDocument(EffectElement(kWaveClassId, "<GRP name=\"Attributes\">" + NumberPrp("Mode", "3") + "</GRP>")));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Background Wave");
    ASSERT_TRUE(node->Activate());
    EXPECT_EQ(node->GetWaveNode().m_mode, 3);
    // The document names no shader or texture, so both pointers must still be null after a
    // successful Activate.
    EXPECT_EQ(node->GetWaveNode().m_shader, nullptr);
    EXPECT_EQ(node->GetWaveNode().m_backgroundTexture, nullptr);
    Request shader(Request::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", "Shader"));
    ASSERT_TRUE(node->DescribeProperty(shader));
    ASSERT_EQ(shader.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(shader.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
    Request image(Request::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", "Background Texture"));
    ASSERT_TRUE(node->DescribeProperty(image));
    ASSERT_EQ(image.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(image.m_allowedResourceTypes[0], "D0A4CD06-9DB6-4a28-BF94-810233742698");
}

TEST_F(GeometryExporterInDocument, BackgroundWaveModeFollowsItsKeyframesEveryFrame)
{
    // The property's own value is 0 and the second key's is 4, so a mode of 4 can only come from
    // reading the keyframes.
    const std::string keyed =
        "<GRP name=\"Attributes\"><PRP name=\"Mode\" propertyType=\"1\" numChannels=\"1\" value=\"0\">"
        "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"0\" interp=\"3\"/>"
        "<Key time=\"100\" value=\"4\" interp=\"3\"/></Keyframe></PRP></GRP>";
    FwdBackgroundWave* node = LoadNode<FwdBackgroundWave>(LayerDocument(EffectElement(kWaveClassId, keyed)));
    ASSERT_NE(node, nullptr);
    // The times are out of order on purpose: 100 lands on the last key, 0 goes back to the first,
    // and 200 lies past the end, where the last value 4 is held. A mode that only moved forward or
    // was read once would fail.
    for (const auto& [time, mode] : {std::pair{100.0, 4}, std::pair{0.0, 0}, std::pair{200.0, 4}}) {
        Tessarine::FXBase::UpdateContext context;
        // Local time is in the same unit as the key times in the document: 100.0 here meets the
        // key at "100".
        context.m_localTime = time;
        // The run-time mode is a plain number and not an envelope, so it follows the keys only
        // because Update copies the current value into it.
        node->Update(context);
        EXPECT_EQ(node->GetWaveNode().m_mode, mode) << time;
    }
}

TEST_F(GeometryExporterInDocument, DesktopGrabberWithoutADisplayActivatesWithNothingCaptured)
{
    // Declared before the load and kept until the body ends, so loading, activation and the page
    // request all run without a display.
    NoDisplay noDisplay;
    FwdDesktopWindowGrabberNode* node = LoadNode<FwdDesktopWindowGrabberNode>(LayerDocument(EffectElement(kGrabberClassId, "")));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Desktop Window Grabber");
    // Having no desktop to capture is not a failure: activation still succeeds and leaves an empty
    // relief and no texture.
    ASSERT_TRUE(node->Activate());
    EXPECT_EQ(node->GetGrabberNode().GetRelief().BoxCount(), 0u);
    EXPECT_EQ(node->GetGrabberNode().m_desktopTexture, nullptr);
    Request shader(Request::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", "Shader"));
    // The page must answer for its shader even though nothing was captured.
    ASSERT_TRUE(node->DescribeProperty(shader));
    ASSERT_EQ(shader.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(shader.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
}

} // namespace
