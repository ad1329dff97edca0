#!/usr/bin/env python3
"""Lists C++ function bodies by length, longest first: lines from the first line of the
signature to the closing brace, lambdas counted in the function that holds them.
Usage: scripts/function-lengths.py [--top N] PATH...  (folders are searched for .cpp and .h)"""
import os
import re
import sys


def strip(text):
    """The text with comments, strings and character literals blanked, line breaks kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


SCOPE = re.compile(r"\b(namespace|class|struct|union|enum)\b")
CONTROL = re.compile(r"\b(if|for|while|switch|catch)\s*\($")


def functions(path):
    text = strip(open(path, encoding="utf-8", errors="replace").read())
    stack, header_start, results = [], 0, []
    line = 1
    for i, c in enumerate(text):
        if c == "\n":
            line += 1
        if c not in "{};":
            continue
        header = text[header_start:i]
        if c == "{":
            in_function = any(kind == "fn" for kind, _, _ in stack)
            head = " ".join(header.split())
            if in_function:
                kind = "inner"
            elif SCOPE.search(head) and "(" not in head.split(SCOPE.search(head).group(0))[0]:
                kind = "scope"
            elif "(" in head and "=" not in head.split("(")[0] and not CONTROL.search(head.split(")")[0] + "("):
                kind = "fn"
            else:
                kind = "other"
            # the signature's first line: where the header's first non-blank character is
            lead = len(header) - len(header.lstrip())
            first = line - header.count("\n") + header[:lead].count("\n")
            name = re.findall(r"([~\w:]+)\s*\(", head)
            stack.append((kind, first, name[0] if name else head[:40]))
        elif c == "}" and stack:
            kind, first, name = stack.pop()
            if kind == "fn":
                results.append((line - first + 1, path, first, name))
        header_start = i + 1
    return results


def main(argv):
    top = 10
    if argv[:1] == ["--top"]:
        top, argv = int(argv[1]), argv[2:]
    files = []
    for path in argv:
        if os.path.isdir(path):
            for root, _, names in os.walk(path):
                files += [os.path.join(root, f) for f in names if f.endswith((".cpp", ".h"))]
        else:
            files.append(path)
    found = sorted((r for f in sorted(files) for r in functions(f)), reverse=True)
    for length, path, first, name in found[:top]:
        print(f"{length:5}  {path}:{first}  {name}")


if __name__ == "__main__":
    main(sys.argv[1:])
