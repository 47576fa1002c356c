// Font and script resources from a document: DejaVu Sans loads into a font
// whose face the "Text" node lays out; a missing file is refused with the
// importer's message; a file that is not a font still loads but makes no
// face, so the text shows nothing; a script keeps its text. The document
// saves, reloads and saves the same.
#include "ResourceTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "core/system/Font.h"
#include "fwdfx/geometry/FwdTextNode.h"
#include "fwdfx/resources/FwdFontResource.h"
#include "fwdfx/resources/FwdJavascriptResource.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

// The resource rows in Document() and CreateResourceImporter() both select an importer by these
// ids: the first gives the one described as "TrueType Font", the second the one described as
// "Javascript".
const char* const kFontClass = "48310B4A-1215-48b4-8F4D-4B54B0772518";
const char* const kScriptClass = "57B77EFD-BD3F-4e02-BEDD-C2B855089B73";
// A disk path, turned into an engine path by EnginePath() wherever it is used. The font must be
// installed on the machine that runs the tests.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One scene, one layer and one node, which is why TextNode() can take index 0 at every level. The
// font is given as a resource id in decimal. The text goes into the attribute unescaped, so it
// must not hold quotes, ampersands or angle brackets.
std::string TextEffect(const std::string& text, int32_t font)
{
    return "<Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">"
           "<Effect classId=\"945BE7AE-E334-4530-9C91-C0E299DF54DB\" name=\"Title\" guid=\"TEXT\" rect=\"0 0 130 22\">"
           "<Time><Segment start=\"0\" end=\"1000\"/></Time><PropertyManager><GRP name=\"Attributes\">"
           "<PRP name=\"Font\" propertyType=\"2\" numChannels=\"1\" value=\"" + std::to_string(font) + "\"/>"
           "<PRP name=\"Text String\" propertyType=\"0\" numChannels=\"1\" value=\"" + text + "\"/>"
           "</GRP></PropertyManager></Effect></Layer></Scene>";
}

class FontResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file exists and can be read, so resource 3 loads and the failure only shows when a
        // face is made from it. Nothing writes "missing.ttf", which is what makes resource 2 fail.
        m_folder.Write("broken.ttf", std::string(2048, 'x'));
        m_folder.Write("empty.js", "");
        m_folder.Write("hello.js", "print('hi');");
    }
    // Resources 1 DejaVu, 2 a missing font, 3 not a font, 4 and 5 scripts,
    // and a "Text" node using the font of the given id.
    std::string Document(int32_t font)
    {
        std::string text = ResourceDocument({
            {kFontClass, 1, Prp("Filename", EnginePath(kDejaVu))},
            {kFontClass, 2, Prp("Filename", m_folder.Engine("missing.ttf"))},
            {kFontClass, 3, Prp("Filename", m_folder.Engine("broken.ttf"))},
            {kScriptClass, 4, Prp("Filename", m_folder.Engine("hello.js"))},
            {kScriptClass, 5, Prp("Filename", m_folder.Engine("empty.js"))},
        });
        // The closing tag is 12 characters long, so the replace removes exactly that tag and puts
        // it back behind the scene. The scene thus follows the resources inside the root element.
        return text.replace(text.rfind("</Tessarine>"), 12, TextEffect("Hi there", font) + "</Tessarine>");
    }
    // Gives null when a level is empty or the first node is of another type, so callers assert on
    // it first. The node belongs to the document: the pointer must not outlive m_document.
    FwdTextNode* TextNode()
    {
        FXBase::Document& d = m_document->Get();
        if (d.GetNumScenes() < 1 || d.GetScene(0)->GetNumLayers() < 1) return nullptr;
        FXBase::Layer* layer = d.GetScene(0)->GetLayer(0);
        return layer->GetNumNodes() > 0 ? dynamic_cast<FwdTextNode*>(layer->GetNode(0)) : nullptr;
    }

    // Declared before the document and therefore destroyed after it, so the files outlast the
    // resources made from them.
    TempFolder m_folder;
    std::unique_ptr<EngineDocument> m_document = std::make_unique<EngineDocument>();
};

