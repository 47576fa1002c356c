#pragma once
// The shape the value-modifier node types share: a run-time modifier node
// of class Runtime embedded as a member, properties registered from a
// table in order ("Current Value" first), animated floats bound to the
// run-time node's envelopes and options copied into its fields on every
// push, the latest output shown in "Current Value" every frame, and the
// table's answers (drop-downs, checkboxes, the preview curve's widget).

#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/PropertyRow.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tessarine::FwdFX {

inline constexpr const char* kModifierAttributes = "Attributes";

// 0 "No", 1 "Yes": the list of the modifiers' on/off properties.
extern const FXBase::PropertyChoice kModifierNoYes[2];
// 0 "Use Deltas (Continuous/Looping)", 1 "Locked To Timecode".
extern const FXBase::PropertyChoice kModifierTimeModes[2];

// The preview curve of the generator modifiers, as the editor draws it:
// the values mapped into [0, 1] over a range of whole units (at least 2)
// centred on the values' middle; the search for the extremes starts from
// [low, high]. The range goes into the request's minimum and maximum.
void AnswerPreviewCurve(FXBase::PropertyRequest& request, const std::vector<float>& values, float low, float high);

// One property of a modifier node type, in registration order. A row with
// an envelope is an animated float bound to it; a row with a field is an
// integer option copied into it; a text row is a string the node type
// keeps; any other row is an integer that only the editor reads.
template <class Runtime> struct ModifierRow {
    const char* m_group;
    const char* m_name;
    const char* m_defaultText;
    Scenegraph::Envelope Runtime::*m_envelope = nullptr;
    int32_t Runtime::*m_field = nullptr;
    int32_t m_widgetKind = FXBase::PropertyRequest::WIDGET_NONE;
    const FXBase::PropertyChoice* m_choices = nullptr;
    size_t m_numChoices = 0;
    bool m_animatable = true; // false: answered so (the operation and the lists)
    bool m_text = false;      // a string kept in the node type (TextOf)
};

// The value modifiers' family base, written by hand: its rows (editor-only
// integers, "Current Value" first, the preview curve) are its own shape, not
// property rows; a declared type reaches it through ModifierTypeOf below.
template <class Runtime> class FwdModifierNode : public FwdBaseModifier {
public:
    using Row = ModifierRow<Runtime>;
    using Request = FXBase::PropertyRequest;

    ~FwdModifierNode() override { BindSceneNode(nullptr); }

    const char* GetTypeName() const override { return m_typeName; }
    Runtime& GetModifierNode() { return m_runtime; }

    // The base push first where the type asks for it; then the options
    // into the fields and the envelopes bound, of the given run-time node
    // when it is of the type's class, else of the embedded one.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        if (m_baseStep) FwdBaseModifier::ApplyProperties(target);
        Runtime* node = dynamic_cast<Runtime*>(FXBase::SceneNodeOf(target));
        if (!node) node = &m_runtime;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            if (row.m_field) node->*row.m_field = m_ints[i];
            if (row.m_envelope) BindEnvelope(row.m_group, row.m_name, 0, &(node->*row.m_envelope));
        }
    }

    void Update(FXBase::UpdateContext& context) override
    {
        FwdBaseModifier::Update(context);
        if constexpr (requires(Runtime& r) { r.m_value; }) ShowCurrentValue(m_runtime.m_value);
    }

    bool DescribeProperty(Request& request) override
    {
        if (request.m_property) {
            if (request.m_code == Request::REQUEST_SAMPLES) return AnswerPreview(request);
            for (const Row& row : m_rows) {
                if (!FXBase::PropertyChoices::IsFor(request, row.m_name)) continue;
                if (request.m_property->GetParentGroup() != FindGroup(row.m_group)) continue;
                if (AnswerRow(row, request)) return true;
                break;
            }
        }
        return FwdBaseModifier::DescribeProperty(request);
    }

