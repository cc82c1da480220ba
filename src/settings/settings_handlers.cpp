#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/open_text_file_dialog.h"
#include "app/window_placement.h"
#include "control/gui_hands_free.h"
#include "cues/gui_list_columns.h"
#include "settings/ini_file.h"
#include "settings/owner_only_file.h"
#include "settings/phrase_file.h"
#include "settings/show_setup.h"
#include "settings/side_files.h"
#include "ui_form_main.h"

#include <QFileInfo>
#include <QSpinBox>
#include <algorithm>

using lumicue::IniFile;

namespace {

const QString kSettingsExtension = QStringLiteral(".INI");
// How many ms before its time a clock line starts its send ("先行送信").
const QString kPlayback = QStringLiteral("Playback");
const QString kSendLead = QStringLiteral("SendLeadMs");
const QString kSendLeadAuto = QStringLiteral("SendLeadAuto");
constexpr int kDefaultHeight = 620;

} // namespace

QString TFormMain::MakeIniFileName(const QString& title, const QString& extension, bool ownName) {
    const QString user = QString::fromStdU16String(plat.userName());
    if (!title.isEmpty())
        setWindowTitle(lumicue::captionWithUser(title, user));
    return lumicue::settingsFilePath(QString::fromStdU16String(plat.programPath()), user, extension,
                                     ownName,
                                     [](const QString& path) { return QFileInfo(path).isFile(); });
}

void TFormMain::loadSettings() {
    const IniFile ini =
        IniFile::load(MakeIniFileName(QStringLiteral("ルミキュー"), kSettingsExtension, false));
    // Height and width are the client size: the frame is unknown before the first showing,
    // and restoring an outer size as a client size would grow the window by its frame on
    // every run. The place may come from another screen layout, or be junk: it is fitted to
    // the screens there are now, so the window is never out of reach or larger than them.
    const int top = ini.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 0);
    const int left = ini.readInteger(QStringLiteral("Form"), QStringLiteral("Left"), 0);
    // Without a height of its own, the window is tall enough for ten rows of the list.
    const int height =
        ini.readInteger(QStringLiteral("Form"), QStringLiteral("Height"), kDefaultHeight);
    const int width = ini.readInteger(QStringLiteral("Form"), QStringLiteral("Width"), 0);
    // The minimum size wins over a value below it, as it would in resize().
    const QRect place = lumicue::fitFrameToDesktop(left, top, std::max(width, minimumWidth()),
                                                   std::max(height, minimumHeight()));
    resize(place.size());
    move(place.topLeft());
    ui->CheckBoxNext->setChecked(
        ini.readBool(QStringLiteral("COPY"), QStringLiteral("NEXT"), false));
    DisplayTop = ini.readInteger(QStringLiteral("Display"), QStringLiteral("Top"), 0);
    DisplayLeft = ini.readInteger(QStringLiteral("Display"), QStringLiteral("Left"), 0);
    DisplayWidth = ini.readInteger(QStringLiteral("Display"), QStringLiteral("Width"), 0);
    // Out of range values are clamped by the box.
    ui->SpinLead->setValue(ini.readInteger(kPlayback, kSendLead, 0));
    ui->CheckBoxLeadAuto->setChecked(ini.readInteger(kPlayback, kSendLeadAuto, 0) != 0);
    // The show's set-up; what is missing keeps the controls' start state.
    const lumicue::ShowSetup setup = lumicue::readShowSetup(ini);
    if (setup.tab)
        ui->CheckBoxTAB->setChecked(*setup.tab);
    if (setup.enter)
        ui->CheckBoxEnter->setChecked(*setup.enter);
    if (setup.prefixOn)
        ui->CheckBoxPre->setChecked(*setup.prefixOn);
    if (setup.prefix)
        ui->LEPre->setText(*setup.prefix);
    if (setup.lineLimit)
        ui->LEMax->setText(*setup.lineLimit);
    if (setup.encodingIndex && *setup.encodingIndex >= 0 && *setup.encodingIndex < 3)
        chosenEncoding = *setup.encodingIndex;
    lastFolder = setup.lastFolder;
    recentFiles = setup.recentFiles;
    Columns->setHandWidths(setup.listColumns);
    loadOverlaySettings(ini);
    if (!hands)
        hands = new lumicue::HandsFree(*this, *ui->TabSheet3Layout,
                                       MakeIniFileName(QString(), kSettingsExtension, true));
    hands->load(ini);
}

