"""The least bytes that would draw one terminal picture over the one before it, as an ideal sender
would send them: only the cells that look different (a blank and a █ of one colour are the same
cell), a cursor move only between runs of such cells and to where the picture has the cursor, each
the shortest there is (line feeds, a carriage return, backspaces, relative and absolute moves, the
cells between written again), the shortest SGR per change of colour, a run of blanks erased and a
run of one glyph repeated where the terminal's terminfo entry has the erase and the repeat, or a
clear and the drawing where that is less. An estimate of an ideal sender, not a proof: the game
now and then takes a byte or two less. The bench scripts share it."""

import json
import re
import subprocess

import pyte.graphics


def look(cell):
    """A cell as a person sees it."""
    if cell.data in (" ", "\u00a0", ""):
        return (" ", None, cell.bg)
    if cell.data == "█" and cell.fg != "default":  # in the terminal's own foreground it is no blank
        return (" ", None, cell.fg)
    return (cell.data, (cell.fg, cell.bold), cell.bg)


def snapshot(screen):
    """Every cell of a pyte screen as a person sees it, row by row."""
    return [[look(screen.buffer[y][x]) for x in range(screen.columns)] for y in range(screen.lines)]


def capabilities(term):
    """What the terminfo entry of `term` has of what the bound may use."""
    entry = subprocess.run(["infocmp", "-1", term], capture_output=True, text=True, check=True).stdout
    names = {line.strip().rstrip(",").split("=")[0].split("#")[0] for line in entry.splitlines()[1:]}
    return {name: name in names for name in ("bce", "ech", "el", "rep")}


def colour_form(output):
    """The form the game gave most of its colours in: "direct" (38;2;R;G;B), "256" (38;5;N) or
    "short" (30-37, 90-97, 40-47, 100-107). The last picture printed at the end, in the
    terminal's own palette, may have another."""
    counts = {"direct": len(re.findall(rb"[34]8;2;", output)), "256": len(re.findall(rb"[34]8;5;", output)),
              "short": len(re.findall(rb"[\[;](?:[349]|10)[0-7][;m]", output))}
    return max(counts, key=counts.get)


