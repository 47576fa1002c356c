// Text helpers of the COLLADA reader and writer: the locale-free number parser and the number, vector, matrix and
// URI texts.
#include "sdk/fbx/collada/ColladaText.h"

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxBindingEntry.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace Tessarine::fbx {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit; DecodePercentText relies on
// the negative value.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char* SkipSpace(const char* p)
{
    while (IsColladaSpace(*p)) ++p;
    return p;
}

void SetEnd(const char** end, const char* position)
{
    if (end) *end = position;
}

// The decimal exponent of the number's leading digit (digits before and after the point, then the exponent), so an
// out-of-range result can be told apart: negative for a value too small for a double, otherwise too large.
long LeadingDecimalExponent(const char* p, const char* stop)
{
    long position = 0;
    bool seenPoint = false;
    bool seenNonZero = false;
    long lead = 0;
    for (; p < stop && (IsDigit(*p) || *p == '.'); ++p) {
        if (*p == '.') {
            seenPoint = true;
            continue;
        }
        if (!seenPoint) ++position;
        else --position;
        if (!seenNonZero && *p != '0') {
            seenNonZero = true;
            lead = seenPoint ? position : position - 1;
        }
    }
    if (!seenNonZero) return 0;
    if (p < stop && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        const bool negative = *e == '-';
        if (*e == '+' || *e == '-') ++e;
        long value = 0;
        for (; e < stop && IsDigit(*e); ++e) {
            if (value < 1000000000L) value = value * 10 + (*e - '0');
        }
        lead += negative ? -value : value;
    }
    return lead;
}

// Powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Mantissas a double holds exactly.
constexpr uint64_t kExactMantissa = uint64_t(1) << 53;

} // namespace

bool ParseIntText(const char* text, int& out, const char** end)
{
    if (!text) {
        out = 0;
        SetEnd(end, text);
        return false;
    }
    const char* p = SkipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* digits = p;
    // Digits into 64 bits, saturating: anything outside 32 bits fails below.
    long long value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // The clamp value 2^33 lies outside the int range, so the range test below still fails,
        // and one more step from it (times ten plus nine) fits easily in 64 bits. A digit run of
        // any length is therefore consumed without overflow.
        if (value > (1LL << 33)) value = 1LL << 33;
    }
    // Set before the checks, so a number out of range still moves the caller past its digits.
    // Without a digit the position is the one after the white space and the sign.
    SetEnd(end, p);
    if (p == digits) {
        out = 0;
        return false;
    }
    // The sign is applied in 64 bits before the range test: "-2147483648" passes, while
    // "2147483648" fails.
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        out = 0;
        return false;
    }
    out = int(value);
    return true;
}

bool ParseDoubleText(const char* text, double& out, const char** end)
{
    if (!text) {
        out = 0.0;
        SetEnd(end, text);
        return false;
    }
    const char* p = SkipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // The number's extent: digits, an optional point and digits, an optional exponent with digits. On the way the
    // digits are gathered: when they and their power of ten are exact in a double, one multiplication or division
    // rounds once, to the nearest double, as std::from_chars would; any other number goes to std::from_chars.
    const char* start = p;
    const char* q = p;
    uint64_t mantissa = 0;
    // Drops to false once the mantissa reaches 2^53 and stays false. A mantissa below 2^53 cannot
    // wrap in one more step, so the flag has fallen before the unsigned value could wrap on a long
    // digit run, and the wrapped value goes unused.
    bool exact = true;
    int exponent = 0;
    bool mantissaDigit = false;
    for (; IsDigit(*q); ++q) {
        mantissa = mantissa * 10 + uint64_t(*q - '0');
        exact = exact && mantissa < kExactMantissa;
        mantissaDigit = true;
    }
    if (*q == '.') {
        for (++q; IsDigit(*q); ++q) {
            mantissa = mantissa * 10 + uint64_t(*q - '0');
            exact = exact && mantissa < kExactMantissa;
            // A digit after the point joins the mantissa and lowers the exponent by one: "12.5"
            // gives mantissa 125 and exponent -1, so 125 / 10.
            --exponent;
            mantissaDigit = true;
        }
    }
    // A lone sign or point, or a word such as "INF", ends here with the position after the sign.
    // ParseXmlDoubleText therefore starts again from the beginning of the text when it looks for
    // its words.
    if (!mantissaDigit) {
        out = 0.0;
        SetEnd(end, p);
        return false;
    }
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        const bool negativeExponent = *e == '-';
        if (*e == '+' || *e == '-') ++e;
        // An 'e' without a digit after it does not belong to the number: "2em" reads as 2 and the
        // position stays on the 'e'.
        if (IsDigit(*e)) {
            int written = 0;
            for (; IsDigit(*e); ++e) {
                // The cap keeps the int from overflowing on a long exponent. This value just
                // selects and feeds the short path below; std::from_chars reads the exponent again
                // from the text.
                if (written < 1000) written = written * 10 + (*e - '0');
            }
            exponent += negativeExponent ? -written : written;
            q = e;
        }
    }
    SetEnd(end, q);
    double value = 0.0;
    // For "12.5e3" the mantissa is 125 and the exponent -1 + 3 = 2, so the result is 125 * 100 =
    // 12500. The bounds of 22 are also the limits of the table index.
    if (exact && exponent >= -22 && exponent <= 22) {
        const double digits = double(mantissa);
        value = exponent < 0 ? digits / kExactPowers[-exponent] : digits * kExactPowers[exponent];
        out = negative ? -value : value;
        return true;
    }
    // The range begins after the sign, because std::from_chars accepts no leading '+'; the sign is
    // put back at the end. It ends at q, the extent found above, so both paths consume the same
    // characters.
    const auto result = std::from_chars(start, q, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        if (LeadingDecimalExponent(start, q) < 0) {
            out = negative ? -0.0 : 0.0;
            return true;
        }
        out = std::numeric_limits<double>::infinity();
        return false;
    }
    // The scan above and std::from_chars have to agree on where the number ends; a difference
    // counts as a failure.
    if (result.ec != std::errc() || result.ptr != q) {
        out = 0.0;
        return false;
    }
    out = negative ? -value : value;
    return true;
}

