#pragma once
// Node-type tests: an engine document (the node types registered), the
// first node of its first layer loaded from XML text, a node saved back as
// text, and a node type whose run-time node processes video.
#include "ResourceTestSupport.h"

#include "core/system/Stream.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "scenegraph/Envelope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace TessTest {

// The catalogue row of a class GUID, null when it has none.
inline const Tessarine::FwdFX::NodeTypeRow* FindNodeTypeRow(const char* classId)
{
    using namespace Tessarine::FwdFX;
    for (int32_t i = 0; i < kNumNodeTypes; ++i)
        if (std::strcmp(kNodeTypeRows[i].m_classId, classId) == 0) return &kNodeTypeRows[i];
    return nullptr;
}

// A document of one scene and layer holding the effects' text.
inline std::string LayerDocument(const std::string& effects)
{
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + effects +
           "</Layer></Scene></Tessarine>\n";
}

// One effect of the class with the property manager's text.
inline std::string EffectElement(const std::string& classId, const std::string& properties)
{
    return "<Effect classId=\"" + classId +
           "\" name=\"Node\" guid=\"NODE\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
           "<PropertyManager>" + properties + "</PropertyManager>\n</Effect>\n";
}

// A number property's element.
inline std::string NumberPrp(const std::string& name, const std::string& value, int channels = 1)
{
    return "<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

// A property group's element.
inline std::string GroupElement(const std::string& name, const std::string& properties)
{
    return "<GRP name=\"" + name + "\">" + properties + "</GRP>";
}

// A number property keyed from `from` at 0 to `to` at one second.
inline std::string KeyedPrp(const std::string& name, float from, float to)
{
    return "<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + std::to_string(from) +
           "\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"" + std::to_string(from) +
           "\" interp=\"3\"/><Key time=\"100\" value=\"" + std::to_string(to) + "\" interp=\"3\"/></Keyframe></PRP>";
}

class NodeTypeDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    void TearDown() override { m_engine.reset(); }
    // A new, current document; the one before is dropped.
    void Open()
    {
        m_engine.reset();
        m_engine = std::make_unique<EngineDocument>();
    }
    // The first node of the first layer of the document text, as a T.
    template <class T> T* LoadNode(const std::string& text)
    {
        EXPECT_TRUE(m_engine->Parse(text));
        Tessarine::FXBase::Document& document = m_engine->Get();
        if (document.GetNumScenes() < 1 || document.GetScene(0)->GetNumLayers() < 1) return nullptr;
        Tessarine::FXBase::Layer* layer = document.GetScene(0)->GetLayer(0);
        return layer->GetNumNodes() > 0 ? dynamic_cast<T*>(layer->GetNode(0)) : nullptr;
    }
    // The first layer updated at the time (hundredths of a second).
    void Frame(double hundredths)
    {
        Tessarine::FXBase::UpdateContext context;
        context.m_localTime = hundredths;
        context.m_globalTime = hundredths;
        m_engine->Get().GetScene(0)->GetLayer(0)->Update(context);
    }
    // The envelope's value at the time in seconds.
    static float At(Tessarine::Scenegraph::Envelope& envelope, float seconds)
    {
        envelope.Evaluate(seconds);
        return envelope.GetValue();
    }
    // The node's answer to a request about one of its properties.
    static Tessarine::FXBase::PropertyRequest Ask(Tessarine::FXBase::Node& node, int32_t code, const char* group,
                                                  const char* name)
    {
        Tessarine::FXBase::PropertyRequest request(code, node.FindProperty(group, name));
        EXPECT_NE(request.m_property, nullptr) << group << "/" << name;
        node.DescribeProperty(request);
        return request;
    }
    static std::string Save(Tessarine::FXBase::Node& node)
    {
        auto* stream = new Tessarine::Core::MemStream();
        Tessarine::FXBase::SaveContext context(stream);
        EXPECT_TRUE(node.Save(&context));
        return std::string(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));
    }

    std::unique_ptr<EngineDocument> m_engine;
};

// A node type whose run-time node processes video.
class VideoSourceNodeType : public Tessarine::FwdFX::FwdBaseNode {
public:
    VideoSourceNodeType() : FwdBaseNode("Video") { BindSceneNode(&m_node); }
    ~VideoSourceNodeType() override { BindSceneNode(nullptr); }
    Tessarine::Fwd::VideoProcessingBaseNode m_node;
};

} // namespace TessTest
