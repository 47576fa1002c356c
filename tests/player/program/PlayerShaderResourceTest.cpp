// Shader resources in played documents. A layer root whose "Shader" names a
// document's own ".fx" (packed in the archive) lights its scene with that
// effect: here the renderer's tiled lighting plus a rim light that adds red,
// so the lit box turns red. An effect written for Direct3D's own compiler
// is refused with the construct and line in the log, and the scene keeps
// the renderer's lighting. A ".ubc" written by the uber shader's own writer
// fills the built-in uber shader while the document loads, so the listed
// permutation is not compiled again; a damaged one is refused by name. An
// object node whose "Shader" names a document's own uber shader draws its
// model with it (here: flat green).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include "core/system/Ref.h"
#include "core/system/Stream.h"
#include "d3d11/RenderDevice.h"
#include "fwd/render/Shader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <memory>
#include <set>
#include <string>

using namespace TessTest;

namespace {

// The pixel at the frame's centre.
Rgb Centre(const std::string& png)
{
    int width = 0, height = 0;
    if (png.empty() ||
        std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(png)).c_str(), "%d %d", &width, &height) != 2)
        return Rgb{};
    return PixelRgb(png, width / 2, height / 2);
}

std::string ResourceManagerText(const std::string& classId, const std::string& filename)
{
    return "\t<ResourceManager numResources=\"1\">\n\t\t<Resource id=\"1\" classId=\"" + classId +
           "\">\n\t\t\t<PropertyManager>\n\t\t\t\t<GRP name=\"\" expand=\"0\">\n\t\t\t\t\t<PRP name=\"Filename\" "
           "propertyType=\"0\" numChannels=\"1\" value=\"" +
           filename + "\"/>\n\t\t\t\t</GRP>\n\t\t\t</PropertyManager>\n\t\t</Resource>\n\t</ResourceManager>\n";
}

void InsertAfter(std::string& document, const std::string& anchor, const std::string& text)
{
    const size_t at = document.find(anchor);
    ASSERT_NE(at, std::string::npos) << anchor;
    document.insert(at + anchor.size(), text);
}

// The box document rendered deferred; with a shader file, the root's
// "Shader" names it.
std::string BoxDocument(const std::string& shaderFile)
{
    std::string document = ReadPlayerData("shape-box.script");
    std::string attributes = "\n\t\t\t\t\t\t<PRP name=\"Deferred Rendering\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
    if (!shaderFile.empty()) {
        attributes += "\n\t\t\t\t\t\t<PRP name=\"Shader\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>";
        InsertAfter(document, "</Settings>\n",
                    ResourceManagerText("CB0D815D-6F29-48da-94B3-19DB42635E55", "shaders\\" + shaderFile));
    }
    InsertAfter(document, "name=\"Clear Screen Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>", attributes);
    return document;
}

class PlayerShaderResourcePeerGpuTest : public ::testing::Test {
protected:
    // Plays the document with the files beside it; the frame's path, "" when
    // none was written. The log is left in m_log.
    std::string Play(const std::string& name, const std::string& document,
                     std::vector<std::pair<std::string, std::string>> files)
    {
        files.insert(files.begin(), {"Tessarine.script", document});
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", files);
        const std::string log = m_folder.Disk(name + ".log");
        m_output =
                ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +nosetup 1 +document "
                            + ShellQuote(archive) + " +automatedtesting 1 " + ShellQuote(m_folder.Disk("out"))
                            + " +width 64 +height 64 +logfile " + ShellQuote(log) + " 2>&1; echo \"exit=$?\"");
        m_log = m_folder.Read(name + ".log");
        const std::string png = "out/" + name + ".png";
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(png)) return "";
        return m_folder.Disk(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output, m_log;
};

TEST_F(PlayerShaderResourcePeerGpuTest, TheDocumentsOwnLightingEffectLightsTheScene)
{
    const std::string ownEffect = ReadPlayerData("shaders/red-rim-light.fx");
    const std::string foreignEffect = ReadPlayerData("shaders/direct3d-only.fx");

    const std::string plain = Play("plain", BoxDocument(""), {});
    ASSERT_FALSE(plain.empty()) << m_output << m_log;
    // Without lights the box is black.
    const Rgb plainBox = Centre(plain), plainBackground = PixelRgb(plain, 1, 1);
    EXPECT_LE(plainBox.r + plainBox.g + plainBox.b, 3);

    const std::string own =
        Play("own", BoxDocument("red-rim-light.fx"), {{"shaders/red-rim-light.fx", ownEffect}});
    ASSERT_FALSE(own.empty()) << m_output << m_log;
    EXPECT_EQ(m_log.find("unable to open shaderfile"), std::string::npos) << m_log;
    const Rgb ownBox = Centre(own), ownBackground = PixelRgb(own, 1, 1);
    // The rim light saturates red on the box; the background is not lit.
    EXPECT_GE(ownBox.r, 250) << ownBox.r << "," << ownBox.g << "," << ownBox.b;
    EXPECT_LE(ownBox.g + ownBox.b, 3) << ownBox.r << "," << ownBox.g << "," << ownBox.b;
    EXPECT_EQ(ownBackground.r, plainBackground.r);
    EXPECT_EQ(ownBackground.b, plainBackground.b);

    const std::string foreign =
        Play("foreign", BoxDocument("direct3d-only.fx"), {{"shaders/direct3d-only.fx", foreignEffect}});
    ASSERT_FALSE(foreign.empty()) << m_output << m_log;
    // The construct and its line are named; the renderer's lighting stays.
    const size_t named = m_log.find("asm");
    ASSERT_NE(named, std::string::npos) << m_log;
    const std::string line = m_log.substr(m_log.rfind('\n', named) + 1, m_log.find('\n', named) - m_log.rfind('\n', named));
    EXPECT_NE(line.find("8"), std::string::npos) << line;
    const Rgb foreignBox = Centre(foreign);
    EXPECT_NEAR(foreignBox.r, plainBox.r, 2);
    EXPECT_NEAR(foreignBox.g, plainBox.g, 2);
    EXPECT_NEAR(foreignBox.b, plainBox.b, 2);
}

