#include "sdk/fbx/core/FbxXliff.h"

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxFolder.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxSync.h"
#include "sdk/fbx/core/FbxTreeMap.h"
#include "sdk/fbx/core/FbxXml.h"

#include <atomic>
#include <cstring>
#include <new>

namespace Tessarine::fbx {

namespace {

struct ByteLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct NoCaseLess {
    bool operator()(const FbxText& a, const FbxText& b) const { return a.CompareNoCase(b.GetChars()) < 0; }
};

const char* const kXliffNamespace = "urn:oasis:names:tc:xliff:document:1.2";

bool IsEmpty(const char* text) { return !text || !*text; }

bool SameNoCase(const char* a, const char* b) { return FbxCompareNoCase(a, b) == 0; }

// The folder joined with a relative file name.
FbxText JoinPath(const FbxText& folder, const FbxText& name)
{
    if (folder.IsEmpty()) return name;
    const char last = folder.CharAt(folder.GetLength() - 1);
    return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

bool FileExists(const char* path)
{
    Platform::FileInfo info;
    return path && Platform::GetFileInfo(path, info) && !info.isFolder;
}

// The text of an element's first child when that child is a text node.
const char* FirstText(xmlNodePtr node)
{
    xmlNodePtr child = node->children;
    if (!child || child->type != XML_TEXT_NODE || !child->content) return nullptr;
    return reinterpret_cast<const char*>(child->content);
}

} // namespace

// ---------------------------------------------------------------------------
// FbxXliffLanguage

struct FbxXliffLanguage::Data {
    struct Entry {
        const char* id = nullptr; // the table's interned strings; null for empty
        const char* source = nullptr;
        const char* target = nullptr;
    };

    FbxText code;
    FbxTreeMap<const char*, Entry, ByteLess> entries;
    FbxTreeMap<const char*, FbxTreeMapNoValue, ByteLess> strings;

    ~Data()
    {
        entries.Clear();
        for (auto* node = strings.GetFirst(); node; node = strings.GetNext(node)) {
            MemRelease(const_cast<char*>(node->key));
        }
        strings.Clear();
    }

