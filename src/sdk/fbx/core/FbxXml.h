#pragma once
// XML over libxml2: reading documents and typed attributes, walking element
// trees and building documents.
//
// Every document is read with the network closed (XML_PARSE_NONET) and
// without entity substitution, DTD loading, DTD default attributes,
// XInclude or the "huge" limits, whatever options the caller passes: an
// entity stays an entity reference node and is never expanded, neither by
// the parser nor by the attribute getters here (they read an attribute's
// text nodes only). Files are read and written through the platform's file
// layer (engine paths), never through libxml2's URL handling.

#include "sdk/fbx/core/FbxText.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace Tessarine::fbx {

// The caller's parser options with the unsafe ones removed and NONET added.
int FbxXmlSafeOptions(int options);

// The root element of the file, or null. On failure prints "Error: Cannot
// read file <path>" and a line feed to the standard output. With a context
// the document is read through it. Free with FbxXmlFreeDocumentOf.
xmlNodePtr FbxXmlReadFile(const char* path, int options, xmlParserCtxtPtr context);
// The same without the message: the document (with or without a root), or null.
xmlDocPtr FbxXmlReadFileDocument(const char* path, int options, xmlParserCtxtPtr context);
// The root element of a NUL-terminated document text, or null (no message).
xmlNodePtr FbxXmlReadMemory(const char* text, int options, xmlParserCtxtPtr context);
// Frees the document a node belongs to; nothing for null.
void FbxXmlFreeDocumentOf(xmlNodePtr node);
void FbxXmlFreeDocument(xmlDocPtr document);

// Calls callback(node, user) for the node and, in document order, for every
// node below it; when the callback answers false for a node, that node's
// children are skipped (its following siblings are still visited). The
// result is the last callback result (false for a null node).
using FbxXmlWalkCallback = bool (*)(xmlNodePtr node, void* user);
bool FbxXmlWalk(xmlNodePtr node, FbxXmlWalkCallback callback, void* user);

// The first child element with the name, or null.
xmlNodePtr FbxXmlFindChild(xmlNodePtr node, const char* name);
// The node itself when it is an element with the name, else FbxXmlFindChild.
xmlNodePtr FbxXmlFindSelfOrChild(xmlNodePtr node, const char* name);
bool FbxXmlNameIs(xmlNodePtr node, const char* name);

// Attributes. A name "prefix:local" names the attribute in that prefix's
// namespace ("xml:lang"); a plain name matches an attribute of that local
// name in any namespace.
bool FbxXmlHasAttribute(xmlNodePtr node, const char* name);
// The attribute's text, else the default (the empty text for null).
void FbxXmlGetAttributeText(FbxText& out, xmlNodePtr node, const char* name, const char* defaultText);
// A number at the start of the text (after white space), else the default.
// An integer outside 32 bits gives the default.
float FbxXmlGetAttributeFloat(xmlNodePtr node, const char* name, float defaultValue);
int FbxXmlGetAttributeInt(xmlNodePtr node, const char* name, int defaultValue);
// "true", "on", "yes", "enabled" and "false", "off", "no", "disabled" in any
// letter case; any other text, or no attribute, gives the default.
bool FbxXmlGetAttributeBool(xmlNodePtr node, const char* name, bool defaultValue);
// True when the attribute was set.
bool FbxXmlSetAttribute(xmlNodePtr node, const char* name, const char* value);

// "Error: ", the formatted text and a line feed to the standard output.
void FbxXmlPrintError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Releases libxml2's global parser state (xmlCleanupParser) when the library
// initialised it; the last FBX manager to go calls it. Nothing may use
// libxml2 in this process afterwards until a new read initialises it again.
void FbxXmlReleaseGlobalState();
// True while the library holds libxml2's global parser state.
bool FbxXmlHoldsGlobalState();

// Builds one document. The first failure clears the ok flag, after which
// every operation does nothing and answers false, so a caller checks once,
// at Save.
class FbxXmlWriter {
public:
    FbxXmlWriter();
    ~FbxXmlWriter();

    FbxXmlWriter(const FbxXmlWriter&) = delete;
    FbxXmlWriter& operator=(const FbxXmlWriter&) = delete;

    // An element with an optional text, added to the innermost open element
    // (else to the root); the first element made becomes the root. Texts
    // that are not well-formed UTF-8 or hold characters XML cannot carry
    // fail.
    bool CreateElement(const char* name, const char* text, xmlNodePtr* outNode = nullptr);
    // CreateElement and open it.
    bool BeginElement(const char* name);
    // Closes the innermost open element; fails with none open.
    bool EndElement();
    bool AddTextElement(const char* name, const char* text);
    // A text node in the innermost open element; fails with none open.
    bool AddText(const char* text);
    // On the innermost open element; fails with none open.
    bool SetAttribute(const char* name, const char* value);
    // Makes the node the root when there is none yet.
    bool SetRoot(xmlNodePtr node);
    // Writes the document in UTF-8, indented. False when not ok, without a
    // root, or when nothing could be written.
    bool Save(const char* path);
    bool IsOk() const;

private:
    struct State;
    State* mState;
};

} // namespace Tessarine::fbx
