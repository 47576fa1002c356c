// Every model fixture of tests/data in a format the library reads, damaged on
// purpose and read through the importer: cut at every record, chunk, element
// or line boundary and at a few other offsets; each length and count field
// set in turn to 0, 1, its largest value and past the end of the file; a byte
// of each record header flipped; and each of the load's reallocations failed
// in turn (the library's allocations never fail by design: they stop the
// process). Every case must end read, or refused with a reason that says
// where (a byte, line, chunk or record, in the status's place record), within a few times what the sound
// file takes in memory and without crashing or hanging.
//
// The suite runs a seeded sample of the cases (TESS_DAMAGE_SEED, 1 by
// default); DISABLED_EveryCase runs them all, under the ctest label "damage"
// (`make test SAN=1` runs it, with the address and leak checkers).
//
// The damaged files of the corpus (fbx-ufbx's fuzz/, obj_fuzz/, mtl_fuzz/
// and cache_fuzz/, made by a fuzzer from real files; the folder setting
// TESS_CORPUS_DIR, skipped when absent) are read the same way, each as it is:
// FBX and OBJ files through the importer, an MTL file as the library of a
// one-triangle OBJ, a Maya cache description or data file beside the sound
// other half of its cache (caches/sine_mxsf_regular) through the cache, every
// channel read at every sample. The suite reads a seeded sample of each
// folder; DISABLED_EveryCorpusFile reads them all (label "damage", one entry
// per folder).
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/dxf/FbxFileReaderDxf.h"
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/obj/FbxFileReaderObj.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/FbxMemoryStream.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// ---- The heap the loads take ----
// Every block of the test program is counted (operator new here, the
// library's own heap through its handlers below), so that a load's peak is
// known: the bytes live above what was live when it started.

namespace DamageHeap {
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

inline void Took(void* block)
{
    if (!block) return;
    const int64_t live = gLive.fetch_add(int64_t(malloc_usable_size(block))) + int64_t(malloc_usable_size(block));
    int64_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {}
}
inline void Gave(void* block)
{
    if (block) gLive.fetch_sub(int64_t(malloc_usable_size(block)));
}
inline void* Allocate(size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    Took(block);
    return block;
}
} // namespace DamageHeap

void* operator new(size_t size) { return DamageHeap::Allocate(size); }
void* operator new[](size_t size) { return DamageHeap::Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    void* block = std::malloc(size ? size : 1);
    DamageHeap::Took(block);
    return block;
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    void* block = std::malloc(size ? size : 1);
    DamageHeap::Took(block);
    return block;
}
void operator delete(void* block) noexcept
{
    DamageHeap::Gave(block);
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    DamageHeap::Gave(block);
    std::free(block);
}
void operator delete(void* block, size_t) noexcept
{
    DamageHeap::Gave(block);
    std::free(block);
}
void operator delete[](void* block, size_t) noexcept
{
    DamageHeap::Gave(block);
    std::free(block);
}

