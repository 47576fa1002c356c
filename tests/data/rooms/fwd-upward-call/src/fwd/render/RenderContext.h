#pragma once
namespace Tessarine::Fwd {
class RenderContext {
public:
    void Begin();
};
namespace FamilyHooks {
float BoneLength(const void* node);
}
}
