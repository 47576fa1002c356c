#pragma once
// FLIB's search paths, temporary files and environment.
//
// Files opened for reading are looked up along the current search list (none
// by default: names are used as given); commands along the PATH list (split
// at ':'); driver programs along the drivers path. Temporary files are made
// by mkstemp, so the name and the file come into being together. GRAPH and
// PROJ are read once and cached.

#include "sdk/fbx/components/iff/flibList.h"

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

namespace Tessarine::fbx {

// Longest directory kept in a search list (with its closing slash), and the
// capacity FLIB gives to full names built from a directory and a name.
inline constexpr size_t kFlibMaxSearchDirectory = 260;
inline constexpr size_t kFlibMaxPathName = 519;
inline constexpr size_t kFlibNameBufferSize = kFlibMaxPathName + 1;
// Longest search text that is read, and longest name flibSplitName reads.
inline constexpr size_t kFlibMaxSearchText = 4095;
inline constexpr size_t kFlibMaxSplitName = 511;

// Search list flags.
inline constexpr int32_t kFlibSearchListNotOwned = 0x1;
inline constexpr int32_t kFlibSearchListChanged = 0x2;

// A list of directory entries (each entry's name ends with '/'), in search
// order, plus the flags word.
struct flibSearchList {
    flibList entries;
    int32_t flags = 0;
};

// The directory in which the name was found ("" when it was used as given,
// a pointer into the search list otherwise: valid until the list changes),
// or null (FLIB error 21 for a missing name, 24 for a mode not beginning
// with 'r', else the errno of the failed test).
const char* flibFindFile(const char* name, const char* mode);
// access() and stat() on a UTF-8 name: 0 on success, -1 with errno.
int flibAccess(const char* name, int accessMode);
int flibStat(const char* name, struct stat* status);

void flibSearchListAdd(flibSearchList* list, const char* text);
void flibSetSearchPath(const char* text);
void flibAddSearchPath(const char* text);
flibSearchList* flibNewSearchList(const char* text);
void flibFreeSearchList(flibSearchList* list);
void flibUseSearchList(flibSearchList* list);
flibSearchList* flibSwapSearchList(flibSearchList* list);
flibSearchList* flibCurrentSearchList();
void flibSetMoveToFront(bool on);
bool flibMoveToFront();

// The PATH directory holding the first word of the command line, or null.
const char* flibFindCommand(const char* commandLine);
// The drivers-path directory holding the driver (or null). Driver names over
// 517 characters are refused (errno ENAMETOOLONG, FLIB error 40).
inline constexpr size_t kFlibMaxDriverPrefix = 517;
const char* flibFindDriver(const char* driverName);
// The drivers search text for the subdirectory; false when it does not fit.
bool flibDriversPath(char* buffer, size_t capacity, const char* subdirectory);

// The directory for temporary files: FLTMPDIR, else TMPDIR, else "/tmp"
// (chosen once).
const char* flibTempDirectory();
// Creates a new empty temporary file (mode 0600) named from the prefix in the
// temporary directory and puts its name into the buffer. flibTempName closes
// it and answers true; flibTempOpen answers its open descriptor (read and
// write). Failure: false / -1 with FLIB error 40.
bool flibTempName(char* buffer, size_t capacity, const char* prefix);
int flibTempOpen(char* buffer, size_t capacity, const char* prefix);

// GRAPH and PROJ: set in the cache and the environment (null leaves one as
// it is); read (default ".").
void flibSetGraphProject(const char* graph, const char* project);
const char* flibGetGraph(const char** project);

// Splits a path into base, extension and frame part (each output optional,
// each of kFlibMaxSplitName + 1 bytes).
void flibSplitName(const char* path, char* base, char* extension, char* frame);
// 1 when the name carries ".suffix" followed by its end, ',' or '.'.
int flibHasComponent(const char* name, const char* suffix);

} // namespace Tessarine::fbx
