#pragma once
// "Gameplay Light Baker": holds a game-level light baker in a document. Its
// three "Resources" properties bring back what a bake saved (".probe"
// probes, ".dob" level geometry, ".dds" light map) so that a played project
// shows the baked lighting without baking again; the buttons restart a
// bake, save its results beside the document and clear them. Declared by
// its catalogue row and rows (LightingTypeOf); the bake's steps are its own.

#include "fwd/lights/GameplayLightBaker.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/lights/LightingTypeOf.h"

#include <string>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::TessarineResource {
class Object;
}

namespace Tessarine::FwdFX {

// The values the rows keep for the bake's steps.
struct GameplayBakerValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_octreeShader = nullptr;
    FXBase::Resource* m_bakedProbes = nullptr;
    FXBase::Resource* m_bakedGeometry = nullptr;
    FXBase::Resource* m_bakedLightmap = nullptr;
    int32_t m_visualise = 0;
    int32_t m_bakeActive = 1;
    int32_t m_lightmapWidth = 2048;
    int32_t m_lightmapHeight = 2048;
};

// A document-side class for an update step of its own, values it keeps itself, property changes it handles.
class FwdGameplayLightingNode
    : public LightingTypeOf<FwdGameplayLightingNode, Fwd::GameplayLightingNode, GameplayBakerValues> {
public:
    using V = GameplayBakerValues;
    using Row = FXBase::PropertyRow<Fwd::GameplayLightingNode, V>;
    static constexpr const char* kClassId = "D4C5881D-E654-439e-A11F-6E535A18112D";
    static constexpr int32_t kColour = 0x808080;
    static const Row kRows[];

    FwdGameplayLightingNode();

    void Update(FXBase::UpdateContext& context) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    void SaveBakedData();
    void ClearBakedData();

    Fwd::GameplayLightingNode& GetBaker() { return m_node; }
    // "Lightmap Width" or "Lightmap Height" as the baker takes it: at most
    // 4096 (a negative value counts as above).
    static uint32_t LightmapSize(int32_t value);

private:
    void ApplyBakedResources();
    // The resource a "Resources" property names now, or null.
    FXBase::Resource* HeldResource(const char* name);
    void SetResourceProperty(const char* name, int32_t id);
    // ".dob" beside the document and the object resource holding it.
    void SaveLevelGeometry(const std::string& part1, const std::string& part2, TessarineResource::Object* object);
    // ".dds" of the light map (LogLuv texels) and the image resource.
    void SaveLightmap(const std::string& part1, const std::string& part2);

    // What the baker holds, to apply a resource once when it changes.
    const FXBase::Resource* m_appliedProbes = nullptr;
    const FXBase::Resource* m_appliedGeometry = nullptr;
    const FXBase::Resource* m_appliedLightmap = nullptr;
};

} // namespace Tessarine::FwdFX