// Debian's assimp spider model, centred and about 80% of the frame's height.
// With an uber shader file, the object node's "Shader" names it.
std::string ObjectDocument(const std::string& uberShaderFile = "")
{
    std::ifstream in(TessTest::TestDataDir() + "/fwdfx/object-node.script", std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string document = read.str();
    for (const auto& [token, value] : {std::pair<std::string, std::string>{"@MODEL@", "spider.obj"}, {"@X@", "0.61"},
                                       {"@Y@", "0.08"}, {"@SZ@", "0.00035"}, {"@S@", "0.035"}})
        for (size_t at = document.find(token); at != std::string::npos; at = document.find(token))
            document.replace(at, token.size(), value);
    if (uberShaderFile.empty()) return document;
    const std::string resource =
        "\t\t<Resource id=\"2\" classId=\"F339B566-4411-4b70-A704-08895CA8A877\">\n\t\t\t<PropertyManager>\n"
        "\t\t\t\t<GRP name=\"\" expand=\"0\">\n\t\t\t\t\t<PRP name=\"Filename\" propertyType=\"0\" "
        "numChannels=\"1\" value=\"shaders\\" + uberShaderFile + "\"/>\n\t\t\t\t</GRP>\n\t\t\t</PropertyManager>\n"
        "\t\t</Resource>\n";
    const std::string end = "\t</ResourceManager>";
    document.insert(document.find(end), resource);
    const std::string noShader = "<PRP name=\"Shader\" propertyType=\"2\" numChannels=\"1\" value=\"0\"/>";
    document.replace(document.find(noShader), noShader.size(),
                     "<PRP name=\"Shader\" propertyType=\"2\" numChannels=\"1\" value=\"2\"/>");
    return document;
}

// Counts of the frame's pixels that are the flat colour (green unless
// given) and of those that are neither it nor the magenta background.
std::pair<int, int> GreenAndOther(const std::string& png, const std::string& flat = "#00FF00")
{
    const std::string text = ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-");
    int green = 0, other = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.find(flat) != std::string::npos) ++green;
        else if (line.find("#FF00FF") == std::string::npos) ++other;
    }
    return {green, other};
}

TEST_F(PlayerShaderResourcePeerGpuTest, AnObjectNodeDrawsWithTheDocumentsOwnUberShader)
{
    std::ifstream in("/usr/share/assimp/models/OBJ/spider.obj", std::ios::binary);
    std::stringstream model;
    model << in.rdbuf();
    ASSERT_FALSE(model.str().empty());
    const std::string uber = ReadPlayerData("shaders/flat-green-uber.fx");

    const std::string builtIn = Play("built-in", ObjectDocument(), {{"spider.obj", model.str()}});
    ASSERT_FALSE(builtIn.empty()) << m_output << m_log;
    const auto [builtInGreen, builtInOther] = GreenAndOther(builtIn);
    EXPECT_EQ(builtInGreen, 0);
    EXPECT_GT(builtInOther, 200);

    const std::string own = Play("own-uber", ObjectDocument("flat-green-uber.fx"),
                                 {{"spider.obj", model.str()}, {"shaders/flat-green-uber.fx", uber}});
    ASSERT_FALSE(own.empty()) << m_output << m_log;
    const auto [green, other] = GreenAndOther(own);
    // The same model, every covered pixel green.
    EXPECT_NEAR(double(green), double(builtInOther), 0.05 * double(builtInOther));
    EXPECT_EQ(other, 0);
}

