// The bridge against the authoring programs' own OBJ exports of the scenes in
// the corpus' fbx-ufbx folder (the folder setting TESS_CORPUS_DIR; skipped
// with a message when it is absent). Its files pair by name:
//   NAME_VVVV_ascii.fbx, NAME_VVVV_binary.fbx   the scene in FBX version VVVV
//                                               (a file NAME_VVVV_C_TAKE.fbx
//                                               is the scene NAME_TAKE);
//   NAME.obj                                    the program's OBJ export of
//                                               it at rest;
//   NAME_FRAME.obj                              at that frame of the first
//                                               take, frames counted at the
//                                               scene's frame rate from the
//                                               time line's zero.
// Every FBX file of a scene with a twin is read through FBXFile::Load (as the
// player's "FBX Scene" reads it, triangulated) and posed: each node's local
// matrix at rest (the rest transforms) or at the take's frame nearest the
// twin's time, skinned points the weighted mean of each point times its
// cluster's bind matrix and its bone's global matrix (as the engine's skin
// does), the others times their node's global matrix. The points the
// triangles use, in world space, must be the twin's points its faces use, one
// for one: each of ours within the tolerance of a twin point and each twin
// point within it of one of ours, the tolerance 1e-4 of the larger box
// extent plus 1e-4 (the OBJ writers round to six decimals; Maya's evaluation
// and ours part by a few float steps). Neither side turns axes or units: the
// writers export the OBJ in the scene's own axes and units, which the FBX
// files keep (where a writer does not, as Blender's and Revit's, the table
// says so).
// Then the files of one scene must agree with each other: every file against
// the scene's first (by name), at rest and at each twin's frame, by the
// same rule.
//
// Every difference is a row of tests/data/fbx/corpus-peer-differences.txt
// (FBX file, what it is compared with: the twin's file name or the other FBX
// file, the kind of difference, the reason; tab-separated): a difference
// without a row fails, and so does a row whose difference no longer occurs,
// so that the list says what stands today. The kinds: "unread" (the bridge
// refuses the file), "points" (a side has points the other lacks: different
// geometry), "far" (the same geometry, points beyond the tolerance). With
// TESS_CORPUS_PEER_WRITE=<path> the test writes the rows it finds to <path>
// (reasons kept from the table, "?" for a new row) and fails on none.
//
// The corpus' damaged FBX and OBJ files (fuzz/, obj_fuzz/) take the same
// road: each is read, or refused with the library's reason, through
// FBXFile::Load. The suite reads a seeded sample; DISABLED_EveryDamagedFile
// reads them all (label "damage", run under the checkers by `make test
// SAN=1`).

#include "BridgeFixtures.h"

#include "support/LogCapture.h"
#include "support/ObjTwinPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace
{

using namespace FBXBridgeTest;

const std::string kCorpusTable = "tests/data/fbx/corpus-peer-differences.txt";

std::string CorpusFolder() { return TessTest::CorpusDir() + "/fbx-ufbx"; }

using Point = TessTest::TwinPoint;

// ---- the corpus' scenes ----

struct CorpusTwin
{
    std::string file;
    int frame = -1; // -1: at rest
};

struct CorpusScene
{
    std::string name;
    std::vector<std::string> files; // FBX, sorted
    std::vector<CorpusTwin> twins;  // sorted by frame
};

std::vector<CorpusScene> CorpusScenes(const std::string& folder)
{
    static const std::regex fbxName(R"((.*)_([0-9]+)_(ascii|binary)(_([a-z]+))?\.fbx)");
    static const std::regex objName(R"((.*?)(_([0-9]+))?\.obj)");
    std::map<std::string, CorpusScene> scenes;
    std::vector<std::string> objs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        std::smatch match;
        if (std::regex_match(name, match, fbxName)) {
            const std::string scene = match[1].str() + (match[5].matched ? "_" + match[5].str() : "");
            scenes[scene].name = scene;
            scenes[scene].files.push_back(name);
        } else if (entry.path().extension() == ".obj") {
            objs.push_back(name);
        }
    }
    for (const std::string& obj : objs) {
        const std::string stem = obj.substr(0, obj.size() - 4);
        if (const auto found = scenes.find(stem); found != scenes.end()) {
            found->second.twins.push_back({obj, -1});
            continue;
        }
        const size_t cut = stem.rfind('_');
        if (cut == std::string::npos || cut + 1 >= stem.size()) continue;
        const std::string frame = stem.substr(cut + 1);
        if (frame.find_first_not_of("0123456789") != std::string::npos) continue;
        if (const auto found = scenes.find(stem.substr(0, cut)); found != scenes.end())
            found->second.twins.push_back({obj, std::stoi(frame)});
    }
    std::vector<CorpusScene> out;
    for (auto& [name, scene] : scenes) {
        if (scene.twins.empty()) continue;
        std::sort(scene.files.begin(), scene.files.end());
        std::sort(scene.twins.begin(), scene.twins.end(),
                  [](const CorpusTwin& a, const CorpusTwin& b) { return a.frame < b.frame; });
        out.push_back(std::move(scene));
    }
    return out;
}

