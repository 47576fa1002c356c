// The COLLADA reader's animation binding: channels indexed by the path they target, <animation_clip> elements
// turned into animation stacks, and the animations aimed at a path written into a property's curves or a node's
// transform curves.
#include "sdk/fbx/collada/FbxFileReaderCollada.h"

#include <algorithm>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/collada/ColladaAnimation.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cmath>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// Only lengths change with the unit: angles, scalings, colours and intensities keep their values.
bool IsLengthProperty(const FbxObjectProperty& property)
{
    // The test is on the property's exact name, so other properties, a camera's field of view or a
    // light's colour for example, go to FillCurve with a factor of 1.0.
    return std::strcmp(property.GetNameChars(), "Lcl Translation") == 0;
}

// Fetches the curve of one channel of the property on the given layer, where a null channel names
// none in particular. The class check guards the static_cast: an object of another class gives
// null, which the callers hand on to FillCurve as it is.
FbxAnimCurve* CurveOf(const FbxObjectProperty& property, FbxAnimLayer* layer, const char* channel)
{
    FbxObject* object = property.GetCurve(layer, property.GetNameChars(), channel, true);
    if (object == nullptr || !object->Is(FbxAnimCurve::StaticClassId())) return nullptr;
    return static_cast<FbxAnimCurve*>(object);
}

} // namespace

// Rebuilds both lookup tables from the document root. The binders depend on them:
// mAnimationTargets finds the animations by path, and ReadAnimationSampler resolves sources
// through mSourceIndex, so this has to run before anything is bound. The tables hold raw node
// pointers and are usable only while the XML tree is alive.
void FbxFileReaderCollada::IndexAnimationTargets(xmlNodePtr root)
{
    mAnimationTargets.clear();
    mSourceIndex.clear();
    ColladaElementList animations;
    ColladaElementList sources;
    ColladaElementList libraries;
    ColladaDom::CollectChildrenNamed(root, "library_animations", libraries);
    for (xmlNodePtr library : libraries) {
        ColladaDom::CollectDescendantsNamed(library, "animation", animations);
        ColladaDom::CollectDescendantsNamed(library, "source", sources);
    }
    // The order matters for repeated ids: sources of animations are listed first, then geometries,
    // then controllers, and the later entry takes the id.
    for (const char* kind : {"library_geometries", "library_controllers"}) {
        libraries.clear();
        ColladaDom::CollectChildrenNamed(root, kind, libraries);
        for (xmlNodePtr library : libraries) ColladaDom::CollectDescendantsNamed(library, "source", sources);
    }

    for (xmlNodePtr source : sources) {
        FbxText id = ColladaDom::GetAttribute(source, "id");
        if (!id.IsEmpty()) mSourceIndex[id] = source; // a repeated id keeps the last
    }
    for (xmlNodePtr animation : animations) {
        ColladaElementList channels;
        ColladaDom::CollectChildrenNamed(animation, "channel", channels);
        for (xmlNodePtr channel : channels) {
            // An animation is listed under the target of each of its own channels, and one target
            // can gather several animations. Document order is kept, so the binders process them
            // in that order.
            mAnimationTargets[ColladaDom::GetTargetReference(channel)].push_back(animation);
        }
    }
}

// Chooses the layer that receives an animation's curves. The first clip in mClips that lists the
// id decides, even if later clips list it too; an animation in no clip goes to mDefaultLayer.
FbxAnimLayer* FbxFileReaderCollada::GetAnimationLayer(const char* animationId)
{
    const FbxText id(animationId);
    for (ColladaClipRecord& clip : mClips) {
        if (clip.animations.count(id) == 0) continue;
        // The stack and its layer are made on first use, so a clip whose animations are never
        // bound adds no stack to the scene. Later animations of the same clip reuse the stored
        // layer.
        if (clip.layer == nullptr && mScene != nullptr) {
            FbxAnimStack* stack = FbxAnimStack::CreateIn(mScene, clip.id.GetChars());
            FbxAnimLayer* layer = stack != nullptr ? FbxAnimLayer::CreateIn(mScene, "Layer0") : nullptr;
            if (layer != nullptr) {
                stack->AddMember(layer);
                clip.layer = layer;
            }
        }
        return clip.layer != nullptr ? clip.layer : mDefaultLayer;
    }
    return mDefaultLayer;
}

// Gives the factor that takes lengths from the animation's own unit to the file's. An animation in
// units of 100 centimetres, in a file whose system unit is 1, gets 100 / 1 = 100. Without a unit
// or settings the values stay as they are.
double FbxFileReaderCollada::GetAnimationUnitFactor(ColladaElement& animation)
{
    const FbxUnitScale* unit = animation.GetUnit();
    if (unit == nullptr || mFileSettings == nullptr) return 1.0;
    const double file = mFileSettings->GetSystemUnit();
    // The file unit is a divisor, so zero, negative, infinite and NaN values fall back to 1.0 and
    // cannot spread into the keys.
    if (!std::isfinite(file) || file <= 0.0) return 1.0;
    return unit->centimetresPerUnit / file;
}

