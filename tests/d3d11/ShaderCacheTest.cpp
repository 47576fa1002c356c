// The shader cache every effect compiles through: its file form, the key
// of an effect, where its folder is, the order of a start's first
// dispatches kept beside the build's effects, and an embedded effect that
// compiles once and is made from its file in the next run, compiles in the
// background that finish as compiles in place, and processes that miss one
// text at once compiling it once.
#include "ShaderTestSupport.h"

#include "d3d11/EffectDraw.h"
#include "d3d11/ShaderCache.h"
#include "platform/gpu/effects/EffectCompiler.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace TessTest;

namespace {

TEST(ShaderCacheTest, HashAndFileNameFollowTheTextUpToItsFirstZero)
{
    struct Case {
        std::string text;
        uint64_t hash;
    } cases[] = {
        {"", 0},
        {"abc", 0x47c3ec01db8517e0ull},
        {std::string("abc\0def", 7), 0x47c3ec01db8517e0ull},
    };
    for (const Case& c : cases) EXPECT_EQ(D3D11::ShaderCache::HashText(c.text.c_str()), c.hash) << c.text;
    EXPECT_EQ(D3D11::ShaderCache::FileName(0x47c3ec01db8517e0ull), "shader_47c3ec01db8517e0.scache");
    EXPECT_EQ(D3D11::ShaderCache::FileName(0x1a), "shader_1a.scache");
    // The file's check hash sees the whole text, so texts equal up to a
    // zero byte are told apart.
    EXPECT_NE(D3D11::ShaderCache::CheckHash(std::string("abc\0def", 7)),
              D3D11::ShaderCache::CheckHash(std::string("abc\0deg", 7)));
}

TEST(ShaderCacheTest, AFileDecodesOnlyForTheTextItWasMadeFrom)
{
    const std::string text = "float4 main() : SV_Target { return 1; }";
    const uint8_t blob[] = {'T', 'F', 'X', 'B', 1, 0, 0, 0, 9, 9};
    const std::vector<uint8_t> file = D3D11::ShaderCache::EncodeFile(text, blob, sizeof(blob));
    std::vector<uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(D3D11::ShaderCache::DecodeFile(file.data(), file.size(), text, bytes, reason)) << reason;
    EXPECT_EQ(bytes, std::vector<uint8_t>(blob, blob + sizeof(blob)));

    std::string sameLength = text;
    sameLength[5] = 'X';
    std::vector<uint8_t> foreign = {'D', 'X', 'B', 'C', 1, 2, 3, 4};
    std::vector<uint8_t> grown = file;
    grown.push_back(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string text;
    } cases[] = {
        {"another text of the same length", file, sameLength},
        {"a longer text", file, text + " "},
        {"truncated data", std::vector<uint8_t>(file.begin(), file.end() - 1), text},
        {"truncated header", std::vector<uint8_t>(file.begin(), file.begin() + 20), text},
        {"bytes after the data", grown, text},
        {"Direct3D bytecode", foreign, text},
        {"empty", {}, text},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(D3D11::ShaderCache::DecodeFile(c.file.data(), c.file.size(), c.text, bytes, reason)) << c.what;
        EXPECT_TRUE(bytes.empty()) << c.what;
    }
}

TEST(ShaderCacheTest, TheFolderIsTheSettingElseTheUsersCacheFolder)
{
    struct Case {
        const char* setting;
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/srv/cache", "/x", "/h", "/srv/cache"},
        {"", "/x", "/h", ""},
        {"0", "/x", "/h", ""},
        {"off", "/x", "/h", ""},
        {"OFF", "/x", "/h", ""},
        {nullptr, "/x", "/h", "/x/tessarine/shaders"},
        // A relative XDG_CACHE_HOME is not valid: the home's default wins.
        {nullptr, "relative", "/h", "/h/.cache/tessarine/shaders"},
        {nullptr, "", "/h", "/h/.cache/tessarine/shaders"},
        {nullptr, nullptr, "/h", "/h/.cache/tessarine/shaders"},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D3D11::ShaderCache::ChooseFolder(c.setting, c.xdg, c.home), c.folder)
            << (c.setting ? c.setting : "(no setting)") << " " << (c.xdg ? c.xdg : "(no XDG)");

    // The engine's render device takes its folder from the environment.
    ScopedEnv home("HOME", "/home/someone");
    ScopedEnv xdg("XDG_CACHE_HOME", "/var/cache/someone");
    {
        ScopedEnv setting(D3D11::ShaderCache::kEnvironmentVariable, nullptr);
        EXPECT_EQ(D3D11::ShaderCache::FolderFromEnvironment(), "/var/cache/someone/tessarine/shaders");
        D3D11::RenderDevice device;
        EXPECT_EQ(device.GetShaderCacheFolder(), "/var/cache/someone/tessarine/shaders");
    }
    {
        ScopedEnv setting(D3D11::ShaderCache::kEnvironmentVariable, "off");
        D3D11::RenderDevice device;
        EXPECT_EQ(device.GetShaderCacheFolder(), "");
    }
    ScopedEnv setting(D3D11::ShaderCache::kEnvironmentVariable, "/build/shader-cache");
    EXPECT_EQ(D3D11::ShaderCache::FolderFromEnvironment(), "/build/shader-cache");
}

TEST(ShaderCacheTest, TheBuildsTranslatedEffectsAreLookedUpBesideTheProgramUnlessASettingNamesAFolder)
{
    struct Case {
        const char* setting;
        const char* programFolder;
        const char* folder;
    } cases[] = {
        {nullptr, "/opt/tessarine/lib", "/opt/tessarine/lib/effects"},
        {"/srv/effects", "/opt/tessarine/lib", "/srv/effects"},
        {"off", "/opt/tessarine/lib", ""},
        {"0", "/opt/tessarine/lib", ""},
        {"", "/opt/tessarine/lib", ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D3D11::ShaderCache::ChooseShippedFolder(c.setting, c.programFolder), c.folder)
            << (c.setting ? c.setting : "(no setting)") << " " << c.programFolder;
}

TEST(ShaderCacheTest, AStartsFirstDispatchesAreWrittenBesideItsCopyAndReadMergedFromTheBuildsFolder)
{
    using Tessarine::Platform::Gpu::DispatchRecord;
    TempFolder folder;
    const std::string version = D3D11::ShaderCache::VersionFolderName();
    ScopedEnv shipped(D3D11::ShaderCache::kShippedVariable, folder.Disk("shipped").c_str());
    ScopedEnv copy(D3D11::ShaderCache::kCopyVariable, folder.Disk("copy").c_str());
    {
        D3D11::ShaderCache cache;
        cache.WriteFirstDispatches({{0x11, ""}, {0xfedcba9876543210ull, "t2:de1,8058"}}, "llvmpipe; 4.5 Mesa");
        std::error_code error;
        const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
        EXPECT_EQ(folder.Read("copy/" + version + "/first-dispatches-" + program + ".txt"),
                  "driver llvmpipe; 4.5 Mesa\n0000000000000011\nfedcba9876543210 t2:de1,8058\n");
    }
    // The build's two starts, a damaged file read up to its first bad line,
    // a file of another driver whose bindings are dropped, and a file of
    // another name left alone: each hash at its earliest place, the places
    // in turn, each with the bindings of its earliest place that has any.
    folder.Write("shipped/" + version + "/first-dispatches-tessarine-demo.txt",
                 "driver D\n0000000000000011\n0000000000000022 t0:a\n");
    folder.Write("shipped/" + version + "/first-dispatches-tessarine-showcase.txt",
                 "driver D\n0000000000000033\n0000000000000011 t1:b\n0000000000000022 t2:c\n0000000000000044\n");
    folder.Write("shipped/" + version + "/first-dispatches-damaged.txt",
                 "driver D\n0000000000000005 i3:d\nzz t0:e\n0000000000000066\n");
    folder.Write("shipped/" + version + "/first-dispatches-other-driver.txt", "driver E\n0000000000000033 t4:f\n");
    folder.Write("shipped/" + version + "/other.txt", "0000000000000077\n");
    {
        D3D11::ShaderCache cache;
        EXPECT_EQ(cache.ReadFirstDispatches("D"), (std::vector<DispatchRecord>{{0x05, "i3:d"},
                                                                               {0x11, "t1:b"},
                                                                               {0x33, ""},
                                                                               {0x22, "t0:a"},
                                                                               {0x44, ""}}));
        // Another driver than every file's: the places alone.
        EXPECT_EQ(cache.ReadFirstDispatches("F"),
                  (std::vector<DispatchRecord>{{0x05, ""}, {0x11, ""}, {0x33, ""}, {0x22, ""}, {0x44, ""}}));
    }
    ScopedEnv none(D3D11::ShaderCache::kShippedVariable, "off");
    D3D11::ShaderCache cache;
    EXPECT_TRUE(cache.ReadFirstDispatches("D").empty());
}

TEST(ShaderCacheTest, TextsAStartNeverBoundAreReadFromFilesOfTheDriverUnlessAFileNamesThemUsed)
{
    // A line "<hash> n": a text the start linked and never bound. They come
    // after the first uses, by their hashes; those of another driver's
    // file, and one another file names as used (a compute program's first
    // dispatch), are not among them, and none takes a place among the uses.
    using Tessarine::Platform::Gpu::DispatchRecord;
    TempFolder folder;
    const std::string version = D3D11::ShaderCache::VersionFolderName();
    ScopedEnv shipped(D3D11::ShaderCache::kShippedVariable, folder.Disk("shipped").c_str());
    ScopedEnv copy(D3D11::ShaderCache::kCopyVariable, folder.Disk("copy").c_str());
    {
        D3D11::ShaderCache cache;
        cache.WriteFirstDispatches({{0x11, ""}, {0x0a, DispatchRecord::kUnbound}}, "D");
        std::error_code error;
        const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
        EXPECT_EQ(folder.Read("copy/" + version + "/first-dispatches-" + program + ".txt"),
                  "driver D\n0000000000000011\n000000000000000a n\n");
    }
    folder.Write("shipped/" + version + "/first-dispatches-a.txt",
                 "driver D\n0000000000000011\n00000000000000c3 n\n0000000000000022 n\n00000000000000b2 n\n");
    folder.Write("shipped/" + version + "/first-dispatches-b.txt",
                 "driver D\n0000000000000022\n0000000000000033 t1:b\n00000000000000a1 n\n");
    folder.Write("shipped/" + version + "/first-dispatches-c.txt", "driver E\n00000000000000d4 n\n");
    D3D11::ShaderCache cache;
    EXPECT_EQ(cache.ReadFirstDispatches("D"), (std::vector<DispatchRecord>{{0x11, ""},
                                                                           {0x22, ""},
                                                                           {0x33, "t1:b"},
                                                                           {0xa1, DispatchRecord::kUnbound},
                                                                           {0xb2, DispatchRecord::kUnbound},
                                                                           {0xc3, DispatchRecord::kUnbound}}));
    EXPECT_EQ(cache.ReadFirstDispatches("E"),
              (std::vector<DispatchRecord>{{0x11, ""}, {0x22, ""}, {0x33, ""}, {0xd4, DispatchRecord::kUnbound}}));
}

TEST(ShaderCacheTest, CompileFlagsArePartOfTheKey)
{
    const std::string text = "technique11 T { pass P { } }\n";
    EXPECT_EQ(D3D11::ShaderCache::KeyText(text.data(), text.size(), 0), text);
    const std::string flagged = D3D11::ShaderCache::KeyText(text.data(), text.size(), 0x800);
    EXPECT_NE(flagged, text);
    EXPECT_NE(D3D11::ShaderCache::HashText(flagged.c_str()), D3D11::ShaderCache::HashText(text.c_str()));
    EXPECT_NE(D3D11::ShaderCache::KeyText(text.data(), text.size(), 0x801), flagged);
}

class EffectCacheGpuTest : public ShaderGpuFixture {
protected:
    void SetUp() override
    {
        ShaderGpuFixture::SetUp();
        UseFolder();
    }
    // The cache's folder, two levels below the temporary folder that do not
    // exist yet.
    void UseFolder() { m_device->SetShaderCacheFolder(m_folder.Engine("deeper\\cache")); }
    std::vector<std::string> CacheFiles() const
    {
        std::vector<std::string> paths;
        std::error_code ignored;
        const std::string folder = m_folder.Disk(std::string("deeper/cache/") + D3D11::ShaderCache::VersionFolderName());
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            paths.push_back(entry.path().string());
        return paths;
    }

    TempFolder m_folder;
};

TEST_F(EffectCacheGpuTest, AnEmbeddedEffectCompilesOnceAndIsMadeFromItsFileInTheNextRun)
{
    size_t techniques = 0;
    {
        Ref<D3D11::Shader> first(new D3D11::Shader());
        ASSERT_TRUE(D3D11::CreateEmbeddedEffect(first, "test", "DrawTexturedQuad.fx")) << first->GetErrors();
        EXPECT_FALSE(first->IsFromShaderCache());
        techniques = first->GetTechniqueCount();
        // Within the run a second shader of the effect takes the memory entry.
        Ref<D3D11::Shader> twin(new D3D11::Shader());
        ASSERT_TRUE(D3D11::CreateEmbeddedEffect(twin, "test", "DrawTexturedQuad.fx"));
        EXPECT_TRUE(twin->IsFromShaderCache());
        EXPECT_EQ(twin->GetTechniqueCount(), techniques);
    }
    const std::vector<std::string> files = CacheFiles();
    ASSERT_EQ(files.size(), 1u) << "the folder and its parents were made";
    std::ifstream in(files[0], std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), D3D11::ShaderCache::kFileHeaderSize);

    // A new run: a new render device (whose own effects come from the
    // suite's folder) and the test's folder again, which drops every memory
    // entry.
    ASSERT_TRUE(RemakeDevice());
    m_device->SetFeatureLevel(Gpu::FEATURE_LEVEL_11_0);
    UseFolder();
    D3D11::ShaderCache* cache = D3D11::ShaderCache::GetInstance();
    ASSERT_NE(cache, nullptr);
    const uint32_t read = cache->m_filesRead, missed = cache->m_misses;
    LogCapture log;
    Ref<D3D11::Shader> again(new D3D11::Shader());
    ASSERT_TRUE(D3D11::CreateEmbeddedEffect(again, "test", "DrawTexturedQuad.fx"));
    EXPECT_TRUE(again->IsFromShaderCache());
    EXPECT_EQ(cache->m_filesRead, read + 1);
    EXPECT_EQ(cache->m_misses, missed);
    EXPECT_EQ(log.Output().find("Miss Hash"), std::string::npos);
    EXPECT_EQ(again->GetTechniqueCount(), techniques);
    const std::vector<uint8_t> payload(file.begin() + D3D11::ShaderCache::kFileHeaderSize, file.end());
    EXPECT_EQ(std::vector<uint8_t>(again->GetCompiledEffect(), again->GetCompiledEffect() + again->GetCompiledEffectSize()),
              payload);
    EXPECT_EQ(CacheFiles().size(), 1u);
}

TEST_F(EffectCacheGpuTest, BackgroundCompilesFinishAtFirstUseAsCompilesInPlace)
{
    const std::string good = ReadTestEffect("tinted-map.fx"), broken = ReadTestEffect("undefined-name.fx");
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(broken.empty());
    auto background = [](const std::string& text) {
        Ref<D3D11::Shader> shader(new D3D11::Shader());
        shader->SetCompileInBackground(true);
        EXPECT_TRUE(shader->CreateFromSource("bg.fx", text.c_str(), text.size(), nullptr, nullptr, 0));
        return shader;
    };
    D3D11::ShaderCache* cache = D3D11::ShaderCache::GetInstance();
    ASSERT_NE(cache, nullptr);

    // Nothing is written or made until the first use.
    LogCapture log;
    const uint32_t written = cache->m_filesWritten;
    Ref<D3D11::Shader> made = background(good);
    EXPECT_TRUE(made->IsCompiling());
    EXPECT_EQ(cache->m_filesWritten, written);
    EXPECT_EQ(made->GetParamByName("Tint") != nullptr, true);
    EXPECT_FALSE(made->IsCompiling());
    EXPECT_FALSE(made->IsFromShaderCache());
    EXPECT_EQ(made->GetTechniqueCount(), 1u);
    EXPECT_EQ(cache->m_filesWritten, written + 1);
    std::vector<uint8_t> inPlace;
    std::string errors;
    const std::string& text = made->GetPreprocessedSource();
    ASSERT_EQ(Gpu::CompileEffectFromMemory(text.data(), text.size(), "bg.fx", nullptr, nullptr, "fx_5_0", 0, &inPlace,
                                           &errors),
              Gpu::S_OK)
        << errors;
    EXPECT_EQ(std::vector<uint8_t>(made->GetCompiledEffect(), made->GetCompiledEffect() + made->GetCompiledEffectSize()),
              inPlace);
    // The next shader of the text takes the entry the join stored.
    Ref<D3D11::Shader> twin = background(good);
    EXPECT_FALSE(twin->IsCompiling());
    EXPECT_TRUE(twin->IsFromShaderCache());

    // A broken effect: the same messages and record as in place, at its
    // first use, and no effect.
    Ref<D3D11::Shader> plain(new D3D11::Shader());
    EXPECT_FALSE(plain->CreateFromSource("bg.fx", broken.c_str(), broken.size(), nullptr, nullptr, 0));
    ASSERT_NE(plain->GetErrors().find("undefinedThing"), std::string::npos) << plain->GetErrors();
    log.Clear();
    Ref<D3D11::Shader> failed = background(broken);
    EXPECT_EQ(CountMessage(log, "Shader.Create: \n" + plain->GetErrors()), 0u);
    EXPECT_EQ(failed->GetEffect(), nullptr);
    EXPECT_EQ(failed->GetErrors(), plain->GetErrors());
    EXPECT_EQ(CountMessage(log, "Shader.Create: \n" + plain->GetErrors()), 1u);
    EXPECT_EQ(failed->GetTechniqueCount(), 0u);
    EXPECT_EQ(failed->BeginPass(0), false);

    // A shader that goes before its first use still leaves its cache file.
    const std::string other = ReadTestEffect("count-then-dispatch.fx");
    ASSERT_FALSE(other.empty());
    const uint32_t before = cache->m_filesWritten;
    background(other).Reset();
    EXPECT_EQ(cache->m_filesWritten, before + 1);
}

TEST_F(EffectCacheGpuTest, ShadersOfOneTextMadeBeforeEitherIsUsedCompileItOnce)
{
    const std::string text = ReadTestEffect("tinted-map.fx");
    ASSERT_FALSE(text.empty());
    D3D11::ShaderCache* cache = D3D11::ShaderCache::GetInstance();
    ASSERT_NE(cache, nullptr);
    auto make = [&](bool background) {
        Ref<D3D11::Shader> shader(new D3D11::Shader());
        shader->SetCompileInBackground(background);
        EXPECT_TRUE(shader->CreateFromSource("twin.fx", text.c_str(), text.size(), nullptr, nullptr, 0));
        return shader;
    };
    const uint32_t missed = cache->m_misses, written = cache->m_filesWritten;
    // Two in the background, then one in place, all before any is used;
    // the first shader is finished last and the second goes unused.
    Ref<D3D11::Shader> first = make(true);
    Ref<D3D11::Shader> second = make(true);
    EXPECT_TRUE(second->IsCompiling());
    Ref<D3D11::Shader> inPlace = make(false);
    EXPECT_FALSE(inPlace->IsCompiling());
    EXPECT_FALSE(inPlace->IsFromShaderCache());
    second.Reset();
    EXPECT_EQ(first->GetTechniqueCount(), 1u);
    EXPECT_NE(first->GetParamByName("Tint"), nullptr);
    EXPECT_EQ(inPlace->GetTechniqueCount(), 1u);
    EXPECT_EQ(cache->m_misses, missed + 1);
    EXPECT_EQ(cache->m_filesWritten, written + 1);
    EXPECT_EQ(CacheFiles().size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(first->GetCompiledEffect(), first->GetCompiledEffect() + first->GetCompiledEffectSize()),
              std::vector<uint8_t>(inPlace->GetCompiledEffect(),
                                   inPlace->GetCompiledEffect() + inPlace->GetCompiledEffectSize()));
    // Once stored, the text is read from memory.
    EXPECT_TRUE(make(true)->IsFromShaderCache());
    EXPECT_EQ(cache->m_misses, missed + 1);
}

// Another process compiling a text: holds its lock file as a second open
// file of its own would (flock locks belong to the open file, so a lock
// taken here is another process's to the cache), and lets go after a pause,
// first writing the file it compiled when it has one.
class OtherCompiler {
public:
    explicit OtherCompiler(std::string lockPath) : m_lockPath(std::move(lockPath))
    {
        std::filesystem::create_directories(std::filesystem::path(m_lockPath).parent_path());
        m_fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~OtherCompiler()
    {
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    // After the pause: copies the file (if any) to its place, then removes
    // the lock file and lets go, as the cache does.
    void FinishLater(const std::string& compiled, const std::string& target)
    {
        m_thread = std::thread([this, compiled, target] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!compiled.empty()) {
                std::filesystem::copy_file(compiled, target + ".other.tmp");
                std::filesystem::rename(target + ".other.tmp", target);
            }
            ::unlink(m_lockPath.c_str());
            ::close(m_fd);
            m_fd = -1;
        });
    }

private:
    std::string m_lockPath;
    int m_fd = -1;
    std::thread m_thread;
};

TEST_F(EffectCacheGpuTest, AMissWaitsForAnotherProcessCompilingTheTextAndTakesItsFile)
{
    const std::string text = ReadTestEffect("tinted-map.fx");
    ASSERT_FALSE(text.empty());
    D3D11::ShaderCache* cache = D3D11::ShaderCache::GetInstance();
    ASSERT_NE(cache, nullptr);
    auto make = [&] {
        Ref<D3D11::Shader> shader(new D3D11::Shader());
        EXPECT_TRUE(shader->CreateFromSource("waits.fx", text.c_str(), text.size(), nullptr, nullptr, 0))
            << shader->GetErrors();
        return shader;
    };
    // The effect's file as the other process makes it: compiled into a
    // folder of its own first.
    m_device->SetShaderCacheFolder(m_folder.Engine("first"));
    const std::vector<uint8_t> compiled = [&] {
        Ref<D3D11::Shader> shader = make();
        return std::vector<uint8_t>(shader->GetCompiledEffect(), shader->GetCompiledEffect() + shader->GetCompiledEffectSize());
    }();
    const std::string version = D3D11::ShaderCache::VersionFolderName();
    auto filesOf = [&](const std::string& folder) {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Disk(folder + "/" + version)))
            paths.push_back(entry.path().string());
        return paths;
    };
    const std::vector<std::string> firstFiles = filesOf("first");
    ASSERT_EQ(firstFiles.size(), 1u);
    const std::string name = std::filesystem::path(firstFiles[0]).filename().string();

    struct Case {
        const char* what;
        bool otherWritesTheFile;
    } cases[] = {{"the other's file is read", true}, {"the other gave up: compiled here", false}};
    for (const Case& c : cases) {
        // A folder of its own for each case: no memory entry carries over.
        const std::string folder = c.otherWritesTheFile ? "read" : "compiled";
        m_device->SetShaderCacheFolder(m_folder.Engine(folder));
        const std::string target = m_folder.Disk(folder + "/" + version + "/" + name);
        const uint32_t missed = cache->m_misses, waited = cache->m_claimsWaited, read = cache->m_filesRead;
        OtherCompiler other(target + ".lock");
        other.FinishLater(c.otherWritesTheFile ? firstFiles[0] : std::string(), target);
        Ref<D3D11::Shader> shader = make();
        EXPECT_EQ(cache->m_claimsWaited, waited + 1) << c.what;
        EXPECT_EQ(shader->IsFromShaderCache(), c.otherWritesTheFile) << c.what;
        EXPECT_EQ(cache->m_filesRead, read + (c.otherWritesTheFile ? 1 : 0)) << c.what;
        EXPECT_EQ(cache->m_misses, missed + (c.otherWritesTheFile ? 0 : 1)) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(shader->GetCompiledEffect(),
                                       shader->GetCompiledEffect() + shader->GetCompiledEffectSize()),
                  compiled)
            << c.what;
        EXPECT_EQ(shader->GetTechniqueCount(), 1u) << c.what;
        // Whoever compiled it, the folder holds the one file and no lock.
        EXPECT_EQ(filesOf(folder), std::vector<std::string>{target}) << c.what;
    }
}

