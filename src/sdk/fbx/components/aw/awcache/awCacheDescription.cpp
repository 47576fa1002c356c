/*
 * Holds the description of a point cache in memory and moves it between XML text and disk. Reading
 * runs from read through readText into readDocument, which walks the parsed tree and fills the
 * fields as it goes; a refusal of the content goes through fail, which keeps the reason for
 * error(). Writing runs the other way: toText checks the fields and builds the tree, and write
 * saves that text under the target's name by a rename. Both directions share the type names in
 * dataTypeName.
 */
#include "sdk/fbx/components/aw/awcache/awCacheDescription.h"

#include "sdk/fbx/core/FbxXml.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessarine::fbx {

namespace {

const awWideString kRootName(u"Vodoravo_Cache_File");

// The six characters that isspace takes in the "C" locale, spelled out so that the program's
// current locale has no say.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One decimal integer as "%d" scans it: leading white space, an optional sign, digits. Values outside 32 bits
// are refused rather than wrapped.
bool scanInt(const char*& p, const char* end, int32_t& value)
{
    while (p < end && isSpace(*p)) ++p;
    // p moves past the white space and the sign even when the scan then fails, while value is
    // written only on success.
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    uint64_t magnitude = 0;
    const char* digits = p;
    // The magnitude is read unsigned, so a second sign, as in "+-5", is no digit and fails here.
    // Digits beyond 64 bits come back as an error too.
    auto [next, error] = std::from_chars(p, end, magnitude);
    if (error != std::errc() || next == digits) return false;
    // The negative side reaches one further: "-2147483648" has the magnitude INT32_MAX + 1 and
    // passes, while "2147483648" is refused.
    if (magnitude > (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX))) return false;
    value = negative ? static_cast<int32_t>(-int64_t(magnitude)) : static_cast<int32_t>(magnitude);
    p = next;
    return true;
}

// Takes the number at the start of the text and ignores what follows it: "250 ticks" gives 250,
// and an empty text fails.
bool scanIntText(const char* text, int32_t& value)
{
    const char* p = text;
    return scanInt(p, text + std::strlen(text), value);
}

std::string printInt(int64_t value)
{
    // Room enough for the longest 64-bit value, the 20 characters of "-9223372036854775808".
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The presence test comes first, so an absent attribute returns false with out untouched and does
// not pass for an empty one.
bool attribute(xmlNodePtr node, const char* name, FbxText& out)
{
    if (!FbxXmlHasAttribute(node, name)) return false;
    FbxXmlGetAttributeText(out, node, name, "");
    return true;
}

awWideString utf8(const char* text) { return awWideString(text, awEncoding::Utf8); }

} // namespace

// The flag goes with the two times because 0 to 0 is a valid range: toText writes a time element
// only when it is set. The order of start and end is not checked.
void awCacheDescription::setRange(int32_t start, int32_t end)
{
    fStart = start;
    fEnd = end;
    fHasRange = true;
}

// Takes the values as they come. A sampling type other than 0 or 1 is caught later, when toText
// refuses the whole description, and repeated names are refused by awCacheFile::readDescription.
void awCacheDescription::addChannel(const awWideString& name, int dataType, const awWideString& interpretation,
                                    int samplingType, int32_t rate, int32_t start, int32_t end)
{
    Channel channel;
    channel.name = name;
    channel.dataType = dataType;
    channel.interpretation = interpretation;
    channel.samplingType = samplingType;
    channel.rate = rate;
    channel.start = start;
    channel.end = end;
    fChannels.push_back(channel);
}

// On a bad index name keeps its old text, so the result has to be checked before name is used.
bool awCacheDescription::channelName(int index, awWideString& name) const
{
    if (index < 0 || index >= channelCount()) return false;
    name = fChannels[size_t(index)].name;
    return true;
}

bool awCacheDescription::channelInterpretation(int index, awWideString& interpretation) const
{
    if (index < 0 || index >= channelCount()) return false;
    interpretation = fChannels[size_t(index)].interpretation;
    return true;
}

// 0 is also what dataTypeFromName gives for a name it does not know, so the result alone does not
// tell a bad index from an unknown type.
int awCacheDescription::channelDataType(int index) const
{
    return index < 0 || index >= channelCount() ? 0 : fChannels[size_t(index)].dataType;
}

int awCacheDescription::channelSamplingType(int index) const
{
    return index < 0 || index >= channelCount() ? 1 : fChannels[size_t(index)].samplingType;
}

int32_t awCacheDescription::channelSamplingRate(int index) const
{
    return index < 0 || index >= channelCount() ? -1 : fChannels[size_t(index)].rate;
}

