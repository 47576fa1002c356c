// The COLLADA document helpers over the libxml2 tree.
#include "sdk/fbx/collada/ColladaDom.h"

#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <libxml/xmlmemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// libxml2 text is UTF-8 in unsigned char; these two casts change the pointer type and neither copy
// nor convert.
const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const char* Chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// Child lists also hold text, comment and white-space nodes, so every walk over children has to
// filter them out; null counts as no element.
bool IsElement(xmlNodePtr node) { return node && node->type == XML_ELEMENT_NODE; }

bool NameIs(xmlNodePtr node, const char* name)
{
    // libxml2 keeps the namespace prefix apart from node->name, so an element matches by its local
    // name whatever prefix it has.
    return IsElement(node) && name && std::strcmp(Chars(node->name), name) == 0;
}

// The attribute's value, or false when missing.
bool GetProp(xmlNodePtr element, const char* name, std::string& out)
{
    if (!IsElement(element) || !name) return false;
    // xmlGetProp returns an allocated copy that has to go back through xmlFree. `out` is written
    // only when the attribute exists, so callers can preset it; an attribute that is present but
    // empty gives true and "".
    xmlChar* value = xmlGetProp(element, Xml(name));
    if (!value) return false;
    out = Chars(value);
    xmlFree(value);
    return true;
}

// Returns what follows the first '#': "#box" and "other.dae#box" both give "box", so the document
// part of a URL is dropped. Without a '#', the result is the whole value or empty text, as
// `wholeWithoutHash` says.
FbxText FragmentOf(xmlNodePtr element, const char* attribute, bool wholeWithoutHash)
{
    std::string value;
    if (!GetProp(element, attribute, value)) return FbxText();
    const size_t hash = value.find('#');
    if (hash == std::string::npos) return wholeWithoutHash ? FbxText(value.c_str()) : FbxText();
    return FbxText(value.c_str() + hash + 1);
}

void CollectDescendants(xmlNodePtr parent, const char* name, ColladaElementList& out, int depth)
{
    // The limit bounds the recursion, so a very deeply nested document cannot exhaust the stack;
    // elements below it are left out.
    if (depth >= kColladaMaxDepth) return;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (!IsElement(child)) continue;
        if (NameIs(child, name)) out.push_back(child);
        // The search goes on below a match too, so nested elements of the same name are collected
        // as well, parents before their children.
        CollectDescendants(child, name, out, depth + 1);
    }
}

// The transform class of a <translate> or <rotate> by sid; -1 outside the table.
int TransformClass(bool rotate, const std::string& sid)
{
    // The classes index `counts` and `kLimits` in CountTransformElements, so they must stay within
    // 0 to 10. Class 9 is absent here because it belongs to <scale>, which is classed without a
    // sid. The "" rows catch elements that have no sid: a plain <translate> is class 0 and a plain
    // <rotate> class 4. The comparison is case sensitive.
    struct Row {
        const char* sid;
        int transformClass;
    };
    static const Row kTranslate[] = {{"", 0},
                                     {"origin", 0},
                                     {"translate", 0},
                                     {"translation", 0},
                                     {"location", 0},
                                     {"rotatePivotTranslation", 1},
                                     {"rotatePivot", 2},
                                     {"rotatePivotInverse", 6},
                                     {"scalePivotTranslation", 7},
                                     {"scalePivot", 8},
                                     {"scalePivotInverse", 10}};
    static const Row kRotate[] = {{"jointOrientX", 3},    {"jointOrientY", 3},    {"jointOrientZ", 3},
                                  {"", 4},                {"rotateX", 4},         {"rotateY", 4},
                                  {"rotateZ", 4},         {"RotX", 4},            {"RotY", 4},
                                  {"RotZ", 4},            {"rotation_x", 4},      {"rotation_y", 4},
                                  {"rotation_z", 4},      {"rotationX", 4},       {"rotationY", 4},
                                  {"rotationZ", 4},       {"post-rotationX", 5},  {"post-rotationY", 5},
                                  {"post-rotationZ", 5},  {"rotateAxisX", 5},     {"rotateAxisY", 5},
                                  {"rotateAxisZ", 5}};
    if (rotate) {
        for (const Row& row : kRotate)
            if (sid == row.sid) return row.transformClass;
    } else {
        for (const Row& row : kTranslate)
            if (sid == row.sid) return row.transformClass;
    }
    return -1;
}

// Generic list parse over numbers (double) or tokens (text).
template <typename T, typename ReadOne>
int ParseList(const char* text, T* destination, int largest, int first, int components, int sourceStride, int lead,
              int group, int outStride, const T& fill, ReadOne readOne)
{
    // Of each run of `sourceStride` tokens, the `components` tokens from `first` on are kept. They
    // go out as `lead` fills, `group` values and then fills up to `outStride`. For "1 2 3 4 5 6"
    // with source stride 3, first 0, components 2, lead 0, group 2, out stride 4 and fill 9, the
    // output is 1 2 9 9 4 5 9 9. The result is 4, as fills are not counted.
    if (!text || !destination || largest <= 0 || components <= 0 || group <= 0) return 0;
    if (sourceStride < 1) sourceStride = 1;
    if (lead < 0) lead = 0;
    // This is negative when `outStride` is smaller than lead plus group; the group is then written
    // without trailing fills.
    const int trailing = outStride - lead - group;
    int component = 0;
    int stored = 0;
    int inGroup = 0;
    // Output slots are bounded too: fills may not run past what `largest` values with their fills take.
    const long long groups = (largest + group - 1) / group;
    // The destination must have room for this many entries. With largest 4, group 2 and out stride
    // 4 there are 2 groups, so 8 slots; a largest of 5 rounds up to 3 groups and 12 slots.
    const long long slots = groups * (long long)(lead + group + (trailing > 0 ? trailing : 0));
    long long written = 0;
    const char* p = text;
    while (*p) {
        T value{};
        const char* next = p;
        const bool ok = readOne(p, value, &next);
        // No value and no progress means the end of the list or a token that cannot be read, and
        // stopping here also prevents an endless loop. A reader that fails but moves on has its
        // token skipped, though it still counts as a component below.
        if (!ok && next == p) break;
        if (ok && component >= first && component < first + components) {
            // The test comes before storing, so exactly `largest` values are accepted. One more
            // makes the whole parse fail with 0, by which time the destination already holds the
            // earlier values.
            if (stored >= largest) return 0;
            // Leading fills wait until a group's first value is there, so the end of the list is
            // not followed by fills for a group that does not come.
            if (inGroup == 0 && lead > 0) {
                for (int i = 0; i < lead && written < slots; ++i) destination[written++] = fill;
            }
            if (written < slots) destination[written++] = value;
            ++stored;
            // Trailing fills follow a full group; an incomplete last group ends with its last
            // value.
            if (++inGroup >= group) {
                inGroup = 0;
                for (int i = 0; i < trailing && written < slots; ++i) destination[written++] = fill;
            }
        }
        // Tokens that were not kept advance the component as well, which keeps the count in step
        // with the source's runs.
        if (++component >= sourceStride) component = 0;
        p = next;
    }
    return stored;
}

