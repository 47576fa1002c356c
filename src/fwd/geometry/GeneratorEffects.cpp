/*
 * Shares one effect per file name among its users and counts them. The first acquire creates the
 * effect, later ones return the same pointer, and the last release destroys the entry, so each
 * successful acquire needs one release with the same name.
 */
#include "fwd/geometry/GeneratorEffects.h"

#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "fwd/render/BaseShader.h"

#include <map>
#include <string>

namespace Tessarine::Fwd {

namespace {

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
        // A failure here or below leaves an empty slot with no users, which a later acquire fills
        // and a release ignores.
        if (!D3D11::RenderDevice::GetInstance()) return nullptr;
        Core::Ref<BaseShader> made = BaseShader::CreateFromEmbedded(file);
        if (!made) return nullptr;
        slot.m_effect = made.Detach();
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
