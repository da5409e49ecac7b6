#pragma once

// What the frame does when it initializes, before it loads: it creates the shared options
// and gives the engine the workgroup file and the default account they name. Without a
// workgroup file the engine keeps its own defaults.

namespace app {

void createSharedOptions();

} // namespace app
