#pragma once
// Path lists and the wide path normaliser.
//
// A path list is a text property holding several paths separated by '|' (the file properties of
// shader binding tables, for instance). Empty entries do not count: "a||b" holds two.

#include <cstddef>

#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxErrorState;
class FbxObjectProperty;

// The number of entries of the property's text; 0 for an invalid property.
int GetPathListCount(const FbxObjectProperty& property);
// The index-th entry of the property's text, cleaned (FbxPathTools::Clean); empty for an index
// outside the list.
void GetPathListEntry(FbxText& out, const FbxObjectProperty& property, int index);
// The same on a list text.
int GetPathListCount(const char* list);
FbxText GetPathListEntry(const char* list, int index);

// The text after the path's last separator ('/' or '\\', whichever comes last); the whole text
// without one.
FbxText FbxLastPathComponent(const char* path);
// A name that can stand for one file inside a folder: not empty, not "." or "..", without '/', '\\'
// or ':' (a drive).
bool FbxIsPlainFileName(const char* name);
// Where an embedded file stored under a name taken from a file goes: inside the media folder, under
// the name's last component. Names that are empty, absolute (a drive, a network share, a leading
// separator), climb with ".." or end in a separator are refused: false with status code 1
// "Invalid embedded file name %s" (status may be null), out left alone. An empty folder is refused
// the same way.
bool FbxBuildEmbeddedFilePath(FbxText& out, const char* mediaFolder, const char* name, FbxErrorState* status);

// Normalises a UTF-16 path into out (capacity in units, with the terminator): '\' and '/' both
// separate components; "." components are dropped; ".." removes the component before it (and is
// dropped at a root; a relative path keeps the ones it cannot fold); a drive ("x:") or a leading
// separator ("/" or a double one for a network path) stays; the components are joined with '/'
// and no separator ends the result (except a root alone). False, with out empty when it has room,
// for null arguments, a component longer than the token helpers take, or a result that does not
// fit.
bool FbxNormalizeWidePath(char16_t* out, size_t capacity, const char16_t* path);

} // namespace Tessarine::fbx
