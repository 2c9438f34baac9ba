// The tests' child processes and private displays on a POSIX system: fork, pipes and Xvfb.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/test_clock.h"
#include "support/test_support.h"

namespace velmora_test {

// A missing PATH is stored as an empty string, since building a std::string from a null pointer is
// undefined.
StubBoxHelper::StubBoxHelper(const std::string &body) : previous_path_(getenv("PATH") ? getenv("PATH") : "")
{
    const std::string script = dir_.Join("zenity");
    // The stub writes its arguments one per line, then its process id, then runs the given body.
    // The id goes to pid.tmp and is renamed, so a reader finds either no pid file or a finished
    // one, and once pid exists args is complete. The stream is a temporary, closed at the end of
    // this statement, so the script is on disk before it can be run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir_.Join("args") << "'\necho $$ > '"
                          << dir_.Join("pid.tmp") << "'\nmv '" << dir_.Join("pid.tmp") << "' '" << dir_.Join("pid")
                          << "'\n"
                          << body << "\n";
    chmod(script.c_str(), 0755);
    // The stub's folder goes first so that a lookup of zenity finds it before an installed one;
    // the old path stays behind it because the script itself needs mv.
    setenv("PATH", (dir_.path() + ":" + previous_path_).c_str(), 1);
}

StubBoxHelper::~StubBoxHelper() { setenv("PATH", previous_path_.c_str(), 1); }

// A file that does not exist yet gives an empty string, which WaitForPid relies on while it polls.
std::string StubBoxHelper::Read(const char *name) const
{
    std::stringstream text;
    text << std::ifstream(dir_.Join(name)).rdbuf();
    return text.str();
}

// Returns the id the stub recorded, or 0 when none appeared in time.
int StubBoxHelper::WaitForPid(double seconds) const
{
    if (!WaitUntil("the message-box helper to start", seconds, [&] { return !Read("pid").empty(); })) return 0;
    return atoi(Read("pid").c_str());
}

// Polls for the child's end until the deadline, then kills and reaps it so that no zombie stays,
// and records a test failure. Returns the exit code, or -1 for a timeout, a failed wait or death
// by a signal: exit(3) gives 3, a segmentation fault gives -1. The raw status in out_status tells
// such cases apart.
static int reap_child(pid_t pid, uint64_t deadline, const std::string &what, double seconds, int *out_status = nullptr)
{
    int unused = 0;
    int &status = out_status ? *out_status : unused;
    for (;;) {
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) break;
        if (got < 0 && errno != EINTR) return -1;
        if (now_ms() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << what << " did not end within " << ScaledSeconds(seconds) << " s and was killed";
            return -1;
        }
        sleep_ms(2);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program with standard output and error joined in one pipe. On success the caller owns
// the read end in out_fd and has to reap the returned id, for instance with WaitForChild; on
// failure the result is -1 and out_fd is untouched.
int StartProgram(const std::vector<std::string> &args, int *out_fd)
{
    std::vector<std::string> words = args;
    words.insert(words.begin(), BinaryDir() + "/velmora");
    // The pointers refer into the strings of words, so that vector must be complete before they
    // are taken and must not change afterwards.
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent gives up its write end; while it held one, reading the pipe would never reach the
    // end of the stream.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return -1;
    }
    *out_fd = out[0];
    return pid;
}

int WaitForChild(int pid, const std::string &what, double seconds, int *status)
{
    return reap_child(pid, deadline_ms(seconds), what, seconds, status);
}

// Appends what arrives on fd to output and returns 1 once needle is found, or 0 on a timeout or
// when the stream ends first. An empty needle means reading to the end of the stream, which then
// counts as success.
int ReadUntil(int fd, std::string *output, const std::string &needle, double seconds)
{
    uint64_t deadline = deadline_ms(seconds);
    char buf[4096];
    for (;;) {
        // The whole output is searched, not just the latest piece, so a needle split across two
        // reads ("rea", then "dy") is found, as is one already there before the call.
        if (!needle.empty() && output->find(needle) != std::string::npos) return 1;
        uint64_t now = now_ms();
        if (now >= deadline) return 0;
        struct pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, (int)(deadline - now));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return 0;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return needle.empty();
        output->append(buf, (size_t)n);
    }
}

