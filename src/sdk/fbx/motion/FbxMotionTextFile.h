#pragma once
// FbxMotionTextFile: the small text-file class shared by the motion-capture text formats (Acclaim ASF and AMC, AOA
// markers, Biovision BVH, HTR and TRC). It reads the file one significant line at a time into a growing buffer
// (blank lines and comment lines are passed over) and lets the format parsers take that line apart token by token:
// keywords from tables, words, integers, real numbers with a unit factor and infinite limits. It counts lines for
// messages. The writers of the same formats use it for its output file and its indented print.
//
// A file opens from a path or from bytes in memory (the bytes are copied). Numbers are read and printed without
// the C locale. A file opened for writing goes to a temporary file in the same folder that Close renames over the
// target, so an existing file is replaced only by a complete one.

#include "sdk/fbx/core/FbxText.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Tessarine::fbx {

// One entry of a keyword table. A table ends with an entry whose keyword is the empty string. Matching counts the
// matches, so a parser can ask afterwards whether a keyword occurred.
struct FbxMotionKeyword {
    const char* keyword;
    int32_t count;
};

class FbxMotionTextFile {
public:
    using MessageCallback = void (*)(const char* text);

    // The separator set also serves as the delimiter set. Messages reach the callbacks only when messagesEnabled.
    FbxMotionTextFile(const char* formatName, const char* separators, const char* commentChars, bool caseSensitiveWords,
                      bool messagesEnabled);
    virtual ~FbxMotionTextFile();
    FbxMotionTextFile(const FbxMotionTextFile&) = delete;
    FbxMotionTextFile& operator=(const FbxMotionTextFile&) = delete;

    // ---- Opening ----
    // Mode "r"/"rb" reads (the first significant line is loaded); "w"/"wb" writes through a temporary file in the
    // target's folder. Answers whether a file is open.
    bool Open(const char* path, const char* mode);
    // Reads from a copy of the bytes; the first significant line is loaded.
    bool OpenMemory(const void* bytes, size_t size);
    // Closes; for a written file, moves the temporary file over the target. False when nothing was open, or when
    // writing, flushing or the rename failed (the target is then left as it was and the temporary file removed).
    bool Close();
    // Closes without finishing: a file opened for writing loses its temporary file and the target is left as it was.
    void Abandon();
    bool IsOpen() const { return mFile != nullptr; }
    bool IsWriting() const { return mWriting; }
    // Seeks to the start and loads the first significant line. The line counter goes on counting.
    bool Rewind();

    // ---- Lines ----
    // Loads the next significant line; the cursor is at its first non-separator character. False at the end.
    bool NextLine();
    bool AtEnd() const { return mAtEnd; }
    // Set when the last NextLine passed over blank or comment lines.
    bool SkippedLines() const { return mSkippedLines; }
    int GetLineNumber() const { return mLine; }
    // The rest of the current line, from the cursor.
    const char* GetCursor() const { return mCursor; }
    bool AtLineEnd() const { return !mCursor || *mCursor == '\0'; }

    // ---- Tokens ----
    static void ResetKeywordCounts(FbxMotionKeyword* table);
    // The first entry whose keyword begins the text at the cursor (without regard to case): the cursor moves past
    // it and the separators, its count rises; -1 when none.
    int MatchKeyword(FbxMotionKeyword* table);
    // The same test without moving or counting.
    int PeekKeyword(const FbxMotionKeyword* table) const;
    bool PeekChar(char& out) const;
    bool GetChar(char& out);
    // Up to max characters until a delimiter into buffer (max + 1 bytes, NUL-terminated), then past the
    // separators. A longer token is cut; its rest is the next token.
    bool ReadToken(char* buffer, int max);
    // ReadToken with max 1023.
    bool ReadTokenText(FbxText& out);
    // A decimal integer that fits 32 bits; the cursor stays on failure.
    bool ReadInt(int& out);
    // A decimal number times factor; "-inf" or "inf" as the whole rest of the line give the infinities.
    bool ReadDouble(double& out, double factor = 1.0);
    // Two values, each a number or an infinity word (any case): minimum, then maximum.
    bool ReadRange(double& minimum, double& maximum);
    // Three numbers separated by white space only, each times factor.
    bool ReadVector3(double (&out)[3], double factor = 1.0);

    const char* SetSeparators(const char* separators);
    const char* SetDelimiters(const char* delimiters);

    // ---- Messages ----
    // "<format> read debug|warning|error (line n): " and the caller's text, at most 1023 characters, to the
    // level's callback when messages are enabled. Debug and Warning answer false, Error true.
    bool Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetDebugCallback(MessageCallback callback) { mDebugCallback = callback; }
    void SetWarningCallback(MessageCallback callback) { mWarningCallback = callback; }
    void SetErrorCallback(MessageCallback callback) { mErrorCallback = callback; }
    void EnableMessages(bool enable) { mMessagesEnabled = enable; }

    // ---- Writing ----
    // Two blanks per indent level, then the formatted text. The formats %d %i %u %ld %lld %c %s %g %f %e (with
    // flags, width and precision) and %% are formatted here without the C locale. False once a write failed.
    bool PrintIndented(int indent, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool PrintIndentedV(int indent, const char* format, va_list args);
    // Raw bytes.
    bool WriteBytes(const void* bytes, size_t size);
    // Set once a write failed.
    bool HasWriteError() const { return mWriteError; }
    // The underlying handle (binary formats read and write through it); null when closed.
    FILE* GetHandle() const { return mFile; }

    const char* GetFormatName() const { return mFormatName; }

private:
    bool ReadPhysicalLine(size_t offset);
    void EmptyBuffer();
    void SkipSeparators();
    bool IsSeparator(char c) const;
    bool IsDelimiter(char c) const;
    bool IsComment(char c) const;
    bool Message(MessageCallback callback, const char* level, const char* format, va_list args);

    FILE* mFile = nullptr;
    int32_t mLine = 0;
    std::vector<char> mBuffer;
    char* mCursor = nullptr;
    bool mMessagesEnabled;
    bool mCaseSensitiveWords;
    const char* mSeparators;
    const char* mDelimiters;
    const char* mCommentChars;
    const char* mFormatName;
    bool mAtEnd = true;
    bool mSkippedLines = false;
    MessageCallback mDebugCallback = nullptr;
    MessageCallback mWarningCallback = nullptr;
    MessageCallback mErrorCallback = nullptr;

    // Reading from memory: the copied bytes behind the handle.
    std::vector<char> mMemory;
    // Writing: the target and the temporary file being written.
    bool mWriting = false;
    bool mWriteError = false;
    FbxText mTargetPath;
    FbxText mTemporaryPath;
};

// The same class under the name the reader and writer classes use.
using FbxMotionFile = FbxMotionTextFile;

// Locale-free printf-style formatting as PrintIndented does it, appended to out.
void FbxMotionFormatV(std::string& out, const char* format, va_list args);
FbxText FbxMotionFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Tessarine::fbx
