// The buttons of the performer's commands, and the main window carrying the commands out.
#include "app/form_main.h"
#include "app/forms.h"
#include "display/form_display.h"
#include "ui_form_main.h"

using lumicue::Command;
using lumicue::CommandAnswer;

void TFormMain::Btn_OneClick() {
    showCommands.run(Command::OneTouch);
}

void TFormMain::Btn_CopyClick() {
    showCommands.run(Command::Copy);
}

void TFormMain::PanelTimeClick() {
    showCommands.run(Command::Clock);
}

void TFormMain::ButtonStartClick() {
    showCommands.run(Command::Start);
    // A click may block: the panel opens within it.
    if (displayDetourSoon.isActive()) {
        displayDetourSoon.stop();
        runDisplayDetour(false);
    }
}

void TFormMain::Btn_SlowClick() {
    showCommands.run(Command::Slower);
}

void TFormMain::Btn_FastClick() {
    showCommands.run(Command::Faster);
}

void TFormMain::Btn_TempoDownClick() {
    showCommands.run(Command::TempoDown);
}

void TFormMain::Btn_TempoUpClick() {
    showCommands.run(Command::TempoUp);
}

void TFormMain::PanelOutClick() {
    showCommands.run(Command::Output);
}

void TFormMain::panelOutAcknowledge() {
    showCommands.run(Command::Acknowledge);
}

void TFormMain::Btn_StartClick() {
    showCommands.run(Command::Restart);
}

void TFormMain::updateCommandButtons() {
    ui->Btn_One->setEnabled(showCommands.allowed(Command::OneTouch).done);
    ui->Btn_Copy->setEnabled(showCommands.allowed(Command::Copy).done);
}

lumicue::ShowFacts TFormMain::showFacts() const {
    lumicue::ShowFacts facts;
    facts.targetChosen = lineSender->target() != 0;
    facts.oneTouchUnderWay = oneTouchUnderWay;
    return facts;
}

CommandAnswer TFormMain::carryOut(Command c) {
    switch (c) {
    case Command::OneTouch:
        return oneTouch();
    case Command::Copy:
        return copyLine();
    case Command::Clock:
        return switchClock();
    case Command::Start:
        return startFromSelectedRow();
    case Command::Slower:
        return shiftClock(500);
    case Command::Faster:
        return shiftClock(-500);
    case Command::TempoDown:
        return stepTempo(-0.1);
    case Command::TempoUp:
        return stepTempo(0.1);
    case Command::Output:
        return switchOutput(!lineSender->outputOn());
    case Command::OutputOn:
        return switchOutput(true);
    case Command::OutputOff:
        return switchOutput(false);
    case Command::Acknowledge:
        lineSender->acknowledgeMissedLines();
        return {true, {}};
    case Command::Restart:
        return restart();
    case Command::NextSong:
    case Command::PreviousSong:
        break; // the song switcher's
    }
    return {false, QStringLiteral("この操作はここではできません。")};
}

CommandAnswer TFormMain::request(Command c) {
    // Each press assigns: presses before the next tick ask once.
    lumicue::PanelRequests& requests = playClock.requests();
    switch (c) {
    case Command::Slower:
        requests.pendingShift = 500;
        return {true, {}};
    case Command::Faster:
        requests.pendingShift = -500;
        return {true, {}};
    case Command::TempoDown:
    case Command::TempoUp:
        requests.pendingTempoStep = c == Command::TempoUp ? 0.1f : -0.1f;
        requests.pendingTempoTime = plat.monotonicMs();
        return {true, {}};
    case Command::Clock:
        requests.stopRequest = true;
        return {true, {}};
    default:
        return carryOut(c);
    }
}
