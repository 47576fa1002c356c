// Shader, uber-shader and compiled-uber-shader resources: effects from a
// document compile through the engine's effect layer (includes served from
// the embedded headers) and save back; an effect written for Direct3D's own
// compiler is refused with the construct and line; an uber shader starts
// with the permutations of the ".shc" its export wrote; a ".ubc" written by
// the uber shader's own writer fills the built-in uber shader, so those
// permutations are used without compiling, and damaged files are refused
// whole.
#include "ResourceTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "core/system/FileStream.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/PermutationPack.h"
#include "fwd/render/Shader.h"
#include "fwdfx/objects/FwdObjectNode.h"
#include "fwdfx/resources/CompiledUbershaderResource.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ResourceReference.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/NodeAction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

const char* const kLoadShaderId = "CB0D815D-6F29-48da-94B3-19DB42635E55";
const char* const kLoadUberShaderId = "F339B566-4411-4b70-A704-08895CA8A877";
const char* const kLoadCompiledId = "6FCE1523-8F75-42E8-A22F-4AFE0F030EE0";

constexpr uint32_t kLighting = 0x1000, kDiffuseMap = 0x200000;

std::string ReadDisk(const std::string& path)
{
    return ReadTextFile(path);
}

void PutU32(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(char((value >> (8 * i)) & 0xFF));
}

// A pack of the given version with the records (key words, text, data) as
// the old writers laid them out: zero-ended text with "\r\n".
struct OldRecord {
    uint32_t features, mask, views;
    std::string text, data;
};
std::string OldPack(uint32_t version, const std::vector<OldRecord>& records)
{
    std::string bytes;
    PutU32(bytes, Fwd::PermutationPackReader::kMagic);
    PutU32(bytes, version);
    PutU32(bytes, uint32_t(records.size()));
    PutU32(bytes, 0);
    for (const OldRecord& r : records) {
        PutU32(bytes, r.features);
        PutU32(bytes, r.mask);
        if (version >= 2) PutU32(bytes, r.views);
        for (char c : r.text) {
            if (c == '\n') bytes.push_back('\r');
            bytes.push_back(c);
        }
        bytes.push_back('\0');
        PutU32(bytes, uint32_t(r.data.size()));
        bytes += r.data;
    }
    return bytes;
}

class ShaderResourceGpuTest : public ResourceGpuFixture {
protected:
    void SetUp() override
    {
        ResourceGpuFixture::SetUp();
        // Compiles are counted here: a shader cache of the test's own, empty.
        if (m_device) m_device->SetShaderCacheFolder(m_cacheFolder.Engine());
    }

    FXBase::ResourceImporter* Importer(const char* classId, const std::string& filename)
    {
        FXBase::ResourceImporter* importer = m_document->Get().CreateResourceImporter(classId);
        EXPECT_NE(importer, nullptr) << classId;
        if (importer) importer->FindProperty("", "Filename")->FromText(filename.c_str());
        return importer;
    }

    // A compiled permutation of the small uber shader, as its writer packs it.
    std::string PackOfUberMask(std::vector<Fwd::ShaderPermutationKey> keys)
    {
        const std::string source = ReadDisk(ResourceDataPath("shaders/uber-mask.fx"));
        Core::Ref<Fwd::Shader> shader(new Fwd::Shader(source.data(), source.size()));
        for (const auto& key : keys) EXPECT_NE(shader->GetPermutation(key), nullptr);
        Core::MemStream stream;
        shader->WriteCompiledPermutations(stream);
        return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    }

    TempFolder m_folder;
    TempFolder m_cacheFolder;
};

