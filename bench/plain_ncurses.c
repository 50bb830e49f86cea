/* The plainest ncurses program: a word on the screen, a key, out. bench/first_byte.py times its
 * first byte beside the game's. */
#include <curses.h>
#include <locale.h>

int main(void) {
    setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    mvaddstr(0, 0, "first");
    refresh();
    getch();
    endwin();
    return 0;
}
