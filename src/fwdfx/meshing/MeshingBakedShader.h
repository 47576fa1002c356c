#pragma once
// The baked-shader property of a root node type that keeps its generated
// effect in the document ("Internal" group, a node-generated resource).
// Whenever the root's generator has a shader the property's block does not
// hold yet, the node type writes it (into the resource the property names,
// else into a new one whose id the property then holds); when the property
// changes (a document loads, an edit) the block goes to the generator, which
// keeps it while the tree generates the same text.
//
// Used by a node type in three places: the constructor (AddProperty, after
// its other properties), Update (after the base's) and OnPropertyChanged
// (before the base's).

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {
class Effect;
class Property;
class Resource;
} // namespace Tessarine::FXBase

namespace Tessarine::Fwd {
class BaseShader;
class ProceduralShaderGenerator;
} // namespace Tessarine::Fwd

namespace Tessarine::FwdFX {

class MeshingBakedShader {
public:
    static constexpr const char* kGroup = "Internal";
    static constexpr const char* kProperty = "Baked Shader";

    explicit MeshingBakedShader(FXBase::Effect& owner) : m_owner(owner) {}

    void AddProperty();
    // Stores the generator's current shader when it is not the one stored
    // last.
    void Update(const Fwd::ProceduralShaderGenerator& generator);
    // For the baked-shader property: evaluated at time 0 and its block
    // handed to the generator. False for any other property.
    bool OnPropertyChanged(FXBase::Property* property, Fwd::ProceduralShaderGenerator& generator);

    // Writes a shader and its text into the block (nothing for a shader
    // without compiled bytes); true when a resource holds it.
    bool Export(const std::string& text, const Fwd::BaseShader* shader);
    // Hands the named resource's block to the generator; false when there is
    // none or it is refused.
    bool Install(Fwd::ProceduralShaderGenerator& generator);

    FXBase::Resource* GetResource() const { return m_resource; }
    const void* GetLastExported() const { return m_lastExported; }

private:
    FXBase::Effect& m_owner;
    FXBase::Resource* m_resource = nullptr;
    const void* m_lastExported = nullptr;
};

} // namespace Tessarine::FwdFX
