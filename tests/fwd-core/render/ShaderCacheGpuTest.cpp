// The shader cache under uber shaders, permutation packs and the list of
// used permutations: a permutation compiles once and is read back from its
// file on the next run; damaged, foreign or mismatched files and packs are
// refused and the permutation compiled from source; packs of every version
// load.

#include "UberShaderTestSupport.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/system/Stream.h"
#include "d3d11/ShaderCache.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/PermutationPack.h"
#include "platform/gpu/effects/EffectCompiler.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace TessTest;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

class ShaderCacheGpuTest : public DefineMaskGpuFixture {
protected:
    void SetUp() override
    {
        DefineMaskGpuFixture::SetUp();
        m_source = DefineMaskSource();
        Tessarine::Core::BaseRenderDevice::m_instance->SetShaderCacheFolder(m_folder.Engine());
    }
    void TearDown() override
    {
        if (Tessarine::Core::BaseRenderDevice::m_instance)
            Tessarine::Core::BaseRenderDevice::m_instance->SetShaderCacheFolder("");
        DefineMaskGpuFixture::TearDown();
    }

    // A cached uber shader over the define-mask effect, as a run of the
    // player would make it.
    Tessarine::Core::Ref<Fwd::Shader> NewShader()
    {
        Tessarine::Core::Ref<Fwd::Shader> shader(new Fwd::Shader(m_source.c_str(), m_source.size()));
        shader->m_customDefineNames = {"OTHER", "MY_CUSTOM"};
        return shader;
    }
    // The disk folder of the cache's files.
    std::string CacheFolder() const { return m_folder.Disk(D3D11::ShaderCache::VersionFolderName()); }
    std::vector<std::string> CacheFiles() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(CacheFolder(), ignored))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Compiles the key once so that its file exists, then forgets the
    // memory entry: the next request is a new run's first request.
    std::string PrimeFile(const Fwd::ShaderPermutationKey& key)
    {
        auto shader = NewShader();
        Fwd::ShaderPermutation* permutation = shader->GetPermutation(key);
        EXPECT_NE(permutation, nullptr);
        if (!permutation) return {};
        const std::string text = permutation->m_shader->GetPreprocessedSource();
        D3D11::ShaderCache::GetInstance()->Forget(text);
        return m_folder.Disk(std::string(D3D11::ShaderCache::VersionFolderName()) + "/" +
                             D3D11::ShaderCache::FileName(D3D11::ShaderCache::HashText(text.c_str())));
    }

    TempFolder m_folder;
    std::string m_source;
};

TEST_F(ShaderCacheGpuTest, APermutationCompiledOnceIsReadFromItsFileOnTheNextRun)
{
    Fwd::ShaderPermutationKey key;
    key.m_features = 0x1000 | 0x80;
    key.m_customMask = 2;
    {
        auto first = NewShader();
        ASSERT_NE(first->GetPermutation(key), nullptr);
        EXPECT_EQ(first->m_compileCount, 1u);
        // A second uber shader of the same source finds the memory entry.
        auto twin = NewShader();
        ASSERT_NE(twin->GetPermutation(key), nullptr);
        EXPECT_EQ(twin->m_compileCount, 0u);
    }
    const std::vector<std::string> files = CacheFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("shader_", 0), 0u);
    EXPECT_EQ(files[0].substr(files[0].size() - 7), ".scache");

    // A new run: the memory entries are gone, the file is read.
    const std::string path = PrimeFile(key);
    const uint32_t readBefore = D3D11::ShaderCache::GetInstance()->m_filesRead;
    auto second = NewShader();
    Fwd::ShaderPermutation* permutation = second->GetPermutation(key);
    ASSERT_NE(permutation, nullptr);
    EXPECT_EQ(second->m_compileCount, 0u);
    EXPECT_EQ(D3D11::ShaderCache::GetInstance()->m_filesRead, readBefore + 1);
    const std::vector<uint32_t> words = Run(permutation);
    EXPECT_EQ(words[0], 0x1080u);
    EXPECT_EQ(words[3], 1u);
    EXPECT_EQ(CacheFiles().size(), 1u) << "no temporary file is left behind";
}

