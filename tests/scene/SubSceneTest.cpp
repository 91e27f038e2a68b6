#include "SceneTestSupport.h"
