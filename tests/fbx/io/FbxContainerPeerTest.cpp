// FBX field files against outside peers: the record trees our container reads from files made by Blender, assimp
// and the independent Python reader/writer (tests/tools/fbx_container.py) equal that reader's, in every version
// and both forms; the files our container writes read back equal in Python, our binary 7.4 files import in
// Blender, and every form we write loads in `assimp info`. Each outside program runs once per test run: the
// first test that needs them writes our files, runs the Python tool over everything, starts Blender in the
// background and runs assimp; the Blender test, last, collects Blender's answer.

#include "sdk/fbx/core/FbxBase64.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFieldRecord.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

const char* const kPeerFixtures[] = {"blender_cube_74.fbx", "assimp_quad_75.fbx", "assimp_quad_75_ascii.fbx"};
const int kPeerVersions[] = {5800, 6100, 7100, 7200, 7300, 7400, 7500};

// Every value code, arrays compressed or not, empty and deep blocks: the Python writer makes files of it in binary
// 7.4 (arrays of 64 bytes and more compressed), 7.5 and 7.4 raw, and ASCII 7.4.
const char* const kPeerCodesTree = R"(#fbx 7400 binary
FBXHeaderExtension:
  {
    FBXVersion:
      I 7400
  }
Codes:
  Y -2
  Y 32767
  C 1
  C 0
  Z 65
  I -7
  I -2147483648
  L 1099511627776
  L -9223372036854775808
  F 0.5
  F -3.40282347e+38
  D -0.25
  D 1.0000000000000001e+300
  D 4.9406564584124654e-324
  S "Model::Cube"
  S "Geometry::"
  S "back\\slash \"quoted\" \xc3\xa9"
  S ""
  R 3 AQID
  R 0 
Arrays:
  {
    Bools:
      b 3 [1,0,1]
    Bytes:
      c 3 [7,0,255]
    Ints:
      i 3 [1,-2,3]
    Longs:
      l 2 [-1,4294967296]
    Floats:
      f 2 [0.5,-1.5]
    Doubles:
      d 2 [0.25,1.0000000000000001e+300]
    None:
      i 0 []
    CompressedDoubles:
      d 9 [1,2,3,4,5,6,7,8,9]
    CompressedFloats:
      f 16 [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]
    CompressedBools:
      b 70 [1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0]
    CompressedLongs:
      l 8 [0,-1,2,-3,4,-5,6,-7]
  }
Empty:
  {
  }
NoValues:
Nested:
  S "x"
  {
    Deeper:
      {
        Deepest:
          I 1
        Deepest:
          I 2
      }
    Sibling:
      L 3
  }
)";
const char* const kPeerCodesFiles[] = {"codes_7400_binary.fbx", "codes_7500_binary.fbx", "codes_7400_raw.fbx",
                                       "codes_7400_ascii.fbx"};

std::string PeerTool() { return "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/fbx_container.py"; }
std::string PeerFixture(const std::string& name) { return TessTest::SourceDir() + "/tests/data/fbx/" + name; }

std::string PeerReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- The canonical text form of tests/tools/fbx_container.py ----

std::string PeerQuote(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", c);
            out += hex;
        }
    }
    return out + "\"";
}

std::string PeerNumber(char type, const uint8_t* bytes)
{
    char text[64];
    switch (type) {
    case 'b':
    case 'c':
        std::snprintf(text, sizeof(text), "%u", bytes[0]);
        break;
    case 'i': {
        int32_t v;
        std::memcpy(&v, bytes, 4);
        std::snprintf(text, sizeof(text), "%" PRId32, v);
        break;
    }
    case 'l': {
        int64_t v;
        std::memcpy(&v, bytes, 8);
        std::snprintf(text, sizeof(text), "%" PRId64, v);
        break;
    }
    case 'f': {
        float v;
        std::memcpy(&v, bytes, 4);
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(v));
        break;
    }
    default: {
        double v;
        std::memcpy(&v, bytes, 8);
        std::snprintf(text, sizeof(text), "%.17g", v);
        break;
    }
    }
    return text;
}

