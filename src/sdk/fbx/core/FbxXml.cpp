/*
 * Parses XML from engine files or memory into libxml2 trees, reads typed attributes from them,
 * walks them, and builds new documents to save. File and memory reads meet in ParseBytes, which
 * starts the parser and filters the options, and RootOf then turns a document into its root
 * element, through which the caller later frees the whole tree. The attribute getters share
 * AttributeText and differ only in how they convert the joined text. The writer keeps a stack of
 * open elements and a failure flag that its operations test first. Reads and writers share one
 * process-wide parser flag, so a release must come after the last tree and writer are gone.
 */
#include "sdk/fbx/core/FbxXml.h"

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxText.h"

#include <libxml/chvalid.h>
#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/xmlstring.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Set by the first read or writer and cleared by FbxXmlReleaseGlobalState, so a later read starts
// the parser again.
std::atomic<bool> gParserInitialised{false};

void InitialiseParser()
{
    if (!gParserInitialised.exchange(true)) xmlInitParser();
}

const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const char* Chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// Callers of the root-returning reads hold nothing but the node, so a document without a root
// could never be freed by them; it is freed here and null is returned.
xmlNodePtr RootOf(xmlDocPtr document)
{
    if (!document) return nullptr;
    xmlNodePtr root = xmlDocGetRootElement(document);
    if (!root) xmlFreeDoc(document);
    return root;
}

// The whole file, or false (missing, unreadable, or too big for libxml2).
bool ReadWholeFile(const char* path, std::vector<char>& bytes)
{
    const int handle = Platform::OpenFile(path, true);
    if (handle < 0) return false;
    const uint64_t size = Platform::GetFileSize(handle);
    // libxml2's memory parser takes the length as an int, so the size is checked before the buffer
    // is made and before the later cast to int. A read shorter than the reported size also counts
    // as a failure.
    bool ok = size <= uint64_t(INT_MAX);
    if (ok) {
        bytes.resize(size_t(size));
        ok = Platform::ReadFile(handle, bytes.data(), size) == size;
    }
    Platform::CloseFile(handle);
    return ok;
}

xmlDocPtr ParseBytes(const char* bytes, int size, const char* url, int options, xmlParserCtxtPtr context)
{
    InitialiseParser();
    // Filtering here, at the one point both kinds of read pass through, means no caller can skip
    // it. A null context makes libxml2 use a temporary one; a given context stays the caller's.
    options = FbxXmlSafeOptions(options);
    return context ? xmlCtxtReadMemory(context, bytes, size, url, nullptr, options)
                   : xmlReadMemory(bytes, size, url, nullptr, options);
}

// Only "xml:" has a fixed namespace; any other prefix is matched by name.
bool AttributeMatches(xmlAttrPtr attribute, const char* name)
{
    const char* colon = std::strchr(name, ':');
    // libxml2 keeps the local name and the prefix apart, so a plain "lang" also matches xml:lang.
    // For "xml:lang" the colon is at 3: the prefix must be exactly the 3 characters "xml" and the
    // local name "lang".
    if (!colon) return xmlStrEqual(attribute->name, Xml(name));
    if (!attribute->ns || !attribute->ns->prefix) return false;
    const size_t prefixLength = size_t(colon - name);
    return xmlStrlen(attribute->ns->prefix) == int(prefixLength)
           && std::strncmp(Chars(attribute->ns->prefix), name, prefixLength) == 0
           && xmlStrEqual(attribute->name, Xml(colon + 1));
}

xmlAttrPtr FindAttribute(xmlNodePtr node, const char* name)
{
    if (!node || !name || node->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        if (AttributeMatches(attribute, name)) return attribute;
    }
    return nullptr;
}

// The attribute's text nodes joined; entity references are left out, never
// expanded.
bool AttributeText(xmlNodePtr node, const char* name, std::string& out)
{
    // The output is cleared only once the attribute is found; an attribute that is present but
    // empty gives true and an empty text. A value a&x;b, with x declared in the document, reads as
    // "ab".
    xmlAttrPtr attribute = FindAttribute(node, name);
    if (!attribute) return false;
    out.clear();
    for (xmlNodePtr child = attribute->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE && child->content) out += Chars(child->content);
    }
    return true;
}

