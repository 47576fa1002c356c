/*
 * Pins down the exact behaviour of the jsonxx reader, writers and value tree by comparing literal
 * texts. Reader cases parse into a Value, Object or Array and look at the return value and at what
 * the target holds afterwards. Writer cases build trees with the stream operator and compare the
 * indented, compact and XML output byte for byte, so a changed blank or tab fails them. Tree cases
 * cover copying, self-assignment, moving and the checks that abort. The tests share no state and
 * can run in any order.
 */
#include "fxbase/application/jsonxx/jsonxx.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Numbers follow the stream's own precision, six significant digits here, so expected texts must
// be written with that rounding in mind.
std::string Compact(const jsonxx::Value& value)
{
    std::ostringstream out;
    jsonxx::writeCompact(out, value);
    return out.str();
}

TEST(JsonxxReaderTest, LenientGrammar)
{
    // Each text is read as one value; what it holds is shown in compact form.
    const struct {
        const char* text;
        bool ok;
        // Compared only when ok is true; the refused rows leave it blank. Keys appear in byte
        // order, so "B" comes before "a" whatever the input order.
        const char* compact;
    } cases[] = {
        {"{}", true, "{}"},
        {"[]", true, "[]"},
        {"{", false, ""},
        {"[1, 2,]", true, "[1, 2]"},
        {"[,1]", true, "[null, 1]"},
        {"[,]", true, "[null]"},
        {R"({"a": 1,})", true, R"({"a": 1})"},
        {R"({"a":})", true, "{}"},
        {R"({'k': 'v', "d": "w"})", true, R"({"d": "w", "k": "v"})"},
        {R"(['a\"b', "a\'b"])", true, R"(["a\\\"b", "a\\'b"])"},
        {"// before\n{\"a\": // inside\n 1, // between\n \"b\": 2 // after\n}", true, R"({"a": 1, "b": 2})"},
        {"[tr// between the letters\nue]", true, "[true]"},
        {"{/* block */}", false, ""},
        {R"(["\u0041", "\u20ac", "\ud83d\ude00", "\ud83d", "\uzzzz"])", true,
         "[\"A\", \"\xE2\x82\xAC\", \"\xF0\x9F\x98\x80\", \"\xEF\xBF\xBD\", \"\"]"},
        {R"(["\b\f\n\r\t\/\\\q"])", true, R"(["\b\f\n\r\t\/\\\\q"])"},
        {R"(["unterminated)", false, ""},
        {"[-1.5e3, 007, .5, +2]", true, "[-1500, 7, 0.5, 2]"},
        {"[1e]", false, ""},
        {R"({"a": 1, "a": 2})", true, R"({"a": 2})"},
        {R"({"a": 1} {"b": 2} junk)", true, R"({"a": 1})"},
        {R"({"b": 1, "B": 2, "a": 3, "\u00e9": 4})", true, "{\"B\": 2, \"a\": 3, \"b\": 1, \"\xC3\xA9\": 4}"},
        {R"({a: 1})", false, ""},
        {R"(["x" "y"])", false, ""},
        {"[null, false, true, {\"o\": []}]", true, R"([null, false, true, {"o": []}])"},
        {"  \n\t 42", true, "42"},
    };
    for (const auto& c : cases) {
        jsonxx::Value value;
        EXPECT_EQ(value.parse(std::string(c.text)), c.ok) << c.text;
        // A refused text must also leave the Value empty, unlike Object and Array, which keep the
        // entries read before the error.
        if (c.ok) EXPECT_EQ(Compact(value), c.compact) << c.text;
        else EXPECT_TRUE(value.empty()) << c.text;
    }
}

