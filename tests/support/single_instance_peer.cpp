// A second start of the program, for the single-instance test: it must find the first one
// running and hand its files over. Arguments: key, folder, files...
// Exit code: 0 handed over, 2 it wrongly became the first, 3 the hand-over failed.
// With LUMICUE_PEER_START=MS it starts as the program does instead: 10 it became the first
// (and answered until a hand-over came, MS milliseconds at most), 11 it handed over, 12 it started
// alone.
#include "app/single_instance.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 64;
    lumicue::SingleInstance instance(args[1], args[2]);
    if (qEnvironmentVariableIsSet("LUMICUE_PEER_START")) {
        const auto start = instance.start(args.mid(3));
        if (start.role == lumicue::SingleInstance::Role::HandedOver)
            return 11;
        if (start.role == lumicue::SingleInstance::Role::Alone)
            return 12;
        // Until the other start has handed over, or MS milliseconds at most.
        QObject::connect(&instance, &lumicue::SingleInstance::handedOver, &app,
                         &QCoreApplication::quit, Qt::QueuedConnection);
        QTimer::singleShot(qEnvironmentVariableIntValue("LUMICUE_PEER_START"), &app,
                           &QCoreApplication::quit);
        app.exec();
        return 10;
    }
    if (instance.claim())
        return 2;
    return instance.handOver(args.mid(3)) ? 0 : 3;
}
