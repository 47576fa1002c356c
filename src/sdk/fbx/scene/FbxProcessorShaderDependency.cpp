/*
 * Copies the shader files named by a binding table, and the files they include, into one working
 * folder, then points the table and the include lines at the copies. ProcessSingleObject prepares
 * the folder and ProcessFile copies, scans and calls itself for each include. mProcessed maps a
 * source path to its copy: it stops repeats and supplies the names for the rewritten lines, so a
 * file's includes must be processed before its lines are rewritten. mResolver holds the folders in
 * which includes are searched, one added for each file in progress.
 */
#include "sdk/fbx/scene/FbxProcessorShaderDependency.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxPathLists.h"
#include "sdk/fbx/shading/FbxBindingTable.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxProcessorShaderDependency, ProcessorShaderDependency);

// ---- processed-file map ----

uint32_t FbxTextPairMap::Hash(const char* key)
{
    uint32_t h = 0;
    if (key != nullptr) {
        for (const char* at = key; *at != '\0'; ++at) {
            // The cast through signed char gives the same hash whether plain char is signed or
            // not: byte 233 counts as -23 on every platform.
            h = (h + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*at)))) * 1025u;
            h ^= h >> 16;
        }
    }
    h *= 9u;
    h ^= h >> 11;
    h *= 32769u;
    return h;
}

// False for a null key, a key already present, whose first values stay, or a failed allocation.
bool FbxTextPairMap::Insert(const char* key, const char* first, const char* second)
{
    if (key == nullptr || Find(key) != nullptr) return false;
    void* block = MemAllocate(sizeof(Entry));
    if (block == nullptr) return false;
    const uint32_t bucket = Hash(key) % kBucketCount;
    // The new entry takes the old head as its next and becomes the head. It is built in a raw
    // block, which is why Clear calls the destructor and releases the memory separately.
    mBuckets[bucket] = ::new (block) Entry{mBuckets[bucket], FbxText(first), FbxText(second), FbxText(key)};
    ++mCount;
    return true;
}

// The pointer leads into the entry itself and must not be used after Clear.
const FbxText* FbxTextPairMap::Find(const char* key) const
{
    if (key == nullptr) return nullptr;
    for (const Entry* entry = mBuckets[Hash(key) % kBucketCount]; entry != nullptr; entry = entry->next) {
        if (std::strcmp(entry->key.GetChars(), key) == 0) return &entry->first;
    }
    return nullptr;
}

void FbxTextPairMap::Clear()
{
    for (Entry*& head : mBuckets) {
        while (head != nullptr) {
            // Read before the entry is destroyed, since next lives inside it.
            Entry* next = head->next;
            head->~Entry();
            MemRelease(head);
            head = next;
        }
    }
    mCount = 0;
}

