#include "host/main.h"
#include "support/test_support.h"

namespace velmora_test {

int RunMain(std::vector<std::string> args)
{
    args.insert(args.begin(), BinaryDir() + "/velmora");
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return SDL_main((int)args.size(), argv.data());
}

}  // namespace velmora_test
