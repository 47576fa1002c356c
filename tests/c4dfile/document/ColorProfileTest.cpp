// Colour profiles: the four built-in ICC profiles checked by Argyll's
// iccdump, and the data type's copy, compare, read and write rules.

#include "DocumentFiles.h"

#include "sdk/c4dfile/ColorProfile.h"
#include "sdk/c4dfile/GeValue.h"

#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace C4DDocumentTest;

namespace
{

// Keeps only the low byte of each character, so a comparison with its result is exact only for
// text that fits one byte per character, as the names in these tests do.
std::string CpText(const GeString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += char(text.GetChar(i));
    return out;
}

// Searches the whole dump, so a match shows that the text occurs somewhere, not under which tag it
// stands.
bool CpHas(const std::string& dump, const std::string& needle) { return dump.find(needle) != std::string::npos; }

} // namespace

TEST(C4DColorProfile, BuiltInProfilesParseInIccdump)
{
    // The installed iccdump refuses version-4 headers and does not decode
    // the version-4 tag types (mluc, para): it reads a copy whose version
    // field says 2.4 and checks the header, the tag table and the XYZ tags;
    // texts and curves are decoded here at the offsets iccdump reports.
    struct Case {
        // Serves twice: as the argument that picks the profile and as the byte length expected of
        // it, so 664 must yield 664 bytes.
        int32_t selector;
        const char* name;
        const char* space;
        const char* whitePoint;
        // The function type of the para tags. 0 is a plain power with one parameter, 3 a power
        // with a linear part near black and five parameters.
        int32_t curveType;
        // The signature takes characters 0 to 3, the colon 4 and the type 5 to 8, so the trailing
        // space in "XYZ " counts.
        std::vector<std::string> tags; // signature:type, in table order
    };
    // The order is part of the check, and desc and cprt must stay first and second because text(0)
    // and text(1) find them by position.
    const std::vector<std::string> rgbCommon = {"desc:mluc", "cprt:mluc", "wtpt:XYZ ", "chad:sf32", "rXYZ:XYZ ",
                                                "gXYZ:XYZ ", "bXYZ:XYZ ", "rTRC:para", "gTRC:para", "bTRC:para",
                                                "chrm:chrm"};
    const std::vector<std::string> greyCommon = {"desc:mluc", "cprt:mluc", "wtpt:XYZ ", "kTRC:para"};
    const char* d50 = "0.96420288, 1.00000000, 0.82490540";
    const char* greyWhite = "0.95014954, 1.00000000, 1.08825684";
    const Case cases[] = {
            {664, "sRGB IEC61966-2.1", "RGB", d50, 3, rgbCommon},
            {620, "Linear Color Space", "RGB", d50, 0, rgbCommon},
            {372, "Grey Gamma 2.2", "Gray", greyWhite, 3, greyCommon},
            {376, "Linear Color Space (Gray)", "Gray", greyWhite, 0, greyCommon},
    };
    TessTest::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t length = 0;
        const uint8_t* bytes = BuiltInProfileBytes(c.selector, length);
        // A wrong length ends the test here, before fixed offsets are read from the bytes.
        ASSERT_EQ(length, c.selector);
        EXPECT_STREQ(BuiltInProfileName(c.selector), c.name);
        // Bytes 8 and 9 of an ICC header hold the version, with the minor number in the high half
        // of the second byte: 0x04 0x20 is 4.2.
        EXPECT_EQ(bytes[8], 0x04);
        EXPECT_EQ(bytes[9], 0x20);
        // Only the copy is patched. The patch moves nothing, so offsets reported for the copy also
        // hold for the original bytes, which the checks below decode.
        std::vector<uint8_t> copy(bytes, bytes + length);
        copy[8] = 0x02;
        copy[9] = 0x40;
        const std::string path = folder.Disk(std::to_string(c.selector) + ".icc");
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before iccdump opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(copy.data()), length);
        // Error output is joined to the dump so that the search for "Error" below covers it too.
        const std::string dump = TessTest::ShellOutput("iccdump -v3 " + TessTest::ShellQuote(path) + " 2>&1");
        const std::vector<std::string> header = {
                "size         = " + std::to_string(length) + " bytes", "CMM          = 'lcms'",
                "Device Class = Display", std::string("Color Space  = ") + c.space, "Conn. Space  = XYZ",
                "Date, Time   = 24 Feb 2010, 12:00:00", "Platform     = Microsoft", "Rndrng Intnt = Perceptual",
                std::string("Illuminant   = ") + d50, "Creator      = 'lcms'"};
        for (const std::string& line : header) EXPECT_TRUE(CpHas(dump, line)) << line << "\n" << dump;
        EXPECT_FALSE(CpHas(dump, "Error")) << dump;

        // The tag table as iccdump lists it.
        std::vector<std::string> tags;
        // Offset and size of each tag, in the same order as the tags vector.
        std::vector<std::pair<size_t, size_t>> places;
        std::istringstream lines(dump);
        std::string line, sig;
        while (std::getline(lines, line)) {
            // The prefix is 12 characters long up to and including the quote, so the signature
            // starts at 12. It is held until the type line that follows completes the entry.
            if (line.rfind("  sig      '", 0) == 0) sig = line.substr(12, 4);
            if (line.rfind("  type     '", 0) == 0) tags.push_back(sig + ":" + line.substr(12, 4));
            // An offset line opens a place with size 0 and the next size line fills it in. Size
            // lines before the first offset have no place to go to and are passed over.
            if (line.rfind("  offset   ", 0) == 0) places.emplace_back(std::stoul(line.substr(11)), 0);
            if (line.rfind("  size     ", 0) == 0 && !places.empty()) places.back().second = std::stoul(line.substr(11));
        }
        ASSERT_EQ(tags, c.tags) << dump;
        // The lambdas and the loop below index places by tag number, which needs both vectors to
        // be equally long.
        ASSERT_EQ(places.size(), tags.size());
        EXPECT_TRUE(CpHas(dump, std::string("0:  ") + c.whitePoint)) << dump;

        // ICC numbers are big-endian. Each high byte is widened to unsigned before its shift, so a
        // value of 0x80 or more cannot overflow a signed int.
        auto u32 = [&](size_t at) {
            return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        };
        // Decodes a mluc tag with a single record: the count is at 8, the language and country at
        // 16, the length in bytes at 20 and the text's start, relative to the tag, at 24. The text
        // is UTF-16, hence the division by 2.
        auto text = [&](size_t tag) {
            const auto [offset, size] = places[tag];
            EXPECT_EQ(u32(offset + 8), 1u) << "one record";
            EXPECT_EQ(u32(offset + 16), 0x656E5553u) << "en-US";
            const size_t chars = u32(offset + 20) / 2;
            const size_t start = offset + u32(offset + 24);
            EXPECT_LE(start + chars * 2, offset + size);
            std::string out;
            for (size_t i = 0; i < chars; ++i) out += char(bytes[start + 2 * i + 1] | bytes[start + 2 * i] << 8);
            // One closing NUL, if stored, is dropped so that the text compares equal to the plain
            // name.
            if (!out.empty() && out.back() == '\0') out.pop_back();
            return out;
        };
        EXPECT_EQ(text(0), c.name);
        EXPECT_EQ(text(1), "No copyright, use freely");
        for (size_t tag = 0; tag < tags.size(); ++tag) {
            if (tags[tag].substr(5) != "para") continue;
            const size_t offset = places[tag].first;
            // The function type is a 16-bit number at offset 8 of the tag; this is its low byte.
            EXPECT_EQ(bytes[offset + 9], c.curveType) << tags[tag];
            if (c.curveType == 0) {
                // 12 bytes precede the parameters, so one parameter makes 12 + 4 = 16 bytes, and
                // the five of type 3 make 12 + 20 = 32.
                EXPECT_EQ(places[tag].second, 16u);
                EXPECT_EQ(u32(offset + 12), 0x00010000u) << "gamma 1";
            } else {
                EXPECT_EQ(places[tag].second, 32u);
                // Parameters are signed 16.16 fixed-point numbers: 0x00026666 is 157286 / 65536,
                // about 2.4, the exponent. The others are the scale, the offset, the linear slope
                // and the threshold, about 0.04045.
                const uint32_t srgb[] = {0x00026666u, 0x0000F2A7u, 0x00000D59u, 0x000013D0u, 0x00000A5Bu};
                for (size_t i = 0; i < 5; ++i) EXPECT_EQ(u32(offset + 12 + 4 * i), srgb[i]) << i;
            }
        }
        if (c.space == std::string("RGB")) {
            EXPECT_TRUE(CpHas(dump, "0:  0.43585205, 0.22238159, 0.01391602")) << dump;
            EXPECT_TRUE(CpHas(dump, "0:  1.04783630")) << "Bradford D65 to D50\n" << dump;
        }
    }
}

