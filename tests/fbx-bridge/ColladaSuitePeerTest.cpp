// The bridge against assimp 5.2 on every document of the COLLADA conformance
// suite in the corpus (collada-cts/StandardDataSets below the folder setting
// TESS_CORPUS_DIR; skipped with a message when it is absent): each .dae and
// .zae document read through FBXFile::LoadFromMemory, triangulated, as the
// player's "FBX Scene" reads it, and by libassimp (aiProcess_Triangulate,
// no stand-in mesh of a file without one).
//
// Ours: read or refused (the refusal's reason), the triangles of every mesh
// node (a mesh two nodes draw counts twice), their world-space box at rest
// (each point the faces use times its node's global rest matrix), and the
// records the load logged. Theirs: read, the triangles of every node's
// meshes, their box through the node tree without the root's transform (it
// holds assimp's turn to Y up and its unit scale, which the bridge leaves to
// the scene's settings). Neither side skins: a skinned mesh's box is that of
// its points times its node's matrix. Boxes agree within 1e-3 of the larger
// extent (plus 1e-6).
//
// A finding is one of these kinds, at most one a document (the first that
// holds):
//   crash      the bridge's read dies or takes more than 30 s (no row
//              excuses it);
//   silent     ours draws nothing and says nothing: refused without a
//              reason, or read with no triangle and no record at the warning
//              level or above nor a "nothing to draw" one (whatever assimp
//              does);
//   unread     assimp reads triangles, ours refuses the document;
//   nothing    assimp reads triangles, ours reads none;
//   triangles  both draw, different numbers of triangles;
//   box        the same number of triangles in different boxes.
// Where assimp reads no triangle, ours is only checked for "silent".
//
// Every finding is a row of tests/data/collada/cts-peer-differences.txt
// (document below StandardDataSets, kind, reason; tab-separated, a fourth
// field of what was found is ignored): a finding without a row fails, and
// so does a row whose document now agrees or differs in another kind. With
// TESS_CTS_PEER_WRITE=<path> the test writes the rows of today's reading to
// <path> (reasons kept from the table, "?" for a new row, each with what
// was found and the first records ours logged) and fails on none, so that
// the table can be made again after a change to the reader.
//
// Both read in child processes (see ReaderChild); the summary printed at the
// end counts the documents read and agreeing, refused with a record, drawn
// empty with and without one.

#include "AssimpReading.h"

#include "support/LogCapture.h"

#include <assimp/postprocess.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace FBXBridgeTest;

const std::string kCtsTable = "tests/data/collada/cts-peer-differences.txt";

std::string CtsFolder() { return TessTest::CorpusDir() + "/collada-cts/StandardDataSets"; }

std::vector<std::string> CtsDocuments(const std::string& folder)
{
    std::vector<std::string> documents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension == ".dae" || extension == ".zae")
            documents.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(documents.begin(), documents.end());
    return documents;
}

struct CtsReading {
    bool read = false;
    std::string refusal;
    int64_t triangles = 0;
    Box box;
    std::vector<std::string> records; // warnings and errors, and "nothing to draw"
    bool crashed = false;             // the reader died on it, or took more than 30 s
};

CtsReading ReadOurs(const std::string& path)
{
    CtsReading ours;
    const std::string bytes = ReadBytes(path);
    TessTest::LogCapture log(true);
    Bridge::FBXFile file;
    ours.read = file.LoadFromMemory(std::filesystem::path(path).filename().string(), bytes.data(),
                                    int64_t(bytes.size()), true);
    ours.refusal = file.GetRefusal();
    for (const TessTest::LogRecord& record : log.Records())
        if (record.level >= Tessarine::Core::LogLevel::Warning
            || record.message.find("nothing to draw") != std::string::npos)
            ours.records.push_back(record.message);
    if (!ours.read) return ours;
    for (const auto& node : file.GetNodes()) {
        const Bridge::MeshRecord* mesh = node->GetMeshRecord();
        if (node->Kind() != Bridge::kNodeMesh || !mesh) continue;
        ours.triangles += std::count(mesh->polygonSizes.begin(), mesh->polygonSizes.end(), 3);
    }
    ours.box = OurBox(file, -1);
    return ours;
}

