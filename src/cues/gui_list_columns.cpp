#include "cues/gui_list_columns.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace lumicue {

ListColumns::ListColumns(QTableView& view)
    : QObject(&view), view_(view), hand_(view.horizontalHeader()->count(), 0) {
    QHeaderView* header = view.horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!fitting_ && column >= 0 && column < static_cast<int>(hand_.size()))
            hand_[column] = width;
    });
    // The view fits the column on this signal itself (connected first); then the column
    // follows its content again.
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
        if (column >= 0 && column < static_cast<int>(hand_.size()))
            hand_[column] = 0;
    });
}

void ListColumns::fit(int first) {
    fitting_ = true;
    const QAbstractItemView& asView = view_; // sizeHintForColumn is public there
    QHeaderView* header = view_.horizontalHeader();
    for (int c = std::max(first, 0); c < static_cast<int>(hand_.size()); ++c) {
        const int content = std::max(asView.sizeHintForColumn(c), header->sectionSizeHint(c));
        view_.setColumnWidth(c, std::max(content, hand_[c]));
    }
    fitting_ = false;
}

void ListColumns::setHandWidths(const std::vector<int>& widths) {
    for (std::size_t c = 0; c < hand_.size(); ++c)
        hand_[c] = c < widths.size() ? std::max(widths[c], 0) : 0;
    fitting_ = true;
    for (int c = 0; c < static_cast<int>(hand_.size()); ++c)
        if (hand_[c] > view_.columnWidth(c))
            view_.setColumnWidth(c, hand_[c]);
    fitting_ = false;
}

} // namespace lumicue
