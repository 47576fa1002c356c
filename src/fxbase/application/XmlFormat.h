#pragma once
// What every reader and writer of the project document shares: the element
// names (compared without regard to case on reading), the value forms of
// attributes, and the text encoding of attribute values.
//
// Attribute values are written in double quotes with & < > " escaped as
// entities; readers decode the five named entities and numeric character
// references. A string property value also carries every double quote as the
// byte 0xA2, as older readers expect; on reading, a 0xA2 becomes a double
// quote again only where it is not part of a valid UTF-8 sequence, so UTF-8
// text (which uses 0xA2 as a continuation byte) survives.

#include <cstdint>
#include <string>
#include <string_view>

namespace Tessarine::FXBase::XmlFormat {

// Every element the document format knows. Unknown names map to None.
enum class Element : uint16_t {
    None = 0,
    // document
    Tessarine, Settings, AuthorData, Author, ExportVideoProfile, XRefDocuments, XRefDocument,
    RenderTargetCache, RenderTargetCacheEntry, DepthTextureCacheEntry, DepthStencilCacheEntry,
    OutputFeedManager, OutputDisplay, OutputFeed, SrcRect, DestRect,
    // resources
    ResourceManager, Resource, SubResource, Folder, FolderResource,
    // scenes, layers and time
    Scene, Layer, Time, Segment, DisplayGroup, SelectionSet, SelectedNode, SelectedProperty,
    SelectionSetProperties, SelectionSetProperty, CuePoint, ScratchRender,
    // nodes and links
    Effect, Instance, CN, ChildNode, CL, ChildLink, IL, InputLink, CNS, CLS, ILS, InputLinks,
    ChildLinks, IntPLink, GroupConnector, GCLink,
    // properties
    PMAN, PropertyManager, GRP, PropertyGroup, PRP, Property, Keyframe, Key,
    ExposedParameterSettings, UserMinMax, RecordPropertyValues, PropertyModifierManager,
    PropertyModifier,
    // render queue and node bins
    RenderQueue, LayerRenderQueueItem, NodeRenderQueueItem, DocumentRenderQueueItem,
    TranscodeRenderQueueItem, NodeBinDocument, NodeBin,
    Count
};

// The element for a name, without regard to case; None when unknown.
Element LookupElement(const char* name);
const char* GetElementName(Element element);
// The short aliases (PRP, GRP, PMAN, IL, CL, CN) that the settings-only
// reading does not recognise.
bool IsShortAlias(Element element);

// Class GUIDs the format itself names.
inline constexpr const char* kGroupNodeClassId = "39B6FC7B-4FEA-45A7-834E-82F18C38F620";
inline constexpr const char* kDummyEffectClassId = "93860A73-485E-4ab2-ADA0-F4B8673AEBF2";
inline constexpr const char* kDummyImporterClassId = "7B2AA553-8DAC-470E-98AB-F97C9801D1C8";
inline constexpr const char* kDummyResourceClassId = "9C0D50C5-7F5B-456B-A8FE-A756B98A8585";
inline constexpr const char* kLayerPrecompClassId = "E4738999-087C-43A2-A2AD-F34AF2C1277A";
inline constexpr const char* kImageResourceClassId = "D0A4CD06-9DB6-4a28-BF94-810233742698";

// Property value kinds (the PRP propertyType attribute).
enum PropertyKind : int32_t { kPropertyString = 0, kPropertyNumber = 1, kPropertyResource = 2 };

// ---- attribute lookup ------------------------------------------------------

// The value of the first attribute whose name equals name without regard to
// case; null when there is none. argv holds name, value, name, value...
const char* FindAttribute(int32_t argc, const char* const* argv, const char* name);

// ---- reading value forms ----------------------------------------------------

// Standard text-to-integer reading: leading white space, a sign, digits up to
// the first non-digit; no number reads as 0. Clamped to the int range; null
// reads as the fallback.
int32_t ReadInt(const char* text, int32_t fallback = 0);
bool ReadBool(const char* text, bool fallback = false);
double ReadReal(const char* text, double fallback = 0.0);
// Up to maxCount comma-separated reals; answers the number of entries the
// text holds (at most maxCount). Nothing past the given entries is read.
int32_t ReadRealList(const char* text, float* out, int32_t maxCount);
int32_t ReadIntList(const char* text, int32_t* out, int32_t maxCount);
// A node rectangle: four integers separated by single spaces (left top right
// bottom). False when fewer than four numbers are given; out keeps the rest.
bool ReadRect(const char* text, int32_t out[4]);

// ---- text encoding ----------------------------------------------------------

// Appends text with & < > " escaped.
void AppendEscaped(std::string& out, std::string_view text);
std::string Escape(std::string_view text);
// Decodes &amp; &lt; &gt; &quot; &apos; and &#N; / &#xN; in place (the text
// only shrinks); unknown or malformed references stay as they are.
void DecodeEntitiesInPlace(char* text);
// The stored form of a string property value: every " becomes the byte 0xA2,
// then & < > are escaped.
std::string EncodeStringValue(std::string_view text);
// In place: every 0xA2 byte that is not part of a valid UTF-8 sequence
// becomes ". Entities must already be decoded.
void DecodeStringValueInPlace(char* text);

} // namespace Tessarine::FXBase::XmlFormat
