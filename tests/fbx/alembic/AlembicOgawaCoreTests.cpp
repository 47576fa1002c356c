// Alembic archives written by the independent Python writer: our reader
// against its reader (every object, header and sample), the reader core's
// object listing, channels, time ranges and mesh reads, the malformed
// archives refused, and a 100,000-point mesh of 240 samples read frame by
// frame from the file.
#include "sdk/fbx/alembic/AlembicArchive.h"
#include "sdk/fbx/alembic/FbxAlembicReaderCore.h"
#include "sdk/fbx/core/FbxErrorState.h"

#include "AlembicOgawaTestBytes.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;
using AlembicTest::OgawaBytes;

namespace {

std::string OgawaFixture(const std::string& name)
{
    return TessTest::SourceDir() + "/tests/data/alembic/" + name;
}

// Splits at tabs and keeps empty fields. std::getline yields nothing after a final tab, so that
// last field is added by hand: "S", tab, "key", tab has three fields, the third empty. An empty
// line gives none.
std::vector<std::string> OgawaSplit(const std::string& line)
{
    std::vector<std::string> out;
    std::string token;
    std::istringstream in(line);
    while (std::getline(in, token, '\t')) out.push_back(token);
    if (!line.empty() && line.back() == '\t') out.emplace_back();
    return out;
}

// Puts a tab between tokens and none at either end, so a line can be compared with the script's
// text as a whole.
std::string OgawaJoin(const std::vector<std::string>& tokens)
{
    std::string line;
    for (size_t i = 0; i < tokens.size(); ++i) line += (i ? "\t" : "") + tokens[i];
    return line;
}

// The same lines as tests/tools/alembic_archive_lines.py prints; floats are
// kept as numbers and compared by value.
struct OgawaLine {
    // Has to be declared because the constructor below suppresses the implicit one; sample lines
    // start out empty and are filled in afterwards.
    OgawaLine() = default;
    OgawaLine(std::vector<std::string> t) : tokens(std::move(t)) {}
    // The kind letter comes first (F file, O object, C compound, P property, S sample), then the
    // name or key the line is about. A float sample that was read has just these two and keeps its
    // values in `floats`.
    std::vector<std::string> tokens;
    std::vector<double> floats; // S lines of float properties
    // Set only after a float sample has been read. An unreadable one stays a text line, so its
    // marker is compared like any other token.
    bool isFloat = false;
};

// Walks a compound in stored order and writes a line for each compound, property and sample. The
// order counts as much as the content, because the two readers' outputs are compared line by line.
void OgawaPropertyLines(const std::string& owner, const std::string& path, const AlembicProperty& compound,
                        std::vector<OgawaLine>& out)
{
    for (size_t i = 0; i < compound.GetPropertyCount(); ++i) {
        const AlembicProperty& p = *compound.GetProperty(i);
        // For the points of a mesh this gives q = ".geom/P" and key = "/mesh1|.geom/P", and the
        // first sample becomes "/mesh1|.geom/P#0". The bar keeps the object's path apart from the
        // property's.
        std::string q = path + p.GetName(), key = owner + "|" + q;
        if (p.IsCompound()) {
            out.push_back(OgawaLine({"C", key, p.GetMetadata().Serialize()}));
            // Goes down right after the compound's own line, so its members come before its next
            // sibling.
            OgawaPropertyLines(owner, q + "/", p, out);
            continue;
        }
        AlembicDataType type = p.GetDataType();
        out.push_back(OgawaLine({"P", key, p.IsArray() ? "array" : "scalar", std::to_string(int(type.pod)),
                        std::to_string(type.extent), std::to_string(p.GetSampleCount()),
                        std::to_string(p.GetFirstChanged()), std::to_string(p.GetLastChanged()),
                        std::to_string(p.GetTimeSamplingIndex()), p.GetMetadata().Serialize()}));
        for (uint32_t s = 0; s < p.GetSampleCount(); ++s) {
            OgawaLine line;
            line.tokens = {"S", key + "#" + std::to_string(s)};
            AlembicSample sample;
            // A failed read gets a line of its own instead of ending the walk, so the lines after
            // it keep their place.
            if (!p.ReadSample(s, sample)) {
                line.tokens.push_back("<unreadable>");
            } else if (type.pod == AlembicPod::String || type.pod == AlembicPod::WideString) {
                std::vector<std::string> strings;
                sample.GetStrings(strings);
                line.tokens.insert(line.tokens.end(), strings.begin(), strings.end());
            } else if (AlembicPodIsFloat(type.pod)) {
                line.isFloat = true;
                // Widening a float to double is exact, so the values can be compared later without
                // a tolerance.
                sample.GetDoubles(line.floats);
            } else {
                for (size_t v = 0; v < sample.GetValueCount(); ++v) {
                    const uint8_t* raw = sample.GetBytes().data() + v * AlembicPodSize(type.pod);
                    // Handled apart because values from 2^63 upward do not fit the signed 64-bit
                    // path below.
                    if (type.pod == AlembicPod::UInt64) {
                        uint64_t u;
                        // Copied out byte by byte, since the sample's storage need not be aligned
                        // for a 64-bit read.
                        std::memcpy(&u, raw, 8);
                        line.tokens.push_back(std::to_string(u));
                    } else if (type.pod == AlembicPod::Bool) {
                        line.tokens.push_back(*raw ? "1" : "0");
                    } else {
                        std::vector<int64_t> ints;
                        sample.GetInt64s(ints);
                        line.tokens.push_back(std::to_string(ints[v]));
                    }
                }
            }
            out.push_back(std::move(line));
        }
    }
}

// Writes the object, then its properties, then its children, each child complete before the next.
// The script has to follow the same order for the lines to meet.
void OgawaObjectLines(const AlembicObject& object, std::vector<OgawaLine>& out)
{
    out.push_back(OgawaLine({"O", object.GetFullName(), object.GetMetadata().Serialize()}));
    OgawaPropertyLines(object.GetFullName(), "", object.GetProperties(), out);
    for (size_t i = 0; i < object.GetChildCount(); ++i) OgawaObjectLines(*object.GetChild(i), out);
}

// Returns what the command writes to its standard output. If it cannot start, the result is empty,
// and the exit status is not looked at, so a caller recognises trouble only by missing output.
std::string OgawaRun(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

// Writes a file: a polygon mesh "/mesh1" whose P has `samples` samples of
// `points` points on 24 samples per second, alternating between two stored
// blocks (every sample differs from its predecessor, the file stays small).
std::vector<uint8_t> OgawaStreamingMesh(uint32_t points, uint32_t samples)
{
    // The file is built from the inside out. A group holds the positions of its members, so a
    // block has to be written before the group that names it: points, then P's samples, ".geom",
    // the mesh object and finally the root.
    OgawaBytes w;
    w.Begin();
    std::vector<uint64_t> blocks;
    for (int which = 0; which < 2; ++which) {
        std::vector<uint8_t> payload(16, 0);
        // The first 16 bytes stay zero and the points follow at 12 bytes each, so 100,000 points
        // make a payload of 1,200,016 bytes.
        payload.resize(16 + size_t(points) * 12);
        for (uint32_t i = 0; i < points; ++i) {
            // y tells the two blocks apart, 0 in the first and 1 in the second, while x and z
            // follow the point's number and so show its place within a block.
            float p[3] = {float(i), float(which), -float(i)};
            std::memcpy(payload.data() + 16 + size_t(i) * 12, p, 12);
        }
        blocks.push_back(w.Data(payload));
    }
    std::vector<uint64_t> slots;
    for (uint32_t s = 0; s < samples; ++s) {
        // Each sample takes two slots, the first naming its block, so 240 samples make 480 slots.
        // Even samples point to the first block and odd ones to the second.
        slots.push_back(blocks[s % 2]);
        slots.push_back(0x8000000000000000ull);
    }
    uint64_t pGroup = w.Group(slots);
    // P: array, 4-byte fields, float32 x 3, time sampling 1; f = 1 and
    // l = n - 1 are implied.
    std::vector<uint8_t> headers = OgawaBytes::Le32(2u | (2u << 2) | (10u << 4) | 0x100u | (3u << 12));
    OgawaBytes::Append(headers, OgawaBytes::Le32(samples));
    // Index 1 selects the second record of the time table written at the end. The field after it
    // is the length of the name "P".
    OgawaBytes::Append(headers, OgawaBytes::Le32(1));
    OgawaBytes::Append(headers, OgawaBytes::Le32(1));
    headers.push_back('P');
    uint64_t geom = w.Group({pGroup, w.Data(headers)});
    std::string geomMeta = AlembicSchemaCompoundMetadata(kAlembicPolyMeshSchema).Serialize();
    std::vector<uint8_t> geomHeader = OgawaBytes::Le32((2u << 2) | (255u << 20));
    // The length goes in front of the name and must be 5 to match ".geom"; with another value the
    // fields behind it would be read from the wrong place.
    OgawaBytes::Append(geomHeader, OgawaBytes::Le32(5));
    geomHeader.insert(geomHeader.end(), {'.', 'g', 'e', 'o', 'm'});
    OgawaBytes::Append(geomHeader, OgawaBytes::Le32(uint32_t(geomMeta.size())));
    geomHeader.insert(geomHeader.end(), geomMeta.begin(), geomMeta.end());
    uint64_t top = w.Group({geom, w.Data(geomHeader)});
    std::vector<uint8_t> noChildren(32, 0);
    // The property group comes first and the block about children last; this mesh has no children.
    uint64_t mesh = w.Group({top, w.Data(noChildren)});
    std::string meshMeta = AlembicSchemaObjectMetadata(kAlembicPolyMeshSchema).Serialize();
    std::vector<uint8_t> record = OgawaBytes::Le32(5);
    record.insert(record.end(), {'m', 'e', 's', 'h', '1', 255});
    OgawaBytes::Append(record, OgawaBytes::Le32(uint32_t(meshMeta.size())));
    record.insert(record.end(), meshMeta.begin(), meshMeta.end());
    record.resize(record.size() + 32, 0);
    // The first slot is 0 where the mesh has its property group. The child follows, and the last
    // block is the record with the child's name and metadata.
    uint64_t root = w.Group({0, mesh, w.Data(record)});
    std::vector<uint8_t> table = OgawaBytes::TimeRecord(1, 1.0, {0.0});
    // The first record holds a single sample. This one, which P refers to, steps by 1/24 s from 0,
    // so sample s lies at s / 24 seconds.
    OgawaBytes::Append(table, OgawaBytes::TimeRecord(samples, 1.0 / 24.0, {0.0}));
    return w.Finish(root, table);
}

FbxTickTime OgawaSeconds(double seconds)
{
    return FbxTickTime(int64_t(seconds * 46186158000.0 + 0.5));
}

} // namespace

// Lists the same files with both readers and compares the lines in order. Text must match exactly,
// while float samples are compared as numbers, so the two sides may print a value differently.
TEST(AlembicOgawaFixtures, MatchThePythonReader)
{
    const char* files[] = {"listing.abc", "samplings.abc", "layout_variants.abc", "layout_inline_metadata.abc",
                           "materials.abc", "transforms.abc", "normals_by_scope.abc", "uvs.abc",
                           "other_schemas.abc", "animated_mesh.abc", "cube_moving.abc"};
    std::string command = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/alembic_archive_lines.py";
    // A single run handles the files in list order, which the loop over `files` below follows too;
    // otherwise the lines would not correspond.
    for (const char* file : files) command += " " + OgawaFixture(file);
    std::string output = OgawaRun(command + " 2>/dev/null");
    // No output means that the script could not do its work, which is a reason to skip here and
    // not to fail.
    if (output.empty()) GTEST_SKIP() << "python3 or the fixture reader is missing";

    std::vector<OgawaLine> ours;
    for (const char* file : files) {
        AlembicArchive archive;
        FbxErrorState status;
        ASSERT_TRUE(archive.OpenFile(OgawaFixture(file).c_str(), &status)) << file << ": " << status.GetMessage();
        ours.push_back(OgawaLine({"F", file}));
        OgawaObjectLines(archive.GetTop(), ours);
    }
    std::istringstream theirs(output);
    std::string text;
    size_t index = 0, compared = 0;
    while (std::getline(theirs, text)) {
        // Has to come before the next statement, which would otherwise index past the end of
        // `ours`.
        ASSERT_LT(index, ours.size()) << "extra line: " << text;
        const OgawaLine& line = ours[index++];
        std::vector<std::string> tokens = OgawaSplit(text);
        if (!line.isFloat) {
            ASSERT_EQ(OgawaJoin(line.tokens), text);
            ++compared;
            continue;
        }
        // The letter and the key come before the values, so a sample of one point with three
        // floats has 2 + 3 = 5 tokens. This is checked before the loop below indexes into
        // `tokens`.
        ASSERT_EQ(tokens.size(), 2 + line.floats.size()) << text;
        ASSERT_EQ(tokens[1], line.tokens[1]);
        for (size_t v = 0; v < line.floats.size(); ++v) {
            double expected = 0;
            // from_chars does not depend on the locale and rounds to the nearest double, so exact
            // equality holds as long as the text has enough digits.
            std::from_chars(tokens[2 + v].data(), tokens[2 + v].data() + tokens[2 + v].size(), expected);
            ASSERT_EQ(line.floats[v], expected) << text;
        }
        ++compared;
    }
    // The loop ends with the script's output, so lines that only our reader produced show up here.
    EXPECT_EQ(index, ours.size());
    // Keeps the test from passing when both sides agree on next to nothing.
    EXPECT_GT(compared, 1000u);
}

// Covers three kinds of damage: found on opening, found only when a sample is read, and a file cut
// short at each possible length.
TEST(AlembicOgawaFixtures, MalformedArchivesAreRefused)
{
    const char* files[] = {"truncated_header.abc", "truncated_half.abc", "truncated_last_byte.abc",
                           "not_frozen.abc", "bad_version.abc", "root_past_end.abc", "root_in_header.abc",
                           "group_count_huge.abc", "sentinel_reference.abc", "object_loop.abc",
                           "object_self_loop.abc", "compound_loop.abc", "wrong_node_kind.abc", "bad_size_hint.abc",
                           "bad_pod_type.abc", "zero_extent.abc", "metadata_index_past_table.abc",
                           "time_sampling_index_past_table.abc", "hdf5_signature.abc"};
    for (const char* file : files) {
        // Each file gets a new core and status, so neither IsOpen nor the message can be left over
        // from the file before.
        FbxAlembicReaderCore core;
        FbxErrorState status;
        EXPECT_FALSE(core.Open(OgawaFixture(file).c_str(), 1, &status)) << file;
        EXPECT_FALSE(core.IsOpen()) << file;
        EXPECT_STRNE(status.GetMessage(), "") << file;
    }
    FbxErrorState status;
    FbxAlembicReaderCore core;
    std::string hdf5 = OgawaFixture("hdf5_signature.abc");
    EXPECT_FALSE(core.Open(hdf5.c_str(), 1, &status));
    // Pins the whole wording, including the path and the byte at which the problem was found.
    EXPECT_EQ(std::string(status.GetMessage()),
              "Alembic archives in the HDF5 layout are not supported: " + hdf5 + ": byte 0: the HDF5 signature");

    // Sample blocks past the end or absurdly large open (samples are read
    // later) and fail when read.
    for (const char* file : {"sample_past_end.abc", "sample_size_huge.abc"}) {
        FbxAlembicReaderCore damaged;
        ASSERT_TRUE(damaged.Open(OgawaFixture(file).c_str())) << file;
        int channel = -1;
        ASSERT_TRUE(damaged.FindChannel("/xf/mesh[P]", channel));
        std::vector<float> buffer(8 * 3);
        EXPECT_FALSE(damaged.ReadChannelSample(channel, buffer.data(), 8, OgawaSeconds(0.0))) << file;
        int count = 0;
        // Counting the points fails as well, because the count comes from the same damaged sample.
        EXPECT_FALSE(FbxAlembicReaderCore::CountPoints(*damaged.GetObject(damaged.FindObjectIndex("/xf/mesh")), count));
    }

    // Every truncation of the base archive is refused.
    std::ifstream in(OgawaFixture("base_for_malformed.abc"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> base((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing fixture would leave `base` empty, and the truncation loop would then pass without
    // testing anything.
    ASSERT_GT(base.size(), 1000u);
    AlembicArchive archive;
    // The whole file has to open first; only then do the refusals below show that the missing
    // bytes are the cause.
    ASSERT_TRUE(archive.OpenMemory(base.data(), base.size()));
    // Runs from 0 bytes up to one short of the whole, so the loss of the last byte alone must be
    // refused too.
    for (size_t size = 0; size < base.size(); ++size) EXPECT_FALSE(archive.OpenMemory(base.data(), size)) << size;
}

TEST(AlembicOgawaCore, ListsObjectsAndChannels)
{
    FbxAlembicReaderCore core;
    std::string path = OgawaFixture("listing.abc");
    ASSERT_TRUE(core.Open(path.c_str()));
    FbxAlembicArchiveInfo info;
    ASSERT_TRUE(core.GetArchiveInfo(info));
    EXPECT_EQ(info.alembicVersion, "Alembic 1.8.12");
    // Packs the version above into one number: 1 * 10000 + 8 * 100 + 12.
    EXPECT_EQ(info.apiVersion, 10812);
    // Pre-order; the plain object "group" is not listed but its child is.
    std::vector<std::string> names;
    for (int i = 0; i < core.GetObjectCount(); ++i) names.push_back(core.GetObject(i)->GetFullName());
    EXPECT_EQ(names, (std::vector<std::string>{"/root", "/root/mesh1", "/root/mesh2", "/root/group/mesh3"}));
    // With 0 the transforms are not listed, which takes "/root" away and leaves the three meshes.
    FbxAlembicReaderCore withoutTransforms(0);
    ASSERT_TRUE(withoutTransforms.Open(path.c_str()));
    EXPECT_EQ(withoutTransforms.GetObjectCount(), 3);

    int channel = -1, again = -1;
    ASSERT_TRUE(core.FindChannel("/root/mesh1[P]", channel));
    ASSERT_TRUE(core.FindChannel("/root/mesh1[P]", again));
    // The second lookup must return the entry made by the first and not register another.
    EXPECT_EQ(channel, again);
    std::string name;
    ASSERT_TRUE(core.GetChannelName(channel, name));
    EXPECT_EQ(name, "P");
    EXPECT_EQ(core.GetChannelSampleCount(channel), 3);
    EXPECT_EQ(core.GetChannelPointCount(channel), 3);
    EXPECT_EQ(core.GetChannelComponentCount(channel), 3);
    // Three float32 components of 4 bytes each.
    EXPECT_EQ(core.GetChannelBytesPerPoint(channel), 12);
    EXPECT_TRUE(core.IsChannelFloat(channel));
    // mesh1: the animated bounds and P; faces are constant.
    EXPECT_EQ(core.GetChannelCount(), 2);
    const std::vector<FbxAlembicChannelInfo>* channels = core.GetChannels(core.FindObjectIndex("/root/mesh1"));
    ASSERT_TRUE(channels);
    EXPECT_EQ((*channels)[0].name, ".selfBnds");
    EXPECT_EQ((*channels)[0].kind, FbxAlembicChannelInfo::None);

    // Reading P at each sample's time gives that sample.
    const AlembicObject* mesh1 = core.GetObject(1);
    const AlembicProperty* p = mesh1->GetSchemaCompound()->FindProperty("P");
    for (uint32_t s = 0; s < 3; ++s) {
        float buffer[9] = {};
        // The sample's time goes through ticks on its way in, so this also checks that rounding
        // lands on the intended sample and not on a neighbour.
        ASSERT_TRUE(core.ReadChannelSample(channel, buffer, 3, OgawaSeconds(p->GetSampleTime(s))));
        AlembicSample sample;
        std::vector<float> expected;
        ASSERT_TRUE(p->ReadSample(s, sample) && sample.GetFloats(expected));
        EXPECT_EQ(std::vector<float>(buffer, buffer + 9), expected) << s;
    }
    float small[6];
    EXPECT_FALSE(core.ReadChannelSample(channel, small, 2, OgawaSeconds(0))); // wrong point count

    // The bounds channel is not a point channel; an object name alone
    // registers a channel nothing can use; unknown objects fail.
    int bounds = -1, bare = -1, unknown = 7;
    ASSERT_TRUE(core.FindChannel("/root/mesh1[.selfBnds]", bounds));
    float box[6];
    EXPECT_FALSE(core.ReadChannelSample(bounds, box, 1, OgawaSeconds(0)));
    ASSERT_TRUE(core.FindChannel("/root/mesh1", bare));
    EXPECT_FALSE(core.GetChannelName(bare, name));
    // The lookup succeeded, yet the entry has no property behind it and so no name and no samples.
    // A true result from FindChannel is not enough to read from the channel.
    EXPECT_EQ(core.GetChannelSampleCount(bare), 0);
    EXPECT_FALSE(core.FindChannel("/root/nothing[P]", unknown));
    // Starting from 7 shows that a failed lookup writes 0 to the output, so callers have to go by
    // the return value.
    EXPECT_EQ(unknown, 0);
    EXPECT_FALSE(core.FindChannel("", unknown));
    EXPECT_FALSE(core.GetChannelName(99, name));

    // mesh2 is static: no channels. mesh3 has P and per-point normals.
    int staticChannel = -1, normals = -1;
    ASSERT_TRUE(core.FindChannel("/root/mesh2[P]", staticChannel));
    // GetChannelCount without an argument speaks of the object looked up most recently: it gave 2
    // after "/root/mesh1[P]" and gives 0 now, after the static mesh2.
    EXPECT_EQ(core.GetChannelCount(), 0);
    EXPECT_EQ(core.GetChannelSampleCount(staticChannel), 0);
    ASSERT_TRUE(core.FindChannel("/root/group/mesh3[N]", normals));
    int normalCount = core.GetChannelPointCount(normals);
    ASSERT_GT(normalCount, 0);
    std::vector<float> nbuffer(size_t(normalCount) * 3);
    EXPECT_TRUE(core.ReadChannelSample(normals, nbuffer.data(), normalCount, OgawaSeconds(1.0 / 24.0)));

    // Opening the same path again keeps everything; another file replaces it.
    ASSERT_TRUE(core.Open(path.c_str()));
    // A failed lookup is turned into -1 so that it cannot equal `channel`, which must still be
    // valid after the second Open.
    EXPECT_EQ(core.FindChannel("/root/mesh1[P]", again) ? again : -1, channel);
    ASSERT_TRUE(core.Open(OgawaFixture("animated_mesh.abc").c_str()));
    EXPECT_EQ(core.FindObjectIndex("/root/mesh1"), -1);
    EXPECT_GE(core.FindObjectIndex("/sheet"), 0);
    EXPECT_FALSE(core.Open(OgawaFixture("not_frozen.abc").c_str()));
    // A failed open does not fall back to the archive that was open before; the core ends up
    // closed and empty.
    EXPECT_FALSE(core.IsOpen());
    EXPECT_EQ(core.GetObjectCount(), 0);
    EXPECT_FALSE(core.Open(nullptr));
}

TEST(AlembicOgawaCore, TimeRangesCountsAndMeshValues)
{
    // An evenly sampled range ends one step after its last sample: 10 samples from 1 s at 24 per
    // second have the last at 1 + 9/24 but end at 1 + 10/24. A static mesh takes its count and
    // range from the animated transform above it, which gives static_mesh its 48 samples.
    struct Case {
        const char* file;
        const char* object;
        int count;
        double start, end;
        bool animated;
    } cases[] = {
        {"animated_mesh.abc", "/sheet", 10, 1.0, 1.0 + 10.0 / 24.0, true},
        {"range_0_to_2s.abc", "/tri", 48, 0.0, 2.0, true},
        {"static_mesh_under_animated_xform.abc", "/root_xform/spin/static_mesh", 48, 0.5, 0.5 + 2.0, true},
        {"mesh_25_samples_1s_2s.abc", "/growing", 25, 1.0, 1.0 + 25.0 / 24.0, true},
        {"cube_moving.abc", "/cube_xform/cube", 25, 0.0, 25.0 / 24.0, true},
        {"cube_moving.abc", "/cube_xform", 25, 0.0, 25.0 / 24.0, true},
        {"samplings.abc", "/mesh_acyclic", 4, 0.0, 1.7, true}, // acyclic ends at its last stored time
        {"samplings.abc", "/mesh_cyclic", 6, 0.0, 3.0, true},
        {"materials.abc", "/materials/lambert1", 1, 0.0, 0.0, false},
        {"uvs.abc", "/uv_vtx", 1, 0.0, 1.0, false},
    };
    for (const Case& c : cases) {
        FbxAlembicReaderCore core;
        ASSERT_TRUE(core.Open(OgawaFixture(c.file).c_str())) << c.file;
        int index = core.FindObjectIndex(c.object);
        ASSERT_GE(index, 0) << c.object;
        const AlembicObject& object = *core.GetObject(index);
        EXPECT_EQ(FbxAlembicReaderCore::ObjectSampleCount(object), c.count) << c.object;
        EXPECT_NEAR(FbxAlembicReaderCore::ObjectStartTime(object), c.start, 1e-9) << c.object;
        EXPECT_NEAR(FbxAlembicReaderCore::ObjectEndTime(object), c.end, 1e-9) << c.object;
        EXPECT_EQ(FbxAlembicReaderCore::ObjectIsAnimated(object), c.animated) << c.object;
    }
    // The range of 48 samples at 24 per second from 0 ends at 92,372,316,000 ticks.
    FbxAlembicReaderCore core;
    ASSERT_TRUE(core.Open(OgawaFixture("range_0_to_2s.abc").c_str()));
    int channel = -1;
    ASSERT_TRUE(core.FindChannel("/tri[P]", channel));
    // Both start at -1 to show that they are written, since 0 is the right answer for the start.
    FbxTickTime start(-1), end(-1);
    core.GetChannelTimeRange(channel, start, end);
    EXPECT_EQ(start.Get(), 0);
    EXPECT_EQ(end.Get(), 92372316000);

    // Normals by scope (expanded through indices) and UV values as stored.
    struct Count {
        const char* file;
        const char* object;
        bool normals;
        // False where the normals are uniform, constant or missing. Such a mesh has no count to
        // give, and the loop goes no further with it.
        bool ok;
        // Indexed normals count the 24 corners they expand to, while indexed UVs count just the
        // four stored values.
        int count;
    } counts[] = {
        {"normals_by_scope.abc", "/n_vtx", true, true, 8},
        {"normals_by_scope.abc", "/n_fvr", true, true, 24},
        {"normals_by_scope.abc", "/n_fvr_indexed", true, true, 24},
        {"normals_by_scope.abc", "/n_var_points", true, true, 8},
        {"normals_by_scope.abc", "/n_var_faces", true, true, 6},
        {"normals_by_scope.abc", "/n_uni", true, false, 0},
        {"normals_by_scope.abc", "/n_con", true, false, 0},
        {"normals_by_scope.abc", "/n_none", true, false, 0},
        {"uvs.abc", "/uv_fvr", false, true, 24},
        {"uvs.abc", "/uv_fvr_indexed", false, true, 4},
        {"uvs.abc", "/uv_vtx", false, true, 8},
    };
    for (const Count& c : counts) {
        FbxAlembicReaderCore reader;
        ASSERT_TRUE(reader.Open(OgawaFixture(c.file).c_str()));
        const AlembicObject* object = reader.GetObject(reader.FindObjectIndex(c.object));
        ASSERT_TRUE(object) << c.object;
        int count = -1;
        bool ok = c.normals ? FbxAlembicReaderCore::CountNormals(*object, count)
                            : FbxAlembicReaderCore::CountUVs(*object, count);
        EXPECT_EQ(ok, c.ok) << c.object;
        if (!ok) continue;
        EXPECT_EQ(count, c.count) << c.object;
        // Three floats per value fit the normals exactly and leave room to spare for two-component
        // UVs.
        std::vector<float> buffer(size_t(count) * 3);
        EXPECT_TRUE(c.normals ? FbxAlembicReaderCore::ReadNormalsAt(*object, buffer.data(), count, 0.0)
                              : FbxAlembicReaderCore::ReadUVsAt(*object, buffer.data(), count, 0.0))
            << c.object;
    }
    // An index past the values fails the expanded read instead of reading
    // past them.
    AlembicArchive built;
    AlembicObject* mesh = built.GetTop().AddChild("m", AlembicSchemaObjectMetadata(kAlembicPolyMeshSchema));
    AlembicProperty* geom = mesh->GetProperties().AddCompound(".geom", AlembicSchemaCompoundMetadata(kAlembicPolyMeshSchema));
    AlembicProperty* n = geom->AddCompound("N", AlembicMetadata::Parse("geoScope=fvr"));
    float one[3] = {0, 0, 1};
    n->AddArray(".vals", {AlembicPod::Float32, 3})->AddSample(one, 1);
    // One value is stored, so 0 is the only valid index; 5 would reach floats 15 to 17 of an array
    // of three.
    uint32_t indices[3] = {0, 0, 5};
    n->AddArray(".indices", {AlembicPod::UInt32, 1})->AddSample(indices, 3);
    int count = 0;
    // The count already fails, so a caller gets no size to read with.
    EXPECT_FALSE(FbxAlembicReaderCore::CountNormals(*mesh, count));
}

TEST(AlembicOgawaCore, LargeMeshStreamsFrameByFrame)
{
    const uint32_t points = 100000, samples = 240;
    std::vector<uint8_t> bytes = OgawaStreamingMesh(points, samples);
    // Storing each of the 240 samples would take 288 MB. Two blocks take about 2.4 MB, below this
    // limit of 3.6 MB.
    EXPECT_LT(bytes.size(), size_t(points) * 12 * 3); // two stored blocks, not 240
    TessTest::TempFolder folder;
    std::string path = folder.Disk("stream.abc");
    {
        // The inner block closes the stream, which flushes the file before the core opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    FbxAlembicReaderCore core;
    FbxErrorState status;
    ASSERT_TRUE(core.Open(path.c_str(), 1, &status)) << status.GetMessage();
    int channel = -1;
    ASSERT_TRUE(core.FindChannel("/mesh1[P]", channel));
    ASSERT_EQ(core.GetChannelSampleCount(channel), int(samples));
    ASSERT_EQ(core.GetChannelPointCount(channel), int(points));
    std::vector<float> buffer(size_t(points) * 3);
    for (uint32_t frame = 0; frame < samples; ++frame) {
        ASSERT_TRUE(core.ReadChannelSample(channel, buffer.data(), int(points), OgawaSeconds(frame / 24.0)));
        // y of point 0 switches between 0 and 1 from frame to frame, so reading a neighbouring
        // sample or leaving the previous frame in the buffer is caught.
        ASSERT_EQ(buffer[1], float(frame % 2)) << frame;
        // x of the last point is float number 299,997 of the buffer and shows that the block was
        // read through to its end. 99,999 is exact in a float, so no tolerance is needed.
        ASSERT_EQ(buffer[size_t(points - 1) * 3], float(points - 1)) << frame;
    }
}