TEST_F(ShaderResourceGpuTest, AnEffectFromADocumentCompilesAndSavesBack)
{
    const std::string text = ResourceDocument({
        {kLoadShaderId, 1, Prp("Filename", "shaders\\fill.fx")},
        {kLoadShaderId, 2, Prp("Filename", "shaders\\direct3d-only.fx")},
        {kLoadShaderId, 3, Prp("Filename", "shaders\\missing.fx")},
    });
    {
        LogCapture log;
        ASSERT_TRUE(m_document->Parse(text));
        // The front end names the construct it does not take and its line.
        bool named = false;
        for (const LogRecord& record : log.Records())
            named |= record.message.find("asm") != std::string::npos &&
                     record.message.find("direct3d-only.fx") != std::string::npos &&
                     record.message.find("8") != std::string::npos;
        EXPECT_TRUE(named) << log.Output();
        EXPECT_TRUE(log.Contains("unable to open shaderfile"));
    }
    auto* resource = dynamic_cast<ShaderResource*>(m_document->Find(1));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetTypeId(), "758CADC4-212C-43dc-BC58-25A46F00C252");
    EXPECT_EQ(resource->GetTypeName(), "Shader");
    EXPECT_EQ(resource->GetCategory(), 9);
    Fwd::BaseShader* shader = ShaderResource::GetShaderOf(resource);
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(shader->GetTechnique("Fill"), nullptr);
    EXPECT_NE(shader->GetVariableBySemantic("FILLVALUE"), nullptr);
    EXPECT_NE(resource->GetName().find("shaders\\fill.fx"), std::string::npos) << resource->GetName();
    // Effects that did not compile or open keep their place in the document
    // and are nobody's effect.
    for (int32_t id : {2, 3}) {
        EXPECT_TRUE(IsPlaceholderResource(m_document->Find(id))) << id;
        EXPECT_EQ(ShaderResource::GetShaderOf(m_document->Find(id)), nullptr) << id;
    }

    const std::string saved = m_document->Save();
    m_document.reset();
    m_document = std::make_unique<EngineDocument>();
    {
        LogCapture quiet;
        ASSERT_TRUE(m_document->Parse(saved));
    }
    EXPECT_EQ(m_document->Save(), saved);
    EXPECT_NE(saved.find("shaders\\direct3d-only.fx"), std::string::npos);
    Fwd::BaseShader* again = ShaderResource::GetShaderOf(m_document->Find(1));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetTechnique("Fill"), nullptr);
}

TEST_F(ShaderResourceGpuTest, TheShaderImportersAnswers)
{
    FXBase::ResourceImporter* importer = Importer(kLoadShaderId, "");
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(importer->GetDescriptor().m_name, "Shader");
    EXPECT_EQ(importer->GetDescriptor().m_group, "Shader");
    for (const auto& [extension, accepted] : {std::pair<const char*, bool>{".fx", true}, {".FX", true},
                                              {".fxh", false}, {"", false}, {".hlsl", false}})
        EXPECT_EQ(importer->AcceptsExtension(extension), accepted) << extension;

    // No file: true, and nothing handed out.
    FXBase::Resource* none = nullptr;
    EXPECT_TRUE(importer->CreateResource(&none));
    EXPECT_EQ(none, nullptr);
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());

    // A failed compile: false, the compiler's messages as the error text.
    importer->FindProperty("", "Filename")->FromText("shaders\\direct3d-only.fx");
    {
        LogCapture quiet;
        EXPECT_FALSE(importer->CreateResource(&none));
    }
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(importer->GetErrorText().find("asm"), std::string::npos) << importer->GetErrorText();
    importer->FindProperty("", "Filename")->FromText("shaders\\missing.fx");
    {
        LogCapture quiet;
        EXPECT_FALSE(importer->CreateResource(&none));
    }
    EXPECT_EQ(importer->GetErrorText(), "Unable to open shaderfile");

    // Twice from one importer: two resources with an effect each, the
    // second the importer's current one.
    importer->FindProperty("", "Filename")->FromText("shaders\\fill.fx");
    FXBase::Resource* first = nullptr;
    FXBase::Resource* second = nullptr;
    ASSERT_TRUE(importer->CreateResource(&first));
    ASSERT_TRUE(importer->CreateResource(&second));
    Core::Ref<FXBase::Resource> holdFirst(first), holdSecond(second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Fwd::BaseShader* firstShader = ShaderResource::GetShaderOf(first);
    EXPECT_NE(firstShader, nullptr);
    EXPECT_NE(firstShader, ShaderResource::GetShaderOf(second));
    EXPECT_EQ(static_cast<FileResourceImporter*>(importer)->GetCurrentResource(), second);
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{"shaders\\fill.fx"});

    // Replacing the effect lets go of the one held before exactly once.
    firstShader->AddRef();
    static_cast<ShaderResource*>(first)->SetShader(nullptr);
    EXPECT_EQ(firstShader->Release(), 0);
    {
        LogCapture log;
        EXPECT_EQ(first->GetName(), "");
        EXPECT_TRUE(log.Contains("invalid shader"));
    }
    importer->Release();
}