CtsReading ReadAssimp(const std::string& path)
{
    CtsReading theirs;
    AssimpScene scene(path, aiProcess_Triangulate);
    if (!scene.scene || !scene.scene->mRootNode) return theirs;
    theirs.read = true;
    WalkAssimpScene(scene.scene, true, {}, [&](const aiNode* node, const aiMatrix4x4&) {
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            const aiMesh* mesh = scene.scene->mMeshes[node->mMeshes[m]];
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) theirs.triangles += mesh->mFaces[f].mNumIndices == 3;
        }
    });
    theirs.box = AssimpBox(scene.scene, true, {});
    return theirs;
}

// Both readers read in child processes, each a share of the documents:
// assimp dies on a few of the suite's documents (an assertion on <skew>, a
// fault on a skin of four influences), and the bridge's loads run one at a
// time within a process. A child sends down a pipe, for each document, a
// line of ours and its records, then a line of assimp's. A child that dies
// (or takes more than 30 s on one document) leaves that reader of its
// document "crashed", and a new child takes the rest of its share.
struct ReaderChild {
    pid_t pid = -1;
    int fd = -1;
    std::vector<size_t> share;
    std::string text; // what it sent so far
};

// One line of text: tabs and line ends become spaces.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string ReadingLine(char reader, size_t i, const CtsReading& r)
{
    char line[400];
    std::snprintf(line, sizeof line, "%c %zu %d %lld %d %.17g %.17g %.17g %.17g %.17g %.17g %zu\n", reader, i,
                  int(r.read), static_cast<long long>(r.triangles), int(r.box.empty), r.box.lo[0], r.box.lo[1],
                  r.box.lo[2], r.box.hi[0], r.box.hi[1], r.box.hi[2], r.records.size());
    std::string text = line;
    if (reader == 'O') {
        text += OneLine(r.refusal) + "\n";
        for (const std::string& record : r.records) text += OneLine(record) + "\n";
    }
    return text;
}

ReaderChild StartReaderChild(const std::string& folder, const std::vector<std::string>& documents,
                             const std::vector<size_t>& share)
{
    ReaderChild child;
    child.share = share;
    int fds[2];
    if (pipe(fds) != 0) return child;
    std::fflush(nullptr);
    child.pid = fork();
    if (child.pid == 0) {
        close(fds[0]);
        // assimp's assertions print; the parent's output keeps to the summary.
        if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, 2);
        const auto send = [&](const std::string& text) {
            if (write(fds[1], text.data(), text.size()) != ssize_t(text.size())) _exit(1);
        };
        for (size_t i : share) {
            alarm(30);
            send(ReadingLine('O', i, ReadOurs(folder + "/" + documents[i])));
            send(ReadingLine('A', i, ReadAssimp(folder + "/" + documents[i])));
        }
        _exit(0);
    }
    close(fds[1]);
    child.fd = fds[0];
    return child;
}

struct Readings {
    std::vector<CtsReading> ours, theirs;
};

