#pragma once
// Files dropped anywhere on a window load through one handler, whichever widget is under the
// cursor: the memo and the line edits would otherwise take a file's address as text.

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace lumicue {

// The local files a drag carries, in order; empty for text, web links and other data.
QStringList localFilesOf(const QMimeData* mime);

// Watches the window and every widget in it. A drag that carries local files is taken as a
// copy and its drop goes to onDrop; any other drag (text from another program) is left to
// the widget under the cursor.
class FileDropCatcher : public QObject {
public:
    FileDropCatcher(QWidget& window, std::function<void(const QStringList&)> onDrop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList&)> onDrop_;
};

} // namespace lumicue