std::string PeerValue(const FbxFieldValue& value)
{
    char text[64];
    switch (value.type) {
    case 'S':
        if (value.flags & kFieldValueBare) return "W " + std::string(value.Text());
        return "S " + PeerQuote(value.Text()); // binary object names as our reader hands them over
    case 'R': {
        FbxText encoded;
        FbxBase64::Encode(encoded, value.data, static_cast<int64_t>(value.storedSize));
        return "R " + std::to_string(value.storedSize) + " " + encoded.GetChars();
    }
    case 'F':
        std::snprintf(text, sizeof(text), "F %.9g", static_cast<double>(static_cast<float>(value.scalar.d)));
        return text;
    case 'D':
        std::snprintf(text, sizeof(text), "D %.17g", value.scalar.d);
        return text;
    default:
        break;
    }
    if (value.IsArray()) {
        std::vector<uint8_t> elements;
        if (!FbxFieldArrayBytes(value, elements, nullptr, "peer")) return "array that does not inflate";
        const size_t width = static_cast<size_t>(FbxFieldTypeWidth(value.type));
        std::string out = std::string(1, value.type) + " " + std::to_string(value.count) + " [";
        for (size_t i = 0; i < value.count; ++i) {
            if (i) out += ",";
            out += PeerNumber(value.type, elements.data() + i * width);
        }
        return out + "]";
    }
    std::snprintf(text, sizeof(text), "%c %" PRId64, value.type,
                  value.type == 'C' ? static_cast<int64_t>(static_cast<uint8_t>(value.scalar.i)) : value.scalar.i);
    return text;
}

void PeerDumpRecords(const std::vector<FbxFieldRecord>& records, int depth, std::string& out)
{
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    for (const FbxFieldRecord& record : records) {
        if (record.flags & kFieldRecordComment) continue;
        out += indent + record.name + ":\n";
        for (const FbxFieldValue& value : record.values) out += indent + "  " + PeerValue(value) + "\n";
        if (record.hasBlock) {
            out += indent + "  {\n";
            PeerDumpRecords(record.children, depth + 2, out);
            out += indent + "  }\n";
        }
    }
}

// The records of a file as our container reads them, in the Python tool's form without its first line; the
// form line ("#fbx VERSION binary|ascii") is checked apart.
struct PeerTree {
    bool opened = false;
    bool binary = false;
    std::string records;
    std::string error;
};

PeerTree PeerRead(const std::string& path, int variant)
{
    PeerTree tree;
    FbxErrorState status;
    FbxFieldFile file(variant, &status);
    FbxFileHeaderRecord header;
    tree.opened = file.OpenFile(path.c_str(), nullptr, &header);
    if (!tree.opened) {
        tree.error = std::to_string(status.GetCode()) + " " + status.GetMessage();
        return tree;
    }
    tree.binary = file.IsBinary();
    if (!file.Sections().empty()) PeerDumpRecords(file.Sections()[0].records, 0, tree.records);
    file.Close();
    return tree;
}

// The Python dump without its form line, and that line's words.
std::string PeerBody(const std::string& dump) { return dump.substr(std::min(dump.size(), dump.find('\n') + 1)); }
std::string PeerForm(const std::string& dump) { return dump.substr(0, dump.find('\n')); }

// ---- The files we write ----