namespace {

// The whole file into text; false when it cannot be opened or read, or when it is larger than the limit.
bool ShaderReadFile(const char* path, std::string& text)
{
    // Tested before opening, because opening a pipe can already block.
    if (!FbxProcessorIsRegularFile(path)) return false;
    FILE* file = FbxFileTools::OpenFile(path, "rb");
    if (file == nullptr) return false;
    text.resize(FbxProcessorShaderDependency::kMaxSourceSize);
    const size_t read = std::fread(text.data(), 1, text.size(), file);
    bool ok = std::ferror(file) == 0;
    if (ok && read == text.size()) {
        // A full buffer is fine only at the end of the file.
        ok = std::fgetc(file) == EOF;
    }
    std::fclose(file);
    // Cuts the buffer to the bytes read; on failure the text is left empty rather than partly
    // filled.
    text.resize(ok ? read : 0);
    return ok;
}

bool ShaderWriteFile(const char* path, const std::string& text)
{
    FILE* file = FbxFileTools::OpenFile(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool ShaderEndsWithSeparator(const FbxText& path)
{
    const int length = path.GetLength();
    return length > 0 && (path.CharAt(length - 1) == '\\' || path.CharAt(length - 1) == '/');
}

// The root folder with a separator at its end, so names can follow it directly.
FbxText ShaderRootWithSeparator(const FbxText& root)
{
    FbxText folder = root;
    // An empty root stays empty, as a lone separator would name a different place.
    if (!folder.IsEmpty() && !ShaderEndsWithSeparator(folder)) folder += "\\";
    return folder;
}

// The root folder without trailing separators.
FbxText ShaderRootFolder(const FbxText& root)
{
    FbxText folder = root;
    // The length test keeps a path that is only a separator: \"a//\" becomes \"a\", but \"/\"
    // stays \"/\".
    while (ShaderEndsWithSeparator(folder) && folder.GetLength() > 1) {
        folder = FbxText(folder.GetChars(), folder.GetLength() - 1);
    }
    return folder;
}

} // namespace

// ---- processor ----

FbxProcessorShaderDependency::FbxProcessorShaderDependency(FbxManager* manager, const char* name)
    : FbxProcessor(manager, name)
{
}

FbxProcessorShaderDependency::~FbxProcessorShaderDependency() = default;

void FbxProcessorShaderDependency::InitPropertyValues(bool force)
{
    FbxProcessor::InitPropertyValues(force);
    const FbxValueType& text = FbxDataTypeHandle(FbxDataTypeIndex::KString);
    const FbxValueType& flag = FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    const FbxText empty;
    // Cleanup is on by default, and the empty root path makes ProcessSingleObject choose a
    // temporary folder.
    const bool yes = true;
    RootProcessPath.StaticInit(this, "RootProcessPath", text, &empty, force);
    CleanupOnDestroy.StaticInit(this, "CleanupOnDestroy", flag, &yes, force);
    AdditionalIncludePaths.StaticInit(this, "AdditionalIncludePaths", text, &empty, force);
}

void FbxProcessorShaderDependency::Teardown(bool recursive)
{
    bool cleanup = true;
    // Must run before the base Teardown, while the properties can still be read.
    if (RootProcessPath.IsValid() && CleanupOnDestroy.Get(cleanup) && cleanup) DeleteRootFolder();
    mProcessed.Clear();
    mResolver.RemoveAllFolders();
    FbxProcessor::Teardown(recursive);
}

bool FbxProcessorShaderDependency::DeleteRootFolder()
{
    FbxText root;
    if (!RootProcessPath.Get(root) || root.IsEmpty()) return false;
    // Only the folder this processor created: a folder the caller named, which existed before, stays.
    if (mCreatedRoot.IsEmpty() || std::strcmp(root.GetChars(), mCreatedRoot.GetChars()) != 0) return false;
    FbxPathTools::DeleteFolderTree(ShaderRootFolder(root).GetChars());
    mCreatedRoot.Clear();
    // Emptying the path makes a later run choose a folder again instead of relying on the deleted
    // one.
    RootProcessPath.Set(FbxText());
    return true;
}

bool FbxProcessorShaderDependency::ProcessSingleObject(FbxObject* object)
{
    // Other objects are no failure: there is nothing to do for them.
    if (object == nullptr || !object->Is(FbxBindingTable::StaticClassId())) return true;
    FbxText root;
    RootProcessPath.Get(root);
    if (root.IsEmpty()) {
        char suffix[64];
        // The object and process ids keep processors from sharing a folder: id 42 in process 1234
        // gives \"fbx.shader.temp.42.1234\" and a separator.
        std::snprintf(suffix, sizeof(suffix), "fbx.shader.temp.%d.%d\\",
                      static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(GetUniqueId()))),
                      static_cast<int>(getpid()));
        root = FbxPathTools::GetTempFolder();
        root += suffix;
        RootProcessPath.Set(root);
        // Read back because ProcessFile and RewriteIncludes take the root from the property, so
        // the folder made here must be the one it holds.
        RootProcessPath.Get(root);
    }
    if (root.IsEmpty()) return false;
    const FbxText folder = ShaderRootFolder(root);
    const bool existed = FbxPathTools::FolderExists(folder.GetChars());
    if (!existed) {
        if (!FbxPathTools::CreateFolder(folder.GetChars())) return false;
        if (mCreatedRoot.IsEmpty()) mCreatedRoot = root;
    }

    // Each table starts anew. A source used by two tables is copied twice, the second time under a
    // numbered name if the first copy is still there.
    mProcessed.Clear();
    mResolver.RemoveAllFolders();
    // On failure the table keeps its old list, while copies already made stay in the folder.
    if (!ProcessShaderFiles(object)) return false;

