#pragma once
// The document side of the video filters whose passes come from an effect
// the author may replace: a video filter type (see VideoTypeOf) with the
// "Shader" resource property (shader resources only), kept in the layer's
// member. ApplyProperties hands the selected resource's effect (null when
// none) to the target (by its SetEffectOverride where it has one, else as
// its m_customEffect) and marks it for processing. A type declared beside its run-time class (DeclaredNodeType) gives its rows
// as kFilterRows (fwd/video/VideoFilterDeclaration.h), its "Shader" written
// where it lists it.

#include "fwd/video/VideoFilterDeclaration.h"
#include "fwdfx/base/KeptDeclaredRows.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/effect/PropertyRows.h"

#include <string_view>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct VideoShaderOwner {
    FXBase::Resource* m_shaderResource = nullptr;
};

// The "Shader" row of a video type keeping its resource in VideoShaderOwner.
template <class Runtime>
constexpr FXBase::PropertyRow<Runtime, VideoShaderOwner> KeptVideoShaderRow()
{
    return FXBase::PropertyRow<Runtime, VideoShaderOwner>{"Attributes", "Shader", "0"}
            .Keeps(&VideoShaderOwner::m_shaderResource)
            .Accepts(kShaderResourceTypes);
}

template <class Self, class Runtime>
class FwdVideoShaderFilter : public VideoTypeOf<Self, Runtime, VideoShaderOwner> {
public:
    using Row = FXBase::PropertyRow<Runtime, VideoShaderOwner>;

    FwdVideoShaderFilter() { this->DeclareRows(kKeptRows<Self>.m_rows); }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Runtime& node = this->ApplyTarget(target);
        Fwd::BaseShader* shader = ShaderResource::GetShaderOf(this->m_shaderResource);
        if constexpr (requires { node.SetEffectOverride(shader); }) node.SetEffectOverride(shader);
        else node.m_customEffect = shader;
        node.m_needsProcessing = 1;
    }

private:
    template <class S>
    static constexpr auto kKeptRows = KeepDeclaredRows<Runtime, VideoShaderOwner>(
            S::kFilterRows, [](const Scenegraph::PropertyRow<Runtime>& d, Row& row) {
                if (d.m_kind != FXBase::kRowResource || std::string_view(d.m_name) != "Shader") return false;
                row = KeptVideoShaderRow<Runtime>();
                return true;
            });
};

} // namespace Tessarine::FwdFX