// These adapters give both token parsers the one signature that ParseList calls.
bool ReadDoubleToken(const char* p, double& value, const char** next) { return ParseDoubleText(p, value, next); }
bool ReadTextToken(const char* p, FbxText& value, const char** next) { return ParseWordText(p, value, next); }

// A direct array of `count` entries of `doublesPerEntry` doubles, filled from the source: of each run of `stride`
// values after the accessor's offset the first `components` are kept (at most the stride), the rest of the entry is
// 1.0. The source must hold every value its accessor addresses.
FbxLayerChannelArray* ReadElementFromSource(FbxLayerChannel* element, xmlNodePtr source, int components,
                                            int doublesPerEntry)
{
    if (!element || !source || components < 1) return nullptr;
    ColladaSourceReader reader(source);
    FbxLayerChannelArray* direct = element->GetDirectArray();
    const int count = reader.GetCount();
    const int stride = reader.GetStride();
    // A source with three values per entry read for two components keeps the first two. One with
    // fewer values than `components` keeps what it has and leaves the rest of the entry at the 1.0
    // fill.
    int kept = std::min(components, reader.GetGroupSize());
    if (kept > doublesPerEntry) kept = doublesPerEntry;
    // Every value is parsed before anything is sized: a token that is no number makes the source unusable.
    std::vector<double> values;
    const ColladaSourceReader::QuickRead quick = reader.ReadDoubles(kept, doublesPerEntry, values, 1.0);
    if (quick == ColladaSourceReader::QuickRead::Inconsistent || !direct) return nullptr;
    // The quick pass gives up on a number that is not followed by a blank. This pass starts again
    // from the first value and continues wherever the parser stopped, without asking for a blank.
    // The values are assigned afresh because the quick pass may have filled some of them.
    if (quick == ColladaSourceReader::QuickRead::Irregular) {
        if (!reader.SeekToFirstValue()) return nullptr;
        values.assign(size_t(count) * size_t(doublesPerEntry), 1.0);
        const char* p = reader.GetPosition();
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < stride; ++c) {
                double value = 0.0;
                if (!ParseXmlDoubleText(p, value, &p)) return nullptr;
                // The position is -1 for a place whose param is skipped; its value is still
                // parsed, to move past it.
                const int at = reader.ReadPosition(c);
                if (at >= 0 && at < kept) values[size_t(i) * size_t(doublesPerEntry) + size_t(at)] = value;
            }
        }
    }
    // The element is first changed here, after all parsing is done, so a source with unreadable
    // values leaves it as it was.
    element->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    if (!direct->Resize(count)) return nullptr;
    if (count > 0) {
        const int32_t type = direct->GetElementType();
        void* data = direct->LockData(2, type);
        if (!data) return nullptr;
        // The raw copy is right only if one array entry is exactly `doublesPerEntry` doubles: 16
        // bytes for two, 32 for four.
        if (direct->ElementStride() == uint32_t(doublesPerEntry) * sizeof(double))
            std::memcpy(data, values.data(), values.size() * sizeof(double));
        direct->UnlockData(&data, type);
    }
    // The values are indexed, so the caller gets the index array, which has not been filled here.
    return element->GetIndexArray();
}

} // namespace

// ---- ColladaArrayCursor ----

ColladaArrayCursor::ColladaArrayCursor(xmlNodePtr arrayElement) { SetContent(arrayElement); }

ColladaArrayCursor::~ColladaArrayCursor() { FreeContent(); }

// Only mCopy is owned. Content read in place belongs to the XML tree, so the tree must outlive the
// cursor and the node's text must not change meanwhile. Resetting both pointers lets this run
// again, as it does when SetContent is followed by the destructor.
void ColladaArrayCursor::FreeContent()
{
    if (mCopy) xmlFree(mCopy);
    mCopy = nullptr;
    mContent = nullptr;
}

void ColladaArrayCursor::SetContent(xmlNodePtr arrayElement)
{
    FreeContent();
    // -1 marks the count as unknown; a count kept from the previous content would mislead
    // IsConsistent.
    mTokenCount = -1;
    if (IsElement(arrayElement)) {
        // A large array is one text node: its text is read in place, as xmlNodeGetContent would copy it.
        xmlNodePtr text = arrayElement->children;
        if (text && !text->next && (text->type == XML_TEXT_NODE || text->type == XML_CDATA_SECTION_NODE)
            && text->content) {
            mContent = Chars(text->content);
        } else {
            // With several child nodes, such as text split by a comment, the pieces have to be
            // joined, and libxml2 returns them as an allocated copy. An element without children
            // takes this path too.
            mCopy = reinterpret_cast<char*>(xmlNodeGetContent(arrayElement));
            mContent = mCopy;
        }
    }
    // Reading starts at the beginning of the content; for a node that is no element both pointers
    // are null.
    mPosition = mContent;
}

// Counts over the whole content, not from the current position, and keeps the result, as a large
// array is costly to scan twice. "1 2\n3" gives 3; no content gives 0.
int ColladaArrayCursor::GetTokenCount() const
{
    if (mTokenCount >= 0) return mTokenCount;
    long long count = 0;
    for (const char* p = mContent; p && *p;) {
        while (IsColladaSpace(*p)) ++p;
        if (!*p) break;
        ++count;
        while (*p && !IsColladaSpace(*p)) ++p;
    }
    // The count is held at the largest int, so a huge text cannot wrap to a negative number, which
    // would read as "unknown".
    mTokenCount = count > 0x7FFFFFFF ? 0x7FFFFFFF : int(count);
    return mTokenCount;
}

// The position moves only on success. It then stands right behind the last skipped token: skipping
// 2 in "a b c" leaves " c". Without content, skipping nothing succeeds and anything more fails.
bool ColladaArrayCursor::SkipTokens(int count)
{
    if (!mPosition) return count <= 0;
    const char* p = mPosition;
    for (int i = 0; i < count; ++i) {
        while (IsColladaSpace(*p)) ++p;
        if (!*p) return false;
        while (*p && !IsColladaSpace(*p)) ++p;
    }
    mPosition = p;
    return true;
}

// ---- ColladaSourceReader ----

namespace {

// The array element of that kind among the source's children.
xmlNodePtr OwnArray(xmlNodePtr source, ColladaSourceReader::Kind kind)
{
    // Any kind other than Float means tokens, for which Name_array is preferred and IDREF_array is
    // the fallback.
    if (kind == ColladaSourceReader::Kind::Float) return ColladaDom::FindChildElement(source, "float_array");
    xmlNodePtr array = ColladaDom::FindChildElement(source, "Name_array");
    return array ? array : ColladaDom::FindChildElement(source, "IDREF_array");
}

// The array of that kind and id held by a <source> below the element, depth first; null when none is.
xmlNodePtr FindArrayBelow(xmlNodePtr parent, const FbxText& id, ColladaSourceReader::Kind kind, int depth)
{
    if (!IsElement(parent) || depth >= kColladaMaxDepth) return nullptr;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (!IsElement(child)) continue;
        if (NameIs(child, "source")) {
            xmlNodePtr array = OwnArray(child, kind);
            if (array && ColladaDom::GetAttribute(array, "id") == id) return array;
            // A <source> is checked through its own array and not searched any deeper.
            continue;
        }
        if (xmlNodePtr found = FindArrayBelow(child, id, kind, depth + 1)) return found;
    }
    return nullptr;
}