class LowerBound:
    """The bound of each picture for a terminal whose PC colours are `palette` (0xRRGGBB each),
    whose entry has `caps` (capabilities()) and that the game gives its colours in `form`
    (colour_form()): the shortest SGR is the shortest that shows the colour there."""

    def __init__(self, palette, caps, form="short"):
        self.palette = palette
        self.caps = caps
        self.form = form

    def nearest_pc(self, colour):
        """The PC colour (0-15) nearest to a colour as pyte has it: a name is a normal ANSI colour."""
        if not isinstance(colour, str) or len(colour) != 6:
            return 0
        rgb = int(colour, 16)
        channels = lambda c: ((c >> 16) & 255, (c >> 8) & 255, c & 255)
        return min(range(16), key=lambda pc: sum((a - b) ** 2 for a, b in zip(channels(rgb),
                                                                                channels(self.palette[pc]))))

    def colour_cost(self, colour, background):
        """The bytes of the parameter that selects `colour`: in the short form a bright background
        (10N) costs one more; the long forms give the entry's number or the RGB values."""
        if colour == "default" or not isinstance(colour, str) or len(colour) != 6 or self.form == "short":
            return 3 if background and self.nearest_pc(colour) >= 8 else 2
        if self.form == "direct":
            return len("38;2;;;") + sum(len(str(int(colour[i:i + 2], 16))) for i in (0, 2, 4))
        entries = [i for i, entry in enumerate(pyte.graphics.FG_BG_256) if entry == colour]
        return len("38;5;") + min((len(str(i)) for i in entries), default=1)

    def background_cost(self, colour):
        return self.colour_cost(colour, True)

    def erasable(self, background):
        return self.caps["bce"] or background == "default"

    def cells(self, before, after, pen, cursor):
        """The changed cells of `after` drawn over `before` from the pen and cursor given: the
        bytes, and the pen and the cursor as they then stand."""
        total = 0
        columns = len(after[0])
        for y, (old, new) in enumerate(zip(before, after)):
            x = 0
            while x < columns:
                if old[x] == new[x]:
                    x += 1
                    continue
                glyph, fg, bg = new[x]
                run = x
                while run < columns and new[run] == new[x]:
                    run += 1
                changed = max(i for i in range(x, run) if old[i] != new[i]) + 1 - x
                # An erase to the row's end may begin earlier, over blanks that stay as they are.
                start = x
                if glyph == " " and run == columns and self.caps["el"] and self.erasable(bg):
                    while start > 0 and old[start - 1] == new[start - 1] == new[x]:
                        start -= 1
                move = self.move_cost(cursor, x, y, new, pen)
                early = self.move_cost(cursor, start, y, new, pen)
                total += min(move, early) if start < x and early < move else move
                fg_change, bg_change = fg is not None and fg != pen[0], bg != pen[1]
                if fg_change or bg_change:  # CSI, "3N", ";", "4N" or "10N" (or their long forms), "m"
                    total += (3 + self.colour_cost(fg[0] if fg_change else None, False) * fg_change +
                              self.background_cost(bg) * bg_change + (fg_change and bg_change))
                    pen = (fg if fg is not None else pen[0], bg)
                if glyph == " ":
                    # after an erase the cursor stands where it was, and the way on counts too
                    erased = self.erase_cost(changed, run == columns) if self.erasable(bg) else changed
                    if erased + self.move_cost((x, y), x + changed, y, new, pen) < changed:
                        total += erased
                        cursor = (x, y)
                    else:
                        total += changed
                        cursor = (x + changed, y)
                else:
                    one = len(glyph.encode())
                    total += min(changed * one, one + self.repeat_cost(changed - 1))
                    cursor = (x + changed, y)
                x += changed
        return total, pen, cursor

    def move_cost(self, cursor, x, y, row, pen):
        """The shortest way from `cursor` (None: not known) to column `x` of row `y`, whose cells
        are `row`: an absolute move, or line feeds, a carriage return, backspaces, relative moves
        and the cells between written again where they look the same in the pen."""
        if cursor == (x, y):
            return 0
        count = lambda n: len(str(n)) if n > 1 else 0  # CSI's count: 1 goes without
        absolute = 3 + (count(y + 1) if x == 0 else len(str(y + 1)) + 1 + len(str(x + 1)))
        if cursor is None:
            return absolute
        cx, cy = min(cursor[0], len(row) - 1), cursor[1]
        down = y - cy
        vertical = 0 if down == 0 else min(down, 3 + count(down)) if down > 0 else 3 + count(-down)
        if x == cx:
            across = 0
        elif x == 0:
            across = 1  # a carriage return
        elif x > cx:
            across = min(3 + count(x - cx), 3 + len(str(x + 1)))
            alike = all(bg == pen[1] and (glyph == " " or fg == pen[0]) for glyph, fg, bg in row[cursor[0]:x])
            if down == 0 and alike:
                across = min(across, sum(len(glyph.encode()) for glyph, _, _ in row[cursor[0]:x]))
        else:
            across = min(cx - x if cx - x <= 3 else 99, 3 + count(cx - x), 3 + len(str(x + 1)))
        return min(absolute, vertical + across)

    def erase_cost(self, count, to_row_end):
        costs = [count]
        if self.caps["ech"]:
            costs.append(3 + (len(str(count)) if count > 1 else 0))  # CSI, the count, X
        if self.caps["el"] and to_row_end:
            costs.append(3)  # CSI K
        return min(costs)

    def repeat_cost(self, count):
        """The glyph `count` times more after it: CSI, the count, b."""
        if count <= 0:
            return 0
        return 3 + len(str(count)) if self.caps["rep"] else 10 ** 9

    def picture(self, before, after, pen, cursor, target):
        """The least of drawing the changed cells and of a clear and the drawing (in the background
        that costs least), from the pen and cursor the terminal has, the cursor left at `target`;
        and whether the clear is the least."""
        drawn, last_pen, end = self.cells(before, after, pen, cursor)
        if drawn == 0:
            return 0, False
        least = drawn + self.move_cost(end, *target, after[target[1]], last_pen)
        cleared_least = None
        backgrounds = {"default"} | ({bg for row in after for _, _, bg in row} if self.caps["bce"] else set())
        for bg in backgrounds:
            cleared = [[(" ", None, bg)] * len(row) for row in after]
            pen_cost = 3 if bg == "default" else 3 + self.background_cost(bg)
            drawn, last_pen, end = self.cells(cleared, after, (None, bg), (0, 0))
            cost = len("\x1b[H\x1b[2J") + pen_cost + drawn + self.move_cost(end, *target, after[target[1]], last_pen)
            cleared_least = cost if cleared_least is None else min(cleared_least, cost)
        return min(least, cleared_least), cleared_least < least


def terminal_state(screen):
    """The pen (as look() has colours) and the cursor of a pyte screen."""
    attrs = screen.cursor.attrs
    return ((attrs.fg, attrs.bold), attrs.bg), (screen.cursor.x, screen.cursor.y)


def palette_of(tables):
    """The PC colours as the build's tables give them."""
    with open(tables, encoding="utf-8") as f:
        return [int(c[1:], 16) for c in json.load(f)["palette"]]