// Tries a plain number first and looks for the words after that has failed. When no word matches
// either, the output and the position keep what the failed number parse wrote.
bool ParseXmlDoubleText(const char* text, double& out, const char** end)
{
    if (ParseDoubleText(text, out, end)) return true;
    if (!text) return false;
    const char* p = SkipSpace(text);
    struct Word {
        const char* text;
        size_t length;
        double value;
    };
    static const Word kWords[] = {{"INF", 3, std::numeric_limits<double>::infinity()},
                                  {"+INF", 4, std::numeric_limits<double>::infinity()},
                                  {"-INF", 4, -std::numeric_limits<double>::infinity()},
                                  {"NaN", 3, std::numeric_limits<double>::quiet_NaN()}};
    for (const Word& word : kWords) {
        if (std::strncmp(p, word.text, word.length) != 0) continue;
        const char after = p[word.length];
        // The word has to end at white space or at the end of the text, so "INFO" is not taken for
        // "INF".
        if (after != '\0' && !IsColladaSpace(after)) continue;
        out = word.value;
        SetEnd(end, p + word.length);
        return true;
    }
    return false;
}

bool ParseWordText(const char* text, FbxText& out, const char** end)
{
    if (!text) {
        SetEnd(end, text);
        return false;
    }
    const char* p = SkipSpace(text);
    const char* q = p;
    while (*q && !IsColladaSpace(*q)) ++q;
    // The position is written for an empty run too; it then points at the terminating zero.
    SetEnd(end, q);
    if (q == p) return false;
    out = FbxText(p, int(q - p));
    return true;
}

namespace {

template <int N>
bool ParseDoubles(const char* text, double* out, const char** end)
{
    const char* p = text;
    // Values are gathered here and copied out after the last one has parsed, so a list that breaks
    // off in the middle leaves the caller's array as it was.
    double values[N];
    for (int i = 0; i < N; ++i) {
        // The end of one value is the start of the next, and the number parser skips the white
        // space between them. On failure p is where the failing value stopped, which lets the
        // caller find the bad token.
        if (!ParseDoubleText(p, values[i], &p)) {
            SetEnd(end, p);
            return false;
        }
    }
    SetEnd(end, p);
    for (int i = 0; i < N; ++i) out[i] = values[i];
    return true;
}

} // namespace

bool ParseDouble2Text(const char* text, double (&out)[2], const char** end) { return ParseDoubles<2>(text, out, end); }
bool ParseDouble3Text(const char* text, double (&out)[3], const char** end) { return ParseDoubles<3>(text, out, end); }
bool ParseDouble4Text(const char* text, double (&out)[4], const char** end) { return ParseDoubles<4>(text, out, end); }

bool ParseVector3Text(const char* text, FbxVec4d& out, const char** end)
{
    double values[3];
    if (!ParseDouble3Text(text, values, end)) return false;
    out.x = values[0];
    out.y = values[1];
    out.z = values[2];
    return true;
}

bool ParseVector4Text(const char* text, FbxVec4d& out, const char** end)
{
    double values[4];
    if (!ParseDouble4Text(text, values, end)) return false;
    out.Set(values[0], values[1], values[2], values[3]);
    return true;
}

bool TextNumbers::ReadPoint(FbxVec4d& out, const char* text, const char** end)
{
    double values[3];
    if (!ParseDouble3Text(text, values, end)) return false;
    out.Set(values[0], values[1], values[2], 1.0);
    return true;
}

bool TextNumbers::ReadMatrix(FbxAffineMatrix& out, const char* text, const char** end)
{
    double values[16];
    if (!ParseDoubles<16>(text, values, end)) return false;
    // The text holds the matrix row by row for column vectors, the FBX layout is its transpose.
    // Row 3 takes values 3, 7, 11 and 15, so the translation, last in each group of four in the
    // text, ends up in the last row.
    for (int j = 0; j < 4; ++j)
        out.AssignRow(j, FbxVec4d(values[j], values[4 + j], values[8 + j], values[12 + j]));
    return true;
}

