#include "app/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace lumicue {

QStringList localFilesOf(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

FileDropCatcher::FileDropCatcher(QWidget& window, std::function<void(const QStringList&)> onDrop)
    : QObject(&window), onDrop_(std::move(onDrop)) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    // Scroll areas take drags on their viewports, which are children too.
    for (QWidget* child : window.findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool FileDropCatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList paths = localFilesOf(drop->mimeData());
    if (paths.isEmpty())
        return false;
    // Taken here either way, so the widget under the cursor never gets the file's address.
    // Only as a copy: a source that honours a move would delete the user's script.
    if (!(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop)
        onDrop_(paths);
    return true;
}

} // namespace lumicue
