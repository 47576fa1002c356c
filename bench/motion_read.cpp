// Motion-capture reading:
//   - a BVH of 60 joints (a chain; the root with six channels, the others with three) and 100,000 frames, written
//     once outside the timing, read by our importer (FbxImporter, "bvh") and by assimp's BVH importer
//     (Assimp::Importer, no post-processing) in the same process (aim: within 2x of assimp);
//   - a C3D of 200 markers and 65,535 frames, the most a C3D header's 16-bit frame numbers can count (integer form, DEC layout, as our writer makes it), written once by
//     our C3D writer, read by our importer (FbxImporter, "c3d"), by the C3D marker file alone (header, names and
//     every frame) and by a plain decode of the same bytes (a loop over the frame words, scaled) (aim: within 3x
//     of the plain decode).
// A section whose reader is not registered yet prints "not available" and is skipped.
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxC3dFile.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

constexpr int kJoints = 60;
constexpr int kFrames = 100000;
constexpr int kMarkers = 200;
// Frame numbers of a C3D header are 16-bit: 0 to 65534 is the longest take it holds.
constexpr int kC3dFrames = 65535;

std::string TempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("tess_motion_" + std::to_string(::getpid()) + name)).string();
}

void AppendFixed(std::string& out, double v)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 4);
    out.append(buffer, r.ptr);
}

// A chain of kJoints joints; every frame moves the root and turns every joint a little.
const std::string& BvhFile()
{
    static const std::string path = [] {
        const std::string p = TempFile(".bvh");
        std::string text = "HIERARCHY\n";
        for (int j = 0; j < kJoints; ++j) {
            const std::string indent(static_cast<size_t>(j), '\t');
            text += indent + (j == 0 ? "ROOT" : "JOINT") + " Joint" + std::to_string(j) + "\n" + indent + "{\n";
            text += indent + "\tOFFSET 0.0 " + (j == 0 ? "0.0" : "2.5") + " 0.0\n";
            text += indent + (j == 0 ? "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                                     : "\tCHANNELS 3 Zrotation Xrotation Yrotation\n");
        }
        // Appended piece by piece: GCC 12 takes a temporary string of tabs
        // plus a literal for an overflow (-Warray-bounds).
        const std::string tabs(static_cast<size_t>(kJoints), '\t');
        for (const char* line : {"End Site\n", "{\n", "\tOFFSET 0.0 2.5 0.0\n", "}\n"}) {
            text += tabs;
            text += line;
        }
        for (int j = kJoints - 1; j >= 0; --j) text += std::string(static_cast<size_t>(j), '\t') + "}\n";
        text += "MOTION\nFrames: " + std::to_string(kFrames) + "\nFrame Time: 0.008333\n";
        std::ofstream out(p, std::ios::binary);
        out << text;
        std::string line;
        for (int f = 0; f < kFrames; ++f) {
            line.clear();
            const double t = f * 0.01;
            AppendFixed(line, std::sin(t) * 10.0);
            line += ' ';
            AppendFixed(line, 90.0 + std::cos(t));
            line += ' ';
            AppendFixed(line, t);
            for (int j = 0; j < kJoints; ++j)
                for (int c = 0; c < 3; ++c) {
                    line += ' ';
                    AppendFixed(line, std::sin(t + j * 0.1 + c) * 20.0);
                }
            line += '\n';
            out << line;
        }
        return p;
    }();
    return path;
}

// 200 markers on circles, one in ten occluded now and then, written by our C3D writer.
const std::string& C3dFile()
{
    static const std::string path = [] {
        const std::string p = TempFile(".c3d");
        FbxC3dFile out;
        std::vector<FbxText> names;
        for (int m = 0; m < kMarkers; ++m) names.emplace_back(("Marker" + std::to_string(m)).c_str());
        bool ok = out.Open(p.c_str(), "wb") && out.WriteHeader(kMarkers, FbxTickTime(), kC3dFrames, 120.0, 0.0) &&
                  out.WriteMarkerNames(names);
        std::vector<FbxVec4d> frame(kMarkers);
        for (int f = 0; f < kC3dFrames && ok; ++f) {
            for (int m = 0; m < kMarkers; ++m) {
                const double a = f * 0.01 + m;
                frame[static_cast<size_t>(m)] =
                    FbxVec4d(100.0 * std::cos(a), 50.0 + m * 0.5, 100.0 * std::sin(a), (f + m) % 97 == 0 ? 1.0 : 0.0);
            }
            ok = out.WriteFrame(frame.data(), kMarkers, FbxTickTime(), f + 1);
        }
        ok = ok && out.EndWrite();
        if (!out.Close() || !ok) std::fprintf(stderr, "motion_read: the C3D file could not be written\n");
        return p;
    }();
    return path;
}

void FileCounters(benchmark::State& state, const std::string& path)
{
    std::error_code error;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path, error)) / 1e6;
}