int32_t awCacheDescription::channelStartTime(int index) const
{
    return index < 0 || index >= channelCount() ? -1 : fChannels[size_t(index)].start;
}

int32_t awCacheDescription::channelEndTime(int index) const
{
    return index < 0 || index >= channelCount() ? -1 : fChannels[size_t(index)].end;
}

// Compares against dataTypeName itself, so the two directions cannot disagree on a spelling; a
// code added to that switch has to be added to this list as well. The match is exact: "Double"
// gives 1, "double" gives 0.
int awCacheDescription::dataTypeFromName(const char* name)
{
    if (name == nullptr) return 0;
    for (int code : {1, 2, 3, 4, 6})
        if (std::strcmp(name, dataTypeName(code)) == 0) return code;
    return 0;
}

// Code 5, which awCacheFile handles as a float array, has no name here and is written as
// "UnknownData". That reads back as 0, and awCacheFile::resolveUnknownTypes then asks the data
// file for the type.
const char* awCacheDescription::dataTypeName(int dataType)
{
    switch (dataType) {
    case 1: return "Double";
    case 2: return "DoubleArray";
    case 3: return "DoubleVectorArray";
    case 4: return "Int32Array";
    case 6: return "FloatVectorArray";
    default: return "UnknownData";
    }
}

bool awCacheDescription::fail(long line, const std::string& element, const std::string& why)
{
    if (fError.empty())
        fError = (element.empty() ? std::string() : "element " + element + " ")
                 + (line > 0 ? "at line " + std::to_string(line) + ": " : std::string()) + why;
    return false;
}

