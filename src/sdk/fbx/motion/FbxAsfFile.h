#pragma once
// Acclaim ASF skeleton files: parsing into an FbxAsfSkeleton and writing one back as ASF text.
//
// The motion text file reads the significant lines; each is split into tokens (separators blank, tab, comma, "(",
// ")"; "#" starts a comment) and a line whose first token begins with ':' starts a section. Warnings and errors are collected as messages; a failed
// read leaves the last error in GetLastError(). A hierarchy that would make a bone its own ancestor, or a bone
// tree deeper than kMaxAsfBoneDepth levels, is refused with "File is corrupted (or invalid)".

#include "sdk/fbx/motion/FbxAsfSkeleton.h"
#include "sdk/fbx/motion/FbxMotionTextFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Tessarine::fbx {

class FbxIOSettings;

class FbxAsfFile : public FbxMotionTextFile {
public:
    // formatName is "ASF" or "AMC" (the messages' prefix); the settings are the importer's or exporter's.
    explicit FbxAsfFile(const char* formatName = "ASF", FbxIOSettings* settings = nullptr);
    ~FbxAsfFile() override;

    FbxIOSettings* GetSettings() const { return mSettings; }

    // Parses the open text into the skeleton, then computes the base transforms and, when asked, removes the
    // bones without degrees of freedom. False when the file is not a readable skeleton; the skeleton then holds
    // what was read and belongs to the caller as before.
    bool ReadSkeleton(FbxAsfSkeleton& skeleton, bool collapseDummies, bool baseTInOffset, bool baseRInPrerotation);
    // The ASF text of the skeleton, appended.
    static void WriteSkeleton(const FbxAsfSkeleton& skeleton, std::string& out);
    // The same into the file opened for writing; false when writing failed.
    bool WriteSkeleton(const FbxAsfSkeleton& skeleton);

    const std::vector<std::string>& GetMessages() const { return mMessages; }
    const std::string& GetLastError() const { return mLastError; }

protected:
    using Line = std::vector<std::string_view>;

    // Rewinds the text file and takes in its significant lines, split into tokens.
    void LoadLines();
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

    FbxIOSettings* mSettings = nullptr;
    std::vector<std::string> mTexts;
    std::vector<Line> mLines;
    size_t mLine = 0;
    std::vector<std::string> mMessages;
    std::string mLastError;

private:
    bool ReadVersion();
    bool ReadName(FbxAsfSkeleton& skeleton);
    bool ReadUnits(FbxAsfSkeleton& skeleton);
    bool ReadRoot(FbxAsfSkeleton& skeleton);
    bool ReadBoneData(FbxAsfSkeleton& skeleton);
    bool ReadBone(FbxAsfSkeleton& skeleton);
    bool ReadHierarchy(FbxAsfSkeleton& skeleton);
};

} // namespace Tessarine::fbx