// Runs argv[0] through execv, which does not search PATH, so it has to be a path; a failed exec
// shows as exit code 127.
int RunCommand(const std::vector<std::string> &argv, std::string *output, double seconds)
{
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    uint64_t deadline = deadline_ms(seconds);
    pid_t pid = fork();
    if (pid < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipefd[1]);
    std::string ignored;
    // Reading comes before the wait because a child that fills the pipe would block and never
    // exit. The deadline was taken before the fork, so the wait gets just the time that reading
    // left over.
    ReadUntil(pipefd[0], output ? output : &ignored, "", seconds);
    close(pipefd[0]);
    return reap_child(pid, deadline, "the command " + argv[0], seconds);
}

// The failures the current test has recorded so far: a forked child inherits them.
static int failed_parts()
{
    // Outside a running test there is no current test info, and the count is 0.
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return 0;
    int n = 0;
    for (int i = 0; i < info->result()->total_part_count(); i++) n += info->result()->GetTestPartResult(i).failed();
    return n;
}

// Runs body in a forked copy of the test and returns its exit code, which should lie in 0 to 255
// because the system keeps just the low eight bits. Code 100 is reserved for a failed check in the
// child, whose recorded failures do not reach the parent's test result.
int RunInChild(const std::string &what, double seconds, const std::function<int()> &body)
{
    // Text still buffered at the fork would be copied into the child and printed twice.
    fflush(stdout);
    fflush(stderr);
    uint64_t deadline = deadline_ms(seconds);
    const int parts_before = failed_parts();
    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "could not fork for " << what;
        return -1;
    }
    if (pid == 0) {
        int code = body();
        if (failed_parts() > parts_before) code = 100;
        fflush(stdout);
        fflush(stderr);
        // _exit skips the exit handlers and static destructors inherited from the test process,
        // which is also why the streams are flushed by hand just before.
        _exit(code);
    }
    int code = reap_child(pid, deadline, what, seconds);
    EXPECT_NE(code, 100) << what << ": a check failed in the child process (its messages are above)";
    return code;
}

enum { PEER_GRACE_MS = 3000 };

// The children of RunChildrenTogether: the pipes are read as they fill, so no child blocks on a
// full one while the parent waits for it.
struct Child {
    pid_t pid = -1;
    // Read end of the child's report pipe; -1 before the start and again once the stream has
    // ended.
    int fd = -1;
    int code = -1;
    bool running = false;
};

// Takes at most one buffer of 4096 bytes, waiting up to timeout_ms for it. At the end of the
// stream or on a read error it closes the pipe and sets fd to -1; an interrupted read leaves it
// open for the next call.
static void drain(Child &c, std::string &out, int timeout_ms)
{
    if (c.fd < 0) return;
    struct pollfd p = {c.fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return;
    char buf[4096];
    const ssize_t n = read(c.fd, buf, sizeof buf);
    if (n > 0) {
        out.append(buf, (size_t)n);
    } else if (n == 0 || errno != EINTR) {
        close(c.fd);
        c.fd = -1;
    }
}

std::vector<int> RunChildrenTogether(const std::string &what, double seconds,
                                     const std::vector<std::function<int(int report_fd)>> &bodies,
                                     std::vector<std::string> *outputs)
{
    fflush(stdout);
    fflush(stderr);
    const uint64_t deadline = deadline_ms(seconds);
    // The child is a copy of this test: only the failures it adds are its own.
    const int parts_before = failed_parts();
    std::vector<Child> children(bodies.size());
    outputs->assign(bodies.size(), std::string());
    // If a pipe or fork fails, the loop stops, but the children already started are still waited
    // for below; the rest keep code -1.
    for (size_t i = 0; i < bodies.size(); i++) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe for " << what;
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // The fork copied the read ends of the earlier children's pipes, which are of no use
            // to this child.
            for (size_t k = 0; k < i; k++) close(children[k].fd);
            int code = bodies[i](fds[1]);
            if (failed_parts() > parts_before) code = 100;
            close(fds[1]);
            fflush(stdout);
            fflush(stderr);
            _exit(code);
        }
        // Closed before the next fork, so later children do not inherit this write end and the
        // pipe ends when its own child is done with it.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            ADD_FAILURE() << "could not fork for " << what;
            break;
        }
        children[i].pid = pid, children[i].fd = fds[0], children[i].running = true;
    }
    // Starts at the full deadline and moves earlier when a child fails, since its peers may be
    // waiting for it in vain.
    uint64_t kill_at = deadline;
    for (;;) {
        bool any = false;
        for (size_t i = 0; i < children.size(); i++) {
            Child &c = children[i];
            drain(c, (*outputs)[i], 0);
            if (!c.running) continue;
            int status = 0;
            if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
                c.running = false;
                c.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                // A failure at 10000 ms with a deadline of 60000 moves the kill to about 13000. A
                // second failure at 12000 would give 15000 and changes nothing, so the limit never
                // moves later.
                if (c.code != 0 && now_ms() + PEER_GRACE_MS < kill_at) kill_at = now_ms() + PEER_GRACE_MS;
                continue;
            }
            any = true;
        }
        if (!any) break;
        if (now_ms() >= kill_at) {
            for (Child &c : children) {
                if (!c.running) continue;
                kill(c.pid, SIGKILL);
                waitpid(c.pid, nullptr, 0);
                c.running = false;
                // An unmoved limit means that the time simply ran out; otherwise an earlier
                // failure shortened it.
                if (kill_at == deadline)
                    ADD_FAILURE() << what << " did not end within " << ScaledSeconds(seconds) << " s and was killed";
                else
                    ADD_FAILURE() << what << ": a child went on after another had failed and was killed";
            }
            break;
        }
        sleep_ms(2);
    }
    std::vector<int> codes;
    // A child can exit with output still in its pipe, so each pipe is read to its end before the
    // result is returned.
    for (size_t i = 0; i < children.size(); i++) {
        while (children[i].fd >= 0) drain(children[i], (*outputs)[i], 100);
        codes.push_back(children[i].code);
        EXPECT_NE(children[i].code, 100) << what << ": a check failed in child " << i << " (its messages are above)";
    }
    return codes;
}

