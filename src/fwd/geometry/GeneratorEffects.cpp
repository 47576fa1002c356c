#include "fwd/geometry/GeneratorEffects.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include <map>
#include <string>

namespace Tessarine::Fwd {

namespace {

const char* const kSource = "Fwd\\GeneratorEffects";

struct SharedEffect {
    BaseShader* m_effect = nullptr;
    unsigned m_users = 0;
};

std::map<std::string, SharedEffect>& Effects()
{
    static std::map<std::string, SharedEffect> effects;
    return effects;
}

} // namespace

BaseShader* AcquireGeneratorEffect(const char* file)
{
    if (!file) return nullptr;
    SharedEffect& slot = Effects()[file];
    if (!slot.m_effect) {
        const EmbeddedEffect* source = FindEmbeddedEffect(file);
        TESS_GUARD_NULL(source, Error, kSource, "", "no embedded effect " << file);
        if (!D3D11::RenderDevice::GetInstance()) return nullptr;
        ShaderInclude include;
        auto* effect = new BaseShader();
        effect->SetName(file);
        if (!effect->CreateFromSource(file, source->m_data, source->m_size, &include, nullptr, 0)) {
            TESS_LOG(2, kSource, "") << "Error: the effect " << file << " could not be made.";
            effect->Release();
            return nullptr;
        }
        slot.m_effect = effect;
        slot.m_users = 0;
    }
    ++slot.m_users;
    return slot.m_effect;
}

void ReleaseGeneratorEffect(const char* file)
{
    if (!file) return;
    auto found = Effects().find(file);
    if (found == Effects().end() || !found->second.m_effect || found->second.m_users == 0) return;
    if (--found->second.m_users == 0) {
        found->second.m_effect->Release();
        Effects().erase(found);
    }
}

} // namespace Tessarine::Fwd