TEST(JsonxxReaderTest, NestingDepthIsBounded)
{
    const auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    jsonxx::Array array;
    EXPECT_TRUE(array.parse(nested(200)));
    EXPECT_FALSE(array.parse(nested(jsonxx::kMaxDepth + 2)));
    // Far deeper than any stack would take by recursion: refused, not a crash.
    EXPECT_FALSE(jsonxx::isValidJson(nested(100000)));
    std::string objects;
    // Objects nest through their values, a different path from arrays. The text opens 100000 of
    // them and closes none, so the parse has to return false without using up the stack.
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    jsonxx::Object object;
    EXPECT_FALSE(object.parse(objects));
}

TEST(JsonxxReaderTest, FailedContainerKeepsWhatWasRead)
{
    jsonxx::Object object;
    // The missing colon after "c" stops the parse once two pairs are stored, hence a size of 2.
    EXPECT_FALSE(object.parse(R"({"a": 1, "b": 2, "c" 3})"));
    EXPECT_EQ(object.size(), 2u);
    jsonxx::Array array;
    EXPECT_FALSE(array.parse("[1, 2 3]"));
    EXPECT_EQ(array.size(), 2u);
}

TEST(JsonxxReaderTest, StreamIsLeftAfterTheValue)
{
    // The first parse must not read past its closing brace, or the second would miss the "[". The
    // two blanks between the values are skipped by the second parse.
    std::istringstream input(R"({"a": 1}  [2])");
    jsonxx::Object object;
    ASSERT_TRUE(object.parse(input));
    jsonxx::Array array;
    ASSERT_TRUE(array.parse(input));
    EXPECT_EQ(array.get<jsonxx::Number>(0), 2);
}

TEST(JsonxxWriterTest, IndentedText)
{
    jsonxx::Object object;
    // The operator takes keys and values in turn. "b" goes in first, yet "a" is written first
    // because output is sorted by key.
    object << "b" << jsonxx::Array(jsonxx::Value(true)) << "a" << 1;
    EXPECT_EQ(object.toJson(), "{\n\t\"a\": 1,\n\t\"b\": [\n\t\ttrue \n\t] \n} \n");
    EXPECT_EQ(jsonxx::Object().toJson(), "{\n} \n");
    EXPECT_EQ(jsonxx::Array().toJson(), "[\n] \n");

    jsonxx::Array numbers;
    numbers << 0.1 << 1.0 / 3.0 << -1500 << "\x80\x1f/\"\\" << jsonxx::Null() << jsonxx::Object();
    EXPECT_EQ(numbers.toJson(), "[\n\t0.1,\n\t0.3333333333333333,\n\t-1500,\n\t\"\x80\\u001f\\/\\\"\\\\\",\n"
                                "\tnull,\n\t{\n\t} \n] \n");
    std::ostringstream compact;
    jsonxx::writeCompact(compact, jsonxx::Value(numbers));
    // One third has six digits here but sixteen in toJson, which does not use the precision of a
    // caller's stream.
    EXPECT_EQ(compact.str(), "[0.1, 0.333333, -1500, \"\x80\\u001f\\/\\\"\\\\\", null, {}]");
    EXPECT_EQ(jsonxx::reformatJson("  [1,{'x':null}] tail"), "[\n\t1,\n\t{\n\t\t\"x\": null \n\t} \n] \n");
    // A top-level value must be an object or array for reformatJson and isValidJson, although
    // Value::parse accepts a bare 42.
    EXPECT_EQ(jsonxx::reformatJson("42"), "");
    EXPECT_TRUE(jsonxx::isValidJson(" \x01{}"));
    EXPECT_FALSE(jsonxx::isValidJson("\"text\""));
}

