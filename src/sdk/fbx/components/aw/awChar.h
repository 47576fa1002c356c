#pragma once
// Character tests, case mapping, narrow/wide conversion and bounded
// printf-style formatting for the aw text layer.
//
// Wide text is UTF-16 in char16_t. Narrow text is either UTF-8 or the C
// run-time's current-locale multibyte encoding; the locale converters work one
// code point at a time (mbrtowc / wcrtomb) and put "?" where a character has
// no representation, so a conversion never fails on bad input when the
// destination is large enough.
//
// The bounded formatters are the library's own: they never write past the
// buffer, always end it with a NUL when the size is above 0, format numbers
// without the C locale, and report success only when the output needs at most
// size - 2 characters (a text that exactly fills the buffer counts as not
// fitting). In the wide formatters %s and %c take 8-bit arguments and %S and
// %C 16-bit ones; %hs/%hc always mean 8-bit and %ls/%lc always 16-bit.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Tessarine::fbx {

// ---- character tests (8-bit characters pass as unsigned bytes) --------------
bool awIsAscii(char c);
bool awIsAscii(char16_t c);
bool awIsUpper(char c);
bool awIsUpper(char16_t c);
bool awIsLower(char c);
bool awIsLower(char16_t c);
bool awIsDigit(char c);
bool awIsDigit(char16_t c);
bool awIsHexDigit(char c);
bool awIsHexDigit(char16_t c);
bool awIsSpace(char c);
bool awIsSpace(char16_t c);
bool awIsCntrl(char c);
bool awIsCntrl(char16_t c);
bool awIsAlnum(char c);
bool awIsAlnum(char16_t c);
bool awIsAlpha(char c);
bool awIsAlpha(char16_t c);
bool awIsPunct(char c);
bool awIsPunct(char16_t c);
bool awIsPrint(char c);
bool awIsPrint(char16_t c);
bool awIsGraph(char c);
bool awIsGraph(char16_t c);
bool awIsNewline(char c);
bool awIsNewline(char16_t c);
bool awIsTab(char c);
bool awIsTab(char16_t c);
// The nine Japanese and symbol code units that count as word characters.
bool awIsExtraWordChar(char c);
bool awIsExtraWordChar(char16_t c);

// ---- case mapping ---------------------------------------------------------------
char awToLower(char c);
char16_t awToLower(char16_t c);
char awToUpper(char c);
char16_t awToUpper(char16_t c);

// ---- replacement characters and the UTF-8 byte-order mark --------------------------
char awReplacementChar();
char16_t awReplacementWideChar();
// 3 when text starts with EF BB BF and count is at least 3 or is -1; else 0.
size_t awUtf8BomLength(const char* text, ptrdiff_t count);

// ---- conversions --------------------------------------------------------------------
// Counts are in characters of the respective width; a capacity counts the
// room for the terminating NUL. A null destination asks for the count the
// conversion needs. Every converter answers 0 for a null source, for a
// destination that is too small and for a failed conversion.

// The C run-time's mbstowcs into wchar_t (32-bit code points here), unchanged.
size_t awMbsToWcs(wchar_t* destination, const char* source, size_t capacity);
// Locale multibyte -> UTF-16, the source read up to its NUL; sourceCount is
// the upper bound used when the text cannot be measured.
size_t awLocaleToWide(const char* source, size_t sourceCount, char16_t* destination, size_t capacity);
// UTF-16 (up to its NUL) -> locale multibyte; *exact (optional) becomes false
// when a character had to be replaced. sourceCount is not used.
size_t awWideToLocale(const char16_t* source, size_t sourceCount, char* destination, size_t capacity,
                      bool* exact = nullptr);
// UTF-8 -> UTF-16; count -1 means NUL-terminated (the NUL is then counted).
// A leading byte-order mark is skipped unless keepByteOrderMark is set.
size_t awUtf8ToWide(const char* source, ptrdiff_t count, char16_t* destination, size_t capacity,
                    bool keepByteOrderMark = false);
// UTF-16 -> UTF-8; count -1 means NUL-terminated (the NUL is then counted).
size_t awWideToUtf8(const char16_t* source, ptrdiff_t count, char* destination, size_t capacity);
// Character-by-character conversions that replace what cannot be converted
// by "?"; at most min(count, capacity - 1) output characters, then a NUL.
void awWideToLocaleFallback(const char16_t* source, char* destination, size_t capacity, size_t count);
size_t awLocaleToWideFallback(const char* source, char16_t* destination, size_t capacity, size_t count);

// ---- bounded formatting -----------------------------------------------------------
// The formatted length when it is at most size - 2, else -1 (also for a
// format error). The buffer always ends with a NUL when size is above 0.
int awSnprintf(char* buffer, size_t size, const char* format, ...);
int awVsnprintf(char* buffer, size_t size, const char* format, va_list arguments);
int awSnwprintf(char16_t* buffer, size_t size, const char16_t* format, ...);
int awVsnwprintf(char16_t* buffer, size_t size, const char16_t* format, va_list arguments);
// A new heap copy (MemRelease it) of a wide format with s<->S and c<->C
// exchanged in conversions written as %[-][width][.precision]X.
char16_t* awRewriteWideFormat(const char16_t* format);

} // namespace Tessarine::fbx

namespace Tessarine::fbx {

// The engine under the bounded formatters: writes what fits (NUL-terminated
// when size > 0) and returns the full output length, or -1 for a bad format
// (%n included). The wide form reads %s/%c as 16-bit and %S/%C as 8-bit, the
// platform convention that awRewriteWideFormat turns around.
ptrdiff_t awFormatInto(char* buffer, size_t size, const char* format, va_list arguments);
ptrdiff_t awFormatInto(char16_t* buffer, size_t size, const char16_t* format, va_list arguments);

} // namespace Tessarine::fbx