TEST_F(FontResourceTest, FontsAndScriptsLoadFromADocumentAndSaveBack)
{
    {
        LogCapture log;
        // Parsing succeeds although resource 2 is refused: one bad resource costs a log message,
        // not the document.
        ASSERT_TRUE(m_document->Parse(Document(1)));
        EXPECT_TRUE(log.Contains("unable to load font data: " + m_folder.Engine("missing.ttf")));
    }
    auto* font = dynamic_cast<FwdFontResource*>(m_document->Find(1));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->GetFont(), nullptr);
    EXPECT_EQ(font->GetTypeName(), "TrueType Font");
    EXPECT_EQ(font->GetCategory(), 5);
    EXPECT_EQ(font->GetNodeClassId(), FwdTextNode::kClassId);
    EXPECT_EQ(font->GetName(), EnginePath(kDejaVu).substr(3)); // no drive, no leading separator
    EXPECT_TRUE(font->GetFont()->GetFace(32, 0, 1.0f)->IsLoaded());

    // Not a font: the resource loads, its face does not.
    auto* broken = dynamic_cast<FwdFontResource*>(m_document->Find(3));
    ASSERT_NE(broken, nullptr);
    // A font object alone does not prove a usable font; only IsLoaded() on a face tells resource 3
    // from resource 1.
    ASSERT_NE(broken->GetFont(), nullptr);
    {
        // The capture starts here because this message comes from asking for the face, not from
        // the parse above.
        LogCapture log;
        EXPECT_FALSE(broken->GetFont()->GetFace(32, 0, 1.0f)->IsLoaded());
        EXPECT_TRUE(log.Contains("unable to load font"));
    }

    auto* script = dynamic_cast<FwdJavascriptResource*>(m_document->Find(4));
    auto* empty = dynamic_cast<FwdJavascriptResource*>(m_document->Find(5));
    ASSERT_NE(script, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(script->GetScriptText(), "print('hi');");
    // The size counts the terminating zero: 12 characters and the zero make 13, and the empty file
    // below still has size 1.
    EXPECT_EQ(script->GetTextSize(), 13u);
    EXPECT_STREQ(empty->GetScriptText(), "");
    EXPECT_EQ(empty->GetTextSize(), 1u);
    EXPECT_EQ(script->GetCategory(), 8);

    // The node lays the text out with the resource's font.
    FwdTextNode* node = TextNode();
    ASSERT_NE(node, nullptr);
    // The parsed property values are checked in the text node only after this call, which carries
    // them over.
    node->ApplyProperties(nullptr);
    EXPECT_EQ(node->GetDescription(), ": Hi there");
    EXPECT_EQ(node->GetTextNode().m_text, u"Hi there");
    EXPECT_EQ(node->GetTextNode().m_font, font->GetFont());
    ASSERT_NE(node->GetTextNode().GetFontFace(), nullptr);

    const std::string saved = m_document->Save();
    // Resetting first matters: a plain assignment would build the new document before destroying
    // the old one, and the clearing would then come after the new one exists. The resource and
    // node pointers taken above are not used past this point; they are looked up again.
    m_document.reset(); // the current document is cleared with it
    m_document = std::make_unique<EngineDocument>();
    {
        LogCapture quiet;
        ASSERT_TRUE(m_document->Parse(saved));
    }
    // Compared with the first save, not with the text from Document(), so only the engine's own
    // output has to be stable.
    EXPECT_EQ(m_document->Save(), saved);
    auto* reloaded = dynamic_cast<FwdFontResource*>(m_document->Find(1));
    ASSERT_NE(reloaded, nullptr);
    ASSERT_NE(reloaded->GetFont(), nullptr);
    ASSERT_NE(TextNode(), nullptr);
    TextNode()->ApplyProperties(nullptr);
    EXPECT_EQ(TextNode()->GetTextNode().m_font, reloaded->GetFont());
}

// Resource 3 gives the node a font without a face. Applying the properties then leaves m_text
// empty, although the "Text String" property holds "Hi there", and no geometry is generated.
TEST_F(FontResourceTest, ANodeWithABrokenFontHasNoText)
{
    LogCapture log;
    ASSERT_TRUE(m_document->Parse(Document(3)));
    FwdTextNode* node = TextNode();
    ASSERT_NE(node, nullptr);
    node->ApplyProperties(nullptr);
    EXPECT_TRUE(node->GetTextNode().m_text.empty());
    EXPECT_EQ(node->GetTextNode().GetFontFace(), nullptr);
    EXPECT_FALSE(node->GetTextNode().GenerateTextGeometry());
}

