// Image resources loaded from hand-written documents through an image
// importer whose textures are decoded by stb_image from files made by
// ImageMagick; thumbnails; node-generated resources.

#include "DocSupport.h"

#include "fxbase/application/Image.h"
#include "core/renderer/BaseTexture.h"
#include "fxbase/application/LoadImageA.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/NodeGeneratedResourceImporter.h"
#include "fxbase/application/ResourceHelpers.h"
#include "core/system/FileStream.h"
#include "core/system/XmlDocument.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/ThumbnailBitmap.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstring>
#include <filesystem>
#include <memory>

using namespace Tessarine::FXBase;
using TessTest::TestEffect;

namespace {

// Checks image resources and node-generated resources against real files in a temporary folder.
// RegisterImageImporter registers TestImageImporter under the class id that ImageElement writes,
// so parsing a document leads to LoadTexture, which decodes a file into a FakeTexture, and then to
// TestImage, which fills its thumbnail from that texture. The fixture makes its pictures with the
// convert command, whose own reading of them serves as the reference. The remaining tests use
// literal pixels and bytes, and follow references and buffers through being set, replaced and
// refused.
const char* const kTestImageImporterId = "8EF34C74-3114-42db-B535-9D071B2EC65E";

// A texture in memory: RGBA pixels; counts its destructions.
class FakeTexture : public Tessarine::Core::BaseTexture {
public:
    // The vector must hold width * height * 4 bytes, since the thumbnail code indexes it by width
    // without a check of its own.
    FakeTexture(int width, int height, std::vector<uint8_t> pixels)
        : m_width(width), m_height(height), m_pixels(std::move(pixels))
    {
    }
    // Runs when the last reference is released. The counter is static and not reset between tests,
    // so a test compares it with a value taken beforehand.
    ~FakeTexture() override { ++s_destroyed; }
    int32_t GetDimensionKind() override { return kDimension2D; }
    // The pixels live in ordinary memory, so losing or resetting a device has nothing to free or
    // restore.
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    static inline int s_destroyed = 0;
};

// The engine's image in small: the thumbnail is the texture's top-left
// corner, 2 x 2, as B, G, R, A.
class TestImage : public Image {
public:
    using Image::Image;
    // Counts the calls of OnTextureSet, including one for a texture that was already set.
    int m_textureSets = 0;

protected:
    // Relies on the new texture already being returned by GetTexture, on its being a FakeTexture,
    // as the cast is not checked, and on its being at least 2 x 2 pixels.
    void OnTextureSet() override
    {
        ++m_textureSets;
        auto* texture = static_cast<FakeTexture*>(GetTexture());
        // Must come before the pixels are written, since Resize provides the store that GetPixels
        // returns.
        GetThumbnail().Resize(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                // Rows are stepped by the texture's width, not the thumbnail's: in a picture 8
                // pixels wide, pixel (1, 1) starts at byte 4 * (8 + 1) = 36.
                const uint8_t* p = &texture->m_pixels[size_t(4 * (y * texture->m_width + x))];
                // Red, stored as FF 00 00 FF, becomes 0xFFFF0000 with blue in the low byte. The
                // casts come before the shifts so that an alpha of 255 is not shifted into the
                // sign bit of an int.
                GetThumbnail().GetPixels()[2 * y + x] = uint32_t(p[2]) | uint32_t(p[1]) << 8 |
                                                        uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
            }
        // Made last, because the bitmap is built from the pixels as they are at this moment.
        GetThumbnail().CreateBitmap();
    }
};

class TestImageImporter : public LoadImageA {
public:
    Image* CreateImage() override { return new TestImage(this); }
    Tessarine::Core::BaseTexture* LoadTexture(const std::string& fileName) override
    {
        // Turns an engine path into one the host can open: "C:\a\b.png" becomes "/a/b.png".
        // Without a colon, find returns npos, adding 1 wraps to 0, and the whole name is kept.
        std::string path = fileName.substr(fileName.find(':') + 1);
        for (char& c : path)
            if (c == '\\') c = '/';
        int width = 0, height = 0, channels = 0;
        // The 4 asks for RGBA whatever the file holds, so a JPEG without alpha also gives four
        // bytes per pixel. The channels variable receives the file's own count and is not used.
        uint8_t* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
        // stb_image returns null for a file it cannot open or decode, and null is passed on as the
        // failure.
        if (!pixels) return nullptr;
        // Copies the pixels, 8 * 6 * 4 = 192 bytes for the test pictures, so that stb_image's
        // buffer can be freed right after.
        auto* texture = new FakeTexture(width, height, std::vector<uint8_t>(pixels, pixels + width * height * 4));
        stbi_image_free(pixels);
        // The texture keeps the engine's form of the name, not the converted path.
        texture->SetName(fileName);
        return texture;
    }
};

// The registry is a single shared instance, and the fixture registers the importer again before
// each of its tests.
void RegisterImageImporter()
{
    ResourceImporterDescriptor descriptor;
    descriptor.m_classId = kTestImageImporterId;
    descriptor.m_name = "Image";
    NodeClassRegistry::GetInstance().RegisterImporter(descriptor,
                                                      [](const std::string&) { return new TestImageImporter(); });
}

// The file name goes into the attribute unescaped, so it must not contain quotes, ampersands or
// angle brackets. An empty name is allowed and gives an image without a file.
std::string ImageElement(int id, const std::string& fileName)
{
    return "<Resource id=\"" + std::to_string(id) + "\" classId=\"" + kTestImageImporterId +
           "\"><PropertyManager><GRP name=\"\"><PRP name=\"Filename\" value=\"" + fileName +
           "\"/></GRP></PropertyManager></Resource>";
}

class ImageResourcePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterImageImporter();
        // Four coloured quarters, 8 x 6.
        const std::string quarters = "-size 4x3 xc:red -size 4x3 xc:lime +append \\( -size 4x3 xc:blue -size 4x3 "
                                     "xc:white +append \\) -append ";
        // Two 4 x 3 tiles side by side make a row, and two rows stacked give 8 x 6: red and lime
        // above blue and white. A fatal failure in SetUp keeps the test body from running, so a
        // missing convert command is reported here.
        ASSERT_EQ(TessTest::RunCommand("convert " + quarters + m_folder.Disk("quarters.png")), 0);
        // Full quality keeps the JPEG losses small; the comparison with the reference still allows
        // a few steps.
        ASSERT_EQ(TessTest::RunCommand("convert " + quarters + "-quality 100 " + m_folder.Disk("quarters.jpg")), 0);
        // Has the right extension but cannot be decoded, which separates this failure from that of
        // a missing file.
        m_folder.Write("text.png", "this is no image");
        m_document = TessTest::NewDocument();
        m_document->SetFileName(m_folder.Engine("show.xml"));
    }

    // Declared before the document and so destroyed after it. Disk gives the host's form of a
    // path, for commands, and Engine the form that documents and importers use.
    TessTest::TempFolder m_folder;
    std::unique_ptr<Document> m_document;
};

} // namespace

