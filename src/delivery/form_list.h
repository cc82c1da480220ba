#pragma once
// The window choice dialog: titles of the top-level windows that contain the title filter.

#include "delivery/title_filter.h"
#include "platform/platform.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class TFormList;
}

class TFormList : public QDialog {
    Q_OBJECT
public:
    // Modal results of the three buttons; closing by the frame counts as Cancel.
    enum Result { ResultOK = 1, ResultCancel = 2, ResultReread = 4 };

    explicit TFormList(QWidget* parent = nullptr);
    ~TFormList() override;

    Ui::TFormList& controls() { return *ui; }

    // Replaces the rows: caption the upper-cased title, data the window handle, then the
    // program and the description; the row `chosen` (-1: none) is selected.
    void SetRows(const std::vector<lumicue::TargetCandidate>& rows, int chosen = -1);
    // Handle of the selected row; 0 when no row is selected.
    lumicue::platform::WindowHandle SelectedWindow() const;
    void FormShow();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFormList> ui;
};