// ---- ours ----

Point Apply(const Affine& a, const float* p)
{
    const double* g = a.m;
    return {p[0] * g[0] + p[1] * g[4] + p[2] * g[8] + g[12], p[0] * g[1] + p[1] * g[5] + p[2] * g[9] + g[13],
            p[0] * g[2] + p[1] * g[6] + p[2] * g[10] + g[14]};
}

// The world-space points the triangles of every mesh node use.
std::vector<Point> OurPoints(const Bridge::FBXFile& file, int64_t frame)
{
    const auto globals = NodeGlobals(file, frame);
    std::vector<Point> out;
    for (const auto& node : file.GetNodes()) {
        const Bridge::MeshRecord* mesh = node->GetMeshRecord();
        if (node->Kind() != Bridge::kNodeMesh || !mesh) continue;
        const size_t count = std::min(size_t(std::max(mesh->pointCount, 0)), mesh->points.size() / 3);
        // Each point's weighted sum of its clusters' moves, and its weight.
        std::vector<Point> sums(mesh->clusters.empty() ? 0 : count, Point{0, 0, 0});
        std::vector<double> weights(sums.size(), 0.0);
        for (const Bridge::SkinCluster& cluster : mesh->clusters) {
            const auto bone = globals.find(cluster.link);
            if (bone == globals.end()) continue;
            const Affine move = Then(FromMatrix44(cluster.bindMatrix), bone->second);
            for (size_t e = 0; e < std::min(cluster.indices.size(), cluster.weights.size()); ++e) {
                const int32_t i = cluster.indices[e];
                const float w = cluster.weights[e];
                if (!(w > 0.0f) || i < 0 || size_t(i) >= count) continue;
                const Point p = Apply(move, &mesh->points[size_t(i) * 3]);
                for (int k = 0; k < 3; ++k) sums[size_t(i)][k] += w * p[k];
                weights[size_t(i)] += w;
            }
        }
        const Affine& global = globals.at(node.get());
        std::vector<bool> used(count, false);
        for (int32_t index : mesh->cornerIndices)
            if (index >= 0 && size_t(index) < count) used[size_t(index)] = true;
        for (size_t i = 0; i < count; ++i) {
            if (!used[i]) continue;
            if (i < weights.size() && weights[i] > 0.0)
                out.push_back({sums[i][0] / weights[i], sums[i][1] / weights[i], sums[i][2] / weights[i]});
            else
                out.push_back(Apply(global, &mesh->points[i * 3]));
        }
    }
    return out;
}

// The frame of take 0 at the twin's frame (at the file's frame rate): the
// take's frame 0 lies at its start. A twin's frame lies on the time line,
// but one before the take's start counts from that start (the twins of a
// game exporter's clip, a take of frames 20 to 40 whose twin at frame 7
// shows its frame 27).
int64_t TakeFrame(const Bridge::FBXFile& file, int frame)
{
    if (frame < 0 || file.GetTakeNames().empty()) return -1;
    const int64_t start = std::llround(file.GetTakeStarts()[0] * file.GetFrameRate());
    return frame < start ? frame : frame - start;
}

// ---- matching ----

struct Comparison
{
    std::string kind; // empty when they agree
    double farthest = 0.0;
    double tolerance = 0.0;
};