TEST_F(ShaderResourceGpuTest, AnUberShaderStartsWithTheCacheItsExportWrote)
{
    // The source is found through the search folder (tests/data/fwdfx); the
    // document, and so the exported cache, lives in the temporary folder,
    // which is also the current folder.
    CurrentFolder current(m_folder.Disk());
    m_folder.MakeFolder("shaders");
    m_document->Get().SetFileName(m_folder.Engine("project.script"));
    const std::string source = "shaders\\uber-mask.fx";

    FXBase::ResourceImporter* importer = Importer(kLoadUberShaderId, source);
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(importer->GetDescriptor().m_name, "UberShader");
    EXPECT_FALSE(importer->AcceptsExtension(".fx"));
    FXBase::Resource* made = nullptr;
    ASSERT_TRUE(importer->CreateResource(&made));
    Core::Ref<FXBase::Resource> hold(made);
    Fwd::Shader* shader = UberShaderResource::GetShaderOf(made);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(made->GetTypeName(), "Fwd Shader");
    EXPECT_EQ(made->GetCategory(), 9);
    EXPECT_EQ(static_cast<FXBase::UberShaderResource*>(made)->GetSourceText(),
              ReadDisk(ResourceDataPath("shaders/uber-mask.fx")));
    EXPECT_EQ(shader->GetPermutationCount(), 0);
    Fwd::ShaderPermutationKey lit, mapped;
    lit.m_features = kLighting;
    mapped.m_features = kLighting | kDiffuseMap;
    ASSERT_NE(shader->GetPermutation(lit), nullptr);
    ASSERT_NE(shader->GetPermutation(mapped), nullptr);
    EXPECT_EQ(shader->m_compileCount, 2u);

    // The export lists the source and writes the permutation cache beside it
    // in the document's folder (the source path's own folders kept).
    std::vector<std::string> exported;
    importer->GetExportFiles(exported);
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(exported[0], source);
    EXPECT_EQ(exported[1], "shaders\\uber-mask.shc");
    ASSERT_TRUE(m_folder.Exists("shaders/uber-mask.shc"));
    // Beside the source, the next resource starts with both permutations.
    FXBase::Resource* cached = nullptr;
    ASSERT_TRUE(importer->CreateResource(&cached));
    Core::Ref<FXBase::Resource> holdCached(cached);
    Fwd::Shader* warm = UberShaderResource::GetShaderOf(cached);
    ASSERT_NE(warm, nullptr);
    EXPECT_EQ(warm->GetPermutationCount(), 2);
    ASSERT_NE(warm->GetPermutation(mapped), nullptr);
    EXPECT_NE(warm->GetPermutation(mapped)->GetTechniqueForPass(0), nullptr);
    EXPECT_EQ(warm->m_compileCount, 0u);

    // A source named through ".." is listed, but no cache is written for it.
    importer->FindProperty("", "Filename")->FromText("shaders\\..\\shaders\\uber-mask.fx");
    FXBase::Resource* stepped = nullptr;
    ASSERT_TRUE(importer->CreateResource(&stepped));
    Core::Ref<FXBase::Resource> holdStepped(stepped);
    ASSERT_NE(UberShaderResource::GetShaderOf(stepped), nullptr);
    exported.clear();
    {
        LogCapture log;
        importer->GetExportFiles(exported);
        EXPECT_TRUE(log.Contains("leads out of the document folder"));
    }
    EXPECT_EQ(exported, std::vector<std::string>{"shaders\\..\\shaders\\uber-mask.fx"});
    importer->FindProperty("", "Filename")->FromText(source.c_str());

    // A damaged cache only means compiling on demand.
    m_folder.Write("shaders/uber-mask.shc", "not a cache");
    FXBase::Resource* cold = nullptr;
    {
        LogCapture quiet;
        ASSERT_TRUE(importer->CreateResource(&cold));
    }
    Core::Ref<FXBase::Resource> holdCold(cold);
    EXPECT_EQ(UberShaderResource::GetShaderOf(cold)->GetPermutationCount(), 0);

    // No file: an empty resource; a missing one: nothing.
    importer->FindProperty("", "Filename")->FromText("");
    FXBase::Resource* empty = nullptr;
    ASSERT_TRUE(importer->CreateResource(&empty));
    Core::Ref<FXBase::Resource> holdEmpty(empty);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(UberShaderResource::GetShaderOf(empty), nullptr);
    importer->FindProperty("", "Filename")->FromText("shaders\\missing.fx");
    FXBase::Resource* missing = nullptr;
    {
        LogCapture log;
        EXPECT_FALSE(importer->CreateResource(&missing));
        EXPECT_TRUE(log.Contains("missing.fx"));
    }
    EXPECT_EQ(missing, nullptr);
    importer->Release();
}

