#pragma once

// The class data of a light object (type 5102). Unlike the camera it keeps
// its settings in members of its own and answers them by parameter id; the
// object's `data` container holds only the few entries this class writes
// there (area sizes, profile flags and texts, gradients of old files). It
// embeds the light's lens effects and may own a photometric profile.

#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/LensEffects.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseDocument;
class GeFilename;
class IESLight;

// Light parameter ids the library gives a meaning.
enum : int32_t {
    kLightColor = 90000,
    kLightBrightness = 90001,
    kLightType = 90002,
    kLightInnerAngle = 90010,
    kLightOuterAngle = 90011,
    kLightHalfWidth = 90013,
    kLightProfileFile = 90036,
    kLightSizePreset = 1002,
    kLightSizeX = 50005,
    kLightSizeY = 50006,
    kLightWidth = 100010,
    kLightSizeY2 = 100011,
    kLightSizeZ2 = 100012,
    kLightNegated18 = 100018,
    kLightNegated19 = 100019,
    kLightAlias90003 = 100027,
    // The light type a loaded profile sets.
    kLightTypeProfile = 9,
    // The size preset that means "sizes set one by one".
    kLightSizePresetCustom = 8,
};

// The level of the light's class-data record and the file version from
// which its glow values form one record after the settings.
inline constexpr int32_t kLightRecordLevel = 6;
inline constexpr int32_t kLightGlowRecordVersion = 7500;
inline constexpr int32_t kLightConversionVersion = 9420;

// What a light needs of the photometric profile and of gradient values,
// which live in their own parts of the library: those parts install their
// operations here at start-up. While an operation is missing a light keeps
// no profile (a stored one is skipped with the rest of its chunk) and old
// files get empty gradients.
struct LightServices
{
    IESLight* (*newProfile)() = nullptr;
    void (*deleteProfile)(IESLight* profile) = nullptr;
    // A copy; null when it cannot be made.
    IESLight* (*cloneProfile)(const IESLight& profile) = nullptr;
    // The profile record after the light's settings.
    bool (*readProfile)(IESLight& profile, HyperFile& file) = nullptr;
    bool (*writeProfile)(const IESLight& profile, HyperFile& file) = nullptr;
    // Reads an LM-63 file; 1 when a profile came out of it.
    int32_t (*loadProfileFile)(IESLight& profile, const GeFilename& name) = nullptr;
    // Applies the profile to the light object (its data and container).
    bool (*applyProfile)(const IESLight& profile, BaseList2D* light, BaseDocument* document) = nullptr;
    // Empties a gradient (custom data 1000481) and adds a knot to it.
    void (*clearGradientKnots)(void* gradient) = nullptr;
    void (*addGradientKnot)(void* gradient, const GeVector& colour, double a, double b, double c) = nullptr;
};

// Installs operations: every non-null member of `services` replaces the
// current one. Call at start-up only.
void InstallLightServices(const LightServices& services);
const LightServices& GetLightServices();

