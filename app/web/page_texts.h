#pragma once

// The texts the page's run controls (app/web/runs.js) may ask the module for, by name
// (the build writes them into the page's interface.js).

namespace sorori::web {

enum class PageText { LastRun, Best, Error, BestSetAt, LastRunEnd };

}  // namespace sorori::web
