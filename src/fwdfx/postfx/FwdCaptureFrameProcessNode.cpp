/*
 * Sets up the properties of the image capture and works out where its files go. Plain switches and
 * the capture envelopes travel through the rows, but the two texts are members of this object and
 * reach the run-time node only in ApplyProperties. That step asks GetCaptureFolder for the folder,
 * so the fallback to the document's folder is worked out afresh on each apply.
 */
#include "fwdfx/postfx/FwdCaptureFrameProcessNode.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/Scene.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using CaptureFrameR = FXBase::PropertyRequest;

constexpr const char* kCaptureFrameAttributes = "Attributes";

} // namespace

FwdCaptureFrameProcessNode::FwdCaptureFrameProcessNode() : FwdBasePostProcessNode("Capture Image File", false, false)
{
    BindSceneNode(&m_node);
    // The two texts stay off the rows, which keep no text in a member.
    AddStringProperty(kCaptureFrameAttributes, "Filename", "screenshot_", &m_fileName);
    AddStringProperty(kCaptureFrameAttributes, "Directory", "", &m_directory);
    using N = Fwd::CaptureFramePostProcessNode;
    using Row = FXBase::PropertyRow<N>;
    static const Row kRows[] = {
            Row::Of(kCaptureFrameAttributes, Fwd::kCaptureFramePostProcessNodeParameters, &N::m_captureEnabled),
            Row::Of(kCaptureFrameAttributes, Fwd::kCaptureFramePostProcessNodeParameters, &N::m_captureRate)
                    .Default("1"),
            Row{kCaptureFrameAttributes, "Generate Incremental Filenames", "0"}
                    .Copies(&N::m_autoNumber)
                    .Widget(CaptureFrameR::WIDGET_CHECKBOX),
            Row{kCaptureFrameAttributes, "Overwrite File", "0"}
                    .Copies(&N::m_overwrite)
                    .Widget(CaptureFrameR::WIDGET_CHECKBOX),
            Row{kCaptureFrameAttributes, "Write Alpha Channel", "1"}
                    .Copies(&N::m_writeAlpha)
                    .Widget(CaptureFrameR::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdCaptureFrameProcessNode::~FwdCaptureFrameProcessNode()
{
    BindSceneNode(nullptr);
}

std::string FwdCaptureFrameProcessNode::GetCaptureFolder() const
{
    // A folder given by the user is returned as it stands; the trimming below touches only the
    // document's folder.
    if (!m_directory.empty()) return m_directory;
    // Without a folder the name would start at the disk's root.
    const FXBase::Layer* layer = GetLayer();
    const FXBase::Scene* scene = layer ? layer->GetScene() : nullptr;
    // A missing layer, scene or scene document all lead to the current document.
    const FXBase::Document* document = scene && scene->GetDocument() ? scene->GetDocument()
                                                                      : FXBase::Document::GetCurrentDocument();
    // Trailing separators are dropped, but one character is always left: "/shots//" becomes
    // "/shots", while "/" stays "/". An empty folder skips the loop and is returned empty.
    std::string folder = FXBase::GetDocumentFolder(document);
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

void FwdCaptureFrameProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::CaptureFramePostProcessNode& node = OwnTarget(target, m_node);
    node.m_folder = GetCaptureFolder();
    node.m_prefix = m_fileName;
    // Raised on every apply, even when neither text differs, and only after the folder and prefix
    // are in place.
    node.m_changed = true;
}

} // namespace Tessarine::FwdFX
