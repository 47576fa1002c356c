// The image, volume and procedural cloner node types in a document: their
// defaults and what they push into their run-time nodes (keyed envelopes,
// the packed brightness axis mask, the switches), their editor answers, and
// their run-time nodes' inputs and envelopes in order.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/cloners/FwdCloneToImage.h"
#include "fwdfx/cloners/FwdCloneToProcedurals.h"
#include "fwdfx/cloners/FwdCloneToVoxels.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// The tests write a document as text, pairing one of these class ids with groups of properties,
// and load it as a node type. They then compare the fields and envelopes of its run-time node with
// what the document gave or, where it gave nothing, with the type's default. Editor answers are
// asked of the node type, while input and envelope names are read from the run-time node. Each
// load is asserted before its result is used.
const char* const kCloneToImageClass = "D4A1505C-BF21-4D14-AA00-67CF02185895";
const char* const kCloneToVolumeClass = "B6F31E27-0C5E-4E2F-9405-B5BCAA902776";
const char* const kCloneToProceduralsClass = "4CC18512-7314-4F1F-9AC2-FE68C3B10EBB";

// The helpers hold no state and return names as vectors in list order, so one comparison checks
// content, order and length together.
class ImageVolumeClonerTypes : public NodeTypeDocumentTest {
protected:
    // Keeps the display text of each entry and drops its number, so a changed entry value with the
    // same text would not show up here.
    static std::vector<std::string> ClonerListTexts(FXBase::Node& node, const char* group, const char* name)
    {
        std::vector<std::string> texts;
        // The loop names the data member directly on the result of Ask. If that result is a
        // temporary, this keeps it alive for the whole loop; reaching the list through an accessor
        // function might not.
        for (const FXBase::PropertyListEntry& entry : Ask(node, Request::REQUEST_LIST_ENTRIES, group, name).m_listEntries)
            texts.push_back(entry.m_displayText);
        return texts;
    }
    // Returns at most the first three names. A node with fewer inputs gives a shorter vector and a
    // failed comparison, and a fourth input would go unnoticed.
    static std::vector<std::string> ClonerInputNames(Scenegraph::BaseNode& node)
    {
        Scenegraph::NodeInputList inputs;
        node.GetNodeInputs(inputs);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < inputs.GetCount() && i < 3; ++i) names.push_back(inputs[i]->GetName());
        return names;
    }
    // Leaves out the first skip envelopes. The callers here pass 9, which makes the cloner's own
    // envelopes come first; a skip at or past the count gives an empty vector.
    static std::vector<std::string> ClonerEnvelopeNames(Scenegraph::BaseNode& node, size_t skip)
    {
        Scenegraph::EnvelopeList envelopes;
        node.GetEnvelopes(envelopes);
        std::vector<std::string> names;
        for (uint32_t i = uint32_t(skip); i < envelopes.GetCount(); ++i) names.push_back(envelopes[i]->GetName());
        return names;
    }
};