// A document's own uber shader includes the renderer's noise headers by
// name: the model is painted with three noises of its surface position,
// so its pixels take many colours, and each noise (the Perlin one reads the
// renderer's shared lookup textures) varies over it.
TEST_F(PlayerShaderResourcePeerGpuTest, ADocumentsOwnShaderPaintsWithTheRenderersNoiseHeaders)
{
    std::ifstream in("/usr/share/assimp/models/OBJ/spider.obj", std::ios::binary);
    std::stringstream model;
    model << in.rdbuf();
    ASSERT_FALSE(model.str().empty());
    const std::string png = Play("noise-uber", ObjectDocument("noise-uber.fx"),
                                 {{"spider.obj", model.str()}, {"shaders/noise-uber.fx", ReadPlayerData("shaders/noise-uber.fx")}});
    ASSERT_FALSE(png.empty()) << m_output << m_log;
    EXPECT_EQ(m_log.find("rror"), std::string::npos) << m_log;
    const std::string text = ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-");
    std::set<std::string> colours;
    int lowest[3] = {255, 255, 255}, highest[3] = {0, 0, 0};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        int r = 0, g = 0, b = 0;
        const size_t open = line.find(": (");
        if (line.empty() || line[0] == '#' || open == std::string::npos ||
            std::sscanf(line.c_str() + open + 3, "%d,%d,%d", &r, &g, &b) != 3)
            continue;
        if (line.find("#FF00FF") != std::string::npos) continue; // the background
        colours.insert(line.substr(line.find('#'), 7));
        const int channels[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            lowest[c] = std::min(lowest[c], channels[c]);
            highest[c] = std::max(highest[c], channels[c]);
        }
    }
    EXPECT_GT(colours.size(), 50u);
    for (int c = 0; c < 3; ++c) EXPECT_GT(highest[c] - lowest[c], 40) << "channel " << c;
}

// The triangle octree, modulator and mapping headers reach a document's own
// shader too: the model is painted flat with the colour their helpers
// compute.
TEST_F(PlayerShaderResourcePeerGpuTest, ADocumentsOwnShaderPaintsWithTheOctreeModulatorAndMappingHeaders)
{
    std::ifstream in("/usr/share/assimp/models/OBJ/spider.obj", std::ios::binary);
    std::stringstream model;
    model << in.rdbuf();
    ASSERT_FALSE(model.str().empty());
    const std::string png =
        Play("library-headers-uber", ObjectDocument("library-headers-uber.fx"),
             {{"spider.obj", model.str()}, {"shaders/library-headers-uber.fx", ReadPlayerData("shaders/library-headers-uber.fx")}});
    ASSERT_FALSE(png.empty()) << m_output << m_log;
    EXPECT_EQ(m_log.find("rror"), std::string::npos) << m_log;
    const auto [painted, other] = GreenAndOther(png, "#BF40FF");
    EXPECT_GT(painted, 100);
    EXPECT_EQ(other, 0);
}

// The built-in uber shader's permutation of the features word as the
// shader's own writer packs it.
std::string CompiledPermutationPack(uint32_t features)
{
    uint32_t level = 0;
    Tessarine::Core::Ref<Tessarine::Platform::Gpu::Device> gpu;
    Tessarine::Core::Ref<Tessarine::Platform::Gpu::Context> context;
    if (Tessarine::Platform::Gpu::CreateDevice(nullptr, gpu.Put(), &level, context.Put()) != Tessarine::Platform::Gpu::S_OK)
        return "";
    auto renderDevice = std::make_unique<Tessarine::D3D11::RenderDevice>();
    if (!renderDevice->CreateFromDevice(gpu, context)) return "";
    std::string bytes;
    {
        Tessarine::Core::Ref<Tessarine::Fwd::Shader> shader(Tessarine::Fwd::Shader::AcquireDefaultUberShader());
        Tessarine::Fwd::ShaderPermutationKey key;
        key.m_features = features;
        if (shader->GetPermutation(key)) {
            Tessarine::Core::MemStream stream;
            shader->WriteCompiledPermutations(stream);
            bytes.assign(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
        }
    }
    context->ClearState();
    renderDevice->Close();
    return bytes;
}

TEST_F(PlayerShaderResourcePeerGpuTest, ACompiledUberShaderIsUsedWithoutCompiling)
{
    const std::string pack = CompiledPermutationPack(0x1000);
    ASSERT_GT(pack.size(), 16u);

    std::string document = ReadPlayerData("background-colour.script");
    InsertAfter(document, "<Settings>", "\n\t\t<ShaderCombinations entries=\"version_001 1000_0 \"/>");
    InsertAfter(document, "</Settings>\n",
                ResourceManagerText("6FCE1523-8F75-42E8-A22F-4AFE0F030EE0", "ObjNodeCompiled.ubc"));
    struct Case {
        const char* name;
        std::string ubc;
        const char* record;
        bool refused;
    } cases[] = {
        {"packed", pack, "Precompiled 0 shaders.", false},
        {"cut", pack.substr(0, pack.size() - 7), "Precompiled 1 shaders.", true},
    };
    for (const Case& c : cases) {
        const std::string frame = Play(c.name, document, {{"ObjNodeCompiled.ubc", c.ubc}});
        ASSERT_FALSE(frame.empty()) << c.name << "\n" << m_output << m_log;
        EXPECT_NE(m_log.find(c.record), std::string::npos) << c.name << "\n" << m_log;
        EXPECT_EQ(m_log.find("unable to load compiled ubershader data: ObjNodeCompiled.ubc") != std::string::npos,
                  c.refused)
            << c.name << "\n" << m_log;
        EXPECT_EQ(PngPixel(frame, 32, 32), "51,102,204") << c.name;
    }
}

} // namespace
