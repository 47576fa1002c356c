#pragma once
// Path texts: UTF-8, '/' and '\' both separators, a ':' anywhere marks a drive path and a leading
// "\\" or "//" a network path; everything else is relative. These are text rules: the results
// keep '\' separators and open through platform/os/FileSystem.h, which maps them onto the disk.
// Folders that come from the system (current, temporary, application) are given in that form
// too, with the drive "C:" in front, so that the rules take them as absolute.

#include <cstdint>

#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxPathTools {
public:
    // Longest temporary-folder override in bytes.
    static constexpr int MaxTempFolderLength = 259;
    // Longest folder SetCurrentFolder takes, in UTF-16 units.
    static constexpr int MaxCurrentFolderLength = 258;

    // Empty for a null name or an unset variable.
    static FbxText GetEnvironmentVariable(const char* name);
    // The running program's folder with a '\' at the end.
    static FbxText GetApplicationFolder();
    // Null or empty clears the override (true); a longer text than MaxTempFolderLength fails and
    // keeps the previous override. Process-wide and not locked.
    static bool SetTempFolder(const char* folder);
    // The override when set, else the system's temporary folder (TMPDIR or /tmp) with a '\' at
    // the end.
    static FbxText GetTempFolder();
    static FbxText GetCurrentFolder();
    // A path of the system ("/home/x") in the form above ("C:\home\x"); empty for a null or empty path.
    static FbxText FromSystemPath(const char* diskPath);
    // False (nothing changed) for a null text, a text longer than MaxCurrentFolderLength or a
    // folder that cannot be made current.
    static bool SetCurrentFolder(const char* folder);

    // True for a non-null text without ':' that starts neither with "\\" nor with "//".
    static bool IsRelative(const char* path);
    // True for a path of this system that starts at its root: one leading '/' ("/home/x"). The text
    // rules above take it as relative (and Clean drops its root); FromSystemPath gives it their form.
    static bool IsDiskPath(const char* path);
    // A relative name is appended to the folder, with a '/' between unless the folder already
    // ends in a separator (an empty folder gives "/name"); another name replaces the folder.
    static FbxText Join(const char* folder, const char* name, bool clean = false);
    // The text before the last '/', else before the last '\'; empty without either.
    static FbxText GetFolderName(const char* path);
    // The text after the last '/', else after the last '\', else the whole text; without
    // keepExtension the part from its last '.' on is removed.
    static FbxText GetFileName(const char* path, bool keepExtension = true);
    // The text after the last '.' when that follows the last separator; else empty.
    static FbxText GetExtension(const char* path);
    // The file name's extension (with its dot) replaced by the given one (with its dot), or the
    // given one appended when the name has none.
    static FbxText ChangeExtension(const char* path, const char* extension);
    // Normal form: '\' separators, no empty or "." pieces, ".." folded against the piece before
    // it; "C:\" alone for a drive with nothing after it; empty for a drive or network path that
    // climbs above its root; a relative path loses a leading separator.
    static FbxText Clean(const char* path);
    // A file name read from a file: a disk path (one leading '/', as this system writes absolute names) comes
    // back exactly as written; anything else as Clean gives it.
    static FbxText CleanFileName(const char* path);
    // A relative path is put after the current folder; the result is cleaned.
    static FbxText GetFullPath(const char* path);
    // The path that leads from the folder of `from` (its text up to the last separator) to `to`.
    static FbxText GetRelativePath(const char* from, const char* to);
    // The file path relative to the base folder (give the folder with a separator at its end).
    static FbxText GetRelativeFilePath(const char* baseFolder, const char* filePath);
    // Creates a new empty file of a unique name (prefix, six characters, ".tmp") in the folder,
    // exclusively, and answers its path (the folder as given, a separator, the name); empty on
    // failure.
    static FbxText GenerateTempFileName(const char* folder, const char* prefix);
    // The same, with the new file left open for reading and writing: its descriptor, or -1.
    static int CreateTempFile(const char* folder, const char* prefix, FbxText& path);

    static bool FolderExists(const char* path);
    // Creates every missing folder of the path; true when the folder exists afterwards. The
    // current folder is never changed.
    static bool CreateFolder(const char* path);
    // Deletes the folder with everything in it. Links inside it are removed, never followed, and
    // a link given as the folder itself is refused. False for a path shorter than 2 or longer than
    // 1000 bytes, and when the folder itself could not be removed.
    static bool DeleteFolderTree(const char* path);
    // True when the folder holds nothing (or cannot be listed).
    static bool IsFolderEmpty(const char* path);
};

} // namespace Tessarine::fbx
