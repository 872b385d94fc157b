// sorori-board-replay: the board's replay worker, one process per run (board/worker.h).
#include <unistd.h>

#include "board/worker.h"

// The verdict is written by then. Ended at once, without the handlers that run at exit: shut
// in, the worker could not do what they may want (LeakSanitizer reads /proc, which its empty
// root lacks; the same replay is leak-checked in the board's own tests).
int main(int argc, char** argv) { ::_exit(sorori::board::workerMain(argc, argv)); }
