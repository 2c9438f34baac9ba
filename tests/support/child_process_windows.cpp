// The tests' child processes on Windows. Commands run through SDL's process interface; there is
// no fork, so a body meant for a child runs in this process, and there is no private X display:
// the tests that need those stay in the Linux build (tests/CMakeLists.txt names them).
#include <SDL3/SDL_process.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/test_clock.h"
#include "support/test_support.h"

namespace velmora_test {

StubBoxHelper::StubBoxHelper(const std::string &) {}

StubBoxHelper::~StubBoxHelper() {}

std::string StubBoxHelper::Read(const char *name) const
{
    std::stringstream text;
    text << std::ifstream(dir_.Join(name)).rdbuf();
    return text.str();
}

int StubBoxHelper::WaitForPid(double) const
{
    ADD_FAILURE() << "the message-box helper is a shell script: not run on Windows";
    return 0;
}

int StartProgram(const std::vector<std::string> &, int *)
{
    ADD_FAILURE() << "the program in a process of its own is started only on Linux";
    return -1;
}

int WaitForChild(int, const std::string &what, double, int *)
{
    ADD_FAILURE() << what << ": child processes are waited for only on Linux";
    return -1;
}

int ReadUntil(int, std::string *, const std::string &, double) { return 0; }

int RunCommand(const std::vector<std::string> &argv, std::string *output, double seconds)
{
    std::vector<const char *> args;
    for (const std::string &a : argv) args.push_back(a.c_str());
    args.push_back(nullptr);
    // Standard error joins the output, as on Linux.
    const SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ARGS_POINTER, args.data());
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDIN_NUMBER, SDL_PROCESS_STDIO_NULL);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDOUT_NUMBER, SDL_PROCESS_STDIO_APP);
    SDL_SetBooleanProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_TO_STDOUT_BOOLEAN, true);
    SDL_Process *process = SDL_CreateProcessWithProperties(props);
    SDL_DestroyProperties(props);
    if (!process) return -1;
    // The output is read to its end, then the exit awaited against the deadline.
    uint64_t deadline = deadline_ms(seconds);
    size_t size = 0;
    int code = -1;
    void *text = SDL_ReadProcess(process, &size, &code);
    if (text && output) output->assign((const char *)text, size);
    SDL_free(text);
    for (;;) {
        if (SDL_WaitProcess(process, false, &code)) break;
        if (now_ms() >= deadline) {
            SDL_KillProcess(process, true);
            SDL_WaitProcess(process, true, &code);
            ADD_FAILURE() << "the command " << argv[0] << " did not end within " << ScaledSeconds(seconds)
                          << " s and was killed";
            code = -1;
            break;
        }
        sleep_ms(2);
    }
    SDL_DestroyProcess(process);
    return code;
}

int RunInChild(const std::string &what, double, const std::function<int()> &body)
{
    const bool failed_before = ::testing::Test::HasFailure();
    int code = body();
    if (!failed_before && ::testing::Test::HasFailure()) code = 100;
    EXPECT_NE(code, 100) << what << ": a check failed in the body (its messages are above)";
    return code;
}

std::vector<int> RunChildrenTogether(const std::string &what, double,
                                     const std::vector<std::function<int(int report_fd)>> &bodies,
                                     std::vector<std::string> *outputs)
{
    // Bodies that run at once need processes of their own, which only fork gives.
    ADD_FAILURE() << what << ": running children together needs fork, which Windows has not";
    outputs->assign(bodies.size(), std::string());
    return std::vector<int>(bodies.size(), -1);
}

int RunBounded(const std::string &what, double seconds, uint64_t, const std::function<int()> &body)
{
    return RunInChild(what, seconds, body);
}

PrivateDisplay::PrivateDisplay(const char *) { error_ = "no private X display on Windows"; }

PrivateDisplay::~PrivateDisplay() {}

int PrivateDisplay::Focus(bool) { return 0; }

int PrivateDisplay::CaptureWindow(std::vector<uint32_t> *, int *, int *) { return 0; }

void CloseFocusConnection(void *) {}

int CountRefusedDisplayConnections(int, int) { return 0; }

}  // namespace velmora_test