    // The table's copy of the text.
    const char* Intern(const char* text)
    {
        if (auto* node = strings.Find(text)) return node->key;
        const char* copy = MemDuplicateChars(text);
        strings.Insert(copy);
        return copy;
    }
};

// What the walk over one file carries from element to element.
struct XliffParseContext {
    FbxXliffLanguage* table = nullptr;
    FbxText id;
    FbxText source;
};

FbxXliffLanguage* FbxXliffLanguage::Create(const char* code)
{
    auto* table = ::new (MemAllocate(sizeof(FbxXliffLanguage))) FbxXliffLanguage();
    table->mData = ::new (MemAllocate(sizeof(Data))) Data();
    table->mData->code = code;
    return table;
}

void FbxXliffLanguage::Destroy(FbxXliffLanguage* table)
{
    if (!table) return;
    table->mData->~Data();
    MemRelease(table->mData);
    table->~FbxXliffLanguage();
    MemRelease(table);
}

FbxXliffLanguage* FbxXliffLanguage::Load(const char* code, const char* path)
{
    FbxXliffLanguage* table = Create(code);
    if (!ReadXliff(table, path)) {
        Destroy(table);
        return nullptr;
    }
    return table;
}

bool FbxXliffLanguage::ReadXliff(FbxXliffLanguage* table, const char* path)
{
    if (!table || !FileExists(path)) return false;
    xmlDocPtr document = FbxXmlReadFileDocument(path, XML_PARSE_NOERROR | XML_PARSE_NOWARNING, nullptr);
    if (!document) return false;
    if (xmlNodePtr root = xmlDocGetRootElement(document)) {
        XliffParseContext context;
        context.table = table;
        FbxXmlWalk(root, ParseNode, &context);
    }
    xmlFreeDoc(document);
    return true;
}

bool FbxXliffLanguage::ParseNode(xmlNodePtr node, void* contextPointer)
{
    auto& context = *static_cast<XliffParseContext*>(contextPointer);
    if (!node || node->type != XML_ELEMENT_NODE || !context.table) return true;
    const FbxText& code = context.table->mData->code;
    if (FbxXmlNameIs(node, "file")) {
        FbxText language;
        if (!FbxXmlHasAttribute(node, "source-language")) return false;
        FbxXmlGetAttributeText(language, node, "source-language", nullptr);
        if (language != "en") return false;
        FbxXmlGetAttributeText(language, node, "target-language", nullptr);
        return language.IsEmpty() || language == code;
    }
    if (FbxXmlNameIs(node, "trans-unit")) {
        // Id and source belong to their unit: a unit without a source must
        // not take the previous unit's.
        FbxXmlGetAttributeText(context.id, node, "id", nullptr);
        context.source.Clear();
        return true;
    }
    if (FbxXmlNameIs(node, "source")) {
        FbxText language;
        FbxXmlGetAttributeText(language, node, "xml:lang", nullptr);
        if (!language.IsEmpty() && language != "en") {
            context.source.Clear();
        } else if (const char* text = FirstText(node)) {
            context.source = text;
        }
        return true;
    }
    if (FbxXmlNameIs(node, "target")) {
        if (context.id.IsEmpty() && context.source.IsEmpty()) return true;
        FbxText language;
        FbxXmlGetAttributeText(language, node, "xml:lang", nullptr);
        const char* text = FirstText(node);
        if ((language.IsEmpty() || language == code) && text) {
            context.table->AddEntry(context.id.GetChars(), context.source.GetChars(), text);
        }
        return true;
    }
    return true;
}

bool FbxXliffLanguage::WriteXliff(const FbxXliffLanguage* table, const char* path)
{
    if (!table || IsEmpty(path)) return false;
    FbxXmlWriter writer;
    writer.BeginElement("xliff");
    writer.SetAttribute("version", "1.2");
    writer.SetAttribute("xmlns", kXliffNamespace);
    writer.BeginElement("file");
    writer.SetAttribute("source-language", "en");
    writer.SetAttribute("target-language", table->GetCode());
    writer.SetAttribute("datatype", "FBX");
    writer.BeginElement("body");
    const auto& entries = table->mData->entries;
    for (auto* node = entries.GetFirst(); node && writer.IsOk(); node = entries.GetNext(node)) {
        const Data::Entry& entry = node->value;
        writer.BeginElement("trans-unit");
        if (!IsEmpty(entry.id)) writer.SetAttribute("id", entry.id);
        if (!IsEmpty(entry.source)) writer.AddTextElement("source", entry.source);
        writer.AddTextElement("target", entry.target);
        writer.EndElement();
    }
    writer.EndElement();
    writer.EndElement();
    writer.EndElement();
    return writer.Save(path);
}

const char* FbxXliffLanguage::GetCode() const { return mData->code.GetChars(); }

bool FbxXliffLanguage::AddEntry(const char* id, const char* source, const char* target)
{
    if (!target) return false;
    Data& data = *mData;
    const char* key = nullptr;
    Data::Entry entry;
    if (!IsEmpty(id)) {
        key = data.Intern(id);
        entry.id = key;
        entry.source = IsEmpty(source) ? nullptr : data.Intern(source);
    } else if (!IsEmpty(source)) {
        key = data.Intern(source);
        entry.id = key;
        entry.source = key;
    } else {
        return true;
    }
    entry.target = data.Intern(target);
    data.entries.Insert(key).first->value = entry;
    return true;
}

bool FbxXliffLanguage::GetEntry(int index, FbxText* outId, FbxText* outSource, FbxText* outTarget) const
{
    const auto& entries = mData->entries;
    if (index < 0 || index >= entries.GetCount()) return false;
    auto* node = entries.GetFirst();
    for (int i = 0; i < index; ++i) node = entries.GetNext(node);
    if (outId) *outId = node->value.id;
    if (outSource) *outSource = node->value.source;
    if (outTarget) *outTarget = node->value.target;
    return true;
}

const char* FbxXliffLanguage::GetText(const char* key, const char* defaultText) const
{
    if (!IsEmpty(key)) {
        if (auto* node = mData->entries.Find(key); node && node->value.target) return node->value.target;
    }
    return defaultText ? defaultText : key;
}

bool FbxXliffLanguage::HasText(const char* key) const
{
    if (IsEmpty(key)) return false;
    auto* node = mData->entries.Find(key);
    return node && node->value.target;
}

// ---------------------------------------------------------------------------
// FbxXliffLocalization

struct FbxXliffLocalization::Block {
    FbxCriticalSection lock;
    FbxText folder;
    FbxText baseName;
    FbxText extension = "xlf";
    std::atomic<bool> scanned{false};
    FbxTreeMap<FbxText, FbxXliffLanguage*, NoCaseLess> languages;
    FbxXliffLanguage* current = nullptr;

    // The file of a language.
    FbxText PathOf(const FbxText& code) const { return JoinPath(folder, baseName + "-" + code + "." + extension); }