// Ours against theirs: the same geometry (as many distinct points, each of
// each side near one of the other's) within the tolerance.
Comparison Compare(const std::vector<Point>& ours, const std::vector<Point>& theirs)
{
    Comparison c;
    c.tolerance = 1e-4 * std::max(TessTest::PointsExtent(ours), TessTest::PointsExtent(theirs)) + 1e-4;
    if (ours.empty() != theirs.empty()) {
        c.kind = "points";
        c.farthest = INFINITY;
        return c;
    }
    // A far point: beyond a hundred times the tolerance the geometry differs;
    // within it the points are where the other's are, not as near as they
    // should be.
    c.farthest = std::max(TessTest::FarthestFromNearest(ours, theirs, 100 * c.tolerance),
                          TessTest::FarthestFromNearest(theirs, ours, 100 * c.tolerance));
    if (c.farthest > 100 * c.tolerance) c.kind = "points";
    else if (c.farthest > c.tolerance) c.kind = "far";
    return c;
}

// ---- the table ----

struct CorpusRow
{
    std::string file;
    std::string against;
    std::string kind;
    std::string reason;
};

std::vector<CorpusRow> ReadCorpusTable(const std::string& path)
{
    std::vector<CorpusRow> rows;
    for (const std::vector<std::string>& fields : ReadTableFields(path)) {
        if (fields.size() != 4) {
            ADD_FAILURE() << path << ": not four tab-separated fields: " << ::testing::PrintToString(fields);
            continue;
        }
        rows.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return rows;
}

struct Finding
{
    CorpusRow row;
    std::string detail;
};

// The writing program of a corpus file: its name's first word without the
// program's version ("max2009_blob_..." is 3ds Max's).
std::string CorpusWriter(const std::string& name)
{
    std::string writer = name.substr(0, name.find('_'));
    while (!writer.empty() && std::isdigit(static_cast<unsigned char>(writer.back()))) writer.pop_back();
    return writer;
}

// Every file of the scene against its twins and the scene's first file.
void CompareScene(const std::string& folder, const CorpusScene& scene, std::vector<Finding>& findings,
                  std::map<std::string, int>& agreeing)
{
    // The first file's points at rest and at each twin's frame, for the others.
    std::map<int, std::vector<Point>> first;
    bool firstRead = false;
    for (const std::string& name : scene.files) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadBytes(folder + "/" + name);
        TessTest::LogCapture log(true);
        Bridge::FBXFile file;
        if (!file.LoadFromMemory(name, bytes.data(), int64_t(bytes.size()), true)) {
            for (const CorpusTwin& twin : scene.twins)
                findings.push_back({{name, twin.file, "unread", ""}, file.GetRefusal()});
            continue;
        }
        bool all = true;
        std::map<int, std::vector<Point>> posed;
        for (const CorpusTwin& twin : scene.twins) {
            const std::vector<Point> ours = OurPoints(file, TakeFrame(file, twin.frame));
            const Comparison c = Compare(ours, TessTest::ObjFacePoints(folder + "/" + twin.file));
            if (!c.kind.empty()) {
                all = false;
                char detail[160];
                std::snprintf(detail, sizeof detail, "%zu points, farthest %.6g, tolerance %.3g", ours.size(),
                              c.farthest, c.tolerance);
                findings.push_back({{name, twin.file, c.kind, ""}, detail});
            }
            posed[twin.frame] = ours;
        }
        if (name == scene.files.front()) {
            first = posed;
            firstRead = true;
        } else if (firstRead) {
            std::string kind;
            for (const auto& [frame, points] : posed) {
                const Comparison c = Compare(points, first[frame]);
                if (c.kind == "points" || (kind.empty() && !c.kind.empty())) kind = c.kind;
            }
            if (!kind.empty()) findings.push_back({{name, scene.files.front(), kind, ""}, ""});
        }
        if (all) {
            static const std::regex version(R"(_([0-9]+)_(ascii|binary))");
            std::smatch match;
            std::regex_search(name, match, version);
            ++agreeing[CorpusWriter(name) + " " + match[1].str()];
        }
    }
}

