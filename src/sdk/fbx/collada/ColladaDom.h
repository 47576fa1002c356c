#pragma once
// The COLLADA document helpers: every recurring shape of a COLLADA 1.4 document read or written over the libxml2
// tree (children and attributes, "#id" references, number lists out of <float_array> and <Name_array> into strided
// buffers, geometry layer elements filled from <source> elements, the <source>/<float_array>/<accessor>/<param>/
// <input> subtrees the writer builds, sid-tagged values, <unit>, the transform elements of a <node>), and the two
// classes that carry an array's text while it is parsed.
//
// Element handles are libxml2 element nodes; only element nodes are ever looked at. Every reader tolerates a null
// element (nothing, false or null). Numbers are read with the locale-free parser of ColladaText.h and written as
// the shortest text that reads back to the same double.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/io/FbxFileReader.h"

#include <libxml/tree.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxAffineMatrix;
class FbxLayerChannel;
class FbxLayerChannelArray;
class FbxMatrix4x4;
class FbxMesh;
class FbxNode;
class FbxObject;
struct FbxRgbaValue;
struct FbxVec2d;

// The deepest element nesting the reader accepts: the parser stops on a deeper document, and every recursive walk
// over the tree stops there too.
inline constexpr int kColladaMaxDepth = 256;

using ColladaElementList = std::vector<xmlNodePtr>;
using ColladaIdMap = std::map<FbxText, xmlNodePtr>;

// The text of one array element with a read position that starts at its beginning. An element whose text is one
// text node is read where the document holds it; any other is copied out of the document.
class ColladaArrayCursor {
public:
    // A null element gives no content (nothing to read).
    explicit ColladaArrayCursor(xmlNodePtr arrayElement = nullptr);
    virtual ~ColladaArrayCursor();
    ColladaArrayCursor(const ColladaArrayCursor&) = delete;
    ColladaArrayCursor& operator=(const ColladaArrayCursor&) = delete;

    // Replaces the content with the element's text; the position returns to its start.
    void SetContent(xmlNodePtr arrayElement);
    // Null without content.
    const char* GetContent() const { return mContent; }
    const char* GetPosition() const { return mPosition; }
    void SetPosition(const char* position) { mPosition = position; }
    bool HasContent() const { return mContent != nullptr; }
    // The number of white-space separated tokens of the whole content (counted once, then kept).
    int GetTokenCount() const;
    // Moves the position past `count` tokens; false when fewer remain.
    bool SkipTokens(int count);

private:
    void FreeContent();

    const char* mContent = nullptr;
    // The copy the cursor owns; null when the content lies in the document.
    char* mCopy = nullptr;
    const char* mPosition = nullptr;
    mutable int mTokenCount = -1;
};

// One <source>: its accessor's count, stride and offset, the places of the values it reads in each group, and
// its array's text.
//
// The array is the one the accessor's "source" names: the source's own, or one that another source of the
// document holds (two accessors may read one array). Each group of `stride` values holds the values of the
// accessor's params in order (a "float4x4" param takes 16 places, "float3" 3 ...). A param without a name is
// skipped: when some params are named, only theirs are read, at their places; an accessor whose params are all
// unnamed (as animation sources are written) reads every place in order.
class ColladaSourceReader : public ColladaArrayCursor {
public:
    enum class Kind { Float, Name };
    // The float variant reads <float_array>; the Name variant <Name_array>, else <IDREF_array>.
    explicit ColladaSourceReader(xmlNodePtr source, Kind kind = Kind::Float);

    int GetCount() const { return mCount; }
    int GetStride() const { return mStride; }
    int GetOffset() const { return mOffset; }
    // How many values of each group are read: the named params' places, else the stride.
    int GetGroupSize() const { return mPlaces.empty() ? mStride : static_cast<int>(mPlaces.size()); }
    // The position among the values read (0 for the first) of the group's value at `place`; -1 for a place that
    // is not read.
    int ReadPosition(int place) const;
    xmlNodePtr GetArrayElement() const { return mArray; }
    // True when count, stride and offset are usable and the array holds the values they address: stride at least
    // 1, count and offset not negative, and offset + count x stride values present (counted in 64 bits). A file
    // whose source fails this is corrupted.
    bool IsConsistent() const;
    // The position set on the first value the accessor reads (the offset skipped); false when inconsistent.
    bool SeekToFirstValue();

    // How ReadDoubles ended.
    enum class QuickRead { Read, Inconsistent, Irregular };
    // The addressed values in one pass over a text that holds one number per token: of each run of `stride` values
    // the first `kept` values read (ReadPosition) land in an entry of `entryStride` doubles of `out` (count entries,
    // `fill` elsewhere). "INF", "-INF" and "NaN" are read as what they are.
    // Inconsistent exactly when IsConsistent is false; Irregular (out unusable) when a token is no number or holds
    // more than one: the caller then reads the values token by token, as a damaged file needs.
    QuickRead ReadDoubles(int kept, int entryStride, std::vector<double>& out, double fill);

