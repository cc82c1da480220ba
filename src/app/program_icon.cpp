#include "app/program_icon.h"

#include <QDirIterator>

namespace lumicue {

QIcon programIcon() {
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/lumicue/icons"), {QStringLiteral("*.png")});
    while (sizes.hasNext())
        icon.addFile(sizes.next());
    return icon;
}

} // namespace lumicue