// One load covers keyed values, plain values and properties left out, so pushed settings and
// defaults are checked side by side.
TEST_F(ImageVolumeClonerTypes, CloneToImagePushesItsGridScaleAndSwitches)
{
    const std::string properties =
        GroupElement("Attributes", KeyedPrp("Num Clones X", 8, 16) + NumberPrp("Num Clones Y", "5") +
                                       NumberPrp("Node Spawn Mode", "2") + NumberPrp("Brightness Channel Mode", "1") +
                                       NumberPrp("Clone Scale By Brightness Affects Y", "0") +
                                       NumberPrp("Clone Scale By Brightness Affects Z", "7") +
                                       NumberPrp("Output Shape", "1") + NumberPrp("Clone Scale", "0.5")) +
        GroupElement("UV Clone Deltas", NumberPrp("Crop Bottom Delta", "0.25"));
    auto* type = LoadNode<FwdFX::FwdCloneToImage>(LayerDocument(EffectElement(kCloneToImageClass, properties)));
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetTypeName(), "Clone To Image");
    Fwd::CloneToImageNode& node = type->GetClonerNode();
    // Compares addresses: the scene node handed out must lead to the very object that
    // GetClonerNode returns.
    EXPECT_EQ(FXBase::SceneNodeOf(type->GetSceneNode()), &node);
    Frame(50);
    // Halfway between the keys 8 and 16 the value is 8 + 0.5 * 8 = 12. Neither key alone gives
    // that, so both must have reached the envelope.
    EXPECT_FLOAT_EQ(At(node.m_numClonesX, 0.5f), 12.0f);
    EXPECT_FLOAT_EQ(At(node.m_numClonesY, 0), 5.0f);
    EXPECT_FLOAT_EQ(At(node.m_cloneScale, 0), 0.5f);
    // "Crop Bottom Delta" from the separate "UV Clone Deltas" group lands in slot 7; the envelope
    // list further down ends with it, under a name that starts with "UV".
    EXPECT_FLOAT_EQ(At(node.m_uvDeltas[7], 0), 0.25f);
    EXPECT_FLOAT_EQ(At(node.m_imageScaleX, 0), 1.0f);
    EXPECT_EQ(node.m_spawnMode, 2);
    EXPECT_EQ(node.m_luminanceMode, Fwd::CloneToImageNode::kAlpha);
    // X is left out and keeps its default of on, giving 1; Y is 0 and adds nothing; Z adds 4, so
    // the mask is 5. The 7 must be reduced to on or off first: shifted in as it stands it would
    // give 28, not 4.
    EXPECT_EQ(node.m_brightnessScaleAxisMask, 5) << "X on, Y off, Z (any non-zero) on";
    EXPECT_EQ(node.m_outputShape, Fwd::CloneToImageNode::kShapeSphere);
    // Defaults of the type, not of the run-time node.
    EXPECT_EQ(node.m_scaleByPixelSize, 1);
    EXPECT_EQ(node.m_filter, 1);
    EXPECT_EQ(node.m_colourClones, 1);
    EXPECT_EQ(node.m_fallbackTexture, nullptr);

    EXPECT_EQ(ClonerListTexts(*type, "Attributes", "Output Shape"), (std::vector<std::string>{"Plane", "360 Spherical"}));
    EXPECT_EQ(ClonerListTexts(*type, "Attributes", "Brightness Channel Mode"),
              (std::vector<std::string>{"Luminance", "Alpha", "Luminance * Alpha"}));
    EXPECT_EQ(ClonerListTexts(*type, "Attributes", "Node Spawn Mode"),
              (std::vector<std::string>{"All", "Iterate", "Random"}));
    // The name is streamed into the failure message, because one expectation serves five
    // properties.
    for (const char* checkbox : {"Colour Clones", "Filter Image", "Scale Image By Aspect", "Scale Clones By Pixel Size",
                                 "Clone Scale By Brightness Affects X"})
        EXPECT_EQ(Ask(*type, Request::REQUEST_WIDGET_KIND, "Attributes", checkbox).m_widgetKind,
                  Request::WIDGET_CHECKBOX)
            << checkbox;

    EXPECT_EQ(ClonerInputNames(node), (std::vector<std::string>{"Image Node", "Effectors", "Depth Image Node"}));
    const std::vector<std::string> envelopes = ClonerEnvelopeNames(node, 9);
    // Asserted because the reads of front, index 9 and back need the entries to exist. With the
    // nine skipped, the node lists 27 envelopes.
    ASSERT_EQ(envelopes.size(), 18u);
    EXPECT_EQ(envelopes.front(), "Num Clones X");
    EXPECT_EQ(envelopes[9], "Brightness Threshold");
    EXPECT_EQ(envelopes.back(), "UV Crop Bottom Delta");
}

