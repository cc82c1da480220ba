// What the main window shows beyond its designed controls: tooltips, the tempo value, the
// recent files menu, and the guidance buttons' state.
#include "app/form_main.h"
#include "app/open_text_file_dialog.h"
#include "settings/show_setup.h"
#include "settings/side_files.h"
#include "ui_form_main.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

void TFormMain::showTempo() {
    auto* tempo = findChild<QLabel*>(QStringLiteral("LabelTempo"));
    if (!tempo)
        return;
    const float t = playClock.state().tempo > 0.0f ? playClock.state().tempo : 1.0f;
    const QString text = QStringLiteral("×%1").arg(static_cast<double>(t), 0, 'f', 2);
    if (tempo->text() != text)
        tempo->setText(text);
}

void TFormMain::buildExtras() {
    struct Tip {
        QWidget* widget;
        const char* text;
    };
    const Tip tips[] = {
        {ui->PanelOut, "ターゲットへの出力の入/切（右クリック: 未送信の行を確認済みにする）"},
        {ui->Btn_Start, "メモとリストを空にして最初からやり直します（Ctrl+Z で元に戻せます）"},
        {ui->Btn_Edit, "リストをメモに戻して編集します"},
        {ui->BtnSave, "リストをファイルに保存します（初めての保存ではファイル名を尋ねます）"},
        {ui->Btn_Sel, "送信先のウィンドウを選びます"},
        {ui->Btn_Exit, "ルミキューを終了します（保存していない作業は次の起動で戻ります）"},
        {ui->Btn_Clear, "メモを空にします（Ctrl+Z で元に戻せます）"},
        {ui->Btn_Read, "スクリプトや LRC ファイルを読み込みます"},
        {ui->Btn_CopyStart, "メモの内容をリストに取り込み、送信の画面に移ります"},
        {ui->Btn_One, "選んだ行を送信先に送ります"},
        {ui->Btn_Copy, "選んだ行をクリップボードにコピーします"},
        {ui->ButtonTimeSet, "選んだ行に今の時間を記録します"},
        {ui->PanelTime, "再生時間（クリックで時間を合わせます）"},
        {ui->ButtonStart, "時間に合わせた送信を開始／停止します"},
        {ui->Btn_Out, "表示パネルに切り替えます"},
        {ui->Btn_Slow, "時計を 0.5 秒遅らせます"},
        {ui->Btn_Fast, "時計を 0.5 秒早めます"},
        {ui->Btn_TempoDown, "テンポを 0.1 下げます（時計がゆっくり進みます）"},
        {ui->Btn_TempoUp, "テンポを 0.1 上げます（時計が速く進みます）"},
        {ui->Btn_Count, "カウントを送ります"},
        {ui->ButtonSendKao, "定型文を送ります"},
        {ui->ButtonCount, "カウント文字を①に戻します"},
    };
    for (const Tip& tip : tips)
        tip.widget->setToolTip(QString::fromUtf8(tip.text));

    // The top row holds the output panel and seven buttons: on the narrowest window the style's
    // wide buttons would leave the panel no room, so they may shrink down to their captions.
    for (QPushButton* b : ui->Panel1->findChildren<QPushButton*>()) {
        const QStyle* style = b->style();
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) +
                           2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                                style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b)));
    }

    // The tempo as a value beside its buttons; the clock's handlers change it, so it follows
    // every press and tick.
    auto* tempo = new QLabel(ui->Btn_TempoUp->parentWidget());
    tempo->setObjectName(QStringLiteral("LabelTempo"));
    tempo->setToolTip(QStringLiteral("今のテンポ"));
    if (auto* row =
            ui->Btn_TempoUp->parentWidget()->findChild<QHBoxLayout*>(QStringLiteral("Panel2Row3")))
        row->insertWidget(row->indexOf(ui->Btn_TempoUp) + 1, tempo);
    showTempo();
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui->Btn_TempoDown),
                               static_cast<QAbstractButton*>(ui->Btn_TempoUp),
                               static_cast<QAbstractButton*>(ui->ButtonStart)})
        connect(b, &QAbstractButton::clicked, tempo, [this] { showTempo(); });
    connect(&playClock, &lumicue::ShowClock::ticked, tempo, [this] { showTempo(); });

    // The recent files, beside "読込み".
    auto* recent = new QPushButton(QStringLiteral("最近のファイル"), ui->Btn_Read->parentWidget());
    recent->setObjectName(QStringLiteral("Btn_Recent"));
    recent->setToolTip(QStringLiteral("最近読み込んだ・保存したファイルを開きます"));
    auto* menu = new QMenu(recent);
    menu->setObjectName(QStringLiteral("RecentMenu"));
    recent->setMenu(menu);
    if (auto* row =
            ui->Btn_Read->parentWidget()->findChild<QHBoxLayout*>(QStringLiteral("Panel3Layout")))
        row->insertWidget(row->indexOf(ui->Btn_Read) + 1, recent);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (const QString& path : recentFiles) {
            QAction* open = menu->addAction(QFileInfo(path).fileName());
            open->setToolTip(path);
            open->setData(path);
            connect(open, &QAction::triggered, this, [this, path] {
                loadScriptFile(path, OpenTextFileDialog1 ? OpenTextFileDialog1->encodingIndex()
                                                         : chosenEncoding);
            });
        }
        if (recentFiles.isEmpty())
            menu->addAction(QStringLiteral("（まだありません）"))->setEnabled(false);
    });
}

void TFormMain::rememberRecentFile(const QString& path) {
    recentFiles = lumicue::withRecentFile(recentFiles, path);
}

void TFormMain::updateGuidanceButtons(bool targetChosen) {
    const QString file = lumicue::sideFilePath(QString::fromStdU16String(plat.programPath()),
                                               QStringLiteral(".info"));
    const struct {
        QPushButton* button;
        const QString& text;
        const char* key;
    } buttons[] = {{ui->Btn_An, InfoText1, "INFO1"}, {ui->Btn_An2, InfoText2, "INFO2"}};
    for (const auto& b : buttons) {
        // An empty guidance text would send an empty comment.
        b.button->setEnabled(targetChosen && !b.text.isEmpty());
        b.button->setToolTip(
            b.text.isEmpty()
                ? QStringLiteral("案内文がありません。%1 の [TEXT] に %2=案内文 を書くと使えます")
                      .arg(QFileInfo(file).fileName(), QString::fromLatin1(b.key))
                : QStringLiteral("案内文を送ります: %1").arg(b.text));
    }
}