    int mCount = 0;
    int mStride = 1;
    int mOffset = 0;

private:
    xmlNodePtr mArray = nullptr;
    // The places of a group that the named params take, in order; empty when every place is read.
    std::vector<int> mPlaces;
};

class ColladaDom {
public:
    // ---- finding ----
    // The first element child named `name` after `previous` (from the first child when null).
    static xmlNodePtr FindChildElement(xmlNodePtr parent, const char* name, xmlNodePtr previous = nullptr);
    // The first element child whose attribute equals `value`; a child without the attribute is compared through
    // `defaultValue` (never matches when null).
    static xmlNodePtr FindChildByAttribute(xmlNodePtr parent, const char* attribute, const char* value,
                                           const char* defaultValue = nullptr);
    // The first <technique> child whose "profile" equals `profile`.
    static xmlNodePtr FindTechnique(xmlNodePtr parent, const char* profile);
    static void CollectChildrenNamed(xmlNodePtr parent, const char* name, ColladaElementList& out);
    static void CollectChildrenInSet(xmlNodePtr parent, const std::set<std::string>& names, ColladaElementList& out);
    // Depth first, pre-order; stops descending at kColladaMaxDepth.
    static void CollectDescendantsNamed(xmlNodePtr parent, const char* name, ColladaElementList& out);
    static void GetElementName(xmlNodePtr element, FbxText& out);
    static bool IsElementNamed(xmlNodePtr element, const char* name);

    // ---- attributes and references ----
    // The attribute's value; empty when missing.
    static FbxText GetAttribute(xmlNodePtr element, const char* name);
    // True only when the attribute exists and equals the text.
    static bool AttributeEquals(xmlNodePtr element, const char* name, const char* text);
    static bool ReadTextAttribute(xmlNodePtr element, const char* name, FbxText& out);
    // False when missing; else the value as an int (0 when it is no number) and true.
    static bool ReadIntAttribute(xmlNodePtr element, const char* name, int& out);
    static bool ReadDoubleAttribute(xmlNodePtr element, const char* name, double& out);
    // "url" / "source" after the first '#'; empty when missing or without '#'.
    static FbxText GetUrlFragment(xmlNodePtr element);
    static FbxText GetSourceFragment(xmlNodePtr element);
    // "target" after the first '#'; the whole value without '#'.
    static FbxText GetTargetReference(xmlNodePtr element);
    // "#" + id.
    static FbxText MakeUrl(const char* id);
    // The first child with the semantic (an <input>), its source fragment looked up in the map; null when either
    // is missing.
    static xmlNodePtr FindInputSource(xmlNodePtr parent, const char* semantic, const ColladaIdMap& ids);

    // ---- element text ----
    // The element's text including its descendants' text; empty for null.
    static std::string GetContent(xmlNodePtr element);
    // The content as 1, 3 or 4 doubles, a point (w 1), a matrix (values 4i..4i+3 become column i: the text is
    // read transposed into the row-vector layout), or its first token. A null element or a text that does not
    // hold the values leaves the output untouched and answers false.
    static bool ReadElementDouble(xmlNodePtr element, double& out);
    static bool ReadElementDouble3(xmlNodePtr element, double (&out)[3]);
    static bool ReadElementDouble4(xmlNodePtr element, double (&out)[4]);
    static bool ReadElementPoint(xmlNodePtr element, FbxVec4d& out);
    static bool ReadElementMatrix(xmlNodePtr element, FbxAffineMatrix& out);
    static bool ReadElementMatrix(xmlNodePtr element, FbxMatrix4x4& out);
    static bool ReadElementToken(xmlNodePtr element, FbxText& out);

    // Centimetres per unit = "meter" x 100 (meter 1 when missing), multiplier 1. A "meter" that is not a positive
    // finite number counts as 1.
    static FbxFileUnitScale ReadUnit(xmlNodePtr unit);
    // Object name = name, or id when name is empty; a non-empty id goes to the string property "COLLADA_ID".
    static void SetNameAndColladaId(FbxObject* object, const char* name, const char* id);
    // False when the node holds a <matrix>, a <translate> or <rotate> whose sid is outside the known classes, or
    // more elements of a class than it may hold.
    static bool CountTransformElements(xmlNodePtr node);
    // The class CountTransformElements counts a transform element in: a <translate> or <rotate> by its sid, 9 for
    // any <scale>; -1 for another element or a sid outside the known classes.
    static int GetTransformElementClass(xmlNodePtr element);
    // Adds the vector to every key of the X, Y and Z curves of the node's "Lcl Translation" in every layer of
    // every stack of its scene (curves are looked up, never created).
    static void OffsetTranslationCurves(FbxNode* node, const FbxVec4d& offset);

    // ---- number and name lists ----
    // Reads numbers from the text into groups of the destination: of each run of `sourceStride` values the
    // components [first, first + components) are kept; each kept group of `group` values lands as `lead` fill
    // values, the values, and fill values up to `outStride`. At most `largest` values are stored; a longer list
    // gives 0. Answers the number of values stored (fills not counted). Reading stops at the first token that is
    // no number.
    static int ParseDoubleList(const char* text, double* destination, int largest, int first, int components,
                               int sourceStride, int lead, int group, int outStride, double fill);
    static int ParseTextList(const char* text, FbxText* destination, int largest, int first, int components,
                             int sourceStride, int lead, int group, int outStride, const char* fill);

