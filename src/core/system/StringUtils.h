#pragma once
// Text helpers: formatting, comparison, case, left and right parts, Windows
// path splitting and joining ('\' or '/' separate folders, "X:" is a drive),
// a strptime-style date parser and three tokenizers.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace Tessarine::Core {

// printf-style formatting; results of any length are returned whole (an
// unusable format gives an empty string and a log record). Thread-safe.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "%.<decimals>f" of the value; a negative count leaves printf's default of 6.
std::string FloatToString(float value, int decimals);
// The value that its "%f" text (six decimals) reads back as through atof,
// made without formatting and parsing the text: what a number shown as text
// holds afterwards.
float SixDecimalsValue(float value);

// Case-insensitive comparisons fold ASCII letters only, whatever the locale,
// and compare unsigned bytes: the folded byte of a minus that of b where they
// first differ (the end of a text reads as 0), 0 when equal.
int CompareNoCase(const std::string& a, const std::string& b);
// At most n characters; 0 when n is 0.
int CompareNoCaseN(const std::string& a, const std::string& b, size_t n);
// The same on NUL-terminated texts (null reads as empty).
int CompareNoCaseRaw(const char* a, const char* b, size_t n);
// Case-sensitive by unsigned bytes: -1, 0 or 1.
int Compare(const std::string& a, const std::string& b);
// strncmp over at most n characters.
int CompareN(const std::string& a, const std::string& b, size_t n);
// Copies with the ASCII letters changed.
std::string ToLower(const std::string& text);
std::string ToUpper(const std::string& text);
// The first or last count characters; the whole text when it is shorter.
std::string Left(const std::string& text, size_t count);
std::string Right(const std::string& text, size_t count);

// Splitting: drive "X:" (only when a drive buffer is given to the raw form),
// directory up to the last separator, file name, extension from the last '.'
// of the final component (dot included). The rest after the drive ends at
// its first ':', but the extension always runs to the end of the path.
// "C:\dir\file.tar.gz" gives "C:", "\dir\", "file.tar", ".gz".
// Each buffer may be null; every part is a piece of the path, so a buffer of
// strlen(path) + 1 bytes always holds it. The string forms have no limit.
void SplitPathRaw(const char* path, char* drive, char* directory, char* fileName, char* extension);
void SplitPath(const std::string& path, std::string& drive, std::string& directory,
               std::string& fileName, std::string& extension);
std::string GetDrive(const std::string& path);
std::string GetDirectory(const std::string& path);
std::string GetFileName(const std::string& path);   // file name and extension
std::string GetExtension(const std::string& path);  // with its dot
std::string GetPathWithoutDrive(const std::string& path);
// Joining: the drive's first letter and ':', the directory with a '\' added
// unless it ends in '\' or '/', the file name, the extension with a '.'
// added unless it has one; null or empty parts are left out. The raw form's
// output must hold the joined length + 1 bytes (at most the sum of the
// parts' lengths + 4); the string form has no limit.
void MakePathRaw(char* output, const char* drive, const char* directory, const char* fileName,
                 const char* extension);
void MakePath(std::string& out, const std::string& drive, const std::string& directory,
              const std::string& fileName, const std::string& extension);

// strptime-style parsing with English names, independent of the locale.
// Fields the format does not name keep their values; on a mismatch the fields
// parsed so far keep their new values. Returns the position after the parsed
// text, or null when it does not match.
const char* ParseDateTime(const char* text, const char* format, struct tm* time);

// Tokenizers: a token is a run of characters outside the delimiters; runs of
// delimiters count as one separator, so no empty token is produced.
// SetText adds to the delimiter set and keeps the position: use it on new
// tokenizers. NextTokenWithSeparator gives each token with the delimiter after
// it; a run of two or more delimiters comes back as an empty token whose
// separator is the rest of the run.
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
    std::string m_text;
    uint32_t m_delimiters[8] = {};
    uint32_t m_position = 0;
};

// 16-bit text; a character is a delimiter when its low 8 bits are in the set
// (U+0120 counts as a space when ' ' is a delimiter).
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
    std::u16string m_text;
    uint32_t m_delimiters[8] = {};
    uint32_t m_position = 0;
};

// One delimiter character: the first of the delimiter string. GetRemainder
// returns the text from the next delimiter on, that delimiter included.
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