// The parameters kept in members: id, kind, member name, default (in the
// order of the members; the negated flags carry negative ids, answered only
// under 100018 and 100019).
// Kinds: Int (int32), Flag (int32 written as a boolean), Float, Vector.
#define TESS_LIGHT_PARAMETERS_BEFORE_LENS(X)                                                                           \
    X(90000, Vector, color, (GeVector(1.0, 1.0, 1.0)))                                                                 \
    X(90001, Float, brightness, 1.0)                                                                                   \
    X(90002, Int, lightType, 0)                                                                                        \
    X(90003, Int, p90003, 0)                                                                                           \
    X(90004, Int, p90004, 0)                                                                                           \
    X(90005, Int, p90005, 0)                                                                                           \
    X(90006, Flag, p90006, 1)                                                                                          \
    X(90007, Flag, p90007, 1)                                                                                          \
    X(90008, Flag, p90008, 1)                                                                                          \
    X(90009, Flag, p90009, 0)                                                                                          \
    X(90010, Float, innerAngle, 0.0)                                                                                   \
    X(90011, Float, outerAngle, 0.5235987755982988)                                                                    \
    X(90012, Float, p90012, 0.0)                                                                                       \
    X(90013, Float, halfWidth, 100.0)                                                                                  \
    X(90014, Int, p90014, 0)                                                                                           \
    X(90015, Flag, p90015, 0)                                                                                          \
    X(-100018, Flag, flag100018, 0)                                                                                    \
    X(-100019, Flag, flag100019, 0)                                                                                    \
    X(90018, Flag, p90018, 1)                                                                                          \
    X(90019, Flag, p90019, 0)                                                                                          \
    X(90020, Flag, p90020, 0)                                                                                          \
    X(90033, Flag, p90033, 0)                                                                                          \
    X(90021, Float, p90021, 0.0)                                                                                       \
    X(90022, Float, p90022, 1.0)                                                                                       \
    X(90024, Float, p90024, 0.0)                                                                                       \
    X(90025, Float, p90025, 500.0)                                                                                     \
    X(90027, Flag, p90027, 0)                                                                                          \
    X(90028, Flag, p90028, 0)                                                                                          \
    X(90029, Float, p90029, 0.0)                                                                                       \
    X(90030, Float, p90030, 10.0)                                                                                      \
    X(90031, Float, p90031, 90.0)                                                                                      \
    X(90032, Float, p90032, 100.0)                                                                                     \
    X(60000, Int, p60000, 1)                                                                                           \
    X(60001, Int, p60001, 4)                                                                                           \
    X(60003, Float, p60003, 4.0)                                                                                       \
    X(60002, Float, p60002, 0.25)                                                                                      \
    X(60004, Float, p60004, 1.0)                                                                                       \
    X(60005, Float, p60005, 0.0)                                                                                       \
    X(60006, Float, p60006, 0.0)                                                                                       \
    X(60007, Vector, p60007, (GeVector(1.0, 0.0, 0.0)))                                                                \
    X(60009, Vector, p60009, (GeVector(100.0, 100.0, 100.0)))                                                          \
    X(60008, Flag, p60008, 1)                                                                                          \
    X(70000, Flag, p70000, 0)                                                                                          \
    X(70001, Flag, p70001, 1)                                                                                          \
    X(70002, Flag, p70002, 1)                                                                                          \
    X(70003, Flag, p70003, 0)                                                                                          \
    X(70022, Flag, p70022, 0)                                                                                          \
    X(70023, Flag, p70023, 1)                                                                                          \
    X(70004, Float, p70004, 1.0)                                                                                       \
    X(70005, Float, p70005, 0.5)                                                                                       \
    X(70006, Float, p70006, 0.0)                                                                                       \
    X(70009, Float, p70009, 0.0)                                                                                       \
    X(70027, Float, p70027, 500.0)                                                                                     \
    X(70028, Vector, p70028, (GeVector(1.0, 1.0, 1.0)))                                                                \
    X(70019, Float, p70019, 1.0)                                                                                       \
    X(70020, Float, p70020, 25.0)                                                                                      \
    X(70021, Float, p70021, 0.0)                                                                                       \
    X(50016, Float, p50016, 2.0)                                                                                       \
    X(50000, Float, p50000, 0.01)                                                                                      \
    X(50001, Float, p50001, 1.0)                                                                                       \
    X(50002, Float, p50002, 500.0)                                                                                     \
    X(50003, Float, p50003, 1.5707963267948966)                                                                        \
    X(50004, Float, p50004, 100.0)                                                                                     \
    X(50005, Int, sizeX, 250)                                                                                          \
    X(50006, Int, sizeY, 250)                                                                                          \
    X(50007, Int, p50007, 3)                                                                                           \
    X(50008, Flag, p50008, 1)                                                                                          \
    X(50009, Flag, p50009, 1)                                                                                          \
    X(50010, Flag, p50010, 0)                                                                                          \
    X(50011, Flag, p50011, 0)                                                                                          \
    X(50012, Flag, p50012, 1)                                                                                          \
    X(50015, Flag, p50015, 0)                                                                                          \
    X(50013, Vector, p50013, (GeVector(0.0, 0.0, 0.0)))                                                                \
    X(1002, Int, sizePreset, 0)

#define TESS_LIGHT_PARAMETERS_AFTER_LENS(X)                                                                            \
    X(91000, Flag, p91000, 0)                                                                                          \
    X(91003, Flag, p91003, 0)                                                                                          \
    X(91001, Float, p91001, 1.0)                                                                                       \
    X(91004, Float, p91004, 1.0)                                                                                       \
    X(91007, Float, p91007, 0.0)                                                                                       \
    X(91008, Float, p91008, 1000.0)                                                                                    \
    X(91002, Int, p91002, 10000)                                                                                       \
    X(91005, Int, p91005, 10000)                                                                                       \
    X(91006, Int, p91006, 0)

namespace light_detail
{
using Int = int32_t;
using Flag = int32_t;
using Float = double;
using Vector = GeVector;
} // namespace light_detail

class LightObjectData : public NodeData
{
public:
    LightObjectData() = default;
    ~LightObjectData() override;
    LightObjectData(const LightObjectData&) = delete;
    LightObjectData& operator=(const LightObjectData&) = delete;

    // The record (chunk 110064's body) at level 6.
    void Write(HyperFile* file) override;
    // Every member and the whole lens block; the profile is cloned when
    // this light has one (the destination keeps its own otherwise).
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    int32_t GetStoredLevel() const override { return kLightRecordLevel; }
    // The defaults are the members' initial values: nothing to write.
    bool Init() override { return true; }
    // Reads every layout: levels 0 to 6, files before 7500 (glow values
    // around the reflex table, old colour scale) and before 9420 (old
    // colours and brightness factor converted).
    bool ReadData(HyperFile* file, int32_t chunkId, int32_t level) override;
    bool Execute() override { return false; }
    int32_t GetStoredType() const override { return 5154; }

    IESLight* GetIesProfile() const { return iesProfile; }
    // Takes the profile over, deleting the previous one.
    void SetIesProfile(IESLight* profile);

#define TESS_LIGHT_MEMBER(id, kind, name, value) light_detail::kind name = light_detail::kind(value);
    TESS_LIGHT_PARAMETERS_BEFORE_LENS(TESS_LIGHT_MEMBER)
    LensEffects lens;
    TESS_LIGHT_PARAMETERS_AFTER_LENS(TESS_LIGHT_MEMBER)
#undef TESS_LIGHT_MEMBER
    IESLight* iesProfile = nullptr;

private:
    // The owner's container, null without an owner.
    GeContainer* OwnerData() const;
    void ConvertBefore9420(const GeVector& colourA, const GeVector& colourB, const GeVector& colourC, double factorM,
                           double factorV);
};

} // namespace Tessarine::c4dfile