// Reads the children's pipes as they write (a child blocks on a full pipe).
Readings FinishReaderChildren(const std::string& folder, const std::vector<std::string>& documents,
                              std::vector<ReaderChild> children)
{
    Readings readings;
    readings.ours.resize(documents.size());
    readings.theirs.resize(documents.size());
    std::vector<int> got(documents.size(), 0); // 1: ours, 2: both
    while (!children.empty()) {
        std::vector<pollfd> polls;
        for (const ReaderChild& child : children) polls.push_back({child.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0) break;
        for (size_t c = polls.size(); c-- > 0;) {
            if (!(polls[c].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ReaderChild& child = children[c];
            char buffer[65536];
            const ssize_t n = read(child.fd, buffer, sizeof buffer);
            if (n > 0) {
                child.text.append(buffer, size_t(n));
                continue;
            }
            close(child.fd);
            waitpid(child.pid, nullptr, 0);
            std::istringstream lines(child.text);
            for (std::string line; std::getline(lines, line);) {
                std::istringstream in(line);
                char reader = 0;
                size_t i = 0, records = 0;
                int read = 0, empty = 1;
                long long triangles = 0;
                CtsReading r;
                if (!(in >> reader >> i >> read >> triangles >> empty) || i >= documents.size()) continue;
                for (int k = 0; k < 3; ++k) in >> r.box.lo[k];
                for (int k = 0; k < 3; ++k) in >> r.box.hi[k];
                in >> records;
                r.read = read != 0;
                r.triangles = triangles;
                r.box.empty = empty != 0;
                if (reader == 'O') {
                    std::getline(lines, r.refusal);
                    for (std::string record; records-- > 0 && std::getline(lines, record);) r.records.push_back(record);
                    readings.ours[i] = r;
                    got[i] = 1;
                } else {
                    readings.theirs[i] = r;
                    got[i] = 2;
                }
            }
            // The first document of the share not read by both is the one the child died on.
            const std::vector<size_t> share = std::move(child.share);
            children.erase(children.begin() + std::ptrdiff_t(c));
            const auto first = std::find_if(share.begin(), share.end(), [&](size_t i) { return got[i] < 2; });
            if (first == share.end()) continue;
            (got[*first] == 0 ? readings.ours : readings.theirs)[*first].crashed = true;
            got[*first] = 2;
            const std::vector<size_t> rest(first + 1, share.end());
            if (!rest.empty()) children.push_back(StartReaderChild(folder, documents, rest));
        }
    }
    return readings;
}

// The kind of the document's finding ("" when there is none).
std::string FindingKind(const CtsReading& ours, const CtsReading& theirs)
{
    if (ours.crashed) return "crash";
    if (!ours.read && ours.refusal.empty()) return "silent";
    if (ours.read && ours.triangles == 0 && ours.records.empty()) return "silent";
    if (!theirs.read || theirs.triangles == 0) return "";
    if (!ours.read) return "unread";
    if (ours.triangles == 0) return "nothing";
    if (ours.triangles != theirs.triangles) return "triangles";
    if (!BoxesAgree(ours.box, theirs.box)) return "box";
    return "";
}

std::string FindingDetail(const CtsReading& ours, const CtsReading& theirs)
{
    std::string detail = "ours ";
    detail += ours.read ? std::to_string(ours.triangles) + " triangles [" + BoxText(ours.box) + "]"
                        : "refused: " + ours.refusal;
    detail += "; assimp ";
    detail += theirs.crashed ? "dies"
              : theirs.read  ? std::to_string(theirs.triangles) + " triangles [" + BoxText(theirs.box) + "]"
                             : "refused";
    for (size_t i = 0; i < std::min<size_t>(ours.records.size(), 3); ++i) detail += " | " + ours.records[i];
    for (char& c : detail)
        if (c == '\t' || c == '\n') c = ' ';
    return detail;
}

struct CtsRow {
    std::string kind;
    std::string reason;
};

std::map<std::string, CtsRow> ReadCtsTable(const std::string& path)
{
    std::map<std::string, CtsRow> rows;
    for (const std::vector<std::string>& fields : ReadTableFields(path)) {
        if (fields.size() < 3 || fields.size() > 4) {
            ADD_FAILURE() << path << ": not three tab-separated fields: " << ::testing::PrintToString(fields);
            continue;
        }
        EXPECT_TRUE(rows.emplace(fields[0], CtsRow{fields[1], fields[2]}).second) << "two rows for " << fields[0];
    }
    return rows;
}

TEST(ColladaSuitePeer, EveryDocumentAsAssimpReadsItOrARowSaysWhy)
{
    const std::string folder = CtsFolder();
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the corpus folder " << folder << " is absent (the CMake setting TESS_CORPUS_DIR)";
    const std::vector<std::string> documents = CtsDocuments(folder);
    ASSERT_FALSE(documents.empty()) << folder << " holds no COLLADA document";

    std::vector<ReaderChild> children;
    std::vector<std::vector<size_t>> shares(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    for (size_t i = 0; i < documents.size(); ++i) shares[i % shares.size()].push_back(i);
    for (const std::vector<size_t>& share : shares) children.push_back(StartReaderChild(folder, documents, share));
    const Readings readings = FinishReaderChildren(folder, documents, std::move(children));
    const std::vector<CtsReading>& ours = readings.ours;
    const std::vector<CtsReading>& theirs = readings.theirs;

    const std::map<std::string, CtsRow> table = ReadCtsTable(TessTest::SourceDir() + "/" + kCtsTable);
    const char* write = std::getenv("TESS_CTS_PEER_WRITE");
    std::ofstream out;
    if (write && *write) out.open(write);

    std::map<std::string, int> counts, kinds;
    std::map<std::string, std::map<std::string, int>> reasons; // kind -> reason -> documents
    for (size_t i = 0; i < documents.size(); ++i) {
        const CtsReading& o = ours[i];
        const CtsReading& a = theirs[i];
        const bool geometry = a.read && a.triangles > 0;
        ++counts[a.crashed ? "assimp dies" : geometry ? "assimp reads triangles" : "assimp reads none"];
        if (!o.read) ++counts[o.refusal.empty() ? "refused without a record" : "refused with a record"];
        else if (o.triangles == 0)
            ++counts[o.records.empty() ? "nothing drawn without a record" : "nothing drawn with a record"];
        else ++counts["read and drawn"];
        const std::string kind = FindingKind(o, a);
        if (kind.empty() && geometry) ++counts["read and agreeing with assimp"];
        if (!kind.empty()) ++kinds[kind];
        const auto row = table.find(documents[i]);
        if (!kind.empty()) ++reasons[kind][row == table.end() ? "?" : row->second.reason];
        if (out.is_open()) {
            if (!kind.empty())
                out << documents[i] << '\t' << kind << '\t' << (row == table.end() ? "?" : row->second.reason) << '\t'
                    << FindingDetail(o, a) << '\n';
            continue;
        }
        if (kind == "crash") {
            ADD_FAILURE() << documents[i] << ": the bridge's read died or took more than 30 s";
        } else if (kind.empty()) {
            EXPECT_TRUE(row == table.end())
                    << documents[i] << " agrees now (" << FindingDetail(o, a) << "): its row in " << kCtsTable << " ("
                    << row->second.kind << ", " << row->second.reason << ") goes";
        } else if (row == table.end()) {
            ADD_FAILURE() << documents[i] << ": " << kind << " (" << FindingDetail(o, a) << "), with no row in "
                          << kCtsTable;
        } else {
            EXPECT_EQ(row->second.kind, kind)
                    << documents[i] << " (" << FindingDetail(o, a) << "): the table's row says another kind";
        }
    }
    if (!out.is_open()) {
        for (const auto& [document, row] : table) {
            EXPECT_NE(std::find(documents.begin(), documents.end(), document), documents.end())
                    << "a row names a document the suite does not hold: " << document;
        }
    }

    std::printf("%zu COLLADA documents through \"FBX Scene\"'s reader, beside assimp:\n", documents.size());
    for (const auto& [what, count] : counts) std::printf("  %-34s %d\n", what.c_str(), count);
    for (const auto& [kind, byReason] : reasons) {
        std::printf("  %s: %d\n", kind.c_str(), kinds[kind]);
        for (const auto& [reason, count] : byReason) std::printf("    %4d  %s\n", count, reason.c_str());
    }
}

} // namespace