TEST_F(ImageResourcePeerTest, DocumentImagesLoadThroughTheImporter)
{
    TessTest::LogCapture log(true);
    // Two good pictures, a missing file, an undecodable one and an empty name. Parsing must
    // succeed although two of the images fail.
    ASSERT_TRUE(TessTest::Parse(*m_document, "<Tessarine><ResourceManager>" +
                                                 ImageElement(1, m_folder.Engine("quarters.png")) +
                                                 ImageElement(2, m_folder.Engine("quarters.jpg")) +
                                                 ImageElement(3, m_folder.Engine("missing.png")) +
                                                 ImageElement(4, m_folder.Engine("text.png")) + ImageElement(5, "") +
                                                 "</ResourceManager></Tessarine>"));
    ResourceManager* resources = m_document->GetResourceManager();
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        auto* image = dynamic_cast<TestImage*>(resources->FindResource(id));
        ASSERT_NE(image, nullptr);
        auto* texture = static_cast<FakeTexture*>(image->GetTexture());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->m_width, 8);
        EXPECT_EQ(texture->m_height, 6);
        EXPECT_EQ(texture->GetRefCount(), 1) << "the image holds the only reference";
        EXPECT_EQ(image->GetTypeName(), "Image");
        EXPECT_EQ(image->GetCategory(), 2);
        // ImageMagick's own reading of its file, pixel by pixel.
        const std::string file = m_folder.Disk(id == 1 ? "quarters.png" : "quarters.jpg");
        // Raw RGBA bytes in the same order as the texture's pixels. The size check that follows
        // keeps the loop within both buffers.
        const std::string reference = TessTest::Capture("convert " + file + " -depth 8 rgba:-");
        ASSERT_EQ(reference.size(), texture->m_pixels.size());
        // PNG is lossless and must match exactly; JPEG decoders may round differently, hence the
        // 8. The bytes go through uint8_t first because a plain char may be signed, which would
        // turn 255 into -1.
        for (size_t i = 0; i < reference.size(); ++i)
            ASSERT_NEAR(int(uint8_t(reference[i])), int(texture->m_pixels[i]), id == 1 ? 0 : 8) << i;
        // The thumbnail's bitmap is upright: its first row is the picture's
        // bottom row (blue B, G, R, A = 0xFF0000FF as B in the low byte).
        const uint32_t* bits = image->GetThumbnail().GetBitmapBits();
        ASSERT_NE(bits, nullptr);
        // With two pixels per row, index 2 is the start of the bitmap's second row, which holds
        // the picture's first row.
        EXPECT_EQ(bits[2], image->GetThumbnail().GetPixels()[0]);
        // The thumbnail covers the top-left 2 x 2 pixels, well inside the red quarter, so this is
        // about 0xFFFF0000. The bounds leave room for JPEG's inexact colours.
        const uint32_t red = image->GetThumbnail().GetPixels()[0];   // B, G, R bytes from the low one
        EXPECT_GT((red >> 16) & 0xFF, 240u);
        EXPECT_LT(red & 0xFF, 16u);
        EXPECT_LT((red >> 8) & 0xFF, 16u);
    }
    // The resource's name drops the first three characters of the path, the drive, colon and
    // separator.
    EXPECT_EQ(resources->FindResource(1)->GetName(), m_folder.Engine("quarters.png").substr(3));

    EXPECT_TRUE(log.Contains("unable to open texture: " + m_folder.Engine("missing.png")));
    EXPECT_TRUE(log.Contains("unable to load texture: " + m_folder.Engine("text.png")));
    for (int id : {3, 4}) {
        Resource* placeholder = resources->FindResource(id);
        ASSERT_NE(placeholder, nullptr) << "a failed image leaves a placeholder";
        EXPECT_EQ(dynamic_cast<Image*>(placeholder), nullptr);
    }
    // No file name is not a failure: the resource is a real Image with no texture, not a
    // placeholder.
    auto* empty = dynamic_cast<Image*>(resources->FindResource(5));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetTexture(), nullptr);
    EXPECT_EQ(empty->GetName(), "");
}

