/*
 * Turns log messages into timestamped lines and writes them to standard error or a file, or passes
 * messages to a callback. The console and file listeners share FbxLogComposeLine, which rejects
 * what is not a log message; the file listener then adjusts line ends. A file listener ignores
 * messages until Open succeeds.
 */
#include "sdk/fbx/core/FbxLogListeners.h"

#include <cstring>
#include <ctime>

namespace Tessarine::fbx {

namespace {

// Log lines are formatted in a fixed buffer: longer texts are cut.
constexpr int kLogLineCapacity = 1024;

} // namespace

void FbxLogTimestamp(char* buffer, int size)
{
    if (!buffer || size < 1) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Stays empty if the local time can't be had. The full stamp is made here first because
    // strftime leaves no usable text when its buffer is too small, while snprintf cuts cleanly.
    char stamp[32] = "";
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", stamp);
}

bool FbxLogComposeLine(FbxText& out, const FbxMessage* message, const FbxXliffLanguage* table)
{
    out.Clear();
    if (!message || !message->IsOfClass("FbxLogMsg")) return false;
    // Both checks count: a plain FbxMessage created with the path "FbxLogMsg:Info" passes the
    // first but has no Format.
    const auto* logMessage = dynamic_cast<const FbxLogMsg*>(message);
    if (!logMessage) return false;
    char text[kLogLineCapacity] = {};
    // The result is ignored on purpose, since a cut text is still logged; failure shows as an
    // empty buffer.
    logMessage->Format(text, kLogLineCapacity, table);
    if (!text[0]) return false;
    char stamp[20];
    FbxLogTimestamp(stamp, sizeof(stamp));
    out = stamp;
    out += ": ";
    out += logMessage->GetLevelTag();
    out += ": ";
    out += text;
    out += '\n';
    return true;
}

void FbxLogExpandEscapedNewlines(FbxText& text)
{
    if (text.Find("\\n") < 0) return;
    FbxText result;
    for (const char* c = text.GetChars(); *c; ++c) {
        if (c[0] == '\\' && c[1] == 'n') {
            result += '\n';
            ++c;
        } else {
            result += *c;
        }
    }
    text.Swap(result);
}

void FbxLogToCrLf(FbxText& text)
{
    FbxText result;
    for (const char* c = text.GetChars(); *c; ++c) {
        // A line feed already behind a carriage return keeps it: one carriage return per line end.
        if (c[0] == '\n' && (c == text.GetChars() || c[-1] != '\r')) result += '\r';
        result += *c;
    }
    text.Swap(result);
}

// ---- Listeners ----

FbxLogListener::FbxLogListener() { mLocalization.SetBaseName("FBXLOG"); }

FbxLogListener::~FbxLogListener() = default;

void FbxConsoleLogListener::Receive(FbxMessage* message)
{
    if (!message || !message->IsOfClass("FbxLogMsg")) return;
    FbxText line;
    if (!FbxLogComposeLine(line, message, GetLocalization().GetCurrentLanguage())) return;
    std::fprintf(stderr, "%s", line.GetChars());
    std::fflush(stderr);
}

void FbxCallbackLogListener::SetCallback(FbxLogCallback callback, void* userData)
{
    mCallback = callback;
    mUserData = userData;
}

void FbxCallbackLogListener::Receive(FbxMessage* message)
{
    if (mCallback) mCallback(message, mUserData);
}

FbxFileLogListener::~FbxFileLogListener() { Close(); }

bool FbxFileLogListener::Open(const char* path, bool overwrite)
{
    Close();
    mPath = path;
    if (!path || !*path) return false;
    mFile = std::fopen(path, overwrite ? "w" : "a+");
    return mFile != nullptr;
}

void FbxFileLogListener::Close()
{
    // Clearing the pointer makes repeated calls harmless, including the one from the destructor.
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
}

void FbxFileLogListener::Receive(FbxMessage* message)
{
    if (!mFile) return;
    FbxText line;
    if (!FbxLogComposeLine(line, message, nullptr)) return;
    // Expansion must come before the CR LF step, or the new line feeds would lack their carriage
    // return.
    FbxLogExpandEscapedNewlines(line);
    FbxLogToCrLf(line);
    // Passing the line as an argument keeps percent signs in it from being read as format
    // directives.
    std::fprintf(mFile, "%s", line.GetChars());
    std::fflush(mFile);
}

} // namespace Tessarine::fbx