TEST_F(ShaderCacheGpuTest, DamagedForeignOrMismatchedFilesAreRefusedAndThePermutationCompiled)
{
    Fwd::ShaderPermutationKey key;
    key.m_features = 0x1000;
    const std::string path = PrimeFile(key);
    const std::vector<uint8_t> good = ReadFile(path);
    ASSERT_GT(good.size(), D3D11::ShaderCache::kFileHeaderSize);

    std::vector<uint8_t> garbledBlob = good;
    for (size_t i = D3D11::ShaderCache::kFileHeaderSize + 8; i < garbledBlob.size(); i += 7) garbledBlob[i] ^= 0x5A;
    std::vector<uint8_t> otherText = good;
    otherText[16] ^= 1; // the check hash
    std::vector<uint8_t> otherVersion = good;
    otherVersion[4] = 2;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* record;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), "Shader cache file refused"},
        {"empty", {}, "Shader cache file refused"},
        {"Direct3D bytecode", {'D', 'X', 'B', 'C', 0, 1, 2, 3, 4, 5, 6, 7}, "Direct3D bytecode"},
        {"made from another text", otherText, "made from another text"},
        {"another version of the file", otherVersion, "(version 2)"},
        {"a blob that makes no effect", garbledBlob, "does not load"},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.file);
        LogCapture log;
        auto shader = NewShader();
        Fwd::ShaderPermutation* permutation = shader->GetPermutation(key);
        ASSERT_NE(permutation, nullptr) << c.what;
        EXPECT_EQ(shader->m_compileCount, 1u) << c.what;
        EXPECT_TRUE(log.Contains(c.record)) << c.what;
        EXPECT_EQ(Run(permutation)[0], 0x1000u) << c.what;
        // The compile wrote a sound file again.
        EXPECT_EQ(ReadFile(path), good) << c.what;
        D3D11::ShaderCache::GetInstance()->Forget(permutation->m_shader->GetPreprocessedSource());
    }
}

TEST_F(ShaderCacheGpuTest, AFileUnderTheNameOfAnotherTextsHashIsNotUsedForIt)
{
    // Two texts with one hash would share one file name: stand one text's
    // file in for the other's and ask for the other.
    Fwd::ShaderPermutationKey a, b;
    a.m_features = 0x1000;
    b.m_features = 0x80;
    const std::string pathA = PrimeFile(a);
    const std::string pathB = PrimeFile(b);
    std::filesystem::copy_file(pathA, pathB, std::filesystem::copy_options::overwrite_existing);
    LogCapture log;
    auto shader = NewShader();
    Fwd::ShaderPermutation* permutation = shader->GetPermutation(b);
    ASSERT_NE(permutation, nullptr);
    EXPECT_EQ(shader->m_compileCount, 1u);
    EXPECT_TRUE(log.Contains("made from another text"));
    EXPECT_EQ(Run(permutation)[0], 0x80u);
}

TEST_F(ShaderCacheGpuTest, AFolderThatCannotBeMadeIsLoggedOnceAndMemoryStillServes)
{
    // Beneath a plain file no folder can be made.
    m_folder.Write("file", "not a folder");
    Tessarine::Core::BaseRenderDevice::m_instance->SetShaderCacheFolder(m_folder.Engine("file\\cache"));
    LogCapture log;
    Fwd::ShaderPermutationKey a, b;
    a.m_features = 0x10;
    b.m_features = 0x80;
    auto first = NewShader();
    ASSERT_NE(first->GetPermutation(a), nullptr);
    ASSERT_NE(first->GetPermutation(b), nullptr);
    EXPECT_EQ(first->m_compileCount, 2u);
    auto second = NewShader();
    ASSERT_NE(second->GetPermutation(a), nullptr);
    EXPECT_EQ(second->m_compileCount, 0u);
    size_t records = 0;
    for (const auto& r : log.Records()) records += r.message.find("Unable to make the shader cache folder") == 0;
    EXPECT_EQ(records, 1u);
    EXPECT_EQ(log.Count(2), 0u);
}

