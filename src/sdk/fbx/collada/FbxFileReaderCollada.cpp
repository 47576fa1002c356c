// The COLLADA reader's frame: opening and parsing, the passes of a read, the element index and messages.
#include "sdk/fbx/collada/FbxFileReaderCollada.h"

#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/collada/FbxColladaFormats.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxAxisConvention.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Tessarine::fbx {

namespace {

constexpr const char* kParseFailed = "Unable to parse xml/dae file";
// The notification entry the reader's errors and warnings are posted to.
constexpr int32_t kColladaNotificationEntry = FbxUserNotification::eFileIONotify;

// What the parse guard saw: a document declaring entities or nesting too deep is refused whole.
struct ParseGuard {
    // Either flag makes ParseDocument discard the result, whatever libxml2 returned.
    bool entityDeclared = false;
    bool tooDeep = false;
    // The line where the guard stopped the parse.
    long line = 0;
    // libxml2's first complaint (the later ones follow from it): its line and "column C: message".
    long firstErrorLine = 0;
    std::string firstError;
};

void GuardError(void* context, xmlErrorPtr error)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    ParseGuard* guard = parser ? static_cast<ParseGuard*>(parser->_private) : nullptr;
    // Keeps the first complaint and passes over mere warnings. The guard is reached through the
    // parser's _private pointer, which ParseDocument sets before the parse.
    if (!guard || !error || !guard->firstError.empty() || error->level < XML_ERR_ERROR) return;
    // libxml2 ends its messages with a line feed; it is trimmed because the text becomes part of a
    // one-line reason.
    std::string text = error->message ? error->message : "not well-formed";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    guard->firstErrorLine = error->line;
    guard->firstError = "column " + std::to_string(error->int2) + ": " + text;
}

ParseGuard* GuardOf(void* context)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    return parser ? static_cast<ParseGuard*>(parser->_private) : nullptr;
}

void RefuseEntity(void* context)
{
    if (ParseGuard* guard = GuardOf(context)) {
        guard->entityDeclared = true;
        guard->line = xmlSAX2GetLineNumber(context);
    }
    // Stopping at the declaration means no entity is ever expanded. The flag and the line are
    // recorded first, since ParseDocument takes its reason for the refusal from them.
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void GuardEntityDecl(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    RefuseEntity(context);
}

void GuardUnparsedEntityDecl(void* context, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
{
    RefuseEntity(context);
}

void GuardStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                       int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                       const xmlChar** attributes)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    // nameNr counts the open ancestors of the element starting here.
    if (parser->nameNr >= kColladaMaxDepth) {
        if (ParseGuard* guard = GuardOf(context)) {
            guard->tooDeep = true;
            guard->line = xmlSAX2GetLineNumber(context);
        }
        xmlStopParser(parser);
        return;
    }
    // This handler replaces libxml2's own, so it has to pass the element on: the default handler
    // is what builds the tree.
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                          defaultedCount, attributes);
}

// The part of a document in memory the parser has not read yet.
struct MemoryChunks {
    // Points into the caller's bytes, which have to stay in place until the parse has ended.
    const char* next;
    size_t left;
};

int ReadChunk(void* context, char* buffer, int length)
{
    auto* chunks = static_cast<MemoryChunks*>(context);
    // A length of zero or less takes nothing, and no more is taken than is left. Once the bytes
    // are used up the answer is 0, which libxml2 reads as the end of the input.
    const size_t taken = std::min(chunks->left, length > 0 ? size_t(length) : size_t(0));
    std::memcpy(buffer, chunks->next, taken);
    chunks->next += taken;
    chunks->left -= taken;
    return int(taken);
}

// The first blank-delimited token of the element's text (empty when none).
FbxText FirstToken(xmlNodePtr element)
{
    FbxText token;
    ColladaDom::ReadElementToken(element, token);
    return token;
}

} // namespace

FbxFileReaderCollada::FbxFileReaderCollada(FbxManager& manager, int readerId, FbxErrorState* status)
    : FbxFileReader(manager, readerId, status)
{
}

FbxFileReaderCollada::~FbxFileReaderCollada()
{
    // The test keeps CloseFile from setting an error on a reader with nothing open. CloseFile does
    // not release the parsed tree, so FreeDocument follows.
    if (HasOpenFile()) CloseFile();
    FreeDocument();
    // The list holds plain pointers to the take records made in ReadAnimationClips; this reader
    // owns them.
    for (int32_t i = 0; i < mTakeList.GetCount(); ++i) delete mTakeList[i];
    mTakeList.Resize(0);
}

// ---- opening ----