// The whole value table through the field writers: one record per value kind, nested and empty blocks.
void PeerWriteValueTable(FbxFieldFile& file)
{
    const int32_t ints[] = {0, -1, 2147483647, -2147483647 - 1};
    const int64_t longs[] = {0, -5, 1LL << 40};
    const float floats[] = {0.5f, -1.25f, 1e-3f};
    const double doubles[] = {0.1, -2.5e300, 3.0, 4.0, 5.0, 6.0};
    const bool bools[] = {true, false, true};
    const uint8_t bytes[] = {0, 1, 0x7F, 0x80, 0xFF};
    std::vector<int32_t> many(300);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int32_t>(i * 7 - 1000);

    file.FieldWriteBegin("Scalars");
    file.FieldWriteShort(-300);
    file.FieldWriteChar('T');
    file.FieldWriteInt(-123456);
    file.FieldWriteUInt(4000000000u);
    file.FieldWriteBool(true);
    file.FieldWriteInt64(-(1LL << 50));
    file.FieldWriteFloat(0.1f);
    file.FieldWriteDouble(1.0 / 3.0);
    file.FieldWriteEnd();

    file.FieldWriteBegin("Texts");
    file.FieldWriteString("plain, with \"quotes\"? no: plain text");
    file.FieldWriteObjectName("Model::Cube");
    file.FieldWriteString("");
    file.FieldWriteEnd();

    file.FieldWriteBegin("Raw");
    file.FieldWriteRawBytes(bytes, sizeof(bytes));
    file.FieldWriteEnd();

    file.FieldWriteBegin("Object");
    file.FieldWriteInt64(1000001);
    file.FieldWriteObjectName("Geometry::");
    file.FieldWriteString("Mesh");
    file.FieldWriteBlockBegin();
    file.FieldWriteBegin("Ints");
    file.FieldWriteIntArray(4, ints);
    file.FieldWriteEnd();
    file.FieldWriteBegin("ManyInts");
    file.FieldWriteIntArray(static_cast<int>(many.size()), many.data());
    file.FieldWriteEnd();
    file.FieldWriteBegin("Longs");
    file.FieldWriteInt64Array(3, longs);
    file.FieldWriteEnd();
    file.FieldWriteBegin("Floats");
    file.FieldWriteFloatArray(3, floats);
    file.FieldWriteEnd();
    file.FieldWriteBegin("Pairs");
    file.FieldWriteDoubleArray(2, doubles, 2, 3 * sizeof(double)); // the first two of every three
    file.FieldWriteEnd();
    file.FieldWriteBegin("Bools");
    file.FieldWriteBoolArray(3, bools);
    file.FieldWriteEnd();
    file.FieldWriteBegin("Empty");
    file.FieldWriteBlockBegin();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

bool PeerWriteTableFile(const std::string& path, int version, bool binary)
{
    FbxErrorState status;
    FbxFieldFile file(version >= 7500 ? 1 : 0, &status);
    file.SetVersion7Form(version >= 7000);
    file.SetCompressMinSize(64);
    if (!file.OpenForWrite(path.c_str(), nullptr, version, binary, false) || !file.WritePreamble()) return false;
    PeerWriteValueTable(file);
    return file.CloseFile();
}

// A fixture's records written again by our writer in another version or form.
bool PeerRewriteFixture(const std::string& source, const std::string& path, int version, bool binary)
{
    FbxErrorState status;
    FbxFieldFile file(source.find("_75") != std::string::npos ? 1 : 0, &status);
    FbxFileHeaderRecord header;
    if (!file.OpenFile(PeerFixture(source).c_str(), nullptr, &header) || file.Sections().empty()) return false;
    // A copy of section 0 (its value bytes stay in the open file's section) whose header names the new version.
    std::vector<FbxFieldSection> sections(1);
    sections[0].version = version;
    sections[0].records = file.Sections()[0].records;
    for (FbxFieldRecord& record : sections[0].records) {
        if (record.name != "FBXHeaderExtension") continue;
        for (FbxFieldRecord& field : record.children)
            if (field.name == "FBXVersion" && !field.values.empty()) field.values[0].scalar.i = version;
    }
    std::vector<uint8_t> bytes;
    if (binary) {
        FbxBinaryWriteOptions options;
        options.version = static_cast<uint32_t>(version);
        options.compressMinSize = 64;
        if (!FbxWriteBinaryFieldFile(sections, options, bytes)) return false;
    } else {
        FbxFieldAsciiOptions options;
        options.fileVersion = version;
        std::string text;
        if (!FbxPrintAsciiFieldFile(sections[0], options, text, status)) return false;
        bytes.assign(text.begin(), text.end());
    }
    return TessTest::WriteBytes(path, bytes);
}

struct PeerWritten {
    std::string name;   // file name in the run's folder
    std::string source; // the fixture it was rewritten from ("" for the value table)
    int version;
    bool binary;
};

const std::vector<PeerWritten>& PeerWrittenFiles()
{
    static const std::vector<PeerWritten> files = {
            {"table_7400_binary.fbx", "", 7400, true},
            {"table_7500_binary.fbx", "", 7500, true},
            {"table_6100_binary.fbx", "", 6100, true},
            {"table_7400_ascii.fbx", "", 7400, false},
            {"table_6100_ascii.fbx", "", 6100, false},
            {"ours_blender_7400_binary.fbx", "blender_cube_74.fbx", 7400, true},
            {"ours_blender_7500_binary.fbx", "blender_cube_74.fbx", 7500, true},
            {"ours_blender_7100_binary.fbx", "blender_cube_74.fbx", 7100, true},
            {"ours_blender_7400_ascii.fbx", "blender_cube_74.fbx", 7400, false},
            {"ours_blender_6100_ascii.fbx", "blender_cube_74.fbx", 6100, false},
            {"ours_assimp_7400_binary.fbx", "assimp_quad_75.fbx", 7400, true},
            {"ours_assimp_7500_ascii.fbx", "assimp_quad_75_ascii.fbx", 7500, false},
    };
    return files;
}

// A Python text literal.
std::string PeerPythonText(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += (c == '\\' || c == '\'') ? std::string("\\") + c : std::string(1, c);
    return out + "'";
}

// One run of every outside program for the whole test run. ctest starts each of these tests in a process of
// its own, so the Python tool runs with the first test of a process and Blender and assimp only in the tests
// that read their answers.
struct PeerRun {
    TessTest::TempFolder folder;
    std::map<std::string, bool> written;
    std::string ours;
    std::map<std::string, int> assimpStatus;
    std::map<std::string, bool> assimpOld;
    bool assimpDone = false;
    std::string blenderOutput;
    bool blenderDone = false;

    PeerRun()
    {
        for (const PeerWritten& w : PeerWrittenFiles()) {
            const std::string path = folder.Disk(w.name);
            written[w.name] = w.source.empty() ? PeerWriteTableFile(path, w.version, w.binary)
                                               : PeerRewriteFixture(w.source, path, w.version, w.binary);
            ours += " " + TessTest::ShellQuote(path);
        }
        // Python: the version variants of the Blender fixture, dumps of the fixtures and of our files.
        std::string fixtures;
        for (const char* name : kPeerFixtures) fixtures += " " + TessTest::ShellQuote(PeerFixture(name));
        folder.Write("codes.tree", kPeerCodesTree);
        fixtures += " " + TessTest::ShellQuote(folder.Disk("codes.tree"));
        TessTest::ShellStatus(PeerTool() + " prepare " + TessTest::ShellQuote(folder.Disk()) + " "
                              + TessTest::ShellQuote(PeerFixture("blender_cube_74.fbx")) + fixtures + ours);
    }
    PeerRun(const PeerRun&) = delete;
    PeerRun& operator=(const PeerRun&) = delete;

    std::string Dump(const std::string& name) const { return PeerReadText(folder.Disk(name + ".txt")); }

    // assimp: every file we wrote, one shell run, "STATUS name" per line; assimp refuses versions before
    // FBX 2011 (7.1) with a message that shows it read the header ("OLD name").
    void RunAssimp()
    {
        if (assimpDone) return;
        assimpDone = true;
        std::string loop = "for f in" + ours
                           + "; do out=$(assimp info \"$f\" 2>&1); echo \"$? $f\"; "
                             "case \"$out\" in *'old format version'*) echo \"OLD $f\";; esac; done";
        std::istringstream lines(TessTest::ShellOutput("sh -c " + TessTest::ShellQuote(loop)));
        std::string word;
        std::string path;
        while (lines >> word >> path) {
            const std::string name = path.substr(path.rfind('/') + 1);
            if (word == "OLD") {
                assimpOld[name] = true;
            } else {
                assimpStatus[name] = std::atoi(word.c_str());
            }
        }
    }

    // Blender imports our binary 7.4 files, one after the other in one run.
    const std::string& BlenderOutput()
    {
        if (blenderDone) return blenderOutput;
        blenderDone = true;
        std::string files;
        for (const PeerWritten& w : PeerWrittenFiles())
            if (w.binary && w.version == 7400 && !w.source.empty()) files += folder.Disk(w.name) + "\n";
        const std::string list = folder.Disk("blender-files");
        folder.Write("blender-files", files);
        const std::string script = "import bpy\n"
                                   "list = "
                                   + PeerPythonText(list)
                                   + "\n"
                                     "for path in open(list).read().split('\\n')[:-1]:\n"
                                     "    bpy.ops.wm.read_factory_settings(use_empty=True)\n"
                                     "    try:\n"
                                     "        result = sorted(bpy.ops.import_scene.fbx(filepath=path))[0]\n"
                                     "    except Exception:\n"
                                     "        result = 'ERROR'\n"
                                     "    meshes = bpy.data.meshes\n"
                                     "    print('IMPORT', path, result, len(bpy.data.objects), len(meshes),\n"
                                     "          len(meshes[0].vertices) if meshes else 0,\n"
                                     "          ','.join(sorted(m.name for m in bpy.data.materials)) or '-',\n"
                                     "          len(bpy.data.actions))\n";
        blenderOutput = TessTest::ShellOutput("blender -b --factory-startup -noaudio --python-expr "
                                              + TessTest::ShellQuote(script) + " 2>&1");
        return blenderOutput;
    }
};

PeerRun& PeerShared()
{
    static PeerRun run;
    return run;
}

// The line n lines below the first line equal to key in a Python dump, without its indentation ("" if none).
std::string PeerLineBelow(const std::string& dump, const std::string& key, int n)
{
    size_t at = dump.find("\n" + key + "\n");
    if (at == std::string::npos) return "";
    at += 1;
    for (int i = 0; i <= n && at != std::string::npos; ++i) at = dump.find('\n', at) + 1;
    if (at == 0 || at >= dump.size()) return "";
    const std::string line = dump.substr(at, dump.find('\n', at) - at);
    return line.substr(std::min(line.size(), line.find_first_not_of(' ')));
}

// The numbers of an array line "d 3 [1,2,3]" of a Python dump.
std::vector<double> PeerArrayNumbers(const std::string& line)
{
    std::vector<double> numbers;
    const size_t open = line.find('[');
    if (open == std::string::npos) return numbers;
    std::istringstream in(line.substr(open + 1, line.find(']') - open - 1));
    std::string item;
    while (std::getline(in, item, ',')) numbers.push_back(std::strtod(item.c_str(), nullptr));
    return numbers;
}

// The text of a line S "..." of a Python dump (plain texts only).
std::string PeerLineText(const std::string& line) { return line.size() >= 4 ? line.substr(3, line.size() - 4) : ""; }

// A Python dump with its header's "FBXVersion" value replaced.
std::string PeerWithVersion(std::string dump, int version)
{
    const std::string key = "    FBXVersion:\n      ";
    const size_t at = dump.find(key);
    if (at == std::string::npos) return dump;
    const size_t value = at + key.size() + 2; // after the code letter and its space
    return dump.replace(value, dump.find('\n', value) - value, std::to_string(version));
}

// Two ASCII files compared by their numbers' values: ASCII numbers carry no kind, and the writers differ in the
// form of some (ours prints an integral double as "1" where the Python writer prints "1.0", so that ours reads
// back as an integer; the Python writer prints a true/false byte as the bare letter T or F, as assimp does, ours
// prints its number). Every number value becomes "N" (arrays "n") and T/F become 1/0.
std::string PeerAsciiNumbers(const std::string& dump)
{
    std::istringstream in(dump);
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find_first_not_of(' ');
        if (at != std::string::npos && at + 1 < line.size() && line[at + 1] == ' ') {
            const char code = line[at];
            if (code == 'L' || code == 'D') line[at] = 'N';
            if (code == 'l' || code == 'd') line[at] = 'n';
            if (line.compare(at, std::string::npos, "W T") == 0) line.replace(at, 3, "N 1");
            if (line.compare(at, std::string::npos, "W F") == 0) line.replace(at, 3, "N 0");
        }
        out += line + "\n";
    }
    return out;
}

