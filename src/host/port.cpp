#include "host/port.h"

#include <string.h>

#include "gamedata/model_type.h"
#include "platform/kelvo.h"
#include "platform/log.h"

static struct {
    char command_line[1024];
    int32_t initialised;
    int32_t quit;
    int32_t exit_code;
} port_state;

void QorPort_SetCommandLine(const char *command_line)
{
    Kelvo_CopyString(port_state.command_line, sizeof port_state.command_line, command_line);
}

int QorPort_Init(void)
{
    char error[512];
    if (!ModelType_LoadTypeData("gamedata/model_types.txt", error, sizeof error)) {
        Kelvo_LogError("qor.port", "%s", error);
        Kelvo_FatalError("Velmora", error);
        return 0;
    }
    port_state.initialised = 1;
    port_state.quit = 0;
    port_state.exit_code = 0;
    return 1;
}

void QorPort_Tick(uint64_t) {}
void QorPort_PausedFrame(void) {}
int QorPort_ShouldQuit(void) { return port_state.quit; }
int QorPort_GetExitCode(void) { return port_state.exit_code; }
// One frame at 60 Hz until the tasks say otherwise.
uint64_t QorPort_NextWakeDelayUs(void) { return 16667; }
int QorPort_QueueMouseLookToggle(void) { return 0; }
void QorPort_ToggleMouseCapture(void) {}

void QorPort_Shutdown(void)
{
    port_state.initialised = 0;
}
