/*
 * Gathers the small pieces that writers need for takes, thumbnails and scene information. One
 * group finds a document's animation stacks through a shared class query and hands out pointers
 * without taking ownership. Another handles time spans, where a start later than the stop stands
 * for an empty take. The rest writes fixed groups of fields to a field file, and there the caller
 * must keep to the order of blocks, because WriteSceneInfoOpening leaves its block open.
 */
#include "sdk/fbx/writer/records/FbxWriteAnimShared.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxThumbnail.h"

namespace Tessarine::fbx {

// Only spaces and tabs are replaced: "Take 001" becomes "Take_001.tak". Other characters pass
// through, and a null name gives just ".tak".
FbxText TakeFileName(const char* takeName)
{
    std::string name = takeName != nullptr ? takeName : "";
    name += ".tak";
    std::replace_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
    return FbxText(name.c_str(), static_cast<int>(name.size()));
}

// The start is the largest time and the stop the lowest one used here, so the span is reversed and
// IsEmptyTakeSpan recognises it.
FbxTickTimeSpan EmptyTakeSpan()
{
    return FbxTickTimeSpan(FbxTickTime(INT64_MAX), FbxTickTime(-INT64_MAX));
}

// The comparison is strict, so a take that starts and stops at the same tick is not empty.
bool IsEmptyTakeSpan(const FbxTickTimeSpan& span) { return span.GetStart().Get() > span.GetStop().Get(); }

FbxTickTimeSpan OneSecondSpan() { return FbxTickTimeSpan(FbxTickTime(0), FbxTickTime(FbxTickTime::kTicksPerSecond)); }

// An empty span becomes 0 to kTicksPerSecond; a span from 10 to 10 comes back unchanged.
FbxTickTimeSpan NonEmptyTakeSpan(const FbxTickTimeSpan& span) { return IsEmptyTakeSpan(span) ? OneSecondSpan() : span; }

namespace {
// The stack lookups below share this query, and their casts to FbxAnimStack rely on it matching
// that class only.
FbxObjectQuery StackQuery() { return FbxObjectQuery::ObjectType(FbxAnimStack::StaticClassId()); }
} // namespace

// Entries follow the source order of the root property, the same order that DocumentAnimStack
// indexes.
std::vector<FbxTakeEntry> CollectTakes(const FbxDocument* document)
{
    std::vector<FbxTakeEntry> takes;
    if (document == nullptr) return takes;
    const FbxObjectQuery query = StackQuery();
    const int32_t count = document->RootProperty().GetSrcObjectCountMatching(query);
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* object = document->RootProperty().GetSrcObjectMatching(query, i);
        if (object != nullptr) takes.push_back({FbxText(object->GetName()), static_cast<FbxAnimStack*>(object)});
    }
    return takes;
}

FbxAnimStack* DocumentAnimStack(const FbxDocument* document, int32_t index)
{
    if (document == nullptr || index < 0) return nullptr;
    const FbxObjectQuery query = StackQuery();
    FbxObject* object = document->RootProperty().GetSrcObjectMatching(query, index);
    return object != nullptr ? static_cast<FbxAnimStack*>(object) : nullptr;
}

FbxAnimStack* FindDocumentAnimStack(const FbxDocument* document, const char* name)
{
    if (document == nullptr || name == nullptr) return nullptr;
    const FbxObjectQuery query = StackQuery();
    FbxObject* object = document->RootProperty().FindSrcObjectMatching(query, name);
    return object != nullptr ? static_cast<FbxAnimStack*>(object) : nullptr;
}

// Layers alone are not enough: a stack whose layers all lack curve nodes gives false. The search
// stops at the first node found.
bool StackHasCurveNodes(const FbxAnimStack* stack)
{
    if (stack == nullptr) return false;
    for (int32_t i = 0; i < stack->GetLayerCount(); ++i) {
        const FbxAnimLayer* layer = stack->GetLayer(i);
        if (layer != nullptr && layer->GetCurveNodeCount() > 0) return true;
    }
    return false;
}

