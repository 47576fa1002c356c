/*
 * Implements media clips: a shared base with file paths, timing and playback settings, and the
 * audio and video clips built on it. The values live mainly in properties that get their names,
 * types and defaults when the object is set up; most setters and getters are thin wrappers over
 * them. A video clip also hands its paths on to the objects it feeds: once when it is connected,
 * and again to a file texture when a path is set. An audio clip keeps a compound of effect
 * properties that it sets up again on reset.
 */
#include "sdk/fbx/scene/FbxMediaClip.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxFileTexture.h"

namespace Tessarine::fbx {

namespace {

const FbxValueType& DataType(FbxDataTypeIndex index) { return FbxDataTypeHandle(index); }

// A stored mode is a position in this list, so words may be added at the end but not reordered.
const char* const kAccessModeWords[] = {"Disk", "Memory", "DiskAsync"};
const char* const kInterlaceWords[] = {"None", "Fields", "HalfEven", "HalfOdd", "FullEven", "FullOdd", "FullEvenOdd"};

// The word count comes from the array type, so a table can grow without a number to update.
// Without the check for existing words, each new clip would add the list to the shared property
// again.
template <size_t N>
void AddEnumWords(FbxObjectProperty& property, const char* const (&words)[N])
{
    if (property.GetEnumCount() > 0) return; // found in the class template with its words
    for (const char* word : words) property.AddEnumValue(word);
}

double Clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

} // namespace

// ---- FbxMediaClip --------------------------------------------------------------

FbxClassHandle FbxMediaClip::StaticClassId() { return FbxRegisteredClassId(FbxClassRow::MediaClip); }
// Both creation calls return null, so a clip is made through a derived class such as FbxAudio or
// FbxVideo.
FbxMediaClip* FbxMediaClip::Create(FbxManager*, const char*) { return nullptr; }
FbxMediaClip* FbxMediaClip::CreateIn(FbxObject*, const char*) { return nullptr; }

FbxMediaClip::FbxMediaClip(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
FbxMediaClip::~FbxMediaClip() = default;
FbxClassHandle FbxMediaClip::GetClassId() const { return StaticClassId(); }

FbxObject& FbxMediaClip::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    const auto& clip = static_cast<const FbxMediaClip&>(other);
    // These two are plain members rather than properties, so they are copied by hand.
    mOriginalFormat = clip.mOriginalFormat;
    mOriginalFilename = clip.mOriginalFilename;
    return *this;
}

void FbxMediaClip::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    ResetOriginalFile();
}

void FbxMediaClip::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    const FbxText empty;
    const double color[3] = {0.8, 0.8, 0.8};
    const FbxTickTime zeroTime(0);
    const double zero = 0.0;
    const bool no = false;
    const int32_t first = 0;
    // StaticInit receives each default by address, so the local must have the type that the data
    // type stands for: a text for XRefUrl, a tick time for Time, a double for Number.
    Path.StaticInit(this, "Path", DataType(FbxDataTypeIndex::XRefUrl), &empty, force);
    RelPath.StaticInit(this, "RelPath", DataType(FbxDataTypeIndex::XRefUrl), &empty, force);
    Color.StaticInit(this, "Color", DataType(FbxDataTypeIndex::Color), color, force);
    ClipIn.StaticInit(this, "ClipIn", DataType(FbxDataTypeIndex::Time), &zeroTime, force);
    ClipOut.StaticInit(this, "ClipOut", DataType(FbxDataTypeIndex::Time), &zeroTime, force);
    Offset.StaticInit(this, "Offset", DataType(FbxDataTypeIndex::Time), &zeroTime, force);
    PlaySpeed.StaticInit(this, "PlaySpeed", DataType(FbxDataTypeIndex::Number), &zero, force);
    FreeRunning.StaticInit(this, "FreeRunning", DataType(FbxDataTypeIndex::Bool), &no, force);
    Loop.StaticInit(this, "Loop", DataType(FbxDataTypeIndex::Bool), &no, force);
    Mute.StaticInit(this, "Mute", DataType(FbxDataTypeIndex::Bool), &no, force);
    AccessMode.StaticInit(this, "AccessMode", DataType(FbxDataTypeIndex::Enum), &first, force);
    AddEnumWords(AccessMode, kAccessModeWords);
}

void FbxMediaClip::GetTypeFlags(FbxStringList& out) const { out.Add("Clip"); }

void FbxMediaClip::Reset() { ResetOriginalFile(); }

void FbxMediaClip::ResetOriginalFile()
{
    mOriginalFormat = true;
    mOriginalFilename = "";
}

// Null and empty names are refused and leave the stored path alone, so a path cannot be cleared
// this way. An equal name is not written again but still counts as success.
bool FbxMediaClip::SetPathProperty(FbxTextProperty& property, const char* name)
{
    if (name == nullptr || name[0] == '\0') return false;
    FbxText current;
    property.Get(current);
    if (std::strcmp(current.GetChars(), name) != 0) property.Set(FbxText(name), true);
    return true;
}

