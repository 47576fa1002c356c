#pragma once
// Reading the words and numbers of LightWave scene lines: words are split
// at spaces only (tabs stay part of a word), numbers are read leniently
// (leading white space skipped, reading stops at the first character that
// does not fit, no number reads as 0).

#include "core/system/StringUtils.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource::LwsText {

inline std::vector<std::string> SplitSpaces(const std::string& line)
{
    std::vector<std::string> tokens;
    Core::Tokenizer(line, " ").GetAllTokens(tokens);
    return tokens;
}

inline const std::string& TokenAt(const std::vector<std::string>& tokens, size_t i)
{
    static const std::string empty;
    return i < tokens.size() ? tokens[i] : empty;
}

// The tokens from the first one on, joined with single spaces.
inline std::string JoinFrom(const std::vector<std::string>& tokens, size_t first)
{
    std::string out;
    for (size_t i = first; i < tokens.size(); ++i) {
        if (i > first) out += ' ';
        out += tokens[i];
    }
    return out;
}

inline float ToFloat(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) return 0.0f;
    return float(value);
}

} // namespace Tessarine::TessarineResource::LwsText
