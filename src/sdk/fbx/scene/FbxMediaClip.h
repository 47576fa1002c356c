#pragma once
// Media that a document refers to rather than contains: audio clips and video clips (or still images and
// numbered image sequences) on disk. FbxMediaClip is the abstract base holding the file reference, the clip
// range and the playback switches; FbxAudio and FbxVideo add their own properties.

#include <cstdint>

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"

namespace Tessarine::fbx {

using FbxBoolProperty = FbxTypedProperty<bool, kFbxBoolType>;
using FbxEnumProperty = FbxTypedProperty<int32_t, kFbxEnumType>;
using FbxUByteProperty = FbxTypedProperty<uint8_t, kFbxUInt8Type>;

// A clip colour: red, green, blue and alpha.
struct FbxMediaColor {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;
};

class FbxMediaClip : public FbxObject {
public:
    enum EAccessMode : int32_t { eDisk = 0, eMemory = 1, eDiskAsync = 2 };

    static FbxClassHandle StaticClassId();
    // The class is abstract: both answer null.
    static FbxMediaClip* Create(FbxManager* manager, const char* name);
    static FbxMediaClip* CreateIn(FbxObject* container, const char* name);

    ~FbxMediaClip() override;
    FbxClassHandle GetClassId() const override;
    // Same class only: name, property values and the original file fields.
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    // The single word "Clip".
    void GetTypeFlags(FbxStringList& out) const override;

    // Resets the original file fields (true, empty).
    virtual void Reset();
    // False for a null or empty text; otherwise writes "Path" when it differs and answers true.
    virtual bool SetFileName(const char* name);
    // The same on "RelPath".
    virtual bool SetRelativeFileName(const char* name);

    FbxText GetFileName() const;
    FbxText GetRelativeFileName() const;
    // Stores red, green and blue; alpha is not kept.
    bool SetColor(const FbxMediaColor& color);
    // Red, green and blue clamped to 0..1, alpha 1.
    FbxMediaColor GetColor() const;
    bool SetClipIn(const FbxTickTime& time);
    FbxTickTime GetClipIn() const;
    bool SetClipOut(const FbxTickTime& time);
    FbxTickTime GetClipOut() const;
    bool SetOffset(const FbxTickTime& time);
    FbxTickTime GetOffset() const;
    bool SetPlaySpeed(double speed);
    double GetPlaySpeed() const;
    bool SetFreeRunning(bool value);
    bool GetFreeRunning() const;
    bool SetLoop(bool value);
    bool GetLoop() const;
    bool SetMute(bool value);
    bool GetMute() const;
    bool SetAccessMode(EAccessMode mode);
    EAccessMode GetAccessMode() const;

    // The file fields "OriginalFormat" and "OriginalFilename".
    void SetOriginalFormat(bool value) { mOriginalFormat = value; }
    bool GetOriginalFormat() const { return mOriginalFormat; }
    void SetOriginalFilename(const char* name) { mOriginalFilename = name != nullptr ? name : ""; }
    const char* GetOriginalFilename() const { return mOriginalFilename.GetChars(); }
    void ResetOriginalFile();

    FbxDouble3Property Color;
    FbxTimeProperty ClipIn;
    FbxTimeProperty ClipOut;
    FbxTimeProperty Offset;
    FbxDoubleProperty PlaySpeed;
    FbxBoolProperty FreeRunning;
    FbxBoolProperty Loop;
    FbxBoolProperty Mute;
    FbxEnumProperty AccessMode;
    FbxTextProperty Path;
    FbxTextProperty RelPath;

protected:
    FbxMediaClip(FbxManager* manager, const char* name);

private:
    bool SetPathProperty(FbxTextProperty& property, const char* name);

    bool mOriginalFormat = true;
    FbxText mOriginalFilename;
};

class FbxAudio : public FbxMediaClip {
public:
    FBX_DECLARE_CLASS(FbxAudio);
    // A new clip made through the object's manager and connected as a source of the object; null for a null
    // object.
    static FbxAudio* CreateAsSourceOf(FbxObject* object, const char* name);

    FbxAudio(FbxManager* manager, const char* name);
    ~FbxAudio() override;
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    // Bit rate, sample rate, channels and duration back to 0, and "AnimFX" back to its "Volume" child at 0.
    void Reset() override;

    // The "Volume" child of "AnimFX"; invalid when there is no "AnimFX".
    FbxObjectProperty GetAnimFXVolume() const;

    FbxIntProperty BitRate;
    FbxIntProperty SampleRate;
    FbxUByteProperty Channels;
    FbxTimeProperty Duration;
    FbxObjectProperty AnimFX;

private:
    // Leaves "AnimFX" with its single "Volume" child at 0.0 (animatable), creating them when missing.
    void CreateAnimFX();
};

class FbxVideo : public FbxMediaClip {
public:
    enum EInterlaceMode : int32_t {
        eNone = 0,
        eFields = 1,
        eHalfEven = 2,
        eHalfOdd = 3,
        eFullEven = 4,
        eFullOdd = 5,
        eFullEvenOdd = 6
    };

    FBX_DECLARE_CLASS(FbxVideo);

    FbxVideo(FbxManager* manager, const char* name);
    ~FbxVideo() override;
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    // Pushes the clip's paths into a file texture, a light or a binding table's "DescAbsoluteURL" connected to it.
    bool ConnectNotify(const FbxConnectEvent& event) override;
    void Reset() override;
    // The clip's setters; a file texture the clip is connected to follows a successful change. Always true.
    bool SetFileName(const char* name) override;
    bool SetRelativeFileName(const char* name) override;

    // Original file fields back to (true, empty) and the mip-map flag false.
    void ResetOriginalFile();

    bool SetImageSequence(bool value);
    bool GetImageSequence() const;
    bool SetImageSequenceOffset(int32_t value);
    int32_t GetImageSequenceOffset() const;
    bool SetStartFrame(int32_t value);
    int32_t GetStartFrame() const;
    bool SetStopFrame(int32_t value);
    int32_t GetStopFrame() const;
    bool SetInterlaceMode(EInterlaceMode mode);
    EInterlaceMode GetInterlaceMode() const;
    double GetFrameRate() const;
    int32_t GetLastFrame() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    // The file field "UseMipMap".
    void SetUseMipMap(bool value) { mUseMipMap = value; }
    bool GetUseMipMap() const { return mUseMipMap; }

    FbxBoolProperty ImageSequence;
    FbxIntProperty ImageSequenceOffset;
    FbxDoubleProperty FrameRate;
    FbxIntProperty LastFrame;
    FbxIntProperty Width;
    FbxIntProperty Height;
    FbxIntProperty StartFrame;
    FbxIntProperty StopFrame;
    FbxEnumProperty InterlaceMode;

private:
    bool mUseMipMap = false;
};

} // namespace Tessarine::fbx
