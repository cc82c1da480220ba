/*
 * Implements the modal dialog that lists candidate windows. The caller fills it with SetRows, runs
 * it, and reads the result code. On OK the caller calls SelectedWindow. Each row's window handle
 * is stored as user data on the column-0 item and read back from there. The three buttons, Escape
 * and the frame close all end the dialog with one of the Result codes. Reread lets the caller
 * refill the rows and open the dialog again.
 */
#include "delivery/form_list.h"

#include "ui_form_list.h"

#include <QHeaderView>
#include <QShowEvent>

TFormList::TFormList(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormList>()) {
    ui->setupUi(this);
    // Above every ordinary window, so the dialog is not lost behind the browser it lists.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Keeps the selected row drawn in the highlight colours even while the table does not have
    // focus.
    ui->ListView1->setStyleSheet(
        QStringLiteral("QTableView::item:selected:!active { background: palette(highlight); "
                       "color: palette(highlighted-text); }"));
    // Enter takes the row chosen, wherever the focus is in the dialog.
    ui->ButtonOK->setDefault(true);
    // Each button ends the modal loop with its own code, and runModal returns that code to the
    // caller.
    connect(ui->ButtonOK, &QPushButton::clicked, this, [this] { done(ResultOK); });
    connect(ui->ButtonCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(ui->ButtonRead, &QPushButton::clicked, this, [this] { done(ResultReread); });
}

TFormList::~TFormList() = default;

void TFormList::SetRows(const std::vector<lumicue::TargetCandidate>& rows, int chosen) {
    ui->ListView1->clearContents();
    ui->ListView1->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const lumicue::TargetCandidate& row = rows[static_cast<std::size_t>(i)];
        auto* item = new QTableWidgetItem(row.caption);
        // Column 0 carries the handle, which SelectedWindow reads back from the same column.
        item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(row.handle));
        ui->ListView1->setItem(i, 0, item);
        ui->ListView1->setItem(i, 1, new QTableWidgetItem(row.program));
        ui->ListView1->setItem(i, 2, new QTableWidgetItem(row.description));
    }
    // Clearing both the selection and the current item leaves nothing selected unless chosen is in
    // range, and SelectedWindow then returns 0.
    ui->ListView1->clearSelection();
    ui->ListView1->setCurrentItem(nullptr);
    if (chosen >= 0 && chosen < static_cast<int>(rows.size()))
        ui->ListView1->selectRow(chosen);
    ui->ListView1->resizeColumnsToContents();
}

lumicue::platform::WindowHandle TFormList::SelectedWindow() const {
    // This lists only rows whose every column is selected; the first one is used.
    const auto selected = ui->ListView1->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return 0;
    const QTableWidgetItem* item = ui->ListView1->item(selected.front().row(), 0);
    return item ? static_cast<lumicue::platform::WindowHandle>(
                      item->data(Qt::UserRole).toULongLong())
                : 0;
}

void TFormList::FormShow() {
    raise();
    activateWindow();
}

// Escape and the frame close end with ResultCancel instead of QDialog's default rejection code.
void TFormList::reject() {
    done(ResultCancel);
}

void TFormList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Raises and activates the dialog only for show events raised by the application itself, not
    // for those coming from the window system.
    if (!event->spontaneous())
        FormShow();
}