TEST_F(EffectCacheGpuTest, AProcessHoldingACompileLockDoesNotWaitForAnothersAndLetsGoOfItsOwn)
{
    D3D11::ShaderCache* cache = D3D11::ShaderCache::GetInstance();
    ASSERT_NE(cache, nullptr);
    // Two effects' texts, which the cache only keys by.
    const std::string mine = ReadTestEffect("tinted-map.fx"), theirs = ReadTestEffect("count-then-dispatch.fx");
    const std::string folder = m_folder.Disk("deeper/cache/" + std::string(D3D11::ShaderCache::VersionFolderName()));
    auto lockOf = [&](const std::string& text) {
        return folder + "/" + D3D11::ShaderCache::FileName(D3D11::ShaderCache::HashText(text.c_str())) + ".lock";
    };
    // A miss takes the compile lock of its text until the compile ends.
    EXPECT_EQ(cache->Find(mine), nullptr);
    EXPECT_TRUE(std::filesystem::exists(lockOf(mine)));
    {
        // Another process compiles a second text and would hold it for
        // longer than any test runs: this process, holding a lock, must not
        // wait (the other might be waiting for this one's text).
        OtherCompiler other(lockOf(theirs));
        const uint32_t waited = cache->m_claimsWaited, missed = cache->m_misses;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(cache->Find(theirs), nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(cache->m_claimsWaited, waited);
        EXPECT_EQ(cache->m_misses, missed + 1);
        // Giving up on a text whose lock it never took leaves the other's.
        cache->EndCompile(theirs);
        EXPECT_TRUE(std::filesystem::exists(lockOf(theirs)));
    }
    // A compile that made nothing lets go as well, and takes its lock file.
    cache->EndCompile(mine);
    EXPECT_FALSE(std::filesystem::exists(lockOf(mine)));
    const int fd = ::open(lockOf(mine).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock was let go";
    ::close(fd);
}

} // namespace