    auto* table = static_cast<FbxBindingTable*>(object);
    FbxText list;
    table->DescAbsoluteURL.Get(list);
    const int count = GetPathListCount(list.GetChars());
    FbxText rewritten;
    std::vector<FbxText> listed;
    for (int i = 0; i < count; ++i) {
        const FbxText entry = GetPathListEntry(list.GetChars(), i);
        const FbxText* copy = mProcessed.Find(entry.GetChars());
        if (copy == nullptr) continue;
        if (!rewritten.IsEmpty()) rewritten += "|";
        rewritten += *copy;
        listed.push_back(*copy);
    }
    // Files reached only through includes follow the listed ones: if \"a.fx|b.fx\" is listed and
    // a.fx includes c.fxh, the result names the copies of a.fx, b.fx and c.fxh, in that order.
    mProcessed.ForEach([&](const FbxText&, const FbxText& copy, const FbxText&) {
        for (const FbxText& seen : listed) {
            if (std::strcmp(seen.GetChars(), copy.GetChars()) == 0) return;
        }
        rewritten += "|";
        rewritten += copy;
    });
    table->DescAbsoluteURL.Set(rewritten);
    return true;
}

bool FbxProcessorShaderDependency::ProcessShaderFiles(FbxObject* bindingTable)
{
    if (bindingTable == nullptr || !bindingTable->Is(FbxBindingTable::StaticClassId())) return false;
    FbxText list;
    static_cast<FbxBindingTable*>(bindingTable)->DescAbsoluteURL.Get(list);
    if (list.IsEmpty()) return false;
    const int count = GetPathListCount(list.GetChars());
    bool result = true;
    for (int i = 0; i < count; ++i) {
        const FbxText entry = GetPathListEntry(list.GetChars(), i);
        // A failed file does not stop the others, but it makes the whole result false.
        if (!ProcessFile(entry.GetChars())) result = false;
    }
    return result;
}

bool FbxProcessorShaderDependency::ProcessFile(const char* path)
{
    if (path == nullptr || *path == '\0') return false;
    // Besides saving work, this ends include loops: when a includes b and b includes a, the inner
    // call for a returns here.
    if (mProcessed.Find(path) != nullptr) return true;
    if (!FbxProcessorIsRegularFile(path)) return false;
    FbxText root;
    RootProcessPath.Get(root);
    root = ShaderRootWithSeparator(root);
    const FbxText fileName = FbxPathTools::GetFileName(path, true);
    const FbxText extension = FbxPathTools::GetExtension(path);
    FbxText copy = root;
    copy += fileName;
    // Files with the same name from different folders must not overwrite each other: if light.fx
    // is taken, light.1.fx is tried, then light.2.fx, up to kMaxCopyNumber.
    for (int n = 1; FbxFileTools::Exists(copy.GetChars()); ++n) {
        if (n > kMaxCopyNumber) return false;
        FbxText numbered(n);
        numbered += ".";
        numbered += extension;
        copy = root;
        copy += FbxPathTools::ChangeExtension(fileName.GetChars(), numbered.GetChars());
    }
    // The destination is the first argument, the source the second.
    if (!FbxFileTools::Copy(copy.GetChars(), path)) return false;
    // Recorded before the includes are followed; the loop test above and the rewriting of files
    // that include this one depend on it.
    mProcessed.Insert(path, copy.GetChars());
    // The folder stays until this file is done, so nested files can also find includes next to the
    // files that include them.
    if (!mResolver.AddFolder(path, FbxPathTools::GetFolderName(path).GetChars())) return false;

    FbxIncludeList includes;
    bool result = true;
    // An include that cannot be found does not make the result false. A source above the size
    // limit also takes the other branch, and its copy stays as it is, because RewriteIncludes
    // cannot read it either.
    if (ScanIncludes(path, includes, mResolver) && !includes.empty()) {
        for (const FbxIncludeRecord& record : includes) {
            if (!ProcessFile(record.resolvedPath.GetChars())) result = false;
        }
        // If an include failed, the copy keeps its original include lines.
        if (result) RewriteIncludes(path, copy.GetChars(), includes);
    } else {
        // No include, or one that cannot be found: the plain copy stays (rewritten with nothing to replace).
        includes.clear();
        RewriteIncludes(path, copy.GetChars(), includes);
    }
    mResolver.RemoveFolder(path);
    return result;
}

bool FbxProcessorShaderDependency::ScanIncludes(const char* path, FbxIncludeList& list, const FbxXRefResolver& resolver)
{
    std::string text;
    if (path == nullptr || !ShaderReadFile(path, text)) return false;
    return ScanIncludeText(text.data(), text.size(), list, resolver);
}

