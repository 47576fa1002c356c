/*
 * Reads the text form of FBX files into records and prints records back as text. A lexer cuts the
 * text into tokens that point into it, a recursive parser turns them into calls on a sink, and one
 * sink here builds the tree of an FbxFieldSection. The parser holds one token in advance: a method
 * starts with its first token current and, on success, leaves the first token it did not use. The
 * first refusal is kept with its place and ends the parse. Printing walks the tree in file order
 * through a writer that tracks depth and line length.
 */
#include "sdk/fbx/io/FbxFieldFileAscii.h"

#include "platform/os/QuitRequest.h"

#include "sdk/fbx/core/FbxBase64.h"
#include "sdk/fbx/io/FbxFieldFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>

namespace Tessarine::fbx {

static_assert(kFbxAsciiMaxDepth == kFbxMaxFieldDepth, "both forms refuse the same nesting");

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Tokens

enum class AsciiTokenKind { End, Name, Word, Number, Text, Comma, Open, Close, Count, Bad };

// A view into the text, not a copy: chars is not zero-terminated and stays valid as long as the
// parsed buffer does. Quotes, star and colon are left out of chars and length, which is why Fail
// steps back one byte to point at them.
struct AsciiToken {
    AsciiTokenKind kind = AsciiTokenKind::End;
    const char* chars = nullptr; // name without its colon, word, number, text without quotes, count digits
    size_t length = 0;
    const char* bad = nullptr; // what a bad token is, said by the lexer that saw its bytes
};

// Character classes: white space, and the characters that end a word besides white space.
constexpr uint8_t kAsciiSpace = 1;
constexpr uint8_t kAsciiDelimiter = 2;

// Filled at compile time, one entry per byte value. Bytes left at 0 belong to words, so '#', '|',
// '&' and the bytes of UTF-8 sequences may stand in names and bare words.
struct AsciiClassTable {
    uint8_t bits[256] = {};
    constexpr AsciiClassTable()
    {
        for (const char c : {' ', '\t', '\r', '\n', '\v', '\f'}) bits[static_cast<unsigned char>(c)] = kAsciiSpace;
        for (const char c : {',', ';', '"', '{', '}', ':', '*', '\0'})
            bits[static_cast<unsigned char>(c)] = kAsciiDelimiter;
    }
};
constexpr AsciiClassTable kAsciiClasses;

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise index the table
// at a negative position.
inline uint8_t ClassOf(char c) { return kAsciiClasses.bits[static_cast<unsigned char>(c)]; }
inline bool IsSpace(char c) { return ClassOf(c) == kAsciiSpace; }
inline bool EndsWord(char c) { return ClassOf(c) != 0; }

// Decides by the first character alone, so "-abc" becomes a number token too and is refused later
// by ParseNumber. "1.#INF" also counts as a number, while "inf" without a sign comes out as a
// word.
bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

// Walks the text once from front to back without allocating. It knows no grammar: which token may
// follow which is the parser's business.
class AsciiLexer {
public:
    AsciiLexer(const char* data, size_t size) : mData(data), mEnd(data + size) {}

    // At the end of the text this gives an End token whose chars is null, and does so again on
    // further calls. An unclosed text, a stray colon and a NUL byte are not stepped over, so the
    // caller must stop at a Bad token instead of asking for the next.
    AsciiToken Next()
    {
        AsciiToken token;
        SkipSpaceAndComments();
        if (mPos == mEnd) return token;
        const char c = *mPos;
        // Set for one-character tokens as well, with length 0, so that Fail can tell where a
        // misplaced brace or comma stands.
        token.chars = mPos;
        switch (c) {
        case ',':
            ++mPos;
            token.kind = AsciiTokenKind::Comma;
            return token;
        case '{':
            ++mPos;
            token.kind = AsciiTokenKind::Open;
            return token;
        case '}':
            ++mPos;
            token.kind = AsciiTokenKind::Close;
            return token;
        case '"': {
            // The text runs to the very next quote: there is no backslash escape, and line breaks,
            // semicolons and braces inside it are plain content. A quote that belongs to the
            // content has to be spelled "&quot;", which AddText turns back.
            const void* close = std::memchr(mPos + 1, '"', static_cast<size_t>(mEnd - mPos - 1));
            if (close == nullptr) {
                token.kind = AsciiTokenKind::Bad;
                token.bad = "a text without its closing quote";
                return token;
            }
            token.kind = AsciiTokenKind::Text;
            token.chars = mPos + 1;
            token.length = static_cast<size_t>(static_cast<const char*>(close) - token.chars);
            mPos = static_cast<const char*>(close) + 1;
            return token;
        }
        case '*': {
            ++mPos;
            token.chars = mPos;
            while (mPos != mEnd && *mPos >= '0' && *mPos <= '9') ++mPos;
            token.length = static_cast<size_t>(mPos - token.chars);
            if (token.length == 0) {
                // The star may be the text's last byte: the token then starts at its end.
                token.kind = AsciiTokenKind::Bad;
                token.bad = "a '*' without an array count";
            } else {
                token.kind = AsciiTokenKind::Count;
            }
            return token;
        }
        // A colon directly behind a word is taken together with it below, so a colon seen here has
        // nothing before it, as in "Name :", where the space has already ended the word.
        case ':':
        case '\0':
            token.kind = AsciiTokenKind::Bad;
            token.bad = "a character no token starts with";
            return token;
        default:
            break;
        }
        while (mPos != mEnd && !EndsWord(*mPos)) ++mPos;
        // At least one character long, because white space, comments and the delimiters were all
        // dealt with before this loop.
        token.length = static_cast<size_t>(mPos - token.chars);
        // The colon is tested before the number check, so digits can form a field name: "10:" is
        // the name 10, "10" is a number.
        if (mPos != mEnd && *mPos == ':') {
            ++mPos;
            token.kind = AsciiTokenKind::Name;
        } else {
            token.kind = StartsNumber(c) ? AsciiTokenKind::Number : AsciiTokenKind::Word;
        }
        return token;
    }

    // Counts from behind the last token taken. ParseArray uses it as an upper bound for what an
    // array can still hold.
    size_t Remaining() const { return static_cast<size_t>(mEnd - mPos); }
    const char* Position() const { return mPos; }

private:
    void SkipSpaceAndComments()
    {
        // White space and comments may alternate, so the loop runs until neither is found. A
        // comment stops in front of its line break, which the next turn skips as white space.
        while (mPos != mEnd) {
            if (IsSpace(*mPos)) {
                ++mPos;
            } else if (*mPos == ';') {
                // A comment ends at the line end, also a lone carriage return of old files.
                while (mPos != mEnd && *mPos != '\n' && *mPos != '\r') ++mPos;
            } else {
                break;
            }
        }
    }

