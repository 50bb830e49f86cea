"""A player who plays the installed game live on a pseudo-terminal, as a person at the keyboard
would, and brings the creature onto the list: every meal's dice fall by the moment its key comes,
so the player waits for the tick of the PC's clock whose seed gives the meal it wants, and then
presses the digit. A player who aims is still only a player: a key that lands a tick late gives
another meal, which the player sees and plays on from."""

import re
import time

from players import Terminal

# The PC's timer: 1193182 / 65536 ticks a second, counted from midnight; the time of day that a
# seed reads is that of the last tick, to the hundredth.
TIMER_HZ = 1193182
HUNDREDTHS_A_TICK_TIMES_HZ = 65536 * 100


def tick_of(hundredths):
    return hundredths * TIMER_HZ // HUNDREDTHS_A_TICK_TIMES_HZ


def first_hundredth(tick):
    return (tick * HUNDREDTHS_A_TICK_TIMES_HZ + TIMER_HZ - 1) // TIMER_HZ


def draw(tick, below):
    """The draw `random_below(below)` just after a reseed in TICK: the runtime's generator,
    seed := (second * 256 + hundredths) * 65536 + hour * 256 + minute, one step of
    seed * 134775813 + 1, and the upper half modulo BELOW."""
    at = first_hundredth(tick) % (24 * 360000)
    hour, minute, second, hundredths = at // 360000, at // 6000 % 60, at // 100 % 60, at % 100
    seed = ((second * 256 + hundredths) << 16) + hour * 256 + minute
    seed = (seed * 134775813 + 1) % 2**32
    return (seed >> 16) % below


def aim(wanted, below, earliest):
    """The UTC wall-clock moment, at or after EARLIEST, in the middle of the first tick whose seed
    draws WANTED of BELOW."""
    day = earliest - earliest % 86400
    tick = tick_of(int((earliest - day) * 100)) + 1
    while draw(tick, below) != wanted:
        tick += 1
    middle = (first_hundredth(tick) + first_hundredth(tick + 1)) / 2
    return day + middle / 100


# The meals, as the menu's keys: the weight step of each draw, and how many draws there are.
MEAT, CHICKEN, BEER = b"3", b"4", b"5"
STEPS = {MEAT: (17, 6, 13), CHICKEN: (13, 14, 5), BEER: (3, 4, 2)}
BELOW = {MEAT: 4, CHICKEN: 4, BEER: 3}
# Thirst after a meal of meat or chicken, by the draw's parity: the same tick seeds both draws.
THIRST = {MEAT: (1, 2), CHICKEN: (2, 3)}


class Game(Terminal):
    """The game on its terminal, with every weight that the turns' heads showed, in order."""

    def __init__(self, argv):
        super().__init__(argv)
        self.weights = []
        self.weight_on_screen = False

    def _read(self, timeout):
        more = super()._read(timeout)
        # A turn's head: the weight line comes onto a screen that did not show it.
        lines = (re.search(r"Elukkasi painaa (-?\d+) kg", row) for row in self.screen.display)
        found = next(filter(None, lines), None)
        if found and not self.weight_on_screen:
            self.weights.append(int(found.group(1)))
        self.weight_on_screen = found is not None
        return more


MENU, EATEN, SPOILED = "Yes sööör?", "Rouskis, nam", "AAUUHH"
ENDS = ("kuolen", "Aikasi loppu")
NAME_PROMPT = "Annahan nimes!:"


def play_onto_the_list(argv, name, log=lambda line: None):
    """Plays the game of ARGV to an end above 200 kg and types NAME for the list: meat, with a beer
    whenever the thirst that meat brings could reach its limit, until the weight leaves room for a
    chicken that makes the creature die of thirst above 200 kg. Returns (the game's status, the
    weights that the turns showed, the screen's rows at the list)."""
    game = Game(argv)
    # The title, the splash's line and the start's key; the next key waits for the first menu.
    game.wait_for("PALLEROKAMU")
    game.type(b"\r")
    time.sleep(0.5)
    game.type(b"xx")
    thirst, weight, seen = 0, 20, 0
    while game.wait_for(MENU, *ENDS, within=90) == MENU:
        # The weight this turn showed; stage 1's scene covers it at once, and then the player
        # reckons it from the meals, as the drift of a turn is never more than 5 kg down.
        if len(game.weights) > seen:
            seen, weight = len(game.weights), game.weights[-1]
        if thirst >= 3 and weight - 5 + STEPS[CHICKEN][1] > 205:
            meal = CHICKEN  # thirst 6 or more: the creature dies of it at the next turn
        else:
            meal = BEER if thirst >= 4 else MEAT
        wanted = 1 if meal == CHICKEN else 0
        # The key that opened the menu was no meal: its beep ends before the menu reads the next.
        time.sleep(0.4)
        game.type_at(meal, aim(wanted, BELOW[meal], time.time() + 0.03))
        outcome = game.wait_for(EATEN, SPOILED, within=10)
        log(f"{weight} kg, thirst {thirst}: meal {meal.decode()} aimed at its draw {wanted}, {outcome}")
        if outcome == SPOILED:
            weight -= 30
        else:
            weight += STEPS[meal][wanted]
            thirst = 0 if meal == BEER else thirst + THIRST[meal][wanted % 2]
        game.type(b"xx")  # the screen's closing key, and the key that opens the next menu
        game.wait_gone(MENU)
    try:
        game.wait_for(NAME_PROMPT, within=10)
    except AssertionError as shown:
        raise AssertionError(f"no place on the list: the turns showed {game.weights}") from shown
    game.type(name.encode() + b"\r")
    game.wait_for(name + " Painolla", within=10)  # the list's head, this entry among its lines
    rows = game.rows()
    game.type(b"\r")
    return game.end(), game.weights, rows