bool FbxFileReaderCollada::OpenFile(const char* path)
{
    if (HasOpenFile()) CloseFile();
    auto file = std::make_unique<FbxFileAccess>();
    if (!path || !file->OpenPath(path, FbxFileAccess::ModeRead, true)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    // The member is set after the open has succeeded, so a failed open leaves no half-open file
    // behind for HasOpenFile to find.
    mFile = std::move(file);
    mFileName = path;
    // The whole file into memory: libxml2 parses it there, and engine paths are opened by the file layer.
    const int64_t size = mFile->GetSize();
    // Tested before the allocation below, so an oversized file is refused without taking the
    // memory for it.
    if (size < 0 || size > int64_t(INT_MAX)) {
        FreeDocument();
        GetStatus().SetRefusal(1, kParseFailed, {ShownName()}, "the document is larger than 2 GiB");
        PostError("Unable to parse xml/dae file\n");
        return false;
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    mFile->Seek(0, 0);
    const size_t read = size > 0 ? mFile->Read(bytes.data(), bytes.size()) : 0;
    // Passes the number of bytes really read, which may be smaller than the size asked for. For an
    // empty file the vector's pointer may be null; ParseDocument handles that.
    if (!ParseDocument(bytes.data(), read)) return false;
    return ReadHeader();
}

bool FbxFileReaderCollada::OpenMemory(const void* bytes, size_t size, const char* fileName)
{
    if (HasOpenFile()) CloseFile();
    // Null with a size of 0 is let through: ParseDocument puts an empty string in its place, and
    // the parse then fails with a reason and a line like any other malformed document.
    if (!bytes && size > 0) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    // The bytes are parsed where they are: the document copies what it keeps.
    mMemoryOpen = true;
    // Without a name the text is empty, and ShownName falls back to the stream's name.
    mFileName = fileName ? fileName : "";
    if (!ParseDocument(static_cast<const char*>(bytes), size)) return false;
    return ReadHeader();
}

namespace {

// Everything the source still holds, in chunks; false past what libxml2 can parse at once.
template <typename Source>
bool ReadAll(Source& source, std::vector<char>& bytes)
{
    char chunk[65536];
    for (;;) {
        const size_t got = source.Read(chunk, sizeof(chunk));
        if (got == 0) return true;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Stops at most one chunk past the limit, so a source without an end cannot fill the
        // memory.
        if (bytes.size() > size_t(INT_MAX)) return false;
    }
}

} // namespace

bool FbxFileReaderCollada::OpenFileObject(FbxFileAccess* file)
{
    if (!file || !file->IsOpen()) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    std::vector<char> bytes;
    // The caller may have read from the file already, so reading starts again at the beginning.
    // The file object is left open; it still belongs to the caller.
    file->Seek(0, 0);
    // The result can be ignored: a source past the limit leaves more than INT_MAX bytes in the
    // vector, and ParseDocument refuses that size itself.
    ReadAll(*file, bytes);
    // A file object on a disk file names the base folder of relative image paths.
    return OpenMemory(bytes.data(), bytes.size(), file->GetPath());
}

bool FbxFileReaderCollada::OpenStream(FbxStream* stream, void* streamData)
{
    if (!stream || !stream->Open(streamData)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    // A stream that already holds its bytes in memory is parsed there; any other is read whole first.
    size_t size = 0;
    mStreamName = stream->GetFileName() ? stream->GetFileName() : "";
    if (const void* memory = stream->GetMemory(size)) {
        // The bytes belong to the stream, so it is closed after the parse. In the other branch
        // they have been copied, and the stream can be closed before it.
        const bool opened = OpenMemory(memory, size, nullptr);
        stream->Close();
        return opened;
    }
    std::vector<char> bytes;
    ReadAll(*stream, bytes);
    stream->Close();
    return OpenMemory(bytes.data(), bytes.size(), nullptr);
}

// Replaces the current tree with one parsed from the bytes. The callbacks of the guard watch the
// parse, and a refusal puts its reason and line into the status. On success mDocument is set,
// while mRoot stays null until ReadHeader looks it up.
bool FbxFileReaderCollada::ParseDocument(const char* bytes, size_t size)
{
    FreeDocument();
    mRoot = nullptr;
    bool parsed = false;
    // Why the parse failed, with its line: libxml2's own complaint or the guard's.
    std::string why = "the document is larger than 2 GiB";
    long whyLine = 0;
    if (size <= size_t(INT_MAX)) {
        // The reason is set ahead of the step that may fail and replaced as the parse gets
        // further, so the report at the end can use whatever it holds.
        why = "the parser could not be made";
        xmlParserCtxtPtr parser = xmlNewParserCtxt();
        if (parser && parser->sax) {
            ParseGuard guard;
            // The handlers below receive the parser context and find the guard through this
            // pointer. It has to be set before the parse begins.
            parser->_private = &guard;
            parser->sax->entityDecl = GuardEntityDecl;
            parser->sax->unparsedEntityDecl = GuardUnparsedEntityDecl;
            parser->sax->startElementNs = GuardStartElement;
            parser->sax->serror = GuardError;
            // Large text nodes (big float arrays) are kept: the parser's own size limits are lifted, and its depth
            // and entity limits are replaced by the guard (nesting bounded, entity declarations refused). The
            // network is never used, external DTDs are not loaded and entities are not substituted.
            // Line numbers past 65535 are kept too: errors name the line of what they refuse.
            const int options =
                    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_BIG_LINES | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
            // The bytes reach the parser a chunk at a time, where they lie: libxml2 would copy a memory document
            // whole before parsing it.
            MemoryChunks chunks{bytes ? bytes : "", size};
            xmlDocPtr document =
                    xmlCtxtReadIO(parser, ReadChunk, nullptr, &chunks,
                                  mFileName.GetLength() > 0 ? mFileName.GetChars() : nullptr, nullptr, options);
            // A tree that the guard cut short, or one without a root element, is freed here, so
            // the code that follows never works on part of a document.
            if (document && (guard.entityDeclared || guard.tooDeep || !xmlDocGetRootElement(document))) {
                xmlFreeDoc(document);
                document = nullptr;
            }
            if (guard.entityDeclared) PostError("The document declares entities; it is not read.");
            if (guard.tooDeep) PostError("The document nests its elements too deeply; it is not read.");
            const xmlError* error = xmlCtxtGetLastError(parser);
            // The guard's own reasons come first, because they are the cause when it stopped the
            // parser. Then comes libxml2's first complaint, then its last recorded error, and a
            // missing root when nothing was reported.
            if (guard.entityDeclared) {
                whyLine = guard.line;
                why = "the document declares entities";
            } else if (guard.tooDeep) {
                whyLine = guard.line;
                why = "elements nested deeper than " + std::to_string(kColladaMaxDepth) + " levels";
            } else if (!guard.firstError.empty()) {
                whyLine = guard.firstErrorLine;
                why = guard.firstError;
            } else if (error && error->code != XML_ERR_OK) {
                std::string text = error->message ? error->message : "not well-formed";
                while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
                whyLine = error->line;
                why = "column " + std::to_string(error->int2) + ": " + text;
            } else {
                whyLine = 1;
                why = "the document has no root element";
            }
            // The guard lives on the stack and its block ends before the context is freed, so the
            // pointer to it is taken back here.
            parser->_private = nullptr;
            mDocument = document;
            parsed = document != nullptr;
        }
        // The tree does not go with its parser context; it belongs to the reader until
        // FreeDocument releases it.
        if (parser) xmlFreeParserCtxt(parser);
    }
    if (!parsed) {
        // A line that is unknown or negative is given as 0, since the place holds an unsigned
        // number.
        GetStatus().SetRefusal(1, kParseFailed, {ShownName(), "", uint64_t(std::max(whyLine, 0L))}, why);
        PostError("Unable to parse xml/dae file\n");
        return false;
    }
    return true;
}

std::string FbxFileReaderCollada::ShownName() const
{
    // A stream's name as it gives it, a path's file name without its folder.
    return mFileName.GetLength() > 0 ? FbxPathTools::GetFileName(mFileName.GetChars()).GetChars()
                                     : mStreamName.GetChars();
}

// Describes where an element stands by climbing its parents, then joining the steps in reverse so
// that the root comes first, as in /COLLADA/library_geometries/geometry "box"/mesh. The climb ends
// at the document node, which is no element. A null element gives an empty place, so callers need
// not test for it.
FbxPlace FbxFileReaderCollada::ElementAt(xmlNodePtr element)
{
    std::vector<std::string> steps;
    for (xmlNodePtr node = element; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent) {
        std::string step = node->name ? reinterpret_cast<const char*>(node->name) : "";
        const FbxText id = ColladaDom::GetAttribute(node, "id");
        if (!id.IsEmpty()) step += std::string(" \"") + id.GetChars() + "\"";
        steps.push_back(std::move(step));
    }
    FbxPlace place;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) place.record += "/" + *step;
    // xmlGetLineNo answers -1 when it has no line; that becomes 0.
    if (element) place.line = uint64_t(std::max(xmlGetLineNo(element), 0L));
    return place;
}

FbxPlace FbxFileReaderCollada::Place(xmlNodePtr element) const
{
    FbxPlace place = ElementAt(element);
    place.file = ShownName();
    return place;
}

// The root is part of the tree, so both pointers are cleared together. Calling this again with
// nothing parsed does nothing, which the destructor and ParseDocument rely on.
void FbxFileReaderCollada::FreeDocument()
{
    if (mDocument) xmlFreeDoc(mDocument);
    mDocument = nullptr;
    mRoot = nullptr;
}

// Reads what has to be known before the scene is built: unit, axes, document information and the
// animation clips as takes. It runs at opening, so these can be queried before Read. The answer
// comes from the status code, not from the single steps.
bool FbxFileReaderCollada::ReadHeader()
{
    mRoot = xmlDocGetRootElement(mDocument);
    mFileSettings = FbxGlobalSettings::Create(&GetManager(), "");
    // A COLLADA document without <unit> is in metres.
    if (mFileSettings) mFileSettings->WriteSystemUnit(100.0);
    // Reset before ReadAsset, which can only turn it on; otherwise the answer for an earlier
    // document would carry over.
    mBindShapeBelowNode = false;
    if (xmlNodePtr asset = ColladaDom::FindChildElement(mRoot, "asset")) {
        mDocumentInfo = FbxDocumentInfo::Create(&GetManager(), "");
        ReadAsset(asset, mFileSettings, mDocumentInfo);
    }
    for (xmlNodePtr clips : GetLibraries("library_animation_clips")) ReadAnimationClips(clips);
    return GetStatus().GetCode() == 0;
}

// Lets go of the source and the header settings. The parsed tree stays until FreeDocument. Closing
// with nothing open is an error.
bool FbxFileReaderCollada::CloseFile()
{
    if (!HasOpenFile()) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    if (mFile) mFile->Close();
    mFile.reset();
    mMemoryOpen = false;
    mFileName = "";
    mStreamName = "";
    // ReadDocument copies unit and axes from these settings while they exist, so the read has to
    // come before the close to carry them into the scene.
    if (mFileSettings) mFileSettings->Destroy();
    mFileSettings = nullptr;
    return true;
}

// A document opened from memory or a stream has no mFile; the flag stands in for it.
bool FbxFileReaderCollada::HasOpenFile() const { return mMemoryOpen || (mFile && mFile->IsOpen()); }

bool FbxFileReaderCollada::QueryAxisAndUnit(FbxFileAxisConvention* axes, FbxFileUnitScale* unit)
{
    // The settings exist from ReadHeader until CloseFile; outside that span there is nothing to
    // answer, and the outputs stay untouched.
    if (!mFileSettings || !axes || !unit) return false;
    const FbxAxisConventionValues values = mFileSettings->GetAxisSystem();
    axes->upAxis = values.upAxis;
    axes->upSign = values.upSign;
    axes->frontAxis = values.frontAxis;
    axes->frontSign = values.frontSign;
    axes->coordAxis = values.coordAxis;
    axes->coordSign = values.coordSign;
    unit->centimetres = mFileSettings->GetSystemUnit();
    // The whole scale is already in the centimetres value: a document in metres gives 100 and a
    // multiplier of 1.
    unit->multiplier = 1.0;
    return true;
}

FbxObject* FbxFileReaderCollada::HeaderSceneInfo() { return mDocumentInfo; }

// ---- the read ----

bool FbxFileReaderCollada::Read(FbxObject* document)
{
    if (!document) {
        GetStatus().SetError(1, "Invalid document handle");
        return false;
    }
    // The class test has to come before the cast to FbxScene further down.
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return false;
    }
    // A read frees the document at its end, so a second Read without opening again ends here.
    if (!mDocument || !mRoot) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    if (!ReadDocument(static_cast<FbxScene*>(document), mRoot)) {
        // A more precise error set during the read is kept; the general one fills in when there is
        // none.
        if (GetStatus().GetCode() == 0) GetStatus().SetError(1, "%s", kParseFailed);
        PostError("Unable to parse xml/dae file\n");
    }
    // The document's elements are gone with it: nothing may keep pointing into them.
    FreeDocument();
    mElementIndex.clear();
    mAnimationTargets.clear();
    mSourceIndex.clear();
    mPendingSkins.clear();
    ForgetGeometryAttempts();
    return GetStatus().GetCode() == 0;
}

bool FbxFileReaderCollada::ReadDocument(FbxScene* scene, xmlNodePtr root)
{
    mScene = scene;
    if (!scene) return false;
    // The layer is made once and kept, so a later call on the same reader adds no second stack.
    if (!mDefaultLayer) {
        FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "Take 001");
        mDefaultLayer = stack ? FbxAnimLayer::CreateIn(stack, "Layer0") : nullptr;
    }
    // The name is compared exactly, including case. The type test comes first and also covers a
    // null root, which Place accepts.
    if (!root || root->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(root->name), "COLLADA")) {
        GetStatus().SetRefusal(1, kParseFailed, Place(root), "the root element is not <COLLADA>");
        return false;
    }
    CheckVersion(ColladaDom::GetAttribute(root, "version").GetChars());
    FbxGlobalSettings* global = scene->GetGlobalSettings();
    if (global) {
        FbxRgbaValue black;
        black.red = black.green = black.blue = 0.0;
        black.alpha = 1.0;
        global->WriteAmbientColor(black);
        if (mFileSettings) {
            global->WriteSystemUnit(mFileSettings->GetSystemUnit());
            global->WriteAxisConvention(mFileSettings->GetAxisSystem());
        }
    }
    if (mDocumentInfo) scene->ReplaceDocumentInfo(mDocumentInfo);
    // Both indexes have to be complete before the scene is walked: an instance may refer to an
    // element that stands later in the document, and ResolveElement finds elements by id in the
    // index alone.
    IndexAnimationTargets(root);
    IndexLibraries();
    // The result is not used: a missing scene element is posted as an error message without
    // setting the status, so by itself it does not make the read fail.
    ReadSceneElement(root);
    // What was left out is said once the whole document has been walked: one warning a kind.
    PostLosses();
    return GetStatus().GetCode() == 0;
}

