// The MOV reader on movies built atom by atom.
#include "video/MovFile.h"

#include "core/system/FileStream.h"
#include "core/system/ZipUtils.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video/MovBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine::TessarineVideo;
using namespace TessTest;

namespace {

// Describes a movie for BuildMovie. The stsc entries start at chunk 1, and constantSize needs at
// least one size, since the first stands for all of them.
struct Layout {
    std::vector<uint32_t> sizes;                           // per frame
    std::vector<std::pair<uint32_t, uint32_t>> stsc = {{1, 1}}; // first chunk, samples per chunk
    bool co64 = false;
    bool constantSize = false;
    // When empty, SampleTable writes one entry that gives each frame 100 units.
    std::vector<MovFile::TimeToSample> stts;
};

// The bytes count up from index * 31, modulo 256: frame 1 starts with 31, frame 9 with 23. Reading
// the wrong frame, or starting one byte off, therefore changes the contents.
Bytes FrameBytes(size_t index, uint32_t size)
{
    Bytes out(size);
    for (uint32_t i = 0; i < size; ++i) out[i] = uint8_t(index * 31 + i);
    return out;
}

Bytes SampleTable(const Layout& layout, const std::vector<uint64_t>& chunkOffsets)
{
    std::vector<uint32_t> stsc;
    // The third value of each entry is the sample description index, and there is only one
    // description.
    for (auto [first, perChunk] : layout.stsc) stsc.insert(stsc.end(), {first, perChunk, 1});
    std::vector<uint32_t> stts;
    for (const auto& e : layout.stts) stts.insert(stts.end(), {e.sampleCount, e.sampleDuration});
    if (layout.stts.empty()) stts = {uint32_t(layout.sizes.size()), 100};
    Bytes stsz = {0, 0, 0, 0};
    // A common size is written once, followed by the count and no list. A zero in that field says
    // that a list of sizes follows.
    if (layout.constantSize) {
        PutBE(stsz, layout.sizes[0], 4);
        PutBE(stsz, layout.sizes.size(), 4);
    } else {
        PutBE(stsz, 0, 4);
        PutBE(stsz, layout.sizes.size(), 4);
        for (uint32_t s : layout.sizes) PutBE(stsz, s, 4);
    }
    Bytes offsets = {0, 0, 0, 0};
    PutBE(offsets, chunkOffsets.size(), 4);
    // The narrow form keeps only the low 32 bits of an offset.
    for (uint64_t o : chunkOffsets) PutBE(offsets, o, layout.co64 ? 8 : 4);
    // The stts count is halved because each entry holds two values; the stsc count comes from the
    // layout, whose entries were widened to three values each.
    return Join({SampleDescriptions(VideoDescription("Hap1", 64, 32)),
                 Atom("stts", Table(stts, uint32_t(stts.size() / 2))),
                 Atom("stsc", Table(stsc, uint32_t(layout.stsc.size()))), Atom("stsz", stsz),
                 Atom(layout.co64 ? "co64" : "stco", offsets)});
}

// ftyp, mdat with the frames in chunks (three junk bytes before each chunk),
// then the movie atom.
Bytes BuildMovie(const Layout& layout)
{
    const Bytes ftyp = Atom("ftyp", Join({Text("qt  "), BE32(0), Text("qt  ")}));
    Bytes mdat;
    std::vector<uint64_t> chunkOffsets;
    size_t frame = 0;
    // The ftyp atom is 20 bytes and the mdat header 8, so the contents begin at 28 and the first
    // chunk, after its junk, at 31.
    const uint64_t base = ftyp.size() + 8;
    // Chunks are numbered from 1 as in the stsc table. The last entry must hold at least one
    // sample per chunk, or the frame index would stop advancing and the loop would not end.
    for (uint32_t chunk = 1; frame < layout.sizes.size(); ++chunk) {
        uint32_t perChunk = 0;
        // The last entry that starts at or before this chunk wins. With {1, 2}, {3, 5}, {4, 1},
        // chunk 2 holds 2 frames, chunk 3 holds 5 and later ones 1 each.
        for (auto [first, n] : layout.stsc)
            if (first <= chunk) perChunk = n;
        // The junk keeps chunks from touching, so a reader that ignored the offset table and ran
        // on from the previous chunk would get wrong bytes.
        mdat.insert(mdat.end(), {0xAA, 0xBB, 0xCC});
        chunkOffsets.push_back(base + mdat.size());
        // The final chunk may be left partly filled when the frames run out.
        for (uint32_t i = 0; i < perChunk && frame < layout.sizes.size(); ++i, ++frame) {
            const Bytes bytes = FrameBytes(frame, layout.sizes[frame]);
            mdat.insert(mdat.end(), bytes.begin(), bytes.end());
        }
    }
    return Join({ftyp, Atom("mdat", mdat), Movie(Track(true, SampleTable(layout, chunkOffsets)))});
}

class MovFileTest : public ::testing::Test {
protected:
    // Without a name, each call replaces the same movie.mov.
    std::string Write(const Bytes& bytes, const std::string& name = "movie.mov")
    {
        m_folder.Write(name, std::string(bytes.begin(), bytes.end()));
        return m_folder.Disk(name);
    }

