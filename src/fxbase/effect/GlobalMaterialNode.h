#pragma once
// A node without a material of its own that, while it is the selected node
// of an editing host, gathers the materials of every other node of its layer
// by material name (what follows the last "." of the material group's name)
// and shows one shared property group per name. Editing a shared group sets
// the same values in every node that has a material of that name. The
// player sends no selection events, so there it adds nothing.

#include "fxbase/effect/Effect.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {

class PropertyGroup;

class GlobalMaterialNode : public Effect {
public:
    struct SharedMaterial {
        PropertyGroup* m_group = nullptr; // one reference, null while not shown
        std::string m_name;
        std::vector<PropertyGroup*> m_groups; // not owned
        std::vector<Node*> m_nodes;           // not owned, index for index
        bool m_expanded = false;
    };

    GlobalMaterialNode();
    ~GlobalMaterialNode() override;

    virtual const char* GetTypeName() const { return "Global Material Node"; }

    void OnEvent(Event& event) override;
    int OnPropertyChanged(Property* property) override;
    bool CopyTo(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive) override;
    bool DescribeProperty(PropertyRequest& request) override;

    const std::vector<SharedMaterial>& GetSharedMaterials() const { return m_shared; }
    // The material name a group's name stands for.
    static std::string MaterialKey(const std::string& groupName);

private:
    void RebuildSharedMaterials();
    void PushSharedValues();
    void ClearSharedMaterials();

    std::vector<SharedMaterial> m_shared;
};

} // namespace Tessarine::FXBase
