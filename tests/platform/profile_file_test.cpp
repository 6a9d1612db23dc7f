// The INI file under writers of several instances at once, each with its own key.
#include "platform/profile_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using tolvera::ProfileFile;

namespace {

// Each writer has its own ProfileFile, as each instance of the program has: its
// writes lock through descriptors of their own, and flock keeps open file
// descriptions of one process apart just as those of two.
TEST(ProfileFile, WritersOfOtherKeysAtOnceLoseNone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/velkarn.ini";
    constexpr int kWriters = 8;
    constexpr int kWrites = 40;
    std::latch start(kWriters);
    std::atomic<int> failed{0};
    std::atomic<int> lost{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const ProfileFile file(path);
            const QString key = QStringLiteral("key%1").arg(w);
            start.arrive_and_wait();
            for (int i = 0; i < kWrites; ++i) {
                const QString value = QString::number(i);
                if (!file.write("http", key, value))
                    ++failed;
                // Every file renamed in after this write was read after it: a stale
                // value here is a write another writer dropped.
                else if (file.read("http", key) != value)
                    ++lost;
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(lost, 0);
    const ProfileFile file(path);
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(file.read("http", QStringLiteral("key%1").arg(w)).toStdString(),
                  std::to_string(kWrites - 1))
            << "key" << w;
}

// Without a lock file to be had the write goes ahead as it did before there was one.
TEST(ProfileFile, WritesWhenTheLockFileCannotBeMade) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/velkarn.ini";
    ASSERT_TRUE(QDir().mkpath(path + ".lock")); // a folder where the lock file would be
    const ProfileFile file(path);
    ASSERT_TRUE(file.write("http", "address", "a.com"));
    ASSERT_TRUE(file.write("http", "gjz", "seo"));
    EXPECT_EQ(file.read("http", "address").toStdString(), "a.com");
    EXPECT_EQ(file.read("http", "gjz").toStdString(), "seo");
}

} // namespace