bool XmlSameNoCase(const char* a, const char* b) { return FbxCompareNoCase(a, b) == 0; }

// Well-formed UTF-8 made only of characters an XML 1.0 document can hold.
bool IsXmlText(const char* text)
{
    const auto* p = Xml(text);
    int left = xmlStrlen(p);
    while (left > 0) {
        // The length goes in as the bytes left and comes back as the bytes the character used, so
        // a sequence cut off at the end is refused instead of read past. A control character such
        // as U+0001 decodes well but fails the character test.
        int length = left;
        const int c = xmlGetUTF8Char(p, &length);
        if (c < 0 || length <= 0 || !xmlIsCharQ(c)) return false;
        p += length;
        left -= length;
    }
    return true;
}

} // namespace

int FbxXmlSafeOptions(int options)
{
    // Without NOENT the parser leaves entity references as nodes, which AttributeText and
    // FbxXmlWalk count on to pass over them. NONET is added after the mask, so it is set whatever
    // came in.
    options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_XINCLUDE
                 | XML_PARSE_HUGE | XML_PARSE_SAX1);
    return options | XML_PARSE_NONET;
}

xmlDocPtr FbxXmlReadFileDocument(const char* path, int options, xmlParserCtxtPtr context)
{
    std::vector<char> bytes;
    if (!path || !ReadWholeFile(path, bytes)) return nullptr;
    // The buffer may go at return because the tree keeps its own copies; the path is passed only
    // as the document's URL.
    return ParseBytes(bytes.data(), int(bytes.size()), path, options, context);
}

xmlNodePtr FbxXmlReadFile(const char* path, int options, xmlParserCtxtPtr context)
{
    xmlNodePtr root = RootOf(FbxXmlReadFileDocument(path, options, context));
    if (!root) {
        std::fputs("Error: ", stdout);
        std::printf("Cannot read file %s", path ? path : "(null)");
        std::fputs("\n", stdout);
    }
    return root;
}

xmlNodePtr FbxXmlReadMemory(const char* text, int options, xmlParserCtxtPtr context)
{
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    if (length > size_t(INT_MAX)) return nullptr;
    return RootOf(ParseBytes(text, int(length), nullptr, options, context));
}

void FbxXmlFreeDocumentOf(xmlNodePtr node)
{
    if (node && node->doc) xmlFreeDoc(node->doc);
}

void FbxXmlFreeDocument(xmlDocPtr document)
{
    if (document) xmlFreeDoc(document);
}

bool FbxXmlWalk(xmlNodePtr node, FbxXmlWalkCallback callback, void* user)
{
    if (!node || !callback) return false;
    // Pre-order walk without recursion: down into the children when the
    // callback agrees, else on to the next sibling, climbing back up to the
    // starting node.
    const xmlNodePtr start = node;
    bool result = false;
    xmlNodePtr current = node;
    while (current) {
        // The links are read after the callback returns, so the callback must not free or unlink
        // the node it is given.
        result = callback(current, user);
        // An entity reference's children are the entity's own nodes, shared
        // by every reference: never walked, so entities are not expanded.
        if (result && current->children && current->type != XML_ENTITY_REF_NODE) {
            current = current->children;
            continue;
        }
        while (current && current != start && !current->next) current = current->parent;
        // Back at the starting node the walk ends, so its own siblings are not visited. For
        // a(b(c), d) started at a, the order is a, b, c, d: c climbs to b, whose next is d, and d
        // climbs to a.
        current = (!current || current == start) ? nullptr : current->next;
    }
    return result;
}

bool FbxXmlNameIs(xmlNodePtr node, const char* name)
{
    return node && name && node->name && xmlStrEqual(node->name, Xml(name));
}

xmlNodePtr FbxXmlFindChild(xmlNodePtr node, const char* name)
{
    if (!node) return nullptr;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && FbxXmlNameIs(child, name)) return child;
    }
    return nullptr;
}