// The places in a group of the values of a param of that type.
int ParamWidth(const std::string& type)
{
    struct Row {
        const char* type;
        int width;
    };
    static const Row kRows[] = {{"float2", 2},   {"float3", 3},   {"float4", 4},   {"float2x2", 4},
                                {"float3x3", 9}, {"float4x4", 16}, {"int2", 2},    {"int3", 3},
                                {"int4", 4},     {"double2", 2},   {"double3", 3}, {"double4", 4}};
    for (const Row& row : kRows)
        if (type == row.type) return row.width;
    // Scalar types and types not in the table, including a missing one, take one place.
    return 1;
}

} // namespace

// The base starts without content because the array to read is not known until the accessor has
// been looked at; SetContent is therefore the last step. A null source leaves the cursor empty, as
// each lookup returns null for a null parent.
ColladaSourceReader::ColladaSourceReader(xmlNodePtr source, Kind kind) : ColladaArrayCursor(nullptr)
{
    xmlNodePtr common = ColladaDom::FindChildElement(source, "technique_common");
    xmlNodePtr accessor = ColladaDom::FindChildElement(common, "accessor");
    if (common) {
        // ReadIntAttribute leaves its target alone when the attribute is missing, so the members
        // keep their initial values in that case.
        ColladaDom::ReadIntAttribute(accessor, "count", mCount);
        ColladaDom::ReadIntAttribute(accessor, "stride", mStride);
        ColladaDom::ReadIntAttribute(accessor, "offset", mOffset);
    }
    mArray = OwnArray(source, kind);
    // The array the accessor names, when it is not the source's own: first among the sources beside this one,
    // then anywhere in the document.
    const FbxText arrayId = ColladaDom::GetSourceFragment(accessor);
    // The source's own array is kept when the accessor names it or names nothing. It also stays in
    // use when the named array cannot be found.
    if (!arrayId.IsEmpty() && !(mArray && ColladaDom::GetAttribute(mArray, "id") == arrayId)) {
        xmlNodePtr shared = source ? FindArrayBelow(source->parent, arrayId, kind, 0) : nullptr;
        if (!shared && source && source->doc)
            shared = FindArrayBelow(xmlDocGetRootElement(source->doc), arrayId, kind, 0);
        if (shared) mArray = shared;
    }
    // Without a technique_common there is no accessor to give the count, so the array's own count
    // stands in.
    if (!common && mArray) ColladaDom::ReadIntAttribute(mArray, "count", mCount);

    // The places of the named params; none when every param is named alike (all named, or all unnamed).
    bool named = false;
    // In COLLADA an accessor param without a name marks values to be skipped. With params "X",
    // unnamed, "Z" of type float, mPlaces becomes {0, 2}: place 0 is read as value 0, place 2 as
    // value 1, and place 1 is dropped.
    bool unnamed = false;
    int place = 0;
    for (xmlNodePtr param = ColladaDom::FindChildElement(accessor, "param"); param;
         param = ColladaDom::FindChildElement(accessor, "param", param)) {
        std::string type;
        GetProp(param, "type", type);
        const int width = ParamWidth(type);
        std::string name;
        // An empty name counts as no name.
        if (GetProp(param, "name", name) && !name.empty()) {
            named = true;
            for (int i = 0; i < width; ++i) mPlaces.push_back(place + i);
        } else {
            unnamed = true;
        }
        // Unnamed params advance the place too, as their values still take up room in the group. A
        // float3 followed by a float puts the second param at place 3.
        place += width;
    }
    if (!(named && unnamed)) mPlaces.clear();
    // Places past the group are none of its values.
    mPlaces.erase(std::remove_if(mPlaces.begin(), mPlaces.end(), [&](int p) { return p >= mStride; }), mPlaces.end());
    SetContent(mArray);
}

// Translates a place within a group into the index of the kept value, or -1 for a skipped place.
// With mPlaces {0, 2}, place 2 gives 1 and place 1 gives -1. An empty list means that each place
// is kept as it is.
int ColladaSourceReader::ReadPosition(int place) const
{
    if (mPlaces.empty()) return place;
    const auto found = std::find(mPlaces.begin(), mPlaces.end(), place);
    return found == mPlaces.end() ? -1 : static_cast<int>(found - mPlaces.begin());
}

// The text must hold offset + count * stride tokens: offset 3, count 10 and stride 3 need 33. The
// sum is made in 64 bits so that large attributes cannot overflow an int. An accessor that needs
// no tokens is consistent even without an array.
bool ColladaSourceReader::IsConsistent() const
{
    if (mStride < 1 || mCount < 0 || mOffset < 0) return false;
    const long long needed = (long long)mOffset + (long long)mCount * (long long)mStride;
    if (needed == 0) return true;
    return HasContent() && needed <= GetTokenCount();
}

bool ColladaSourceReader::SeekToFirstValue()
{
    if (!IsConsistent()) return false;
    // Rewinding first makes the result independent of earlier reads, so this can be called
    // repeatedly.
    SetPosition(GetContent());
    return SkipTokens(mOffset);
}

// Reads all entries in one pass without counting the tokens first. `Inconsistent` means the
// accessor and the text do not fit together. `Irregular` means a token is not a plain number, and
// the caller may try a slower way. Only `Read` means that `out` is complete; after `Irregular` it
// may be partly filled.
ColladaSourceReader::QuickRead ColladaSourceReader::ReadDoubles(int kept, int entryStride, std::vector<double>& out,
                                                                double fill)
{
    if (mStride < 1 || mCount < 0 || mOffset < 0) return QuickRead::Inconsistent;
    const long long needed = (long long)mOffset + (long long)mCount * (long long)mStride;
    // Every token but the last takes two characters at least: a text too short for the values is inconsistent,
    // and nothing is sized from a count the text cannot hold.
    const size_t length = HasContent() ? std::strlen(GetContent()) : 0;
    // n one-character tokens take at least 2n - 1 characters: "1 2 3" has length 5, and 5 / 2 + 1
    // = 3. This keeps a huge count attribute from causing a huge allocation below.
    if (needed > 0 && (!HasContent() || (unsigned long long)needed > length / 2 + 1)) return QuickRead::Inconsistent;
    SetPosition(GetContent());
    if (!SkipTokens(mOffset)) return QuickRead::Inconsistent;
    // Where each place of a group goes (the stride is at most the text's length here, or nothing is read).
    std::vector<int> slots(mCount > 0 ? static_cast<size_t>(mStride) : 0);
    // The places are worked out once per call, which spares a search through mPlaces for each
    // value.
    for (size_t c = 0; c < slots.size(); ++c) slots[c] = ReadPosition(static_cast<int>(c));
    // Entries the values fill whole are written once.
    if (kept == entryStride) out.resize(size_t(mCount) * size_t(entryStride));
    else out.assign(size_t(mCount) * size_t(entryStride), fill);
    const char* p = GetPosition();
    for (int i = 0; i < mCount; ++i) {
        double* entry = out.data() + size_t(i) * size_t(entryStride);
        for (int c = 0; c < mStride; ++c) {
            while (IsColladaSpace(*p)) ++p;
            // Each value so far was one token: the text holds fewer tokens than the accessor addresses.
            if (*p == '\0') return QuickRead::Inconsistent;
            double value = 0.0;
            const char* end = p;
            // The number has to end at a blank or at the end of the text; "1.5abc" is therefore
            // irregular even if its front part parses.
            if (!ParseXmlDoubleText(p, value, &end) || (*end != '\0' && !IsColladaSpace(*end))) {
                return QuickRead::Irregular;
            }
            const int at = slots[size_t(c)];
            // Values of skipped places, and those beyond `kept`, are parsed but not stored.
            if (at >= 0 && at < kept) entry[at] = value;
            p = end;
        }
    }
    // The position is moved behind the last value only when everything was read.
    SetPosition(p);
    return QuickRead::Read;
}

