#pragma once
// "Video NDI Source": a video chain source receiving the NDI stream named by
// "NDI Source Name" and "NDI Source IP". Choosing an entry of the "NDI
// Source" list copies that source's name and address into the two
// properties and shows "<None>" again.

#include "fwd/video/VideoNDISourceNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

#include <string>

namespace Tessarine::FwdFX {

// Written by hand: choosing a source writes texts back into two properties,
// which rows (whose texts the type cannot write) do not allow.
class FwdVideoNDISourceNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoNDISourceNode();
    ~FwdVideoNDISourceNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // Replaces the video base's handling: no preview exclusivity here.
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Video NDI Source"; }

    Fwd::VideoNDISourceNode& GetSource() { return m_node; }

private:
    Fwd::VideoNDISourceNode m_node;
    int32_t m_ndiSource = 0;
    std::string m_sourceName;
    std::string m_sourceAddress;
};

} // namespace Tessarine::FwdFX
