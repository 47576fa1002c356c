#pragma once
// "3D Object": shows one model of an object resource. The node hands the
// loaded object and its layer choice to its embedded run-time object node,
// binds its animatable settings to the run-time node's envelopes (so
// keyframes reach it every frame) and copies the others in.
//
// The object is attached when "Object", "Layer Index", "Collision Layer
// Index" or "Shader" change on an activated node, and while a document is
// read when "Shader" arrives (it is registered after the object and layer
// settings, so they are known by then).

#include "fwd/objects/ObjectNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialOverlay.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class BaseObjectResource;
class Resource;
} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

// Its properties are its own: it attaches its object as they change, in the order they are registered.
class FwdObjectNode : public NodeTypeOf<FwdObjectNode, FwdBaseNode, Fwd::ObjectNode> {
public:
    static constexpr const char* kClassId = "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";
    static constexpr const char* kTypeName = "Object";

    FwdObjectNode();
    ~FwdObjectNode() override;

    bool Activate() override;
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    std::string GetDescription() const override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // A "Materials" group named after no material of the object: the group,
    // the model and the names its materials have.
    std::string ExplainUnknownGroup(const std::vector<std::string>& groups) const override;
    // The object's meshes are drawn afresh each frame, unless a shader of
    // the document's own draws them (it may keep what it writes).
    bool DrawsAfreshEachFrame() const override { return !m_shaderResource && !m_deformerShaderResource; }
    // One editor action, "Export Compiled Ubershader": the uber shader's
    // compiled permutations into a ".ubc" file the file dialog names.
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    // The shader that action saves: the run-time node's own, else the
    // renderer's default uber shader; null without either.
    Fwd::Shader* GetExportedShader() const;
    // Writes that shader's compiled permutations to the path; false with a
    // record when there is no shader or the file cannot be written whole.
    bool ExportCompiledShader(const std::string& path) const;
    // The project export's step: the renderer's built-in uber shader is
    // written once per project as "ObjNodeCompiled.ubc" in the export
    // folder and registered as a resource of the current document and
    // appended to the export's resources, which hold that reference. Nothing is done when the
    // resources already hold a compiled uber shader or there is no
    // built-in shader. Files are read from disk, not from the project
    // archive, while the resource loads.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;

    Fwd::ObjectNode& GetObjectNode() { return m_node; }
    // The object resource of "Object", null when unset or of another kind.
    FXBase::BaseObjectResource* GetObjectResource() const;
    bool IsActivated() const { return m_activated; }

    // Hands object and layer choice to the run-time node.
    void ApplyObject();
    // One collapsed group under "Materials" per material of the object,
    // taking over the values of an earlier group of the same material name.
    void RebuildMaterials();
    int32_t GetNumMaterialOverlays() const { return int32_t(m_overlays.size()); }
    // Each material group into the run-time node's overlay of its material.
    void ApplyMaterialOverlays(Fwd::ObjectNode& node);

private:
    // Sets the activated flag; on the first activation, attaches the object
    // when the document's reading never did.
    void AttachObjectOnce();
    FXBase::Resource* m_objectResource = nullptr;
    FXBase::Resource* m_shaderResource = nullptr;
    FXBase::Resource* m_deformerShaderResource = nullptr;
    int m_layerIndex = 1;
    int m_castsShadows = 1;
    int m_lit = 1;
    int m_renderZOnly = 0;
    int m_cullingEnabled = 1;
    int m_renderToShadowsOnly = 0;
    int m_reloadMaterials = 0;
    int m_subdivisionLevels = 0;
    FXBase::LineMaterialPropertyGroup m_lines;
    int m_lightmapWidth = 256;
    int m_lightmapHeight = 256;
    // What each overlay was made from (an overlay keeps the address).
    std::vector<std::unique_ptr<FXBase::MaterialDescription>> m_materials;
    std::vector<std::unique_ptr<FXBase::MaterialOverlay>> m_overlays;
    bool m_activated = false;
    bool m_objectAttached = false; // ApplyObject has run
};

} // namespace Tessarine::FwdFX