// ---- finding ----

xmlNodePtr ColladaDom::FindChildElement(xmlNodePtr parent, const char* name, xmlNodePtr previous)
{
    // A null or non-element parent gives null, so lookups can be chained without a check at each
    // step, as the ColladaSourceReader constructor does.
    if (!IsElement(parent) || !name) return nullptr;
    // Passing the previous result continues the search after it, which lets callers loop over
    // children of one name; `previous` must be a child of `parent`.
    xmlNodePtr child = previous ? previous->next : parent->children;
    for (; child; child = child->next) {
        if (NameIs(child, name)) return child;
    }
    return nullptr;
}

// Finds the first direct child, of any element name, whose attribute has this value.
// `defaultValue` stands in for a missing attribute, so a child without one matches when the
// default equals `value`. An attribute that is present with another value does not fall back to
// it.
xmlNodePtr ColladaDom::FindChildByAttribute(xmlNodePtr parent, const char* attribute, const char* value,
                                            const char* defaultValue)
{
    if (!IsElement(parent) || !attribute || !value) return nullptr;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (!IsElement(child)) continue;
        std::string text;
        if (GetProp(child, attribute, text)) {
            if (text == value) return child;
        } else if (defaultValue && std::strcmp(defaultValue, value) == 0) {
            return child;
        }
    }
    return nullptr;
}

xmlNodePtr ColladaDom::FindTechnique(xmlNodePtr parent, const char* profile)
{
    if (!IsElement(parent) || !profile) return nullptr;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (NameIs(child, "technique") && AttributeEquals(child, "profile", profile)) return child;
    }
    return nullptr;
}

// Matches are appended in document order and `out` is not cleared, so several calls can gather
// into one list.
void ColladaDom::CollectChildrenNamed(xmlNodePtr parent, const char* name, ColladaElementList& out)
{
    if (!IsElement(parent)) return;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (NameIs(child, name)) out.push_back(child);
    }
}

void ColladaDom::CollectChildrenInSet(xmlNodePtr parent, const std::set<std::string>& names, ColladaElementList& out)
{
    if (!IsElement(parent)) return;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (IsElement(child) && names.count(Chars(child->name))) out.push_back(child);
    }
}

// Searches the whole subtree below the parent, not the parent itself, and appends to `out` as
// well.
void ColladaDom::CollectDescendantsNamed(xmlNodePtr parent, const char* name, ColladaElementList& out)
{
    if (!IsElement(parent) || !name) return;
    CollectDescendants(parent, name, out, 0);
}

void ColladaDom::GetElementName(xmlNodePtr element, FbxText& out)
{
    // For anything but an element, `out` keeps its former text.
    if (IsElement(element)) out = Chars(element->name);
}

bool ColladaDom::IsElementNamed(xmlNodePtr element, const char* name) { return NameIs(element, name); }

// ---- attributes and references ----

FbxText ColladaDom::GetAttribute(xmlNodePtr element, const char* name)
{
    // A missing attribute and an empty one both give empty text here; ReadTextAttribute tells them
    // apart by its result.
    std::string value;
    if (!GetProp(element, name, value)) return FbxText();
    return FbxText(value.c_str());
}

bool ColladaDom::AttributeEquals(xmlNodePtr element, const char* name, const char* text)
{
    std::string value;
    // A missing attribute equals nothing, not even an empty text.
    return text && GetProp(element, name, value) && value == text;
}

bool ColladaDom::ReadTextAttribute(xmlNodePtr element, const char* name, FbxText& out)
{
    std::string value;
    if (!GetProp(element, name, value)) return false;
    out = value.c_str();
    return true;
}

// A missing attribute returns false and leaves `out` alone, which lets callers preset a default.
// One that is present but is no number returns true and sets 0, so the default does not survive
// it.
bool ColladaDom::ReadIntAttribute(xmlNodePtr element, const char* name, int& out)
{
    std::string value;
    if (!GetProp(element, name, value)) return false;
    int number = 0;
    if (!ParseIntText(value.c_str(), number)) number = 0;
    out = number;
    return true;
}

// Follows the same rule as ReadIntAttribute: unreadable text becomes 0.0 with a true result, so a
// caller for whom 0 makes no sense has to check the value.
bool ColladaDom::ReadDoubleAttribute(xmlNodePtr element, const char* name, double& out)
{
    std::string value;
    if (!GetProp(element, name, value)) return false;
    double number = 0.0;
    if (!ParseDoubleText(value.c_str(), number)) number = 0.0;
    out = number;
    return true;
}

FbxText ColladaDom::GetUrlFragment(xmlNodePtr element) { return FragmentOf(element, "url", false); }
FbxText ColladaDom::GetSourceFragment(xmlNodePtr element) { return FragmentOf(element, "source", false); }
// Channel targets are paths such as "box/translate.X" without a '#', so here the whole value is
// returned; for "url" and "source" a value without '#' gives empty text.
FbxText ColladaDom::GetTargetReference(xmlNodePtr element) { return FragmentOf(element, "target", true); }

// The reverse of GetUrlFragment for references within the document: "box" becomes "#box". A null
// id gives a bare "#".
FbxText ColladaDom::MakeUrl(const char* id)
{
    std::string url = "#";
    if (id) url += id;
    return FbxText(url.c_str());
}

// Follows the first <input> with this semantic to the element its "source" names. Null means
// either that there is no such input or that its id is not in the map.
xmlNodePtr ColladaDom::FindInputSource(xmlNodePtr parent, const char* semantic, const ColladaIdMap& ids)
{
    xmlNodePtr input = FindChildByAttribute(parent, "semantic", semantic);
    if (!input) return nullptr;
    const auto found = ids.find(GetSourceFragment(input));
    return found == ids.end() ? nullptr : found->second;
}

// ---- element text ----

