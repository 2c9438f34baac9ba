// Whether the GPU layer draws on a software rasterizer. The GPU layer does not say which physical
// device it took, so the Vulkan devices are asked directly: it takes a hardware device whenever
// there is one, so the device drawn on is a software one exactly when every device is.
#include <SDL3/SDL_vulkan.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/render_backend.h"
#include "platform/render_backend_internal.h"

#if __has_include(<vulkan/vulkan_core.h>)
#define VK_NO_PROTOTYPES
#include <vulkan/vulkan_core.h>

// 1 when every Vulkan device is of the CPU type; the first device's name into `name`.
static int vulkan_devices_are_software(char *name, size_t name_size)
{
    if (!SDL_Vulkan_LoadLibrary(nullptr)) return 0;
    PFN_vkGetInstanceProcAddr get = (PFN_vkGetInstanceProcAddr)SDL_Vulkan_GetVkGetInstanceProcAddr();
    PFN_vkCreateInstance create = get ? (PFN_vkCreateInstance)(void *)get(VK_NULL_HANDLE, "vkCreateInstance") : nullptr;
    int software = 0;
    VkInstance instance = VK_NULL_HANDLE;
    VkApplicationInfo app = {};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    if (create && create(&info, nullptr, &instance) == VK_SUCCESS) {
        auto enumerate = (PFN_vkEnumeratePhysicalDevices)(void *)get(instance, "vkEnumeratePhysicalDevices");
        auto properties = (PFN_vkGetPhysicalDeviceProperties)(void *)get(instance, "vkGetPhysicalDeviceProperties");
        auto destroy = (PFN_vkDestroyInstance)(void *)get(instance, "vkDestroyInstance");
        VkPhysicalDevice devices[16];
        uint32_t count = 16;
        VkResult listed = enumerate ? enumerate(instance, &count, devices) : VK_ERROR_INITIALIZATION_FAILED;
        if ((listed == VK_SUCCESS || listed == VK_INCOMPLETE) && properties && count) {
            software = 1;
            for (uint32_t i = 0; i < count; ++i) {
                VkPhysicalDeviceProperties p;
                properties(devices[i], &p);
                if (i == 0) Kelvo_CopyString(name, name_size, p.deviceName);
                if (p.deviceType != VK_PHYSICAL_DEVICE_TYPE_CPU) software = 0;
            }
        }
        if (destroy) destroy(instance, nullptr);
    }
    SDL_Vulkan_UnloadLibrary();
    return software;
}
#else
static int vulkan_devices_are_software(char *, size_t) { return 0; }
#endif

void KelvoRender_DetectDeviceKind(void)
{
    KelvoRenderBackendState *r = &g_kelvo.render;
    r->software_device = 0;
    r->device_name[0] = 0;
    if (strcmp(Kelvo_RenderDriverName(), "vulkan") == 0)
        r->software_device = vulkan_devices_are_software(r->device_name, sizeof r->device_name);
    if (r->software_device) Kelvo_LogInfo("kelvo", "GPU device '%s' is a software rasterizer", r->device_name);
}

int Kelvo_RenderDeviceIsSoftware(char *name, size_t name_size)
{
    const KelvoRenderBackendState *r = &g_kelvo.render;
    if (name && name_size) Kelvo_CopyString(name, name_size, r->device ? r->device_name : "");
    return r->device && r->software_device ? 1 : 0;
}