TEST_F(ShaderCacheGpuTest, APackCarriesEveryCompiledPermutationWithItsKey)
{
    auto source = NewShader();
    Fwd::ShaderPermutationKey plain, generated, views;
    plain.m_features = 0x1000;
    generated.m_features = 0x4000000;
    // Carriage returns and a zero byte, which the older versions lose.
    generated.m_generatedCode = std::string("#define GENERATED_VALUE 7\r\n// a\0b\n", 34);
    views.m_viewCount = 3;
    views.m_customMask = 2;
    for (const auto* key : {&plain, &generated, &views}) ASSERT_NE(source->GetPermutation(*key), nullptr);
    Tessarine::Core::MemStream pack;
    source->WriteCompiledPermutations(pack);

    auto loaded = NewShader();
    pack.Seek(0, Tessarine::Core::Stream::SeekSet);
    ASSERT_TRUE(loaded->ReadCompiledPermutations(pack));
    EXPECT_EQ(loaded->GetPermutationCount(), 3);
    Fwd::ShaderPermutation* p = loaded->GetPermutation(generated);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(loaded->m_compileCount, 0u) << "the generated text survived the round trip unchanged";
    EXPECT_EQ(Run(p)[2], 7u);
    const std::vector<uint32_t> words = Run(loaded->GetPermutation(views));
    EXPECT_EQ(words[1], 3u);
    EXPECT_EQ(words[3], 1u);
    EXPECT_EQ(loaded->m_compileCount, 0u);
    EXPECT_EQ(loaded->GetPermutationCount(), 3) << "every key was found among the pack's permutations";

    // Read again over the same shader: every key is present, nothing added.
    pack.Seek(0, Tessarine::Core::Stream::SeekSet);
    ASSERT_TRUE(loaded->ReadCompiledPermutations(pack));
    EXPECT_EQ(loaded->GetPermutationCount(), 3);
}

