#include "app/Application.h"
#include "app/GameDescription.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    ApplicationOptions options;
    std::string error;
    if (!ParseApplicationArguments(argc, argv, options, error))
    {
        std::fprintf(stderr, "skeinly: %s\n%s", error.c_str(), ApplicationUsage());
        return 2;
    }
    const GameDescription game;
    return RunApplication(options, &game);
}
