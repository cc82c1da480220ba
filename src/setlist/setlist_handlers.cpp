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

// Builds the model and panel, puts them in a splitter in place of the page control, and wires the
// panel's signals to the handlers below.
void TFormMain::setUpSetlist() {
    setlistModel = new lumicue::SetlistModel(this);
    setlistView = new lumicue::SetlistPanel(*setlistModel, this);
    // Beside the pages, so the songs stay in sight while preparing and while sending.
    auto* splitter = new QSplitter(Qt::Horizontal, ui->centralwidget);
    splitter->setObjectName(QStringLiteral("SetlistSplitter"));
    splitter->setChildrenCollapsible(false);
    // Sized as the pages were, so the window lays out as before while no setlist shows.
    splitter->setSizePolicy(ui->PageControl1->sizePolicy());
    // replaceWidget hands back the layout item that held the pages. Only that item is deleted; the
    // widget itself then moves into the splitter.
    delete ui->centralLayout->replaceWidget(ui->PageControl1, splitter);
    splitter->addWidget(ui->PageControl1);
    splitter->addWidget(setlistView);
    // With stretch 3:1, the pages get three quarters of any extra width.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // The panel stays hidden until a playlist is loaded or restored.
    setlistView->hide();

    // Opening from the list goes straight to openSong; a failure only shows the reason in the
    // status.
    connect(setlistView, &lumicue::SetlistPanel::openRequested, this, [this](int index) {
        QString reason;
        if (!openSong(index, &reason))
            showStatus(reason);
    });
    // next-song and previous-song from every way in, the panel's buttons among them.
    showCommands.setSongSwitcher([this](int step) {
        lumicue::CommandAnswer answer;
        answer.done = stepSong(step, &answer.reason);
        if (!answer.done)
            showStatus(answer.reason);
        return answer;
    });
    connect(setlistView, &lumicue::SetlistPanel::stepRequested, this, [this](int step) {
        // Any positive step means next song; anything else means previous song.
        showCommands.run(step > 0 ? lumicue::Command::NextSong : lumicue::Command::PreviousSong);
    });
    // The panels and the overlay learn the songs from the show state.
    connect(setlistModel, &lumicue::SetlistModel::songsChanged, this, [this] {
        showState.setSongs(setlistModel->currentTitle(), setlistModel->nextTitle());
    });
    connect(setlistModel, &lumicue::SetlistModel::songsChanged, this, [this] {
        // workKeeper and FormDisplay are checked before use, since either may not exist when the
        // signal fires.
        if (workKeeper)
            workKeeper->showMoved();
    });
    connect(&showState, &lumicue::ShowState::changed, this, [this] {
        if (FormDisplay)
            FormDisplay->ShowNextSong(showState.nextSongTitle());
    });
    connect(setlistView, &lumicue::SetlistPanel::saveRequested, this, &TFormMain::setlistSaveClick);
    connect(setlistView, &lumicue::SetlistPanel::closeRequested, this,
            &TFormMain::setlistCloseClick);
}

bool TFormMain::openSetlistFile(const QString& path, int encodingIndex) {
    // A negative encodingIndex means the encoding chosen in the open dialog is used.
    const int chosen = encodingIndex < 0 ? openDialog().encodingIndex() : encodingIndex;
    auto read = lumicue::readSetlistFile(path, chosen);
    if (auto* error = std::get_if<lumicue::ReadError>(&read)) {
        dlg.showError(this, error->message);
        return false;
    }
    // The notice, name and count of unplayable songs are taken before the setlist is moved into
    // the model.
    auto& setlist = std::get<lumicue::Setlist>(read);
    const QString notice = setlist.notice;
    const QString name = QFileInfo(setlist.path).fileName();
    int unplayable = 0;
    for (const lumicue::SetlistSong& song : setlist.songs)
        unplayable += song.playable() ? 0 : 1;
    lastFolder = QFileInfo(setlist.path).absolutePath();
    rememberRecentFile(setlist.path);
    // load sets the current song to -1, so no song is open yet; the status tells the user to step
    // to the first one.
    setlistModel->load(std::move(setlist));
    setlistView->show();
    QString status = QStringLiteral("セットリスト %1 を読み込みました（%2 曲）。")
                         .arg(name)
                         .arg(setlistModel->size());
    if (unplayable > 0)
        status += QStringLiteral("開けない曲が %1 曲あります（× の曲。次の曲では飛ばします）。")
                      .arg(unplayable);
    status += QStringLiteral("「次の曲」で最初の曲を開きます。");
    showStatus(status);
    // The notice about entries left out is shown as a dialog after the status is set.
    if (!notice.isEmpty())
        dlg.showInformation(this, notice);
    return true;
}

