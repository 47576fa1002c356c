// The property system: number, string and resource properties, their text
// forms, keyframe evaluation into bound members, modifiers, description
// requests, copies, and the PRP / GRP / PropertyManager elements written and
// read back through the element-tree readers.

#include "FXBaseTestSupport.h"
#include "support/LogCapture.h"

#include "core/math/Keyframe.h"
#include "core/system/NodeMemory.h"
#include "core/system/Envelope.h"
#include "core/system/Stream.h"
#include "core/system/XmlDocument.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/DummyResource.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/property/CurvePoints.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyManager.h"
#include "fxbase/property/PropertyModifier.h"
#include "fxbase/property/TypedProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <cstdint>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::FXBase;
using Tessarine::Core::Keyframe;
using Tessarine::Core::KeyframeKey;

namespace {

// The XML texts in the tests below spell this id out again, so a change here has to be made there
// too.
constexpr const char* kOffsetModifierClassId = "0FF5E7A1-0000-4000-8000-00000000C0DE";

// Adds its "Offset" setting to every channel it takes.
class OffsetModifier : public PropertyModifier {
public:
    OffsetModifier() { AddFloatProperty("Settings", "Offset", "1", &m_offset); }
    // Reads m_offset only after the base class has run with the context, and builds the result
    // from the incoming value, not from what the base returns. The order matters because the
    // member is bound to a setting that may be animated.
    float Modify(UpdateContext& context, float value) override
    {
        PropertyModifier::Modify(context, value);
        return value + m_offset;
    }
    float m_offset = 0.0f;
};

// Answers a factory's questions about a single modifier class. Index 0 is the one entry; another
// index or a request that is not listed gets 0. Strings and objects travel as addresses inside the
// integer, so the strings have to be constants that outlive the call.
intptr_t ModifierCallback(int32_t request, int32_t index)
{
    if (index != 0) return 0;
    switch (request) {
    case Factory::REQUEST_CLASSID: return reinterpret_cast<intptr_t>(kOffsetModifierClassId);
    case Factory::REQUEST_NAME: return reinterpret_cast<intptr_t>("Offset");
    case Factory::REQUEST_DESCRIPTION:
    case Factory::REQUEST_GROUP: return reinterpret_cast<intptr_t>("");
    case Factory::REQUEST_CREATE_OTHER: {
        auto* modifier = new OffsetModifier();
        PropertyModifierDescriptor descriptor;
        descriptor.m_classId = kOffsetModifierClassId;
        descriptor.m_name = "Offset";
        // The descriptor is set by hand because the class id in it is what identifies the modifier
        // when a document is saved.
        modifier->SetDescriptor(descriptor);
        // The conversion to the base comes before the cast to an integer: whoever casts the number
        // back to a PropertyModifier pointer then gets the address of that base, whatever the
        // layout of the derived class.
        return reinterpret_cast<intptr_t>(static_cast<PropertyModifier*>(modifier));
    }
    default: return 0;
    }
}

// A node type with bound members of every kind; it counts the changes it
// hears of and can describe one property as a button.
class Box : public Effect {
public:
    // The number of items in a default text decides the number of channels, so it has to match the
    // size of the bound member: three for m_position, four for m_tint, one for the scalars.
    Box()
    {
        AddFloatProperty("Transform", "Position", "0,0,0", m_position);
        AddFloatProperty("Attributes", "Opacity", "1", &m_opacity);
        AddIntProperty("Attributes", "Count", "3", &m_count);
        AddStringProperty("Attributes", "Text", "", &m_text);
        AddResourceProperty("Attributes", "Image", "0", &m_image);
        AddIntProperty("Attributes", "Press", "0", &m_press);
        AddSubGroupFloatProperty("Attributes", "Colour", "Tint", "1,1,1,1", m_tint);
        // "Old" is an older name of the group and "Alpha" one of Opacity. The streaming reader
        // follows them, the tree reader does not follow the group's.
        AddGroupAlias("Attributes", "Old");
        AddPropertyAlias("Attributes", "Opacity", "Alpha");
    }
    bool DescribeProperty(PropertyRequest& request) override
    {
        // The property pointer is tested before its name is read, since a request may carry none.
        // Everything but the widget kind of "Press" goes on to the base class.
        if (request.m_code == PropertyRequest::REQUEST_WIDGET_KIND && request.m_property &&
            request.m_property->GetName() == "Press") {
            request.m_widgetKind = PropertyRequest::WIDGET_BUTTON;
            return true;
        }
        return Effect::DescribeProperty(request);
    }
    int OnPropertyChanged(Property* property) override
    {
        // Names are logged in the order of the notices, so a test can check both that a change was
        // reported and that one was not.
        m_changed.push_back(property->GetName());
        return Effect::OnPropertyChanged(property);
    }
    // The cast is unchecked, so this is for names registered with a float or an integer. Tint sits
    // in a sub-group, and the tests fetch it through FindSubGroup.
    PropertyNumber* Number(const char* group, const char* name)
    {
        return static_cast<PropertyNumber*>(FindProperty(group, name));
    }
    // Marks every bound number property's member as written by it alone,
    // and those added later too.
    void KeepMembers()
    {
        // Remembered for AddLate, because a property added later is not in the list collected
        // here.
        m_keep = true;
        std::vector<Property*> properties;
        CollectProperties(properties);
        // The kind is tested before the cast, which holds for number properties alone. Unbound
        // ones have no member to keep.
        for (Property* property : properties)
            if (property->GetPropertyType() == Property::KIND_NUMBER && property->GetBoundField())
                static_cast<PropertyNumber*>(property)->KeepMember();
    }
    // Binds a property to a float outside the box, which has to stay alive for as long as the box
    // is evaluated. Its default of 2.5 reaches the float at an evaluation.
    void AddLate(float& late)
    {
        PropertyNumber* added = AddFloatProperty("Attributes", "Late", "2.5", &late);
        if (m_keep) PropertyNumber::KeepMemberOf(added);
    }

    float m_position[3] = {};
    float m_opacity = 0.0f;
    int m_count = 0;
    std::string m_text;
    // Starts out as a non-null address used for comparison, so that a null written by an
    // evaluation can be told from a member nobody touched.
    Resource* m_image = reinterpret_cast<Resource*>(this); // anything but null
    int m_press = 0;
    float m_tint[4] = {};
    std::vector<std::string> m_changed;
    bool m_keep = false;
};

class PropertyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_factories = new FactoryManager();
        auto* factory = new Factory();
        // The modifier class is registered before the document is created, so that loading and the
        // tests can create modifiers from the start.
        factory->RegisterPropertyModifiers(&ModifierCallback);
        m_factories->AddFactory(factory);
        m_document = std::make_unique<Document>(); // the current document
        m_document->Initialise();
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp: the document first, the factories last. The
        // current-document pointer is cleared so that the next test begins without one.
        m_document.reset();
        Document::SetCurrentDocument(nullptr);
        m_factories->Release();
    }

    static std::string SaveText(PropertyManager& manager)
    {
        auto* stream = new Tessarine::Core::MemStream();
        SaveContext context(stream);
        EXPECT_TRUE(manager.Save(&context));
        // The text is copied out while the context is still alive, and by its length, since the
        // stream's bytes need not end in a zero.
        return std::string(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));
    }
    // Reads the manager element of the text into the manager.
    static bool LoadText(PropertyManager& manager, const std::string& text)
    {
        // Text that cannot be parsed gives no context and counts as a failed load. The context
        // lives until Load has returned.
        std::unique_ptr<LoadContext> context = FXBaseTest::RootElementContext(text);
        return context && manager.Load(context.get());
    }
    // Sorts after each key, so callers may give the times in any order. The values go straight
    // into the key's array, so there must not be more of them than a key holds. The default
    // interpolation, 3, is the one the linear tracks below use.
    static void AddKey(Keyframe& track, int32_t time, std::vector<float> values, int32_t interpolation = 3)
    {
        KeyframeKey* key = track.CreateKey();
        key->SetTime(time);
        key->m_interpolation = interpolation;
        for (size_t c = 0; c < values.size(); ++c) key->m_values[c] = values[c];
        track.AddKey(key, false);
        track.SortKeys();
    }

    FactoryManager* m_factories = nullptr;
    std::unique_ptr<Document> m_document;
};