void FbxFileReaderCollada::CheckVersion(const char* version)
{
    // The versions are compared as text: "1.4.1" sorts between "1.4" and "1.5" and passes
    // silently, "1.3.1" counts as old and "1.5.0" as newer. A missing version is an empty text,
    // which sorts first and gets the warning for old formats.
    const std::string text = version ? version : "";
    if (text < "1.4") {
        PostWarning(("Old Collada format (" + text + "). "
                     + "This format is weakly supported and could cause read errors. "
                     + "There is strong support for Collada format 1.4.*.")
                            .c_str());
    } else if (text >= "1.5") {
        PostWarning(("Collada format (" + text + ") " + " newer than supported format 1.4.*. Might be weakly supported.")
                            .c_str());
    }
}

// Walks the children of the asset element once and passes on what it knows. Either target may be
// null; its values are then skipped, while the test for the authoring tool still runs.
void FbxFileReaderCollada::ReadAsset(xmlNodePtr asset, FbxGlobalSettings* settings, FbxDocumentInfo* info)
{
    for (xmlNodePtr child = asset ? asset->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const char* name = reinterpret_cast<const char*>(child->name);
        if (std::strcmp(name, "up_axis") == 0) {
            const FbxText token = FirstToken(child);
            // The values for Y_UP are the default, so an unrecognized axis posts a warning and is
            // then treated like Y_UP. Z_UP is the one case that turns the sign of the front axis.
            int up = 2;
            int front = 2;
            if (token == "X_UP") {
                up = 1;
            } else if (token == "Y_UP") {
                up = 2;
            } else if (token == "Z_UP") {
                up = 3;
                front = -2;
            } else {
                PostWarning((std::string("Unrecognized up_axis value: ") + token.GetChars()).c_str());
            }
            if (settings) settings->WriteAxisConvention(FbxAxisConvention(up, front, 0));
        } else if (std::strcmp(name, "unit") == 0) {
            // Replaces the default of metres that ReadHeader has set.
            if (settings) settings->WriteSystemUnit(ColladaDom::ReadUnit(child).centimetres);
        } else if (std::strcmp(name, "contributor") == 0) {
            for (xmlNodePtr item = child->children; item; item = item->next) {
                if (!ColladaDom::IsElementNamed(item, "authoring_tool")) continue;
                // "Blender 2.78.0 commit date: ...": Blender's own exporter (not an add-on's, nor a file another
                // program made of a Blender file).
                const std::string tool = ColladaDom::GetContent(item);
                const size_t at = tool.find_first_not_of(" \t\r\n");
                // The name has to be followed by a digit: "Blender 2.78.0" matches, while "Blender
                // Collada Exporter" does not, as a letter follows the blank. The size is tested
                // before that character is read.
                if (at != std::string::npos && tool.compare(at, 8, "Blender ") == 0 && tool.size() > at + 8
                    && std::isdigit(static_cast<unsigned char>(tool[at + 8])))
                    mBindShapeBelowNode = true;
            }
            // The second walk over the same children fills in the document information, so it
            // comes after the authoring tool test, which is made without it too.
            if (!info) continue;
            for (xmlNodePtr item = child->children; item; item = item->next) {
                if (ColladaDom::IsElementNamed(item, "author")) info->mAuthor = FirstToken(item);
                else if (ColladaDom::IsElementNamed(item, "comments")) info->mComment = FirstToken(item);
            }
        } else if (info && std::strcmp(name, "title") == 0) {
            info->mTitle = FirstToken(child);
        } else if (info && std::strcmp(name, "subject") == 0) {
            info->mSubject = FirstToken(child);
        } else if (info && std::strcmp(name, "keywords") == 0) {
            info->mKeywords = FirstToken(child);
        } else if (info && std::strcmp(name, "revision") == 0) {
            info->mRevision = FirstToken(child);
        }
    }
}

