#include "app/work_keeper.h"

#include "app/form_main.h"
#include "app/memo_text.h"
#include "cues/autosave_file.h"
#include "setlist/setlist_model.h"
#include "ui_form_main.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUndoCommand>
#include <QVBoxLayout>

namespace lumicue {
namespace {

class WorkCommand : public QUndoCommand {
public:
    WorkCommand(WorkKeeper& keeper, const QString& name, WorkSnapshot before, WorkSnapshot after)
        : QUndoCommand(name), keeper_(keeper), before_(std::move(before)),
          after_(std::move(after)) {}
    // Pushed once the action has run: its first redo is the action itself.
    void redo() override {
        if (first_) {
            first_ = false;
            return;
        }
        keeper_.apply(after_);
    }
    void undo() override { keeper_.apply(before_); }

private:
    WorkKeeper& keeper_;
    WorkSnapshot before_;
    WorkSnapshot after_;
    bool first_ = true;
};

} // namespace

WorkKeeper::Step::Step(WorkKeeper& keeper, QString name)
    : keeper_(keeper), name_(std::move(name)), outer_(keeper.stepDepth_++ == 0) {
    if (outer_)
        before_ = keeper.capture();
}

WorkKeeper::Step::~Step() {
    --keeper_.stepDepth_;
    if (!outer_)
        return;
    WorkSnapshot after = keeper_.capture();
    if (!(after == before_))
        keeper_.stack_.push(new WorkCommand(keeper_, name_, std::move(before_), std::move(after)));
}

WorkKeeper::WorkKeeper(TFormMain& form) : QObject(&form), form_(form) {
    Ui::TFormMain& ui = form.controls();
    // Each step holds the work twice; a long evening of steps stays bounded.
    stack_.setUndoLimit(50);
    timer_.setSingleShot(true);
    timer_.setInterval(kAutosaveDelayMs);
    connect(&timer_, &QTimer::timeout, this, &WorkKeeper::autosaveDue);

    connect(ui.Memo1->document(), &QTextDocument::contentsChanged, this, &WorkKeeper::changed);
    const CueListModel* model = &form.cueList();
    connect(model, &QAbstractItemModel::dataChanged, this, &WorkKeeper::changed);
    connect(model, &QAbstractItemModel::modelReset, this, &WorkKeeper::changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, &WorkKeeper::changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &WorkKeeper::changed);

    // The list's menu and the memo's menu both offer the work's undo and redo; Ctrl+Z in the
    // memo reaches them once the memo's own typing history is used up.
    QAction* undo = stack_.createUndoAction(this, QStringLiteral("元に戻す"));
    undo->setObjectName(QStringLiteral("mnUndo"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetShortcut);
    QAction* redo = stack_.createRedoAction(this, QStringLiteral("やり直し"));
    redo->setObjectName(QStringLiteral("mnRedo"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setShortcutContext(Qt::WidgetShortcut);
    QMenu* popup = form.popupMenu();
    popup->addSeparator()->setObjectName(QStringLiteral("N6"));
    popup->addAction(undo);
    popup->addAction(redo);
    ui.ListView1->addAction(undo);
    ui.ListView1->addAction(redo);

    ui.Memo1->installEventFilter(this);
    ui.Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.Memo1, &QWidget::customContextMenuRequested, this, [this, undo, redo](QPoint pos) {
        QPlainTextEdit* memo = form_.controls().Memo1;
        QMenu* menu = memo->createStandardContextMenu(pos);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* top = menu->actions().value(0);
        menu->insertAction(top, undo);
        menu->insertAction(top, redo);
        menu->insertSeparator(top);
        menu->popup(memo->viewport()->mapToGlobal(pos));
    });

    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &WorkKeeper::flush);
}

WorkSnapshot WorkKeeper::capture() const {
    Ui::TFormMain& ui = form_.controls();
    WorkSnapshot work;
    work.memo = memoText(*ui.Memo1);
    work.rows = form_.cueList().rows();
    work.document = form_.document;
    work.setlistPath = form_.setlist().setlist().path;
    work.currentSong = form_.setlist().current();
    return work;
}

void WorkKeeper::apply(const WorkSnapshot& work) {
    Ui::TFormMain& ui = form_.controls();
    if (memoText(*ui.Memo1) != work.memo)
        ui.Memo1->setPlainText(work.memo);
    form_.cueList().resetRows(work.rows);
    form_.document = work.document;
    if (work.document.sendingView) {
        form_.showSendingView();
        form_.selectRow(0);
    } else {
        form_.showPreparationView();
    }
    // Undo marks the song the work belonged to; another setlist read since stays.
    if (work.setlistPath == form_.setlist().setlist().path)
        form_.setlist().setCurrent(work.currentSong);
    changed();
}

bool WorkKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QTextDocument* doc = form_.controls().Memo1->document();
        if (key->matches(QKeySequence::Undo) && !doc->isUndoAvailable() && stack_.canUndo()) {
            stack_.undo();
            return true;
        }
        if (key->matches(QKeySequence::Redo) && !doc->isRedoAvailable() && stack_.canRedo()) {
            stack_.redo();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WorkKeeper::changed() {
    unsaved_ = true;
    form_.controls().BtnSave->setEnabled(capture().saveEnabled());
    // Not restarted by later changes: steady typing is written every interval all the same.
    if (!path_.isEmpty() && !timer_.isActive())
        timer_.start();
}

void WorkKeeper::markSaved() {
    if (!openedOverRecovered_)
        recovered_.reset();
    writeOrRemoveAutosave(false);
    // The restored work is in a file now: nothing left to tell or to discard.
    if (!recovered_ && notice_)
        notice_->hide();
}

void WorkKeeper::showMoved() {
    if (!path_.isEmpty() && !timer_.isActive())
        timer_.start();
}

void WorkKeeper::markOpened() {
    if (recovered_)
        openedOverRecovered_ = true;
    writeOrRemoveAutosave(false);
    // The window no longer shows the restored work; it is kept, and the notice says where.
    if (recovered_ && notice_ && !notice_->isHidden())
        showNotice(QStringLiteral("元に戻したメモとリストは、開いたファイルに置き換わりました"
                                  "（元に戻す で戻せます。要らなければ「破棄」）。"),
                   true);
}

bool WorkKeeper::startAutosave(const QString& path) {
    path_ = path;
    const AutosaveRead found = readAutosave(path);
    if (found.status == AutosaveRead::Status::Broken) {
        // Never deleted: a newer Lumicue's file or a damaged one may still hold the only copy.
        const QString aside = setAutosaveAside(path, QDateTime::currentDateTime());
        if (aside.isEmpty()) {
            showAutosaveOff(
                QStringLiteral("前回の自動保存ファイル %1 を読めず、移すこともできませんでした。"
                               "上書きしないよう、自動保存は止めています。")
                    .arg(QDir::toNativeSeparators(path)));
            return false;
        }
        showNotice(QStringLiteral("前回の自動保存ファイルを読めなかったため、%1 として残しました。")
                       .arg(QDir::toNativeSeparators(aside)),
                   false);
        return false;
    }
    if (!found.content.holdsWork()) {
        removeAutosave(path);
        return false;
    }
    const AutosaveContent& content = found.content;
    const bool withWork = content.recovered || content.work;
    // The older recovered work first, so that 元に戻す goes back to it from the newer one.
    if (withWork)
        apply(content.recovered ? *content.recovered : *content.work);
    form_.restoreSetlist(content.setlistPath, content.currentSong);
    stack_.clear();
    if (content.recovered && content.work) {
        auto restored = step(QStringLiteral("復元"));
        apply(*content.work);
    }
    // Work recovered once and then opened over stays until it is dropped; work of the last
    // run goes once the performer saves it.
    recovered_ = content.recovered ? content.recovered : content.work;
    openedOverRecovered_ = content.recovered && content.work;
    unsaved_ = content.work.has_value();
    writeOrRemoveAutosave(unsaved_);
    if (withWork)
        showNotice(QStringLiteral("前回保存されていなかったメモとリストを元に戻しました。"), true);
    else
        showNotice(QStringLiteral("前回のセットリストを、開いていた曲のところから続けられます。"),
                   false);
    return true;
}

void WorkKeeper::autosaveDue() {
    writeOrRemoveAutosave(unsaved_);
}

void WorkKeeper::writeOrRemoveAutosave(bool windowUnsaved) {
    unsaved_ = windowUnsaved;
    timer_.stop();
    if (path_.isEmpty())
        return;
    AutosaveContent content;
    if (windowUnsaved) {
        WorkSnapshot work = capture();
        if (work.holdsWork())
            content.work = std::move(work);
    }
    content.recovered = recovered_;
    content.setlistPath = form_.setlist().setlist().path;
    content.currentSong = form_.setlist().current();
    if (!content.holdsWork()) {
        removeAutosave(path_);
        return;
    }
    // A failed write keeps the last good autosave; the next change tries again.
    if (const auto error = writeAutosave(path_, content); error && !autosaveFailureShown_) {
        autosaveFailureShown_ = true;
        showNotice(
            QStringLiteral("自動保存できませんでした。作業はこまめに「保存」してください。\n") +
                *error,
            recovered_.has_value());
    } else if (!error) {
        autosaveFailureShown_ = false;
    }
}

void WorkKeeper::flush() {
    if (timer_.isActive() || unsaved_)
        autosaveDue();
}

void WorkKeeper::showNotice(const QString& text, bool offerDiscard) {
    if (!notice_) {
        notice_ = new QFrame(form_.centralWidget());
        notice_->setObjectName(QStringLiteral("AutosaveNotice"));
        notice_->setFrameShape(QFrame::StyledPanel);
        notice_->setStyleSheet(QStringLiteral("#AutosaveNotice { background: #fff4c2; }"));
        auto* row = new QHBoxLayout(notice_);
        row->setContentsMargins(6, 2, 6, 2);
        auto* label = new QLabel(notice_);
        label->setObjectName(QStringLiteral("AutosaveNoticeText"));
        label->setWordWrap(true);
        row->addWidget(label, 1);
        auto* discard = new QPushButton(QStringLiteral("破棄"), notice_);
        discard->setObjectName(QStringLiteral("AutosaveDiscard"));
        discard->setToolTip(
            QStringLiteral("元に戻したメモとリストを捨てます（元に戻す で取り消せます）"));
        row->addWidget(discard);
        auto* close = new QPushButton(QStringLiteral("閉じる"), notice_);
        close->setObjectName(QStringLiteral("AutosaveNoticeClose"));
        close->setToolTip(QStringLiteral("このお知らせを閉じます（メモとリストはそのままです）"));
        row->addWidget(close);
        connect(discard, &QPushButton::clicked, this, &WorkKeeper::discardRestored);
        connect(close, &QPushButton::clicked, notice_, &QWidget::hide);
        if (auto* layout = qobject_cast<QVBoxLayout*>(form_.centralWidget()->layout()))
            layout->insertWidget(0, notice_);
    }
    notice_->findChild<QLabel*>(QStringLiteral("AutosaveNoticeText"))->setText(text);
    notice_->findChild<QPushButton*>(QStringLiteral("AutosaveDiscard"))->setVisible(offerDiscard);
    notice_->show();
}

void WorkKeeper::showAutosaveOff(const QString& why) {
    timer_.stop();
    path_.clear();
    showNotice(why, false);
}

void WorkKeeper::discardRestored() {
    {
        auto s = step(QStringLiteral("破棄"));
        Ui::TFormMain& ui = form_.controls();
        ui.Memo1->clear();
        form_.cueList().clear();
        form_.document.forgetFiles();
        form_.showPreparationView();
    }
    recovered_.reset();
    openedOverRecovered_ = false;
    markSaved();
    if (notice_)
        notice_->hide();
}

} // namespace lumicue
