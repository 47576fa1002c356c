#pragma once
// Log listeners: receivers of the message emitter that write log messages.
//
// Each holds the translation files of base name "FBXLOG" (FBXLOG-<code>.xlf). The console listener writes a line
// "<time>: <TAG>: <text>" to the standard error stream, translated into the current language; the file listener
// writes the same line, untranslated, to its log file with one CR LF per line end ("\n" written in a message as
// a backslash and an "n" also ends a line); the callback listener hands every message to a function.

#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxXliff.h"

#include <cstdio>

namespace Tessarine::fbx {

// The current local time as "YYYY-MM-DD hh:mm:ss" (19 characters; a buffer of 20 holds it). Cut to size - 1
// characters for a smaller buffer; nothing for a null buffer or a size below 1.
void FbxLogTimestamp(char* buffer, int size);

// The log line of a message: "<time>: <TAG>: <text>" and a line feed, the text formatted into 1024 bytes with the
// table (null: untranslated). False (out emptied) for a null message, one not of class "FbxLogMsg", or one whose
// text formats to nothing.
bool FbxLogComposeLine(FbxText& out, const FbxMessage* message, const FbxXliffLanguage* table);

// Turns every backslash followed by "n" into a line feed.
void FbxLogExpandEscapedNewlines(FbxText& text);
// Writes every line end (a line feed, or a carriage return and a line feed) as one carriage return and line feed.
void FbxLogToCrLf(FbxText& text);

class FbxLogListener : public FbxMessageListener {
public:
    // Base name "FBXLOG"; the folder is the current one until changed through GetLocalization.
    FbxLogListener();
    ~FbxLogListener() override;

    FbxXliffLocalization& GetLocalization() { return mLocalization; }

private:
    FbxXliffLocalization mLocalization;
};

class FbxConsoleLogListener : public FbxLogListener {
public:
    void Receive(FbxMessage* message) override;
};

using FbxLogCallback = void (*)(FbxMessage* message, void* userData);

class FbxCallbackLogListener : public FbxLogListener {
public:
    void SetCallback(FbxLogCallback callback, void* userData);
    // Calls the function, when set, with every message (of any class).
    void Receive(FbxMessage* message) override;

private:
    FbxLogCallback mCallback = nullptr;
    void* mUserData = nullptr;
};

class FbxFileLogListener : public FbxLogListener {
public:
    FbxFileLogListener() = default;
    // Closes the file.
    ~FbxFileLogListener() override;

    // Closes any open file, keeps the path and opens it, emptied when overwrite is set, for appending otherwise.
    // False when it cannot be opened; every message is then ignored.
    bool Open(const char* path, bool overwrite);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }
    const FbxText& GetPath() const { return mPath; }

    void Receive(FbxMessage* message) override;

    FbxFileLogListener(const FbxFileLogListener&) = delete;
    FbxFileLogListener& operator=(const FbxFileLogListener&) = delete;

private:
    FbxText mPath;
    std::FILE* mFile = nullptr;
};

} // namespace Tessarine::fbx