// Makes two things of a clip: a take record, which announces it by name before the scene is read,
// and a clip record, which keeps the ids of the animations it plays. Both carry the same id, which
// ties them together.
void FbxFileReaderCollada::ReadAnimationClips(xmlNodePtr library)
{
    ColladaElementList clips;
    ColladaDom::CollectChildrenNamed(library, "animation_clip", clips);
    for (xmlNodePtr clip : clips) {
        ColladaClipRecord record;
        // A clip is known by its id; one without (as some exporters write
        // them) by its name, so that two such clips stay two takes apart.
        record.id = ColladaDom::GetAttribute(clip, "id");
        if (record.id.IsEmpty()) record.id = ColladaDom::GetAttribute(clip, "name");
        auto* take = new FbxTakeRecord();
        take->name = record.id;
        // From here on the list owns the take; the destructor deletes it.
        mTakeList.Add(take);
        ColladaElementList instances;
        ColladaDom::CollectChildrenNamed(clip, "instance_animation", instances);
        for (xmlNodePtr instance : instances) record.animations.insert(ColladaDom::GetUrlFragment(instance));
        mClips.push_back(std::move(record));
    }
}

namespace {

// Items of the library (and items nested in items of the same name), depth first, into the index.
void IndexItems(std::map<FbxText, ColladaIndexEntry>& index, xmlNodePtr parent, const char* item, int depth)
{
    // Bounds the recursion. Items directly inside an item of the same name are followed, as with a
    // node inside a node.
    if (depth >= kColladaMaxDepth) return;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (!ColladaDom::IsElementNamed(child, item)) continue;
        // When two items have the same id, the one visited later replaces the earlier. Items
        // without an id share one entry.
        ColladaIndexEntry& entry = index[ColladaDom::GetAttribute(child, "id")];
        entry.element = child;
        // Objects remembered in an entry belong to the element it had before, so they are
        // forgotten along with it and ResolveElement builds anew.
        entry.object = nullptr;
        entry.objects.clear();
        IndexItems(index, child, item, depth + 1);
    }
}

} // namespace

