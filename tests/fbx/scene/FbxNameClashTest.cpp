/*
 * Checks how the names of scene objects are made unique before writing and restored after reading.
 * Encoding keeps the first spelling and adds a marker to later clashes: "_ncl1_" plus a number for
 * an exact repeat, "_ncl2_" plus letter masks for a name that differs in case. Decoding strips the
 * markers and flips the masked letters back, working from the name alone. The first tests push
 * plain strings through records, renamers and free helpers; the fixture tests at the end work on
 * nodes in a scene. A renamer remembers the names it has encoded, so their order decides which one
 * stays unmarked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "support/FbxSceneFixtures.h"
#include "sdk/fbx/scene/FbxNameClash.h"
#include "sdk/fbx/scene/FbxNameConverter.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

using namespace Tessarine::fbx;

namespace {

// Runs names through a renamer the way the scene conversion does: encoding takes one pass without the numbering
// rule, then one without the case rule; decoding one pass.
std::vector<std::string> NamesRun(const std::vector<std::string>& names, int32_t direction, bool caseSensitive,
                                  bool replaceInvalid, bool noLeadingDigit, const char* in = ":", const char* out = ":")
{
    FbxNameClashRenamer renamer(direction);
    renamer.SetCaseSensitive(caseSensitive);
    // A setter that refuses a separator leaves the old one in place, and its answer is dropped
    // here, so callers must pass pairs that both setters accept.
    renamer.SetInputSeparator(FbxText(in));
    renamer.SetOutputSeparator(FbxText(out));
    renamer.SetReplaceInvalidChars(replaceInvalid);
    renamer.SetNoLeadingDigit(noLeadingDigit);
    std::vector<std::string> result = names;
    auto pass = [&]() {
        for (std::string& name : result) {
            FbxNameRecord record(name.c_str());
            renamer.Rename(record);
            name = record.GetCurrentName();
        }
    };
    if (direction != 0) {
        pass();
        return result;
    }
    // Case marks come first so that a number ends up outermost, as in "Arm_ncl2_ul1_ncl1_1".
    // Decoding works from the right: the number goes, then mask 1 lowers the first letter and
    // gives "arm".
    renamer.SetClashType(FbxNameClashRenamer::eNoNumberingRule);
    pass();
    renamer.SetClashType(FbxNameClashRenamer::eNoCaseRule);
    pass();
    return result;
}

std::vector<std::string> NamesEncode3(const std::vector<std::string>& names)
{
    return NamesRun(names, 0, false, true, false);
}
std::vector<std::string> NamesDecode7(const std::vector<std::string>& names)
{
    return NamesRun(names, 1, false, true, false);
}

// Input, expected name and expected return value. The calls answer true when they changed the
// name, so result is true in exactly the rows where out differs from in.
struct NamesCase {
    const char* in;
    const char* out;
    bool result;
};

TEST(FbxNameClash, EncodePassesAndDecodeGiveTheSpellingsBack)
{
    const std::vector<std::string> names = {"Arm", "arm", "Arm"};
    const auto encoded = NamesEncode3(names);
    // Pass one turns "arm" into the first spelling plus mask ul1 (bit 0, upper to lower) and
    // leaves both "Arm" alone; pass two then finds "Arm" twice and numbers the second.
    EXPECT_EQ(encoded, (std::vector<std::string>{"Arm", "Arm_ncl2_ul1", "Arm_ncl1_1"}));
    EXPECT_EQ(NamesDecode7(encoded), names);

    // The first pass alone: exact duplicates keep their names.
    FbxNameClashRenamer renamer(0);
    renamer.SetClashType(FbxNameClashRenamer::eNoNumberingRule);
    std::vector<std::string> firstPass;
    for (const char* name : {"Arm", "arm", "Arm"}) {
        FbxNameRecord record(name);
        renamer.Rename(record);
        firstPass.emplace_back(record.GetCurrentName());
    }
    EXPECT_EQ(firstPass, (std::vector<std::string>{"Arm", "Arm_ncl2_ul1", "Arm"}));

    // Both rules at once: case masks for a mixed spelling, numbers for exact repeats (new names are keys too).
    FbxNameClashRenamer both(0);
    std::vector<std::string> got;
    for (const char* name : {"Arm", "aRM", "Arm", "Arm", "Arm_ncl1_1"}) {
        FbxNameRecord record(name);
        both.Rename(record);
        got.emplace_back(record.GetCurrentName());
    }
    // "aRM" against "Arm" needs bit 0 lowered (ul1) and bits 1 and 2 raised (lu6 = 2 + 4). The
    // last input is spelled like the name made for the third, so it counts as a repeat and gets a
    // marker of its own.
    EXPECT_EQ(got,
              (std::vector<std::string>{"Arm", "Arm_ncl2_ul1lu6", "Arm_ncl1_1", "Arm_ncl1_2", "Arm_ncl1_1_ncl1_1"}));
    EXPECT_EQ(NamesDecode7({"Arm_ncl2_ul1lu6"})[0], "aRM");
}

TEST(FbxNameClash, EncodeAndDecodeEdgeCases)
{
    // Encoding: leading digits, invalid characters (the output separator stays), other separators.
    EXPECT_EQ(NamesRun({"3D"}, 0, true, false, true)[0], "_3D");
    EXPECT_EQ(NamesRun({"3D"}, 0, true, false, false)[0], "3D");
    // Cleaning works byte by byte: the last character is two bytes in UTF-8 and becomes two
    // underscores, while ":" survives as the output separator.
    EXPECT_EQ(NamesRun({"a b-c:d\xc3\xa9"}, 0, true, true, false)[0], "a_b_c:d__");
    EXPECT_EQ(NamesRun({"a.b"}, 0, true, true, false, ".", ":")[0], "a:b");
    EXPECT_EQ(NamesRun({"ns:Arm"}, 0, true, false, true, ":", "_")[0], "ns_Arm");

    // Decoding without cleaning: the number marker and the parenthesised forms.
    const NamesCase decodes[] = {
            {"Arm(12)_ncl1_1", "Arm", true}, {"Arm(x)_ncl1_1", "Arm(x)_ncl1_1", false}, {"_ncl1_3", "_ncl1_3", false},
            {"Arm_ncl1_2", "Arm", true},     {"Arm_ncl2_ul1_ncl1_1", "arm", true},      {"Arm_ncl2_", "Arm", true},
            {"plain", "plain", false},
    };
    // A number marker comes off together with a "(digits)" group before it, but "(x)" blocks the
    // removal, and so does a name that would be left empty. "Arm_ncl2_" carries no masks, so just
    // the marker goes.
    for (const NamesCase& c : decodes) {
        FbxNameClashRenamer renamer(1);
        renamer.SetReplaceInvalidChars(false);
        FbxNameRecord record(c.in);
        EXPECT_EQ(renamer.Rename(record), c.result) << c.in;
        EXPECT_STREQ(record.GetCurrentName(), c.out) << c.in;
    }

    // With cleaning the name space comes back from the name; without it the record's name space is untouched.
    FbxNameClashRenamer cleaning(1);
    FbxNameRecord spaced("ns:Arm");
    cleaning.Rename(spaced);
    EXPECT_STREQ(spaced.GetCurrentName(), "ns:Arm");
    EXPECT_STREQ(spaced.GetNameSpace(), "ns");
    EXPECT_STREQ(cleaning.GetDecodedNameSpace().GetChars(), "ns");
    FbxNameClashRenamer plain(1);
    plain.SetReplaceInvalidChars(false);
    FbxNameRecord kept("ns:Arm");
    kept.SetNameSpace("other");
    plain.Rename(kept);
    EXPECT_STREQ(kept.GetCurrentName(), "ns:Arm");
    EXPECT_STREQ(kept.GetNameSpace(), "other");

    // Encoding sets the name space before the last separator.
    FbxNameClashRenamer encoder(0);
    FbxNameRecord deep("a:b:c");
    encoder.Rename(deep);
    EXPECT_STREQ(deep.GetNameSpace(), "a:b");
}

TEST(FbxNameClash, NumberingRenamerCountsExactRepeats)
{
    FbxNumberingRenamer renamer;
    std::vector<std::string> got;
    for (const char* name : {"Arm", "Arm", "arm", "Arm"}) {
        FbxNameRecord record(name);
        renamer.Rename(record);
        got.emplace_back(record.GetCurrentName());
    }
    // This renamer compares letter case exactly, so "arm" is a new name, and it appends a bare
    // number without a marker. The count belongs to the spelling: the last "Arm" gets 2 although
    // "arm" came between.
    EXPECT_EQ(got, (std::vector<std::string>{"Arm", "Arm1", "arm", "Arm2"}));
    renamer.Reset();
    FbxNameRecord again("Arm");
    EXPECT_FALSE(renamer.Rename(again));
    // The caller owns the clone and deletes it. Cloning is optional: the clash renamer answers
    // null, so code that clones through the base type must check the result.
    FbxNameRenamer* copy = renamer.Clone();
    ASSERT_NE(copy, nullptr);
    delete copy;
    EXPECT_EQ(FbxNameClashRenamer(0).Clone(), nullptr);
}

// The separator-character renamers of the material converter and the interchange formats share these forms.
class NamesObjectRenamer : public FbxObjectNameRenamer {
public:
    void DecodeObjects() override {}
    void EncodeObjects() override {}
    bool DecodeName(FbxNameRecord& record) override { return DecodeRecord(record); }
    bool EncodeName(FbxNameRecord& record) override { return EncodeRecord(record); }
};

TEST(FbxNameClash, ObjectRenamerNumbersAndDecodes)
{
    NamesObjectRenamer renamer;
    std::vector<std::string> got;
    for (const char* name : {"ns:Arm", "ns:Arm", "ns:arm", "ns:Arm"}) {
        FbxNameRecord record(name);
        renamer.EncodeName(record);
        got.emplace_back(record.GetCurrentName());
        EXPECT_STREQ(record.GetNameSpace(), "ns");
    }
    EXPECT_EQ(got, (std::vector<std::string>{"ns:Arm", "ns:Arm_ncl1_1", "ns:arm", "ns:Arm_ncl1_2"}));
    // Mask 7 = 1 + 2 + 4 lowers all three letters of "ARM". In "Bone(4)_ncl2_lu1" the "(4)" is
    // dropped along with the marker, and raising the "B" changes nothing.
    for (const NamesCase& c : {NamesCase{"Arm_ncl1_2", "Arm", true}, NamesCase{"ARM_ncl2_ul7", "arm", true},
                               NamesCase{"Bone(4)_ncl2_lu1", "Bone", true}, NamesCase{"plain", "plain", false}}) {
        FbxNameRecord record(c.in);
        EXPECT_EQ(renamer.DecodeName(record), c.result) << c.in;
        EXPECT_STREQ(record.GetCurrentName(), c.out) << c.in;
    }
    renamer.Clear();
    FbxNameRecord again("ns:Arm");
    EXPECT_FALSE(renamer.EncodeName(again));
}

TEST(FbxNameClash, FreeHelpers)
{
    const NamesCase removals[] = {
            {"Arm_ncl1_2", "Arm", true},
            {"Bone(3)", "Bone", true},
            {"Bone()", "Bone", true},
            {"x", "x", false},
            {"Arm(1)_ncl2_ul1", "Arm_ncl2_ul1", true},
            {"Arm(a)", "Arm(a)", false},
            {")x", ")x", false},
    };
    for (const NamesCase& c : removals) {
        FbxText text(c.in);
        EXPECT_EQ(RemoveNameClashNumber(text), c.result) << c.in;
        EXPECT_STREQ(text.GetChars(), c.out) << c.in;
    }
    FbxText numbered("Arm");
    EXPECT_TRUE(AppendNameClashNumber(numbered, 4));
    EXPECT_STREQ(numbered.GetChars(), "Arm_ncl1_4");

    FbxText name("arm");
    // The second argument is the spelling to keep. The text becomes "ARM" plus the mask that leads
    // back to "arm", so decoding needs no other input.
    EXPECT_TRUE(EncodeNameCaseClash(name, FbxText("ARM")));
    EXPECT_STREQ(name.GetChars(), "ARM_ncl2_ul7");
    EXPECT_TRUE(DecodeNameCaseClash(name));
    EXPECT_STREQ(name.GetChars(), "arm");
    FbxText other("arm");
    // A mask can express letter case and nothing else: a different letter, a different length or
    // an identical spelling is refused, and the text stays as it was.
    EXPECT_FALSE(EncodeNameCaseClash(other, FbxText("arx")));
    EXPECT_FALSE(EncodeNameCaseClash(other, FbxText("ar")));
    EXPECT_FALSE(EncodeNameCaseClash(other, FbxText("arm")));
    EXPECT_STREQ(other.GetChars(), "arm");
    FbxText none("arm");
    EXPECT_FALSE(DecodeNameCaseClash(none));

    EXPECT_STREQ(StripNameSpacePrefix("a::b::c").GetChars(), "b::c");
    EXPECT_STREQ(StripNameSpacePrefix("abc").GetChars(), "abc");
    EXPECT_STREQ(StripNameSpacePrefix(nullptr).GetChars(), "");
    // A long name comes back whole, in a text of its own.
    const std::string longName = "Model::" + std::string(1000, 'q');
    const FbxText stripped = StripNameSpacePrefix(longName.c_str());
    EXPECT_EQ(stripped.GetLength(), 1000);
    EXPECT_STREQ(StripNameSpacePrefix("x::y").GetChars(), "y");
    EXPECT_EQ(stripped.GetLength(), 1000);
}

TEST(FbxNameClash, SeparatorPairsThatNeverEndAreRefused)
{
    FbxNameClashRenamer renamer(0);
    EXPECT_TRUE(renamer.SetInputSeparator(FbxText(".")));
    // ".." holds "." and would grow forever.
    EXPECT_FALSE(renamer.SetOutputSeparator(FbxText("..")));
    EXPECT_FALSE(renamer.SetOutputSeparator(FbxText("a.b")));
    EXPECT_FALSE(renamer.SetOutputSeparator(FbxText("")));
    EXPECT_STREQ(renamer.GetOutputSeparator().GetChars(), ":");
    EXPECT_TRUE(renamer.SetOutputSeparator(FbxText(".")));
    // The same check the other way round.
    EXPECT_TRUE(renamer.SetOutputSeparator(FbxText("::")));
    // The stored output "::" holds ":", so each setter has to test against the other separator's
    // current value.
    EXPECT_FALSE(renamer.SetInputSeparator(FbxText(":")));
    EXPECT_FALSE(renamer.SetInputSeparator(FbxText("")));
    EXPECT_TRUE(renamer.SetInputSeparator(FbxText("::")));

    // A pair that shrinks the name ends.
    FbxNameClashRenamer shrinking(0);
    shrinking.SetReplaceInvalidChars(false);
    ASSERT_TRUE(shrinking.SetInputSeparator(FbxText("ab")));
    ASSERT_TRUE(shrinking.SetOutputSeparator(FbxText("a")));
    FbxText name("aabb");
    // The search runs again over its own output: "aabb" becomes "aab", then "aa". That is why an
    // output that contains the input would never finish.
    EXPECT_TRUE(shrinking.ReplaceSeparators(name));
    EXPECT_STREQ(name.GetChars(), "aa");
}

TEST(FbxNameClash, CaseMasksStayInsideTheName)
{
    // Masks that reach past the name, negative or overflowing masks: only letters of the name part change.
    const NamesCase cases[] = {
            {"Ab_ncl2_ul2147483647", "ab", true}, {"aB_ncl2_lu2147483647", "AB", true},
            {"Ab_ncl2_ul-1lu-5", "Ab", true},     {"Ab_ncl2_ul99999999999999", "Ab", true},
            {"_ncl2_ul1073741823", "", true},     {"ab_ncl2_lu1ul2", "Ab", true},
    };
    // 2147483647 sets bits 0 to 30, but the name has just two letters to change. Negative or too
    // large numbers act as no mask, and the marker is still removed. In "lu1ul2" bit 0 raises "a",
    // while bit 1 asks to lower a "b" that is lower already.
    for (const NamesCase& c : cases) {
        FbxNameClashRenamer renamer(1);
        renamer.SetReplaceInvalidChars(false);
        FbxNameRecord record(c.in);
        EXPECT_EQ(renamer.Rename(record), c.result) << c.in;
        EXPECT_STREQ(record.GetCurrentName(), c.out) << c.in;
    }
    // A case difference past position 30 is not marked: the names stay apart and come back unchanged.
    const std::string base(40, 'a');
    std::string late = base;
    late[35] = 'A';
    std::string early = base;
    early[30] = 'A';
    const std::vector<std::string> names = {base, early, late};
    const auto encoded = NamesEncode3(names);
    EXPECT_EQ(encoded[1], base + "_ncl2_lu1073741824");
    EXPECT_EQ(encoded[2], late);
    EXPECT_EQ(NamesDecode7(encoded), names);
    FbxText lateText(late.c_str());
    // The masks end at bit 30, so position 35 cannot be recorded. Taking the other spelling anyway
    // would lose the capital, so the call refuses and changes nothing.
    EXPECT_FALSE(EncodeNameCaseClash(lateText, FbxText(base.c_str())));
}

TEST(FbxNameClash, RandomSetsComeBackAfterEncodeAndDecode)
{
    std::mt19937 random(20261217);
    const char alphabet[] = "aAbBzZ19:";
    for (int set = 0; set < 200; ++set) {
        std::vector<std::string> names;
        const int count = 1 + int(random() % 24);
        for (int i = 0; i < count; ++i) {
            if (!names.empty() && random() % 3 == 0) {
                // A repeat or a letter-case twin of an earlier name.
                std::string twin = names[random() % names.size()];
                for (char& c : twin) {
                    // Flipping bit 0x20 swaps the case of an ASCII letter ('A' is 0x41, 'a' is
                    // 0x61). The isalpha test keeps digits and ":" from turning into other
                    // characters.
                    if (random() % 2 && std::isalpha(static_cast<unsigned char>(c))) c ^= 0x20;
                }
                names.push_back(twin);
                continue;
            }
            // Most lengths are 1 to 7, which makes clashes likely; about one in eight is drawn
            // from 1 to 40 and can reach past the last position a mask covers.
            const int length = 1 + int(random() % (random() % 8 == 0 ? 40 : 7));
            std::string name;
            for (int k = 0; k < length; ++k) name += alphabet[random() % (sizeof(alphabet) - 1)];
            // A leading separator would leave an empty name space, which decoding does not restore.
            if (name[0] == ':') name[0] = 'q';
            names.push_back(name);
        }
        const auto encoded = NamesEncode3(names);
        // An exact return is possible because the alphabet holds no character that cleaning
        // replaces; a replaced one would come back as an underscore.
        ASSERT_EQ(NamesDecode7(encoded), names) << "set " << set;
        // Case-sensitive modes number only exact repeats.
        ASSERT_EQ(NamesRun(NamesRun(names, 0, true, false, false), 1, true, false, false), names) << "set " << set;
    }
}

class FbxNameClashScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "names");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }
    // The name space is stored apart from the name, so a test that needs both must pass both, as
    // in "x:a:n1" with "x:a". With a null parent the node is still reached from the scene's root.
    FbxNode* Add(FbxNode* parent, const char* name, const char* nameSpace = "")
    {
        FbxNode* node = TessFbxFixtures::AddFixtureNode(scene, parent, name, nullptr);
        if (node != nullptr) node->SetNameSpace(nameSpace);
        return node;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

TEST_F(FbxNameClashScene, ModesRenameTheScenesObjects)
{
    FbxNode* a = Add(nullptr, "Arm");
    FbxNode* b = Add(nullptr, "arm");
    FbxNode* c = Add(nullptr, "Arm");
    FbxNode* dotted = Add(nullptr, "x.y");
    FbxSceneNameConverter converter(scene);
    converter.Convert(3);
    EXPECT_STREQ(a->GetName(), "Arm");
    EXPECT_STREQ(b->GetName(), "Arm_ncl2_ul1");
    EXPECT_STREQ(c->GetName(), "Arm_ncl1_1");
    EXPECT_STREQ(dotted->GetName(), "x_y");
    converter.Convert(7);
    EXPECT_STREQ(a->GetName(), "Arm");
    EXPECT_STREQ(b->GetName(), "arm");
    EXPECT_STREQ(c->GetName(), "Arm");

    // Unknown modes change nothing.
    converter.Convert(5);
    converter.Convert(0);
    EXPECT_STREQ(b->GetName(), "arm");

    FbxNode* d = Add(nullptr, "p.q");
    // Modes 10 and 11 exchange "." and ":" in opposite directions. The name space "p" found by
    // mode 10 stays set after mode 11 has put the dot back.
    converter.Convert(10);
    EXPECT_STREQ(d->GetName(), "p:q");
    EXPECT_STREQ(d->GetNameSpaceText().GetChars(), "p");
    converter.Convert(11);
    EXPECT_STREQ(d->GetName(), "p.q");
    EXPECT_STREQ(d->GetNameSpaceText().GetChars(), "p");
    FbxNode* e = Add(nullptr, "ns:Leg");
    // Mode 17 writes ":" as "_" but still records "ns", which can no longer be read from the name.
    // It does not clean other characters, so "p.q" keeps its dot.
    converter.Convert(17);
    EXPECT_STREQ(e->GetName(), "ns_Leg");
    EXPECT_STREQ(e->GetNameSpaceText().GetChars(), "ns");
    EXPECT_STREQ(d->GetName(), "p.q");
}

TEST_F(FbxNameClashScene, ReaderNameConverterGivesTheWrittenNamesBack)
{
    // The objects of the ten classes lose the markers a writer added; other objects keep theirs.
    FbxNode* plain = Add(nullptr, "Arm");
    FbxNode* numbered = Add(nullptr, "Arm_ncl1_1");
    FbxNode* cased = Add(nullptr, "Arm_ncl2_ul1");
    FbxSurfaceLambert* material = FbxSurfaceLambert::CreateIn(scene, "Skin_ncl1_2");
    FbxObject* other = FbxObject::CreateIn(scene, "Other_ncl1_1");
    FbxNameConverter converter(':');
    // True means that at least one name changed, so a second run answers false. Decoding does not
    // keep names unique: two nodes end up as "Arm".
    EXPECT_TRUE(converter.ConvertScene(scene));
    EXPECT_STREQ(plain->GetName(), "Arm");
    EXPECT_STREQ(numbered->GetName(), "Arm");
    EXPECT_STREQ(cased->GetName(), "arm");
    EXPECT_STREQ(material->GetName(), "Skin");
    EXPECT_STREQ(other->GetName(), "Other_ncl1_1");
    // Nothing left to convert, and no scene.
    EXPECT_FALSE(converter.ConvertScene(scene));
    EXPECT_FALSE(converter.ConvertScene(nullptr));
}

TEST_F(FbxNameClashScene, NameSpaceClashesAreMarkedAndRemoved)
{
    FbxNode* first = Add(nullptr, "x:a:n1", "x:a");
    FbxNode* second = Add(nullptr, "q:a:y:n2", "q:a:y");
    FbxNode* below = Add(second, "a:leaf", "a");
    FbxNameClashRenamer renamer(0);
    // The component "a" occurs after "x" and after "q", so the later one is marked, in the node's
    // name and in its stored name space alike. The node below repeats its ancestor's "a" and takes
    // the same mark, so the two still match.
    EXPECT_TRUE(renamer.ResolveNameSpaceClashes(scene->GetRootNode(), true));
    EXPECT_STREQ(first->GetName(), "x:a:n1");
    EXPECT_STREQ(second->GetName(), "q:a_NSclash1:y:n2");
    EXPECT_STREQ(second->GetNameSpaceText().GetChars(), "q:a_NSclash1:y");
    EXPECT_STREQ(below->GetName(), "a_NSclash1:leaf");

    EXPECT_TRUE(renamer.RemoveNameSpaceClashMarks(scene->GetRootNode()));
    EXPECT_STREQ(second->GetName(), "q:a:y:n2");
    EXPECT_STREQ(second->GetNameSpaceText().GetChars(), "q:a:y");
    EXPECT_STREQ(below->GetName(), "a:leaf");
    EXPECT_FALSE(renamer.RemoveNameSpaceClashMarks(scene->GetRootNode()));

    // A mark without a separator after it stops its subtree.
    first->SetName("n_NSclash2");
    FbxNode* under = Add(first, "b_NSclash1:c");
    // The unfinished mark on the parent blocks everything beneath it; starting the walk at the
    // child itself gets past it.
    EXPECT_FALSE(renamer.RemoveNameSpaceClashMarks(first));
    EXPECT_STREQ(under->GetName(), "b_NSclash1:c");
    EXPECT_TRUE(renamer.RemoveNameSpaceClashMarks(under));
    EXPECT_STREQ(under->GetName(), "b:c");

    // An output separator that the mark holds ("_") ends the removal too.
    FbxNameClashRenamer underscore(0);
    ASSERT_TRUE(underscore.SetOutputSeparator(FbxText("_")));
    FbxNode* joined = Add(nullptr, "ns_NSclash1_Arm");
    FbxNode* stuck = Add(nullptr, "aaa_NSclashA");
    EXPECT_TRUE(underscore.RemoveNameSpaceClashMarks(joined));
    EXPECT_STREQ(joined->GetName(), "ns_Arm");
    // The one "_" in this name is the start of the mark itself, so no separator follows the mark
    // and the name stays.
    EXPECT_FALSE(underscore.RemoveNameSpaceClashMarks(stuck));
    EXPECT_STREQ(stuck->GetName(), "aaa_NSclashA");

    // Ancestors' components are collected once each.
    FbxDynArray<FbxText*> list;
    renamer.CollectAncestorNameSpaces(below, list);
    std::vector<std::string> parts;
    // The list holds pointers to texts, so the characters are copied out before DeleteAll. The
    // components of "q:a:y" come innermost first.
    for (FbxText* t : list) parts.emplace_back(t->GetChars());
    list.DeleteAll();
    EXPECT_EQ(parts, (std::vector<std::string>{"y", "a", "q", ""}));
}

TEST_F(FbxNameClashScene, DeepTreesAreWalkedWithoutRecursion)
{
    FbxNode* at = nullptr;
    FbxNode* last = nullptr;
    // Deep enough that a walk using a stack frame or more per level could run out of stack.
    constexpr int kDepth = 10000;
    for (int i = 0; i < kDepth; ++i) {
        at = Add(at, i == kDepth - 1 ? "ns_NSclash1:end" : "n");
        ASSERT_NE(at, nullptr);
        last = at;
    }
    FbxNameClashRenamer renamer(0);
    EXPECT_TRUE(renamer.RemoveNameSpaceClashMarks(scene->GetRootNode()));
    EXPECT_STREQ(last->GetName(), "ns:end");
    // With the mark gone, a single "ns" remains and clashes with nothing, so no node is renamed.
    EXPECT_FALSE(renamer.ResolveNameSpaceClashes(scene->GetRootNode(), true));
    EXPECT_TRUE(renamer.ReplaceInSubtree(scene->GetRootNode(), FbxText("ns:"), FbxText("m:")));
    EXPECT_STREQ(last->GetName(), "m:end");
}

} // namespace