TEST(ImageResourceTest, SetTextureKeepsOneReferenceAndReleasesTheOldOne)
{
    TestImageImporter importer;
    // Built after the importer it points to, so it is destroyed before it.
    TestImage image(&importer);
    TessTest::LogCapture log(true);
    EXPECT_FALSE(image.SetTexture(nullptr));
    EXPECT_TRUE(log.Contains("invalid texture"));

    const int destroyed = FakeTexture::s_destroyed;
    // Sixteen bytes are exactly 2 x 2 RGBA pixels, all that the thumbnail reads. A new texture
    // starts with one reference, held by the test; setting it makes two, and the Release below
    // leaves the image's.
    auto* first = new FakeTexture(2, 2, std::vector<uint8_t>(16, 1));
    auto* second = new FakeTexture(2, 2, std::vector<uint8_t>(16, 2));
    ASSERT_TRUE(image.SetTexture(first));
    first->Release();
    EXPECT_EQ(first->GetRefCount(), 1);
    ASSERT_TRUE(image.SetTexture(second));
    EXPECT_TRUE(log.Contains("image already created"));
    // The image held the last reference to the first texture, so replacing it destroys it; the
    // pointer must not be used after this.
    EXPECT_EQ(FakeTexture::s_destroyed, destroyed + 1) << "the replaced texture is released";
    EXPECT_EQ(image.GetTexture(), second);
    EXPECT_EQ(second->GetRefCount(), 2);
    // The count stays at two, the test's reference and the image's: setting the same texture
    // neither adds a reference nor drops the one in use.
    ASSERT_TRUE(image.SetTexture(second)) << "setting the same texture again keeps it";
    EXPECT_EQ(second->GetRefCount(), 2);
    second->Release();
    // The first texture, the second, and the second again. The refused null did not reach
    // OnTextureSet.
    EXPECT_EQ(image.m_textureSets, 3);
}