std::string ColladaDom::GetContent(xmlNodePtr element)
{
    if (!IsElement(element)) return std::string();
    // The content joins the text of all nodes below the element and is an allocated copy, freed
    // below once it is in the string.
    xmlChar* content = xmlNodeGetContent(element);
    if (!content) return std::string();
    std::string text = Chars(content);
    xmlFree(content);
    return text;
}

// The temporary text from GetContent lives until the end of the return statement, long enough for
// the parser; the readers that follow rely on the same. For a node that is no element, false is
// returned and `out` is not touched.
bool ColladaDom::ReadElementDouble(xmlNodePtr element, double& out)
{
    if (!IsElement(element)) return false;
    return ParseDoubleText(GetContent(element).c_str(), out);
}

bool ColladaDom::ReadElementDouble3(xmlNodePtr element, double (&out)[3])
{
    if (!IsElement(element)) return false;
    return ParseDouble3Text(GetContent(element).c_str(), out);
}

bool ColladaDom::ReadElementDouble4(xmlNodePtr element, double (&out)[4])
{
    if (!IsElement(element)) return false;
    return ParseDouble4Text(GetContent(element).c_str(), out);
}

bool ColladaDom::ReadElementPoint(xmlNodePtr element, FbxVec4d& out)
{
    if (!IsElement(element)) return false;
    return TextNumbers::ReadPoint(out, GetContent(element).c_str());
}

bool ColladaDom::ReadElementMatrix(xmlNodePtr element, FbxAffineMatrix& out)
{
    if (!IsElement(element)) return false;
    return TextNumbers::ReadMatrix(out, GetContent(element).c_str());
}

bool ColladaDom::ReadElementMatrix(xmlNodePtr element, FbxMatrix4x4& out)
{
    if (!IsElement(element)) return false;
    return TextNumbers::ReadMatrix(out, GetContent(element).c_str());
}

bool ColladaDom::ReadElementToken(xmlNodePtr element, FbxText& out)
{
    if (!IsElement(element)) return false;
    return ParseWordText(GetContent(element).c_str(), out);
}

// Gives centimetres per file unit: meter 0.0254 becomes 2.54. A missing <unit>, or a meter that is
// unreadable, zero, negative or not finite, counts as 1 metre and so gives 100.
FbxFileUnitScale ColladaDom::ReadUnit(xmlNodePtr unit)
{
    double meter = 1.0;
    // Unreadable text arrives as 0.0 with a true result, which the test for <= 0 catches.
    if (!ReadDoubleAttribute(unit, "meter", meter) || !std::isfinite(meter) || meter <= 0.0) meter = 1.0;
    FbxFileUnitScale scale;
    scale.centimetres = meter * 100.0;
    scale.multiplier = 1.0;
    return scale;
}

void ColladaDom::SetNameAndColladaId(FbxObject* object, const char* name, const char* id)
{
    if (!object) return;
    // The name falls back to the id and then to empty text, so a nameless element can still be
    // told apart by its id.
    object->SetName((name && *name) ? name : (id ? id : ""));
    // The id is also kept as a property of its own, because the object's name may differ from it;
    // without an id no property is made.
    if (!id || !*id) return;
    FbxObjectProperty property =
            FbxObjectProperty::Create(object, FbxDataTypeHandle(FbxDataTypeIndex::KString), "COLLADA_ID", "");
    if (property.IsValid()) property.SetText(id);
}

// Tells whether the transform children of a node fit the fixed set of classes, by number alone:
// their order is not looked at. A <matrix>, or a sid outside the tables, makes the answer false at
// once. Children that are not transforms of these kinds are passed over, and a null node gives
// true.
bool ColladaDom::CountTransformElements(xmlNodePtr node)
{
    // Indexed by transform class: two plain translations, three rotations for each of classes 3, 4
    // and 5, and one element for each other class. Two <translate> without a sid pass, a third
    // makes the result false.
    static const int kLimits[11] = {2, 1, 1, 3, 3, 3, 1, 1, 1, 1, 1};
    int counts[11] = {};
    if (!IsElement(node)) return true;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (!IsElement(child)) continue;
        const char* name = Chars(child->name);
        int transformClass = -1;
        if (std::strcmp(name, "matrix") == 0) return false;
        if (std::strcmp(name, "rotate") == 0 || std::strcmp(name, "translate") == 0) {
            std::string sid;
            GetProp(child, "sid", sid);
            // Only "rotate" and "translate" get here, so the first letter tells them apart.
            transformClass = TransformClass(name[0] == 'r', sid);
            if (transformClass < 0) return false;
        } else if (std::strcmp(name, "scale") == 0) {
            transformClass = 9;
        } else {
            continue;
        }
        ++counts[transformClass];
    }
    for (int i = 0; i < 11; ++i)
        if (counts[i] > kLimits[i]) return false;
    return true;
}

// Uses the same class numbers as CountTransformElements. -1 covers a null node, a <matrix>, any
// other element and an unknown sid.
int ColladaDom::GetTransformElementClass(xmlNodePtr element)
{
    if (!IsElement(element)) return -1;
    const char* name = Chars(element->name);
    if (std::strcmp(name, "scale") == 0) return 9;
    if (std::strcmp(name, "rotate") != 0 && std::strcmp(name, "translate") != 0) return -1;
    std::string sid;
    GetProp(element, "sid", sid);
    return TransformClass(name[0] == 'r', sid);
}

// Adds the offset to each key of the node's translation curves, in every layer of every animation
// stack of its scene. Channels without a curve are skipped. The static node value is not changed
// here, and the fourth component of the offset is not used.
void ColladaDom::OffsetTranslationCurves(FbxNode* node, const FbxVec4d& offset)
{
    if (!node) return;
    FbxObject* sceneObject = node->GetScene();
    // The class checks, here and below, must come before the static_casts, which do not test the
    // type themselves.
    if (!sceneObject || !sceneObject->Is(FbxScene::StaticClassId())) return;
    auto* scene = static_cast<FbxScene*>(sceneObject);
    static const char* const kChannels[3] = {"X", "Y", "Z"};
    const double values[3] = {offset.x, offset.y, offset.z};
    for (int32_t s = 0; s < scene->GetAnimStackCount(); ++s) {
        FbxObject* stackObject = scene->GetAnimStack(s);
        if (!stackObject || !stackObject->Is(FbxAnimStack::StaticClassId())) continue;
        auto* stack = static_cast<FbxAnimStack*>(stackObject);
        for (int32_t l = 0; l < stack->GetLayerCount(); ++l) {
            FbxAnimLayer* layer = stack->GetLayer(l);
            if (!layer) continue;
            for (int c = 0; c < 3; ++c) {
                FbxObject* curveObject = node->LclTranslation.GetChannelCurve(layer, kChannels[c], false);
                if (!curveObject || !curveObject->Is(FbxAnimCurve::StaticClassId())) continue;
                auto* curve = static_cast<FbxAnimCurve*>(curveObject);
                // The key changes stay between KeyModifyBegin and KeyModifyEnd, and nothing in
                // between leaves the loop early, so the pair is balanced.
                curve->KeyModifyBegin();
                for (int32_t k = 0; k < curve->KeyGetCount(); ++k)
                    curve->KeySetValue(k, curve->KeyGetValue(k) + float(values[c]));
                curve->KeyModifyEnd();
            }
        }
    }
}

