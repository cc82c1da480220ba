// The settings file, once written, is readable by its owner alone.
#include "settings/ini_file.h"
#include "settings/owner_only_file.h"
#include "support/file_bytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

using lumicue::testing::writeBytes;

#ifdef Q_OS_UNIX
TEST(OwnerOnlyFile, NewAndWorldReadableFilesEndUpOwnerOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("lumicue_taro.INI");
    // Read and write bits for group and others; none may remain once the file is saved.
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                        QFileDevice::WriteOther;
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    IniFile ini;
    // A value the file must still hold after its permissions change.
    ini.writeString("Remote", "Token", "0123456789abcdef");

    // True only when the call created the file.
    EXPECT_TRUE(prepareOwnerOnlyFile(path)); // created
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(path) & owner, owner);

    // A file that everybody could read before.
    ASSERT_TRUE(
        QFile::setPermissions(path, owner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // After prepare and save, a file that group and others could read no longer grants them
    // anything.
    EXPECT_FALSE(prepareOwnerOnlyFile(path)); // already there
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    EXPECT_EQ(IniFile::load(path).readString("Remote", "Token", ""), "0123456789abcdef");
}
#endif

// On every platform, an existing file keeps its contents and the call returns false.
TEST(OwnerOnlyFile, ExistingContentIsKept) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.INI");
    ASSERT_TRUE(writeBytes(path, "[Form]\r\nTop=3\r\n"));
    EXPECT_FALSE(prepareOwnerOnlyFile(path));
    EXPECT_EQ(IniFile::load(path).readInteger("Form", "Top", 0), 3);
}

} // namespace