TEST(ImageResourceTest, ConfigureNodeWritesTheCombinedReference)
{
    TestImageImporter importer;
    auto* parent = new TestImage(&importer);
    parent->SetId(5);
    auto* image = new TestImage(&importer);
    image->SetId(3);
    image->SetParent(parent);
    TestEffect plane(Image::kImagePlaneClassId);
    TestEffect loader(Image::kVideoLoaderClassId);
    // A class id that ConfigureNode does not know, to show that such a node keeps its values.
    TestEffect other("11111111-2222-3333-4444-555555555555");
    // The loader needs these two properties added, while the Image property checked on the other
    // nodes comes with TestEffect.
    loader.FindGroup("Attributes")->AddResourceProperty("Video", "0", nullptr);
    loader.FindGroup("Attributes")->AddIntProperty("Static Image (Process Only Once)", "0", nullptr);
    for (TestEffect* node : {&plane, &loader, &other}) image->ConfigureNode(node);
    std::string text;
    plane.FindProperty("Attributes", "Image")->ToString(text);
    // The image's own id stands above the low 16 bits and its parent's id in them: 3 * 65536 + 5 =
    // 196613.
    EXPECT_EQ(text, std::to_string(3 * 65536 + 5));
    loader.FindProperty("Attributes", "Video")->ToString(text);
    EXPECT_EQ(text, std::to_string(3 * 65536 + 5));
    loader.FindProperty("Attributes", "Static Image (Process Only Once)")->ToString(text);
    EXPECT_EQ(text, "1");
    other.FindProperty("Attributes", "Image")->ToString(text);
    EXPECT_EQ(text, "0");
    image->Release();
    parent->Release();
}

TEST(ImageResourceTest, ImporterSlotsAndThumbnails)
{
    TestImageImporter importer;
    // The upper-case entry shows that case is ignored, and the empty one that a file without an
    // extension is refused.
    const std::pair<const char*, bool> cases[] = {{".JPEG", true}, {".png", true}, {".exr", true},
                                                   {".gif", false}, {".tif", false}, {"", false}};
    for (const auto& [extension, accepted] : cases) EXPECT_EQ(importer.AcceptsExtension(extension), accepted) << extension;
    std::vector<std::string> files;
    importer.GetFiles(files);
    EXPECT_TRUE(files.empty());

    ImageThumbnail thumbnail;
    thumbnail.CreateBitmap();
    EXPECT_EQ(thumbnail.GetBitmap(), nullptr) << "no pixels, no bitmap";
    ASSERT_TRUE(thumbnail.Resize(2, 2));
    // The letter marks the row and the digit the column, so the expected bitmap shows whole rows
    // swapped while the order within each row stays.
    const uint32_t rows[] = {0xA1, 0xA2, 0xB1, 0xB2};
    std::memcpy(thumbnail.GetPixels(), rows, sizeof(rows));
    thumbnail.CreateBitmap();
    ASSERT_NE(thumbnail.GetBitmapBits(), nullptr);
    const uint32_t expected[] = {0xB1, 0xB2, 0xA1, 0xA2};
    EXPECT_EQ(std::memcmp(thumbnail.GetBitmapBits(), expected, sizeof(expected)), 0) << "row B first";
    thumbnail.CreateBitmap();   // a second bitmap frees the first
    TessTest::LogCapture log(true);
    // 2^30 * 2^30 pixels of 4 bytes are 2^62 bytes, which cannot be allocated. In 32 bits the
    // product would wrap to 0 and look like a tiny request. The earlier 2 x 2 pixels are gone
    // after the failure as well.
    EXPECT_FALSE(thumbnail.Resize(1 << 30, 1 << 30));
    EXPECT_EQ(thumbnail.GetPixels(), nullptr);
    EXPECT_TRUE(log.Contains("out of memory"));
}

