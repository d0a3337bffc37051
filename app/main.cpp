// redirar: the game without its window. A windowed run is handed to redirar-window; a
// headless one (--headless, the race command, or no display) never loads a window library.
#include "app/game_main.h"

int main(int argc, char** argv) { return app::GameMain(argc, argv, nullptr); }