void FbxFileReaderCollada::IndexLibraries()
{
    // A document may hold any number of libraries of a kind: the items of every one are indexed.
    for (const ColladaLibraryPair& pair : kColladaLibraries) {
        for (xmlNodePtr library : GetLibraries(pair.library)) IndexItems(mElementIndex, library, pair.item, 0);
    }
}

ColladaElementList FbxFileReaderCollada::GetLibraries(const char* library) const
{
    // Collects direct children of the root, in document order.
    ColladaElementList libraries;
    ColladaDom::CollectChildrenNamed(mRoot, library, libraries);
    return libraries;
}

// Follows the chain from the scene element to its instance_visual_scene, then through the fragment
// of its URL to the visual_scene with that id. A missing link is named in a message of its own and
// ends the search with false.
bool FbxFileReaderCollada::ReadSceneElement(xmlNodePtr root)
{
    xmlNodePtr scene = ColladaDom::FindChildElement(root, "scene");
    if (!scene) {
        PostError("There is no <scene> element in this COLLADA file.");
        return false;
    }
    xmlNodePtr instance = ColladaDom::FindChildElement(scene, "instance_visual_scene");
    if (!instance) {
        PostError("There is no <instance_visual_scene> element in the <scene> element.");
        return false;
    }
    const FbxText fragment = ColladaDom::GetUrlFragment(instance);
    ColladaElementList libraries;
    ColladaDom::CollectChildrenNamed(root, "library_visual_scenes", libraries);
    if (libraries.empty()) {
        PostError("There is no <library_visual_scene> element in this COLLADA file.");
        return false;
    }
    xmlNodePtr visualScene = nullptr;
    // The visual scene may stand in any of the libraries; the first match ends the search.
    for (size_t i = 0; i < libraries.size() && !visualScene; ++i)
        visualScene = ColladaDom::FindChildByAttribute(libraries[i], "id", fragment.GetChars());
    if (!visualScene) {
        PostError((std::string("There is no <visual_scene> element with ID \"") + fragment.GetChars() + "\".").c_str());
        return false;
    }
    return BuildVisualScene(visualScene, mScene);
}

