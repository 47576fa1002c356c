#pragma once
// Splits an 8-bit text at one delimiter character and hands out each token
// as a pointer to NUL-terminated characters inside a working copy it owns:
// no string per token. Runs of delimiters count as one separator; leading
// and trailing delimiters give no empty tokens. Tokens handed out stay
// intact together until the tokenizer is destroyed.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class InPlaceTokenizer {
public:
    // Only the delimiter text's first character is used (none: NUL).
    InPlaceTokenizer(const std::string& text, const std::string& delimiter);

    InPlaceTokenizer(const InPlaceTokenizer&) = delete;
    InPlaceTokenizer& operator=(const InPlaceTokenizer&) = delete;

    // The next token in out, or false (out null) when none is left.
    bool NextToken(char*& out);

private:
    std::string m_text;
    std::string m_work; // the text and three spaces; tokens are cut out of it
    char m_delimiter;
    uint32_t m_position = 0;
    uint32_t m_length;
};

} // namespace Tessarine::Core
