/*
 * Exercises reading and writing of WAV files, first against byte strings built here and then
 * against the sox command-line tools. Put16, Put32, Chunk, FormatBody and Riff nest to build a
 * file in memory, so a case can damage one part and leave the rest valid. The fixture writes that
 * string to a temporary folder and loads it through WavFile, while a log capture records what the
 * loader reports. The sox tests go both ways: sox reads files written by WriteWavFile, and WavFile
 * reads files made by sox.
 */
#include "core/system/WavFile.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// The bytes are copied in the machine's own order, which matches the little-endian order of RIFF
// on a little-endian host.
void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// Builds id, 32-bit size and body. The default of declared means "use the real size". An odd body
// gets a zero pad byte that the size leaves out: "odd" declares 3 but takes up 4 bytes.
std::string Chunk(const std::string& id, const std::string& body, uint32_t declared = 0xFFFFFFFFu)
{
    std::string s = id;
    Put32(s, declared == 0xFFFFFFFFu ? uint32_t(body.size()) : declared);
    s += body;
    if (body.size() & 1) s += '\0';
    return s;
}

// Gives the 16-byte form of the format chunk, without an extra-size field. Byte rate and block
// size are derived from the rest: 22050 Hz, 2 channels and 16 bits give 88200 and 4.
std::string FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::string s;
    Put16(s, tag);
    Put16(s, channels);
    Put32(s, rate);
    Put32(s, rate * channels * bits / 8);
    Put16(s, uint16_t(channels * bits / 8));
    Put16(s, bits);
    return s;
}

// The outer size covers "WAVE" and the chunks. Text appended to the result afterwards therefore
// lies outside the declared RIFF size, which some malformed cases make use of.
std::string Riff(const std::string& chunks) { return Chunk("RIFF", "WAVE" + chunks); }

class WavFileTest : public ::testing::Test {
protected:
    // Writes the file and loads it.
    bool Load(const std::string& contents, WavFile& wav)
    {
        temp.Write("in.wav", contents);
        // The same file name is overwritten on each call, so one test can load several contents in
        // turn, into a new WavFile or into one already used.
        return wav.Load(temp.Engine("in.wav"));
    }
    TessTest::TempFolder temp;
    TessTest::LogCapture capture{true};
};

TEST_F(WavFileTest, WrittenHeaderAndRoundTrip)
{
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 5};
    ASSERT_TRUE(WriteWavFile(temp.Engine("out.wav"), 2, 44100, 16, 12, samples.data()));
    const std::string file = temp.Read("out.wav");
    // 60 bytes are 12 for the RIFF header, 8 + 20 for the format chunk and 8 + 12 for the data
    // chunk.
    ASSERT_EQ(file.size(), 60u);
    // Copying the bytes out avoids reading an integer through a pointer that may be misaligned for
    // it.
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, &file[at], 2); return v; };
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, &file[at], 4); return v; };
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own 8-byte id and size: 60 - 8 = 52.
    EXPECT_EQ(u32(4), 52u);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    // The writer uses a 20-byte format chunk, 16 bytes of fields and 4 zero bytes at offset 36,
    // which moves "data" to offset 40 and the samples to 48.
    EXPECT_EQ(u32(16), 20u);
    EXPECT_EQ(u16(20), 1);
    EXPECT_EQ(u16(22), 2);
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 176400u);
    EXPECT_EQ(u16(32), 4);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u32(36), 0u);
    EXPECT_EQ(file.substr(40, 4), "data");
    EXPECT_EQ(u32(44), 12u);

    WavFile wav;
    ASSERT_TRUE(wav.Load(temp.Engine("out.wav")));
    EXPECT_TRUE(wav.IsLoaded());
    EXPECT_TRUE(wav.IsStereo());
    EXPECT_FALSE(wav.IsMono());
    EXPECT_EQ(wav.GetSampleRate(), 44100u);
    EXPECT_EQ(wav.GetBitsPerSample(), 16);
    ASSERT_EQ(wav.GetDataSize(), 12u);
    EXPECT_EQ(std::memcmp(wav.GetData(), samples.data(), 12), 0);

    // Zero bytes of samples are refused, and so is a path whose folder does not exist.
    EXPECT_FALSE(WriteWavFile(temp.Engine("empty.wav"), 1, 8000, 8, 0, samples.data()));
    EXPECT_FALSE(WriteWavFile(temp.Engine("no/such/folder/x.wav"), 1, 8000, 8, 2, samples.data()));
}

