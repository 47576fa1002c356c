#include "core/system/XmlDocument.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/XmlAttribute.h"

#include <pthread.h>
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace Tessarine::Core {

namespace {

const char* const g_source = "System\\Xml";

// TinyXML parses, copies and deletes its tree recursively, one level per
// nested element. Texts with more element tags than this are parsed on a
// thread whose stack is sized for the worst case.
constexpr uint64_t InlineElementTags = 1024;
// AddressSanitizer pads every frame with red zones: the same recursion takes
// several times the stack.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t StackFactor = 8;
#else
constexpr uint64_t StackFactor = 1;
#endif
constexpr uint64_t StackPerElementTag = 1024 * StackFactor;
constexpr uint64_t BaseStack = 1u << 20;
// In UTF-8 mode TinyXML steps over a character by the length its lead byte
// announces, up to 4 bytes, also when the text ends inside it: it parses a
// copy of the text followed by enough NULs to stop it there.
constexpr size_t TextPadding = 16;

XmlNode* ConvertNode(const TiXmlNode* tinyXmlNode)
{
    if (!tinyXmlNode) {
        TESS_LOG(2, g_source, "nodePtr != 0") << "invalid nodeptr";
        return nullptr;
    }
    XmlNode* node = new XmlNode();
    if (tinyXmlNode->Type() == TiXmlNode::TINYXML_ELEMENT) {
        const TiXmlElement* tinyXmlElement = tinyXmlNode->ToElement();
        if (!tinyXmlElement) {
            TESS_LOG(2, g_source, "tinyXmlElement != 0") << "invalid element";
        } else {
            node->SetName(tinyXmlElement->Value());
            for (const TiXmlAttribute* a = tinyXmlElement->FirstAttribute(); a; a = a->Next())
                node->AddAttribute(new XmlAttribute(a->Name(), a->Value()));
        }
    }
    for (const TiXmlNode* child = tinyXmlNode->FirstChild(); child; child = child->NextSibling()) {
        const int type = child->Type();
        if (type == TiXmlNode::TINYXML_ELEMENT) {
            XmlNode* ChildNode = ConvertNode(child);
            if (!ChildNode) {
                TESS_LOG(2, g_source, "ChildNode != 0") << "invalid ChildNode";
                continue;
            }
            node->AddChild(ChildNode);
        } else if (type == TiXmlNode::TINYXML_TEXT) {
            const TiXmlText* tinyXmlText = child->ToText();
            if (!tinyXmlText) {
                TESS_LOG(2, g_source, "tinyXmlText != 0") << "invalid text";
                continue;
            }
            node->SetText(new std::string(tinyXmlText->Value()));
        } else {
            TESS_LOG(0, g_source, "") << "parsing non valid xml node type";
        }
    }
    return node;
}

struct ParseJob {
    const char* text = nullptr;
    TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
    bool failed = false;
    XmlNode* root = nullptr;
    // Where the parse failed and why.
    int errorRow = 0;
    int errorColumn = 0;
    std::string error;
};

void RunParse(ParseJob* job)
{
    TiXmlDocument document("TessarineEngine.xml");
    document.Parse(job->text, nullptr, job->encoding);
    if (document.Error()) {
        job->failed = true;
        job->errorRow = document.ErrorRow();
        job->errorColumn = document.ErrorCol();
        job->error = document.ErrorDesc() ? document.ErrorDesc() : "";
        return;
    }
    if (const TiXmlElement* root = document.FirstChildElement()) job->root = ConvertNode(root);
}

void* RunParseThread(void* job)
{
    RunParse(static_cast<ParseJob*>(job));
    return nullptr;
}

// Every '<' that TinyXML could take for the start of an element.
uint64_t CountElementTags(const char* text)
{
    uint64_t count = 0;
    for (const char* p = std::strchr(text, '<'); p; p = std::strchr(p + 1, '<'))
        if (p[1] != '/' && p[1] != '!' && p[1] != '?' && p[1] != 0) ++count;
    return count;
}

// The line the text ends on: lines end at LF, CR LF or a lone CR.
int LineAtEnd(const char* text)
{
    int line = 1;
    for (const char* p = text; *p; ++p)
        if (*p == '\n' || (*p == '\r' && p[1] != '\n')) ++line;
    return line;
}

// False when no thread could be started.
bool RunParseSafely(ParseJob* job)
{
    const uint64_t tags = CountElementTags(job->text);
    if (tags <= InlineElementTags) {
        RunParse(job);
        return true;
    }
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool started = pthread_attr_setstacksize(&attributes, BaseStack + tags * StackPerElementTag) == 0;
    pthread_t thread;
    started = started && pthread_create(&thread, &attributes, &RunParseThread, job) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
}

} // namespace

XmlDocument::~XmlDocument()
{
    Clear();
}

bool XmlDocument::Load(const std::string& path, int32_t encoding)
{
    TESS_LOG(0, g_source, "") << "parsing xml document: " << path;

    FileStream file;
    if (!file.Open(path, true, false)) {
        TESS_LOG(2, g_source, "false") << "unable to open xml file: " << path;
        return false;
    }
    const uint64_t size = file.GetSize();
    std::unique_ptr<char[]> buffer(size < UINT64_MAX ? new (std::nothrow) char[size + 1]() : nullptr);
    if (!buffer) {
        TESS_LOG(2, g_source, "buffer != 0") << "unable to allocate memory for xml file: " << path;
        return false;
    }
    file.Read(buffer.get(), size);
    file.Close();
    return Parse(buffer.get(), encoding, path);
}

bool XmlDocument::Parse(const char* text, int32_t encoding)
{
    return Parse(text, encoding, std::string());
}

bool XmlDocument::Parse(const char* text, int32_t encoding, const std::string& source)
{
    if (!text) {
        TESS_LOG(2, g_source, "data != 0") << "invalid dataptr";
        return false;
    }
    Clear();

    const size_t length = std::strlen(text);
    std::unique_ptr<char[]> padded(new (std::nothrow) char[length + TextPadding]);
    if (!padded) {
        TESS_LOG(2, g_source, "false") << "unable to parse xml document";
        return false;
    }
    std::memcpy(padded.get(), text, length);
    std::memset(padded.get() + length, 0, TextPadding);

    ParseJob job;
    job.text = padded.get();
    job.encoding = TIXML_ENCODING_UNKNOWN;
    if (encoding == TIXML_ENCODING_UTF8 || encoding == TIXML_ENCODING_LEGACY) job.encoding = TiXmlEncoding(encoding);
    if (!RunParseSafely(&job) || job.failed) {
        std::string where = source.empty() ? std::string() : " " + source;
        if (job.failed && job.errorRow > 0)
            where += ": " + job.error + " at line " + std::to_string(job.errorRow) + ", column " +
                     std::to_string(job.errorColumn);
        else if (job.failed) // TinyXML places errors at the end of the text nowhere
            where += ": " + job.error + " at line " + std::to_string(LineAtEnd(text)) + ", the end of the text";
        TESS_LOG(2, g_source, "false") << "unable to parse xml document" << where;
        return false;
    }
    if (job.root) AddChild(job.root);
    return true;
}

} // namespace Tessarine::Core