// The two documents set different switches: the volume turns rotation on and leaves scaling at its
// default, and the procedurals turn scaling off.
TEST_F(ImageVolumeClonerTypes, VoxelClonerTypesShareTheirSwitchesAndBindTheirEnvelopes)
{
    const std::string volumeProperties = GroupElement(
        "Attributes", NumberPrp("Num Voxels X", "12") + KeyedPrp("Rotation Stiffness", 0, 1) +
                          NumberPrp("Rotate Clones By Normals", "1") + NumberPrp("Node Spawn Mode", "0"));
    const std::string proceduralProperties =
        GroupElement("Attributes", NumberPrp("Distance Threshold", "0.1") + NumberPrp("Scale Clones By Voxel Size", "0"));
    auto* volume =
        LoadNode<FwdFX::FwdCloneToVoxels>(LayerDocument(EffectElement(kCloneToVolumeClass, volumeProperties)));
    ASSERT_NE(volume, nullptr);
    // The class is called FwdCloneToVoxels, but the type name shown for it is "Clone To Volume".
    EXPECT_STREQ(volume->GetTypeName(), "Clone To Volume");
    Frame(100);
    Fwd::CloneToVoxelsNode& v = volume->GetClonerNode();
    EXPECT_FLOAT_EQ(At(v.m_numVoxelsX, 0), 12.0f);
    EXPECT_EQ(v.GetVoxelsX(), 12u);
    // Y is not in the document, so 32 is the type's default, next to the 12 given for X.
    EXPECT_FLOAT_EQ(At(v.m_numVoxelsY, 0), 32.0f);
    EXPECT_FLOAT_EQ(At(v.m_rotationStiffness, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(At(v.m_scaleStiffness, 0), 1.0f);
    // Set by the property "Rotate Clones By Normals"; the field and the property go by different
    // names.
    EXPECT_EQ(v.m_rotationAffectsClones, 1);
    EXPECT_EQ(v.m_scaleAffectsClones, 1);
    EXPECT_EQ(v.m_spawnMode, 0);
    EXPECT_EQ(v.m_colourClones, 0);
    EXPECT_FALSE(volume->IsSourceAvailable()) << "no source linked";
    EXPECT_EQ(ClonerInputNames(v), (std::vector<std::string>{"Source Object", "Effectors", "Bounding Box"}));
    EXPECT_EQ(ClonerEnvelopeNames(v, 9), (std::vector<std::string>{"Num Voxels X", "Num Voxels Y", "Num Voxels Z",
                                                                    "Scale Stiffness", "Rotation Stiffness",
                                                                    "Clone Scale"}));
    EXPECT_EQ(Ask(*volume, Request::REQUEST_WIDGET_KIND, "Attributes", "Rotate Clones By Normals").m_widgetKind,
              Request::WIDGET_CHECKBOX);

    // Opens afresh for the second document. Nothing reads volume or v after this point, so new
    // checks on them belong above it.
    Open();
    auto* loaded = LoadNode<FwdFX::FwdCloneToProcedurals>(
        LayerDocument(EffectElement(kCloneToProceduralsClass, proceduralProperties)));
    ASSERT_NE(loaded, nullptr);
    FwdFX::FwdCloneToProcedurals& procedurals = *loaded;
    Fwd::CloneToProceduralsNode& p = procedurals.GetClonerNode();
    // No call to Frame stands between the load and these checks, so the values have to arrive
    // without one.
    EXPECT_FLOAT_EQ(At(p.m_distanceThreshold, 0), 0.1f);
    EXPECT_FLOAT_EQ(At(p.m_minDistanceThreshold, 0), -1.0f);
    // The document gives no spawn mode here, so 1 is the default; the volume above was given 0.
    EXPECT_EQ(p.m_spawnMode, 1);
    EXPECT_EQ(p.m_scaleAffectsClones, 0);
    // True with no source in the document, whereas the volume cloner answers false in the same
    // situation.
    EXPECT_TRUE(procedurals.IsSourceAvailable());
    EXPECT_EQ(ClonerListTexts(procedurals, "Attributes", "Node Spawn Mode"),
              (std::vector<std::string>{"All", "Iterate", "Random"}));
    EXPECT_EQ(ClonerInputNames(p), (std::vector<std::string>{"Procedural Root", "Effectors", "Bounding Box"}));
    EXPECT_EQ(ClonerEnvelopeNames(p, 9).back(), "Min Distance Threshold");
}

} // namespace
