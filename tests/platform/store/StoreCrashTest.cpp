#include "StoreFixture.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iostream>

namespace store_test {
namespace {

using StoreCrashTest = StoreFixture;

// Runs `body` in a child process whose files may grow to `fileSizeLimit` bytes at most, as on a
// disk that is full past that size; gives the child's exit code.
int inChildWithFileSizeLimit(rlim_t fileSizeLimit, const std::function<int()>& body) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 12;
        try {
            code = body();
        } catch (const std::exception& error) {
            std::cerr << "child: " << error.what() << "\n";
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A saved game whose every part is derived from `count`, over several database pages, so that a
// record holding parts of two different writes shows.
void fillSave(StoreRecord& record, int32_t count) {
    MapPtr data = record.data();
    data->set("count", Value(count));
    data->set("xmlName", Value("assets/Main.xml"));
    MapPtr status = Map::make();
    for (int i = 0; i < 20; ++i) status->set("entry" + std::to_string(i), Value(count * 100 + i));
    data->set("statusData", Value(status));
    data->set("payload", Value(std::string(30000, static_cast<char>('a' + count % 26))));
}

void expectWholeSave(StoreRecord& record, int32_t count) {
    MapPtr status = record.get("statusData").asMap();
    ASSERT_EQ(status->size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(status->get("entry" + std::to_string(i)).asInt(), count * 100 + i);
    EXPECT_EQ(record.get("payload").asString(), std::string(30000, static_cast<char>('a' + count % 26)));
}

// Each round a child process flushes new saves as fast as it can and reports each finished flush
// on a pipe; after a few of them it is killed wherever it is, most likely in the middle of the next
// flush. The parent then finds every reported save and one whole record.
TEST_F(StoreCrashTest, AKillDuringFlushesLeavesTheOldOrTheNewRecordWhole) {
    constexpr int ROUNDS = 20;
    int32_t confirmed = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(channel[0]);
            try {
                auto store = Store::open(_directory);
                auto record = store->record("default");
                int32_t count = record->get("count").isInt() ? record->get("count").asInt() : 0;
                for (;;) {
                    fillSave(*record, ++count);
                    record->flush();
                    char done = 1;
                    if (write(channel[1], &done, 1) != 1) _exit(3);
                }
            } catch (const std::exception& error) {
                std::cerr << "child: " << error.what() << "\n";
            }
            _exit(2);
        }
        close(channel[1]);
        int wanted = 1 + round % 4;
        int seen = 0;
        char done;
        while (seen < wanted && read(channel[0], &done, 1) == 1) ++seen;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(channel[0]);
        ASSERT_EQ(seen, wanted) << "the child stopped by itself";
        ASSERT_TRUE(WIFSIGNALED(status));

        auto store = openStore();
        auto record = store->record("default");
        ASSERT_TRUE(reported.empty()) << reported[0];
        int32_t count = record->get("count").asInt();
        EXPECT_GE(count, confirmed + wanted);
        expectWholeSave(*record, count);
        confirmed = count;
        store->close();
    }
}

TEST_F(StoreCrashTest, AWriteThatFailsThrowsAndKeepsWhatWasStored) {
    openStore()->record("default")->set("count", 5);

    // The child opens the store itself: an SQLite connection must not cross a fork.
    int code = inChildWithFileSizeLimit(65536, [&] {
        auto store = Store::open(_directory);
        auto record = store->record("default");
        try {
            record->set("payload", Value(std::string(1 << 20, 'x')));
        } catch (const StoreError& error) {
            std::string message = error.what();
            bool named = message.find(databasePath()) != std::string::npos &&
                         message.find("cannot write record 'default'") != std::string::npos;
            if (!named) std::cerr << "child: " << message << "\n";
            bool unchanged = record->get("payload").isUndefined() && record->get("count").asInt() == 5;
            return named && unchanged ? 0 : 11;
        }
        return 10;
    });
    EXPECT_EQ(code, 0) << "10: no error; 11: a bad message or a changed map; 12: another error";

    auto record = openStore()->record("default");
    EXPECT_EQ(record->get("count").asInt(), 5);
    EXPECT_FALSE(record->data()->has("payload"));
    EXPECT_TRUE(reported.empty());
}

// A database that cannot be written for want of space is not a damaged one: nothing is moved aside.
TEST_F(StoreCrashTest, AFullDiskWhenTheStoreOpensIsAnErrorNotDamage) {
    writeBytes(databasePath(), {});
    int code = inChildWithFileSizeLimit(0, [&] {
        try {
            Store::open(_directory, [](const std::string& line) { std::cerr << "child: " << line << "\n"; });
        } catch (const StoreError& error) {
            return std::string(error.what()).find(databasePath()) != std::string::npos ? 0 : 11;
        }
        return 10;
    });
    EXPECT_EQ(code, 0) << "10: no error; 11: a bad message; 12: another error";
    for (const auto& entry : fs::directory_iterator(_directory))
        EXPECT_EQ(entry.path().filename().string().find(".broken"), std::string::npos) << entry.path();
    EXPECT_TRUE(fs::exists(databasePath()));
}

}  // namespace
}  // namespace store_test
