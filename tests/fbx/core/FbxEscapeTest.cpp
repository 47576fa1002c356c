// Name escaping in byte and wide mode, unescaping, the wide character array
// and the event type ids.

#include "sdk/fbx/core/FbxEscape.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <string>

using namespace Tessarine::fbx;

namespace {

// firstLetter asks that the name open with a letter, which escapes the 1 of "1ab". allowed lists
// further characters to keep. byteMode picks between the two markers: FBXASC with three decimal
// digits for a UTF-8 byte, or FBXCHR with five hex digits for a UTF-16 unit.
struct EscapeRow {
    const char* name;
    bool firstLetter;
    const char* allowed;
    bool byteMode;
    const char* expected;
};

TEST(FbxEscape, EscapeTable)
{
    // A space is byte 32 and becomes FBXASC032; "-" is 0x2D and becomes FBXCHR0002D. A character
    // beyond 16 bits gives two wide markers, one for each surrogate. The lone two-byte letter
    // shows that a byte above ASCII is escaped in first position although it is allowed, while its
    // second byte is kept.
    const EscapeRow rows[] = {
            {"a b", false, "", true, "aFBXASC032b"},
            {"a b", false, " ", true, "a b"},
            {"1ab", true, "", true, "FBXASC049ab"},
            {"1ab", false, "", true, "1ab"},
            {"_x", true, "_", true, "_x"},
            {"caf\xc3\xa9", false, "", true, "cafFBXASC195FBXASC169"},
            {"caf\xc3\xa9", false, "\xc3\xa9", true, "caf\xc3\xa9"},
            {"\xc3\xa9", true, "\xc3\xa9", true, "FBXASC195\xa9"},
            {"", true, "", true, ""},
            {"a-b", false, "", false, "aFBXCHR0002Db"},
            {"a-b", false, "-", false, "a-b"},
            {"9", true, "", false, "FBXCHR00039"},
            {"x\xc3\xa9", false, "", false, "xFBXCHR000E9"},
            {"x\xf0\x9f\x98\x80", false, "", false, "xFBXCHR0D83DFBXCHR0DE00"},
            {"AbC09", true, "", false, "AbC09"},
    };
    for (const EscapeRow& row : rows) {
        FbxText name(row.name);
        const bool changed = EscapeName(name, row.firstLetter, FbxText(row.allowed), row.byteMode);
        EXPECT_STREQ(name.GetChars(), row.expected) << row.name;
        // The return value tells whether the name was changed.
        EXPECT_EQ(changed, std::string(row.name) != row.expected) << row.name;
    }
}

// A letter outside ASCII may open a name in wide mode but not continue it.
TEST(FbxEscape, WideModeFirstLetterFollowsTheLocale)
{
    locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale";
    // uselocale affects the calling thread only and returns its former locale, which has to be
    // active again before the new one is freed.
    const locale_t previous = uselocale(utf8);
    FbxText name("\xc3\xa9t\xc3\xa9");
    EXPECT_TRUE(EscapeName(name, true, FbxText(), false));
    EXPECT_STREQ(name.GetChars(), "\xc3\xa9tFBXCHR000E9");
    uselocale(previous);
    freelocale(utf8);
}

// found reports that a marker was seen, not that the text changed: "aFBXASC000b" gives true and
// stays as it is.
struct UnescapeRow {
    const char* name;
    const char* expected;
    bool found;
};

TEST(FbxEscape, UnescapeTable)
{
    // The first marker kind found decides: after FBXASC046 the FBXCHR marker stays as text. Digits
    // cut short by the end of the name still count, so "FBXASC04" gives byte 4. A surrogate
    // without its partner becomes U+FFFD.
    const UnescapeRow rows[] = {
            {"aFBXASC032b", "a b", true},
            {"x", "x", false},
            {"FBXASC046FBXCHR0002D", ".FBXCHR0002D", true},
            {"aFBXCHR0002Db", "a-b", true},
            {"xFBXCHR000E9", "x\xc3\xa9", true},
            {"xFBXCHR0D83DFBXCHR0DE00", "x\xf0\x9f\x98\x80", true},
            {"FBXCHR0D83Dz", "\xef\xbf\xbdz", true},
            // A decoded "F" followed by "BXASC..." is not a new marker.
            {"FBXASC070BXASC065", "FBXASC065", true},
            {"FBXASC070FBXASC066", "FB", true},
            // Nothing stands for NUL or values beyond a byte: kept as written.
            {"aFBXASC000b", "aFBXASC000b", true},
            {"aFBXASC999b", "aFBXASC999b", true},
            {"endFBXASC04", "end\x04", true},
            {"endFBXASC", "endFBXASC", true},
    };
    for (const UnescapeRow& row : rows) {
        FbxText name(row.name);
        EXPECT_EQ(UnescapeName(name), row.found) << row.name;
        EXPECT_STREQ(name.GetChars(), row.expected) << row.name;
    }
}

TEST(FbxEscape, EscapedNamesRoundTrip)
{
    // The bare "FBXASC" consists of letters and is not escaped; without digits it is not decoded
    // either, so it survives.
    const char* const names[] = {"a b", "1x.y|z", "caf\xc3\xa9", "FBXASC", "\xf0\x9f\x98\x80!"};
    for (const char* original : names) {
        for (bool byteMode : {true, false}) {
            FbxText name(original);
            EscapeName(name, true, FbxText(), byteMode);
            UnescapeName(name);
            EXPECT_STREQ(name.GetChars(), original) << original << " byte mode " << byteMode;
        }
    }
}

TEST(FbxEscape, WideCharArray)
{
    FbxWideCharArray array;
    EXPECT_EQ(array.InsertAt(-1, u'x'), -1);
    EXPECT_EQ(array.InsertAt(5, u'b'), 0);
    EXPECT_EQ(array.InsertAt(0, u'a'), 0);
    // The array is full at 2, and growing by one gives capacity 3; the next insert doubles that to
    // 6.
    EXPECT_EQ(array.InsertAt(9, u'c', true), 2);
    EXPECT_EQ(array.GetCapacity(), 3);
    EXPECT_EQ(array.InsertAt(3, u'd'), 3);
    EXPECT_EQ(array.GetCapacity(), 6);
    AppendNarrowChars(array, "\xe9z", 2);
    EXPECT_EQ(array.GetCount(), 6);
    // The byte 0xE9 is widened as a signed char: -23 becomes 0xFFE9, not 0x00E9.
    EXPECT_EQ(array[4], char16_t(0xFFE9));
    EXPECT_EQ(array[5], u'z');
    EXPECT_EQ(std::u16string(array.GetData(), 4), u"abcd");

    EXPECT_EQ(WideReverseFind(u'a', u"banana"), 5);
    EXPECT_EQ(WideReverseFind(u'x', u"banana"), -1);
    EXPECT_EQ(WideReverseFind(u'a', nullptr), -1);
}

TEST(FbxEscape, EventTypeIdsFollowFirstRequests)
{
    const int first = GetEventTypeId("EscapeTestEventA");
    const int second = GetEventTypeId("EscapeTestEventB");
    // Ids are handed out across the whole process, so only the lower bound 2 and the step between
    // two new names are fixed, not the first id itself.
    EXPECT_GE(first, 2);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(GetEventTypeId("EscapeTestEventA"), first);
    EXPECT_EQ(GetEventTypeId(nullptr), -1);
}

} // namespace
