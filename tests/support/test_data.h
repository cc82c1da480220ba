#pragma once
#include <QString>

// Path of a fixture file under tests/data.
inline QString testDataPath(const QString& name) {
    return QStringLiteral(LUMICUE_TEST_DATA "/") + name;
}
