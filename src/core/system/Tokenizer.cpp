#include "core/system/StringUtils.h"

namespace Tessarine::Core {

namespace {

// Membership in a 256-bit delimiter set; a wide character is looked up by
// its low 8 bits.
struct InSet {
    const uint32_t* set;
    template <class Char>
    bool operator()(Char c) const
    {
        const unsigned low = unsigned(c) & 0xFFu;
        return (set[low >> 5] >> (low & 31u)) & 1u;
    }
};

struct IsChar {
    char delimiter;
    bool operator()(char c) const { return c == delimiter; }
};

template <class Text>
void AddToSet(uint32_t* set, const Text& delimiters)
{
    for (auto c : delimiters) {
        const unsigned low = unsigned(c) & 0xFFu;
        set[low >> 5] |= 1u << (low & 31u);
    }
}

// The walk the three tokenizers share: Text is the string type, isDelimiter
// tells a delimiter character, position is the tokenizer's index.
template <class Text, class IsDelimiter>
bool NextTokenIn(const Text& text, uint32_t& position, IsDelimiter isDelimiter, Text& out)
{
    out.clear();
    while (position < text.size() && isDelimiter(text[position])) ++position;
    if (position >= text.size()) return false;
    const uint32_t start = position;
    while (position < text.size() && !isDelimiter(text[position])) ++position;
    out.assign(text, start, position - start);
    return true;
}

template <class Text, class IsDelimiter>
bool NextTokenWithSeparatorIn(const Text& text, uint32_t& position, IsDelimiter isDelimiter,
                              Text& token, Text& separator)
{
    token.clear();
    separator.clear();
    const uint32_t runStart = position;
    while (position < text.size() && isDelimiter(text[position])) ++position;
    const uint32_t run = position - runStart;
    if (run >= 2) {
        // An interior run is given back whole: its first character went out
        // as the separator after the previous token.
        separator.assign(text, runStart + 1, run - 1);
        return true;
    }
    if (!NextTokenIn(text, position, isDelimiter, token)) return false;
    if (position < text.size()) separator.assign(1, text[position]);
    return true;
}

template <class Text, class IsDelimiter>
Text FirstTokenIn(const Text& text, uint32_t& position, IsDelimiter isDelimiter)
{
    position = 0;
    Text token;
    NextTokenIn(text, position, isDelimiter, token);
    return token;
}

template <class Text, class IsDelimiter>
void GetAllTokensIn(const Text& text, uint32_t& position, IsDelimiter isDelimiter, std::vector<Text>& out)
{
    position = 0;
    Text token;
    while (NextTokenIn(text, position, isDelimiter, token)) out.push_back(token);
}

template <class Text, class IsDelimiter>
Text RemainderIn(const Text& text, uint32_t& position, IsDelimiter isDelimiter)
{
    while (position < text.size() && isDelimiter(text[position])) ++position;
    return position < text.size() ? text.substr(position) : Text();
}

} // namespace

// Tokenizer: 8-bit text, a set of delimiter bytes.

Tokenizer::Tokenizer(const std::string& text, const std::string& delimiters)
{
    SetText(text, delimiters);
}

void Tokenizer::SetText(const std::string& text, const std::string& delimiters)
{
    m_text = text;
    AddToSet(m_delimiters, delimiters);
}

bool Tokenizer::NextToken(std::string& out)
{
    return NextTokenIn(m_text, m_position, InSet{m_delimiters}, out);
}

std::string Tokenizer::FirstToken()
{
    return FirstTokenIn(m_text, m_position, InSet{m_delimiters});
}

void Tokenizer::GetAllTokens(std::vector<std::string>& out)
{
    GetAllTokensIn(m_text, m_position, InSet{m_delimiters}, out);
}

std::string Tokenizer::GetRemainder()
{
    return RemainderIn(m_text, m_position, InSet{m_delimiters});
}

bool Tokenizer::NextTokenWithSeparator(std::string& token, std::string& separator)
{
    return NextTokenWithSeparatorIn(m_text, m_position, InSet{m_delimiters}, token, separator);
}

// WideTokenizer: 16-bit text, the same kind of set.

WideTokenizer::WideTokenizer(const std::u16string& text, const std::u16string& delimiters)
{
    SetText(text, delimiters);
}

void WideTokenizer::SetText(const std::u16string& text, const std::u16string& delimiters)
{
    m_text = text;
    AddToSet(m_delimiters, delimiters);
}

bool WideTokenizer::NextToken(std::u16string& out)
{
    return NextTokenIn(m_text, m_position, InSet{m_delimiters}, out);
}

std::u16string WideTokenizer::FirstToken()
{
    return FirstTokenIn(m_text, m_position, InSet{m_delimiters});
}

void WideTokenizer::GetAllTokens(std::vector<std::u16string>& out)
{
    GetAllTokensIn(m_text, m_position, InSet{m_delimiters}, out);
}

std::u16string WideTokenizer::GetRemainder()
{
    return RemainderIn(m_text, m_position, InSet{m_delimiters});
}

bool WideTokenizer::NextTokenWithSeparator(std::u16string& token, std::u16string& separator)
{
    return NextTokenWithSeparatorIn(m_text, m_position, InSet{m_delimiters}, token, separator);
}

// CharTokenizer: 8-bit text, one delimiter character.

CharTokenizer::CharTokenizer(const std::string& text, const std::string& delimiters)
{
    SetText(text, delimiters);
}

void CharTokenizer::SetText(const std::string& text, const std::string& delimiters)
{
    m_text = text;
    m_delimiter = delimiters.empty() ? '\0' : delimiters[0];
}

bool CharTokenizer::NextToken(std::string& out)
{
    return NextTokenIn(m_text, m_position, IsChar{m_delimiter}, out);
}

std::string CharTokenizer::FirstToken()
{
    return FirstTokenIn(m_text, m_position, IsChar{m_delimiter});
}

void CharTokenizer::GetAllTokens(std::vector<std::string>& out)
{
    GetAllTokensIn(m_text, m_position, IsChar{m_delimiter}, out);
}

std::string CharTokenizer::GetRemainder()
{
    // From the next delimiter on, that delimiter included.
    const size_t at = m_position < m_text.size() ? m_text.find(m_delimiter, m_position) : std::string::npos;
    return at == std::string::npos ? std::string() : m_text.substr(at);
}

bool CharTokenizer::NextTokenWithSeparator(std::string& token, std::string& separator)
{
    return NextTokenWithSeparatorIn(m_text, m_position, IsChar{m_delimiter}, token, separator);
}

std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> tokens;
    Tokenizer(text, delimiters).GetAllTokens(tokens);
    return tokens;
}

} // namespace Tessarine::Core
