// The measure behind 「自動」: what the waits of a clock send add up to, and the median of the
// recent sends into one target.

#include "delivery/injection.h"
#include "delivery/send_lead.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

constexpr platform::WindowHandle kTarget = 7, kOther = 9;

// The plan is the sequence's own timeline: the last key goes down that long after the start.
TEST(SendLeadTest, PlannedLengthIsWhenTheSequencePressesItsLastKey) {
    for (const SendWaits* waits : {&kSendTextTimeWaits, &kSendTextWaits})
        for (const bool tab : {false, true})
            for (const bool enter : {false, true}) {
                SCOPED_TRACE(std::string(tab ? "tab " : "") + (enter ? "enter" : "") +
                             (waits == &kSendTextWaits ? " manual" : " clock"));
                platform::FakePlatform fake;
                fake.addWindow(kTarget, u"SHOWROOM");
                InjectionHooks hooks;
                hooks.tabChecked = [tab] { return tab; };
                hooks.enterChecked = [enter] { return enter; };
                InjectionSequence sequence(fake, kTarget, QStringLiteral("x"), *waits, hooks);
                while (const auto wait = sequence.step())
                    fake.advance(*wait);
                ASSERT_TRUE(sequence.result().delivered());
                EXPECT_EQ(sequence.lastKeyAfterMs(), SendLeadMeter::plannedMs(*waits, tab, enter));
                EXPECT_EQ(sequence.tabSent(), tab);
                EXPECT_EQ(sequence.enterSent(), enter);
            }
}

TEST(SendLeadTest, EstimateIsTheMedianOfTheRecentSendsOfThatKind) {
    struct Case {
        const char* name;
        std::vector<int> samples; // into kTarget with Enter only
        int want;
    };
    const int planned = SendLeadMeter::plannedMs(kSendTextTimeWaits, false, true);
    const Case cases[] = {
        {"none yet: the waits", {}, planned},
        {"one", {640}, 640},
        {"odd count", {640, 610, 700}, 640},
        {"even count: between the middle two", {600, 610, 630, 2000}, 620},
        // A send held up by the performer's keys does not move the next line.
        {"one long wait among them", {620, 625, 3600, 618, 622}, 622},
        // Only the last kRecent count: the target got slower.
        {"old sends forgotten",
         {600, 600, 600, 600, 600, 900, 900, 900, 900, 900, 900, 900, 900, 900},
         900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendLeadMeter meter;
        for (const int ms : c.samples)
            meter.record(kTarget, false, true, ms);
        EXPECT_EQ(meter.estimateMs(kTarget, false, true), c.want);
        // Other targets and other kinds of send keep their own.
        EXPECT_EQ(meter.estimateMs(kOther, false, true), planned);
        EXPECT_EQ(meter.estimateMs(kTarget, true, true),
                  SendLeadMeter::plannedMs(kSendTextTimeWaits, true, true));
    }
}

} // namespace
