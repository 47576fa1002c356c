// "Gameplay Light Baker"'s "Save Baked Data" in a document folder: the
// probes, the baked level geometry and the light map go into three files
// named after the node (a blank as "_", "!" dropped, the identifier's
// hyphen kept), the ".dds" holds the light map's texels exactly as
// ImageMagick reads them back, and the ".dob" and ".dds" become the
// document's object and image resources named in the node's properties;
// saving again rewrites the files and keeps the resources.
#include "d3d11/Texture.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwdfx/ResourceTestSupport.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/lights/FwdGameplayLightingNode.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Image.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/property/PropertyResource.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::TempFolder;

namespace {

class GameplayLightBakerSavePeerTest : public TessTest::ResourceGpuFixture {
protected:
    void SetUp() override
    {
        ResourceGpuFixture::SetUp();
        m_document->Get().SetFileName(m_folder.Engine("level.xml"));
        auto* base = new FXBase::Factory();
        FXBase::RegisterBasePlugin(base);
        m_document->Get().GetFactoryManager()->AddFactory(base);
    }
    int32_t ResourceId(FwdGameplayLightingNode& node, const char* name)
    {
        auto* p = dynamic_cast<FXBase::PropertyResource*>(node.FindProperty("Resources", name));
        return p ? p->GetValue() : -1;
    }

    TempFolder m_folder;
};

TEST_F(GameplayLightBakerSavePeerTest, SavedDataGoesIntoThreeFilesAndTheDocumentsResources)
{
    Core::Ref<FXBase::Node> built(CreateBuiltNode("FwdGameplayLightingNode"));
    auto* node = dynamic_cast<FwdGameplayLightingNode*>(built.Get());
    ASSERT_NE(node, nullptr);
    node->SetName("Level Bake!");
    node->SetGuid("4f2a-9c");

    // A baked object (one quad) and a 4 x 2 light map of known texels.
    m_folder.Write("quad.obj", "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n");
    Fwd::ObjectLoaderHandler* handler = Fwd::ObjectLoaderHandler::Acquire();
    TessarineResource::ObjectImportProperties properties;
    handler->SetImportProperties(&properties);
    Fwd::ObjectLoaderHandler::ObjectHandle quad = handler->LoadObject(m_folder.Engine("quad.obj"), 0);
    ASSERT_TRUE(quad && *quad);
    node->GetBaker().SetBakedObject(handler, *quad);
    handler->ReleaseObject(quad);
    handler->SetImportProperties(nullptr);
    uint8_t texels[4 * 2 * 4];
    for (size_t i = 0; i < sizeof(texels); ++i) texels[i] = uint8_t(i * 7 + 3);
    Platform::Gpu::Texture2DDesc desc;
    desc.Width = 4;
    desc.Height = 2;
    desc.Format = Platform::Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = Platform::Gpu::BIND_SHADER_RESOURCE;
    Core::Ref<D3D11::Texture> lightmap(new D3D11::Texture());
    ASSERT_TRUE(lightmap->CreateFromDesc(desc, texels, 16, Platform::Gpu::FORMAT_R8G8B8A8_UNORM));
    node->GetBaker().SetLoadedLightmap(lightmap.Get());

    node->SaveBakedData();
    const std::string base = "Level_Bake4f2a-9c";
    for (const char* extension : {".probe", ".dob", ".dds"})
        EXPECT_TRUE(m_folder.Exists(base + extension)) << base + extension;
    const int32_t geometryId = ResourceId(*node, "Baked Level Geometry");
    const int32_t lightmapId = ResourceId(*node, "Baked Lightmap");
    auto* geometry = dynamic_cast<FXBase::BaseObjectResource*>(m_document->Find(geometryId));
    ASSERT_NE(geometry, nullptr) << geometryId;
    EXPECT_EQ(geometry->GetFileName(), base + ".dob");
    EXPECT_EQ(geometry->GetObject(), node->GetBaker().GetBakedObject());
    auto* image = dynamic_cast<FXBase::Image*>(m_document->Find(lightmapId));
    ASSERT_NE(image, nullptr) << lightmapId;
    auto* copy = dynamic_cast<D3D11::Texture*>(image->GetTexture());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 4u);
    EXPECT_EQ(copy->GetHeight(), 2u);

    // The peer reads the light map back: one level, 4 x 2, the texels as
    // written. The file's masks say red in the lowest byte; ImageMagick 6
    // reads 32-bit uncompressed texels as blue, green, red, alpha whatever
    // the masks say, so its red is our blue.
    const std::string dds = m_folder.Disk(base + ".dds");
    const std::string bytes = m_folder.Read(base + ".dds");
    ASSERT_GE(bytes.size(), 128u + sizeof(texels));
    uint32_t masks[4];
    std::memcpy(masks, bytes.data() + 92, sizeof(masks));
    EXPECT_EQ(masks[0], 0xFFu);
    EXPECT_EQ(masks[1], 0xFF00u);
    EXPECT_EQ(masks[2], 0xFF0000u);
    EXPECT_EQ(masks[3], 0xFF000000u);
    EXPECT_EQ(TessTest::ShellOutput("identify -format '%w %h %n' " + TessTest::ShellQuote(dds)), "4 2 1");
    std::istringstream pixels(
            TessTest::ShellOutput("convert " + TessTest::ShellQuote(dds) + " -depth 8 txt:- | tail -n +2"));
    std::string line;
    int count = 0;
    while (std::getline(pixels, line)) {
        int x = 0, y = 0, r = 0, g = 0, b = 0, a = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d,%d", &x, &y, &r, &g, &b, &a), 6) << line;
        const uint8_t* texel = texels + (y * 4 + x) * 4;
        EXPECT_EQ(b, texel[0]) << line;
        EXPECT_EQ(g, texel[1]) << line;
        EXPECT_EQ(r, texel[2]) << line;
        EXPECT_EQ(a, texel[3]) << line;
        ++count;
    }
    EXPECT_EQ(count, 8);

    // Saved again under the same name: the same resources.
    node->SaveBakedData();
    EXPECT_EQ(ResourceId(*node, "Baked Level Geometry"), geometryId);
    EXPECT_EQ(ResourceId(*node, "Baked Lightmap"), lightmapId);
    handler->Release();
}

} // namespace
