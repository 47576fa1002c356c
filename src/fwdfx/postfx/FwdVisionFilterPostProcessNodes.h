#pragma once
// The filter and morphology post-effect types whose run-time nodes are one
// image operation each: "Bit Crush", "Dilate", "Erode", "Median Filter",
// "Crop" and "Generate Normal Map" (group "Post-FX::Image Processing").
// None has a "Shader": their run-time nodes draw with the operation set.

#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FwdFX {

using FwdBitCrushPostProcessNode = DeclaredNodeType<Fwd::BitCrushPostProcessNodeType, PostFxTypeOf>;

// Dilate and Erode share their properties, answers and apply step:
// "Iterations (Effect Size)" (an envelope) and "Mode" (0 "Horizontal+
// Vertical", 1 "Horizontal", 2 "Vertical", 4 "Cross").
// A document-side class for an apply step of its own.
class FwdMorphologyPostProcessNode : public FwdBasePostProcessNode {
public:
    explicit FwdMorphologyPostProcessNode(const char* name);
    ~FwdMorphologyPostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;

protected:
    // The given target when it is of the type's own run-time class, else
    // the embedded node.
    virtual Fwd::MorphologyPostProcessNode& MorphologyTarget(FXBase::RuntimeNode* target) = 0;

private:
    FXBase::PropertyRowsOf<Fwd::MorphologyPostProcessNode, FwdMorphologyPostProcessNode>* m_rows = nullptr;
};

// A document-side class for the apply step it shares with its sibling.
class FwdDilatePostProcessNode : public FwdMorphologyPostProcessNode {
public:
    FwdDilatePostProcessNode() : FwdMorphologyPostProcessNode("Dilate") { BindSceneNode(&m_node); }
    ~FwdDilatePostProcessNode() override { BindSceneNode(nullptr); }
    Fwd::DilatePostProcessNode& GetPostProcess() { return m_node; }

protected:
    Fwd::MorphologyPostProcessNode& MorphologyTarget(FXBase::RuntimeNode* target) override
    {
        return OwnTarget(target, m_node);
    }

private:
    Fwd::DilatePostProcessNode m_node;
};

// A document-side class for the apply step it shares with its sibling.
class FwdErodePostProcessNode : public FwdMorphologyPostProcessNode {
public:
    FwdErodePostProcessNode() : FwdMorphologyPostProcessNode("Erode") { BindSceneNode(&m_node); }
    ~FwdErodePostProcessNode() override { BindSceneNode(nullptr); }
    Fwd::ErodePostProcessNode& GetPostProcess() { return m_node; }

protected:
    Fwd::MorphologyPostProcessNode& MorphologyTarget(FXBase::RuntimeNode* target) override
    {
        return OwnTarget(target, m_node);
    }

private:
    Fwd::ErodePostProcessNode m_node;
};

using FwdMedianFilterPostProcessNode = DeclaredNodeType<Fwd::MedianFilterPostProcessNodeType, PostFxTypeOf>;

using FwdCropPostProcessNode = DeclaredNodeType<Fwd::CropPostProcessNodeType, PostFxTypeOf>;

// "Depth Scale" and the three inversion switches, packed into the run-time
// node's flag word (bit 0 X, bit 1 Y, bit 2 Z).
// A document-side class for values it keeps itself, an apply step of its own.
class FwdGenerateNormalMapPostProcessNode : public FwdBasePostProcessNode {
public:
    FwdGenerateNormalMapPostProcessNode();
    ~FwdGenerateNormalMapPostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::GenerateNormalMapPostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::GenerateNormalMapPostProcessNode m_node;
    int32_t m_invertX = 0;
    int32_t m_invertY = 0;
    int32_t m_invertZ = 0;
};

} // namespace Tessarine::FwdFX