protected:
    // displayName: the node's name and GetTypeName's answer; baseStep: the
    // push starts with the base's (properties evaluated at time 0);
    // currentValue: "Current Value" leads the properties.
    FwdModifierNode(const char* displayName, std::vector<Row> rows, bool baseStep, bool currentValue = true)
        : FwdBaseModifier(displayName), m_typeName(displayName), m_rows(std::move(rows)), m_baseStep(baseStep),
          m_floats(m_rows.size(), 0.0f), m_ints(m_rows.size(), 0), m_texts(m_rows.size())
    {
        BindSceneNode(&m_runtime);
        if (currentValue) AddCurrentValueProperty();
        // The rows' members are private here and only their properties
        // write them: they hold the properties' words between frames.
        const auto keep = FXBase::PropertyNumber::KeepMemberOf;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            if (row.m_text)
                AddStringProperty(row.m_group, row.m_name, row.m_defaultText, &m_texts[i]);
            else if (row.m_envelope)
                keep(AddFloatProperty(row.m_group, row.m_name, row.m_defaultText, &m_floats[i]));
            else if (row.m_field)
                keep(AddIntProperty(row.m_group, row.m_name, row.m_defaultText, &m_ints[i]));
            else
                AddPlainIntProperty(row.m_group, row.m_name);
        }
        SetName(displayName);
    }

    // The preview-curve request; types without a curve answer nothing.
    virtual bool AnswerPreview(Request& /*request*/) { return false; }

    // The preview of the generator types: the run-time node's curve over
    // the request's time range (1000 points after a lead-in of 200) into
    // the preview array, answered through AnswerPreviewCurve with the
    // search for the extremes starting from [-reach, reach], or from the
    // first value when reach is negative.
    bool AnswerSampledPreview(Request& request, float reach)
    {
        request.m_samples.clear();
        m_preview.clear();
        m_runtime.SampleCurve(m_preview, float(request.m_sampleStart), float(request.m_sampleEnd), 1000, 200);
        if (m_preview.empty()) return true;
        const float low = reach < 0.0f ? m_preview.front() : -reach;
        const float high = reach < 0.0f ? m_preview.front() : reach;
        AnswerPreviewCurve(request, m_preview, low, high);
        return true;
    }

    // The value of a float row as last evaluated; 0 for an unknown name.
    float FloatOf(const char* name) const
    {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].m_envelope && std::string_view(m_rows[i].m_name) == name) return m_floats[i];
        return 0.0f;
    }

    // The value of a text row; empty for an unknown name.
    const std::string& TextOf(const char* name) const
    {
        static const std::string kNone;
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].m_text && std::string_view(m_rows[i].m_name) == name) return m_texts[i];
        return kNone;
    }

    static Row Text(const char* name, const char* defaultText)
    {
        Row row{kModifierAttributes, name, defaultText};
        row.m_text = true;
        return row;
    }
    static Row Animated(const char* name, const char* defaultText, Scenegraph::Envelope Runtime::*envelope,
                        const char* group = kModifierAttributes)
    {
        return {group, name, defaultText, envelope};
    }
    static Row DropDown(const char* name, const char* defaultText, int32_t Runtime::*field,
                        const FXBase::PropertyChoice* choices, size_t count, bool animatable = false,
                        const char* group = kModifierAttributes)
    {
        return {group, name, defaultText, nullptr, field, Request::WIDGET_DROPDOWN, choices, count, animatable};
    }
    static Row Checkbox(const char* name, const char* defaultText, int32_t Runtime::*field,
                        const char* group = kModifierAttributes)
    {
        return {group, name, defaultText, nullptr, field, Request::WIDGET_CHECKBOX, kModifierNoYes, 2};
    }
    static Row Option(const char* name, const char* defaultText, int32_t Runtime::*field)
    {
        return {kModifierAttributes, name, defaultText, nullptr, field};
    }
    static Row Operation()
    {
        return DropDown("Operation", "0", &Runtime::m_operation, FXBase::PropertyChoices::kOperations, 4);
    }
    // "Modifier Values": no field; the editor's preview curve.
    static Row PreviewCurve()
    {
        return {kModifierAttributes, "Modifier Values", "0", nullptr, nullptr, Request::WIDGET_MODIFIER_GRAPH};
    }

    Runtime m_runtime;
    std::vector<float> m_preview; // the latest preview curve

