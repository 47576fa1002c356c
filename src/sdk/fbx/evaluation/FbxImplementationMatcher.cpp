/*
 * Compares text properties of a shading implementation with the four texts given at construction,
 * exactly and with regard to case, unless a text is the wildcard.
 */
#include "sdk/fbx/evaluation/FbxImplementationMatcher.h"

#include <cstring>

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/shading/FbxImplementation.h"

namespace Tessarine::fbx {

namespace {

// Only the lone character counts: a text such as "GL*" is no pattern and is compared literally.
bool IsAnyValue(const FbxText& text) { return std::strcmp(text.GetChars(), "*") == 0; }

// Whether the wanted text is "*" or equals the object's text property of that name.
bool PropertyMatches(const FbxObject& object, const char* name, const FbxText& wanted)
{
    if (IsAnyValue(wanted)) return true;
    const FbxObjectProperty property = object.FindProperty(name);
    // A missing property reads as empty text, so an empty wanted text matches an object that lacks
    // the property, while "1.0" does not.
    const FbxText value = property.IsValid() ? property.GetText() : FbxText();
    return std::strcmp(value.GetChars(), wanted.GetChars()) == 0;
}

} // namespace

// The parameters share one type, so swapped arguments compile unnoticed. A null becomes empty
// text, not the wildcard, and then matches only empty or missing values.
FbxImplementationMatcher::FbxImplementationMatcher(const char* shadingApi, const char* shadingApiVersion,
                                                   const char* shadingLanguage, const char* shadingLanguageVersion)
    : mShadingApi(shadingApi != nullptr ? shadingApi : ""),
      mShadingApiVersion(shadingApiVersion != nullptr ? shadingApiVersion : ""),
      mShadingLanguage(shadingLanguage != nullptr ? shadingLanguage : ""),
      mShadingLanguageVersion(shadingLanguageVersion != nullptr ? shadingLanguageVersion : "")
{
}

bool FbxImplementationMatcher::Match(const FbxObject* object) const
{
    if (object == nullptr || !object->Is(FbxImplementation::StaticClassId())) return false;
    return PropertyMatches(*object, "ShaderLanguage", mShadingLanguage)
           && PropertyMatches(*object, "ShaderLanguageVersion", mShadingLanguageVersion)
           && PropertyMatches(*object, "RenderAPI", mShadingApi)
           && PropertyMatches(*object, "RenderAPIVersion", mShadingApiVersion);
}

} // namespace Tessarine::fbx