// The first line that differs, for a readable failure.
std::string PeerFirstDifference(const std::string& ours, const std::string& theirs)
{
    std::istringstream a(ours), b(theirs);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ha = static_cast<bool>(std::getline(a, la));
        const bool hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) return "";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(line) + ":\n  ours:   " + (ha ? la : "<end>")
                   + "\n  python: " + (hb ? lb : "<end>");
    }
}

} // namespace

// The Python tool's own checks (in its single run): it reads every fixture and every file ours and it wrote, a
// binary one rewrites byte-identically (so our binary files hold nothing its writer would not put there: end
// offsets, null records, value bytes) and trees survive its writer in both forms.
TEST(FbxContainerPeer, PythonToolChecksEveryFile)
{
    PeerRun& run = PeerShared();
    const std::string checks = PeerReadText(run.folder.Disk("check.txt"));
    std::vector<std::string> paths;
    for (const char* name : kPeerFixtures) paths.push_back(PeerFixture(name));
    for (const char* name : kPeerCodesFiles) paths.push_back(run.folder.Disk(name));
    for (const PeerWritten& w : PeerWrittenFiles())
        if (w.binary || !w.source.empty()) paths.push_back(run.folder.Disk(w.name));
    for (const std::string& path : paths) EXPECT_NE(checks.find("ok " + path + "\n"), std::string::npos) << path;
    // The tool writes "error: ..." for a file it could not check (a path may hold the word too).
    EXPECT_EQ(("\n" + checks).find("\nerror: "), std::string::npos) << checks;
}

