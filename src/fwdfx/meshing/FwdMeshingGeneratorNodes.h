#pragma once
// The meshing node types that put a shape into a procedural meshing tree:
// "3D Primitive" (an analytic shape), "3D Object" (an object of the scene as
// a distance volume), "Image" (a picture as a height field), "Null" (a group
// combining its children in its own frame), "Editable Code" (a shape written
// as shader code) and "Level Set (Field)" (the volume of a field node).
// The primitive, object and editable types carry the shared CSG property
// set; the others register CSG properties of their own.

#include "fwd/meshing/MeshingDummyNode.h"
#include "fwd/meshing/MeshingFieldNode.h"
#include "fwd/meshing/MeshingHeightMapNode.h"
#include "fwd/meshing/MeshingNoiseNodes.h"
#include "fwd/meshing/MeshingObjectNode.h"
#include "fwd/meshing/MeshingPrimitiveNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingCsgProperties.h"
#include "fwdfx/meshing/MeshingNodeType.h"


namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMeshingPrimitiveNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingPrimitiveNode> {
public:
    FwdMeshingPrimitiveNode();

    const char* GetTypeName() const override { return "Meshing Primitive"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Also whether a size property is shown: only for the chosen shape.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    MeshingCsgProperties& GetCsgProperties() { return m_csg; }

private:
    MeshingCsgProperties m_csg;
};

class FwdMeshingObjectNode : public MeshingNodeType<FwdBaseModifier, Fwd::MeshingObjectNode> {
public:
    FwdMeshingObjectNode();

    const char* GetTypeName() const override { return "Meshing Object"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    MeshingCsgProperties& GetCsgProperties() { return m_csg; }
    // The "SDF Shader" resource; the run-time object node builds its
    // volumes with its shared effect and has no slot for another.
    FXBase::Resource* GetSdfShaderResource() const { return m_sdfShader; }

private:
    MeshingCsgProperties m_csg;
    int32_t m_sdfWidth = 128;
    int32_t m_sdfHeight = 128;
    int32_t m_sdfDepth = 128;
    FXBase::Resource* m_sdfShader = nullptr;
};

class FwdMeshingHeightmapNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingHeightMapNode> {
public:
    FwdMeshingHeightmapNode();

    const char* GetTypeName() const override { return "Meshing Image"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's update, then the material colour into the run-time node.
    void Update(FXBase::UpdateContext& context) override;

private:
    FXBase::Resource* m_texture = nullptr;
    FXBase::Resource* m_colourTexture = nullptr;
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class FwdMeshingDummyNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingDummyNode> {
public:
    FwdMeshingDummyNode();

    const char* GetTypeName() const override { return "Meshing Dummy"; }
};

class FwdMeshingEditableNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingEditableNode> {
public:
    FwdMeshingEditableNode();

    const char* GetTypeName() const override { return "Meshing Editable"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    MeshingCsgProperties& GetCsgProperties() { return m_csg; }

private:
    MeshingCsgProperties m_csg;
    FXBase::PropertyRowsOf<Fwd::MeshingEditableNode>* m_rows = nullptr;
};

class FwdMeshingFieldNode : public MeshingNodeType<FwdBaseModifier, Fwd::MeshingFieldNode> {
public:
    FwdMeshingFieldNode();

    const char* GetTypeName() const override { return "Procedural Field"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's update, then the material colour into the run-time node.
    void Update(FXBase::UpdateContext& context) override;

private:
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FXBase::PropertyRowsOf<Fwd::MeshingFieldNode, FwdMeshingFieldNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