bool FbxMediaClip::SetFileName(const char* name) { return SetPathProperty(Path, name); }
bool FbxMediaClip::SetRelativeFileName(const char* name) { return SetPathProperty(RelPath, name); }
FbxText FbxMediaClip::GetFileName() const { return Path.FbxObjectProperty::GetText(); }
FbxText FbxMediaClip::GetRelativeFileName() const { return RelPath.FbxObjectProperty::GetText(); }

bool FbxMediaClip::SetColor(const FbxMediaColor& color)
{
    // Alpha is dropped, and the three channels are stored unclamped; GetColor does the clamping.
    const double value[3] = {color.red, color.green, color.blue};
    return Color.Set(value, true);
}

FbxMediaColor FbxMediaClip::GetColor() const
{
    double value[3];
    Color.Get(value);
    // A stored red of 1.5 reads as 1 and -0.2 as 0, while the property keeps its number; alpha is
    // fixed at 1.
    return FbxMediaColor{Clamp01(value[0]), Clamp01(value[1]), Clamp01(value[2]), 1.0};
}

namespace {
FbxTickTime ReadTime(const FbxTimeProperty& property)
{
    FbxTickTime time(0);
    // A failed read gives time 0 even if the call wrote something to the local.
    if (!property.Get(time)) return FbxTickTime(0);
    return time;
}
} // namespace

bool FbxMediaClip::SetClipIn(const FbxTickTime& time) { return ClipIn.Set(time, true); }
FbxTickTime FbxMediaClip::GetClipIn() const { return ReadTime(ClipIn); }
bool FbxMediaClip::SetClipOut(const FbxTickTime& time) { return ClipOut.Set(time, true); }
FbxTickTime FbxMediaClip::GetClipOut() const { return ReadTime(ClipOut); }
bool FbxMediaClip::SetOffset(const FbxTickTime& time) { return Offset.Set(time, true); }
FbxTickTime FbxMediaClip::GetOffset() const { return ReadTime(Offset); }
bool FbxMediaClip::SetPlaySpeed(double speed) { return PlaySpeed.Set(speed, true); }
double FbxMediaClip::GetPlaySpeed() const { return PlaySpeed.GetDouble(); }
bool FbxMediaClip::SetFreeRunning(bool value) { return FreeRunning.Set(value, true); }
bool FbxMediaClip::GetFreeRunning() const { return FreeRunning.GetBool(); }
bool FbxMediaClip::SetLoop(bool value) { return Loop.Set(value, true); }
bool FbxMediaClip::GetLoop() const { return Loop.GetBool(); }
bool FbxMediaClip::SetMute(bool value) { return Mute.Set(value, true); }
bool FbxMediaClip::GetMute() const { return Mute.GetBool(); }
// The mode passes through the property as a plain int32_t, so the enumerators must keep the order
// of kAccessModeWords.
bool FbxMediaClip::SetAccessMode(EAccessMode mode) { return AccessMode.Set(static_cast<int32_t>(mode), true); }
FbxMediaClip::EAccessMode FbxMediaClip::GetAccessMode() const { return static_cast<EAccessMode>(AccessMode.GetInt()); }

// ---- FbxAudio ----------------------------------------------------------------------

FBX_IMPLEMENT_CLASS(FbxAudio, Audio);

// The clip is made in the manager of the object it will serve, then connected to that object's
// root property; null comes back for a null object or a failed creation.
FbxAudio* FbxAudio::CreateAsSourceOf(FbxObject* object, const char* name)
{
    if (object == nullptr) return nullptr;
    FbxAudio* audio = Create(object->GetManager(), name);
    if (audio != nullptr) object->RootProperty().ConnectSrcObject(audio);
    return audio;
}

FbxAudio::FbxAudio(FbxManager* manager, const char* name) : FbxMediaClip(manager, name) {}
FbxAudio::~FbxAudio() = default;

FbxObject& FbxAudio::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    return FbxMediaClip::Copy(other);
}

void FbxAudio::ConstructProperties(const FbxObject* cloneSource)
{
    FbxMediaClip::ConstructProperties(cloneSource);
    ResetOriginalFile();
}

void FbxAudio::InitPropertyValues(bool force)
{
    FbxMediaClip::InitPropertyValues(force);
    const int32_t zero = 0;
    const uint8_t noChannels = 0;
    const FbxTickTime zeroTime(0);
    BitRate.StaticInit(this, "BitRate", DataType(FbxDataTypeIndex::Integer), &zero, force);
    SampleRate.StaticInit(this, "SampleRate", DataType(FbxDataTypeIndex::Integer), &zero, force);
    // Channels is a byte property, so its default is a uint8_t and a count above 255 does not fit.
    Channels.StaticInit(this, "Channels", DataType(FbxDataTypeIndex::UByte), &noChannels, force);
    Duration.StaticInit(this, "Duration", DataType(FbxDataTypeIndex::Time), &zeroTime, force);
    CreateAnimFX();
}