// Answers null for an unknown id. The pointer leads into mElementIndex and is no longer valid once
// Read clears the index.
ColladaIndexEntry* FbxFileReaderCollada::FindIndexEntry(const char* id)
{
    const auto found = mElementIndex.find(FbxText(id));
    return found == mElementIndex.end() ? nullptr : &found->second;
}

// Turns an id into a scene object, building it on first use and remembering it in the index. A
// material used by ten meshes is built once, and the other nine lookups return the same object.
FbxObject* FbxFileReaderCollada::ResolveElement(const ColladaLibraryPair& library, const char* id)
{
    ColladaIndexEntry* entry = FindIndexEntry(id);
    if (!entry) {
        PostError((std::string("No <") + library.item + "> element with ID \"" + (id ? id : "") + "\" exists.")
                          .c_str());
        return nullptr;
    }
    if (entry->object) return entry->object;
    // Objects built from the node library are not remembered: an element instanced twice is built
    // twice, giving separate nodes that can stand at different places in the scene.
    const bool isNodeLibrary = std::strcmp(library.library, kColladaLibraryNodes.library) == 0;
    FbxObject* object = BuildLibraryElement(library, entry->element);
    // The builder may have re-indexed or grown the index: look the entry up again.
    entry = FindIndexEntry(id);
    // A failed build is not remembered, so the next reference to the same id tries again.
    if (entry && !isNodeLibrary && object) {
        entry->object = object;
        entry->objects.push_back(object);
    }
    return object;
}