// Blender 7.4 (zlib arrays, 'C' bools), assimp binary 7.5 (blocks closed without the null record) and assimp
// ASCII 7.5: our record trees equal the Python reader's.
TEST(FbxContainerPeer, FixtureTreesEqualPythonReader)
{
    PeerRun& run = PeerShared();
    for (const char* name : kPeerFixtures) {
        SCOPED_TRACE(name);
        const std::string python = run.Dump(name);
        ASSERT_FALSE(python.empty());
        const PeerTree ours = PeerRead(PeerFixture(name), std::strstr(name, "_75") ? 1 : 0);
        ASSERT_TRUE(ours.opened) << ours.error;
        EXPECT_EQ(ours.binary, PeerForm(python).find("binary") != std::string::npos);
        EXPECT_EQ(PeerFirstDifference(ours.records, PeerBody(python)), "");
    }
}

// The Blender fixture written by the Python writer in every version, binary (32-bit records to 7400, 64-bit from
// 7500, arrays compressed) and ASCII (FBX 6 plain lists, FBX 7 `*N { a: ... }` arrays): equal trees.
TEST(FbxContainerPeer, PythonWrittenVersionsEqualPythonReader)
{
    PeerRun& run = PeerShared();
    for (int version : kPeerVersions) {
        for (const char* form : {"binary", "ascii"}) {
            const std::string name = "v" + std::to_string(version) + "_" + form;
            SCOPED_TRACE(name);
            const std::string python = run.Dump(name);
            ASSERT_FALSE(python.empty());
            const PeerTree ours = PeerRead(run.folder.Disk(name + ".fbx"), version >= 7500 ? 1 : 0);
            ASSERT_TRUE(ours.opened) << ours.error;
            EXPECT_EQ(ours.binary, std::strcmp(form, "binary") == 0);
            EXPECT_EQ(PeerFirstDifference(ours.records, PeerBody(python)), "");
        }
    }
}