TEST_F(ShaderResourceGpuTest, UberShaderSourceIsSavedOnlyInsideTheDocumentsFolder)
{
    CurrentFolder current(m_folder.Disk());
    m_document->Get().SetFileName(m_folder.Engine("project.script"));
    m_folder.MakeFolder("shaders");
    FXBase::ResourceImporter* importer = Importer(kLoadUberShaderId, "shaders/uber-mask.fx");
    ASSERT_NE(importer, nullptr);
    FXBase::Resource* made = nullptr;
    ASSERT_TRUE(importer->CreateResource(&made));
    Core::Ref<FXBase::Resource> hold(made);
    auto* resource = static_cast<FXBase::UberShaderResource*>(made);
    // The forward slashes of the path become backslashes of the target.
    resource->SetSourceText("// edited\n");
    EXPECT_TRUE(resource->SaveSourceText());
    EXPECT_EQ(m_folder.Read("shaders/uber-mask.fx"), "// edited\n");
    resource->SetSourceText("");
    EXPECT_FALSE(resource->SaveSourceText());

    struct Case {
        const char* path;
        bool saved;
    } cases[] = {
        {"..\\outside.fx", false},
        {"shaders/../../outside.fx", false},
        {"C:\\shaders\\..\\..\\outside.fx", false},
        {"C:\\deeper\\inside.fx", true},
    };
    m_folder.MakeFolder("deeper");
    for (const Case& c : cases) {
        FXBase::Resource* other = nullptr;
        importer->FindProperty("", "Filename")->FromText(c.path);
        {
            LogCapture quiet;
            importer->CreateResource(&other);
        }
        // A path that does not load hands out nothing; save through a
        // resource made from an empty name with the path set by Load.
        if (!other) {
            importer->FindProperty("", "Filename")->FromText("");
            ASSERT_TRUE(importer->CreateResource(&other));
            LogCapture quiet;
            static_cast<FXBase::UberShaderResource*>(other)->Load(c.path);
        }
        Core::Ref<FXBase::Resource> holdOther(other);
        auto* target = static_cast<FXBase::UberShaderResource*>(other);
        target->SetSourceText("x");
        LogCapture log;
        EXPECT_EQ(target->SaveSourceText(), c.saved) << c.path;
        EXPECT_EQ(log.Contains("leads out of the document folder"), !c.saved) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.Disk("../outside.fx")));
    EXPECT_EQ(m_folder.Read("deeper/inside.fx"), "x");
    importer->Release();
}