// Reads the playlist again only when a different one is loaded; otherwise only the current song is
// restored. setCurrent turns an out-of-range index into -1.
void TFormMain::restoreSetlist(const QString& path, int current) {
    if (path.isEmpty())
        return;
    if (setlistModel->setlist().path != path) {
        // Uses the dialog's encoding when the dialog exists, else the stored chosenEncoding.
        const int chosen =
            OpenTextFileDialog1 ? OpenTextFileDialog1->encodingIndex() : chosenEncoding;
        auto read = lumicue::readSetlistFile(path, chosen);
        if (auto* error = std::get_if<lumicue::ReadError>(&read)) {
            showStatus(QStringLiteral("セットリスト %1 を読み直せませんでした: %2")
                           .arg(QFileInfo(path).fileName(), error->message));
            return;
        }
        setlistModel->load(std::get<lumicue::Setlist>(std::move(read)));
        setlistView->show();
    }
    setlistModel->setCurrent(current);
}

bool TFormMain::openSong(int index, QString* reason) {
    // An out-of-range index gets the same refusal text as a forward step past the list.
    if (index < 0 || index >= setlistModel->size()) {
        if (reason)
            *reason = lumicue::refusedStepMessage(setlistModel->setlist().songs, +1);
        return false;
    }
    // Holds a reference into the model's song vector. readSetlistSong updates it in place, and
    // songUpdated runs even on failure so a newly broken song shows its mark.
    lumicue::SetlistSong& song = setlistModel->songForUpdate(index);
    const int chosen = openDialog().encodingIndex();
    // Read now: the file may have changed or gone since the list was read.
    auto read = lumicue::readSetlistSong(song, chosen);
    setlistModel->songUpdated(index);
    if (std::holds_alternative<lumicue::ReadError>(read)) {
        if (reason)
            *reason = QStringLiteral("「%1」を開けません: %2").arg(song.title, song.problem);
        return false;
    }
    // The previous song's clock must not play this one.
    stopClock();
    {
        // Reading into the memo and making the list are one step to undo.
        auto undoable = workKeeper->step(QStringLiteral("曲を開く"));
        // On failure the model's current song stays unchanged.
        if (!loadScriptFile(song.path, chosen)) {
            if (reason)
                *reason = QStringLiteral("「%1」を開けません。").arg(song.title);
            return false;
        }
        forgetDueLine();
        showState.clearLines();
        Btn_CopyStartClick();
        selectRow(0);
        setlistModel->setCurrent(index);
    }
    // Only songs that opened fully are recorded for saving.
    setlistModel->noteOpened(song.path, song.listTitle);
    // Adds one to show the song's 1-based position.
    showStatus(QStringLiteral("%1 曲目「%2」を開きました。").arg(index + 1).arg(song.title));
    return true;
}

bool TFormMain::stepSong(int step, QString* reason) {
    // A song that fails to open now is marked and passed over like the ones marked before.
    QStringList skippedWords;
    // At most size+1 attempts, so the loop ends even if songs keep failing to open.
    for (int attempt = 0; attempt <= setlistModel->size(); ++attempt) {
        const auto next = setlistModel->step(step);
        if (!next) {
            if (reason) {
                // The refusal is appended after any songs already passed over, so the reason lists
                // both.
                skippedWords << lumicue::refusedStepMessage(setlistModel->setlist().songs, step);
                *reason = skippedWords.join(QStringLiteral(" "));
            }
            return false;
        }
        const QString skipped = lumicue::skippedSongsMessage(setlistModel->setlist().songs, *next);
        if (!skipped.isEmpty())
            skippedWords << skipped.split(u'\n');
        QString failure;
        if (openSong(next->index, &failure)) {
            if (!skippedWords.isEmpty())
                showStatus(skippedWords.join(QStringLiteral(" ")) + QStringLiteral(" ") +
                           statusText());
            return true;
        }
        skippedWords << failure;
    }
    return false;
}

void TFormMain::setlistSaveClick() {
    // Takes the songs opened in this run, in the order they were first opened. load does not touch
    // this list, so it survives closing or replacing the playlist.
    const auto& songs = setlistModel->openedSongs();
    if (songs.empty()) {
        dlg.showInformation(this, QStringLiteral("この起動ではまだ曲を開いていないため、"
                                                 "セットリストに書く曲がありません。"));
        return;
    }
    // The save dialog starts at the loaded playlist, else at the last folder used.
    QString start = setlistModel->setlist().path;
    if (start.isEmpty())
        start = lastFolder;
    const QString path = dlg.chooseSaveFile(this, QStringLiteral("セットリストを保存"), start,
                                            QStringLiteral("セットリスト (*.m3u8)"));
    if (path.isEmpty())
        return;
    QString target = path;
    // Adds ".m3u8" when the name has neither suffix: "show" becomes "show.m3u8", while "show.m3u"
    // is kept as is and still written as UTF-8.
    if (!lumicue::isSetlistFileName(target))
        target += QStringLiteral(".m3u8");
    // A returned message means the write failed.
    if (const auto error = lumicue::writeSetlistFile(target, songs)) {
        dlg.showError(this, *error);
        return;
    }
    rememberRecentFile(QFileInfo(target).absoluteFilePath());
    showStatus(QStringLiteral("この起動で開いた %1 曲をセットリスト %2 に保存しました。")
                   .arg(songs.size())
                   .arg(QFileInfo(target).fileName()));
}

void TFormMain::setlistCloseClick() {
    // clear goes through load, so listeners get empty titles; the list of opened songs is kept.
    setlistModel->clear();
    setlistView->hide();
}
