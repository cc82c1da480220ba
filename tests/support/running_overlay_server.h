#pragma once
// The overlay server started on a free loopback port, with its settings folder (lumicue.css
// beside lumicue.INI) and the Host header its requests carry.

#include "overlay/overlay_server.h"
#include "show/show_state.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

namespace lumicue::testing {

class RunningOverlayServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(server.start(0, &error)) << error.toStdString();
        port = server.port();
        host = "127.0.0.1:" + QByteArray::number(port);
    }

    QTemporaryDir dir;
    ShowState show;
    OverlayServer server{show, dir.filePath("lumicue.css")};
    std::uint16_t port = 0;
    QByteArray host;
};

} // namespace lumicue::testing
