// The capture, export, compression and UV-animation post-effect types: the
// properties each registers, what its apply step hands the run-time node
// (and only a node of its own class, where it writes fields of its own),
// its answers about properties, the capture folder of an empty "Directory",
// the exporter's target-path check, codec text and profile exchange.
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwdfx/postfx/FwdCaptureFrameProcessNode.h"
#include "fwdfx/postfx/FwdDXTCompressionPostProcess.h"
#include "fwdfx/postfx/FwdQDTCompressionPostProcess.h"
#include "fwdfx/postfx/FwdUVAnimationProcessNodes.h"
#include "fwdfx/postfx/FwdVideoExporterPostProcess.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using R = FXBase::PropertyRequest;

namespace {

// Gives a node back through Release instead of delete, so a holder ends its use of the node the
// way the node class expects.
struct ImageOutputRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
// Owns a node for the length of a test. The tables below take plain pointers from get(), which
// stay valid only while these holders live.
template <class T> using ImageOutputHeld = std::unique_ptr<T, ImageOutputRelease>;

// Sets a property through its text, in the "Attributes" group. The fatal check leaves only this
// helper and not the calling test, so after an unknown name the test runs on with the old value.
void ImageOutputSet(FXBase::Node& node, const char* name, const std::string& text)
{
    ASSERT_TRUE(FXBase::SetNodePropertyText(&node, "Attributes", name, text)) << name;
}

// Evaluates at time 0 before reading, so the value returned belongs to that time and not to an
// earlier evaluation.
float ImageOutputEnvelope(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

// The property's default text ("(none)" without the property).
std::string ImageOutputDefault(FXBase::Node& node, const char* name)
{
    // The marker keeps a missing property apart from one whose default is empty, such as
    // "Directory" or "Codec", and turns a missing one into a readable mismatch instead of a null
    // access.
    FXBase::Property* property = node.FindProperty("Attributes", name);
    return property ? property->GetDefaultText() : "(none)";
}

// The request is filled in place by DescribeProperty and then returned. The null check cannot be a
// fatal one, because those need a function that returns void.
R ImageOutputAsk(FXBase::Node& node, int32_t code, const char* name)
{
    R request(code, node.FindProperty("Attributes", name));
    EXPECT_NE(request.m_property, nullptr) << name;
    node.DescribeProperty(request);
    return request;
}

TEST(ImageOutputNodeTypes, EachTypeRegistersItsPropertiesWithTheirDefaults)
{
    // None of these nodes is activated or loaded from a document, so the names, shapes and
    // properties checked below must already be there after construction.
    ImageOutputHeld<FwdCaptureFrameProcessNode> capture(new FwdCaptureFrameProcessNode());
    ImageOutputHeld<FwdVideoExporterPostProcess> exporter(new FwdVideoExporterPostProcess());
    ImageOutputHeld<FwdDXTCompressionPostProcess> dxt(new FwdDXTCompressionPostProcess());
    ImageOutputHeld<FwdQDTCompressionPostProcess> qdt(new FwdQDTCompressionPostProcess());
    ImageOutputHeld<FwdCompressUVAnimationProcessNode> pack(new FwdCompressUVAnimationProcessNode());
    ImageOutputHeld<FwdDecompressUVAnimationProcessNode> unpack(new FwdDecompressUVAnimationProcessNode());
    // One row per type, with defaults written as the text the property holds, so a switch that
    // starts on reads "1".
    struct Type {
        FXBase::Node* node;
        const char* typeName;
        std::vector<std::pair<const char*, const char*>> defaults;
    } types[] = {
        {capture.get(), "Capture Image File",
         {{"Filename", "screenshot_"}, {"Directory", ""}, {"Capture Enabled", "1"}, {"Capture Rate", "1"},
          {"Generate Incremental Filenames", "0"}, {"Overwrite File", "0"}, {"Write Alpha Channel", "1"}}},
        {exporter.get(), "Video Exporter",
         {{"Export Properties", "0"}, {"Filename", "export.mov"}, {"Width", "1280"}, {"Height", "720"},
          {"Export Type", "0"}, {"Codec", ""}, {"Quality", "100"}, {"FPS", "30"}, {"Write Alpha Channel", "1"},
          {"Write Audio", "1"}, {"Audio Offset (Frames)", "0"}}},
        {dxt.get(), "DXT Compression", {{"Shader", "0"}, {"Active", "1"}}},
        {qdt.get(), "QDT Compression", {{"Shader", "0"}, {"Active", "1"}}},
        {pack.get(), "Compress UV Animation", {{"Mode", "1"}, {"Flip V", "0"}, {"Quantisation", "0"}}},
        {unpack.get(), "Decompress UV Animation", {{"Mode", "1"}}},
    };
    for (const Type& t : types) {
        SCOPED_TRACE(t.typeName);
        EXPECT_EQ(t.node->GetName(), t.typeName);
        // The type name is asked through FwdBaseModifier, since the table holds plain node
        // pointers. For these six types it is the same text as the node name.
        EXPECT_STREQ(dynamic_cast<FwdBaseModifier*>(t.node)->GetTypeName(), t.typeName);
        EXPECT_EQ(t.node->GetNodeShape(), 7);
        for (const auto& [name, text] : t.defaults) EXPECT_EQ(ImageOutputDefault(*t.node, name), text) << name;
        // None has the blend, channel or (except the compressors) shader properties.
        EXPECT_EQ(t.node->FindProperty("Attributes", "Blend Amount"), nullptr);
        EXPECT_EQ(t.node->FindProperty("Affected Channels", "Red"), nullptr);
        // An equivalence, not a one-way check: the two compressors must have "Shader" and the
        // other four must not.
        EXPECT_EQ(t.node->FindProperty("Attributes", "Shader") != nullptr, t.node == dxt.get() || t.node == qdt.get());
    }
}

TEST(ImageOutputNodeTypes, ApplyingHandsTheValuesToTheRuntimeNodeOfTheTypesOwnClassOnly)
{
    // Capture Image File.
    ImageOutputHeld<FwdCaptureFrameProcessNode> capture(new FwdCaptureFrameProcessNode());
    // Activation comes before the values are set. The sets that follow then reach the run-time
    // node by themselves, with no ApplyProperties call in between.
    capture->Activate();
    // Only the first pair spells out its type; the braces after it take that type over.
    for (const auto& [name, text] : {std::pair{"Directory", "C:\\caps"}, {"Filename", "shot_"}, {"Capture Enabled", "0.3"},
                                     {"Capture Rate", "2"}, {"Generate Incremental Filenames", "1"},
                                     {"Overwrite File", "1"}, {"Write Alpha Channel", "0"}})
        ImageOutputSet(*capture, name, text);
    Fwd::CaptureFramePostProcessNode& shots = capture->GetPostProcess();
    EXPECT_EQ(shots.m_folder, "C:\\caps");
    EXPECT_EQ(shots.m_prefix, "shot_");
    // "Capture Enabled" ends in an envelope, so 0.3 arrives as 0.3 and is not turned into a yes or
    // no. The three checkbox values further down become plain booleans.
    EXPECT_FLOAT_EQ(ImageOutputEnvelope(shots.m_captureEnabled), 0.3f);
    EXPECT_FLOAT_EQ(ImageOutputEnvelope(shots.m_captureRate), 2.0f);
    EXPECT_TRUE(shots.m_autoNumber);
    EXPECT_TRUE(shots.m_overwrite);
    EXPECT_FALSE(shots.m_writeAlpha);
    EXPECT_EQ(shots.m_imageFileFormat, 3) << "files are PNG";
    EXPECT_TRUE(shots.m_changed);

    // The UV-animation pair: a new pair codes with the 12-bit mode.
    ImageOutputHeld<FwdCompressUVAnimationProcessNode> pack(new FwdCompressUVAnimationProcessNode());
    ImageOutputHeld<FwdDecompressUVAnimationProcessNode> unpack(new FwdDecompressUVAnimationProcessNode());
    pack->Activate();
    unpack->Activate();
    // Compared before anything is set, so these are the defaults, and the two ends agree on them.
    EXPECT_EQ(pack->GetPostProcess().m_mode, 1);
    EXPECT_EQ(unpack->GetPostProcess().m_mode, 1);
    ImageOutputSet(*pack, "Mode", "0");
    ImageOutputSet(*pack, "Flip V", "1");
    ImageOutputSet(*pack, "Quantisation", "0.25");
    EXPECT_EQ(pack->GetPostProcess().m_mode, 0);
    EXPECT_EQ(pack->GetPostProcess().m_flipV, 1);
    // Quantisation is an envelope and keeps its fraction, while the mode and the flip are plain
    // integers.
    EXPECT_FLOAT_EQ(ImageOutputEnvelope(pack->GetPostProcess().m_quantisation), 0.25f);

    // A target of another class gets only what every post-process node has.
    Fwd::DecompressUVAnimationPostProcessNode otherUnpack;
    Fwd::CaptureFramePostProcessNode otherCapture;
    // The binding lets the test aim ApplyProperties at a node of its choice instead of the type's
    // own run-time node. The targets are locals, so the binding only points at them.
    FXBase::RuntimeNodeBinding binding;
    binding.SetNode(&otherUnpack);
    // Neither source matches the target's class here, so both calls may touch only the part common
    // to all post-process nodes.
    pack->ApplyProperties(&binding);
    capture->ApplyProperties(&binding);
    EXPECT_EQ(otherUnpack.m_mode, 0) << "not a Compress UV Animation node";
    // The shared step still ran: a foreign target is marked as changed even though it receives
    // none of the type's own fields.
    EXPECT_TRUE(otherUnpack.m_changed);
    binding.SetNode(&otherCapture);
    unpack->ApplyProperties(&binding);
    // This has to be checked before the next call, which writes the folder into the same target.
    EXPECT_EQ(otherCapture.m_folder, "");
    capture->ApplyProperties(&binding);
    EXPECT_EQ(otherCapture.m_folder, "C:\\caps") << "a node of its own class takes the values";

    // The compressors write "Active" and the shader into any post-process node.
    for (FwdBaseModifier* type : std::initializer_list<FwdBaseModifier*>{new FwdDXTCompressionPostProcess(),
                                                                         new FwdQDTCompressionPostProcess()}) {
        // The holder takes the node at once, so the early return of the fatal check below still
        // releases it.
        ImageOutputHeld<FwdBaseModifier> held(type);
        type->Activate();
        ImageOutputSet(*type, "Active", "0.05");
        Fwd::BasePostProcessNode* own = dynamic_cast<Fwd::BasePostProcessNode*>(FXBase::SceneNodeOf(type->GetSceneNode()));
        ASSERT_NE(own, nullptr);
        EXPECT_FLOAT_EQ(ImageOutputEnvelope(own->m_active), 0.05f);
        EXPECT_EQ(own->GetShader(), nullptr) << "no \"Shader\": the built-in effect";
        // A plain base-class node, related to neither compressor, must take 0.05 as well. This is
        // the opposite of the class check seen above with the UV-animation and capture types.
        Fwd::BasePostProcessNode any;
        binding.SetNode(&any);
        type->ApplyProperties(&binding);
        EXPECT_FLOAT_EQ(ImageOutputEnvelope(any.m_active), 0.05f);
    }
}

TEST(ImageOutputNodeTypes, AnEmptyDirectoryCapturesIntoTheDocumentsFolder)
{
    FXBase::Document document;
    document.SetFileName("C:\\shows\\demo\\Show.script");
    // The current document is shared state outside the node, and the node looks to it for the
    // folder of an empty "Directory". It must be set before Activate, as the folder is expected
    // right after that call.
    FXBase::Document::SetCurrentDocument(&document);
    ImageOutputHeld<FwdCaptureFrameProcessNode> capture(new FwdCaptureFrameProcessNode());
    capture->Activate();
    // Only the folder part of the document's path is used: the file name and the separator before
    // it are dropped.
    EXPECT_EQ(capture->GetPostProcess().m_folder, "C:\\shows\\demo");
    // The number is padded to four digits and follows the prefix directly: "screenshot_" and 3
    // give "screenshot_0003.png".
    EXPECT_EQ(capture->GetPostProcess().MakeNumberedFileName(3), "C:\\shows\\demo\\screenshot_0003.png");
    ImageOutputSet(*capture, "Directory", "D:\\elsewhere");
    // A directory that is given replaces the document's folder entirely; the two are not joined.
    EXPECT_EQ(capture->GetPostProcess().m_folder, "D:\\elsewhere");
    // Clears the shared pointer while the document still exists. Without this, later tests in the
    // same process would find a pointer to a destroyed local.
    FXBase::Document::SetCurrentDocument(nullptr);
}

TEST(ImageOutputNodeTypes, EachTypeAnswersForItsOwnProperties)
{
    // The nodes are neither activated nor loaded, so the answers must come from the node type and
    // its registered properties at their defaults.
    ImageOutputHeld<FwdCaptureFrameProcessNode> capture(new FwdCaptureFrameProcessNode());
    ImageOutputHeld<FwdVideoExporterPostProcess> exporter(new FwdVideoExporterPostProcess());
    ImageOutputHeld<FwdDXTCompressionPostProcess> dxt(new FwdDXTCompressionPostProcess());
    ImageOutputHeld<FwdCompressUVAnimationProcessNode> pack(new FwdCompressUVAnimationProcessNode());
    ImageOutputHeld<FwdDecompressUVAnimationProcessNode> unpack(new FwdDecompressUVAnimationProcessNode());
    struct Widget {
        FXBase::Node* node;
        const char* name;
        int32_t widget;
    } widgets[] = {
        {capture.get(), "Generate Incremental Filenames", R::WIDGET_CHECKBOX},
        {capture.get(), "Overwrite File", R::WIDGET_CHECKBOX},
        {capture.get(), "Write Alpha Channel", R::WIDGET_CHECKBOX},
        {exporter.get(), "Write Audio", R::WIDGET_CHECKBOX},
        {exporter.get(), "Write Alpha Channel", R::WIDGET_CHECKBOX},
        {exporter.get(), "Export Type", R::WIDGET_DROPDOWN},
        {exporter.get(), "Export Properties", R::WIDGET_BUTTON},
        {pack.get(), "Mode", R::WIDGET_DROPDOWN},
        {pack.get(), "Flip V", R::WIDGET_CHECKBOX},
        {unpack.get(), "Mode", R::WIDGET_DROPDOWN},
    };
    for (const Widget& w : widgets) EXPECT_EQ(ImageOutputAsk(*w.node, R::REQUEST_WIDGET_KIND, w.name).m_widgetKind, w.widget) << w.name;

    // The entry count is checked fatally first, because the next line reads index 3.
    const R types = ImageOutputAsk(*exporter, R::REQUEST_LIST_ENTRIES, "Export Type");
    ASSERT_EQ(types.m_listEntries.size(), 5u);
    EXPECT_EQ(types.m_listEntries[3].m_displayText, "Image Frame Sequence (.png, .jpg, .bmp)");
    const R modes = ImageOutputAsk(*unpack, R::REQUEST_LIST_ENTRIES, "Mode");
    ASSERT_EQ(modes.m_listEntries.size(), 2u);
    // The order matters to saved documents: the second entry is the 12-bit coding, in line with
    // the default mode of 1.
    EXPECT_EQ(modes.m_listEntries[0].m_displayText, "RGBA (16 Bit)");
    EXPECT_EQ(modes.m_listEntries[1].m_displayText, "RGB (12 Bit)");

    // "Export Type" is still at its default 0 here, and in that state these five are switched off
    // while "Width" stays available.
    for (const char* name : {"Codec", "Quality", "FPS", "Write Audio", "Audio Offset (Frames)"})
        EXPECT_FALSE(ImageOutputAsk(*exporter, R::REQUEST_ENABLED, name).m_enabled) << name;
    EXPECT_TRUE(ImageOutputAsk(*exporter, R::REQUEST_ENABLED, "Width").m_enabled);
    // Read-only and enabled are separate answers: "Filename" is read-only, whereas "Codec" is
    // disabled and yet not read-only.
    EXPECT_TRUE(ImageOutputAsk(*exporter, R::REQUEST_READ_ONLY, "Filename").m_readOnly);
    EXPECT_FALSE(ImageOutputAsk(*exporter, R::REQUEST_READ_ONLY, "Codec").m_readOnly);
    EXPECT_FALSE(ImageOutputAsk(*exporter, R::REQUEST_FLAG15, "Width").m_flag15);

    const R shader = ImageOutputAsk(*dxt, R::REQUEST_RESOURCE_TYPES, "Shader");
    // Exactly one resource type is accepted for the shader; the size check also guards the index
    // below.
    ASSERT_EQ(shader.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(shader.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
}

TEST(ImageOutputNodeTypes, TheExporterChecksItsTargetReadsItsCodecAndExchangesItsProfile)
{
    TessTest::TempFolder folder;
    // Only "movies" is created. "missing" is left out on purpose, so that one target points into a
    // folder that does not exist.
    folder.MakeFolder("movies");
    ImageOutputHeld<FwdVideoExporterPostProcess> exporter(new FwdVideoExporterPostProcess());
    exporter->Activate();
    EXPECT_FALSE(exporter->IsSourceAvailable()) << "\"export.mov\" is relative";
    EXPECT_TRUE(exporter->IsExporter());
    struct Target {
        // A usable target is a full path with an extension in an existing folder. The movie file
        // itself is never created, so its absence does not count against the target.
        std::string name;
        bool usable;
    } targets[] = {
        {folder.Engine("movies\\take.mov"), true},
        {folder.Disk("movies/take.mov"), true}, // no drive: a Linux path
        {folder.Engine("missing\\take.mov"), false},
        {folder.Engine("movies\\take"), false},
        {"take.mov", false},
        {"", false},
    };
    for (const Target& t : targets) {
        // The same exporter is reused, so each name must fully replace the verdict on the one
        // before; the usable rows come first and must not leave their result behind.
        ImageOutputSet(*exporter, "Filename", t.name);
        exporter->PrepareExport();
        EXPECT_EQ(exporter->IsSourceAvailable(), t.usable) << t.name;
    }

    // Parsing takes the leading digits and stops: "12abc" gives 12, and text without leading
    // digits gives 0. A number beyond 32 bits sticks at the maximum; 99999999999 would otherwise
    // wrap to 1215752191.
    for (const auto& [text, codec] : {std::pair<const char*, uint32_t>{"12abc", 12}, {"", 0}, {"abc", 0},
                                      {"1751216241", 1751216241u}, {"99999999999", 0xFFFFFFFFu}})
        EXPECT_EQ(FwdVideoExporterPostProcess::ParseCodec(text), codec) << text;

    // Properties into the profile, and a profile back into the properties.
    for (const auto& [name, text] : {std::pair{"Width", "320"}, {"Height", "200"}, {"Export Type", "3"},
                                     {"Codec", "42x"}, {"Quality", "75"}, {"FPS", "25"},
                                     {"Write Alpha Channel", "0"}, {"Write Audio", "0"}, {"Audio Offset (Frames)", "4"}})
        ImageOutputSet(*exporter, name, text);
    // Gathers the property texts into the export profile; the values checked next are read from
    // there and not from the properties.
    exporter->PrepareExport();
    const FXBase::ExportVideoProfile& profile = exporter->GetExportSettings();
    EXPECT_EQ(profile.m_width, 320);
    EXPECT_EQ(profile.m_height, 200);
    EXPECT_EQ(profile.m_exportType, 3);
    // "42x" follows the same leading-digits rule as ParseCodec, so the trailing letter is dropped
    // without an error.
    EXPECT_EQ(profile.m_codec, 42);
    EXPECT_EQ(profile.m_quality, 75);
    EXPECT_DOUBLE_EQ(profile.m_fps, 25.0);
    EXPECT_FALSE(profile.m_alphaEnabled);
    EXPECT_FALSE(profile.m_audioEnabled);
    EXPECT_EQ(profile.m_audioOffset, 4);
    // No property set above concerns a frame limit, and the profile must show 0 for it.
    EXPECT_EQ(profile.m_maxFrames, 0);
    // The run-time node takes the size and, when applied, the prepared alpha.
    exporter->ApplyProperties(nullptr);
    EXPECT_EQ(exporter->GetPostProcess().m_width, 320);
    EXPECT_EQ(exporter->GetPostProcess().m_height, 200);
    EXPECT_FALSE(exporter->GetPostProcess().m_writeAlpha);

    // Quality and audio are deliberately not assigned. The quality text still changes from the 75
    // set earlier to 900, so applying a profile also writes the fields its caller left alone.
    FXBase::ExportVideoProfile other;
    other.m_width = 64;
    other.m_height = 48;
    other.m_exportType = 0;
    // The top bit is clear, so the value stays positive as a signed number and its property text
    // is the decimal 1886283552.
    other.m_codec = int32_t(0x706E6720); // "png "
    other.m_fps = 29.97;
    other.m_alphaEnabled = true;
    exporter->ApplyExportProfile(other);
    for (const auto& [name, text] : {std::pair{"Width", "64"}, {"Height", "48"}, {"Export Type", "0"},
                                     {"Codec", "1886283552"}, {"Quality", "900"}, {"Write Alpha Channel", "1"},
                                     {"Write Audio", "0"}})
        EXPECT_EQ(exporter->FindProperty("Attributes", name)->GetValueText(), text) << name;
    // Compared as a number with a small tolerance, because the rate passes through text and need
    // not come back as exactly 29.97.
    EXPECT_NEAR(std::stod(exporter->FindProperty("Attributes", "FPS")->GetValueText()), 29.97, 1e-4);

    // No frame, no export: nothing is written; an unusable target is refused.
    EXPECT_FALSE(exporter->ExportFrame());
    // A relative name, which the target table above has already shown to be unusable.
    ImageOutputSet(*exporter, "Filename", "take.mov");
    // The profile itself has a size and a rate; it is the target that makes the start fail.
    // Afterwards neither the exporter nor its run-time node may claim to be exporting.
    EXPECT_FALSE(exporter->BeginExport(other));
    EXPECT_FALSE(exporter->IsExporting());
    EXPECT_FALSE(exporter->GetPostProcess().m_exporting);
    // Ending without a successful start must be tolerated, since the start was refused just
    // before.
    exporter->EndExport();
}

} // namespace
