// Every XML form of the JSON writer is well-formed XML to libxml2's xmllint.

#include "fxbase/application/jsonxx/jsonxx.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(JsonxxXmlPeerTest, XmllintAcceptsEveryForm)
{
    if (TessTest::ShellStatus("xmllint --version") != 0) GTEST_SKIP() << "xmllint not available";
    jsonxx::Object document;
    // Keys that are no XML names as they stand, texts and keys with markup,
    // control bytes and bytes of no UTF-8 character.
    ASSERT_TRUE(document.parse(R"({
        "plain": 1.5, "with blank": "a < b & c > \"d\"", "9lives": true, "": null,
        "caf\u00e9": [1, "two", false, null, {"k'ey": "v&l"}, []],
        "son": {"<tag>": {}, "x\"y": -2e-7},)"
                                "\"bytes \xC3\": \"cut \xC3, \xFF, \x01, \x1F and \xED\xA0\x80\"}"));
    TessTest::TempFolder folder;
    std::string files;
    std::string texts;
    for (unsigned format : {jsonxx::JSONx, jsonxx::JXML, jsonxx::JXMLex, jsonxx::TaggedXML}) {
        // The object, and an array at the top through the text conversion.
        const std::string forms[] = {document.toXml(format), jsonxx::jsonToXml("[1, {\"a b\": 'c'}, [null]]", format)};
        for (const std::string& form : forms) {
            const std::string path = folder.Disk("form" + std::to_string(files.size()) + ".xml");
            std::ofstream(path) << form;
            files += " " + TessTest::ShellQuote(path);
            texts += path + ":\n" + form;
        }
    }
    EXPECT_EQ(TessTest::ShellStatus("xmllint --noout" + files), 0) << texts;
}

} // namespace