    // Every frame reads back as written.
    void ExpectFrames(MovFile& movie, const Layout& layout)
    {
        ASSERT_EQ(movie.GetFrameCount(), layout.sizes.size());
        for (size_t i = 0; i < layout.sizes.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(movie.GetFrameSize(int64_t(i)), layout.sizes[i]);
            Bytes buffer(layout.sizes[i]);
            ASSERT_TRUE(movie.ReadFrame(int64_t(i), buffer.data(), buffer.size()));
            EXPECT_EQ(buffer, FrameBytes(i, layout.sizes[i]));
        }
    }

    TempFolder m_folder;
};

// Sizes run 5, 12, 6, 13, 7 and so on, between 5 and 17, with no repeat in the first 13 frames.
// They all fit the 64-byte buffers used below.
Layout VaryingSizes(size_t count)
{
    Layout layout;
    for (size_t i = 0; i < count; ++i) layout.sizes.push_back(uint32_t(5 + (i * 7) % 13));
    return layout;
}

} // namespace

TEST_F(MovFileTest, TrackProperties)
{
    Layout layout = VaryingSizes(4);
    // Mean duration 125 at 2500 per second: 20 frames per second.
    layout.stts = {{3, 100}, {1, 200}};
    MovFile movie;
    ASSERT_TRUE(movie.Open(Write(BuildMovie(layout))));
    EXPECT_EQ(movie.GetWidth(), 64u);
    EXPECT_EQ(movie.GetHeight(), 32u);
    EXPECT_EQ(movie.GetCodecName(), "Hap1");
    EXPECT_EQ(movie.GetFrameCount(), 4u);
    EXPECT_DOUBLE_EQ(movie.GetFrameRate(), 20.0);
    EXPECT_FLOAT_EQ(movie.GetFrameRateF(), 20.0f);
    ASSERT_EQ(movie.GetVideoTracks().size(), 1u);
    EXPECT_TRUE(movie.GetAudioTracks().empty());
    const MovFile::Track& track = movie.GetTracks()[0];
    EXPECT_EQ(std::string(track.sampleTable.descriptions[0].compressorName), "Test");
    EXPECT_EQ(track.sampleTable.descriptions[0].depth, 24);
    EXPECT_EQ(track.dataReferences.size(), 1u);
    // The movie's own time scale differs from the track's 2500, so mixing the two up would show
    // here and in the frame rate.
    EXPECT_EQ(movie.GetMovieHeader().timeScale, 100u);
}

