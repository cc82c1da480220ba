#include "show/show_commands.h"

#include <array>
#include <utility>

namespace lumicue {

namespace {

struct Named {
    Command command;
    const char* name;
};

constexpr std::array<Named, 15> kNames{{
    {Command::OneTouch, "one-touch"},
    {Command::Copy, "copy"},
    {Command::Clock, "clock"},
    {Command::Start, "start"},
    {Command::Slower, "slower"},
    {Command::Faster, "faster"},
    {Command::TempoDown, "tempo-down"},
    {Command::TempoUp, "tempo-up"},
    {Command::Output, "output"},
    {Command::OutputOn, "output-on"},
    {Command::OutputOff, "output-off"},
    {Command::Acknowledge, "acknowledge"},
    {Command::NextSong, "next-song"},
    {Command::PreviousSong, "previous-song"},
    {Command::Restart, "restart"},
}};

CommandAnswer refused(const char* reason) {
    return {false, QString::fromUtf8(reason)};
}

} // namespace

std::optional<Command> commandFromName(QStringView name) {
    for (const Named& n : kNames)
        if (name == QLatin1StringView(n.name))
            return n.command;
    return std::nullopt;
}

QString commandName(Command c) {
    for (const Named& n : kNames)
        if (n.command == c)
            return QString::fromLatin1(n.name);
    return {};
}

const std::vector<Command>& allCommands() {
    static const std::vector<Command> all = [] {
        std::vector<Command> v;
        for (const Named& n : kNames)
            v.push_back(n.command);
        return v;
    }();
    return all;
}

CommandAnswer commandRule(Command c, const ShowFacts& facts, bool hasSongSwitcher) {
    const char* const noTarget = "送信先のウィンドウが選ばれていません。「画面」で選んでください。";
    const char* const underWay = "前の行を送信中です。送信が終わってからもう一度どうぞ。";
    switch (c) {
    case Command::OneTouch:
        if (!facts.targetChosen)
            return refused(noTarget);
        if (facts.oneTouchUnderWay)
            return refused(underWay);
        return {true, {}};
    case Command::Copy:
        if (facts.oneTouchUnderWay)
            return refused(underWay);
        return {true, {}};
    case Command::Output:
    case Command::OutputOn:
    case Command::OutputOff:
        if (!facts.targetChosen)
            return refused(noTarget);
        return {true, {}};
    case Command::NextSong:
    case Command::PreviousSong:
        if (!hasSongSwitcher)
            return refused("セットリストがありません。");
        return {true, {}};
    case Command::Clock:
    case Command::Start:
    case Command::Slower:
    case Command::Faster:
    case Command::TempoDown:
    case Command::TempoUp:
    case Command::Acknowledge:
    case Command::Restart:
        return {true, {}};
    }
    return refused("この操作はありません。");
}

ShowCommands::ShowCommands(ShowHands& hands, QObject* parent) : QObject(parent), hands_(hands) {
    // Looks again while a one-touch waits: the line before it ends between two steps of
    // the sender, which says nothing to us.
    waitingTimer_.setInterval(20);
    connect(&waitingTimer_, &QTimer::timeout, this, &ShowCommands::runWaitingOneTouch);
}

void ShowCommands::setRepeatGuard(int windowMs, std::function<std::int64_t()> now) {
    guard_.setWindowMs(windowMs);
    now_ = std::move(now);
}

CommandAnswer ShowCommands::press(Command c) {
    if (now_ && !guard_.admit(static_cast<int>(c), now_())) {
        emit pressIgnored(c, guard_.ignored());
        return {false, QStringLiteral("二度押しとして無視しました。")};
    }
    if (c == Command::OneTouch && (waitingOneTouches_ > 0 || hands_.showFacts().oneTouchUnderWay) &&
        hands_.showFacts().targetChosen) {
        ++waitingOneTouches_;
        waitingTimer_.start();
        return {true, {}};
    }
    return run(c);
}

void ShowCommands::runWaitingOneTouch() {
    if (waitingOneTouches_ == 0) {
        waitingTimer_.stop();
        return;
    }
    const ShowFacts facts = hands_.showFacts();
    if (facts.oneTouchUnderWay)
        return;
    --waitingOneTouches_;
    if (waitingOneTouches_ == 0)
        waitingTimer_.stop();
    // Refused now (the target went away): the presses behind it go with it.
    if (!run(Command::OneTouch).done) {
        waitingOneTouches_ = 0;
        waitingTimer_.stop();
    }
}

CommandAnswer ShowCommands::allowed(Command c) const {
    return commandRule(c, hands_.showFacts(), static_cast<bool>(switcher_));
}

CommandAnswer ShowCommands::run(Command c) {
    return carry(c, false);
}

CommandAnswer ShowCommands::request(Command c) {
    return carry(c, true);
}

CommandAnswer ShowCommands::carry(Command c, bool asRequest) {
    CommandAnswer answer = allowed(c);
    if (!answer.done)
        return answer;
    if (c == Command::NextSong || c == Command::PreviousSong)
        answer = switcher_(c == Command::NextSong ? 1 : -1);
    else
        answer = asRequest ? hands_.request(c) : hands_.carryOut(c);
    if (answer.done)
        emit commandRun(c);
    return answer;
}

void ShowCommands::setSongSwitcher(std::function<CommandAnswer(int)> switcher) {
    switcher_ = std::move(switcher);
}

} // namespace lumicue
