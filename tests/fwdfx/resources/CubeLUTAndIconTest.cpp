// Look-up table and icon resources from a document: tables baked by
// OpenColorIO (".cube" and, by path, ".3dl") and a hand-made 1D ramp load
// into GPU textures; an icon made by ImageMagick is kept as a path; a table
// that does not load leaves a placeholder that saves back as it was read.
#include "ResourceTestSupport.h"
#include "support/LogCapture.h"

#include "core/system/FileStream.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/shading/CubeLUTFile.h"
#include "fwdfx/resources/CubeLUTAndIcon.h"
#include "fwdfx/resources/ResourceReference.h"
#include "fxbase/application/Node.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

// Loads a script of look-up tables and an icon into a document and checks what each resource
// reports, what reached the GPU textures and what a save writes back. The first test parses the
// script, reads a 1D table back through a staging copy, then saves, reloads into a new document
// and compares the two texts. The fixture's document is replaced halfway, so resource pointers
// taken before the save belong to the old one. The second test needs no fixture: it makes the
// importers by class id and asks them about extensions and files.
class CubeLUTAndIconGpuTest : public ResourceGpuFixture {
protected:
    // The texels of a 1D table's texture, four floats each.
    std::vector<float> Texels(D3D11::Texture* texture)
    {
        // Stays empty when the staging texture cannot be made or locked, so callers must check the
        // size before they index it.
        std::vector<float> texels;
        D3D11::Texture* staging = new D3D11::Texture();
        // CopyResource needs the same size and format on both sides, so the staging texture is one
        // row high and holds four 32-bit floats per texel, like the table.
        if (staging->CreateStaging(texture->GetWidth(), 1, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT)) {
            GpuContext()->CopyResource(staging->GetTexture(), texture->GetTexture());
            void* data = nullptr;
            uint32_t pitch = 0;
            if (staging->LockRead(0, &data, &pitch, true)) {
                // Only row 0 is copied, so the pitch is not needed: 16 entries give 16 * 4 = 64
                // floats.
                texels.resize(size_t(texture->GetWidth()) * 4);
                std::memcpy(texels.data(), data, texels.size() * sizeof(float));
                staging->Unlock(0);
            }
        }
        staging->Release();
        return texels;
    }
};

