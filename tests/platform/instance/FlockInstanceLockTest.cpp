/*
 * Checks FlockInstanceLock as a named lock with one holder at a time: other names are independent,
 * release or the holder's death frees it, and an empty name is refused.
 */
#include "platform/linux/instance/FlockInstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zk {
namespace {

std::string uniqueName() {
    return "ZkTestMutex" + std::to_string(getpid());
}

TEST(FlockInstanceLock, OneHolderAtATime) {
    FlockInstanceLock first, second;
    ASSERT_TRUE(first.acquire(uniqueName()));
    EXPECT_FALSE(second.acquire(uniqueName()));
    EXPECT_TRUE(second.acquire(uniqueName() + "Other"));
    first.release();
    EXPECT_TRUE(second.acquire(uniqueName()));
    EXPECT_FALSE(first.acquire(""));
}

TEST(FlockInstanceLock, FreedWhenTheHolderIsKilled) {
    const std::string name = uniqueName();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child takes the lock and stays in pause(); the byte sent over the pipe tells the parent
    // whether the child got it.
    if (pid == 0) {
        FlockInstanceLock lock;
        char ok = lock.acquire(name) ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    FlockInstanceLock lock;
    EXPECT_FALSE(lock.acquire(name));
    // SIGKILL leaves the child no chance to release, so only the process ending can free the lock;
    // waitpid makes sure it has ended before the retry.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(lock.acquire(name));
    close(ready[0]);
    close(ready[1]);
}

} // namespace
} // namespace zk
