#pragma once
// The cue list's columns: each as wide as its content, or wider where the performer dragged it
// wider. Those widths come back at the next start; a double click on a column's edge gives the
// column back to its content.

#include <QObject>
#include <vector>

class QTableView;

namespace lumicue {

class ListColumns : public QObject {
public:
    explicit ListColumns(QTableView& view);

    // Fits the columns from `first` on to their content, none narrower than its width set by
    // hand.
    void fit(int first = 0);
    // One width per column, 0 where none was set by hand.
    const std::vector<int>& handWidths() const { return hand_; }
    void setHandWidths(const std::vector<int>& widths);

private:
    QTableView& view_;
    std::vector<int> hand_;
    bool fitting_ = false;
};

} // namespace lumicue
