"""Programs for the compiler benchmark, as source text with CR LF line ends."""

DEPTH = 40

# Statement lines a program may have: each counts as a line of the compile (the first is 1), and more
# than 3,000,000 fail.
MOST_STATEMENT_LINES = 2999999


def deep_segment():
    lines = []
    for level in range(DEPTH):
        kind = level % 3
        if kind == 0:
            lines.append("WHILE V1 < 10")
        elif kind == 1:
            lines.append("IF V2 = %d" % level)
        else:
            lines.append("REPEAT")
    lines.append("V3 = V3 + 1")
    for level in reversed(range(DEPTH)):
        kind = level % 3
        if kind == 0:
            lines.append("ENDWHILE")
        elif kind == 1:
            lines += ["ELSEIF V2 > 5", "HSPD = 100", "ELSE", "V4 = ~V5", "ENDIF"]
        else:
            lines.append("LOOPWHILE V3 != 7")
    return lines


def flat_segment():
    lines = ["IF V1 = 1"] + ["HSPD = %d" % (k + 1) for k in range(600)] + ["ELSE"]
    lines += ["WHILE V2 < 3"] + ["DO%d = 1" % (k % 8 + 1) for k in range(300)] + ["ENDWHILE", "ENDIF"]
    return lines


def compiled_size(line):
    """Lines the statement compiles to (the generator's forms for the statements used here)."""
    word = line.split(" ")[0]
    sizes = {"WHILE": 4, "IF": 4, "ELSEIF": 5, "LOOPWHILE": 3}
    if word in sizes:
        return sizes[word]
    if line.startswith("V") and "~" in line:
        return 4
    if line.startswith("V"):
        return 4 if len(line.split(" ")) == 5 else 3
    return 1


def mixed(total):
    """A program of exactly `total` source lines that compiles to at most `total` lines."""
    if total < 100:
        return "PRG 0\r\n" + "HSPD = 1\r\n" * (total - 2) + "END\r\n"
    # Each segment's text is built once and repeated: the program is the only large string, so the
    # runner's own memory stays small beside the compiler's.
    segments = []
    for segment in (deep_segment(), flat_segment()):
        cost = sum(compiled_size(l) for l in segment)
        padding = max(0, cost - len(segment))
        text = "".join(l + "\r\n" for l in segment) + "' padding\r\n" * padding
        segments.append((text, len(segment) + padding))
    parts, lines, turn = [], 0, 0
    while True:
        text, count = segments[turn % 2]
        if lines + count + 2 > total:
            break
        parts.append(text)
        lines += count
        turn += 1
    return "".join(["PRG 0\r\n"] + parts + ["' padding\r\n" * (total - 2 - lines), "END\r\n"])


def one_line(total):
    """A program of `total` source lines: one-line statements between PRG and END, each compiling to one line."""
    # The values repeat every 1,000 lines: one block of them, repeated.
    block = "".join("HSPD = %d\r\n" % (k + 1) for k in range(1000))
    body = total - 2
    rest = "".join("HSPD = %d\r\n" % (k + 1) for k in range(body % 1000))
    return "".join(["PRG 0\r\n"] + [block] * (body // 1000) + [rest, "END\r\n"])