TEST_F(WavFileTest, ChunksAroundTheSamples)
{
    // An odd-sized LIST chunk before "fmt ", another after "data".
    const std::string fmt = Chunk("fmt ", FormatBody(1, 1, 8000, 8));
    WavFile wav;
    // The loader has to step over the pad byte after the three bytes of LIST, or it would look for
    // "fmt " one byte too early. The five data bytes are padded too, yet the size reported stays
    // 5.
    ASSERT_TRUE(Load(Riff(Chunk("LIST", "odd") + fmt + Chunk("data", "abcde") + Chunk("JUNK", "x")), wav));
    EXPECT_TRUE(wav.IsMono());
    EXPECT_EQ(wav.GetDataSize(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wav.GetData()), 5), "abcde");

    // Tag 34 is accepted too; a 16-byte format chunk reads with a zero extra size.
    ASSERT_TRUE(Load(Riff(Chunk("fmt ", FormatBody(34, 1, 8000, 8)) + Chunk("data", "ab")), wav));
    EXPECT_EQ(wav.GetFormatTag(), 34);

    // A format chunk longer than 20 bytes is kept whole.
    ASSERT_TRUE(Load(Riff(Chunk("fmt ", FormatBody(1, 2, 22050, 16) + std::string(10, '\x01')) +
                          Chunk("data", "abcd")),
                     wav));
    EXPECT_EQ(wav.GetSampleRate(), 22050u);
    // None of the three accepted files may leave anything in the log.
    EXPECT_TRUE(capture.Records().empty());
}

TEST_F(WavFileTest, MalformedFilesAreRefused)
{
    const std::string fmt = Chunk("fmt ", FormatBody(1, 1, 8000, 8));
    const std::string data = Chunk("data", "abcd");
    // This file is complete before "dat" is added, so its refusal shows that the loader goes on
    // past the samples and past the declared RIFF size, and treats three stray bytes as a broken
    // chunk header.
    std::string truncatedHeader = Riff(fmt + data);
    truncatedHeader += "dat";
    std::string shortData = Riff(fmt) + "data";
    Put32(shortData, 1000000);
    shortData += "abc";
    std::string hugeFormat = Riff("") + "fmt ";
    Put32(hugeFormat, 0xFFFFFFF0u);
    std::string hugeUnknown = Riff(fmt) + "LIST";
    // The size is close to the 32-bit limit. The chunk body starts at 44, and 44 + 0xFFFFFFF0 cut
    // to 32 bits is 28, a position inside the file; an end computed that way would look valid.
    Put32(hugeUnknown, 0xFFFFFFF0u);
    hugeUnknown += "xyz";

    const struct { const char* what; std::string contents; } cases[] = {
        {"data before fmt", Riff(data + fmt)},
        {"float samples", Riff(Chunk("fmt ", FormatBody(3, 1, 8000, 32)) + data)},
        {"no RIFF", fmt + data},
        {"not WAVE", Chunk("RIFF", "AVI " + fmt + data)},
        {"no data", Riff(fmt)},
        {"empty", ""},
        {"cut chunk header", truncatedHeader},
        {"data past the end", shortData},
        {"format past the end", hugeFormat},
        {"unknown chunk past the end", hugeUnknown},
    };
    for (const auto& c : cases) {
        WavFile wav;
        EXPECT_FALSE(Load(c.contents, wav)) << c.what;
        EXPECT_FALSE(wav.IsLoaded()) << c.what;
    }
    WavFile missing;
    EXPECT_FALSE(missing.Load(temp.Engine("missing.wav")));
    // Eleven loads have failed by now, the ten in the table and the missing file, and at least ten
    // records of level 1 are expected.
    EXPECT_GE(capture.Count(1), 10u);

    // A failed load after a good one reports not loaded.
    WavFile wav;
    // The object is used twice on purpose: the second load must not leave the first one's state
    // looking valid.
    ASSERT_TRUE(Load(Riff(fmt + data), wav));
    EXPECT_FALSE(Load(Riff(data + fmt), wav));
    EXPECT_FALSE(wav.IsLoaded());
}