// Chooses the builder by the name of the library. A library that is not among these six gives null
// without a message, and ResolveElement passes that on.
FbxObject* FbxFileReaderCollada::BuildLibraryElement(const ColladaLibraryPair& library, xmlNodePtr element)
{
    const char* name = library.library;
    if (std::strcmp(name, kColladaLibraryEffects.library) == 0) return BuildEffect(element);
    if (std::strcmp(name, kColladaLibraryMaterials.library) == 0) return BuildMaterial(element);
    if (std::strcmp(name, kColladaLibraryImages.library) == 0) return BuildImage(element);
    if (std::strcmp(name, kColladaLibraryLights.library) == 0) return BuildLight(element);
    if (std::strcmp(name, kColladaLibraryCameras.library) == 0) return BuildCamera(element);
    if (std::strcmp(name, kColladaLibraryNodes.library) == 0) return BuildNode(element);
    return nullptr;
}

// ---- messages and status ----

void FbxFileReaderCollada::PostError(const char* text)
{
    // Without a notification target the message is dropped. Posting does not touch the status, so
    // it is the status, not a posted error, that makes Read fail.
    FbxUserNotification* report = GetManager().GetNotificationTarget();
    if (!report) return;
    report->AddDetail(kColladaNotificationEntry, (std::string("ERROR: ") + (text ? text : "")).c_str());
}

void FbxFileReaderCollada::PostWarning(const char* text)
{
    FbxUserNotification* report = GetManager().GetNotificationTarget();
    if (!report) return;
    report->AddDetail(kColladaNotificationEntry, (std::string("Warning: ") + (text ? text : "")).c_str());
}

void FbxFileReaderCollada::SetCorrupted(xmlNodePtr element, const char* why)
{
    // The first error is kept: later ones often follow from it and would hide the place where the
    // trouble began.
    if (GetStatus().GetCode() != 0) return;
    // "Corrupted data structure scene.dae: /COLLADA/.../p at line 12: why", as the other readers name theirs.
    GetStatus().SetRefusal(1, "Corrupted data structure", Place(element), why ? why : "");
}

// Names the token at which a number list broke off. In "1 2x 3" the parser takes the 2 and then
// fails at the "x"; going back and forward to the nearest white space gives "2x". A position
// before the start of the text is ignored.
void FbxFileReaderCollada::PostBadNumber(xmlNodePtr element, const char* text, const char* at, long textLine)
{
    if (element == nullptr || text == nullptr || at == nullptr || at < text) return;
    // The whole token, however far the number parser got into it.
    const char* start = at;
    while (start > text && !IsColladaSpace(start[-1])) --start;
    const char* end = at;
    while (*end != '\0' && !IsColladaSpace(*end)) ++end;
    constexpr size_t kShownLength = 40;
    // At most 40 characters are shown, with "..." after a longer token, so a long run without
    // blanks does not flood the message.
    std::string token(start, std::min(static_cast<size_t>(end - start), kShownLength));
    if (static_cast<size_t>(end - start) > kShownLength) token += "...";
    long line = textLine;
    for (const char* c = text; c < start; ++c) line += *c == '\n';
    FbxText name;
    ColladaDom::GetElementName(element, name);
    const FbxText id = ColladaDom::GetAttribute(element, "id");
    std::string message = "\"" + token + "\" in <" + name.GetChars() + ">";
    if (!id.IsEmpty()) message += std::string(" \"") + id.GetChars() + "\"";
    message += " at line " + std::to_string(line) + " is not a number";
    PostError(message.c_str());
}

