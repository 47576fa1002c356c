// Time-code text: times printed as SMPTE time codes or frame counts, and read
// back. A negative time reads as the text of its magnitude after a minus sign,
// so "-000:00:00:01" is one frame before zero and reads back as such.

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"

namespace Tessarine::fbx {

namespace {

using FbxTimeCodeDetail::Saturate;
using FbxTimeCodeDetail::Wide;

bool IsInfinite(int64_t ticks) { return ticks == kFbxInfiniteTicks; }
bool IsMinusInfinite(int64_t ticks) { return ticks <= kFbxMinusInfiniteTicks; }

// Time-code fields of a time in a resolved mode.
struct TimeCodeFields {
    int hours = 0, minutes = 0, seconds = 0, fields = 0, residual = 0;
    int64_t frames = 0;

    bool Split(int64_t ticks, int mode)
    {
        return FbxTickTime(ticks).GetTimeCode(hours, minutes, seconds, frames, fields, residual, mode);
    }
};

// ---- Reading ----------------------------------------------------------------

// A cursor over a NUL-terminated text.
struct TimeTextCursor {
    const char* at;

    void SkipSpaces()
    {
        while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\f' || *at == '\v') ++at;
    }
    bool Take(char c)
    {
        if (*at != c) return false;
        ++at;
        return true;
    }
    // An optionally signed decimal int after spaces. 0 when none is there,
    // -1 when it does not fit in 32 bits, else the number of digits.
    int ReadInt(int& value, bool allowSign)
    {
        SkipSpaces();
        const char* p = at;
        bool negative = false;
        if (allowSign && (*p == '-' || *p == '+')) negative = *p++ == '-';
        if (*p < '0' || *p > '9') return 0;
        int64_t v = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
            v = v * 10 + (*p - '0');
            if (v > static_cast<int64_t>(INT32_MAX) + 1) return -1;
        }
        if (negative) v = -v;
        if (v > INT32_MAX || v < INT32_MIN) return -1;
        value = static_cast<int>(v);
        at = p;
        return digits;
    }
};

// The ticks of a residual of hundredths of a frame in a resolved mode.
Wide ResidualTicks(int residual, int mode)
{
    FbxTickTime whole;
    whole.SetTimeCode(0, 0, 0, residual, 0, mode);
    return (static_cast<Wide>(whole.Get()) + 99) / 100;
}

bool ReadTimeCode(const char* text, int mode, int64_t& ticks)
{
    // '(' and ';' separate like ':', '.' too (and marks a decimal residual);
    // a '-' is allowed only as the leading sign of the whole time.
    char copy[19];
    const size_t length = std::strlen(text);
    bool decimal = false;
    bool negative = false;
    bool seenContent = false;
    for (size_t i = 0; i <= length; ++i) {
        char c = text[i];
        if (c == '(' || c == ';') c = ':';
        else if (c == '.') {
            c = ':';
            decimal = true;
        } else if (c == '-') {
            if (seenContent || negative) return false;
            negative = true;
            c = ' ';
        } else if (c != 0 && c != ' ' && c != ')' && c != ':' && (c < '0' || c > '9')) {
            return false;
        }
        if (c != ' ' && c != 0) seenContent = true;
        copy[i] = c;
    }

    // Up to five numbers: hours, minutes, seconds, frames, residual.
    int values[5] = {0, 0, 0, 0, 0};
    int count = 0;
    int residualDigits = 0;
    TimeTextCursor cursor{copy};
    while (count < 5) {
        if (count > 0) {
            cursor.SkipSpaces();
            if (!cursor.Take(':')) break;
        }
        const int digits = cursor.ReadInt(values[count], false);
        if (digits < 0) return false;
        if (digits == 0) break;
        if (count == 4) residualDigits = digits;
        ++count;
    }
    if (count == 0) return false;
    int residual = count == 5 ? values[4] : 0;
    if (count == 5 && decimal && residualDigits == 1) residual *= 10; // tenths of a frame

    FbxTickTime time;
    time.SetTimeCodeResidual(values[0], values[1], values[2], values[3], 0, residual, mode);
    ticks = negative ? Saturate(-static_cast<Wide>(time.Get())) : time.Get();
    return true;
}

bool ReadFrameCount(const char* text, int mode, int64_t& ticks)
{
    TimeTextCursor cursor{text};
    cursor.SkipSpaces();
    const bool negative = cursor.Take('-');
    cursor.SkipSpaces();

    Wide result = 0;
    const char c = *cursor.at;
    if ((c >= '0' && c <= '9') || c == '.') {
        // Not strtod: the decimal point must not depend on the locale.
        double count = 0.0;
        const auto [end, error] = std::from_chars(cursor.at, cursor.at + std::strlen(cursor.at), count);
        if (error != std::errc() || !std::isfinite(count)) return false;
        cursor.at = end;
        const double whole = std::trunc(count);
        int residual = static_cast<int>(std::floor((count - whole) * 100.0 + 0.5));
        FbxTickTime frames;
        const int64_t wholeFrames = whole >= 9223372036854775807.0 ? INT64_MAX : static_cast<int64_t>(whole);
        frames.SetTimeCode(0, 0, 0, wholeFrames, 0, mode);
        result = frames.Get();
        TimeTextCursor after = cursor;
        after.SkipSpaces();
        if (after.Take('(')) {
            int explicitResidual = 0;
            const int digits = after.ReadInt(explicitResidual, true);
            if (digits < 0) return false;
            if (digits > 0) residual = explicitResidual;
        }
        if (residual != 0) result += ResidualTicks(residual, mode);
    } else if (cursor.Take('(')) {
        int residual = 0;
        const int digits = cursor.ReadInt(residual, true);
        if (digits <= 0) return false;
        result = ResidualTicks(residual, mode);
    } else {
        return false;
    }
    ticks = Saturate(negative ? -result : result);
    return true;
}

// ---- Writing ----------------------------------------------------------------

// Appends formatted text within the capacity; the text stays NUL-terminated.
struct TimeTextSink {
    char* buffer;
    size_t capacity;
    size_t length = 0;