// Clears the stream facts and the effects only; the paths, timing and playback settings of the
// base keep their values.
void FbxAudio::Reset()
{
    BitRate.Set(0, true);
    SampleRate.Set(0, true);
    Channels.Set(0, true);
    Duration.Set(FbxTickTime(0), true);
    CreateAnimFX();
}

void FbxAudio::CreateAnimFX()
{
    if (AnimFX.IsValid()) {
        // The compound and its "Volume" child live in the class template that every clip shares, and removing
        // them here would remove them from all clips. Only the children beyond "Volume", which belong to this
        // clip, are dropped; the compound and "Volume" are then found again and reset.
        std::vector<FbxObjectProperty> extra;
        // Children are gathered first and destroyed afterwards, because destroying one inside the
        // walk would cut the sibling link the loop needs next. With children "Volume" and "Gain",
        // only "Gain" ends up in the list.
        for (FbxObjectProperty child = AnimFX.GetChild(); child.IsValid(); child = child.GetSibling()) {
            if (std::strcmp(child.GetNameChars(), "Volume") != 0) extra.push_back(child);
        }
        for (FbxObjectProperty& child : extra) child.DestroyRecursive();
    }
    AnimFX = FbxObjectProperty::Create(this, DataType(FbxDataTypeIndex::Compound), "AnimFX", "", true);
    FbxObjectProperty volume =
            FbxObjectProperty::CreateChild(AnimFX, DataType(FbxDataTypeIndex::Number), "Volume", "", true);
    if (volume.IsValid()) {
        volume.ModifyFlag(2, true);
        // Creation may have handed back an existing "Volume" with an old value, so 0.0 is written
        // each time.
        volume.SetDouble(0.0);
    }
}

FbxObjectProperty FbxAudio::GetAnimFXVolume() const
{
    // An invalid handle is returned when there is no compound, so callers test IsValid before use.
    if (!AnimFX.IsValid()) return FbxObjectProperty();
    return AnimFX.FindChild("Volume");
}

// ---- FbxVideo --------------------------------------------------------------------

FBX_IMPLEMENT_CLASS(FbxVideo, Video);

FbxVideo::FbxVideo(FbxManager* manager, const char* name) : FbxMediaClip(manager, name) {}
FbxVideo::~FbxVideo() = default;

FbxObject& FbxVideo::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    FbxMediaClip::Copy(other);
    // mUseMipMap is the one plain member copied here; the base copy has already taken over the
    // original file's format flag and name.
    mUseMipMap = static_cast<const FbxVideo&>(other).mUseMipMap;
    return *this;
}

void FbxVideo::ConstructProperties(const FbxObject* cloneSource)
{
    FbxMediaClip::ConstructProperties(cloneSource);
    // The video version also clears mUseMipMap, so calling it here sets that member whichever
    // version the base construction ran.
    ResetOriginalFile();
}

void FbxVideo::InitPropertyValues(bool force)
{
    FbxMediaClip::InitPropertyValues(force);
    const bool no = false;
    const int32_t zero = 0;
    const double zeroRate = 0.0;
    ImageSequence.StaticInit(this, "ImageSequence", DataType(FbxDataTypeIndex::Bool), &no, force);
    ImageSequenceOffset.StaticInit(this, "ImageSequenceOffset", DataType(FbxDataTypeIndex::Integer), &zero, force);
    FrameRate.StaticInit(this, "FrameRate", DataType(FbxDataTypeIndex::Number), &zeroRate, force);
    LastFrame.StaticInit(this, "LastFrame", DataType(FbxDataTypeIndex::Integer), &zero, force);
    Width.StaticInit(this, "Width", DataType(FbxDataTypeIndex::Integer), &zero, force);
    Height.StaticInit(this, "Height", DataType(FbxDataTypeIndex::Integer), &zero, force);
    StartFrame.StaticInit(this, "StartFrame", DataType(FbxDataTypeIndex::Integer), &zero, force);
    StopFrame.StaticInit(this, "StopFrame", DataType(FbxDataTypeIndex::Integer), &zero, force);
    InterlaceMode.StaticInit(this, "InterlaceMode", DataType(FbxDataTypeIndex::Enum), &zero, force);
    AddEnumWords(InterlaceMode, kInterlaceWords);
}

