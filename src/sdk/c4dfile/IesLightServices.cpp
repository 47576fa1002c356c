// Hands the light class data what it needs of photometric profiles and
// gradients, which live in their own parts of the library.

#include "sdk/c4dfile/GradientData.h"
#include "sdk/c4dfile/IESLight.h"
#include "sdk/c4dfile/LightObjectData.h"

#include "sdk/c4dfile/BaseObject.h"

#include <new>

namespace Tessarine::c4dfile
{

namespace
{

IESLight* NewProfile() { return new (std::nothrow) IESLight; }
void DeleteProfile(IESLight* profile) { delete profile; }
IESLight* CloneProfile(const IESLight& profile) { return profile.Clone(); }
bool ReadProfile(IESLight& profile, HyperFile& file) { return profile.Read(&file); }
bool WriteProfile(const IESLight& profile, HyperFile& file) { return profile.Write(&file); }
int32_t LoadProfileFile(IESLight& profile, const GeFilename& name) { return profile.LoadFile(name); }

bool ApplyProfile(const IESLight& profile, BaseList2D* light, BaseDocument* document)
{
    if (!light || light->GetType() != 5102) return false;
    // The totals are brought up to date on a copy: the caller's profile
    // stays as it is.
    IESLight* copy = profile.Clone();
    if (!copy) return false;
    const bool applied = ApplyIesProfile(static_cast<BaseObject*>(light), copy, document);
    delete copy;
    return applied;
}

void ClearGradientKnots(void* gradient)
{
    if (gradient) static_cast<GradientData*>(gradient)->ClearKnots();
}

void AddGradientKnot(void* gradient, const GeVector& colour, double brightness, double position, double bias)
{
    if (!gradient) return;
    GradientKnot knot;
    knot.color = colour;
    knot.brightness = brightness;
    knot.position = position;
    knot.bias = bias;
    static_cast<GradientData*>(gradient)->InsertKnot(knot);
}

} // namespace

void InstallLightProfileServices()
{
    LightServices services;
    services.newProfile = NewProfile;
    services.deleteProfile = DeleteProfile;
    services.cloneProfile = CloneProfile;
    services.readProfile = ReadProfile;
    services.writeProfile = WriteProfile;
    services.loadProfileFile = LoadProfileFile;
    services.applyProfile = ApplyProfile;
    services.clearGradientKnots = ClearGradientKnots;
    services.addGradientKnot = AddGradientKnot;
    InstallLightServices(services);
}

} // namespace Tessarine::c4dfile
