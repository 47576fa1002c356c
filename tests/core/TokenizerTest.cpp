/*
 * Checks how three tokenizers split text into runs of non-delimiter characters. A tokenizer holds
 * a text, a delimiter set and a read position: NextToken moves the position on and reports the end
 * with false, while FirstToken and GetAllTokens go back to the start. Because of that shared
 * position, the order of calls within a test matters, above all where GetRemainder shows what the
 * calls before it left unread. The tables pair an input with its expected tokens, and
 * WithSeparators collects token and separator pairs for narrow and wide tokenizers alike.
 */
#include "core/system/StringUtils.h"

#include <gtest/gtest.h>

using namespace Tessarine::Core;
using Tokens = std::vector<std::string>;

namespace {

TEST(TokenizerTest, Tokens)
{
    // Some literals are written in two pieces because a hex escape takes in every hex digit that
    // follows: "\xFFc" would be read as one oversized character, not as 0xFF and then 'c'.
    const struct {
        const char* text;
        const char* delimiters;
        Tokens tokens;
    } cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {",,a", ",", {"a"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"one two\tthree", " \t", {"one", "two", "three"}},
        {"abc", "", {"abc"}},
        {"x=1;y=2", "=;", {"x", "1", "y", "2"}},
        // Bytes above 127 as delimiters and in tokens (taken unsigned).
        {"a\xB7" "b\xFF" "c", "\xB7", {"a", "b\xFF" "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tokenize(c.text, c.delimiters), c.tokens) << c.text;

        Tokenizer tokenizer(c.text, c.delimiters);
        Tokens seen;
        // The stale value shows that a failing call clears its output: even for the empty text,
        // where the first call already fails, token must end up empty.
        std::string token = "stale";
        while (tokenizer.NextToken(token)) seen.push_back(token);
        EXPECT_EQ(seen, c.tokens) << c.text;
        EXPECT_EQ(token, "") << "emptied on the last call";
        EXPECT_FALSE(tokenizer.NextToken(token));

        // GetAllTokens and FirstToken start again from the beginning.
        Tokens all = {"kept"};
        // GetAllTokens appends to the vector. "kept" must still be in front, so erasing one
        // element leaves exactly the tokens found; had the call cleared the vector, the erase
        // would remove a real token.
        tokenizer.GetAllTokens(all);
        all.erase(all.begin());
        EXPECT_EQ(all, c.tokens);
        EXPECT_EQ(tokenizer.FirstToken(), c.tokens.empty() ? "" : c.tokens[0]);
    }
}

TEST(TokenizerTest, EmptyTokenizer)
{
    // Without text or delimiters the calls fail or give empty strings, so a default-constructed
    // tokenizer can be queried before SetText.
    Tokenizer tokenizer;
    std::string token;
    EXPECT_FALSE(tokenizer.NextToken(token));
    EXPECT_EQ(tokenizer.FirstToken(), "");
    EXPECT_EQ(tokenizer.GetRemainder(), "");
}

TEST(TokenizerTest, SetTextAddsDelimitersAndKeepsPosition)
{
    Tokenizer tokenizer;
    tokenizer.SetText("a,b;c", ",");
    // Both ',' and ';' now split, since the second call adds to the set: "a,b;c" gives "a" and
    // then "b", which stops at index 3, the ';'.
    tokenizer.SetText("a,b;c", ";");
    EXPECT_EQ(tokenizer.FirstToken(), "a");
    std::string token;
    ASSERT_TRUE(tokenizer.NextToken(token));
    EXPECT_EQ(token, "b");
    // The position (3) carries over to the new text.
    tokenizer.SetText("abcd;yy", "");
    // Index 3 of the new text is 'd', so "abc" is passed over. The empty delimiter string added
    // nothing and removed nothing, so ';' still parts "d" from "yy".
    ASSERT_TRUE(tokenizer.NextToken(token));
    EXPECT_EQ(token, "d");
    ASSERT_TRUE(tokenizer.NextToken(token));
    EXPECT_EQ(token, "yy");
}

TEST(TokenizerTest, Remainder)
{
    Tokenizer tokenizer("cmd  arg one ", " ");
    std::string token;
    ASSERT_TRUE(tokenizer.NextToken(token));
    // Both spaces after "cmd" are gone from the remainder, but the trailing space of the text is
    // kept.
    EXPECT_EQ(tokenizer.GetRemainder(), "arg one ");
    ASSERT_TRUE(tokenizer.NextToken(token));
    EXPECT_EQ(token, "arg");
    ASSERT_TRUE(tokenizer.NextToken(token));
    EXPECT_EQ(tokenizer.GetRemainder(), "");
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// S appears in no parameter and cannot be deduced, so callers name both types.
template <class T, class S>
std::vector<std::pair<S, S>> WithSeparators(T& tokenizer)
{
    std::vector<std::pair<S, S>> out;
    S token, separator;
    while (tokenizer.NextTokenWithSeparator(token, separator)) out.emplace_back(token, separator);
    EXPECT_TRUE(token.empty() && separator.empty());
    return out;
}

// A single delimiter after a token comes back as its separator. Further ones come back together
// with an empty token: the three spaces in "a   b " give "a" with one space, then "" with two.
// Leading delimiters are dropped without a pair.
TEST(TokenizerTest, NextTokenWithSeparatorGivesRunsBack)
{
    const struct {
        const char* text;
        Pairs pairs;
    } cases[] = {
        {"a  b", {{"a", " "}, {"", " "}, {"b", ""}}},
        {"a b", {{"a", " "}, {"b", ""}}},
        {"a   b ", {{"a", " "}, {"", "  "}, {"b", " "}}},
        {" a", {{"a", ""}}},
        {"", {}},
        {" ", {}},
    };
    for (const auto& c : cases) {
        Tokenizer tokenizer(c.text, " ");
        // The inner parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ((WithSeparators<Tokenizer, std::string>(tokenizer)), c.pairs) << '"' << c.text << '"';
    }
}

TEST(WideTokenizerTest, LowByteDecidesMembership)
{
    WideTokenizer tokenizer(u"one two\u0120three\u4E20four", u" ");
    std::vector<std::u16string> tokens;
    tokenizer.GetAllTokens(tokens);
    // U+0120 has the low byte of a space; U+4E20 too.
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"one", u"two", u"three", u"four"}));

    // The set is filled from the low byte of the delimiters.
    WideTokenizer lowByte(u"a b\u00E9c", u"\u0120");
    tokens.clear();
    lowByte.GetAllTokens(tokens);
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"a", u"b\u00E9c"}));

    WideTokenizer first(u"first line", u" \n");
    EXPECT_EQ(first.FirstToken(), u"first");
    EXPECT_EQ(first.GetRemainder(), u"line");
    WideTokenizer lines(u"first line\nsecond  line", u" \n");
    EXPECT_EQ((WithSeparators<WideTokenizer, std::u16string>(lines)),
              (std::vector<std::pair<std::u16string, std::u16string>>{
                  {u"first", u" "}, {u"line", u"\n"}, {u"second", u" "}, {u"", u" "}, {u"line", u""}}));
    EXPECT_EQ(lines.GetRemainder(), u"");

    WideTokenizer empty;
    std::u16string token;
    EXPECT_FALSE(empty.NextToken(token));
}