TEST_F(PropertyTest, NumberDefaultsGiveChannelsAndSliderRanges)
{
    struct Case {
        const char* name;
        bool isInt;
        const char* text;
        int32_t channels;
        float minimum;
        float maximum;
        const char* asText;
    };
    // The slider range follows from the name and the first value. "Speed" with 25 gives 0 to 25;
    // with -3 it gives -4 to 4, the minimum one below the value. Particular names have ranges of
    // their own, matched on more than their first word: "Scale X" gives 0 to 5 but "Scale Factor"
    // 0 to 1, and "rotation bank" gives minus pi to pi but "Rotation Speed" 0 to 1. Integers cut
    // toward zero, so -2.7 becomes -2, and ",4,,5," has two channels because empty items are
    // skipped.
    const Case cases[] = {
        {"Position", false, "1,2,3", 3, -10.0f, 10.0f, "1.000000,2.000000,3.000000"},
        {"Speed", false, "25", 1, 0.0f, 25.0f, "25.000000"},
        {"Speed", false, "-3", 1, -4.0f, 4.0f, "-3.000000"},
        {"Speed", false, "-0.000001", 1, -0.000001f - 1.0f, 1.0f, "-0.000001"},
        {"Scale X", false, "1", 1, 0.0f, 5.0f, "1.000000"},
        {"Scale Factor", false, "1", 1, 0.0f, 1.0f, "1.000000"},
        {"rotation bank", false, "0", 1, -3.1415927f, 3.1415927f, "0.000000"},
        {"Rotation Speed", false, "0.5", 1, 0.0f, 1.0f, "0.500000"},
        {"Count", true, "3", 1, 0.0f, 20.0f, "3"},
        {"Count", true, "2.7,-2.7", 2, 0.0f, 20.0f, "2,-2"},
        {"Gaps", false, ",4,,5,", 2, 0.0f, 4.0f, "4.000000,5.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        PropertyNumber number;
        ASSERT_TRUE(c.isInt ? number.CreateInt(c.name, c.text, nullptr) : number.CreateFloat(c.name, c.text, nullptr));
        EXPECT_EQ(number.GetNumChannels(), c.channels);
        EXPECT_FLOAT_EQ(number.GetMinValue(), c.minimum);
        EXPECT_FLOAT_EQ(number.GetMaxValue(), c.maximum);
        EXPECT_EQ(number.GetValueText(), c.asText);
        // The default is kept as it was written: "2.7,-2.7" stays so although the values read
        // "2,-2".
        EXPECT_EQ(number.GetDefaultText(), c.text);
    }
}

TEST_F(PropertyTest, NumberTextIsBoundedAndNeverReachesPastTheChannels)
{
    TessTest::LogCapture log(true);
    PropertyNumber empty;
    // An empty text holds no number, so there is nothing to make a channel from and creation
    // fails.
    EXPECT_FALSE(empty.CreateFloat("Nothing", "", nullptr));
    EXPECT_EQ(empty.GetNumChannels(), 0);
    EXPECT_TRUE(log.Contains("num channels is zero"));

    // A document can hold any number of values: at most 64 become channels.
    std::string many = "0";
    // Builds 70 values, 0 to 69. Channel 63 is the last one kept and holds 63; the other six are
    // left out.
    for (int i = 1; i < 70; ++i) many += "," + std::to_string(i);
    PropertyNumber wide;
    EXPECT_TRUE(wide.CreateFloat("Wide", many, nullptr));
    EXPECT_EQ(wide.GetNumChannels(), 64);
    EXPECT_FLOAT_EQ(wide.GetChannelValue(63), 63.0f);
    // A second creation is refused even though the first succeeded, so a property cannot change
    // its channel count this way.
    EXPECT_FALSE(wide.CreateFloat("Wide", "1", nullptr)) << "channels are created once";
    EXPECT_TRUE(log.Contains("property already created"));

    // Out-of-range channels are logged and ignored.
    log.Clear();
    PropertyNumber one;
    one.CreateFloat("One", "1", nullptr);
    one.SetChannelValue(5.0f, 1);
    one.SetChannelValue(5.0f, -1);
    one.SetChannelValueInt(5, 7);
    EXPECT_EQ(one.GetChannelValue(3), 0.0f);
    EXPECT_EQ(one.GetNumChannels(), 1);
    // Three refused writes, to channels 1, -1 and 7, and one refused read of channel 3. None of
    // them adds a channel.
    EXPECT_EQ(log.Count(2), 4u);
    EXPECT_TRUE(log.Contains("channel out of bounds"));
    EXPECT_TRUE(log.Contains("index out of bounds"));

    // Text grows the channels, skips empty items and never removes any.
    one.FromString("4,,5");
    EXPECT_EQ(one.GetValueText(), "4.000000,5.000000");
    // One value against two channels replaces the first and leaves the 5 where it is.
    one.FromString("9");
    EXPECT_EQ(one.GetValueText(), "9.000000,5.000000");
}

TEST_F(PropertyTest, RarelySetSettingsBelongToTheirPropertyAlone)
{
    // Each setting that few properties have is kept apart from the
    // property until it differs from its default: a write of the default
    // takes no memory, a write of another value is the property's own (the
    // defaults that the others read stay as they were), and it is saved,
    // copied and read back.
    struct Case {
        const char* name;
        std::function<void(Property&)> writeDefault;
        std::function<void(Property&)> write;
        std::function<bool(const Property&)> holds;
        std::function<bool(const Property&)> isDefault;
        const char* saved; // text the saved element holds, or null
        bool readBack;     // the tree reader reads it back
    };
    // Each row pairs a write of the defaults with a write of other values and the two matching
    // checks. The modifiers row reads through std::as_const in its default write, because the
    // const overload is the one that must answer without allocating. Only that row is marked as
    // read back by the tree reader; the others with a saved text are checked in the text alone.
    const std::vector<Case> cases = {
        {"edit height", [](Property& p) { p.SetEditHeight(100); }, [](Property& p) { p.SetEditHeight(40); },
         [](const Property& p) { return p.GetEditHeight() == 40; },
         [](const Property& p) { return p.GetEditHeight() == 100; }, nullptr, false},
        {"DMX channel", [](Property& p) { p.SetArtnetLocation(-1); }, [](Property& p) { p.SetArtnetLocation(12); },
         [](const Property& p) { return p.GetArtnetLocation() == 12; },
         [](const Property& p) { return p.GetArtnetLocation() == -1; }, "artnetLocation=\"12\"", false},
        {"user range", [](Property& p) { p.SetUserMinMax(-1000.0f, -1000.0f); },
         [](Property& p) {
             p.SetUseUserMinMax(true);
             p.SetUserMinMax(-2.0f, 4.0f);
         },
         [](const Property& p) { return p.GetUserMin() == -2.0f && p.GetUserMax() == 4.0f; },
         [](const Property& p) { return p.GetUserMin() == -1000.0f && p.GetUserMax() == -1000.0f; },
         "<UserMinMax min=\"-2.000000\" max=\"4.000000\"/>", false},
        {"exposure",
         [](Property& p) {
             p.SetExposedName("");
             p.SetExposedGroupName("");
             p.SetUniqueId("");
             p.SetSortKey(0);
             p.SetDmxOffset(-1);
             p.SetDmx16(0);
         },
         [](Property& p) {
             p.SetExported(true);
             p.SetExposedName("Shown");
             p.SetExposedGroupName("Panel");
             p.SetUniqueId("id-1");
             p.SetSortKey(3);
             p.SetDmxOffset(5);
             p.SetDmx16(1);
         },
         [](const Property& p) {
             return p.GetExposedName() == "Shown" && p.GetExposedGroupName() == "Panel" && p.GetUniqueId() == "id-1" &&
                    p.GetSortKey() == 3 && p.GetDmxOffset() == 5 && p.GetDmx16() == 1;
         },
         [](const Property& p) {
             return p.GetExposedName().empty() && p.GetExposedGroupName().empty() && p.GetUniqueId().empty() &&
                    p.GetSortKey() == 0 && p.GetDmxOffset() == -1 && p.GetDmx16() == 0;
         },
         "isExported=\"1\" name=\"Shown\" groupName=\"Panel\" uniqueId=\"id-1\" artnetLocation=\"-1\" "
         "sortKey=\"3\" dmxOffset=\"5\" dmx16=\"1\"", false},
        {"older names", [](Property& p) { EXPECT_FALSE(p.HasAlias("Older")); },
         [](Property& p) { p.AddAlias("Older"); }, [](const Property& p) { return p.HasAlias("Older"); },
         [](const Property& p) { return !p.HasAlias("Older"); }, nullptr, false},
        {"modifiers", [](Property& p) { EXPECT_EQ(std::as_const(p).GetModifiers().GetNumModifiers(), 0); },
         [this](Property& p) { p.GetModifiers().AddModifier(m_factories->CreatePropertyModifier(kOffsetModifierClassId)); },
         [](const Property& p) { return p.GetNumModifiers() == 1 && p.GetModifiers().GetNumModifiers() == 1; },
         [](const Property& p) { return p.GetNumModifiers() == 0 && p.GetModifiers().GetNumModifiers() == 0; },
         "<PropertyModifier classId=\"0FF5E7A1-0000-4000-8000-00000000C0DE\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each row, so that a setting written by one row cannot satisfy the checks
        // of the next.
        Box box;
        PropertyNumber* written = box.Number("Attributes", "Opacity");
        PropertyNumber* other = box.Number("Attributes", "Count");
        // Taken after the box is complete, so a difference later can come from the default writes
        // alone.
        const size_t before = Tessarine::Core::NodeMemory::GetLiveBytes();
        c.writeDefault(*written);
        EXPECT_EQ(Tessarine::Core::NodeMemory::GetLiveBytes(), before) << "a default written or read takes no memory";
        EXPECT_TRUE(c.isDefault(*written));
        c.write(*written);
        EXPECT_TRUE(c.holds(*written));
        // Unset settings read common defaults. If a write went into those instead of into the
        // property's own copy, the neighbour would show the new value.
        EXPECT_TRUE(c.isDefault(*other)) << "another property still reads the defaults";
        // A property created after the write would also pick up a default that had been changed by
        // mistake.
        PropertyNumber fresh;
        fresh.CreateFloat("Fresh", "0", nullptr);
        EXPECT_TRUE(c.isDefault(fresh));
        if (c.saved) {
            const std::string text = SaveText(box);
            EXPECT_NE(text.find(c.saved), std::string::npos) << text;
            Box copy;
            ASSERT_TRUE(LoadText(copy, text));
            if (c.readBack) {
                // For rows not marked as read back, the load must still succeed and leave the
                // other property at its defaults.
                EXPECT_TRUE(c.holds(*copy.Number("Attributes", "Opacity")));
            }
            EXPECT_TRUE(c.isDefault(*copy.Number("Attributes", "Count")));
        }
        // A whole copy carries everything but the older names.
        PropertyNumber target;
        // The target starts without any of the settings, so what the check finds on it was brought
        // by CopyTo.
        target.CreateFloat("Target", "0", nullptr);
        written->CopyTo(&target);
        if (std::string(c.name) != "older names") {
            EXPECT_TRUE(c.holds(target));
        }
        EXPECT_TRUE(c.isDefault(*other));
    }
}

TEST_F(PropertyTest, ChannelValuesHoldInsideAndBeyondTheProperty)
{
    // Up to four values live inside the property, more beside it: every
    // count keeps its values through text, growth, shrinking and copies.
    for (const int count : {1, 3, 4, 5, 9, 64}) {
        SCOPED_TRACE(count);
        std::string text;
        // For a count of 3 this gives "1.5,2.5,3.5". The halves make a value that was cut to an
        // integer stand out.
        for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(i + 1) + ".5";
        PropertyNumber number;
        ASSERT_TRUE(number.CreateFloat("Values", text, nullptr));
        ASSERT_EQ(number.GetNumChannels(), count);
        for (int i = 0; i < count; ++i) EXPECT_FLOAT_EQ(number.GetChannelValue(i), float(i + 1) + 0.5f);
        // From 3 to 6 and from 4 to 7 the values have to move out of the property while keeping
        // their order. 64 grows to 67: the bound on values read from text does not apply to a
        // direct resize.
        number.ResizeChannels(count + 3);
        ASSERT_EQ(number.GetNumChannels(), count + 3);
        for (int i = 0; i < count; ++i) EXPECT_FLOAT_EQ(number.GetChannelValue(i), float(i + 1) + 0.5f);
        for (int i = count; i < count + 3; ++i) EXPECT_EQ(number.GetChannelValue(i), 0.0f) << "new channels are 0";
        // The clone is compared through its text, which covers all channels, the new zeros
        // included.
        Property* clone = number.Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetValueText(), number.GetValueText());
        clone->Release();
        // Shrinking to one channel and growing back must not uncover old values: with a count of
        // 3, "1.5,2.5,3.5" comes back as 1.5, 0, 0.
        number.ResizeChannels(1);
        number.ResizeChannels(count);
        EXPECT_FLOAT_EQ(number.GetChannelValue(0), 1.5f);
        for (int i = 1; i < count; ++i) EXPECT_EQ(number.GetChannelValue(i), 0.0f) << "dropped channels come back as 0";
    }
}

TEST_F(PropertyTest, EvaluationWritesBoundMembersThroughTracksAndModifiers)
{
    Box box;
    PropertyNumber* count = box.Number("Attributes", "Count");
    // The member is an integer, so 2.7 arrives as 2 and, further down, -2.7 as -2.
    count->FromString("2.7");
    box.EvaluateProperties(0.0f, 0.0f);
    EXPECT_EQ(box.m_count, 2);
    count->FromString("-2.7");
    count->Evaluate(0.0f, false);
    EXPECT_EQ(box.m_count, 2) << "without apply nothing is written";
    count->Evaluate(0.0f, true);
    EXPECT_EQ(box.m_count, -2);

    // A linear track from 0 at time 0 to 10 at time 100 (hundredths).
    PropertyNumber* opacity = box.Number("Attributes", "Opacity");
    ASSERT_TRUE(opacity->CreateKeyframes(false));
    // Keys 0 and 10 at times 0 and 100 make the value a tenth of the time: 50 gives 5.
    AddKey(*opacity->GetKeyframe(), 0, {0.0f});
    AddKey(*opacity->GetKeyframe(), 100, {10.0f});
    for (float t : {0.0f, 50.0f, 100.0f}) {
        box.EvaluateProperties(t, 0.0f);
        EXPECT_FLOAT_EQ(box.m_opacity, t / 10.0f) << "time " << t;
    }
    // A held value wins until the hold is released.
    opacity->SetChannelValue(3.0f, 0);
    // The value is set first and then held. At time 20 the track alone would give 2, so the 3
    // shows that the hold wins, and the 2 after the release shows that the track was not altered.
    opacity->HoldCurrentValues();
    box.EvaluateProperties(20.0f, 0.0f);
    EXPECT_FLOAT_EQ(box.m_opacity, 3.0f);
    box.ReleaseHolds();
    box.EvaluateProperties(20.0f, 0.0f);
    EXPECT_FLOAT_EQ(box.m_opacity, 2.0f);

    // Channels added by text after the track was made keep their values:
    // the track only fills the channels it has.
    PropertyNumber position;
    position.CreateFloat("Position", "0,0,0", nullptr);
    position.CreateKeyframes(false);
    AddKey(*position.GetKeyframe(), 0, {1.0f, 2.0f, 3.0f});
    // Grows the property to five channels while the track stays at three. Evaluation fills the
    // first three from the key and must leave 7 and 8 alone.
    position.FromString("0,0,0,7,8");
    ASSERT_EQ(position.GetNumChannels(), 5);
    ASSERT_EQ(position.GetKeyframe()->GetNumChannels(), 3u);
    position.Evaluate(0.0f, false);
    EXPECT_EQ(position.GetValueText(), "1.000000,2.000000,3.000000,7.000000,8.000000");

    // A wide colour animates only the values a key holds.
    PropertyNumber wide;
    wide.CreateFloat("Wide", "0,0,0,0,0,0", nullptr);
    // Six channels, yet the track gets four, which is as many values as a key has here.
    ASSERT_TRUE(wide.CreateKeyframes(false));
    EXPECT_EQ(wide.GetKeyframe()->GetNumChannels(), 4u);
}

// What the box's properties write into its members, compared bit for bit.
struct Members {
    float position[3];
    float opacity;
    int count;
    int press;
    float tint[4];
    float late;
    // Comparing bytes treats nan as equal to itself and tells 0 from -0, which == on floats would
    // not. It relies on the struct having no padding: the fields are all four bytes wide, and one
    // of another size could bring in bytes with no defined value.
    bool operator==(const Members& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
    // The late float is passed in because it lives outside the box.
    static Members Of(const Box& box, float late)
    {
        Members m{};
        std::copy(box.m_position, box.m_position + 3, m.position);
        m.opacity = box.m_opacity;
        m.count = box.m_count;
        m.press = box.m_press;
        std::copy(box.m_tint, box.m_tint + 4, m.tint);
        m.late = late;
        return m;
    }
};

// Every kind of change to what the box's properties write, in turn: the
// box, the one it copies from, the member of the property added on the way
// and the factories of the modifiers.
struct ChangeStep {
    const char* what;
    // Applies the change to the object whose address it captured; it takes no arguments, so the
    // order in the list is the one thing a test controls.
    std::function<void()> change;
};

// The steps capture this object's address, so it has to stay at one place in memory for as long as
// they are used. The references likewise bind it to boxes and a float that outlive it.
struct EveryKindOfChange {
    Box& box;
    Box& other;
    float& late;
    FactoryManager* factories;
    // A function pointer carries no default arguments, so the steps pass the interpolation
    // explicitly.
    void (*addKey)(Keyframe& track, int32_t time, std::vector<float> values, int32_t interpolation);
    // Set by the step that adds a modifier and read by the one that removes it, so those two have
    // to run in that order.
    PropertyModifier* modifier = nullptr;
    std::vector<ChangeStep> Steps();
};

// The steps build on each other: channels dropped, tracks added and modifiers attached stay in
// force until a later step undoes them. The tests check the final values, Count 6 and the late
// float 2.5, so a reordering has to keep those in mind.
std::vector<ChangeStep> EveryKindOfChange::Steps()
{
    return {
        {"nothing yet", [] {}},
        {"text", [this] { box.Number("Attributes", "Count")->FromString("5.5"); }},
        {"the same text again", [this] { box.Number("Attributes", "Count")->FromString("5.5"); }},
        {"a value shown", [this] { box.Number("Attributes", "Opacity")->ShowValue(0.123456789f); }},
        {"a sub-group's values in text", [this] {
             box.FindGroup("Attributes")->FindSubGroup("Colour")->FindProperty("Tint")->FromString("0.1,0.2,0.3,0.4");
         }},
        {"one channel of several", [this] { box.Number("Transform", "Position")->FromString("4"); }},
        {"channel value", [this] { box.Number("Attributes", "Opacity")->SetChannelValue(0.75f, 0); }},
        {"integer channel value", [this] { box.Number("Attributes", "Press")->SetChannelValueInt(4, 0); }},
        {"typed text", [this] { box.Number("Transform", "Position")->FromDisplayText("1,2,3", false); }},
        {"value at a time", [this] {
             // The array lives for the length of this step. Its four values match Tint's four
             // channels.
             const float tint[4] = {0.5f, 0.25f, 0.125f, 1.0f};
             static_cast<PropertyNumber*>(box.FindGroup("Attributes")->FindSubGroup("Colour")->FindProperty("Tint"))->SetValuesAtTime(0, tint, false, 3, false);
         }},
        {"copy", [this] { other.Number("Attributes", "Opacity")->CopyTo(box.Number("Attributes", "Opacity")); }},
        {"fewer channels", [this] { box.Number("Transform", "Position")->ResizeChannels(2); }},
        {"nan and its default", [this] {
             // With nan as its value the property writes the number of its default text, so
             // changing that text alone changes the result although no channel value was touched.
             box.Number("Attributes", "Count")->FromString("nan");
             box.Number("Attributes", "Count")->SetDefaultText("9");
         }},
        {"a track", [this] {
             PropertyNumber* count = box.Number("Attributes", "Count");
             // On failure this leaves the lambda alone, not the test, so the steps after it still
             // run.
             ASSERT_TRUE(count->CreateKeyframes(false));
             // The value equals the time, 0 to 100, so the two times the tests evaluate must give
             // 25 and 75. A result remembered from the first would be noticed at the second.
             addKey(*count->GetKeyframe(), 0, {0.0f}, 3);
             addKey(*count->GetKeyframe(), 100, {100.0f}, 3);
         }},
        {"a hold", [this] { box.Number("Attributes", "Count")->HoldCurrentValues(); }},
        {"the track taken away", [this] {
             // Without a track the property falls back to its own value, and 6 is also what the
             // tests expect at the end.
             box.Number("Attributes", "Count")->SetKeyframe(nullptr);
             box.Number("Attributes", "Count")->FromString("6");
         }},
        {"a modifier", [this] {
             modifier = factories->CreatePropertyModifier(kOffsetModifierClassId);
             ASSERT_NE(modifier, nullptr);
             box.Number("Attributes", "Opacity")->GetModifiers().AddModifier(modifier);
         }},
        {"the modifier removed", [this] {
             // Deletes the object the stored pointer refers to, so no step after this one may use
             // that pointer.
             box.Number("Attributes", "Opacity")->GetModifiers().RemoveAndDeleteModifier(modifier);
         }},
        {"every modifier deleted", [this] {
             PropertyModifierManager& modifiers = box.Number("Attributes", "Press")->GetModifiers();
             // Adds and deletes within one step, so the evaluation that follows must see neither
             // the modifier nor a remnant of it.
             modifiers.AddModifier(factories->CreatePropertyModifier(kOffsetModifierClassId));
             modifiers.DeleteAllModifiers();
         }},
        {"a property added", [this] { box.AddLate(late); }},
        {"a property removed", [this] {
             PropertyNumber* press = box.Number("Attributes", "Press");
             // Nothing writes m_press from here on. The comparisons still hold, because every way
             // of evaluating leaves that member as it was.
             ASSERT_TRUE(press->GetParentGroup()->RemoveAndReleaseProperty(press));
         }},
    };
}

// A group writes the properties that cannot change between evaluations
// from words it keeps. Whatever changes what a property writes (its values,
// channels, default, track, hold, modifiers, the group's own list) must
// reach the next evaluation, and members written behind their properties
// are still written back every evaluation: after each change the group's
// evaluation writes what evaluating each property on its own writes.
TEST_F(PropertyTest, GroupEvaluationWritesWhatEachPropertyWritesAfterEveryChange)
{
    Box box;
    Box other;
    other.Number("Attributes", "Opacity")->FromString("0.25");
    float late = 0.0f;
    // The order follows the struct's fields. The pointer to AddKey is passed because the helper
    // belongs to the fixture and is out of the struct's reach.
    EveryKindOfChange changes{box, other, late, m_factories, &AddKey};
    const std::vector<ChangeStep> steps = changes.Steps();
    // Overwrites the bound numbers with -7 before each way of evaluating, so that a member one of
    // them skips shows up as a difference instead of keeping a correct value from the run before.
    const auto scribble = [&] {
        // What code might have written behind the properties.
        std::fill(box.m_position, box.m_position + 3, -7.0f);
        box.m_opacity = -7.0f;
        box.m_count = -7;
        box.m_press = -7;
        std::fill(box.m_tint, box.m_tint + 4, -7.0f);
        late = -7.0f;
    };
    const auto members = [&] { return Members::Of(box, late); };
    for (const ChangeStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Two times for each change: a track that was wrongly treated as constant would repeat the
        // value of 25 at 75.
        for (float time : {25.0f, 75.0f}) {
            scribble();
            box.EvaluateProperties(time, 0.0f);
            const Members grouped = members();
            // Each group on its own plans its own evaluation.
            scribble();
            for (const char* group : {"Transform", "Attributes"}) box.FindGroup(group)->EvaluateProperties(time, 0.0f);
            const Members byGroup = members();
            scribble();
            std::vector<Property*> properties;
            // Collected anew each time, because the steps add and remove properties; a list kept
            // from before would hold a released one.
            box.CollectProperties(properties);
            // This is the reference: each property evaluates itself, without any plan, and the two
            // grouped results are compared with it.
            for (Property* property : properties) property->Evaluate(time, true);
            EXPECT_TRUE(byGroup == members()) << "time " << time << ": by group";
            EXPECT_TRUE(grouped == members()) << "time " << time << ": count " << grouped.count << " against "
                                              << members().count << ", opacity " << grouped.opacity << " against "
                                              << members().opacity;
        }
    }
    // Left by the step that took the track away, and the late float below by the step that added
    // its property.
    EXPECT_EQ(box.m_count, 6);
    EXPECT_FLOAT_EQ(late, 2.5f);
}

// Members that only their properties write hold their words between
// evaluations, and the plans write them only when the words are new: after
// each kind of change a box evaluated through its plan, one evaluated group
// by group and one whose properties each evaluate themselves hold the same
// members.
TEST_F(PropertyTest, KeptMembersHoldWhatEachPropertyWritesAfterEveryChange)
{
    Box other;
    other.Number("Attributes", "Opacity")->FromString("0.25");
    // Three boxes that receive the same changes and differ in nothing but the way they are
    // evaluated.
    Box planned, byGroup, byProperty;
    float late[3] = {};
    std::vector<EveryKindOfChange> changes;
    changes.reserve(3); // the steps hold their change's address
    for (Box* box : {&planned, &byGroup, &byProperty}) {
        box->KeepMembers();
        // The index is read before the element is added, so the three boxes get the floats 0, 1
        // and 2.
        changes.push_back({*box, other, late[changes.size()], m_factories, &AddKey});
    }
    std::vector<std::vector<ChangeStep>> steps;
    for (EveryKindOfChange& change : changes) steps.push_back(change.Steps());
    for (size_t s = 0; s < steps[0].size(); ++s) {
        SCOPED_TRACE(steps[0][s].what);
        // The change reaches all three boxes before any is evaluated, so they are compared in the
        // same state.
        for (const std::vector<ChangeStep>& each : steps) each[s].change();
        // Nothing is scribbled over the members here. A kept member promises that its property is
        // its sole writer, so a word written behind it need not be put back.
        for (float time : {25.0f, 75.0f}) {
            planned.EvaluateProperties(time, 0.0f);
            for (const char* group : {"Transform", "Attributes"}) byGroup.FindGroup(group)->EvaluateProperties(time, 0.0f);
            std::vector<Property*> properties;
            byProperty.CollectProperties(properties);
            for (Property* property : properties) property->Evaluate(time, true);
            const Members expected = Members::Of(byProperty, late[2]);
            EXPECT_TRUE(Members::Of(planned, late[0]) == expected)
                << "time " << time << ": count " << planned.m_count << " against " << byProperty.m_count
                << ", opacity " << planned.m_opacity << " against " << byProperty.m_opacity;
            EXPECT_TRUE(Members::Of(byGroup, late[1]) == expected) << "time " << time << ": by group";
        }
    }
    EXPECT_EQ(planned.m_count, 6);
    EXPECT_FLOAT_EQ(late[0], 2.5f);
}

// A property whose evaluation changes other settings cuts the planned
// evaluation short: every property after it evaluates itself, so a setting
// it changed further on is written in the same evaluation, while one before
// it takes its new value at the next, whether members are set back every
// evaluation or hold their words.
TEST_F(PropertyTest, APropertyThatChangesSettingsCutsThePlannedEvaluationShort)
{
    struct Changing : FXBaseTest::FakeProperty {
        using FakeProperty::FakeProperty;
        void Evaluate(float time, bool apply) override
        {
            FakeProperty::Evaluate(time, apply);
            // Takes the function out and leaves null in its place before calling it, so the change
            // runs once even though the property is evaluated again later.
            if (m_change) std::exchange(m_change, nullptr)();
        }
        std::function<void()> m_change;
    };
    // Members set back every evaluation, and members that hold their words.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept members" : "members set back");
        Box box;
        if (keep) box.KeepMembers();
        auto* changing = new Changing("Changing");
        // Lands behind Press and Opacity in the group's own list, while Tint belongs to a
        // sub-group that is evaluated after it. That position decides the expectations below.
        ASSERT_TRUE(box.AddProperty("Attributes", changing));
        // Evaluates once without a change, so the evaluation under test starts with a plan that
        // already exists.
        box.EvaluateProperties(0.0f, 0.0f);
        changing->m_change = [&] {
            box.Number("Attributes", "Press")->FromString("9");
            box.Number("Attributes", "Opacity")->FromString("0.5");
            static_cast<PropertyNumber*>(box.FindGroup("Attributes")->FindSubGroup("Colour")->FindProperty("Tint"))
                    ->FromString("0.25,0.5,0.75,1");
        };
        box.EvaluateProperties(0.0f, 0.0f);
        // Press and Opacity had been written before the change and show their old 0 and 1. Tint
        // comes later and shows the new values at once.
        EXPECT_EQ(box.m_press, 0);
        EXPECT_EQ(box.m_opacity, 1.0f);
        EXPECT_EQ(std::vector<float>(box.m_tint, box.m_tint + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
        box.EvaluateProperties(0.0f, 0.0f);
        EXPECT_EQ(box.m_press, 9);
        EXPECT_EQ(box.m_opacity, 0.5f);
        // One evaluation per EvaluateProperties call: cutting the plan short neither skips the
        // property nor runs it twice.
        EXPECT_EQ(changing->m_evaluations, 3);
    }
}

// An integer property takes any number a document, a track or a modifier
// gives it: values beyond the int range are clamped to it and nan gives the
// property's default, with one record naming the property and its node.
TEST_F(PropertyTest, IntegerChannelsClampNumbersOutsideTheIntRange)
{
    // The texts are parsed as floats, so a number near the limits may round before it is compared.
    // The flag says whether a record is expected: exact values at the edge pass silently, those
    // beyond it are reported.
    struct Case {
        const char* text;
        int expected;
        bool reported;
    } cases[] = {
        {"-7.9", -7, false},
        {"2147483520", 2147483520, false}, // the largest float below 2^31
        {"-2147483648", INT32_MIN, false},
        {"2147483647", INT32_MAX, true}, // rounds to 2^31 as a float
        {"2147483648", INT32_MAX, true},
        {"1e30", INT32_MAX, true},
        {"-1e30", INT32_MIN, true},
        {"inf", INT32_MAX, true},
        {"-inf", INT32_MIN, true},
        {"nan", 3, true}, // the default text's "3"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TessTest::LogCapture log(true);
        Box box;
        // The record names the node as well as the property, so the box needs a name the check can
        // look for.
        box.SetName("Emitter");
        PropertyNumber* count = box.Number("Attributes", "Count");
        count->FromString(c.text);
        box.EvaluateProperties(0.0f, 0.0f);
        EXPECT_EQ(box.m_count, c.expected);
        // The clamped number, not the text that was given, is what the saved and the displayed
        // forms show: "1e30" becomes "2147483647".
        EXPECT_EQ(count->GetValueText(), std::to_string(c.expected)) << "the text saved";
        char display[64];
        ASSERT_TRUE(count->ToDisplayText(display, sizeof display, false));
        EXPECT_EQ(std::string(display), std::to_string(c.expected));
        EXPECT_EQ(log.Contains("property \"Count\" of node \"Emitter\""), c.reported);
        // Evaluates at another time with the value unchanged, which must not produce a second
        // record.
        box.EvaluateProperties(1.0f, 0.0f);
        EXPECT_EQ(log.Records().size(), c.reported ? 1u : 0u) << "one record a property, not one a frame";
    }

    // A track's value and a modifier's result pass the same clamp.
    Box animated;
    PropertyNumber* count = animated.Number("Attributes", "Count");
    ASSERT_TRUE(count->CreateKeyframes(false));
    AddKey(*count->GetKeyframe(), 0, {0.0f});
    AddKey(*count->GetKeyframe(), 100, {1e20f});
    animated.EvaluateProperties(100.0f, 0.0f);
    EXPECT_EQ(animated.m_count, INT32_MAX);
    // Back at time 0 the member is 0 again, so the clamp acts on the result and leaves the track
    // as it was.
    animated.EvaluateProperties(0.0f, 0.0f);
    EXPECT_EQ(animated.m_count, 0);

    // Without a number in the default text, nan gives 0.
    PropertyNumber loose;
    // The fallback would be the default text's number, but that text is nan itself.
    loose.CreateInt("Loose", "nan", nullptr);
    EXPECT_EQ(loose.GetValueText(), "0");
}

// An integer property under smooth keys takes the curve's value truncated
// toward zero, as it takes a value from text: between the TCB keys 0, 3, 0, -3
// and 0 the curve passes 2.67 and -2.67, which write 2 and -2 (rounding would
// give 3 and -3, the floor -3 for the second).
TEST_F(PropertyTest, AnIntegerPropertyUnderSmoothKeysWritesTheCurveTruncatedTowardZero)
{
    Box box;
    PropertyNumber* count = box.Number("Attributes", "Count");
    ASSERT_TRUE(count->CreateKeyframes(false));
    const float values[] = {0.0f, 3.0f, 0.0f, -3.0f, 0.0f};
    // Puts the keys at 0, 100, 200, 300 and 400, so the peaks of 3 and -3 fall on times 100 and
    // 300.
    for (int k = 0; k < 5; ++k) AddKey(*count->GetKeyframe(), 100 * k, {values[k]}, Tessarine::Core::kKeyframeTCB);
    // The first four times lie between keys, on either side of each peak; the last two are the
    // peaks, where the curve has a whole value and truncation changes nothing.
    const struct {
        float time;
        int32_t member;
    } rows[] = {{75.0f, 2}, {125.0f, 2}, {275.0f, -2}, {325.0f, -2}, {100.0f, 3}, {300.0f, -3}};
    for (const auto& row : rows) {
        box.EvaluateProperties(row.time, 0.0f);
        // The channel keeps the untruncated value of the curve, which allows it to be compared
        // with the integer that reached the member.
        const float curve = count->GetChannelValue(0);
        // Confirms that the curve lies between 2.5 and 3 in size. Outside that band rounding and
        // truncating would agree, and the row would prove nothing.
        if (row.member == 2 || row.member == -2) {
            EXPECT_GT(std::fabs(curve), 2.5f) << "time " << row.time << ": the curve is " << curve;
            EXPECT_LT(std::fabs(curve), 3.0f) << "time " << row.time << ": the curve is " << curve;
        }
        EXPECT_EQ(box.m_count, row.member) << "time " << row.time << ": the curve is " << curve;
    }
}

// A bound property writes into its node's member array, which holds the
// channels of the default text: text, typed input or a copy never grow it
// past that, and evaluation never writes past it.
TEST_F(PropertyTest, BoundMembersNeverTakeMoreChannelsThanTheyHold)
{
    // Ends up as "1.5,2,3" and so on to 10: ten values for properties that hold one.
    std::string ten = "1.5";
    for (int i = 2; i <= 10; ++i) ten += "," + std::to_string(i);
    struct Case {
        const char* group;
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"Attributes", "Opacity", "1.5,3,7", "1.500000"},
        {"Attributes", "Opacity", ten, "1.500000"},
        {"Attributes", "Count", ten, "1"},
        {"Transform", "Position", "1,2,3,4", "1.000000,2.000000,3.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        TessTest::LogCapture log(true);
        Box box;
        // Gives m_text, declared behind the opacity and the count in the box, a known content. A
        // write running past those members could damage it, which the check after the evaluation
        // would show.
        box.FindProperty("Attributes", "Text")->FromString("the member after the numbers");
        PropertyNumber* number = box.Number(c.group, c.name);
        const int32_t channels = number->GetNumChannels();
        number->FromString(c.text);
        EXPECT_EQ(number->GetNumChannels(), channels);
        EXPECT_EQ(number->GetValueText(), c.kept);
        EXPECT_TRUE(log.Contains("extra values dropped"));
        // Ten values for one channel drop nine, yet there is a single record for the text.
        EXPECT_EQ(log.Count(2), 1u) << "one record per text";
        // Typed input takes another path to the channels and is held to the same limit.
        number->FromDisplayText(c.text.c_str(), false);
        EXPECT_EQ(number->GetNumChannels(), channels) << "typed input";
        box.EvaluateProperties(0.0f, 0.0f);
        EXPECT_EQ(box.m_text, "the member after the numbers");
    }

    // Channels given directly are kept, but only the member's are written.
    Box box;
    // The count directly follows the opacity in the box, so a second float written through the
    // opacity's binding would replace the 42.
    box.m_count = 42;
    PropertyNumber* opacity = box.Number("Attributes", "Opacity");
    // A direct resize is not limited to the member. The property then holds 0.25, 0.5, 0.75 and 1,
    // of which the first alone may be written.
    opacity->ResizeChannels(4);
    for (int32_t c = 0; c < 4; ++c) opacity->SetChannelValue(0.25f * float(c + 1), c);
    opacity->Evaluate(0.0f, true);
    EXPECT_FLOAT_EQ(box.m_opacity, 0.25f);
    EXPECT_EQ(box.m_count, 42);

    // A wide value copied onto a bound property keeps to the member; an
    // unbound property takes it whole.
    PropertyNumber wide;
    wide.CreateFloat("Opacity", "0.5,9,9,9,9", nullptr);
    Box other;
    other.m_count = 42;
    // The source has five values and the bound target one, so the copy takes 0.5 and leaves out
    // the rest.
    ASSERT_TRUE(wide.CopyValueTo(&other, other.FindProperty("Attributes", "Opacity"), true));
    EXPECT_EQ(other.Number("Attributes", "Opacity")->GetNumChannels(), 1);
    other.Number("Attributes", "Opacity")->Evaluate(0.0f, true);
    EXPECT_FLOAT_EQ(other.m_opacity, 0.5f);
    EXPECT_EQ(other.m_count, 42);
    PropertyNumber loose;
    loose.CreateFloat("Loose", "0", nullptr);
    loose.FromString("1.5,3,7");
    EXPECT_EQ(loose.GetNumChannels(), 3);
}

TEST_F(PropertyTest, ModifiersChangeOnlyTheirChannelsOnTheWayToTheMember)
{
    Box box;
    PropertyNumber* position = box.Number("Transform", "Position");
    position->FromString("1,2,3");
    PropertyModifier* modifier = m_factories->CreatePropertyModifier(kOffsetModifierClassId);
    ASSERT_NE(modifier, nullptr);
    // The mask has one bit per channel, and 5 is binary 101. With the default offset of 1, the
    // values 1, 2, 3 reach the member as 2, 2, 4.
    modifier->SetChannelMask(5); // channels 0 and 2
    position->GetModifiers().AddModifier(modifier);
    box.EvaluateProperties(0.0f, 0.0f);
    EXPECT_EQ(std::vector<float>(box.m_position, box.m_position + 3), (std::vector<float>{2.0f, 2.0f, 4.0f}));
    EXPECT_EQ(position->GetValueText(), "1.000000,2.000000,3.000000") << "the property keeps its own values";

    // The modifier's own settings may be animated; it evaluates them at the
    // property's time.
    PropertyNumber* offset = static_cast<PropertyNumber*>(modifier->FindProperty("Settings", "Offset"));
    offset->CreateKeyframes(false);
    AddKey(*offset->GetKeyframe(), 0, {0.0f});
    AddKey(*offset->GetKeyframe(), 100, {100.0f});
    // At time 50 the offset is 50, so channel 0 becomes 1 + 50 = 51, while channel 1 is not in the
    // mask and stays 2.
    box.EvaluateProperties(50.0f, 0.0f);
    EXPECT_FLOAT_EQ(box.m_position[0], 51.0f);
    EXPECT_FLOAT_EQ(box.m_position[1], 2.0f);

    // Two modifiers apply in list order; moving the last before the first.
    PropertyModifier* second = m_factories->CreatePropertyModifier(kOffsetModifierClassId);
    position->GetModifiers().AddModifier(second);
    // With true the second modifier is placed in front of the first. It must still report the same
    // manager as its owner after the move.
    EXPECT_TRUE(position->GetModifiers().MoveModifier(second, modifier, true));
    EXPECT_EQ(position->GetModifiers().GetModifier(0), second);
    EXPECT_EQ(second->GetOwnerManager(), &position->GetModifiers());
    // The mask is 32 bits wide, so channel 40 has no bit. Shifting a 32-bit one that far would be
    // undefined in C++, hence the need to ignore it.
    modifier->ToggleChannel(40); // outside the mask: ignored
    EXPECT_EQ(modifier->GetChannelMask(), 5u);
}

TEST_F(PropertyTest, ElementsRoundTripThroughTheTreeReader)
{
    Box box;
    box.Number("Transform", "Position")->FromString("1.5,-2,3");
    box.Number("Attributes", "Count")->FromString("7");
    box.FindProperty("Attributes", "Text")->FromString("Say \"hi\" & <b>");
    // Packs a sub-resource id of 2 into the upper bits above a resource id of 5, giving 131077.
    // The round trip has to keep the whole number.
    box.FindProperty("Attributes", "Image")->FromString(std::to_string((2 << 16) | 5));
    PropertyNumber* opacity = box.Number("Attributes", "Opacity");
    opacity->CreateKeyframes(false);
    opacity->GetKeyframe()->SetPreBehaviour(2);
    AddKey(*opacity->GetKeyframe(), 0, {0.25f});
    // Gives the second key another interpolation than the first, so that a reader using one for
    // the whole track would be noticed.
    AddKey(*opacity->GetKeyframe(), 150, {0.75f}, 4);
    opacity->SetLocked(true);
    opacity->SetUseUserMinMax(true);
    opacity->SetUserMinMax(-2.0f, 4.0f);
    opacity->SetArtnetLocation(12);
    PropertyModifier* modifier = m_factories->CreatePropertyModifier(kOffsetModifierClassId);
    modifier->SetChannelMask(5);
    static_cast<OffsetModifier*>(modifier)->FindProperty("Settings", "Offset")->FromString("0.5");
    opacity->GetModifiers().AddModifier(modifier);
    box.FindGroup("Attributes")->SetExpanded(false);

    const std::string text = SaveText(box);
    EXPECT_NE(text.find("\t<PropertyManager>"), std::string::npos);
    EXPECT_NE(text.find("\t\t<GRP name=\"Attributes\" expand=\"0\">"), std::string::npos);
    // A double quote is saved as the byte A2, while the ampersand and the angle bracket use the
    // usual entities. In the literal the escape ends before the h, as h is no hex digit; a letter
    // from a to f there would become part of it.
    EXPECT_NE(text.find("value=\"Say \xA2hi\xA2 &amp; &lt;b&gt;\""), std::string::npos) << text;
    EXPECT_NE(text.find("<PropertyModifier classId=\"0FF5E7A1-0000-4000-8000-00000000C0DE\" expanded=\"0\" "
                        "channels=\"5\">"),
              std::string::npos);
    EXPECT_NE(text.find("<ExposedParameterSettings isExported=\"0\""), std::string::npos)
        << "a DMX channel is written even without a unique id";
    EXPECT_NE(text.find("<UserMinMax min=\"-2.000000\" max=\"4.000000\"/>"), std::string::npos);

    // The copy starts from the defaults, so the values found on it came from the text.
    Box copy;
    ASSERT_TRUE(LoadText(copy, text));
    for (const char* name : {"Count", "Image"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(copy.FindProperty("Attributes", name)->GetValueText(),
                  box.FindProperty("Attributes", name)->GetValueText());
    }
    EXPECT_EQ(copy.Number("Transform", "Position")->GetValueText(), "1.500000,-2.000000,3.000000");
    EXPECT_FLOAT_EQ(copy.m_opacity, 0.75f) << "at time 0: the first key, 0.25, plus the modifier's 0.5";
    EXPECT_FALSE(copy.FindGroup("Attributes")->GetExpanded());
    EXPECT_TRUE(copy.Number("Attributes", "Opacity")->GetLocked());
    const Keyframe* track = copy.Number("Attributes", "Opacity")->GetKeyframe();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetPreBehaviour(), 2);
    ASSERT_EQ(track->GetNumKeys(), 2u);
    EXPECT_EQ(track->GetKey(1)->GetTime(), 150);
    EXPECT_EQ(track->GetKey(1)->m_interpolation, 4);
    EXPECT_FLOAT_EQ(track->GetKey(1)->m_values[0], 0.75f);
    const PropertyModifierManager& modifiers = copy.Number("Attributes", "Opacity")->GetModifiers();
    ASSERT_EQ(modifiers.GetNumModifiers(), 1);
    EXPECT_EQ(modifiers.GetModifier(0)->GetChannelMask(), 5u);
    EXPECT_FLOAT_EQ(static_cast<OffsetModifier*>(modifiers.GetModifier(0))->m_offset, 0.5f) << "prepared";
    // The tree reader leaves the stored form of a quote as it is.
    EXPECT_EQ(copy.FindProperty("Attributes", "Text")->GetValueText(), "Say \xA2hi\xA2 & <b>");
    // Each loaded property was evaluated into its member and reported.
    EXPECT_EQ(copy.m_count, 7);
    // Looks for the name anywhere in the list, as the order of the notices is not what this test
    // is about.
    EXPECT_NE(std::find(copy.m_changed.begin(), copy.m_changed.end(), "Count"), copy.m_changed.end());

    // A modifier saved with every channel reads back with every channel.
    modifier->SetChannelMask(0xFFFFFFFFu);
    const std::string all = SaveText(box);
    EXPECT_NE(all.find("channels=\"-1\""), std::string::npos);
    Box again;
    ASSERT_TRUE(LoadText(again, all));
    EXPECT_EQ(again.Number("Attributes", "Opacity")->GetModifiers().GetModifier(0)->GetChannelMask(), 0xFFFFFFFFu);
}

TEST_F(PropertyTest, TreeReaderSkipsWhatItDoesNotKnowAndRefusesBrokenProperties)
{
    TessTest::LogCapture log(true);
    Box box;
    box.AddGroupAlias("Attributes", "Old");
    // Three groups give Count the values 9, 8 and 5, so the result tells which was read. The other
    // properties carry the broken parts: a track with nothing but its pre behaviour, a saved
    // resource id of 0, and a modifier without its channels.
    const std::string text = "<PropertyManager>"
                             "<GRP name=\"Old\" expand=\"1\"><PRP name=\"Count\" value=\"9\"/></GRP>"
                             "<GRP name=\"Unknown\" expand=\"1\"><PRP name=\"Count\" value=\"8\"/></GRP>"
                             "<GRP name=\"Attributes\" expand=\"1\">"
                             "<PRP name=\"Count\" value=\"5\"/>"
                             "<PRP name=\"Vanished\" value=\"1\"/>"
                             "<PRP name=\"Opacity\" value=\"0.5\"><Keyframe pre=\"1\"/></PRP>"
                             "<PRP name=\"Image\" value=\"0\"/>"
                             "<PRP name=\"Press\" value=\"1\"><PropertyModifierManager>"
                             "<PropertyModifier classId=\"0FF5E7A1-0000-4000-8000-00000000C0DE\" expanded=\"0\"/>"
                             "</PropertyModifierManager></PRP>"
                             "</GRP></PropertyManager>";
    // A value other than 0 has to be there first, or the saved 0 could not be seen to change
    // nothing.
    box.FindProperty("Attributes", "Image")->FromString("3");
    // The load as a whole succeeds: unknown names and broken parts are logged and passed over.
    ASSERT_TRUE(LoadText(box, text));
    EXPECT_EQ(box.Number("Attributes", "Count")->GetValueText(), "5") << "aliases are not consulted here";
    EXPECT_TRUE(log.Contains("unable to find propertyGroup: Old"));
    EXPECT_TRUE(log.Contains("unable to find propertyGroup: Unknown"));
    EXPECT_TRUE(log.Contains("unable to find property: Vanished"));
    EXPECT_TRUE(log.Contains("invalid keyframe node"));
    EXPECT_EQ(box.FindProperty("Attributes", "Image")->GetValueText(), "3") << "a saved 0 changes nothing";
    EXPECT_TRUE(log.Contains("invalid propertyModifier node")) << "a modifier needs its channels";
    // The broken modifier makes its enclosing element invalid as well, so both are reported.
    EXPECT_TRUE(log.Contains("invalid propertyModifierManager node"));
}

TEST_F(PropertyTest, StreamingReaderFollowsOlderAndMovedNames)
{
    static constexpr const char* kBoxClassId = "B0B0B0B0-0000-4000-8000-00000000B0C5";
    EffectDescriptor descriptor;
    descriptor.m_classId = kBoxClassId;
    // The class is registered so that the reader can create a box from the id in the document. The
    // same id is put into the text below.
    NodeClassRegistry::GetInstance().RegisterEffect(descriptor, [](const std::string&) -> Node* { return new Box(); });
    NodeClassRegistry::GetInstance().AttachTo(m_factories);
    // Each group checks one rule. Old and Alpha are older names of Attributes and Opacity. Count
    // is written inside Colour, which has no such property, and is found one level up. Nope
    // matches no group, and its Text is not applied to another.
    const std::string text =
        std::string("<Tessarine version=\"1\"><Scene name=\"S\"><Layer name=\"L\" guid=\"layer\">"
                    "<Effect classId=\"") +
        kBoxClassId +
        "\" name=\"box\" guid=\"box\"><PropertyManager>"
        "<GRP name=\"Old\" expand=\"1\"><PRP name=\"Alpha\" value=\"0.5\"/></GRP>"
        "<GRP name=\"Attributes\" expand=\"1\"><GRP name=\"Colour\" expand=\"1\">"
        "<PRP name=\"Count\" value=\"9\"/><PRP name=\"Tint\" value=\"0,0,1,1\"/></GRP></GRP>"
        "<GRP name=\"Nope\" expand=\"1\"><PRP name=\"Text\" value=\"lost\"/></GRP>"
        "</PropertyManager></Effect></Layer></Scene></Tessarine>";
    TessTest::LogCapture log(true);
    LoadContext context(nullptr);
    const bool parsed = ParseDocumentXml(&context, m_document.get(), text.data(), text.size(), 0);
    // The registry is shared by the whole process, so the class is removed before the first
    // assertion that could leave the test early.
    NodeClassRegistry::GetInstance().Unregister(kBoxClassId);
    ASSERT_TRUE(parsed);
    ASSERT_GT(m_document->GetNumScenes(), 0);
    Node* node = m_document->GetScene(0)->GetLayer(0)->GetNode(0);
    ASSERT_NE(node, nullptr);
    // The cast holds because the function registered for this id creates a Box.
    Box& box = *static_cast<Box*>(node);
    EXPECT_FLOAT_EQ(box.m_opacity, 0.5f) << "group and property by their older names";
    EXPECT_EQ(box.m_count, 9) << "a property that moved up to the enclosing group";
    EXPECT_FLOAT_EQ(box.m_tint[2], 1.0f);
    EXPECT_FLOAT_EQ(box.m_tint[0], 0.0f);
    EXPECT_EQ(box.m_text, "");
    EXPECT_TRUE(log.Contains("unable to find property: Text"));
}

// The streaming reader appends a track's keys as it reads them and puts
// them in time order once, when the property closes: a track of 200,000
// keys loads at once (sorting at every key took minutes), keys written out
// of order still end in time order.
TEST_F(PropertyTest, StreamingReaderLoadsLongTracksInTimeOrder)
{
    static constexpr const char* kBoxClassId = "B0B0B0B0-0000-4000-8000-00000000B0C6";
    // Long enough for the cost of sorting at each key to be felt. Together with the key at -1 the
    // track ends up with 200,001 keys.
    constexpr int32_t kKeys = 200000;
    EffectDescriptor descriptor;
    descriptor.m_classId = kBoxClassId;
    NodeClassRegistry::GetInstance().RegisterEffect(descriptor, [](const std::string&) -> Node* { return new Box(); });
    NodeClassRegistry::GetInstance().AttachTo(m_factories);
    std::string text = std::string("<Tessarine version=\"1\"><Scene name=\"S\"><Layer name=\"L\" guid=\"layer\">"
                                   "<Effect classId=\"") +
                       kBoxClassId +
                       "\" name=\"box\" guid=\"box\"><PropertyManager><GRP name=\"Attributes\" expand=\"1\">"
                       "<PRP name=\"Opacity\" value=\"0\"><Keyframe pre=\"1\" post=\"1\">";
    // In time order but for the last two keys, swapped, and one key before
    // all the others written last.
    auto key = [](int32_t time) {
        // The value of a key equals its time, so a correct linear evaluation returns the time it
        // was asked for.
        return "<Key time=\"" + std::to_string(time) + "\" value=\"" + std::to_string(time) + "\" interp=\"3\"/>";
    };
    for (int32_t t = 0; t < kKeys - 2; ++t) text += key(t);
    text += key(kKeys - 1) + key(kKeys - 2) + key(-1);
    text += "</Keyframe></PRP></GRP></PropertyManager></Effect></Layer></Scene></Tessarine>";
    LoadContext context(nullptr);
    const bool parsed = ParseDocumentXml(&context, m_document.get(), text.data(), text.size(), 0);
    // Unregistered ahead of the assertions for the same reason as in the test before.
    NodeClassRegistry::GetInstance().Unregister(kBoxClassId);
    ASSERT_TRUE(parsed);
    ASSERT_GT(m_document->GetNumScenes(), 0);
    Node* node = m_document->GetScene(0)->GetLayer(0)->GetNode(0);
    ASSERT_NE(node, nullptr);
    Keyframe* track = static_cast<Box*>(node)->Number("Attributes", "Opacity")->GetKeyframe();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetNumKeys(), uint32_t(kKeys + 1));
    int32_t expected = -1;
    bool inOrder = true;
    // Walks the linked keys from -1 upwards, and expected rises by one for each match. After a
    // mismatch the && stops evaluating its right side, so expected stands still and the check
    // below fails too.
    for (KeyframeKey* k = track->GetFirstKey(); k; k = k->GetNext()) inOrder = inOrder && k->GetTime() == expected++;
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, kKeys);
    // Looking a key up by index goes another way than following the links, and both have to
    // reflect the sorted order. Index 200,000 is the last key, at time 199,999.
    EXPECT_EQ(track->GetKey(uint32_t(kKeys))->GetTime(), kKeys - 1) << "the index follows the order";
    // Halfway between 199,998 and 199,999, the two keys that were written in swapped order.
    EXPECT_FLOAT_EQ(track->Evaluate(float(kKeys - 2) + 0.5f)[0], float(kKeys - 2) + 0.5f);
}

TEST_F(PropertyTest, ManagerKeepsRegistrationOrderAndFindsTheFirstExactName)
{
    PropertyManager manager;
    manager.AddFloatProperty("A", "x", "0", nullptr);
    manager.AddFloatProperty("B", "y", "0", nullptr);
    // Joins the existing group A instead of making a third one, although B was registered in
    // between.
    manager.AddFloatProperty("A", "z", "0", nullptr);
    ASSERT_EQ(manager.GetNumGroups(), 2);
    EXPECT_EQ(manager.GetGroup(0)->GetName(), "A");
    EXPECT_EQ(manager.GetGroup(0)->GetProperty(1)->GetName(), "z");
    std::vector<Property*> all;
    manager.CollectProperties(all);
    ASSERT_EQ(all.size(), 3u);
    // Collecting goes group by group: x and z from A, then y from B, which is not the order of
    // registration.
    EXPECT_EQ(all[2]->GetName(), "y");

    auto* twin = new PropertyGroup();
    twin->SetName("A");
    // A second group with a name already in use is accepted, and a look-up by name yields the
    // earlier one. Upper and lower case are told apart.
    EXPECT_TRUE(manager.AddGroup(twin));
    twin->Release();
    EXPECT_EQ(manager.FindGroup("A"), manager.GetGroup(0));
    EXPECT_EQ(manager.FindGroup("a"), nullptr);

    // Removing keeps a held group alive; removing and releasing may not.
    twin->AddRef();
    EXPECT_TRUE(manager.RemoveGroup(twin));
    EXPECT_EQ(twin->GetManager(), nullptr);
    EXPECT_FALSE(manager.RemoveGroup(twin));
    // Removal passes the manager's reference on instead of dropping it, so the count is still 2
    // here and two releases are needed to reach 0.
    EXPECT_EQ(twin->Release(), 1) << "the manager's reference passed to the caller";
    EXPECT_EQ(twin->Release(), 0);

    TessTest::LogCapture log(true);
    EXPECT_FALSE(manager.AddGroup(nullptr));
    EXPECT_TRUE(log.Contains("invalid group"));
    // A context without a stream makes Save report an error and return false.
    SaveContext noStream(nullptr);
    EXPECT_FALSE(manager.Save(&noStream));
    EXPECT_TRUE(log.Contains("invalid scriptStream"));
}

TEST_F(PropertyTest, StringAndResourceValues)
{
    struct Case {
        std::string text;
        std::string value;
    };
    // One carriage return is dropped from a repeated run: three become two, and two before a line
    // feed become one. A single one is left as it is.
    for (const Case& c : {Case{"a\r\r\nb", "a\r\nb"}, Case{"a\r\r\r", "a\r\r"}, Case{"a\r", "a\r"}}) {
        PropertyString text;
        text.Create("Text", "", nullptr);
        text.FromString(c.text);
        EXPECT_EQ(text.GetValue(), c.value);
    }

    Box box;
    PropertyResource* image = static_cast<PropertyResource*>(box.FindProperty("Attributes", "Image"));
    // Text that is no number gives the id 0, which binds nothing.
    image->FromString("not a number");
    EXPECT_EQ(image->GetValue(), 0);
    box.EvaluateProperties(0.0f, 0.0f);
    EXPECT_EQ(box.m_image, nullptr);
    image->FromString("17");
    // The member is null from the evaluation before, so it is made non-null again to show that the
    // id 17 actively writes null.
    box.m_image = reinterpret_cast<Resource*>(&box);
    box.EvaluateProperties(0.0f, 0.0f);
    EXPECT_EQ(box.m_image, nullptr) << "no such resource";
}

TEST_F(PropertyTest, ResourcePropertiesBindResourcesSubResourcesAndNothingForPlaceholders)
{
    class Picture : public Resource {
    public:
        explicit Picture(int32_t id) : Resource(nullptr) { SetId(id); }
        std::string GetTypeId() const override { return "PICTURE"; }
        std::string GetName() const override { return "picture"; }
        std::string GetTypeName() const override { return "Picture"; }
    };
    ResourceManager* resources = m_document->GetResourceManager();
    ASSERT_NE(resources, nullptr);
    auto* picture = new Picture(5);
    auto* frame = new Picture(2);
    // The frame has the id 2 inside the picture, not in the manager, so it can be reached only
    // together with the id of its parent.
    picture->AddSubResource(frame);
    resources->AddResource(picture);
    // The manager holds the picture from here on, which keeps the pointer valid for the comparison
    // below.
    picture->Release();
    // A placeholder with a valid id of its own. The null expected for 6 is thus due to the kind of
    // resource found, not to a missing entry.
    auto* failed = new DummyResource(nullptr);
    failed->SetId(6);
    resources->AddResource(failed);
    failed->Release();

    Box box;
    Property* image = box.FindProperty("Attributes", "Image");
    struct Case {
        int32_t id;
        Resource* bound;
    };
    // The low 16 bits name the resource and the bits above them the sub-resource: (2 << 16) | 5 is
    // number 2 within number 5. With nothing in the upper bits the resource itself is bound.
    for (const Case& c : {Case{5, picture}, Case{(2 << 16) | 5, frame}, Case{6, nullptr}, Case{0, nullptr}}) {
        SCOPED_TRACE(c.id);
        image->FromString(std::to_string(c.id));
        box.m_image = reinterpret_cast<Resource*>(&box);
        box.EvaluateProperties(0.0f, 0.0f);
        EXPECT_EQ(box.m_image, c.bound);
    }
}

TEST_F(PropertyTest, DescribeRequestsAnsweredByOwners)
{
    Box box;
    Property* position = box.FindProperty("Transform", "Position");
    Property* opacity = box.FindProperty("Attributes", "Opacity");
    Property* text = box.FindProperty("Attributes", "Text");

    PropertyRequest names(PropertyRequest::REQUEST_CHANNEL_NAMES, position);
    // The property passes the request to its owner, here the box, which names three channels.
    EXPECT_TRUE(position->Describe(names));
    EXPECT_EQ(names.m_channelNames, (std::vector<std::string>{"ch-1", "ch-2", "ch-3"}));

    PropertyRequest range(PropertyRequest::REQUEST_RANGE, opacity);
    // A refused range still leaves FLT_MIN and FLT_MAX in the request, so the return value has to
    // be checked before the limits are used.
    EXPECT_FALSE(opacity->Describe(range));
    EXPECT_EQ(range.m_rangeMin, 1.17549435e-38f);
    EXPECT_EQ(range.m_rangeMax, 3.40282347e+38f);
    text->SetUseUserMinMax(true);
    text->SetUserMinMax(1.0f, 2.0f);
    PropertyRequest userRange(PropertyRequest::REQUEST_RANGE, text);
    EXPECT_TRUE(text->Describe(userRange)) << "the user range answers for any kind";
    EXPECT_EQ(userRange.m_rangeMax, 2.0f);

    PropertyRequest nodeStep(PropertyRequest::REQUEST_DRAG_STEP, opacity);
    EXPECT_TRUE(opacity->Describe(nodeStep));
    // The step depends on the owner and not on the property: a float in a node moves by 0.01, one
    // in a modifier by 0.1.
    EXPECT_FLOAT_EQ(nodeStep.m_dragStep, 0.01f);
    OffsetModifier modifier;
    Property* offset = modifier.FindProperty("Settings", "Offset");
    PropertyRequest modifierStep(PropertyRequest::REQUEST_DRAG_STEP, offset);
    EXPECT_TRUE(offset->Describe(modifierStep));
    EXPECT_FLOAT_EQ(modifierStep.m_dragStep, 0.1f);
    PropertyRequest modifierRange(PropertyRequest::REQUEST_RANGE, offset);
    EXPECT_FALSE(offset->Describe(modifierRange));

    // Without an owner nobody answers, and creating a track says so.
    TessTest::LogCapture log(true);
    // A bare manager is not a node, so the property has a group but nobody to answer for it.
    PropertyManager orphanage;
    PropertyNumber* orphan = orphanage.AddFloatProperty("G", "Orphan", "0", nullptr);
    PropertyRequest animatable(PropertyRequest::REQUEST_ANIMATABLE, orphan);
    EXPECT_FALSE(orphan->Describe(animatable));
    // The track is created even though no owner says that the property can be animated; the
    // missing node is merely logged.
    EXPECT_TRUE(orphan->CreateKeyframes(false));
    EXPECT_NE(orphan->GetKeyframe(), nullptr);
    EXPECT_TRUE(log.Contains("no parent node"));
}

TEST_F(PropertyTest, CopiesAndClones)
{
    Box box;
    PropertyNumber* count = box.Number("Attributes", "Count");
    count->FromString("4");
    count->CreateKeyframes(false);
    AddKey(*count->GetKeyframe(), 10, {1.0f});
    count->GetModifiers().AddModifier(m_factories->CreatePropertyModifier(kOffsetModifierClassId));
    // The clone takes the value, the track and the modifiers, but not the binding. It has no
    // member to write to, so evaluating it cannot touch the box.
    Property* clone = count->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(static_cast<PropertyNumber*>(clone)->IsInt());
    EXPECT_EQ(clone->GetValueText(), "4");
    EXPECT_EQ(clone->GetBoundField(), nullptr);
    ASSERT_NE(clone->GetKeyframe(), nullptr);
    // The track is a copy of its own, so that editing or releasing the clone leaves the original's
    // keys alone.
    EXPECT_NE(clone->GetKeyframe(), count->GetKeyframe());
    EXPECT_EQ(clone->GetKeyframe()->GetNumKeys(), 1u);
    EXPECT_EQ(clone->GetModifiers().GetNumModifiers(), 1);
    clone->Release();

    // Copying a value onto a button never presses it.
    Box other;
    PropertyNumber source;
    source.CreateInt("Press", "1", nullptr);
    // The value reaches the member, but the box describes Press as a button, so no change is
    // reported. The same copy onto Opacity is reported.
    EXPECT_TRUE(source.CopyValueTo(&other, other.FindProperty("Attributes", "Press"), true));
    EXPECT_EQ(other.m_press, 1);
    EXPECT_TRUE(other.m_changed.empty());
    EXPECT_TRUE(source.CopyValueTo(&other, other.FindProperty("Attributes", "Opacity"), true));
    EXPECT_EQ(other.m_changed, (std::vector<std::string>{"Opacity"}));

    // Group copies by index into another node, sub-groups included.
    box.Number("Attributes", "Opacity")->FromString("0.25");
    box.FindProperty("Attributes", "Text")->FromString("copied");
    box.FindGroup("Attributes")->FindSubGroup("Colour")->FindProperty("Tint")->FromString("0,0.5,1,1");
    // Properties are matched by their place in the group, which works because both boxes register
    // theirs in the same order.
    EXPECT_TRUE(box.FindGroup("Attributes")->CopyToNodeByIndex(&box, &other, false, nullptr));
    EXPECT_FLOAT_EQ(other.m_opacity, 0.25f);
    EXPECT_EQ(other.m_text, "copied");
    EXPECT_FLOAT_EQ(other.m_tint[1], 0.5f);
}

TEST_F(PropertyTest, EnvelopesAndCurvePointsFromNumbers)
{
    m_document->SetDmxChannelOffset(100);
    Box box;
    PropertyNumber* opacity = box.Number("Attributes", "Opacity");
    opacity->FromString("0.5");
    opacity->CreateKeyframes(false);
    AddKey(*opacity->GetKeyframe(), 0, {0.0f});
    AddKey(*opacity->GetKeyframe(), 100, {8.0f});
    // The top bit is a flag beside the channel number. Binding adds the document's offset to the
    // number, 3 + 100 = 103, and has to leave the flag in place.
    opacity->SetArtnetLocation(int32_t(0x80000000u | 3));
    opacity->SetUseUserMinMax(true);
    opacity->SetUserMinMax(-1.0f, 1.0f);

    Tessarine::Core::Envelope envelope;
    box.BindEnvelope("Attributes", "Opacity", 0, &envelope);
    EXPECT_EQ(envelope.GetTrack(), opacity->GetKeyframe());
    // The envelope borrows the track, so the property must outlive it or be unbound before its
    // track goes.
    EXPECT_FALSE(envelope.OwnsTrack());
    EXPECT_EQ(envelope.GetDefaultValue(), 0.5f);
    EXPECT_EQ(envelope.GetTimeScale(), 100.0f);
    EXPECT_EQ(uint32_t(envelope.GetDmxChannel()), 0x80000000u | 103u);
    EXPECT_EQ(envelope.GetDmxMax(), 1.0f);
    // The envelope takes seconds and the keys are in hundredths: 0.5 times the scale of 100 is 50,
    // halfway from 0 to 8.
    envelope.Evaluate(0.5f); // seconds
    EXPECT_FLOAT_EQ(envelope.GetValue(), 4.0f);

    // Strings, missing names and null envelopes leave things as they are.
    Tessarine::Core::Envelope untouched(9.0f);
    box.BindEnvelope("Attributes", "Text", 0, &untouched);
    box.BindEnvelope("Attributes", "Missing", 0, &untouched);
    box.BindEnvelope("Attributes", "Opacity", 0, nullptr);
    EXPECT_EQ(untouched.GetTrack(), nullptr);
    EXPECT_EQ(untouched.GetDefaultValue(), 9.0f);
    EXPECT_EQ(FillEnvelopeFromProperty(nullptr, 0, &untouched), 0);

    PropertyNumber curve;
    curve.CreateFloat("Curve", "1,2,3,4,5,6", nullptr);
    CurvePoints points;
    // The values are read as pairs: (1,2), (3,4) and (5,6) make three points. The unused places
    // are filled too, x with the first point's 1 and y with the last point's 6.
    FillCurvePointsFromProperty(&curve, &points);
    EXPECT_EQ(points.m_count, 3);
    EXPECT_EQ(std::vector<float>(points.m_x, points.m_x + 8), (std::vector<float>{1, 3, 5, 1, 1, 1, 1, 1}));
    EXPECT_EQ(std::vector<float>(points.m_y, points.m_y + 8), (std::vector<float>{2, 4, 6, 6, 6, 6, 6, 6}));
}

TEST_F(PropertyTest, ValuesSetAtATimeKeyAnimatedProperties)
{
    Box box;
    PropertyNumber* opacity = box.Number("Attributes", "Opacity");
    const float half = 0.5f;
    // Without a track, and without being asked to make one, the call ignores the time and changes
    // the value directly.
    opacity->SetValuesAtTime(50, &half, false, 3, false);
    EXPECT_EQ(opacity->GetKeyframe(), nullptr) << "not animated: the value itself";
    EXPECT_FLOAT_EQ(opacity->GetChannelValue(0), 0.5f);

    const float keyed = 2.0f;
    // Here a track is made and the value becomes its first key.
    opacity->SetValuesAtTime(50, &keyed, true, 3, true);
    ASSERT_NE(opacity->GetKeyframe(), nullptr);
    ASSERT_EQ(opacity->GetKeyframe()->GetNumKeys(), 1u);
    EXPECT_FLOAT_EQ(opacity->GetKeyframe()->GetKey(0)->m_values[0], 2.0f);
    const float held = 7.0f;
    // With the last argument false no key is written at 80. The value is held over the track
    // instead, so an evaluation at time 0 gives 7, not the key's 2.
    opacity->SetValuesAtTime(80, &held, true, 3, false);
    EXPECT_TRUE(opacity->GetKeyframe()->IsHold());
    box.EvaluateProperties(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(box.m_opacity, 7.0f);

    // Integer properties are not animatable: values go straight in.
    const float three = 3.0f;
    box.Number("Attributes", "Count")->SetKeyedValuesAtTime(10, &three, true, 3);
    EXPECT_EQ(box.Number("Attributes", "Count")->GetKeyframe(), nullptr);
    EXPECT_EQ(box.Number("Attributes", "Count")->GetValueText(), "3");

    TessTest::LogCapture log(true);
    // Missing values are logged and nothing is read through the null pointer.
    opacity->SetValuesAtTime(0, nullptr, false, 3, false);
    EXPECT_TRUE(log.Contains("invalid values"));
}

TEST_F(PropertyTest, DisplayTextAndRecordedValues)
{
    PropertyNumber angles;
    // Six channels, of which the display shows the first four, converted from radians to degrees:
    // 1 becomes 57.29577951. The 1 in the last channel does not appear.
    angles.CreateFloat("Angles", "1,0,0,0,0,1", nullptr);
    char buffer[256];
    ASSERT_TRUE(angles.ToDisplayText(buffer, sizeof buffer, true));
    EXPECT_STREQ(buffer, "57.29577951,0.00000000,0.00000000,0.00000000");
    // The return value tells whether something changed. Typing back the rounded text that was
    // displayed must not count as an edit.
    EXPECT_FALSE(angles.FromDisplayText("57.29577951", true)) << "the same value is no change";
    EXPECT_TRUE(angles.FromDisplayText("90", true));
    EXPECT_NEAR(angles.GetChannelValue(0), 1.5707963, 1e-6);
    // Eight bytes cannot hold even the first number with its eight decimals.
    EXPECT_FALSE(angles.ToDisplayText(buffer, 8, false)) << "a short buffer is refused, not overrun";

    PropertyNumber recorded;
    recorded.CreateFloat("Recorded", "0", nullptr);
    EXPECT_EQ(recorded.GetRecordedValue(12), 0.0f);
    // A value recorded at 12 also answers for 30, but no longer for 50.
    recorded.RecordValue(12, 0.75f);
    // A negative time has no place in the record and is ignored; the value at 30 is still 0.75.
    recorded.RecordValue(-5, 1.0f);
    EXPECT_EQ(recorded.GetRecordedValue(30), 0.75f);
    EXPECT_EQ(recorded.GetRecordedValue(50), 0.0f);
    // A time far beyond what was recorded reads as 0.
    EXPECT_EQ(recorded.GetRecordedValue(100000), 0.0f);
}

} // namespace
