// A stand-in for the comment box of a streaming page: one line edit that submits on Enter.
// Every submitted line and every TAB goes, one per line, to the record file.
// With --edits, every change of the edit's text is recorded too ("EDIT <text>"), so a paste that
// is never submitted still shows.
// With --times, every entry starts with the moment it was recorded: milliseconds of the
// system's monotonic clock (the one std::chrono::steady_clock reads), then a space.
// With --keys, every key press that reaches the edit other than TAB and Enter is recorded as
// "KEY <key in Qt's portable text>" (modifiers included), so a key that should never have
// arrived shows.
// Usage: lumicue_e2e_target <window title> <record file> [--edits] [--times] [--keys]

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>

namespace {

class Recorder : public QObject {
public:
    Recorder(QLineEdit* edit, const QString& path) : edit_(edit), file_(path) {
        file_.open(QIODevice::WriteOnly | QIODevice::Append);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != edit_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if (recordKeys && key != Qt::Key_Tab && key != Qt::Key_Return && key != Qt::Key_Enter)
            write("KEY " +
                  QKeySequence(keyEvent->keyCombination()).toString(QKeySequence::PortableText));
        if (key == Qt::Key_Tab) {
            write("TAB");
            return true; // keep the focus in the edit
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            write("LINE " + edit_->text());
            edit_->clear();
            return true;
        }
        return false;
    }

    void write(const QString& entry) {
        QString stamped = entry;
        if (stampTimes)
            stamped.prepend(QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count()) +
                            ' ');
        file_.write((stamped + '\n').toUtf8());
        file_.flush();
    }

    bool stampTimes = false;
    bool recordKeys = false;

private:
    QLineEdit* edit_;
    QFile file_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    edit->setMaxLength(1 << 20);
    layout->addWidget(edit);
    Recorder recorder(edit, QString::fromLocal8Bit(argv[2]));
    edit->installEventFilter(&recorder);
    const QByteArrayList options(argv + 3, argv + argc);
    recorder.stampTimes = options.contains("--times");
    recorder.recordKeys = options.contains("--keys");
    if (options.contains("--edits"))
        QObject::connect(edit, &QLineEdit::textChanged, &recorder,
                         [&recorder](const QString& text) { recorder.write("EDIT " + text); });
    window.resize(600, 120);
    window.show();
    edit->setFocus();
    return app.exec();
}