namespace {

using namespace Tessarine::fbx;

// ---- The library's heap, counted, with one reallocation failed on demand ----

std::atomic<int64_t> gReallocations{0};
std::atomic<int64_t> gFailReallocation{0}; // the n-th from 1 fails; 0 none

void* DamageAllocate(size_t size)
{
    void* block = std::malloc(size);
    DamageHeap::Took(block);
    return block;
}
void* DamageAllocateZeroed(size_t count, size_t size)
{
    void* block = std::calloc(count, size);
    DamageHeap::Took(block);
    return block;
}
void* DamageReallocate(void* block, size_t size)
{
    const int64_t n = ++gReallocations;
    if (n == gFailReallocation.load()) return nullptr;
    const int64_t before = block ? int64_t(malloc_usable_size(block)) : 0;
    void* moved = std::realloc(block, size);
    if (!moved) return nullptr;
    DamageHeap::gLive.fetch_sub(before);
    DamageHeap::Took(moved);
    return moved;
}
void DamageRelease(void* block)
{
    DamageHeap::Gave(block);
    std::free(block);
}

// ---- Fixtures ----

struct DamageFixture {
    std::string path; // below tests/data
    std::string extension;
    std::string bytes;
};

std::string DamageLower(std::string text)
{
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every file below tests/data whose extension names a reader of the library. AMC motions are left out: they are
// read only after their ASF skeleton (a lone one is refused by design, with no place to name).
const std::vector<DamageFixture>& DamageFixtures()
{
    static const std::vector<DamageFixture> fixtures = [] {
        std::vector<DamageFixture> out;
        FbxManager* manager = FbxManager::Create();
        const FbxFormatRegistry* registry = manager->GetFormatRegistry();
        const std::filesystem::path root = TessTest::TestDataDir();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::string extension = DamageLower(entry.path().extension().string());
            if (extension.size() < 2 || extension == ".amc" || extension == ".txt" || extension == ".xml") continue;
            extension.erase(0, 1);
            if (registry->FindReaderByExtension(extension.c_str()) < 0) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            out.push_back({std::filesystem::relative(entry.path(), root).string(), extension, bytes.str()});
        }
        manager->Destroy();
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        return out;
    }();
    return fixtures;
}

// ---- Loads ----

struct DamageOutcome {
    bool read = false;
    int32_t code = 0;
    std::string message;
    bool placed = false; // the status's place record says where
    int64_t peak = 0; // bytes above the start
    double seconds = 0.0;
};

// One read through the importer, as the engine's bridge does it: the reader the extension names, a stream in
// memory that knows its file's name. failReallocation: the n-th reallocation of the load fails (0: none).
// mtl: the bytes of an MTL file the OBJ's "mtllib" names (as fuzz.mtl), handed to the OBJ reader.
DamageOutcome DamageLoad(FbxManager* manager, const std::string& name, const std::string& extension,
                         const std::string& bytes, int64_t failReallocation, int64_t* reallocations = nullptr,
                         const std::string* mtl = nullptr)
{
    DamageOutcome outcome;
    const auto started = std::chrono::steady_clock::now();
    FbxScene* scene = FbxScene::Create(manager, "Damaged");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    const int reader = manager->GetFormatRegistry()->FindReaderByExtension(extension.c_str());
    TessTest::FbxNamedMemoryStream stream(bytes, name);

    MemSetAllocateHandler(DamageAllocate);
    MemSetAllocateZeroedHandler(DamageAllocateZeroed);
    MemSetReallocateHandler(DamageReallocate);
    MemSetReleaseHandler(DamageRelease);
    gReallocations = 0;
    gFailReallocation = failReallocation;
    const int64_t base = DamageHeap::gLive.load();
    DamageHeap::gPeak = base;

    const bool opened = importer->OpenStream(&stream, nullptr, reader, nullptr);
    // ezdxf's blocks.dxf doubles its block insertions forty times: bounded lower, as the DXF tests do, its loads
    // take milliseconds rather than seconds.
    if (auto* dxf = opened ? dynamic_cast<FbxFileReaderDxf*>(importer->Reader()) : nullptr)
        dxf->SetInsertLimits(3000, int64_t(1) << 30);
    if (auto* obj = opened && mtl ? dynamic_cast<FbxFileReaderObj*>(importer->Reader()) : nullptr)
        obj->AddMaterialLibraryMemory("fuzz.mtl", mtl->data(), mtl->size());
    outcome.read = opened && importer->ImportInto(scene);
    outcome.code = importer->GetStatus().GetCode();
    outcome.message = importer->GetStatus().GetMessage();
    outcome.placed = !importer->GetStatus().GetPlace().Where().empty();
    outcome.peak = DamageHeap::gPeak.load() - base;
    if (reallocations) *reallocations = gReallocations.load();
    gFailReallocation = 0;

    importer->Destroy();
    scene->Destroy(true);
    MemSetAllocateHandler(MemGetDefaultAllocateHandler());
    MemSetAllocateZeroedHandler(MemGetDefaultAllocateZeroedHandler());
    MemSetReallocateHandler(MemGetDefaultReallocateHandler());
    MemSetReleaseHandler(MemGetDefaultReleaseHandler());
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return outcome;
}

// A reason that says where: a byte, a line, a chunk, a record or an element path.
bool DamageLocated(const std::string& message)
{
    static const std::regex place(R"((byte|line) [0-9]|chunk 0x[0-9A-F]{4}|record "|/COLLADA)");
    return std::regex_search(message, place);
}

// ---- Cases ----

struct DamageCase {
    std::string what;
    std::function<void(std::string&)> damage; // null: fail the n-th reallocation instead
    int64_t failReallocation = 0;
};

uint32_t DamageLoad32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
uint16_t DamageLoad16(const std::string& bytes, size_t at)
{
    uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

// A field of `width` bytes (1, 2, 4 or 8, little-endian) at `at`: set to 0, 1, its largest value and to the
// file's size plus one (past the end).
void DamageFieldCases(std::vector<DamageCase>& cases, const std::string& label, size_t at, int width, uint64_t size)
{
    const uint64_t largest = width >= 8 ? UINT64_MAX : (uint64_t(1) << (8 * width)) - 1;
    const struct {
        const char* name;
        uint64_t value;
    } values[] = {{"0", 0}, {"1", 1}, {"max", largest}, {"past the end", std::min(size + 1, largest)}};
    for (const auto& v : values) {
        cases.push_back({label + " = " + v.name, [at, width, value = v.value](std::string& f) {
                             if (at + size_t(width) <= f.size()) std::memcpy(f.data() + at, &value, size_t(width));
                         }});
    }
}

void DamageCut(std::vector<DamageCase>& cases, size_t at)
{
    cases.push_back({"cut at byte " + std::to_string(at), [at](std::string& f) { f.resize(std::min(at, f.size())); }});
}

void DamageFlip(std::vector<DamageCase>& cases, const std::string& label, size_t at)
{
    cases.push_back({label + " flipped at byte " + std::to_string(at), [at](std::string& f) {
                         if (at < f.size()) f[at] = char(~f[at]);
                     }});
}

// The binary FBX container: every record's header (end offset, value count, value bytes, name length) and each
// array's count, encoding and stored size, each text's length; cuts at every record's start, values and end.
void DamageFbxBinary(const std::string& f, std::vector<DamageCase>& cases)
{
    uint32_t version = 0;
    std::memcpy(&version, f.data() + 23, 4);
    const bool wide = version >= 7500;
    const size_t header = wide ? 25 : 13;
    const int w = wide ? 8 : 4;
    std::function<void(size_t, size_t, int)> walk = [&](size_t pos, size_t end, int depth) {
        while (pos + header <= end && depth < 64) {
            uint64_t endOffset = 0, count = 0, bytes = 0;
            std::memcpy(&endOffset, f.data() + pos, size_t(w));
            std::memcpy(&count, f.data() + pos + size_t(w), size_t(w));
            std::memcpy(&bytes, f.data() + pos + 2 * size_t(w), size_t(w));
            const uint8_t nameLength = uint8_t(f[pos + header - 1]);
            if (endOffset == 0) return; // the null record of the block
            if (endOffset <= pos || endOffset > end) return;
            const std::string name = f.substr(pos + header, nameLength);
            const std::string label = "record \"" + name + "\" at " + std::to_string(pos);
            DamageCut(cases, pos);
            DamageFieldCases(cases, label + " end offset", pos, w, f.size());
            DamageFieldCases(cases, label + " value count", pos + size_t(w), w, f.size());
            DamageFieldCases(cases, label + " value bytes", pos + 2 * size_t(w), w, f.size());
            DamageFieldCases(cases, label + " name length", pos + header - 1, 1, f.size());
            DamageFlip(cases, label + " header", pos + size_t(pos % header));
            size_t v = pos + header + nameLength;
            const size_t valuesEnd = std::min<size_t>(v + bytes, endOffset);
            DamageCut(cases, v);
            for (uint64_t n = 0; n < count && v < valuesEnd; ++n) {
                const char type = f[v];
                const size_t p = v + 1;
                if (std::strchr("bcilfd", type) && p + 12 <= valuesEnd) {
                    DamageFieldCases(cases, label + " array count", p, 4, f.size());
                    DamageFieldCases(cases, label + " array encoding", p + 4, 4, f.size());
                    DamageFieldCases(cases, label + " array stored size", p + 8, 4, f.size());
                    v = p + 12 + DamageLoad32(f, p + 8);
                } else if ((type == 'S' || type == 'R') && p + 4 <= valuesEnd) {
                    DamageFieldCases(cases, label + " text length", p, 4, f.size());
                    v = p + 4 + DamageLoad32(f, p);
                } else {
                    const int width = type == 'Y'                    ? 2
                                      : (type == 'C' || type == 'Z') ? 1
                                      : (type == 'I' || type == 'F') ? 4
                                                                     : 8;
                    v = p + size_t(width);
                }
            }
            if (valuesEnd < endOffset) walk(valuesEnd, endOffset, depth + 1);
            DamageCut(cases, endOffset);
            pos = endOffset;
        }
    };
    walk(27, f.size(), 0);
}

// 3DS chunks: a tag, a length, the data and the chunks below it (a chunk holds chunks when they fill it exactly,
// after a name for the named object). Cuts at every chunk's start and end, every length set, every tag flipped,
// and the counts that lead the point, face and texture-coordinate lists set.
void Damage3ds(const std::string& f, std::vector<DamageCase>& cases)
{
    const auto fills = [&](size_t pos, size_t end) {
        while (pos + 6 <= end) {
            const uint32_t length = DamageLoad32(f, pos + 2);
            if (length < 6 || pos + length > end) return false;
            pos += length;
        }
        return pos == end;
    };
    std::function<void(size_t, size_t, int)> walk = [&](size_t pos, size_t end, int depth) {
        while (pos + 6 <= end && depth < 64) {
            const uint16_t tag = DamageLoad16(f, pos);
            const uint32_t length = DamageLoad32(f, pos + 2);
            if (length < 6 || pos + length > end) return;
            char name[48];
            std::snprintf(name, sizeof name, "chunk 0x%04X at %zu", tag, pos);
            DamageCut(cases, pos);
            DamageFieldCases(cases, std::string(name) + " length", pos + 2, 4, f.size());
            DamageFlip(cases, std::string(name) + " tag", pos);
            size_t data = pos + 6;
            if (tag == 0x4000) {
                while (data < pos + length && f[data] != '\0') ++data;
                ++data;
            }
            if ((tag == 0x4110 || tag == 0x4120 || tag == 0x4140) && pos + 8 <= pos + length)
                DamageFieldCases(cases, std::string(name) + " count", pos + 6, 2, f.size());
            if (data < pos + length && fills(data, pos + length)) walk(data, pos + length, depth + 1);
            DamageCut(cases, pos + length);
            pos += length;
        }
    };
    walk(0, f.size(), 0);
}

// XML: a cut before every element's '<', the first letter of every start tag flipped, every count, stride and
// offset attribute set.
void DamageXml(const std::string& f, std::vector<DamageCase>& cases)
{
    for (size_t at = f.find('<'); at != std::string::npos; at = f.find('<', at + 1)) {
        DamageCut(cases, at);
        if (at + 1 < f.size() && std::isalpha(static_cast<unsigned char>(f[at + 1])))
            DamageFlip(cases, "element", at + 1);
    }
    static const std::regex counted(R"re(\b(count|stride|offset)="([0-9]+)")re");
    for (auto it = std::sregex_iterator(f.begin(), f.end(), counted); it != std::sregex_iterator(); ++it) {
        const size_t at = size_t(it->position(2));
        const size_t length = size_t(it->length(2));
        const std::string label = it->str(1) + " at " + std::to_string(at);
        for (const char* value : {"0", "1", "2147483647", "99999999999999999999"}) {
            cases.push_back({label + " = " + value,
                             [at, length, text = std::string(value)](std::string& d) { d.replace(at, length, text); }});
        }
    }
}

// Text formats: a cut at every line start, the first character of each line flipped (the keyword or field name
// of the record it starts), and the counts the formats declare set ("*N" arrays of ASCII FBX, BVH channels and
// frames, HTR, TRC and AOA header numbers, DXF vertex and face counts).
void DamageText(const std::string& f, std::vector<DamageCase>& cases)
{
    for (size_t at = 0; at < f.size(); at = f.find('\n', at) == std::string::npos ? f.size() : f.find('\n', at) + 1) {
        DamageCut(cases, at);
        if (at < f.size() && f[at] != '\n' && f[at] != '\r') DamageFlip(cases, "line", at);
    }
    static const std::regex counted(
            R"re((\*|CHANNELS |Frames: |NumSegments |NumFrames |NumMarkers\t|frames = |markers = |\n 7[0-4]\r?\n *|\n 9[0-9]\r?\n *)([0-9]+))re");
    for (auto it = std::sregex_iterator(f.begin(), f.end(), counted); it != std::sregex_iterator(); ++it) {
        const size_t at = size_t(it->position(2));
        const size_t length = size_t(it->length(2));
        const std::string label = "count at " + std::to_string(at);
        for (const char* value : {"0", "1", "2147483647", "99999999999999999999"}) {
            cases.push_back({label + " = " + value,
                             [at, length, text = std::string(value)](std::string& d) { d.replace(at, length, text); }});
        }
    }
}

// Other binary files (C3D, PC2, Alembic, zip): cuts at every 512-byte block and the header's words set.
void DamageBinary(const std::string& f, std::vector<DamageCase>& cases)
{
    for (size_t at = 512; at < f.size(); at += 512) DamageCut(cases, at);
    for (size_t at = 0; at + 4 <= std::min<size_t>(f.size(), 64); at += 4)
        DamageFieldCases(cases, "word at " + std::to_string(at), at, 4, f.size());
    for (size_t at = 0; at < std::min<size_t>(f.size(), 32); ++at) DamageFlip(cases, "header", at);
}

constexpr int64_t kDamageReallocations = 512;

std::vector<DamageCase> DamageCases(const DamageFixture& fixture, int64_t reallocations)
{
    std::vector<DamageCase> cases;
    const std::string& f = fixture.bytes;
    // A handful of other offsets.
    for (size_t at : {size_t(0), size_t(1), f.size() / 3, f.size() / 2, f.size() - std::min<size_t>(f.size(), 1)})
        DamageCut(cases, at);
    const bool binaryFbx = f.compare(0, 18, "Kaydara FBX Binary") == 0 && f.size() > 27;
    if (binaryFbx) DamageFbxBinary(f, cases);
    else if (fixture.extension == "3ds") Damage3ds(f, cases);
    else if (fixture.extension == "dae") DamageXml(f, cases);
    else if (fixture.extension == "c3d" || fixture.extension == "pc2" || fixture.extension == "abc"
             || fixture.extension == "zip" || fixture.extension == "mc")
        DamageBinary(f, cases);
    else DamageText(f, cases);
    // Each reallocation of the load failed in turn; of a load that makes more than kDamageReallocations, that many
    // spread evenly over them (each case is a whole load: thousands of them would take minutes per fixture).
    const int64_t step = reallocations > kDamageReallocations
                                 ? (reallocations + kDamageReallocations - 1) / kDamageReallocations
                                 : 1;
    for (int64_t n = 1; n <= reallocations; n += step)
        cases.push_back({"reallocation " + std::to_string(n) + " fails", nullptr, n});
    return cases;
}

struct DamageTally {
    int64_t cases = 0;
    int64_t refused = 0;
    int64_t read = 0;
};

// Runs the fixture's cases (all, or `sample` of them picked by the seed) and checks each.
void DamageRun(const DamageFixture& fixture, size_t sample, std::mt19937& random, DamageTally& tally)
{
    SCOPED_TRACE(fixture.path);
    int64_t reallocations = 0;
    const auto started = std::chrono::steady_clock::now();
    // One manager for the fixture's loads, each with its own settings, scene and importer.
    FbxManager* manager = FbxManager::Create();
    if (FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot")) manager->SetIOSettings(settings);
    const DamageOutcome clean = DamageLoad(manager, fixture.path, fixture.extension, fixture.bytes, 0, &reallocations);
    std::vector<DamageCase> cases = DamageCases(fixture, reallocations);
    if (sample > 0 && cases.size() > sample) {
        std::shuffle(cases.begin(), cases.end(), random);
        cases.resize(sample);
    }
    // A damaged copy may take twice what the sound file takes, plus what the scene of a file of its size can take
    // when the sound one is refused and a cut copy reads (about a hundred bytes of objects per byte of ASF
    // bones): what it must not do is allocate by a count its bytes cannot back.
    const int64_t bound = 2 * clean.peak + 128 * int64_t(fixture.bytes.size()) + (4 << 20);
    // TESS_DAMAGE_TRACE: each case is named before it runs (to find the one that stops the program).
    const bool trace = std::getenv("TESS_DAMAGE_TRACE") != nullptr;
    // TESS_DAMAGE_CASE: only the case of that name (as the failures name it).
    const char* only = std::getenv("TESS_DAMAGE_CASE");
    // TESS_DAMAGE_LEAKS (address-checked builds): the heap is searched for leaks after each case, and the first
    // case that leaves one is named (the checker's own report at exit names no case). Run it with
    // LSAN_OPTIONS=use_tls=1: the test framework keeps its traces in thread-local blocks, which the suite's
    // use_tls=0 would read as leaked. Each search takes milliseconds: a fixture's cases take minutes.
    [[maybe_unused]] bool leakCheck = std::getenv("TESS_DAMAGE_LEAKS") != nullptr;
    for (const DamageCase& c : cases) {
        if (only && c.what != only) continue;
        if (trace) std::fprintf(stderr, "%s: %s\n", fixture.path.c_str(), c.what.c_str());
        std::string bytes = fixture.bytes;
        if (c.damage) c.damage(bytes);
        const DamageOutcome got = DamageLoad(manager, fixture.path, fixture.extension, bytes, c.failReallocation);
        ++tally.cases;
        if (got.read) {
            ++tally.read;
        } else {
            ++tally.refused;
            EXPECT_NE(got.code, 0) << c.what;
            EXPECT_TRUE(DamageLocated(got.message)) << c.what << ": " << got.message;
            // And says it in the status's place record.
            EXPECT_TRUE(got.placed) << c.what << ": no place record: " << got.message;
        }
        EXPECT_LE(got.peak, bound) << c.what << ": " << got.peak << " bytes at the peak";
        EXPECT_LT(got.seconds, 5.0) << c.what;
#if defined(__SANITIZE_ADDRESS__)
        if (leakCheck && __lsan_do_recoverable_leak_check() != 0) {
            ADD_FAILURE() << c.what << ": leaves blocks no pointer reaches (the report above)";
            leakCheck = false;
        }
#endif
    }
    manager->Destroy();
    if (std::getenv("TESS_DAMAGE_VERBOSE"))
        std::printf("%s: %zu cases, %.3f s, %lld reallocations\n", fixture.path.c_str(), cases.size(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                    static_cast<long long>(reallocations));
}

int DamageSeed()
{
    const char* seed = std::getenv("TESS_DAMAGE_SEED");
    return seed && *seed ? std::atoi(seed) : 1;
}

void DamageReport(const char* run, const DamageTally& tally, size_t fixtures)
{
    std::printf("%s: %zu fixtures, %lld cases: %lld refused, %lld read (seed %d)\n", run, fixtures,
                static_cast<long long>(tally.cases), static_cast<long long>(tally.refused),
                static_cast<long long>(tally.read), DamageSeed());
}

// ---- The corpus' damaged files ----

const char* const kDamagedFolders[] = {"fuzz", "obj_fuzz", "mtl_fuzz", "cache_fuzz"};

std::string DamageCorpusFolder() { return TessTest::CorpusDir() + "/fbx-ufbx"; }

// Every file of the folder (below it), sorted.
std::vector<std::string> DamagedFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DamageCorpusFolder() + "/" + folder, error))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string DamageBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A Maya cache whose description or data file is the damaged one, the other half the sound cache's: opened and
// every channel read at each of its sample times (within a bound of reads).
DamageOutcome DamageCacheLoad(FbxManager* manager, const std::string& path)
{
    DamageOutcome outcome;
    const auto started = std::chrono::steady_clock::now();
    const std::string sound = DamageCorpusFolder() + "/caches/sine_mxsf_regular/";
    TessTest::TempFolder folder;
    const bool description = std::filesystem::path(path).extension() == ".xml";
    std::filesystem::copy_file(description ? path : sound + "cache.xml", folder.Disk("cache.xml"));
    std::filesystem::copy_file(description ? sound + "cache.mcx" : path, folder.Disk("cache.mcx"));
    const int64_t base = DamageHeap::gLive.load();
    DamageHeap::gPeak = base;
    FbxCache* cache = FbxCache::Create(manager, "damaged");
    cache->SetCacheFileName("", folder.Disk("cache.xml").c_str());
    cache->SetCacheFileFormat(FbxCache::eMayaCache);
    FbxErrorState status;
    outcome.read = cache->OpenFileForRead(&status);
    std::vector<float> values;
    for (int32_t channel = 0; outcome.read && channel < cache->GetChannelCount(); ++channel) {
        uint32_t samples = std::min<uint32_t>(cache->GetDataCount(channel), 4096);
        for (uint32_t s = 0; outcome.read && s < samples; ++s) {
            FbxTickTime time;
            uint32_t points = 0;
            if (!cache->GetDataTime(channel, s, time, &status) || !cache->GetChannelPointCount(channel, time, points, &status)) {
                outcome.read = false;
                break;
            }
            values.assign(size_t(std::min<uint32_t>(points, 1u << 20)) * 3, 0.0f);
            outcome.read = cache->ReadFloats(channel, time, values.data(), uint32_t(values.size() / 3), &status);
        }
    }
    if (!outcome.read) {
        outcome.code = status.GetCode();
        outcome.message = status.GetMessage();
    }
    cache->CloseFile();
    cache->Destroy();
    outcome.peak = DamageHeap::gPeak.load() - base;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return outcome;
}

struct CorpusDamageTally {
    int64_t read = 0;
    int64_t refused = 0;
    int64_t unlocated = 0; // refused with a record that names no place
};

// One damaged file of the corpus, read or refused with a record, within 10 s and a bound of memory.
void DamageCorpusFile(FbxManager* manager, const std::string& folder, const std::string& path, CorpusDamageTally& tally)
{
    const std::string name = std::filesystem::path(path).filename().string();
    if (std::getenv("TESS_DAMAGE_TRACE")) std::fprintf(stderr, "%s\n", path.c_str());
    const std::string bytes = DamageBytes(path);
    DamageOutcome got;
    if (folder == "cache_fuzz") {
        got = DamageCacheLoad(manager, path);
    } else if (folder == "mtl_fuzz") {
        static const std::string obj = "mtllib fuzz.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Material\nf 1 2 3\n";
        got = DamageLoad(manager, "fuzz.obj", "obj", obj, 0, nullptr, &bytes);
    } else {
        got = DamageLoad(manager, name, folder == "fuzz" ? "fbx" : "obj", bytes, 0);
    }
    if (got.read) {
        ++tally.read;
    } else {
        ++tally.refused;
        EXPECT_NE(got.code, 0) << path;
        EXPECT_FALSE(got.message.empty()) << path;
        if (!DamageLocated(got.message)) ++tally.unlocated;
    }
    if (std::getenv("TESS_DAMAGE_VERBOSE"))
        std::printf("%s: %s %.3f s %lld bytes: %s\n", path.c_str(), got.read ? "read" : "refused", got.seconds,
                    static_cast<long long>(got.peak), got.message.c_str());
    // What a file of a few tens of kilobytes may take: its scene, at most about a thousand bytes of objects per
    // byte, and a few buffers (a load that allocates by a count its bytes cannot back goes far past this).
    EXPECT_LE(got.peak, 1024 * int64_t(bytes.size()) + (64 << 20)) << path << ": " << got.peak << " bytes at the peak";
    EXPECT_LT(got.seconds, 10.0) << path;
}

// The folder's files (`sample` of them picked by the seed, all when 0).
void DamageCorpusFolderRun(const std::string& folder, size_t sample, std::mt19937& random)
{
    std::vector<std::string> files = DamagedFiles(folder);
    ASSERT_FALSE(files.empty()) << DamageCorpusFolder() << "/" << folder << " holds no file";
    if (sample > 0 && files.size() > sample) {
        std::shuffle(files.begin(), files.end(), random);
        files.resize(sample);
    }
    // TESS_DAMAGE_CORPUS_ONLY: the files whose path holds that text.
    const char* only = std::getenv("TESS_DAMAGE_CORPUS_ONLY");
    CorpusDamageTally tally;
    FbxManager* manager = FbxManager::Create();
    if (FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot")) manager->SetIOSettings(settings);
    for (const std::string& path : files)
        if (!only || path.find(only) != std::string::npos) DamageCorpusFile(manager, folder, path, tally);
    manager->Destroy();
    std::printf("%s: %lld read, %lld refused (%lld naming no place)\n", folder.c_str(),
                static_cast<long long>(tally.read), static_cast<long long>(tally.refused),
                static_cast<long long>(tally.unlocated));
}

TEST(FbxImporterDamage, SampledCorpusFiles)
{
    if (!std::filesystem::is_directory(DamageCorpusFolder()))
        GTEST_SKIP() << "the corpus folder " << DamageCorpusFolder() << " is absent (the CMake setting TESS_CORPUS_DIR)";
    std::mt19937 random(static_cast<uint32_t>(DamageSeed()));
    for (const char* folder : kDamagedFolders) DamageCorpusFolderRun(folder, 8, random);
}

// TESS_DAMAGE_CORPUS: the one folder to read (all four without it).
TEST(FbxImporterDamage, DISABLED_EveryCorpusFile)
{
    if (!std::filesystem::is_directory(DamageCorpusFolder()))
        GTEST_SKIP() << "the corpus folder " << DamageCorpusFolder() << " is absent (the CMake setting TESS_CORPUS_DIR)";
    std::mt19937 random(static_cast<uint32_t>(DamageSeed()));
    const char* only = std::getenv("TESS_DAMAGE_CORPUS");
    for (const char* folder : kDamagedFolders)
        if (!only || std::string(only) == folder) DamageCorpusFolderRun(folder, 0, random);
}

TEST(FbxImporterDamage, FixturesAreFound)
{
    // The fixtures of every format family are there to damage.
    std::vector<std::string> extensions;
    for (const DamageFixture& fixture : DamageFixtures()) extensions.push_back(fixture.extension);
    for (const char* extension : {"fbx", "dae", "3ds", "obj", "dxf", "bvh", "c3d", "abc", "htr", "trc"})
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), extension), extensions.end()) << extension;
}

TEST(FbxImporterDamage, SampledCasesOfEveryFixture)
{
    std::mt19937 random(static_cast<uint32_t>(DamageSeed()));
    DamageTally tally;
    // TESS_DAMAGE_SAMPLE: cases per fixture (3 by default).
    const char* sample = std::getenv("TESS_DAMAGE_SAMPLE");
    const size_t perFixture = sample && std::atoi(sample) > 0 ? size_t(std::atoi(sample)) : 3;
    for (const DamageFixture& fixture : DamageFixtures()) DamageRun(fixture, perFixture, random, tally);
    DamageReport("sample", tally, DamageFixtures().size());
}

TEST(FbxImporterDamage, DISABLED_EveryCase)
{
    std::mt19937 random(static_cast<uint32_t>(DamageSeed()));
    DamageTally tally;
    // TESS_DAMAGE_ONLY: the fixtures whose path holds that text (all without it).
    const char* only = std::getenv("TESS_DAMAGE_ONLY");
    for (const DamageFixture& fixture : DamageFixtures())
        if (!only || fixture.path.find(only) != std::string::npos) DamageRun(fixture, 0, random, tally);
    DamageReport("every case", tally, DamageFixtures().size());
}

} // namespace