TEST_F(CubeLUTAndIconGpuTest, TablesAndIconsLoadFromADocumentAndSaveBack)
{
    const std::string text = ReadTextFile(ResourceDataPath("luts.script"));
    {
        LogCapture log;
        // A table that cannot be loaded does not fail the parse; it shows only as a level 2 record
        // and a placeholder.
        ASSERT_TRUE(m_document->Parse(text));
        bool named = false;
        for (const LogRecord& record : log.Records())
            named |= record.level == 2 && record.message == "unable to load Cube LUT file: luts\\missing.cube";
        EXPECT_TRUE(named);
    }
    // The placeholder for the missing table counts as a resource too.
    ASSERT_EQ(m_document->Resources().GetNumResources(), 6);

    struct Case {
        int32_t m_id;
        const char* m_name;
        const char* m_info;
        int32_t m_dimensions;
    };
    // Id 6 has no file name: it is still a Cube LUT resource, with empty info and no table, unlike
    // id 5, whose named file is missing and which becomes a placeholder.
    for (const Case& c : {Case{1, "luts\\warm.cube", "3D, 5 x 5 x 5", 3}, Case{2, "luts\\warm.3dl", "3D, 5 x 5 x 5", 3},
                          Case{3, "luts\\ramp.cube", "1D, 16", 1}, Case{6, "", "", 0}}) {
        auto* lut = dynamic_cast<FwdCubeLUTResource*>(m_document->Find(c.m_id));
        ASSERT_NE(lut, nullptr) << c.m_id;
        EXPECT_EQ(lut->GetName(), c.m_name);
        EXPECT_EQ(lut->GetInfo(), c.m_info);
        EXPECT_EQ(lut->GetTypeName(), "Cube LUT");
        EXPECT_EQ(lut->GetCategory(), 4);
        Fwd::CubeLUTFile* table = lut->GetTable();
        if (c.m_dimensions == 0) {
            EXPECT_EQ(table, nullptr);
            continue;
        }
        ASSERT_NE(table, nullptr);
        if (c.m_dimensions == 3) {
            ASSERT_NE(table->GetTexture3D(), nullptr);
            EXPECT_EQ(table->GetTexture1D(), nullptr);
            EXPECT_EQ(table->GetTexture3D()->GetDesc().Depth, 5u);
            EXPECT_EQ(table->GetTexture3D()->GetDesc().Format, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT);
        } else {
            ASSERT_NE(table->GetTexture1D(), nullptr);
            EXPECT_EQ(table->GetTexture3D(), nullptr);
            const std::vector<float> texels = Texels(table->GetTexture1D());
            ASSERT_EQ(texels.size(), 64u);
            // Entry i at x = i, red, green, blue and 1.
            EXPECT_FLOAT_EQ(texels[0 * 4 + 2], 1.0f);
            // Red rises as i / 15 and green as its square: entry 5 gives 5 / 15 and (5 / 15)^2 =
            // 25 / 225. The different curves would show up swapped channels.
            EXPECT_NEAR(texels[5 * 4 + 0], 5.0f / 15.0f, 1e-5);
            EXPECT_NEAR(texels[5 * 4 + 1], 25.0f / 225.0f, 1e-5);
            EXPECT_FLOAT_EQ(texels[15 * 4 + 0], 1.0f);
            EXPECT_FLOAT_EQ(texels[15 * 4 + 3], 1.0f);
        }
    }
    auto* icon = dynamic_cast<FwdIconResource*>(m_document->Find(4));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetPath(), "luts\\app.ico");
    EXPECT_EQ(icon->GetName(), "luts\\app.ico");
    EXPECT_EQ(icon->GetTypeName(), "Icon");
    EXPECT_EQ(icon->GetCategory(), 2);
    EXPECT_TRUE(IsPlaceholderResource(m_document->Find(5)));

    const std::string saved = m_document->Save();
    // The saved text is parsed into a new document, so nothing held by the first one can make the
    // second comparison pass.
    m_document = std::make_unique<EngineDocument>();
    {
        // The reload meets the missing table again, and this capture takes what it logs.
        LogCapture quiet;
        ASSERT_TRUE(m_document->Parse(saved));
    }
    EXPECT_EQ(m_document->Save(), saved);
    // The icon's class id is saved in the spelling without hyphens, the one that finds its
    // importer.
    EXPECT_NE(saved.find("43DBD5BEDF744E4496327C8063303D14"), std::string::npos);
    EXPECT_NE(saved.find("luts\\missing.cube"), std::string::npos);
    // The reloaded .3dl table has its size again, so the file itself was read a second time and
    // not just its path kept.
    EXPECT_EQ(m_document->Find(2)->GetInfo(), "3D, 5 x 5 x 5");
}

TEST(CubeLUTAndIconImporters, ExtensionsFilesAndTheIconsClassId)
{
    EngineDocument document;
    // The caller owns a reference to each importer and releases it at the end of the test.
    FXBase::ResourceImporter* lut = document.Get().CreateResourceImporter("79041D59-777C-44E7-8C17-DB25186FB19F");
    FXBase::ResourceImporter* icon = document.Get().CreateResourceImporter("43DBD5BEDF744E4496327C8063303D14");
    ASSERT_NE(lut, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(lut->AcceptsExtension(".CUBE"));
    // A .3dl file loads when a document names it, as id 2 does above, but the importer does not
    // claim the extension.
    EXPECT_FALSE(lut->AcceptsExtension(".3dl"));
    EXPECT_TRUE(icon->AcceptsExtension(".ico"));
    EXPECT_FALSE(icon->AcceptsExtension(".png"));
    EXPECT_EQ(lut->GetDescriptor().m_name, ".Cube LUT");
    EXPECT_EQ(icon->GetDescriptor().m_name, "Icon");

    // An icon that does not exist is still a path.
    icon->FindProperty("", "Filename")->FromText("C:\\nowhere\\app.ico");
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(icon->CreateResource(&resource));
    std::vector<std::string> files, exported;
    icon->GetFiles(files);
    icon->GetExportFiles(exported);
    EXPECT_EQ(files, std::vector<std::string>{"C:\\nowhere\\app.ico"});
    EXPECT_EQ(exported, files);
    resource->Release();
    lut->Release();
    icon->Release();

    // The icon's class id with hyphens names no importer.
    LogCapture quiet;
    // Class ids are matched as spelled: the Cube LUT id is found with hyphens, this one only
    // without.
    EXPECT_EQ(document.Get().CreateResourceImporter("43DBD5BE-DF74-4E44-9632-7C8063303D14"), nullptr);
}

} // namespace