// The stored name is returned as it is, without checking that a stack of that name exists.
FbxText ActiveTakeName(const FbxDocument* document)
{
    if (document == nullptr || !document->ActiveAnimStackName.IsValid()) return FbxText();
    return document->ActiveAnimStackName.GetText();
}

FbxThumbnail* DocumentSceneThumbnail(const FbxDocument* document)
{
    const FbxDocumentInfo* info = document != nullptr ? document->GetDocumentInfo() : nullptr;
    FbxObject* object = info != nullptr ? info->SceneThumbnailObject() : nullptr;
    // The class is checked before the cast, so an object of another kind gives null.
    return object != nullptr && object->Is(FbxThumbnail::StaticClassId()) ? static_cast<FbxThumbnail*>(object)
                                                                          : nullptr;
}

void WriteTakesComment(FbxFieldFile& file, const char* title, bool leadingEmpty)
{
    if (leadingEmpty) file.WriteComment("");
    file.WriteComment(title);
    file.WriteComment(kTakesCommentLine);
}

// The result has the size the thumbnail declares, whatever it holds. With 16 bytes declared and 10
// held, 10 are copied and the last 6 stay zero; surplus bytes are cut off, and a negative size
// gives an empty result.
std::vector<uint8_t> ThumbnailImageBytes(const FbxThumbnail& thumbnail)
{
    const int32_t wanted = std::max(0, thumbnail.GetSizeInBytes());
    std::vector<uint8_t> bytes(static_cast<size_t>(wanted), 0);
    const uint8_t* pixels = thumbnail.GetThumbnailImage();
    const int32_t held = std::min(wanted, thumbnail.GetImageByteCount());
    if (pixels != nullptr && held > 0) std::copy(pixels, pixels + held, bytes.begin());
    return bytes;
}

void WriteThumbnailHeaderFields(FbxFieldFile& file, const FbxThumbnail& thumbnail)
{
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteIntField("Format", thumbnail.GetDataFormat());
    // This is GetSize(), not the byte count that ThumbnailImageBytes works with.
    file.FieldWriteIntField("Size", thumbnail.GetSize());
    file.FieldWriteIntField("ImageEncoding", 0);
}

// Both the block and the field stay open so that the caller can add to them, for example with
// WriteSceneInfoMetaData. The caller must then end the block and the field, in that order.
void WriteSceneInfoOpening(FbxFieldFile& file)
{
    file.FieldWriteBegin("SceneInfo");
    file.FieldWriteString("SceneInfo::GlobalInfo");
    file.FieldWriteString("UserData");
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("Type", "UserData");
    file.FieldWriteIntField("Version", 100);
}

void WriteSceneInfoMetaData(FbxFieldFile& file, const FbxDocumentInfo& info)
{
    file.FieldWriteBegin("MetaData");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteStringField("Title", info.mTitle.GetChars());
    file.FieldWriteStringField("Subject", info.mSubject.GetChars());
    file.FieldWriteStringField("Author", info.mAuthor.GetChars());
    file.FieldWriteStringField("Keywords", info.mKeywords.GetChars());
    file.FieldWriteStringField("Revision", info.mRevision.GetChars());
    file.FieldWriteStringField("Comment", info.mComment.GetChars());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// The custom mode gives its own rate, so 29.97 becomes "29.97". Mode 7 gives "30", and other modes
// give their short name, or "30" if there is none.
FbxText FrameRateText(const FbxGlobalSettings& settings)
{
    constexpr int kCustomMode = 14;
    constexpr int kFrames30DropMode = 7;
    const int mode = settings.GetTimeMode();
    if (mode == kCustomMode) {
        // Locale-free shortest form of the rate.
        char text[32];
        // to_chars writes no terminating zero, so the length comes from the returned end pointer.
        // If the conversion fails, the code goes on to the short name of the mode.
        const auto result = std::to_chars(text, text + sizeof(text), settings.ReadCustomFrameRate());
        if (result.ec == std::errc()) return FbxText(text, static_cast<int>(result.ptr - text));
    }
    if (mode == kFrames30DropMode) return FbxText("30");
    const char* text = FbxTickTime::ModeShortName(mode);
    return FbxText(text != nullptr ? text : "30");
}

} // namespace Tessarine::fbx