bool FbxProcessorShaderDependency::ScanIncludeText(const char* text, size_t length, FbxIncludeList& list,
                                                   const FbxXRefResolver& resolver)
{
    static constexpr char kDirective[] = "#include";
    constexpr size_t kDirectiveLength = sizeof(kDirective) - 1;
    if (text == nullptr) return length == 0;
    size_t i = 0;
    // The strict comparison leaves out a directive that ends the text, since no name could follow
    // it.
    while (i + kDirectiveLength < length) {
        if (std::memcmp(text + i, kDirective, kDirectiveLength) != 0) {
            ++i;
            continue;
        }
        size_t j = i + kDirectiveLength - 1;
        while (j < length && text[j] != '<' && text[j] != '"') ++j;
        if (j >= length) {
            i += kDirectiveLength;
            continue;
        }
        const char closing = text[j] == '<' ? '>' : '"';
        size_t k = j + 1;
        while (k < length && text[k] != closing) ++k;
        if (k >= length) {
            i += kDirectiveLength;
            continue;
        }
        // For #include \"b.fxh\" at i = 0, j is 9 and k is 15: the name is the 5 characters
        // between them, the directive the 16 characters from 0 to 15, and the scan goes on at 16.
        const FbxText name(text + j + 1, static_cast<int>(k - j - 1));
        FbxText resolved;
        // A name with a NUL inside is not a file name.
        if (std::memchr(text + j + 1, '\0', k - j - 1) != nullptr
            || !resolver.FindInFolders(name.GetChars(), resolved)) {
            // Records found so far stay in the list, so a caller that gets false must not use it.
            return false;
        }
        // The directive is kept exactly as written, because ReplaceDirectives searches for that
        // text.
        list.push_back(FbxIncludeRecord{FbxText(text + i, static_cast<int>(k - i + 1)), resolved, FbxText()});
        i = k + 1;
    }
    return true;
}

std::string FbxProcessorShaderDependency::ReplaceDirectives(const char* text, size_t length, const FbxIncludeList& list,
                                                            const std::vector<FbxText>& replacements)
{
    std::string result(text != nullptr ? text : "", text != nullptr ? length : 0);
    // Directives and replacements are paired by index; a surplus in either list is ignored.
    for (size_t r = 0; r < list.size() && r < replacements.size(); ++r) {
        const char* directive = list[r].directive.GetChars();
        const size_t directiveLength = static_cast<size_t>(list[r].directive.GetLength());
        const std::string replacement(replacements[r].GetChars(), static_cast<size_t>(replacements[r].GetLength()));
        // An empty directive would match at every position and never let the loop end; an
        // identical replacement changes nothing.
        if (directiveLength == 0 || replacement == std::string(directive, directiveLength)) continue;
        size_t at = result.find(directive, 0, directiveLength);
        while (at != std::string::npos) {
            result.replace(at, directiveLength, replacement);
            // Continues behind the inserted text, so a replacement that contains the directive is
            // not replaced again.
            at = result.find(directive, at + replacement.size(), directiveLength);
        }
    }
    return result;
}

bool FbxProcessorShaderDependency::RewriteIncludes(const char* source, const char* destination,
                                                   const FbxIncludeList& list)
{
    if (source == nullptr || destination == nullptr) return false;
    FbxText root;
    RootProcessPath.Get(root);
    root = ShaderRootWithSeparator(root);
    std::vector<FbxText> replacements;
    replacements.reserve(list.size());
    for (const FbxIncludeRecord& record : list) {
        const FbxText* copy = mProcessed.Find(record.resolvedPath.GetChars());
        // Fails before either file is opened, so the destination is left as it was.
        if (copy == nullptr) return false;
        FbxText replacement("#include \"");
        // Relative to the root, because all copies lie directly in it, the including one too. An
        // include written with angle brackets comes out in quotes.
        replacement += FbxPathTools::GetRelativeFilePath(root.GetChars(), copy->GetChars());
        replacement += "\"";
        replacements.push_back(replacement);
    }
    // The source is read whole before the destination is touched, so a source that cannot be read leaves an
    // existing destination as it was.
    std::string text;
    if (!ShaderReadFile(source, text)) return false;
    return ShaderWriteFile(destination, ReplaceDirectives(text.data(), text.size(), list, replacements));
}

} // namespace Tessarine::fbx
