#pragma once
// A show on virtual time: the 100 ms ticks and the sends' steps run at their own moments, and
// the target's comment box is replayed from the keys and clipboard reads it received.

#include "delivery_fixture.h"
#include "support/target_box.h"

#include <functional>

namespace lumicue::testing {

constexpr platform::WindowHandle kOwn = 99; // Lumicue's main window

class ShowFixture : public DeliveryFixture {
protected:
    void SetUp() override {
        DeliveryFixture::SetUp();
        platform.addWindow(kOwn, u"Lumicue");
        chooseTarget();
        main().clock().tickTimer().setInterval(100);
        ui().CheckBoxPre->setChecked(false);
        ui().CheckBoxTAB->setChecked(true); // every step of a send takes place
        main().InfoText1 = QStringLiteral("案内");
        ui().EditKao->setText(QStringLiteral("(^^)"));
    }

    // The ticks and the sends' steps in time order until `until`; `check` runs after each.
    void runUntil(std::int64_t until, const std::function<bool()>& stopWhen = {}) {
        for (;;) {
            if (!main().clock().counting())
                nextTick_ = -1;
            else if (nextTick_ < 0)
                nextTick_ = platform.monotonicMs() + main().clock().tickTimer().interval();
            const auto step = main().sender().nextStepAt();
            std::int64_t at = until;
            bool isStep = false, isTick = false;
            if (step && *step <= at) {
                at = *step;
                isStep = true;
            }
            if (nextTick_ >= 0 && nextTick_ < at) {
                at = nextTick_;
                isStep = false;
                isTick = true;
            }
            if (at > platform.monotonicMs())
                platform.advance(at - platform.monotonicMs());
            if (isStep) {
                main().sender().runNextStep();
            } else if (isTick) {
                nextTick_ = -1;
                main().Timer1Timer();
                // The watchdog reads the window system's close notice at least this often.
                if (main().Timer2.isActive())
                    main().Timer2Timer();
            } else {
                return;
            }
            // Whenever playback is set, the clock goes on.
            if (main().clock().state().running && !main().clock().counting())
                ++frozen_;
            if (stopWhen && stopWhen())
                return;
        }
    }

    std::int64_t nextTick_ = -1;
    int frozen_ = 0;
};

inline CueRow cue(const char* time, const char* text) {
    CueRow r;
    r.time = QString::fromUtf8(time);
    r.text = QString::fromUtf8(text);
    return r;
}

} // namespace lumicue::testing
