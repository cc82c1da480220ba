/*
 * Shows a setlist beside the pages: a caption, a read-only table bound to SetlistModel, a
 * next-song label and four buttons. User actions on the panel never change the model. Double-click
 * or Enter emits openRequested with the row, the step buttons emit stepRequested with -1 or +1,
 * and save and close emit their own signals, so the receiver decides what happens. The model's
 * songsChanged and modelReset both re-run refresh, which rebuilds the caption and next-song text
 * and scrolls to the current song.
 */
#include "setlist/gui_setlist_panel.h"

#include "setlist/setlist_model.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace lumicue {

// The model is held by reference and must outlive the panel; the panel only reads it.
SetlistPanel::SetlistPanel(SetlistModel& model, QWidget* parent) : QFrame(parent), model_(model) {
    setObjectName(QStringLiteral("SetlistPanel"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("SetlistCaption"));
    caption_->setWordWrap(true);
    layout->addWidget(caption_);

    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("SetlistList"));
    list_->setAccessibleName(QStringLiteral("セットリストの曲"));
    // The view reads rows straight from the model; NoEditTriggers keeps every cell read-only.
    list_->setModel(&model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With single row selection, selectedSong sees zero or one selected row.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    // The mark column is sized to its content, the title takes the spare width, and the file
    // column can be resized by the user.
    list_->horizontalHeader()->setSectionResizeMode(SetlistModel::MarkColumn,
                                                    QHeaderView::ResizeToContents);
    list_->horizontalHeader()->setSectionResizeMode(SetlistModel::TitleColumn,
                                                    QHeaderView::Stretch);
    list_->horizontalHeader()->setSectionResizeMode(SetlistModel::FileColumn,
                                                    QHeaderView::Interactive);
    // Key presses on the table reach eventFilter first, so Enter can be taken before the view
    // handles it.
    list_->installEventFilter(this);
    // Stretch 1 gives the table all spare height; the labels and button rows keep their natural
    // size.
    layout->addWidget(list_, 1);

    next_label_ = new QLabel(this);
    next_label_->setObjectName(QStringLiteral("SetlistNext"));
    layout->addWidget(next_label_);

    auto* steps = new QHBoxLayout;
    previous_ = new QPushButton(QStringLiteral("前の曲"), this);
    previous_->setObjectName(QStringLiteral("SetlistPrevious"));
    next_ = new QPushButton(QStringLiteral("次の曲"), this);
    next_->setObjectName(QStringLiteral("SetlistNextButton"));
    previous_->setToolTip(QStringLiteral("前の曲を開きます（開けない曲は飛ばします）"));
    next_->setToolTip(QStringLiteral("次の曲を開きます（開けない曲は飛ばします）"));
    steps->addWidget(previous_);
    steps->addWidget(next_);
    layout->addLayout(steps);
    auto* files = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("セットリストを保存"), this);
    save_->setObjectName(QStringLiteral("SetlistSave"));
    save_->setToolTip(QStringLiteral("この起動で開いた曲を、開いた順にセットリストに書きます"));
    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    close_->setObjectName(QStringLiteral("SetlistClose"));
    close_->setToolTip(QStringLiteral("セットリストを閉じます（開いている曲はそのままです）"));
    files->addWidget(save_);
    files->addWidget(close_);
    layout->addLayout(files);

    // Passes the clicked row as it is; the receiver checks the range and whether the song can be
    // opened.
    connect(list_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { emit openRequested(index.row()); });
    // The buttons do not move through the list themselves; the receiver of stepRequested runs the
    // step.
    connect(previous_, &QPushButton::clicked, this, [this] { emit stepRequested(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { emit stepRequested(+1); });
    connect(save_, &QPushButton::clicked, this, &SetlistPanel::saveRequested);
    connect(close_, &QPushButton::clicked, this, &SetlistPanel::closeRequested);
    // load emits modelReset (from endResetModel) and then songsChanged, so refresh runs after
    // each; setCurrent and songUpdated emit only songsChanged.
    connect(&model_, &SetlistModel::songsChanged, this, &SetlistPanel::refresh);
    connect(&model_, &QAbstractItemModel::modelReset, this, &SetlistPanel::refresh);
    // Fills the caption and labels before the model sends its first signal.
    refresh();
}

int SetlistPanel::selectedSong() const {
    const auto rows = list_->selectionModel()->selectedRows();
    // With no selection this is -1; otherwise it is the row of the one selected row.
    return rows.isEmpty() ? -1 : rows.front().row();
}

// Consumes only Return or keypad Enter on the table while a row is selected; every other event
// goes on to QFrame.
bool SetlistPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter with nothing selected is not consumed and goes on to the view.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && selectedSong() >= 0) {
            emit openRequested(selectedSong());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Counts playable songs to build the caption. For example, 12 songs with 2 problems gives playable
// 10, so a second line reports 2 songs that cannot be opened.
void SetlistPanel::refresh() {
    const Setlist& setlist = model_.setlist();
    // After clear the setlist path is empty, so the caption shows no file name.
    const QString name = setlist.path.isEmpty() ? QString() : QFileInfo(setlist.path).fileName();
    int playable = 0;
    for (const SetlistSong& song : setlist.songs)
        playable += song.playable() ? 1 : 0;
    QString caption = QStringLiteral("セットリスト: %1（%2 曲）").arg(name).arg(model_.size());
    if (playable < model_.size())
        caption += QStringLiteral("\n× 開けない曲 %1 曲（次の曲では飛ばします）")
                       .arg(model_.size() - playable);
    caption_->setText(caption);
    // An empty nextTitle shows the "none" wording instead of a title.
    const QString next = model_.nextTitle();
    next_label_->setText(next.isEmpty() ? QStringLiteral("次の曲: なし")
                                        : QStringLiteral("次の曲: ") + next);
    // Keeps the current song in view; it is skipped while no song is current (-1).
    if (model_.current() >= 0)
        list_->scrollTo(model_.index(model_.current(), 0));
}

} // namespace lumicue
