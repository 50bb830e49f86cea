/* naive_pauses: the splash's schedule done the plain way, for bench/terminal_bench.py to set
   beside the game's: a line written, then a sleep of each pause in milliseconds (argv), one after
   another, each measured from the moment it is asked for; after a second's wait, as the game's
   probe has one. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
    /* A start before the schedule, as the game's probe has. */
    printf("naive\r\n");
    fflush(stdout);
    const struct timespec before = {1, 0};
    nanosleep(&before, NULL);
    for (int i = 1; i < argc; ++i) {
        const long ms = strtol(argv[i], NULL, 10);
        printf("piece %d\r\n", i);
        fflush(stdout);
        const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&pause, NULL);
    }
    printf("done\r\n");
    fflush(stdout);
    const struct timespec after = {0, 500000000L};
    nanosleep(&after, NULL);
    printf("bye\r\n");
    fflush(stdout);
    return 0;
}