    // ---- layer elements ----
    // "float" -> "float_array", "name" -> "Name_array", "int" -> "int_array", "bool" -> "bool_array", "IDREF" ->
    // "IDREF_array", anything else -> null.
    static const char* GetArrayElementName(const char* type);
    // Layer element type (1 normal, 7 colour, 6 UV, 3 tangent, 2 binormal, else 0) and components to read.
    static int GetLayerElementTypeForSemantic(const char* semantic, int& components);
    // Fills the element's direct array from the source (accessor offset applied, `components` of each stride
    // read, the rest filled with 1.0), sets mapping by polygon vertex and reference index-to-direct, and answers
    // the element's index array for the caller to fill. Null (and the element left empty) when the source is
    // inconsistent or holds too few values: the caller reports the file as corrupted.
    static FbxLayerChannelArray* ReadUVElementFromSource(FbxLayerChannel* element, xmlNodePtr source,
                                                         int components);
    static FbxLayerChannelArray* ReadColorElementFromSource(FbxLayerChannel* element, xmlNodePtr source,
                                                            int components);
    static FbxLayerChannelArray* ReadVectorElementFromSource(FbxLayerChannel* element, xmlNodePtr source,
                                                             int components);
    // Appends zero UVs to every by-polygon-vertex UV element shorter than the mesh's polygon-vertex count.
    static void PadUVElements(FbxMesh* mesh);

    // ---- writing ----
    static xmlNodePtr AddArrayElement(xmlNodePtr parent, const char* type, const char* text, const char* id,
                                      int count);
    static xmlNodePtr AddDoubleFloatArray(xmlNodePtr parent, const char* id, const double* values, int count);
    static xmlNodePtr AddVector3FloatArray(xmlNodePtr parent, const char* id, const FbxVec4d* values, int count);
    static xmlNodePtr AddVector2FloatArray(xmlNodePtr parent, const char* id, const FbxVec2d* values, int count);
    static xmlNodePtr AddColorFloatArray(xmlNodePtr parent, const char* id, const FbxRgbaValue* values, int count);
    static xmlNodePtr AddNameArray(xmlNodePtr parent, const char* id, const FbxText* names, int count);
    static xmlNodePtr AddDoubleSource(xmlNodePtr parent, const char* id, const FbxText* paramNames, int paramCount,
                                      const double* values, int count, bool common);
    static xmlNodePtr AddNameSource(xmlNodePtr parent, const char* id, const FbxText* names, int count,
                                    const char* paramType, bool common);
    static xmlNodePtr AddVector3Source(xmlNodePtr parent, const char* id, const FbxVec4d* values, int count);
    static xmlNodePtr AddVector2Source(xmlNodePtr parent, const char* id, const FbxVec2d* values, int count);
    static xmlNodePtr AddColorSource(xmlNodePtr parent, const char* id, const FbxRgbaValue* values, int count);
    // Each matrix transposed (row r, column c to position 4c + r).
    static xmlNodePtr AddAffineMatrixSource(xmlNodePtr parent, const char* id, const FbxAffineMatrix* values,
                                            int count);
    // Each matrix's 16 values in storage order.
    static xmlNodePtr AddMatrixSource(xmlNodePtr parent, const char* id, const FbxMatrix4x4* values, int count);
    static xmlNodePtr AddAccessor(xmlNodePtr parent, const char* sourceUrl, int count, int stride,
                                  const char* paramName, const char* paramType);
    static xmlNodePtr AddVector3Accessor(xmlNodePtr source, const char* profile, const char* id,
                                         const char* sourceUrl, int count);
    static xmlNodePtr AddVector2Accessor(xmlNodePtr source, const char* profile, const char* id,
                                         const char* sourceUrl, int count);
    static xmlNodePtr AddColorArrayAndAccessor(xmlNodePtr source, const char* id, const FbxRgbaValue* values,
                                               int count);
    // Offset and set are left out when -1, source when null.
    static xmlNodePtr AddInput(xmlNodePtr parent, const char* semantic, const char* sourceId, int offset, int set);
    static xmlNodePtr AddColorElement(xmlNodePtr parent, const char* name, double r, double g, double b);
    static xmlNodePtr AddFloatElement(xmlNodePtr parent, const char* name, double value);
    // The 16 values column by column, blank separated, ending in "\n".
    static FbxText FormatMatrix(const FbxMatrix4x4& matrix);
    // Animation sources: "source" (id) > float_array / Name_array (id + "-array", count x stride values, blank
    // separated) > "technique_common" > "accessor" (source, count, stride) > `stride` unnamed params; null without
    // parent or values.
    static xmlNodePtr AddAnimationFloatSource(xmlNodePtr parent, const char* id, const double* values, int count,
                                              int stride);
    static xmlNodePtr AddAnimationNameSource(xmlNodePtr parent, const char* id, const FbxText* names, int count,
                                             int stride);
};

} // namespace Tessarine::fbx