TEST_F(ShaderResourceGpuTest, ACompiledUberShaderFillsTheBuiltInOneWithoutCompiling)
{
    Fwd::ShaderPermutationKey lit, generated;
    lit.m_features = kLighting;
    generated.m_features = kLighting | kDiffuseMap;
    generated.m_viewCount = 2;
    generated.m_generatedCode = "float Extra()\n{\n    return 1.0;\n}\n";
    m_folder.Write("ObjNodeCompiled.ubc", PackOfUberMask({lit, generated}));

    const std::string text = ResourceDocument({{kLoadCompiledId, 1, Prp("Filename", m_folder.Engine("ObjNodeCompiled.ubc"))},
                                               {kLoadCompiledId, 2, Prp("Filename", m_folder.Engine("ObjNodeCompiled.ubc"))},
                                               {kLoadUberShaderId, 3, Prp("Filename", "shaders\\uber-mask.fx")}});
    ASSERT_TRUE(m_document->Parse(text));
    auto* resource = dynamic_cast<FwdCompiledUbershaderResource*>(m_document->Find(1));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetTypeName(), "Compiled Ubershader");
    EXPECT_EQ(resource->GetTypeId(), "8F53A0B2-B3D6-4CC6-AEF5-3D50A45A08AB");
    EXPECT_EQ(resource->GetName(), m_folder.Engine("ObjNodeCompiled.ubc").substr(3));

    // The resources hold the built-in uber shader; the second load of the
    // same file added nothing.
    Fwd::Shader* builtIn = Fwd::Shader::AcquireDefaultUberShader();
    Core::Ref<Fwd::Shader> hold(builtIn);
    EXPECT_EQ(builtIn->GetPermutationCount(), 2);
    const uint32_t compiled = builtIn->m_compileCount;
    Fwd::ShaderPermutation* permutation = builtIn->GetPermutation(generated);
    ASSERT_NE(permutation, nullptr);
    EXPECT_NE(permutation->GetTechniqueForPass(0), nullptr);
    EXPECT_EQ(builtIn->m_compileCount, compiled);

    std::vector<std::string> files;
    resource->GetImporter()->GetExportFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{m_folder.Engine("ObjNodeCompiled.ubc")});

    const std::string saved = m_document->Save();
    m_document.reset();
    m_document = std::make_unique<EngineDocument>();
    ASSERT_TRUE(m_document->Parse(saved));
    EXPECT_EQ(m_document->Save(), saved);
    EXPECT_NE(dynamic_cast<FwdCompiledUbershaderResource*>(m_document->Find(2)), nullptr);
    // The document's own uber shader came back with its source.
    Fwd::Shader* own = UberShaderResource::GetShaderOf(m_document->Find(3));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, builtIn);
    EXPECT_NE(own->GetPermutation(lit), nullptr);
    EXPECT_EQ(builtIn->GetPermutationCount(), 2);
    builtIn->ClearPermutations();
}