// ---- number and name lists ----

int ColladaDom::ParseDoubleList(const char* text, double* destination, int largest, int first, int components,
                                int sourceStride, int lead, int group, int outStride, double fill)
{
    return ParseList<double>(text, destination, largest, first, components, sourceStride, lead, group, outStride,
                             fill, ReadDoubleToken);
}

int ColladaDom::ParseTextList(const char* text, FbxText* destination, int largest, int first, int components,
                              int sourceStride, int lead, int group, int outStride, const char* fill)
{
    return ParseList<FbxText>(text, destination, largest, first, components, sourceStride, lead, group, outStride,
                              FbxText(fill), ReadTextToken);
}

// ---- layer elements ----

const char* ColladaDom::GetArrayElementName(const char* type)
{
    // The names are case sensitive, and "name" maps to "Name_array" with a capital. Null means the
    // type has no array element of its own; AddArrayElement then falls back to <array>.
    if (!type) return nullptr;
    if (std::strcmp(type, "float") == 0) return "float_array";
    if (std::strcmp(type, "name") == 0) return "Name_array";
    if (std::strcmp(type, "int") == 0) return "int_array";
    if (std::strcmp(type, "bool") == 0) return "bool_array";
    if (std::strcmp(type, "IDREF") == 0) return "IDREF_array";
    return nullptr;
}

// `components` is how many values per entry the semantic uses. "UV" and "TEXCOORD" are treated
// alike, as type 6 with 2 components. An unknown or null semantic gives type 0 and 0 components,
// and with 0 components the source readers above refuse to read.
int ColladaDom::GetLayerElementTypeForSemantic(const char* semantic, int& components)
{
    struct Row {
        const char* semantic;
        int type;
        int components;
    };
    static const Row kRows[] = {{"NORMAL", 1, 3},     {"COLOR", 7, 3},       {"UV", 6, 2},
                                {"TEXCOORD", 6, 2},   {"TEXTANGENT", 3, 3},  {"TEXBINORMAL", 2, 3}};
    components = 0;
    if (!semantic) return 0;
    for (const Row& row : kRows) {
        if (std::strcmp(semantic, row.semantic) == 0) {
            components = row.components;
            return row.type;
        }
    }
    return 0;
}

// Entries are two doubles, so a source of S, T, P triples read with 2 components loses its P.
FbxLayerChannelArray* ColladaDom::ReadUVElementFromSource(FbxLayerChannel* element, xmlNodePtr source,
                                                          int components)
{
    return ReadElementFromSource(element, source, components, 2);
}

// Entries are four doubles. A colour source with three values per entry has its alpha left at the
// 1.0 fill.
FbxLayerChannelArray* ColladaDom::ReadColorElementFromSource(FbxLayerChannel* element, xmlNodePtr source,
                                                             int components)
{
    return ReadElementFromSource(element, source, components, 4);
}

// Vectors are stored as four doubles too: a normal (0, 1, 0) read with 3 components becomes (0, 1,
// 0, 1).
FbxLayerChannelArray* ColladaDom::ReadVectorElementFromSource(FbxLayerChannel* element, xmlNodePtr source,
                                                              int components)
{
    return ReadElementFromSource(element, source, components, 4);
}

// Makes the direct array of each by-polygon-vertex UV element at least as long as the mesh has
// polygon vertices. With 24 polygon vertices and 20 entries, 4 zeroed ones are added. Longer
// arrays and elements with other mappings are left alone.
void ColladaDom::PadUVElements(FbxMesh* mesh)
{
    if (!mesh) return;
    bool any = false;
    // The first pass only asks whether any layer has UVs, so a mesh without them returns before
    // its element lists are built.
    for (int32_t l = 0; l < mesh->GetLayerCount() && !any; ++l) {
        const FbxGeometryLayer* layer = mesh->GetLayer(l);
        any = layer && layer->UVSetCount() > 0;
    }
    if (!any) return;
    const int32_t total = mesh->GetPolygonVertexCount();
    for (int32_t l = 0; l < mesh->GetLayerCount(); ++l) {
        const FbxGeometryLayer* layer = mesh->GetLayer(l);
        if (!layer) continue;
        FbxDynArray<FbxUVChannel*> elements;
        layer->UVElementList(elements);
        for (int32_t e = 0; e < elements.GetCount(); ++e) {
            FbxUVChannel* uv = elements[e];
            if (!uv || uv->GetMappingMode() != FbxLayerChannel::eByPolygonVertex) continue;
            FbxLayerChannelArray* direct = uv->GetDirectArray();
            if (direct && direct->GetCount() < total) direct->AddZeroed(total - direct->GetCount());
        }
    }
}

// ---- writing ----

namespace {

xmlNodePtr NewDomChild(xmlNodePtr parent, const char* name, const char* text = nullptr)
{
    // A null parent gives null, and the other helpers accept null in turn, so a node that could
    // not be made simply leaves out everything below it.
    if (!parent || !name) return nullptr;
    xmlNodePtr child = xmlNewChild(parent, nullptr, Xml(name), nullptr);
    // The text is added separately because xmlNodeAddContent takes it as raw text, whereas the
    // content argument of xmlNewChild is parsed for entity references, and a bare '&' would be
    // misread there.
    if (child && text) xmlNodeAddContent(child, Xml(text));
    return child;
}

void SetDomProp(xmlNodePtr element, const char* name, const char* value)
{
    // A null value leaves the attribute out; an empty one is written. xmlNewProp does not look for
    // an existing attribute, so each name may be set just once per element.
    if (element && name && value) xmlNewProp(element, Xml(name), Xml(value));
}

void SetIntProp(xmlNodePtr element, const char* name, int value)
{
    SetDomProp(element, name, std::to_string(value).c_str());
}

// The array's id is derived from the source's, and the accessor's URL is built from the same text;
// both have to change together.
std::string ArrayId(const char* id)
{
    std::string text = id ? id : "";
    text += "-array";
    return text;
}

xmlNodePtr AddTechnique(xmlNodePtr source, bool common)
{
    // Any COLLADA reader understands technique_common, while a <technique> with a profile speaks
    // to applications that know that profile.
    if (common) return NewDomChild(source, "technique_common");
    xmlNodePtr technique = NewDomChild(source, "technique");
    SetDomProp(technique, "profile", "MAYA");
    return technique;
}

xmlNodePtr AddParam(xmlNodePtr accessor, const char* name, const char* type)
{
    xmlNodePtr param = NewDomChild(accessor, "param");
    // An empty name is left out like a null one. This matters when reading back: next to named
    // params, an unnamed one means that its values are skipped.
    if (name && *name) SetDomProp(param, "name", name);
    SetDomProp(param, "type", type);
    return param;
}

// "\n", then each entry's values blank separated and each entry ended by "\n".
template <typename Entry, typename Values>
std::string EntriesText(const Entry* values, int count, int perEntry, Values valuesOf)
{
    std::string text = "\n";
    for (int i = 0; values && i < count; ++i) {
        // The buffer holds four values, so `perEntry` must not exceed 4. Two entries of three give
        // "\n1 2 3\n4 5 6\n"; null `values` give just "\n".
        double entry[4] = {};
        valuesOf(values[i], entry);
        for (int c = 0; c < perEntry; ++c) {
            if (c) text += ' ';
            AppendDoubleText(text, entry[c]);
        }
        text += '\n';
    }
    return text;
}

} // namespace

