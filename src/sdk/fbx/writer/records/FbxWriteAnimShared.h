#pragma once
// What the FBX 7 and FBX 6 takes sections, animation records and scene-wide records share: take names and file
// names, time spans, the document's animation stacks, the thumbnail's and the scene information's fields and the
// frame-rate text.

#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"

namespace Tessarine::fbx {

class FbxAnimStack;
class FbxDocument;
class FbxFieldFile;
class FbxScene;
class FbxDocumentInfo;
class FbxGlobalSettings;
class FbxThumbnail;

// The take name that no "Take" record is written for.
inline constexpr const char* kDefaultTakeName = "Default";
// The line under the title of the takes sections' comments.
inline constexpr const char* kTakesCommentLine = "----------------------------------------------------";

// The take's file name: the name followed by ".tak", every space and tab replaced by "_".
FbxText TakeFileName(const char* takeName);
// The span no time lies in: start the largest time, stop its negation.
FbxTickTimeSpan EmptyTakeSpan();
// Whether no time lies in the span (its start after its stop).
bool IsEmptyTakeSpan(const FbxTickTimeSpan& span);
// 0 to one second (46186158000 ticks).
FbxTickTimeSpan OneSecondSpan();
// The empty span becomes 0 to one second; any other is kept.
FbxTickTimeSpan NonEmptyTakeSpan(const FbxTickTimeSpan& span);

// One take: an animation stack of the document and its name.
struct FbxTakeEntry {
    FbxText name;
    FbxAnimStack* stack = nullptr;
};
// The document's animation stacks in connection order.
std::vector<FbxTakeEntry> CollectTakes(const FbxDocument* document);
// The document's index-th animation stack source; null outside the range.
FbxAnimStack* DocumentAnimStack(const FbxDocument* document, int32_t index);
// The document's first animation stack source of that name; null when none.
FbxAnimStack* FindDocumentAnimStack(const FbxDocument* document, const char* name);
// Whether one of the stack's layers has a curve node.
bool StackHasCurveNodes(const FbxAnimStack* stack);
// The document's "ActiveAnimStackName" text (empty when it has none).
FbxText ActiveTakeName(const FbxDocument* document);
// The document information's scene thumbnail; null when there is none.
FbxThumbnail* DocumentSceneThumbnail(const FbxDocument* document);

// The comment lines of a group: an empty comment (when asked), the title, the 52 '-' line.
void WriteTakesComment(FbxFieldFile& file, const char* title, bool leadingEmpty);

// The thumbnail's image as the "ImageData" field carries it: exactly the byte count its size code and pixel format
// give (0 for a size code other than 64, 128 and -1). Pixels the thumbnail's buffer does not hold are 0.
std::vector<uint8_t> ThumbnailImageBytes(const FbxThumbnail& thumbnail);

// "Version" of the "GlobalSettings" record.
inline constexpr int32_t kGlobalSettingsVersion = 1000;
// "Version", "Format", "Size" and "ImageEncoding" of a "Thumbnail" record.
void WriteThumbnailHeaderFields(FbxFieldFile& file, const FbxThumbnail& thumbnail);
// Opens "SceneInfo" ("SceneInfo::GlobalInfo", "UserData") and its block, and writes "Type" and "Version".
void WriteSceneInfoOpening(FbxFieldFile& file);
// The "MetaData" block of the document information.
void WriteSceneInfoMetaData(FbxFieldFile& file, const FbxDocumentInfo& info);
// The "FrameRate" text of the settings' time mode: the time mode table's text, the custom rate as a number for the
// custom mode, and "30" for the 30 drop-frame mode, which has no text of its own.
FbxText FrameRateText(const FbxGlobalSettings& settings);

} // namespace Tessarine::fbx