    template <typename... Args>
    void Append(const char* format, Args... args)
    {
        if (length + 1 >= capacity) return;
        const int n = std::snprintf(buffer + length, capacity - length, format, args...);
        if (n > 0) length = std::min(length + static_cast<size_t>(n), capacity - 1);
    }
};

void FormatSmpte(TimeTextSink& out, int64_t ticks, int format, int mode)
{
    const char sep = FbxTickTime::GetFrameSeparator(mode);
    if ((format == 5 || format == 6) && (IsInfinite(ticks) || IsMinusInfinite(ticks))) {
        out.Append("%s---:--:--%c--%s", IsInfinite(ticks) ? "" : "- ", sep, format == 6 ? " (--)" : "");
        return;
    }
    if (format < 1 || format > 6) return;
    TimeCodeFields tc;
    if (!tc.Split(FbxTickTime::AbsSaturated(ticks), mode)) return;
    if (ticks < 0) out.Append("-");
    switch (format) {
    case 1:
        out.Append("%03d", tc.hours);
        break;
    case 2:
        out.Append("%03d:%02d", tc.hours, tc.minutes);
        break;
    case 3:
        out.Append("%03d:%02d:%02d", tc.hours, tc.minutes, tc.seconds);
        break;
    case 4:
        out.Append("%03d:%02d:%02d%c%02" PRId64, tc.hours, tc.minutes, tc.seconds, sep, tc.frames);
        break;
    case 5:
        out.Append("%03d:%02d:%02d%c%02" PRId64 "%s", tc.hours, tc.minutes, tc.seconds, sep, tc.frames,
                   tc.residual != 0 ? "*" : "");
        break;
    default:
        out.Append("%03d:%02d:%02d%c%02" PRId64 " (%02d)", tc.hours, tc.minutes, tc.seconds, sep, tc.frames,
                   tc.residual);
        break;
    }
}

void FormatFrameCount(TimeTextSink& out, int64_t ticks, int format, int mode)
{
    if (format < 1 || format > 6) return;
    if (IsInfinite(ticks) || IsMinusInfinite(ticks)) {
        static const char* const kInfinite[] = {"---", "  ---", "  --- (--)"};
        static const char* const kMinusInfinite[] = {"---", "- ---", "- --- (--)"};
        const int row = format <= 4 ? 0 : format - 4;
        out.Append("%s", IsInfinite(ticks) ? kInfinite[row] : kMinusInfinite[row]);
        return;
    }
    // The hundredths are those of the frame counted, not of the time code's
    // frame: at rates without whole frames per second (12.5, 29.97, 96 fps)
    // the time code's frames restart each second and would not match.
    const int64_t magnitude = FbxTickTime::AbsSaturated(ticks);
    const int64_t perFrame = FbxTickTime::TicksPerFrame(mode);
    const int64_t count = perFrame != 0 ? magnitude / perFrame : 0;
    const int residual = perFrame != 0 ? static_cast<int>(magnitude % perFrame * 100 / perFrame) : 0;
    const char* sign = ticks < 0 ? "- " : "";
    if (format <= 4) out.Append("%s%" PRId64, sign, count);
    else if (format == 5) out.Append("%s%" PRId64 "%s", sign, count, residual != 0 ? "*" : "");
    else out.Append("%s%" PRId64 " (%02d)", sign, count, residual);
}

} // namespace

