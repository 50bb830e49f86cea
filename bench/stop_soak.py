#!/usr/bin/python3
"""The stop soak at length: short games (the title tune twice, then a high-score entry) recorded
from a null sink while they are stopped and continued at random moments, by SIGSTOP and SIGCONT
and by Ctrl-Z and `fg` in a shell; every note against the game's table, every silence against
its stop, the high-score file checked whole after each game. Usage: stop_soak.py BUILD_DIR
[GAMES] [STOPS] [SEED] (a game of each kind per round, about 20 s a round)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "terminal"))
from stop_soak import (ENTRY, SCORES, Soak, heard, note_errors, shortest_allowed, title_tune_notes,  # noqa: E402
                       unmatched_silences)

PROBE = os.path.abspath(os.path.join(sys.argv[1], "tests", "terminal", "terminal_probe"))
os.environ.setdefault("PALLEROKAMU_PC_TABLES", os.path.join(sys.argv[1], "pc_tables.json"))
GAMES = int(sys.argv[2]) if len(sys.argv) > 2 else 5
STOPS = int(sys.argv[3]) if len(sys.argv) > 3 else 4
SEED = sys.argv[4] if len(sys.argv) > 4 else "1"

# The bound a note of a quiet machine keeps (ms either way), tighter than the tests' NOTICED_MS.
EXACT_MS = 5
table = title_tune_notes() * 2
stops, errors, wrong_notes, wrong_silences, broken_files, stops_in_groups, out_of_bounds = 0, [], 0, [], 0, 0, 0
for game in range(GAMES):
    for kind in ("signal", "ctrl-z"):
        soak = Soak(PROBE, kind, STOPS, f"{SEED}-{game}")
        samples, scores = soak.run()
        silences, notes = heard(samples)
        stops += len(soak.stops) + 1
        broken_files += scores != SCORES + ENTRY
        wrong_silences += unmatched_silences(silences, soak.stops)
        if [round(note.hz / 5) for note in notes] != [round(hz / 5) for hz, _ in table]:
            wrong_notes += 1
            continue
        judged = note_errors(notes, table)
        errors += [too_long for _, too_long, _ in judged]
        stops_in_groups += sum(len(group) - 1 for group, _, _ in judged)
        out_of_bounds += sum(not shortest_allowed(stops_at, EXACT_MS) <= too_long <= EXACT_MS
                             for _, too_long, stops_at in judged)
print(f"{'games':32} {2 * GAMES}")
print(f"{'stops':32} {stops}")
print(f"{'games_with_notes_lost_or_added':32} {wrong_notes}")
print(f"{'silences_unlike_their_stop':32} {len(wrong_silences)} {wrong_silences[:5]}")
print(f"{'note_longest_ms':32} {max(errors):+.2f}")
print(f"{'note_shortest_ms':32} {min(errors):+.2f}")
print(f"{'notes_off_by_more_than_5_ms':32} {sum(abs(e) > 5 for e in errors)} of {len(errors)}")
print(f"{'notes_judged_with_a_neighbour':32} {stops_in_groups}")
print(f"{'notes_out_of_bounds':32} {out_of_bounds} (over +5 ms, or short by more than 5 ms and 3 a stop)")
print(f"{'high_score_files_broken':32} {broken_files}")
