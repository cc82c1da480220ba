#include "commands.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void usage() {
    std::fputs("usage: lumicue-script show [--encoding unicode|utf8|shift-jis] [--limit TEXT] FILE\n"
               "       lumicue-script convert [--encoding unicode|utf8|shift-jis] IN OUT\n"
               "       lumicue-script check [--encoding unicode|utf8|shift-jis] [--limit TEXT] FILE\n",
               stderr);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        usage();
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("show"))
        return runShow(args);
    if (command == QLatin1String("convert"))
        return runConvert(args);
    if (command == QLatin1String("check"))
        return runCheck(args);
    usage();
    return 2;
}