TEST_F(ImageResourcePeerTest, NodesMakeImageResources)
{
    auto* texture = new FakeTexture(2, 2, std::vector<uint8_t>(16, 0));
    Image* image = CreateImageResource("C:\\baked\\light.png", texture);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(texture->GetName(), "C:\\baked\\light.png");
    EXPECT_EQ(image->GetName(), "baked\\light.png");
    // The first resource of an empty document gets id 1.
    EXPECT_EQ(image->GetId(), 1);
    EXPECT_EQ(m_document->GetResourceManager()->FindResource(1), image);
    EXPECT_EQ(image->GetImporter()->GetFilenameProperty(), "C:\\baked\\light.png");
    // The test gives up its own reference. The resource manager still holds the image, and the
    // image holds the texture, so the texture pointer stays valid for the call further down.
    image->Release();
    texture->Release();

    // The importer is looked up through the current document, so without one no resource is made
    // and the message is logged.
    Document::SetCurrentDocument(nullptr);
    TessTest::LogCapture log(true);
    EXPECT_EQ(CreateImageResource("x", texture), nullptr);
    EXPECT_TRUE(log.Contains("Error: resource importer not found for object resource?"));
    // Puts the fixture's document back as the current one before the test ends.
    Document::SetCurrentDocument(m_document.get());
}

TEST(NodeGeneratedResourceTest, FileNamesStayInTheDocumentFolder)
{
    // The space becomes an underscore and the braces go, while the case of the GUID's letters is
    // kept.
    EXPECT_EQ(MakeNodeFileName("Light Baker", "{1B2C3D4E-0000-4a5b-9C8D-112233445566}", ".probe"),
              "Light_Baker1B2C3D4E-0000-4a5b-9C8D-112233445566.probe");
    // Nothing usable is left of either part, so a fixed name takes their place.
    EXPECT_EQ(MakeNodeFileName("..\\", "{}", ".bin"), "unknown_node.bin");

    TessTest::TempFolder folder;
    folder.MakeFolder("project");
    auto document = TessTest::NewDocument();
    Document::SetCurrentDocument(document.get());
    TessTest::LogCapture log(true);
    EXPECT_EQ(MakeDocumentFilePath("a/b.bin"), "") << "a document without a file has no folder";
    EXPECT_FALSE(WriteNodeFile("baked.bin", reinterpret_cast<const uint8_t*>("x"), 1));
    EXPECT_FALSE(folder.Exists("baked.bin"));
    EXPECT_TRUE(log.Records().empty()) << "no folder to write to is no error: the block stays in memory";

    document->SetFileName(folder.Engine("project/show.xml"));
    EXPECT_EQ(MakeDocumentFilePath("a/b.bin"), folder.Engine("project/a/b.bin"));
    EXPECT_TRUE(WriteNodeFile("baked.bin", reinterpret_cast<const uint8_t*>("abc"), 3));
    EXPECT_EQ(folder.Read("project/baked.bin"), "abc");
    // Names with a separator or made of dots are refused, even "sub\x.bin", which would stay below
    // the document's folder.
    for (const char* name : {"..\\evil.bin", "../evil.bin", "sub\\x.bin", ".."}) {
        EXPECT_FALSE(WriteNodeFile(name, reinterpret_cast<const uint8_t*>("abc"), 3)) << name;
        EXPECT_TRUE(log.Contains("Error: file write failed"));
    }
    // The document lies in "project", so a name that climbed one level would have put the file
    // here.
    EXPECT_FALSE(folder.Exists("evil.bin"));

    NodeGeneratedResource resource(nullptr);
    // Handed over to the resource by Set, so the test does not delete it; the array form of new
    // matches the buffer freed below through unique_ptr.
    uint8_t* kept = new uint8_t[2]{1, 2};
    resource.Set("", "", kept, 2);
    // A refused block stays the caller's.
    std::unique_ptr<uint8_t[]> refused(new uint8_t[1]{9});
    EXPECT_FALSE(resource.SetData(refused.get(), 1, "text")) << "no file name";
    // The refusal must leave the earlier block in place, neither freed nor replaced.
    EXPECT_EQ(resource.GetData(), kept);
    Document::SetCurrentDocument(nullptr);
}

