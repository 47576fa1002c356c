/*
 * Checks how XLIFF translation tables are read, edited, written and shared. Small documents are
 * built as strings and put in a temporary folder, loaded into a table, and flattened by
 * XliffEntries into id, source and target tuples so that whole tables compare in one step. Tables
 * that come from Load or Create belong to the test, which hands them to Destroy; tables obtained
 * from a FbxXliffLocalization handle are not destroyed here. The localization tests set folder and
 * base name on the handle before the first query, because the queries depend on both.
 */
#include "sdk/fbx/core/FbxXliff.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace Tessarine::fbx {
namespace {

// One entry as GetEntry answers it.
using XliffEntry = std::tuple<std::string, std::string, std::string>; // id, source, target

// Asks for indexes from 0 upwards until GetEntry refuses one. The result keeps the table's own
// order, so expected lists must be written in key order. A null table gives an empty list instead
// of a crash.
std::vector<XliffEntry> XliffEntries(const FbxXliffLanguage* table)
{
    std::vector<XliffEntry> out;
    FbxText id, source, target;
    // The three texts are reused for each entry, so their characters are copied into strings
    // before the next call overwrites them.
    for (int i = 0; table && table->GetEntry(i, &id, &source, &target); ++i) {
        out.emplace_back(id.GetChars(), source.GetChars(), target.GetChars());
    }
    return out;
}

// A document with one "file" element around the units.
std::string XliffDocument(const std::string& fileAttributes, const std::string& units)
{
    // Both arguments go in unescaped, so a caller writes markup and entities exactly as the parser
    // is to see them.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
           "<file "
           + fileAttributes + "><body>" + units + "</body></file></xliff>\n";
}

// Matches the "fr" that the table test passes to Load. Rows about language choice spell out their
// own attributes instead.
const std::string kXliffFileFr = "source-language=\"en\" target-language=\"fr\"";

// Each row is written to disk, loaded as "fr" and compared as a complete entry list, so a surplus
// entry fails as surely as a lost one. A well-formed document with nothing usable must still give
// a table, only an empty one; the unreadable files at the end must give null.
TEST(FbxXliffRead, ParseRulesAsATable)
{
    struct XliffParseRow {
        const char* name;
        std::string document;
        std::vector<XliffEntry> expected;
    };
    // The first item of an expected entry is its key: the unit's id, or its source when there is
    // no id. In the German source row the source is cleared and no id exists, so no key is left
    // and the unit vanishes. In the entity row "&e;after" starts with a reference, not text, so
    // unit 'a' has no target and is dropped, while "before&e;" keeps the text in front of the
    // reference.
    const std::vector<XliffParseRow> rows = {
            {"unit keyed by its id",
             XliffDocument(kXliffFileFr,
                           "<trans-unit id='k'><source>Hello</source><target>Bonjour</target></trans-unit>"),
             {{"k", "Hello", "Bonjour"}}},
            {"unit without id keyed by its source",
             XliffDocument(kXliffFileFr, "<trans-unit><source>Hello</source><target>Salut</target></trans-unit>"),
             {{"Hello", "Hello", "Salut"}}},
            {"neither id nor source: nothing",
             XliffDocument(kXliffFileFr, "<trans-unit><target>Seul</target></trans-unit>"),
             {}},
            {"a source in another language clears the source",
             XliffDocument(kXliffFileFr,
                           "<trans-unit><source xml:lang='de'>Hallo</source><target>x</target></trans-unit>"),
             {}},
            {"a source marked English is taken",
             XliffDocument(kXliffFileFr,
                           "<trans-unit><source xml:lang='en'>Hi</source><target>Coucou</target></trans-unit>"),
             {{"Hi", "Hi", "Coucou"}}},
            {"targets in another language are ignored, ours taken",
             XliffDocument(kXliffFileFr, "<trans-unit id='a'><source>S</source><target xml:lang='de'>Nein</target>"
                                         "<target xml:lang='fr'>Non</target></trans-unit>"),
             {{"a", "S", "Non"}}},
            {"a unit without a source does not take the previous unit's",
             XliffDocument(kXliffFileFr, "<trans-unit id='a'><source>S</source><target>1</target></trans-unit>"
                                         "<trans-unit><target>2</target></trans-unit>"
                                         "<trans-unit id='b'><target>3</target></trans-unit>"),
             {{"a", "S", "1"}, {"b", "", "3"}}},
            {"a later unit of the same key replaces",
             XliffDocument(kXliffFileFr, "<trans-unit id='a'><target>1</target></trans-unit>"
                                         "<trans-unit id='a'><source>S</source><target>2</target></trans-unit>"),
             {{"a", "S", "2"}}},
            {"an empty target adds nothing",
             XliffDocument(kXliffFileFr, "<trans-unit id='a'><source>S</source><target/></trans-unit>"),
             {}},
            {"only the first text of a target",
             XliffDocument(kXliffFileFr, "<trans-unit id='a'><target>one<b/>two</target></trans-unit>"),
             {{"a", "", "one"}}},
            {"an empty target language is ours",
             XliffDocument("source-language='en' target-language=''",
                           "<trans-unit id='a'><target>t</target></trans-unit>"),
             {{"a", "", "t"}}},
            {"no target language is ours",
             XliffDocument("source-language='en'", "<trans-unit id='a'><target>t</target></trans-unit>"),
             {{"a", "", "t"}}},
            {"another target language: the file is skipped",
             XliffDocument("source-language='en' target-language='de'",
                           "<trans-unit id='a'><target>t</target></trans-unit>"),
             {}},
            {"target language compared by bytes",
             XliffDocument("source-language='en' target-language='FR'",
                           "<trans-unit id='a'><target>t</target></trans-unit>"),
             {}},
            {"another source language: skipped",
             XliffDocument("source-language='de' target-language='fr'",
                           "<trans-unit id='a'><target>t</target></trans-unit>"),
             {}},
            {"no source language: skipped",
             XliffDocument("target-language='fr'", "<trans-unit id='a'><target>t</target></trans-unit>"),
             {}},
            {"escapes and character references",
             XliffDocument(kXliffFileFr, "<trans-unit id='&lt;&amp;&gt;'><target>&#233;t&#xE9; &quot;x&quot;</target>"
                                         "</trans-unit>"),
             {{"<&>", "", "\xc3\xa9t\xc3\xa9 \"x\""}}},
            {"entities are not expanded",
             "<!DOCTYPE xliff [<!ENTITY e 'EXPANDED'>]>\n<xliff><file " + kXliffFileFr
                     + "><body><trans-unit id='a'><target>&e;after</target></trans-unit>"
                       "<trans-unit id='b'><target>before&e;</target></trans-unit></body></file></xliff>",
             {{"b", "", "before"}}},
    };
    TessTest::TempFolder folder;
    for (const XliffParseRow& row : rows) {
        // The same file name is used for every row, so each write replaces the previous row's
        // document.
        folder.Write("case.xlf", row.document);
        FbxXliffLanguage* table = FbxXliffLanguage::Load("fr", folder.Disk("case.xlf").c_str());
        // XliffEntries turns null into an empty list, so without this check a failed load would
        // pass in the rows that expect no entries.
        ASSERT_NE(table, nullptr) << row.name;
        EXPECT_EQ(XliffEntries(table), row.expected) << row.name;
        FbxXliffLanguage::Destroy(table);
    }
    // Files that cannot be read give no table.
    folder.Write("broken.xlf", "<xliff><file>");
    // The elements are never closed, so this is not well-formed XML and parsing fails as a whole.
    EXPECT_EQ(FbxXliffLanguage::Load("fr", folder.Disk("broken.xlf").c_str()), nullptr);
    EXPECT_EQ(FbxXliffLanguage::Load("fr", folder.Disk("missing.xlf").c_str()), nullptr);
    EXPECT_EQ(FbxXliffLanguage::Load("fr", folder.Disk().c_str()), nullptr); // a folder
    // case.xlf still holds the last row's readable document, so the refusal comes from the null
    // table and not from the file.
    EXPECT_FALSE(FbxXliffLanguage::ReadXliff(nullptr, folder.Disk("case.xlf").c_str()));
}

// Builds a table by hand to pin down two ways of access: by index, which follows the sorted keys,
// and by key, where a lookup may fall back to a default.
TEST(FbxXliffTable, EntriesAndLookups)
{
    FbxXliffLanguage* table = FbxXliffLanguage::Create("fr");
    EXPECT_STREQ(table->GetCode(), "fr");
    // A null target is refused, whereas the entry without id and source on the next line is
    // accepted and dropped. Neither shows up in the list compared below.
    EXPECT_FALSE(table->AddEntry("id", "src", nullptr));
    EXPECT_TRUE(table->AddEntry("", "", "nothing")); // stored nowhere
    // With a null id the source becomes the key, so this entry is later found as "Open".
    EXPECT_TRUE(table->AddEntry(nullptr, "Open", "Ouvrir"));
    EXPECT_TRUE(table->AddEntry("b.close", "Close", "Fermer"));
    EXPECT_TRUE(table->AddEntry("a.same", "Same", "Fermer")); // shares the interned target
    // Keys sort by bytes, not by order of insertion: 'O' (0x4F) comes before 'a' (0x61), and
    // "a.same" moves ahead of "b.close" although it was added after it.
    EXPECT_EQ(XliffEntries(table),
              (std::vector<XliffEntry>{
                      {"Open", "Open", "Ouvrir"}, {"a.same", "Same", "Fermer"}, {"b.close", "Close", "Fermer"}}));
    FbxText id;
    // Three entries make 0 to 2 the valid indexes, so 3 and -1 are refused.
    EXPECT_FALSE(table->GetEntry(3, &id, nullptr, nullptr));
    EXPECT_FALSE(table->GetEntry(-1, nullptr, nullptr, nullptr));
    // Each output may be null; the return value alone tells whether the index exists.
    EXPECT_TRUE(table->GetEntry(2, nullptr, nullptr, nullptr));

    // A stored text wins over the default. For an unknown id the default is returned, and without
    // a default the id itself, so the caller still has something to show.
    EXPECT_STREQ(table->GetText("b.close", "d"), "Fermer");
    EXPECT_STREQ(table->GetText("missing", "d"), "d");
    EXPECT_STREQ(table->GetText("missing"), "missing");
    EXPECT_STREQ(table->GetText("", "d"), "d");
    EXPECT_TRUE(table->HasText("Open"));
    EXPECT_FALSE(table->HasText("Close")); // keyed by its id
    EXPECT_FALSE(table->HasText(""));
    EXPECT_FALSE(table->HasText(nullptr));
    FbxXliffLanguage::Destroy(table);
    // Destroying null must do nothing, so callers need no check of their own.
    FbxXliffLanguage::Destroy(nullptr);
}

// The written file is checked in three ways: by the external xmllint tool, which must be
// installed, by searching the raw text, and by loading it again and comparing entries.
TEST(FbxXliffWrite, PassesXmllintAndReadsBack)
{
    TessTest::TempFolder folder;
    FbxXliffLanguage* table = FbxXliffLanguage::Create("fr");
    // Markup characters in the source and both kinds of quote in the target show whether the
    // writer escapes them. The other targets add a line break, a tab, and UTF-8 sequences of two,
    // three and four bytes.
    table->AddEntry("z.last", "Last & <least>", "Dernier \"\xc3\xa9\" 'q'");
    table->AddEntry(nullptr, "No id", "Sans id");
    table->AddEntry("a.first", nullptr, "Premier\nsur deux lignes\t!");
    table->AddEntry("m.emoji", "Smile", "\xf0\x9f\x98\x80 \xe4\xb8\xad");
    const std::string path = folder.Disk("FBXLOG-fr.xlf");
    ASSERT_TRUE(FbxXliffLanguage::WriteXliff(table, path.c_str()));
    // The exit status is 0 only if xmllint accepts the file as well-formed.
    EXPECT_EQ(TessTest::ShellStatus("xmllint --noout " + TessTest::ShellQuote(path)), 0);

    const std::string saved = folder.Read("FBXLOG-fr.xlf");
    EXPECT_NE(saved.find("<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">"), std::string::npos)
            << saved;
    EXPECT_NE(saved.find("<file source-language=\"en\" target-language=\"fr\" datatype=\"FBX\">"), std::string::npos);
    // Units in key order; the unit read without an id is written with its source as id.
    const size_t first = saved.find("id=\"No id\"");
    const size_t second = saved.find("id=\"a.first\"");
    const size_t third = saved.find("id=\"m.emoji\"");
    const size_t fourth = saved.find("id=\"z.last\"");
    // find returns npos, the largest size_t, for a missing id. If one of the first three is
    // missing, its "less than" fails by itself; a missing fourth would still compare as greater,
    // so it needs its own test.
    EXPECT_TRUE(first < second && second < third && third < fourth && fourth != std::string::npos) << saved;

    FbxXliffLanguage* back = FbxXliffLanguage::Load("fr", path.c_str());
    ASSERT_NE(back, nullptr);
    // The entry added without an id survives unchanged: it was keyed by "No id" already, and that
    // same text is written as its id.
    EXPECT_EQ(XliffEntries(back), XliffEntries(table));
    FbxXliffLanguage::Destroy(back);

    EXPECT_FALSE(FbxXliffLanguage::WriteXliff(nullptr, path.c_str()));
    EXPECT_FALSE(FbxXliffLanguage::WriteXliff(table, ""));
    EXPECT_FALSE(FbxXliffLanguage::WriteXliff(table, nullptr));
    EXPECT_FALSE(FbxXliffLanguage::WriteXliff(table, folder.Disk("no/folder/x.xlf").c_str()));
    // A text XML cannot carry makes the write fail rather than leave a broken file.
    table->AddEntry("bad", nullptr, "bell\x07");
    // Character 0x07 is not allowed in XML 1.0, not even as a character reference. The entry is
    // added last because from then on this table cannot be written.
    EXPECT_FALSE(FbxXliffLanguage::WriteXliff(table, folder.Disk("bad.xlf").c_str()));
    EXPECT_FALSE(folder.Exists("bad.xlf"));
    FbxXliffLanguage::Destroy(table);
}

// Turns pairs of hex digits into bytes, so "c3a9" becomes the two bytes of an accented e. A lone
// "-" stands for an empty text, which a listing split at white space could not carry otherwise.
std::string XliffUnhex(const std::string& hex)
{
    if (hex == "-") return {};
    std::string out;
    // The bound i + 1 keeps substr on whole pairs; an odd last digit is left out.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Reads files made by another XML implementation, so that reader and writer are not only tested
// against each other. The script fills the folder and prints the entries it expects.
TEST(FbxXliffRead, FilesWrittenByPythonEtree)
{
    TessTest::TempFolder folder;
    const std::string listing = TessTest::ShellOutput("python3 " + TessTest::SourceDir() + "/tests/tools/fbx_xliff.py "
                                                      + TessTest::ShellQuote(folder.Disk()));
    std::map<std::string, std::vector<XliffEntry>> expected;
    std::istringstream lines(listing);
    std::string code, key, id, source, target;
    // Each entry is five words: language, key, then three hex fields. The key is read to keep the
    // fields in step and is not compared. Entries are appended in printed order, so the script has
    // to print them in table order.
    while (lines >> code >> key >> id >> source >> target) {
        expected[code].emplace_back(XliffUnhex(id), XliffUnhex(source), XliffUnhex(target));
    }
    // If the script fails and prints nothing, the loop below would run zero times and pass; this
    // count prevents that and shows the output.
    ASSERT_EQ(expected.size(), 4u) << listing;
    for (const auto& [language, entries] : expected) {
        const std::string path = folder.Disk("py-" + language + ".xlf");
        FbxXliffLanguage* table = FbxXliffLanguage::Load(language.c_str(), path.c_str());
        ASSERT_NE(table, nullptr) << language;
        EXPECT_EQ(XliffEntries(table), entries) << language;
        // Through our writer and back again: the same entries.
        ASSERT_TRUE(FbxXliffLanguage::WriteXliff(table, folder.Disk("again.xlf").c_str())) << language;
        FbxXliffLanguage* again = FbxXliffLanguage::Load(language.c_str(), folder.Disk("again.xlf").c_str());
        // A failed reload gives an empty list here, which cannot equal entries, since a language
        // enters the map only together with its first entry.
        EXPECT_EQ(XliffEntries(again), entries) << language;
        FbxXliffLanguage::Destroy(again);
        FbxXliffLanguage::Destroy(table);
    }
}

// A language file with one unit.
std::string XliffOneUnit(const std::string& code, const std::string& target)
{
    // The key is the same for every language, so the text returned for "greeting" tells which file
    // answered. The code must be spelled as the one used for loading, because target languages are
    // compared by bytes.
    return XliffDocument("source-language='en' target-language='" + code + "'",
                         "<trans-unit id='greeting'><source>Hello</source><target>" + target
                                 + "</target></trans-unit>");
}

// Follows one handle through its life: the scan that collects codes from file names, switching the
// current language, a file added later, and Forget, which starts over.
TEST(FbxXliffLocalization, ScanFindsLanguageFiles)
{
    TessTest::TempFolder folder;
    folder.Write("FBXLOG-en.xlf", XliffOneUnit("en", "Hello"));
    folder.Write("FBXLOG-fr.xlf", XliffOneUnit("fr", "Bonjour"));
    // The code keeps the spelling of the file name, so the document has to say "Pt" as well.
    folder.Write("fbxlog-Pt.xlf", XliffOneUnit("Pt", "Ola"));   // base name in any case
    folder.Write("other-de.xlf", XliffOneUnit("de", "Hallo"));  // another base name
    folder.Write("fbxlog-de.XLF", XliffOneUnit("de", "Hallo")); // extension compared exactly
    folder.Write("FBXLOG.xlf", XliffOneUnit("en", "x"));        // no room for a code
    folder.Write("FBXLOG-.xlf", XliffOneUnit("en", "x"));       // empty code
    folder.Write("FBXLOG-en.xlf.bak", XliffOneUnit("en", "x"));
    FbxXliffLocalization handle;
    handle.SetFolder(folder.Engine().c_str());
    handle.SetBaseName("FBXLOG");
    handle.SetBaseName("");    // ignored
    handle.SetFolder(nullptr); // ignored
    EXPECT_STREQ(handle.GetBaseName().GetChars(), "FBXLOG");
    // Only the en, fr and Pt files pass the name rules described above.
    ASSERT_EQ(handle.GetLanguageCount(), 3);
    std::vector<std::string> codes;
    // Runs one index past the last language on purpose; that code comes back empty. The order
    // ignores letter case, as a byte order would put "Pt" first.
    for (int i = 0; i < 4; ++i) {
        FbxText code;
        handle.GetLanguageCode(code, i);
        codes.emplace_back(code.GetChars());
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "fr", "Pt", ""}));
    // English is current after the scan.
    ASSERT_NE(handle.GetCurrentLanguage(), nullptr);
    EXPECT_STREQ(handle.GetCurrentLanguage()->GetText("greeting"), "Hello");
    // Codes are looked up without regard to case, so "PT" finds the language listed as "Pt".
    EXPECT_STREQ(handle.GetLanguage("PT")->GetText("greeting"), "Ola");
    // Kept to show that choosing the current language again in another case leaves the same table
    // in place.
    FbxXliffLanguage* english = handle.GetCurrentLanguage();
    EXPECT_TRUE(handle.SetCurrentLanguage("EN")); // already current
    EXPECT_EQ(handle.GetCurrentLanguage(), english);
    EXPECT_TRUE(handle.SetCurrentLanguage("fr"));
    EXPECT_STREQ(handle.GetCurrentLanguage()->GetText("greeting"), "Bonjour");
    EXPECT_FALSE(handle.SetCurrentLanguage("es")); // not found: fr stays
    EXPECT_FALSE(handle.SetCurrentLanguage(""));
    EXPECT_STREQ(handle.GetCurrentLanguage()->GetCode(), "fr");
    EXPECT_EQ(handle.GetLanguage(nullptr), nullptr);

    // A language added after the scan is found by its file name.
    folder.Write("FBXLOG-it.xlf", XliffOneUnit("it", "Ciao"));
    // The earlier scan is still in use, so the new file is not counted until GetLanguage asks for
    // it by code and adds it, taking the count from 3 to 4.
    EXPECT_EQ(handle.GetLanguageCount(), 3);
    ASSERT_NE(handle.GetLanguage("it"), nullptr);
    EXPECT_EQ(handle.GetLanguageCount(), 4);
    // Forget: the next query scans again and English is current again.
    handle.Forget();
    // The fresh scan finds all four files, and the choice of fr made before Forget is lost.
    EXPECT_EQ(handle.GetLanguageCount(), 4);
    EXPECT_STREQ(handle.GetCurrentLanguage()->GetCode(), "en");
}

// Separates finding a language from loading it: the scan goes by file name, so a malformed file is
// still counted, and the contents matter only when its table is requested.
TEST(FbxXliffLocalization, WithoutEnglishNothingIsCurrentAndFailedLoadsRetry)
{
    TessTest::TempFolder folder;
    folder.Write("Base-fr.xlf", "<xliff><not closed");
    FbxXliffLocalization handle;
    handle.SetFolder(folder.Disk().c_str());
    handle.SetBaseName("Base");
    EXPECT_EQ(handle.GetLanguageCount(), 1);
    EXPECT_EQ(handle.GetCurrentLanguage(), nullptr);
    // A failed load is not remembered as final. The language stays listed, and the next request
    // reads the file again.
    EXPECT_EQ(handle.GetLanguage("fr"), nullptr);
    EXPECT_FALSE(handle.SetCurrentLanguage("fr"));
    folder.Write("Base-fr.xlf", XliffOneUnit("fr", "Bonjour")); // mended: loaded on the next call
    EXPECT_TRUE(handle.SetCurrentLanguage("fr"));
    EXPECT_STREQ(handle.GetCurrentLanguage()->GetText("greeting"), "Bonjour");

    // No base name: nothing is scanned.
    FbxXliffLocalization empty;
    // A folder alone is not enough, even though it holds a readable language file.
    empty.SetFolder(folder.Disk().c_str());
    EXPECT_EQ(empty.GetLanguageCount(), 0);
    EXPECT_EQ(empty.GetCurrentLanguage(), nullptr);
}

// Four threads share one handle and do no locking of their own, so loading, switching and counting
// must tolerate each other inside the handle.
TEST(FbxXliffLocalization, SharedBetweenThreads)
{
    TessTest::TempFolder folder;
    const char* codes[] = {"en", "fr", "de", "it"};
    // Each file's text equals its own code, which lets a thread recognise a table that belongs to
    // another language.
    for (const char* code : codes) folder.Write(std::string("T-") + code + ".xlf", XliffOneUnit(code, code));
    FbxXliffLocalization handle;
    handle.SetFolder(folder.Disk().c_str());
    handle.SetBaseName("T");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes t while threads start;
        // everything else is shared by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // The offset makes threads ask for different languages in the same round: with i =
                // 0 they want en, fr, de and it, and with i = 1 thread 3 wraps round to en.
                const char* code = codes[(t + i) % 4];
                FbxXliffLanguage* table = handle.GetLanguage(code);
                // A lost entry would make GetText answer "greeting" itself, which equals none of
                // the codes and so counts as wrong too.
                if (!table || std::string(table->GetText("greeting")) != code) ++wrong;
                // The current language is not checked afterwards, since another thread may have
                // changed it already.
                handle.SetCurrentLanguage(code);
                if (handle.GetLanguageCount() != 4) ++wrong;
            }
        });
    }
    // All threads must end before the counter is read and before the handle and folder they use go
    // out of scope.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace Tessarine::fbx
