#include "fwdfx/postfx/FwdCaptureFrameProcessNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/Scene.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";

} // namespace

FwdCaptureFrameProcessNode::FwdCaptureFrameProcessNode() : FwdBasePostProcessNode("Capture Image File", false, false)
{
    BindSceneNode(&m_node);
    AddStringProperty(kAttributes, "Filename", "screenshot_", &m_fileName);
    AddStringProperty(kAttributes, "Directory", "", &m_directory);
    AddFloatProperty(kAttributes, "Capture Enabled", "1", &m_captureEnabled);
    AddFloatProperty(kAttributes, "Capture Rate", "1", &m_captureRate);
    AddIntProperty(kAttributes, "Generate Incremental Filenames", "0", &m_incrementalNames);
    AddIntProperty(kAttributes, "Overwrite File", "0", &m_overwriteFile);
    AddIntProperty(kAttributes, "Write Alpha Channel", "1", &m_writeAlpha);
}

FwdCaptureFrameProcessNode::~FwdCaptureFrameProcessNode()
{
    BindSceneNode(nullptr);
}

std::string FwdCaptureFrameProcessNode::GetCaptureFolder() const
{
    if (!m_directory.empty()) return m_directory;
    // Without a folder the name would start at the disk's root.
    const FXBase::Layer* layer = GetLayer();
    const FXBase::Scene* scene = layer ? layer->GetScene() : nullptr;
    const FXBase::Document* document = scene && scene->GetDocument() ? scene->GetDocument()
                                                                      : FXBase::Document::GetCurrentDocument();
    std::string folder = FXBase::GetDocumentFolder(document);
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

void FwdCaptureFrameProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::CaptureFramePostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Capture Enabled", 0, &node.m_captureEnabled);
    BindEnvelope(kAttributes, "Capture Rate", 0, &node.m_captureRate);
    node.m_folder = GetCaptureFolder();
    node.m_prefix = m_fileName;
    node.m_autoNumber = m_incrementalNames != 0;
    node.m_overwrite = m_overwriteFile != 0;
    node.m_writeAlpha = m_writeAlpha != 0;
    node.m_changed = true;
}

bool FwdCaptureFrameProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Generate Incremental Filenames", R::WIDGET_CHECKBOX, {}, {}},
            {"Overwrite File", R::WIDGET_CHECKBOX, {}, {}},
            {"Write Alpha Channel", R::WIDGET_CHECKBOX, {}, {}},
    };
    return AnswerFromTable(request, kAnswers) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
