// The sign of life of a process on a shared file: seen by other opens while it is held, gone when it is
// dropped or when the holding process is killed, whatever it wrote.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/liveness.h"

using namespace platform;

TEST(Liveness, HeldBytesAreSeenUntilDroppedOrTheHolderDies) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/presenza.dat";
    EXPECT_EQ(LivenessOf(path, 2), Liveness::Gone) << "no file: no one holds anything";

    LivenessHold two;
    ASSERT_TRUE(two.Hold(path, 2));
    EXPECT_EQ(LivenessOf(path, 2), Liveness::Alive);
    EXPECT_EQ(LivenessOf(path, 3), Liveness::Gone) << "each byte on its own";
    LivenessHold again;
    EXPECT_FALSE(again.Hold(path, 2)) << "a byte has one holder";
    two.Drop();
    EXPECT_EQ(LivenessOf(path, 2), Liveness::Gone);

    // Another process holds byte 3 and is killed without a word: its hold goes with it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        LivenessHold three;
        const char state = three.Hold(path, 3) ? 'H' : 'F';
        (void)!write(ready[1], &state, 1);
        for (;;) pause();
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'H');
    EXPECT_EQ(LivenessOf(path, 3), Liveness::Alive);
    kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_EQ(LivenessOf(path, 3), Liveness::Gone);
    close(ready[0]);
    close(ready[1]);
}