TEST(NodeGeneratedResourceTest, ResourcesComeBackFromTheirFiles)
{
    // The readers create the resource through its importer's class id, so the importer must be
    // registered before the saved text is parsed.
    ResourceImporterDescriptor descriptor;
    descriptor.m_classId = NodeGeneratedResource::kImporterClassId;
    descriptor.m_name = "Node Generated Resource";
    descriptor.m_group = "Internal";
    NodeClassRegistry::GetInstance().RegisterImporter(
        descriptor, [](const std::string&) { return new NodeGeneratedResourceImporter(); });

    TessTest::TempFolder folder;
    folder.MakeFolder("project");
    auto document = TessTest::NewDocument();
    Document::SetCurrentDocument(document.get());
    document->SetFileName(folder.Engine("project/show.xml"));
    // The name, the id and the extension form the file name Baker1.bin. The quotes in the text
    // check that it survives being written as XML and read back.
    const int32_t id = CreateNodeGeneratedResource("Baker", "1", ".bin", new uint8_t[3]{7, 8, 9}, 3, "probe \"a\"");
    ASSERT_GT(id, 0);
    // The file holds just the three bytes, with no header in front.
    EXPECT_EQ(folder.Read("project/Baker1.bin"), "\x07\x08\x09");
    const std::string saved = TessTest::SaveToText(*document);

    // Read back by both readers, the file found through the search folders.
    Tessarine::Core::PushSearchFolder(folder.Engine("project") + "\\");
    // The same text is read twice, once as a stream and once through a parsed XML tree, and both
    // must give the same resource.
    auto streamed = TessTest::NewDocument();
    ASSERT_TRUE(TessTest::Parse(*streamed, saved));
    auto viaTree = TessTest::NewDocument();
    auto* xml = new Tessarine::Core::XmlDocument();
    ASSERT_TRUE(xml->Parse(saved.c_str(), 0));
    LoadContext context(xml);
    ASSERT_TRUE(viaTree->LoadXml(&context));
    for (Document* loaded : {streamed.get(), viaTree.get()}) {
        auto* resource = dynamic_cast<NodeGeneratedResource*>(loaded->GetResourceManager()->GetResourceById(id));
        ASSERT_NE(resource, nullptr);
        ASSERT_EQ(resource->GetSize(), 3u);
        EXPECT_EQ(resource->GetData()[2], 9);
        EXPECT_EQ(resource->GetStringData(), "probe \"a\"");
        EXPECT_EQ(resource->GetFileName(), "Baker1.bin");
        std::vector<std::string> files;
        resource->GetImporter()->GetFiles(files);
        EXPECT_EQ(files, std::vector<std::string>{"Baker1.bin"});
    }
    // Balances the push above, so the folder is not searched by later tests.
    Tessarine::Core::PopSearchFolder();

    // Without a file name, or when the file is gone or empty, there is no
    // resource; without a document the read is noted and goes on.
    TessTest::LogCapture log(true);
    // Exists but has no bytes, which must count as a failure just like a missing file.
    folder.Write("project/empty.bin", "");
    struct Case {
        const char* fileName;
        bool ok;
    };
    const Case cases[] = {{"", false},
                          {"missing.bin", false},
                          {"empty.bin", false},
                          {"Baker1.bin", true}};
    Document::SetCurrentDocument(nullptr);
    for (const Case& c : cases) {
        auto* importer = new NodeGeneratedResourceImporter();
        // A full path, since the search folder is no longer set. The empty case must stay empty,
        // or the folder itself would be taken for the file.
        SetPropertyText(*importer, "", "Filename", c.fileName[0] ? folder.Engine(std::string("project/") + c.fileName)
                                                                 : std::string());
        // A marker that is not null and is not to be dereferenced. CreateResource has to overwrite
        // it in each case: with null on failure, with the new resource on success.
        Resource* resource = reinterpret_cast<Resource*>(1);
        EXPECT_EQ(importer->CreateResource(&resource), c.ok) << c.fileName;
        EXPECT_EQ(resource != nullptr, c.ok) << c.fileName;
        if (resource) resource->Release();
        EXPECT_FALSE(importer->ShowOpenDialog(nullptr, nullptr, nullptr));
        importer->Release();
    }
    EXPECT_TRUE(log.Contains("invalid doc"));
}
