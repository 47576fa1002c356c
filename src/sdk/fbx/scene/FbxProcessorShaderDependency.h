#pragma once

#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "sdk/fbx/scene/FbxProcessor.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tessarine::fbx {

// Source path -> (path of its copy, a second text kept empty): 30 buckets of chains, new entries at the head;
// iteration runs bucket 0 to 29, each chain from its head.
class FbxTextPairMap {
public:
    static constexpr int kBucketCount = 30;

    FbxTextPairMap() = default;
    FbxTextPairMap(const FbxTextPairMap&) = delete;
    FbxTextPairMap& operator=(const FbxTextPairMap&) = delete;
    ~FbxTextPairMap() { Clear(); }

    static uint32_t Hash(const char* key);
    // A key already present keeps its values (false).
    bool Insert(const char* key, const char* first, const char* second = "");
    // The first value of the key, or null.
    const FbxText* Find(const char* key) const;
    void Clear();
    int GetCount() const { return mCount; }

    // Calls f(key, first, second) for every entry in iteration order.
    template <typename F>
    void ForEach(F&& f) const
    {
        for (const Entry* head : mBuckets) {
            for (const Entry* entry = head; entry != nullptr; entry = entry->next)
                f(entry->key, entry->first, entry->second);
        }
    }

private:
    struct Entry {
        Entry* next;
        FbxText first;
        FbxText second;
        FbxText key;
    };
    Entry* mBuckets[kBucketCount] = {};
    int mCount = 0;
};

// One include directive of a shader source: its text as written (from "#include" to the closing delimiter),
// the path of the file it names, and a third text kept empty.
struct FbxIncludeRecord {
    FbxText directive;
    FbxText resolvedPath;
    FbxText reserved;
};
using FbxIncludeList = std::vector<FbxIncludeRecord>;

// Gathers the shader files a binding table lists in "DescAbsoluteURL", with every file they include, into one
// folder: each file is copied once under a unique name, every include directive of a copy is rewritten to
// name the copy of the included file, and the table's list is rewritten to name the copies. Other objects pass
// untouched. A folder the processor made itself (a temporary one by default) is deleted when it is destroyed,
// unless "CleanupOnDestroy" is false; a folder the caller named and that existed before is never deleted.
class FbxProcessorShaderDependency : public FbxProcessor {
public:
    FBX_DECLARE_CLASS(FbxProcessorShaderDependency);

    // Largest source file read, in bytes.
    static constexpr size_t kMaxSourceSize = 5242880;
    // Copies of one file name take at most the numbers 1 to 9997.
    static constexpr int kMaxCopyNumber = 9997;

    ~FbxProcessorShaderDependency() override;
    void InitPropertyValues(bool force) override;
    void Teardown(bool recursive) override;

    bool ProcessSingleObject(FbxObject* object) override;
    // Every include directive of the file, resolved with the resolver; false when the file cannot be read or is
    // too large, or when a named file cannot be found (the records found before it stay in the list).
    virtual bool ScanIncludes(const char* path, FbxIncludeList& list, const FbxXRefResolver& resolver);
    // The source with each record's directive replaced by one naming the copy of its file, written to the
    // destination. The whole source is read before the destination is opened: false, with nothing written,
    // when a record's file has no copy or the source cannot be read whole.
    virtual bool RewriteIncludes(const char* source, const char* destination, const FbxIncludeList& list);

    // False when "DescAbsoluteURL" is empty; otherwise ProcessFile on every entry; true when all succeeded.
    bool ProcessShaderFiles(FbxObject* bindingTable);
    bool ProcessFile(const char* path);
    // Deletes "RootProcessPath" with its content and empties the property, only when the processor made that
    // folder; false otherwise.
    bool DeleteRootFolder();

    // The scan and the rewrite on a text in memory (the file forms read the file, then call these).
    static bool ScanIncludeText(const char* text, size_t length, FbxIncludeList& list, const FbxXRefResolver& resolver);
    // Replaces each record's directive by its replacement (records whose directive equals it are skipped);
    // the search for the next occurrence starts after the inserted text.
    static std::string ReplaceDirectives(const char* text, size_t length, const FbxIncludeList& list,
                                         const std::vector<FbxText>& replacements);

    const FbxTextPairMap& GetProcessedFiles() const { return mProcessed; }

    FbxTextProperty RootProcessPath;
    FbxBoolProperty CleanupOnDestroy;
    FbxTextProperty AdditionalIncludePaths;

protected:
    friend class FbxObject;
    FbxProcessorShaderDependency(FbxManager* manager, const char* name);

private:
    FbxTextPairMap mProcessed;
    FbxText mReserved;
    FbxXRefResolver mResolver;
    // The root folder this processor created (empty when it made none): the only one it deletes.
    FbxText mCreatedRoot;
};

} // namespace Tessarine::fbx