bool FbxVideo::ConnectNotify(const FbxConnectEvent& event)
{
    // A file texture, a light or a binding table that takes the clip as a source gets the clip's paths once,
    // when connected; later path changes reach file textures only, through the clip's setters.
    if (event.direction == FbxConnectEvent::FromDestination && event.kind == FbxConnectEvent::Connected
        && event.source == RootProperty() && event.destination.IsValid()) {
        // The owner decides what is copied. A file texture or a light must be connected at its
        // root property; a binding table must be connected at its "DescAbsoluteURL" property. Any
        // other destination gets nothing.
        FbxObject* owner = event.destination.GetOwnerObject();
        if (owner != nullptr && event.destination.IsRoot() && owner->Is(FbxFileTexture::StaticClassId())) {
            auto* texture = static_cast<FbxFileTexture*>(owner);
            texture->SetFileName(GetFileName().GetChars());
            texture->AssignRelativeFileName(GetRelativeFileName().GetChars());
            texture->AssignMediaName(GetName());
        } else if (owner != nullptr && event.destination.IsRoot()
                   && owner->Is(FbxRegisteredClassId(FbxClassRow::Light))) {
            // The light is reached by class id and property name; its one path field takes the
            // clip's file name, and the relative path is not passed on.
            FbxObjectProperty fileName = owner->FindProperty("FileName");
            if (fileName.IsValid()) fileName.SetText(GetFileName().GetChars());
        } else if (owner != nullptr && owner->Is(FbxBindingTable::StaticClassId())
                   && event.destination.GetName() == "DescAbsoluteURL") {
            // Both addresses are written although the connection arrived at the absolute one only.
            auto* table = static_cast<FbxBindingTable*>(owner);
            table->DescAbsoluteURL.SetText(GetFileName().GetChars());
            table->DescRelativeURL.SetText(GetRelativeFileName().GetChars());
        }
    }
    // The base handler gets every event, including the ones handled above.
    return FbxMediaClip::ConnectNotify(event);
}

// Only plain members are reset; the frame range, size and other properties keep their values.
void FbxVideo::Reset() { ResetOriginalFile(); }

void FbxVideo::ResetOriginalFile()
{
    FbxMediaClip::ResetOriginalFile();
    mUseMipMap = false;
}

namespace {

// Looks along the destinations of the clip's root property for file textures and takes match 0, so
// with several textures only that one follows a path change.
FbxFileTexture* VideoFileTexture(const FbxVideo& video)
{
    FbxObjectQuery textures;
    FbxObjectQuery::ObjectType(textures, FbxFileTexture::StaticClassId());
    return static_cast<FbxFileTexture*>(video.RootProperty().GetDstObjectMatching(textures, 0));
}

} // namespace

bool FbxVideo::SetFileName(const char* name)
{
    if (FbxMediaClip::SetFileName(name)) {
        // The texture is updated even when the stored path was already equal, which brings a
        // texture with a different path back in line. A refused null or empty name does not reach
        // it.
        if (FbxFileTexture* texture = VideoFileTexture(*this)) texture->SetFileName(name);
    }
    return true;
}

bool FbxVideo::SetRelativeFileName(const char* name)
{
    if (FbxMediaClip::SetRelativeFileName(name)) {
        if (FbxFileTexture* texture = VideoFileTexture(*this)) {
            // The texture gets the text read back from the property, so both hold the same string.
            texture->AssignRelativeFileName(GetRelativeFileName().GetChars());
        }
    }
    return true;
}

bool FbxVideo::SetImageSequence(bool value) { return ImageSequence.Set(value, true); }
bool FbxVideo::GetImageSequence() const { return ImageSequence.GetBool(); }
bool FbxVideo::SetImageSequenceOffset(int32_t value) { return ImageSequenceOffset.Set(value, true); }
int32_t FbxVideo::GetImageSequenceOffset() const { return ImageSequenceOffset.GetInt(); }
bool FbxVideo::SetStartFrame(int32_t value) { return StartFrame.Set(value, true); }
int32_t FbxVideo::GetStartFrame() const { return StartFrame.GetInt(); }
bool FbxVideo::SetStopFrame(int32_t value) { return StopFrame.Set(value, true); }
int32_t FbxVideo::GetStopFrame() const { return StopFrame.GetInt(); }
bool FbxVideo::SetInterlaceMode(EInterlaceMode mode) { return InterlaceMode.Set(static_cast<int32_t>(mode), true); }
FbxVideo::EInterlaceMode FbxVideo::GetInterlaceMode() const
{
    return static_cast<EInterlaceMode>(InterlaceMode.GetInt());
}
double FbxVideo::GetFrameRate() const { return FrameRate.GetDouble(); }
int32_t FbxVideo::GetLastFrame() const { return LastFrame.GetInt(); }
int32_t FbxVideo::GetWidth() const { return Width.GetInt(); }
int32_t FbxVideo::GetHeight() const { return Height.GetInt(); }

} // namespace Tessarine::fbx