xmlNodePtr FbxXmlFindSelfOrChild(xmlNodePtr node, const char* name)
{
    if (node && node->type == XML_ELEMENT_NODE && FbxXmlNameIs(node, name)) return node;
    return FbxXmlFindChild(node, name);
}

bool FbxXmlHasAttribute(xmlNodePtr node, const char* name) { return FindAttribute(node, name) != nullptr; }

void FbxXmlGetAttributeText(FbxText& out, xmlNodePtr node, const char* name, const char* defaultText)
{
    std::string text;
    if (AttributeText(node, name, text)) {
        out = text.c_str();
    } else {
        out = defaultText ? defaultText : "";
    }
}

float FbxXmlGetAttributeFloat(xmlNodePtr node, const char* name, float defaultValue)
{
    std::string text;
    if (!AttributeText(node, name, text)) return defaultValue;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // No digits consumed means no number: "12.5cm" gives 12.5, "cm" gives the default.
    return end == text.c_str() ? defaultValue : value;
}

int FbxXmlGetAttributeInt(xmlNodePtr node, const char* name, int defaultValue)
{
    std::string text;
    if (!AttributeText(node, name, text)) return defaultValue;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good value. "3000000000" fits a long long yet exceeds INT_MAX, so it gives the default.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) return defaultValue;
    return int(value);
}

bool FbxXmlGetAttributeBool(xmlNodePtr node, const char* name, bool defaultValue)
{
    std::string text;
    if (!AttributeText(node, name, text)) return defaultValue;
    for (const char* yes : {"true", "on", "yes", "enabled"}) {
        if (XmlSameNoCase(text.c_str(), yes)) return true;
    }
    for (const char* no : {"false", "off", "no", "disabled"}) {
        if (XmlSameNoCase(text.c_str(), no)) return false;
    }
    return defaultValue;
}

bool FbxXmlSetAttribute(xmlNodePtr node, const char* name, const char* value)
{
    if (!node || !name || !*name || !value || !IsXmlText(value)) return false;
    // xmlSetProp takes the raw value, which is escaped when the document is saved, and replaces an
    // attribute that already has the name.
    return xmlSetProp(node, Xml(name), Xml(value)) != nullptr;
}

void FbxXmlPrintError(const char* format, ...)
{
    std::fputs("Error: ", stdout);
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format ? format : "", arguments);
    va_end(arguments);
    std::fputs("\n", stdout);
}

void FbxXmlReleaseGlobalState()
{
    // The exchange lets one caller clean up; a repeated call, or one before any use, does nothing.
    if (gParserInitialised.exchange(false)) xmlCleanupParser();
}

bool FbxXmlHoldsGlobalState() { return gParserInitialised.load(); }

// ---------------------------------------------------------------------------
// FbxXmlWriter

struct FbxXmlWriter::State {
    xmlDocPtr document = nullptr;
    xmlNodePtr root = nullptr;
    // The innermost element is last. The nodes belong to the document, and the root is in here
    // only if it was opened with BeginElement.
    std::vector<xmlNodePtr> open;
    bool ok = false;

    bool Fail()
    {
        ok = false;
        return false;
    }
};

FbxXmlWriter::FbxXmlWriter() : mState(::new (MemAllocate(sizeof(State))) State())
{
    InitialiseParser();
    mState->document = xmlNewDoc(Xml("1.0"));
    mState->ok = mState->document != nullptr;
}

FbxXmlWriter::~FbxXmlWriter()
{
    if (mState->document) xmlFreeDoc(mState->document);
    // The state was built by placement new in memory from MemAllocate, so it is destroyed by hand
    // and given back with MemRelease, not deleted. Nodes handed out by CreateElement or taken by
    // SetRoot died with the document above.
    mState->~State();
    MemRelease(mState);
}

bool FbxXmlWriter::IsOk() const { return mState->ok; }

