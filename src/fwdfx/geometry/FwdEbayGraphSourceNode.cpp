/*
 * Holds the weights, labels and recording of a facial-analysis source on the document side. The
 * constructor binds one property to each element of four member arrays, and each apply copies
 * those arrays whole into the run-time node, together with the playback recording. Recording is a
 * toggle: the action either finishes the running file or asks for a path and opens a new one. This
 * class owns the file while the run-time node writes to it, so stopping has to reach the node
 * before the file is closed.
 */
#include "fwdfx/geometry/FwdEbayGraphSourceNode.h"

#include "core/system/FileStream.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/resources/SensorRecordingResources.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Source = Fwd::EbayGraphSourceNode;
using SourceRow = FwdEbayGraphSourceNode::Row;
// The stored number is one less than the booth shown: 3 is "Booth 4". The sum over the booths is
// stored as 5, and 4 is not offered.
constexpr FXBase::PropertyChoice kBooths[] = {
        {0, "Booth 1"}, {1, "Booth 2"}, {2, "Booth 3"}, {3, "Booth 4"}, {5, "All (Summed)"}};

struct NamedLabel {
    const char* m_name;
    const char* m_label;
};

// An entry's position is its index in the weight and label arrays, so reordering moves values to
// other expressions. "Attention" has to stay last, because the constructor finds it by index. The
// second column is the default label; it may be empty, and two entries share "Brow Raise".
const NamedLabel kExpressions[Source::kExpressionCount] = {
        {"Smile", "Smile"},
        {"Inner Eye Brow Raise", "Brow Raise"},
        {"Brow Raise", "Brow Raise"},
        {"Brow Furrow", "Brow Furrow"},
        {"Nose Wrinkler", "Nose Wrinkle"},
        {"Upper Lip Raiser", "Upper Lip Raise"},
        {"Lip Corner Depressor", ""},
        {"Chin Raiser", ""},
        {"Lip Pucker", "Lip Pucker"},
        {"Lip Press", "Lip Press"},
        {"Lip Suck", "Lip Suck"},
        {"Mouth Open", "Mouth Open"},
        {"Smirk", "Smirk"},
        {"Eye Closure", "Eye Close"},
        {"Attention", ""},
};

// Indexed like the emotion arrays, with "Engagement" last for the constructor's test. Each name
// doubles as its default label.
const char* const kEmotions[Source::kEmotionCount] = {"Joy",      "Fear",     "Disgust", "Sadness",   "Anger",
                                                      "Surprise", "Contempt", "Valence", "Engagement"};

// The null entry ends the list.
const char* const kEbayRecordingTypes[] = {FwdFacialDataRecordingResource::kTypeId, nullptr};

} // namespace

const SourceRow FwdEbayGraphSourceNode::kRows[] = {
        Row{GeometryNames::kAttributes, "Booth", "0"}.Copies(&Source::m_booth).NumberedChoices(kBooths),
        Row{GeometryNames::kAttributes, "Use Emotion Data", "0"}
                .Copies(&Source::m_useEmotionData)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
        Row{GeometryNames::kAttributes, "Recorded Data", "0"}
                .Keeps(&EbayGraphSourceValues::m_recordedData)
                .Accepts(kEbayRecordingTypes),
        Row::Of(GeometryNames::kAttributes, Fwd::kEbayGraphSourceNodeParameters, &Source::m_smoothingAmount),
};

FwdEbayGraphSourceNode::FwdEbayGraphSourceNode()
{
    // The weights and labels are one property per entry of the lists above,
    // whose labels often repeat their names: they stay built in loops.
    for (int32_t i = 0; i < Source::kExpressionCount; ++i) {
        // Of the 15 expressions, index 14 starts with weight 0 and the others with 1.
        const bool attention = i == Source::kExpressionCount - 1;
        // The property is given the address of the array element, so the arrays must stay members
        // that never move or resize.
        AddFloatProperty("Expression Weights", kExpressions[i].m_name, attention ? "0" : "1",
                         &m_expressionWeights[size_t(i)]);
    }
    for (int32_t i = 0; i < Source::kExpressionCount; ++i)
        AddStringProperty("Expression Labels", kExpressions[i].m_name, kExpressions[i].m_label,
                          &m_expressionLabels[size_t(i)]);
    for (int32_t i = 0; i < Source::kEmotionCount; ++i) {
        const bool engagement = i == Source::kEmotionCount - 1;
        AddFloatProperty("Emotion Weights", kEmotions[i], engagement ? "0" : "1", &m_emotionWeights[size_t(i)]);
    }
    for (int32_t i = 0; i < Source::kEmotionCount; ++i)
        AddStringProperty("Emotion Labels", kEmotions[i], kEmotions[i], &m_emotionLabels[size_t(i)]);
}

FwdEbayGraphSourceNode::~FwdEbayGraphSourceNode()
{
    // A recording still running is finished as the action finishes it:
    // the count is written at the start and the file closed.
    StopRecording();
}

void FwdEbayGraphSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Source& node = FXBase::ApplyTargetOf<Source>(target, m_node);
    node.m_expressionWeights = m_expressionWeights;
    node.m_expressionLabels = m_expressionLabels;
    node.m_emotionWeights = m_emotionWeights;
    node.m_emotionLabels = m_emotionLabels;
    // With no resource chosen, or one of another type, the cast gives null and the node's playback
    // recording is cleared.
    auto* recording = dynamic_cast<FwdFacialDataRecordingResource*>(m_recordedData);
    node.m_playbackRecording = recording ? recording->GetRecording() : nullptr;
}

void FwdEbayGraphSourceNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    FXBase::NodeAction action;
    action.m_name = kRecordAction;
    actions.push_back(action);
}

void FwdEbayGraphSourceNode::RunAction(const std::string& name, void* ownerWindow)
{
    if (name != kRecordAction) return;
    if (IsRecording()) {
        StopRecording();
        return;
    }
    std::string path;
    // A cancelled dialog leaves without touching any recording state.
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "Record Facial Data Files (*.frecord)", "Record Facial Data",
                                            ".frecord", path))
        return;
    StartRecording(path);
}

bool FwdEbayGraphSourceNode::StartRecording(const std::string& path)
{
    // A recording already running is finished first, so its file is complete before another is
    // opened.
    StopRecording();
    auto file = std::make_unique<Core::FileStream>();
    if (!file->Create(path, true, false)) return false;
    // The member is set once the file exists. After a failed Create it stays null and
    // IsRecording() answers false.
    m_recordingFile = std::move(file);
    // The node gets a plain pointer; ownership stays here until StopRecording().
    m_node.StartRecording(m_recordingFile.get());
    return true;
}

void FwdEbayGraphSourceNode::StopRecording()
{
    // Makes the call harmless when nothing is recording, as in the destructor or before a first
    // start.
    if (!m_recordingFile) return;
    // The node finishes first, while the file is still open, since the count at the start is
    // written at this point.
    m_node.StopRecording();
    m_recordingFile->Close();
    m_recordingFile.reset();
}

} // namespace Tessarine::FwdFX