void TFormMain::loadGuidanceTexts() {
    const IniFile ini = IniFile::load(lumicue::sideFilePath(
        QString::fromStdU16String(plat.programPath()), QStringLiteral(".info")));
    InfoText1 = ini.readString(QStringLiteral("TEXT"), QStringLiteral("INFO1"), QString());
    InfoText2 = ini.readString(QStringLiteral("TEXT"), QStringLiteral("INFO2"), QString());
}

void TFormMain::loadPhraseFile() {
    PhraseList.clear();
    const lumicue::PhraseFileLoad file = lumicue::loadPhraseFile(lumicue::sideFilePath(
        QString::fromStdU16String(plat.programPath()), QStringLiteral(".def")));
    if (!file.exists)
        return;
    if (!file.error.isEmpty()) {
        // Shown, and start-up goes on with no phrases.
        dlg.showError(this, file.error);
        return;
    }
    PhraseList = file.lines;
    ui->ComboBox1->clear();
    ui->ComboBox2->clear();
    ui->ComboBox1->addItems(lumicue::phraseHeadings(PhraseList));
    ui->ComboBox1->setCurrentIndex(ui->ComboBox1->count() > 0 ? 0 : -1);
    collectPhrases(ui->ComboBox1->currentText());
}

void TFormMain::collectPhrases(const QString& heading) {
    ui->ComboBox2->clear();
    ui->ComboBox2->addItems(lumicue::phrasesUnder(PhraseList, heading));
    ui->ComboBox2->setCurrentIndex(ui->ComboBox2->count() > 0 ? 0 : -1);
    ui->EditKao->setText(ui->ComboBox2->currentText());
}

void TFormMain::FormClose() {
    const QString name = MakeIniFileName(QString(), kSettingsExtension, true);
    IniFile::LoadStatus status = IniFile::LoadStatus::Missing;
    IniFile ini = IniFile::load(name, &status);
    // A file we cannot read is kept rather than replaced by our keys alone.
    if (status != IniFile::LoadStatus::Unreadable) {
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), y());
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Left"), x());
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Height"), height());
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Width"), width());
        ini.writeBool(QStringLiteral("COPY"), QStringLiteral("NEXT"),
                      ui->CheckBoxNext->isChecked());
        ini.writeInteger(QStringLiteral("Display"), QStringLiteral("Top"), DisplayTop);
        ini.writeInteger(QStringLiteral("Display"), QStringLiteral("Left"), DisplayLeft);
        ini.writeInteger(QStringLiteral("Display"), QStringLiteral("Width"), DisplayWidth);
        ini.writeInteger(kPlayback, kSendLead, ui->SpinLead->value());
        ini.writeInteger(kPlayback, kSendLeadAuto, ui->CheckBoxLeadAuto->isChecked() ? 1 : 0);
        lumicue::ShowSetup setup;
        setup.tab = ui->CheckBoxTAB->isChecked();
        setup.enter = ui->CheckBoxEnter->isChecked();
        setup.prefixOn = ui->CheckBoxPre->isChecked();
        setup.prefix = ui->LEPre->text();
        setup.lineLimit = ui->LEMax->text();
        setup.encodingIndex =
            OpenTextFileDialog1 ? OpenTextFileDialog1->encodingIndex() : chosenEncoding;
        setup.lastFolder = lastFolder;
        setup.recentFiles = recentFiles;
        setup.listColumns = Columns->handWidths();
        lumicue::writeShowSetup(ini, setup);
        saveOverlaySettings(ini);
        if (hands)
            hands->save(ini);
        // Owner-only: it may hold the remote control's token.
        const bool created = lumicue::prepareOwnerOnlyFile(name);
        // The old file stays; the performer hears that this run's settings were not kept.
        QString error;
        if (!ini.save(name, &error)) {
            if (created)
                QFile::remove(name);
            dlg.showError(this, QStringLiteral("設定を保存できませんでした。\n") + error);
        }
    }
    PhraseList.clear();
}
