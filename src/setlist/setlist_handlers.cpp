// TFormMain handlers of the setlist: reading a playlist, opening its songs, stepping through
// them, writing the songs of this run as a playlist.
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "app/open_text_file_dialog.h"
#include "app/work_keeper.h"
#include "display/form_display.h"
#include "setlist/gui_setlist_panel.h"
#include "setlist/setlist_file.h"
#include "setlist/setlist_model.h"
#include "ui_form_main.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

void TFormMain::SetUpSetlist() {
    Setlist1 = new lumicue::SetlistModel(this);
    SetlistPanel1 = new lumicue::SetlistPanel(*Setlist1, this);
    // Beside the pages, so the songs stay in sight while preparing and while sending.
    auto* splitter = new QSplitter(Qt::Horizontal, ui->centralwidget);
    splitter->setObjectName(QStringLiteral("SetlistSplitter"));
    splitter->setChildrenCollapsible(false);
    // Sized as the pages were, so the window lays out as before while no setlist shows.
    splitter->setSizePolicy(ui->PageControl1->sizePolicy());
    delete ui->centralLayout->replaceWidget(ui->PageControl1, splitter);
    splitter->addWidget(ui->PageControl1);
    splitter->addWidget(SetlistPanel1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    SetlistPanel1->hide();

    connect(SetlistPanel1, &lumicue::SetlistPanel::openRequested, this, [this](int index) {
        QString reason;
        if (!OpenSong(index, &reason))
            ShowStatus(reason);
    });
    // next-song and previous-song from every way in, the panel's buttons among them.
    Commands.setSongSwitcher([this](int step) {
        lumicue::CommandAnswer answer;
        answer.done = StepSong(step, &answer.reason);
        if (!answer.done)
            ShowStatus(answer.reason);
        return answer;
    });
    connect(SetlistPanel1, &lumicue::SetlistPanel::stepRequested, this, [this](int step) {
        Commands.run(step > 0 ? lumicue::Command::NextSong : lumicue::Command::PreviousSong);
    });
    // The panels and the overlay learn the songs from the show state.
    connect(Setlist1, &lumicue::SetlistModel::songsChanged, this,
            [this] { Show.setSongs(Setlist1->currentTitle(), Setlist1->nextTitle()); });
    connect(Setlist1, &lumicue::SetlistModel::songsChanged, this, [this] {
        if (Work)
            Work->showMoved();
    });
    connect(&Show, &lumicue::ShowState::changed, this, [this] {
        if (FormDisplay)
            FormDisplay->ShowNextSong(Show.nextSongTitle());
    });
    connect(SetlistPanel1, &lumicue::SetlistPanel::saveRequested, this,
            &TFormMain::SetlistSaveClick);
    connect(SetlistPanel1, &lumicue::SetlistPanel::closeRequested, this,
            &TFormMain::SetlistCloseClick);
}

bool TFormMain::OpenSetlistFile(const QString& path, int encodingIndex) {
    const int chosen = encodingIndex < 0 ? openDialog().encodingIndex() : encodingIndex;
    auto read = lumicue::readSetlistFile(path, chosen);
    if (auto* error = std::get_if<lumicue::ReadError>(&read)) {
        dlg.showError(this, error->message);
        return false;
    }
    auto& setlist = std::get<lumicue::Setlist>(read);
    const QString notice = setlist.notice;
    const QString name = QFileInfo(setlist.path).fileName();
    int unplayable = 0;
    for (const lumicue::SetlistSong& song : setlist.songs)
        unplayable += song.playable() ? 0 : 1;
    LastFolder = QFileInfo(setlist.path).absolutePath();
    rememberRecentFile(setlist.path);
    Setlist1->load(std::move(setlist));
    SetlistPanel1->show();
    QString status = QStringLiteral("セットリスト %1 を読み込みました（%2 曲）。")
                         .arg(name)
                         .arg(Setlist1->size());
    if (unplayable > 0)
        status += QStringLiteral("開けない曲が %1 曲あります（× の曲。次の曲では飛ばします）。")
                      .arg(unplayable);
    status += QStringLiteral("「次の曲」で最初の曲を開きます。");
    ShowStatus(status);
    if (!notice.isEmpty())
        dlg.showInformation(this, notice);
    return true;
}

void TFormMain::RestoreSetlist(const QString& path, int current) {
    if (path.isEmpty())
        return;
    if (Setlist1->setlist().path != path) {
        const int chosen =
            OpenTextFileDialog1 ? OpenTextFileDialog1->encodingIndex() : ChosenEncoding;
        auto read = lumicue::readSetlistFile(path, chosen);
        if (auto* error = std::get_if<lumicue::ReadError>(&read)) {
            ShowStatus(QStringLiteral("セットリスト %1 を読み直せませんでした: %2")
                           .arg(QFileInfo(path).fileName(), error->message));
            return;
        }
        Setlist1->load(std::get<lumicue::Setlist>(std::move(read)));
        SetlistPanel1->show();
    }
    Setlist1->setCurrent(current);
}

bool TFormMain::OpenSong(int index, QString* reason) {
    if (index < 0 || index >= Setlist1->size()) {
        if (reason)
            *reason = lumicue::refusedStepMessage(Setlist1->setlist().songs, +1);
        return false;
    }
    lumicue::SetlistSong& song = Setlist1->songForUpdate(index);
    const int chosen = openDialog().encodingIndex();
    // Read now: the file may have changed or gone since the list was read.
    auto read = lumicue::readSetlistSong(song, chosen);
    Setlist1->songUpdated(index);
    if (std::holds_alternative<lumicue::ReadError>(read)) {
        if (reason)
            *reason = QStringLiteral("「%1」を開けません: %2").arg(song.title, song.problem);
        return false;
    }
    // The previous song's clock must not play this one.
    StopClock();
    {
        // Reading into the memo and making the list are one step to undo.
        auto undoable = Work->step(QStringLiteral("曲を開く"));
        if (!LoadScriptFile(song.path, chosen)) {
            if (reason)
                *reason = QStringLiteral("「%1」を開けません。").arg(song.title);
            return false;
        }
        ForgetDueLine();
        Show.clearLines();
        Btn_CopyStartClick();
        SelectRow(0);
        Setlist1->setCurrent(index);
    }
    Setlist1->noteOpened(song.path, song.listTitle);
    ShowStatus(QStringLiteral("%1 曲目「%2」を開きました。").arg(index + 1).arg(song.title));
    return true;
}

bool TFormMain::StepSong(int step, QString* reason) {
    // A song that fails to open now is marked and passed over like the ones marked before.
    QStringList skippedWords;
    for (int attempt = 0; attempt <= Setlist1->size(); ++attempt) {
        const auto next = Setlist1->step(step);
        if (!next) {
            if (reason) {
                skippedWords << lumicue::refusedStepMessage(Setlist1->setlist().songs, step);
                *reason = skippedWords.join(QStringLiteral(" "));
            }
            return false;
        }
        const QString skipped = lumicue::skippedSongsMessage(Setlist1->setlist().songs, *next);
        if (!skipped.isEmpty())
            skippedWords << skipped.split(u'\n');
        QString failure;
        if (OpenSong(next->index, &failure)) {
            if (!skippedWords.isEmpty())
                ShowStatus(skippedWords.join(QStringLiteral(" ")) + QStringLiteral(" ") +
                           StatusText());
            return true;
        }
        skippedWords << failure;
    }
    return false;
}

void TFormMain::SetlistSaveClick() {
    const auto& songs = Setlist1->openedSongs();
    if (songs.empty()) {
        dlg.showInformation(this, QStringLiteral("この起動ではまだ曲を開いていないため、"
                                                 "セットリストに書く曲がありません。"));
        return;
    }
    QString start = Setlist1->setlist().path;
    if (start.isEmpty())
        start = LastFolder;
    const QString path = dlg.chooseSaveFile(this, QStringLiteral("セットリストを保存"), start,
                                            QStringLiteral("セットリスト (*.m3u8)"));
    if (path.isEmpty())
        return;
    QString target = path;
    if (!lumicue::isSetlistFileName(target))
        target += QStringLiteral(".m3u8");
    if (const auto error = lumicue::writeSetlistFile(target, songs)) {
        dlg.showError(this, *error);
        return;
    }
    rememberRecentFile(QFileInfo(target).absoluteFilePath());
    ShowStatus(QStringLiteral("この起動で開いた %1 曲をセットリスト %2 に保存しました。")
                   .arg(songs.size())
                   .arg(QFileInfo(target).fileName()));
}

void TFormMain::SetlistCloseClick() {
    Setlist1->clear();
    SetlistPanel1->hide();
}