bool TextNumbers::ReadMatrix(FbxMatrix4x4& out, const char* text, const char** end)
{
    double values[16];
    if (!ParseDoubles<16>(text, values, end)) return false;
    // The same transposition element by element: i is the group of four in the text and becomes
    // the column, j the place in the group and becomes the row. Value 3 goes to row 3, column 0.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.SetElement(j, i, values[4 * i + j]);
    return true;
}

void AppendDoubleText(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    if (value == 0.0) value = 0.0; // no "-0"
    char buffer[32];
    // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
    // so the buffer suffices. std::to_chars writes no terminating zero, hence the append up to
    // result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

FbxText DoubleToText(double value)
{
    std::string text;
    AppendDoubleText(text, value);
    return FbxText(text.c_str());
}

FbxText Vector4ToText(const FbxVec4d& value)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i) text += ' ';
        AppendDoubleText(text, value[i]);
    }
    return FbxText(text.c_str());
}

FbxText MatrixToText(const FbxAffineMatrix& matrix)
{
    std::string text;
    for (int column = 0; column < 4; ++column) {
        if (column) text += ' ';
        // Text value 4 * column + row comes from that row and column, the layout
        // TextNumbers::ReadMatrix reads, so a written matrix reads back to the same elements.
        const FbxVec4d values(matrix.ElementAt(0, column), matrix.ElementAt(1, column), matrix.ElementAt(2, column),
                              matrix.ElementAt(3, column));
        text += Vector4ToText(values).GetChars();
    }
    return FbxText(text.c_str());
}

FbxText DecodePercentText(const char* text)
{
    if (!text) return FbxText();
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // The first digit is tested before the second is looked at, so a "%" at the end of the
        // text does not lead past the terminating zero. "%41" gives 4 * 16 + 1 = 65, the letter A.
        const int high = p[1] ? HexValue(p[1]) : -1;
        const int low = (high >= 0 && p[2]) ? HexValue(p[2]) : -1;
        if (high < 0 || low < 0) return FbxText();
        out += char(high * 16 + low);
        p += 2;
    }
    // The length is passed along because "%00" decodes to a zero byte, at which a plain C string
    // would end.
    return FbxText(out.c_str(), int(out.size()));
}

FbxText EncodePercentText(const char* text)
{
    if (!text) return FbxText();
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = text; *p; ++p) {
        // As an unsigned value a byte above 0x7E compares as large and gives table indices from 0
        // to 15 below; a negative char would do neither.
        const auto c = static_cast<unsigned char>(*p);
        const bool leadingFragment = c == '#' && p == text;
        // A "%" is escaped as well, so text that is already encoded gets encoded again: "%20"
        // becomes "%2520". "#mat" keeps its "#", while "a#b" becomes "a%23b".
        const bool escape = c <= 0x20 || c >= 0x7F || std::strchr("%\"<>\\^`{|}", c) != nullptr
                            || (c == '#' && !leadingFragment);
        if (escape) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return FbxText(out.c_str());
}

// ---- Semantic view ----

FbxSemanticEntryView::FbxSemanticEntryView(FbxBindingEntry* entry, bool asSource, bool create)
    : FbxBindingEntryAccessor(entry, asSource)
{
    if (create && mEntry != nullptr && !IsOfType()) Stamp();
}

void FbxSemanticEntryView::SetSemantic(const char* semantic)
{
    // A view without an entry ignores writes, and the getters below answer with an empty text or
    // 0.
    if (!mEntry) return;
    if (mSourceSide) mEntry->SetSourceText(semantic);
    else mEntry->SetDestinationText(semantic);
}

FbxText FbxSemanticEntryView::GetSemantic(bool withIndex) const
{
    if (!mEntry) return FbxText();
    const char* text = mSourceSide ? mEntry->GetSource() : mEntry->GetDestination();
    if (!text) return FbxText();
    if (withIndex) return FbxText(text);
    int length = int(std::strlen(text));
    int keep = length;
    while (keep > 0 && IsDigit(text[keep - 1])) --keep;
    if (keep >= 2) length = keep;
    return FbxText(text, length);
}

int FbxSemanticEntryView::GetIndex() const
{
    if (!mEntry) return 0;
    const char* text = mSourceSide ? mEntry->GetSource() : mEntry->GetDestination();
    if (!text) return 0;
    // The index is what remains after the semantic is cut out: "TEXCOORD12" leaves "12" and gives
    // 12. For "T1" the semantic is the whole text, so nothing remains and the index is 0.
    const FbxText semantic = GetSemantic(false);
    std::string rest(text);
    const size_t at = semantic.GetLength() > 0 ? rest.find(semantic.GetChars()) : std::string::npos;
    if (at != std::string::npos) rest.erase(at, size_t(semantic.GetLength()));
    int value = 0;
    if (!ParseIntText(rest.c_str(), value)) return 0;
    return value;
}

} // namespace Tessarine::fbx