// The Python writer's files of every value code: our reader sees its values, compressed arrays and blocks.
TEST(FbxContainerPeer, PythonWrittenCodesEqualPythonReader)
{
    PeerRun& run = PeerShared();
    for (const char* name : kPeerCodesFiles) {
        SCOPED_TRACE(name);
        const std::string python = run.Dump(name);
        ASSERT_EQ(python.rfind("#fbx ", 0), 0u) << python;
        const PeerTree ours = PeerRead(run.folder.Disk(name), std::strstr(name, "7500") ? 1 : 0);
        ASSERT_TRUE(ours.opened) << ours.error;
        EXPECT_EQ(PeerFirstDifference(ours.records, PeerBody(python)), "");
    }
    // The binary files hold the tree as it was given (the Python reader reads back what its writer wrote).
    EXPECT_EQ(PeerFirstDifference(PeerBody(run.Dump("codes_7400_binary.fbx")), PeerBody(kPeerCodesTree)), "");
    EXPECT_EQ(PeerFirstDifference(PeerBody(run.Dump("codes_7400_raw.fbx")), PeerBody(kPeerCodesTree)), "");
}

// Our writer's files: the Python reader sees in them what our reader sees, and every value kind of the field
// writers arrives with its binary code and value.
TEST(FbxContainerPeer, WrittenFilesEqualInPython)
{
    PeerRun& run = PeerShared();
    for (const PeerWritten& w : PeerWrittenFiles()) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(run.written[w.name]);
        const std::string python = run.Dump(w.name);
        ASSERT_EQ(python.rfind("error", 0), std::string::npos) << python;
        EXPECT_EQ(PeerForm(python), "#fbx " + std::to_string(w.version) + (w.binary ? " binary" : " ascii"));
        const PeerTree ours = PeerRead(run.folder.Disk(w.name), w.version >= 7500 ? 1 : 0);
        ASSERT_TRUE(ours.opened) << ours.error;
        EXPECT_EQ(PeerFirstDifference(ours.records, PeerBody(python)), "");
        if (w.source.empty()) continue;
        // A rewritten fixture keeps the source's tree (binary) or the Python writer's ASCII tree of that version.
        const bool sameForm = w.binary || w.source.find("ascii") != std::string::npos;
        const std::string expected =
                PeerWithVersion(run.Dump(sameForm ? w.source : "v" + std::to_string(w.version) + "_ascii"), w.version);
        if (w.binary) {
            EXPECT_EQ(PeerFirstDifference(PeerBody(python), PeerBody(expected)), "");
        } else {
            EXPECT_EQ(PeerFirstDifference(PeerAsciiNumbers(PeerBody(python)), PeerAsciiNumbers(PeerBody(expected))),
                      "");
        }
    }
}

