#include "app/Application.h"

int RunApplication()
{
    return 0;
}