char* FbxTickTime::FormatTimeCodeChars(char* buffer, uint16_t capacity, int format, int mode, int protocol) const
{
    if (!buffer || capacity == 0) return buffer;
    buffer[0] = 0;
    TimeTextSink out{buffer, capacity};
    const int resolvedMode = ResolveMode(mode);
    if (ResolveProtocol(protocol) == eSMPTE) FormatSmpte(out, ticks_, format, resolvedMode);
    else FormatFrameCount(out, ticks_, format, resolvedMode);
    return buffer;
}

bool FbxTickTime::SetTimeText(const char* text, int mode, int protocol)
{
    if (!text) return false;
    const size_t length = std::strlen(text);
    if (length == 0 || length > 18) return false;
    const int resolvedMode = ResolveMode(mode);
    // Without a composition for the mode nothing could be set.
    if (TicksPerFrame(resolvedMode) == 0) return false;
    int64_t ticks = 0;
    const bool ok = ResolveProtocol(protocol) == eSMPTE ? ReadTimeCode(text, resolvedMode, ticks)
                                                        : ReadFrameCount(text, resolvedMode, ticks);
    if (ok) ticks_ = ticks;
    return ok;
}

namespace {

// The chosen fields of GetTimeText into a caller's buffer.
size_t TimeTextFields(int64_t ticks, char* buffer, size_t capacity, int first, int last, int mode, int protocol)
{
    buffer[0] = 0;
    TimeTextSink out{buffer, capacity};
    const int resolvedMode = FbxTickTime::ResolveMode(mode);
    const int resolvedProtocol = FbxTickTime::ResolveProtocol(protocol);
    const bool negative = ticks < 0;
    const int64_t magnitude = FbxTickTime::AbsSaturated(ticks);
    if (negative) out.Append("-");
    const size_t start = out.length;
    if (resolvedProtocol == FbxTickTime::eSMPTE) {
        TimeCodeFields tc;
        if (!tc.Split(magnitude, resolvedMode)) {
            buffer[0] = 0;
            return 0;
        }
        // A first field outside 0 to 5 starts at the hours; the last is kept
        // between the first and the residual.
        if (first < 0 || first > 5) first = 0;
        if (last < first) last = first;
        if (last > 5) last = 5;
        for (int field = first; field <= last; ++field) {
            const bool empty = out.length == start;
            switch (field) {
            case 1:
                out.Append("%s%02d", empty ? "" : ":", tc.minutes);
                break;
            case 2:
                out.Append("%s%02d", empty ? "" : ":", tc.seconds);
                break;
            case 3:
                if (empty) out.Append("%02" PRId64, tc.frames);
                else out.Append("%c%02" PRId64, FbxTickTime::GetFrameSeparator(resolvedMode), tc.frames);
                break;
            case 4:
                out.Append("%s", tc.residual != 0 ? "*" : "");
                break;
            case 5:
                out.Append("%s(%02d)", empty ? "" : " ", tc.residual);
                break;
            default:
                out.Append("%03d", tc.hours);
                break;
            }
        }
    } else if (resolvedProtocol == FbxTickTime::eFrameCount) {
        const int64_t perFrame = FbxTickTime::TicksPerFrame(resolvedMode);
        const double count = perFrame != 0 ? static_cast<double>(magnitude) / static_cast<double>(perFrame) : 0.0;
        const double whole = std::trunc(count);
        const int64_t wholeFrames = whole >= 9223372036854775807.0 ? INT64_MAX : static_cast<int64_t>(whole);
        out.Append("%" PRId64 "%s", wholeFrames, count != whole ? "*" : "");
    }
    if (out.length == start) {
        buffer[0] = 0;
        return 0;
    }
    return out.length;
}

} // namespace

FbxText FbxTickTime::GetTimeText(int first, int last, int mode, int protocol) const
{
    // At most a sign, 11-character hours, three 2-digit fields and a 20-digit
    // frame count, with separators: 64 bytes on the stack, nothing shared.
    char buffer[64];
    TimeTextFields(ticks_, buffer, sizeof(buffer), first, last, mode, protocol);
    return FbxText(buffer);
}

} // namespace Tessarine::fbx