private:
    static bool AnswerRow(const Row& row, Request& request)
    {
        switch (request.m_code) {
        case Request::REQUEST_LIST_ENTRIES:
            if (!row.m_choices) return false;
            FXBase::PropertyChoices::Append(request, row.m_choices, row.m_numChoices);
            return true;
        case Request::REQUEST_WIDGET_KIND:
            if (row.m_widgetKind == Request::WIDGET_NONE) return false;
            request.m_widgetKind = row.m_widgetKind;
            return true;
        case Request::REQUEST_ANIMATABLE:
            if (row.m_animatable) return false;
            request.m_animatable = false;
            return true;
        default: return false;
        }
    }

    const char* m_typeName;
    std::vector<Row> m_rows;
    bool m_baseStep;
    std::vector<float> m_floats; // members of the float rows, by row
    std::vector<int32_t> m_ints; // members of the option rows, by row
    std::vector<std::string> m_texts; // members of the text rows, by row
};

// A declaration's rows (scenegraph/PropertyRow.h) as the value modifiers'
// rows: an envelope row is animated, a text row a text, a checkbox answers
// "No"/"Yes", a row with choices is a drop-down (not animatable: the types
// whose drop-downs animate are classes of their own), a row with a widget
// and nothing behind it an integer only the editor reads (the preview
// curve), any other field row an option.
template <class Runtime, size_t K>
std::vector<ModifierRow<Runtime>> ModifierRowsOf(const Scenegraph::PropertyRow<Runtime> (&declared)[K])
{
    using Request = FXBase::PropertyRequest;
    std::vector<ModifierRow<Runtime>> rows;
    for (const Scenegraph::PropertyRow<Runtime>& d : declared) {
        ModifierRow<Runtime> row{d.m_group, d.m_name, d.m_defaultText, d.m_envelope, d.m_field};
        if (d.m_kind == Scenegraph::kRowText) {
            row.m_text = true;
        } else if (d.m_widget == Request::WIDGET_CHECKBOX) {
            row.m_widgetKind = Request::WIDGET_CHECKBOX;
            row.m_choices = kModifierNoYes;
            row.m_numChoices = std::size(kModifierNoYes);
        } else if (d.m_choices) {
            row.m_widgetKind = Request::WIDGET_DROPDOWN;
            row.m_choices = d.m_choices;
            row.m_numChoices = d.m_numChoices;
            row.m_animatable = false;
        } else {
            row.m_widgetKind = d.m_widget;
        }
        rows.push_back(row);
    }
    return rows;
}

// The value modifiers' layer for the types declared beside their run-time
// class (DeclaredNodeType): the rows are the declaration's, the type's name
// its catalogue row's unless it gives one (kTypeName); the declaration says
// whether the push starts with the base's (kBaseStep, default no) and
// whether "Current Value" leads (kCurrentValue, default yes).
template <class Self, class Runtime, class...>
class ModifierTypeOf : public FwdModifierNode<Runtime> {
public:
    ModifierTypeOf() : FwdModifierNode<Runtime>(TypeName(), Rows(), BaseStep(), CurrentValue()) {}

private:
    static const char* TypeName()
    {
        if constexpr (requires { Self::kTypeName; }) return Self::kTypeName;
        else return Self::kIdentity.m_name;
    }
    static std::vector<ModifierRow<Runtime>> Rows()
    {
        if constexpr (requires { Self::kRows; }) return ModifierRowsOf(Self::kRows);
        else return {};
    }
    static constexpr bool BaseStep()
    {
        if constexpr (requires { Self::kBaseStep; }) return Self::kBaseStep;
        else return false;
    }
    static constexpr bool CurrentValue()
    {
        if constexpr (requires { Self::kCurrentValue; }) return Self::kCurrentValue;
        else return true;
    }
};

} // namespace Tessarine::FwdFX