// Both binders call this before they ask for key counts or strides. On failure the reason goes out
// as an error and the element is marked corrupted; the caller decides whether to go on.
bool FbxFileReaderCollada::ReadAnimationSampler(ColladaAnimationElement& animation)
{
    if (animation.ReadSampler(nullptr, mSourceIndex)) return true;
    PostError((FbxText("Animation \"") + animation.GetId() + "\": " + animation.GetReadError()).GetChars());
    SetCorrupted(animation.GetElement(), animation.GetReadError().GetChars());
    return false;
}

// BindPropertyAnimation calls this after filling the curves, so warnings raised while filling are
// posted along with those from reading.
void FbxFileReaderCollada::PostAnimationWarnings(ColladaAnimationElement& animation)
{
    for (const FbxText& warning : animation.TakeWarnings()) {
        PostWarning((FbxText("Animation \"") + animation.GetId() + "\": " + warning).GetChars());
    }
}

// Writes the animations aimed at the path into the property's curves. True means that at least one
// was found and that each was either filled or had no keys; a path nobody targets gives false,
// unlike in BindMatrixAnimation. The component matters only for samplers with one value per key:
// "lamp/color.G" with component "Y" fills the Y channel alone.
bool FbxFileReaderCollada::BindPropertyAnimation(const FbxObjectProperty& property, const char* path,
                                                 const char* component)
{
    const auto entry = mAnimationTargets.find(FbxText(path));
    if (entry == mAnimationTargets.end() || !property.IsValid()) return false;

    bool result = true;
    for (xmlNodePtr element : entry->second) {
        ColladaAnimationElement animation(element);
        // A sampler that cannot be read is reported and binds nothing; the other animations are still bound.
        if (!ReadAnimationSampler(animation)) {
            result = false;
            continue;
        }
        // Skipped before GetAnimationLayer is called, so an animation without keys does not cause
        // a stack to be created for its clip.
        if (animation.GetKeyCount() == 0) continue;
        FbxAnimLayer* layer = GetAnimationLayer(animation.GetId().GetChars());
        const double factor = IsLengthProperty(property) ? GetAnimationUnitFactor(animation) : 1.0;
        bool filled = false;
        switch (animation.GetOutputStride()) {
        case 1: {
            const char* channel = component != nullptr && component[0] != '\0' ? component : nullptr;
            filled = animation.FillCurve(CurveOf(property, layer, channel), 0, factor);
            break;
        }
        case 3: {
            static const char* const kChannels[3] = {"X", "Y", "Z"};
            filled = true;
            for (int c = 0; c < 3; ++c) {
                // FillCurve stands to the left of && so that it runs for each channel. With the
                // operands swapped, a failure on X would leave Y and Z unfilled.
                filled = animation.FillCurve(CurveOf(property, layer, kChannels[c]), c, factor) && filled;
            }
            break;
        }
        default:
            // Other strides, 4 or 16 for instance, leave filled false, so the whole call returns
            // false although the remaining animations are still bound.
            PostWarning((FbxText("Animation \"") + animation.GetId() + "\" of \"" + path + "\" has " +
                         animation.GetOutputStride() + " values per key: not bound")
                                .GetChars());
            break;
        }
        PostAnimationWarnings(animation);
        result = filled && result;
    }
    return result;
}

// Fills the node's transform curves from animations of a whole matrix. No animation on the path
// counts as success, but the first one that fails ends the loop, and later ones are not tried.
bool FbxFileReaderCollada::BindMatrixAnimation(FbxNode* node, const char* path, double& skew)
{
    const auto entry = mAnimationTargets.find(FbxText(path));
    if (entry == mAnimationTargets.end()) return true;
    for (xmlNodePtr element : entry->second) {
        ColladaAnimationElement animation(element);
        if (!ReadAnimationSampler(animation)) return false;
        if (animation.GetKeyCount() == 0) continue;
        FbxAnimLayer* layer = GetAnimationLayer(animation.GetId().GetChars());
        double keySkew = 0.0;
        const bool filled = animation.FillTransformCurves(node, layer, GetAnimationUnitFactor(animation), keySkew);
        // Keeps the largest skew over all animations and the value passed in, so the caller must
        // initialise it. Starting from 0.0, skews of 0.01 and 0.003 leave 0.01.
        skew = std::max(skew, keySkew);
        if (!filled) {
            PostError((FbxText("Animation \"") + animation.GetId() + "\" of \"" + path +
                       "\" does not hold 4x4 matrices")
                              .GetChars());
            return false;
        }
    }
    return true;
}

} // namespace Tessarine::fbx
