#pragma once
// FbxErrorState: where an FBX operation that can fail reports why, as a code
// and a message. Most operations take an optional pointer to one.

#include "sdk/fbx/core/FbxText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Tessarine::fbx {

// Where in a file a reader refused it. Every reader fills the parts it
// knows; one formatter writes them all.
struct FbxPlace {
    FbxPlace() = default;
    FbxPlace(std::string inFile, std::string inRecord = {}, uint64_t atLine = 0, int64_t atByte = -1)
        : file(std::move(inFile)), record(std::move(inRecord)), line(atLine), byte(atByte)
    {
    }

    std::string file;   // the file as the reader names it; empty for none
    std::string record; // the record, element or chunk, as the format names it:
                        // "record \"Objects\"/\"Model\"", "/COLLADA/asset", "chunk 0x4110 (POINT_ARRAY)"
    uint64_t line = 0;  // from 1; 0 for none
    int64_t byte = -1;  // from the file's start; -1 for none

    bool IsEmpty() const { return file.empty() && record.empty() && line == 0 && byte < 0; }
    // "record \"A\" at line 3 (byte 12)", "chunk 0x4110 (POINT_ARRAY) at byte 38", "line 7",
    // "byte 302": the parts known, without the file.
    std::string Where() const;
    // The file, then ": " and Where() when there is one.
    std::string Text() const;
};

class FbxErrorState {
public:
    enum Code : int32_t {
        Success = 0,
        UnknownError = 1,
        InsufficientMemory = 2,
        InvalidParameter = 3,
        IndexOutOfRange = 4,
        InvalidPassword = 5,
        UnsupportedFileVersion = 6,
        InvalidFile = 7,
        MalformedScene = 8,
    };

    // Longest message kept; longer formatted output is cut.
    static constexpr int kMaxMessageLength = 4096;

    FbxErrorState() = default;
    // The code only; the message stays empty.
    explicit FbxErrorState(int32_t code) : mCode(code) {}

    void Clear();
    // Codes 1 to 8 with their standard message; any other code clears.
    void SetCode(int32_t code);
    // The code with a printf-style message; a null or empty format behaves
    // as SetCode.
    void SetError(int32_t code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // A refusal of a file: the code, the status's own words for it, where and
    // what was wrong there. The message is the words, the file, Where() and
    // why: "File is corrupted box.fbx: record \"Objects\" at byte 983: why";
    // each part left out when empty.
    void SetRefusal(int32_t code, std::string_view words, const FbxPlace& place, std::string_view why);

    int32_t GetCode() const { return mCode; }
    const char* GetMessage() const { return mMessage.c_str(); }
    // Where the refusal was found: empty unless SetRefusal set it.
    const FbxPlace& GetPlace() const { return mPlace; }
    // The message as a record that names `file` itself shows it: the file
    // left out when the place names that file (by its name, whatever its
    // folder), else the whole message.
    std::string GetMessageBeside(std::string_view file) const;

    // The standard message of a code, "" for 0 and unknown codes.
    static const char* StandardMessage(int32_t code);

    // A count or byte offset as the located messages print it: digits in
    // groups of three, "48,213".
    static std::string Grouped(uint64_t value);

private:
    int32_t mCode = Success;
    // On the C++ heap, not the library's: the message of a load the library's
    // heap failed stays whole (a failed allocation throws rather than leave
    // it empty).
    std::string mMessage;
    // A refusal's parts (SetRefusal), kept for GetMessageBeside.
    std::string mWords;
    std::string mWhy;
    FbxPlace mPlace;
};

} // namespace Tessarine::fbx