    const char* mData;
    const char* mEnd;
    const char* mPos = mData;
};

// ---------------------------------------------------------------------------------------------------------------
// Numbers

enum class NumberKind { Bad, Integer, Double };

// Lowers only chars, so word must be given in lower case. The length is compared first because
// chars is a piece of the text without a terminator.
bool EqualsNoCase(const char* chars, size_t length, const char* word)
{
    const size_t n = std::strlen(word);
    if (length != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = chars[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// Windows runtimes print infinities and NaNs as "1.#INF", "-1.#IND", "1.#QNAN", "1.#SNAN"; "inf" and "nan"
// are what std::to_chars writes.
bool ParseSpecial(const char* chars, size_t length, double& out)
{
    // The sign is cut off first, so each spelling is listed once and works with '-', '+' or none.
    bool negative = false;
    if (length > 0 && (chars[0] == '-' || chars[0] == '+')) {
        negative = chars[0] == '-';
        ++chars;
        --length;
    }
    if (EqualsNoCase(chars, length, "inf") || EqualsNoCase(chars, length, "infinity")
        || EqualsNoCase(chars, length, "1.#inf")) {
        out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (EqualsNoCase(chars, length, "nan") || EqualsNoCase(chars, length, "1.#ind")
        || EqualsNoCase(chars, length, "1.#qnan") || EqualsNoCase(chars, length, "1.#snan")) {
        // The sign of a NaN is kept because AppendValue writes "-nan" and "nan" as different
        // values.
        out = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

// A number token: an integer when it is all digits and fits 64 bits, else a double. `real` skips the integer
// attempt (arrays that already hold doubles).
NumberKind ParseNumber(const char* chars, size_t length, int64_t& integer, double& real, bool wantReal = false)
{
    const char* begin = chars;
    const char* end = chars + length;
    if (begin != end && *begin == '+') ++begin; // from_chars takes no '+'
    if (begin == end) return NumberKind::Bad;
    if (!wantReal) {
        // The attempt counts only if it used the whole token: "12.5" stops at the point and goes
        // on to the double below. "9223372036854775808", one above the largest int64_t, is out of
        // range and becomes a double as well. A failed attempt may leave 12 in integer, so callers
        // look at it only when Integer is returned.
        const auto [ptr, ec] = std::from_chars(begin, end, integer);
        if (ptr == end && ec == std::errc()) return NumberKind::Integer;
    }
    const auto [ptr, ec] = std::from_chars(begin, end, real, std::chars_format::general);
    if (ptr == end && ec == std::errc()) return NumberKind::Double;
    if (ptr == end && ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone: give what strtod would (infinity or zero).
        bool tiny = false;
        // from_chars reports the same error for both directions, so the sign of the exponent tells
        // them apart: "1e-400" gives 0.0, "-1e400" gives negative infinity.
        for (const char* p = begin; p != end; ++p) {
            if ((*p == 'e' || *p == 'E') && p + 1 != end && p[1] == '-') tiny = true;
        }
        const bool negative = *begin == '-';
        real = tiny ? (negative ? -0.0 : 0.0)
                    : (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
        return NumberKind::Double;
    }
    // Reached by spellings from_chars stops inside, such as "1.#INF", where it reads "1." and
    // halts at '#'. The token is passed with its sign, which ParseSpecial handles itself.
    if (ParseSpecial(chars, length, real)) return NumberKind::Double;
    return NumberKind::Bad;
}

// ---------------------------------------------------------------------------------------------------------------
// Parser

class AsciiParser {
public:
    AsciiParser(const char* data, size_t size, FbxAsciiFieldSink& sink) : mData(data), mLexer(data, size), mSink(sink)
    {
    }

    bool Run()
    {
        // Loads the first token, which the parse methods expect to find current.
        mToken = mLexer.Next();
        if (!ParseBlockBody(0)) return false;
        return mToken.kind == AsciiTokenKind::End || Fail("a closing brace without its block");
    }

    // Where the text was refused: the fields down to the refused one, the line and byte where the refused token
    // starts; empty when nothing was refused.
    FbxPlace Place() const
    {
        FbxPlace place;
        if (mReason.empty()) return place;
        size_t line = 1;
        for (const char* p = mData; p < mFailAt; ++p) {
            if (*p == '\n' || (*p == '\r' && (p + 1 == mFailAt || p[1] != '\n'))) ++line;
        }
        if (!mFailPath.empty()) place.record = "record " + mFailPath;
        place.line = line;
        place.byte = int64_t(mFailAt - mData);
        return place;
    }
    // What was wrong there.
    const std::string& Reason() const { return mReason; }

private:
    // Notes what was wrong at the current token (the first note stays) and fails.
    // at: where the refused text starts (null: the current token).
    bool Fail(const char* reason, const char* at = nullptr)
    {
        if (!mReason.empty()) return false;
        mReason = reason;
        // An End token has no chars, so the lexer's position, by then the end of the text, stands
        // in for it.
        mFailAt = mToken.chars && mToken.kind != AsciiTokenKind::End ? mToken.chars : mLexer.Position();
        if (mToken.kind == AsciiTokenKind::Text) --mFailAt;  // the opening quote
        if (mToken.kind == AsciiTokenKind::Count) --mFailAt; // the star
        if (at) mFailAt = at;
        // The path is written out at once because ParseField removes the names from mPath while
        // the failure travels up. Fields "Objects" and "Model" give "Objects"/"Model", each name
        // in its quotes.
        for (const std::string_view& name : mPath)
            mFailPath += (mFailPath.empty() ? "\"" : "/\"") + std::string(name) + "\"";
        return false;
    }

    void Advance() { mToken = mLexer.Next(); }

    // Fields up to the closing brace (left as the current token) or the end of the text.
    bool ParseBlockBody(int depth)
    {
        // Nothing is advanced in this loop: ParseField uses up its name and values and leaves the
        // token that ended them. Only End at depth 0 and Close at a greater depth succeed, so a
        // missing and a surplus brace are both refused.
        for (;;) {
            switch (mToken.kind) {
            case AsciiTokenKind::End:
                return depth == 0 || Fail("the text ends inside a block");
            case AsciiTokenKind::Close:
                return depth > 0 || Fail("a closing brace without its block");
            case AsciiTokenKind::Name:
                if (!ParseField(depth)) return false;
                break;
            case AsciiTokenKind::Open:
                return Fail("a block without its field name");
            case AsciiTokenKind::Bad:
                return Fail(BadToken());
            default:
                return Fail("a value outside a field"); // a value outside a field, a stray '{', bad bytes
            }
        }
    }

    // Opens the record in the sink before any value is read, because the values that follow are
    // given to the field begun last.
    bool ParseField(int depth)
    {
        if (!mSink.BeginField(mToken.chars, mToken.length)) return Fail("the field cannot be kept");
        // The name is kept as a view and is on the path just while its values and block are
        // parsed, so the path mirrors the nesting at any failure.
        mPath.emplace_back(mToken.chars, mToken.length);
        const bool parsed = ParseFieldValues(depth);
        mPath.pop_back();
        return parsed;
    }

    // What a bad token is: an unclosed text, a star without digits, a stray colon or NUL byte. The lexer
    // says so; the token's bytes may lie at the end of the text and are not read again.
    const char* BadToken() const { return mToken.bad ? mToken.bad : "a character no token starts with"; }

    // Line breaks mean nothing here: a field ends at the next name, a closing brace or the end of
    // the text, and that token is left for the caller. Commas are skipped wherever they stand, so
    // "1,,2" and "1 2" both give two values.
    bool ParseFieldValues(int depth)
    {
        Advance();
        for (;;) {
            switch (mToken.kind) {
            case AsciiTokenKind::Comma:
                Advance();
                break;
            case AsciiTokenKind::Number:
                if (!AddNumber()) return Fail("a number that cannot be read");
                Advance();
                break;
            case AsciiTokenKind::Text:
                if (!AddText()) return Fail("the text cannot be kept");
                Advance();
                break;
            case AsciiTokenKind::Word:
                if (!AddWord()) return Fail("the word cannot be kept");
                Advance();
                break;
            case AsciiTokenKind::Count:
                // ParseArray has already moved past the closing brace, so there is no Advance
                // here. Further values may follow an array in the same field.
                if (!ParseArray()) return false;
                break;
            case AsciiTokenKind::Open: {
                // Checked before the recursion, so hostile or damaged nesting is refused instead
                // of using up the call stack, and before BeginBlock, so the sink does not see a
                // block that will not be read.
                if (depth + 1 > kFbxAsciiMaxDepth) return Fail("blocks nested deeper than the reader allows");
                if (!mSink.BeginBlock()) return Fail("the block cannot be kept");
                Advance();
                if (!ParseBlockBody(depth + 1)) return false;
                if (mToken.kind != AsciiTokenKind::Close) return Fail("the text ends inside a block");
                if (!mSink.EndBlock()) return Fail("the block cannot be kept");
                Advance();
                // A block closes its field. A value or comma behind the brace is then met by
                // ParseBlockBody and refused as being outside a field.
                return mSink.EndField() || Fail("the field cannot be kept");
            }
            case AsciiTokenKind::Name:
            case AsciiTokenKind::Close:
            case AsciiTokenKind::End:
                return mSink.EndField() || Fail("the field cannot be kept");
            case AsciiTokenKind::Bad:
                return Fail(BadToken());
            }
        }
    }

    // The sink also gets the characters as written, for one that wants to keep the spelling.
    // AsciiSectionBuilder ignores them.
    bool AddNumber()
    {
        int64_t integer = 0;
        double real = 0.0;
        switch (ParseNumber(mToken.chars, mToken.length, integer, real)) {
        case NumberKind::Integer:
            return mSink.AddInteger(integer, mToken.chars, mToken.length);
        case NumberKind::Double:
            return mSink.AddDouble(real, mToken.chars, mToken.length);
        case NumberKind::Bad:
            break;
        }
        return false;
    }

    bool AddWord()
    {
        double real = 0.0;
        // "inf" and "nan" start with a letter and so arrive as words. They are tried as numbers
        // first, otherwise a double printed by AppendValue would come back as letters.
        if (ParseSpecial(mToken.chars, mToken.length, real)) return mSink.AddDouble(real, mToken.chars, mToken.length);
        return mSink.AddLetters(mToken.chars, mToken.length);
    }

    // Decodes only "&quot;" and leaves any other '&' as it is: the 8 characters a&quot;b become
    // the 3 characters a"b. Texts without an '&' go to the sink straight from the parsed buffer,
    // the others from mScratch, which the next decoded text overwrites.
    bool AddText()
    {
        static constexpr char kQuote[] = "&quot;";
        static constexpr size_t kQuoteLength = sizeof(kQuote) - 1;
        const char* chars = mToken.chars;
        const size_t length = mToken.length;
        if (length < kQuoteLength || std::memchr(chars, '&', length) == nullptr) return mSink.AddText(chars, length);
        mScratch.clear();
        for (size_t i = 0; i < length;) {
            // length - i cannot wrap since i is below length, and it keeps memcmp inside the text
            // when an '&' stands near its end.
            if (chars[i] == '&' && length - i >= kQuoteLength && std::memcmp(chars + i, kQuote, kQuoteLength) == 0) {
                mScratch.push_back('"');
                i += kQuoteLength;
            } else {
                mScratch.push_back(chars[i++]);
            }
        }
        return mSink.AddText(mScratch.data(), mScratch.size());
    }

    // "*N { a: v, v, ... }" with the count token current; leaves the token after '}' current.
    bool ParseArray()
    {
        uint64_t declared = 0;
        // Remembered because the current token moves on while the values are read. Errors that
        // show only at the end of the array are reported here, where the array begins.
        const char* arrayAt = mToken.chars - 1; // its star
        const auto [ptr, ec] = std::from_chars(mToken.chars, mToken.chars + mToken.length, declared);
        if (ec != std::errc() || ptr != mToken.chars + mToken.length) return Fail("an array count too large to read");
        // Every value takes at least one character of what is left: a larger count cannot be right.
        if (declared > mLexer.Remaining()) {
            mArrayReason = "an array of " + FbxErrorState::Grouped(declared) + " values runs past the end of the text ("
                           + FbxErrorState::Grouped(mLexer.Remaining()) + " characters left)";
            return Fail(mArrayReason.c_str());
        }
        Advance();
        if (mToken.kind != AsciiTokenKind::Open) return Fail("an array count without its braces");
        Advance();
        // Clearing keeps the capacity, so a file with many arrays reuses the same memory.
        mIntegers.clear();
        mDoubles.clear();
        bool real = false;
        // The name may be missing only for an empty array: "*0 { }" passes, while "*3 { 1,2,3 }"
        // is refused because a number stands where the brace is expected.
        if (mToken.kind == AsciiTokenKind::Name) {
            if (mToken.length != 1 || mToken.chars[0] != 'a') return Fail("an array whose values are not under \"a:\"");
            Advance();
            // Reserve no more than the text can hold: one value per two characters left at most.
            const size_t reserve = static_cast<size_t>(declared) < mLexer.Remaining() / 2 + 1
                                           ? static_cast<size_t>(declared)
                                           : mLexer.Remaining() / 2 + 1;
            mIntegers.reserve(reserve);
            for (;; Advance()) {
                // continue still runs the Advance in the loop header, so a comma is stepped over
                // and not counted as a value.
                if (mToken.kind == AsciiTokenKind::Comma) continue;
                if (mToken.kind != AsciiTokenKind::Number && mToken.kind != AsciiTokenKind::Word) break;
                int64_t integer = 0;
                double value = 0.0;
                NumberKind kind = NumberKind::Bad;
                if (mToken.kind == AsciiTokenKind::Number) {
                    // Once one double was found, real is true and the integer attempt is skipped,
                    // so a later "5" is read as 5.0 directly.
                    kind = ParseNumber(mToken.chars, mToken.length, integer, value, real);
                } else if (ParseSpecial(mToken.chars, mToken.length, value)) {
                    kind = NumberKind::Double;
                }
                if (kind == NumberKind::Bad) return Fail("an array value that is not a number");
                // The first double turns the whole array into doubles, because the sink takes an
                // array of one type. For 1,2,3.5 the integers 1 and 2 are copied over as 1.0 and
                // 2.0 before 3.5 is added. Integers beyond 2^53 may be rounded by this.
                if (kind == NumberKind::Double && !real) {
                    real = true;
                    mDoubles.reserve(reserve);
                    for (int64_t v : mIntegers) mDoubles.push_back(static_cast<double>(v));
                    mIntegers.clear();
                    // Gives the memory back, since from here on the doubles hold all values and
                    // both lists would otherwise stay in memory for a large array.
                    mIntegers.shrink_to_fit();
                }
                if (real) {
                    mDoubles.push_back(kind == NumberKind::Double ? value : static_cast<double>(integer));
                } else {
                    mIntegers.push_back(integer);
                }
            }
        }
        if (mToken.kind == AsciiTokenKind::End) return Fail("the text ends inside an array", arrayAt);
        if (mToken.kind == AsciiTokenKind::Text || mToken.kind == AsciiTokenKind::Name)
            return Fail("an array value that is not a number");
        if (mToken.kind != AsciiTokenKind::Close) return Fail("an array without its closing brace");
        const size_t count = real ? mDoubles.size() : mIntegers.size();
        // The count must match exactly: fewer values point to lost text, and more would not fit
        // what the head announced.
        if (count != declared) {
            mArrayReason = "an array of " + FbxErrorState::Grouped(declared) + " values holds "
                           + FbxErrorState::Grouped(count);
            return Fail(mArrayReason.c_str(), arrayAt);
        }
        Advance();
        // The pointer leads into a list that the next array clears and refills, so a sink must
        // take what it needs during the call.
        return (real ? mSink.AddDoubleArray(mDoubles.data(), count) : mSink.AddIntegerArray(mIntegers.data(), count))
               || Fail("the array cannot be kept");
    }

    const char* mData;
    AsciiLexer mLexer;
    FbxAsciiFieldSink& mSink;
    // Names of the fields now open, outermost first, as views into the text.
    std::vector<std::string_view> mPath;
    std::string mReason;
    std::string mFailPath;
    // Holds the messages that are put together from numbers; the others are literals.
    std::string mArrayReason;
    const char* mFailAt = nullptr;
    // The one token of lookahead that the parse methods share.
    AsciiToken mToken;
    std::string mScratch;
    std::vector<int64_t> mIntegers;
    std::vector<double> mDoubles;
};

} // namespace

bool FbxParseAsciiFields(const char* data, size_t size, FbxAsciiFieldSink& sink, FbxErrorState* status,
                         const char* fileName)
{
    // A null buffer counts as empty, and an empty text is a valid one without fields, so this case
    // succeeds.
    if (data == nullptr && size > 0) size = 0;
    // Text editors may put an UTF-8 byte order mark first.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    AsciiParser parser(data, size, sink);
    if (parser.Run()) return true;
    // An error already in the status is left alone. That is how a quit noted by the sink in
    // BeginField survives the general refusal that its false return leads to.
    if (status != nullptr && status->GetCode() == FbxErrorState::Success) {
        FbxPlace place = parser.Place();
        place.file = fileName != nullptr ? fileName : "";
        // The sink is asked first, as it may have refused for a reason of its own, such as the
        // budget. Only if it declines is the file called corrupted, with the parser's reason.
        if (!sink.SetRefusal(*status, place))
            status->SetRefusal(FbxErrorState::InvalidFile, "File is corrupted", place, parser.Reason());
    }
    return false;
}

// Reads the version from the comment on the first line, or gives -1 if that line has another form.
// "; FBX 7.4.0 project file" gives 7 * 1000 + 4 * 100 + 0 = 7400.
int FbxAsciiPreambleVersion(const char* data, size_t size)
{
    if (data == nullptr) return -1;
    const char* p = data;
    const char* end = data + size;
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', size));
    // Limits all further steps to the first line, so nothing below it can pass for the preamble.
    if (eol != nullptr) end = eol;
    auto skipSpaces = [&]() {
        while (p != end && (*p == ' ' || *p == '\t')) ++p;
    };
    // Moves p only when the whole word matches. The length is compared first, so memcmp stays
    // within the line.
    auto expect = [&](const char* word) {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return false;
        p += n;
        return true;
    };
    // An UTF-8 byte order mark may precede the comment.
    if (end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB
        && static_cast<unsigned char>(p[2]) == 0xBF) {
        p += 3;
    }
    if (!expect(";")) return -1;
    skipSpaces();
    if (!expect("FBX")) return -1;
    skipSpaces();
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !expect(".")) return -1;
        // from_chars skips no white space, so the three parts and their points must stand
        // together: "7. 4.0" is refused.
        const auto [ptr, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc() || parts[i] < 0) return -1;
        p = ptr;
    }
    // The second part is one digit and the third two, so no part spills into its neighbour and
    // WritePreamble can split the number again. The limit on the first keeps the result at 1000999
    // or less, well inside an int.
    if (parts[0] > 1000 || parts[1] > 9 || parts[2] > 99) return -1;
    skipSpaces();
    // What follows these words is not looked at, so a carriage return before the line end does no
    // harm.
    if (!expect("project file")) return -1;
    return parts[0] * 1000 + parts[1] * 100 + parts[2];
}

// The version field in the header block goes before the comment on the first line, which is asked
// only when no usable field is found.
int FbxAsciiFileVersion(const FbxFieldSection& section, const char* data, size_t size)
{
    for (const FbxFieldRecord& record : section.records) {
        // Comment records keep their text in name, so a comment that reads exactly like the
        // block's name has to be excluded by its flag.
        if (record.name != "FBXHeaderExtension" || (record.flags & kFieldRecordComment) != 0) continue;
        for (const FbxFieldRecord& field : record.children) {
            if (field.name != "FBXVersion" || field.values.empty() || !field.values[0].IsNumber()) continue;
            const int64_t version = field.values[0].AsInt64();
            // A number outside the range of int is passed over, and a later field of the same name
            // may still answer.
            if (version >= 0 && version <= std::numeric_limits<int>::max()) return static_cast<int>(version);
        }
        // Only the first header block counts, even when it holds no usable version.
        break;
    }
    return FbxAsciiPreambleVersion(data, size);
}

// Fills out with the bytes that a Base64 text stands for. An empty text gives no bytes and
// succeeds; after a failure out is empty, so no half-decoded data is left behind.
bool FbxAsciiDecodeBytes(const char* chars, size_t length, std::vector<uint8_t>& out)
{
    out.clear();
    if (length == 0) return true;
    if (chars == nullptr || length > static_cast<size_t>(std::numeric_limits<int64_t>::max())) return false;
    const int64_t capacity = FbxBase64::DecodedCapacity(static_cast<int64_t>(length));
    if (capacity < 0) return false;
    // Sized for the upper bound first because Decode writes into memory it is given, then cut
    // below to what was really decoded.
    out.resize(static_cast<size_t>(capacity));
    const int64_t decoded = FbxBase64::Decode(out.data(), capacity, chars, static_cast<int64_t>(length));
    if (decoded < 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(decoded));
    return true;
}

// -------------------------------------------------------------------------------------------------------------------
// Writer

void FbxAsciiFieldWriter::Indent()
{
    // One tab per open block. A tab counts as one character in mLineLength, so the line limit is
    // measured in characters, not in columns.
    mOut.append(static_cast<size_t>(mDepth), '\t');
    mLineLength = static_cast<size_t>(mDepth);
}

// Has to come before anything else is written, since FbxAsciiPreambleVersion looks at the first
// line alone. The divisions undo its sum: 7400 gives 7.4.0.
void FbxAsciiFieldWriter::WritePreamble(int version)
{
    if (version < 0) version = 0;
    char line[80];
    const int n = std::snprintf(line, sizeof(line), "; FBX %d.%d.%d project file\n", version / 1000,
                                (version % 1000) / 100, version % 100);
    mOut.append(line, static_cast<size_t>(n));
    mOut.append("; ----------------------------------------------------\n\n");
    mLineLength = 0;
}

void FbxAsciiFieldWriter::WriteComment(const char* text)
{
    // A line length above 0 means that a line is still open. It is ended first, or the comment
    // would be joined to it.
    if (mLineLength > 0) mOut.push_back('\n');
    Indent();
    mOut.push_back(';');
    if (text != nullptr) {
        // A comment ends at the line end: a line break inside the text would start a field.
        for (const char* p = text; *p != '\0'; ++p) mOut.push_back(*p == '\n' || *p == '\r' ? ' ' : *p);
    }
    mOut.push_back('\n');
    mLineLength = 0;
}

// Starts a fresh line and resets the value count, so that the first value of this field gets no
// comma. The reader needs the colon directly behind the name, with no space between.
void FbxAsciiFieldWriter::BeginField(const char* name)
{
    if (mLineLength > 0) mOut.push_back('\n');
    Indent();
    const char* text = name != nullptr ? name : "";
    mOut.append(text);
    mOut.append(": ");
    mLineLength += std::strlen(text) + 2;
    mValueCount = 0;
    mFieldOpen = true;
}

// Ends the line after the values or after the closing brace of the field's block, which EndBlock
// leaves open for this call.
void FbxAsciiFieldWriter::EndField()
{
    mOut.push_back('\n');
    mLineLength = 0;
    mFieldOpen = false;
    mValueCount = 0;
}

// The brace stays on the line of the field that owns the block, so it belongs between that field's
// values and its EndField.
void FbxAsciiFieldWriter::BeginBlock()
{
    mOut.append(" {\n");
    mLineLength = 0;
    ++mDepth;
    mFieldOpen = false;
}

void FbxAsciiFieldWriter::EndBlock()
{
    // Lowered before Indent, so the closing brace lines up with the name of its field.
    if (mDepth > 0) --mDepth;
    if (mLineLength > 0) mOut.push_back('\n');
    Indent();
    mOut.push_back('}');
    mLineLength += 1;
    mFieldOpen = true; // the field that owns the block ends next
}

// Values after the first are separated by commas, texts by ", "; a long value list ends its line with the comma
// and goes on, indented one level deeper, on the next.
void FbxAsciiFieldWriter::Separate(Piece piece)
{
    // Counts the value in any case, but the first one has no predecessor and needs no separator.
    if (mValueCount++ == 0) return;
    mOut.push_back(',');
    mLineLength += 1;
    // Lines break only behind a comma, so no value is split by it. A single value may therefore
    // run past the limit.
    if (mLineLength >= mLineLimit) {
        BreakLine();
    } else if (piece == Piece::Text) {
        mOut.push_back(' ');
        mLineLength += 1;
    }
}

void FbxAsciiFieldWriter::BreakLine()
{
    // The reader treats this break as white space, so it does not end the value list.
    mOut.push_back('\n');
    mOut.append(static_cast<size_t>(mDepth) + 1, '\t');
    mLineLength = static_cast<size_t>(mDepth) + 1;
}

void FbxAsciiFieldWriter::AppendNumber(const char* chars, size_t length)
{
    mOut.append(chars, length);
    mLineLength += length;
}

template <typename T>
void FbxAsciiFieldWriter::AppendValue(T value)
{
    char buffer[64];
    std::to_chars_result result{};
    if constexpr (std::is_floating_point_v<T>) {
        // Spelled out by hand because to_chars may add a suffix in parentheses to a NaN. A word
        // such as "nan(ind)" is unknown to ParseSpecial and would be kept as letters.
        if (std::isnan(value)) {
            AppendNumber(std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
            return;
        }
        if (value == 0 && std::signbit(value)) {
            AppendNumber("-0.0", 4); // "-0" would read back as the integer 0
            return;
        }
        // Shortest form that reads back to the same value.
        result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    } else {
        result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    }
    AppendNumber(buffer, static_cast<size_t>(result.ptr - buffer));
}

void FbxAsciiFieldWriter::WriteInteger(int64_t value)
{
    Separate(Piece::Number);
    AppendValue(value);
}

// Kept apart from WriteInteger so that values above the int64_t range print in full. The reader
// takes those as doubles, since they do not fit its integers.
void FbxAsciiFieldWriter::WriteUnsigned(uint64_t value)
{
    Separate(Piece::Number);
    AppendValue(value);
}

void FbxAsciiFieldWriter::WriteDouble(double value)
{
    Separate(Piece::Number);
    AppendValue(value);
}

// Not passed on as a double: 0.1f would then print as 0.10000000149011612, while the shortest form
// of the float is 0.1.
void FbxAsciiFieldWriter::WriteFloat(float value)
{
    Separate(Piece::Number);
    AppendValue(value);
}

void FbxAsciiFieldWriter::WriteText(const char* chars) { WriteText(chars, chars != nullptr ? std::strlen(chars) : 0); }

// A quote would end the text early for the lexer, so it is written as "&quot;". Line breaks go out
// unchanged and are read back as part of the text.
void FbxAsciiFieldWriter::WriteText(const char* chars, size_t length)
{
    Separate(Piece::Text);
    mOut.push_back('"');
    for (size_t i = 0; i < length; ++i) {
        if (chars[i] == '"') {
            mOut.append("&quot;");
            mLineLength += 6;
        } else {
            mOut.push_back(chars[i]);
            // A line break in the text starts a new output line, so the length used for the line
            // limit starts again at 0.
            mLineLength = chars[i] == '\n' ? 0 : mLineLength + 1;
        }
    }
    mOut.push_back('"');
    mLineLength += 2;
}

void FbxAsciiFieldWriter::WriteChar(char c)
{
    // A digit would read back as a number, not as the character: only letters go bare.
    const bool bare = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!bare) {
        WriteText(&c, 1);
        return;
    }
    // Counts as a number for Separate, so bare letters follow the comma without a space.
    Separate(Piece::Number);
    mOut.push_back(c);
    mLineLength += 1;
}

// Writes the characters without quotes or escapes. To read back as one bare word they must hold no
// white space or delimiter and must not begin like a number.
void FbxAsciiFieldWriter::WriteLetters(const char* chars, size_t length)
{
    Separate(Piece::Number);
    mOut.append(chars, length);
    mLineLength += length;
}

// Stores raw bytes as a quoted Base64 text, the form that FbxAsciiDecodeBytes turns back into
// bytes.
void FbxAsciiFieldWriter::WriteBytes(const void* bytes, size_t size)
{
    FbxText encoded;
    if (size > static_cast<size_t>(std::numeric_limits<int64_t>::max())
        || !FbxBase64::Encode(encoded, bytes, static_cast<int64_t>(size))) {
        encoded.Clear();
    }
    WriteText(encoded.GetChars(), static_cast<size_t>(encoded.GetLength()));
}

// Writes count elements of perElement values each, whose starts lie stride bytes apart; a stride
// of 0 means tightly packed. Points of 3 doubles kept in 32-byte slots use perElement 3 and stride
// 32: value 4 is then component 1 of element 1, at byte 32 + 8 = 40.
template <typename T>
void FbxAsciiFieldWriter::WriteArray(const T* values, size_t count, size_t perElement, size_t stride)
{
    // Makes total 0, so the loops that divide by perElement do not run.
    if (perElement == 0) count = 0;
    if (stride == 0) stride = perElement * sizeof(T);
    const auto* base = reinterpret_cast<const unsigned char*>(values);
    const size_t total = values != nullptr ? count * perElement : 0;
    // The older form has no head and no braces: the values join the field's own list through
    // Separate, and an empty array writes nothing.
    if (!mVersion7) {
        for (size_t i = 0; i < total; ++i) {
            T value;
            // Copied bytewise because a caller's stride need not keep the values aligned for T.
            std::memcpy(&value, base + (i / perElement) * stride + (i % perElement) * sizeof(T), sizeof(T));
            Separate(Piece::Number);
            // std::to_chars has no usable overload for bool, so it is written as the integer 1 or
            // 0.
            if constexpr (std::is_same_v<T, bool>) {
                AppendValue(static_cast<int>(value ? 1 : 0));
            } else {
                AppendValue(value);
            }
        }
        return;
    }
    // The whole array counts as one value of its field, with a comma before it only if another
    // value came first.
    Separate(Piece::Number);
    char head[32];
    const auto result = std::to_chars(head, head + sizeof(head), total);
    mOut.push_back('*');
    mOut.append(head, static_cast<size_t>(result.ptr - head));
    mOut.append(" {\n");
    ++mDepth;
    Indent();
    mOut.append("a: ");
    mLineLength += 3;
    for (size_t i = 0; i < total; ++i) {
        T value;
        std::memcpy(&value, base + (i / perElement) * stride + (i % perElement) * sizeof(T), sizeof(T));
        // The commas inside the braces are written here and not by Separate, whose counter belongs
        // to the field around the array.
        if (i > 0) {
            mOut.push_back(',');
            mLineLength += 1;
            if (mLineLength >= mLineLimit) BreakLine();
        }
        if constexpr (std::is_same_v<T, bool>) {
            AppendValue(static_cast<int>(value ? 1 : 0));
        } else {
            AppendValue(value);
        }
    }
    // The line of the brace stays open, so EndField or the next value can follow. An empty array
    // still gets its "a: " line, which ParseArray accepts with a count of 0.
    mOut.push_back('\n');
    --mDepth;
    Indent();
    mOut.push_back('}');
    mLineLength += 1;
}

void FbxAsciiFieldWriter::WriteIntArray(const int32_t* values, size_t count, size_t perElement, size_t stride)
{
    WriteArray(values, count, perElement, stride);
}

void FbxAsciiFieldWriter::WriteInt64Array(const int64_t* values, size_t count, size_t perElement, size_t stride)
{
    WriteArray(values, count, perElement, stride);
}

void FbxAsciiFieldWriter::WriteFloatArray(const float* values, size_t count, size_t perElement, size_t stride)
{
    WriteArray(values, count, perElement, stride);
}

void FbxAsciiFieldWriter::WriteDoubleArray(const double* values, size_t count, size_t perElement, size_t stride)
{
    WriteArray(values, count, perElement, stride);
}

void FbxAsciiFieldWriter::WriteBoolArray(const bool* values, size_t count, size_t perElement, size_t stride)
{
    WriteArray(values, count, perElement, stride);
}

// -------------------------------------------------------------------------------------------------------------------
// The record model

namespace {

// Builds the records of a section from what the parser finds. Open blocks are a stack of record lists; only the
// innermost list grows, so the records that own the outer lists stay where they are.
class AsciiSectionBuilder : public FbxAsciiFieldSink {
public:
    AsciiSectionBuilder(FbxFieldSection& section, const FbxFieldBudget& budget) : mSection(section), mTally(budget)
    {
        // The bottom of the stack is the section's own list, so a size of 1 means top level and a
        // size of 2 means directly inside a top-level block.
        mBlocks.push_back(&section.records);
    }

    // A quit request (SIGINT, SIGTERM) stops the parse before the next field: the status names the byte it
    // stopped at (name points into the text).
    void WatchQuit(const char* text, size_t size, FbxErrorState& status, const char* fileName)
    {
        mText = text;
        mSize = size;
        mStatus = &status;
        mFileName = fileName;
    }

    bool BeginField(const char* name, size_t length) override
    {
        // Asked once per field, so one long array is read to its end before a quit takes effect.
        // Without WatchQuit the status is null and no quit is looked for.
        if (mStatus != nullptr && Platform::IsQuitRequested()) {
            const size_t at = name >= mText && name <= mText + mSize ? static_cast<size_t>(name - mText) : 0;
            mStatus->SetError(FbxErrorState::UnknownError,
                              "Quit requested: the read of %s stopped in its text at byte %zu of %zu",
                              mFileName != nullptr ? mFileName : "", at, mSize);
            return false;
        }
        // Counted before it is kept: past the budget the parse stops at its name.
        if (!mTally.AddRecord(mBlocks.size() == 2 && mInObjects)) {
            mOverBudget = true;
            return false;
        }
        // From here on this is the last record of the innermost list, which is where Current finds
        // it for the values that follow.
        mBlocks.back()->emplace_back();
        mBlocks.back()->back().name.assign(name, length);
        return true;
    }
    // Nothing is left to do: the record was put in its list by BeginField and filled in place.
    bool EndField() override { return true; }
    bool BeginBlock() override
    {
        FbxFieldRecord& record = mBlocks.back()->back();
        record.hasBlock = true;
        // The records of a top-level "Objects" block are the file's objects.
        if (mBlocks.size() == 1) mInObjects = record.name == "Objects";
        mBlocks.push_back(&record.children);
        return true;
    }
    bool EndBlock() override
    {
        // The section's own list must stay on the stack, or the next field would have nowhere to
        // go.
        if (mBlocks.size() <= 1) return false;
        mBlocks.pop_back();
        return true;
    }
    // The text does not tell the width of a number, so single integers become 'L' and single
    // doubles 'D', the 64-bit types.
    bool AddInteger(int64_t value, const char*, size_t) override
    {
        NewValue('L').scalar.i = value;
        return true;
    }
    bool AddDouble(double value, const char*, size_t) override
    {
        NewValue('D').scalar.d = value;
        return true;
    }
    bool AddText(const char* chars, size_t length) override { return AddString(chars, length, false); }
    bool AddLetters(const char* chars, size_t length) override { return AddString(chars, length, true); }
    bool AddIntegerArray(const int64_t* values, size_t count) override { return AddArray('l', values, count); }
    bool AddDoubleArray(const double* values, size_t count) override { return AddArray('d', values, count); }

    bool SetRefusal(FbxErrorState& status, const FbxPlace& place) const override
    {
        // Speaks up only for the budget. For other failures it returns false, and the parser's own
        // reason is reported.
        if (!mOverBudget) return false;
        mTally.Refuse(status, place);
        return true;
    }

private:
    FbxFieldRecord& Current() { return mBlocks.back()->back(); }
    FbxFieldValue& NewValue(char type)
    {
        mTally.AddValues(1);
        return Current().AddValue(type);
    }

    // The bare flag remembers that the word had no quotes, so that PrintValue can write it the
    // same way again.
    bool AddString(const char* chars, size_t length, bool bare)
    {
        // Text lengths and array counts are held to 32 bits. A larger one is refused before a
        // value is added to the record.
        if (length > UINT32_MAX) return false;
        FbxFieldSection::SetText(mSection, NewValue('S'), std::string_view(chars, length), bare);
        return true;
    }

    bool AddArray(char type, const void* values, size_t count)
    {
        if (count > UINT32_MAX) return false;
        FbxFieldSection::SetArray(mSection, NewValue(type), type, values, static_cast<uint32_t>(count));
        return true;
    }

    FbxFieldSection& mSection;
    std::vector<std::vector<FbxFieldRecord>*> mBlocks;
    FbxFieldTally mTally;
    bool mInObjects = false;
    bool mOverBudget = false;
    // Borrowed from the caller like the status and file name, and used to turn a name's address
    // into a byte position.
    const char* mText = nullptr;
    size_t mSize = 0;
    FbxErrorState* mStatus = nullptr;
    const char* mFileName = nullptr;
};

// Copied because a byte buffer should not be read through a pointer to a wider type. Bytes too few
// for a whole element are dropped: 10 bytes give two int32_t values.
template <typename T>
std::vector<T> AsciiElements(const std::vector<uint8_t>& bytes)
{
    std::vector<T> elements(bytes.size() / sizeof(T));
    if (!elements.empty()) std::memcpy(elements.data(), bytes.data(), elements.size() * sizeof(T));
    return elements;
}

// Chooses the text form by the value's type letter: single values are written at once, arrays are
// unpacked to plain bytes first. Returns false for a type it has no form for.
bool PrintValue(const FbxFieldValue& value, FbxAsciiFieldWriter& writer, FbxErrorState& status)
{
    switch (value.type) {
    case 'Y':
    case 'I':
    case 'L':
        writer.WriteInteger(value.scalar.i);
        return true;
    case 'C':
    case 'Z': {
        // One byte: a printable character as itself (Shading: T; others quoted), a control byte or a bool as its
        // number.
        const char c = static_cast<char>(value.scalar.i);
        // The code 84 is written as T, 53 as "5" in quotes, and 1 as the number 1. A space is code
        // 32 and fails the test, so it goes out as 32.
        if (c > ' ' && c < 127) {
            writer.WriteChar(c);
        } else {
            writer.WriteInteger(value.scalar.i);
        }
        return true;
    }
    case 'F':
        // The scalar is held as a double; narrowing it again gives the short float spelling.
        writer.WriteFloat(static_cast<float>(value.scalar.d));
        return true;
    case 'D':
        writer.WriteDouble(value.scalar.d);
        return true;
    case 'S': {
        const std::string_view text = value.Text();
        if ((value.flags & kFieldValueBare) != 0) {
            writer.WriteLetters(text.data(), text.size());
        } else {
            writer.WriteText(text.data(), text.size());
        }
        return true;
    }
    case 'R':
        writer.WriteBytes(value.data, static_cast<size_t>(value.storedSize));
        return true;
    default:
        break;
    }
    if (!value.IsArray()) return false;
    std::vector<uint8_t> bytes;
    if (!FbxFieldArrayBytes(value, bytes, &status, "")) return false;
    switch (value.type) {
    case 'b': {
        const std::vector<uint8_t> raw = AsciiElements<uint8_t>(bytes);
        // A plain array because std::vector<bool> packs its elements and has no bool pointer to
        // hand to the writer.
        std::unique_ptr<bool[]> elements(new bool[raw.size() + 1]);
        for (size_t i = 0; i < raw.size(); ++i) elements[i] = raw[i] != 0;
        writer.WriteBoolArray(elements.get(), raw.size());
        return true;
    }
    case 'c': {
        const std::vector<uint8_t> raw = AsciiElements<uint8_t>(bytes);
        // Widened as unsigned values, 0 to 255, because the writer has no array form for single
        // bytes.
        std::vector<int32_t> elements(raw.begin(), raw.end());
        writer.WriteIntArray(elements.data(), elements.size());
        return true;
    }
    case 'i': {
        const auto elements = AsciiElements<int32_t>(bytes);
        writer.WriteIntArray(elements.data(), elements.size());
        return true;
    }
    case 'l': {
        const auto elements = AsciiElements<int64_t>(bytes);
        writer.WriteInt64Array(elements.data(), elements.size());
        return true;
    }
    case 'f': {
        const auto elements = AsciiElements<float>(bytes);
        writer.WriteFloatArray(elements.data(), elements.size());
        return true;
    }
    case 'd': {
        const auto elements = AsciiElements<double>(bytes);
        writer.WriteDoubleArray(elements.data(), elements.size());
        return true;
    }
    default:
        return false;
    }
}

// Writes the records in order and calls itself for each block, so the writer's depth follows the
// tree. After a failure the writer holds half a text, which the caller drops.
bool PrintRecords(const std::vector<FbxFieldRecord>& records, FbxAsciiFieldWriter& writer, FbxErrorState& status,
                  int depth)
{
    // The same limit as in the parser, so a tree too deep to be read back is not printed, and the
    // recursion stays bounded.
    if (depth > kFbxAsciiMaxDepth) return false;
    for (const FbxFieldRecord& record : records) {
        if ((record.flags & kFieldRecordComment) != 0) {
            writer.WriteComment(record.name.c_str());
            continue;
        }
        writer.BeginField(record.name.c_str());
        for (const FbxFieldValue& value : record.values) {
            if (!PrintValue(value, writer, status)) return false;
        }
        if (record.hasBlock) {
            writer.BeginBlock();
            if (!PrintRecords(record.children, writer, status, depth + 1)) return false;
            writer.EndBlock();
        }
        writer.EndField();
    }
    return true;
}

} // namespace

// The section ends up with all records or none: it is emptied before the parse and again after a
// failure, which may have left a partial tree.
bool FbxParseAsciiFieldFile(const char* bytes, size_t size, FbxFieldSection& out, FbxErrorState& status,
                            const char* fileName, const FbxFieldBudget& budget)
{
    out.records.clear();
    AsciiSectionBuilder builder(out, budget);
    // Given the buffer from its first byte, so positions in a quit message count a leading byte
    // order mark too.
    builder.WatchQuit(bytes, size, status, fileName);
    if (FbxParseAsciiFields(bytes, size, builder, &status, fileName)) return true;
    out.records.clear();
    return false;
}

// Appends to out, so text the caller has put there, such as a preamble, stays in front. On failure
// out is unchanged.
bool FbxPrintAsciiFieldFile(const FbxFieldSection& section, const FbxFieldAsciiOptions& options, std::string& out,
                            FbxErrorState& status)
{
    FbxAsciiFieldWriter writer;
    // Versions from 7000 on print arrays as "*N { a: ... }", older ones as plain value lists.
    writer.SetVersion7Form(options.fileVersion >= 7000);
    writer.SetLongLines(options.longLines);
    if (!PrintRecords(section.records, writer, status, 0)) {
        // Makes sure a failure carries an error code, while a more exact one set during printing
        // is kept.
        if (status.GetCode() == FbxErrorState::Success) status.SetCode(FbxErrorState::UnknownError);
        return false;
    }
    // A reader takes a byte order mark at the start of a file for the editor's: a first record whose name begins
    // with those bytes is printed behind a mark of the file's own, so that its name reads back whole.
    const std::string& text = writer.Text();
    // FbxParseAsciiFields drops one mark, so of the two at the start the second stays part of the
    // name. If out already holds text, the name is not at the start of the file and needs no such
    // help.
    if (out.empty() && text.compare(0, 3, "\xEF\xBB\xBF") == 0) out += "\xEF\xBB\xBF";
    out += text;
    return true;
}

} // namespace Tessarine::fbx