TEST_F(ShaderResourceGpuTest, DamagedCompiledUberShadersAreRefusedWhole)
{
    Fwd::ShaderPermutationKey lit;
    lit.m_features = kLighting;
    const std::string whole = PackOfUberMask({lit});
    Fwd::Shader* builtIn = Fwd::Shader::AcquireDefaultUberShader();
    Core::Ref<Fwd::Shader> hold(builtIn);
    builtIn->ClearPermutations();

    // The data size word sits right after the key words and the text.
    const size_t sizeAt = 16 + 16;
    std::string bigSize = whole;
    bigSize[sizeAt + 3] = char(0x7F);
    std::string hugeCount = whole;
    hugeCount[8] = char(0xFF);
    hugeCount[11] = char(0x7F);
    std::string wrongMagic = whole;
    wrongMagic[0] = 'X';
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only, cut", whole.substr(0, 12)},
        {"cut inside the key", whole.substr(0, 22)},
        {"cut inside the data", whole.substr(0, whole.size() - 5)},
        {"size beyond the end", bigSize},
        {"count beyond the end", hugeCount},
        {"bytes after the last record", whole + "tail"},
        {"wrong magic", wrongMagic},
    };
    FXBase::ResourceImporter* importer = Importer(kLoadCompiledId, "");
    ASSERT_NE(importer, nullptr);
    for (const Case& c : cases) {
        m_folder.Write("damaged.ubc", c.bytes);
        importer->FindProperty("", "Filename")->FromText(m_folder.Engine("damaged.ubc").c_str());
        FXBase::Resource* made = nullptr;
        LogCapture log;
        EXPECT_FALSE(importer->CreateResource(&made)) << c.name;
        EXPECT_EQ(made, nullptr) << c.name;
        EXPECT_TRUE(log.Contains("unable to load compiled ubershader data: " + m_folder.Engine("damaged.ubc")))
            << c.name;
        EXPECT_EQ(builtIn->GetPermutationCount(), 0) << c.name;
    }

    // Old versions, no records, and records of Direct3D bytecode: each of
    // those is refused with one record of its own while the others load.
    const std::string effect = whole.substr(sizeAt + 4);
    struct Loaded {
        const char* name;
        std::string bytes;
        int32_t permutations;
        size_t refusals;
    } loaded[] = {
        {"no records", OldPack(2, {}), 0, 0},
        {"version 1", OldPack(1, {{kLighting, 0, 9, "", effect}}), 1, 0},
        {"version 2 with Direct3D bytecode",
         OldPack(2, {{kLighting, 0, 1, "a\nb", effect},
                     {kLighting, 1, 0, "", std::string("DXBC") + std::string(28, '\0')},
                     {kLighting, 2, 0, "", std::string("\x01\x10\xFF\xFE", 4) + std::string(28, '\0')}}),
         1, 2},
    };
    for (const Loaded& c : loaded) {
        builtIn->ClearPermutations();
        m_folder.Write("old.ubc", c.bytes);
        importer->FindProperty("", "Filename")->FromText(m_folder.Engine("old.ubc").c_str());
        FXBase::Resource* made = nullptr;
        LogCapture log;
        ASSERT_TRUE(importer->CreateResource(&made)) << c.name;
        Core::Ref<FXBase::Resource> holdMade(made);
        EXPECT_EQ(builtIn->GetPermutationCount(), c.permutations) << c.name;
        size_t refusals = 0;
        for (const LogRecord& record : log.Records()) refusals += record.message.find("Direct3D") != std::string::npos;
        EXPECT_EQ(refusals, c.refusals) << c.name << "\n" << log.Output();
    }
    // Version 1 has no view word: the selector is 0. Version 2's text lost
    // its carriage returns.
    Fwd::ShaderPermutationKey fromVersion2;
    fromVersion2.m_features = kLighting;
    fromVersion2.m_viewCount = 1;
    fromVersion2.m_generatedCode = "a\nb";
    const uint32_t compiled = builtIn->m_compileCount;
    EXPECT_NE(builtIn->GetPermutation(fromVersion2), nullptr);
    EXPECT_EQ(builtIn->m_compileCount, compiled);
    builtIn->ClearPermutations();
    importer->Release();
}