// Our importer through the reader registered for the extension; false (and "not available") when that reader is
// only described, not registered.
bool ImportWithOurs(benchmark::State& state, const char* extension, const std::string& path, int64_t& nodes)
{
    FbxInstallClassAllocators();
    FbxManager* manager = FbxManager::Create();
    const int format = manager->GetFormatRegistry()->FindReaderByExtension(extension);
    FbxFileReader* probe = format >= 0 ? manager->GetFormatRegistry()->CreateReader(manager, nullptr, format) : nullptr;
    delete probe;
    if (probe == nullptr) {
        std::printf("%s: not available\n", extension);
        state.SkipWithError("not available");
        manager->Destroy();
        return false;
    }
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    FbxScene* scene = FbxScene::Create(manager, "read");
    const bool ok = importer->OpenFile(path.c_str(), format, settings) && importer->ImportInto(scene);
    if (!ok) state.SkipWithError("our import failed");
    nodes = 0;
    std::vector<FbxNode*> stack{scene->GetRootNode()};
    while (!stack.empty()) {
        FbxNode* node = stack.back();
        stack.pop_back();
        ++nodes;
        for (int i = 0; i < node->GetChildCount(); ++i) stack.push_back(node->GetChild(i));
    }
    manager->Destroy();
    return ok;
}

void BM_BvhOurs(benchmark::State& state)
{
    const std::string& path = BvhFile();
    int64_t nodes = 0;
    for (auto _ : state)
        if (!ImportWithOurs(state, "bvh", path, nodes)) break;
    state.counters["nodes"] = static_cast<double>(nodes);
    FileCounters(state, path);
}

void BM_BvhAssimp(benchmark::State& state)
{
    const std::string& path = BvhFile();
    int64_t keys = 0;
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (!scene) {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        keys = 0;
        for (unsigned a = 0; a < scene->mNumAnimations; ++a)
            for (unsigned c = 0; c < scene->mAnimations[a]->mNumChannels; ++c)
                keys += scene->mAnimations[a]->mChannels[c]->mNumRotationKeys;
    }
    state.counters["rotation keys"] = static_cast<double>(keys);
    FileCounters(state, path);
}

void BM_C3dImport(benchmark::State& state)
{
    const std::string& path = C3dFile();
    int64_t nodes = 0;
    for (auto _ : state)
        if (!ImportWithOurs(state, "c3d", path, nodes)) break;
    state.counters["nodes"] = static_cast<double>(nodes);
    FileCounters(state, path);
}

// The C3D marker file alone: header, names and every frame through the block stream.
void BM_C3dFile(benchmark::State& state)
{
    const std::string& path = C3dFile();
    double sum = 0.0;
    for (auto _ : state) {
        FbxC3dFile file;
        int32_t markers = 0, frames = 0;
        FbxTickTime start, time;
        double rate = 0.0, unit = 0.0;
        std::vector<FbxText> names;
        if (!file.Open(path.c_str(), "rb") || !file.ReadHeader(markers, start, frames, rate, unit) ||
            !file.ReadMarkerNames(names, false)) {
            state.SkipWithError("the C3D file did not read");
            break;
        }
        int32_t counter = 0;
        FbxMarkerFrame frame;
        sum = 0.0;
        for (int32_t f = 0; f < frames; ++f) {
            frame.clear();
            if (!file.ReadFrame(frame, markers, time, counter, FbxTickTime(1), false)) {
                state.SkipWithError("a C3D frame did not read");
                break;
            }
            for (const FbxVec4d& v : frame) sum += v.x + v.y + v.z + v.w;
        }
    }
    benchmark::DoNotOptimize(sum);
    FileCounters(state, path);
}

// A plain decode of the same bytes: the whole file read, then every point's three words scaled and mapped to the
// scene's axes, and its occlusion bit taken.
void BM_C3dPlain(benchmark::State& state)
{
    const std::string& path = C3dFile();
    double sum = 0.0;
    for (auto _ : state) {
        std::vector<unsigned char> bytes(static_cast<size_t>(std::filesystem::file_size(path)));
        FILE* file = std::fopen(path.c_str(), "rb");
        const size_t got = file ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
        if (file) std::fclose(file);
        bytes.resize(got);
        if (bytes.size() < 512) {
            state.SkipWithError("no file");
            break;
        }
        const int points = bytes[2] | (bytes[3] << 8);
        const int first = bytes[6] | (bytes[7] << 8);
        const int last = bytes[8] | (bytes[9] << 8);
        const int dataStart = bytes[16] | (bytes[17] << 8);
        // The DEC scale real: halves exchanged, exponent two greater.
        const unsigned char s[4] = {bytes[14], static_cast<unsigned char>(bytes[15] - 1), bytes[12], bytes[13]};
        float scale;
        std::memcpy(&scale, s, 4);
        const double q = scale * 0.1;
        size_t at = static_cast<size_t>(dataStart - 1) * 512;
        sum = 0.0;
        for (int f = first; f <= last && at + static_cast<size_t>(points) * 8 <= bytes.size(); ++f) {
            for (int m = 0; m < points; ++m, at += 8) {
                const int16_t x = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
                const int16_t y = static_cast<int16_t>(bytes[at + 2] | (bytes[at + 3] << 8));
                const int16_t z = static_cast<int16_t>(bytes[at + 4] | (bytes[at + 5] << 8));
                const double w = (bytes[at + 7] & 0x80) ? 1.0 : 0.0;
                sum += -x * q + z * q + y * q + w;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    FileCounters(state, path);
}

} // namespace

BENCHMARK(BM_BvhOurs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BvhAssimp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_C3dImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_C3dFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_C3dPlain)->Unit(benchmark::kMillisecond)->Iterations(3);

static int RunSuite(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove(TempFile(".bvh"), error);
    std::filesystem::remove(TempFile(".c3d"), error);
    return 0;
}

TESS_BENCH_SUITE_MAIN(RunSuite);