// AddressSanitizer reserves its shadow memory up front: an address-space limit would stop it.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in a nested condition because a preprocessor without __has_feature could
// not parse it beside the defined() check.
#define VELMORA_ADDRESS_SANITIZER 1
#endif
#endif

// The first number in statm is the total size of the process in pages; the result is 0 when it
// cannot be read.
[[maybe_unused]] static uint64_t address_space_bytes(void)
{
    FILE *statm = fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (statm) {
        if (fscanf(statm, "%llu", &pages) != 1) pages = 0;
        fclose(statm);
    }
    return (uint64_t)pages * (uint64_t)sysconf(_SC_PAGESIZE);
}

// The limit is set inside the child, so the test process keeps its own. If setting it fails, the
// recorded failure turns the result into 100.
int RunBounded(const std::string &what, double seconds, uint64_t megabytes, const std::function<int()> &body)
{
    return RunInChild(what, seconds, [&] {
#ifndef VELMORA_ADDRESS_SANITIZER
        struct rlimit limit;
        // RLIMIT_AS counts the whole address space, including what the child inherited, so the
        // allowance is added to the present size: 64 megabytes add 67108864 bytes.
        limit.rlim_cur = limit.rlim_max = (rlim_t)(address_space_bytes() + (megabytes << 20));
        if (setrlimit(RLIMIT_AS, &limit) != 0) ADD_FAILURE() << what << ": could not limit the memory";
#else
        (void)megabytes;
#endif
        return body();
    });
}

// ---- Private display ---------------------------------------------------------------------------

PrivateDisplay::PrivateDisplay(const char *screen)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "could not make a pipe for Xvfb";
        return;
    }
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        error_ = "could not fork for Xvfb";
        return;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test process that crashed
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        close(fds[0]);
        // The pipe's write end stays open across exec, and Xvfb is told its number as text.
        std::string fd = std::to_string(fds[1]);
        // -noreset: a server that resets when its last client leaves refuses the next SDL start
        // arriving meanwhile.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
               (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number it chose once it accepts connections.
    std::string number;
    uint64_t deadline = deadline_ms(10);
    char c;
    while (now_ms() < deadline) {
        struct pollfd p = {fds[0], POLLIN, 0};
        int ready = poll(&p, 1, (int)(deadline - now_ms()));
        if (ready < 0 && errno == EINTR) continue;
        // Reads one character at a time up to the newline: "99" and a newline give number "99" and
        // DISPLAY ":99". If exec failed, the child's exit closes the pipe and number stays empty.
        if (ready <= 0 || read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        error_ = "Xvfb did not report a display within " + std::to_string(ScaledSeconds(10)) + " s";
        return;
    }
    // Set only after the display is known, so the destructor does nothing for a display that never
    // started.
    pid_ = pid;
    const char *previous = getenv("DISPLAY");
    had_display_ = previous != nullptr;
    if (previous) previous_display_ = previous;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("SDL_VIDEO_DRIVER", "x11", 1);
}

PrivateDisplay::~PrivateDisplay()
{
    if (pid_ <= 0) return;
    // The connection is closed while its server still runs, before the server is told to end.
    CloseFocusConnection(x_display_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    // An unset DISPLAY differs from an empty one, so a flag records which it was.
    if (had_display_)
        setenv("DISPLAY", previous_display_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace velmora_test
