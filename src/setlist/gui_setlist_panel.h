#pragma once
// The show's songs beside the pages: the list (double-click or Enter opens a song) and the
// buttons to step through it and to write the songs of this run as a setlist.

#include <QFrame>

class QLabel;
class QPushButton;
class QTableView;

namespace lumicue {

class SetlistModel;

class SetlistPanel : public QFrame {
    Q_OBJECT
public:
    SetlistPanel(SetlistModel& model, QWidget* parent = nullptr);

    QTableView* list() const { return list_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* closeButton() const { return close_; }
    // The selected song, -1 when none.
    int selectedSong() const;

signals:
    void openRequested(int index);
    void stepRequested(int step);
    void saveRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    SetlistModel& model_;
    QLabel* caption_ = nullptr;
    QLabel* next_label_ = nullptr;
    QTableView* list_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace lumicue