// Trouble with the file itself, such as an empty name or a folder in its place, returns false
// without a reason in error(); reasons come from the content.
bool awCacheDescription::read()
{
    fError.clear();
    if (fFileName.isEmpty()) return false;
    // A plain file, like the data files: the name comes from an FBX file and is never mapped or interpreted.
    const int descriptor = ::open(fFileName.utf8Text(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat info {};
    std::string text;
    // Asked of the open descriptor, so the kind and size belong to the very file that is read. The
    // size limit is applied before memory is taken for the text.
    bool ok = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileSize;
    if (ok) {
        text.resize(size_t(info.st_size));
        size_t done = 0;
        // One read may return fewer bytes than asked for, so the loop goes on until the size from
        // fstat is reached. If the file became shorter meanwhile, the loop ends early and the
        // comparison after it refuses the text.
        while (done < text.size()) {
            const ssize_t n = ::read(descriptor, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ok = done == text.size();
    }
    ::close(descriptor);
    return ok && readText(text.data(), text.size());
}

// Channels and extras are appended to those the object already holds, so a second read into the
// same object adds to the first.
bool awCacheDescription::readText(const char* text, size_t length)
{
    if (text == nullptr) return false;
    // The parser is given a pointer without a length, so the copy supplies the closing zero byte
    // that text need not have.
    std::string copy(text, length);
    // A broken description is refused quietly: the parser's own messages would go to the standard error stream.
    xmlNodePtr root = FbxXmlReadMemory(copy.c_str(), XML_PARSE_NOERROR | XML_PARSE_NOWARNING, nullptr);
    if (root == nullptr) {
        const xmlError* error = xmlGetLastError();
        return fail(error != nullptr ? error->line : 0, "", "not well-formed XML");
    }
    const bool ok = readDocument(root->doc);
    // The tree is freed whatever readDocument returned, so no field may keep a pointer into it.
    FbxXmlFreeDocumentOf(root);
    return ok;
}

// Elements may come in any order, and those with other names are passed over. None is required: a
// bare root is accepted and leaves the fields at their present values. The void pointer lets the
// header do without libxml2's types.
bool awCacheDescription::readDocument(void* documentPointer)
{
    xmlDocPtr document = static_cast<xmlDocPtr>(documentPointer);
    xmlNodePtr root = xmlDocGetRootElement(document);
    if (root == nullptr) return fail(0, "", "no root element");
    // The root carries the maker's name of the writing program's day: the
    // names written over the years all end so.
    static constexpr std::string_view kRootSuffix = "_Cache_File";
    const std::string_view rootName(root->name ? reinterpret_cast<const char*>(root->name) : "");
    // Something has to stand before the suffix: "Vodoravo_Cache_File" passes, "_Cache_File" alone
    // does not.
    if (rootName.size() <= kRootSuffix.size() || rootName.substr(rootName.size() - kRootSuffix.size()) != kRootSuffix)
        return fail(xmlGetLineNo(root), reinterpret_cast<const char*>(root->name), "not a cache description's root");
    // Refuses at the element with the reason.
    auto refuse = [this](xmlNodePtr at, const std::string& why) {
        return fail(xmlGetLineNo(at), reinterpret_cast<const char*>(at->name), why);
    };
    auto missing = [&](xmlNodePtr at, const char* name) { return refuse(at, std::string("no ") + name + " attribute"); };
    FbxText value;
    for (xmlNodePtr node = root->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (FbxXmlNameIs(node, "cacheType")) {
            if (!attribute(node, "Type", value)) return missing(node, "Type");
            if (std::strcmp(value.GetChars(), "OneFilePerFrame") == 0)
                fCacheType = kOneFilePerFrame;
            else if (std::strcmp(value.GetChars(), "OneFile") == 0)
                fCacheType = kOneFile;
            else
                return refuse(node, std::string("cache type \"") + value.GetChars() + "\" is neither OneFile nor OneFilePerFrame");
            // Unlike Type, Format may be absent; the format then becomes mcc, whatever was set
            // before.
            fFormat = attribute(node, "Format", value) ? utf8(value.GetChars()) : awWideString(u"mcc");
        } else if (FbxXmlNameIs(node, "cacheVersion")) {
            if (!attribute(node, "Version", value)) return missing(node, "Version");
            fVersion = utf8(value.GetChars());
        } else if (FbxXmlNameIs(node, "time")) {
            if (!attribute(node, "Range", value)) return missing(node, "Range");
            const char* p = value.GetChars();
            const char* end = p + std::strlen(p);
            int32_t start = 0, last = 0;
            const std::string range = std::string("range \"") + value.GetChars() + "\" is not start-end";
            // The first '-' after a number is the separator, and a further one is a sign: "0-250"
            // gives 0 and 250, "-500--250" gives -500 and -250. A space before the separator is
            // refused, while one after it is skipped by scanInt.
            if (!scanInt(p, end, start) || p >= end || *p != '-') return refuse(node, range);
            ++p;
            if (!scanInt(p, end, last)) return refuse(node, range);
            setRange(start, last);
        } else if (FbxXmlNameIs(node, "cacheTimePerFrame")) {
            int32_t ticks = 0;
            if (!attribute(node, "TimePerFrame", value)) return missing(node, "TimePerFrame");
            if (!scanIntText(value.GetChars(), ticks))
                return refuse(node, std::string("time per frame \"") + value.GetChars() + "\" is not a number");
            // Frame names and tick times divide by the step: a step of 0 or below makes no cache.
            if (ticks <= 0) return refuse(node, "time per frame " + std::to_string(ticks) + " is not above 0");
            fTimePerFrame = ticks;
        } else if (FbxXmlNameIs(node, "extra")) {
            // libxml2 hands this string over to the caller, hence the xmlFree. An element without
            // content still adds an empty text, so the number of extras is kept.
            xmlChar* content = xmlNodeGetContent(node);
            fExtras.push_back(utf8(content != nullptr ? reinterpret_cast<const char*>(content) : ""));
            if (content != nullptr) xmlFree(content);
        } else if (FbxXmlNameIs(node, "Channels")) {
            // Each element below Channels counts as a channel whatever its name. White space
            // between elements arrives as text nodes and is skipped.
            for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
                if (child->type != XML_ELEMENT_NODE) continue;
                FbxText type, interpretation, name, sampling, rate, start, end;
                // All seven attributes are required, and they are collected and scanned before
                // addChannel runs, so a channel is added whole or not at all.
                const std::pair<const char*, FbxText*> wanted[] = {
                        {"ChannelType", &type},     {"ChannelInterpretation", &interpretation},
                        {"ChannelName", &name},     {"SamplingType", &sampling},
                        {"SamplingRate", &rate},    {"StartTime", &start},
                        {"EndTime", &end}};
                for (const auto& [attributeName, out] : wanted)
                    if (!attribute(child, attributeName, *out)) return missing(child, attributeName);
                int32_t rateTicks = 0, startTicks = 0, endTicks = 0;
                const std::pair<FbxText*, int32_t*> numbers[] = {{&rate, &rateTicks}, {&start, &startTicks}, {&end, &endTicks}};
                for (const auto& [text, out] : numbers)
                    if (!scanIntText(text->GetChars(), *out))
                        return refuse(child, std::string("\"") + text->GetChars() + "\" is not a tick count");
                // A sampling text other than the exact "Regular" counts as irregular, and an
                // unknown type name becomes 0; neither refuses the channel.
                addChannel(utf8(name.GetChars()), dataTypeFromName(type.GetChars()), utf8(interpretation.GetChars()),
                           std::strcmp(sampling.GetChars(), "Regular") == 0 ? 0 : 1, rateTicks, startTicks, endTicks);
            }
        }
    }
    return true;
}

// text is assigned only after the dump succeeded, so false leaves the caller's string alone. The
// field checks come before the tree is allocated and can simply return.
bool awCacheDescription::toText(std::string& text) const
{
    if (fCacheType != kOneFile && fCacheType != kOneFilePerFrame) return false;
    if (fTimePerFrame <= 0) return false;
    for (const Channel& channel : fChannels)
        if (channel.samplingType != 0 && channel.samplingType != 1) return false;

    xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
    if (document == nullptr) return false;
    xmlNodePtr root = xmlNewDocNode(document, nullptr, BAD_CAST "Vodoravo_Cache_File", nullptr);
    // From here the document owns the root and the nodes added below it, so the one xmlFreeDoc at
    // the end frees them all.
    xmlDocSetRootElement(document, root);
    bool ok = root != nullptr;
    // ok works as a latch: after the first failure child returns null and set does nothing, so the
    // steps below run on without a check of their own and the result is dropped at the end.
    auto child = [&](xmlNodePtr parent, const char* name, const char* content) -> xmlNodePtr {
        if (!ok) return nullptr;
        xmlNodePtr node = xmlNewChild(parent, nullptr, BAD_CAST name, nullptr);
        if (node == nullptr) ok = false;
        // The content goes in as a text node so that markup characters are escaped.
        if (node != nullptr && content != nullptr) xmlNodeAddContent(node, BAD_CAST content);
        return node;
    };
    auto set = [&](xmlNodePtr node, const char* name, const std::string& value) {
        if (ok && xmlSetProp(node, BAD_CAST name, BAD_CAST value.c_str()) == nullptr) ok = false;
    };

    xmlNodePtr node = child(root, "cacheType", nullptr);
    set(node, "Type", fCacheType == kOneFile ? "OneFile" : "OneFilePerFrame");
    set(node, "Format", fFormat.utf8Text());
    if (fHasRange) {
        node = child(root, "time", nullptr);
        set(node, "Range", printInt(fStart) + "-" + printInt(fEnd));
    }
    node = child(root, "cacheTimePerFrame", nullptr);
    set(node, "TimePerFrame", printInt(fTimePerFrame));
    node = child(root, "cacheVersion", nullptr);
    set(node, "Version", fVersion.utf8Text());
    for (const awWideString& extra : fExtras) child(root, "extra", extra.utf8Text());
    xmlNodePtr channels = child(root, "Channels", nullptr);
    for (size_t i = 0; i < fChannels.size() && ok; ++i) {
        const Channel& channel = fChannels[i];
        node = child(channels, ("channel" + printInt(int64_t(i))).c_str(), nullptr);
        set(node, "ChannelName", channel.name.utf8Text());
        set(node, "ChannelType", dataTypeName(channel.dataType));
        set(node, "ChannelInterpretation", channel.interpretation.utf8Text());
        set(node, "SamplingType", channel.samplingType == 0 ? "Regular" : "Irregular");
        set(node, "SamplingRate", printInt(channel.rate));
        set(node, "StartTime", printInt(channel.start));
        set(node, "EndTime", printInt(channel.end));
    }
    if (ok) {
        xmlChar* bytes = nullptr;
        int size = 0;
        // The indent switch is libxml2's shared state, so its old value is put back right after
        // the dump.
        const int indent = xmlIndentTreeOutput;
        xmlIndentTreeOutput = 1;
        xmlDocDumpFormatMemoryEnc(document, &bytes, &size, "UTF-8", 1);
        xmlIndentTreeOutput = indent;
        ok = bytes != nullptr && size > 0;
        if (ok) text.assign(reinterpret_cast<const char*>(bytes), size_t(size));
        if (bytes != nullptr) xmlFree(bytes);
    }
    xmlFreeDoc(document);
    return ok;
}

bool awCacheDescription::write() const
{
    if (fFileName.isEmpty()) return false;
    std::string text;
    if (!toText(text)) return false;
    // Written beside the target and renamed over it, so a failed write leaves the old description whole.
    const std::string target = fFileName.utf8Text();
    // In the target's own folder, because rename cannot move a file to another file system.
    std::string temporary = target + ".XXXXXX";
    // mkstemp replaces the X's in place, so temporary now names the file that was created. That
    // file is open to its owner alone, hence the mode set next: the old description's, or 0644
    // when there is none.
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) return false;
    struct stat existing {};
    ::fchmod(descriptor, ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    // close can report a write error that write itself did not, so its result counts before the
    // old description is replaced.
    const bool closed = ::close(descriptor) == 0;
    if (written != text.size() || !closed || std::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace Tessarine::fbx