TEST(JsonxxWriterTest, RoundTrips)
{
    jsonxx::Object inner;
    inner << "text" << "tab\tquote\"slash/back\\ \xC3\xA9 \x01" << "flag" << false << "none" << jsonxx::Null();
    jsonxx::Array list;
    list << 1e-300 << 123456789012345.0 << -0.0 << 2.5e17 << inner << jsonxx::Array();
    jsonxx::Object top;
    top << "list" << list << "inner" << inner << "" << "empty key";

    const std::string indented = top.toJson();
    jsonxx::Object back;
    ASSERT_TRUE(back.parse(indented));
    EXPECT_EQ(back.toJson(), indented);
    EXPECT_EQ(jsonxx::reformatJson(indented), indented);

    std::ostringstream compact;
    // Seventeen significant digits identify any double. With the default six, 123456789012345
    // would be written as 1.23457e+14 and the comparison with the indented text would fail.
    compact.precision(17);
    jsonxx::writeCompact(compact, jsonxx::Value(top));
    jsonxx::Object fromCompact;
    ASSERT_TRUE(fromCompact.parse(compact.str()));
    EXPECT_EQ(fromCompact.toJson(), indented);
}

TEST(JsonxxXmlTest, Forms)
{
    jsonxx::Object one;
    one << "a" << 1;
    EXPECT_EQ(one.toXml(jsonxx::TaggedXML),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- generated by jsonxx 0.22-a -->\n"
              "<JsonItem type=\"json:object\">\n\t<a type=\"json:number\" name=\"a\">1</a>\n</JsonItem>\n");
    // A header argument replaces the default XML declaration and comment. In this form the son
    // attribute joins a type letter and the key, so number "a" gives "n:a".
    EXPECT_EQ(one.toXml(jsonxx::JXML, "<h/>\n"), "<h/>\n<j son=\"o\">\n\t<j son=\"n:a\">1</j>\n</j>\n");
    EXPECT_EQ(one.toXml(jsonxx::JSONx, "<h/>\n", " r=\"1\""),
              "<h/>\n<json:object r=\"1\">\n\t<json:number name=\"a\">1</json:number>\n</json:object>\n");
    EXPECT_NE(one.toText(jsonxx::JSONx).find("<json:object xsi:schemaLocation=\"http://www.datapower.com/schemas/json "
                                             "jsonx.xsd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                             "xmlns:json=\"http://www.ibm.com/xmlns/prod/2009/jsonx\">\n"),
              std::string::npos);
    EXPECT_EQ(one.toText(jsonxx::JSON), one.toJson());

    // Keys become names with "_" for every byte outside letters and digits;
    // text escapes only <, > and &.
    jsonxx::Object odd;
    // The last character of the key is two bytes in UTF-8, so the tag name ends in two
    // underscores: a_b__. The name attribute keeps the key as it was.
    odd << "a b\xC3\xA9" << "x<y & \"z\"" << "n" << jsonxx::Null();
    const std::string tagged = odd.toXml(jsonxx::TaggedXML, "<h/>\n");
    EXPECT_NE(tagged.find("\t<a_b__ type=\"json:string\" name=\"a b\xC3\xA9\">x&lt;y &amp; \"z\"</a_b__>\n"),
              std::string::npos)
        << tagged;
    EXPECT_NE(tagged.find("\t<n type=\"json:null\" name=\"n\" />\n"), std::string::npos) << tagged;
    const std::string extended = odd.toXml(jsonxx::JXMLex, "<h/>\n");
    // This form repeats the string as an attribute named after the key. Quotes there get both a
    // JSON backslash and an XML entity, while the element text leaves them bare.
    EXPECT_NE(extended.find("\t<j son=\"s:a b\xC3\xA9\" a_b__=\"x&lt;y &amp; \\&quot;z\\&quot;\">"), std::string::npos)
        << extended;

    // XML holds whole UTF-8 characters and no control bytes but tab and
    // line breaks: every other byte becomes U+FFFD, in text and attributes.
    const struct {
        const char* text;
        const char* written;
    } bytes[] = {
        {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        {"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
        {"bell\x07", "bell\xEF\xBF\xBD"},
        {"cut\xC3", "cut\xEF\xBF\xBD"},
        {"latin \xE9t\xE9", "latin \xEF\xBF\xBDt\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"not a character \xEF\xBF\xBF", "not a character \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    // Each text is tried as a value, with exact output, and then as a key.
    for (const auto& b : bytes) {
        jsonxx::Object holder;
        holder << "k" << std::string(b.text);
        EXPECT_EQ(holder.toXml(jsonxx::JXML, "<h/>\n"), std::string("<h/>\n<j son=\"o\">\n\t<j son=\"s:k\">") + b.written +
                                                         "</j>\n</j>\n")
            << b.text;
        jsonxx::Object keyed;
        keyed << std::string(b.text) << 1;
        const std::string attribute = keyed.toXml(jsonxx::JSONx, "<h/>\n");
        // Byte 0xC0 occurs in no valid UTF-8, and 0x07 is not allowed in XML, so neither may
        // appear whichever row is being tested.
        EXPECT_EQ(attribute.find("\xC0"), std::string::npos) << attribute;
        EXPECT_EQ(attribute.find('\x07'), std::string::npos) << attribute;
    }

    // Text that does not parse yields the header alone, with no root element.
    const std::string header = jsonxx::jsonToXml("not json", jsonxx::JXML);
    EXPECT_EQ(header, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- generated by jsonxx 0.22-a -->\n");
    EXPECT_EQ(jsonxx::jsonToXml("[true]", jsonxx::JXML), header + "<j son=\"a\">\n\t<j son=\"b\">true</j>\n</j>\n");
}

TEST(JsonxxTreeTest, OwnershipAndInsertion)
{
    jsonxx::Array array;
    array << 1 << "two";
    array << array; // its own elements, twice
    EXPECT_EQ(Compact(array), R"([1, "two", 1, "two"])");
    // The temporary Value is built from the element before the assignment replaces the array's
    // contents. Assigning a string Value leaves an array of one element.
    array = jsonxx::Value(*array.values()[1]);
    EXPECT_EQ(Compact(array), R"(["two"])");

    jsonxx::Object object("k", 1);
    object.merge(object);
    EXPECT_EQ(object.size(), 1u);
    jsonxx::Object copy(object);
    // Copies are deep: changing or clearing the copy must affect neither the original nor the tree
    // it was inserted into.
    copy.set("k", "changed");
    EXPECT_EQ(object.get<jsonxx::Number>("k"), 1);
    EXPECT_EQ(copy.get<jsonxx::String>("k"), "changed");
    object << "nested" << copy;
    copy.clear();
    EXPECT_EQ(Compact(object), R"({"k": 1, "nested": {"k": "changed"}})");

    jsonxx::Value value = object;
    // The source is owned by the target, so releasing the old payload before copying would read
    // freed memory.
    value = value.get<jsonxx::Object>().kv_map().at("nested")->get<jsonxx::Object>(); // from inside itself
    EXPECT_EQ(Compact(value), R"({"k": "changed"})");
    EXPECT_FALSE(value.empty());
    EXPECT_TRUE(jsonxx::Value().empty());
    EXPECT_FALSE(jsonxx::Value(jsonxx::Array()).empty());
    EXPECT_TRUE(value.is<jsonxx::Object>());
    EXPECT_FALSE(value.is<jsonxx::Array>());

    // Moving hands the payload over.
    jsonxx::Value moved(std::move(value));
    EXPECT_TRUE(value.empty());
    EXPECT_EQ(Compact(moved), R"({"k": "changed"})");
    value = std::move(moved);
    EXPECT_EQ(Compact(value), R"({"k": "changed"})");
}

TEST(JsonxxTreeDeathTest, ContractChecks)
{
    jsonxx::Value text("s");
    // The pattern is a regular expression matched against the dying process's error output, so
    // brackets and parentheses are escaped.
    EXPECT_DEATH(text.get<jsonxx::Number>(), "\\[JSONXX\\] expression 'is<Number>\\(\\)' failed at");
    jsonxx::Object object;
    // A fresh object expects a key first, and a number is not a string, so the check aborts.
    EXPECT_DEATH(object << 1, "is<String>\\(\\)");
}

} // namespace
