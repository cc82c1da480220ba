#pragma once
// Nothing the performer made is lost: every action that clears or replaces the memo or the
// cue list is an undo step, and work not saved to a file is autosaved a moment after each
// change and brought back at the next start.

#include "cues/work_snapshot.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUndoStack>
#include <optional>

class QFrame;
class TFormMain;

namespace lumicue {

class WorkKeeper : public QObject {
    Q_OBJECT
public:
    // At most this long between a change and its autosave: a crash loses less than 2 s.
    static constexpr int kAutosaveDelayMs = 1500;

    explicit WorkKeeper(TFormMain& form);

    WorkSnapshot capture() const;
    void apply(const WorkSnapshot& work);

    // One undoable action: the work before is taken here, the work after when it ends, and
    // the step is kept only when the two differ.
    class Step {
    public:
        Step(WorkKeeper& keeper, QString name);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        WorkKeeper& keeper_;
        QString name_;
        WorkSnapshot before_;
        // A step inside another (opening a song reads a file and imports it) is part of it.
        bool outer_ = true;
    };
    [[nodiscard]] Step step(const QString& name) { return Step(*this, name); }

    QUndoStack& undoStack() { return stack_; }

    // The work is what the files hold now: saved by the performer, which also lets go of work
    // brought back at the start when no other file was opened since.
    void markSaved();
    // The show moved on (another song of the setlist) without the work changing: the autosave
    // follows it.
    void showMoved();
    // A file was opened into the window: nothing there is unsaved, but work brought back at
    // the start stays in the autosave until it is saved or dropped.
    void markOpened();
    bool unsaved() const { return unsaved_; }
    // Work brought back at the start that the performer has neither saved nor dropped.
    const std::optional<WorkSnapshot>& recovered() const { return recovered_; }

    // Autosaves to `path` from now on; brings back the work found there, with a notice. A
    // file there that cannot be read is moved aside, and the notice names where.
    // Returns true when work was brought back.
    bool startAutosave(const QString& path);
    const QString& autosavePath() const { return path_; }
    // Writes the autosave now (or removes it when there is nothing unsaved).
    void autosaveDue();
    // At exit or logout: whatever is pending is written at once.
    void flush();
    const QTimer& autosaveTimer() const { return timer_; }
    // The notice shown after a restore (null before any).
    QFrame* restoreNotice() const { return notice_; }
    void discardRestored();
    // A start without the lock: no autosave, and the performer is told why.
    void showAutosaveOff(const QString& why);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();
    void writeOrRemoveAutosave(bool windowUnsaved);
    void showNotice(const QString& text, bool offerDiscard);

    TFormMain& form_;
    QUndoStack stack_;
    QTimer timer_;
    QString path_;
    bool unsaved_ = false;
    int stepDepth_ = 0;
    std::optional<WorkSnapshot> recovered_;
    // A file was opened over the recovered work: saving then saves that file, not it.
    bool openedOverRecovered_ = false;
    bool autosaveFailureShown_ = false;
    QFrame* notice_ = nullptr;
};

} // namespace lumicue
