// sorori-board-replay: the board's replay worker, one process per run (board/worker.h).
#include "board/worker.h"

int main(int argc, char** argv) { return sorori::board::workerMain(argc, argv); }