TEST(FbxContainerPeer, ValueTableArrivesInPython)
{
    PeerRun& run = PeerShared();
    const std::string expected = "Scalars:\n"
                                 "  Y -300\n"
                                 "  C 84\n"
                                 "  I -123456\n"
                                 "  I -294967296\n"
                                 "  I 1\n"
                                 "  L -1125899906842624\n"
                                 "  F 0.100000001\n"
                                 "  D 0.33333333333333331\n"
                                 "Texts:\n"
                                 "  S \"plain, with \\\"quotes\\\"? no: plain text\"\n"
                                 "  S \"Model::Cube\"\n"
                                 "  S \"\"\n"
                                 "Raw:\n"
                                 "  R 5 AAF/gP8=\n"
                                 "Object:\n"
                                 "  L 1000001\n"
                                 "  S \"Geometry::\"\n"
                                 "  S \"Mesh\"\n"
                                 "  {\n"
                                 "    Ints:\n"
                                 "      i 4 [0,-1,2147483647,-2147483648]\n";
    for (const char* name : {"table_7400_binary.fbx", "table_7500_binary.fbx", "table_6100_binary.fbx"}) {
        SCOPED_TRACE(name);
        const std::string python = run.Dump(name);
        EXPECT_NE(python.find(expected), std::string::npos) << python;
        for (const char* line : {"      l 3 [0,-5,1099511627776]\n", "      f 3 [0.5,-1.25,0.00100000005]\n",
                                 "      d 4 [0.10000000000000001,-2.5000000000000001e+300,4,5]\n",
                                 "      b 3 [1,0,1]\n", "    Empty:\n      {\n      }\n"})
            EXPECT_NE(python.find(line), std::string::npos) << line;
    }
}

// Object names are stored as "name\x00\x01class" in the binary files we write (the Python reader shows them as
// "class::name" again, so the stored bytes are looked at), as "class::name" in the ASCII ones.
TEST(FbxContainerPeer, WrittenObjectNamesStoredInTheirForm)
{
    PeerRun& run = PeerShared();
    const auto has = [&](const std::string& name, std::string_view bytes) {
        return PeerReadText(run.folder.Disk(name)).find(bytes) != std::string::npos;
    };
    for (const PeerWritten& w : PeerWrittenFiles()) {
        SCOPED_TRACE(w.name);
        const bool blender = w.source.rfind("blender", 0) == 0;
        const std::string_view stored(w.source.empty() || blender ? "Cube\x00\x01Model" : "Quad\x00\x01Model", 11);
        const std::string_view shown = w.source.empty() || blender ? "Model::Cube" : "Model::Quad";
        EXPECT_EQ(has(w.name, stored), w.binary);
        EXPECT_EQ(has(w.name, shown), !w.binary);
        if (w.source.empty()) {
            EXPECT_EQ(has(w.name, std::string_view("\x00\x01Geometry", 10)), w.binary);
        }
    }
}

