#pragma once
// Acclaim ASF skeleton files: parsing into an FbxAsfSkeleton and writing one back as ASF text.
//
// The text is split into lines of tokens (separators blank, tab, comma, "(", ")"; "#" starts a comment); a line
// whose first token begins with ':' starts a section. Warnings and errors are collected as messages; a failed
// read leaves the last error in GetLastError(). A hierarchy that would make a bone its own ancestor, or a bone
// tree deeper than kMaxAsfBoneDepth levels, is refused with "File is corrupted (or invalid)".

#include "sdk/fbx/motion/FbxAsfSkeleton.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Tessarine::fbx {

class FbxAsfFile {
public:
    // formatName is "ASF" or "AMC"; it prefixes nothing but is kept for the reader's messages.
    explicit FbxAsfFile(const char* formatName = "ASF");
    virtual ~FbxAsfFile();
    FbxAsfFile(const FbxAsfFile&) = delete;
    FbxAsfFile& operator=(const FbxAsfFile&) = delete;

    // The whole text is taken in; false (with a message) when the path cannot be read.
    bool OpenPath(const char* path);
    bool OpenMemory(const void* data, size_t size);
    void Close();
    bool IsOpen() const { return mOpen; }
    const char* GetFormatName() const { return mFormatName.c_str(); }

    // Parses the open text into the skeleton, then computes the base transforms and, when asked, removes the
    // bones without degrees of freedom. False when the file is not a readable skeleton; the skeleton then holds
    // what was read and belongs to the caller as before.
    bool ReadSkeleton(FbxAsfSkeleton& skeleton, bool collapseDummies, bool baseTInOffset, bool baseRInPrerotation);
    // The ASF text of the skeleton, appended.
    static void WriteSkeleton(const FbxAsfSkeleton& skeleton, std::string& out);

    const std::vector<std::string>& GetMessages() const { return mMessages; }
    const std::string& GetLastError() const { return mLastError; }

protected:
    using Line = std::vector<std::string_view>;

    bool AtEnd() const { return mLine >= mLines.size(); }
    const Line& Current() const { return mLines[mLine]; }
    bool NextLine()
    {
        if (mLine < mLines.size()) ++mLine;
        return !AtEnd();
    }
    bool IsSectionLine() const;
    // Moves to the next line that starts a section; false at the end of the file.
    bool SkipToSection();
    void Warn(std::string text);
    // Records an error and answers false.
    bool Fail(std::string text);

    static bool ParseNumber(std::string_view token, double& out);
    static bool ParseInteger(std::string_view token, long long& out);
    static bool StartsWithNoCase(std::string_view token, std::string_view keyword);
    // Index of the first table word the token starts with (without regard to case), -1 when none.
    static int MatchPrefix(std::string_view token, const char* const* table, int count);

    std::string mFormatName;
    std::string mText;
    std::vector<Line> mLines;
    size_t mLine = 0;
    bool mOpen = false;
    std::vector<std::string> mMessages;
    std::string mLastError;

private:
    void SplitLines();
    bool ReadVersion();
    bool ReadName(FbxAsfSkeleton& skeleton);
    bool ReadUnits(FbxAsfSkeleton& skeleton);
    bool ReadRoot(FbxAsfSkeleton& skeleton);
    bool ReadBoneData(FbxAsfSkeleton& skeleton);
    bool ReadBone(FbxAsfSkeleton& skeleton);
    bool ReadHierarchy(FbxAsfSkeleton& skeleton);
};

} // namespace Tessarine::fbx
