/*
 * Checks a tokenizer that hands out pointers to NUL-terminated tokens. Earlier tokens must stay
 * readable while later ones are fetched, and a call that finds no more must return false and set
 * the pointer to null.
 */
#include "core/system/InPlaceTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

TEST(InPlaceTokenizerTest, TokensStayValidTogether)
{
    // The double blank must not produce an empty token between "key" and "1.5".
    InPlaceTokenizer tokenizer("key  1.5 30", " ");
    char* key = nullptr;
    char* value = nullptr;
    char* time = nullptr;
    ASSERT_TRUE(tokenizer.NextToken(key));
    ASSERT_TRUE(tokenizer.NextToken(value));
    ASSERT_TRUE(tokenizer.NextToken(time));
    EXPECT_STREQ(key, "key");
    EXPECT_STREQ(value, "1.5");
    EXPECT_STREQ(time, "30");

    char* none = key;
    EXPECT_FALSE(tokenizer.NextToken(none));
    EXPECT_EQ(none, nullptr);
    // A non-null pointer goes in again to show that repeated calls past the end clear it too.
    none = key;
    EXPECT_FALSE(tokenizer.NextToken(none));
    EXPECT_EQ(none, nullptr);
    EXPECT_STREQ(key, "key");
}

TEST(InPlaceTokenizerTest, Splitting)
{
    struct Case {
        std::string text, delimiter;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", " ", {}},
        {"   ", " ", {}},
        {"whole", " ", {"whole"}},
        {",,a,,b,", ",", {"a", "b"}},
        {"a b,c", ",", {"a b", "c"}},
        {"x;y", ";:", {"x", "y"}},      // only the first character delimits
        {"x:y", ";:", {"x:y"}},
        {"a b", "", {"a b"}},           // no delimiter: NUL
        {std::string("a\0b", 3), "", {"a", "b"}},
    };
    for (const Case& c : cases) {
        InPlaceTokenizer tokenizer(c.text, c.delimiter);
        std::vector<std::string> got;
        char* token = nullptr;
        while (tokenizer.NextToken(token)) got.emplace_back(token);
        // The failing call that ends the loop must have cleared the pointer, also for texts
        // without tokens.
        EXPECT_EQ(token, nullptr);
        EXPECT_EQ(got, c.tokens) << '"' << c.text << '"';
    }
}

} // namespace
