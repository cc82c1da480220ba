#include "support/gui_fixture.h"
#include "support/test_data.h"

#include <QAbstractItemView>
#include <QFile>
#include <QTemporaryDir>

using namespace lumicue;
using namespace lumicue::testing;

namespace {

// Starts the windows with one of the phrase fixtures beside the program file.
class FixedPhraseTest : public SideFilesFixture {
protected:
    void start(const char* phraseFixture) {
        QFile::remove(dir.filePath("lumicue.def"));
        ASSERT_TRUE(QFile::copy(testDataPath(QStringLiteral("phrases/") + phraseFixture),
                                dir.filePath("lumicue.def")));
        CreateForms(platform, dialogs);
    }
    void chooseTarget() {
        platform.addWindow(7, u"SHOWROOM - live");
        main().sender().setTarget(7);
        main().sender().setOutputOn(true);
    }
    QStringList items(QComboBox* box) const {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out.append(box->itemText(i));
        return out;
    }
    QStringList clipboardTexts() const {
        QStringList out;
        for (const auto& call : platform.callsOfKind("clipboard"))
            out.append(QString::fromStdU16String(call.text));
        return out;
    }
    void pickHeading(int index) {
        ui().ComboBox1->setCurrentIndex(index);
        main().ComboBox1Change();
    }
    void pickPhrase(int index) {
        ui().ComboBox2->setCurrentIndex(index);
        main().ComboBox2Change();
    }
};

} // namespace

TEST_F(FixedPhraseTest, StartOffersTheFirstHeadingAndPicksFollow) {
    start("bom_crlf.def");
    EXPECT_EQ(items(ui().ComboBox1), QStringList({"A", "B"}));
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 0);
    EXPECT_EQ(items(ui().ComboBox2), QStringList({"A1", "A2"}));
    EXPECT_EQ(ui().ComboBox2->currentIndex(), 0);
    EXPECT_EQ(ui().EditKao->text(), "A1");
    EXPECT_TRUE(ui().ButtonSendKao->isEnabled()); // with no target chosen

    pickHeading(1);
    EXPECT_EQ(items(ui().ComboBox2), QStringList({"B1"}));
    EXPECT_EQ(ui().EditKao->text(), "B1");

    pickHeading(0);
    ui().EditKao->setText("edited");
    pickPhrase(1);
    EXPECT_EQ(ui().EditKao->text(), "A2");
}

TEST_F(FixedPhraseTest, PickingAHeading) {
    struct Case {
        const char* fixture;
        QStringList headings;
        int pick;
        QStringList phrases;
    };
    const Case cases[] = {
        {"repeated_heading.def", {"A", "B", "A"}, 2, {"A1", "A2"}},
        {"repeated_heading.def", {"A", "B", "A"}, 0, {"A1", "A2"}},
        {"empty_lines.def", {"A", "B"}, 0, {"A1", "", "A3", ""}},
        {"heading_without_phrases.def", {"A", "Empty", "C"}, 1, {}},
        {"before_heading.def", {"A"}, 0, {"A1"}},
        {"utf8.def", {}, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        start(c.fixture);
        EXPECT_EQ(items(ui().ComboBox1), c.headings);
        ui().EditKao->setText("typed");
        pickHeading(c.pick);
        EXPECT_EQ(items(ui().ComboBox2), c.phrases);
        EXPECT_EQ(ui().EditKao->text(), c.phrases.value(0));
        DestroyForms();
    }
}

TEST_F(FixedPhraseTest, EmptyPhraseEmptiesTheEdit) {
    start("empty_lines.def");
    EXPECT_EQ(ui().EditKao->text(), "A1");
    pickPhrase(1);
    EXPECT_EQ(ui().EditKao->text(), QString());
}

// With "次へ" three sends under a heading with two phrases send the first, the second and
// the first again; the main window is out of sight while each send runs.
TEST_F(FixedPhraseTest, ThreeSendsWalkAndWrap) {
    for (const bool withTarget : {true, false}) {
        SCOPED_TRACE(withTarget ? "with a target" : "without a target");
        platform.clearCalls();
        start("bom_crlf.def");
        if (withTarget)
            chooseTarget();
        ui().CheckBoxNext->setChecked(true);
        main().show();
        std::vector<bool> asideDuringSend;
        sends.afterStep = [&] {
            const InjectionPhase phase = main().sender().phase();
            if (phase == InjectionPhase::Start || phase == InjectionPhase::Done)
                return;
            // With a target: out of the way but shown; without: hidden, off the front.
            asideDuringSend.push_back(withTarget ? steppedAside(platform) && main().isVisible()
                                                 : main().isHidden());
        };
        // Pressed three times in a row: each press queues its own phrase.
        for (int i = 0; i < 3; ++i)
            ui().ButtonSendKao->click();
        sends.settle();
        sends.afterStep = nullptr;
        EXPECT_EQ(clipboardTexts(), QStringList({"A1", "A2", "A1"}));
        EXPECT_EQ(ui().EditKao->text(), "A2");
        EXPECT_FALSE(asideDuringSend.empty());
        EXPECT_EQ(std::count(asideDuringSend.begin(), asideDuringSend.end(), false), 0);
        EXPECT_TRUE(main().isVisible());
        EXPECT_FALSE(steppedAside(platform));
        DestroyForms();
    }
}

TEST_F(FixedPhraseTest, EditedTextIsSentAndThenReplacedOnlyWithNext) {
    for (const bool next : {true, false}) {
        SCOPED_TRACE(next ? "next on" : "next off");
        platform.clearCalls();
        start("bom_crlf.def");
        chooseTarget();
        ui().CheckBoxNext->setChecked(next);
        ui().EditKao->setText(QStringLiteral("手直し"));
        ui().ButtonSendKao->click();
        ui().ButtonSendKao->click();
        sends.settle();
        const QString second = next ? "A2" : QStringLiteral("手直し");
        EXPECT_EQ(clipboardTexts(), QStringList({QStringLiteral("手直し"), second}));
        EXPECT_EQ(ui().EditKao->text(), next ? "A1" : QStringLiteral("手直し"));
        DestroyForms();
    }
}

TEST_F(FixedPhraseTest, FailedSendKeepsThePhraseAndShowsTheWindowAgain) {
    start("bom_crlf.def");
    chooseTarget();
    ui().CheckBoxNext->setChecked(true);
    main().show();
    platform.clipboardError = u"held by another program";
    bool visibleAtError = false;
    dialogs.onError = [&](const QString&) { visibleAtError = main().isVisible(); };
    ui().ButtonSendKao->click();
    sends.settle();
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(visibleAtError);
    EXPECT_TRUE(platform.callsOfKind("key").empty());
    EXPECT_EQ(ui().ComboBox2->currentIndex(), 0);
    EXPECT_EQ(ui().EditKao->text(), "A1");
    EXPECT_TRUE(main().isVisible());
}

TEST_F(FixedPhraseTest, ListRowsAre26PixelsHighFromTheFirstShowing) {
    start("repeated_heading.def");
    main().show();
    for (QComboBox* box : {ui().ComboBox1, ui().ComboBox2}) {
        box->showPopup();
        EXPECT_EQ(box->view()->visualRect(box->model()->index(0, 0)).height(), 26)
            << box->objectName().toStdString();
        box->hidePopup();
    }
}
