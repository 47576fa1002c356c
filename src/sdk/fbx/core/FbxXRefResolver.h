#pragma once
// FbxXRefResolver: finds the files that a scene refers to by name (textures, shader files, take
// files) when they are not where the name says. It keeps a list of search folders, each under a
// key, tried in the order they were added. The manager owns one; readers install it in their
// container for the duration of a read.
//
// Paths are engine paths (see FbxPathTools): a name is relative unless FbxPathTools::IsRelative
// says otherwise.

#include <vector>

#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxObject;
class FbxObjectProperty;

class FbxXRefResolver {
public:
    FbxXRefResolver() = default;
    ~FbxXRefResolver();
    FbxXRefResolver(const FbxXRefResolver&) = delete;
    FbxXRefResolver& operator=(const FbxXRefResolver&) = delete;

    // Adds a search folder at the end of the list. False for a null or empty key or folder and for
    // a key already in the list (so that RemoveFolder names one entry).
    bool AddFolder(const char* key, const char* folder);
    // False when no entry has that key.
    bool RemoveFolder(const char* key);
    bool RemoveAllFolders();
    int GetFolderCount() const { return int(mEntries.size()); }

    // A relative name is joined with each folder in order until the result exists (a file or a
    // folder); failing that, a name with folder parts is tried again by its bare file name. True
    // with out := the path found; otherwise out := the cleaned name and false. An absolute name
    // is not searched: out := the cleaned name, true when it exists.
    bool FindInFolders(const char* name, FbxText& out) const;
    // False for a null or empty path. A path that exists as given is taken; otherwise the path,
    // then its bare file name, is searched in the document's folders and then in the list. True
    // with out := what was found. Documents have no folders of their own yet: only the list is
    // searched.
    bool ResolveInDocument(const char* path, const FbxObject* document, FbxText& out) const;
    // The index-th entry of the property's path list resolved against the document of the
    // property's owner. False for an invalid property or an index outside the list.
    bool ResolvePathEntry(const FbxObjectProperty& property, int index, FbxText& out) const;
    // The file named by the base name and extension (".ext" or "ext"), resolved as above.
    bool FindLocalizationFile(const char* baseName, const char* extension, const FbxObject* document,
                              FbxText& out) const;

private:
    struct Entry {
        FbxText key;
        FbxText folder;
    };
    bool SearchFolders(const char* name, FbxText& out) const;

    std::vector<Entry> mEntries;
};

} // namespace Tessarine::fbx
