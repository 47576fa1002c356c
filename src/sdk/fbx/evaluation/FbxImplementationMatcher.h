#pragma once
// Object tests over shading implementations: an implementation matches when its shading API and language (and
// their versions) are the ones asked for, "*" standing for any value.

#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxObject;

// A test over objects.
class FbxObjectMatcher {
public:
    virtual ~FbxObjectMatcher() = default;
    virtual bool Match(const FbxObject* object) const = 0;
    bool NotMatch(const FbxObject* object) const { return !Match(object); }
};

class FbxImplementationMatcher : public FbxObjectMatcher {
public:
    // Null texts count as empty.
    FbxImplementationMatcher(const char* shadingApi, const char* shadingApiVersion, const char* shadingLanguage,
                             const char* shadingLanguageVersion);

    // False for a null object and for an object that is not an FbxImplementation (or derived); otherwise true
    // when every text other than "*" equals the object's property of the same meaning ("ShaderLanguage",
    // "ShaderLanguageVersion", "RenderAPI", "RenderAPIVersion", tested in that order).
    bool Match(const FbxObject* object) const override;

    const FbxText& GetShadingApi() const { return mShadingApi; }
    const FbxText& GetShadingApiVersion() const { return mShadingApiVersion; }
    const FbxText& GetShadingLanguage() const { return mShadingLanguage; }
    const FbxText& GetShadingLanguageVersion() const { return mShadingLanguageVersion; }

private:
    FbxText mShadingApi;
    FbxText mShadingApiVersion;
    FbxText mShadingLanguage;
    FbxText mShadingLanguageVersion;
};

} // namespace Tessarine::fbx
