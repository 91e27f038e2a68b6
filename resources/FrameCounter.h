#pragma once

// The number of completed frames. The system's tick adds one at its end; the resource manager stamps
// resources with it. It lives here, the lowest layer that reads it. Main thread only.
extern unsigned GFrameNr;
