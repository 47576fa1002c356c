#pragma once
// Text helpers: formatting, comparison, case, left and right parts, Windows
// path splitting and joining ('\' or '/' separate folders, "X:" is a drive),
// a strptime-style date parser and three tokenizers.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace Tessarine::Core {

// printf-style formatting; results of any length are returned whole.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FloatToString(float value, int decimals);

int CompareNoCase(const std::string& a, const std::string& b);
int CompareNoCaseN(const std::string& a, const std::string& b, size_t n);
int CompareNoCaseRaw(const char* a, const char* b, size_t n);
int Compare(const std::string& a, const std::string& b);
int CompareN(const std::string& a, const std::string& b, size_t n);
std::string ToLower(const std::string& text);
std::string ToUpper(const std::string& text);
std::string Left(const std::string& text, size_t count);
std::string Right(const std::string& text, size_t count);

// Each buffer may be null; given buffers must hold the part (at most the
// path's length plus one byte).
void SplitPathRaw(const char* path, char* drive, char* directory, char* fileName, char* extension);
void SplitPath(const std::string& path, std::string& drive, std::string& directory,
               std::string& fileName, std::string& extension);
std::string GetDrive(const std::string& path);
std::string GetDirectory(const std::string& path);
std::string GetFileName(const std::string& path);   // file name and extension
std::string GetExtension(const std::string& path);  // with its dot
std::string GetPathWithoutDrive(const std::string& path);
// Joins into output, which must hold the joined text; each part may be null.
void MakePathRaw(char* output, const char* drive, const char* directory, const char* fileName,
                 const char* extension);
void MakePath(std::string& out, const std::string& drive, const std::string& directory,
              const std::string& fileName, const std::string& extension);

// Returns the position after the parsed text, or null when it does not match.
const char* ParseDateTime(const char* text, const char* format, struct tm* time);

class Tokenizer {
public:
    Tokenizer() = default;
    Tokenizer(const std::string& text, const std::string& delimiters);

    void SetText(const std::string& text, const std::string& delimiters);
    bool NextToken(std::string& out);
    std::string FirstToken();
    void GetAllTokens(std::vector<std::string>& out);
    std::string GetRemainder();
    bool NextTokenWithSeparator(std::string& token, std::string& separator);

private:
    bool IsDelimiter(unsigned char c) const { return (m_delimiters[c >> 5] >> (c & 31)) & 1u; }

    std::string m_text;
    uint32_t m_delimiters[8] = {};
    uint32_t m_position = 0;
};

class WideTokenizer {
public:
    WideTokenizer() = default;
    WideTokenizer(const std::u16string& text, const std::u16string& delimiters);

    void SetText(const std::u16string& text, const std::u16string& delimiters);
    bool NextToken(std::u16string& out);
    std::u16string FirstToken();
    void GetAllTokens(std::vector<std::u16string>& out);
    std::u16string GetRemainder();
    bool NextTokenWithSeparator(std::u16string& token, std::u16string& separator);

private:
    bool IsDelimiter(char16_t c) const
    {
        const unsigned low = unsigned(c) & 0xFFu;
        return (m_delimiters[low >> 5] >> (low & 31)) & 1u;
    }

    std::u16string m_text;
    uint32_t m_delimiters[8] = {};
    uint32_t m_position = 0;
};

class CharTokenizer {
public:
    CharTokenizer() = default;
    CharTokenizer(const std::string& text, const std::string& delimiters);

    void SetText(const std::string& text, const std::string& delimiters);
    bool NextToken(std::string& out);
    std::string FirstToken();
    void GetAllTokens(std::vector<std::string>& out);
    std::string GetRemainder();
    bool NextTokenWithSeparator(std::string& token, std::string& separator);

private:
    std::string m_text;
    char m_delimiter = 0;
    uint32_t m_position = 0;
};

std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters);

} // namespace Tessarine::Core