    void DropTables()
    {
        for (auto* node = languages.GetFirst(); node; node = languages.GetNext(node)) {
            FbxXliffLanguage::Destroy(node->value);
        }
        languages.Clear();
        current = nullptr;
    }
};

namespace {

// Holds the handle's lock for a scope.
class BlockLock {
public:
    explicit BlockLock(FbxCriticalSection& lock) : mLock(lock) { mLock.Lock(); }
    ~BlockLock() { mLock.Unlock(); }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;

private:
    FbxCriticalSection& mLock;
};

} // namespace

FbxXliffLocalization::FbxXliffLocalization() : mBlock(::new (MemAllocate(sizeof(Block))) Block()) {}

FbxXliffLocalization::~FbxXliffLocalization()
{
    mBlock->DropTables();
    mBlock->~Block();
    MemRelease(mBlock);
}

FbxText FbxXliffLocalization::GetFolder() const
{
    BlockLock hold(mBlock->lock);
    return mBlock->folder;
}

void FbxXliffLocalization::SetFolder(const char* folder)
{
    if (IsEmpty(folder)) return;
    BlockLock hold(mBlock->lock);
    mBlock->folder = folder;
}

FbxText FbxXliffLocalization::GetBaseName() const
{
    BlockLock hold(mBlock->lock);
    return mBlock->baseName;
}

void FbxXliffLocalization::SetBaseName(const char* baseName)
{
    if (IsEmpty(baseName)) return;
    BlockLock hold(mBlock->lock);
    mBlock->baseName = baseName;
}

void FbxXliffLocalization::ScanFolder()
{
    Block& b = *mBlock;
    if (b.scanned) return;
    BlockLock hold(b.lock);
    if (b.scanned) return;
    if (b.languages.GetCount() <= 1 && !b.baseName.IsEmpty()) {
        FbxFolder folder;
        const int baseLength = b.baseName.GetLength();
        const int extensionLength = b.extension.GetLength();
        bool more = folder.Open(b.folder.IsEmpty() ? "./" : b.folder.GetChars());
        for (; more; more = folder.Next()) {
            FbxText name;
            folder.GetName(name);
            if (name.Left(baseLength).CompareNoCase(b.baseName.GetChars()) != 0) continue;
            if (b.extension != folder.GetExtension()) continue;
            // <base><one character><code>.<extension>: a name without room
            // for a code (such as <base>.<extension>) is not a language file.
            const int codeLength = name.GetLength() - extensionLength - baseLength - 2;
            if (codeLength < 1) continue;
            b.languages.Insert(name.Mid(baseLength + 1, codeLength), nullptr);
        }
    }
    b.scanned = true;
    if (!b.current) b.current = GetLanguage("en");
}

int FbxXliffLocalization::GetLanguageCount()
{
    ScanFolder();
    BlockLock hold(mBlock->lock);
    return mBlock->languages.GetCount();
}

void FbxXliffLocalization::GetLanguageCode(FbxText& out, int index)
{
    ScanFolder();
    BlockLock hold(mBlock->lock);
    auto& languages = mBlock->languages;
    out.Clear();
    if (index < 0 || index >= languages.GetCount()) return;
    auto* node = languages.GetFirst();
    for (int i = 0; i < index; ++i) node = languages.GetNext(node);
    out = node->key;
}

FbxXliffLanguage* FbxXliffLocalization::GetLanguage(const char* code)
{
    if (IsEmpty(code)) return nullptr;
    ScanFolder();
    Block& b = *mBlock;
    BlockLock hold(b.lock);
    const FbxText key(code);
    if (auto* node = b.languages.Find(key)) {
        if (!node->value) node->value = FbxXliffLanguage::Load(node->key.GetChars(), b.PathOf(node->key).GetChars());
        return node->value;
    }
    FbxXliffLanguage* table = FbxXliffLanguage::Load(code, b.PathOf(key).GetChars());
    if (table) b.languages.Insert(key, table);
    return table;
}

FbxXliffLanguage* FbxXliffLocalization::GetCurrentLanguage()
{
    ScanFolder();
    BlockLock hold(mBlock->lock);
    return mBlock->current;
}

bool FbxXliffLocalization::SetCurrentLanguage(const char* code)
{
    ScanFolder();
    BlockLock hold(mBlock->lock);
    if (mBlock->current && SameNoCase(mBlock->current->GetCode(), code ? code : "")) return true;
    FbxXliffLanguage* table = GetLanguage(code);
    if (!table) return false;
    mBlock->current = table;
    return true;
}

void FbxXliffLocalization::Forget()
{
    BlockLock hold(mBlock->lock);
    mBlock->DropTables();
    mBlock->scanned = false;
}

} // namespace Tessarine::fbx