TEST_F(MovFileTest, FramesInChunksOfEveryLayout)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> stsc;
        bool co64;
        bool constantSize;
    } cases[] = {
        {"one per chunk", {{1, 1}}, false, false},
        {"three per chunk", {{1, 3}}, false, false},
        {"mixed", {{1, 2}, {3, 5}, {4, 1}}, false, false},
        {"mixed, 64-bit offsets", {{1, 2}, {3, 5}, {4, 1}}, true, false},
        // One size for every sample: frames inside a chunk follow one another.
        {"constant size", {{1, 4}}, false, true},
        {"constant size, 64-bit offsets", {{1, 3}, {2, 6}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seventeen frames leave the last chunk short in several layouts: at three per chunk, five
        // are full and the sixth holds two.
        Layout layout = VaryingSizes(17);
        layout.stsc = c.stsc;
        layout.co64 = c.co64;
        // With no size list in the file, the reader has to add 9 for each earlier frame in the
        // chunk to find a frame.
        if (c.constantSize) layout.sizes.assign(17, 9);
        MovFile movie;
        ASSERT_TRUE(movie.Open(Write(BuildMovie(layout))));
        ExpectFrames(movie, layout);
    }
}

TEST_F(MovFileTest, SampleToChunkWalk)
{
    // Entries (1, 10) and (5, 2): chunks 1-4 hold 10 frames each, then 2.
    Layout layout = VaryingSizes(50);
    layout.stsc = {{1, 10}, {5, 2}};
    MovFile movie;
    ASSERT_TRUE(movie.Open(Write(BuildMovie(layout))));
    // Frames count from 0 and chunks from 1. The first four chunks hold frames 0 to 39, so frame
    // 43 is in chunk 5 + 3 / 2 = 6 and frame 49 in 5 + 9 / 2 = 9. The pairs 9 and 10, and 39 and
    // 40, sit on either side of a chunk border.
    struct Case {
        int64_t frame, chunk;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {39, 4}, {40, 5}, {41, 5}, {43, 6}, {49, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(movie.quicktime_set_video_position(c.frame, 0));
        EXPECT_EQ(movie.GetVideoTracks()[0].currentFrame, c.frame);
        EXPECT_EQ(movie.GetVideoTracks()[0].currentChunk, c.chunk);
    }
    // Reading starts again at frame 0 after the position was left at 49, so going backwards has to
    // work too.
    ExpectFrames(movie, layout);
}

TEST_F(MovFileTest, StcoAndCo64LocateTheSameFrames)
{
    Layout layout = VaryingSizes(12);
    layout.stsc = {{1, 3}, {3, 2}};
    MovFile narrow, wide;
    ASSERT_TRUE(narrow.Open(Write(BuildMovie(layout), "narrow.mov")));
    layout.co64 = true;
    ASSERT_TRUE(wide.Open(Write(BuildMovie(layout), "wide.mov")));
    for (int64_t i = 0; i < 12; ++i) {
        // The reads below pass no buffer size, so each buffer is made exactly as large as its
        // frame.
        Bytes a(narrow.GetFrameSize(i)), b(wide.GetFrameSize(i));
        ASSERT_TRUE(narrow.ReadFrame(i, a.data()));
        ASSERT_TRUE(wide.ReadFrame(i, b.data()));
        EXPECT_EQ(a, b);
    }
}

TEST_F(MovFileTest, WideAndLargeAtoms)
{
    Layout layout = VaryingSizes(3);
    const Bytes normal = BuildMovie(layout);
    // Put a "wide" placeholder before the mdat atom: the offsets move by 8.
    Bytes ftyp(normal.begin(), normal.begin() + 20);
    const Bytes ftypSize = {normal[0], normal[1], normal[2], normal[3]};
    // The offsets below count on a 20-byte ftyp, so the test stops if that changes.
    ASSERT_EQ(ftypSize, BE32(20));
    Layout shifted = layout;
    Bytes mdat;
    std::vector<uint64_t> offsets;
    for (size_t i = 0; i < 3; ++i) {
        // Past ftyp, the wide atom and the mdat header, the frames follow one another without
        // junk: 36, 41, 53.
        offsets.push_back(20 + 8 + 8 + mdat.size());
        const Bytes bytes = FrameBytes(i, layout.sizes[i]);
        mdat.insert(mdat.end(), bytes.begin(), bytes.end());
    }
    const Bytes movie = Movie(Track(true, SampleTable(layout, offsets)));
    MovFile withWide;
    ASSERT_TRUE(withWide.Open(Write(Join({ftyp, Atom("wide", {}), Atom("mdat", mdat), movie}), "wide.mov")));
    EXPECT_EQ(withWide.GetMdatPosition(), 28u) << "the mdat atom starts after the wide header";
    // The size counts the atom's header as well: 8 bytes here, 16 in the large form below.
    EXPECT_EQ(withWide.GetMdatSize(), mdat.size() + 8);
    ExpectFrames(withWide, layout);

    // The 64-bit size form (16-byte header) for mdat and moov.
    offsets.clear();
    // The order inside the increment matters: at must grow by the size of the frame just placed
    // before i moves on.
    for (size_t i = 0, at = 0; i < 3; at += layout.sizes[i], ++i) offsets.push_back(20 + 16 + at);
    const Bytes movieContents(Movie(Track(true, SampleTable(layout, offsets))));
    // The normal 8-byte header is cut off so that the same contents can be wrapped in the large
    // form.
    const Bytes largeMovie = LargeAtom("moov", Bytes(movieContents.begin() + 8, movieContents.end()));
    MovFile large;
    ASSERT_TRUE(large.Open(Write(Join({ftyp, LargeAtom("mdat", mdat), largeMovie}), "large.mov")));
    EXPECT_EQ(large.GetMdatPosition(), 20u);
    EXPECT_EQ(large.GetMdatSize(), mdat.size() + 16);
    ExpectFrames(large, layout);
}

TEST_F(MovFileTest, SoundTracksBesideTheVideo)
{
    // 96000 does not fit 16.16 and is stored wrapped.
    const Bytes sound = Track(false, Join({SampleDescriptions(SoundDescription(2, uint32_t(96000ull << 16))),
                                            Atom("stsz", Table({0}, 2))}));
    Layout layout = VaryingSizes(2);
    Bytes file = BuildMovie(layout);
    // Rebuild the movie atom with the sound track first.
    const size_t moov = file.size() - Movie(Track(true, SampleTable(layout, {0, 0}))).size();
    // One frame per chunk: the first is at 31, the second after its 5 bytes and 3 more of junk, at
    // 39. The mdat atom lies before the movie atom, so replacing the latter does not move them.
    std::vector<uint64_t> offsets = {20 + 8 + 3, 20 + 8 + 3 + layout.sizes[0] + 3};
    // The cut position came from a movie atom with zero offsets, which is as long as the real one
    // because each stco entry takes 4 bytes whatever its value.
    file.resize(moov);
    file = Join({file, Movie(Join({sound, Track(true, SampleTable(layout, offsets))}))});
    MovFile movie;
    ASSERT_TRUE(movie.Open(Write(file)));
    ASSERT_EQ(movie.GetAudioTracks().size(), 1u);
    EXPECT_EQ(movie.GetAudioTracks()[0].channels, 2);
    // The stored whole part is 96000 - 65536 = 30464; the reader has to give back the full rate.
    EXPECT_EQ(movie.GetTracks()[0].sampleTable.descriptions[0].sampleRate, 96000.0f);
    ASSERT_EQ(movie.GetVideoTracks().size(), 1u);
    // The video track refers to the entry in the track list itself, not to a copy, and its index
    // is 1 because the sound comes first.
    EXPECT_EQ(movie.GetVideoTracks()[0].track, &movie.GetTracks()[1]);
    ExpectFrames(movie, layout);
}

TEST_F(MovFileTest, RefusesMoviesWithoutVideo)
{
    // In a stsz atom, Table's count falls on the common sample size, so this says 2 bytes per
    // sample and no samples.
    const Bytes sound = Track(false, Join({SampleDescriptions(SoundDescription(1, 44100u << 16)),
                                            Atom("stsz", Table({0}, 2))}));
    LogCapture log(true);
    MovFile movie;
    // One object is used for all three attempts, so a failed open must not disturb the next one.
    EXPECT_FALSE(movie.Open(Write(Join({Atom("ftyp", Text("qt  ")), Movie(sound)}))));
    EXPECT_TRUE(log.Contains("no video track"));
    EXPECT_FALSE(movie.Open(m_folder.Disk("missing.mov")));
    // Read as an atom, this text claims a size of 0x6E6F7420 ("not ") and the type "a mo".
    EXPECT_FALSE(movie.Open(Write(Text("not a movie at all"), "text.mov")));
}

TEST_F(MovFileTest, PositioningWithoutAVideoTrack)
{
    LogCapture log(true);
    MovFile movie;
    Bytes buffer(4, 0x5A);
    EXPECT_FALSE(movie.quicktime_set_video_position(0, 0));
    // One failed call leaves two records, the detailed one first. The count is checked before
    // ReadFrame runs, which could add more, and guards the indexing below.
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].level, 1);
    EXPECT_EQ(log.Records()[0].file, "MovFile");
    EXPECT_EQ(log.Records()[0].condition, "");
    EXPECT_EQ(log.Records()[0].message, "Error in quicktime_set_video_position: track 0 >= file->total_vtracks 0\n");
    EXPECT_EQ(log.Records()[1].message, "Error setting video position setVideoPosition: track >= file->total_vtracks\n");
    EXPECT_FALSE(movie.ReadFrame(0, buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, Bytes(4, 0x5A));
}

TEST_F(MovFileTest, RefusesCountsPastTheirAtom)
{
    Layout layout = VaryingSizes(3);
    const std::vector<uint64_t> offsets = {31, 40, 50};
    const Bytes description = SampleDescriptions(VideoDescription("Hap1", 64, 32));
    const Bytes stsz = Atom("stsz", Table({0, 3, 5, 6, 7}, 0));
    const Bytes stco = Atom("stco", Table({31, 40, 50}, 3));
    const Bytes stsc = Atom("stsc", Table({1, 1, 1}, 1));
    const Bytes stts = Atom("stts", Table({3, 100}, 1));
    Bytes sizeCount = {0, 0, 0, 0};
    PutBE(sizeCount, 0, 4);
    PutBE(sizeCount, 4, 4); // four sizes, three stored
    for (uint32_t s : {5, 6, 7}) PutBE(sizeCount, s, 4);
    // In each case the table in the name claims more than it holds. The stts count is chosen for
    // overflow: 0x20000000 entries of 8 bytes are 0 in 32-bit arithmetic, and the stss count times
    // 4 wraps as well. The "stsd entry" claims 0xFFFF bytes for itself, and the colour table ends
    // with a last index of 9 but has no colours.
    struct Case {
        const char* name;
        Bytes table;
    } cases[] = {
        {"stsz", Join({description, stts, stsc, stco, Atom("stsz", sizeCount)})},
        {"stco", Join({description, stts, stsc, stsz, Atom("stco", Table({31, 40, 50}, 4))})},
        {"co64", Join({description, stts, stsc, stsz, Atom("co64", Table({0, 31, 0, 40}, 3))})},
        {"stsc", Join({description, stts, stco, stsz, Atom("stsc", Table({1, 1, 1}, 2))})},
        {"stts", Join({description, stco, stsc, stsz, Atom("stts", Table({3, 100}, 0x20000000))})},
        {"stss", Join({description, stts, stco, stsc, stsz, Atom("stss", Table({1}, 0xFFFFFFFF))})},
        {"stsd", Join({SampleDescriptions(VideoDescription("Hap1", 64, 32), 2), stts, stsc, stsz, stco})},
        {"stsd entry", Join({Atom("stsd", Join({Table({}, 1), BE32(0xFFFF), Text("Hap1")})), stts, stsc, stsz, stco})},
        {"ctab", Join({SampleDescriptions(VideoDescription("Hap1", 64, 32, Atom("ctab", {0, 0, 0, 0, 0, 0, 0, 9}))),
                       stts, stsc, stsz, stco})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        MovFile movie;
        EXPECT_FALSE(movie.Open(Write(Join({Atom("ftyp", Text("qt  ")), Movie(Track(true, c.table))}))));
        // A refusal must also leave a record. The capture is new for each case, so an earlier
        // record cannot satisfy this.
        EXPECT_FALSE(log.Records().empty());
    }
    // Sample-to-chunk entries out of order.
    layout.stsc = {{1, 1}, {3, 1}, {2, 1}};
    MovFile movie;
    LogCapture log(true);
    // Each entry has one frame per chunk, so the frame data is laid out as for a sorted table and
    // only the order of the entries differs.
    EXPECT_FALSE(movie.Open(Write(BuildMovie(layout))));
}

TEST_F(MovFileTest, RefusesUnusableTrackSizes)
{
    // Zero, one above 16384, and a width whose 16.16 form, 0x9C400000, has the top bit set and
    // would be negative as a signed number.
    for (uint32_t width : {0u, 16385u, 40000u}) {
        SCOPED_TRACE(width);
        Layout layout = VaryingSizes(2);
        Bytes file = BuildMovie(layout);
        // Patch the track header's width (16.16) in place.
        const Bytes tkhd = Text("tkhd");
        // The match is at the type, past the size field, so 4 bytes of type and 76 of contents
        // lead to the width. The frame bytes before it count up by one and cannot spell the name.
        // The sample description keeps its width of 64.
        auto at = std::search(file.begin(), file.end(), tkhd.begin(), tkhd.end()) - file.begin();
        const size_t widthAt = size_t(at) + 4 + 76;
        Bytes value = BE32(width << 16);
        std::copy(value.begin(), value.end(), file.begin() + long(widthAt));
        LogCapture log(true);
        MovFile movie;
        EXPECT_FALSE(movie.Open(Write(file)));
    }
}

TEST_F(MovFileTest, FramesThatCannotBeReadLeaveTheBufferAlone)
{
    Layout layout = VaryingSizes(4);
    Bytes file = BuildMovie(layout);
    MovFile movie;
    ASSERT_TRUE(movie.Open(Write(file)));
    LogCapture log(true);
    Bytes buffer(64, 0x5A);
    EXPECT_FALSE(movie.ReadFrame(4, buffer.data(), buffer.size())) << "past the last frame";
    EXPECT_FALSE(movie.ReadFrame(-1, buffer.data(), buffer.size()));
    // Frame 0 has 5 bytes and the buffer is said to hold 4: the stated size decides, not the 64
    // bytes really there.
    EXPECT_FALSE(movie.ReadFrame(0, buffer.data(), layout.sizes[0] - 1)) << "larger than the buffer";
    EXPECT_FALSE(movie.ReadFrame(0, nullptr, 64));
    EXPECT_EQ(buffer, Bytes(64, 0x5A));

    // Chunk offsets past the end of the file.
    std::vector<uint64_t> offsets = {31, 40, uint64_t(file.size()) - 2, 0xFFFFFFF0};
    // Without the mdat atom and with a shorter ftyp this file is 64 bytes smaller than the first,
    // so the third offset lies 62 bytes past its end. The fourth would be negative as a signed
    // 32-bit number.
    Bytes damaged = Join({Atom("ftyp", Text("qt  ")), Movie(Track(true, SampleTable(layout, offsets)))});
    MovFile broken;
    // The open succeeds, since a bad offset matters only when its frame is read.
    ASSERT_TRUE(broken.Open(Write(damaged, "damaged.mov")));
    EXPECT_FALSE(broken.ReadFrame(2, buffer.data(), buffer.size()));
    EXPECT_FALSE(broken.ReadFrame(3, buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, Bytes(64, 0x5A));
}

TEST_F(MovFileTest, EveryTruncationIsHandled)
{
    Layout layout = VaryingSizes(6);
    layout.stsc = {{1, 2}, {2, 3}};
    const Bytes file = BuildMovie(layout);
    LogCapture log(true);
    // The movie atom comes last, so cuts within it leave tables that end early. Nothing is
    // expected of the results, as a cut file may open or not; the test is that each open and read
    // returns. The 64-byte buffer holds the largest frame.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        MovFile movie;
        if (!movie.Open(Write(Bytes(file.begin(), file.begin() + long(cut))))) continue;
        Bytes buffer(64);
        for (int64_t i = 0; i < int64_t(movie.GetFrameCount()); ++i) movie.ReadFrame(i, buffer.data(), buffer.size());
    }
}

TEST_F(MovFileTest, ReadsFromTheProjectArchive)
{
    using namespace Tessarine::Core;
    Layout layout = VaryingSizes(5);
    layout.stsc = {{1, 2}};
    const Bytes file = BuildMovie(layout);
    ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(ZipUtils::CreateZipFile(m_folder.Disk("project.zip")));
    ASSERT_TRUE(ZipUtils::OpenForWriting(m_folder.Disk("project.zip"), &archive, true));
    ASSERT_TRUE(ZipUtils::AddData(archive, file.data(), file.size(), "movies\\clip.mov"));
    delete archive;
    ASSERT_TRUE(ZipUtils::Open(m_folder.Disk("project.zip"), &archive));
    g_currentZipFile = archive;
    MovFile movie;
    // The result is kept and checked only after the switch is cleared. A failing ASSERT returns at
    // once and would leave the global set for the tests that follow.
    const bool opened = movie.Open("movies\\clip.mov");
    g_currentZipFile = nullptr;
    delete archive;
    ASSERT_TRUE(opened);
    // The archive object is already deleted here, so the frames must come from what the movie took
    // hold of when it was opened.
    ExpectFrames(movie, layout);
}