// The readers' cursor reads on the outside files give the Python reader's values: the header pass, the first
// geometry's id, name and arrays (typed array reads, converted from the ASCII form's kinds), the first model.
TEST(FbxContainerPeer, CursorReadsGivePythonValues)
{
    PeerRun& run = PeerShared();
    for (const char* name : kPeerFixtures) {
        SCOPED_TRACE(name);
        const std::string python = run.Dump(name);
        FbxErrorState status;
        FbxFieldFile file(std::strstr(name, "_75") ? 1 : 0, &status);
        FbxFileHeaderRecord header;
        ASSERT_TRUE(file.OpenFile(PeerFixture(name).c_str(), nullptr, &header)) << status.GetMessage();
        EXPECT_EQ(header.fileVersion, std::atoi(PeerLineBelow(python, "    FBXVersion:", 0).c_str() + 2));
        EXPECT_EQ(std::string(header.creator.GetChars()), PeerLineText(PeerLineBelow(python, "    Creator:", 0)));
        ASSERT_TRUE(file.OpenProject());
        ASSERT_TRUE(file.FieldReadBegin("Objects"));
        ASSERT_TRUE(file.FieldReadBlockBegin());

        ASSERT_TRUE(file.FieldReadBegin("Geometry"));
        EXPECT_EQ(file.FieldReadInt64(),
                  std::strtoll(PeerLineBelow(python, "    Geometry:", 0).c_str() + 2, nullptr, 10));
        EXPECT_EQ(std::string(file.FieldReadText()), PeerLineText(PeerLineBelow(python, "    Geometry:", 1)));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        ASSERT_TRUE(file.FieldReadBegin("Vertices"));
        int count = 0;
        const double* vertices = file.FieldReadDoubleArray(count);
        const std::vector<double> pythonVertices = PeerArrayNumbers(PeerLineBelow(python, "        Vertices:", 0));
        ASSERT_EQ(count, static_cast<int>(pythonVertices.size()));
        for (int i = 0; i < count; ++i) EXPECT_EQ(vertices[i], pythonVertices[static_cast<size_t>(i)]) << i;
        file.FieldReadEnd();
        ASSERT_TRUE(file.FieldReadBegin("PolygonVertexIndex"));
        const int32_t* indices = file.FieldReadIntArray(count);
        const std::vector<double> pythonIndices =
                PeerArrayNumbers(PeerLineBelow(python, "        PolygonVertexIndex:", 0));
        ASSERT_EQ(count, static_cast<int>(pythonIndices.size()));
        for (int i = 0; i < count; ++i) EXPECT_EQ(indices[i], pythonIndices[static_cast<size_t>(i)]) << i;
        file.FieldReadEnd();
        file.FieldReadBlockEnd();
        file.FieldReadEnd();

        ASSERT_TRUE(file.FieldReadBegin("Model"));
        EXPECT_EQ(file.FieldReadInt64(), std::strtoll(PeerLineBelow(python, "    Model:", 0).c_str() + 2, nullptr, 10));
        EXPECT_EQ(std::string(file.FieldReadText()), PeerLineText(PeerLineBelow(python, "    Model:", 1)));
        file.FieldReadEnd();
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        file.CloseProject();
        file.Close();
    }
}

// assimp 5.2 loads every form we write from version 7.1 on and refuses older ones for their header's version.
TEST(FbxContainerPeer, WrittenFilesOpenInAssimp)
{
    PeerRun& run = PeerShared();
    run.RunAssimp();
    for (const PeerWritten& w : PeerWrittenFiles()) {
        if (w.source.empty()) continue; // the value table is no scene
        SCOPED_TRACE(w.name);
        ASSERT_EQ(run.assimpStatus.count(w.name), 1u);
        if (w.version >= 7100) {
            EXPECT_EQ(run.assimpStatus[w.name], 0);
        } else {
            EXPECT_TRUE(run.assimpOld[w.name]);
        }
    }
}

// Blender 3.4's importer (binary 7.1 and later only) takes our binary 7.4 files: the scene arrives with its mesh.
TEST(FbxContainerPeer, WrittenBinaryImportsInBlender)
{
    PeerRun& run = PeerShared();
    const std::string& out = run.BlenderOutput();
    for (const PeerWritten& w : PeerWrittenFiles()) {
        if (!w.binary || w.version != 7400 || w.source.empty()) continue;
        SCOPED_TRACE(w.name);
        const size_t at = out.find("IMPORT " + run.folder.Disk(w.name) + " ");
        ASSERT_NE(at, std::string::npos) << out;
        std::istringstream line(out.substr(at + 8 + run.folder.Disk(w.name).size()));
        std::string result, materials;
        int objects = 0, meshes = 0, vertices = 0, actions = 0;
        line >> result >> objects >> meshes >> vertices >> materials >> actions;
        EXPECT_EQ(result, "FINISHED") << out;
        EXPECT_EQ(objects, 1);
        EXPECT_EQ(meshes, 1);
        const bool cube = w.source.rfind("blender", 0) == 0;
        // The cube keeps its 8 corners, its material and its rotation; the quad the 6 vertices assimp wrote for it
        // (one per triangle corner) and its material.
        EXPECT_EQ(vertices, cube ? 8 : 6);
        EXPECT_NE(materials.find(cube ? "Red" : "Blue"), std::string::npos) << materials;
        EXPECT_EQ(actions, cube ? 1 : 0);
    }
}