// The search returns the index of the matching entry. The tables close with an empty entry, and a
// miss gives -1, not that entry's index 2. The handlers can be null because the lookup does not
// call them.
TEST(WavFileHandlerTest, FindHandler)
{
    static const WavFile::ChunkHandler chunks[] = {{"RIFF", nullptr}, {"fmt ", nullptr}, {nullptr, nullptr}};
    static const WavFile::FormatHandler formats[] = {{1, nullptr}, {34, nullptr}, {0, nullptr}};
    EXPECT_EQ(WavFile::FindHandler(chunks, "fmt "), 1);
    EXPECT_EQ(WavFile::FindHandler(chunks, "data"), -1);
    EXPECT_EQ(WavFile::FindHandler(formats, 34), 1);
    EXPECT_EQ(WavFile::FindHandler(formats, 3), -1);
}

// Shell commands need the path on disk, quoted, whereas WavFile and WriteWavFile are given the
// Engine form of the same name.
std::string Quoted(const TessTest::TempFolder& temp, const std::string& name)
{
    return TessTest::ShellQuote(temp.Disk(name));
}

TEST(WavSoxPeerTest, SoxReadsOurFiles)
{
    TessTest::TempFolder temp;
    std::vector<int16_t> samples(2 * 1000);
    // The cast keeps the low 16 bits, so the ramp starts at -20000, climbs to 32762 at i = 1426
    // and wraps to -32737 at the next sample. Both signs and nearly the full range are covered.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 37 - 20000);
    ASSERT_TRUE(WriteWavFile(temp.Engine("ours.wav"), 2, 22050, 16, uint32_t(samples.size() * 2),
                             samples.data()));
    const std::string info = TessTest::ShellOutput("soxi -r " + Quoted(temp, "ours.wav") + "; soxi -c " +
                                                   Quoted(temp, "ours.wav") + "; soxi -b " +
                                                   Quoted(temp, "ours.wav") + "; soxi -s " +
                                                   Quoted(temp, "ours.wav"));
    // soxi -s counts samples per channel: 4000 bytes at 4 bytes per stereo frame make 1000.
    EXPECT_EQ(info, "22050\n2\n16\n1000\n");
    const std::string raw =
        TessTest::ShellOutput("sox " + Quoted(temp, "ours.wav") + " -t raw -e signed -b 16 -");
    ASSERT_EQ(raw.size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(raw.data(), samples.data(), raw.size()), 0);
}

TEST(WavSoxPeerTest, WeReadSoxsFiles)
{
    TessTest::TempFolder temp;
    const struct { const char* options; uint16_t channels; uint32_t rate; uint16_t bits; } cases[] = {
        {"-r 44100 -c 2 -b 16 -e signed", 2, 44100, 16},
        {"-r 8000 -c 1 -b 8 -e unsigned", 1, 8000, 8},
        {"-r 16000 -c 1 -b 16 -e signed", 1, 16000, 16},
    };
    for (const auto& c : cases) {
        const std::string wav = Quoted(temp, "sox.wav");
        ASSERT_EQ(TessTest::ShellStatus(std::string("sox -n ") + c.options + " " + wav +
                                        " synth 0.05 sine 440 sine 660"),
                  0);
        WavFile ours;
        ASSERT_TRUE(ours.Load(temp.Engine("sox.wav"))) << c.options;
        EXPECT_EQ(ours.GetChannels(), c.channels);
        EXPECT_EQ(ours.GetSampleRate(), c.rate);
        EXPECT_EQ(ours.GetBitsPerSample(), c.bits);
        // No encoding is given for the raw output, so sox keeps that of the input and the bytes
        // can be compared directly, for unsigned 8-bit samples as well.
        const std::string raw = TessTest::ShellOutput("sox " + wav + " -t raw -");
        ASSERT_EQ(ours.GetDataSize(), raw.size());
        EXPECT_EQ(std::memcmp(ours.GetData(), raw.data(), raw.size()), 0);
    }

    // Floating-point samples are refused.
    ASSERT_EQ(TessTest::ShellStatus("sox -n -r 8000 -c 1 -b 32 -e floating-point " +
                                    Quoted(temp, "float.wav") + " synth 0.01 sine 440"),
              0);
    TessTest::LogCapture capture(true);
    WavFile floating;
    EXPECT_FALSE(floating.Load(temp.Engine("float.wav")));
}

} // namespace