TEST_F(ShaderCacheGpuTest, OlderPackVersionsLoadAndBadRecordsAreRefused)
{
    auto source = NewShader();
    Fwd::ShaderPermutationKey key;
    key.m_features = 0x4000000;
    key.m_generatedCode = "#define GENERATED_VALUE 4\n";
    Fwd::ShaderPermutation* compiled = source->GetPermutation(key);
    ASSERT_NE(compiled, nullptr);
    const std::vector<uint8_t> blob(compiled->m_shader->GetCompiledEffect(),
                                    compiled->m_shader->GetCompiledEffect() +
                                        compiled->m_shader->GetCompiledEffectSize());
    // Without the cache's copy, a key the pack did not supply is compiled.
    Tessarine::Core::BaseRenderDevice::m_instance->SetShaderCacheFolder("");
    D3D11::ShaderCache::GetInstance()->Forget(compiled->m_shader->GetPreprocessedSource());

    // Version 1 (no view count) and 2, texts with "\r\n" and a zero.
    auto record = [&](std::vector<uint8_t>& out, uint32_t version, uint32_t views, const std::vector<uint8_t>& data) {
        Put32(out, key.m_features);
        Put32(out, 0);
        if (version > 1) Put32(out, views);
        for (char c : std::string("#define GENERATED_VALUE 4\r\n")) out.push_back(uint8_t(c));
        out.push_back(0);
        Put32(out, uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    };
    auto header = [](uint32_t version, uint32_t count) {
        std::vector<uint8_t> out;
        for (uint32_t v : {0x13371337u, version, count, 0u}) Put32(out, v);
        return out;
    };
    const std::vector<uint8_t> direct3D = {'D', 'X', 'B', 'C', 0, 0, 0, 0, 1, 1, 1, 1};
    const std::vector<uint8_t> junk(blob.size(), 0xEE);
    struct Case {
        const char* what;
        std::vector<uint8_t> pack;
        bool accepted;
        int permutations;
        const char* record;
    };
    std::vector<Case> cases;
    {
        auto v1 = header(1, 1);
        record(v1, 1, 0, blob);
        cases.push_back({"version 1", v1, true, 1, nullptr});
        auto v2 = header(2, 2);
        record(v2, 2, 0, blob);
        record(v2, 2, 0, junk); // the same key again: skipped unread
        cases.push_back({"version 2 with a repeated key", v2, true, 1, nullptr});
        auto d3d = header(2, 1);
        record(d3d, 2, 0, direct3D);
        cases.push_back({"Direct3D bytecode", d3d, true, 0, "holds Direct3D bytecode"});
        auto wrongMagic = header(2, 1);
        wrongMagic[0] = 0x38;
        record(wrongMagic, 2, 0, blob);
        cases.push_back({"wrong magic", wrongMagic, false, 0, nullptr});
        auto hugeCount = header(2, 0x40000000);
        record(hugeCount, 2, 0, blob);
        cases.push_back({"a count beyond the stream", hugeCount, false, 0, nullptr});
        auto cut = header(2, 1);
        record(cut, 2, 0, blob);
        cut.resize(cut.size() - 10);
        // A pack that is not whole is refused before any of it is used.
        cases.push_back({"data cut short", cut, false, 0, "damaged one"});
        auto trailing = header(2, 1);
        record(trailing, 2, 0, blob);
        trailing.push_back(0);
        cases.push_back({"a byte after the last record", trailing, false, 0, "damaged one"});
    }
    for (const Case& c : cases) {
        LogCapture log;
        auto loaded = NewShader();
        Tessarine::Core::MemStream stream;
        std::vector<uint8_t> copy = c.pack;
        ASSERT_TRUE(stream.Open(copy.data(), copy.size(), false));
        EXPECT_EQ(loaded->ReadCompiledPermutations(stream), c.accepted) << c.what;
        EXPECT_EQ(loaded->GetPermutationCount(), c.permutations) << c.what;
        if (c.record) {
            EXPECT_TRUE(log.Contains(c.record)) << c.what;
        }
        EXPECT_FALSE(c.permutations == 1 && log.Contains("shader error")) << c.what;
        // Whatever the pack held, the key is there afterwards: loaded, or
        // compiled from source.
        Fwd::ShaderPermutation* p = loaded->GetPermutation(key);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(loaded->m_compileCount, c.permutations == 1 ? 0u : 1u) << c.what;
        D3D11::ShaderCache::GetInstance()->Forget(p->m_shader->GetPreprocessedSource());
        EXPECT_EQ(Run(p)[2], 4u) << c.what;
        if (c.permutations == 1) {
            EXPECT_EQ(p->m_key.m_viewCount, 0u) << c.what;
        }
        stream.Close();
    }
}

TEST(PermutationListTest, TokensAreParsedAsHexadecimalPairsAndTheRestSkipped)
{
    using Keys = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        const char* text;
        Keys keys;
    } cases[] = {
        {"", {}},
        {"version_001 ", {}},
        {"version_001 1000_0 8001090_0 ", {{0x1000, 0}, {0x8001090, 0}}},
        {"Version_9_9 1a_2", {{0x1a, 2}}},
        {"VERSION_1 nounderscore _5 5_ zz_1 ff_FF 0x10_0x2 ", {{0xff, 0xff}, {0x10, 2}}},
        {"  1_2   3_4", {{1, 2}, {3, 4}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Fwd::ParsePermutationList(c.text), c.keys) << c.text;
    EXPECT_EQ(Fwd::FormatPermutationList({{0x1000, 0}, {0x8001090, 0xab}}), "version_001 1000_0 8001090_ab ");
    EXPECT_EQ(Fwd::FormatPermutationList({}), "version_001 ");
}

TEST_F(ShaderCacheGpuTest, PrecompilingAListRequestsEachKeyAndLogsHowManyWereAdded)
{
    auto shader = NewShader();
    {
        LogCapture log;
        EXPECT_EQ(shader->PrecompilePermutations("version_001 "), 0);
        EXPECT_TRUE(log.Contains("Precompiled 0 shaders."));
    }
    LogCapture log;
    EXPECT_EQ(shader->PrecompilePermutations("version_001 1a_2 1000_0 1a_2 junk "), 2);
    EXPECT_TRUE(log.Contains("Precompiled 2 shaders."));
    EXPECT_EQ(shader->ListUsedPermutations(), "version_001 1a_2 1000_0 ");
    const std::vector<uint32_t> words = Run(shader->GetPermutation({0x1a, 2, 0, ""}));
    EXPECT_EQ(words[0], 0x1au);
    EXPECT_EQ(words[3], 1u);

    // A list taken from one run compiles the same keys in another.
    auto other = NewShader();
    EXPECT_EQ(other->PrecompilePermutations(shader->ListUsedPermutations()), 2);
    EXPECT_EQ(other->ListUsedPermutations(), shader->ListUsedPermutations());
}

} // namespace

namespace {

TEST_F(ShaderCacheGpuTest, PermutationsStartedEarlyAreTakenAtTheirFirstRequestAsCompilesInPlace)
{
    D3D11::ShaderCache* cache = D3D11::ShaderCache::GetInstance();
    ASSERT_NE(cache, nullptr);
    Fwd::ShaderPermutationKey used, unused, cached;
    used.m_features = 0x1000;
    used.m_customMask = 2;
    unused.m_features = 0x80;
    cached.m_features = 0x1000 | 0x80;
    PrimeFile(cached);
    const uint32_t read = cache->m_filesRead, missed = cache->m_misses, written = cache->m_filesWritten;
    {
        auto shader = NewShader();
        // The cached key's file is there: only the other two start, and
        // starting counts nothing.
        EXPECT_EQ(shader->StartPermutations({used, unused, cached, used}), 2);
        EXPECT_EQ(shader->StartPermutations({used}), 0) << "started already";
        EXPECT_EQ(shader->GetPermutationCount(), 0);
        EXPECT_EQ(cache->m_misses, missed);
        EXPECT_EQ(cache->m_filesRead, read);

        Fwd::ShaderPermutation* permutation = shader->GetPermutation(used);
        ASSERT_NE(permutation, nullptr);
        EXPECT_EQ(shader->m_compileCount, 1u);
        EXPECT_EQ(cache->m_misses, missed + 1);
        EXPECT_EQ(cache->m_filesWritten, written + 1);
        const std::vector<uint32_t> words = Run(permutation);
        EXPECT_EQ(words[0], 0x1000u);
        EXPECT_EQ(words[3], 1u);
        // The bytes a compile in place makes of the same text.
        const std::string& text = permutation->m_shader->GetPreprocessedSource();
        std::vector<uint8_t> inPlace;
        std::string errors;
        ASSERT_EQ(Tessarine::Platform::Gpu::CompileEffectFromMemory(text.data(), text.size(), "UnknownShader", nullptr, nullptr, "fx_5_0",
                                               0, &inPlace, &errors),
                  Tessarine::Platform::Gpu::S_OK)
            << errors;
        EXPECT_EQ(std::vector<uint8_t>(permutation->m_shader->GetCompiledEffect(),
                                       permutation->m_shader->GetCompiledEffect() +
                                           permutation->m_shader->GetCompiledEffectSize()),
                  inPlace);
        ASSERT_NE(shader->GetPermutation(cached), nullptr);
        EXPECT_EQ(cache->m_filesRead, read + 1);
    }
    // The key never requested is not counted as a miss, but its compile,
    // begun, is stored as the compiles are finished (the device's close):
    // a later start finds it and does not compile it again beside its
    // warm-up. (A compile no worker has begun yet is dropped at the close:
    // the waiting ones are run here first, so that a busy machine's workers
    // do not decide what is stored.)
    while (Tessarine::Platform::Gpu::RunWaitingEffectCompile()) {
    }
    D3D11::ShaderCache::FinishBackgroundCompiles();
    EXPECT_EQ(cache->m_misses, missed + 1);
    EXPECT_EQ(cache->m_filesWritten, written + 2);
    EXPECT_EQ(CacheFiles().size(), 3u);
    EXPECT_EQ(NewShader()->StartPermutations({unused}), 0) << "found in the cache";
}

// An embedded effect whose compile a start offered before any node asked
// (the node-type table's road): the effect's creation takes that compile,
// which is the only one, misses the cache once and writes its file; with
// the file there, or the name unknown, nothing is offered.
TEST_F(ShaderCacheGpuTest, AnEmbeddedEffectStartedAheadIsTakenByItsCreation)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    D3D11::ShaderCache* cache = D3D11::ShaderCache::GetInstance();
    ASSERT_NE(cache, nullptr);
    const char* const name = "PlasmaGeneratorShader.fx";
    EXPECT_FALSE(Fwd::BaseShader::StartEmbeddedCompile("NoSuchEffect.fx"));
    const uint32_t missed = cache->m_misses, written = cache->m_filesWritten;
    auto started = [] {
        const Gpu::EffectCompileCounts counts = Gpu::GetEffectCompileCounts();
        return counts.done + counts.running + counts.waiting;
    };
    const uint32_t before = started();
    ASSERT_TRUE(Fwd::BaseShader::StartEmbeddedCompile(name));
    EXPECT_FALSE(Fwd::BaseShader::StartEmbeddedCompile(name)) << "offered already";
    EXPECT_EQ(cache->m_misses, missed) << "an offer counts nothing";
    {
        Tessarine::Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded(name);
        ASSERT_TRUE(effect);
        EXPECT_NE(effect->GetTechnique(0), nullptr) << effect->GetErrors();
    }
    EXPECT_EQ(started(), before + 1) << "the creation took the offered compile";
    EXPECT_EQ(cache->m_misses, missed + 1);
    EXPECT_EQ(cache->m_filesWritten, written + 1);
    EXPECT_FALSE(Fwd::BaseShader::StartEmbeddedCompile(name)) << "cached";
}

} // namespace