TEST(CharTokenizerTest, OneDelimiter)
{
    CharTokenizer tokenizer("a;b,c;;d", ";,");  // only ';' counts
    Tokens tokens;
    tokenizer.GetAllTokens(tokens);
    EXPECT_EQ(tokens, (Tokens{"a", "b,c", "d"}));

    EXPECT_EQ(tokenizer.FirstToken(), "a");
    // The remainder starts at the next delimiter, which it includes.
    EXPECT_EQ(tokenizer.GetRemainder(), ";b,c;;d");
    std::string token;
    ASSERT_TRUE(tokenizer.NextToken(token));
    EXPECT_EQ(tokenizer.GetRemainder(), ";;d");
    ASSERT_TRUE(tokenizer.NextToken(token));
    EXPECT_EQ(token, "d");
    EXPECT_EQ(tokenizer.GetRemainder(), "");
    EXPECT_FALSE(tokenizer.NextToken(token));

    CharTokenizer separators("x::y", ":");
    EXPECT_EQ((WithSeparators<CharTokenizer, std::string>(separators)),
              (Pairs{{"x", ":"}, {"", ":"}, {"y", ""}}));

    // With no delimiter nothing splits, and the whole text is one token.
    CharTokenizer noDelimiter("a b", "");
    tokens.clear();
    noDelimiter.GetAllTokens(tokens);
    EXPECT_EQ(tokens, (Tokens{"a b"}));
}

} // namespace