TEST_F(FontResourceTest, ImportersAcceptTheirExtensionsAndConfigureTheTextNode)
{
    FXBase::ResourceImporter* fonts = m_document->Get().CreateResourceImporter(kFontClass);
    FXBase::ResourceImporter* scripts = m_document->Get().CreateResourceImporter(kScriptClass);
    ASSERT_NE(fonts, nullptr);
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(fonts->GetDescriptor().m_name, "TrueType Font");
    EXPECT_EQ(scripts->GetDescriptor().m_name, "Javascript");
    for (const char* ext : {".ttf", ".TTF", ".otf"}) EXPECT_TRUE(fonts->AcceptsExtension(ext)) << ext;
    // The whole extension has to match, not its beginning: ".json" is refused by the script
    // importer below even though it starts with ".js". Case is ignored.
    for (const char* ext : {".ttc", ".fon", ".json", ".js"}) EXPECT_FALSE(fonts->AcceptsExtension(ext)) << ext;
    EXPECT_TRUE(scripts->AcceptsExtension(".JS"));
    EXPECT_FALSE(scripts->AcceptsExtension(".json"));

    // An empty "Filename": an empty resource, and no files.
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(fonts->CreateResource(&resource));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(static_cast<FwdFontResource*>(resource)->GetFont(), nullptr);
    std::vector<std::string> files;
    fonts->GetFiles(files);
    EXPECT_TRUE(files.empty());
    resource->Release();

    // A file that does not load is not listed.
    fonts->FindProperty("", "Filename")->FromText(m_folder.Engine("missing.ttf").c_str());
    {
        LogCapture quiet;
        EXPECT_FALSE(fonts->CreateResource(&resource));
    }
    // The variable still held the address of the resource released above, so this shows that a
    // failed creation writes null to it.
    EXPECT_EQ(resource, nullptr);
    fonts->GetFiles(files);
    EXPECT_TRUE(files.empty());

    // A loaded font names a new "Text" node's font.
    fonts->FindProperty("", "Filename")->FromText(EnginePath(kDejaVu).c_str());
    ASSERT_TRUE(fonts->CreateResource(&resource));
    fonts->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{EnginePath(kDejaVu)});
    auto* node = new FwdTextNode();
    // Writes the resource's id into the node's "Font" property, the same form of reference that a
    // document stores.
    resource->ConfigureNode(node);
    char text[32] = {};
    EXPECT_TRUE(node->FindProperty("Attributes", "Font")->ToText(text, int32_t(sizeof(text))));
    EXPECT_EQ(std::string(text), std::to_string(resource->GetId()));
    node->Release();
    resource->Release();
    fonts->Release();
    scripts->Release();
}

TEST_F(FontResourceTest, TheTextNodeDescribesItsProperties)
{
    // Made with new and ended by Release() below, as nodes are reference counted; the reference is
    // only for shorter calls.
    auto* created = new FwdTextNode();
    FwdTextNode& node = *created;
    EXPECT_EQ(node.GetDescription(), " <empty>");
    using Request = FXBase::PropertyRequest;
    Request types(Request::REQUEST_RESOURCE_TYPES, node.FindProperty("Attributes", "Font"));
    ASSERT_TRUE(node.DescribeProperty(types));
    ASSERT_EQ(types.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(types.m_allowedResourceTypes[0], FwdFontResource::kTypeId);
    Request enabled(Request::REQUEST_ENABLED, node.FindProperty("Text Box", "Box X0"));
    ASSERT_TRUE(node.DescribeProperty(enabled));
    // DescribeProperty() returning true means that the request was answered; the answer itself is
    // in the request, here that "Box X0" is disabled on a new node.
    EXPECT_FALSE(enabled.m_enabled);
    Request request(Request::REQUEST_LIST_ENTRIES, node.FindProperty("Attributes", "Justification"));
    ASSERT_TRUE(node.DescribeProperty(request));
    EXPECT_EQ(request.m_listEntries.size(), 3u);
    created->Release();
}

} // namespace