TEST(FbxCorpusPeer, ScenesAgreeWithTheirObjTwinsAndWithEachOther)
{
    const std::string folder = CorpusFolder();
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the corpus folder " << folder << " is absent (the CMake setting TESS_CORPUS_DIR)";
    const std::vector<CorpusScene> scenes = CorpusScenes(folder);
    ASSERT_FALSE(scenes.empty()) << folder << " holds no scene with an OBJ twin";

    std::vector<Finding> findings;
    std::map<std::string, int> agreeing, files;
    for (const CorpusScene& scene : scenes) {
        CompareScene(folder, scene, findings, agreeing);
        for (const std::string& name : scene.files) {
            static const std::regex version(R"(_([0-9]+)_(ascii|binary))");
            std::smatch match;
            std::regex_search(name, match, version);
            ++files[CorpusWriter(name) + " " + match[1].str()];
        }
    }

    const std::string tablePath = TessTest::SourceDir() + "/" + kCorpusTable;
    const std::vector<CorpusRow> table = ReadCorpusTable(tablePath);
    auto same = [](const CorpusRow& a, const CorpusRow& b) { return a.file == b.file && a.against == b.against; };

    // The table of what agrees, by writer and version: files whose every twin agrees.
    std::printf("files agreeing with all their twins, by writer and version:\n");
    for (const auto& [key, count] : files) std::printf("  %-24s %d of %d\n", key.c_str(), agreeing[key], count);

    if (const char* write = std::getenv("TESS_CORPUS_PEER_WRITE"); write && *write) {
        std::ofstream out(write);
        for (const Finding& f : findings) {
            std::string reason = "?";
            for (const CorpusRow& row : table)
                if (same(row, f.row)) reason = row.reason;
            out << f.row.file << '\t' << f.row.against << '\t' << f.row.kind << '\t' << reason << '\t' << f.detail
                << '\n';
        }
        return;
    }
    for (const Finding& f : findings) {
        const auto row = std::find_if(table.begin(), table.end(), [&](const CorpusRow& r) { return same(r, f.row); });
        if (row == table.end())
            ADD_FAILURE() << f.row.file << " against " << f.row.against << ": " << f.row.kind << " (" << f.detail
                          << "), with no row in " << kCorpusTable;
        else
            EXPECT_EQ(row->kind, f.row.kind) << f.row.file << " against " << f.row.against << " (" << f.detail
                                             << "): the table's row says another kind";
    }
    for (const CorpusRow& row : table) {
        const bool found = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) { return same(row, f.row); });
        EXPECT_TRUE(found) << row.file << " against " << row.against << " agrees now: its row in " << kCorpusTable
                           << " (" << row.reason << ") goes";
    }
}

// The damaged files of the folder (a seeded sample of `sample`, all when 0)
// through the bridge: each read, or refused with a reason.
void ReadDamagedThroughTheBridge(const std::string& folder, size_t sample)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusFolder() + "/" + folder))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << folder;
    if (sample > 0 && files.size() > sample) {
        std::mt19937 random(1);
        std::shuffle(files.begin(), files.end(), random);
        files.resize(sample);
    }
    int read = 0, refused = 0;
    for (const std::string& path : files) {
        if (std::getenv("TESS_DAMAGE_TRACE")) std::fprintf(stderr, "%s\n", path.c_str());
        const std::string bytes = ReadBytes(path);
        TessTest::LogCapture log(true);
        Bridge::FBXFile file;
        const std::string name = std::filesystem::path(path).filename().string();
        if (file.LoadFromMemory(name, bytes.data(), int64_t(bytes.size()), true)) {
            ++read;
        } else {
            ++refused;
            EXPECT_FALSE(file.GetRefusal().empty()) << path;
        }
    }
    std::printf("%s through the bridge: %d read, %d refused\n", folder.c_str(), read, refused);
}

TEST(FbxCorpusPeer, SampledDamagedFilesAreReadOrRefusedThroughTheBridge)
{
    if (!std::filesystem::is_directory(CorpusFolder()))
        GTEST_SKIP() << "the corpus folder " << CorpusFolder() << " is absent (the CMake setting TESS_CORPUS_DIR)";
    for (const char* folder : {"fuzz", "obj_fuzz"}) ReadDamagedThroughTheBridge(folder, 16);
}

TEST(FbxCorpusPeer, DISABLED_EveryDamagedFile)
{
    if (!std::filesystem::is_directory(CorpusFolder()))
        GTEST_SKIP() << "the corpus folder " << CorpusFolder() << " is absent (the CMake setting TESS_CORPUS_DIR)";
    for (const char* folder : {"fuzz", "obj_fuzz"}) ReadDamagedThroughTheBridge(folder, 0);
}

} // namespace