// Adds to the record of one kind of loss, making it at the first call. An owner is listed once,
// however often it comes up, while the count sums everything. A count of zero or less records
// nothing.
void FbxFileReaderCollada::NoteLoss(const LossWords& words, const FbxText& owner, int count)
{
    if (count <= 0) return;
    // Kinds are told apart by the address of their words, not by the text. The pointer is kept
    // until PostLosses, so the words have to live that long.
    auto loss = std::find_if(mLosses.begin(), mLosses.end(), [&](const Loss& l) { return l.words == &words; });
    if (loss == mLosses.end()) loss = mLosses.insert(mLosses.end(), Loss{&words, 0, {}});
    loss->count += count;
    if (std::find(loss->owners.begin(), loss->owners.end(), owner) == loss->owners.end()) loss->owners.push_back(owner);
}

// Turns the gathered losses into one warning a kind and the skewed nodes into one more, then
// empties both, so that a later read on this reader starts from nothing.
void FbxFileReaderCollada::PostLosses()
{
    constexpr size_t kNamedOwners = 3;
    for (const Loss& loss : mLosses) {
        const LossWords& words = *loss.words;
        std::string text = "COLLADA: " + std::to_string(loss.count) + " " + words.element + " "
                           + (loss.count == 1 ? words.unit : words.units) + " "
                           + (loss.owners.size() == 1 ? words.ownerKind : words.ownerKinds) + " ";
        for (size_t i = 0; i < loss.owners.size() && i < kNamedOwners; ++i) {
            text += std::string(i > 0 ? ", " : "") + "\"" + loss.owners[i].GetChars() + "\"";
        }
        // With five owners, three are named and the text goes on with "and 2 more".
        if (loss.owners.size() > kNamedOwners) {
            text += " and " + std::to_string(loss.owners.size() - kNamedOwners) + " more";
        }
        text += std::string(" not read: ") + words.reason;
        PostWarning(text.c_str());
    }
    mLosses.clear();

    // The skew warning names up to three nodes in the same way, but gives one angle for them
    // together: the largest, to one decimal.
    if (!mSkewedNodes.empty()) {
        char degrees[32];
        std::snprintf(degrees, sizeof(degrees), "%.1f", mLargestSkew);
        const bool one = mSkewedNodes.size() == 1;
        std::string text = one ? "The transform of node " : "The transforms of nodes ";
        for (size_t i = 0; i < mSkewedNodes.size() && i < kNamedOwners; ++i)
            text += std::string(i > 0 ? ", " : "") + "\"" + mSkewedNodes[i].GetChars() + "\"";
        if (mSkewedNodes.size() > kNamedOwners)
            text += " and " + std::to_string(mSkewedNodes.size() - kNamedOwners) + " more";
        text += std::string(one ? " is skewed (its axes up to " : " are skewed (their axes up to ") + degrees
                + " degrees off square): a node's translation, rotation and scaling cannot hold a skew, so "
                + (one ? "the node is" : "these nodes are") + " drawn without it";
        PostWarning(text.c_str());
    }
    mSkewedNodes.clear();
    // Back to 0 along with the list, as NoteSkew takes the maximum of this and the new angle.
    mLargestSkew = 0.0;
}

void FbxFileReaderCollada::NoteSkew(const FbxText& nodeId, double degrees)
{
    // A node that is built several times through instances is named once.
    if (std::find(mSkewedNodes.begin(), mSkewedNodes.end(), nodeId) == mSkewedNodes.end())
        mSkewedNodes.push_back(nodeId);
    mLargestSkew = std::max(mLargestSkew, degrees);
}

// ---- registry ----

namespace {

void* ColladaReaderInfo(int request, int)
{
    // The lists are static because the answer may hand out pointers to them, which have to outlive
    // the call. A null ends each list.
    static const char* const extensions[] = {"dae", nullptr};
    static const char* const descriptions[] = {"Collada DAE (*.dae)", nullptr};
    return FbxFormatInfoAnswer(request, extensions, descriptions);
}

// Reader and writer describe the same extension, so the writer gives the reader's answers.
void* ColladaWriterInfo(int request, int position) { return ColladaReaderInfo(request, position); }

} // namespace

FbxFileReader* CreateColladaReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    if (!manager) return nullptr;
    // Without an importer the status is null, and the reader then reports into its own. The reader
    // is made with new and passes to the caller.
    FbxErrorState* status = importer ? &importer->GetStatus() : nullptr;
    return new FbxFileReaderCollada(*manager, formatIndex, status);
}

bool RegisterColladaReader(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    // Hands the registry the function that makes a reader and the one that describes the format;
    // the two outputs are filled in by the registry.
    return registry.RegisterReaders(CreateColladaReader, ColladaReaderInfo, outFirst, outCount, nullptr, false);
}

bool RegisterColladaWriter(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    return registry.RegisterWriters(CreateColladaWriter, ColladaWriterInfo, outFirst, outCount, nullptr, false);
}

} // namespace Tessarine::fbx