bool FbxXmlWriter::CreateElement(const char* name, const char* text, xmlNodePtr* outNode)
{
    State& s = *mState;
    if (outNode) *outNode = nullptr;
    if (!s.ok) return false;
    if (!name || !*name || (text && !IsXmlText(text))) return s.Fail();
    // xmlNewDocNode reads its content as markup, so a raw "A & B" would be taken for a broken
    // entity reference. Escaped to "A &amp; B", it becomes the text "A & B" again. The node copies
    // it, so the buffer is freed right after.
    xmlChar* escaped = text ? xmlEncodeEntitiesReentrant(s.document, Xml(text)) : nullptr;
    if (text && !escaped) return s.Fail();
    xmlNodePtr element = xmlNewDocNode(s.document, nullptr, Xml(name), escaped);
    if (escaped) xmlFree(escaped);
    if (!element) return s.Fail();
    if (!s.root) {
        xmlDocSetRootElement(s.document, element);
        s.root = element;
    }
    xmlNodePtr parent = s.open.empty() ? s.root : s.open.back();
    // A new root is its own parent here and must not be added to itself. An element that could not
    // be added is not owned by the document yet, so it is freed here.
    if (parent && parent != element && !xmlAddChild(parent, element)) {
        xmlFreeNode(element);
        return s.Fail();
    }
    if (outNode) *outNode = element;
    return true;
}

bool FbxXmlWriter::BeginElement(const char* name)
{
    xmlNodePtr element = nullptr;
    if (!CreateElement(name, nullptr, &element)) return false;
    mState->open.push_back(element);
    return true;
}

bool FbxXmlWriter::EndElement()
{
    State& s = *mState;
    if (!s.ok) return false;
    if (s.open.empty()) return s.Fail();
    s.open.pop_back();
    return true;
}

bool FbxXmlWriter::AddTextElement(const char* name, const char* text) { return CreateElement(name, text); }

bool FbxXmlWriter::AddText(const char* text)
{
    State& s = *mState;
    if (!s.ok) return false;
    if (s.open.empty() || !text || !IsXmlText(text)) return s.Fail();
    // Unlike xmlNewDocNode, this takes the text literally, so it must not be escaped first.
    xmlNodePtr node = xmlNewDocText(s.document, Xml(text));
    if (!node) return s.Fail();
    // When the last child is already a text node, xmlAddChild appends to it and frees the new
    // node, so the node must not be used after this call.
    if (!xmlAddChild(s.open.back(), node)) {
        xmlFreeNode(node);
        return s.Fail();
    }
    return true;
}

bool FbxXmlWriter::SetAttribute(const char* name, const char* value)
{
    State& s = *mState;
    if (!s.ok) return false;
    if (s.open.empty() || !FbxXmlSetAttribute(s.open.back(), name, value)) return s.Fail();
    return true;
}

bool FbxXmlWriter::SetRoot(xmlNodePtr node)
{
    State& s = *mState;
    if (!s.ok) return false;
    // True does not mean the node was taken: with a root already set it is left alone and stays
    // the caller's. A root set here is not open, so new elements go under it but AddText and
    // SetAttribute still fail.
    if (!s.root && node) {
        xmlDocSetRootElement(s.document, node);
        s.root = node;
    }
    return true;
}

bool FbxXmlWriter::Save(const char* path)
{
    State& s = *mState;
    // Elements still open do not matter, since each was attached when it was made. A failed save
    // leaves the ok flag as it was, so another path can be tried.
    if (!s.ok || !s.root || !path || !*path) return false;
    xmlChar* bytes = nullptr;
    int size = 0;
    // Indentation is a libxml2 global, so the previous value is put back for its other users.
    const int indent = xmlIndentTreeOutput;
    xmlIndentTreeOutput = 1;
    xmlDocDumpFormatMemoryEnc(s.document, &bytes, &size, "utf-8", 1);
    xmlIndentTreeOutput = indent;
    bool written = false;
    // The file is created only once the whole document is in memory, so a failed dump does not
    // touch the path.
    if (bytes && size > 0) {
        const int handle = Platform::CreateFile(path, true);
        if (handle >= 0) {
            written = Platform::WriteFile(handle, bytes, uint64_t(size)) == uint64_t(size);
            Platform::CloseFile(handle);
        }
    }
    if (bytes) xmlFree(bytes);
    return written;
}

} // namespace Tessarine::fbx