// `count` is the number of single values, not of entries. A type without an array element of its
// own becomes <array> with the type as an attribute.
xmlNodePtr ColladaDom::AddArrayElement(xmlNodePtr parent, const char* type, const char* text, const char* id,
                                       int count)
{
    const char* name = GetArrayElementName(type);
    xmlNodePtr array = NewDomChild(parent, name ? name : "array", text);
    if (!name) SetDomProp(array, "type", type);
    SetDomProp(array, "id", id);
    SetIntProp(array, "count", count);
    return array;
}

xmlNodePtr ColladaDom::AddDoubleFloatArray(xmlNodePtr parent, const char* id, const double* values, int count)
{
    std::string text = "\n";
    for (int i = 0; values && i < count; ++i) {
        // A line break comes before every sixteenth value, starting with the first, and blanks
        // separate the others. Null values give an array of count 0 whatever `count` says.
        text += (i % 16 == 0) ? '\n' : ' ';
        AppendDoubleText(text, values[i]);
    }
    return AddArrayElement(parent, "float", text.c_str(), id, values ? count : 0);
}

xmlNodePtr ColladaDom::AddVector3FloatArray(xmlNodePtr parent, const char* id, const FbxVec4d* values, int count)
{
    const std::string text = EntriesText(values, count, 3, [](const FbxVec4d& v, double* out) {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    });
    // The count is in floats: 10 vectors make 30. The fourth component is not written.
    return AddArrayElement(parent, "float", text.c_str(), id, values ? 3 * count : 0);
}

xmlNodePtr ColladaDom::AddVector2FloatArray(xmlNodePtr parent, const char* id, const FbxVec2d* values, int count)
{
    const std::string text = EntriesText(values, count, 2, [](const FbxVec2d& v, double* out) {
        out[0] = v.x;
        out[1] = v.y;
    });
    return AddArrayElement(parent, "float", text.c_str(), id, values ? 2 * count : 0);
}

xmlNodePtr ColladaDom::AddColorFloatArray(xmlNodePtr parent, const char* id, const FbxRgbaValue* values, int count)
{
    const std::string text = EntriesText(values, count, 4, [](const FbxRgbaValue& v, double* out) {
        out[0] = v.red;
        out[1] = v.green;
        out[2] = v.blue;
        out[3] = v.alpha;
    });
    return AddArrayElement(parent, "float", text.c_str(), id, values ? 4 * count : 0);
}

xmlNodePtr ColladaDom::AddNameArray(xmlNodePtr parent, const char* id, const FbxText* names, int count)
{
    std::string text = "\n";
    int running = 0;
    for (int i = 0; names && i < count; ++i) {
        running += names[i].GetLength();
        // `running` adds up the name lengths since the last break, without the blanks. Names of 40
        // and 40 characters reach 80, so the second starts a new line. The count then restarts at
        // 0 and does not include that name.
        if (running > 70) {
            text += '\n';
            running = 0;
        } else if (running > 0) {
            text += ' ';
        }
        text += names[i].GetChars();
    }
    return AddArrayElement(parent, "name", text.c_str(), id, names ? count : 0);
}

// `count` is the total number of values, not of entries. With 12 values and 3 param names, each
// name gets its own accessor of count 4 and stride 3.
xmlNodePtr ColladaDom::AddDoubleSource(xmlNodePtr parent, const char* id, const FbxText* paramNames, int paramCount,
                                       const double* values, int count, bool common)
{
    xmlNodePtr source = NewDomChild(parent, "source");
    SetDomProp(source, "id", id);
    const std::string arrayId = ArrayId(id);
    AddDoubleFloatArray(source, arrayId.c_str(), values, count);
    xmlNodePtr technique = AddTechnique(source, common);
    const FbxText url = MakeUrl(arrayId.c_str());
    // Without names there is one accessor with a single unnamed float param, and its count equals
    // the number of values. This branch also keeps a zero `paramCount` away from the division
    // below.
    if (!paramNames || paramCount <= 0) {
        xmlNodePtr accessor = NewDomChild(technique, "accessor");
        SetDomProp(accessor, "source", url.GetChars());
        SetIntProp(accessor, "count", count);
        AddParam(accessor, nullptr, "float");
    } else {
        for (int i = 0; i < paramCount; ++i)
            AddAccessor(technique, url.GetChars(), count / paramCount, paramCount, paramNames[i].GetChars(), "float");
    }
    return source;
}

// Each name is an entry of its own, so array and accessor share the same count. `paramType` is
// written as given and does not change how the names are written.
xmlNodePtr ColladaDom::AddNameSource(xmlNodePtr parent, const char* id, const FbxText* names, int count,
                                     const char* paramType, bool common)
{
    xmlNodePtr source = NewDomChild(parent, "source");
    SetDomProp(source, "id", id);
    const std::string arrayId = ArrayId(id);
    AddNameArray(source, arrayId.c_str(), names, count);
    xmlNodePtr technique = AddTechnique(source, common);
    xmlNodePtr accessor = NewDomChild(technique, "accessor");
    SetDomProp(accessor, "source", MakeUrl(arrayId.c_str()).GetChars());
    SetIntProp(accessor, "count", count);
    AddParam(accessor, nullptr, paramType);
    return source;
}

xmlNodePtr ColladaDom::AddVector3Source(xmlNodePtr parent, const char* id, const FbxVec4d* values, int count)
{
    xmlNodePtr source = NewDomChild(parent, "source");
    if (id) SetDomProp(source, "id", id);
    const std::string arrayId = ArrayId(id);
    // The array goes in before the accessor, as COLLADA expects the array ahead of
    // technique_common within a source.
    AddVector3FloatArray(source, arrayId.c_str(), values, count);
    AddVector3Accessor(source, nullptr, id, MakeUrl(arrayId.c_str()).GetChars(), count);
    return source;
}

xmlNodePtr ColladaDom::AddVector2Source(xmlNodePtr parent, const char* id, const FbxVec2d* values, int count)
{
    xmlNodePtr source = NewDomChild(parent, "source");
    if (id) SetDomProp(source, "id", id);
    const std::string arrayId = ArrayId(id);
    AddVector2FloatArray(source, arrayId.c_str(), values, count);
    AddVector2Accessor(source, nullptr, id, MakeUrl(arrayId.c_str()).GetChars(), count);
    return source;
}

