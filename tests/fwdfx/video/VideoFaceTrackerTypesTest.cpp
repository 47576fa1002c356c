// The "Face Tracker" node type: its row, the values applying it copies into
// the run-time node, and its property answers.
#include "fwdfx/RegisterPlugin.h"
#include "fwdfx/resources/FwdMRDatabaseResource.h"
#include "fwdfx/video/FwdVideoFaceTrackerNode.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Creates the face tracker type through a factory that has the plug-in registered and follows its
// settings into the run-time node, first as defaults and then as edits. A setting travels in a
// fixed order: it is written to its property, the properties are evaluated, and they are applied
// to the type's scene node, after which the run-time member is read. The created node is held by a
// unique_ptr that ends in Release instead of delete, and the other pointers in the test merely
// borrow from it.
struct FaceTrackerTypesRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};

TEST(VideoFaceTrackerTypes, TheTypeCopiesItsSettingsUnclampedAndAnswersItsWidgets)
{
    // Declared before the held node, so on leaving the test the node is released first and the
    // factory is destroyed after it.
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    std::unique_ptr<FXBase::Node, FaceTrackerTypesRelease> held(
            factory.CreateEffect("B1B33D27-03CC-442B-8205-ED479B23F5B9"));
    auto* type = dynamic_cast<FwdVideoFaceTrackerNode*>(held.get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetDescriptor().m_group, "WIP");
    EXPECT_STREQ(type->GetTypeName(), "FaceTracker Face Tracking");
    Fwd::VideoFaceTrackerNode& node = type->GetRuntimeNode();
    EXPECT_EQ(node.GetTypeId(), Fwd::VideoFaceTrackerNode::kTypeId);
    EXPECT_TRUE(node.IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));
    // The run-time node starts at 1 by itself, and the 2 after Activate comes from the type's
    // property. The two differ, so the pair of checks shows that Activate pushes the defaults.
    EXPECT_EQ(node.m_downsampleSteps, 1);
    type->Activate();
    EXPECT_EQ(node.m_downsampleSteps, 2);
    EXPECT_EQ(node.m_outputMode, 2);
    EXPECT_EQ(node.m_trainingDatabase, nullptr);

    struct Setting {
        const char* name;
        float value;
        // A pointer to member lets one loop check five different fields, read below as
        // node.*s.member.
        int32_t Fwd::VideoFaceTrackerNode::*member;
    };
    const Setting settings[] = {
            {"Downsample Steps", 5, &Fwd::VideoFaceTrackerNode::m_downsampleSteps},
            {"Frame Skips", -3, &Fwd::VideoFaceTrackerNode::m_frameSkips},
            {"Low Latency", 1, &Fwd::VideoFaceTrackerNode::m_lowLatency},
            {"Output Image Mode", 3, &Fwd::VideoFaceTrackerNode::m_outputMode},
            {"Show Bounding Boxes", 1, &Fwd::VideoFaceTrackerNode::m_showBoundingBoxes},
    };
    // The edits pile up on one node, and each pass checks just the field it has edited. The frame
    // skips of -3 must arrive as -3, which shows that a negative value is not raised to zero on
    // the way.
    for (const Setting& s : settings) {
        auto* number = dynamic_cast<FXBase::PropertyNumber*>(type->FindProperty("Attributes", s.name));
        ASSERT_NE(number, nullptr) << s.name;
        number->SetChannelValue(s.value, 0);
        type->EvaluateProperties(0.0f, 0.0f);
        type->ApplyProperties(type->GetSceneNode());
        EXPECT_EQ(node.*s.member, int32_t(s.value)) << s.name;
    }

    FXBase::PropertyRequest modes(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                  type->FindProperty("Attributes", "Output Image Mode"));
    ASSERT_TRUE(type->DescribeProperty(modes));
    // Fatal, because the next line indexes the third entry.
    ASSERT_EQ(modes.m_listEntries.size(), 4u);
    EXPECT_EQ(modes.m_listEntries[2].m_displayText, "Face Mask+RGB");
    FXBase::PropertyRequest resources(FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES,
                                      type->FindProperty("Attributes", "Training Database"));
    ASSERT_TRUE(type->DescribeProperty(resources));
    ASSERT_EQ(resources.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(resources.m_allowedResourceTypes[0], FwdMRDatabaseResource::kTypeId);
}

} // namespace