// A 3D object's "Export Compiled Ubershader" writes its uber shader's
// compiled permutations as a pack the compiled-ubershader resource reads;
// a cancelled dialog writes nothing, and a file that cannot be made is
// reported.
TEST_F(ShaderResourceGpuTest, AnObjectNodeExportsItsCompiledUberShader)
{
    struct ReleaseNode {
        void operator()(FXBase::Node* node) const { node->Release(); }
    };
    std::unique_ptr<FwdObjectNode, ReleaseNode> node(new FwdObjectNode());
    std::vector<FXBase::NodeAction> actions;
    node->ListActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Export Compiled Ubershader");
    EXPECT_EQ(actions[0].m_flag1, 1);
    EXPECT_EQ(actions[0].m_value, 0);

    SaveDialog dialog;
    FXBase::FileDialog::Set(&dialog);
    const std::string source = ReadDisk(ResourceDataPath("shaders/uber-mask.fx"));
    Core::Ref<Fwd::Shader> shader(new Fwd::Shader(source.data(), source.size()));
    const Fwd::ShaderPermutationKey key{};
    ASSERT_NE(shader->GetPermutation(key), nullptr);
    node->GetObjectNode().SetShader(shader.Get());
    EXPECT_EQ(node->GetExportedShader(), shader.Get());

    node->RunAction("Export Compiled Ubershader", nullptr); // cancelled
    EXPECT_EQ(dialog.m_asked, 1);
    EXPECT_EQ(dialog.m_title, "Export Compiled Ubershader");
    EXPECT_EQ(dialog.m_filter, "Compiled Ubershader Files (*.ubc)");
    EXPECT_EQ(dialog.m_extension, ".ubc");
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Disk()));

    dialog.m_answer = m_folder.Disk("object.ubc");
    node->RunAction("Export Compiled Ubershader", nullptr);
    EXPECT_EQ(m_folder.Read("object.ubc"), PackOfUberMask({key}));
    node->RunAction("Export", nullptr); // another name: nothing asked
    EXPECT_EQ(dialog.m_asked, 2);
    FXBase::FileDialog::Set(nullptr);

    LogCapture log;
    EXPECT_FALSE(node->ExportCompiledShader(m_folder.Disk("missing/object.ubc")));
    EXPECT_TRUE(log.Contains("unable to create compiled ubershader file"));
    node->GetObjectNode().SetShader(nullptr);
}

// A project export writes the built-in uber shader beside the project once,
// and the document gains it as a resource loaded from that file (not from
// the archive the project was opened from).
TEST_F(ShaderResourceGpuTest, TheProjectExportWritesTheBuiltInUberShaderOnce)
{
    struct ReleaseNode {
        void operator()(FXBase::Node* node) const { node->Release(); }
    };
    std::unique_ptr<FwdObjectNode, ReleaseNode> node(new FwdObjectNode());
    Core::Ref<Fwd::Shader> builtIn(Fwd::Shader::AcquireDefaultUberShader());
    ASSERT_NE(builtIn.Get(), nullptr);
    Fwd::ShaderPermutationKey lit;
    lit.m_features = kLighting;
    ASSERT_NE(builtIn->GetPermutation(lit), nullptr);
    Core::MemStream expected;
    builtIn->WriteCompiledPermutations(expected);

    // Only the pointer matters: the step sets the archive aside and puts it
    // back.
    int notAnArchive = 0;
    auto* archive = reinterpret_cast<Core::ZipUtils::ZipFile*>(&notAnArchive);
    Core::ZipUtils::ZipFile* const before = Core::g_currentZipFile;
    Core::g_currentZipFile = archive;
    const int32_t resourcesBefore = m_document->Resources().GetNumResources();
    std::vector<FXBase::Resource*> exported;
    node->ExportCompiledShader(exported, m_folder.Engine());
    node->ExportCompiledShader(exported, m_folder.Engine()); // the project has one already
    EXPECT_EQ(Core::g_currentZipFile, archive);
    Core::g_currentZipFile = before;

    EXPECT_EQ(m_folder.Read("ObjNodeCompiled.ubc"),
              std::string(reinterpret_cast<const char*>(expected.GetData()), size_t(expected.GetSize())));
    ASSERT_EQ(exported.size(), 1u);
    auto* resource = dynamic_cast<FwdCompiledUbershaderResource*>(exported[0]);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetName(), "ObjNodeCompiled.ubc");
    EXPECT_EQ(m_document->Resources().GetNumResources(), resourcesBefore + 1);
    EXPECT_EQ(m_document->Find(resource->GetId()), resource);

    // An export folder that cannot take the file is logged.
    LogCapture log;
    std::vector<FXBase::Resource*> elsewhere;
    node->ExportCompiledShader(elsewhere, m_folder.Engine("missing"));
    EXPECT_TRUE(log.Contains("unable to create compiled ubershader file"));
    for (FXBase::Resource* r : elsewhere) r->Release();
    resource->Release();
}

} // namespace
