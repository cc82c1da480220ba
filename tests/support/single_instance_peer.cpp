// A second start of the program, for the single-instance test: it must find the first one
// running and hand its files over. Arguments: key, folder, files...
// Exit code: 0 handed over, 2 it wrongly became the first, 3 the hand-over failed.
#include "app/single_instance.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 64;
    lumicue::SingleInstance instance(args[1], args[2]);
    if (instance.claim())
        return 2;
    return instance.handOver(args.mid(3)) ? 0 : 3;
}