xmlNodePtr ColladaDom::AddColorSource(xmlNodePtr parent, const char* id, const FbxRgbaValue* values, int count)
{
    xmlNodePtr source = NewDomChild(parent, "source");
    SetDomProp(source, "id", id);
    AddColorArrayAndAccessor(source, id, values, count);
    return source;
}

namespace {

// `values` must hold 16 numbers per matrix. The array counts numbers and the accessor counts
// matrices: 2 matrices give 32 and 2, with a stride of 16 and a single float4x4 param.
xmlNodePtr AddMatrixValues(xmlNodePtr parent, const char* id, const std::vector<double>& values, int count)
{
    xmlNodePtr source = NewDomChild(parent, "source");
    SetDomProp(source, "id", id);
    const std::string arrayId = ArrayId(id);
    ColladaDom::AddDoubleFloatArray(source, arrayId.c_str(), values.data(), int(values.size()));
    xmlNodePtr technique = NewDomChild(source, "technique_common");
    xmlNodePtr accessor = NewDomChild(technique, "accessor");
    SetDomProp(accessor, "source", ColladaDom::MakeUrl(arrayId.c_str()).GetChars());
    SetIntProp(accessor, "count", count);
    SetDomProp(accessor, "stride", "16");
    AddParam(accessor, nullptr, "float4x4");
    return source;
}

} // namespace

// The row index runs fastest, so the numbers come out as (0,0), (1,0), (2,0), (3,0), (0,1) and so
// on, with element (3,0) as the fourth. FormatMatrix uses the same order, and the two should stay
// alike.
xmlNodePtr ColladaDom::AddAffineMatrixSource(xmlNodePtr parent, const char* id, const FbxAffineMatrix* values,
                                             int count)
{
    std::vector<double> flat;
    for (int i = 0; values && i < count; ++i)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) flat.push_back(values[i].ElementAt(r, c));
    return AddMatrixValues(parent, id, flat, values ? count : 0);
}

xmlNodePtr ColladaDom::AddMatrixSource(xmlNodePtr parent, const char* id, const FbxMatrix4x4* values, int count)
{
    std::vector<double> flat;
    // Here the 16 numbers are taken in the order in which the matrix stores them, without any
    // reordering.
    for (int i = 0; values && i < count; ++i)
        for (int k = 0; k < 16; ++k) flat.push_back(values[i].GetDataConst()[k]);
    return AddMatrixValues(parent, id, flat, values ? count : 0);
}

xmlNodePtr ColladaDom::AddAccessor(xmlNodePtr parent, const char* sourceUrl, int count, int stride,
                                   const char* paramName, const char* paramType)
{
    xmlNodePtr accessor = NewDomChild(parent, "accessor");
    SetDomProp(accessor, "source", sourceUrl);
    SetIntProp(accessor, "count", count);
    // COLLADA takes a missing stride as 1, so that value is not written.
    if (stride != 1) SetIntProp(accessor, "stride", stride);
    AddParam(accessor, paramName, paramType);
    return accessor;
}

namespace {

// The stride is passed as text and has to equal the number of names, since each name stands for
// one value of the entry.
xmlNodePtr AddNamedAccessor(xmlNodePtr source, const char* sourceUrl, int count, const char* stride,
                            std::initializer_list<const char*> names, const char* type)
{
    xmlNodePtr technique = NewDomChild(source, "technique_common");
    xmlNodePtr accessor = NewDomChild(technique, "accessor");
    SetDomProp(accessor, "source", sourceUrl);
    SetIntProp(accessor, "count", count);
    SetDomProp(accessor, "stride", stride);
    for (const char* name : names) AddParam(accessor, name, type);
    return accessor;
}

} // namespace

// The two unnamed parameters have no effect. The result is the new accessor, not the source or the
// technique around it.
xmlNodePtr ColladaDom::AddVector3Accessor(xmlNodePtr source, const char*, const char*, const char* sourceUrl,
                                          int count)
{
    return AddNamedAccessor(source, sourceUrl, count, "3", {"X", "Y", "Z"}, "float");
}

xmlNodePtr ColladaDom::AddVector2Accessor(xmlNodePtr source, const char*, const char*, const char* sourceUrl,
                                          int count)
{
    return AddNamedAccessor(source, sourceUrl, count, "2", {"S", "T"}, "float");
}

// Adds array and accessor together, so the "#...-array" reference matches the array's id. Each
// colour takes four numbers: 5 colours give an array of count 20 and an accessor of count 5.
xmlNodePtr ColladaDom::AddColorArrayAndAccessor(xmlNodePtr source, const char* id, const FbxRgbaValue* values,
                                                int count)
{
    const std::string arrayId = ArrayId(id);
    AddColorFloatArray(source, arrayId.c_str(), values, count);
    return AddNamedAccessor(source, MakeUrl(arrayId.c_str()).GetChars(), count, "4", {"R", "G", "B", "A"},
                            "double");
}

// -1 leaves out `offset` or `set`, while 0 is written. `sourceId` is the bare id; the '#' is added
// here, so passing a ready URL would double it.
xmlNodePtr ColladaDom::AddInput(xmlNodePtr parent, const char* semantic, const char* sourceId, int offset, int set)
{
    xmlNodePtr input = NewDomChild(parent, "input");
    SetDomProp(input, "semantic", semantic);
    if (offset != -1) SetIntProp(input, "offset", offset);
    if (set != -1) SetIntProp(input, "set", set);
    if (sourceId) SetDomProp(input, "source", MakeUrl(sourceId).GetChars());
    return input;
}

// The colour is written with a fixed fourth value of 1: (0.5, 0, 0) gives "0.5 0 0 1". The sid
// repeats the element's name, which gives an animation channel a path to address the value by.
xmlNodePtr ColladaDom::AddColorElement(xmlNodePtr parent, const char* name, double r, double g, double b)
{
    xmlNodePtr element = NewDomChild(parent, name);
    std::string text;
    AppendDoubleText(text, r);
    text += ' ';
    AppendDoubleText(text, g);
    text += ' ';
    AppendDoubleText(text, b);
    text += " 1";
    xmlNodePtr color = NewDomChild(element, "color", text.c_str());
    SetDomProp(color, "sid", name);
    return element;
}

// Like AddColorElement, the value sits in a child whose sid is the outer element's name. The outer
// element is returned, not the <float>.
xmlNodePtr ColladaDom::AddFloatElement(xmlNodePtr parent, const char* name, double value)
{
    xmlNodePtr element = NewDomChild(parent, name);
    xmlNodePtr number = NewDomChild(element, "float", DoubleToText(value).GetChars());
    SetDomProp(number, "sid", name);
    return element;
}

// Writes 16 numbers on one line, row index fastest: element (1,0) is second and (0,1) is fifth.
// Blanks separate them, and the last number is followed by a line break instead.
FbxText ColladaDom::FormatMatrix(const FbxMatrix4x4& matrix)
{
    std::string text;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            AppendDoubleText(text, matrix.ElementAt(row, column));
            text += (column == 3 && row == 3) ? '\n' : ' ';
        }
    }
    return FbxText(text.c_str());
}

} // namespace Tessarine::fbx