TEST(C4DColorProfile, SelectorsCopyCompareAndRecords)
{
    // 0 and 1000 are not lengths of a built-in profile, yet they succeed and give the same sRGB
    // profile as 664.
    for (int32_t selector : {0, 1000, 664}) {
        ColorProfileData profile;
        ASSERT_TRUE(profile.SetBuiltIn(selector));
        EXPECT_EQ(profile.length, 664) << selector;
        EXPECT_EQ(CpText(profile.name), "sRGB IEC61966-2.1");
    }
    ColorProfileData srgb, linear, renamed, empty;
    srgb.SetBuiltIn(664);
    linear.SetBuiltIn(620);
    renamed.SetBuiltIn(664);
    renamed.name = GeString("other", EncodingCodePage);
    renamed.extra = 9;
    EXPECT_EQ(CompareColorProfiles(&srgb, &renamed), 0) << "names and extra values take no part";
    EXPECT_EQ(CompareColorProfiles(&linear, &srgb), -1);
    EXPECT_EQ(CompareColorProfiles(&srgb, &linear), 1);
    // A null second profile also gives 0, so 0 by itself does not prove that two equal profiles
    // were compared.
    EXPECT_EQ(CompareColorProfiles(&srgb, nullptr), 0);
    ColorProfileData changed;
    changed.SetBuiltIn(664);
    // Both profiles are 664 bytes long, so only this one byte can decide the comparison.
    changed.data[200] = uint8_t(srgb.data[200] + 1);
    EXPECT_EQ(CompareColorProfiles(&srgb, &changed), -1);

    EXPECT_FALSE(CopyColorProfile(&empty, &srgb)) << "an empty profile does not copy";
    EXPECT_EQ(srgb.length, 664);
    ColorProfileData target;
    target.SetBuiltIn(664);
    // Remembered to show that 620 bytes go into the existing 664-byte block. Afterwards length is
    // smaller than the storage and says nothing about its capacity.
    uint8_t* storage = target.data;
    ASSERT_TRUE(CopyColorProfile(&linear, &target));
    EXPECT_EQ(target.data, storage) << "a longer destination keeps its storage";
    EXPECT_EQ(target.length, 620);
    EXPECT_EQ(CompareColorProfiles(&target, &linear), 0);
    EXPECT_EQ(CpText(target.name), "Linear Color Space");

    // Records of levels 0, 1 and 2.
    renamed.extra = 42;
    const Bytes bytes = WriteScene([&](HyperFile& file) { WriteColorProfile(renamed, file); });
    // The same bytes are read as each level, from a newly opened file each time. Level 0 takes
    // neither profile nor extra value, level 1 the profile only, level 2 both.
    for (int32_t level : {0, 1, 2}) {
        HyperFile file;
        ASSERT_TRUE(file.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size())));
        if (level == 1) {
            int32_t skipped = 0;
            file.ReadInt32(skipped); // a level-1 record has no extra value
        }
        ColorProfileData back;
        ASSERT_TRUE(ReadColorProfile(back, file, level)) << level;
        EXPECT_EQ(back.length, level == 0 ? 0 : 664) << level;
        EXPECT_EQ(back.extra, level == 2 ? 42 : 0) << level;
        if (level > 0) {
            EXPECT_EQ(CompareColorProfiles(&back, &srgb), 0);
        }
    }
}

TEST(C4DColorProfile, TravelsAsAValueOfAContainer)
{
    ColorProfileData profile;
    profile.SetBuiltIn(376);
    profile.extra = 3;
    GeContainer data;
    data.SetValue(28507, GeValue(kColorProfileDataId, &profile));
    const Bytes bytes = WriteScene([&](HyperFile& file) { file.WriteContainer(data); });
    HyperFile file;
    ASSERT_TRUE(file.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size())));
    GeContainer back;
    ASSERT_TRUE(file.ReadContainer(back, true));
    // The requested data type id is what justifies the cast to ColorProfileData.
    auto* read = static_cast<ColorProfileData*>(back.GetCustomData(28507, kColorProfileDataId));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->length, 376);
    // Checked by itself because CompareColorProfiles takes no account of the extra value.
    EXPECT_EQ(read->extra, 3);
    EXPECT_TRUE(back.IsEqual(data));
}
